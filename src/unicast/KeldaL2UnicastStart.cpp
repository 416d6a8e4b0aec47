// The unicast agent's start sequence: all modules reported, L2X staging complete, the MAC state machine
// start with the layer-2 RIB source, and the VXLAN start-up.
#include "Hivedb/EntityManager.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Quill/QitQuillMount.h"
#include "agent/KeldaL2Agent.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaL2 {

#define KELDA_UNICAST_TRACE(level, text) QTRACE(unicastAgentTrace(), level, text)

namespace {

// The layer-2 RIB's source number of this agent's entries, and its two tables.
constexpr char const* kHostInputPath = "bridging/l2Rib/localDynamic/hostInput";
constexpr char const* kHostOutputPath = "bridging/l2Rib/hostOutput";
constexpr Qit::U32 kHostInputSize = 65536;
constexpr Qit::U32 kHostOutputSize = 16384;
constexpr Qit::U32 kLocalDynamicSource = 8;

}  // namespace

Qit::Ptr<L2xStagingConfig> UnicastAgent::l2xStagingConfig() const {
  if (macAddrSmHelper()) return macAddrSmHelper()->l2xStagingConfig();
  return l2Agent() ? l2Agent()->l2xStagingConfig() : Qit::Ptr<L2xStagingConfig>();
}

// ---- the two gates ----

void UnicastAgent::processModuleComplete() {
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "processModuleComplete");
  if (auto const config = l2xStagingConfig()) config->allPreInitModulesRcvdIs(true);
  offsetMaskIs(0);
  modulesCompleteIs(true);
}

void UnicastAgent::modulesCompleteIs(bool complete) {
  if (complete == modulesComplete_) return;
  modulesComplete_ = complete;
  handleModulesComplete();
  QIT_NOTIFY_(modulesComplete, onModulesComplete());
}

void UnicastAgent::l2xStagingCompleteIs(bool complete) {
  if (complete == l2xStagingComplete_) return;
  l2xStagingComplete_ = complete;
  handleModulesComplete();
  QIT_NOTIFY_(l2xStagingComplete, onL2xStagingComplete());
}

void UnicastAgent::handleModulesComplete() {
  if (!modulesComplete() || !l2xStagingComplete()) {
    KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                               << "handleModulesComplete"
                               << " modulesComplete: " << (modulesComplete() ? 1 : 0)
                               << " l2xStagingComplete: " << (l2xStagingComplete() ? 1 : 0));
    return;
  }
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "handleModulesComplete");
  Qit::Ptr<L2xStagingConfig> const config = l2xStagingConfig();
  if (config) config->l2mcIdAllRecoveredFromL2xIs(true);
  if (macAddrSmHelper()) {
    macAddrSmHelper()->mlagHostTableIs(mlagHostTable());
    macAddrSmHelper()->mlagStatusIs(mlagStatus());
  }
  if (!dot1xHelper()) {
    dot1xHelperIs(new KeldaL2Dot1xHelper("dot1xHelper"));
    dot1xHelper()->portLearnStatusIs(Qit::Ptr<Kelda::KeldaPortLearnStatus>(
        dynamic_cast<Kelda::KeldaPortLearnStatus*>(portLearnStatus().ptr())));
  }
  // The MAC state machines need the MAC table shadow, which comes with the first module the helper takes;
  // without one the first module inserted later starts them.
  if (macAddrSmHelper() && macAddrSmHelper()->macTblShadow()) readyToInitL2xSmsIs(true);
  if (macAddrSmHelper()) macAddrSmHelper()->processModuleComplete();
  if (config) config->stagingCompleteIs(true);

  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  // The switch-interface, VLAN mapping, flow VLAN translation, layer-3 interface, sub-interface and QoS
  // trust machines belong to their subsystems and the forwarding library, none of them built: nothing is
  // made for them here.
  if (fapType() == 0) {
    KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                               << "handleModulesComplete"
                               << " fapType: " << fapType());
    return;
  }
  KeldaCentral::ChipAttributes const* chip = KeldaCentral::keldaAttributes()->chip(chipInfo());
  if (aggr->vlanXlateSupported() && chip->vlanXlateTable()) {
    if (vlanXlateManager()) vlanXlateManager()->subIntfHwReadyIs(true);
    if (egrVlanXlateManager()) egrVlanXlateManager()->subIntfHwReadyIs(true);
    if (cmdRingManager()) {
      cmdRingManager()->downloadVlanXlateTable();
      cmdRingManager()->downloadEgrVlanXlateTable();
    }
  }
  if (aggr->vxlanSupported() && chip->vxlanSupported() && readyToInitL2xSms()) readyToInitVxlanSmsIs(true);
}

// ---- the MAC state machines ----

void UnicastAgent::readyToInitL2xSmsIs(bool ready) {
  if (ready == readyToInitL2xSms_) return;
  readyToInitL2xSms_ = ready;
  doInitL2xSms();
  QIT_NOTIFY_(readyToInitL2xSms, onReadyToInitL2xSms());
}

void UnicastAgent::doInitL2xSms() {
  doInitL2Rib();
  QIT_ASSERT_TEXT(readyToInitL2xSms(), "readyToInitL2xSms()");
  QIT_ASSERT_TEXT(macAddrSmHelper() && macAddrSmHelper()->macTblShadow(),
                  "macAddrSmHelper()->macTblShadow()");
  Qit::Ptr<MacTblShadow> const shadow = macAddrSmHelper()->macTblShadow();
  shadow->populateMacDbFromShadow();
  macAddrSmHelper()->reconcileMacTable(bridgingConfig(), mlagHostTable(), vxlanConfigDir(), macTable(),
                                       mcastMacAddrStatus(), vfiMcastMacAddrStatus());
  shadow->sweepStaleMacEntries();
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "doInitL2xSms"
                             << " intaintiating macAddrSm "
                             << "and mcastMacAddrSm");
  // The software tunnel group manager and the forwarding library's MAC address machine are the forwarding
  // library's, which is not here: neither is made.
  mcastMacAddrSmIs(
      McastMacAddrSm::McastMacAddrSmIs(macAddrSmHelper(), mcastMacAddrStatus(), vfiMcastMacAddrStatus()));
  if (macAddrSmHelper()->l2ModEventSm()) macAddrSmHelper()->l2ModEventSm()->initializedIs(true);
}

void UnicastAgent::doInitL2Rib() {
  KELDA_UNICAST_TRACE(5, "doInitL2Rib");
  QitQuill::Mount mount(entityManager());
  mount.handleInitialized();
  QitQuill::MountInfo input(0, false, false);
  input.collectionInfoIs(QitQuill::CollectionInfo("host", kHostInputSize));
  mount.doMount(kHostInputPath, "L2Rib::HostInput", input);
  localDynamicHostTableIs(mount.getEntity<L2Rib::HostInput>(kHostInputPath));

  // This agent's source entry, made by type name in the layer-2 RIB's input directory.
  if (l2RibInputDir()) {
    l2RibInputDir()->entityIs("localDynamic", "L2Rib::SourceDirEntry");
    localDynamicSdeIs(Qit::Ptr<L2Rib::SourceDirEntry>(
        dynamic_cast<L2Rib::SourceDirEntry*>(l2RibInputDir()->entityRef("localDynamic").ptr())));
  }
  if (auto const& sde = localDynamicSde()) {
    sde->hostTableQuillPathIs(kHostInputPath);
    sde->hostTableLenIs(kHostInputSize);
    sde->sourceIs(kLocalDynamicSource);
    sde->initializedIs(true);
  } else {
    KELDA_UNICAST_TRACE(1, "doInitL2Rib"
                               << " no layer-2 RIB source entry \"localDynamic\": source not registered");
  }

  QitQuill::MountInfo output(3, false, false);
  output.collectionInfoIs(QitQuill::CollectionInfo("host", kHostOutputSize));
  mount.doMount(kHostOutputPath, "L2Rib::HostOutput", output);
  l2RibOutputIs(mount.getEntity<L2Rib::HostOutput const>(kHostOutputPath));
}

// ---- the VXLAN machines ----

void UnicastAgent::readyToInitVxlanSmsIs(bool ready) {
  if (ready == readyToInitVxlanSms_) return;
  readyToInitVxlanSms_ = ready;
  doInitVxlanSms();
  QIT_NOTIFY_(readyToInitVxlanSms, onReadyToInitVxlanSms());
}

void UnicastAgent::doInitVxlanSms() {
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "doInitVxlanSms");
  QIT_ASSERT_TEXT(readyToInitVxlanSms(), "readyToInitVxlanSms()");
  // The QoS trust-status machine, the VTEP and VNI helpers, the native-VLAN record, the VXLAN
  // switch-interface, VNI bridging, VTI status and L2 control machines and the forwarding library's VXLAN
  // machines belong to the VXLAN subsystems, which are not built: none is made. The tables those machines
  // fill are downloaded all the same, so the chips hold the shadows' images.
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "doInitVxlanSms"
                             << " bulk download all modules");
  if (!sysStatus() || !cmdRingManager()) return;
  for (auto it = sysStatus()->modInfoIteratorConst(); it; ++it) {
    std::uint32_t const module = it.key().value();
    // Only a switch module the command ring took and whose coprocessor is attached can take the tables.
    if (it.key().isNull() || it.value().isFabric() ||
        !cmdRingManager()->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(module)) ||
        !cmdRingManager()->attachedModule(module)) {
      KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                                 << "doInitVxlanSms"
                                 << " no bulk download to module " << module
                                 << ": not an attached switch module of the command ring");
      continue;
    }
    KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                               << "doInitVxlanSms"
                               << " bulk download " << module);
    bulkDownloadVxlanTables(module);
  }
}

}  // namespace KeldaL2
