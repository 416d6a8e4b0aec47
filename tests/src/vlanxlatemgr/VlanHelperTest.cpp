// The VLAN helper: every update is reported done (status 0) from inside the hook, each time it is asked;
// creating a VLAN and changing its FID reach no chip and change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hivedb/EntityManager.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "vlanxlatemgr/KeldaL2VlanHelper.h"

namespace {

// Watches the base's report of updates.
class UpdateWatch : public Ozo::VlanHelper::NotifieeConst {
 public:
  explicit UpdateWatch(Qit::Ptr<Ozo::VlanHelper const> const& h) { notifierIs(h); }
  void onVlanUpdateReports(Bridging::VlanId v) override { reports.push_back(v.value()); }
  std::vector<std::uint16_t> reports;
};

TEST(VlanHelper, anUpdateIsReportedDoneBeforeTheHookReturnsOncePerCall) {
  Qit::Ptr<KeldaL2::VlanHelper> h = KeldaL2::vlanHelperFactory(Qit::Name("vlanHelper"));
  Qit::Ptr<UpdateWatch> w = new UpdateWatch(h);
  for (std::uint16_t v : {10, 10, 4094}) {
    h->updateVlan(Bridging::VlanId(v));
    EXPECT_EQ(h->vlanUpdate(Bridging::VlanId(v)), 0u);  // nothing left pending when updateVlan returns
    EXPECT_EQ(h->vlanUpdateStatus(Bridging::VlanId(v)), 0u);
  }
  EXPECT_EQ(h->vlanUpdateReports(Bridging::VlanId(10)), 2u);
  EXPECT_EQ(w->reports, (std::vector<std::uint16_t>{10, 10, 4094}));
  EXPECT_EQ(h->vlansProgrammed(), 3u);
}

TEST(VlanHelper, creatingAVlanAndChangingItsFidChangeNothingAndVerifyIsEmpty) {
  Qit::Ptr<KeldaL2::VlanHelper> h = KeldaL2::vlanHelperFactory(Qit::Name("vlanHelper"));
  Qit::Ptr<UpdateWatch> w = new UpdateWatch(h);
  h->doCreateHwVlan(Bridging::VlanId(20));
  h->doUpdateVlanFid(Bridging::VlanId(20), 7);
  h->updateVlanFid(Bridging::VlanId(20), 8);
  EXPECT_TRUE(w->reports.empty());
  EXPECT_EQ(h->vlansProgrammed(), 0u);
  EXPECT_EQ(h->vlanUpdateReportsSize(), 0u);
  EXPECT_EQ(h->verify(), "");
}

// The type record names the base, lists the four operations after the base's members and makes a helper
// by name.
TEST(VlanHelper, itsTypeRecordListsItsOperations) {
  Qit::QitType const* t = Qit::QitType::type("KeldaL2::VlanHelper");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->baseName(), "Ozo::VlanHelper");
  std::vector<std::string> names;
  for (Qit::Member const& m : t->members()) names.push_back(m.name);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
            (std::vector<std::string>{"verify", "doCreateHwVlan", "doUpdateVlan", "doUpdateVlanFid"}));
  Qit::Ptr<Qit::Entity> const made =
      Qit::QitType::newEntity("KeldaL2::VlanHelper", Qit::Name("byName"), nullptr);
  ASSERT_TRUE(dynamic_cast<KeldaL2::VlanHelper*>(made.ptr()));
  EXPECT_EQ(made->name(), "byName");
}

// The unicast agent makes the helper at its mounts and hands it to the common data, from which the
// forwarding library's machines read it, and to the VLAN physical-interface machine.
TEST(VlanHelper, theUnicastAgentHandsItsHelperToTheCommonData) {
  UnicastTest::ChipWorld w(2);
  KeldaL2::UnicastMachineFactories m = KeldaL2::unicastMachineFactories();
  m.vlanHelper = [](KeldaL2::UnicastAgent&, Qit::Name const& name) -> Qit::Ptr<Ozo::VlanHelper> {
    return KeldaL2::vlanHelperFactory(name);
  };
  KeldaL2::unicastMachineFactoriesIs(m);
  w.withHelper();
  EXPECT_FALSE(w.agent->fcsd()->vlanHelper());
  w.agent->doAgentMountsComplete(Hivedb::mountSuccess_, w.host.entityManager());
  ASSERT_TRUE(w.agent->vlanHelper());
  EXPECT_EQ(w.agent->vlanHelper()->name(), "vlanHelper");
  EXPECT_EQ(w.agent->fcsd()->vlanHelper().ptr(), w.agent->vlanHelper().ptr());
  ASSERT_TRUE(w.agent->vlanPhyIntfSm());
  EXPECT_EQ(w.agent->vlanPhyIntfSm()->vlanHelper(), w.agent->fcsd()->vlanHelper());
}

// By name the helper's operations take their named arguments.
TEST(VlanHelper, byNameItsOperationsNameTheirArguments) {
  using Op = Qit::GenericIf::AttributeOp;
  Qit::Ptr<KeldaL2::VlanHelper> h = KeldaL2::vlanHelperFactory(Qit::Name("vlanHelper"));
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(h);
  Qit::Ptr<Qit::GenericIf> const one = new Qit::GenericIf::List({Qit::genericIfValue(Bridging::VlanId(20))});
  try {
    g->attributeOp(Op(g->attributeId("doUpdateVlanFid"), Op::read), nullptr, one);
    ADD_FAILURE() << "called without a FID";
  } catch (Qit::Exception const& e) {
    EXPECT_STREQ(e.what(), "type mismatch: fid");
  }
  g->attributeOp(Op(g->attributeId("doUpdateVlan"), Op::read), nullptr, one);
  EXPECT_EQ(h->vlanUpdateReports(Bridging::VlanId(20)), 1u);
}

}  // namespace
