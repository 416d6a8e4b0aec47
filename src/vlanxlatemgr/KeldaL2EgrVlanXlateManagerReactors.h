// The egress VLAN translation manager's reactors: one per watched collection, one per VLAN status, one per
// module's hash-entry status (the last and the VLAN status directory's shared with the ingress manager). Each
// holds a plain back pointer to the manager, cleared when the manager goes (or when the reactor is dropped),
// and reacts only while it has one. Attaching one runs no handler; a watched collection's no-key notification
// runs the manager's whole-collection handler.
#pragma once

#include "Qit/Trace.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateReactorBases.h"

namespace KeldaL2 {

inline Qit::TraceHandle& egrVlanXlateTrace() { return VlanXlate::_defaultTraceHandle(); }

// Declares a reactor on one keyed collection that hands a key to `handler(key)` and the whole collection
// to `handler()`.
#define KELDAL2_EGR_XLATE_DIR_REACTOR_(Reactor, Dir, KeyArg, on, handler)                           \
  class EgrVlanXlateManager::Reactor : public Dir::NotifieeConst {                                  \
   public:                                                                                          \
    Reactor(Qit::Ptr<Dir const> const& n, EgrVlanXlateManager* m) : NotifieeConst(m), manager_(m) { \
      notifierIs(n);                                                                                \
    }                                                                                               \
    void managerIs(EgrVlanXlateManager* m) { manager_ = m; }                                        \
    EgrVlanXlateManager* egrVlanXlateManager() const { return manager_; }                           \
    void on(KeyArg k) override {                                                                    \
      if (manager_) manager_->handler(k);                                                           \
    }                                                                                               \
    void on() override {                                                                            \
      if (manager_) manager_->handler();                                                            \
    }                                                                                               \
    void on##qitImmediate() override { on(); }                                                      \
                                                                                                    \
   private:                                                                                         \
    EgrVlanXlateManager* manager_;                                                                  \
  };

KELDAL2_EGR_XLATE_DIR_REACTOR_(QitEgrPortVlanXlateConfigDir, EgrPortVlanXlateConfigDir,
                               KeldaCentral::PortVlanKey const&, onEgrPortVlanXlateConfig,
                               handleEgrPortVlanXlate)
KELDAL2_EGR_XLATE_DIR_REACTOR_(QitVlanXlateSvpConfigDir, VlanXlateSvpConfigDir,
                               KeldaCentral::PortVlanKey const&, onVlanXlateSvpConfig,
                               handleEgrVlanXlateDvpToTransVlan)
KELDAL2_EGR_XLATE_DIR_REACTOR_(QitVlanSvpConfigDir, VlanSvpConfigDir, Bridging::VlanId, onVlanSvpConfig,
                               handleVlanSvp)
KELDAL2_EGR_XLATE_DIR_REACTOR_(QitEgrVlanXlateVfiConfigDir, EgrVlanXlateVxlanVfiConfigDir, Qit::U32,
                               onEgrVlanXlateVxlanVfiConfig, handleEgrVlanXlateVfiToVni)
#undef KELDAL2_EGR_XLATE_DIR_REACTOR_

class EgrVlanXlateManager::QitVlanStatusDir
    : public vlanXlateReactors::VlanStatusDirReactor<EgrVlanXlateManager,
                                                     &EgrVlanXlateManager::handleVlanChangeEgrVlanXlate,
                                                     &EgrVlanXlateManager::handleVlanChangeEgrVlanXlate> {
 public:
  using VlanStatusDirReactor::VlanStatusDirReactor;
};

// One VLAN's port membership. Made (or pointed at another status of its VLAN) it examines every interface
// of the VLAN.
class EgrVlanXlateManager::QitVlanStatus : public Bridging::VlanStatus::NotifieeConst {
 public:
  QitVlanStatus(Qit::Ptr<Bridging::VlanStatus const> const& n, EgrVlanXlateManager* m)
      : NotifieeConst(m), manager_(m) {
    watch(n);
  }
  void managerIs(EgrVlanXlateManager* m) { manager_ = m; }
  EgrVlanXlateManager* egrVlanXlateManager() const { return manager_; }
  void watch(Qit::Ptr<Bridging::VlanStatus const> const& n) {
    notifierIs(n);
    if (n) handleVlanPortChangeEgrVlanXlate();
  }
  void onVlanPortStatus(Nexo::IntfId const& intf) override { handleVlanPortChangeEgrVlanXlate(intf); }
  void onVlanPortStatus() override { handleVlanPortChangeEgrVlanXlate(); }
  void onVlanPortStatusqitImmediate() override { handleVlanPortChangeEgrVlanXlate(); }
  void handleVlanPortChangeEgrVlanXlate(Nexo::IntfId const& intf) {
    if (manager_ && notifier()) manager_->handleVlanPortChangeEgrVlanXlate(notifier()->vlanId(), intf);
  }
  void handleVlanPortChangeEgrVlanXlate() {
    QTRACE(egrVlanXlateTrace(), 8, "handleVlanPortChangeEgrVlanXlate");
    if (!manager_ || !notifier()) return;
    Qit::Ptr<Bridging::VlanStatus const> const status = notifier();
    for (auto it = status->vlanPortStatusIteratorConst(); it && manager_; ++it) {
      manager_->handleVlanPortChangeEgrVlanXlate(status->vlanId(), it.key());
    }
  }

 private:
  EgrVlanXlateManager* manager_;
};

class EgrVlanXlateManager::QitHashModuleStatus
    : public vlanXlateReactors::HashModuleStatusReactor<EgrVlanXlateManager> {
 public:
  using HashModuleStatusReactor::HashModuleStatusReactor;
};

}  // namespace KeldaL2
