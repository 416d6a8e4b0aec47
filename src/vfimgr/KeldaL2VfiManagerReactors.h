// The VFI manager's reactors, one per watched input. Each holds a plain back pointer to the manager,
// cleared when the manager goes, and forwards only while it has one. Pointed at another object, a reactor
// replays that input's handler.
#pragma once

#include "vfimgr/KeldaL2VfiManager.h"

namespace KeldaL2 {

// Carries changes in the manager's watched collections into its handlers: a keyed notification
// runs the handler for that one VLAN or VNI, and an immediate one runs the handler that takes no
// key. Configuration changes go to handleVfi, layer-3 flood indexes to the UUC and UMC handlers,
// topology changes to handleVfiUpdate and counter changes to handleVniFlexCounter. The reactors
// keep no state of their own beyond the back pointer. Clearing that pointer with managerIs
// silences a reactor but does not detach it from its notifier.
class VfiManager::QitVfiConfigDir : public VfiConfigDir::Notifiee {
 public:
  QitVfiConfigDir(Qit::Ptr<VfiConfigDir> const& n, VfiManager* m) : Notifiee(m), manager_(m) {
    // The qualified call bypasses the override below, so attaching at construction does not run
    // its replay.
    Notifiee::notifierIs(Qit::Ptr<Qit::PtrInterface const>(n));
  }
  void managerIs(VfiManager* m) { manager_ = m; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
    // Compared before the base call, because that call changes the notifier; compared afterwards,
    // the two would match and no replay would run. Null, or the object already watched, gives no
    // replay.
    bool const moved = n && n.ptr() != qitNotifier();
    Notifiee::notifierIs(n);
    if (moved && manager_) manager_->handleVfi();
  }
  void onVfiConfig(Bridging::VlanId v) override {
    if (manager_) manager_->handleVfi(v);
  }
  void onVfiConfigqitImmediate() override {
    if (manager_) manager_->handleVfi();
  }

 private:
  VfiManager* manager_;
};

class VfiManager::QitVfiL3Status : public KeldaCentral::VfiL3Status::NotifieeConst {
 public:
  QitVfiL3Status(Qit::Ptr<KeldaCentral::VfiL3Status const> const& n, VfiManager* m)
      : NotifieeConst(m), manager_(m) {
    NotifieeConst::notifierIs(Qit::Ptr<Qit::PtrInterface const>(n));
  }
  void managerIs(VfiManager* m) { manager_ = m; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
    bool const moved = n && n.ptr() != qitNotifier();
    NotifieeConst::notifierIs(n);
    if (moved && manager_) {
      // One reactor serves both flood-index collections of the status object, so a move replays
      // both, UUC first.
      manager_->handleVfiUucL3Status();
      manager_->handleVfiUmcL3Status();
    }
  }
  void onVfiUucL3StatusEntry(Bridging::VlanId v) override {
    if (manager_) manager_->handleVfiUucL3Status(v.value());
  }
  void onVfiUucL3StatusEntryqitImmediate() override {
    if (manager_) manager_->handleVfiUucL3Status();
  }
  void onVfiUmcL3StatusEntry(Bridging::VlanId v) override {
    if (manager_) manager_->handleVfiUmcL3Status(v.value());
  }
  void onVfiUmcL3StatusEntryqitImmediate() override {
    if (manager_) manager_->handleVfiUmcL3Status();
  }

 private:
  VfiManager* manager_;
};

class VfiManager::QitVlanToTopoDir : public KeldaVlanTopo::VlanToTopoDir::NotifieeConst {
 public:
  QitVlanToTopoDir(Qit::Ptr<KeldaVlanTopo::VlanToTopoDir const> const& n, VfiManager* m)
      : NotifieeConst(m), manager_(m) {
    NotifieeConst::notifierIs(Qit::Ptr<Qit::PtrInterface const>(n));
  }
  void managerIs(VfiManager* m) { manager_ = m; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
    bool const moved = n && n.ptr() != qitNotifier();
    NotifieeConst::notifierIs(n);
    if (moved && manager_) manager_->handleVfiUpdate();
  }
  // Group, class id and profile id all end up in the same VFI entry, so a change in any of the
  // three takes the one update road.
  void onVlanToTopo(Bridging::VlanId v) override { update(v); }
  void onVlanToClassId(Bridging::VlanId v) override { update(v); }
  void onVlanToProfileId(Bridging::VlanId v) override { update(v); }
  void onVlanToTopoqitImmediate() override { updateAll(); }
  void onVlanToClassIdqitImmediate() override { updateAll(); }
  void onVlanToProfileIdqitImmediate() override { updateAll(); }

 private:
  void update(Bridging::VlanId v) {
    if (manager_) manager_->handleVfiUpdate(v);
  }
  void updateAll() {
    if (manager_) manager_->handleVfiUpdate();
  }
  VfiManager* manager_;
};

// The two counter reactors forward per-VNI changes only.
template <FlexCounters::FeatureId kFeature>
class VniFlxCntReactor : public Ozo::FlexCounter::VniFlexCounterStatus::NotifieeConst {
 public:
  VniFlxCntReactor(Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus const> const& n, VfiManager* m)
      : NotifieeConst(m), manager_(m) {
    NotifieeConst::notifierIs(Qit::Ptr<Qit::PtrInterface const>(n));
  }
  void managerIs(VfiManager* m) { manager_ = m; }
  // The notification names only the VNI, so the feature comes from the template argument: ingress
  // for the VFI entry, egress for the EGR_VFI entry.
  void onVniCounterInfo(Vxlan::Vni vni) override {
    if (manager_) manager_->handleVniFlexCounter(vni, kFeature);
  }

 private:
  VfiManager* manager_;
};

// Both counter inputs have the same C++ type; the separate classes keep their features apart.
class VfiManager::QitVniIngressFlxCntStatus : public VniFlxCntReactor<FlexCounters::VniIngress_> {
 public:
  using VniFlxCntReactor::VniFlxCntReactor;
};
class VfiManager::QitVniEgressFlxCntStatus : public VniFlxCntReactor<FlexCounters::VniEgress_> {
 public:
  using VniFlxCntReactor::VniFlxCntReactor;
};

}  // namespace KeldaL2
