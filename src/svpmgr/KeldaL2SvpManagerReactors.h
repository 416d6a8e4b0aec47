// The SVP manager's reactors: on the request record, the QoS trust status and the VTEP counter status.
// Each holds a plain back pointer to the manager, cleared when the manager goes, and forwards only while
// it has one. Attaching at construction replays nothing; pointed at another object, a reactor replays.
#pragma once

#include "svpmgr/KeldaL2SvpManager.h"

namespace KeldaL2 {

class SvpManager::QitSvpConfig : public SvpConfig::NotifieeConst {
 public:
  QitSvpConfig(Qit::Ptr<SvpConfig const> const& n, SvpManager* m) : NotifieeConst(m), manager_(m) {
    NotifieeConst::notifierIs(Qit::Ptr<Qit::PtrInterface const>(n));
  }
  void svpManagerIs(SvpManager* m) { manager_ = m; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
    if (!dynamic_cast<SvpConfig const*>(n.ptr())) {
      NotifieeConst::notifierIs(nullptr);
      return;
    }
    if (n.ptr() == qitNotifier()) return;
    NotifieeConst::notifierIs(n);
    if (manager_ && !qitZombie()) manager_->handleEdgeVport();
    if (manager_ && !qitZombie()) manager_->handleVfiEdgeVport();
    if (manager_ && !qitZombie()) manager_->handleRemoteVtep();
    if (manager_ && !qitZombie()) manager_->handleVlanVport();
  }
  void onEdgeVportConfig(KeldaCentral::PortVlanKey const& k) override {
    if (manager_) manager_->handleEdgeVport(k);
  }
  void onEdgeVportConfigqitImmediate() override {
    if (manager_) manager_->handleEdgeVport();
  }
  void onVfiEdgeVportConfig(PortTagKey const& k) override {
    if (manager_) manager_->handleVfiEdgeVport(k);
  }
  void onVfiEdgeVportConfigqitImmediate() override {
    if (manager_) manager_->handleVfiEdgeVport();
  }
  void onRemoteVtepConfig(KeldaCentral::RemoteVtepKey const& k) override {
    if (manager_) manager_->handleRemoteVtep(k);
  }
  void onRemoteVtepConfigqitImmediate() override {
    if (manager_) manager_->handleRemoteVtep();
  }
  void onVlanVportConfig(Bridging::VlanId v) override {
    if (manager_) manager_->handleVlanVport(v);
  }
  void onVlanVportConfigqitImmediate() override {
    if (manager_) manager_->handleVlanVport();
  }

 private:
  SvpManager* manager_;
};

class SvpManager::QitQosTrustStatus : public KeldaCommon::Qos::TrustStatus::NotifieeConst {
 public:
  QitQosTrustStatus(Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& n, SvpManager* m)
      : NotifieeConst(m), manager_(m) {
    NotifieeConst::notifierIs(Qit::Ptr<Qit::PtrInterface const>(n));
  }
  void svpManagerIs(SvpManager* m) { manager_ = m; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
    bool const moved = n && n.ptr() != qitNotifier();
    NotifieeConst::notifierIs(n);
    if (moved && manager_ && !qitZombie()) manager_->handleDefaultSvps();
  }
  void onDscpTableProfile() override { changed(); }
  void onDefDscpProfile() override { changed(); }
  void onGlobalCosProfile() override { changed(); }

 private:
  void changed() {
    if (manager_) manager_->handleDefaultSvps();
  }
  SvpManager* manager_;
};

class SvpManager::QitVtepFlxCntStatus : public Ozo::FlexCounter::VtepFlexCounterStatus::NotifieeConst {
 public:
  QitVtepFlxCntStatus(Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus const> const& n, SvpManager* m)
      : NotifieeConst(m), manager_(m) {
    NotifieeConst::notifierIs(Qit::Ptr<Qit::PtrInterface const>(n));
  }
  void svpManagerIs(SvpManager* m) { manager_ = m; }
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& n) override {
    bool const moved = n && n.ptr() != qitNotifier();
    NotifieeConst::notifierIs(n);
    if (moved && manager_ && !qitZombie()) manager_->handleVtepFlexCounter();
  }
  void onVtepCounterInfo(Nexo::IpAddr a) override {
    if (manager_) manager_->handleVtepFlexCounter(a);
  }
  void onVtepCounterInfoqitImmediate() override {
    if (manager_) manager_->handleVtepFlexCounter();
  }

 private:
  SvpManager* manager_;
};

}  // namespace KeldaL2
