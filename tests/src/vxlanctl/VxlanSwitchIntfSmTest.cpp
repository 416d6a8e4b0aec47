// The VXLAN switch-interface machine: native VLANs of trunk-mode interfaces recorded in its map and the
// shared list (a change is a removal, then an insertion), the VLAN range error after the removal, cleanup,
// and the native VLAN verification.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "vxlanctl/KeldaL2VxlanSwitchIntfSm.h"

namespace {

using Bridging::SwitchportMode;
using KeldaCentral::PortVlanKey;

PortVlanKey pair(char const* intf, unsigned vlan) {
  return PortVlanKey(Nexo::IntfId(intf), Bridging::VlanId(vlan));
}

// The list's changes in order: "+Ethernet3 10" (present after the change) or "-Ethernet3 10".
class ListWatcher : public KeldaL2::NativeVlanTrunkPortList::NotifieeConst {
 public:
  explicit ListWatcher(Qit::Ptr<KeldaL2::NativeVlanTrunkPortList const> const& list) { notifierIs(list); }
  void onTrunkPortList(PortVlanKey const& k) override {
    bool const present = notifier()->trunkPortListIteratorConst().isMemberOf(k);
    changes.push_back(std::string(present ? "+" : "-") + k.intfId().stringValue() + " " +
                      std::to_string(k.vlanId().value()));
  }
  std::vector<std::string> changes;
};

struct World {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  Qit::Ptr<Bridging::Config> bridging = new Bridging::Config("bridging");
  Qit::Ptr<KeldaL2::NativeVlanTrunkPortList> list = KeldaL2::nativeVlanTrunkPortListFactory();
  Qit::Ptr<KeldaL2::VxlanSwitchIntfSm> sm =
      KeldaL2::VxlanSwitchIntfSm::VxlanSwitchIntfSmIs(fcsd, nullptr, list);
  Qit::Ptr<ListWatcher> watch = new ListWatcher(list);

  World() {
    sm->bridgingConfigIs(bridging);
    sm->initializedIs(true);
  }
  void configure(char const* intf, unsigned native, SwitchportMode mode) {
    bridging->switchIntfConfigIs(
        Nexo::IntfId(intf),
        Bridging::SwitchIntfConfig(Nexo::IntfId(intf), Bridging::VlanId::unchecked(native), mode));
  }
};

TEST(VxlanSwitchIntfSm, ANativeVlanChangeIsARemovalThenAnInsertion) {
  World w;
  w.configure("Ethernet3", 10, SwitchportMode::trunk);
  EXPECT_EQ(w.sm->portToNativeVlan(Nexo::IntfId("Ethernet3")), 10u);
  w.configure("Ethernet3", 20, SwitchportMode::trunk);
  EXPECT_EQ(w.watch->changes, (std::vector<std::string>{"+Ethernet3 10", "-Ethernet3 10", "+Ethernet3 20"}));
  EXPECT_EQ(w.sm->portToNativeVlan(Nexo::IntfId("Ethernet3")), 20u);
  // The same VLAN again: removed and inserted.
  w.watch->changes.clear();
  w.sm->doSetDefaultVlan(Nexo::IntfId("Ethernet3"), 20);
  EXPECT_EQ(w.watch->changes, (std::vector<std::string>{"-Ethernet3 20", "+Ethernet3 20"}));

  // 4095: the old pair goes, then the range error; nothing is recorded.
  w.watch->changes.clear();
  EXPECT_THROW(w.sm->doSetDefaultVlan(Nexo::IntfId("Ethernet3"), 4095), Qit::RangeException);
  EXPECT_EQ(w.watch->changes, (std::vector<std::string>{"-Ethernet3 20"}));
  EXPECT_EQ(w.sm->portToNativeVlan(Nexo::IntfId("Ethernet3")), 0u);

  // An access interface records nothing; native VLAN 0 forgets; the configuration going cleans up.
  w.configure("Ethernet4", 30, SwitchportMode::access);
  EXPECT_EQ(w.list->trunkPortListSize(), 0u);
  w.configure("Ethernet5", 40, SwitchportMode::trunk);
  w.configure("Ethernet5", 0, SwitchportMode::trunk);
  EXPECT_FALSE(w.list->trunkPortListIteratorConst().isMemberOf(pair("Ethernet5", 40)));
  w.configure("Ethernet6", 50, SwitchportMode::trunk);
  w.bridging->switchIntfConfigDel(Nexo::IntfId("Ethernet6"));
  EXPECT_EQ(w.list->trunkPortListSize(), 0u);
  EXPECT_EQ(w.sm->portToNativeVlanSize(), 0u);

  // The machine going leaves the pairs it wrote.
  w.configure("Ethernet7", 60, SwitchportMode::trunk);
  w.sm = nullptr;
  EXPECT_TRUE(w.list->trunkPortListIteratorConst().isMemberOf(pair("Ethernet7", 60)));
}

// By name the reactor on the common data is read (it is set only through reactAcsdIs).
TEST(VxlanSwitchIntfSm, TheCommonDataReactorIsReadableByName) {
  using Op = Qit::GenericIf::AttributeOp;
  World w;
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.sm);
  Qit::AttributeId const id = g->attributeId("reactAcsd");
  ASSERT_NE(id, -1);
  // The reactor reads as the object it is (none once dropped).
  Qit::Ptr<Qit::GenericIf> const read = g->attributeOp(Op(id, Op::read), nullptr, nullptr);
  ASSERT_TRUE(read);
  ASSERT_TRUE(w.sm->reactAcsd());
  EXPECT_EQ(read->obj(), static_cast<Qit::PtrInterface*>(w.sm->reactAcsd().ptr()));
  EXPECT_THROW(g->attributeOp(Op(id, Op::set), nullptr, read), Qit::Exception);
  w.sm->reactAcsdDel();
  EXPECT_FALSE(g->attributeOp(Op(id, Op::read), nullptr, nullptr));

  // The three per-interface operations name each argument.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Nexo::IntfId const port("Ethernet9");
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {"doSetDefaultVlan", {v(port)}, "type mismatch: nativeVlan"},
      {"doSetDefaultVlan", {v(Qit::U16(5)), v(Qit::U16(5))}, "type mismatch: port"},
      {"doSetDefaultVlan", {v(port), v(Qit::U32(5))}, "type mismatch: nativeVlan"},
      {"doCleanup", {}, "type mismatch: intf"},
      {"handleIntf", {v(Qit::U32(9))}, "type mismatch: intf"},
      {"handleIntf", {v(port), v(port)}, "unexpected argument for handleIntf"},
  };
  for (Case const& c : cases) {
    std::string got = "done";
    try {
      g->attributeOp(Op(g->attributeId(c.op), Op::read), nullptr, new Qit::GenericIf::List(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " of " << c.args.size();
  }
}

TEST(VxlanSwitchIntfSm, VerificationReportsWhatTheMapAndTheListMiss) {
  World w;
  w.fcsd->verifyDataIs(new Ozo::VerifyData());
  w.configure("Ethernet3", 10, SwitchportMode::trunk);
  w.configure("Ethernet4", 30, SwitchportMode::access);
  w.configure("Ethernet5", 0, SwitchportMode::trunk);
  unsetenv("SIMULATION_VMID");
  auto verify = [&] {
    testing::internal::CaptureStderr();
    w.sm->handleVerify();
    return testing::internal::GetCapturedStderr();
  };
  EXPECT_EQ(verify(), "");

  // A trunk interface with no record: T1, T2, T3.
  w.sm->portToNativeVlanDel(Nexo::IntfId("Ethernet3"));
  w.list->trunkPortListDel(pair("Ethernet3", 10));
  // An access interface with a leftover record under its native VLAN: N1, N2; a recorded interface
  // without a native VLAN is skipped.
  w.sm->portToNativeVlanIs(Nexo::IntfId("Ethernet4"), 30);
  w.list->trunkPortListIs(pair("Ethernet4", 30), true);
  w.sm->portToNativeVlanIs(Nexo::IntfId("Ethernet5"), 7);
  std::string const three =
      "Expected intfId: 'Ethernet3' to be a member of portToNativeVlan\n"
      "Expected pvKey: " +
      pair("Ethernet3", 10).qitStrep() +
      " to be a member of nativeVlanList\n"
      "Expected portToNativeVlan intf: 'Ethernet3' expected vlan: 10 actual vlan: 0\n";
  std::string const two =
      "Expected intf: 'Ethernet4' to not be member of portToNativeVlan\n"
      "Expected pvKey: " +
      pair("Ethernet4", 30).qitStrep() + " to not be member of nativeVlanList\n";
  EXPECT_EQ(verify(), three + two);
  EXPECT_EQ(w.fcsd->verifyData()->cliVerifyOutput().size(), 5u);

  // In simulation (even empty) the first failure throws.
  setenv("SIMULATION_VMID", "", 1);
  testing::internal::CaptureStderr();
  EXPECT_THROW(w.sm->handleVerify(), Qit::InternalException);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Expected intfId: 'Ethernet3' to be a member of portToNativeVlan\n");
  unsetenv("SIMULATION_VMID");
}

}  // namespace
