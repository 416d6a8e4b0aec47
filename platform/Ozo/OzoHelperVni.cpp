/*
 * Carries changes of a VLAN's VNI configuration to the chip side's override. A nested reactor
 * watches the configuration and passes on just the VLAN, so the override must read the entry
 * itself and expect it to be gone after a removal. The machine holds counted pointers to both
 * records but writes neither here.
 */
#include "Ozo/OzoHelperVni.h"

namespace OzoHelper {

class OzoHelperVniSm::QitConfig : public OzoHelperVniConfig::NotifieeConst {
 public:
  QitConfig(Qit::Ptr<OzoHelperVniConfig const> const& config, OzoHelperVniSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(config);
  }
  void ownerIs(OzoHelperVniSm* owner) { owner_ = owner; }
  void onConfigEntry(Bridging::VlanId vlan) override {
    if (owner_) owner_->handleVlanVniMap(vlan);
  }

 private:
  OzoHelperVniSm* owner_;
};

OzoHelperVni::OzoHelperVni(Qit::Name const& name) : Ozo::OzoBaseHelper(name) {
  configIs(Qit::Name("config"));
  statusIs(Qit::Name("status"));
}

OzoHelperVniSm::OzoHelperVniSm(Qit::Ptr<OzoHelperVniConfig const> const& config,
                               Qit::Ptr<OzoHelperVniStatus> const& status)
    : config_(config), status_(status) {
  // With a null configuration no reactor exists, hence the null checks in the methods below.
  if (config_) configReactor_ = new QitConfig(config_, this);
}

OzoHelperVniSm::~OzoHelperVniSm() {
  if (configReactor_) {
    // The reactor is counted and may outlive this machine, so its raw back pointer is cleared
    // before detaching; a later notification then finds no owner and does nothing.
    configReactor_->ownerIs(nullptr);
    configReactor_->notifierIs(nullptr);
  }
}

void OzoHelperVniSm::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  // The reactor is a notifiee of its own, so the switch must be forwarded to it.
  if (configReactor_) configReactor_->hasNotificationActiveIs(active);
}

void OzoHelperVniSm::qitDoZombieReactors(bool zombie) {
  zombie_ = zombie;
  Qit::PtrInterface::qitDoZombieReactors(zombie);
}

}  // namespace OzoHelper

QIT_DEFINE_VALUE_TYPE(OzoHelper::OzoHelperVniConfigEntry, "OzoHelper::OzoHelperVniConfigEntry", "")
QIT_DEFINE_VALUE_TYPE(OzoHelper::OzoHelperVniStatusEntry, "OzoHelper::OzoHelperVniStatusEntry", "")
QIT_DEFINE_ENUM_TYPE(OzoHelper::VlanVniMapConfigAction, "OzoHelper::VlanVniMapConfigAction", "")
QIT_DEFINE_TYPE_OF(OzoHelper::OzoHelperVniConfig, "OzoHelper::OzoHelperVniConfig", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(OzoHelper::OzoHelperVniConfig)
QIT_DEFINE_TYPE_OF(OzoHelper::OzoHelperVniStatus, "OzoHelper::OzoHelperVniStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(OzoHelper::OzoHelperVniStatus)
QIT_DEFINE_TYPE_OF(OzoHelper::OzoHelperVni, "OzoHelper::OzoHelperVni", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(OzoHelper::OzoHelperVni)
