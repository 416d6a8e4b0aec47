/*
 * Turns sub-interface notifications into VLAN mappings in hardware. Both reactors lead to
 * handleSubIntf, which reads configuration and status afresh, compares the outcome with the entry
 * in mappings_, and removes an outdated mapping before it files and programs the new one.
 * Programming, removal and verification all take their interfaces from targets(), so port-channels
 * are expanded in one place. The helper, layer-3 table and hardware status directory may each be
 * null, and the steps that need them are then skipped.
 */
#include "Ozo/OzoSubIntf.h"

QIT_DEFINE_PLAIN_TYPE(OzoHelper::OzoHelperSubIntf, "OzoHelper::OzoHelperSubIntf", "Qit::Entity")
QIT_DEFINE_PLAIN_TYPE(Ozo::SubIntfIntVlanToTagMap, "Ozo::SubIntfIntVlanToTagMap", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(Ozo::OzoSubIntfSm, "Ozo::OzoSubIntfSm", "Qit::Entity")

namespace Ozo {

class OzoSubIntfSm::QitConfig : public Interface::SubIntfConfigDir::NotifieeConst {
 public:
  QitConfig(Qit::Ptr<Interface::SubIntfConfigDir const> const& dir, OzoSubIntfSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(dir);
  }
  void ownerIs(OzoSubIntfSm* owner) { owner_ = owner; }
  void onSubIntfConfig(Nexo::IntfId const& intf) override {
    if (owner_) owner_->handleSubIntf(intf);
  }

 private:
  OzoSubIntfSm* owner_;
};

class OzoSubIntfSm::QitStatus : public Interface::SubIntfStatusDir::NotifieeConst {
 public:
  QitStatus(Qit::Ptr<Interface::SubIntfStatusDir const> const& dir, OzoSubIntfSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(dir);
  }
  void ownerIs(OzoSubIntfSm* owner) { owner_ = owner; }
  void onSubIntfStatus(Nexo::IntfId const& intf) override {
    if (owner_) owner_->handleSubIntf(intf);
  }

 private:
  OzoSubIntfSm* owner_;
};

// The reactors are made last, when every member is set. A notification arriving this early does
// nothing, since initialized_ is still false.
OzoSubIntfSm::OzoSubIntfSm(Qit::Ptr<OzoCommonSmData> const& commonData,
                           Qit::Ptr<Interface::SubIntfStatusDir const> const& subIntfStatusDir,
                           Qit::Ptr<Interface::SubIntfConfigDir const> const& subIntfConfigDir,
                           Qit::Ptr<Pseudowire::Status const> const& pwStatus,
                           Qit::Ptr<OzoPw::PwHwStatus> const& pwHwStatus,
                           Qit::Ptr<Interface::Hardware::SubIntfStatusDir> const& subIntfHwStatusDir,
                           Qit::Ptr<SubIntfIntVlanToTagMapStatusDir> const& intVlanToTagMapStatusDir,
                           Qit::Ptr<OzoL3Intf::Table> const& l3IntfTable,
                           Qit::Ptr<OzoHelper::OzoHelperSubIntf> const& helper,
                           Qit::Ptr<Qit::Clock const> const& clock)
    : Qit::Entity(Qit::Name("subIntfSm")),
      commonData_(commonData),
      statusDir_(subIntfStatusDir),
      configDir_(subIntfConfigDir),
      pwStatus_(pwStatus),
      pwHwStatus_(pwHwStatus),
      hwStatusDir_(subIntfHwStatusDir),
      mapStatusDir_(intVlanToTagMapStatusDir),
      l3Table_(l3IntfTable),
      helper_(helper),
      clock_(clock) {
  if (configDir_) configReactor_ = new QitConfig(configDir_, this);
  if (statusDir_) statusReactor_ = new QitStatus(statusDir_, this);
}

// The reactors are counted and may outlive the machine, so each loses its owner pointer first; a
// notification during or after the detaching then finds null and stops.
OzoSubIntfSm::~OzoSubIntfSm() {
  if (configReactor_) {
    configReactor_->ownerIs(nullptr);
    configReactor_->notifierIs(nullptr);
  }
  if (statusReactor_) {
    statusReactor_->ownerIs(nullptr);
    statusReactor_->notifierIs(nullptr);
  }
}

void OzoSubIntfSm::hasNotificationActiveIs(bool active) {
  Qit::Entity::hasNotificationActiveIs(active);
  if (configReactor_) configReactor_->hasNotificationActiveIs(active);
  if (statusReactor_) statusReactor_->hasNotificationActiveIs(active);
}

// Walking the configurations is enough, because a sub-interface without one can't have a mapping.
// Setting false removes nothing: held mappings stay filed and later notifications are ignored.
void OzoSubIntfSm::initializedIs(bool initialized) {
  if (initialized == initialized_) return;
  initialized_ = initialized;
  if (!initialized_ || !configDir_) return;
  for (auto it = configDir_->subIntfConfigIteratorConst(); it; ++it) handleSubIntf(it.key());
}

void OzoSubIntfSm::handleSubIntf(Nexo::IntfId const& subIntf) {
  if (!initialized_) return;
  // The mapping the records ask for, if they ask for one.
  bool want = false;
  Mapping wanted;
  if (configDir_ && statusDir_) {
    Interface::SubIntfConfig const cfg = configDir_->subIntfConfig(subIntf);
    Interface::SubIntfStatus const st = statusDir_->subIntfStatus(subIntf);
    // Checks the raw numbers, both limits included, before either is made into a VlanId.
    auto valid = [](Qit::U16 v) { return v >= Bridging::VlanId::min() && v <= Bridging::VlanId::max(); };
    if (cfg.intfId() == subIntf && !cfg.parentIntf().empty() && valid(cfg.vlanTag()) &&
        valid(st.internalVlan())) {
      want = true;
      wanted =
          Mapping{cfg.parentIntf(), Bridging::VlanId(st.internalVlan()), Bridging::VlanId(cfg.vlanTag())};
    }
  }
  auto const held = mappings_.find(subIntf);
  if (held != mappings_.end()) {
    // An unchanged mapping is left alone even if it isn't programmed yet, so repeated
    // notifications cause no further helper calls.
    if (want && held->second == wanted) return;
    // Copied because the erase below invalidates the iterator.
    Mapping const old = held->second;
    mappings_.erase(held);
    removeMapping(subIntf, old);
  }
  if (!want) return;
  // Filed before programming, since doAddVlanTagToVsiMap writes the hardware status only for
  // sub-interfaces found in mappings_.
  mappings_[subIntf] = wanted;
  Qit::Ptr<SubIntfIntVlanToTagMap> map = hwIntVlanToTagConfig(wanted.parent);
  if (!map) map = new SubIntfIntVlanToTagMap(wanted.parent);
  map->internalVlanToTagIs(wanted.internalVlan, wanted.tag);
  hwIntVlanToTagConfigIs(wanted.parent, map);
  if (l3Table_) l3Table_->l3IdToIntfIdIs(wanted.internalVlan.value(), subIntf);
  // The status starts as not programmed; the call below raises it only if every target succeeds.
  if (hwStatusDir_) hwStatusDir_->subIntfStatusIs(Interface::Hardware::SubIntfStatus(subIntf, false));
  doAddVlanTagToVsiMap(wanted.parent, subIntf, wanted.internalVlan, wanted.tag);
}

void OzoSubIntfSm::removeMapping(Nexo::IntfId const& subIntf, Mapping const& m) {
  if (helper_) {
    for (Target const& t : targets(m.parent)) {
      // The delete hook takes isLag before isLagMember, the reverse of the add and verify hooks.
      // All are plain bools, so the compiler won't catch a swap.
      helper_->deleteTagToVlanMap(t.intf, m.internalVlan, m.tag, t.isLag, t.isLagMember);
    }
  }
  if (Qit::Ptr<SubIntfIntVlanToTagMap> const map = hwIntVlanToTagConfig(m.parent)) {
    map->internalVlanToTagDel(m.internalVlan);
    if (map->internalVlanToTagSize() == 0) hwIntVlanToTagConfigDel(m.parent);
  }
  // Cleared only while it still names this sub-interface: if another has since taken the same
  // internal VLAN, its entry must survive.
  if (l3Table_ && l3Table_->l3IdToIntfId(m.internalVlan.value()) == subIntf) {
    l3Table_->l3IdToIntfIdIs(m.internalVlan.value(), Nexo::IntfId());
  }
  if (hwStatusDir_) hwStatusDir_->subIntfStatusDel(subIntf);
}

// A port that belongs to a port-channel is treated as the whole port-channel. With two member
// ports the list holds three targets: the port-channel itself, then each member. A port outside
// any port-channel gives one target with both flags false.
std::vector<OzoSubIntfSm::Target> OzoSubIntfSm::targets(Nexo::IntfId const& intf) const {
  std::vector<Target> out;
  Nexo::IntfId lag;
  if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
    lag = intf;
  } else if (commonData_) {
    lag = commonData_->portToLag(intf);
  }
  if (lag.empty()) {
    out.push_back(Target{intf, false, false});
    return out;
  }
  out.push_back(Target{lag, false, true});
  if (commonData_) {
    for (auto it = commonData_->portToLagIteratorConst(); it; ++it) {
      if (it.value() == lag) out.push_back(Target{it.key(), true, false});
    }
  }
  return out;
}

OzoTypes::TableAddStatus OzoSubIntfSm::doAddVlanTagToVsiMap(Nexo::IntfId intfId, Nexo::IntfId subIntf,
                                                            Bridging::VlanId internalVlan,
                                                            Bridging::VlanId tag) {
  OzoTypes::TableAddStatus result = OzoTypes::tableAddSuccess;
  if (helper_) {
    for (Target const& t : targets(intfId)) {
      OzoTypes::TableAddStatus const r =
          helper_->addTagToVlanMap(t.intf, internalVlan, tag, t.isLagMember, t.isLag);
      // Keeps the first failure but still asks the remaining targets: answers of success, failure
      // A, failure B return A.
      if (result == OzoTypes::tableAddSuccess) result = r;
    }
  } else {
    result = OzoTypes::tableAddNotReady;
  }
  // A call for a sub-interface that holds no mapping leaves no status record behind.
  if (hwStatusDir_ && mappings_.count(subIntf)) {
    hwStatusDir_->subIntfStatusIs(
        Interface::Hardware::SubIntfStatus(subIntf, result == OzoTypes::tableAddSuccess));
  }
  return result;
}

void OzoSubIntfSm::verify() const {
  if (!helper_ || !hwStatusDir_) return;
  for (auto const& [subIntf, m] : mappings_) {
    // Mappings still waiting to be programmed are passed over, as the hardware isn't expected to
    // hold them.
    if (!hwStatusDir_->subIntfStatus(subIntf).programmed()) continue;
    for (Target const& t : targets(m.parent)) {
      helper_->handleVerify(t.intf, m.internalVlan, m.tag, t.isLagMember, t.isLag);
    }
  }
}

}  // namespace Ozo
