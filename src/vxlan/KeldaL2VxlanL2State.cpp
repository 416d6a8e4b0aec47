#include "vxlan/KeldaL2VxlanL2State.h"

#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "common/KeldaL2TypeName.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanL2State, "KeldaL2::VxlanL2State", "Qit::PtrInterface")

// Registered under the short name as well: tools name the type either way.
KELDAL2_TYPE_NAME(KeldaL2::VxlanL2State, "VxlanL2State", "Qit::PtrInterface")

namespace KeldaL2 {

Qit::Ptr<VxlanL2State> VxlanL2State::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const checked(args, "VxlanL2State", 0);
  (void)checked;
  return vxlanL2StateFactory();
}

Qit::Ptr<VxlanL2State> vxlanL2StateFactory() { return new VxlanL2State(); }

namespace {

// Reads the record for the MAC side; holds it for its own life.
class VxlanL2StateReader : public VxlanL2StateIf {
 public:
  explicit VxlanL2StateReader(Qit::Ptr<VxlanL2State const> state) : state_(std::move(state)) {}

  bool isRemoteVtepSvp(std::uint16_t svp) const override {
    return !(state_->remoteVtepSvpList(svp) == KeldaCentral::RemoteVtepKey());
  }
  Nexo::IntfId edgeSvp2PortList(std::uint16_t svp) const override { return state_->edgeSvp2PortList(svp); }
  Nexo::IpAddr remoteVtepAddr(std::uint16_t svp) const override {
    return state_->remoteVtepSvpList(svp).vtepAddr();
  }
  std::vector<std::uint16_t> remoteVtepSvps() const override {
    std::vector<std::uint16_t> out;
    for (auto it = state_->remoteVtepSvpListIteratorConst(); it; ++it) out.push_back(it.key());
    return out;
  }
  std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const& intf) const override {
    std::vector<std::uint16_t> out;
    for (auto it = state_->port2EdgeSvpListIteratorConst(); it; ++it) {
      if (it.key().intfId() == intf) out.push_back(it.value().virtualPort().vpIndex());
    }
    return out;
  }
  std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const override {
    return state_->port2EdgeSvpList(KeldaCentral::PortVlanKey(intf, vlan)).virtualPort().vpIndex();
  }

 private:
  Qit::Ptr<VxlanL2State const> state_;
};

}  // namespace

Qit::Ptr<VxlanL2StateIf const> vxlanL2StateReader(Qit::Ptr<VxlanL2State const> const& state) {
  if (!state) return {};
  return new VxlanL2StateReader(state);
}

}  // namespace KeldaL2
