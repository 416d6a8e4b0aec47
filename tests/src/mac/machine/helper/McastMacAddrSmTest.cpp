// The multicast MAC status reactor: the first pass, table notifications, re-pointing and detaching, the
// VFI-forwarding gate, and a corrupt shared-memory read.
#include "HelperWorld.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Quill/QuillMap.h"
#include "mac/machine/KeldaL2McastMacAddrSm.h"
#include "support/NamedOpRefusals.h"

using namespace HelperTest;

namespace {

class McastMacAddrSmTest : public HelperWorld {
 protected:
  ~McastMacAddrSmTest() override {
    sm = nullptr;
    KeldaCentral::keldaAttributes()->reset();
  }
  static Qit::Ptr<KeldaL2::McastMacAddrStatus> table(char const* name) {
    Qit::Ptr<KeldaL2::McastMacAddrStatus> t = new KeldaL2::McastMacAddrStatus(Qit::Name(name));
    t->collectionCapacityIs("mcastMacAddr", 64);
    return t;
  }
  static void publish(Qit::Ptr<KeldaL2::McastMacAddrStatus> const& t, std::uint64_t n, std::int64_t group,
                      std::uint32_t classId = 3) {
    t->mcastMacAddrIs(KeldaL2::McastMacAddrInfo(key(n), group, classId));
  }
  std::vector<std::string> ops() {
    std::vector<std::string> out;
    out.swap(helper->hostOps);
    return out;
  }

  Qit::Ptr<KeldaL2::McastMacAddrStatus> vlanA = table("mcastA");
  Qit::Ptr<KeldaL2::McastMacAddrStatus> vlanB = table("mcastB");
  Qit::Ptr<KeldaL2::McastMacAddrStatus> vfi = table("vfiMcast");
  Qit::Ptr<KeldaL2::McastMacAddrSm> sm;
};

TEST_F(McastMacAddrSmTest, FirstPassNeedsTheShadowThenNotificationsProgramAndRemove) {
  publish(vlanA, 1, 100);
  sm = KeldaL2::McastMacAddrSm::McastMacAddrSmIs(helper, vlanA, nullptr);  // no shadow yet: nothing
  EXPECT_TRUE(sm->initialized());
  EXPECT_FALSE(sm->vfiMcastMacAddrStatusReactor());
  EXPECT_TRUE(ops().empty());
  helper->macTblShadowIs(2, record);
  sm = KeldaL2::McastMacAddrSm::McastMacAddrSmIs(helper, vlanA, vfi);
  EXPECT_EQ(ops(), (std::vector<std::string>{"mcast 1 group 100 class 3"}));
  publish(vfi, 2, 200);
  publish(vlanA, 1, 101);
  vlanA->mcastMacAddrDel(key(1));
  EXPECT_EQ(ops(),
            (std::vector<std::string>{"mcast 2 group 200 class 3", "mcast 1 group 101 class 3", "remove 1"}));

  // Values the chip model-2 entry cannot hold are refused before they reach it.
  publish(vlanA, 9, 16384);
  publish(vlanA, 9, 16383, 64);
  publish(vlanA, 9, -1);
  EXPECT_TRUE(ops().empty());
  publish(vlanA, 9, 16383, 63);
  EXPECT_EQ(ops(), (std::vector<std::string>{"mcast 9 group 16383 class 63"}));

  sm->hasNotificationActiveIs(false);  // off on both reactors
  publish(vlanA, 4, 1);
  publish(vfi, 5, 1);
  EXPECT_TRUE(ops().empty());
}

TEST_F(McastMacAddrSmTest, ReplacingTheTableRepointsTheReactorAndPassesOverTheNewTableOnly) {
  helper->macTblShadowIs(2, record);
  publish(vlanA, 1, 100);
  publish(vlanB, 7, 700);
  sm = KeldaL2::McastMacAddrSm::McastMacAddrSmIs(helper, vlanA, nullptr);
  ops();
  auto reactor = sm->mcastMacAddrStatusReactor();

  sm->mcastMacAddrStatusIs(vlanA);  // the table already watched: nothing
  EXPECT_TRUE(ops().empty());
  sm->mcastMacAddrStatusIs(vlanB);  // re-pointed: one pass over B; A's key 1 is not visited
  EXPECT_EQ(sm->mcastMacAddrStatusReactor(), reactor);
  EXPECT_EQ(ops(), (std::vector<std::string>{"mcast 7 group 700 class 3"}));
  publish(vlanA, 2, 200);  // the old table is no longer heard
  vlanB->mcastMacAddrDel(key(7));
  EXPECT_EQ(ops(), (std::vector<std::string>{"remove 7"}));

  sm->mcastMacAddrStatusIs(nullptr);  // detached: no handler, nothing more delivered
  EXPECT_FALSE(sm->mcastMacAddrStatusReactor());
  publish(vlanB, 8, 800);
  EXPECT_TRUE(ops().empty());
  sm->mcastMacAddrStatusIs(vlanA);  // a new reactor, no pass: A's records come with later changes
  EXPECT_TRUE(ops().empty());
  publish(vlanA, 3, 300);
  EXPECT_EQ(ops(), (std::vector<std::string>{"mcast 3 group 300 class 3"}));
}

TEST_F(McastMacAddrSmTest, VfiForwardingChipsProgramOnlyTheVfiTableAndACorruptReadRemoves) {
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  helper->macTblShadowIs(2, record);
  publish(vlanA, 1, 100);
  publish(vfi, 2, 200);
  sm = KeldaL2::McastMacAddrSm::McastMacAddrSmIs(helper, vlanA, vfi);
  EXPECT_EQ(ops(), (std::vector<std::string>{"mcast 2 group 200 class 3"}));
  Quill::corruptionOnNextReadIs("bad slot");
  sm->handleVfiMcastMacAddr(key(2));  // the read is taken as absent: the host is removed
  EXPECT_EQ(ops(), (std::vector<std::string>{"remove 2"}));
}

TEST_F(McastMacAddrSmTest, ItsKeyedHandlersByNameNameTheirKey) {
  helper->macTblShadowIs(2, record);
  sm = KeldaL2::McastMacAddrSm::McastMacAddrSmIs(helper, vlanA, vfi);
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(sm);
  for (char const* op : {"handleMcastMacAddr", "handleVfiMcastMacAddr"})
    EXPECT_EQ(TestSupport::namedOpRefusals(g, op, {Qit::genericIfValue(key(1))}),
              TestSupport::namedOpRefusalsOf(op, {"key"}));
  publish(vlanA, 1, 100);
  ops();
  // By name, as directly: the entry is programmed again.
  EXPECT_EQ(TestSupport::callByName(g, "handleMcastMacAddr", {Qit::genericIfValue(key(1))}), "done");
  EXPECT_EQ(ops(), (std::vector<std::string>{"mcast 1 group 100 class 3"}));
}

}  // namespace
