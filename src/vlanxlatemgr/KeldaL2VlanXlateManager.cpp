// The ingress VLAN translation manager's frame: construction and its reactors, the per-module hash tables,
// the one-time start, the warm-restart clean-up, and the parameter records it posts.
#include "vlanxlatemgr/KeldaL2VlanXlateManager.h"

#include <string>
#include <tuple>
#include <utility>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2HwTables.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManagerReactors.h"
#include "vlanxlatemgr/KeldaL2XlateManagerShared.h"
#include "vlanxlatemgr/KeldaL2XlatePlacementCore.h"

namespace KeldaL2 {

// The status directories and scalars are stored before the config directories, whose setters may
// create reactors, and the start comes last because it walks what was stored here. A null config
// directory or VLAN status directory is skipped, so its setter is not called.
VlanXlateManager::VlanXlateManager(VlanXlateManagerInputs const& in) {
  fcsdIs(in.fcsd);
  tblSizeIs(in.tblSize);
  portVlanXlateStatusDirIs(in.portVlanXlateStatusDir);
  vlanXlateDipStatusDirIs(in.vlanXlateDipStatusDir);
  portVlanXlateInverseConfigDirIs(in.portVlanXlateInverseConfigDir);
  vlanSvpStatusDirIs(in.vlanSvpStatusDir);
  vlanXlateSvpVlanStatusDirIs(in.vlanXlateSvpVlanStatusDir);
  multichipIs(in.multichip);
  // Creating a reactor replays nothing.
  if (in.vlanXlateSvpConfigDir) vlanXlateSvpConfigDirIs(in.vlanXlateSvpConfigDir);
  if (in.vlanXlateDipConfigDir) vlanXlateDipConfigDirIs(in.vlanXlateDipConfigDir);
  if (in.portVlanXlateConfigDir) portVlanXlateConfigDirIs(in.portVlanXlateConfigDir);
  if (in.vlanSvpConfigDir) vlanSvpConfigDirIs(in.vlanSvpConfigDir);
  if (in.vlanStatusDir) {
    vlanStatusDirIs(in.vlanStatusDir);
    // As creating a reactor replays nothing, VLANs already present in the directory are picked up
    // by this explicit pass, which has to follow the setter that stores the directory.
    vlanXlateReactors::syncVlanStatusReactors(*this);
  }
  handleInitialized();
}

// The start has already run inside the constructor when notifications are switched on, so the
// first walks are done before the object is active. The smart pointer takes its reference first,
// so the manager is owned throughout the activation.
Qit::Ptr<VlanXlateManager> VlanXlateManager::VlanXlateManagerIs(VlanXlateManagerInputs const& in) {
  Qit::Ptr<VlanXlateManager> const m = new VlanXlateManager(in);
  m->hasNotificationActiveIs(true);
  return m;
}

Qit::Ptr<VlanXlateManager> VlanXlateManager::VlanXlateManagerIs(
    Qit::Ptr<Fcsd const> const& fcsd, Qit::U32 tblSize,
    Qit::Ptr<VlanXlateSvpConfigDir const> const& vlanXlateSvpConfigDir,
    Qit::Ptr<PortVlanXlateStatusDir> const& portVlanXlateStatusDir,
    Qit::Ptr<VlanXlateDipConfigDir const> const& vlanXlateDipConfigDir,
    Qit::Ptr<VlanXlateDipStatusDir> const& vlanXlateDipStatusDir,
    Qit::Ptr<PortVlanXlateConfigDir const> const& portVlanXlateConfigDir,
    Qit::Ptr<PortVlanXlateInverseConfigDir const> const& portVlanXlateInverseConfigDir,
    Qit::Ptr<VlanSvpConfigDir const> const& vlanSvpConfigDir,
    Qit::Ptr<VlanSvpStatusDir> const& vlanSvpStatusDir,
    Qit::Ptr<Bridging::VlanStatusDir const> const& vlanStatusDir,
    Qit::Ptr<VlanXlateSvpVlanStatusDir> const& vlanXlateSvpVlanStatusDir, bool multichip) {
  // The values are braced by position, so their order here must stay that of the fields in
  // VlanXlateManagerInputs; a field added in the middle there has to be added at the same place
  // here.
  return VlanXlateManagerIs(VlanXlateManagerInputs{
      fcsd, tblSize, vlanXlateSvpConfigDir, portVlanXlateStatusDir, vlanXlateDipConfigDir,
      vlanXlateDipStatusDir, portVlanXlateConfigDir, portVlanXlateInverseConfigDir, vlanSvpConfigDir,
      vlanSvpStatusDir, vlanStatusDir, vlanXlateSvpVlanStatusDir, multichip});
}

// Teardown goes in two passes: first the reactors lose their pointer back to this manager, then
// the directories are cleared. In the other order, whatever clearing a directory sets off could
// still reach a manager that is being destroyed.
VlanXlateManager::~VlanXlateManager() {
  if (auto const& r = vlanXlateSvpConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanXlateDipConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = portVlanXlateConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanSvpConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanStatusDirReactor()) r->managerIs(nullptr);
  // The reactors kept per module and per VLAN point back here too, so they are detached in the
  // same pass as the directory reactors, which are tested for null first because a directory may
  // never have been given.
  for (auto it = hashModuleStatusIteratorConst(); it; ++it) it.value()->managerIs(nullptr);
  for (auto it = vlanStatusIteratorConst(); it; ++it) it.value()->managerIs(nullptr);
  vlanXlateSvpConfigDirIs(nullptr);
  vlanXlateDipConfigDirIs(nullptr);
  portVlanXlateConfigDirIs(nullptr);
  vlanSvpConfigDirIs(nullptr);
  vlanStatusDirIs(nullptr);
}

void VlanXlateManager::hashModuleStatusIs(KeldaCentral::ModId modId,
                                          Qit::Ptr<KeldaCentral::HashEntryStatus> const& status) {
  vlanXlateReactors::hashModuleStatusUpkeep(*this, modId, status);
}

void VlanXlateManager::vlanStatusIs(Qit::Ptr<Bridging::VlanStatus const> const& status) {
  // A null status is ignored, since it carries no VLAN id to act on; a VLAN that goes away is
  // handled by id through dropVlanStatus.
  if (status) vlanXlateReactors::vlanStatusUpkeep(*this, status);
}

void VlanXlateManager::dropVlanStatus(Bridging::VlanId vlanId) {
  vlanXlateReactors::dropVlanStatusReactor(*this, vlanId);
}

// ---- modules ----

void VlanXlateManager::handleModule(KeldaCentral::ModuleInfo const& modInfo, bool inserted) {
  KeldaCentral::ModId const module = modInfo.modId();
  QTRACE(vlanXlateTrace(), 8,
         "handleModule"
             << " Mod: " << module.value());
  BLINKLOG(8, "handleModule Mod: %u", unsigned(module.value()));
  if (inserted) {
    // The fabric flag is stored before the table is made and the walks run, so code they reach
    // that looks it up finds the value of this insertion.
    fabricModIs(module, modInfo.isFabric());
    // An earlier insertion without a removal leaves entry ids of the old table behind: drop them first, as
    // a removal does, so that no record names a slot the new table never gave.
    if (hashTable(module)) {
      for (auto it = dipEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
      for (auto it = svpEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
      for (auto it = svpIvidEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
    }
    // The table must exist before the four walks, which place entries in module tables. The walks
    // take no module argument: they go over the configuration as a whole again, not just for the
    // new module.
    xlatePlacement::addModuleTable(*this, module);
    handlePortVlanXlate();
    handleVlanXlateSvp();
    handleVlanXlateDip();
    handleVlanSvp();
    return;
  }
  // Removal undoes the insertion: the flag goes, then the entry ids recorded for this module, and
  // the table last, so no record is left naming a slot in a table that has gone. The walks are not
  // run again here.
  fabricModDel(module);
  for (auto it = dipEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
  for (auto it = svpEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
  for (auto it = svpIvidEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
  xlatePlacement::dropModuleTable(*this, module);
}

// By name the module record is outside input: an insertion of a module the command ring keeps no table
// for is refused (its entries could never be posted); a removal of any module is safe, it finds nothing.
void VlanXlateManager::byNameHandleModule(KeldaCentral::ModuleInfo const& modInfo, bool inserted) {
  if (inserted) refuseModuleWithoutTable("handleModule", modInfo.modId().value(), "VLAN_XLATE");
  handleModule(modInfo, inserted);
}

// ---- start ----

void VlanXlateManager::handleInitialized() {
  QTRACE(vlanXlateTrace(), 8, "handleInitialized");
  BLINKLOG(8, "handleInitialized");
  // Returning before the initialized flag is set leaves the start open, so a later call made once
  // the command ring exists does the full work.
  if (!cmdRingManager) {
    QTRACE(vlanXlateTrace(), 3, "Table managers not initialized yet");
    BLINKLOG(3, "Table managers not initialized yet");
    return;
  }
  if (initialized()) {
    QTRACE(vlanXlateTrace(), 3, "vlan xlate manager already initialized");
    BLINKLOG(3, "vlan xlate manager already initialized");
    return;
  }
  // The restart clean-up must come before the walks below. It deletes valid shadow entries without
  // asking who wrote them, so run afterwards it would also delete entries the walks had just
  // posted.
  if (restarting) {
    BLINKLOG(3, " reconstruct from shadow");
    reconstructFromShadow();
  }
  // The flag is set before the walks, so a nested call of this function from within them stops at
  // the check above instead of starting over.
  initializedIs(true);
  // While this is false, VLAN translation records are posted with programHw false. The DIP records
  // do not depend on it and are posted with programHw true.
  subIntfHwReady_ = false;
  handlePortVlanXlate();
  handleVlanXlateSvp();
  handleVlanXlateDip();
}

void VlanXlateManager::reconstructFromShadow() {
  QTRACE(vlanXlateTrace(), 8, "reconstructFromShadow");
  BLINKLOG(8, "reconstructFromShadow");
  if (!cmdRingManager) return;
  // The modules visited are those with a hash table in this manager at the time of the call; with
  // no hash table the function does nothing.
  for (auto it = hashTableIteratorConst(); it; ++it) {
    KeldaCentral::ModId const module = it.key();
    Qit::Ptr<VlanXlateShadowTable> const table = cmdRingManager->vlanXlateTable(module.value());
    // The cast serves the trace text alone. When the table is of another type the pointer is null,
    // the text is left out, and the entry is still registered and deleted.
    auto* hw = dynamic_cast<VlanXlateHwTable*>(table.ptr());
    // Ids run from 0 to tblSize() - 1, so a size of 4 checks 0, 1, 2 and 3. The size given at
    // construction must therefore not exceed that of the shadow table.
    for (Qit::U32 id = 0; id < tblSize(); ++id) {
      if (!table->isEntryValid(id)) continue;
      if (hw != nullptr) {
        std::string text;
        // A record that cannot be turned into text must not stop the clean-up: the exception's
        // message goes into the trace in its place and the loop goes on to delete the entry.
        try {
          text = hw->getParam(id).qitStrep();
        } catch (std::exception const& e) {
          text = std::string("(unreadable: ") + e.what() + ")";
        }
        QTRACE(vlanXlateTrace(), 3, "ModuleId: " << module.value() << "EntryId: " << id << " " << text);
      }
      // The entry is registered while the shadow still shows it as valid, which means before the
      // deletion is posted.
      table->updateValidEntryOnRestart(id, id);
      // A deletion needs just the module and the entry id, so the other fields keep their
      // defaults. The id is passed separately because it is put into the record when it is sent.
      postVlanXlateCommand(vlanXlateParam({.moduleId = module.value()}), id, true);
    }
  }
}

// ---- commands ----

VlanXlateParam vlanXlateParam(VlanXlateFields const& f) {
  // The entry id is not set here, as the same content can be made before a slot is known;
  // sendVlanXlateRecord adds it.
  VlanXlateParam p;
  p.moduleIdIs(f.moduleId);
  p.entryTypeIs(f.entryType);
  p.deletionIs(f.deletion);
  p.programHwIs(f.programHw);
  p.lagIs(f.lag);
  p.tgidIs(f.tgid);
  p.portIs(f.port);
  p.pvKeyIs(f.pvKey);
  // The VLAN id is copied out of the key, so the record's two places for it agree.
  p.vlanIdIs(f.pvKey.vlanId());
  p.outVlanValidIs(f.outVlanValid);
  // A value without its valid bit is forced to zero: outVlanId 100 with outVlanValid false gives
  // 0. The SVP below follows the same rule, so leftover input never reaches the record.
  p.outVlanIdIs(f.outVlanValid ? f.outVlanId : 0);
  p.svpValidIs(f.svpValid);
  p.svpIs(f.svpValid ? f.svp : 0);
  p.disableVlanChecksIs(false);
  p.tagActionProfilePtrIs(f.tapPtr);
  p.vlanSvpIs(f.vlanSvp);
  p.vlanActionValidIs(f.vlanActionValid);
  p.sourceFieldIs(f.sourceField);
  p.ividTypeIs(f.ividType);
  return p;
}

VlanXlateVxlanDipParam vlanXlateDipParam(Qit::U32 moduleId, VlanXlateEntryType entryType, Nexo::IpAddr dip) {
  // The entry id, the deletion flag and programHw are left to postVlanXlateVxlanDipCommand, which
  // overwrites all three for each post.
  VlanXlateVxlanDipParam p;
  p.moduleIdIs(moduleId);
  p.entryTypeIs(entryType);
  p.dipIs(dip);
  return p;
}

namespace recordTrace {

// The trace of a record made (or made again for its post), under the name of the operation that makes it.
// The ring-buffer line shows the SVP as the caller gave it (`svpGiven`), before the valid bit masks it.
void traceFilledRecord(VlanXlateParam const& p, Qit::U32 svpGiven) {
  // For fields with svp 7 and svpValid false, this line shows 7 while the record traced below
  // holds 0.
  BLINKLOG(5, "fillVlanXlateCommand Mod: %u, Port: %u, vlan: %u, SVP: %u, deletion: %d", p.moduleId(),
           p.port(), unsigned(p.pvKey().vlanId().value()), svpGiven, int(p.deletion()));
  QTRACE(vlanXlateTrace(), 3, "fillVlanXlateCommand" << p.qitStrep());
}

}  // namespace recordTrace

VlanXlateParam VlanXlateManager::fillVlanXlateCommand(VlanXlateFields const& fields) const {
  VlanXlateFields f = fields;
  // Whatever the caller put in programHw is replaced by the manager's present state. The change is
  // made on a copy, and nothing is posted.
  f.programHw = subIntfHwReady_;
  VlanXlateParam const p = vlanXlateParam(f);
  recordTrace::traceFilledRecord(p, f.svp);
  return p;
}

void VlanXlateManager::sendVlanXlateRecord(VlanXlateParam record, KeldaCentral::EntryId entryId,
                                           bool deletion, Qit::U32 svpGiven) {
  // An add without a slot is dropped silently, so callers need not test the result of a placement
  // first. A deletion is let through even with noEntryId.
  if (!deletion && entryId == KeldaCentral::noEntryId) return;
  record.deletionIs(deletion);
  // programHw is taken afresh at each send, so a record made earlier, before the state changed,
  // goes out with the current value.
  record.programHwIs(subIntfHwReady_);
  recordTrace::traceFilledRecord(record, svpGiven);
  // The entry id is set after the trace, so the traced record does not show the id of this post;
  // the ring-buffer line of the posting function does.
  record.entryIdIs(entryId);
  cmdRingManager->postVlanXlateCommand(record);
}

void VlanXlateManager::postVlanXlateCommand(VlanXlateParam const& record, KeldaCentral::EntryId entryId,
                                            bool deletion) {
  BLINKLOG(5, "postVlanXlateCommand Mod: %u, Port: %u, vlan: %u, SVP: %u, deletion: %d, entryId : %u",
           record.moduleId(), record.port(), unsigned(record.pvKey().vlanId().value()), record.svp(),
           int(deletion), entryId);
  // The deletion argument overrides the record's own flag. The SVP passed for the trace is the one
  // in the record, already zero if vlanXlateParam masked it.
  sendVlanXlateRecord(record, entryId, deletion, record.svp());
}

void VlanXlateManager::postVlanXlateFields(VlanXlateFields const& f, KeldaCentral::EntryId entryId) {
  BLINKLOG(5, "postVlanXlateCommand Mod: %u, Port: %u, vlan: %u, SVP: %u, deletion: %d, entryId : %u",
           f.moduleId, f.port, unsigned(f.pvKey.vlanId().value()), f.svp, int(f.deletion), entryId);
  sendVlanXlateRecord(vlanXlateParam(f), entryId, f.deletion, f.svp);
}

VlanXlateParam VlanXlateManager::fillVlanXlateCommand(KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_XLATE_FIELDS)) const {
  // The fields record braced from the values in order (no call of sixteen arguments); whether the post
  // programs the chips is set where the record is sent.
  return fillVlanXlateCommand(VlanXlateFields{KELDAL2_INPUT_NAMES(KELDAL2_VLAN_XLATE_FIELDS), false});
}

void VlanXlateManager::postVlanXlateCommand(
    KeldaCentral::EntryId entryId KELDAL2_INPUT_MORE_PARAMS(KELDAL2_VLAN_XLATE_FIELDS)) {
  postVlanXlateFields(VlanXlateFields{KELDAL2_INPUT_NAMES(KELDAL2_VLAN_XLATE_FIELDS), false}, entryId);
}

void refuseModuleWithoutTable(char const* op, Qit::U32 moduleId, char const* table) {
  // The range is tested before the narrowing cast: 65537 would otherwise become 1 and pass as
  // module 1. Without a command ring no module has a table, so each id is refused.
  if (cmdRingManager && moduleId <= 0xffff &&
      cmdRingManager->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(moduleId)))
    return;
  Qit::throwRangeException(std::string(op) + ": module " + std::to_string(moduleId) + " has no " + table +
                           " table");
}

namespace {

// Called from the by-name add and delete before they do anything, so a refused request changes
// nothing. Direct calls of those operations do not pass through this check.
void refuseCpu(char const* op, KeldaCentral::PortVlanKey const& pvKey) {
  if (pvKey.intfId() == Nexo::IntfId("Cpu"))
    Qit::throwRangeException(std::string(op) + ": the Cpu interface");
}

}  // namespace

VlanXlateParam VlanXlateManager::byNameFillVlanXlateCommand(FillVlanXlateArgs const& args) const {
  // The tuple is unpacked in order into the fields record, so its value order must match the field
  // order, with the closing false filling the last field. No module check is needed because
  // filling posts nothing.
  return fillVlanXlateCommand(std::apply(
      [](auto const&... v) {
        return VlanXlateFields{v..., false};
      },
      args.values));
}

void VlanXlateManager::byNamePostVlanXlateCommand(PostVlanXlateArgs const& args) {
  // The first value is split off as the entry id and the rest become the fields. The const
  // reference keeps the returned pair alive until the function ends.
  auto const& [entryId, fields] = std::apply(
      [](KeldaCentral::EntryId id, auto const&... v) {
        return std::pair(id, VlanXlateFields{v..., false});
      },
      args.values);
  // The module is checked before the post, so an unknown one ends in a range exception and nothing
  // is sent to the command ring.
  refuseModuleWithoutTable("postVlanXlateCommand", fields.moduleId, "VLAN_XLATE");
  postVlanXlateFields(fields, entryId);
}

void VlanXlateManager::byNamePostVlanXlateVxlanDipCommand(KeldaCentral::EntryId entryId,
                                                          VlanXlateEntryType entryType, Qit::U32 moduleId,
                                                          Nexo::IpAddr dip, bool deletion) {
  refuseModuleWithoutTable("postVlanXlateVxlanDipCommand", moduleId, "VLAN_XLATE");
  postVlanXlateVxlanDipCommand(entryId, entryType, moduleId, dip, deletion);
}

void VlanXlateManager::byNameAddOrUpdateVlanXlate(PvKey const& pvKey, bool svpValid, Qit::U32 svpIndex,
                                                  bool vlanValid, Qit::U16 outVlanId,
                                                  Qit::U8 tagActionProfilePtr, bool ividType) {
  refuseCpu("addOrUpdateVlanXlate", pvKey);
  addOrUpdateVlanXlate(pvKey, svpValid, svpIndex, vlanValid, outVlanId, tagActionProfilePtr, ividType);
}

void VlanXlateManager::byNameDeleteVlanXlate(PvKey const& pvKey) {
  refuseCpu("deleteVlanXlate", pvKey);
  deleteVlanXlate(pvKey);
}

void VlanXlateManager::postVlanXlateVxlanDipCommand(VlanXlateVxlanDipParam const& record,
                                                    KeldaCentral::EntryId entryId, bool deletion) {
  BLINKLOG(5, "postVlanXlateVxlanDipCommand Mod: %u, ipAddr: %s, entryId: %u, deletion: %d",
           record.moduleId(), record.dip().stringValue(), entryId, int(deletion));
  VlanXlateVxlanDipParam p = record;
  p.entryIdIs(entryId);
  p.deletionIs(deletion);
  // Unlike VLAN translation records, DIP records are always sent for programming, whatever
  // subIntfHwReady_ says.
  p.programHwIs(true);
  QTRACE(vlanXlateTrace(), 3, "postVlanXlateVxlanDipCommand" << p.qitStrep());
  cmdRingManager->postVlanXlateVxlanDipCommand(p);
}

void VlanXlateManager::postVlanXlateVxlanDipCommand(KeldaCentral::EntryId entryId,
                                                    VlanXlateEntryType entryType, Qit::U32 moduleId,
                                                    Nexo::IpAddr dip, bool deletion) {
  postVlanXlateVxlanDipCommand(vlanXlateDipParam(moduleId, entryType, dip), entryId, deletion);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanXlateManager, "KeldaL2::VlanXlateManager", "Qit::PtrInterface")
