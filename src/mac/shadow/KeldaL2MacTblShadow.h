// KeldaL2::MacTblShadow: the software copy of every chip module's MAC table.
//
// Role on the MAC road: the MAC address state machine creates it at the first chip module and asks it
// whether an address needs programming (`reevaluateEntry`), writes each address into it marked pending
// before the MAC command goes out (`addEntry`), and marks addresses it removes (`markForDeletion`); the MAC
// command queue applies each completed command (`entryIs`, `entryDel`) and hands it every flush (`flush`,
// carried out by the background worker FlushSm); aging events come through `entryAged`; after an agent
// restart the L2 table reader refills the entries from the chips and the unicast agent runs
// `populateMacDbFromShadow` and `sweepStaleMacEntries` around the state machine's reconciliation.
//
// It is the MacTblShadowIf that the MAC programmers and the queue manager call. Owns the flush indexes
// (MacEntryDb) and the flush worker; holds the mounted record MacAddrTblShadow
// (collection `macEntry`, one MacEntry per MAC address and VLAN, emptied at every agent start) and the
// common chip data by counted pointer, and the MAC address state machine as a plain pointer (it owns the
// shadow). It maps the named DMA block "KeldaL2-HwMacTblShadow" (8468 bytes: the 8192-byte hit-bit area,
// then the persistent header of 69 32-bit words at 0x2000), which outlives the process: magic 0xdeadbeef,
// table size, entry count, last aging time, restart count, and one generation id per module 0 to 63.
//
// Invariants: header word 2 counts the valid entries this run created and has not invalidated; a valid
// entry with an interface is filed in the flush indexes under the interface it was filed with, and an
// entry leaves the indexes when it is invalidated; an entry's `bitmap` holds the modules it is programmed
// on, `learningBitmap` the modules that learned it; `modInserted` follows module insertion and removal and
// `restartCount` goes back to 0 once every inserted module has finished its initial table read. A header
// that does not hold together (wrong magic, a count above the table size, no table size) is rewritten,
// never trusted. Whatever a start drops of the kept state (such a header, a wipe, the dynamic entries of a
// module back with another generation id) is logged and counted.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/KeldaUftHelper.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Trace.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "common/KeldaL2TypeRecord.h"
#include "mac/shadow/KeldaL2FlushSm.h"
#include "mac/shadow/KeldaL2MacEntryDb.h"
#include "mac/shadow/KeldaL2MacShadowHelperIf.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "mcast/KeldaL2McastHelper.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "types/KeldaL2MacEntry.h"
#include "types/KeldaL2MacEvent.h"
#include "types/KeldaL2PortType.h"
#include "types/KeldaL2VxlanInfo.h"

namespace KeldaL2 {

// True for an entry without interface: a multicast MAC address, or both discard bits set.
bool multicastOrDropMac(MacEntry const& entry);

class MacTblShadow : public MacTblShadowIf {
 public:
  // The named DMA block and its persistent header.
  static constexpr char const* dmaBlockName = "KeldaL2-HwMacTblShadow";
  static constexpr std::uint32_t hitBitAreaBytes = 8192;
  static constexpr std::uint32_t headerWords = 69;
  static constexpr std::uint32_t dmaBlockBytes = hitBitAreaBytes + headerWords * 4;
  static constexpr std::uint32_t headerMagic = 0xdeadbeef;
  // The highest restart count a header may hold: see headerHoldsTogether.
  static constexpr std::uint32_t maxRestartCount = 0x7fffffff;
  enum HeaderWord : std::uint32_t {
    magicWord = 0,
    tableSizeWord = 1,
    entryCountWord = 2,
    lastAgingRuntimeWord = 3,
    restartCountWord = 4,
    genIdWord = 5,  // module n at word 5 + n
  };
  static_assert(dmaBlockBytes == 8468);

#define KELDAL2_MAC_TBL_SHADOW_ATTRS(A)                                                           \
  A(SCALAR, uftMode, UftMode, ::Qit::U32, 0)                                                      \
  A(SCALAR, chipModel, ChipModel, ::KeldaCentral::KeldaModel, 0)                                  \
  A(SCALAR, shadowTblSize, ShadowTblSize, ::Qit::U32, 0)                                          \
  A(SCALAR, maxBank, MaxBank, std::int8_t, 0)                                                     \
  A(SCALAR, dmaAddr, DmaAddr, ::Qit::U32, 0)                                                      \
  A(SCALAR, modInitialized, ModInitialized, ::Qit::U64, 0)                                        \
  A(COLL, runningGenId, RunningGenId, ::Qit::HashMap, ::KeldaCentral::ModId, ::Qit::U32)          \
  A(SCALAR, simulateMacReplace, SimulateMacReplace, bool, false)                                  \
  A(SCALAR, initialized, Initialized, bool, false)                                                \
  A(OPERATION, handleInitialized, HandleInitialized)                                              \
  A(OPERATION, resetToCleanState, ResetToCleanState)                                              \
  A(OPERATION, macEntryDelAll, MacEntryDelAll)                                                    \
  A(OPERATION, populateMacDbFromShadow, PopulateMacDbFromShadow)                                  \
  A(OPERATION, sweepStaleMacEntries, SweepStaleMacEntries)                                        \
  A(NAMED_OP, markForDeletion, MarkForDeletion, ("key"), ::Bridging::MacVlanPair)                 \
  A(NAMED_OP, validateEntry, ValidateEntry, ("key"), ::Bridging::MacVlanPair)                     \
  A(NAMED_OP, getModBitmap, GetModBitmap, ("key"), ::Bridging::MacVlanPair)                       \
  A(NAMED_OP, handleModuleInitialized, HandleModuleInitialized, ("modId"), ::KeldaCentral::ModId) \
  A(OPERATION, getShadowEntriesCount, GetShadowEntriesCount)                                      \
  A(OPERATION, showMacTableCount, ShowMacTableCount, ::Qit::U32)                                  \
  A(OPERATION, showMacTableRemoteCount, ShowMacTableRemoteCount, ::Qit::U32)                      \
  A(OPERATION, showMacTableAll, ShowMacTableAll, ::Qit::U32)                                      \
  A(OPERATION, printMacEntry, PrintMacEntry, ::Qit::U32, ::KeldaL2::MacEntry)                     \
  A(OPERATION, showMacTableHw, ShowMacTableHw, ::Qit::U32, ::Qit::U32,                            \
    ::Qit::Ptr<::KeldaL2::KeldaL2McastHelper>)                                                    \
  A(OPERATION, printMacEntryHw, PrintMacEntryHw, ::Qit::U32, ::Qit::U32, ::KeldaL2::MacEntry,     \
    ::Qit::Ptr<::KeldaL2::KeldaL2McastHelper>)                                                    \
  A(NAMED_OP, maybeFlushL2Entry, MaybeFlushL2Entry, ("entry", "cmd"), ::KeldaL2::MacEntry,        \
    ::Qit::Ptr<::Ozo::IndirectAccessMacCmd>)
  QIT_DECLARE(MacTblShadow, MacTblShadowIf, "KeldaL2::MacTblShadow", KELDAL2_MAC_TBL_SHADOW_ATTRS)
#undef KELDAL2_MAC_TBL_SHADOW_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  MacTblShadow(std::uint32_t uftMode, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
               MacShadowHelperIf* macHelper, KeldaCentral::KeldaModel chipModel,
               Qit::Ptr<MacAddrTblShadow> const& tbl);
  ~MacTblShadow() override;

  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd() const { return fcsd_; }
  MacShadowHelperIf* macHelper() const { return macHelper_; }
  Qit::Ptr<MacAddrTblShadow> tbl() const override { return tbl_; }
  // The number of entries of the chip MAC table for the chip model and UFT mode.
  std::uint32_t macTblSize() const override { return macTblSize_; }
  void macTblSizeIs(std::uint32_t v) { macTblSize_ = v; }
  // Bit n set while module n is inserted.
  std::uint64_t modInserted() const override { return modInserted_; }
  void modInsertedIs(std::uint64_t v) { modInserted_ = v; }
  Qit::Ptr<MacEntryDb> const& macEntryDb() const { return macEntryDb_; }
  Qit::Ptr<FlushSm> const& flushSm() const { return flushSm_; }
  KeldaCentral::KeldaUftHelper const& uftHelper() const { return uftHelper_; }
  // The entries, reached through the shadow (the collection `macEntry` of `tbl`).
  MacEntry macEntry(Bridging::MacVlanPair const& key) const { return tbl_->macEntry(key); }
  // The stored entry of `key` read in place (null when there is none), without a counted copy of `tbl`.
  MacEntry const* macEntryFind(Bridging::MacVlanPair const& key) const { return tbl_->macEntryFind(key); }
  void macEntryIs(MacEntry const& entry) { tbl_->macEntryIs(entry); }
  MacEntry macEntryDel(Bridging::MacVlanPair const& key) { return tbl_->macEntryDel(key); }

  // Start-up, reset and modules.
  void handleInitialized();
  void resetToCleanState();
  void macEntryDelAll();
  void handleModule(KeldaCentral::ModuleInfo const& modId, bool inserted);
  void handleModuleInitialized(KeldaCentral::ModId modId) override;

  // The persistent header.
  std::uint8_t* getShadowHeader() const { return buf_; }
  std::uint32_t getShadowEntriesCount() const;
  std::uint32_t lastAgingRuntime() const { return word(lastAgingRuntimeWord); }
  void lastAgingRuntimeIs(std::uint32_t tvSec) { wordIs(lastAgingRuntimeWord, tvSec); }
  std::uint32_t restartCount() const { return word(restartCountWord); }
  void restartCountIs(std::uint32_t count) { wordIs(restartCountWord, count); }
  std::uint32_t headerGenId(unsigned modId) const { return word(genIdWord + modId); }
  // What this run dropped of the state kept from before it, for "l2 status": headers found not to be this
  // agent's, not holding together or wiped at start-up; dynamic entries deleted because the module they
  // were learned on came back with another generation id.
  std::uint32_t headerResets() const { return headerResets_; }
  std::uint32_t replacedModuleDeletions() const { return replacedModuleDeletions_; }

  // Entry updates and command completions.
  // An add's values, by name: callers fill them with designated initializers. Each is held by value (the
  // port and the interface are a word or two each), so a record holds nothing of what it was filled from.
  struct AddValues {
    std::uint64_t bitmap;
    std::int32_t hwTblIndex;
    Nexo::EthAddr macAddr;
    std::uint32_t vlanId;
    Bridging::EntryType entryType;
    PortType portType;
    KeldaCentral::KeldaPortId sp;
    KeldaCentral::KeldaLag lag;
    VxlanInfo vxlInfo;
    std::int64_t mcId;
    std::uint32_t classId;
    bool learned;
    bool pending;
    bool overwrite;
    Nexo::IntfId intfId;
  };
  // The add, the shadow's one public add: stores the entry of (`macAddr`, `vlanId`) made from `values`, as
  // the add's rules say. Inline up to the test of a repeat: the learn road writes each learned key twice,
  // and with the shadow's traces off the second write (an overwrite that repeats the last add, see
  // `repeatsLastAdd`) stores what the entry holds and ends here, without a call. Every other add goes on
  // to the private `storeEntry`.
  [[gnu::always_inline]] void addEntry(AddValues const& values) {
    if (values.overwrite && trace_.quietAt(Qit::TraceHandle::anyLevel)) {
      MacEntry const* const stored = tbl_->macEntryFind(
          Bridging::MacVlanPair(values.macAddr, Bridging::VlanId::unchecked(std::uint16_t(values.vlanId))));
      if (stored != nullptr && stored->valid() && repeatsLastAdd(stored, values)) return;
    }
    storeEntry(values);
  }
  // The add's positional face, as the documented interface gives its parameters: one call onto the
  // record above.
  [[gnu::always_inline]] void addEntry(std::uint64_t bitmap, std::int32_t hwTblIndex, Nexo::EthAddr macAddr,
                                       std::uint32_t vlanId, Bridging::EntryType entryType, PortType portType,
                                       KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag,
                                       VxlanInfo vxlInfo, std::int64_t mcId, std::uint32_t classId,
                                       bool learned, bool pending, bool overwrite,
                                       Nexo::IntfId const& intfId) {
    addEntry(AddValues{bitmap, hwTblIndex, macAddr, vlanId, entryType, portType, sp, lag, vxlInfo, mcId,
                       classId, learned, pending, overwrite, intfId});
  }
  void entryIs(Qit::Ptr<KeldaMacAddrCmd> const& keldaCmd) override;
  void entryDel(Qit::Ptr<KeldaMacAddrCmd> const& keldaCmd) override;
  std::uint64_t getModBitmap(Bridging::MacVlanPair const& key) const;
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd) override;

  // Aging, replacement and deletion marks.
  bool entryAged(MacEvent const& event);
  void entryReplaced(KeldaCentral::ModId modId, int tblIndex, MacEntry const& replacedEntry) override;
  bool readsReplacedEntry() const override;
  void markForDeletion(Bridging::MacVlanPair const& key);
  bool validateEntry(Bridging::MacVlanPair const& key);

  // Re-evaluation, view switching and the flush test of one entry. `form`, when given, is `intf`'s
  // hardware form as the caller resolved it; without it the interface is resolved here.
  // A key without an entry needs programming and changes nothing: with the shadow's traces off that is
  // answered inline (a learn asks for every new key); the rest is the whole re-evaluation, out of line.
  [[gnu::always_inline]] bool reevaluateEntry(Bridging::MacVlanPair const& key, Bridging::EntryType entryType,
                                              std::uint16_t tunnelId, Nexo::IntfId const& intf,
                                              std::int64_t& mcId, std::uint32_t classId,
                                              std::uint8_t hwKeyType, KeldaPortForm const* form = nullptr) {
    if (trace_.quietAt(Qit::TraceHandle::anyLevel) && tbl_->macEntryFind(key) == nullptr) return true;
    return reevaluateEntry(Whole{form}, key, entryType, tunnelId, intf, mcId, classId, hwKeyType);
  }
  // Whether the chip model keeps some entries double-wide (it has the double-wide L2 table view), asked of
  // the table at the first question and again when the chip model changed.
  bool hasDoubleWideEntries() const {
    if (!dwideKnown_ || dwideModel_ != chipModel()) noteChipModel();
    return dwide_;
  }
  // Only chips that keep some entries double-wide switch views; on the others the answer is no at once.
  bool isViewSwitchingNeeded(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                             KeldaPortForm const* form = nullptr) const {
    return hasDoubleWideEntries() && viewSwitchingNeeded(key, intf, form);
  }
  // Whether a re-evaluation of `key` with a port form in hand could change nothing but its answer: the key
  // has no entry, or one programmed on no module (a reset stores the bitmap it already has), and the shadow's
  // traces are off.
  bool reevaluationIsSilent(Bridging::MacVlanPair const& key) const {
    if (!trace_.quietAt(Qit::TraceHandle::anyLevel)) return false;
    MacEntry const* const entry = tbl_->macEntryFind(key);
    return entry == nullptr || entry->bitmap() == 0;
  }
  bool maybeFlushL2Entry(MacEntry& entry, Ozo::IndirectAccessMacCmd const* cmd);
  // By name: the entry given (a copy) and the flush command.
  bool byNameMaybeFlushL2Entry(MacEntry entry, Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd) {
    return maybeFlushL2Entry(entry, cmd.ptr());
  }

  // Hints for a loop over learn events, called a few events before the learn of `key`: they start the loads
  // of what the learn's look-up and filing of a key the shadow has not seen miss on, and change nothing.
  // Step one, about two events ahead: the key's bucket slot in the entries.
  [[gnu::always_inline]] void prefetchLearnSlots(Bridging::MacVlanPair const& key) const {
    if (tbl_) tbl_->macEntryPrefetchSlot(key);
  }
  // Step two, about one event ahead and after step one for the same key: the entry the look-up compares
  // first (it reads the bucket slot that step one fetched).
  [[gnu::always_inline]] void prefetchLearnMembers(Bridging::MacVlanPair const& key) const {
    if (tbl_) tbl_->macEntryPrefetchChain(key);
  }

  // Room for `n` new entries ahead of a run of adds that may create up to that many (a drain of learns):
  // the entries' table grows once, for at most a chip table's worth of new entries, instead of doubling
  // on the way. A drain is a slice of a burst that goes on: when the room would run out, the table grows
  // to room for twice what this drain may need (up to a chip table's size), so that a burst makes about
  // half the growths, each a walk of every entry, and its chains stay shorter. Changes nothing else.
  void reserveEntries(std::size_t n) {
    if (!tbl_) return;
    std::size_t const need = tbl_->macEntrySize() + std::min<std::size_t>(n, macTblSize_);
    if (need > tbl_->macEntryRoom())
      tbl_->macEntryReserve(std::max<std::size_t>(need, std::min<std::size_t>(2 * need, macTblSize_)));
  }

  // LAG transitions.
  void handleLagTransition(Nexo::IntfId const& intf, KeldaCentral::KeldaLag oldLag,
                           KeldaCentral::KeldaPortList const& oldPorts, KeldaCentral::KeldaLag newLag,
                           KeldaCentral::KeldaPortList const& newPorts);
  void maybeConvertLagL2Entry(MacEntry& entry, Nexo::IntfId const& intf, PortType portType,
                              KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag,
                              KeldaCentral::KeldaLag oldLag, KeldaCentral::KeldaPortList const& oldPorts,
                              std::uint64_t const& learningBitmap);

  // Recovery after an agent restart.
  void populateMacDbFromShadow();
  void sweepStaleMacEntries();

  // Debug output, written to the requester's descriptor.
  void showMacTableCount(std::uint32_t fd) const;
  void showMacTableRemoteCount(std::uint32_t fd) const;
  void showMacTableAll(std::uint32_t fd) const;
  void printMacEntry(std::uint32_t fd, MacEntry const& entry) const;
  // One module's listing in the chip's table style: every entry of the shadow, valid or not, with the
  // ports it forwards to on that module (a multicast entry's group members from the module's L2MC shadow,
  // or from the published VFI port bitmaps on chips that forward through VFIs). `modId` 0 to 63.
  void showMacTableHw(std::uint32_t fd, std::uint32_t modId,
                      Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const;
  void printMacEntryHw(std::uint32_t fd, std::uint32_t modId, MacEntry const& entry,
                       Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const;

 private:
  std::uint32_t word(std::uint32_t n) const;
  void wordIs(std::uint32_t n, std::uint32_t v);
  bool headerHoldsTogether() const;
  void noteChipModel() const;
  bool viewSwitchingNeeded(Bridging::MacVlanPair const& key, Nexo::IntfId const& intf,
                           KeldaPortForm const* form) const;
  void invalidate(MacEntry& entry);
  // The private steps of the add. The public add's road past its inline test of a repeat, out of line:
  // the add itself without traces while the shadow's traces are off, else `addEntryTraced`.
  void storeEntry(AddValues const& values);
  // The add itself, which writes the add's trace lines: inlined into `storeEntry` and into the completion
  // (`entryIs`), where the constants it is given leave out what a completion never does; `Quiet` for the
  // copy run while the shadow's traces are off, which leaves the lines out. It keeps the public add's name
  // because a trace line starts with its function's name.
  template <bool Quiet>
  [[gnu::always_inline]] inline void addEntry(AddValues const& values);
  // The add itself with its trace lines, while the shadow's traces are on (out of line and cold: traces
  // are rarely on).
  [[gnu::noinline, gnu::cold]] void addEntryTraced(AddValues const& values);
  // Whether `key`, whose stored entry is `stored`, is filed under `intfId` in the flush indexes. An add files
  // the entry it stores under the interface it gives it; while neither the entries nor the indexes have
  // changed since (their change counts stand), that entry is still filed under its own interface, and the
  // indexes are not asked (the learn road's second add of a key asks right after the first).
  [[gnu::always_inline]] bool filedUnder(MacEntry const* stored, Bridging::MacVlanPair const& key,
                                         Nexo::IntfId const& intfId) const {
    if (stored == lastFiled_.entry && tbl_->changeCount() == lastFiled_.tblChanges &&
        macEntryDb_->changeCount() == lastFiled_.dbChanges)
      return stored->intfId() == intfId;
    return macEntryDb_->filedUnder(key, intfId);
  }
  // Remembers `stored` as the entry the add of `values` just stored and filed under its own interface.
  [[gnu::always_inline]] void filedIs(MacEntry const* stored, AddValues const& values) {
    LastFiled& l = lastFiled_;
    l.entry = stored;
    l.tblChanges = tbl_->changeCount();
    l.dbChanges = macEntryDb_->changeCount();
    l.entryType = values.entryType;
    l.portType = values.portType;
    l.sp = values.sp;
    l.lag = values.lag;
    l.vxlInfo = values.vxlInfo;
    l.mcId = values.mcId;
    l.classId = values.classId;
    l.pending = values.pending;
  }
  // The modules an add of `values` stores as the entry's learning modules and as the modules it is on.
  [[gnu::always_inline]] static std::uint64_t learningBitsOf(AddValues const& values) {
    return values.learned || values.portType == PortType::vxlanPort ? values.bitmap : 0;
  }
  [[gnu::always_inline]] static std::uint64_t bitsOf(AddValues const& values) {
    return values.pending ? 0 : values.bitmap;
  }
  // Whether an overwrite of the valid entry `stored` with `values` would store what it holds, without
  // building its numbers: `stored` is the entry the last add stored and filed under its own interface, and
  // nothing changed since (see `filedUnder`); `values` name that interface and give that add's values for
  // everything the add's numbers are made of, except where the numbers show the same result (the learning
  // modules and the modules the entry is on). The add's numbers depend on the stored ones only through the
  // fields it keeps as they are, so an add repeated over its own result stores that result again.
  [[gnu::always_inline]] bool repeatsLastAdd(MacEntry const* stored, AddValues const& values) const {
    LastFiled const& l = lastFiled_;
    return stored == l.entry && tbl_->changeCount() == l.tblChanges &&
           macEntryDb_->changeCount() == l.dbChanges && values.entryType == l.entryType &&
           values.portType == l.portType && values.sp == l.sp && values.lag == l.lag &&
           values.vxlInfo == l.vxlInfo && values.mcId == l.mcId && values.classId == l.classId &&
           values.pending == l.pending && learningBitsOf(values) == stored->learningBitmap() &&
           bitsOf(values) == stored->bitmap() && stored->intfId() == values.intfId;
  }
  // The whole re-evaluation (an overload of the public one, whose name its trace lines carry), with the
  // hardware form of the interface as the caller resolved it (`form`, or null).
  struct Whole {
    KeldaPortForm const* form;
  };
  bool reevaluateEntry(Whole whole, Bridging::MacVlanPair const& key, Bridging::EntryType entryType,
                       std::uint16_t tunnelId, Nexo::IntfId const& intf, std::int64_t& mcId,
                       std::uint32_t classId, std::uint8_t hwKeyType);
  bool keyTypeMatches(MacEntry const& entry, std::uint8_t hwKeyType) const;
  std::uint16_t expectedVpg(Nexo::IntfId const& intf, Bridging::VlanId vlan) const;
  Nexo::IntfId intfOfHwForm(MacEntry const& entry) const;
  // The sweep's line of one key, as the entry stands now.
  void traceSwept(Bridging::MacVlanPair const& key) const;
  static std::string sweptText(MacEntry const& entry);
  Nexo::IntfId interfaceColumn(MacEntry const& entry) const;
  std::string portTextHw(MacEntry const& entry) const;
  std::string groupMembersHw(std::uint32_t modId, MacEntry const& entry,
                             Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const;

  // The answer of `hasDoubleWideEntries` and the chip model it was asked for, once it was. First of the
  // members: they fill the room the attributes leave before the next word, in the line of the trace handle
  // (a learn reads both), and not one line more.
  mutable bool dwideKnown_ = false;
  mutable bool dwide_ = false;
  mutable KeldaCentral::KeldaModel dwideModel_ = 0;
  // The shadow's trace handle ("KeldaL2MacTblShadow").
  Qit::TraceHandle& trace_;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> fcsd_;
  MacShadowHelperIf* macHelper_;
  Qit::Ptr<MacAddrTblShadow> tbl_;
  Qit::Ptr<MacEntryDb> macEntryDb_;
  std::uint8_t* buf_ = nullptr;
  KeldaCentral::KeldaUftHelper uftHelper_;
  std::uint32_t macTblSize_ = 0;
  std::uint64_t modInserted_ = 0;
  Qit::Ptr<FlushSm> flushSm_;
  std::uint32_t headerResets_ = 0;
  std::uint32_t replacedModuleDeletions_ = 0;
  // The entry the last add filed under its own interface, the change counts of the entries and of the
  // flush indexes right after (see `filedUnder`), and that add's values (see `repeatsLastAdd`).
  struct LastFiled {
    MacEntry const* entry = nullptr;
    std::uint64_t tblChanges = 0;
    std::uint64_t dbChanges = 0;
    // The port type before the entry type, the other way round from the add's values: the compiler would
    // otherwise compare the two as one word of the values, stored apart just before and loaded back whole
    // (a load the processor cannot forward from two stores).
    PortType portType = PortType(0);
    Bridging::EntryType entryType = Bridging::EntryType(0);
    KeldaCentral::KeldaPortId sp;
    KeldaCentral::KeldaLag lag;
    VxlanInfo vxlInfo;
    std::int64_t mcId = 0;
    std::uint32_t classId = 0;
    bool pending = false;
  } lastFiled_;
};

}  // namespace KeldaL2
