// What the ingress and egress VLAN translation managers share of their reactors: the reactor on one module's
// hash-entry status, the reactor on the VLAN status directory, and the upkeep of the manager's per-module and
// per-VLAN reactor collections. `M` is the manager; it keeps `hashModuleStatus` (module -> its
// `M::QitHashModuleStatus`) and `vlanStatus` (VLAN -> its `M::QitVlanStatus`), and offers
// `handleHashModuleStatus(key)`, `vlanStatusIs(status)` and `dropVlanStatus(vlan)`.
//
// Each reactor holds a plain back pointer to the manager, cleared when the manager goes (or when the reactor
// is dropped), and reacts only while it has one.
#pragma once

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/MultiHash.h"
#include "Qit/Ptr.h"
#include "Qit/Trace.h"
#include "Records/BridgingVlanStatus.h"
#include "vlanxlate/KeldaL2VlanXlateLog.h"

namespace KeldaL2::vlanXlateReactors {

// One module's hash-entry status: every change of one key runs the status handler for it. Made, it walks the
// status it is given (empty at a chip insertion), then starts.
template <class M>
class HashModuleStatusReactor : public KeldaCentral::HashEntryStatus::NotifieeConst {
 public:
  HashModuleStatusReactor(Qit::Ptr<KeldaCentral::HashEntryStatus> const& status, KeldaCentral::ModId modId,
                          M* m)
      : NotifieeConst(m), manager_(m), modId_(modId) {
    if (status) {
      QTRACE(VlanXlate::_defaultTraceHandle(), 3, "handleHashModuleStatus");
      for (auto it = status->statusIteratorConst(); it && manager_; ++it)
        manager_->handleHashModuleStatus(it.key());
    }
    notifierIs(status);
    initialized_ = true;
    QTRACE(VlanXlate::_defaultTraceHandle(), 8, "handleInitialized");
  }
  void managerIs(M* m) { manager_ = m; }
  KeldaCentral::ModId modId() const { return modId_; }
  bool initialized() const { return initialized_; }
  void onStatus(KeldaCentral::HashEntryKey const& key) override {
    if (manager_) manager_->handleHashModuleStatus(key);
  }

 protected:
  M* manager_;

 private:
  KeldaCentral::ModId modId_;
  bool initialized_ = false;
};

// Brings the manager's per-VLAN reactors in step with its VLAN status directory: one for every VLAN status
// present, none for a VLAN that has gone.
template <class M>
void syncVlanStatusReactors(M& m) {
  Qit::Ptr<Bridging::VlanStatusDir const> const dir = m.vlanStatusDir();
  if (!dir) return;
  for (auto it = dir->vlanStatusIteratorConst(); it; ++it)
    m.vlanStatusIs(Qit::Ptr<Bridging::VlanStatus const>(it.value()));
  for (auto it = m.vlanStatusIteratorConst(); it; ++it) {
    if (!dir->vlanStatus(it.key())) m.dropVlanStatus(it.key());
  }
}

// The VLAN status directory: a VLAN's change runs the manager's VLAN handler (`onVlan`) first, then the
// VLAN's reactor is brought in step (made, re-pointed or dropped); the no-key notification runs the
// whole-directory handler (`onAll`), then the upkeep of every VLAN's reactor.
template <class M, void (M::*onVlan)(Qit::U16), void (M::*onAll)()>
class VlanStatusDirReactor : public Bridging::VlanStatusDir::NotifieeConst {
 public:
  VlanStatusDirReactor(Qit::Ptr<Bridging::VlanStatusDir const> const& n, M* m)
      : NotifieeConst(m), manager_(m) {
    notifierIs(n);
  }
  void managerIs(M* m) { manager_ = m; }
  void onVlanStatus(Bridging::VlanId v) override {
    if (!manager_) return;
    (manager_->*onVlan)(v.value());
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
    (manager_->*onAll)();
    if (manager_) syncVlanStatusReactors(*manager_);
  }
  void onVlanStatusqitImmediate() override { onVlanStatus(); }

 private:
  M* manager_;
};

// Creates, re-points (no replay) or, for a null status, drops the reactor of module `modId`.
template <class M>
void hashModuleStatusUpkeep(M& m, KeldaCentral::ModId modId,
                            Qit::Ptr<KeldaCentral::HashEntryStatus> const& status) {
  using Reactor = typename M::QitHashModuleStatus;
  Qit::Ptr<Reactor> const held = m.hashModuleStatus(modId);
  if (!status) {
    if (held) held->managerIs(nullptr);
    m.hashModuleStatusDel(modId);
    return;
  }
  if (held) {
    held->notifierIs(status);
    return;
  }
  m.hashModuleStatusIs(modId, Qit::Ptr<Reactor>(new Reactor(status, modId, &m)));
}

// Makes the reactor of a VLAN status, or points the VLAN's reactor at it (its `watch`).
template <class M>
void vlanStatusUpkeep(M& m, Qit::Ptr<Bridging::VlanStatus const> const& status) {
  using Reactor = typename M::QitVlanStatus;
  Bridging::VlanId const vlan = status->vlanId();
  Qit::Ptr<Reactor> const held = m.vlanStatus(vlan);
  if (held) {
    if (held->notifier() != status) held->watch(status);
    return;
  }
  m.vlanStatusIs(vlan, Qit::Ptr<Reactor>(new Reactor(status, &m)));
}

// Drops a VLAN's reactor, muted first.
template <class M>
void dropVlanStatusReactor(M& m, Bridging::VlanId vlanId) {
  auto const held = m.vlanStatus(vlanId);
  if (!held) return;
  held->managerIs(nullptr);
  held->notifierIs(nullptr);
  m.vlanStatusDel(vlanId);
}

}  // namespace KeldaL2::vlanXlateReactors
