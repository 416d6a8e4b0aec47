// The egress VLAN translation manager's reactors: one per watched collection, one per VLAN status, one per
// module's hash-entry status. Each holds a plain back pointer to the manager, cleared when the manager goes
// (or when the reactor is dropped), and reacts only while it has one. Attaching one runs no handler; a
// watched collection's no-key notification runs the manager's whole-collection handler.
#pragma once

#include "Qit/Trace.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"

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

// The VLAN status directory: a VLAN's change runs its handler first, then the VLAN's reactor is brought in
// step (made, re-pointed or dropped).
class EgrVlanXlateManager::QitVlanStatusDir : public Bridging::VlanStatusDir::NotifieeConst {
 public:
  QitVlanStatusDir(Qit::Ptr<Bridging::VlanStatusDir const> const& n, EgrVlanXlateManager* m)
      : NotifieeConst(m), manager_(m) {
    notifierIs(n);
  }
  void managerIs(EgrVlanXlateManager* m) { manager_ = m; }
  EgrVlanXlateManager* egrVlanXlateManager() const { return manager_; }
  void onVlanStatus(Bridging::VlanId v) override {
    if (!manager_) return;
    manager_->handleVlanChangeEgrVlanXlate(v.value());
    if (!manager_) return;
    Qit::Ptr<Bridging::VlanStatus> const status = notifier() ? notifier()->vlanStatus(v) : nullptr;
    if (status) {
      manager_->vlanStatusIs(Qit::Ptr<Bridging::VlanStatus const>(status));
    } else {
      manager_->dropVlanStatus(v);
    }
  }
  void onVlanStatus() override {
    if (!manager_) return;
    manager_->handleVlanChangeEgrVlanXlate();
    if (manager_) manager_->syncVlanStatusReactors();
  }
  void onVlanStatusqitImmediate() override { onVlanStatus(); }

 private:
  EgrVlanXlateManager* manager_;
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

// One module's hash-entry status: every change of one key runs the status handler for it. Made, it walks
// the status it is given (empty at a chip insertion), then starts.
class EgrVlanXlateManager::QitHashModuleStatus : public KeldaCentral::HashEntryStatus::NotifieeConst {
 public:
  QitHashModuleStatus(Qit::Ptr<KeldaCentral::HashEntryStatus> const& status, KeldaCentral::ModId modId,
                      EgrVlanXlateManager* m)
      : NotifieeConst(m), manager_(m), modId_(modId) {
    if (status) {
      QTRACE(egrVlanXlateTrace(), 3, "handleHashModuleStatus");
      for (auto it = status->statusIteratorConst(); it && manager_; ++it)
        manager_->handleHashModuleStatus(it.key());
    }
    notifierIs(status);
    initialized_ = true;
    QTRACE(egrVlanXlateTrace(), 8, "handleInitialized");
  }
  void managerIs(EgrVlanXlateManager* m) { manager_ = m; }
  EgrVlanXlateManager* egrVlanXlateManager() const { return manager_; }
  KeldaCentral::ModId modId() const { return modId_; }
  bool initialized() const { return initialized_; }
  void onStatus(KeldaCentral::HashEntryKey const& key) override {
    if (manager_) manager_->handleHashModuleStatus(key);
  }

 private:
  EgrVlanXlateManager* manager_;
  KeldaCentral::ModId modId_;
  bool initialized_ = false;
};

}  // namespace KeldaL2
