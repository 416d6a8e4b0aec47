// A small world for the MAC helper: a manual clock, common chip data, the mounted shadow record, and the
// helper with the state machine's other half (host add and remove, flushes, command building) replaced
// by a double that records the calls it gets. Doubles of the VXLAN records the helper reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "types/KeldaL2MacAddrTblShadow.h"

namespace HelperTest {

// Supplies the fixture that tests of the MAC helper derive from, built so that a test can see
// which operations were asked for without a chip behind them. HelperWorld makes a timer wheel on
// the manual clock, then a TestHelper on that wheel and the common chip data; the shadow record is
// only created here, and a test attaches it with macTblShadowIs. The overrides in TestHelper
// append to a vector, return a fixed answer or do nothing. The two VXLAN doubles answer from
// containers that a test fills directly.
inline Nexo::EthAddr mac(std::uint64_t n) { return Nexo::EthAddr::fromU64(0x001c73000000ull + n); }
// With the default VLAN, key(1) equals key(1, 10), while key(1, 30) has the same address but is a
// different key.
inline Bridging::MacVlanPair key(std::uint64_t n, std::uint16_t vlan = 10) {
  return Bridging::MacVlanPair(mac(n), Bridging::VlanId(vlan));
}

// The state machine's other half, recorded.
class TestHelper : public KeldaL2::KeldaL2MacAddrSmHelper {
 public:
  using KeldaL2MacAddrSmHelper::KeldaL2MacAddrSmHelper;

  // The entry type is kept as its number, and the defaulted comparison lets a test compare the
  // whole vector with an expected list.
  struct Added {
    Bridging::MacVlanPair key;
    std::string intf;
    std::uint16_t tunnelId;
    bool movedToLocal;
    std::uint32_t entryType;
    friend bool operator==(Added const&, Added const&) = default;
  };
  // Nothing in the double empties these vectors. A test that wants just the calls since its last
  // check has to clear or swap them itself.
  std::vector<Added> added;
  std::vector<std::pair<std::int32_t, std::string>> flushLags;
  std::vector<std::string> keldaPortAsked;
  // Multicast adds and removals share one vector, so their order relative to each other can be
  // checked.
  std::vector<std::string> hostOps;  // "mcast <n> group <g> class <c>", "remove <n>"

  OzoTypes::TableAddStatus addHost(Bridging::MacVlanPair const& k, Nexo::IntfId const& intf,
                                   std::uint16_t tunnelId, bool movedToLocal,
                                   Bridging::EntryType entryType) override {
    added.push_back({k, intf.stringValue(), tunnelId, movedToLocal, static_cast<std::uint32_t>(entryType)});
    // A caller that passes the status on returns exactly this value, which differs from the 0 of
    // addMcastHost.
    return OzoTypes::TableAddStatus(7);
  }
  void removeHost(Bridging::MacVlanPair const& k, Bridging::EntryType) override {
    // Only the low byte of the address is written: mac(1) and mac(257) both give "remove 1", so
    // numbers must stay below 256 to be told apart.
    hostOps.push_back("remove " + std::to_string(k.macAddr().toU64() & 0xff));
  }
  void flushVlanPort(std::int32_t, Nexo::IntfId const&) override {}
  void flushVlan(std::uint16_t) override {}
  void flushVlanLag(std::int32_t vlan, Nexo::IntfId const& intf) override {
    flushLags.emplace_back(vlan, intf.stringValue());
  }
  void flushAll() override {}
  void handleParityEvent(Ozo::ParityEvent::Key) override {}
  OzoTypes::TableAddStatus addMcastHost(Bridging::MacVlanPair const& k, std::int64_t mcastId,
                                        std::uint32_t classId) override {
    hostOps.push_back("mcast " + std::to_string(k.macAddr().toU64() & 0xff) + " group " +
                      std::to_string(mcastId) + " class " + std::to_string(classId));
    return OzoTypes::TableAddStatus(0);
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCmdIs(Ozo::IndirectAccessMacCmdType, Ozo::MacEntryKey const&,
                                                       Nexo::IntfId const&, Bridging::EntryType, std::int64_t,
                                                       std::uint32_t, std::uint64_t,
                                                       KeldaL2::VxlanInfo) override {
    return nullptr;
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> keldaMacAddrCleanupCmdIs(Bridging::MacVlanPair const&,
                                                              Nexo::IntfId const&) override {
    return nullptr;
  }
  bool getKeldaPort(Nexo::IntfId const& intf, KeldaL2::PortType&, KeldaCentral::KeldaPortId&,
                    KeldaCentral::KeldaLag&) const override {
    // The overridden method is const, so recording the question needs the cast. The fixture
    // creates its helper as a non-const object, which makes the write well defined.
    const_cast<TestHelper*>(this)->keldaPortAsked.push_back(intf.stringValue());
    // No interface resolves through this method, and the output arguments keep what the caller put
    // there.
    return false;
  }
  void syncMacTbl(std::uint64_t, bool) override {}
  std::uint16_t vlanSvp(Bridging::VlanId) const override { return 0xffff; }
  bool switchIntfNativeVlan(Nexo::IntfId const&, Bridging::VlanId*) const override { return false; }
  void newMacEventIs(KeldaCentral::ModId, KeldaL2::MacEvent const&) override {}
  void handleLearningEvent(KeldaL2::MacEvent const&) override {}
  void handleAgingEvent(KeldaL2::MacEvent const&) override {}
  void handleModule(KeldaCentral::ModuleInfo const&, SchanAccel::Coprocessor const&, bool) override {}
  void processModuleComplete() override {}
  void reconcileMacTable(Qit::Ptr<Bridging::Config const> const&, Qit::Ptr<Qit::Entity const> const&,
                         Qit::Ptr<Qit::Entity const> const&, Qit::Ptr<Qit::Entity> const&,
                         Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&,
                         Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
};

class VxlanL2StateDouble : public KeldaL2::VxlanL2StateIf {
 public:
  std::set<std::uint16_t> remoteVteps;
  std::map<std::pair<std::string, std::uint16_t>, std::uint16_t> edge;  // (intf, vlan) -> svp

  bool isRemoteVtepSvp(std::uint16_t svp) const override { return remoteVteps.count(svp) != 0; }
  Nexo::IntfId edgePortOfSvp(std::uint16_t) const override { return Nexo::IntfId(); }
  Nexo::IpAddr remoteVtepAddr(std::uint16_t) const override { return Nexo::IpAddr(); }
  std::vector<std::uint16_t> remoteVtepSvps() const override {
    return std::vector<std::uint16_t>(remoteVteps.begin(), remoteVteps.end());
  }
  std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const& intf) const override {
    // The map is sorted by interface and then VLAN, so the result is in VLAN order, not in SVP
    // order. An interface without entries gives an empty vector.
    std::vector<std::uint16_t> out;
    for (auto const& [k, svp] : edge)
      if (k.first == intf.stringValue()) out.push_back(svp);
    return out;
  }
  std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const override {
    auto it = edge.find({intf.stringValue(), vlan.value()});
    return it == edge.end() ? 0xffff : it->second;
  }
};

class VxlanL3ConfigDouble : public KeldaL2::VxlanL3ConfigIf {
 public:
  std::set<std::uint16_t> mapped;
  bool vlanMapping(Bridging::VlanId vlan) const override { return mapped.count(vlan.value()) != 0; }
  std::uint16_t mappingVfi(Bridging::VlanId vlan) const override {
    // VLAN 20 gives 4020 when it is in the set and 0 when it is not.
    return vlanMapping(vlan) ? static_cast<std::uint16_t>(vlan.value() + 4000) : 0;
  }
};

class HelperWorld : public ::testing::Test {
 protected:
  HelperWorld() {
    // Done before the helper is made, so that a value inherited from the shell cannot reach code
    // that reads the variable.
    unsetenv("SIMULATION_MODEL");
    // The clock scope is already in place here, because members are constructed before the
    // constructor body runs. The wheel must exist before newHelper(), which passes it on.
    timerWheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    helper = newHelper();
  }
  // A derived fixture's destructor body runs before this one, so it can release objects that hold
  // the helper first. The members then go in reverse order, the clock scope last.
  ~HelperWorld() override { helper = nullptr; }
  Qit::Ptr<TestHelper> newHelper() {
    return new TestHelper(Qit::Name("macHelper"), timerWheel, fcsd, 0, KeldaL2::l2xStagingConfigFactory(),
                          KeldaL2::l2StagingStatusFactory());
  }
  void run() { Qit::activityManager()->runUntilIdle(); }

  Qit::ManualClockScope clock;
  Qit::Ptr<Kest::TimerWheel> timerWheel;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  Qit::Ptr<KeldaL2::MacAddrTblShadow> record =
      KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
  Qit::Ptr<TestHelper> helper;
};

}  // namespace HelperTest
