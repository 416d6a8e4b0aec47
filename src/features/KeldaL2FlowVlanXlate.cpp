/*
 * Turns VLAN translation rules named by flow into egress translations keyed by interface and VLAN,
 * and publishes a programmed or failed status under the flow's name. The reactor passes on just
 * the name of a changed flow; handleFlowEntry rereads the config to see whether the rule is there
 * to apply or gone. What a flow wrote itself is kept in written_, and handleFlowEntry removes only
 * translations recorded there, so flows can share a key another writer filled. Changes are skipped
 * until initializedIs(true), whose doInit then walks the whole config.
 */
#include "features/KeldaL2FlowVlanXlate.h"

#include "Qit/Trace.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::FlowVlanXlate, "KeldaL2::FlowVlanXlate", "Qit::Entity")

namespace KeldaL2 {

Qit::TraceHandle& flowVlanXlateTrace() {
  static Qit::TraceHandle h("KeldaL2FlowVlanXlate", false);
  return h;
}

#define KELDA_FLOW_TRACE(level, text) QTRACE(flowVlanXlateTrace(), level, text)

FlowVlanXlate::QitFxL2VlanXlateConfigDir::QitFxL2VlanXlateConfigDir(
    Qit::Ptr<FxL2VlanXlateConfig const> const& config, FlowVlanXlate* machine)
    : NotifieeConst(machine), machine_(machine) {
  notifierIs(config);
}

void FlowVlanXlate::QitFxL2VlanXlateConfigDir::onFxL2VlanXlateCfg(Qit::String8 const& name) {
  machine_->handleFlowEntry(name);
}

Qit::Ptr<FlowVlanXlate> FlowVlanXlate::FlowVlanXlateIs(
    Qit::Ptr<FxL2VlanXlateConfig const> const& config, Qit::Ptr<FxL2VlanXlateStatus> const& status,
    Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrConfigDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrStatusDir) {
  return new FlowVlanXlate(config, status, egrConfigDir, egrStatusDir);
}

FlowVlanXlate::FlowVlanXlate(Qit::Ptr<FxL2VlanXlateConfig const> const& config,
                             Qit::Ptr<FxL2VlanXlateStatus> const& status,
                             Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrConfigDir,
                             Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrStatusDir)
    : Qit::Entity(Qit::Name("flowVlanXlate")) {
  // Without a config there is no reactor, a case that doInit and handleFlowEntry both test for
  // before they use it.
  if (config) fxL2VlanXlateConfigDirIs(new QitFxL2VlanXlateConfigDir(config, this));
  fxL2VlanXlateStatusDirIs(status);
  egrPortVlanXlateConfigDirIs(egrConfigDir);
  egrPortVlanXlateStatusDirIs(egrStatusDir);
}

FlowVlanXlate::~FlowVlanXlate() {
  // The reactor holds a bare pointer to this machine, so it is detached here; a reactor kept alive
  // by another reference would otherwise call into a destroyed object.
  if (fxL2VlanXlateConfigDir()) fxL2VlanXlateConfigDir()->notifierIs(nullptr);
}

void FlowVlanXlate::initializedIs(bool initialized) {
  if (initialized == initialized_) return;
  // The flag is set before handleInitialized runs, so the nested initializedIs(true) in doInit
  // returns at the equality test instead of recursing. Going back to false removes nothing; it
  // just makes handleFlowEntry ignore changes.
  initialized_ = initialized;
  handleInitialized();
}

void FlowVlanXlate::handleInitialized() {
  KELDA_FLOW_TRACE(8, "handleInitialized");
  if (initialized_) doInit();
}

void FlowVlanXlate::doInit() {
  KELDA_FLOW_TRACE(8, "doInit"
                          << " wiping out vlanXlateStatus");
  // Clears statuses of flows that may no longer be configured; the walk below publishes the
  // current ones again. written_ is left alone, so translations this machine wrote earlier are
  // still known as its own.
  if (fxL2VlanXlateStatusDir()) fxL2VlanXlateStatusDir()->fxL2VlanXlateStDelAll();
  // Must come before the walk, since handleFlowEntry returns at once while the flag is false.
  initializedIs(true);
  if (!fxL2VlanXlateConfigDir()) return;
  Qit::Ptr<FxL2VlanXlateConfig const> const config(
      static_cast<FxL2VlanXlateConfig const*>(fxL2VlanXlateConfigDir()->notifier().ptr()));
  if (!config) return;
  for (auto it = config->fxL2VlanXlateCfgIteratorConst(); it; ++it) handleFlowEntry(it.key());
}

void FlowVlanXlate::handleFlowEntry(Qit::String8 const& name) {
  KELDA_FLOW_TRACE(8, "handleFlowEntry"
                          << " flowName=" << name);
  if (!initialized_ || !fxL2VlanXlateConfigDir()) return;
  Qit::Ptr<FxL2VlanXlateConfig const> const config(
      static_cast<FxL2VlanXlateConfig const*>(fxL2VlanXlateConfigDir()->notifier().ptr()));
  auto const mine = written_.find(name);
  if (config && config->fxL2VlanXlateCfgHas(name)) {
    FxL2VlanXlateCfg const rule = config->fxL2VlanXlateCfg(name);
    KELDA_FLOW_TRACE(8, "  handleFlowEntry"
                            << " flowName=" << name << " " << rule.intfId() << " " << rule.vlanId() << " "
                            << rule.newVlanId());
    KeldaCentral::PortVlanKey const key(rule.intfId(), rule.vlanId());
    bool rewrite = false;
    // A flow has one record in written_, so a translation under an earlier key has to be removed
    // now, before the record is replaced and that key forgotten.
    if (mine != written_.end()) {
      if (!(mine->second.key == key)) {
        // The flow moved: the translation it wrote under its earlier key goes.
        doDelEgressVlanMapping(mine->second.key.intfId(), mine->second.key.vlanId());
        // Erased only after the delete call, which reads the key out of this record; mine is not
        // used again on this path.
        written_.erase(mine);
      } else {
        // Same key, new output VLAN: a flow that wrote 10 to 20 and now asks for 10 to 30 must
        // replace its own entry. Without rewrite, addMapping would take the 20 for a conflict and
        // report failure.
        rewrite = !(mine->second.newVlan == rule.newVlanId());
      }
    }
    bool wrote = false;
    OzoTypes::TableAddStatus const result =
        addMapping(rule.intfId(), rule.vlanId(), rule.newVlanId(), rewrite, wrote);
    // When nothing was written, any record left from before stays: an unchanged rule keeps its
    // ownership, while a flow that found the key already translated gets no record.
    if (wrote) written_[name] = Written{key, rule.newVlanId()};
    if (fxL2VlanXlateStatusDir()) {
      // Stored after a failure too, because the delete path below goes on only for a flow that has
      // a status.
      fxL2VlanXlateStatusDir()->fxL2VlanXlateStIs(
          name,
          FxL2VlanXlateStRaw(rule.intfId(), rule.vlanId(),
                             result == OzoTypes::tableAddSuccess ? fxStatusProgrammed : fxStatusHwError));
    }
    return;
  }
  KELDA_FLOW_TRACE(8, "  handleFlowEntry"
                          << " Delete flowName=" << name);
  if (!fxL2VlanXlateStatusDir() || !fxL2VlanXlateStatusDir()->fxL2VlanXlateStHas(name)) {
    KELDA_FLOW_TRACE(5, "  handleFlowEntry"
                            << " no status for flowName=" << name);
    return;
  }
  FxL2VlanXlateStRaw const applied = fxL2VlanXlateStatusDir()->fxL2VlanXlateSt(name);
  if (mine != written_.end()) {
    doDelEgressVlanMapping(mine->second.key.intfId(), mine->second.key.vlanId());
    written_.erase(mine);
  } else {
    KELDA_FLOW_TRACE(5, "  handleFlowEntry"
                            << " flowName=" << name << " " << applied.intfId() << " " << applied.vlanId()
                            << " translated by another writer: kept");
  }
  fxL2VlanXlateStatusDir()->fxL2VlanXlateStDel(name);
}

bool FlowVlanXlate::hasStatus(KeldaCentral::PortVlanKey const& key) const {
  // An absent key reads as the default record, whose key is empty: no status of a real key equals it.
  return egrPortVlanXlateStatusDir() &&
         !(egrPortVlanXlateStatusDir()->egrPortVlanXlateStatus(key) == EgrPortVlanXlateStatus());
}

OzoTypes::TableAddStatus FlowVlanXlate::doAddEgressVlanMapping(Nexo::IntfId const& intfId,
                                                               Bridging::VlanId oldVlan,
                                                               Bridging::VlanId newVlan) {
  // The wrote result is dropped here, so a mapping added through this call gets no record in
  // written_ and handleFlowEntry will not remove it on a flow's behalf.
  bool wrote = false;
  return addMapping(intfId, oldVlan, newVlan, false, wrote);
}

OzoTypes::TableAddStatus FlowVlanXlate::addMapping(Nexo::IntfId const& intfId, Bridging::VlanId oldVlan,
                                                   Bridging::VlanId newVlan, bool rewrite, bool& wrote) {
  KELDA_FLOW_TRACE(8, "doAddEgressVlanMapping"
                          << " " << intfId << " : Adding mapping " << oldVlan << " to " << newVlan);
  KeldaCentral::PortVlanKey const key(intfId, oldVlan);
  // Turns true only once the config entry is written, and stays true even if the result is then a
  // failure, so the caller still records the entry and can remove it later.
  wrote = false;
  // Reads the status directory without a null test; both uses come after hasStatus(key) has
  // returned true, which requires the directory.
  auto failed = [&] {
    EgrPortVlanXlateStatus const status = egrPortVlanXlateStatusDir()->egrPortVlanXlateStatus(key);
    if (status.hwProgramStatus() == vlanXlateSuccess_) return false;
    KELDA_FLOW_TRACE(5, "  doAddEgressVlanMapping"
                            << "Egress table error programming " << status.hwProgramStatus());
    return true;
  };
  if (!rewrite && hasStatus(key)) {
    KELDA_FLOW_TRACE(5, "  doAddEgressVlanMapping"
                            << "Mapping already exists");
    // A translation of the key that failed is no translation on the chips: the flow stays failed.
    if (failed()) return OzoTypes::tableAddHwFailure;
    // One that sends the key's frames out in another VLAN than the flow's leaves the flow without effect:
    // the flow fails for as long as it holds the key (it is not looked at again when the key frees).
    Qit::U16 const held = egrPortVlanXlateStatusDir()->egrPortVlanXlateStatus(key).outVlanId();
    // With 10 to 20 in place, a flow asking for 10 to 20 shares it and succeeds, while one asking
    // for 10 to 30 fails.
    if (held != newVlan.value()) {
      KELDA_FLOW_TRACE(5, "  doAddEgressVlanMapping"
                              << "Mapping of another output VLAN " << held << " holds the key");
      return OzoTypes::tableAddHwFailure;
    }
    return OzoTypes::tableAddSuccess;
  }
  if (!egrPortVlanXlateConfigDir()) return OzoTypes::tableAddSuccess;
  egrPortVlanXlateConfigDir()->egrPortVlanXlateConfigIs(EgrPortVlanXlateConfig(key, newVlan, false));
  wrote = true;
  // No status for the key yet: success here means that the config entry was handed over, not that
  // the hardware has confirmed it.
  if (!hasStatus(key)) {
    KELDA_FLOW_TRACE(5, "  doAddEgressVlanMapping"
                            << "Egress table not programmed yet");
    return OzoTypes::tableAddSuccess;
  }
  return failed() ? OzoTypes::tableAddHwFailure : OzoTypes::tableAddSuccess;
}

// Deletes by key without checking who wrote the entry, so callers consult written_ first.
void FlowVlanXlate::doDelEgressVlanMapping(Nexo::IntfId const& intfId, Bridging::VlanId oldVlan) {
  KELDA_FLOW_TRACE(8, "doDelEgressVlanMapping"
                          << " " << intfId << " : Deleting mapping for " << oldVlan);
  if (egrPortVlanXlateConfigDir())
    egrPortVlanXlateConfigDir()->egrPortVlanXlateConfigDel(KeldaCentral::PortVlanKey(intfId, oldVlan));
}

}  // namespace KeldaL2
