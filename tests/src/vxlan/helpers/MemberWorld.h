// A small world for the per-VLAN member machine of VLAN 10: the VNI helper's world (the helper made, the
// machine built directly), the SVP manager's answer played by a double that serves edge requests inside
// their write, the MAC side recorded, and a few ports and one port-channel with their chip ids.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Qit/Clock.h"
#include "src/mac/machine/helper/HelperWorld.h"
#include "src/vxlan/helpers/VniWorld.h"
#include "vxlan/KeldaL2VxlanVniSm.h"

namespace vnismtest {

using KeldaCentral::PortVlanKey;
using vxlantest::Calls;

inline Nexo::IntfId intf(char const* name) { return Nexo::IntfId(name); }
inline PortVlanKey key(char const* name, std::uint16_t vlan = 10) {
  return PortVlanKey(Nexo::IntfId(name), Bridging::VlanId(vlan));
}

// The SVP manager's answer: a new edge request gets the next index from 100 (none while `full`), a
// withdrawn one loses its result; inside the request's write, as the manager answers.
class SvpAnswer : public KeldaL2::SvpConfig::NotifieeConst {
 public:
  SvpAnswer(Qit::Ptr<KeldaL2::SvpConfig> const& config, Qit::Ptr<KeldaL2::SvpStatus> const& status)
      : config_(config), status_(status) {
    notifierIs(Qit::Ptr<Qit::PtrInterface const>(config.ptr()));
  }
  void onEdgeVportConfig(PortVlanKey const& k) override {
    if (!config_->edgeVportConfigIteratorConst().isMemberOf(k)) {
      status_->edgeVportStatusDel(k);
      return;
    }
    if (status_->edgeVportStatusIteratorConst().isMemberOf(k)) return;
    status_->edgeVportStatusIs(
        KeldaL2::EdgeVportStatusEntry(k, KeldaCentral::VirtualPort(full ? 0xffff : next++), true, false));
  }
  bool full = false;
  Qit::U16 next = 100;

 private:
  Qit::Ptr<KeldaL2::SvpConfig> config_;
  Qit::Ptr<KeldaL2::SvpStatus> status_;
};

// The MAC side as the member machine reaches it: VLAN flushes and host removals and additions, recorded.
class MacRecorder : public HelperTest::TestHelper {
 public:
  MacRecorder(Qit::Ptr<Kest::TimerWheel> const& wheel,
              Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& f, Calls* calls)
      : TestHelper(Qit::Name("macHelper"), wheel, f, 0, KeldaL2::l2xStagingConfigFactory(),
                   KeldaL2::l2StagingStatusFactory()),
        calls_(calls) {}
  void flushVlan(std::uint16_t vlan) override { calls_->push_back("flush " + std::to_string(vlan)); }
  void removeHost(Bridging::MacVlanPair const& k, Bridging::EntryType type) override {
    calls_->push_back("remove " + name(k) + " " + std::to_string(static_cast<std::uint32_t>(type)));
  }
  OzoTypes::TableAddStatus addHost(Bridging::MacVlanPair const& k, Nexo::IntfId const& i,
                                   std::uint16_t tunnel, bool moved, Bridging::EntryType type) override {
    calls_->push_back("add " + name(k) + " " + i.stringValue() + " " + std::to_string(tunnel) + " " +
                      std::to_string(moved) + " " + std::to_string(static_cast<std::uint32_t>(type)) +
                      (probe ? probe(i, k.vlanId()) : std::string()));
    return OzoTypes::TableAddStatus(0);
  }
  // What an addition also records of the world at that moment.
  std::function<std::string(Nexo::IntfId const&, Bridging::VlanId)> probe;

 private:
  static std::string name(Bridging::MacVlanPair const& k) {
    return std::to_string(k.macAddr().toU64() & 0xff) + "/" + std::to_string(k.vlanId().value());
  }
  Calls* calls_;
};

struct MemberWorld {
  MemberWorld() {
    unsetenv("SIMULATION_MODEL");
    KeldaCentral::keldaAttributes()->reset();
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    mac = new MacRecorder(wheel, w.fcsd, &macCalls);
    // An addition shows the edge SVP the MAC side finds for the host's interface.
    mac->probe = [this](Nexo::IntfId const& i, Bridging::VlanId vlan) {
      return " edge " +
             std::to_string(w.state->port2EdgeSvpList(PortVlanKey(i, vlan)).virtualPort().vpIndex());
    };
    for (unsigned p = 1; p <= 4; ++p)
      w.fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet" + std::to_string(p)),
                                  KeldaCentral::KeldaPortId(1, p));
    w.fcsd->keldaIntfToLagIs(intf("Port-Channel1"), KeldaCentral::KeldaLag(7));
    w.fcsd->keldaIntfToLagIs(intf("Port-Channel3"), KeldaCentral::KeldaLag(8));
    w.bridging->switchIntfConfigIs(intf("Port-Channel1"),
                                   Bridging::SwitchIntfConfig(intf("Port-Channel1"), Bridging::VlanId(1),
                                                              Bridging::SwitchportMode::trunk));
    w.vlanUp(10);
    status = w.phy->status(Bridging::VlanId(10));
    config = w.bridging->vlanConfig(Bridging::VlanId(10));
    w.make();
  }
  ~MemberWorld() {
    // The machine goes (cleaning up through the MAC recorder) while the world it reports to is whole.
    w.h->vniSmDelAll();
    sm = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }

  // Builds (and so starts) the machine of VLAN 10.
  KeldaL2::VxlanVniSm& make() {
    sm = KeldaL2::VxlanVniSm::VxlanVniSmIs(Bridging::VlanId(10), w.h.ptr(), status, w.vlanRouting, w.l3Config,
                                           w.svpConfig, w.svpStatus, w.xlateSvp, w.vlanSvpConfig, w.state,
                                           w.fcsd, w.bridgingStatus, mac, w.mlag, config);
    return *sm;
  }
  // A physical member of VLAN 10: through `through` (itself for a plain port), tagged or not.
  void member(char const* port, char const* through, bool tagged) {
    status->intfIs(intf(port), VlanPhyIntfStatusLib::VlanPhyIntf(intf(through), tagged ? 2 : 0));
  }
  void leave(char const* port) { status->intfDel(intf(port)); }
  // The VLAN is the trunk port's native VLAN.
  void native(char const* port) { w.nativeVlans->trunkPortListIs(key(port), true); }
  // A static (type 4) or learned (type 0) host of VLAN 10.
  void host(std::uint64_t n, char const* on, std::uint32_t type) {
    Qit::Ptr<Bridging::FdbStatus> fdb = w.bridgingStatus->fdbStatus(10);
    if (!fdb) {
      fdb = new Bridging::FdbStatus(10);
      w.bridgingStatus->fdbStatusIs(10, fdb);
    }
    fdb->learnedHostIs(
        Bridging::LearnedHost(HelperTest::mac(n), intf(on), Bridging::EntryType(type), 0, 0.0));
  }

  Qit::U16 svpOf(PortVlanKey const& k) const {
    return w.svpStatus->edgeVportStatus(k).virtualPort().vpIndex();
  }
  // The untagged virtual port of a port: its native-VLAN map entry, else its source trunk map entry (0:
  // none).
  Qit::U32 untagged(char const* port) const {
    Qit::U32 const nativeVp = w.slice->portNativeVlanVp(key(port));
    return nativeVp != 0 ? nativeVp : w.h->readTrunkTableMap(intf(port));
  }

  Qit::ManualClockScope clock;
  vxlantest::VniWorld w;
  Calls macCalls;
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<MacRecorder> mac;
  Qit::Ptr<SvpAnswer> answer = new SvpAnswer(w.svpConfig, w.svpStatus);
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus> status;
  Qit::Ptr<Bridging::VlanConfig> config;
  Qit::Ptr<KeldaL2::VxlanVniSm> sm;
};

}  // namespace vnismtest
