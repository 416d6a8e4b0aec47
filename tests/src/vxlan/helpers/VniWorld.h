// A small world for the VNI bridging helper: every record it reads and writes, a recording double of the
// per-VLAN member machines (or the real ones), and the layer-3 side played by hand (its status entries and
// VLAN SVP answers).
#pragma once

#include <string>
#include <vector>

#include "Qit/Assert.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace vxlantest {

using Calls = std::vector<std::string>;

// Records what the helper asks of a member machine.
class VniSmDouble : public KeldaL2::VxlanVniSmIf {
 public:
  // The double keeps a raw pointer to the log, so the log must outlive it. Each entry carries the
  // VLAN number, so making one for VLAN 10 appends "made 10".
  VniSmDouble(Bridging::VlanId vlan, Calls* calls) : vlan_(vlan), calls_(calls) {
    calls_->push_back("made " + std::to_string(vlan.value()));
  }
  // The destructor writes too, so a test can see when the last reference to a machine is dropped,
  // not just that the helper stopped using it.
  ~VniSmDouble() override { calls_->push_back("gone " + std::to_string(vlan_.value())); }
  // Entries that concern an interface put the VLAN first and the interface name last, for example
  // "handleIntf 10 Ethernet1". Tests compare these strings, so a change of wording or spacing here
  // breaks them.
  void handleIntf(Nexo::IntfId const& intf) override {
    calls_->push_back("handleIntf " + std::to_string(vlan_.value()) + " " + intf.stringValue());
  }
  void deleteLagFromVlan(Nexo::IntfId const& intf) override {
    calls_->push_back("deleteLagFromVlan " + std::to_string(vlan_.value()) + " " + intf.stringValue());
  }
  void deleteAllLagsInVlan() override {
    calls_->push_back("deleteAllLagsInVlan " + std::to_string(vlan_.value()));
  }
  // A double has no physical members to show, so whoever asks gets null. A test that needs member
  // state has to build the world with `realMembers`.
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus const> memberStatus() const override { return nullptr; }

 private:
  Bridging::VlanId vlan_;
  Calls* calls_;
};

// Members are destroyed in reverse order of declaration, so the helper `h`, declared last, lets go
// of its references before `calls` and the records it was built on. Keep new records above `h`.
struct VniWorld {
  Qit::Ptr<OzoHelper::OzoHelperVni> vniHelper = new OzoHelper::OzoHelperVni("vniHelper");
  Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> trunkMap =
      new KeldaCentral::PortTabWriteRequestDir("trunkMap");
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  Qit::Ptr<KeldaCentral::VlanMappingDir> mapping = new KeldaCentral::VlanMappingDir("vlanMapping");
  Qit::Ptr<KeldaCentral::VirtualPortListDir> vpList = new KeldaCentral::VirtualPortListDir("virtualPortList");
  Qit::Ptr<KeldaCentral::VlanSvpDir> announced = new KeldaCentral::VlanSvpDir("vlanSvpConfig");
  Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir> l3Entries =
      new KeldaCentral::VxlanL3StatusEntryDir("l3Entries");
  // `announced` and `answered` have the same type, so swapping them would still compile. The first
  // hangs under the layer-3 configuration, the second under the layer-3 status, where a test plays
  // the answers.
  Qit::Ptr<KeldaCentral::VlanSvpDir> answered = new KeldaCentral::VlanSvpDir("vlanSvpStatus");
  Qit::Ptr<KeldaL2::VxlanL3Config> l3Config = KeldaL2::vxlanL3ConfigFactory();
  Qit::Ptr<KeldaL2::VxlanL3Status> l3Status = new KeldaL2::VxlanL3Status();
  Qit::Ptr<KeldaCentral::VxlanSliceConfig> slice = new KeldaCentral::VxlanSliceConfig("sliceConfig");
  Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatusDir> phy =
      new VlanPhyIntfStatusLib::VlanPhyIntfStatusDir("phy");
  Qit::Ptr<KeldaL3::VlanRoutingStatus> vlanRouting = new KeldaL3::VlanRoutingStatus("vlanRouting");
  Qit::Ptr<KeldaL3::RoutingStatus> routing = new KeldaL3::RoutingStatus("routing");
  Qit::Ptr<KeldaL2::VfiConfigDir> vfiConfig = new KeldaL2::VfiConfigDir();
  Qit::Ptr<KeldaL2::SvpConfig> svpConfig = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpStatus> svpStatus = new KeldaL2::SvpStatus();
  Qit::Ptr<KeldaL2::VlanXlateSvpConfigDir> xlateSvp = new KeldaL2::VlanXlateSvpConfigDir("xlateSvp");
  Qit::Ptr<KeldaL2::EgrVlanXlateVxlanVfiConfigDir> egrVfi =
      new KeldaL2::EgrVlanXlateVxlanVfiConfigDir("egrVfi");
  Qit::Ptr<KeldaL2::VlanSvpConfigDir> vlanSvpConfig = new KeldaL2::VlanSvpConfigDir("vlanSvp");
  Qit::Ptr<KeldaL2::VxlanL2State> state = KeldaL2::vxlanL2StateFactory();
  Qit::Ptr<Bridging::Status> bridgingStatus = new Bridging::Status("bridgingStatus");
  Qit::Ptr<Mlag::Status> mlag = new Mlag::Status("mlag");
  Qit::Ptr<OzoTypes::MacTable> routerMacs = new OzoTypes::MacTable("routerMacTable");
  Qit::Ptr<Kelda::KeldaPortLearnStatus> learn = new Kelda::KeldaPortLearnStatus("learn");
  Qit::Ptr<KeldaCentral::SvpShimConfig> shimConfig = new KeldaCentral::SvpShimConfig("shimConfig");
  Qit::Ptr<KeldaCentral::SvpShimStatus> shimStatus = new KeldaCentral::SvpShimStatus("shimStatus");
  Qit::Ptr<KeldaCommon::Qos::TrustStatus> trust = new KeldaCommon::Qos::TrustStatus("trust");
  Qit::Ptr<Bridging::Config> bridging = new Bridging::Config("bridging");
  Qit::Ptr<KeldaCentral::SCLagStatusDir> scls = new KeldaCentral::SCLagStatusDir("scls");
  Qit::Ptr<Interface::FabricIntfStatusDir> fabric = new Interface::FabricIntfStatusDir("fabric");
  Qit::Ptr<KeldaL2::NativeVlanTrunkPortList> nativeVlans = KeldaL2::nativeVlanTrunkPortListFactory();
  // `make` passes whatever this pointer holds at that moment. A test that wants another VTEP
  // helper must assign it before calling `make`, because a later assignment does not reach a
  // helper already built.
  Qit::Ptr<OzoHelper::OzoHelperVtep> vtep = new OzoHelper::OzoHelperVtep("vtepHelper");
  Calls calls;
  // Null until `make` runs, so calls through it are valid only after that.
  Qit::Ptr<KeldaL2::VxlanHelperVniSm> h;

  // `realMembers`: the helper makes the real member machines, else recording doubles.
  explicit VniWorld(bool realMembers = false) {
    // The directories are hung under the layer-3 records here, before any helper exists, so `make`
    // hands over records that are already complete.
    l3Config->vlanMappingDirIs(mapping);
    l3Config->virtualPortListDirIs(vpList);
    l3Config->vlanSvpDirIs(announced);
    l3Status->vxlanL3StatusEntryDirIs(l3Entries);
    l3Status->vlanSvpDirIs(answered);
    // The early return leaves the factory hook alone, so the helper makes the real member
    // machines.
    if (realMembers) return;
    // The hook is set through a free function and not on this object, so a second world built
    // while this one lives would replace it. The lambda captures `this`, so the world must stay at
    // its address while the hook is set.
    KeldaL2::vxlanVniSmFactoryIs(
        [this](KeldaL2::VxlanVniSmInputs const& in) -> Qit::Ptr<KeldaL2::VxlanVniSmIf> {
          return new VniSmDouble(in.vlanId, &calls);
        });
  }
  // The destructor body runs before the members are destroyed, so the hook that points into this
  // world is gone before `calls` is. It runs for `realMembers` as well.
  ~VniWorld() { KeldaL2::vxlanVniSmFactoryIs({}); }

  // Builds the helper; `vfiForwarding` as the chips say.
  KeldaL2::VxlanHelperVniSm& make(Qit::U32 vfiForwarding = 0) {
    // All the records are passed as they stand now. On a second call the new helper is built
    // before the assignment drops this world's reference to the old one, so the two overlap for a
    // while.
    h = KeldaL2::VxlanHelperVniSm::VxlanHelperVniSmIs(
        vniHelper->config(), vniHelper->status(), trunkMap, fcsd, l3Config, l3Status, slice, phy, vlanRouting,
        routing, vfiForwarding, vfiConfig, svpConfig, svpStatus, xlateSvp, egrVfi, vlanSvpConfig, state,
        bridgingStatus, nullptr, mlag, routerMacs, learn, shimConfig, shimStatus, trust, bridging, scls,
        fabric, nativeVlans, vtep);
    return *h;
  }

  // A VLAN the bridging side knows: a physical-interface status and a configuration with these members.
  void vlanUp(unsigned vlan, std::vector<char const*> members = {}) {
    // With no members given, the VLAN still gets a configuration, just an empty one. `vlanUp(10,
    // {"Ethernet1"})` gives VLAN 10 a configuration that lists Ethernet1.
    Qit::Ptr<Bridging::VlanConfig> c = new Bridging::VlanConfig(Bridging::VlanId(vlan));
    for (char const* m : members) c->intfIs(Nexo::IntfId(m), true);
    bridging->vlanConfigIs(Bridging::VlanId(vlan), c);
    // The physical status comes after the configuration, so code reacting to this write can
    // already find the VLAN's configuration. The status starts empty even when `members` is not:
    // configured members do not become physical ones by themselves.
    phy->statusIs(Bridging::VlanId(vlan),
                  new VlanPhyIntfStatusLib::VlanPhyIntfStatus(Bridging::VlanId(vlan)));
  }
  // The forwarding library's VNI configuration of a VLAN.
  void mapVni(unsigned vlan, std::uint32_t vni,
              OzoHelper::VlanVniMapConfigAction action = OzoHelper::vlanVniMapAdd) {
    // `mapVni(10, 5000)` writes an entry for VLAN 10 with VNI 5000 on Vxlan1 and the add action.
    // Passing another action lets a test post a different request for the same VLAN.
    vniHelper->config()->configEntryIs(OzoHelper::OzoHelperVniConfigEntry(
        Bridging::VlanId(vlan), Vxlan::VniOrNone(vni), Nexo::IntfId("Vxlan1"), action));
  }
  // The VLAN alone names the entry to delete, whatever VNI and action it was written with.
  void unmapVni(unsigned vlan) { vniHelper->config()->configEntryDel(Bridging::VlanId(vlan)); }
  // The layer-3 side's status entry of a VFI.
  void l3Entry(unsigned vfi, unsigned mcIndex, std::uint32_t vniNumber) {
    // The entry goes into the directory that `l3Status` exposes, so the helper sees it as the
    // layer-3 side's own. All three arguments are plain integers, so mixing up their order would
    // not be caught by the compiler.
    l3Entries->vxlanL3StatusEntryIs(KeldaCentral::VxlanL3StatusEntry(vfi, mcIndex, vniNumber));
  }
};

}  // namespace vxlantest
