// The VLAN helper: every update is reported done (status 0) from inside the hook, each time it is asked;
// creating a VLAN and changing its FID reach no chip and change nothing.
#include <gtest/gtest.h>

#include "Qit/QitType.h"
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
  ASSERT_NE(Qit::QitType::type("KeldaL2::VlanHelper"), nullptr);
}

}  // namespace
