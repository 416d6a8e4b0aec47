// The ingress VLAN translation manager's reactors: one per watched collection, one per VLAN status, one per
// module's hash-entry status. Each holds a plain back pointer to the manager, cleared when the manager goes
// (or when the reactor is dropped), and reacts only while it has one.
#pragma once

#include "Qit/Trace.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateReactorBases.h"

namespace KeldaL2 {

// Turns change notifications into calls on the manager. A notification for one key passes on just
// that key, and one for a whole collection calls the manager's handler without arguments, as does
// the immediate form. No value or kind of change is handed over, so the handler has to read the
// collection for the current state. The VLAN status directory and the hash-entry status take their
// behaviour from shared reactor bases. The per-VLAN reactor differs from the rest: it can be
// pointed at another status object, and it walks the member interfaces itself.
inline Qit::TraceHandle& vlanXlateTrace() { return VlanXlate::_defaultTraceHandle(); }

class VlanXlateManager::QitPortVlanXlateConfigDir : public PortVlanXlateConfigDir::NotifieeConst {
 public:
  QitPortVlanXlateConfigDir(Qit::Ptr<PortVlanXlateConfigDir const> const& n, VlanXlateManager* m)
      : NotifieeConst(m), manager_(m) {
    // Attached last, once the initializer list has set manager_, so a notification raised while
    // attaching would already find the manager. The other reactors defined out in full here keep
    // the same order.
    notifierIs(n);
  }
  void managerIs(VlanXlateManager* m) { manager_ = m; }
  VlanXlateManager* vlanXlateManager() const { return manager_; }
  void onPortVlanXlateConfig(KeldaCentral::PortVlanKey const& k) override {
    if (manager_) manager_->handlePortVlanXlate(k);
  }
  void onPortVlanXlateConfig() override {
    if (manager_) manager_->handlePortVlanXlate();
  }
  void onPortVlanXlateConfigqitImmediate() override { onPortVlanXlateConfig(); }

 private:
  VlanXlateManager* manager_;
};

class VlanXlateManager::QitVlanXlateSvpConfigDir : public VlanXlateSvpConfigDir::NotifieeConst {
 public:
  QitVlanXlateSvpConfigDir(Qit::Ptr<VlanXlateSvpConfigDir const> const& n, VlanXlateManager* m)
      : NotifieeConst(m), manager_(m) {
    notifierIs(n);
  }
  void managerIs(VlanXlateManager* m) { manager_ = m; }
  VlanXlateManager* vlanXlateManager() const { return manager_; }
  void onVlanXlateSvpConfig(KeldaCentral::PortVlanKey const& k) override {
    if (manager_) manager_->handleVlanXlateSvp(k);
  }
  void onVlanXlateSvpConfig() override {
    if (manager_) manager_->handleVlanXlateSvp();
  }
  void onVlanXlateSvpConfigqitImmediate() override { onVlanXlateSvpConfig(); }

 private:
  VlanXlateManager* manager_;
};

class VlanXlateManager::QitVlanSvpConfigDir : public VlanSvpConfigDir::NotifieeConst {
 public:
  QitVlanSvpConfigDir(Qit::Ptr<VlanSvpConfigDir const> const& n, VlanXlateManager* m)
      : NotifieeConst(m), manager_(m) {
    notifierIs(n);
  }
  void managerIs(VlanXlateManager* m) { manager_ = m; }
  VlanXlateManager* vlanXlateManager() const { return manager_; }
  void onVlanSvpConfig(Bridging::VlanId v) override {
    if (manager_) manager_->handleVlanSvp(v);
  }
  void onVlanSvpConfig() override {
    if (manager_) manager_->handleVlanSvp();
  }
  void onVlanSvpConfigqitImmediate() override { onVlanSvpConfig(); }

 private:
  VlanXlateManager* manager_;
};

class VlanXlateManager::QitVlanXlateDipConfigDir : public VlanXlateDipConfigDir::NotifieeConst {
 public:
  QitVlanXlateDipConfigDir(Qit::Ptr<VlanXlateDipConfigDir const> const& n, VlanXlateManager* m)
      : NotifieeConst(m), manager_(m) {
    notifierIs(n);
  }
  void managerIs(VlanXlateManager* m) { manager_ = m; }
  VlanXlateManager* vlanXlateManager() const { return manager_; }
  // Additions and removals both arrive here. The manager looks the address up in the configuration
  // again and inserts it when found, or withdraws it when not.
  void onVlanXlateDipConfig(Nexo::IpAddr dip) override {
    if (manager_) manager_->handleVlanXlateDip(dip);
  }
  void onVlanXlateDipConfig() override {
    if (manager_) manager_->handleVlanXlateDip();
  }
  void onVlanXlateDipConfigqitImmediate() override { onVlanXlateDipConfig(); }

 private:
  VlanXlateManager* manager_;
};

// The same handler name is given twice because it is overloaded: the type of each template
// parameter picks one overload, the one taking a VLAN id or the one without arguments.
class VlanXlateManager::QitVlanStatusDir
    : public vlanXlateReactors::VlanStatusDirReactor<VlanXlateManager,
                                                     &VlanXlateManager::handleVlanChangeVlanXlate,
                                                     &VlanXlateManager::handleVlanChangeVlanXlate> {
 public:
  using VlanStatusDirReactor::VlanStatusDirReactor;
};

// One VLAN's port membership.
class VlanXlateManager::QitVlanStatus : public Bridging::VlanStatus::NotifieeConst {
 public:
  QitVlanStatus(Qit::Ptr<Bridging::VlanStatus const> const& n, VlanXlateManager* m)
      : NotifieeConst(m), manager_(m) {
    notifierIs(n);
  }
  void managerIs(VlanXlateManager* m) { manager_ = m; }
  VlanXlateManager* vlanXlateManager() const { return manager_; }
  // Re-points the reactor to another status of its VLAN and re-evaluates all its interfaces.
  void watch(Qit::Ptr<Bridging::VlanStatus const> const& n) {
    // Must come before the pass below, which takes the VLAN and its interfaces from notifier().
    // With a null status the reactor is left detached and no interface is re-evaluated.
    notifierIs(n);
    if (n) handleVlanPortChangeVlanXlate();
  }
  void onVlanPortStatus(Nexo::IntfId const& intf) override { handleVlanPortChangeVlanXlate(intf); }
  void onVlanPortStatus() override { handleVlanPortChangeVlanXlate(); }
  void onVlanPortStatusqitImmediate() override { handleVlanPortChangeVlanXlate(); }
  void handleVlanPortChangeVlanXlate(Nexo::IntfId const& intf) {
    // The VLAN id comes from the watched status, so a detached reactor has nothing to report and
    // the call is dropped.
    if (manager_ && notifier()) manager_->handleVlanPortChangeVlanXlate(notifier()->vlanId(), intf);
  }
  void handleVlanPortChangeVlanXlate() {
    QTRACE(vlanXlateTrace(), 8, "handleVlanPortChangeVlanXlate");
    if (!manager_ || !notifier()) return;
    // A counted reference of its own keeps this status alive for the walk, even if a handler
    // re-enters and points the reactor elsewhere. The walk then finishes on the status it began
    // with.
    Qit::Ptr<Bridging::VlanStatus const> const status = notifier();
    // manager_ is tested again at each step because a handler call may lead to managerIs(nullptr),
    // after which the next call would go through a null pointer. Just the interfaces listed in the
    // status are visited, so one that has already left is not seen here.
    for (auto it = status->vlanPortStatusIteratorConst(); it && manager_; ++it) {
      manager_->handleVlanPortChangeVlanXlate(status->vlanId(), it.key());
    }
  }

 private:
  VlanXlateManager* manager_;
};

// Adds nothing to the shared base but its constructors; it completes the nested class that the
// manager declares.
class VlanXlateManager::QitHashModuleStatus
    : public vlanXlateReactors::HashModuleStatusReactor<VlanXlateManager> {
 public:
  using HashModuleStatusReactor::HashModuleStatusReactor;
};

}  // namespace KeldaL2
