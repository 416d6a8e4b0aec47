// The ingress VLAN translation manager's frame: construction and its reactors, the per-module hash tables,
// the one-time start, the warm-restart clean-up, and the parameter records it posts.
#include "vlanxlatemgr/KeldaL2VlanXlateManager.h"

#include <string>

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

namespace KeldaL2 {

VlanXlateManager::VlanXlateManager(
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
  fcsdIs(fcsd);
  tblSizeIs(tblSize);
  portVlanXlateStatusDirIs(portVlanXlateStatusDir);
  vlanXlateDipStatusDirIs(vlanXlateDipStatusDir);
  portVlanXlateInverseConfigDirIs(portVlanXlateInverseConfigDir);
  vlanSvpStatusDirIs(vlanSvpStatusDir);
  vlanXlateSvpVlanStatusDirIs(vlanXlateSvpVlanStatusDir);
  multichipIs(multichip);
  // Creating a reactor replays nothing.
  if (vlanXlateSvpConfigDir) vlanXlateSvpConfigDirIs(vlanXlateSvpConfigDir);
  if (vlanXlateDipConfigDir) vlanXlateDipConfigDirIs(vlanXlateDipConfigDir);
  if (portVlanXlateConfigDir) portVlanXlateConfigDirIs(portVlanXlateConfigDir);
  if (vlanSvpConfigDir) vlanSvpConfigDirIs(vlanSvpConfigDir);
  if (vlanStatusDir) {
    vlanStatusDirIs(vlanStatusDir);
    vlanXlateReactors::syncVlanStatusReactors(*this);
  }
  handleInitialized();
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
  Qit::Ptr<VlanXlateManager> const m = new VlanXlateManager(
      fcsd, tblSize, vlanXlateSvpConfigDir, portVlanXlateStatusDir, vlanXlateDipConfigDir,
      vlanXlateDipStatusDir, portVlanXlateConfigDir, portVlanXlateInverseConfigDir, vlanSvpConfigDir,
      vlanSvpStatusDir, vlanStatusDir, vlanXlateSvpVlanStatusDir, multichip);
  m->hasNotificationActiveIs(true);
  return m;
}

VlanXlateManager::~VlanXlateManager() {
  if (auto const& r = vlanXlateSvpConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanXlateDipConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = portVlanXlateConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanSvpConfigDirReactor()) r->managerIs(nullptr);
  if (auto const& r = vlanStatusDirReactor()) r->managerIs(nullptr);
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
    fabricModIs(module, modInfo.isFabric());
    // An earlier insertion without a removal leaves entry ids of the old table behind: drop them first, as
    // a removal does, so that no record names a slot the new table never gave.
    if (hashTable(module)) {
      for (auto it = dipEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
      for (auto it = svpEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
      for (auto it = svpIvidEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
    }
    Qit::Ptr<KeldaCentral::HashEntryConfig> const config = KeldaCentral::hashEntryConfigFactory();
    Qit::Ptr<KeldaCentral::HashEntryStatus> const status = KeldaCentral::hashEntryStatusFactory();
    Qit::Ptr<KeldaCentral::MultiHashTable> const table =
        KeldaCentral::multiHashTableFactory(2, 2048, 4, config, status);
    table->hashSelectIs(0, 2);
    table->hashSelectIs(1, 1);
    table->modIdIs(module);
    hashTableIs(module, table);
    hashEntryConfigIs(module, config);
    hashEntryStatusIs(module, status);
    hashModuleStatusIs(module, status);
    handlePortVlanXlate();
    handleVlanXlateSvp();
    handleVlanXlateDip();
    handleVlanSvp();
    return;
  }
  fabricModDel(module);
  for (auto it = dipEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
  for (auto it = svpEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
  for (auto it = svpIvidEntryIdDirIteratorConst(); it; ++it) it.value()->entryIdDel(module);
  hashTableDel(module);
  hashEntryConfigDel(module);
  hashEntryStatusDel(module);
  hashModuleStatusIs(module, Qit::Ptr<KeldaCentral::HashEntryStatus>());
}

void VlanXlateManager::handleModule(Qit::U32 modId, bool inserted) {
  KeldaCentral::ModuleInfo info;
  info.modIdIs(KeldaCentral::ModId(modId));
  info.switchId = fabricMod(KeldaCentral::ModId(modId)) ? 0 : 1;
  handleModule(info, inserted);
}

// ---- start ----

void VlanXlateManager::handleInitialized() {
  QTRACE(vlanXlateTrace(), 8, "handleInitialized");
  BLINKLOG(8, "handleInitialized");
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
  if (restarting) {
    BLINKLOG(3, " reconstruct from shadow");
    reconstructFromShadow();
  }
  initializedIs(true);
  subIntfHwReady_ = false;
  handlePortVlanXlate();
  handleVlanXlateSvp();
  handleVlanXlateDip();
}

void VlanXlateManager::reconstructFromShadow() {
  QTRACE(vlanXlateTrace(), 8, "reconstructFromShadow");
  BLINKLOG(8, "reconstructFromShadow");
  if (!cmdRingManager) return;
  for (auto it = hashTableIteratorConst(); it; ++it) {
    KeldaCentral::ModId const module = it.key();
    Qit::Ptr<VlanXlateShadowTable> const table = cmdRingManager->vlanXlateTable(module.value());
    auto* hw = dynamic_cast<VlanXlateHwTable*>(table.ptr());
    for (Qit::U32 id = 0; id < tblSize(); ++id) {
      if (!table->isEntryValid(id)) continue;
      if (hw != nullptr) {
        std::string text;
        try {
          text = hw->getParam(id).qitStrep();
        } catch (std::exception const& e) {
          text = std::string("(unreadable: ") + e.what() + ")";
        }
        QTRACE(vlanXlateTrace(), 3, "ModuleId: " << module.value() << "EntryId: " << id << " " << text);
      }
      table->updateValidEntryOnRestart(id, id);
      postVlanXlateCommand(id, vlanXlate, module.value(), false, 0, 0, PvKey(), false, 0, false, 0, 0, false,
                           0, false, false, true);
    }
  }
}

// ---- commands ----

VlanXlateParam VlanXlateManager::fillVlanXlateCommand(
    VlanXlateEntryType entryType, Qit::U32 moduleId, bool lag, Qit::U32 tgid, Qit::U32 port,
    PvKey const& pvKey, bool svpValid, Qit::U32 svp, bool outVlanValid, Qit::U16 outVlanId, Qit::U8 tapPtr,
    bool vlanSvp, Qit::U32 sourceField, bool vlanActionValid, bool ividType, bool deletion) const {
  BLINKLOG(5, "fillVlanXlateCommand Mod: %u, Port: %u, vlan: %u, SVP: %u, deletion: %d", moduleId, port,
           unsigned(pvKey.vlanId().value()), svp, int(deletion));
  VlanXlateParam p;
  p.moduleIdIs(moduleId);
  p.entryTypeIs(entryType);
  p.deletionIs(deletion);
  p.programHwIs(subIntfHwReady_);
  p.lagIs(lag);
  p.tgidIs(tgid);
  p.portIs(port);
  p.pvKeyIs(pvKey);
  p.vlanIdIs(pvKey.vlanId());
  p.outVlanValidIs(outVlanValid);
  p.outVlanIdIs(outVlanValid ? outVlanId : 0);
  p.svpValidIs(svpValid);
  p.svpIs(svpValid ? svp : 0);
  p.disableVlanChecksIs(false);
  p.tagActionProfilePtrIs(tapPtr);
  p.vlanSvpIs(vlanSvp);
  p.vlanActionValidIs(vlanActionValid);
  p.sourceFieldIs(sourceField);
  p.ividTypeIs(ividType);
  QTRACE(vlanXlateTrace(), 3, "fillVlanXlateCommand" << p.qitStrep());
  return p;
}

void VlanXlateManager::postVlanXlateCommand(KeldaCentral::EntryId entryId, VlanXlateEntryType entryType,
                                            Qit::U32 moduleId, bool lag, Qit::U32 tgid, Qit::U32 port,
                                            PvKey const& pvKey, bool svpValid, Qit::U32 svp,
                                            bool outVlanValid, Qit::U16 outVlanId, Qit::U8 tapPtr,
                                            bool vlanSvp, Qit::U32 sourceField, bool vlanActionValid,
                                            bool ividType, bool deletion) {
  BLINKLOG(5, "postVlanXlateCommand Mod: %u, Port: %u, vlan: %u, SVP: %u, deletion: %d, entryId : %u",
           moduleId, port, unsigned(pvKey.vlanId().value()), svp, int(deletion), entryId);
  if (!deletion && entryId == KeldaCentral::noEntryId) return;
  VlanXlateParam p =
      fillVlanXlateCommand(entryType, moduleId, lag, tgid, port, pvKey, svpValid, svp, outVlanValid,
                           outVlanId, tapPtr, vlanSvp, sourceField, vlanActionValid, ividType, deletion);
  p.entryIdIs(entryId);
  cmdRingManager->postVlanXlateCommand(p);
}

void refuseModuleWithoutTable(char const* op, Qit::U32 moduleId, char const* table) {
  if (cmdRingManager && moduleId <= 0xffff &&
      cmdRingManager->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(moduleId)))
    return;
  Qit::throwRangeException(std::string(op) + ": module " + std::to_string(moduleId) + " has no " + table +
                           " table");
}

namespace {

void refuseCpu(char const* op, KeldaCentral::PortVlanKey const& pvKey) {
  if (pvKey.intfId() == Nexo::IntfId("Cpu"))
    Qit::throwRangeException(std::string(op) + ": the Cpu interface");
}

}  // namespace

void VlanXlateManager::byNamePostVlanXlateCommand(KeldaCentral::EntryId entryId, VlanXlateEntryType entryType,
                                                  Qit::U32 moduleId, bool lag, Qit::U32 tgid, Qit::U32 port,
                                                  PvKey const& pvKey, bool svpValid, Qit::U32 svp,
                                                  bool outVlanValid, Qit::U16 outVlanId, Qit::U8 tapPtr,
                                                  bool vlanSvp, Qit::U32 sourceField, bool vlanActionValid,
                                                  bool ividType, bool deletion) {
  refuseModuleWithoutTable("postVlanXlateCommand", moduleId, "VLAN_XLATE");
  postVlanXlateCommand(entryId, entryType, moduleId, lag, tgid, port, pvKey, svpValid, svp, outVlanValid,
                       outVlanId, tapPtr, vlanSvp, sourceField, vlanActionValid, ividType, deletion);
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

void VlanXlateManager::postVlanXlateVxlanDipCommand(KeldaCentral::EntryId entryId,
                                                    VlanXlateEntryType entryType, Qit::U32 moduleId,
                                                    Nexo::IpAddr dip, bool deletion) {
  BLINKLOG(5, "postVlanXlateVxlanDipCommand Mod: %u, ipAddr: %s, entryId: %u, deletion: %d", moduleId,
           dip.stringValue(), entryId, int(deletion));
  VlanXlateVxlanDipParam p;
  p.moduleIdIs(moduleId);
  p.entryIdIs(entryId);
  p.entryTypeIs(entryType);
  p.deletionIs(deletion);
  p.programHwIs(true);
  p.dipIs(dip);
  QTRACE(vlanXlateTrace(), 3, "postVlanXlateVxlanDipCommand" << p.qitStrep());
  cmdRingManager->postVlanXlateVxlanDipCommand(p);
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VlanXlateManager, "KeldaL2::VlanXlateManager", "Qit::PtrInterface")
