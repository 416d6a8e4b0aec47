/*
 * Hands out L2MC group ids, keeps a record of them in DMA memory, and publishes multicast MAC
 * addresses once their group is programmed. An address enters through `updateMacTableEntry` and
 * waits in a queue per id while its group is pending; `programMcastMacAddrInHardware` then moves
 * the queue to `mcastMacAddrStatus`. An id comes from `takeMcastId` and goes back through
 * `recycleMcastId`. The index shadow must be attached before its bits are touched. After a warm
 * restart the leftovers that no entry claimed are dropped, and the show methods report the records
 * to a socket.
 */
#include "mcast/KeldaL2McastHelper.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Blinklog/Blinklog.h"
#include "DmaMem/DmaMem.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "Quill/Kimbo.h"
#include "common/KeldaL2ChipMode.h"
#include "common/KeldaL2FdWrite.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastHelperTrace.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2McastHelper, "KeldaL2::KeldaL2McastHelper", "Ozo::MulticastHelper")
QIT_DEFINE_VALUE_TYPE(KeldaL2::McastGroupHwCliRequest, "KeldaL2::McastGroupHwCliRequest", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::McastGroupShadowCliRequest, "KeldaL2::McastGroupShadowCliRequest", "")

namespace KeldaL2 {

Qit::TraceHandle& mcastHelperTrace() { return Qit::TraceHandle::handle("KeldaL2McastHelper"); }

namespace {

// Both the allocation and the mapping go by this name. It has to stay the same from one process to
// the next, or the record kept from the earlier run is not found.
constexpr char const* indexShadowName = "KeldaL2mcIndexHwShadow";
constexpr Qit::U32 smallTableLimit = 20;
constexpr Qit::U32 cpuClassId = 6;  // the host's packet class of entries whose group reaches the CPU

// The result of the write is dropped on purpose: a reader that went away costs the report its text
// and has no effect on the multicast state.
void writeSocket(Qit::U32 socket, std::string const& text) {
  (void)writeAllFd(static_cast<int>(socket), text);
}

// Raised when a new hardware group finds no id left in the L2MC table.
Qit::LogHandle KELDAL2_MCAST_TABLE_FULL(
    "KELDAL2_MCAST_TABLE_FULL", 4, "L2 multicast table is full (%u ids): a group of %s got no id",
    "Every id of the L2 multicast table is in use. The new group is not programmed; its entries flood "
    "until an id is freed and the forwarding library reviews its overflowed groups.",
    "Reduce the number of distinct multicast member sets.", 0.0, 1.0, 0);

// Raised when the index shadow kept from an earlier process holds an id count no process can have written.
Qit::LogHandle KELDAL2_MCAST_INDEX_SHADOW_DAMAGED(
    "KELDAL2_MCAST_INDEX_SHADOW_DAMAGED", 4,
    "L2 multicast index shadow %s holds the id count %u, beyond the %u ids above 3 of %u groups; it has been "
    "cleared",
    "The record of the programmed L2 multicast group ids, kept in DMA memory from an earlier run, is "
    "damaged. It starts afresh: the warm restart recovers only the groups the L2 table's multicast entries "
    "name, and every other group is written to the chips again.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

std::optional<long long> floodGroupId() {
  auto const index = Ozo::MulticastOverflow::instance().floodGroupIndex();
  if (!index) return std::nullopt;
  return static_cast<long long>(*index);
}

}  // namespace

// Formats into a stack buffer first and goes to the heap only for long text. A formatting error
// gives an empty string.
std::string formatText(char const* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  int const n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return {};
  // `n` leaves out the closing null, so the test is strict: 511 characters fit the 512-byte
  // buffer, and 512 take the second pass.
  if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  // The first pass has used up the argument list, so it must be started again before it is read a
  // second time. The string gets one byte more for the null, which the resize then cuts off.
  va_start(args, format);
  std::vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

KeldaL2McastHelper::KeldaL2McastHelper(Qit::Name const& name,
                                       Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
                                       Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
                                       Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory)
    : Ozo::MulticastHelper(name, mapper, platformHelper, dataFactory) {
  // Fills the table that `showMcastGroupEntry` uses to turn a single set bit into its position; it
  // does not change with later state.
  handleU32BitsetToPositionInit();
}

// The module programmers and the records in flight go first, each removal announced, so that their watchers
// can let go of them; the other attributes go without notice.
KeldaL2McastHelper::~KeldaL2McastHelper() {
  mcastChipProgrammerDelAll();
  pendingMcastGroupDelAll();
  readPendingMcastGroupDelAll();
}

Qit::Ptr<KeldaL2McastHelper> keldaL2McastHelperFactory(
    Qit::Name const& name, Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
    Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
    Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory) {
  return Qit::Ptr<KeldaL2McastHelper>(new KeldaL2McastHelper(name, mapper, platformHelper, dataFactory));
}

Qit::Ptr<KeldaL2McastHelper> KeldaL2McastHelper::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "KeldaL2McastHelper", 4);
  Qit::Name const name = a.at<Qit::Name>(0, "name");
  auto const mapper = a.at<Qit::Ptr<OzoTypes::IntfToBitmapPosition>>(1, "intfToBitmapPosition");
  auto const platformHelper = a.at<Qit::Ptr<Ozo::MulticastPlatformHelper>>(2, "platformHelper");
  auto const dataFactory = a.at<Qit::Ptr<Ozo::MulticastDataFactory>>(3, "dataFactory");
  return keldaL2McastHelperFactory(name, mapper, platformHelper, dataFactory);
}

void KeldaL2McastHelper::handleU32BitsetToPositionInit() {
  MTRACE(8, "handleU32BitsetToPositionInit");
  // Maps each one-bit word to its bit number, for example 32 to 5. Words with no bit or several
  // bits have no entry here, so a lookup needs a word with exactly one bit set.
  for (Qit::U32 i = 0; i < 32; ++i) u32BitsetToPositionIs(Qit::U32(1) << i, i);
}

// ---- the id pool ----

OzoTypes::Bitmap KeldaL2McastHelper::recoverableBitmap(OzoTypes::Bitmap const& bitmap) const {
  // Copies only the units of the modules listed in `switchModId`, and drops the rest. With members
  // on modules 1 and 2 but only module 1 listed, the result holds module 1's ports alone.
  OzoTypes::Bitmap out;
  for (auto it = switchModIdIteratorConst(); it; ++it)
    if (auto const index = intfToBitmapPositionMapper()->unitIdToBmpIndex(it.key()))
      out.unitIs(*index, bitmap.unit(*index));
  // The CPU bit is carried over by itself, because its unit need not belong to a listed module.
  // Without it a group that reaches the CPU could not match its recovered record.
  OzoTypes::BitmapPosition const cpu =
      intfToBitmapPositionMapper()->intfToBitmapPosition(Nexo::IntfId("Cpu"));
  if (bitmap.bit(cpu)) out.bitSet(cpu);
  return out;
}

// Tries three sources in turn: the id a group with the same members held before the restart, an id
// not yet handed out, and last a recycled one. Reusing the recovered id keeps the group's place in
// the table. Returns -1 when all three fail, which `updateMacTableEntry` recognizes as a group
// without an id. In the recovered map the value 0 stands for no match.
long long KeldaL2McastHelper::takeMcastId(OzoTypes::Bitmap const& bitmap) {
  // The recovery rebuilt each group from the modules that have an L2MC table; a group with members on a
  // chip without one is found by its members on the others.
  OzoTypes::Bitmap key = bitmap;
  McastId recovered = recoveredMcastGroup(key);
  if (recovered.value() == 0 && recoveredMcastGroupSize() != 0) {
    key = recoverableBitmap(bitmap);
    recovered = recoveredMcastGroup(key);
  }
  if (recovered.value() != 0) {
    // Deletes by the key that matched, which may be the reduced one. The record has to go, or a
    // second group with the same key would be given the same id.
    recoveredMcastGroupDel(key);
    MTRACE(1, "mcastId %lld assigned for Hardware from recoveredMcastGroup", recovered.value());
    return recovered.value();
  }
  Qit::U32 const limit =
      std::getenv("KELDAL2_SMALLMCASTTABLES_ENABLE") ? smallTableLimit : MaxL2MulticastGroupsAll();
  auto const n = static_cast<Qit::U32>(allocatedMcastIdSize());
  long long id = -1;
  // Fresh ids run downward from the top and stop at 4, leaving 0 to 3 out. With a limit of 20, the
  // first id is 20 - 0 - 1 = 19; with 15 allocated, 20 > 19 still holds and gives 4; with 16 it
  // fails. Recycled ids stay in the allocated map, so its size must not shrink, or an id in use
  // would come out again.
  if (limit > n + 4) {
    id = static_cast<long long>(limit) - n - 1;
    allocatedMcastIdIs(id, McastId(id));
  } else if (recycledMcastIdQSize() != 0) {
    // The queue sets the order of reuse and the map answers membership; both must lose the id
    // together. Were it left in the map, the table report would skip it and
    // `destroyGroupInHardware` would assert on it later.
    id = recycledMcastIdQDeq().value();
    recycledMcastIdDel(id);
  } else {
    MTRACE(1, "L2Mcast table is full");
    ++groupsRefusedTableFull_;
    Qit::log(KELDAL2_MCAST_TABLE_FULL, limit, bitmap.stringValue());
    return -1;
  }
  MTRACE(1, "L2Mcast Group %lld assigned for Hardware", id);
  return id;
}

// Puts the id in the queue only if the map does not hold it yet, so recycling an id twice leaves a
// single queue entry. Two entries would give two groups the same id. The test must therefore come
// before the map is set.
void KeldaL2McastHelper::recycleMcastId(McastId const& mcastId) {
  long long const key = mcastId.value();
  if (!recycledMcastIdIteratorConst().isMemberOf(key)) recycledMcastIdQEnq(mcastId);
  recycledMcastIdIs(key, mcastId);
}

// Returns the id to the pool and forgets everything kept under it, pending or programmed. An id
// that is already recycled trips the assertion, since it would mean the group had been destroyed
// before.
void KeldaL2McastHelper::destroyGroupInHardware(McastId const& mcastId) {
  MTRACE(8, "destroyGroupInHardware mcastId %lld", mcastId.value());
  QIT_ASSERT_TEXT(!recycledMcastIdIteratorConst().isMemberOf(mcastId.value()),
                  "!recycledMcastIdIteratorConst().isMemberOf( mcastId )");
  recycleMcastId(mcastId);
  pendingMcastGroupDel(mcastId);
  hwMcastGrpEntryDel(mcastId);
  // A later group of this id starts with no failed writes counted against it.
  std::erase_if(writeFailures_, [&](auto const& f) { return f.first.second == mcastId.value(); });
  std::erase_if(givenUp_, [&](auto const& g) { return g.second == mcastId.value(); });
  MTRACE(1, "Mulitcast Group %lld recycled", mcastId.value());
}

// Acts on the present state of the key: only an id that is in the recycled map loses its shadow
// bit. When the key has left the map because the id was taken again, the bit is left alone.
void KeldaL2McastHelper::handleRecycledMcastId(long long const& key) {
  if (!recycledMcastIdIteratorConst().isMemberOf(key)) return;
  clearL2mcIndexInHwShadow(McastId(key));
}

// ---- the L2MC index DMA shadow ----

void KeldaL2McastHelper::attachToL2mcIndexHwShadow() {
  MTRACE(8, "attachToL2mcIndexHwShadow");
  Qit::U32 const size = l2mcIndexHwShadowSize(MaxL2MulticastGroupsAll());
  // The size is recorded, then the memory is allocated and mapped under the shared name. Both
  // pointers have to be set before the count is read further down, since `numMcIndicesInHwShadow`
  // reads through one of them.
  mcIndexHwShadowSizeIs(size);
  char const* owner = std::getenv("AGENT_PROCESS_NAME");
  if (!owner) owner = "@KeldaL2McastHelper";
  std::uint32_t const pa = dmamem_alloc_func(indexShadowName, size, owner);
  QIT_ASSERT_TEXT(pa != 0, "pa");
  auto* const ptr = static_cast<Qit::U8*>(dmamem_map(indexShadowName, 1, 0, 0));
  QIT_ASSERT_TEXT(ptr != nullptr, "ptr");
  mcIndexHwShadowPtrIs(ptr);
  // The last four bytes of the area hold the count; the bits of the ids lie before it.
  numMcIndicesInHwShadowPtrIs(ptr + size - 4);
  // The count is Max minus the lowest id above 3 ever set, so at most Max - 4; a larger one would send the
  // recovery walk below id 0. Damage between two processes: the shadow starts afresh, as on a first start.
  Qit::U32 const max = MaxL2MulticastGroupsAll();
  Qit::U32 const count = numMcIndicesInHwShadow();
  // With 1000 groups the lowest countable id is 4, so 996 is the largest count accepted and 997
  // clears the shadow. The test on `max` keeps the unsigned subtraction from wrapping for tiny
  // tables.
  Qit::U32 const most = max > 4 ? max - 4 : 0;
  if (count > most) {
    MTRACE(0, "attachToL2mcIndexHwShadow id count %u beyond %u, shadow cleared", count, most);
    Qit::log(KELDAL2_MCAST_INDEX_SHADOW_DAMAGED, indexShadowName, count, most, max);
    // Clears the bits and the count together, as the count lies within `size`. Clearing one alone
    // would leave them contradicting each other.
    std::memset(ptr, 0, size);
  }
}

Qit::U32 KeldaL2McastHelper::numMcIndicesInHwShadow() const {
  // Copying the bytes asks for no alignment of the address, which lies at the end of an area of
  // computed size.
  Qit::U32 count;
  std::memcpy(&count, numMcIndicesInHwShadowPtr_, sizeof count);
  return count;
}

void KeldaL2McastHelper::numMcIndicesInHwShadowIs(Qit::U32 count) {
  std::memcpy(numMcIndicesInHwShadowPtr_, &count, sizeof count);
}

// The bit of id n is bit n mod 8 of byte n / 8 (bit n mod 32 of the little-endian word n / 32).
void KeldaL2McastHelper::setL2mcIndexInHwShadow(McastId const& mcastId) {
  MTRACE(8, "setL2mcIndexInHwShadow mcastId %lld", mcastId.value());
  QIT_ASSERT_TEXT(mcIndexHwShadowPtr_ != nullptr, "ptr");
  auto const id = static_cast<Qit::U32>(mcastId.value());
  // Id 13 sets bit 5 of byte 1. The other seven bits belong to neighbouring ids, hence the read
  // and write back of the whole byte.
  mcIndexHwShadowPtr_[id / 8] = static_cast<Qit::U8>(mcIndexHwShadowPtr_[id / 8] | (1u << (id % 8)));
  Qit::U32 const max = MaxL2MulticastGroupsAll();
  // The count grows only when an id lower than all before is set. With 1000 groups, id 900 makes
  // it 100; id 990 leaves it, as 100 + 990 is not below 1000; id 850 makes it 150. Ids 0 to 3 get
  // their bit but do not move it.
  if (id > 3 && numMcIndicesInHwShadow() + id < max) numMcIndicesInHwShadowIs(max - id);
}

// Takes away the bit and leaves the count as it is. The count marks how far down ids have been
// set, so after a clear it may reach further than the remaining bits.
void KeldaL2McastHelper::clearL2mcIndexInHwShadow(McastId const& mcastId) {
  MTRACE(8, "clearL2mcIndexInHwShadow mcastId %lld", mcastId.value());
  QIT_ASSERT_TEXT(mcIndexHwShadowPtr_ != nullptr, "ptr");
  auto const id = static_cast<Qit::U32>(mcastId.value());
  mcIndexHwShadowPtr_[id / 8] = static_cast<Qit::U8>(mcIndexHwShadowPtr_[id / 8] & ~(1u << (id % 8)));
}

bool KeldaL2McastHelper::l2mcIndexIsInHwShadow(McastId const& mcastId) const {
  MTRACE(8, "l2mcIndexIsInHwShadow mcastId %lld", mcastId.value());
  QIT_ASSERT_TEXT(mcIndexHwShadowPtr_ != nullptr, "ptr");
  auto const id = static_cast<Qit::U32>(mcastId.value());
  return (mcIndexHwShadowPtr_[id / 8] >> (id % 8)) & 1u;
}

// ---- group records ----

Qit::Ptr<KeldaL2McastHelper::HwGroup const> KeldaL2McastHelper::groupOf(McastId const& mcastId) const {
  // A programmed record wins over a pending one for the same id, so reports show what was
  // programmed before what is still on its way. The result is null when neither exists.
  if (auto programmed = hwMcastGrpEntry(mcastId)) return programmed;
  if (auto pending = pendingMcastGroup(mcastId)) return pending->hwBitmap();
  return {};
}

// ---- multicast MAC entries ----

void KeldaL2McastHelper::pendingMcastMacAddrIs(Qit::Ptr<McastMacAddr const> const& addr) {
  if (!addr) Qit::throwRangeException("null ValidPtr");
  pendingMcastMacAddrIs(addr->key(), addr);
}

void KeldaL2McastHelper::startingMcastEntryIs(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry) {
  // Refuses a null entry here, because the key is read from the entry on the next line.
  if (!entry) Qit::throwRangeException("null ValidPtr");
  startingMcastEntryIs(entry->key(), entry);
}

bool KeldaL2McastHelper::updateMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry) {
  Bridging::MacVlanPair const key(entry->macAddr(), Bridging::VlanId(entry->vlanId()));
  long long const index = entry->hwL2MulticastBitmap()->groupIndex();
  if (index == -1) {
    // The group got no id: nothing of the entry changes (a waiting one keeps waiting, a published one
    // stays) until the library's review of overflowed groups gives it one.
    MTRACE(1, "updateMacTableEntry %s L2Mcast table is full", key.stringValue().c_str());
    return false;
  }
  // The address leaves its earlier queue first, which may belong to another group. Otherwise it
  // would wait under two ids, and the older one could publish last and win.
  deletePendingMcastMacAddr(key);
  McastId const id(index);
  MTRACE(8, "updateMacTableEntry to add %s to the pending list for mcastId %lld", key.stringValue().c_str(),
         id.value());
  Qit::Ptr<McastMacAddrPendingQueue> queue = mcastMacAddrPendingQueue(id);
  if (!queue) {
    queue = mcastMacAddrPendingQueueFactory();
    mcastMacAddrPendingQueueIs(id, queue);
  }
  // The index rises with each address and is stored in the record too, so
  // `deletePendingMcastMacAddr` can remove it without searching the queue. If two addresses arrive
  // and the first is removed, the next still gets 2.
  Qit::U32 const queueIndex = queue->nextIndex();
  queue->nextIndexInc(1);
  Qit::Ptr<McastMacAddr const> const addr = mcastMacAddrFactory(key, id, queueIndex);
  queue->pendingAddrIs(queueIndex, addr);
  // The address is now in the queue of its id and in the map by address. The two must change
  // together: removal starts from the map and asserts that the queue is there.
  pendingMcastMacAddrIs(addr);
  // A group still pending keeps the address waiting; otherwise the whole queue is published at
  // once. This keeps a MAC entry from naming a group whose ports are not yet in the chip.
  if (!pendingMcastGroup(id)) programMcastMacAddrInHardware(id);
  return false;
}

void KeldaL2McastHelper::programMcastMacAddrInHardware(McastId const& mcastId) {
  // Must be called after the group has left the pending map. Having no queue is normal and ends
  // the call, but with addresses waiting the group must have a programmed record.
  QIT_ASSERT_TEXT(!pendingMcastGroup(mcastId), "!pendingMcastGroup( mcastId )");
  // This counted pointer keeps the queue alive through the loop: removing the last address below
  // also drops the queue from the map.
  Qit::Ptr<McastMacAddrPendingQueue> const queue = mcastMacAddrPendingQueue(mcastId);
  if (!queue) return;
  MTRACE(8, "programMcastMacAddrInHardware mcastId %lld", mcastId.value());
  Qit::Ptr<HwGroup const> const group = hwMcastGrpEntry(mcastId);
  QIT_ASSERT_TEXT(group, "hwBitmap");
  OzoTypes::BitmapPosition const cpu =
      intfToBitmapPositionMapper()->intfToBitmapPosition(Nexo::IntfId("Cpu"));
  Kest::PerUnitBitmap const& unit = group->bitmap().unit(cpu.bitmapIndex);
  // Picks the CPU's bit out of its unit: position 37 would be bit 5 of word 1. The answer is the
  // same for the whole group, so it is worked out once before the loop.
  bool const cpuMember = (unit.word(static_cast<int>(cpu.bitPos / 32)) >> (cpu.bitPos % 32)) & 1u;
  Qit::U32 const classId = cpuMember ? cpuClassId : 0;
  for (auto it = queue->pendingAddrIteratorConst(); it; ++it) {
    Qit::Ptr<McastMacAddr const> const addr = it.value();
    if (cpuMember)
      MTRACE(1, "CPU included in the mcast MAC table entry %s Setting classId %u",
             addr->key().stringValue().c_str(), classId);
    MTRACE(1, "addMcastHost for %s with mcastId %lld classId %u", addr->key().stringValue().c_str(),
           mcastId.value(), classId);
    McastMacAddrInfo info;
    info.keyIs(addr->key());
    info.mcastIdIs(mcastId.value());
    info.classIdIs(classId);
    // The address is published before its pending record is removed, so it is in at least one of
    // the two places throughout.
    mcastMacAddrStatus()->mcastMacAddrIs(info);
    deletePendingMcastMacAddr(addr->key());
  }
  queue->pendingAddrDelAll();
  mcastMacAddrPendingQueueDel(mcastId);
}

bool KeldaL2McastHelper::deleteMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry) {
  Bridging::MacVlanPair const key(entry->macAddr(), Bridging::VlanId(entry->vlanId()));
  // The address may be waiting, published or both, as when a published one is moving to a new
  // group. Both places are cleared; leaving the pending record would publish the address again
  // later.
  deletePendingMcastMacAddr(key);
  MTRACE(1, "deleteMacTableEntry to removeHost %s", key.stringValue().c_str());
  mcastMacAddrStatus()->mcastMacAddrDel(key);
  return true;
}

void KeldaL2McastHelper::deletePendingMcastMacAddr(Bridging::MacVlanPair const& key) {
  // An address that is not waiting is no error, so callers need not check first. The record is
  // held by a counted pointer and can still be read after the queue has let go of it.
  Qit::Ptr<McastMacAddr const> const addr = pendingMcastMacAddr(key);
  if (!addr) return;
  MTRACE(8, "deletePendingMcastMacAddr key %s", key.stringValue().c_str());
  Qit::Ptr<McastMacAddrPendingQueue> const queue = mcastMacAddrPendingQueue(addr->mcastId());
  QIT_ASSERT_TEXT(queue, "pendingQueue");
  queue->pendingAddrDel(addr->queueIndex());
  // An empty queue is dropped at once, so a queue in the map has at least one address waiting and
  // a missing queue means none.
  if (queue->pendingAddrSize() == 0) mcastMacAddrPendingQueueDel(addr->mcastId());
  pendingMcastMacAddrDel(key);
}

// ---- warm restart ----

void KeldaL2McastHelper::reconcileMcastEntries() {
  // Removes published addresses left by the earlier process that no starting entry claims. It must
  // run while the starting entries are still recorded: with none of them, every published address
  // would be deleted.
  MTRACE(8, "reconcileMcastEntries");
  for (auto it = startingMcastEntryIteratorConst(); it; ++it) {
    Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry = it.value();
    Bridging::MacVlanPair const key(entry->macAddr(), Bridging::VlanId(entry->vlanId()));
    // Gathers the claimed addresses by MAC and VLAN, as the published table is keyed that way. The
    // set serves this one pass and is emptied at the end.
    initialMcastMacAddrIs(key, true);
    MTRACE(1, "added %s/%u to initialMcastMacAddr", key.macAddr().stringValue().c_str(),
           unsigned(key.vlanId().value()));
  }
  McastMacAddrStatus* const table = mcastMacAddrStatus().ptr();
  try {
    for (auto it = table->mcastMacAddrIteratorConst(); it; ++it) {
      Bridging::MacVlanPair const key = it.key();
      if (initialMcastMacAddrIteratorConst().isMemberOf(key)) continue;
      MTRACE(1, "deleted %s/%u from mcastMacAddrStatus", key.macAddr().stringValue().c_str(),
             unsigned(key.vlanId().value()));
      table->mcastMacAddrDel(key);
    }
  } catch (Kimbo::CorruptionDetectedException const& e) {
    // Corruption found while walking the table ends the walk and is reported to the table itself.
    // The set is still emptied afterwards.
    table->corruptionDetected(e.msg());
  }
  initialMcastMacAddrDelAll();
}

void KeldaL2McastHelper::maybeClearRecoveredMcastGroups() {
  // Waits until no starting entry is left, as each of those might still ask for its recovered id.
  // Recycling the ids earlier could give a live group's id to another group.
  if (startingMcastEntrySize() != 0) return;
  // The ids nobody took go to the recycled pool before their records are deleted; in the other
  // order they would be lost to both.
  for (auto it = recoveredMcastGroupIteratorConst(); it; ++it) recycleMcastId(it.value());
  recoveredMcastGroupDelAll();
  MTRACE(1, "cleaned up all recoveredMcastGroups");
  // Groups refused earlier for a full table may now get one of the freed ids. With nothing
  // recycled, a review could not help them.
  if (recycledMcastIdSize() != 0) reviewOverflowedGroups();
}

// ---- port bitmaps ----

void KeldaL2McastHelper::addOrRemoveMlagIntfPort(Nexo::IntfId const& intf, bool add) {
  MTRACE(1, "addOrRemoveMlagIntfPort port %s add %d", intf.stringValue().c_str(), (add ? 1 : 0));
  OzoTypes::BitmapPosition const pos = intfToBitmapPositionMapper()->intfToBitmapPosition(intf);
  // An interface without a place in the bitmap is ignored, for adding and removing alike.
  if (pos.invalid) return;
  // The change is made on a copy and set back whole, so it goes through the attribute's setter.
  OzoTypes::Bitmap copy = mlagIntfBitmap();
  if (add)
    copy.bitSet(pos);
  else
    copy.bitClear(pos);
  mlagIntfBitmapIs(copy);
}

// ---- reports ----

void KeldaL2McastHelper::showL2Status(Qit::U32 socket, bool detail) const {
  std::string out;
  // The first figure includes the pending groups shown on the next line: 5 programmed and 2
  // pending print as 7 and 2.
  out += formatText("Number of groups                            %10u\n",
                    static_cast<unsigned>(hwMcastGrpEntrySize() + pendingMcastGroupSize()));
  out += formatText("Number of pending groups                    %10u\n",
                    static_cast<unsigned>(pendingMcastGroupSize()));
  out += formatText("Number of groups refused for a full table   %10u\n", groupsRefusedTableFull_);
  out += formatText("Number of write-cmds                        %10u\n", totalNumSchanWriteCmds());
  out += formatText("Number of write-cmds for reserved groups    %10u\n",
                    totalNumSchanWriteCmdsOnReservedEntries());
  out += formatText("Number of read-cmds                         %10u\n", totalNumSchanReadCmds());
  out += formatText("Number of clear-cmds                        %10u\n", totalNumSchanClearCmds());
  out += formatText("Number of bulk-read-cmds                    %10u\n", totalNumSchanBulkReadCmds());
  if (detail) out += moduleStatusLines();
  writeSocket(socket, out);
}

// Collects the group ids named by the per-module port records. Without a directory the result is
// empty but not null, and after corruption it holds the ids read up to then.
Qit::Ptr<McastIds> getVfiMcastIds(Qit::Ptr<KeldaL2McastHelper const> const& helper) {
  Qit::Ptr<McastIds> ids = mcastIdsFactory("mcastIdsFromKeldaL3");
  ModMcIdToPortBitmapDir const* const dir = helper->vfiModMcIdToPortBitmapDir().ptr();
  if (!dir) return ids;
  long long const max = McastId::max();
  try {
    for (auto it = dir->modMcIdToPortBitmapIteratorConst(); it; ++it) {
      long long const id = it.key().mcastId();
      // Checked before an `McastId` is made from it. One record out of range is traced and
      // skipped, and the rest are still reported.
      if (id < 0 || id > max) {
        MTRACE(1, "getVfiMcastIds mcastId %lld of modId %u out of range, skipped", id,
               it.key().modId().value());
        continue;
      }
      ids->mcastIdIs(McastId(id));
    }
  } catch (Kimbo::CorruptionDetectedException const& e) {
    // The directory is only read here, but reporting corruption needs a non-const object, hence
    // the cast.
    const_cast<ModMcIdToPortBitmapDir*>(dir)->corruptionDetected(e.msg());
  }
  return ids;
}

// Prints the count and then closes the socket, so it has to be the last call to use it. A caller
// that has already gathered the ids passes them in, which saves a second walk; with null they are
// gathered here.
void KeldaL2McastHelper::showMcastGroupTableCount(Qit::U32 socket,
                                                  Qit::Ptr<McastIds const> const& vfiMcastIds) const {
  std::size_t count;
  if (vfiForwardingNow()) {
    Qit::Ptr<McastIds const> const ids =
        vfiMcastIds ? vfiMcastIds
                    : Qit::Ptr<McastIds const>(getVfiMcastIds(Qit::Ptr<KeldaL2McastHelper const>(this)));
    count = ids->mcastIdSize();
  } else {
    count = hwMcastGrpEntrySize() + pendingMcastGroupSize();
  }
  writeSocket(socket, formatText("Number of groups: %d\n", static_cast<int>(count)));
  ::close(static_cast<int>(socket));
}

void KeldaL2McastHelper::showMcastGroupTable(Qit::U32 socket) const {
  writeSocket(socket,
              formatText("%s", (std::string("index  interfaces\n") + std::string(79, '-') + "\n").c_str()));
  Qit::Ptr<McastIds const> ids;
  if (vfiForwardingNow()) {
    ids = getVfiMcastIds(Qit::Ptr<KeldaL2McastHelper const>(this));
    for (auto it = ids->mcastIdIteratorConst(); it; ++it) showMcastGroupEntry(socket, it.value());
  } else {
    // The reserved ids do not come from the pool, so they are asked for by number. One without a
    // group record prints nothing.
    for (long long reserved = 1; reserved <= 3; ++reserved) showMcastGroupEntry(socket, McastId(reserved));
    for (auto it = allocatedMcastIdIteratorConst(); it; ++it) {
      // Recycled ids stay in the allocated map, so they must be left out here to list only ids in
      // use.
      if (recycledMcastIdIteratorConst().isMemberOf(it.key())) continue;
      showMcastGroupEntry(socket, it.value());
    }
  }
  // In VFI mode this passes on the ids just listed, so that the count agrees with the rows above
  // it. Otherwise `ids` is null and the group records are counted.
  showMcastGroupTableCount(socket, ids);
}

void KeldaL2McastHelper::showMcastGroupEntry(Qit::U32 socket, McastId const& mcastId) const {
  // The id and its space take six columns, the same as the indent of continued lines, so the
  // interface names line up.
  std::string line = formatText("%5d ", static_cast<int>(static_cast<std::int32_t>(mcastId.value())));
  bool const vfi = vfiForwardingNow();
  Qit::Ptr<HwGroup const> group;
  if (!vfi) {
    group = groupOf(mcastId);
    if (!group) return;
  }
  // If the common data is of another type the cast gives null. Ports then have no names and are
  // left out, except the CPU, whose name is fixed.
  auto const* const fcsd = dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(acsd().ptr());
  ModMcIdToPortBitmapDir const* const dir = vfiModMcIdToPortBitmapDir().ptr();
  auto vfiBitmap = [&](KeldaCentral::ModId m) {
    if (!dir) return Kest::PerUnitBitmap{};
    ModMcId key;
    key.modIdIs(m);
    key.mcastIdIs(static_cast<Qit::U32>(mcastId.value()));
    return dir->modMcIdToPortBitmap(key);
  };
  std::optional<long long> const flood = floodGroupId();
  for (std::uint16_t m = 0; m <= KeldaCentral::ModId::max(); ++m) {
    KeldaCentral::ModId const modId(m);
    Kest::PerUnitBitmap bmp;
    if (vfi) {
      // The CPU port is printed once per group, from module 0's record.
      bmp = vfiBitmap(modId);
      if (m != 0) bmp.bitClear(0);
    } else {
      auto const index = intfToBitmapPositionMapper()->unitIdToBmpIndex(modId);
      // A module without an index has no unit in the group's bitmap, so there is nothing of it to
      // print.
      if (!index) continue;
      // The flood group's ports are taken from each module's own flood bitmap, not from the group
      // record. A module with no programmer or no flood bitmap adds no ports.
      if (flood && *flood == mcastId.value()) {
        Qit::Ptr<McastChipProgrammer> const p = mcastChipProgrammer(modId);
        if (p && p->floodBmp()) bmp = p->floodBmp()->bmp();
      } else
        bmp = group->bitmap().unit(*index);
    }
    for (int w = 0; w < Kest::PerUnitBitmap::words; ++w) {
      Qit::U32 word = bmp.word(w);
      while (word != 0) {
        // Takes the set bits from low to high: a word of 12 gives 4 and then 8, and is then 0. In
        // word 1, the bit 4 is position 2, so the port is 32 + 2 = 34.
        Qit::U32 const lowest = word & (~word + 1u);
        word &= word - 1u;
        Qit::U32 const port = 32u * static_cast<Qit::U32>(w) + u32BitsetToPosition(lowest);
        Nexo::IntfId intf;
        if (port == 0) {
          intf = Nexo::IntfId("Cpu");
        } else if (fcsd) {
          intf = fcsd->keldaLogicalPortIdToIntf(
              KeldaCentral::KeldaModPort(modId.value(), static_cast<std::uint16_t>(port)));
        }
        if (intf.empty()) continue;
        std::string const name = intf.shortName();
        std::size_t const len = line.size();
        // Starts a new line when the name would cross a multiple of 80. At length 76 a 4-letter
        // name gives 82 / 80 = 1 against 0, so 3 spaces, a line break and 6 spaces are added,
        // making 86. Padding to 79 plus the break fills exactly 80, which keeps the length modulo
        // 80 equal to the column.
        if ((len + name.size() + 2) / 80 != len / 80)
          line += formatText("%s\n      ", std::string(79 - len % 80, ' ').c_str());
        line += " " + name;
      }
    }
  }
  writeSocket(socket, formatText("%-10s\n", line.c_str()));
}

}  // namespace KeldaL2
