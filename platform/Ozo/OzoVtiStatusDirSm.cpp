/*
 * Turns changes in a directory of VTI statuses into setup and cleanup hooks. One reactor follows
 * the directory's entries, and a further reactor per known entry follows that status's attributes.
 * Hooks wait for initialization, which walks the whole directory and applies the current values.
 * The groups handed over are remembered per interface, so that they can be reported again once
 * they end.
 */
#include "Ozo/OzoVtiStatusDirSm.h"

#include <vector>

namespace Ozo::VXLAN {

class VtiStatusDirSm::DirReactor : public Vxlan::VtiStatusDir::NotifieeConst {
 public:
  DirReactor(Qit::Ptr<Vxlan::VtiStatusDir const> const& dir, VtiStatusDirSm* sm)
      : NotifieeConst(sm), sm_(sm) {
    notifierIs(dir);
  }
  void smIs(VtiStatusDirSm* sm) { sm_ = sm; }
  void onVtiStatus(Nexo::IntfId const& intf) override {
    if (!qitZombie() && sm_) sm_->handleVti(intf);
  }

 private:
  VtiStatusDirSm* sm_;
};

class VtiStatusDirSm::VtiReactor : public Vxlan::VtiStatus::NotifieeConst {
 public:
  VtiReactor(Qit::Ptr<Vxlan::VtiStatus const> const& status, VtiStatusDirSm* sm)
      : NotifieeConst(sm), status_(status), sm_(sm) {
    notifierIs(status);
  }
  void smIs(VtiStatusDirSm* sm) { sm_ = sm; }
  Qit::Ptr<Vxlan::VtiStatus const> const& status() const { return status_; }
  void onUdpPort() override {
    if (live()) sm_->doSetupVxlanDestUdpPort(status_->intfId(), status_->udpPort());
  }
  void onSrcIpAddr() override {
    if (live()) sm_->doSetupVxlanSrcAddr(status_->intfId(), status_->srcIpAddr());
  }
  void onAnygateVtepAddr() override {
    if (live()) sm_->doSetupVxlanAnygateVtepAddr(status_->intfId(), status_->anygateVtepAddr());
  }
  void onMcastGrpDecap(Nexo::IpAddr group) override {
    if (live()) sm_->handleGroup(status_->intfId(), group);
  }

 private:
  // A change that arrives before initialization can be dropped here, because applyVti later reads
  // every current value from the status.
  bool live() const { return !qitZombie() && sm_ && sm_->initialized(); }
  Qit::Ptr<Vxlan::VtiStatus const> status_;
  VtiStatusDirSm* sm_;
};

VtiStatusDirSm::VtiStatusDirSm(Qit::String8 const& name,
                               Qit::Ptr<Vxlan::VtiStatusDir const> const& vtiStatusDir)
    : name_(name), vtiStatusDir_(vtiStatusDir) {
  if (vtiStatusDir_) dirReactor_ = new DirReactor(vtiStatusDir_, this);
}

VtiStatusDirSm::~VtiStatusDirSm() {
  if (dirReactor_) {
    // Reactors are reference counted and may outlive the machine, so each is made a zombie and
    // loses its raw back pointer.
    dirReactor_->qitDoZombieReactors(true);
    dirReactor_->smIs(nullptr);
  }
  for (auto& [intf, reactor] : vti_) {
    reactor->qitDoZombieReactors(true);
    reactor->smIs(nullptr);
  }
}

void VtiStatusDirSm::qitDoZombieReactors(bool zombie) {
  Qit::PtrInterface::qitDoZombieReactors(zombie);
  if (dirReactor_) dirReactor_->qitDoZombieReactors(zombie);
  for (auto& [intf, reactor] : vti_) reactor->qitDoZombieReactors(zombie);
}

void VtiStatusDirSm::initializedIs(bool initialized) {
  if (initialized == initialized_) return;
  initialized_ = initialized;
  if (!initialized_ || !vtiStatusDir_) return;
  // Keys are collected first, so the walk does not depend on the directory staying unchanged while
  // hooks run.
  std::vector<Nexo::IntfId> intfs;
  for (auto it = vtiStatusDir_->vtiStatusIteratorConst(); it; ++it) intfs.push_back(it.key());
  for (Nexo::IntfId const& intf : intfs) handleVti(intf);
}

void VtiStatusDirSm::handleVti(Nexo::IntfId const& intf) {
  Qit::Ptr<Vxlan::VtiStatus> const status = vtiStatusDir_->vtiStatus(intf);
  auto const known = vti_.find(intf);
  // A different status object under the same interface also retires the old reactor, which would
  // otherwise keep reporting the replaced object.
  if (known != vti_.end() && (!status || known->second->status() != status)) {
    known->second->qitDoZombieReactors(true);
    known->second->smIs(nullptr);
    vti_.erase(known);
  }
  if (!status) {
    if (!initialized_) return;
    doCleanup(intf);
    // The groups are copied and forgotten before the hooks run, so a hook called for an ended
    // group no longer finds it recorded. With two groups remembered, doCleanup runs once and
    // doSetupMcastGrpDecap twice.
    std::set<Nexo::IpAddr> const groups = groups_[intf];
    groups_.erase(intf);
    for (Nexo::IpAddr group : groups) doSetupMcastGrpDecap(intf, group);
    return;
  }
  if (!vti_.count(intf)) vti_[intf] = new VtiReactor(status, this);
  if (initialized_) applyVti(*status);
}

void VtiStatusDirSm::applyVti(Vxlan::VtiStatus const& status) {
  Nexo::IntfId const intf = status.intfId();
  doSetupVxlanDestUdpPort(intf, status.udpPort());
  doSetupVxlanSrcAddr(intf, status.srcIpAddr());
  doSetupVxlanAnygateVtepAddr(intf, status.anygateVtepAddr());
  // Remembered and current groups are joined so that vanished ones are handled too: with A and B
  // remembered and B and C current, A is dropped, B kept and C added, and the hook runs for all
  // three. The set is a copy because handleGroup changes the remembered one.
  std::set<Nexo::IpAddr> groups = groups_[intf];
  for (auto it = status.mcastGrpDecapIteratorConst(); it; ++it) groups.insert(it.key());
  for (Nexo::IpAddr group : groups) handleGroup(intf, group);
}

void VtiStatusDirSm::handleGroup(Nexo::IntfId const& intf, Nexo::IpAddr group) {
  // The chip side never sees a reserved group.
  if (group.isReservedMulticast()) return;
  // Membership comes from the current status, not from the kind of change. The record is updated
  // before the hook, whose arguments are the same for an added and an ended group.
  Qit::Ptr<Vxlan::VtiStatus> const status = vtiStatusDir_ ? vtiStatusDir_->vtiStatus(intf) : nullptr;
  if (status && status->mcastGrpDecap(group))
    groups_[intf].insert(group);
  else
    groups_[intf].erase(group);
  doSetupMcastGrpDecap(intf, group);
}

}  // namespace Ozo::VXLAN
