#include "mac/shadow/KeldaL2MacTblShadow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "Blinklog/Blinklog.h"
#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2MemRegParams.h"
#include "common/KeldaL2ChipMode.h"
#include "common/KeldaL2FdWrite.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  return handle;
}

// Raised when the persistent header found at start-up does not hold together and is rewritten.
Qit::LogHandle KELDAL2_MAC_SHADOW_HEADER_RESET(
    "KELDAL2_MAC_SHADOW_HEADER_RESET", 4,
    "MAC table shadow header is inconsistent (table size %u, entry count %u, restart count %u); it has been "
    "reinitialized",
    "The persistent header of the software MAC table found after a restart did not hold together. It was "
    "rewritten and its saved values (last aging time, restart count, module generation ids) were dropped.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

// Raised when the header found at start-up is not one this agent wrote (its magic is another number).
Qit::LogHandle KELDAL2_MAC_SHADOW_HEADER_UNKNOWN(
    "KELDAL2_MAC_SHADOW_HEADER_UNKNOWN", 4,
    "MAC table shadow header has magic 0x%x, not 0xdeadbeef; it has been reinitialized",
    "The persistent header of the software MAC table found after a restart was not written by this agent "
    "or was damaged. It was rewritten and its saved values (last aging time, module generation ids) were "
    "dropped; the MAC table is recovered from the chips.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

// Raised when the entries kept from before the restart are wiped: the table size changed, or the previous
// start never had all its modules initialised.
Qit::LogHandle KELDAL2_MAC_SHADOW_WIPED(
    "KELDAL2_MAC_SHADOW_WIPED", 4,
    "MAC table shadow from before the restart was wiped (table size %u, now %u; restart count %u)",
    "The table size changed since the header was written, or the previous agent start ended before every "
    "chip module finished its initial table read. The saved entries were dropped; the MAC table is "
    "recovered from the chips.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

// Raised by the sweep after a restart for a module that came back with another generation id.
Qit::LogHandle KELDAL2_MAC_MODULE_REPLACED(
    "KELDAL2_MAC_MODULE_REPLACED", 4,
    "Chip module %u came back with generation id %u where the MAC table shadow had %u; %u dynamic MAC "
    "entries learned on it were deleted",
    "A module whose generation id changed across an agent restart is taken as another chip: the dynamic "
    "entries learned on it before the restart are deleted from the chips and the software table, and are "
    "learned again from traffic. Static entries stay.",
    Qit::NoActionRequired, 0.0, 0.0, 0);

char const* keyTypeName(unsigned k) { return k == 3 ? "VFI" : "BRIDGE"; }

std::string hex(std::uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
  return b;
}

Nexo::IntfId const vxlan1("Vxlan1");

// Fills the port, VXLAN and multicast fields of a new entry of `key`, which is the add's (macAddr, vlanId),
// from the add's values. Inline in the add, which runs it for every learn and compares what it builds with
// the stored entry.
[[gnu::always_inline]] inline void populate(MacEntry::Fields& f, Bridging::MacVlanPair const& key,
                                            MacTblShadow::AddValues const& values) {
  Nexo::EthAddr const macAddr = values.macAddr;
  std::uint32_t const vlanId = values.vlanId;
  Bridging::EntryType const entryType = values.entryType;
  PortType const portType = values.portType;
  KeldaCentral::KeldaPortId const& sp = values.sp;
  KeldaCentral::KeldaLag const lag = values.lag;
  VxlanInfo const vxlInfo = values.vxlInfo;
  std::int64_t const mcId = values.mcId;
  QIT_ASSERT_TEXT(key.vlanId().value() == vlanId, "l2Entry.vlanId() == vlanId");
  QIT_ASSERT_TEXT(key.macAddr() == macAddr, "l2Entry.macaddr() == macaddr");
  constexpr std::uint16_t discard = MacEntry::srcDiscardMask | MacEntry::dstDiscardMask;
  f.flag = std::uint16_t(f.flag & ~0x1e);
  f.mcId = 0;
  f.modId = 0;
  f.port = 0;
  f.trunkId = 0;
  f.keyType = 0;
  bool multicast = macAddr.isMulticast();
  if (vxlInfo == VxlanInfo() && !Bridging::isEntryTypeRemote(entryType)) {
    if (multicast) {
      // only the multicast id rule below
    } else if (portType == PortType::dropPort) {
      f.flag |= discard;
    } else if (portType == PortType::cpuPort) {
      f.modId = std::uint8_t(sp.module);
      f.port = std::uint8_t(sp.port);
    } else if (portType == PortType::trunkPort) {
      f.flag |= MacEntry::trunkPortMask;
      f.trunkId = std::uint16_t(std::int32_t(lag));
    } else {
      f.modId = std::uint8_t(sp.module);
      if (!(sp == KeldaCentral::KeldaPortId())) f.port = std::uint8_t(sp.port);
    }
  } else {
    QTRACE(_defaultTraceHandle(), 8,
           "KeldaMacAddSchanCmd::"
               << "populateMacShadowEntry"
               << " vxlan Type"
               << " vfi: " << vxlInfo.vfi() << " vp: " << vxlInfo.vp());
    f.keyType = 3;
    if (!(vxlInfo == VxlanInfo())) {
      f.vfi = vxlInfo.vfi();
      f.vpg = vxlInfo.vp();
    }
    if (portType == PortType::dropPort) f.flag |= discard;
  }
  if (multicast && mcId != -1) f.mcId = std::uint16_t(mcId & 0xffff);
}

}  // namespace

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::MacTblShadow, "KeldaL2::MacTblShadow")

bool multicastOrDropMac(MacEntry const& entry) {
  if (entry.key().macAddr().isMulticast()) return true;
  return entry.srcDiscard() && entry.dstDiscard();
}

// ---- store and persistent header ----

MacTblShadow::MacTblShadow(std::uint32_t uftMode,
                           Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                           MacShadowHelperIf* macHelper, KeldaCentral::KeldaModel chipModel,
                           Qit::Ptr<MacAddrTblShadow> const& tbl)
    : trace_(_defaultTraceHandle()), fcsd_(fcsd), macHelper_(macHelper), tbl_(tbl) {
  uftModeIs(uftMode);
  chipModelIs(chipModel);
  handleInitialized();
}

MacTblShadow::~MacTblShadow() {
  // The DMA block stays mapped and keeps its contents for the next agent start.
  flushSm_ = nullptr;
  macEntryDb_ = nullptr;
}

std::uint32_t MacTblShadow::word(std::uint32_t n) const {
  QIT_ASSERT(buf_ && n < headerWords);
  std::uint32_t v;
  std::memcpy(&v, buf_ + 4 * n, 4);
  return v;
}

void MacTblShadow::wordIs(std::uint32_t n, std::uint32_t v) {
  QIT_ASSERT(buf_ && n < headerWords);
  std::memcpy(buf_ + 4 * n, &v, 4);
}

bool MacTblShadow::headerHoldsTogether() const {
  // A written header always names a table size, and never counts more entries than the table holds. Its
  // restart count is raised by one per start and cleared once every module has initialised: a count in
  // the upper half of its range cannot come from counting starts, and the raise of the highest would wrap
  // to 0, which reads as a clean previous start.
  std::uint32_t size = word(tableSizeWord);
  return size != 0 && word(entryCountWord) <= size && word(restartCountWord) <= maxRestartCount;
}

void MacTblShadow::handleInitialized() {
  if (initialized()) return;
  macTblSizeIs(uftHelper_.getTableSize(KeldaCentral::KeldaUftHelper::macTable, chipModel(), uftMode()));
  shadowTblSizeIs(macTblSize());
  QTRACE(_defaultTraceHandle(), 5, " uftMode " << uftMode() << " macTblSize " << macTblSize());
  QTRACE(_defaultTraceHandle(), 5,
         " uftMode: " << uftMode() << " macTblSize: " << macTblSize() << " maxBank: " << char(maxBank()));

  char const* owner = std::getenv("AGENT_PROCESS_NAME");
  if (!owner) owner = "@KeldaL2MacTblShadow";
  std::uint32_t pa = dmamem_alloc_func(dmaBlockName, dmaBlockBytes, owner);
  QIT_ASSERT_TEXT(pa != 0, "pa");
  auto* ptr = static_cast<std::uint8_t*>(dmamem_map(dmaBlockName, 1, 0, 0));
  QIT_ASSERT_TEXT(ptr != nullptr, "ptr");
  std::memset(ptr, 0, hitBitAreaBytes);
  if (macHelper_) macHelper_->hitbitDmaAddrIs(pa);
  dmaAddrIs(pa + dmaBlockBytes);
  buf_ = ptr + hitBitAreaBytes;
  macEntryDb_ = new MacEntryDb(this);
  modInsertedIs(0);

  bool fresh = word(magicWord) != headerMagic;
  if (fresh && std::any_of(buf_, buf_ + 4 * headerWords, [](std::uint8_t b) { return b != 0; })) {
    // Not the zeros of a new block: a header of something else, or a damaged one.
    ++headerResets_;
    Qit::log(KELDAL2_MAC_SHADOW_HEADER_UNKNOWN, word(magicWord));
    QTRACE(_defaultTraceHandle(), 0,
           "handleInitialized"
               << " unknown header magic: 0x" << hex(word(magicWord)) << " reinitializing");
  }
  if (!fresh && !headerHoldsTogether()) {
    // Nothing of such a header can be trusted: start over as with a new block, restart count included.
    ++headerResets_;
    Qit::log(KELDAL2_MAC_SHADOW_HEADER_RESET, word(tableSizeWord), word(entryCountWord),
             word(restartCountWord));
    QTRACE(_defaultTraceHandle(), 0,
           "handleInitialized"
               << " inconsistent header: size: " << word(tableSizeWord) << " count: " << word(entryCountWord)
               << " restartCount: " << word(restartCountWord) << " reinitializing");
    macEntryDelAll();
    wordIs(restartCountWord, 0);
    fresh = true;
  }
  if (fresh) {
    // A new block keeps the restart count it holds, unless that count could not have been counted.
    if (word(restartCountWord) > maxRestartCount) wordIs(restartCountWord, 0);
    wordIs(magicWord, headerMagic);
    wordIs(tableSizeWord, macTblSize());
    wordIs(entryCountWord, 0);
    wordIs(lastAgingRuntimeWord, 0);
    for (std::uint32_t m = 0; m < 64; ++m) wordIs(genIdWord + m, 0);
  } else if (word(tableSizeWord) != macTblSize() || word(restartCountWord) != 0) {
    QTRACE(_defaultTraceHandle(), 5,
           "handleInitialized"
               << " uft config change: old size: " << word(tableSizeWord) << " new size: " << macTblSize()
               << " restartCount: " << word(restartCountWord) << " wiping out shadow table contents");
    ++headerResets_;
    Qit::log(KELDAL2_MAC_SHADOW_WIPED, word(tableSizeWord), macTblSize(), word(restartCountWord));
    macEntryDelAll();
    wordIs(entryCountWord, 0);
    wordIs(tableSizeWord, macTblSize());
  }
  flushSm_ = FlushSm::FlushSmIs(Qit::activityManager()->clock(), this);
  initializedIs(true);
}

void MacTblShadow::resetToCleanState() {
  wordIs(magicWord, headerMagic);
  wordIs(entryCountWord, 0);
  wordIs(tableSizeWord, macTblSize());
  macEntryDelAll();
  macEntryDb_->macInfoDelAll();
  macEntryDb_->vlanMacDbDelAll();
  macEntryDb_->portMacDbDelAll();
}

void MacTblShadow::macEntryDelAll() {
  if (tbl_) tbl_->macEntryDelAll();
}

void MacTblShadow::handleModule(KeldaCentral::ModuleInfo const& modId, bool inserted) {
  unsigned id = modId.modId().value();
  if (id > 63) KeldaCentral::ModId::throwOutOfRange();
  std::uint64_t bit = std::uint64_t(1) << id;
  if (inserted) {
    modInsertedIs(modInserted() | bit);
    if (word(genIdWord + id) == 0) wordIs(genIdWord + id, modId.runningGenId);
    runningGenIdIs(modId.modId(), modId.runningGenId);
    return;
  }
  modInsertedIs(modInserted() & ~bit);
  // A removed module has to report its initial table read again when it comes back.
  modInitializedIs(modInitialized() & ~bit);
  wordIs(genIdWord + id, 0);
  runningGenIdDel(modId.modId());
}

void MacTblShadow::handleModuleInitialized(KeldaCentral::ModId modId) {
  QTRACE(_defaultTraceHandle(), 5,
         "handleModuleInitialized"
             << " module: " << modId.value() << " restartCount: " << restartCount() << " modInserted: 0x"
             << hex(modInserted()) << " modInitialized: 0x" << hex(modInitialized()));
  if (modId.value() > 63) KeldaCentral::ModId::throwOutOfRange();
  modInitializedIs(modInitialized() | (std::uint64_t(1) << modId.value()));
  if (modInitialized() == modInserted()) restartCountIs(0);
}

std::uint32_t MacTblShadow::getShadowEntriesCount() const {
  std::uint32_t n = word(entryCountWord);
  QTRACE(_defaultTraceHandle(), 5,
         "getShadowEntriesCount"
             << " Number of entries : " << n);
  return n;
}

// ---- updates from command completions ----

void MacTblShadow::invalidate(MacEntry& entry) {
  entry.validIs(0);
  macEntryDb_->updateMacEntryDb(entry.key(), Nexo::IntfId(), false);
  wordIs(entryCountWord, word(entryCountWord) - 1);
}

// Inlined into both callers below: a completion's copy has `learned`, `pending` and `overwrite` false, and
// keeps only the update of a stored entry. The copy for traces off (`Quiet`: the handle's state word was 0
// at the start) leaves its trace lines out at compile time; none of them can be switched on meanwhile, as
// nothing the add calls before them formats a line or notifies anyone, except the completion's line after
// its edit (the edit notifies), which is tested as always.
#define ADD_TRACE(level, expr)                        \
  do {                                                \
    if constexpr (!Quiet) QTRACE(trace, level, expr); \
  } while (0)

template <bool Quiet>
void MacTblShadow::addEntry(AddValues const& values) {
  auto const& [bitmap, hwTblIndex, macAddr, vlanId, entryType, portType, sp, lag, vxlInfo, mcId, classId,
               learned, pending, overwrite, intfId] = values;
  Qit::TraceHandle& trace = trace_;
  ADD_TRACE(5, "addEntry"
                   << " macAddr: " << macAddr.stringValue() << " vlanId: " << vlanId << " type: " << entryType
                   << " mcId: " << mcId << " learned: " << learned << " pending: " << pending
                   << " overwrite: " << overwrite << " hwTblIndex: " << hwTblIndex << " bitmap(hex): "
                   << hex(bitmap) << " portType: " << portType << " sp.modId " << sp.module << " sp.port "
                   << sp.port << " lagId " << std::int32_t(lag) << " classId " << classId);
  Bridging::MacVlanPair const key(macAddr, Bridging::VlanId::unchecked(std::uint16_t(vlanId)));
  // The stored entry is read in place: the roads that keep it (an update, a refused create) change it
  // there or not at all, and only a create builds a new entry.
  MacEntry const* const stored = tbl_->macEntryFind(key);
  bool const valid = stored != nullptr && stored->valid();
  // Whether the stored entry takes the interface and type given (every road stores them with the entry).
  // (The lambdas read the values' members: a structured binding is not captured by every compiler. They
  // and the edits below are always inlined: a call of one costs the learn road a frame per entry.)
  auto const sameIntfAndType = [&](MacEntry const& e) __attribute__((always_inline)) {
    return e.intfId() == values.intfId && e.entryType() == values.entryType;
  };
  auto const intfAndTypeIs = [&](MacEntry & e) __attribute__((always_inline)) {
    if (!(e.intfId() == values.intfId)) e.intfIdIs(values.intfId);
    e.entryTypeIs(values.entryType);
  };
  bool const newStatic = Bridging::isEntryTypeConfigured(entryType);
  bool const refused = valid && (stored->staticEntry() != 0) != newStatic && !overwrite;
  if (valid && stored->staticEntry() && !newStatic) {
    ADD_TRACE(3, "addEntry"
                     << " static entry mismatch, "
                     << " markedForDeletion: " << int(stored->markedForDeletion()));
    if (!stored->markedForDeletion()) {
      ADD_TRACE(3, " static entry already configured");
      tbl_->macEntryEdit(
          key, [&](MacEntry & e) __attribute__((always_inline)) {
            if (sameIntfAndType(e)) return false;
            intfAndTypeIs(e);
            return true;
          });
      return;
    }
  } else if (valid && !stored->staticEntry() && newStatic) {
    ADD_TRACE(3, " dynamic entry mismatch"
                     << " markedForDeletion: " << int(stored->markedForDeletion()));
  } else if (valid && !overwrite) {
    // A completion: the modules that took the entry join its bitmaps and the entry is no longer pending.
    ADD_TRACE(7, " updating entry at key "
                     << key << " existing bitmap(hex): " << hex(stored->bitmap())
                     << " existing learningBitmap(hex): " << hex(stored->learningBitmap()));
    std::uint64_t const bits = stored->bitmap() | bitmap;
    std::uint64_t const learningBits = learned || portType == PortType::vxlanPort
                                           ? stored->learningBitmap() | bitmap
                                           : stored->learningBitmap();
    tbl_->macEntryEdit(
        key, [&](MacEntry & e) __attribute__((always_inline)) {
          if (sameIntfAndType(e) && e.bitmap() == bits && e.learningBitmap() == learningBits && !e.pending())
            return false;
          intfAndTypeIs(e);
          e.bitmapIs(bits);
          e.learningBitmapIs(learningBits);
          e.pendingIs(0);
          return true;
        });
    QTRACE(trace, 7,
           " updated bitmap(hex): " << hex(bits) << " updated learningBitmap(hex): " << hex(learningBits));
    return;
  }
  // A completion (overwrite false) for an entry whose kind changed meanwhile leaves the entry as it is,
  // so that record, count and indexes stay in step; without an entry, only an overwrite creates one.
  if (refused || (!valid && !overwrite)) {
    ADD_TRACE(3, " avoid creating entry at key " << key);
    return;
  }
  if (valid && (stored->staticEntry() != 0) == newStatic)
    ADD_TRACE(3, " entry at key " << key << " will be overwritten");
  // (The learn's second write of a key, which the overwrite below would end at its test of a change, ends
  // before, in the public add: see `repeatsLastAdd`.)

  // The new value: the interface and entry type given, the stored entry's numbers (the defaults without
  // one) with the fields a creation sets. It is built apart, without a copy of the stored interface, and
  // stored in place over a stored entry.
  MacEntry::Fields f = stored ? stored->fields() : MacEntry::Fields();
  f.entryType = entryType;
  // An entry overwritten under the interface its key is filed under keeps its place in the flush indexes
  // (taking it out and filing it again would change nothing); while the indexes' trace is on, it goes the
  // long way, so that their trace lines stay as they are. Asked only when a valid entry is overwritten: a
  // completion's update leaves the indexes alone, and the index look-up would be a cache miss on a table
  // written long before.
  bool refiled = false;
  if (valid) {
    refiled = !intfId.empty() && (Quiet || !trace.formats(5)) && filedUnder(stored, key, intfId);
    f.flag = std::uint16_t(f.flag & ~MacEntry::validMask);
    // The quiet copy takes the entry out below, once it knows whether the overwrite changes anything.
    if constexpr (!Quiet) {
      if (!refiled) macEntryDb_->updateMacEntryDb(key, Nexo::IntfId(), false);
      wordIs(entryCountWord, word(entryCountWord) - 1);
    }
  }
  ADD_TRACE(5, " creating new entry at key " << key);
  populate(f, key, values);
  if (newStatic) f.flag |= MacEntry::staticEntryMask;
  f.classId = classId;
  f.flag = std::uint16_t((f.flag | MacEntry::validMask) &
                         ~(MacEntry::staleMask | MacEntry::markedForDeletionMask));
  ADD_TRACE(5, " markForDeletion reset");
  f.learningBitmap = learningBitsOf(values);
  f.flag = std::uint16_t(pending ? f.flag | MacEntry::pendingMask : f.flag & ~MacEntry::pendingMask);
  f.bitmap = bitsOf(values);
  if constexpr (Quiet) {
    if (valid) {
      // An overwrite that stores what the entry holds, under the interface its key is filed under, changes
      // nothing (the count goes down and up again, the filing stays, the store keeps its value): it ends
      // here. Building the value touches nothing, so taking the entry out after it is as taking it out
      // before (no trace line is written in this copy).
      if (refiled && stored->intfId() == intfId && stored->fields() == f) return;
      if (!refiled) macEntryDb_->updateMacEntryDb(key, Nexo::IntfId(), false);
      wordIs(entryCountWord, word(entryCountWord) - 1);
    }
  }
  if (!refiled) {
    if constexpr (Quiet)
      macEntryDb_->fileKey(key, intfId);
    else
      macEntryDb_->updateMacEntryDb(key, intfId, true);
  }
  ADD_TRACE(5, " update/create entry. mac " << macAddr.stringValue() << " vlan " << vlanId << " entryType "
                                            << entryType << " static "
                                            << int((f.flag & MacEntry::staticEntryMask) != 0));
  MacEntry const* filed = stored;
  if (stored) {
    tbl_->macEntryEdit(
        key, [&](MacEntry & e) __attribute__((always_inline)) {
          bool const sameIntf = e.intfId() == values.intfId;
          if (sameIntf && e.fields() == f) return false;
          if (!sameIntf) e.intfIdIs(values.intfId);
          e.fieldsIs(f);
          return true;
        });
  } else {
    filed = tbl_->macEntryCreate(key, intfId, f);
  }
  // Filed above under the interface just stored (the empty one is never filed).
  if (!intfId.empty()) filedIs(filed, values);
  wordIs(entryCountWord, word(entryCountWord) + 1);
}

#undef ADD_TRACE

void MacTblShadow::addEntryTraced(AddValues const& values) { addEntry<false>(values); }

void MacTblShadow::storeEntry(AddValues const& values) {
  if (trace_.quietAt(Qit::TraceHandle::anyLevel))
    addEntry<true>(values);
  else
    addEntryTraced(values);
}

void MacTblShadow::entryIs(Qit::Ptr<KeldaMacAddrCmd> const& keldaCmd) {
  QIT_ASSERT(keldaCmd);
  KeldaMacAddrCmd const& cmd = *keldaCmd;
  Ozo::MacEntryKey const& k = cmd.key();
  // Built apart for each road, as in the public add.
  auto const values = [&] {
    return AddValues{.bitmap = cmd.successBitmap(),
                     .hwTblIndex = std::int32_t(cmd.tblIndex()),
                     .macAddr = k.mac(),
                     .vlanId = k.vlanId().value(),
                     .entryType = cmd.entryType(),
                     .portType = cmd.portType(),
                     .sp = cmd.sp(),
                     .lag = cmd.lag(),
                     .vxlInfo = cmd.vxlInfo(),
                     .mcId = cmd.groupIndex(),
                     .classId = cmd.classId(),
                     .learned = false,
                     .pending = false,
                     .overwrite = false,
                     .intfId = cmd.intf()};
  };
  if (trace_.quietAt(Qit::TraceHandle::anyLevel))
    addEntry<true>(values());
  else
    addEntryTraced(values());
}

bool MacTblShadow::keyTypeMatches(MacEntry const& entry, std::uint8_t k) const {
  QTRACE(_defaultTraceHandle(), 5,
         "validKeldaCmd"
             << " keldaCmd->key().macHwType() " << unsigned(k) << " entry.intfId() "
             << entry.intfId().stringValue());
  // The double-wide bridge view (key type 2, drop entries of chip model 7) is a bridge view like key type 0.
  if (k == Ozo::macHwKeyBridgeDwide()) k = Ozo::macHwKeyBridge();
  if (vfiForwardingNow()) {
    if (k == Ozo::macHwKeyBridge()) return !(entry.intfId() == vxlan1);
    if (k == Ozo::macHwKeyVfi()) return entry.intfId() == vxlan1;
    return false;
  }
  if (k == Ozo::macHwKeyBridge()) return entry.keyType() == 0;
  if (k == Ozo::macHwKeyVfi()) return entry.keyType() == 3;
  return false;
}

void MacTblShadow::entryDel(Qit::Ptr<KeldaMacAddrCmd> const& keldaCmd) {
  QIT_ASSERT(keldaCmd);
  Bridging::MacVlanPair key = keldaCmd->key().macVlanPair();
  QTRACE(_defaultTraceHandle(), 5,
         "entryDel"
             << " deleting entry macAddr: " << key.macAddr().stringValue()
             << " vlanId: " << key.vlanId().value() << " bitmap(hex): " << hex(keldaCmd->successBitmap()));
  MacEntry entry = tbl_->macEntry(key);
  if (!(entry.key() == key)) {
    QTRACE(
        _defaultTraceHandle(), 5,
        " can't find entry macAddr:" << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value());
    return;
  }
  if (!keyTypeMatches(entry, keldaCmd->key().macHwType())) {
    QTRACE(_defaultTraceHandle(), 5, " hwKeyType mismatch, ignore del ");
    return;
  }
  if (!entry.valid()) {
    tbl_->macEntryDel(key);
    return;
  }
  if (!entry.markedForDeletion()) {
    QTRACE(_defaultTraceHandle(), 5,
           "Entry macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value()
                             << " has been re-learned."
                             << " Ignoring schan delete ack");
    return;
  }
  QTRACE(_defaultTraceHandle(), 7, " existing bitmap(hex): " << hex(entry.bitmap()));
  entry.bitmapIs(entry.bitmap() & ~keldaCmd->successBitmap());
  QTRACE(_defaultTraceHandle(), 7, " updated bitmap(hex): " << hex(entry.bitmap()));
  if (entry.bitmap() != 0) {
    tbl_->macEntryIs(entry);
    return;
  }
  QTRACE(_defaultTraceHandle(), 5, " deleting entry at key " << key);
  invalidate(entry);
  tbl_->macEntryDel(key);
}

std::uint64_t MacTblShadow::getModBitmap(Bridging::MacVlanPair const& key) const {
  MacEntry const* const entry = tbl_->macEntryFind(key);
  return entry ? entry->bitmap() : 0;
}

Ozo::MacProgramStatus MacTblShadow::flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd) {
  QIT_ASSERT_TEXT(flushSm_, "flushSm()");
  return flushSm_->flush(cmd);
}

// ---- aging, replacement and deletion marks ----

bool MacTblShadow::entryAged(MacEvent const& event) {
  Bridging::MacVlanPair key = event.host();
  unsigned mod = event.modId().value();
  QTRACE(_defaultTraceHandle(), 8,
         "entryAged"
             << " macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value() << " mod: "
             << mod << " tblIndex: " << event.tblIndex() << " eventType: " << unsigned(event.eventType()));
  MacEntry entry = tbl_->macEntry(key);
  if (!(entry.key() == key)) {
    QTRACE(_defaultTraceHandle(), 5,
           " software doesn't know about entry macAddr:" << key.macAddr().stringValue()
                                                         << " vlanId: " << key.vlanId().value());
    return true;
  }
  QTRACE(_defaultTraceHandle(), 7,
         " Entry macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value()
                            << " aged out on module: " << mod
                            << " existing learningBitmap(hex): " << hex(entry.learningBitmap())
                            << " existing bitmap(hex): " << hex(entry.bitmap()));
  std::uint64_t bit = mod < 64 ? std::uint64_t(1) << mod : 0;
  entry.learningBitmapIs(entry.learningBitmap() & ~bit);
  if (unsigned(event.eventType()) == 5) entry.bitmapIs(entry.bitmap() & ~bit);
  QTRACE(_defaultTraceHandle(), 7,
         " updated learningBitmap(hex): " << hex(entry.learningBitmap())
                                          << " updated bitmap(hex): " << hex(entry.bitmap()));
  tbl_->macEntryIs(entry);
  QTRACE(_defaultTraceHandle(), 5,
         entry.intfId().stringValue() << " vlan " << key.vlanId().value() << " entryType "
                                      << entry.entryType() << " static " << int(entry.staticEntry()));
  if (entry.learningBitmap() == 0) {
    QTRACE(_defaultTraceHandle(), 3, " Entry aged out on all source modules ");
    return true;
  }
  if (entry.bitmap() != 0) return false;
  QTRACE(_defaultTraceHandle(), 3,
         " Entry macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value()
                            << " removed from all modules");
  return true;
}

// The replaced entry is read for the simulation of the replace and for the trace lines; with both off it
// is not looked at.
bool MacTblShadow::readsReplacedEntry() const {
  return simulateMacReplace() || !trace_.quietAt(Qit::TraceHandle::anyLevel);
}

void MacTblShadow::entryReplaced(KeldaCentral::ModId modId, std::int32_t tblIndex,
                                 MacEntry const& replacedEntry) {
  Bridging::MacVlanPair key = replacedEntry.key();
  QTRACE(_defaultTraceHandle(), 5,
         "entryReplaced"
             << " replaced entry macAddr: " << key.macAddr().stringValue()
             << " vlanId: " << key.vlanId().value() << " at index: " << tblIndex);
  // Without the simulation nothing changes: the look-up only decides which trace line is written.
  if (!readsReplacedEntry()) return;
  MacEntry entry = tbl_->macEntry(key);
  if (!(entry.key() == key)) {
    QTRACE(_defaultTraceHandle(), 5, " software doesn't know about entry " << key);
    return;
  }
  if (!simulateMacReplace()) {
    QTRACE(_defaultTraceHandle(), 3,
           " ignore ack for macAddr:" << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value());
    return;
  }
  if (!entry.valid() || modId.value() > 63) return;
  std::uint64_t before = entry.bitmap();
  entry.bitmapIs(before & ~(std::uint64_t(1) << modId.value()));
  tbl_->macEntryIs(entry);
  QTRACE(_defaultTraceHandle(), 7,
         " existing bitmap(hex): " << hex(before) << " updated bitmap(hex): " << hex(entry.bitmap()));
}

void MacTblShadow::markForDeletion(Bridging::MacVlanPair const& key) {
  QTRACE(_defaultTraceHandle(), 5,
         "markForDeletion"
             << " macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value());
  MacEntry entry = tbl_->macEntry(key);
  if (!(entry.key() == key)) {
    QTRACE(_defaultTraceHandle(), 5, " can't find entry " << key);
    return;
  }
  entry.markedForDeletionIs(1);
  tbl_->macEntryIs(entry);
  QTRACE(_defaultTraceHandle(), 5,
         entry.intfId().stringValue()
             << " vlan " << key.vlanId().value() << " entryType " << entry.entryType() << " static "
             << int(entry.staticEntry()) << " markForDeletion");
}

bool MacTblShadow::validateEntry(Bridging::MacVlanPair const& key) {
  MacEntry entry = tbl_->macEntry(key);
  if (!(entry.key() == key)) return false;
  entry.staleIs(0);
  tbl_->macEntryIs(entry);
  QTRACE(_defaultTraceHandle(), 5,
         "validateEntry " << entry.intfId().stringValue() << " vlan " << key.vlanId().value() << " entryType "
                          << entry.entryType() << " static " << int(entry.staticEntry()));
  return true;
}

// ---- re-evaluation and view switching ----

std::uint16_t MacTblShadow::expectedVpg(Nexo::IntfId const& intf, Bridging::VlanId vlan) const {
  if (vfiForwardingNow()) {
    Bridging::VlanId native = Bridging::VlanId::unchecked(0);
    if (!macHelper_ || !macHelper_->switchIntfNativeVlan(intf, &native)) return 0;
    if (!fcsd_) return 0xffff;
    return native == vlan ? std::uint16_t(fcsd_->keldaIntfToVirtualPortNative(intf))
                          : std::uint16_t(fcsd_->keldaIntfToVirtualPortTagged(intf));
  }
  return macHelper_ ? macHelper_->edgeSvp(intf, vlan) : 0xffff;
}

bool MacTblShadow::reevaluateEntry(Whole whole, Bridging::MacVlanPair const& key,
                                   Bridging::EntryType entryType, std::uint16_t tunnelId,
                                   Nexo::IntfId const& intf, std::int64_t& mcId, std::uint32_t classId,
                                   std::uint8_t hwKeyType) {
  KeldaPortForm const* const form = whole.form;
  QTRACE(_defaultTraceHandle(), 5,
         "reevaluateEntry"
             << " macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value()
             << " entryType: " << entryType << " tunnelId: " << tunnelId << " intf: " << intf.stringValue()
             << " mcId: " << mcId << " classId " << classId << " hwKeyType: " << char(hwKeyType));
  // Read in place; a reset clears the bitmap there. The trace lines after a reset name the entry's type,
  // kind and key type, which the reset leaves as they were.
  MacEntry const* const found = tbl_->macEntryFind(key);
  if (!found) return true;
  MacEntry const& entry = *found;
  Bridging::EntryType const storedType = entry.entryType();
  int const storedStatic = entry.staticEntry();
  std::uint8_t const storedKeyType = entry.keyType();
  auto clearBitmap = [&] {
    tbl_->macEntryEdit(key, [](MacEntry& e) {
      if (e.bitmap() == 0) return false;
      e.bitmapIs(0);
      return true;
    });
  };
  auto reset = [&](char const* why) {
    QTRACE(_defaultTraceHandle(), 5, "reevaluateEntry" << why);
    clearBitmap();
    QTRACE(_defaultTraceHandle(), 5,
           "reevaluateEntry " << key.macAddr().stringValue() << " vlan " << key.vlanId().value()
                              << " entryType " << storedType << " static " << storedStatic);
    return true;
  };
  // A mismatch whose trace carries the values compared (the text formatted only when the level is on).
  auto resetWith = [&](auto const& why, auto const& entryLineTail) {
    QTRACE(_defaultTraceHandle(), 5, "reevaluateEntry" << why());
    clearBitmap();
    QTRACE(_defaultTraceHandle(), 5,
           "reevaluateEntry " << key.macAddr().stringValue() << " vlan " << key.vlanId().value()
                              << " entryType " << storedType << " static " << storedStatic
                              << entryLineTail());
    return true;
  };
  auto noTail = [] { return std::string(); };
  if (entry.stale()) return reset(" entry marked as stale");
  if (entry.markedForDeletion()) return reset(" entry marked for deletion");
  if (Bridging::isEntryTypeConfigured(entryType)) {
    if (!entry.staticEntry()) return reset(" static entry mismatch ");
  } else {
    QTRACE(_defaultTraceHandle(), 5,
           "reevaluateEntry"
               << " New Entry NOT a static Mac");
    if (Bridging::isEntryTypeController(entryType)) return reset(" New Entry from a controller");
    if (entry.staticEntry()) {
      QTRACE(_defaultTraceHandle(), 5,
             "reevaluateEntry"
                 << " dynamic entry mismatch ");
      return false;
    }
  }
  bool multicast = key.macAddr().isMulticast();
  if (multicast && mcId != std::int64_t(entry.mcId())) return reset(" multicast group index mismatch ");
  if (classId != entry.classId()) return reset(" classId mismatch ");
  if (hwKeyType != entry.keyType()) {
    QTRACE(_defaultTraceHandle(), 5,
           "reevaluateEntry"
               << " hwKeyType mismatch ");
    clearBitmap();
    QTRACE(_defaultTraceHandle(), 5,
           "reevaluateEntry " << key.macAddr().stringValue() << " vlan " << key.vlanId().value()
                              << " entryType " << storedType << " hwKeyType " << keyTypeName(hwKeyType)
                              << " entry.hwKeyType " << keyTypeName(storedKeyType) << " static "
                              << storedStatic);
    return true;
  }
  if (!multicast) {
    KeldaPortForm resolved;
    PortType& portType = resolved.portType;
    KeldaCentral::KeldaPortId& sp = resolved.portId;
    KeldaCentral::KeldaLag& lag = resolved.lag;
    if (!macHelper_ || !portFormOf(*macHelper_, intf, form, resolved)) {
      QTRACE(_defaultTraceHandle(), 5,
             "reevaluateEntry"
                 << " intf " << intf.stringValue() << " doesn't exist any more");
      return true;
    }
    Bridging::VlanId vlan(key.vlanId().value());
    std::uint16_t evalVpg = 0;
    if (hwKeyType == 3 && portType != PortType::vxlanPort) evalVpg = expectedVpg(intf, vlan);
    QTRACE(_defaultTraceHandle(), 8,
           "reevaluateEntry"
               << " portType : " << portType);
    char const* mismatch = nullptr;
    // The virtual port group mismatches name the group held and the one expected.
    auto vpgMismatch = [&](char const* why) {
      return resetWith(
          [&] {
            std::ostringstream text;
            text << why << " entry vpg: " << entry.vpg() << " eval vpg:" << evalVpg;
            return text.str();
          },
          noTail);
    };
    switch (portType) {
      case PortType::vxlanPort:
        if (tunnelId != entry.vpg()) mismatch = " vxlan remote vtep svp mismatch ";
        break;
      case PortType::cpuPort:
        if (entry.port() != std::uint8_t(sp.port)) mismatch = " cpu port mismatch ";
        break;
      case PortType::trunkPort:
        if (hwKeyType == 3) {
          if (evalVpg != entry.vpg()) return vpgMismatch(" vxlan lag vpg mismatch ");
        } else if (!entry.trunkPort() || entry.trunkId() != std::uint16_t(std::int32_t(lag))) {
          mismatch = " lag port mismatch ";
        }
        break;
      case PortType::dropPort:
        if (!(entry.srcDiscard() && entry.dstDiscard())) mismatch = " drop entry mismatch ";
        break;
      case PortType::recircPort:
      case PortType::fabricPort:
        if (macHelper_->vlanHasVxlanMapping(vlan)) {
          QTRACE(_defaultTraceHandle(), 5,
                 "reevaluateEntry"
                     << " vxlan recirc/fabric port: " << intf.stringValue());
          std::uint16_t const vpIndex = macHelper_->vlanSvp(vlan);
          if (vpIndex != entry.vpg())
            return resetWith(
                [&] {
                  std::ostringstream text;
                  text << " Vxlan recirc port mismatch vpg: " << entry.vpg() << " vpIndex: " << vpIndex;
                  return text.str();
                },
                noTail);
        }
        break;
      default:
        if (hwKeyType == 3) {
          if (evalVpg != entry.vpg()) return vpgMismatch(" vxlan fpPort vpg mismatch ");
        } else if (entry.trunkPort() || entry.port() != std::uint8_t(sp.port) ||
                   entry.modId() != std::uint8_t(sp.module)) {
          // The entry's port and module are its raw bytes; the chip port's are numbers.
          return resetWith([] { return std::string(" front panel port mismatch "); },
                           [&] {
                             std::ostringstream text;
                             text << " entry.trunkPort() " << int(entry.trunkPort()) << " entry.port() "
                                  << char(entry.port()) << " entry.modId() " << char(entry.modId())
                                  << " sp.port() " << sp.port << " sp.modId() " << sp.module;
                             return text.str();
                           });
        }
        break;
    }
    if (mismatch) return reset(mismatch);
  }
  if (entry.bitmap() != 0) return false;
  QTRACE(_defaultTraceHandle(), 5,
         "reevaluateEntry"
             << " bitmap is 0!");
  return true;
}

void MacTblShadow::noteChipModel() const {
  // The table refuses a model it does not know (nothing is kept then, and the next question asks again).
  bool const dwide = L2MemRegInfo::memRegRecord(chipModel(), L2MemRegId::l2EntryDwide) != nullptr;
  dwide_ = dwide;
  dwideModel_ = chipModel();
  dwideKnown_ = true;
}

bool MacTblShadow::viewSwitchingNeeded(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                                       KeldaPortForm const* form) const {
  MacEntry const* const found = tbl_->macEntryFind(key);
  if (!found) return false;
  MacEntry const& entry = *found;
  KeldaPortForm resolved;
  PortType& portType = resolved.portType;
  if (!macHelper_ || !portFormOf(*macHelper_, intf, form, resolved)) {
    QTRACE(_defaultTraceHandle(), 5,
           "isViewSwitchingNeeded"
               << " intf " << intf.stringValue() << " doesn't exist any more");
    return true;
  }
  if (portType == PortType::dropPort) {
    if (entry.srcDiscard() && entry.dstDiscard()) return false;
    QTRACE(_defaultTraceHandle(), 5,
           "isViewSwitchingNeeded"
               << ": switching to drop entry ");
    return true;
  }
  if (entry.srcDiscard() || entry.dstDiscard()) {
    QTRACE(_defaultTraceHandle(), 5,
           "isViewSwitchingNeeded"
               << ": switching from drop entry ");
    return true;
  }
  return false;
}

bool MacTblShadow::maybeFlushL2Entry(MacEntry& entry, Ozo::IndirectAccessMacCmd const* cmd) {
  QIT_ASSERT(cmd);
  if (entry.staticEntry()) return false;
  auto const* kcmd = dynamic_cast<KeldaMacAddrCmd const*>(cmd);
  Ozo::IndirectAccessMacCmdType op = cmd->op();
  bool vlanCmd =
      op == Ozo::macCmdFlushVlanPort || op == Ozo::macCmdFlushVlan || op == Ozo::macCmdFlushVlanLag;
  bool portCmd = op == Ozo::macCmdFlushVlanPort || op == Ozo::macCmdFlushPort;
  bool lagCmd = op == Ozo::macCmdFlushVlanLag || op == Ozo::macCmdFlushLag;
  if (vlanCmd) {
    std::uint16_t v = cmd->key().vlanId().value();
    if (v != entry.key().vlanId().value() && v != entry.vfi()) return false;
  }
  if (entry.keyType() == 3) {
    if (portCmd || lagCmd) {
      bool inList = false;
      if (kcmd)
        if (Qit::Ptr<VxlanSvpList> const& list = kcmd->flushSvpList()) inList = list->svpList(entry.vpg());
      bool match = inList;
      if (!match && Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(cmd->intf()))
        match = macHelper_ && macHelper_->isRemoteVtepSvp(entry.vpg());
      if (!match) return false;
    }
  } else if (portCmd) {
    if (!kcmd || entry.trunkPort() || entry.modId() != kcmd->sp().module || entry.port() != kcmd->sp().port)
      return false;
  } else if (lagCmd) {
    if (!kcmd || !entry.trunkPort() || entry.trunkId() != std::uint16_t(std::int32_t(kcmd->lag())))
      return false;
  }
  if (macHelper_) macHelper_->removeHost(entry.key(), Bridging::EntryType(0));
  return true;
}

// ---- LAG transitions ----

void MacTblShadow::handleLagTransition(Nexo::IntfId const& intf, KeldaCentral::KeldaLag oldLag,
                                       KeldaCentral::KeldaPortList const& oldPorts,
                                       KeldaCentral::KeldaLag newLag,
                                       KeldaCentral::KeldaPortList const& newPorts) {
  (void)newPorts;
  QTRACE(_defaultTraceHandle(), 3,
         "MacTblShadow::handleLagTransition"
             << " intf " << intf.stringValue() << " oldLag " << std::int32_t(oldLag) << " newlag "
             << std::int32_t(newLag));
  BLINKLOG(3, "MacTblShadow::handleLagTransition intf : %s oldLag %d newlag %d", intf.stringValue(),
           std::int32_t(oldLag), std::int32_t(newLag));
  if (oldLag.isNull() && oldPorts.port.empty()) {
    QTRACE(_defaultTraceHandle(), 8,
           "MacTblShadow::handleLagTransition"
               << "swLag failed on intf: " << intf.stringValue());
    BLINKLOG(8, "MacTblShadow::handleLagTransitionswLag failed on intf%s", intf.stringValue());
    return;
  }
  PortType portType = PortType::fpPort;
  KeldaCentral::KeldaPortId sp;
  KeldaCentral::KeldaLag lag;
  if (!macHelper_ || !macHelper_->getKeldaPort(intf, portType, sp, lag)) {
    QTRACE(_defaultTraceHandle(), 5,
           "MacTblShadow::handleLagTransition"
               << " kelda port is not availabe for intf " << intf.stringValue());
    BLINKLOG(5, "MacTblShadow::handleLagTransition kelda port is not availabe for intf %s",
             intf.stringValue());
    return;
  }
  for (auto it = tbl_->macEntryIteratorConst(); it; ++it) {
    MacEntry entry = it.value();
    if (entry.markedForDeletion()) continue;
    std::uint64_t learningBitmap = entry.learningBitmap();
    maybeConvertLagL2Entry(entry, intf, portType, sp, lag, oldLag, oldPorts, learningBitmap);
  }
}

void MacTblShadow::maybeConvertLagL2Entry(MacEntry& entry, Nexo::IntfId const& intf, PortType portType,
                                          KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag,
                                          KeldaCentral::KeldaLag oldLag,
                                          KeldaCentral::KeldaPortList const& oldPorts,
                                          std::uint64_t const& learningBitmap) {
  bool needToReprogram = false;
  if (!oldLag.isNull()) {
    needToReprogram = entry.trunkPort() && entry.trunkId() == std::uint16_t(std::int32_t(oldLag));
  } else if (!vfiForwardingNow()) {
    if (!oldPorts.port.empty()) {
      KeldaCentral::KeldaPortId const& first = oldPorts.port.front();
      needToReprogram = !entry.trunkPort() && entry.port() == std::uint8_t(first.port) &&
                        entry.modId() == std::uint8_t(first.module);
    }
  } else {
    // Entries behind a virtual port name no member port: take those that pointed to the interface.
    needToReprogram = !entry.trunkPort() && entry.intfId() == intf;
  }
  QTRACE(_defaultTraceHandle(), 9,
         "MacTblShadow::maybeConvertLagL2Entry"
             << " needToReprogram:" << int(needToReprogram) << "entry: " << entry << " intf "
             << intf.stringValue() << " portType: " << portType);
  if (!needToReprogram) return;
  Bridging::EntryType entryType = Bridging::EntryType(entry.staticEntry() ? 4 : 0);
  Bridging::MacVlanPair key = entry.key();
  QTRACE(_defaultTraceHandle(), 9,
         "MacTblShadow::maybeConvertLagL2Entry"
             << " reprogram "
             << " macAddr: " << key.macAddr().stringValue() << " vlanId: " << key.vlanId().value() << " intf "
             << intf.stringValue() << " entryType: " << entryType);
  BLINKLOG(9, "MacTblShadow::maybeConvertLagL2Entry reprogram  macAddr: %s vlanId: %u intf: %s entryType: %u",
           key.macAddr().stringValue(), unsigned(key.vlanId().value()), intf.stringValue(),
           unsigned(entryType));
  VxlanInfo vxlInfo;
  if (vfiForwardingNow()) {
    std::uint16_t vp = 0;
    Bridging::VlanId native = Bridging::VlanId::unchecked(0);
    if (macHelper_->switchIntfNativeVlan(intf, &native)) {
      vp = 0xffff;
      if (fcsd_)
        vp = native == key.vlanId() ? std::uint16_t(fcsd_->keldaIntfToVirtualPortNative(intf))
                                    : std::uint16_t(fcsd_->keldaIntfToVirtualPortTagged(intf));
    }
    vxlInfo = VxlanInfo(key.vlanId().value(), vp);
  }
  addEntry({.bitmap = learningBitmap,
            .hwTblIndex = -1,
            .macAddr = key.macAddr(),
            .vlanId = key.vlanId().value(),
            .entryType = entryType,
            .portType = portType,
            .sp = sp,
            .lag = lag,
            .vxlInfo = vxlInfo,
            .mcId = -1,
            .classId = 0,
            .learned = true,
            .pending = true,
            .overwrite = true,
            .intfId = intf});
  MacQueueMgrIf* queue = macHelper_->macQueueMgr();
  if (isViewSwitchingNeeded(key, intf)) {
    Qit::Ptr<KeldaMacAddrCmd> cleanup = macHelper_->keldaMacAddrCleanupCmdIs(key, intf);
    if (queue && cleanup) queue->handleAddrOp(cleanup);
  }
  Qit::Ptr<KeldaMacAddrCmd> add = macHelper_->keldaMacAddrCmdIs(
      Ozo::macCmdAddUnicast, Ozo::MacEntryKey(key.macAddr(), key.vlanId(), Ozo::macHwKeyBridge()), intf,
      entryType, 0, 0, modInserted(), vxlInfo);
  if (queue && add) queue->handleAddrOp(add);
}

// ---- recovery after an agent restart ----

Nexo::IntfId MacTblShadow::intfOfHwForm(MacEntry const& entry) const {
  if (!fcsd_) return Nexo::IntfId();
  bool vfi = vfiForwardingNow();
  Nexo::IntfId vpIntf;
  if (vfi) vpIntf = fcsd_->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(entry.vpg()));
  if (entry.keyType() == 3 && vpIntf.empty()) return Nexo::IntfId();
  if (multicastOrDropMac(entry)) return Nexo::IntfId();
  if (!vpIntf.empty()) return vpIntf;
  if (entry.trunkPort()) return fcsd_->keldaLagToIntf(KeldaCentral::KeldaLag(entry.trunkId()));
  KeldaCentral::KeldaModPort modPort(entry.modId(), entry.port());
  Nexo::IntfId lagIntf = fcsd_->keldaPortIdToLag(modPort);
  if (!lagIntf.empty()) return lagIntf;
  for (auto it = fcsd_->keldaIntfToCpuPortIdIteratorConst(); it; ++it)
    if (it.value().modPort() == modPort) return it.key();
  return fcsd_->keldaLogicalPortIdToIntf(modPort);
}

void MacTblShadow::populateMacDbFromShadow() {
  QTRACE(_defaultTraceHandle(), 5, "populateMacDbFromShadow");
  QTRACE(_defaultTraceHandle(), 5,
         "populateMacDbFromShadow"
             << " Number of entries : " << word(entryCountWord));
  std::uint32_t recovered = 0;
  for (auto it = tbl_->macEntryIteratorConst(); it; ++it) {
    MacEntry entry = tbl_->macEntry(it.key());
    if (!entry.valid()) continue;
    Nexo::IntfId intf = intfOfHwForm(entry);
    if (!intf.empty()) {
      macEntryDb_->updateMacEntryDb(entry.key(), intf, true);
      entry.intfIdIs(intf);
      tbl_->macEntryIs(entry);
      QTRACE(_defaultTraceHandle(), 5,
             "populateMacDbFromShadow "
                 << entry.key().macAddr().stringValue() << " vlan " << entry.key().vlanId().value()
                 << " intf " << intf.stringValue() << " entryType " << entry.entryType() << " static "
                 << int(entry.staticEntry()) << " markfordelete " << int(entry.markedForDeletion()));
    }
    ++recovered;
    entry.staleIs(1);
    QTRACE(_defaultTraceHandle(), 5,
           "populateMacDbFromShadow " << entry.key().macAddr().stringValue() << " vlan "
                                      << entry.key().vlanId().value() << " entryType " << entry.entryType()
                                      << " static " << int(entry.staticEntry()));
    tbl_->macEntryIs(entry);
    QTRACE(_defaultTraceHandle(), 5,
           "MacTblShadow::"
               << "populateMacDbFromShadow"
               << " Found macAddr: " << entry.key().macAddr().stringValue()
               << " vlanId: " << entry.key().vlanId().value() << " bitmap(hex): " << hex(entry.bitmap()));
  }
  QTRACE(_defaultTraceHandle(), 5,
         "populateMacDbFromShadow"
             << " Number of recovered entries: " << recovered);
}

void MacTblShadow::traceSwept(Bridging::MacVlanPair const& key) const {
  // The entry is read only when the line is written.
  QTRACE(_defaultTraceHandle(), 5, "sweepStaleMacEntries " << sweptText(tbl_->macEntry(key)));
}

std::string MacTblShadow::sweptText(MacEntry const& entry) {
  std::ostringstream text;
  text << entry.key().macAddr().stringValue() << " vlan " << entry.key().vlanId().value() << " entryType "
       << entry.entryType() << " static " << int(entry.staticEntry()) << " markfordelete "
       << int(entry.markedForDeletion());
  return text.str();
}

void MacTblShadow::sweepStaleMacEntries() {
  QTRACE(_defaultTraceHandle(), 5, "sweepStaleMacEntries");
  std::uint64_t removed = 0;
  for (unsigned m = 0; m < 64; ++m) {
    std::uint32_t saved = word(genIdWord + m);
    if (saved == 0) continue;
    // An absent module reads as generation id 0, which differs from the saved (non-zero) one.
    if (runningGenId(KeldaCentral::ModId(m)) != saved) removed |= std::uint64_t(1) << m;
  }
  QTRACE(_defaultTraceHandle(), 5,
         "MacTblShadow::"
             << "sweepStaleMacEntries"
             << " modInserted(hex): " << hex(modInserted()) << " removedMods(hex): " << hex(removed));
  // Deletions owed to modules that came back with another generation id, by module: the chips may still
  // hold these entries, so each such module is logged with its count.
  std::uint32_t replacedDeletions[64] = {};
  for (auto it = tbl_->macEntryIteratorConst(); it; ++it) {
    Bridging::MacVlanPair key = it.key();
    MacEntry entry = tbl_->macEntry(key);
    std::uint64_t const heldOn = entry.bitmap() | entry.learningBitmap();
    entry.bitmapIs(entry.bitmap() & ~removed);
    entry.learningBitmapIs(entry.learningBitmap() & ~removed);
    tbl_->macEntryIs(entry);
    traceSwept(key);
    char const* reason = nullptr;
    std::uint64_t lostTo = 0;
    if (entry.stale() || entry.markedForDeletion()) {
      reason = " entry is stale";
    } else if (!entry.staticEntry() && (entry.bitmap() == 0 || entry.learningBitmap() == 0)) {
      reason = " dynamic entry not on any module";
      lostTo = heldOn & removed;
    } else if (!entry.staticEntry() && !entry.trunkPort() && entry.modId() < 64 &&
               (removed & (std::uint64_t(1) << entry.modId())) != 0) {
      reason = " non-lag entry learned from a removed module";
      lostTo = std::uint64_t(1) << entry.modId();
    }
    if (!reason) {
      // Every key is traced again after its decision: a kept one as it stays.
      traceSwept(key);
      continue;
    }
    if (!entry.trunkPort() && entry.modId() < 64 && (lostTo & (std::uint64_t(1) << entry.modId())) != 0)
      lostTo = std::uint64_t(1) << entry.modId();
    if (lostTo != 0) ++replacedDeletions[__builtin_ctzll(lostTo)];
    QTRACE(_defaultTraceHandle(), 5,
           "MacTblShadow::"
               << "sweepStaleMacEntries" << reason);
    QTRACE(_defaultTraceHandle(), 5,
           "MacTblShadow::"
               << "sweepStaleMacEntries"
               << " Deleting stale entry macAddr: " << key.macAddr().stringValue()
               << " vlanId: " << key.vlanId().value() << " at index: " << entry);
    if (macHelper_) macHelper_->removeHost(key, Bridging::EntryType(0));
    traceSwept(key);
  }
  for (unsigned m = 0; m < 64; ++m) {
    std::uint32_t const running = runningGenId(KeldaCentral::ModId(m));
    // An absent module holds nothing the chips could still have; one that is back with another id may.
    if ((removed & (std::uint64_t(1) << m)) == 0 || running == 0) continue;
    replacedModuleDeletions_ += replacedDeletions[m];
    Qit::log(KELDAL2_MAC_MODULE_REPLACED, m, running, word(genIdWord + m), replacedDeletions[m]);
  }
  for (unsigned m = 0; m < 64; ++m) wordIs(genIdWord + m, 0);
  for (auto it = runningGenIdIteratorConst(); it; ++it)
    if (it.key().value() < 64) wordIs(genIdWord + it.key().value(), it.value());
}

// ---- debug output ----

void MacTblShadow::showMacTableCount(std::uint32_t fd) const {
  printFd(int(fd), "Number of shadow entries : %d\n", int(macEntryDb_->macInfoSize()));
}

void MacTblShadow::showMacTableRemoteCount(std::uint32_t fd) const {
  Qit::Ptr<PortMacDb> node = macEntryDb_->portMacDb(vxlan1);
  printFd(int(fd), "Number of remote entries : %d\n", node ? int(node->macListSize()) : 0);
}

Nexo::IntfId MacTblShadow::interfaceColumn(MacEntry const& entry) const {
  if (!fcsd_) return Nexo::IntfId();
  if (entry.keyType() == 3) {
    if (vfiForwardingNow()) {
      Nexo::IntfId i = fcsd_->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(entry.vpg()));
      if (!i.empty()) return i;
    }
    if (macHelper_ && macHelper_->isRemoteVtepSvp(entry.vpg())) return vxlan1;
    return macHelper_ ? macHelper_->edgeSvpPort(entry.vpg()) : Nexo::IntfId();
  }
  if (entry.trunkPort()) return fcsd_->keldaLagToIntf(KeldaCentral::KeldaLag(entry.trunkId()));
  KeldaCentral::KeldaModPort modPort(entry.modId(), entry.port());
  Nexo::IntfId lagIntf = fcsd_->keldaPortIdToLag(modPort);
  if (!lagIntf.empty()) return lagIntf;
  for (auto it = fcsd_->keldaIntfToCpuPortIdIteratorConst(); it; ++it)
    if (it.value().modPort() == modPort) return it.key();
  return fcsd_->keldaLogicalPortIdToIntf(modPort);
}

void MacTblShadow::printMacEntry(std::uint32_t fd, MacEntry const& entry) const {
  // One write per entry: the fields are gathered into the line first.
  std::string out;
  appendFormat(out, "%8d", int(entry.key().vlanId().value()));
  appendFormat(out, "%16s", entry.key().macAddr().displayString().c_str());
  std::string intf = "-";
  if (!multicastOrDropMac(entry)) {
    Nexo::IntfId i = interfaceColumn(entry);
    intf = i.shortName();
    if (entry.keyType() == 3 && vfiForwardingNow() && fcsd_ &&
        !fcsd_->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(entry.vpg())).empty()) {
      if (std::uint16_t(fcsd_->keldaIntfToVirtualPortTagged(i)) == entry.vpg())
        intf += "/T";
      else if (std::uint16_t(fcsd_->keldaIntfToVirtualPortNative(i)) == entry.vpg())
        intf += "/U";
      else
        intf += "/" + std::to_string(entry.vpg());
    }
  }
  appendFormat(out, "%12s", intf.c_str());
  if (entry.key().macAddr().isMulticast())
    appendFormat(out, "%10d", int(entry.mcId()));
  else
    appendFormat(out, "%10s", "-");
  char const* type = entry.srcDiscard() || entry.dstDiscard() ? "Drop"
                     : entry.staticEntry()                    ? "Static"
                                                              : "Dynamic";
  appendFormat(out, "%10s", type);
  appendFormat(out, "%#12llx", static_cast<unsigned long long>(entry.bitmap()));
  appendFormat(out, "%#12llx", static_cast<unsigned long long>(entry.learningBitmap()));
  char flags[4] = {entry.stale() ? 'S' : '-', entry.pending() ? 'P' : '-',
                   entry.markedForDeletion() ? 'D' : '-', 0};
  appendFormat(out, "%6s", flags);
  appendFormat(out, "%8d", int(entry.keyType()));
  out += '\n';
  writeAllFd(int(fd), out);
}

void MacTblShadow::showMacTableAll(std::uint32_t fd) const {
  int d = int(fd);
  std::string line(96, '-');
  printFd(d, "%s\n", line.c_str());
  printFd(d, "%8s", "vlan");
  printFd(d, "%16s", "mac address");
  printFd(d, "%12s", "interface");
  printFd(d, "%10s", "mcastId");
  printFd(d, "%10s", "type");
  printFd(d, "%12s", "bitmap");
  printFd(d, "%12s", "source");
  printFd(d, "%6s", "flags");
  printFd(d, "%8s", "keyType");
  printFd(d, "\n");
  printFd(d, "%s\n", line.c_str());
  for (auto it = tbl_->macEntryIteratorConst(); it; ++it) {
    MacEntry entry = tbl_->macEntry(it.key());
    if (entry.valid()) printMacEntry(fd, entry);
  }
  printFd(d, "%s\n", line.c_str());
  printFd(d, "Number of entries : %d\n", int(macEntryDb_->macInfoSize()));
}

std::string MacTblShadow::portTextHw(MacEntry const& entry) const {
  if (!fcsd_) return std::string();
  if (entry.keyType() == 3) {
    std::string text;
    if (vfiForwardingNow())
      text = fcsd_->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(entry.vpg())).stringValue();
    if (text.empty()) {
      if (macHelper_ && macHelper_->isRemoteVtepSvp(entry.vpg()))
        text = vxlan1.stringValue();
      else if (entry.vpg() == 2)
        text = "Cpu";
      else if (macHelper_)
        text = macHelper_->edgeSvpPort(entry.vpg()).stringValue();
    }
    return text.empty() ? Qit::format("Unknown VP %d", int(entry.vpg())) : text;
  }
  if (entry.trunkPort()) {
    // An unknown LAG id reads as the empty interface, and so as no port text.
    return fcsd_->keldaLagToIntf(KeldaCentral::KeldaLag(entry.trunkId())).stringValue();
  }
  if (entry.port() == 0) return "Cpu";
  KeldaCentral::KeldaModPort const pair(entry.modId(), entry.port());
  Nexo::IntfId const lagIntf = fcsd_->keldaPortIdToLag(pair);
  if (!lagIntf.empty()) return lagIntf.stringValue();
  return fcsd_->keldaLogicalPortIdToIntf(pair).stringValue();
}

std::string MacTblShadow::groupMembersHw(std::uint32_t modId, MacEntry const& entry,
                                         Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const {
  if (!fcsd_) return std::string();
  KeldaCentral::ModId const module(modId);
  Kest::PerUnitBitmap ports;
  std::uint32_t positions = 0;
  if (vfiForwardingNow()) {
    Qit::Ptr<ModMcIdToPortBitmapDir const> const dir =
        macHelper_ ? macHelper_->modMcIdToPortBitmaps() : nullptr;
    if (dir) {
      ModMcId key;
      key.modIdIs(module);
      key.mcastIdIs(entry.mcId());
      ports = dir->modMcIdToPortBitmap(key);
      // The CPU's membership of a group is published in module 0's record only.
      key.modIdIs(KeldaCentral::ModId(0));
      if (dir->modMcIdToPortBitmap(key).bit(0)) ports.bitSet(0);
    }
    // A module missing from the cache reads as the default record, whose chip has no port position.
    positions = KeldaCentral::keldaAttributes()->chip(fcsd_->modInfoCache(module).chipInfo)->portsPerChip();
  } else {
    Qit::Ptr<McastChipProgrammer> const programmer =
        mcastHelper ? mcastHelper->mcastChipProgrammer(module) : nullptr;
    if (programmer) {
      if (entry.mcId() > McastId::max()) {
        // Group ids come from the multicast side; one beyond its table is listed without members.
        QTRACE(_defaultTraceHandle(), 0,
               "MacTblShadow::showMacTableHw group id " << entry.mcId() << " beyond the group table");
        return std::string();
      }
      Qit::Ptr<SingleChipBitmap const> const shadowEntry =
          programmer->readL2mcEntryFromHwShadow(McastId(entry.mcId()));
      if (shadowEntry) {
        ports = shadowEntry->bmp();
        positions = KeldaCentral::keldaAttributes()->chip(programmer->chipInfo())->portsPerChip();
      }
    }
  }
  // A port bitmap holds 160 positions; a chip claiming more is listed over the positions that exist.
  positions = std::min<std::uint32_t>(positions, Kest::PerUnitBitmap::bits);
  std::string text;
  if (positions == 0 || ports.empty()) return text;
  for (std::uint32_t i = 0; i < positions; ++i) {
    if (!ports.bit(i)) continue;
    std::string name;
    if (i == 0) {
      name = "Cpu";
    } else {
      KeldaCentral::KeldaModPort const pair(static_cast<std::uint16_t>(modId), static_cast<std::uint16_t>(i));
      name = fcsd_->keldaLogicalPortIdToIntf(pair).stringValue();
      Nexo::IntfId const lagIntf = fcsd_->keldaPortIdToLag(pair);
      if (!lagIntf.empty()) name += "(" + lagIntf.stringValue() + ")";
    }
    if (name.empty()) continue;
    if (!text.empty()) text += " ";
    text += name;
  }
  return text;
}

void MacTblShadow::printMacEntryHw(std::uint32_t fd, std::uint32_t modId, MacEntry const& entry,
                                   Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const {
  bool const multicast = entry.key().macAddr().isMulticast();
  std::string type;
  std::string port;
  if ((entry.srcDiscard() || entry.dstDiscard()) && !multicast) {
    type = "DROP";
  } else {
    type = entry.staticEntry() ? "STATIC" : "DYNAMIC";
    port = multicast ? groupMembersHw(modId, entry, mcastHelper) : portTextHw(entry);
  }
  printFd(int(fd), "%5d  %-19s %-9s %-15s\n", int(entry.key().vlanId().value()),
          entry.key().macAddr().stringValue().c_str(), type.c_str(), port.c_str());
}

void MacTblShadow::showMacTableHw(std::uint32_t fd, std::uint32_t modId,
                                  Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const {
  int const d = int(fd);
  KeldaCentral::ModId const module(modId);
  // A module that left the module cache meanwhile is named by its number.
  KeldaCentral::ModuleInfo const info = fcsd_ ? fcsd_->modInfoCache(module) : KeldaCentral::ModuleInfo();
  std::string const name = info == KeldaCentral::ModuleInfo() ? std::to_string(modId) : info.chipInfo.name;
  std::string const line(45, '-');
  printFd(d, "\n%s\n", line.c_str());
  printFd(d, "         Switch %s Mac Table\n", name.c_str());
  printFd(d, "%s\n", line.c_str());
  printFd(d, "%5s  %-19s %-9s %-15s\n", "Vlan", "Mac Address", "Type", "Port");
  printFd(d, "%5s  %-19s %-9s %-15s\n", "----", "-----------", "----", "----");
  for (auto it = tbl_->macEntryIteratorConst(); it; ++it)
    printMacEntryHw(fd, modId, tbl_->macEntry(it.key()), mcastHelper);
  printFd(d, "%s\n", line.c_str());
}

}  // namespace KeldaL2
