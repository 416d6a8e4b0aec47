/*
 * Holds the inputs that decide which ports of each chip module a frame from a given source port
 * must not leave by, and has the module programmers rewrite the table entries those inputs touch.
 * An interface hook resolves the interface to a port, edits the peer-link index set or one
 * module's MLAG bitmap, then requests updates by index; wantedEgrMask derives the value from the
 * stored state. The chip model must be set before the table size or ports per module is read.
 * Until processModuleComplete runs, changes are only stored, and the bulk write then covers them.
 */
#include "mlag/KeldaL2MlagHelper.h"

#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/LogHandle.h"
#include "chip/KeldaL2MemRegParams.h"

namespace KeldaL2 {

namespace {

// The plug-in's MLAG helper is the one the multicast agent makes.
[[maybe_unused]] bool const factoryInstalled = [] {
  // Runs during static initialisation, so the factory is registered without any call from
  // elsewhere; the bool exists only to give the lambda a place to run.
  mlagHelperFactoryIs([](Qit::Ptr<Kest::TimerWheel const> const& wheel) -> Qit::Ptr<MlagHelperIf> {
    return mlagHelperFactory(wheel);
  });
  return true;
}();

// A chip module whose egress masks the helper cannot keep: it is of another chip model than the first
// switch chip's, for which the masks are laid out.
Qit::LogHandle& otherChipModelLog() {
  // Built on the first call and then shared. The format takes the module, its model and the
  // helper's model as ints, in the order logUnprogrammedModules passes them.
  static Qit::LogHandle handle(
      "KELDAL2_MLAG_EGRESS_MASKS_NOT_PROGRAMMED", 3,
      "MLAG egress masks of chip module %d (chip model %d) are not programmed: they are kept for chip model "
      "%d",
      "The MLAG egress masks, which keep frames that arrive on the MLAG peer link from leaving by the ports "
      "of MLAG interfaces, are laid out for one chip model, that of the first switch chip. A chip module of "
      "another model gets none: on that module such frames may be flooded out of MLAG interface ports.",
      Qit::NoActionRequired, 0.0, 1.0, 0);
  return handle;
}

}  // namespace

// The text argument follows a stream operator unbracketed, so callers can chain further values
// with << inside it.
#define MLAG_TRACE(level, text) QTRACE(mlagHelperTrace(), level, "MlagHelper::" << text)

// ---- construction ----

MlagHelper::MlagHelper(Qit::Ptr<Kest::TimerWheel const> const& timerWheel)
    : MlagHelperIf(Qit::Name("KeldaL2MlagHelper")) {
  timerWheelIs(timerWheel);
  handleInitialized();
}

Qit::Ptr<MlagHelper> mlagHelperFactory(Qit::Ptr<Kest::TimerWheel const> const& timerWheel) {
  return new MlagHelper(timerWheel);
}

// Deleting a programmer runs doModuleCleanup, which stores an empty bitmap under the module's id
// and walks the MLAG ports and peer-link indexes. Those three collections are therefore emptied
// after the programmers, or clean-up would put bitmap keys back.
MlagHelper::~MlagHelper() {
  hwEgrMaskEntryListDelAll();
  egrMaskProgrammerDelAll();
  mlagPbmpDelAll();
  mlagPortDelAll();
  peerLinkPortIndexDelAll();
  fcsd_ = nullptr;
}

void MlagHelper::handleInitialized() {
  MLAG_TRACE(5, "handleInitialized");
  BLINKLOG(5, "MlagHelper::handleInitialized");
  // Initialisation happens once, from the constructor; a second call stops here.
  QIT_ASSERT(!initialized());
  initializedIs(true);
}

void MlagHelper::fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) {
  if (fcsd == fcsd_) return;
  fcsd_ = fcsd;
}

// ---- the chip model and the table's shape ----

void MlagHelper::chipModelIs(KeldaCentral::KeldaModel model) {
  if (model == chipModel_) return;
  chipModel_ = model;
  handleChipModelInit();
}

void MlagHelper::handleChipModelInit() {
  // Model 0 stands for "not known yet", so neither a table size nor a reserved index is set for
  // it.
  if (chipModel_ == 0) return;
  MLAG_TRACE(5, "handleChipModelInit");
  BLINKLOG(5, "MlagHelper::handleChipModelInit");
  L2MemRegParam::PtrConst const record = L2MemRegInfo::memRegParam(chipModel_, l2EgressMask);
  QIT_ASSERT_TEXT(record, "memParamInfo");
  // Must come before the next statement, which reads the size back: a table of 4096 entries
  // reserves index 4095.
  egrMaskTableSizeIs(record->maxEntries());
  // The table's last index is reserved for the peer link.
  peerLinkPortIndexIs(egrMaskTableSize() - 1, true);
}

Qit::U32 MlagHelper::egrMaskTableSize() const {
  QIT_ASSERT_TEXT(chipModel_ != 0, "!!chipModel() && \"unknown chip model\"");
  return egrMaskTableSize_;
}

void MlagHelper::egrMaskTableSizeIs(Qit::U32 size) {
  if (size == egrMaskTableSize_) return;
  egrMaskTableSize_ = size;
}

Qit::U32 MlagHelper::maxPortsPerModule() const {
  QIT_ASSERT_TEXT(chipModel_ != 0, "!!chipModel() && \"unknown chip model\"");
  return maxPortsPerModule_;
}

void MlagHelper::maxPortsPerModuleIs(Qit::U32 ports) {
  if (ports == maxPortsPerModule_) return;
  maxPortsPerModule_ = ports;
}

std::optional<Qit::U32> MlagHelper::sourceModule(Qit::U32 index, char const* site) const {
  Qit::U32 const ports = maxPortsPerModule();
  if (ports == 0) {
    QTRACE(mlagHelperTrace(), 3, site << " no ports per module: index " << index << " has no source module");
    return std::nullopt;
  }
  // Inverse of indexOf: with 128 ports per module, index 261 gives 261 / 128 = module 2, the
  // remainder 5 being the port.
  return index / ports;
}

Kest::PerUnitBitmap MlagHelper::wantedEgrMask(KeldaCentral::ModId modId, Qit::U32 index, char const* site,
                                              bool* peerLink) const {
  // Cleared first so that both early returns report false; it becomes true only together with the
  // MLAG bitmap, even if that bitmap is empty.
  if (peerLink != nullptr) *peerLink = false;
  if (!peerLinkPortIndexIteratorConst().isMemberOf(index)) return Kest::PerUnitBitmap();
  std::optional<Qit::U32> const source = sourceModule(index, site);
  // A module's own peer-link ports mask nothing. With 128 ports per module and peer-link index 261
  // (module 2, port 5), module 2 gets an empty entry while module 1 gets its own MLAG bitmap.
  if (!source || *source == modId.value()) return Kest::PerUnitBitmap();
  if (peerLink != nullptr) *peerLink = true;
  return mlagPbmp(modId);
}

// ---- entries ----

Kest::PerUnitBitmap MlagHelper::hwEgrMaskEntry(KeldaCentral::ModId modId, Qit::U32 index) const {
  MLAG_TRACE(9, "hwEgrMaskEntry"
                    << " index " << index << " on module " << modId);
  Qit::Ptr<HwEgrMaskEntryList> const copy = hwEgrMaskEntryList(modId);
  // A module without a list and a list without the index both read as empty, so callers cannot
  // tell "absent" from "holds no ports".
  if (!copy || !copy->hwEgrMaskEntryIteratorConst().isMemberOf(index)) return Kest::PerUnitBitmap();
  Kest::PerUnitBitmap const bitmap = copy->hwEgrMaskEntry(index);
  MLAG_TRACE(9, "hwEgrMaskEntry"
                    << " index " << index << " on module " << modId << " bitmap " << bitmap);
  return bitmap;
}

void MlagHelper::updateEgrMask(Qit::U32 index, KeldaCentral::ModId modId) {
  // Affects logging only. An index that is no peer-link index and whose copy is empty has nothing
  // to change, so it is traced at the quiet level and kept out of Blinklog; the update is still
  // requested.
  bool const expected =
      peerLinkPortIndexIteratorConst().isMemberOf(index) || !hwEgrMaskEntry(modId, index).empty();
  MLAG_TRACE(expected ? 5 : 9, "updateEgrMask"
                                   << " index " << index << " on module " << modId);
  if (expected) BLINKLOG(5, "MlagHelper::updateEgrMask index %u on modId %u", index, unsigned(modId.value()));
  // The request is dropped, not queued. Nothing is lost, because the inputs are already stored and
  // processModuleComplete writes whole tables from them.
  if (starting()) {
    MLAG_TRACE(3, "updateEgrMask"
                      << " skip due to starting");
    BLINKLOG(3, "MlagHelper::updateEgrMask skip due to starting");
    return;
  }
  if (Qit::Ptr<EgrMaskProgrammerSm> const programmer = egrMaskProgrammer(modId)) {
    // Only the index is handed over, not a mask, so callers must change the peer-link set or the
    // MLAG bitmap before they ask for the update.
    programmer->updateListIs(index, 0);
    return;
  }
  MLAG_TRACE(3, "updateEgrMask"
                    << " no programmer for modId " << modId);
  BLINKLOG(3, "MlagHelper::updateEgrMask no programmer for modId %u", unsigned(modId.value()));
}

void MlagHelper::doUpdateEgrMaskTable(KeldaCentral::ModId modId) {
  MLAG_TRACE(5, "doUpdateEgrMaskTable"
                    << " modId " << modId);
  BLINKLOG(5, "MlagHelper::doUpdateEgrMaskTable modId %u", unsigned(modId.value()));
  // A change of the module's MLAG bitmap can alter only peer-link indexes, since the rule gives an
  // empty entry everywhere else; the rest of the table needs no visit.
  for (auto it = peerLinkPortIndexIteratorConst(); it; ++it) {
    QIT_ASSERT_TEXT(it.key() < egrMaskTableSize(), "index < egrMaskTableSize()");
    updateEgrMask(it.key(), modId);
  }
}

void MlagHelper::syncAllEgrMasksToModule(KeldaCentral::ModId modId) {
  MLAG_TRACE(5, "syncAllEgrMasksToModule"
                    << " modId " << modId);
  BLINKLOG(5, "MlagHelper::syncAllEgrMasksToModule modId %u", unsigned(modId.value()));
  Qit::Ptr<EgrMaskProgrammerSm> const programmer = egrMaskProgrammer(modId);
  // Stricter than updateEgrMask, which merely traces a missing programmer: callers must know that
  // the module has one.
  QIT_ASSERT_TEXT(programmer, "no egrMaskProgrammer");
  programmer->programAllEgrMasks();
}

// ---- the hooks ----

std::optional<KeldaCentral::KeldaPortId> MlagHelper::portOf(Nexo::IntfId const& intf) const {
  if (!fcsd_ || !fcsd_->keldaIntfToPortIdIteratorConst().isMemberOf(intf)) return std::nullopt;
  return fcsd_->keldaIntfToPortId(intf);
}

Qit::U32 MlagHelper::indexOf(KeldaCentral::KeldaPortId const& port) const {
  Qit::U32 const ports = maxPortsPerModule();
  // Module 2, port 5 with 128 ports per module gives 2 * 128 + 5 = 261.
  Qit::U32 const index = (Qit::U32(port.module) * ports + port.port) & 0xffffu;
  QIT_ASSERT_TEXT(index < egrMaskTableSize(), "index < egrMaskTableSize()");
  // A port number at or above the ports per module would land on another module's entry: module 2,
  // port 130 gives 386, which is also module 3, port 2.
  QIT_ASSERT_TEXT(port.port < ports, "sp.port() < maxPortsPerModule()");
  return index;
}

void MlagHelper::peerLinkChange(Nexo::IntfId const& intf, bool join) {
  char const* const op = join ? "joinPeerLink" : "leavePeerLink";
  MLAG_TRACE(5, op << " (" << intf << (join ? " )" : ")"));
  BLINKLOG(5, "MlagHelper::%s (%s )", op, intf.stringValue().c_str());
  std::optional<KeldaCentral::KeldaPortId> const port = portOf(intf);
  if (!port) {
    MLAG_TRACE(3, op << "keldaIntfToPortId failed on intf: " << intf);
    BLINKLOG(3, "%skeldaIntfToPortId failed on intf: %s", op, intf.stringValue().c_str());
    return;
  }
  MLAG_TRACE(7, op << " port " << port->port << " modId " << port->module);
  BLINKLOG(7, "MlagHelper::%s port %u modId %u", op, unsigned(port->port), unsigned(port->module));
  // Has to precede indexOf, whose port check would stop the agent for every port when the count is
  // 0.
  if (maxPortsPerModule() == 0) {
    MLAG_TRACE(3, op << " no ports per module: " << intf << " ignored");
    return;
  }
  Qit::U32 const index = indexOf(*port);
  // The set changes before the updates below, because each new entry value is derived from it.
  if (join)
    peerLinkPortIndexIs(index, true);
  else
    peerLinkPortIndexDel(index);
  // Frames from this source port may leave by any module, so the index is refreshed on each one
  // that has a programmer. Looping over a copy of the map keeps the iteration valid and the
  // programmers alive whatever an update does to the original.
  for (auto const& [modId, programmer] : std::map(egrMaskProgrammer_)) updateEgrMask(index, modId);
  // This join may be what first makes MLAG count as configured, so modules passed over silently
  // until now are logged here.
  logUnprogrammedModules();
}

void MlagHelper::joinPeerLink(Nexo::IntfId intf) { peerLinkChange(intf, true); }

void MlagHelper::leavePeerLink(Nexo::IntfId intf) { peerLinkChange(intf, false); }

void MlagHelper::mlagPortChange(Nexo::IntfId const& intf, bool drop) {
  char const* const op = drop ? "setMlagIntfDropOnPort" : "clearMlagIntfDropOnPort";
  MLAG_TRACE(5, op << " (" << intf << ")");
  BLINKLOG(5, "MlagHelper::%s (%s)", op, intf.stringValue().c_str());
  std::optional<KeldaCentral::KeldaPortId> const port = portOf(intf);
  if (!port) {
    MLAG_TRACE(3, op << " keldaIntfToPortId failed on intf: " << intf);
    BLINKLOG(3, "MlagHelper::%s keldaIntfToPortId failed on intf: %s", op, intf.stringValue().c_str());
    return;
  }
  KeldaCentral::ModId const modId(port->module);
  QTRACE(mlagHelperTrace(), 7,
         (drop ? "Adding peer link flood drop on (" : "Removing peer link flood drop on (")
             << modId << "," << port->port << ")");
  if (drop)
    BLINKLOG(7, "Adding peer link flood drop on (%u,%u)", unsigned(modId.value()), unsigned(port->port));
  else
    BLINKLOG(7, "Removing peer link flood drop on (%u,%u)", unsigned(modId.value()), unsigned(port->port));
  // A port beyond the bitmap raises the bitmap's range error here, before anything changed.
  Kest::PerUnitBitmap bitmap = mlagPbmp(modId);
  if (drop)
    bitmap.bitSet(port->port);
  else
    bitmap.bitClear(port->port);
  // Stored before doUpdateEgrMaskTable, which leads to entries derived from this bitmap.
  mlagPbmpIs(modId, bitmap);
  MLAG_TRACE(7, op << " modId " << modId << " bitmap " << bitmap);
  if (drop)
    mlagPortIs(*port, true);
  else
    mlagPortDel(*port);
  // Only the port's own module is refreshed, since a module's entries hold just its own ports. If
  // port 7 of module 1 is added while index 261 belongs to a peer link on module 2, bit 7 appears
  // in module 1's entry 261 and no other module changes.
  doUpdateEgrMaskTable(modId);
  logUnprogrammedModules();
}

bool MlagHelper::mlagConfigured() const {
  if (mlagPortIteratorConst()) return true;
  for (auto it = peerLinkPortIndexIteratorConst(); it; ++it) {
    // The reserved last index is there without any peer link, so it does not count. The model is
    // tested first because egrMaskTableSize() asserts that it is known.
    if (chipModel_ == 0 || it.key() != egrMaskTableSize() - 1) return true;
  }
  return false;
}

void MlagHelper::logUnprogrammedModules() {
  if (unprogrammedModules_.empty() || !mlagConfigured()) return;
  for (auto const& [m, model] : unprogrammedModules_) {
    // The insert fails for a module logged before, which keeps the log to one line per module.
    // Removing the module clears the mark, so a reinserted one is logged again.
    if (!unprogrammedLogged_.insert(m).second) continue;
    Qit::log(otherChipModelLog(), static_cast<int>(m.value()), static_cast<int>(model),
             static_cast<int>(chipModel_));
  }
}

void MlagHelper::setMlagIntfDropOnPort(Nexo::IntfId intf) { mlagPortChange(intf, true); }

void MlagHelper::clearMlagIntfDropOnPort(Nexo::IntfId intf) { mlagPortChange(intf, false); }

// ---- modules ----

Qit::Ptr<HwEgrMaskEntryList> MlagHelper::hwEgrMaskEntryListIs(KeldaCentral::ModId modId) {
  // An existing list is returned with its entries intact; a repeated insert does not wipe the
  // software copy.
  if (Qit::Ptr<HwEgrMaskEntryList> const copy = hwEgrMaskEntryList(modId)) return copy;
  Qit::Ptr<HwEgrMaskEntryList> const copy = new HwEgrMaskEntryList(modId);
  hwEgrMaskEntryListIs(modId, copy);
  return copy;
}

Qit::Ptr<EgrMaskProgrammerSm> MlagHelper::egrMaskProgrammer(KeldaCentral::ModId modId) const {
  auto const it = egrMaskProgrammer_.find(modId);
  return it == egrMaskProgrammer_.end() ? Qit::Ptr<EgrMaskProgrammerSm>() : it->second;
}

Qit::Ptr<EgrMaskProgrammerSm> MlagHelper::egrMaskProgrammerIs(KeldaCentral::ModuleInfo const& modInfo,
                                                              SchanAccel::Coprocessor const& cop,
                                                              MlagHelper* mlagHelper) {
  KeldaCentral::ModId const modId = modInfo.modId();
  if (Qit::Ptr<EgrMaskProgrammerSm> const existing = egrMaskProgrammer(modId)) {
    // Repeating the call with equal arguments is harmless: the programmer stays and no new bulk
    // write is started.
    existing->qitReinstantiate(modInfo, cop, mlagHelper);
    return existing;
  }
  Qit::Ptr<EgrMaskProgrammerSm> const programmer =
      EgrMaskProgrammerSm::EgrMaskProgrammerSmIs(modInfo, cop, mlagHelper);
  // Stored before the handler runs, because the handler looks the programmer up to choose between
  // syncing and cleaning up.
  egrMaskProgrammer_[modId] = programmer;
  handleEgrMaskProgrammer(modId);
  return programmer;
}

void MlagHelper::egrMaskProgrammerIs(KeldaCentral::ModId modId,
                                     Qit::Ptr<EgrMaskProgrammerSm> const& programmer) {
  if (!programmer) {
    egrMaskProgrammerDel(modId);
    return;
  }
  // Storing the same programmer again must not trigger another write of the whole table.
  if (egrMaskProgrammer(modId) == programmer) return;
  egrMaskProgrammer_[modId] = programmer;
  handleEgrMaskProgrammer(modId);
}

Qit::Ptr<EgrMaskProgrammerSm> MlagHelper::egrMaskProgrammerDel(KeldaCentral::ModId modId) {
  auto const it = egrMaskProgrammer_.find(modId);
  if (it == egrMaskProgrammer_.end()) return Qit::Ptr<EgrMaskProgrammerSm>();
  // This reference keeps the programmer alive past the erase. The erase comes before the handler,
  // which then finds no programmer and takes its clean-up branch.
  Qit::Ptr<EgrMaskProgrammerSm> const programmer = it->second;
  egrMaskProgrammer_.erase(it);
  handleEgrMaskProgrammer(modId);
  programmer->qitDoZombieReactors(true);
  return programmer;
}

// Starts again from begin() each time, since the deletion erases that element; every pass removes
// one, so the loop ends.
void MlagHelper::egrMaskProgrammerDelAll() {
  while (!egrMaskProgrammer_.empty()) egrMaskProgrammerDel(egrMaskProgrammer_.begin()->first);
}

void MlagHelper::handleEgrMaskProgrammer(KeldaCentral::ModId modId) {
  MLAG_TRACE(5, "handleEgrMaskProgrammer"
                    << " modId " << modId);
  BLINKLOG(5, "MlagHelper::handleEgrMaskProgrammer modId %u", unsigned(modId.value()));
  if (egrMaskProgrammer(modId)) {
    // During start-up the bulk write is left to processModuleComplete.
    if (starting()) return;
    MLAG_TRACE(7, "handleEgrMaskProgrammer"
                      << " modId " << modId.value() << " sync all existing egress masks");
    BLINKLOG(7, "MlagHelper::handleEgrMaskProgrammer modId %u sync all existing egress masks",
             unsigned(modId.value()));
    syncAllEgrMasksToModule(modId);
    return;
  }
  MLAG_TRACE(7, "handleEgrMaskProgrammer"
                    << " clean up modId " << modId);
  BLINKLOG(7, "MlagHelper::handleEgrMaskProgrammer clean up modId %u", unsigned(modId.value()));
  doModuleCleanup(modId);
}

void MlagHelper::handleEgrMaskProgrammer() {
  MLAG_TRACE(5, "handleEgrMaskProgrammer");
  // The ids are gathered first so that no map iterator is held while the handlers run.
  std::vector<KeldaCentral::ModId> modules;
  for (auto const& [modId, programmer] : egrMaskProgrammer_) modules.push_back(modId);
  for (KeldaCentral::ModId const modId : modules) handleEgrMaskProgrammer(modId);
}

void MlagHelper::doModuleCleanup(KeldaCentral::ModId modId) {
  MLAG_TRACE(5, "doModuleCleanup"
                    << " modId " << modId);
  BLINKLOG(5, "MlagHelper::doModuleCleanup modId %u", unsigned(modId.value()));
  // The key stays with an empty bitmap rather than being erased.
  mlagPbmpIs(modId, Kest::PerUnitBitmap());
  for (auto it = mlagPortIterator(); it; ++it) {
    if (it.key().module != modId.value()) continue;
    MLAG_TRACE(7, "doModuleCleanup"
                      << " modId " << modId << " remove mlag port " << it.key().port << " modId " << modId);
    BLINKLOG(7, "MlagHelper::doModuleCleanup modId %u remove mlag port %u modId %u", unsigned(modId.value()),
             unsigned(it.key().port), unsigned(modId.value()));
    mlagPortDel(it);
  }
  // Indexes whose source port sat on the departing module leave the set before the other modules
  // are updated, so the rule now yields an empty entry for them there.
  for (auto it = peerLinkPortIndexIterator(); it; ++it) {
    Qit::U32 const index = it.key();
    std::optional<Qit::U32> const source = sourceModule(index, "MlagHelper::doModuleCleanup");
    if (!source || *source != modId.value()) continue;
    MLAG_TRACE(7, "doModuleCleanup"
                      << " modId " << modId << " remove peer link port index " << index);
    BLINKLOG(7, "MlagHelper::doModuleCleanup modId %u remove peer link port index %u",
             unsigned(modId.value()), index);
    peerLinkPortIndexDel(it);
    for (auto const& [other, programmer] : std::map(egrMaskProgrammer_)) updateEgrMask(index, other);
  }
  // The list may already be gone: the destructor deletes the lists before the programmers whose
  // removal leads here.
  if (hwEgrMaskEntryList(modId)) hwEgrMaskEntryListDel(modId);
}

void MlagHelper::handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                              bool inserted) {
  KeldaCentral::ModId const m = modInfo.modId();
  MLAG_TRACE(5, "handleModule"
                    << " modId " << m << " chipModel " << modInfo.chipInfo.chipModel
                    << (inserted ? " inserted " : " removed "));
  BLINKLOG(5, "MlagHelper::handleModule modId %u chipModel %u %s", unsigned(m.value()),
           modInfo.chipInfo.chipModel, inserted ? " inserted " : " removed ");
  // Fabric modules get no egress mask state, so both insertion and removal are ignored.
  if (modInfo.isFabric()) return;
  if (!inserted) {
    unprogrammedModules_.erase(m);
    unprogrammedLogged_.erase(m);
    Qit::Ptr<EgrMaskProgrammerSm> const programmer = egrMaskProgrammer(m);
    // Also the normal end for a module of another chip model, which never received a programmer.
    if (!programmer) {
      MLAG_TRACE(3, "handleModule"
                        << "  remove : no programmer for modId " << m);
      BLINKLOG(3, "MlagHelper::handleModule  remove : no programmer for modId %u", unsigned(m.value()));
      return;
    }
    // The command state machine may be absent; when present it is cleaned up while its programmer
    // is still registered.
    if (programmer->egrMaskSchanSm()) programmer->egrMaskSchanSm()->cleanup();
    egrMaskProgrammerDel(m);
    return;
  }
  // A module that already has a programmer passes on to egrMaskProgrammerIs, which compares the
  // new arguments with the old.
  if (modInfo.chipInfo.chipModel != chipModel_ && !egrMaskProgrammer(m)) {
    // The masks are laid out and indexed for the helper's chip model (the first switch chip's): a chip of
    // another family gets no programmer. The system goes on (its unicast and multicast roads serve both
    // families), but the module is logged, kept as not programmed, and fails the helper's check.
    QTRACE(mlagHelperTrace(), 0,
           "MlagHelper::handleModule modId " << m << " chipModel " << modInfo.chipInfo.chipModel
                                             << " is not the helper's chipModel " << chipModel_
                                             << ": its egress masks are not kept");
    BLINKLOG(0, "MlagHelper::handleModule modId %u chipModel %u is not the helper's chipModel %u",
             unsigned(m.value()), modInfo.chipInfo.chipModel, chipModel_);
    unprogrammedModules_.emplace(m, modInfo.chipInfo.chipModel);
    logUnprogrammedModules();
    return;
  }
  // Seeded only when absent: an MLAG port may have been set before its module appeared, and
  // overwriting would lose it.
  if (!mlagPbmpIteratorConst().isMemberOf(m)) mlagPbmpIs(m, Kest::PerUnitBitmap());
  hwEgrMaskEntryListIs(m);
  // Comes last because, after start-up, creating the programmer bulk-writes the table at once, so
  // the bitmap and the software copy must already exist.
  egrMaskProgrammerIs(modInfo, cop, this);
}

void MlagHelper::processModuleComplete() {
  MLAG_TRACE(5, "processModuleComplete");
  BLINKLOG(5, "MlagHelper::processModuleComplete");
  // Cleared before the syncs, so that later updates reach the programmers instead of being dropped
  // and later modules are synced as they arrive.
  startingIs(false);
  std::vector<KeldaCentral::ModId> modules;
  for (auto const& [modId, programmer] : egrMaskProgrammer_) modules.push_back(modId);
  for (KeldaCentral::ModId const modId : modules) syncAllEgrMasksToModule(modId);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::MlagHelper, "KeldaL2::MlagHelper", "Qit::Entity")
