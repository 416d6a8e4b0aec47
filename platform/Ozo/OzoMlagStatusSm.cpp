#include "Ozo/OzoMlagStatusSm.h"

#include <exception>

#include "Qit/Trace.h"

namespace Ozo {

namespace {

Qit::TraceHandle& statusSmTrace() {
  static Qit::TraceHandle& h = Qit::TraceHandle::handle("OzoMlagStatusSm");
  return h;
}

}  // namespace

class MlagStatusSm::StatusReactor : public Mlag::Status::NotifieeConst {
 public:
  StatusReactor(Qit::Ptr<Mlag::Status const> const& status, MlagStatusSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(status);
  }
  void onPeerLinkIntf() override { owner_->reviewPeerLink(); }
  void onNotificationException(Qit::AttributeId id) override {
    QTRACE(statusSmTrace(), 0, "MlagStatusSm peer link hook failed, attribute " << id);
  }

 private:
  MlagStatusSm* owner_;
};

class MlagStatusSm::DataReactor : public OzoCommonSmData::NotifieeConst {
 public:
  DataReactor(Qit::Ptr<OzoCommonSmData const> const& data, MlagStatusSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(data);
  }
  void onMlagIntfPort(Nexo::IntfId const& intf) override { owner_->reviewMlagIntfPort(intf); }
  void onNotificationException(Qit::AttributeId id) override {
    QTRACE(statusSmTrace(), 0, "MlagStatusSm MLAG interface hook failed, attribute " << id);
  }

 private:
  MlagStatusSm* owner_;
};

Qit::Ptr<MlagStatusSm> MlagStatusSm::MlagStatusSmIs(Qit::Ptr<Mlag::Status const> const& mlagStatus,
                                                    Qit::Ptr<OzoCommonSmData const> const& fcsd,
                                                    Qit::Ptr<OzoHelper::MlagHelper> const& mlagHelper) {
  Qit::Ptr<MlagStatusSm> sm = new MlagStatusSm;
  sm->mlagStatusIs(mlagStatus);
  sm->fcsdIs(fcsd);
  sm->mlagHelperIs(mlagHelper);
  if (!mlagHelper) return sm;
  if (mlagStatus) {
    sm->statusReactor_ = new StatusReactor(mlagStatus, sm.ptr());
    sm->reviewPeerLink();
  }
  if (fcsd) {
    sm->dataReactor_ = new DataReactor(fcsd, sm.ptr());
    for (auto it = fcsd->mlagIntfPortIteratorConst(); it; ++it) sm->reviewMlagIntfPort(it.key());
  }
  return sm;
}

MlagStatusSm::~MlagStatusSm() {
  if (statusReactor_) statusReactor_->notifierIs(Qit::Ptr<Mlag::Status const>());
  if (dataReactor_) dataReactor_->notifierIs(Qit::Ptr<OzoCommonSmData const>());
}

void MlagStatusSm::reviewPeerLink() {
  Nexo::IntfId const now = mlagStatus() ? mlagStatus()->peerLinkIntf() : Nexo::IntfId();
  Nexo::IntfId const was = peerLinkIntf();
  if (now == was) return;
  peerLinkIntfIs(now);
  QTRACE(statusSmTrace(), 5, "MlagStatusSm peer link " << was << " -> " << now);
  if (was != Nexo::IntfId()) mlagHelper()->leavePeerLink(was);
  if (now != Nexo::IntfId()) mlagHelper()->joinPeerLink(now);
}

void MlagStatusSm::reviewMlagIntfPort(Nexo::IntfId const& intf) {
  bool const drop = fcsd() && fcsd()->mlagIntfPort(intf);
  QTRACE(statusSmTrace(), 5, "MlagStatusSm MLAG interface port " << intf << (drop ? " drops" : " passes"));
  if (drop)
    mlagHelper()->setMlagIntfDropOnPort(intf);
  else
    mlagHelper()->clearMlagIntfDropOnPort(intf);
}

void MlagStatusSm::verifyIntfs() {
  if (!mlagHelper()) return;
  if (peerLinkIntf() != Nexo::IntfId()) {
    bool const mlagPort = fcsd() && fcsd()->mlagIntfPort(peerLinkIntf());
    mlagHelper()->verifyIntf(peerLinkIntf(), true, mlagPort);
  }
  if (!fcsd()) return;
  for (auto it = fcsd()->mlagIntfPortIteratorConst(); it; ++it) {
    if (it.key() == peerLinkIntf() || !it.value()) continue;
    mlagHelper()->verifyIntf(it.key(), false, true);
  }
}

}  // namespace Ozo

QIT_DEFINE_PLAIN_TYPE(Ozo::MlagStatusSm, "Ozo::MlagStatusSm", "Qit::PtrInterface")
