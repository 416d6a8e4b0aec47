#include "Ozo/OzoMlagStatusSm.h"

#include <exception>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Trace.h"

namespace Ozo {

namespace {

Qit::TraceHandle& statusSmTrace() {
  static Qit::TraceHandle& h = Qit::TraceHandle::handle("OzoMlagStatusSm");
  return h;
}

bool peerLinkHooksWithheld = false;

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
  // A port-channel's members changed: the peer link's ports follow when it is that port-channel.
  void onLagToPort(Nexo::IntfId const& lag) override {
    if (lag == owner_->peerLinkIntf()) owner_->reviewPeerLink();
  }
  void onNotificationException(Qit::AttributeId id) override {
    QTRACE(statusSmTrace(), 0, "MlagStatusSm MLAG interface hook failed, attribute " << id);
  }

 private:
  MlagStatusSm* owner_;
};

// The chip layer's modules: a module that comes back after it went is handed its ports again.
class MlagStatusSm::ModuleReactor : public KeldaCentral::FeatureAgentCommonSmData::NotifieeConst {
 public:
  ModuleReactor(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& data, MlagStatusSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(data);
  }
  void onModInfoCache(Qit::Arg<KeldaCentral::ModId> modId) override {
    if (notifier() && notifier()->modInfoCacheIteratorConst().isMemberOf(modId))
      owner_->reviewModuleBack(modId.value());
    else
      owner_->gone_.insert(modId.value());
  }
  void onNotificationException(Qit::AttributeId id) override {
    QTRACE(statusSmTrace(), 0, "MlagStatusSm module hook failed, attribute " << id);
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
    if (auto const* chips = dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(fcsd.ptr()))
      sm->moduleReactor_ = new ModuleReactor(chips, sm.ptr());
  }
  return sm;
}

MlagStatusSm::~MlagStatusSm() {
  if (statusReactor_) statusReactor_->notifierIs(Qit::Ptr<Mlag::Status const>());
  if (dataReactor_) dataReactor_->notifierIs(Qit::Ptr<OzoCommonSmData const>());
  if (moduleReactor_) moduleReactor_->notifierIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>());
}

// The helper dropped a module's peer-link indexes and MLAG ports when the module went; as the module
// comes back, each peer-link port and each MLAG interface port on it is handed to the helper again.
void MlagStatusSm::reviewModuleBack(std::uint32_t modId) {
  if (!gone_.erase(modId)) return;
  auto const* chips = dynamic_cast<KeldaCentral::FeatureAgentCommonSmData const*>(fcsd().ptr());
  if (!chips) return;
  auto const onModule = [&](Nexo::IntfId const& intf) {
    return chips->keldaIntfToPortIdIteratorConst().isMemberOf(intf) &&
           chips->keldaIntfToPortId(intf).module == modId;
  };
  QTRACE(statusSmTrace(), 5, "MlagStatusSm module " << modId << " is back");
  for (Nexo::IntfId const& port : joined_) {
    if (!onModule(port)) continue;
    QTRACE(statusSmTrace(), 5, "MlagStatusSm peer link " << peerLinkIntf() << ": " << port << " joins again");
    if (!peerLinkHooksWithheld) mlagHelper()->joinPeerLink(port);
  }
  std::vector<Nexo::IntfId> mlagPorts;
  for (auto it = chips->mlagIntfPortIteratorConst(); it; ++it)
    if (it.value() && onModule(it.key())) mlagPorts.push_back(it.key());
  for (Nexo::IntfId const& port : mlagPorts) reviewMlagIntfPort(port);
}

void MlagStatusSm::peerLinkHooksWithheldIs(bool withheld) { peerLinkHooksWithheld = withheld; }

std::set<Nexo::IntfId> MlagStatusSm::wantedPeerLinkPorts() const {
  std::set<Nexo::IntfId> ports;
  Nexo::IntfId const link = peerLinkIntf();
  if (link == Nexo::IntfId()) return ports;
  if (!Nexo::PortChannelIntfId::isPortChannelIntfId(link)) {
    ports.insert(link);
    return ports;
  }
  if (!fcsd()) return ports;
  Ozo::OzoPortList const members = fcsd()->lagToPort(link);
  for (auto const& [member, in] : members.entries())
    if (in) ports.insert(member);
  return ports;
}

void MlagStatusSm::reviewPeerLink() {
  Nexo::IntfId const now = mlagStatus() ? mlagStatus()->peerLinkIntf() : Nexo::IntfId();
  Nexo::IntfId const was = peerLinkIntf();
  if (now != was) {
    peerLinkIntfIs(now);
    QTRACE(statusSmTrace(), 5, "MlagStatusSm peer link " << was << " -> " << now);
  }
  std::set<Nexo::IntfId> const wanted = wantedPeerLinkPorts();
  // Every port that is no longer part of the peer link leaves before the new ones join.
  std::vector<Nexo::IntfId> leaving, joining;
  for (Nexo::IntfId const& port : joined_)
    if (!wanted.count(port)) leaving.push_back(port);
  for (Nexo::IntfId const& port : wanted)
    if (!joined_.count(port)) joining.push_back(port);
  for (Nexo::IntfId const& port : leaving) {
    joined_.erase(port);
    QTRACE(statusSmTrace(), 5, "MlagStatusSm peer link " << now << ": " << port << " leaves");
    if (!peerLinkHooksWithheld) mlagHelper()->leavePeerLink(port);
  }
  for (Nexo::IntfId const& port : joining) {
    joined_.insert(port);
    QTRACE(statusSmTrace(), 5, "MlagStatusSm peer link " << now << ": " << port << " joins");
    if (!peerLinkHooksWithheld) mlagHelper()->joinPeerLink(port);
  }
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
  for (Nexo::IntfId const& port : joined_) {
    bool const mlagPort = fcsd() && fcsd()->mlagIntfPort(port);
    mlagHelper()->verifyIntf(port, true, mlagPort);
  }
  if (!fcsd()) return;
  for (auto it = fcsd()->mlagIntfPortIteratorConst(); it; ++it) {
    if (joined_.count(it.key()) || !it.value()) continue;
    mlagHelper()->verifyIntf(it.key(), false, true);
  }
}

}  // namespace Ozo

QIT_DEFINE_PLAIN_TYPE(Ozo::MlagStatusSm, "Ozo::MlagStatusSm", "Qit::PtrInterface")
