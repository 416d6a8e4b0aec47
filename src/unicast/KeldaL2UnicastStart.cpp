// The unicast agent's start sequence: all modules reported, L2X staging complete, the MAC state machine
// start with the layer-2 RIB source, and the VXLAN start-up.
#include <functional>
#include <string_view>

#include "Hivedb/EntityManager.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Ozo/OzoTunnel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/QitType.h"
#include "Qit/Reference.h"
#include "Qit/Trace.h"
#include "Quill/QitQuillMount.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastKeepOrMake.h"

namespace KeldaL2 {

// The text argument is pasted unparenthesized into QTRACE, so a caller can pass a whole chain such
// as "fapType: " << fapType() as one argument. A function could not take such an open chain, which
// is why this is a macro.
#define KELDA_UNICAST_TRACE(level, text) QTRACE(unicastAgentTrace(), level, text)

namespace {

// The layer-2 RIB's source number of this agent's entries, and its two tables.
constexpr char const* kHostInputPath = "bridging/l2Rib/localDynamic/hostInput";
constexpr char const* kHostOutputPath = "bridging/l2Rib/hostOutput";
// Used twice in doInitL2Rib and has to stay one value: it sizes the mounted host collection and is
// also the length published in the source entry, from which a reader learns how large the table
// is.
constexpr Qit::U32 kHostInputSize = 65536;
constexpr Qit::U32 kHostOutputSize = 16384;
constexpr Qit::U32 kLocalDynamicSource = 8;
// The text of the range error of a create-or-keep accessor whose builder made nothing.
constexpr std::string_view kNullValidPtr = "null ValidPtr";

}  // namespace

// The MAC helper's configuration wins over the top agent's. With neither a helper nor a layer-2
// agent the result is null, so callers test it before use.
Qit::Ptr<L2xStagingConfig> UnicastAgent::l2xStagingConfig() const {
  if (macAddrSmHelper()) return macAddrSmHelper()->l2xStagingConfig();
  return l2Agent() ? topAgentIf(l2Agent())->topL2xStagingConfig() : Qit::Ptr<L2xStagingConfig>();
}

// ---- the two gates ----

void UnicastAgent::processModuleComplete() {
  // The first of the two gates. The staging flag and the offset mask are set before
  // modulesCompleteIs(true), because that call can run the whole start sequence before it returns
  // when L2X staging is already complete.
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "processModuleComplete");
  if (auto const config = l2xStagingConfig()) config->allPreInitModulesRcvdIs(true);
  offsetMaskIs(0);
  modulesCompleteIs(true);
}

// An unchanged value does nothing, so repeated reports do not restart the sequence. The field is
// stored before handleModulesComplete runs because that method reads both gates through their
// accessors; listeners are told last, after any start work is done. Setting the gate to false also
// calls the handler, which then just traces and returns.
void UnicastAgent::modulesCompleteIs(bool complete) {
  if (complete == modulesComplete_) return;
  modulesComplete_ = complete;
  handleModulesComplete();
  QIT_NOTIFY_(modulesComplete, onModulesComplete());
}

// The second gate, built like modulesCompleteIs, so the two may open in either order. Example:
// modules complete first gives modulesComplete 1 and l2xStagingComplete 0, and the handler
// returns; this setter with true then calls it again, both tests pass and the start runs.
void UnicastAgent::l2xStagingCompleteIs(bool complete) {
  if (complete == l2xStagingComplete_) return;
  l2xStagingComplete_ = complete;
  handleModulesComplete();
  QIT_NOTIFY_(l2xStagingComplete, onL2xStagingComplete());
}

// Runs the start once both gates are open: first the inputs of the MAC state machines, then those
// machines, then the feature machines, and last the steps that need a chip. It can run again if a
// gate is closed and reopened, so most helpers and machines are tested for presence before they
// are made.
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
  // Fetched once, so that the recovery flag set here and the staging-complete flag set after the
  // MAC machines have started go to the same object. It may be null, and then both steps are
  // skipped.
  Qit::Ptr<L2xStagingConfig> const config = l2xStagingConfig();
  if (config) config->l2mcIdAllRecoveredFromL2xIs(true);
  // The MLAG table and status must be in the helper before readyToInitL2xSmsIs(true) below, since
  // newMacAddrSm hands this helper to the MAC address machine, which is initialized during that
  // call.
  if (macAddrSmHelper()) {
    macAddrSmHelper()->mlagHostTableIs(mlagHostTable());
    macAddrSmHelper()->mlagStatusIs(mlagStatus());
  }
  // Has to exist before the MAC machines start: newMacAddrSm passes dot1xHelper() to the machine
  // just before initializing it. The port learn status is given when the helper is made here; a
  // helper that is already held keeps what it has.
  if (!dot1xHelper()) {
    dot1xHelperIs(new KeldaL2Dot1xHelper("dot1xHelper"));
    dot1xHelper()->portLearnStatusIs(portLearnStatus());
  }
  // The MAC state machines need the MAC table shadow, which comes with the first module the helper takes;
  // without one the first module inserted later starts them.
  if (macAddrSmHelper() && macAddrSmHelper()->macTblShadow()) readyToInitL2xSmsIs(true);
  // Called whether or not the MAC machines could start, so a helper without a table shadow is also
  // told that the modules are complete.
  if (macAddrSmHelper()) macAddrSmHelper()->processModuleComplete();
  // Comes after the MAC start above. If staging were marked complete earlier, whoever follows this
  // flag could act before the recovered MAC entries have been reconciled.
  if (config) config->stagingCompleteIs(true);

  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  makeFeatureMachines(*aggr);
  // With fapType() 0 no chip has been admitted, and the rest of the method needs chipInfo() to
  // look up chip attributes. The feature machines have been made by now, but the switch-interface
  // and VLAN mapping machines are left uninitialized.
  if (fapType() == 0) {
    KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                               << "handleModulesComplete"
                               << " fapType: " << fapType());
    return;
  }
  KeldaCentral::ChipAttributes const* chip = KeldaCentral::keldaAttributes()->chip(chipInfo());
  // Two conditions hold together: the aggregate attributes must support VLAN translation and this
  // chip must have the table. The managers and the command ring are each optional and are tested
  // one by one.
  if (aggr->vlanXlateSupported() && chip->vlanXlateTable()) {
    if (vlanXlateManager()) vlanXlateManager()->subIntfHwReadyIs(true);
    if (egrVlanXlateManager()) egrVlanXlateManager()->subIntfHwReadyIs(true);
    if (cmdRingManager()) {
      cmdRingManager()->downloadVlanXlateTable();
      cmdRingManager()->downloadEgrVlanXlateTable();
    }
  }
  // VXLAN waits for the MAC start because its machines take swTunnelGroupIdManager() and
  // l2RibOutput(), which doInitL2xSms sets up. If the table shadow was missing above,
  // readyToInitL2xSms() is still false and VXLAN is not started here.
  if (aggr->vxlanSupported() && chip->vxlanSupported() && readyToInitL2xSms()) readyToInitVxlanSmsIs(true);
}

// Decides by the aggregate attributes, not by those of one chip, so it can run before a chip is
// known. The layer-3 interface table and machine come before the sub-interface machines, which
// take that table as an input.
void UnicastAgent::makeFeatureMachines(KeldaCentral::ChipAttributes const& aggr) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  Qit::Ptr<Qit::Clock const> const clock(Qit::activityManager()->clock());
  // A machine whose subsystem installed no factory is not made.
  auto none = [](char const* what) {
    KELDA_UNICAST_TRACE(1, "no " << what << ": its subsystem installed no factory");
  };
  // A machine made before any chip was admitted starts once one is (chip insertion initializes it).
  auto made = [this](Qit::Ptr<UnicastFeatureSmIf> const& sm) {
    if (fapType() != 0) sm->initializedIs(true);
  };
  // A held machine skips the whole block, so a second pass neither rebuilds nor initializes it
  // again.
  if (aggr.vfiForwarding() && !switchIntfSm()) {
    if (f.switchIntf) {
      made(switchIntfSmIs(clock, svpConfig()));
    } else {
      none("switch-interface machine");
    }
  }
  if (aggr.vlanXlateSupported()) {
    // The two conditions separate three cases: no machine but a factory makes one, no factory is
    // traced, and a held machine with its factory installed passes through silently.
    if (!vlanMappingSm() && f.vlanMapping) {
      made(vlanMappingSmIs(clock, portVlanXlateConfigDir(), egrPortVlanXlateConfigDir(),
                           portVlanXlateInverseConfigDir(), portVlanXlateStatusDir(),
                           egrPortVlanXlateStatusDir()));
    } else if (!f.vlanMapping) {
      none("VLAN mapping machine");
    }
    // Initialized right after it is made, whatever fapType() is, unlike the switch-interface and
    // VLAN mapping machines, which go through the made helper.
    if (!flowVlanXlateSm() && f.flowVlanXlate) {
      flowVlanXlateSmIs(fxL2VlanXlateConfig(), fxL2VlanXlateStatus(), egrPortVlanXlateConfigDir(),
                        egrPortVlanXlateStatusDir())
          ->initializedIs(true);
    } else if (!f.flowVlanXlate) {
      none("flow VLAN translation");
    }
  }
  // The table has to be set before the next call reads it. ozoL3IntfSmIs compares the held
  // machine's table with the one passed, so handing it a new table means that a held machine is
  // replaced and not kept.
  ozoL3IntfTableIs(new OzoL3Intf::Table("ozoL3IntfTable", true));
  // The activity configuration and the layer-3 index input are passed empty here. The closing true
  // is the value that ozoL3IntfSmIs compares with the held machine's internalVlanNeeded().
  ozoL3IntfSmIs(Qit::Ptr<Qit::ActivityConfig>(), bridgingConfig(), vlanIntfStatusDir(), Ozo::MachineInput(),
                ozoL3IntfTable(), true);
  if (aggr.subIntfSupported()) makeSubIntfMachines(clock);
  // doInitVxlanSms makes the same call again. With the same directory and trust status that second
  // call finds this machine, counts it as kept and builds nothing.
  qosTrustStatusSmIs(Qit::Ptr<Qit::Dir const>(qosTrustStatusDir()), qosTrustStatusAllLocal());
}

// ---- the VLAN translation subsystem's feature machines ----

// Each builder makes the machine through the installed factory (null while none is installed) and leaves
// it uninitialized; the flow VLAN translation's factory also gives it the agent.
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::makeSwitchIntfSm(SwitchIntfSmArgs const& args) {
  // The builder neither looks at the held machine nor stores the new one; storing is left to the
  // keep-or-make path. The machine comes back uninitialized so that makeFeatureMachines can
  // decide, by fapType(), when it starts.
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.switchIntf) return nullptr;
  Qit::Ptr<UnicastFeatureSmIf> const sm = f.switchIntf(*this, args.clock, args.svpConfig);
  if (sm) sm->initializedIs(false);
  return sm;
}
KELDA_UNICAST_KEEP_OR_MAKE(UnicastFeatureSmIf, switchIntfSm, SwitchIntfSm, SwitchIntfSmArgs, true)

Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::makeVlanMappingSm(VlanMappingSmArgs const& args) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.vlanMapping) return nullptr;
  Qit::Ptr<UnicastFeatureSmIf> const sm = f.vlanMapping(*this, args);
  if (sm) sm->initializedIs(false);
  return sm;
}
KELDA_UNICAST_KEEP_OR_MAKE(UnicastFeatureSmIf, vlanMappingSm, VlanMappingSm, VlanMappingSmArgs, true)

Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::makeFlowVlanXlateSm(FlowVlanXlateArgs const& args) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.flowVlanXlate) return nullptr;
  Qit::Ptr<UnicastFeatureSmIf> const sm = f.flowVlanXlate(*this, args);
  if (sm) sm->initializedIs(false);
  return sm;
}
KELDA_UNICAST_KEEP_OR_MAKE(UnicastFeatureSmIf, flowVlanXlateSm, FlowVlanXlateSm, FlowVlanXlateArgs, true)

Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::switchIntfSmIs(Qit::Ptr<Qit::Clock const> const& clock,
                                                          Qit::Ptr<SvpConfig> const& svpConfig) {
  // Of each such pair, the method ending in Is goes through the keep-or-make path and may return
  // the machine already held.
  return keepOrMakeSwitchIntfSm({clock, svpConfig});
}
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::newSwitchIntfSm(Qit::Ptr<Qit::Clock const> const& clock,
                                                           Qit::Ptr<SvpConfig> const& svpConfig) {
  // Goes straight to the builder: a caller gets a new machine that this method does not store on
  // the agent, or null when no factory is installed.
  return makeSwitchIntfSm({clock, svpConfig});
}

// The list macro yields both the parameter declarations and the names put into the argument
// record. The record is filled by position, so the order in the list must match the order of the
// fields in VlanMappingSmArgs.
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::vlanMappingSmIs(
    KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_MAPPING_SM_INPUTS)) {
  return keepOrMakeVlanMappingSm({KELDAL2_INPUT_NAMES(KELDAL2_VLAN_MAPPING_SM_INPUTS)});
}
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::newVlanMappingSm(
    KELDAL2_INPUT_PARAMS(KELDAL2_VLAN_MAPPING_SM_INPUTS)) {
  return makeVlanMappingSm({KELDAL2_INPUT_NAMES(KELDAL2_VLAN_MAPPING_SM_INPUTS)});
}

// Inside this method egrPortVlanXlateConfigDir and egrPortVlanXlateStatusDir are the parameters,
// which hide the agent's accessors of the same names. What is compared and built from is therefore
// what the caller passed, not what the agent holds.
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::flowVlanXlateSmIs(
    Qit::Ptr<FxL2VlanXlateConfig const> const& config, Qit::Ptr<FxL2VlanXlateStatus> const& status,
    Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir> const& egrPortVlanXlateStatusDir) {
  return keepOrMakeFlowVlanXlateSm({config, status, egrPortVlanXlateConfigDir, egrPortVlanXlateStatusDir});
}
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::newFlowVlanXlateSm(
    Qit::Ptr<FxL2VlanXlateConfig const> const& config, Qit::Ptr<FxL2VlanXlateStatus> const& status,
    Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir> const& egrPortVlanXlateStatusDir) {
  return makeFlowVlanXlateSm({config, status, egrPortVlanXlateConfigDir, egrPortVlanXlateStatusDir});
}

// All or nothing: if one of the three factories is missing, no sub-interface machine is made. The
// order follows the inputs: the port machine goes into the helper, and the helper and the tag
// status directory go into the sub-interface machine.
void UnicastAgent::makeSubIntfMachines(Qit::Ptr<Qit::Clock const> const& clock) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.subIntfPortVT || !f.subIntfOzoHelper || !f.subIntf) {
    KELDA_UNICAST_TRACE(1, "no sub-interface machines: their subsystem installed no factory");
    return;
  }
  if (!subIntfPortVTSm()) subIntfPortVTSmIs(keldaVTPortStatus());
  if (!subIntfOzoHelper()) {
    subIntfOzoHelperIs(Qit::Name("subIntfHelper"), portVlanXlateConfigDir(), egrPortVlanXlateConfigDir(),
                       portVlanXlateInverseConfigDir(), portVlanXlateStatusDir(), egrPortVlanXlateStatusDir(),
                       subIntfPortVTSm());
  }
  // Made when the agent holds none, so a directory that was set earlier is kept. It becomes the
  // agent's child before it is stored, and it must be stored before subIntfSmIs below reads it
  // through its accessor.
  if (!hwIntVlanToTagStatusDir()) {
    Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> const dir =
        new Ozo::SubIntfIntVlanToTagMapStatusDir("hwIntVlanMapStatus");
    Qit::AttrOps::setParent(dir.ptr(), this);
    hwIntVlanToTagStatusDirIs(dir);
  }
  if (!subIntfSm()) {
    // The agent's fcsd() goes in twice, under two different interface types: as the common data in
    // the first argument and as the read-only feature-agent data in the last.
    subIntfSmIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd().ptr()), subIntfStatusDir(), subIntfConfigDir(),
                localConnectorInfoTable(), pwHwStatus(), subIntfHwStatusDir(), hwIntVlanToTagStatusDir(),
                ozoL3IntfTable(), subIntfOzoHelper(), clock,
                Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(fcsd().ptr()));
  }
  // Both calls run on a repeated pass too, also for objects that were already held. The helper is
  // switched to updating the hardware status before the machine starts, so the machine's first
  // work already finds it on.
  subIntfOzoHelper()->updateHwStatusIs(true);
  subIntfSm()->initializedIs(true);
}

// The held machine takes the activity configuration whatever else it is built from; only its other five
// inputs decide whether it is kept.
Qit::Ptr<OzoL3Intf::ConfigSm> UnicastAgent::ozoL3IntfSmIs(
    Qit::Ptr<Qit::ActivityConfig> const& activity, Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<Interface::VlanIntfStatusDir const> const& vlanIntfStatusDir,
    Ozo::MachineInput const& l3IndexDir, Qit::Ptr<OzoL3Intf::Table> const& table, bool flag) {
  // The three functions passed in are the keep test, the builder and the setter. The test returns
  // false for a missing machine, which leads to a build; the setter is the agent's own, so the new
  // machine is stored like one set from outside.
  return KeepOrMake::keepOrMake(
      ozoL3IntfSm(), activity,
      [&](OzoL3Intf::ConfigSm* held, Qit::Ptr<Qit::ActivityConfig> const& a) {
        if (!held) return false;
        held->qitFwkActivityIs(a);
        // The machine exposes its inputs type-erased, so the typed pointers are wrapped in
        // MachineInput before the comparison. One difference is enough to reject it: the same
        // configuration, directory, index and flag with another table returns false, and a new
        // machine is built.
        if (held->bridgingConfig() != Ozo::MachineInput(bridgingConfig.ptr()) ||
            held->vlanIntfStatusDir() != Ozo::MachineInput(vlanIntfStatusDir.ptr()) ||
            held->l3IndexDir() != l3IndexDir || held->table() != table ||
            held->internalVlanNeeded() != flag) {
          return false;
        }
        // Keeping the machine is still counted, so a call that changes nothing remains visible to
        // whoever follows the agent's change count.
        keptCounted();
        return true;
      },
      [&] { return newOzoL3IntfSm(activity, bridgingConfig, vlanIntfStatusDir, l3IndexDir, table, flag); },
      [this](Qit::Ptr<OzoL3Intf::ConfigSm> const& made) { ozoL3IntfSmIs(made); }, true);
}

// Builds without storing and without looking at the held machine; ozoL3IntfSmIs above uses it as
// its builder.
Qit::Ptr<OzoL3Intf::ConfigSm> UnicastAgent::newOzoL3IntfSm(
    Qit::Ptr<Qit::ActivityConfig> const& activity, Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<Interface::VlanIntfStatusDir const> const& vlanIntfStatusDir,
    Ozo::MachineInput const& l3IndexDir, Qit::Ptr<OzoL3Intf::Table> const& table, bool flag) {
  return OzoL3Intf::ConfigSm::ConfigSmIs(activity, Ozo::MachineInput(bridgingConfig.ptr()),
                                         Ozo::MachineInput(vlanIntfStatusDir.ptr()), l3IndexDir, table, flag);
}

// The held machine is handed back to the caller, and the attribute is cleared through the agent's
// own setter, not by writing the field, so whatever the setter does on a change also happens on
// removal.
Qit::Ptr<OzoL3Intf::ConfigSm> UnicastAgent::ozoL3IntfSmDel() {
  return KeepOrMake::takeOut(
      ozoL3IntfSm(), [this](Qit::Ptr<OzoL3Intf::ConfigSm> const& none) { ozoL3IntfSmIs(none); }, true);
}

// ---- the sub-interface machines ----

Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::makeSubIntfPortVTSm(SubIntfPortVTSmArgs const& args) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  return f.subIntfPortVT ? f.subIntfPortVT(*this, args.status) : nullptr;
}
KELDA_UNICAST_KEEP_OR_MAKE(UnicastFeatureSmIf, subIntfPortVTSm, SubIntfPortVTSm, SubIntfPortVTSmArgs, true)

Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::subIntfPortVTSmIs(
    Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status) {
  return keepOrMakeSubIntfPortVTSm({status});
}
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::newSubIntfPortVTSm(
    Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status) {
  return makeSubIntfPortVTSm({status});
}

// Does not initialize the machine: makeSubIntfMachines does that once the helper's hardware status
// update is on. Null means that no factory is installed.
Qit::Ptr<SubIntfSmIf> UnicastAgent::makeSubIntfSm(SubIntfSmArgs const& args) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  return f.subIntf ? f.subIntf(*this, args) : nullptr;
}
KELDA_UNICAST_KEEP_OR_MAKE(SubIntfSmIf, subIntfSm, SubIntfSm, SubIntfSmArgs, true)

namespace {

// The sub-interface machine's eleven inputs in its builder's order, as the factory takes them.
SubIntfSmArgs subIntfSmArgs(KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_SM_INPUTS)) {
  // Shared by subIntfSmIs and newSubIntfSm, so both build from the same record. The record is
  // filled by position and the values must stay in the order of its fields; the first and the last
  // input are widened to the general pointer interface on the way.
  return {Qit::Ptr<Qit::PtrInterface>(commonData.ptr()),
          subIntfStatusDir,
          subIntfConfigDir,
          localConnectorInfoTable,
          pwHwStatus,
          subIntfHwStatusDir,
          hwIntVlanToTagStatusDir,
          ozoL3IntfTable,
          subIntfOzoHelper,
          clock,
          Qit::Ptr<Qit::PtrInterface const>(fcsd.ptr())};
}

}  // namespace

Qit::Ptr<SubIntfSmIf> UnicastAgent::subIntfSmIs(KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_SM_INPUTS)) {
  return keepOrMakeSubIntfSm(subIntfSmArgs(KELDAL2_INPUT_NAMES(KELDAL2_SUB_INTF_SM_INPUTS)));
}
Qit::Ptr<SubIntfSmIf> UnicastAgent::newSubIntfSm(KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_SM_INPUTS)) {
  return makeSubIntfSm(subIntfSmArgs(KELDAL2_INPUT_NAMES(KELDAL2_SUB_INTF_SM_INPUTS)));
}

// Kept when both inputs are the very objects the held machine was built with; the comparison is by
// identity, not by content.
Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> UnicastAgent::qosTrustStatusSmIs(
    Qit::Ptr<Qit::Dir const> const& statusDir, Ozo::MachineInput const& trustStatus) {
  Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> const held = qosTrustStatusSm();
  if (held && held->statusDir() == statusDir && held->trustStatus() == trustStatus) {
    keptCounted();
    return held;
  }
  // A new machine is stored before its notifications are switched on, so whatever a notification
  // triggers already finds it on the agent.
  Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> const made = newQosTrustStatusSm(statusDir, trustStatus);
  qosTrustStatusSmIs(made);
  made->hasNotificationActiveIs(true);
  return made;
}

Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> UnicastAgent::newQosTrustStatusSm(
    Qit::Ptr<Qit::Dir const> const& statusDir, Ozo::MachineInput const& trustStatus) {
  return KeldaCommon::Qos::TrustStatusSm::TrustStatusSmIs(statusDir, trustStatus);
}

Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> UnicastAgent::qosTrustStatusSmDel() {
  return KeepOrMake::takeOut(
      qosTrustStatusSm(),
      [this](Qit::Ptr<KeldaCommon::Qos::TrustStatusSm> const& none) { qosTrustStatusSmIs(none); }, true);
}

// ---- the MAC state machines ----

void UnicastAgent::readyToInitL2xSmsIs(bool ready) {
  // Works as a one-way latch: doInitL2xSms asserts that the flag is true, so the change from false
  // to true is the one it supports. A caller must make sure first that the MAC helper has its
  // table shadow, as handleModulesComplete does. Listeners are notified after the machines exist.
  if (ready == readyToInitL2xSms_) return;
  readyToInitL2xSms_ = ready;
  doInitL2xSms();
  QIT_NOTIFY_(readyToInitL2xSms, onReadyToInitL2xSms());
}

void UnicastAgent::doInitL2xSms() {
  // Comes first because newMacAddrSm below reads localDynamicHostTable() and l2RibOutput(), both
  // of which doInitL2Rib sets.
  doInitL2Rib();
  QIT_ASSERT_TEXT(readyToInitL2xSms(), "readyToInitL2xSms()");
  QIT_ASSERT_TEXT(macAddrSmHelper() && macAddrSmHelper()->macTblShadow(),
                  "macAddrSmHelper()->macTblShadow()");
  Qit::Ptr<MacTblShadow> const shadow = macAddrSmHelper()->macTblShadow();
  // Three steps in a fixed order: the MAC database is filled from the shadow, then reconciled with
  // the agent's tables, and the stale entries are swept last. All of it happens before the MAC
  // machines are built, so they start on a settled table.
  shadow->populateMacDbFromShadow();
  macAddrSmHelper()->reconcileMacTable(bridgingConfig(), mlagHostTable(), vxlanConfigDir(), macTable(),
                                       mcastMacAddrStatus(), vfiMcastMacAddrStatus());
  shadow->sweepStaleMacEntries();
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "doInitL2xSms"
                             << " intaintiating macAddrSm "
                             << "and mcastMacAddrSm");
  // Made before the MAC address machine, which takes it as an input; the VXLAN machines made later
  // use the same manager.
  swTunnelGroupIdManagerIs();
  macAddrSmIs();
  macAddrSm()->nonAgingMacStatusIs(nonAgingMacStatus());
  mcastMacAddrSmIs();
  // The modification events are started last, when both MAC machines that work on the same tables
  // are in place.
  if (macAddrSmHelper()->l2ModEventSm()) macAddrSmHelper()->l2ModEventSm()->initializedIs(true);
}

// ---- the helpers built from the agent's attributes ----

namespace {

// The create-or-keep rule without arguments: the held helper (one change counted), else the one `make`
// builds, stored and switched on.
template <class T, class Make, class Store>
Qit::Ptr<T> heldOrMade(Qit::Ptr<T> const& held, Make make, Store store, std::function<void()> const& kept) {
  // A held helper is returned as it is, without comparing inputs, so a changed agent attribute
  // does not rebuild it; it has to be taken out first.
  if (held) {
    kept();
    return held;
  }
  // If make throws, nothing has been stored and the attribute stays empty. The result is used at
  // once, so a builder passed here has to return an object and not null. Storing comes before
  // switching on notifications, as in qosTrustStatusSmIs.
  Qit::Ptr<T> const made = make();
  store(made);
  made->hasNotificationActiveIs(true);
  return made;
}

}  // namespace

// Writes two methods for an attribute by pasting names. With x = macAddrSm and X = MacAddrSm it
// defines macAddrSmIs(), which keeps the held machine or calls newMacAddrSm(), and macAddrSmDel(),
// which takes it out. The one-argument macAddrSmIs(made) inside is the plain setter, another
// overload of the same name.
#define KELDA_UNICAST_HELD_OR_MADE(T, x, X)                                                 \
  Qit::Ptr<T> UnicastAgent::x##Is() {                                                       \
    return heldOrMade(                                                                      \
        x(), [this] { return new##X(); }, [this](Qit::Ptr<T> const& made) { x##Is(made); }, \
        [this] { keptCounted(); });                                                         \
  }                                                                                         \
  Qit::Ptr<T> UnicastAgent::x##Del() {                                                      \
    return KeepOrMake::takeOut(                                                             \
        x(), [this](Qit::Ptr<T> const& none) { x##Is(none); }, true);                       \
  }

KELDA_UNICAST_HELD_OR_MADE(L2WupShutdownSm, l2WupShutdownSm, L2WupShutdownSm)
KELDA_UNICAST_HELD_OR_MADE(Ozo::VlanPhyIntfSm, vlanPhyIntfSm, VlanPhyIntfSm)
KELDA_UNICAST_HELD_OR_MADE(Ozo::SwTunnelGroupIdManager, swTunnelGroupIdManager, SwTunnelGroupIdManager)
KELDA_UNICAST_HELD_OR_MADE(Ozo::MacAddrSm, macAddrSm, MacAddrSm)
KELDA_UNICAST_HELD_OR_MADE(McastMacAddrSm, mcastMacAddrSm, McastMacAddrSm)
KELDA_UNICAST_HELD_OR_MADE(Ozo::VXLAN::VxlanMacAddrSm, ozoVxlanMacAddrSm, OzoVxlanMacAddrSm)
KELDA_UNICAST_HELD_OR_MADE(Ozo::VXLAN::VxlanControllerMacAddrSm, ozoVxlanControllerMacAddrSm,
                           OzoVxlanControllerMacAddrSm)
KELDA_UNICAST_HELD_OR_MADE(Ozo::VXLAN::VxlanBumStatusSm, ozoVxlanBumStatusSm, OzoVxlanBumStatusSm)
KELDA_UNICAST_HELD_OR_MADE(Ozo::VXLAN::VniSm, ozoVniSm, OzoVniSm)
#undef KELDA_UNICAST_HELD_OR_MADE

Qit::Ptr<KeldaL2EventQueueSm> UnicastAgent::eventQueueSmIs() {
  // The same rule as the macro above, written out because the matching removal does more than the
  // macro's. A held machine returns before the builder is called, so the builder's first
  // name-in-use test matters to direct callers of newEventQueueSm.
  return heldOrMade(
      eventQueueSm(), [this] { return newEventQueueSm(); },
      [this](Qit::Ptr<KeldaL2EventQueueSm> const& made) { eventQueueSmIs(made); }, [this] { keptCounted(); });
}

// The chips' L2 modification FIFO is one descriptor, which one machine watches: a second machine over the
// same intake would watch it twice, so none is built while one is held, nor while another machine (one
// built by name and kept by its caller) still watches it.
Qit::Ptr<KeldaL2EventQueueSm> UnicastAgent::newEventQueueSm() {
  // Both tests come before anything is built, so a refusal leaves no half-made machine behind. The
  // second needs the MAC helper, because the FIFO intake belongs to it; without a helper no intake
  // is handed over further down either.
  if (eventQueueSm()) Qit::throwNameInUseException("eventQueueSm");
  if (macAddrSmHelper() && KeldaL2EventQueueSm::fifoWatched(macAddrSmHelper()->l2ModFifoIntake().ptr()))
    Qit::throwNameInUseException("eventQueueSm: another machine watches the FIFO descriptor");
  Qit::Ptr<KeldaL2EventQueueSm> const sm =
      KeldaL2EventQueueSmIs(Qit::Ptr<Qit::PtrInterface const>(fcsd().ptr()), eventQueue(),
                            Qit::Ptr<Qit::PtrInterface const>(portStatusDir().ptr()));
  // The MAC helper's FIFO intake feeds it from the chips' FIFO once it is initialized.
  if (macAddrSmHelper()) sm->macAddrSmHelperIs(macAddrSmHelper()->l2ModFifoIntake().ptr());
  sm->macTableIs(macTable());
  // Initialized last, with the intake and the MAC table already in place. Notifications are not
  // switched on here; heldOrMade does that when the machine is made through eventQueueSmIs.
  sm->initializedIs(true);
  return sm;
}

// The removed machine also gives up the FIFO's descriptor, so that a new one can watch it while the removed
// one is still held elsewhere.
Qit::Ptr<KeldaL2EventQueueSm> UnicastAgent::eventQueueSmDel() {
  // The attribute is cleared first, and held then keeps the machine alive while its descriptors
  // are given up. With nothing held the result is null and nothing else happens.
  Qit::Ptr<KeldaL2EventQueueSm> const held = KeepOrMake::takeOut(
      eventQueueSm(), [this](Qit::Ptr<KeldaL2EventQueueSm> const& none) { eventQueueSmIs(none); }, true);
  if (held) {
    // The callback machine gives up its descriptor before the reference to it is dropped: it may
    // be held elsewhere too, and dropping the reference alone would then leave it watching.
    if (held->callbackSm()) held->callbackSm()->fileDescDel();
    held->callbackSmIs(nullptr);
    held->fileDescDel();
  }
  return held;
}

Qit::Ptr<L2WupShutdownSm> UnicastAgent::newL2WupShutdownSm() {
  return L2WupShutdownSm::L2WupShutdownSmIs(shutdownStagesHelper(), wupDebugConfig(), fcsd());
}

Qit::Ptr<Ozo::VlanPhyIntfSm> UnicastAgent::newVlanPhyIntfSm() {
  return Ozo::VlanPhyIntfSm::VlanPhyIntfSmIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd().ptr()), vlanHelper(),
                                             bridgingConfig(),
                                             Qit::Ptr<Qit::PtrInterface>(vlanPhyIntfStatusDir().ptr()));
}

Qit::Ptr<Ozo::SwTunnelGroupIdManager> UnicastAgent::newSwTunnelGroupIdManager() {
  return Ozo::SwTunnelGroupIdManager::SwTunnelGroupIdManagerIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd().ptr()));
}

Qit::Ptr<McastMacAddrSm> UnicastAgent::newMcastMacAddrSm() {
  // Initialized by its own construction.
  return McastMacAddrSm::McastMacAddrSmIs(macAddrSmHelper(), mcastMacAddrStatus(), vfiMcastMacAddrStatus());
}

Qit::Ptr<Ozo::MacAddrSm> UnicastAgent::newMacAddrSm() {
  using In = Ozo::MacAddrSm;
  // The inputs are addressed by name and not by position, so the order of these assignments does
  // not matter. What matters is when the method runs, since each attribute is read once, here.
  In::Inputs inputs;
  inputs[In::fcsd] = fcsd();
  // The unicast agent hands the machine no multicast data.
  inputs[In::multicastData] = nullptr;
  inputs[In::macTable] = macTable();
  inputs[In::routerMacTable] = routerMacTable();
  inputs[In::bridgingStatus] = bridgingStatus();
  inputs[In::flushRequestDir] = flushRequestDir();
  inputs[In::bridgingConfig] = bridgingConfig();
  inputs[In::ethPhyIntfConfigDir] = ethPhyIntfConfigDir();
  inputs[In::ethPhyIntfStatusDir] = ethPhyIntfStatusDir();
  inputs[In::vlanHelper] = vlanHelper();
  inputs[In::mlagHostTable] = mlagHostTable();
  inputs[In::mlagStatus] = mlagStatus();
  inputs[In::macAddrSmHelper] = macAddrSmHelper();
  inputs[In::fsfStatus] = fsfStatus();
  inputs[In::vxlanConfigDir] = vxlanConfigDir();
  inputs[In::remoteMacInfoDir] = remoteMacInfoDir();
  inputs[In::evpnMacTable] = evpnMacTable();
  inputs[In::dot1xHostTable] = dot1xHostTable();
  inputs[In::dot1xStatus] = dot1xStatus();
  // This table, the layer-2 RIB output and the tunnel group manager are set earlier in
  // doInitL2xSms. If newMacAddrSm ran before those steps, the machine would be built with whatever
  // the attributes held then, possibly null.
  inputs[In::localDynamicHostTable] = localDynamicHostTable();
  inputs[In::l2RibOutput] = l2RibOutput();
  inputs[In::swTunnelGroupIdManager] = swTunnelGroupIdManager();
  Qit::Ptr<Ozo::MacAddrSm> const sm = Ozo::MacAddrSm::MacAddrSmIs(inputs);
  // The helper is not among the constructor inputs and must be set before initializedIs(true), so
  // that the machine has it from its first work on.
  sm->dot1xHelperIs(dot1xHelper());
  sm->initializedIs(true);
  return sm;
}

// Sets up both directions of the layer-2 RIB exchange: a host table this agent fills, a source
// entry that tells where that table lies, and the output table it reads. Both tables go through
// one mount, and each entity is fetched after its own path has been mounted.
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
    // The entry is created by type name and then looked up again to get a typed pointer. If what
    // lies under that name is of another type, the cast gives null and the else branch below
    // traces that the source is not registered.
    l2RibInputDir()->entityIs("localDynamic", "L2Rib::SourceDirEntry");
    localDynamicSdeIs(Qit::Ptr<L2Rib::SourceDirEntry>(
        dynamic_cast<L2Rib::SourceDirEntry*>(l2RibInputDir()->entityRef("localDynamic").ptr())));
  }
  // Tests the attribute and not the directory: without an input directory, an entry that was set
  // on the agent earlier is still filled in.
  if (auto const& sde = localDynamicSde()) {
    // Path and length must describe the table mounted above, which is why the same two constants
    // are used. The initialized flag is set last, so a reader that waits for it sees path, length
    // and source number complete.
    sde->hostTableQuillPathIs(kHostInputPath);
    sde->hostTableLenIs(kHostInputSize);
    sde->sourceIs(kLocalDynamicSource);
    sde->initializedIs(true);
  } else {
    KELDA_UNICAST_TRACE(1, "doInitL2Rib"
                               << " no layer-2 RIB source entry \"localDynamic\": source not registered");
  }

  // The output is fetched as a const entity: this agent reads it and does not write it. Its
  // collection is sized separately from the input's, 16384 against 65536 entries.
  QitQuill::MountInfo output(3, false, false);
  output.collectionInfoIs(QitQuill::CollectionInfo("host", kHostOutputSize));
  mount.doMount(kHostOutputPath, "L2Rib::HostOutput", output);
  l2RibOutputIs(mount.getEntity<L2Rib::HostOutput const>(kHostOutputPath));
}

// ---- the VXLAN machines ----

void UnicastAgent::readyToInitVxlanSmsIs(bool ready) {
  // A one-way latch like readyToInitL2xSmsIs: doInitVxlanSms asserts that the flag is true. A
  // repeated true returns at once, so the table downloads are not sent a second time through this
  // path.
  if (ready == readyToInitVxlanSms_) return;
  readyToInitVxlanSms_ = ready;
  doInitVxlanSms();
  QIT_NOTIFY_(readyToInitVxlanSms, onReadyToInitVxlanSms());
}

// The order is helpers, machines, table downloads, VTEP group. The machines take helperVtep() and
// helperVni() as inputs, so makeVxlanHelpers must have run before makeVxlanMachines.
void UnicastAgent::doInitVxlanSms() {
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "doInitVxlanSms");
  QIT_ASSERT_TEXT(readyToInitVxlanSms(), "readyToInitVxlanSms()");
  qosTrustStatusSmIs(Qit::Ptr<Qit::Dir const>(qosTrustStatusDir()), qosTrustStatusAllLocal());
  makeVxlanHelpers();
  KeldaCentral::ChipAttributes const* aggr = KeldaCentral::keldaAttributes()->aggrChip();
  bool const vfiForwarding = aggr->vfiForwarding();
  makeVxlanMachines(vfiForwarding);
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "doInitVxlanSms"
                             << " bulk download all modules");
  // Without the system status or the command ring the downloads are skipped as a whole; the
  // machines made above stay started.
  if (sysStatus() && cmdRingManager()) {
    for (auto it = sysStatus()->modInfoIteratorConst(); it; ++it) {
      std::uint32_t const module = it.key().value();
      // Only a switch module the command ring took and whose coprocessor is attached can take the tables.
      if (it.key().isNull() || it.value().isFabric() ||
          !cmdRingManager()->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(module)) ||
          !cmdRingManager()->attachedModule(module)) {
        // A module that fails one of the tests is traced and passed over, and the loop goes on
        // with the next. One unattached module therefore does not keep the others from getting
        // their tables.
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
  // The VTEP group machine starts once the tables are on their way.
  if (ozoVxlanCentralSm()->vtepGroupSupported()) ozoVtepGroupSm()->initializedIs(true);
}

// Builds from the bottom up: the VTEP and VNI helpers, the native VLAN list, the machines that use
// them, and last the L2 control machine, which points at two of those. It can run with some
// objects already held; those are kept and, where needed, given the current L2 state again.
void UnicastAgent::makeVxlanHelpers() {
  UnicastMachineFactories const& f = unicastMachineFactories();
  // Each helper or machine is made when its subsystem installed its factory; a missing one is traced and its
  // attribute stays null (a machine built on a missing one is not made either).
  auto none = [](char const* what) {
    KELDA_UNICAST_TRACE(1, "UnicastAgent::"
                               << "doInitVxlanSms"
                               << " no " << what << ": its subsystem installed no factory");
  };
  // Kept apart from none so that the trace tells the two cases apart: here the factory is
  // installed but returned nothing.
  auto unmade = [](char const* what) {
    KELDA_UNICAST_TRACE(1, "UnicastAgent::"
                               << "doInitVxlanSms"
                               << " no " << what << ": an input it needs is missing");
  };
  if (f.helperVtep) {
    if (!helperVtep()) helperVtepIs("vtepHelper", svpConfig(), svpStatus(), fcsd());
    // Set on a held helper as well as on a new one, so both end up with the agent's current L2
    // state.
    helperVtep()->vxlanL2StateIs(vxlanL2State());
  } else {
    none("VTEP helper");
  }
  if (f.helperVni) {
    // The factory's result is stored directly, without a keep-or-make step. It may be null, which
    // the test of helperVni() before the VNI bridging helper takes into account.
    if (!helperVni()) helperVniIs(f.helperVni(*this, "vniHelper"));
  } else {
    none("VNI helper");
  }
  if (f.nativeVlanList) {
    if (!nativeVlanList()) nativeVlanListIs();
  } else {
    none("native VLAN list");
  }
  if (f.vxlanSwitchIntf) {
    // It follows the switchport configurations from now on (a new one is initialized by its builder).
    if (!vxlanSwitchIntfSm()) {
      // Without a native VLAN list there is nothing to build this machine from, so it is not
      // attempted.
      if (nativeVlanList()) vxlanSwitchIntfSmIs(nativeVlanList());
    } else {
      vxlanSwitchIntfSm()->initializedIs(true);
    }
  } else {
    none("VXLAN switch-interface machine");
  }
  // The aggregate's flag is handed to the VNI bridging helper as a number, 1 or 0, and becomes
  // part of the inputs it is kept by.
  bool const vfiForwarding = KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding();
  if (f.vxlanHelperVni && helperVni()) {
    if (!vxlanHelperVniSm()) {
      vxlanHelperVniSmIs(helperVni()->config(), helperVni()->status(), vlanRoutingStatus(),
                         vfiForwarding ? 1u : 0u, bridgingConfig(), nativeVlanList());
    }
  } else {
    none("VNI bridging helper");
  }
  KELDA_UNICAST_TRACE(5, "UnicastAgent::"
                             << "doInitVxlanSms"
                             << " trunkMapTblMgr() = " << Qit::referenceToStrep(trunkMapTblMgr()));
  if (f.vxlanVtiStatus) {
    if (!vxlanVtiStatusSm()) {
      // Swallows exactly one failure. The texts are compared by content, so a RangeException
      // reading "null ValidPtr" leaves the attribute null and the start goes on; one with another
      // text, or an exception of another type, is passed on to the caller.
      try {
        vxlanVtiStatusSmIs("vxlanVtiStatusSm", svpConfig(), svpStatus());
      } catch (Qit::RangeException const& e) {
        // The factory made none (an input it needs is missing): the accessor's "null ValidPtr".
        if (std::string_view(e.what()) != kNullValidPtr) throw;
      }
    }
    if (vxlanVtiStatusSm()) {
      vxlanVtiStatusSm()->vxlanL2StateIs(vxlanL2State());
      vxlanVtiStatusSm()->initializedIs(true);
    } else {
      unmade("VTI status machine");
    }
  } else {
    none("VTI status machine");
  }
  // Both machines must exist, because the L2 control machine is built from plain pointers to them.
  // They are taken from the agent's own attributes, which is what vxlanL2SmArgsHeld demands.
  if (f.vxlanL2 && vxlanVtiStatusSm() && vxlanHelperVniSm()) {
    // A new machine is given the L2 state by its builder, a held one again here.
    if (!vxlanL2Sm()) {
      // The same filter as for the VTI status machine. A range error with another text, such as
      // the ones vxlanL2SmArgsHeld throws for a machine the agent does not hold, still reaches the
      // caller.
      try {
        vxlanL2SmIs(vxlanVtiStatusSm().ptr(), vxlanHelperVniSm().ptr());
      } catch (Qit::RangeException const& e) {
        // The factory made none (an input it needs is missing): the accessor's "null ValidPtr".
        if (std::string_view(e.what()) != kNullValidPtr) throw;
      }
      if (!vxlanL2Sm()) unmade("VXLAN L2 control machine");
    } else {
      vxlanL2Sm()->vxlanL2StateIs(vxlanL2State());
    }
  } else {
    none("VXLAN L2 control machine");
  }
}

// ---- the VXLAN start-up's helpers ----

Qit::Ptr<NativeVlanTrunkPortList> UnicastAgent::nativeVlanListIs() {
  // Written out and not routed through heldOrMade, because the factory may return null and
  // heldOrMade would use the result at once. Here null becomes an exception before anything is
  // stored, and no notifications are switched on.
  if (Qit::Ptr<NativeVlanTrunkPortList> const held = nativeVlanList()) {
    keptCounted();
    return held;
  }
  Qit::Ptr<NativeVlanTrunkPortList> const made = newNativeVlanList();
  if (!made) Qit::throwNullValidPtr();
  nativeVlanListIs(made);
  return made;
}
Qit::Ptr<NativeVlanTrunkPortList> UnicastAgent::newNativeVlanList() {
  UnicastMachineFactories const& f = unicastMachineFactories();
  return f.nativeVlanList ? f.nativeVlanList(*this) : nullptr;
}
Qit::Ptr<NativeVlanTrunkPortList> UnicastAgent::nativeVlanListDel() {
  return KeepOrMake::takeOut(
      nativeVlanList(), [this](Qit::Ptr<NativeVlanTrunkPortList> const& none) { nativeVlanListIs(none); },
      false);
}

// Made through the installed factory (null while none is installed, or without a list), then initialized.
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::makeVxlanSwitchIntfSm(VxlanSwitchIntfSmArgs const& args) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.vxlanSwitchIntf) return nullptr;
  Qit::Ptr<UnicastFeatureSmIf> const sm = f.vxlanSwitchIntf(*this, args.nativeVlanList);
  if (sm) sm->initializedIs(true);
  return sm;
}
KELDA_UNICAST_KEEP_OR_MAKE(UnicastFeatureSmIf, vxlanSwitchIntfSm, VxlanSwitchIntfSm, VxlanSwitchIntfSmArgs,
                           true)

Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::vxlanSwitchIntfSmIs(
    Qit::Ptr<NativeVlanTrunkPortList> const& nativeVlanList) {
  return keepOrMakeVxlanSwitchIntfSm({nativeVlanList});
}
Qit::Ptr<UnicastFeatureSmIf> UnicastAgent::newVxlanSwitchIntfSm(
    Qit::Ptr<NativeVlanTrunkPortList> const& nativeVlanList) {
  return makeVxlanSwitchIntfSm({nativeVlanList});
}

Qit::Ptr<OzoHelper::OzoHelperVniSm> UnicastAgent::makeVxlanHelperVniSm(VxlanHelperVniSmArgs const& args) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  return f.vxlanHelperVni ? f.vxlanHelperVni(*this, args) : nullptr;
}
KELDA_UNICAST_KEEP_OR_MAKE(OzoHelper::OzoHelperVniSm, vxlanHelperVniSm, VxlanHelperVniSm,
                           VxlanHelperVniSmArgs, true)

void UnicastAgent::refuseWhileVxlanL2SmPointsAt(void const* p, char const* name) const {
  // Protects a machine that is about to be replaced or removed. A null pointer or a missing L2
  // machine means there is nothing to protect.
  if (!p || !vxlanL2Sm()) return;
  // The remembered arguments count only if they belong to the L2 machine held now. If they do and
  // neither pointer is p, the change is allowed. If the held machine was set some other way, its
  // pointers are not known here, and the change is refused to be on the safe side.
  if (vxlanL2SmMadeFrom_.made == vxlanL2Sm().ptr()) {
    VxlanL2SmArgs const& a = vxlanL2SmMadeFrom_.args;
    if (static_cast<void const*>(a.vxlanVtiStatusSm) != p &&
        static_cast<void const*>(a.vxlanHelperVniSm) != p)
      return;
  }
  Qit::throwNameInUseException(std::string(name) + ": in use by vxlanL2Sm");
}

// The check is given the old machine, since that is the one the L2 machine may still point at. To
// replace or remove a VTI status machine in use, vxlanL2Sm has to be taken out first. Setting the
// same machine again skips the check and counts no change; an empty attribute can be filled
// freely.
void UnicastAgent::vxlanVtiStatusSmIs(Qit::Ptr<VxlanVtiStatusSmIf> const& sm) {
  if (sm == vxlanVtiStatusSm_) return;
  refuseWhileVxlanL2SmPointsAt(vxlanVtiStatusSm_.ptr(), "vxlanVtiStatusSm");
  vxlanVtiStatusSm_ = sm;
  qitChanged();
}

// Follows the same rule as the VTI status setter: a refusal throws before the field is touched, so
// the old helper stays in place.
void UnicastAgent::vxlanHelperVniSmIs(Qit::Ptr<OzoHelper::OzoHelperVniSm> const& sm) {
  if (sm == vxlanHelperVniSm_) return;
  refuseWhileVxlanL2SmPointsAt(vxlanHelperVniSm_.ptr(), "vxlanHelperVniSm");
  vxlanHelperVniSm_ = sm;
  qitChanged();
}

Qit::Ptr<OzoHelper::OzoHelperVniSm> UnicastAgent::vxlanHelperVniSmIs(
    Qit::Ptr<OzoHelper::OzoHelperVniConfig const> const& config,
    Qit::Ptr<OzoHelper::OzoHelperVniStatus> const& status,
    Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus, Qit::U32 vfiForwarding,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<NativeVlanTrunkPortList const> const& nativeVlanList) {
  // The bridging configuration is widened to the general interface in the same way as in
  // newVxlanHelperVniSm. The record is built first because both the early refusal and the keep
  // decision compare against it.
  VxlanHelperVniSmArgs const args{config,
                                  status,
                                  vlanRoutingStatus,
                                  vfiForwarding,
                                  Qit::Ptr<Qit::PtrInterface const>(bridgingConfig.ptr()),
                                  nativeVlanList};
  // One that would replace a helper the L2 machine points at is refused before it is made.
  if (!vxlanHelperVniSmMadeFrom_.keeps(vxlanHelperVniSm().ptr(), args))
    refuseWhileVxlanL2SmPointsAt(vxlanHelperVniSm().ptr(), "vxlanHelperVniSm");
  // The plain setter would refuse a replacement as well, but only after the new helper had been
  // built; the test above avoids building one that could not be stored.
  return keepOrMakeVxlanHelperVniSm(args);
}
Qit::Ptr<OzoHelper::OzoHelperVniSm> UnicastAgent::newVxlanHelperVniSm(
    Qit::Ptr<OzoHelper::OzoHelperVniConfig const> const& config,
    Qit::Ptr<OzoHelper::OzoHelperVniStatus> const& status,
    Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus, Qit::U32 vfiForwarding,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<NativeVlanTrunkPortList const> const& nativeVlanList) {
  return makeVxlanHelperVniSm({config, status, vlanRoutingStatus, vfiForwarding,
                               Qit::Ptr<Qit::PtrInterface const>(bridgingConfig.ptr()), nativeVlanList});
}

Qit::Ptr<VxlanHelperVtep> UnicastAgent::helperVtepIs(KELDAL2_INPUT_PARAMS(KELDAL2_HELPER_VTEP_INPUTS)) {
  HelperVtepArgs const args{KELDAL2_INPUT_NAMES(KELDAL2_HELPER_VTEP_INPUTS)};
  // Keeps the held helper when it was made from the same inputs. Otherwise the old one loses its
  // parent first, so the agent does not have two such children while the new one is attached.
  return keepOrMakeRemembered(
      helperVtep(), helperVtepMadeFrom_, args,
      [&] {
        // A replaced child is detached before its successor is built.
        if (Qit::Ptr<VxlanHelperVtep> const held = helperVtep()) Qit::AttrOps::setParent(held.ptr(), nullptr);
        return newHelperVtep(KELDAL2_INPUT_NAMES(KELDAL2_HELPER_VTEP_INPUTS));
      },
      [this](Qit::Ptr<VxlanHelperVtep> const& made) { helperVtepIs(made); }, false);
}
// Made through the installed factory (null while none is installed), the agent's child.
Qit::Ptr<VxlanHelperVtep> UnicastAgent::newHelperVtep(KELDAL2_INPUT_PARAMS(KELDAL2_HELPER_VTEP_INPUTS)) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.helperVtep) return nullptr;
  // The parent is set here and not in helperVtepIs, so a helper obtained by calling newHelperVtep
  // directly is also the agent's child, although the attribute still holds the earlier one.
  Qit::Ptr<VxlanHelperVtep> const made =
      f.helperVtep(*this, {KELDAL2_INPUT_NAMES(KELDAL2_HELPER_VTEP_INPUTS)});
  if (made) Qit::AttrOps::setParent(made.ptr(), this);
  return made;
}

Qit::Ptr<VxlanVtiStatusSmIf> UnicastAgent::vxlanVtiStatusSmIs(
    KELDAL2_INPUT_PARAMS(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS)) {
  VxlanVtiStatusSmArgs const args{KELDAL2_INPUT_NAMES(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS)};
  // One that would replace a machine the L2 machine points at is refused before it is made.
  if (!vxlanVtiStatusSmMadeFrom_.keeps(vxlanVtiStatusSm().ptr(), args))
    refuseWhileVxlanL2SmPointsAt(vxlanVtiStatusSm().ptr(), "vxlanVtiStatusSm");
  // The setter passed in is the checking one above, so the refusal rule also holds at the moment
  // of storing. The remembered record lets a later call with the same name and inputs keep this
  // machine.
  return keepOrMakeRemembered(
      vxlanVtiStatusSm(), vxlanVtiStatusSmMadeFrom_, args,
      [&] { return newVxlanVtiStatusSm(KELDAL2_INPUT_NAMES(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS)); },
      [this](Qit::Ptr<VxlanVtiStatusSmIf> const& made) { vxlanVtiStatusSmIs(made); }, true);
}
// Made through the installed factory (null while none is installed, or when it makes none).
Qit::Ptr<VxlanVtiStatusSmIf> UnicastAgent::newVxlanVtiStatusSm(
    KELDAL2_INPUT_PARAMS(KELDAL2_VXLAN_VTI_STATUS_SM_INPUTS)) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  // A null result is what makeVxlanHelpers expects to surface as the "null ValidPtr" range error
  // when the machine is requested through vxlanVtiStatusSmIs.
  return f.vxlanVtiStatus ? f.vxlanVtiStatus(*this, Qit::Name(name), svpConfig, svpStatus) : nullptr;
}

// The VTEP and VNI helpers are the agent's children: taken out, they no longer name it as their parent.
Qit::Ptr<VxlanHelperVtep> UnicastAgent::helperVtepDel() {
  // The record is forgotten so that a later helperVtepIs does not measure its inputs against a
  // helper that is gone. The local pointer keeps the helper alive between clearing the attribute
  // and detaching it from its parent.
  helperVtepMadeFrom_ = {};
  Qit::Ptr<VxlanHelperVtep> const held = helperVtep();
  helperVtepIs(nullptr);
  if (held) Qit::AttrOps::setParent(held.ptr(), nullptr);
  return held;
}
// Works like helperVtepDel but has no record to forget, since the VNI helper is stored straight
// from its factory.
Qit::Ptr<OzoHelper::OzoHelperVni> UnicastAgent::helperVniDel() {
  Qit::Ptr<OzoHelper::OzoHelperVni> const held = helperVni();
  helperVniIs(nullptr);
  if (held) Qit::AttrOps::setParent(held.ptr(), nullptr);
  return held;
}
// What it was made from is forgotten once it is taken out (a refused removal leaves both).
Qit::Ptr<VxlanVtiStatusSmIf> UnicastAgent::vxlanVtiStatusSmDel() {
  // The setter throws while the L2 machine points at this one, and the record below is then not
  // reached. So the order of removal is vxlanL2Sm first, then this machine.
  Qit::Ptr<VxlanVtiStatusSmIf> const held = KeepOrMake::takeOut(
      vxlanVtiStatusSm(), [this](Qit::Ptr<VxlanVtiStatusSmIf> const& none) { vxlanVtiStatusSmIs(none); },
      true);
  vxlanVtiStatusSmMadeFrom_ = {};
  return held;
}

// Made through the installed factory (null while none is installed, or when it makes none), then given the
// VXLAN L2 state. It holds the two it points at, so that a machine kept past the agent's hold (made by name,
// or taken out and kept) never outlives them.
Qit::Ptr<VxlanL2SmIf> UnicastAgent::makeVxlanL2Sm(VxlanL2SmArgs const& args) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.vxlanL2) return nullptr;
  // The factory gets plain pointers, which do not keep their targets alive by themselves; the call
  // to pointeesHeldIs further down adds owning references. A null result is returned before that.
  Qit::Ptr<VxlanL2SmIf> const sm = f.vxlanL2(*this, args.vxlanVtiStatusSm, args.vxlanHelperVniSm);
  if (!sm) return sm;
  sm->pointeesHeldIs(Qit::Ptr<Qit::PtrInterface const>(args.vxlanVtiStatusSm),
                     Qit::Ptr<Qit::PtrInterface const>(args.vxlanHelperVniSm));
  sm->vxlanL2StateIs(vxlanL2State());
  return sm;
}
KELDA_UNICAST_KEEP_OR_MAKE(VxlanL2SmIf, vxlanL2Sm, VxlanL2Sm, VxlanL2SmArgs, true)

void UnicastAgent::vxlanL2SmArgsHeld(VxlanL2SmArgs const& args) const {
  // A null pointer passes; one that is set must be the agent's own machine. The refusal in the
  // setters guards just what the agent holds, so a VTI status machine made with
  // newVxlanVtiStatusSm and never stored would lie outside that guard and is rejected here.
  if (args.vxlanVtiStatusSm && args.vxlanVtiStatusSm != vxlanVtiStatusSm().ptr())
    Qit::throwRangeException("vxlanVtiStatusSm: not the agent's VTI status machine");
  if (args.vxlanHelperVniSm && args.vxlanHelperVniSm != vxlanHelperVniSm().ptr())
    Qit::throwRangeException("vxlanHelperVniSm: not the agent's VNI bridging helper");
}

Qit::Ptr<VxlanL2SmIf> UnicastAgent::vxlanL2SmIs(VxlanVtiStatusSmIf* vxlanVtiStatusSm,
                                                OzoHelper::OzoHelperVniSm* vxlanHelperVniSm) {
  return keepOrMakeVxlanL2Sm({vxlanVtiStatusSm, vxlanHelperVniSm});
}
Qit::Ptr<VxlanL2SmIf> UnicastAgent::newVxlanL2Sm(VxlanVtiStatusSmIf* vxlanVtiStatusSm,
                                                 OzoHelper::OzoHelperVniSm* vxlanHelperVniSm) {
  return makeVxlanL2Sm({vxlanVtiStatusSm, vxlanHelperVniSm});
}

namespace {

// The tunnel records of one tunnel type, or none.
Qit::Ptr<Ozo::OzoTunnelConfig> tunnelConfig(Qit::Ptr<Ozo::OzoTunnelConfigDir> const& dir, Qit::U32 type) {
  // A missing directory gives null, which is passed on as an input. For example, makeVxlanMachines
  // asks with type 1 for the VTEP machine's records and with type 8 for the VTEP group machine's.
  return dir ? dir->tunnelConfig(type) : nullptr;
}
Qit::Ptr<Ozo::OzoTunnelStatus const> tunnelStatus(Qit::Ptr<Ozo::OzoTunnelStatusDir const> const& dir,
                                                  Qit::U32 type) {
  return dir ? Qit::Ptr<Ozo::OzoTunnelStatus const>(dir->tunnelStatus(type)) : nullptr;
}

// The tunnel types of the VTEP machine and of the VTEP group machine.
constexpr Qit::U32 kVtepTunnelType = 1;
constexpr Qit::U32 kVtepGroupTunnelType = 8;

// The flood status the VXLAN hardware status holds, shared by the flood and central machines.
Ozo::MachineInput bumStatusOf(Qit::Ptr<Vxlan::VxlanHwStatusDir> const& hwStatus) {
  // Without a hardware status directory the input is empty. Because both machines get their flood
  // status through this function, they work on the same object and not on two copies.
  return hwStatus ? Ozo::MachineInput(hwStatus->bumStatus()) : Ozo::MachineInput();
}

}  // namespace

// Makes the machines first and initializes four of them afterwards, so none of those four starts
// while another is still missing. The tests for held machines leave existing ones in place.
void UnicastAgent::makeVxlanMachines(bool vfiForwarding) {
  if (!ozoVxlanMacAddrSm()) ozoVxlanMacAddrSmIs();
  if (!ozoVxlanBumStatusSm()) ozoVxlanBumStatusSmIs();
  if (!ozoVxlanControllerMacAddrSm()) ozoVxlanControllerMacAddrSmIs();
  if (!ozoVxlanCentralSm()) ozoVxlanCentralSmIs(vxlanStatusDir());
  if (!ozoVniSm()) ozoVniSmIs();
  if (!ozoVtepSm()) {
    ozoVtepSmIs(tunnelConfig(tunnelConfigDir(), kVtepTunnelType),
                tunnelStatus(tunnelStatusDir(), kVtepTunnelType));
  }
  // The VTEP group is used when the chips do not forward by VFI. The flag is set before the
  // central machine is initialized, and doInitVxlanSms reads it later to decide whether to start
  // the group machine, so flag and machine have to be set together.
  if (!vfiForwarding) {
    ozoVxlanCentralSm()->vtepGroupSupportedIs(true);
    if (!ozoVtepGroupSm()) {
      ozoVtepGroupSmIs(tunnelConfig(tunnelConfigDir(), kVtepGroupTunnelType),
                       tunnelStatus(tunnelStatusDir(), kVtepGroupTunnelType));
    }
  }
  // The group machine is missing from this list on purpose of order: doInitVxlanSms starts it
  // after the table downloads. The controller MAC machine was already initialized by its own
  // builder.
  ozoVxlanCentralSm()->initializedIs(true);
  ozoVniSm()->initializedIs(true);
  ozoVxlanMacAddrSm()->initializedIs(true);
  ozoVtepSm()->initializedIs(true);
}

// ---- the forwarding library's VXLAN machines ----

Qit::Ptr<Ozo::VXLAN::VxlanMacAddrSm> UnicastAgent::newOzoVxlanMacAddrSm() {
  // The inputs are given by position, unlike in newMacAddrSm, so their order must match what the
  // machine takes. The last two, the layer-2 RIB output and the tunnel group manager, exist once
  // doInitL2xSms has run.
  return Ozo::VXLAN::VxlanMacAddrSm::VxlanMacAddrSmIs(
      {fcsd(), vxlanInfo(), vtiStatusDir(), vtepConfigDir(), vtepStatusDir(), vxlanConfigDir(),
       vxlanStatusDir(), vxlanHwStatusDir(), remoteMacInfoDir(), mlagHostTable(), mlagStatus(),
       vtepGroupConfigDir(), vtepGroupStatusDir(), l2RibOutput(), swTunnelGroupIdManager()});
}

Qit::Ptr<Ozo::VXLAN::VxlanControllerMacAddrSm> UnicastAgent::newOzoVxlanControllerMacAddrSm() {
  Qit::Ptr<Ozo::VXLAN::VxlanControllerMacAddrSm> const sm =
      Ozo::VXLAN::VxlanControllerMacAddrSm::VxlanControllerMacAddrSmIs(
          {fcsd(), vxlanInfo(), vtiStatusDir(), controllerStatusBaseDir(), orraStateBaseDir(),
           orraStateClientView(), vxlanHwStatusDir(), remoteMacInfoDir(), mlagStatus(), mlagVxlanStatus()});
  // Started by its builder, before heldOrMade stores it, so it is running even when it is made by
  // a direct call and not kept on the agent.
  sm->initializedIs(true);
  return sm;
}

Qit::Ptr<Ozo::VXLAN::VxlanBumStatusSm> UnicastAgent::newOzoVxlanBumStatusSm() {
  return Ozo::VXLAN::VxlanBumStatusSm::VxlanBumStatusSmIs({fcsd(), vxlanInfo(), l2RibFloodSet(),
                                                           vtiStatusDir(), vxlanStatusDir(),
                                                           bumStatusOf(vxlanHwStatusDir())});
}

// The VNI information is a table of the remote MAC directory.
Qit::Ptr<Ozo::VXLAN::VniSm> UnicastAgent::newOzoVniSm() {
  // Without a remote MAC directory the machine gets an empty input here. helperVni() may be null
  // as well, when its factory is not installed.
  Ozo::MachineInput const vniInfo = remoteMacInfoDir() ? remoteMacInfoDir()->vniInfo() : nullptr;
  return Ozo::VXLAN::VniSm::VniSmIs(
      {fcsd(), vxlanInfo(), vniInfo, vtiStatusDir(), vxlanHwStatusDir(), bridgingConfig(), helperVni()});
}

// The argument record carries just the VXLAN status directory; the other inputs are read from the
// agent while the machine is built. Its flood status comes from bumStatusOf, the same as for the
// flood machine.
Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> UnicastAgent::makeOzoVxlanCentralSm(OzoVxlanCentralSmArgs const& args) {
  return Ozo::VXLAN::VxlanCentralSm::VxlanCentralSmIs({fcsd(), vxlanInfo(), vtiStatusDir(),
                                                       vxlanHwStatusDir(), bumStatusOf(vxlanHwStatusDir()),
                                                       args.vxlanStatusDir});
}
KELDA_UNICAST_KEEP_OR_MAKE(Ozo::VXLAN::VxlanCentralSm, ozoVxlanCentralSm, OzoVxlanCentralSm,
                           OzoVxlanCentralSmArgs, true)
Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> UnicastAgent::ozoVxlanCentralSmIs(
    HostRecordConst const& vxlanStatusDir) {
  return keepOrMakeOzoVxlanCentralSm({vxlanStatusDir});
}
Qit::Ptr<Ozo::VXLAN::VxlanCentralSm> UnicastAgent::newOzoVxlanCentralSm(
    HostRecordConst const& vxlanStatusDir) {
  return makeOzoVxlanCentralSm({vxlanStatusDir});
}

// The VTEP machine gets the tunnel-learn event of the remote MAC directory, not the agent's own VTEP event.
Qit::Ptr<Ozo::VXLAN::VtepSm> UnicastAgent::makeOzoVtepSm(OzoTunnelSmArgs const& args) {
  Ozo::MachineInput const tunnelLearnEvent =
      remoteMacInfoDir() ? remoteMacInfoDir()->tunnelLearnEvent() : nullptr;
  // helperVtep() is read while the machine is built, so the helper must have been made before; a
  // helper set later does not reach this machine through here.
  return Ozo::VXLAN::VtepSm::VtepSmIs({fcsd(), vxlanInfo(), vtiStatusDir(), vtepConfigDir(), vtepStatusDir(),
                                       vxlanHwStatusDir(), tunnelLearnEvent, args.tunnelConfig,
                                       args.tunnelStatus, helperVtep(), swTunnelGroupIdManager()});
}
KELDA_UNICAST_KEEP_OR_MAKE(Ozo::VXLAN::VtepSm, ozoVtepSm, OzoVtepSm, OzoTunnelSmArgs, true)
Qit::Ptr<Ozo::VXLAN::VtepSm> UnicastAgent::ozoVtepSmIs(
    Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
    Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus) {
  return keepOrMakeOzoVtepSm({tunnelConfig, tunnelStatus});
}
Qit::Ptr<Ozo::VXLAN::VtepSm> UnicastAgent::newOzoVtepSm(
    Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
    Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus) {
  return makeOzoVtepSm({tunnelConfig, tunnelStatus});
}

// Takes the same kind of argument record as the VTEP machine but is given the records of the group
// tunnel type, along with two pairs of group directories: the agent's VTEP group pair and the pair
// with the ozo prefix.
Qit::Ptr<Ozo::VXLAN::VtepGroupSm> UnicastAgent::makeOzoVtepGroupSm(OzoTunnelSmArgs const& args) {
  return Ozo::VXLAN::VtepGroupSm::VtepGroupSmIs(
      {fcsd(), vxlanInfo(), vtiStatusDir(), vtepGroupConfigDir(), vtepGroupStatusDir(), args.tunnelConfig,
       args.tunnelStatus, ozoVtepGroupConfigDir(), ozoVtepGroupStatusDir(), swTunnelGroupIdManager()});
}
KELDA_UNICAST_KEEP_OR_MAKE(Ozo::VXLAN::VtepGroupSm, ozoVtepGroupSm, OzoVtepGroupSm, OzoTunnelSmArgs, true)
Qit::Ptr<Ozo::VXLAN::VtepGroupSm> UnicastAgent::ozoVtepGroupSmIs(
    Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
    Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus) {
  return keepOrMakeOzoVtepGroupSm({tunnelConfig, tunnelStatus});
}
Qit::Ptr<Ozo::VXLAN::VtepGroupSm> UnicastAgent::newOzoVtepGroupSm(
    Qit::Ptr<Ozo::OzoTunnelConfig> const& tunnelConfig,
    Qit::Ptr<Ozo::OzoTunnelStatus const> const& tunnelStatus) {
  return makeOzoVtepGroupSm({tunnelConfig, tunnelStatus});
}

}  // namespace KeldaL2
