/*
 * Drives the chip family's VLAN hooks from requests, configuration changes and initialization. The
 * mapping and switch-interface machines hold their hooks back until they are initialized: early
 * mapping requests wait in a map, while early switch-interface changes are dropped and read again
 * from the bridging configuration. The VLAN helper does not test its initialized flag here; it
 * relies on its own collections to tell which VLANs exist and which updates are pending.
 */
#include "Ozo/OzoVlanMachines.h"

#include "Qit/QitType.h"

namespace Ozo {

void OzoBaseSm::initializedIs(bool initialized) {
  if (initialized == initialized_) return;
  // The flag changes before the handler runs because the overrides test initialized() and would
  // otherwise do nothing. Going back to false and then true runs the handler again.
  initialized_ = initialized;
  if (initialized_) handleInitialized();
}

// ---- VlanMappingSm ----

VlanMappingSm::VlanMappingSm(Qit::Ptr<OzoCommonSmData> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
                             Qit::Ptr<Bridging::Config const> const& bridgingConfig,
                             Qit::Ptr<Bridging::VlanXlateStatusDir> const& vlanXlateStatusDir)
    : acsd_(acsd), clock_(clock), bridgingConfig_(bridgingConfig), vlanXlateStatusDir_(vlanXlateStatusDir) {}

void VlanMappingSm::handleInitialized() {
  // doInit runs first so that the chip family is set up before the retry reaches its add hooks.
  doInit();
  retryUnprogrammed();
}

OzoTypes::TableAddStatus VlanMappingSm::add(bool egress, Nexo::IntfId const& intf,
                                            Bridging::VlanXlateKey const& key, Request const& r) {
  // Direction is part of the key, so an ingress and an egress mapping for the same interface and
  // VLAN pair wait separately.
  RequestKey const k{egress, intf, key.vlanId().value(), key.innerVlan()};
  OzoTypes::TableAddStatus answer = OzoTypes::tableAddNotReady;
  if (initialized() && portReady(intf)) {
    answer = egress ? doAddEgressVlanMapping(intf, r.inLag, key, r.mapping, r.xlateUntagged)
                    : doAddIngressVlanMapping(intf, r.inLag, key, r.mapping, r.xlateUntagged);
  }
  if (answer == OzoTypes::tableAddSuccess) {
    unprogrammed_.erase(k);
  } else {
    // Any answer but success waits, a refusal included. A newer request for the same key replaces
    // the waiting one, so a retry programs the latest mapping.
    unprogrammed_[k] = r;
  }
  return answer;
}

OzoTypes::TableAddStatus VlanMappingSm::ingressMappingIs(Nexo::IntfId const& intf, bool inLag,
                                                         Bridging::VlanXlateKey const& key,
                                                         Bridging::VlanXlateMapping const& mapping,
                                                         bool xlateUntagged) {
  return add(false, intf, key, Request{inLag, mapping, xlateUntagged});
}

OzoTypes::TableAddStatus VlanMappingSm::egressMappingIs(Nexo::IntfId const& intf, bool inLag,
                                                        Bridging::VlanXlateKey const& key,
                                                        Bridging::VlanXlateMapping const& mapping,
                                                        bool xlateUntagged) {
  return add(true, intf, key, Request{inLag, mapping, xlateUntagged});
}

void VlanMappingSm::ingressMappingDel(Nexo::IntfId const& intf, bool inLag,
                                      Bridging::VlanXlateKey const& key) {
  // The waiting request goes even when the interface is not ready; otherwise a later retry would
  // program a mapping its owner has withdrawn.
  unprogrammed_.erase(RequestKey{false, intf, key.vlanId().value(), key.innerVlan()});
  if (initialized() && portReady(intf)) doDelIngressVlanMapping(intf, inLag, key);
}

void VlanMappingSm::egressMappingDel(Nexo::IntfId const& intf, bool inLag,
                                     Bridging::VlanXlateKey const& key) {
  unprogrammed_.erase(RequestKey{true, intf, key.vlanId().value(), key.innerVlan()});
  if (initialized() && portReady(intf)) doDelEgressVlanMapping(intf, inLag, key);
}

std::size_t VlanMappingSm::retryUnprogrammed() {
  if (!initialized()) return unprogrammed_.size();
  // The walk uses a copy because add() erases each entry that succeeds, which would invalidate an
  // iterator into the live map.
  std::map<RequestKey, Request> const waiting = unprogrammed_;
  for (auto const& [k, r] : waiting) {
    Nexo::IntfId const& intf = std::get<1>(k);
    if (!portReady(intf)) continue;
    Bridging::VlanXlateKey key;
    // The number was taken from a VlanId when the request was queued, so it is turned back without
    // a check.
    key.vlanIdIs(Bridging::VlanId::unchecked(std::get<2>(k)));
    key.innerVlanIs(std::get<3>(k));
    add(std::get<0>(k), intf, key, r);
  }
  return unprogrammed_.size();
}

// ---- SwitchIntfSm ----

class SwitchIntfSm::ConfigReactor : public Bridging::Config::NotifieeConst {
 public:
  ConfigReactor(Qit::Ptr<Bridging::Config const> const& config, SwitchIntfSm* sm) : sm_(sm) {
    notifierIs(config);
  }
  void onSwitchIntfConfig(Nexo::IntfId const& intf) override {
    if (sm_) sm_->applySwitchIntf(intf);
  }
  void smIs(SwitchIntfSm* sm) { sm_ = sm; }

 private:
  SwitchIntfSm* sm_;
};

SwitchIntfSm::SwitchIntfSm(Qit::Ptr<OzoCommonSmData> const& acsd, Qit::Ptr<Qit::Clock const> const& clock)
    : acsd_(acsd), clock_(clock) {}

// Reactor and records are reference counted and can outlive the machine, so their raw back
// pointers are cleared. A record still held then answers a default configuration.
SwitchIntfSm::~SwitchIntfSm() {
  bridgingConfigIs(nullptr);
  for (auto& entry : configs_) entry.second->smIs(nullptr);
}

Bridging::SwitchIntfConfig SwitchIntfSm::QitConfig::config() const {
  Bridging::SwitchIntfConfig own;
  if (sm_) sm_->configOf(intf_, own);
  return own;
}

Qit::Ptr<SwitchIntfSm::QitConfig> SwitchIntfSm::config(Nexo::IntfId const& intf) const {
  auto const it = configs_.find(intf);
  return it == configs_.end() ? Qit::Ptr<QitConfig>() : it->second;
}

// The own configuration is read first and the port channel's then overwrites it whole. Since
// configOf leaves its output alone when it finds nothing, a member whose port channel has no
// configuration keeps its own.
Bridging::SwitchIntfConfig SwitchIntfSm::activeConfig(Nexo::IntfId const& intf) const {
  Bridging::SwitchIntfConfig active;
  configOf(intf, active);
  if (acsd_) {
    Nexo::IntfId const lag = acsd_->portToLag(intf);
    if (lag != Nexo::IntfId()) configOf(lag, active);
  }
  return active;
}

Qit::Ptr<Bridging::Config const> SwitchIntfSm::bridgingConfig() const {
  return reactor_ ? reactor_->notifier() : Qit::Ptr<Bridging::Config const>();
}

void SwitchIntfSm::bridgingConfigIs(Qit::Ptr<Bridging::Config const> const& config) {
  if (reactor_) {
    // The back pointer is cleared before the reactor leaves its notifier, so nothing it is told in
    // between reaches this machine.
    reactor_->smIs(nullptr);
    reactor_->notifierIs(nullptr);
    reactor_ = nullptr;
  }
  if (config) reactor_ = new ConfigReactor(config, this);
}

void SwitchIntfSm::handleInitialized() {
  Qit::Ptr<Bridging::Config const> const config = bridgingConfig();
  if (!config) return;
  for (auto it = config->switchIntfConfigIteratorConst(); it; ++it) applySwitchIntf(it.key());
}

bool SwitchIntfSm::configOf(Nexo::IntfId const& intf, Bridging::SwitchIntfConfig& out) const {
  Qit::Ptr<Bridging::Config const> const config = bridgingConfig();
  if (!config) return false;
  for (auto it = config->switchIntfConfigIteratorConst(); it; ++it) {
    if (it.key() != intf) continue;
    out = it.value();
    // An entry without an interface ID takes its key, so users of the result can rely on the
    // field.
    if (out.intfId == Nexo::IntfId()) out.intfId = intf;
    return true;
  }
  return false;
}

void SwitchIntfSm::applySwitchIntf(Nexo::IntfId const& intf) {
  if (!initialized()) return;
  Bridging::SwitchIntfConfig own;
  // The record tells whether the interface was applied before, so cleanup runs once per removal
  // and not for an interface never applied. It is erased first, so config(intf) is already null
  // inside doCleanup.
  if (!configOf(intf, own)) {
    auto const gone = configs_.find(intf);
    if (gone == configs_.end()) return;
    gone->second->smIs(nullptr);
    configs_.erase(gone);
    doCleanup(intf);
    return;
  }
  Qit::Ptr<QitConfig>& record = configs_[intf];
  if (!record) record = new QitConfig(intf, this);
  bool const lagMember = acsd_ && acsd_->portToLag(intf) != Nexo::IntfId();
  record->lagMemberIs(lagMember);
  Bridging::SwitchIntfConfig const active = activeConfig(intf);
  std::uint16_t const native = own.nativeVlan.value();
  // Only the default VLAN is zeroed for a member. With native VLAN 10, a member gets
  // doSetDefaultVlan(intf, 0) but doSetPortMapping(intf, 10, ...), the latter with the port
  // channel's configuration if there is one. The pointer refers to a local, so a hook must not
  // keep it after returning.
  doSetDefaultVlan(intf, lagMember ? 0 : native);
  doSetPortMapping(intf, native, &active);
}

// ---- VlanHelper ----

void VlanHelper::createVlan(Bridging::VlanId vlanId) { doMaybeCreateVlan(vlanId); }

void VlanHelper::doMaybeCreateVlan(Bridging::VlanId vlanId) {
  if (createdVlan(vlanId)) return;
  // Marked before the hook runs, so a nested request for the same VLAN from inside doCreateHwVlan
  // returns at once.
  createdVlanIs(vlanId, true);
  doCreateHwVlan(vlanId);
}

void VlanHelper::updateVlan(Bridging::VlanId vlanId) {
  // Counted before the hook because the report may come from inside doUpdateVlan; counting
  // afterwards would leave a finished update pending.
  vlanUpdateIs(vlanId, vlanUpdate(vlanId) + 1);
  doUpdateVlan(vlanId);
}

void VlanHelper::updateVlanFid(Bridging::VlanId vlanId, Qit::U16 fid) { doUpdateVlanFid(vlanId, fid); }

// An entry in vlanUpdate exists only while updates are pending: a count of 2 drops to 1, and a
// count of 1 or 0 removes the entry. A failed update still ends its pending count and is reported,
// but does not add to vlansProgrammed.
void VlanHelper::updateVlanDone(Bridging::VlanId vlanId, Qit::U32 status) {
  Qit::U32 const pending = vlanUpdate(vlanId);
  if (pending > 1) {
    vlanUpdateIs(vlanId, pending - 1);
  } else {
    vlanUpdateDel(vlanId);
  }
  vlanUpdateStatusIs(vlanId, status);
  vlanUpdateReportsIs(vlanId, vlanUpdateReports(vlanId) + 1);
  if (status == 0) vlansProgrammedInc();
}

}  // namespace Ozo

QIT_DEFINE_ENUM_TYPE(OzoTypes::TableAddStatus, "OzoTypes::TableAddStatus", "")
