/*
 * Keeps an image of one switch module's L2MC table in named DMA memory and uses it to tell which
 * group writes the module still needs. Construction classifies the module, `createPerChipBmp()`
 * turns its interface maps into port bitmaps, and `attachToL2mcHwShadow()` sizes, maps and records
 * the buffer that the entry calls work on. A changed group goes through
 * `writeL2mcEntryToHwShadow()` twice: the first call stores the bitmap with the valid bit off and
 * asks for a write, the second confirms that write and sets the bit. Nothing here sends a command
 * to the chip; callers act on the returned status.
 */
#include "mcast/KeldaL2McastChipProgrammer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Blinklog/Blinklog.h"
#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2ChipMode.h"
#include "common/KeldaL2Helper.h"

namespace KeldaL2 {

namespace {

// A unit bitmap in the traces: its five words in hexadecimal, the highest first ("0-0-0-0-10"); the
// ring-buffer copy takes the same words as five numbers, so that no string argument cuts it short.
std::string wordsText(Kest::PerUnitBitmap const& b) {
  // Words are not zero-padded, so the dashes are what separates them. The longest piece, a dash
  // and eight digits, fits the 16-byte buffer.
  std::string out;
  char word[16];
  for (int w = Kest::PerUnitBitmap::words - 1; w >= 0; --w) {
    std::snprintf(word, sizeof word, w == Kest::PerUnitBitmap::words - 1 ? "%x" : "-%x", unsigned(b.word(w)));
    out += word;
  }
  return out;
}

// The handle is looked up on first use and kept by reference. It carries the group manager's name,
// so these traces are switched on together with that name.
Qit::TraceHandle& trace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2McastHelper");
  return handle;
}

// Raised when a module's L2MC shadow kept from an earlier process has another size than its layout needs.
Qit::LogHandle KELDAL2_MCAST_SHADOW_SIZE_CHANGED(
    "KELDAL2_MCAST_SHADOW_SIZE_CHANGED", 4,
    "L2 multicast shadow %s has %u bytes where %u are needed; it has been cleared",
    "The L2 multicast table image of a chip module, kept in DMA memory from an earlier run, was made for "
    "another number of multicast groups or another entry size. Its contents were dropped, so every group "
    "is written to the module again.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

// Both the buffer size and the entry offsets get their words per entry through this lookup, so
// they follow the same layout.
L2MemRegParam const& l2mcParam(KeldaCentral::KeldaModel chipModel) {
  L2MemRegParam const* memParamInfo = L2MemRegInfo::memRegRecord(chipModel, l2Mc);
  QIT_ASSERT(memParamInfo);
  return *memParamInfo;
}

void setPort(Kest::PerUnitBitmap& bmp, KeldaCentral::KeldaPortId const& port) { bmp.bitSet(port.port); }

}  // namespace

// The result is borrowed from the environment or is a literal, so callers must not free it. A
// variable that is set but empty still counts as set.
char const* mcastDmaOwner() {
  char const* owner = std::getenv("AGENT_PROCESS_NAME");
  return owner ? owner : "@KeldaL2McastHelper";
}

// ---- construction ----

McastChipProgrammer::McastChipProgrammer(KeldaCentral::ModuleInfo const& modInfo,
                                         SchanAccel::Coprocessor const& cop, NoInit)
    : modInfo_(modInfo), cop_(cop) {}

// The delegated constructor only copies the two arguments. A derived type that uses `NoInit` has
// to call `handleChipInitialized()` itself, or `chipInitialized` stays false.
McastChipProgrammer::McastChipProgrammer(KeldaCentral::ModuleInfo const& modInfo,
                                         SchanAccel::Coprocessor const& cop)
    : McastChipProgrammer(modInfo, cop, NoInit{}) {
  handleChipInitialized();
}

McastChipProgrammer::~McastChipProgrammer() = default;

Qit::Ptr<McastChipProgrammer> mcastChipProgrammerFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                         SchanAccel::Coprocessor const& cop) {
  return new McastChipProgrammer(modInfo, cop);
}

Qit::Ptr<McastChipProgrammer> McastChipProgrammer::qitConstruct(Qit::GenericIf::List const& args) {
  // Arguments are taken by position: the module information first, the coprocessor second.
  Qit::Reflect::ListArgs const a(args, "McastChipProgrammer", 2);
  return mcastChipProgrammerFactory(a.at<KeldaCentral::ModuleInfo>(0, "modInfo"),
                                    a.at<SchanAccel::Coprocessor>(1, "cop"));
}

void McastChipProgrammer::handleChipInitialized() {
  // Set before `chipInitialized`, so that whoever reacts to that flag already finds the final
  // `fabric` value.
  fabricIs(modInfo_.keldaIntfToPortId.empty());
  chipInitializedIs(true);
}

void McastChipProgrammer::createPerChipBmp() {
  QTRACE(trace(), 8, "createPerChipBmp");
  BLINKLOG(8, "createPerChipBmp");
  Kest::PerUnitBitmap fabricPorts;
  for (auto const& [intf, port] : modInfo_.keldaFabricIntfToPortId) setPort(fabricPorts, port);
  fabricPortBmpIs(singleChipBitmapFactory(fabricPorts));
  QTRACE(trace(), 1, "fabricPortBmp for modId " << modId() << ": " << fabricPorts.stringValue());
  BLINKLOG(1, "fabricPortBmp for modId %u: %s", unsigned(modId().value()), fabricPorts.stringValue());

  // Starting from a copy of the fabric ports makes the flood set a superset of them. With fabric
  // ports 1 and 2 and front-panel port 5, `fabricPortBmp` holds 1 and 2 and `floodBmp` holds 1, 2
  // and 5.
  Kest::PerUnitBitmap flood = fabricPorts;
  for (auto const& [intf, port] : modInfo_.keldaIntfToPortId) setPort(flood, port);
  floodBmpIs(singleChipBitmapFactory(flood));
  QTRACE(trace(), 1, "floodBmp for modId " << modId() << ": " << flood.stringValue());
  BLINKLOG(1, "floodBmp for modId %u: %s", unsigned(modId().value()), flood.stringValue());
}

// ---- the L2MC DMA shadow ----

Qit::U32 McastChipProgrammer::l2mcEntryWords() const { return l2mcParam(chipModel()).entryWords(); }

// Gives 0 before the shadow is attached as well as after it was cleared, so 0 alone does not tell
// the two apart. The word is copied bytewise because the buffer is held as a plain byte pointer.
Qit::U32 McastChipProgrammer::hwShadowGenId() const {
  Qit::U32 genId = 0;
  if (hwShadowGenIdPtr()) std::memcpy(&genId, hwShadowGenIdPtr(), sizeof genId);
  return genId;
}

void McastChipProgrammer::hwShadowGenIdIs(Qit::U32 genId) {
  QIT_ASSERT_TEXT(hwShadowGenIdPtr() != nullptr, "hwShadowGenIdPtr");
  std::memcpy(hwShadowGenIdPtr(), &genId, sizeof genId);
}

void McastChipProgrammer::attachToL2mcHwShadow() {
  QTRACE(trace(), 8,
         "attachToL2mcHwShadow"
             << " modId " << modId());
  BLINKLOG(8, "attachToL2mcHwShadow modId %u", unsigned(modId().value()));
  // Checked before anything is allocated or recorded, so a refused attach leaves the object's
  // geometry as it was.
  QIT_ASSERT_TEXT(!vfiForwardingNow(), "!KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding()");
  std::string const name = "KeldaL2mcHwShadow" + std::to_string(modId().value());
  Qit::U32 const words = l2mcEntryWords();
  // 64-bit arithmetic: a group-id count and entry size whose image does not fit 32 bits is refused below.
  std::uint64_t const bytes = std::uint64_t(MaxL2MulticastGroupsAll()) * words * 4u + 4u;
  QIT_ASSERT_TEXT(bytes <= 0xffffffffu, "hwShadowSize");
  // With 1000 group ids and 3 words per entry, for example, this is 1000 x 3 x 4 + 4 = 12004
  // bytes.
  hwShadowSizeIs(Qit::U32(bytes));

  DmaMem::BlockInfo found;
  // The old size has to be read before the allocation below asks for the new one. Without an
  // existing block `resized` is false, and `found.bytes` is not looked at.
  bool const resized = DmaMem::blockInfo(name.c_str(), &found) && found.bytes != hwShadowSize();
  std::uint32_t const pa = dmamem_alloc_func(name.c_str(), hwShadowSize(), mcastDmaOwner());
  QIT_ASSERT_TEXT(pa != 0, "pa");
  auto* ptr = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
  QIT_ASSERT_TEXT(ptr != nullptr, "ptr");
  hwShadowPtrIs(ptr);
  dmaBaseAddrIs(pa);
  // The generation id takes the last four bytes, directly behind the last entry: offset 12000 in a
  // buffer of 12004 bytes.
  hwShadowGenIdPtrIs(ptr + hwShadowSize() - 4);
  if (resized) {
    // The entries of another layout cannot be read as this one's: start as with a new buffer.
    Qit::log(KELDAL2_MCAST_SHADOW_SIZE_CHANGED, name, found.bytes, hwShadowSize());
    QTRACE(trace(), 1,
           "attachToL2mcHwShadow"
               << " modId " << modId() << " size changed from " << found.bytes << " to " << hwShadowSize()
               << ", shadow cleared");
    BLINKLOG(1, "attachToL2mcHwShadow modId %u size changed from %u to %u, shadow cleared",
             unsigned(modId().value()), found.bytes, hwShadowSize());
    // This clears the generation id along with the entries, so `hwShadowGenId()` reads 0
    // afterwards.
    std::memset(ptr, 0, hwShadowSize());
  }
}

// The mapping, size and base address stay recorded, so the shadow can be used again without
// another attach.
void McastChipProgrammer::resetL2mcHwShadow() {
  QTRACE(trace(), 8,
         "resetL2mcHwShadow"
             << " modId " << modId());
  BLINKLOG(8, "resetL2mcHwShadow modId %u", unsigned(modId().value()));
  QIT_ASSERT_TEXT(hwShadowPtr() != nullptr, "hwShadowPtr");
  std::memset(hwShadowPtr(), 0, hwShadowSize());
}

namespace {

// The view of group `mcastId`'s entry in the attached shadow. An id at or beyond the count the shadow was
// sized with (the count changed while the module was attached) would lie outside the buffer: refused.
L2McEntry entryOf(McastChipProgrammer const& p, McastId const& mcastId) {
  std::uint8_t* const base = p.hwShadowPtr();
  QIT_ASSERT_TEXT(base != nullptr, "hwShadowPtr");
  Qit::U32 const words = p.l2mcEntryWords();
  // Entry 10 of a 3-word layout starts at byte 120 and needs the buffer to reach at least byte
  // 132.
  auto const offset = std::uint64_t(mcastId.value()) * words * 4u;
  QIT_ASSERT_TEXT(offset + words * 4u <= p.hwShadowSize(), "mcastId within hwShadowSize");
  // The result is a view, not a copy: setting its valid bit or bitmap changes the DMA buffer
  // itself.
  return L2McEntry(KeldaCentral::getChipType(p.chipModel()), base + offset, std::uint16_t(words * 4u), false,
                   0);
}

}  // namespace

L2McEntryStatus McastChipProgrammer::writeL2mcEntryToHwShadow(McastId const& mcastId,
                                                              Qit::Ptr<SingleChipBitmap const> const& scBmp,
                                                              bool completed) {
  QIT_ASSERT(scBmp);
  Kest::PerUnitBitmap const& b = scBmp->bmp();
  QTRACE(trace(), 8,
         "writeL2mcEntryToHwShadow"
             << " mcastId " << mcastId << " modId " << modId() << " ubmp " << wordsText(b) << " completed "
             << completed);
  BLINKLOG(8, "writeL2mcEntryToHwShadow mcastId %lld modId %u ubmp %x-%x-%x-%x-%x completed %d",
           mcastId.value(), unsigned(modId().value()), unsigned(b.word(4)), unsigned(b.word(3)),
           unsigned(b.word(2)), unsigned(b.word(1)), unsigned(b.word(0)), int(completed));
  L2McEntry e = entryOf(*this, mcastId);
  Kest::PerUnitBitmap const held = e.portBitmap();
  if (completed) {
    // The entry may have moved on since the write was issued. If bitmap A is written and then B
    // before A is confirmed, confirming A finds B here and leaves the entry invalid; confirming B
    // then makes it valid.
    if (!(b == held)) {
      QTRACE(trace(), 1, "bmp: " << wordsText(b) << " l2mcShadowEntry: " << wordsText(held));
      BLINKLOG(1, "bmp: %x-%x-%x-%x-%x l2mcShadowEntry: %x-%x-%x-%x-%x", unsigned(b.word(4)),
               unsigned(b.word(3)), unsigned(b.word(2)), unsigned(b.word(1)), unsigned(b.word(0)),
               unsigned(held.word(4)), unsigned(held.word(3)), unsigned(held.word(2)), unsigned(held.word(1)),
               unsigned(held.word(0)));
      return L2McEntryStatus::hwStatusIncorrect;
    }
    e.validIs(1);
    return L2McEntryStatus::hwProgrammingNotNeeded;
  }
  bool const valid = e.valid() != 0;
  QTRACE(trace(), 1,
         "bmp: " << wordsText(b) << " l2mcShadowEntry: " << wordsText(held)
                 << " l2mcShadowEntry valid: " << valid);
  // Equal bitmaps are not enough, since an invalid entry was not confirmed. After a reset an empty
  // bitmap matches the zeroed entry, yet the group still has to be written.
  if (valid && b == held) return L2McEntryStatus::hwProgrammingNotNeeded;
  // The valid bit goes off before the bitmap changes, so the entry is not marked valid while it
  // holds ports that are still unconfirmed.
  if (valid) e.validIs(0);
  e.portBitmapIs(b);
  return L2McEntryStatus::hwProgrammingNeeded;
}

Qit::Ptr<SingleChipBitmap const> McastChipProgrammer::readL2mcEntryFromHwShadow(
    McastId const& mcastId) const {
  QTRACE(trace(), 8,
         "readL2mcEntryFromHwShadow"
             << " modId " << modId() << " mcastId " << mcastId);
  BLINKLOG(8, "readL2mcEntryFromHwShadow modId %u mcastId %lld", unsigned(modId().value()), mcastId.value());
  L2McEntry e = entryOf(*this, mcastId);
  // Null means no confirmed entry. A valid entry without ports gives a bitmap object that is
  // empty, so callers must keep the two cases apart.
  if (e.valid() == 0) return nullptr;
  return singleChipBitmapFactory(e.portBitmap());
}

void McastChipProgrammer::invalidateL2mcEntryInHwShadow(McastId const& mcastId) {
  QTRACE(trace(), 8,
         "invalidateL2mcEntryInHwShadow"
             << " modId " << modId() << " mcastId " << mcastId);
  BLINKLOG(8, "invalidateL2mcEntryInHwShadow modId %u mcastId %lld", unsigned(modId().value()),
           mcastId.value());
  // Because the valid bit is now off, the next write request for this group answers
  // `hwProgrammingNeeded` even when its bitmap is unchanged.
  entryOf(*this, mcastId).validIs(0);
}

}  // namespace KeldaL2

// The macros stand outside the namespace and take qualified names. `UnsyncedGroup` is registered
// here too, as its class is declared in the same header.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::McastChipProgrammer, "KeldaL2::McastChipProgrammer", "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(KeldaL2::UnsyncedGroup, "KeldaL2::UnsyncedGroup", "")
