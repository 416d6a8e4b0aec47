// The VNI and VTEP counter control machines: which features they follow, the child counter machine, the
// published feature states, the snapshot baselines and the default VTEP.
#include <gtest/gtest.h>

#include "FlexCounterWorld.h"
#include "support/ExpectAssert.h"

namespace {

using FlexCounterTest::World;
using Ozo::FlexCounter::enabled_;

// A world with both supports, pools for the three features, and VNI 5000 counted from base 40.
struct Counting : World {
  Counting() : World(true, true) {
    // The third number of a response is the base counter index that the counted entry later
    // reports: 40 for a VNI under feature 21 and 12 for the default VTEP under feature 24. The
    // responses are in place before a test turns a feature on, so a new child finds its pool.
    pools()->poolResponseIs(21, KeldaCommon::FlexCounterAgent::KeldaPoolResponse(3, 1, 40, 400));
    pools()->poolResponseIs(22, KeldaCommon::FlexCounterAgent::KeldaPoolResponse(4, 0, 0, 200));
    pools()->poolResponseIs(24, KeldaCommon::FlexCounterAgent::KeldaPoolResponse(2, 0, 12, 300));
  }
  // The three accessors dereference the owner's pointer without a check, so the machine must exist
  // when they are called; the tests call complete() first.
  KeldaL2::KeldaL2VniFlexCounterControlSm& ingress() const { return *owner->vniIngressFlxCntCtrlSm(); }
  KeldaL2::KeldaL2VniFlexCounterControlSm& egress() const { return *owner->vniEgressFlxCntCtrlSm(); }
  KeldaL2::KeldaL2VtepDecapFlexCounterControlSm& vtep() const { return *owner->vtepDecapFlxCntCtrlSm(); }
  // A feature with no status entry reads as false, just like one that is off. A test that must
  // tell the two apart looks up featureStatus itself.
  bool state(FlexCounters::FeatureId id) const {
    auto s = owner->flxCntFeatureStatusDir()->featureStatus(id);
    return s && s->state();
  }
  // Live counters 40..43 of the ingress table hold 100+i packets; the snapshot's packet counts by index.
  void fillLive() const {
    // The table is reached through the child machine, so feature 19 or 20 must be on before this
    // is called.
    auto live = ingress().vniFlexCounterSm()->counterTable({21, 0xFFFFFFFF});
    // The index itself is added to 100: counter 40 holds 140 packets and counter 43 holds 143.
    // Each value thus shows which counter it was copied from.
    for (Qit::U32 i = 40; i < 44; ++i)
      live->counterIs(FlexCounters::QuillFlexCounter({i, 0}, 100 + i, 1000 + i));
  }
  // Element n is offset n from base 40. A zero means that no baseline has been copied for that
  // offset, since no live counter filled above holds zero packets.
  std::vector<Qit::U64> snapshot() const {
    auto snap = ingress().vniFlexCounterSm()->snapshotTable({21, 0xFFFFFFFF});
    std::vector<Qit::U64> out;
    for (Qit::U32 i = 40; i < 44; ++i) out.push_back(snap->counter({i, 0}).pkts());
    return out;
  }
};

TEST(VniFlexCounterControl, ingressFollowsEncapAndDecapAndResetsTheBaselineOfTheFeatureTurnedOn) {
  Counting w;
  w.complete();
  EXPECT_FALSE(w.ingress().vniFlexCounterSm());
  FlexCounterTest::TraceCapture trace;

  // Feature 19 is encapsulation and 20 is decapsulation. Either one keeps the ingress child alive,
  // and the child's own counters are kept under feature 21.
  w.featureConfig()->featureConfigIs(19, enabled_);
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterSm> child = w.ingress().vniFlexCounterSm();
  ASSERT_TRUE(child);
  EXPECT_TRUE(trace.contains(" Turning on vniIngress feature"));
  EXPECT_TRUE(w.state(19));
  ASSERT_TRUE(child->vniCounterIs(5000));
  auto const info = w.owner->vniIngressFlxCntStatus()->vniCounterInfo(5000);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->baseCounterIndex(), 40u);
  // The live counters are filled after feature 19 came on, so the baselines are still zero here
  // and a later change can come only from the next feature turned on.
  w.fillLive();
  EXPECT_EQ(w.snapshot(), (std::vector<Qit::U64>{0, 0, 0, 0})) << "nothing cleared yet";

  trace.clear();
  // Turning on the second feature keeps the child and copies just the offsets that belong to it: 0
  // to 2 for decapsulation. Offset 3, the encapsulation one, stays at 0, so counts already running
  // for feature 19 are not reset.
  w.featureConfig()->featureConfigIs(20, enabled_);
  EXPECT_EQ(w.ingress().vniFlexCounterSm(), child);
  EXPECT_FALSE(trace.contains(" Turning on vniIngress feature"));
  EXPECT_TRUE(w.state(20));
  EXPECT_EQ(w.snapshot(), (std::vector<Qit::U64>{140, 141, 142, 0})) << "the decapsulation offsets only";

  w.featureConfig()->featureConfigIs(19, Ozo::FlexCounter::disabled_);
  EXPECT_FALSE(w.state(19));
  EXPECT_EQ(w.ingress().vniFlexCounterSm(), child) << "20 still on";
  // The off and on cycle of feature 19 copies the one offset still missing, so counter 43 now
  // gives 143 while the first three keep their baselines.
  w.featureConfig()->featureConfigIs(19, enabled_);
  EXPECT_EQ(w.snapshot(), (std::vector<Qit::U64>{140, 141, 142, 143})) << "offset 3 with 20 enabled";

  trace.clear();
  // The test gives up its own reference first; otherwise it could hold the child past the point
  // where the machine lets it go, and the VNI withdrawal checked below would not be seen.
  child = nullptr;
  w.featureConfig()->featureConfigDel(19);
  w.featureConfig()->featureConfigDel(20);
  EXPECT_FALSE(w.ingress().vniFlexCounterSm());
  EXPECT_TRUE(trace.contains(" both encap and decap features are off"));
  EXPECT_FALSE(w.state(20));
  EXPECT_FALSE(w.owner->vniIngressFlxCntStatus()->vniCounterInfo(5000)) << "the child withdrew its VNIs";

  // Other features reach the entry trace only.
  trace.clear();
  for (FlexCounters::FeatureId id : {21u, 22u, 24u}) w.ingress().handleFeatureConfig(id);
  EXPECT_FALSE(w.ingress().vniFlexCounterSm());
  EXPECT_FALSE(w.owner->flxCntFeatureStatusDir()->featureStatus(21));
}

TEST(VniFlexCounterControl,
     atStartBothOnGivesEveryCounterANewBaselineAndALeftoverConfigIsRemovedOnlyWithoutEntries) {
  {
    Counting w;
    // Both features are configured before complete(), so the machines meet them at their start and
    // not through a later notification.
    w.featureConfig()->featureConfigIs(19, enabled_);
    w.featureConfig()->featureConfigIs(20, enabled_);
    w.complete();
    ASSERT_TRUE(w.ingress().vniFlexCounterSm());
    EXPECT_TRUE(w.state(19) && w.state(20));
    EXPECT_TRUE(w.egress().vniFlexCounterSm());
  }
  // One start with a leftover agent config for feature 21. A disabled entry for 19 is enough to
  // keep the leftover; with no entry for 19 or 20 it is removed.
  struct Row {
    bool entry19;
    bool leftoverStays;
  };
  for (Row const r : {Row{false, false}, Row{true, true}}) {
    Counting w;
    auto const agentConfig = w.at<Ozo::FlexCounterAgent::ConfigDir>("flexCounter/agent/configDir");
    agentConfig->configIs(21, new Ozo::FlexCounter::Config(21, true, 4));
    if (r.entry19) w.featureConfig()->featureConfigIs(19, Ozo::FlexCounter::disabled_);
    w.complete();
    EXPECT_EQ(static_cast<bool>(agentConfig->config(21)), r.leftoverStays) << "entry for 19 " << r.entry19;
  }
}

TEST(VniFlexCounterControl, egressFollowsEncapOnlyAndRefusesAnUnknownState) {
  Counting w;
  w.complete();
  // Decapsulation alone leaves the egress machine without a child, although the same feature would
  // give the ingress machine one.
  w.featureConfig()->featureConfigIs(20, enabled_);
  EXPECT_FALSE(w.egress().vniFlexCounterSm());
  w.featureConfig()->featureConfigIs(19, enabled_);
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterSm> child = w.egress().vniFlexCounterSm();
  ASSERT_TRUE(child);
  // The agent's config directory holds the very object the child uses, under feature 22; it goes
  // away with the child below.
  EXPECT_EQ(w.at<Ozo::FlexCounterAgent::ConfigDir>("flexCounter/agent/configDir")->config(22),
            child->config());
  w.egress().handleFeatureConfig(19);
  EXPECT_EQ(w.egress().vniFlexCounterSm(), child) << "the same inputs keep the child";
  child = nullptr;
  w.featureConfig()->featureConfigIs(19, Ozo::FlexCounter::disabled_);
  EXPECT_FALSE(w.egress().vniFlexCounterSm());
  EXPECT_FALSE(w.state(19));
  EXPECT_FALSE(w.at<Ozo::FlexCounterAgent::ConfigDir>("flexCounter/agent/configDir")->config(22));
  // Notifications are switched off so that writing the unknown state does not run the handler at
  // once. The assertion is then raised by the direct call, inside the macro that expects it.
  w.owner->vniEgressFlxCntCtrlSm()->hasNotificationActiveIs(false);
  w.featureConfig()->featureConfigIs(19, Ozo::FlexCounter::ConfigState(2));
  EXPECT_QIT_ASSERT(w.egress().handleFeatureConfig(19),
                    "featureState == Ozo::FlexCounter::ConfigState::enabled_");
}

TEST(VtepDecapFlexCounterControl, theDefaultVtepIsCountedWhileTheChildLives) {
  Counting w;
  w.complete();
  // Held by the test so that withdrawal can still be checked after the child is gone.
  Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus> const status = w.owner->vtepDecapFlxCntStatus();
  // The default-constructed address is the key under which the default VTEP is counted.
  Nexo::IpAddr const any;
  FlexCounterTest::TraceCapture trace;
  for (FlexCounters::FeatureId id : {19u, 20u, 21u, 22u}) w.featureConfig()->featureConfigIs(id, enabled_);
  EXPECT_FALSE(w.vtep().vtepFlexCounterSm()) << "other features do not touch it";
  EXPECT_FALSE(trace.contains("Adding default vtep"));

  w.featureConfig()->featureConfigIs(24, enabled_);
  ASSERT_TRUE(w.vtep().vtepFlexCounterSm());
  EXPECT_TRUE(trace.contains("Adding default vtep"));
  auto const info = status->vtepCounterInfo(any);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->baseCounterIndex(), 12u);

  // By name: the default VTEP withdrawn, and back with the next enabled handling.
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2VtepDecapFlexCounterControlSm>(&w.vtep()));
  g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("cleanupUnlearntVtepsIpAddr"), 0), nullptr,
                 new Qit::GenericIf::List(std::vector<Qit::Ptr<Qit::GenericIf>>{}));
  EXPECT_FALSE(status->vtepCounterInfo(any));
  // Feature 24 has not changed, yet handling it again puts the default VTEP back: the enabled path
  // adds it even when the child already exists.
  w.vtep().handleFeatureConfig(24);
  EXPECT_TRUE(status->vtepCounterInfo(any));

  trace.clear();
  w.featureConfig()->featureConfigIs(24, Ozo::FlexCounter::disabled_);
  EXPECT_TRUE(trace.contains("remove the default vtep"));
  EXPECT_FALSE(w.vtep().vtepFlexCounterSm());
  EXPECT_FALSE(status->vtepCounterInfo(any));
  // Cleared so that the message from the disabling above cannot satisfy the check after the
  // deletion.
  trace.clear();
  w.featureConfig()->featureConfigDel(24);
  EXPECT_FALSE(trace.contains("remove the default vtep")) << "no child, nothing to withdraw";

  w.owner->vtepDecapFlxCntCtrlSm()->hasNotificationActiveIs(false);
  w.featureConfig()->featureConfigIs(24, Ozo::FlexCounter::ConfigState(3));
  EXPECT_QIT_ASSERT(w.vtep().handleFeatureConfig(24), "featureState == Ozo::FlexCounter::enabled_");
}

// The machines' operations by name, each argument its own value under its own name: a missing or
// mistyped one names the argument, one too many the operation. A good call does what the call in code does.
TEST(FlexCounterControl, operationsByNameTakeTheirNamedArguments) {
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  Counting w;
  w.complete();
  w.featureConfig()->featureConfigIs(19, enabled_);
  ASSERT_TRUE(w.ingress().vniFlexCounterSm());
  ASSERT_TRUE(w.ingress().vniFlexCounterSm()->vniCounterIs(5000));  // VNI 5000 counted from base 40
  w.fillLive();
  // The wrapped value keeps its C++ type, which is why U16(24) is refused where U32(24) is
  // accepted.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const in =
      Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2VniFlexCounterControlSm>(&w.ingress()));
  Qit::Ptr<Qit::GenericIf> const vtep =
      Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2VtepDecapFlexCounterControlSm>(&w.vtep()));
  struct Case {
    Qit::Ptr<Qit::GenericIf> on;
    char const* op;
    Items args;
    std::string want;
  } const cases[] = {
      {in, "clearVniIngressOffsets", {v(true)}, "done"},
      {in, "clearVniIngressOffsets", {}, "type mismatch: encamBumOffsetOnly"},
      {in, "clearVniIngressOffsets", {v(Qit::U32(1))}, "type mismatch: encamBumOffsetOnly"},
      {in, "clearVniIngressOffsets", {v(true), v(true)}, "unexpected argument for clearVniIngressOffsets"},
      {in, "handleFeatureConfig", {v(Qit::U32(21))}, "done"},
      {in, "handleFeatureConfig", {}, "type mismatch: featureId"},
      {in, "handleFeatureConfig", {v(true)}, "type mismatch: featureId"},
      {in,
       "handleFeatureConfig",
       {v(Qit::U32(19)), v(Qit::U32(20))},
       "unexpected argument for handleFeatureConfig"},
      {vtep, "handleFeatureConfig", {v(Qit::U32(24))}, "done"},
      {vtep, "handleFeatureConfig", {}, "type mismatch: featureId"},
      {vtep, "handleFeatureConfig", {v(Qit::U16(24))}, "type mismatch: featureId"},
      {vtep,
       "handleFeatureConfig",
       {v(Qit::U32(24)), v(true)},
       "unexpected argument for handleFeatureConfig"},
  };
  // The cases share one world and run in order. A call that throws replaces "done" with its
  // exception text. The snapshot check after the loop also shows that no refused call copied
  // offsets 0 to 2.
  for (Case const& c : cases) {
    std::string got = "done";
    try {
      c.on->attributeOp(Qit::GenericIf::AttributeOp(c.on->attributeId(c.op), 0), nullptr,
                        new Qit::GenericIf::List(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " of " << c.args.size();
  }
  // The one good clear copied offset 3 alone; feature 24 is off, so the VTEP machine has no child.
  EXPECT_EQ(w.snapshot(), (std::vector<Qit::U64>{0, 0, 0, 143}));
  EXPECT_FALSE(w.vtep().vtepFlexCounterSm());
}

TEST(VtepDecapFlexCounterControl, builtWhileEnabledCountsTheDefaultVtepAtOnceAndWithdrawsItWhenDestroyed) {
  Counting w;
  w.featureConfig()->featureConfigIs(24, enabled_);
  w.complete();
  auto const status = w.owner->vtepDecapFlxCntStatus();
  EXPECT_TRUE(status->vtepCounterInfo(Nexo::IpAddr()));
  FlexCounterTest::TraceCapture trace;
  // Feature 24 is still enabled here, so the withdrawal comes from the machine's destruction and
  // not from a config change. The trace capture starts after complete(), so the message seen
  // belongs to this step.
  w.owner->vtepDecapFlxCntCtrlSmDel();
  EXPECT_TRUE(trace.contains("cleanupUnlearntVtepsIpAddr"));
  EXPECT_FALSE(status->vtepCounterInfo(Nexo::IpAddr()));
}

}  // namespace
