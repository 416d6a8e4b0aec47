// The unicast agent makes the egress VLAN translation manager at its first chip, over the agent's own
// collections, and shows it as its egress translation display.
#include <gtest/gtest.h>

#include "src/unicast/helpers/UnicastChipWorld.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"

namespace {

// The factories the library installed, before any test world replaces them.
KeldaL2::UnicastManagerFactories const installed = KeldaL2::unicastManagerFactories();

TEST(EgrManager, theUnicastAgentMakesItAtTheFirstChipOverItsCollections) {
  ASSERT_TRUE(installed.egrVlanXlate);
  UnicastTest::ChipWorld w(2);
  w.withHelper();
  w.agent->doAgentMountsComplete(Hivedb::mountSuccess_, w.host.entityManager());
  w.agent->maxSwitchChipsIs(6);  // the world's chassis, which the mounts read afresh
  w.agent->fabricOffsetIs(4);
  KeldaL2::UnicastManagerFactories f = KeldaL2::unicastManagerFactories();
  f.egrVlanXlate = installed.egrVlanXlate;
  KeldaL2::unicastManagerFactoriesIs(f);
  w.insert(0);
  auto* const mgr = dynamic_cast<KeldaL2::EgrVlanXlateManager*>(KeldaL2::egrVlanXlateManager.ptr());
  ASSERT_NE(mgr, nullptr);
  EXPECT_TRUE(mgr->initialized());
  EXPECT_EQ(mgr->tblSize(), 16384u);
  EXPECT_EQ(mgr->keyShift(), 1u);
  EXPECT_EQ(mgr->egrPortVlanXlateConfigDir().ptr(), w.agent->egrPortVlanXlateConfigDir().ptr());
  EXPECT_EQ(mgr->egrPortVlanXlateStatusDir().ptr(), w.agent->egrPortVlanXlateStatusDir().ptr());
  EXPECT_EQ(static_cast<Qit::PtrInterface const*>(mgr->egrPortToPgId().ptr()),
            w.agent->egrPortToPgId().ptr());
  EXPECT_EQ(w.agent->egrVlanXlateShow(), mgr);
}

}  // namespace
