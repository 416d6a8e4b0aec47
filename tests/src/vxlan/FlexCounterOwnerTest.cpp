// The flex counter owner: its mounts, what mounts-complete builds with and without counter and VXLAN
// support, the owned attributes' keep-or-replace rule and the teardown.
#include <gtest/gtest.h>

#include "FlexCounterWorld.h"
#include "Qit/GenericIf.h"
#include "support/ByNameCall.h"

namespace {

using FlexCounterTest::World;
using KeldaL2::KeldaL2FlexCounter;

// The expected rows are compared position by position with what doMounts recorded in the group, so
// moving a mount in the owner fails here just as a changed path, type or mode does. World has run
// doMounts but not complete(), so the list and both support flags are read before the
// mounts-complete step.
TEST(FlexCounterOwner, declaresItsThirteenMountsInOrder) {
  struct Row {
    char const* path;
    char const* type;
    char const* mode;
  };
  Row const rows[] = {
      {"flexCounter/agent/configDir", "Ozo::FlexCounterAgent::ConfigDir", "w"},
      {"flexCounter/agent/statusDir", "Ozo::FlexCounterAgent::StatusDir", "r"},
      {"flexCounter/agent/poolResponseCollectionDir",
       "KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir", "r"},
      {"flexCounter/featureConfigDir", "Ozo::FlexCounter::FeatureConfigDir", "r"},
      {"flexCounter/featureStatusDir", "Ozo::FlexCounter::FeatureStatusDir", "w"},
      {"bridging/hwcapabilities", "Bridging::HwCapabilities", "w"},
      {"vxlan/hardware/counter", "Vxlan::VxlanHwCounter", "r"},
      {"flexCounter/keldal2/vtepDecapCounterInfo", "KeldaCommon::FlexCounter::KeldaCounterInfoCollection",
       "w"},
      {"flexCounter/keldal2/vtepDecapFlexCounterStatus", "Ozo::FlexCounter::VtepFlexCounterStatus", "w"},
      {"flexCounter/keldal2/vniIngressCounterInfo", "KeldaCommon::FlexCounter::KeldaCounterInfoCollection",
       "w"},
      {"flexCounter/keldal2/vniIngressFlexCounterStatus", "Ozo::FlexCounter::VniFlexCounterStatus", "w"},
      {"flexCounter/keldal2/vniEgressCounterInfo", "KeldaCommon::FlexCounter::KeldaCounterInfoCollection",
       "w"},
      {"flexCounter/keldal2/vniEgressFlexCounterStatus", "Ozo::FlexCounter::VniFlexCounterStatus", "w"},
  };
  // The two flags differ, so accessors that returned each other's value would fail the two support
  // checks below.
  World w(true, false);
  auto const& mounts = w.group->mounts();
  // The size is asserted first because the loop indexes mounts by the row count; a shorter list
  // would otherwise be read past its end.
  ASSERT_EQ(mounts.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(mounts[i], Hivedb::Mount(rows[i].path, rows[i].type, rows[i].mode)) << "mount " << i + 1;
  EXPECT_TRUE(w.owner->countersSupported());
  EXPECT_FALSE(w.owner->vxlanSupported());
  // Every mount made its record, so every lookup finds one.
  for (auto const& r : rows) EXPECT_TRUE(w.agent.em->getEntity(r.path)) << r.path;
}

// Without counters or without VXLAN: configurations made and info emptied, nothing else.
TEST(FlexCounterOwner, withoutCountersOrVxlanMakesOnlyTheConfigurations) {
  struct Row {
    bool counters, vxlan;
  };
  // These pairs are the combinations other than both true, which the next test covers. Each gets a
  // World of its own, whose destructor sets both chip attributes back to false.
  for (Row const r : {Row{false, true}, Row{true, false}, Row{false, false}}) {
    SCOPED_TRACE(::testing::Message() << "counters " << r.counters << " vxlan " << r.vxlan);
    World w(r.counters, r.vxlan);
    auto const leftover = w.at<KeldaCommon::FlexCounter::KeldaCounterInfoCollection>(
        "flexCounter/keldal2/vniIngressCounterInfo");
    // An entry is planted under key 5000 before complete() runs, so a size of zero afterwards
    // shows that the collection was emptied and not merely unused.
    leftover->keldaCounterInfoIs(5000, new KeldaCommon::FlexCounter::KeldaCounterInfo(1, 1, 8));
    w.complete();
    EXPECT_EQ(leftover->keldaCounterInfoSize(), 0u);
    // Ties each configuration to its feature id and counters per object: 24 with 3 for vtepDecap,
    // 21 with 4 for vniIngress, 22 with 2 for vniEgress. The same 3, 4 and 2 come back as the
    // offsets in the next test, where both kinds of support are on.
    struct Want {
      Qit::Ptr<Ozo::FlexCounter::Config const> config;
      FlexCounters::FeatureId id;
      Qit::U32 counters;
    };
    for (Want const& c :
         {Want{w.owner->vtepDecapFlxCntConfig(), 24, 3}, Want{w.owner->vniIngressFlxCntConfig(), 21, 4},
          Want{w.owner->vniEgressFlxCntConfig(), 22, 2}}) {
      ASSERT_TRUE(c.config);
      EXPECT_EQ(c.config->featureId(), c.id);
      EXPECT_TRUE(c.config->aggregationNeeded());
      EXPECT_EQ(c.config->numCountersPerObject(), c.counters);
    }
    // One sum checks three offsets: they are unsigned, so small values cannot cancel out and zero
    // means each is zero. With both kinds of support on, the sum would be 3 + 4 + 2 = 9.
    EXPECT_EQ(w.owner->vtepDecapOffset() + w.owner->vniIngressOffset() + w.owner->vniEgressOffset(), 0u);
    EXPECT_FALSE(w.owner->bridgingHwCapabilities()->vxlanVtepCtrSupported());
    EXPECT_FALSE(w.owner->bridgingHwCapabilities()->vxlanVniCtrSupported());
    EXPECT_FALSE(w.owner->vxlanHwCounter());
    // The negated "or" passes only when all three helpers are null, so a single one made by
    // mistake fails it. The machines below are checked the same way.
    EXPECT_FALSE(w.owner->vtepDecapFeatureHelper() || w.owner->vniIngressFeatureHelper() ||
                 w.owner->vniEgressFeatureHelper());
    EXPECT_FALSE(w.owner->vtepDecapFlxCntCtrlSm() || w.owner->vniIngressFlxCntCtrlSm() ||
                 w.owner->vniEgressFlxCntCtrlSm());
    // The statuses must exist even without support, so a status that is present does not imply a
    // machine behind it.
    EXPECT_TRUE(w.owner->vniIngressFlxCntStatus() && w.owner->vniEgressFlxCntStatus() &&
                w.owner->vtepDecapFlxCntStatus());
  }
}

// The steps share one world and build on each other: a first completion, a second over the same
// records, the replacement of a machine and a helper, then the end of the owner. Pointers taken
// early are the baseline for the later identity checks, so a step added in between can change what
// those checks prove.
TEST(FlexCounterOwner, withBothMakesThreeHelpersAndMachinesAndKeepsThemOnTheSameInputs) {
  World w(true, true);
  w.complete();
  EXPECT_EQ(w.owner->vtepDecapOffset(), 3u);
  EXPECT_EQ(w.owner->vniIngressOffset(), 4u);
  EXPECT_EQ(w.owner->vniEgressOffset(), 2u);
  EXPECT_TRUE(w.owner->bridgingHwCapabilities()->vxlanVtepCtrSupported());
  EXPECT_TRUE(w.owner->bridgingHwCapabilities()->vxlanVniCtrSupported());
  EXPECT_TRUE(w.owner->vxlanHwCounter());
  // These locals are counted references. They keep the machines alive after the owner replaces or
  // drops them, which is what lets hasNotificationActive() be asked of a machine the owner no
  // longer holds.
  auto const vtep = w.owner->vtepDecapFlxCntCtrlSm();
  auto const ingress = w.owner->vniIngressFlxCntCtrlSm();
  auto const egress = w.owner->vniEgressFlxCntCtrlSm();
  ASSERT_TRUE(vtep && ingress && egress);
  EXPECT_TRUE(vtep->hasNotificationActive() && ingress->hasNotificationActive() &&
              egress->hasNotificationActive());
  EXPECT_EQ(ingress->featureId(), 21u);
  EXPECT_EQ(egress->featureId(), 22u);
  EXPECT_EQ(vtep->featureId(), 24u);
  // Both VNI machines must work from one vniInfo object, the one in the agent's remote MAC
  // directory. Pointers are compared, so an equal copy would not do.
  EXPECT_EQ(ingress->vniInfo(), egress->vniInfo());
  EXPECT_EQ(ingress->vniInfo().ptr(), w.agent.remoteMacInfoDir->vniInfo().ptr());
  EXPECT_EQ(ingress->vniFlexCounterStatus(), w.owner->vniIngressFlxCntStatus());
  EXPECT_EQ(vtep->helper().ptr(), w.owner->vtepDecapFeatureHelper().ptr());
  EXPECT_EQ(vtep->entityManager(), w.agent.em);
  auto const helper = w.owner->vniIngressFeatureHelper();
  auto const config = w.owner->vniIngressFlxCntConfig();

  // Again over the same records: the same objects, and the counter info emptied again.
  w.owner->vniIngressFlxCntInfoColl()->keldaCounterInfoIs(7,
                                                          new KeldaCommon::FlexCounter::KeldaCounterInfo());
  // Key 7 was added after the first completion, so it is gone only if this second one emptied the
  // collection. The machines, helper and configuration are compared by identity below: a rebuild
  // with equal contents would fail.
  w.complete();
  EXPECT_EQ(w.owner->vniIngressFlxCntInfoColl()->keldaCounterInfoSize(), 0u);
  EXPECT_EQ(w.owner->vtepDecapFlxCntCtrlSm(), vtep);
  EXPECT_EQ(w.owner->vniIngressFlxCntCtrlSm(), ingress);
  EXPECT_EQ(w.owner->vniIngressFeatureHelper(), helper);
  EXPECT_EQ(w.owner->vniIngressFlxCntConfig(), config);

  // Other inputs replace the machine; the old one is switched off.
  auto const replaced = w.owner->vniEgressFlxCntCtrlSmIs(
      egress->config(), egress->agentConfigDir(), egress->agentStatusDir(), egress->featureConfigDir(),
      egress->featureStatusDir(), egress->helper(), egress->entityManager(), egress->vniFlexCounterStatus(),
      nullptr, egress->vxlanHwCounter());
  // The call repeats the held machine's inputs except the ninth, vniInfo, which is null. One
  // changed input is thus enough to get a new machine.
  EXPECT_NE(replaced, egress);
  EXPECT_FALSE(egress->hasNotificationActive());
  EXPECT_TRUE(replaced->hasNotificationActive());
  EXPECT_NE(w.owner->vniEgressFlxCntConfigIs(22, false, 2), config);
  // Another counter collection replaces the helper: the new one on, the old one switched off.
  auto const replacedHelper = w.owner->vniIngressFeatureHelperIs(w.owner->vtepDecapFlxCntInfoColl(),
                                                                 helper->keldaPoolResponseCollectionDir());
  EXPECT_NE(replacedHelper, helper);
  // The test's own reference keeps the old helper alive, so its being inactive shows that it was
  // switched off on replacement and did not merely disappear.
  EXPECT_FALSE(helper->hasNotificationActive());
  EXPECT_TRUE(replacedHelper->hasNotificationActive());
  // The two inputs of the previous call are given again and the setter must return the helper it
  // now holds, so the keep rule covers a replacement as well as the first helper.
  EXPECT_EQ(w.owner->vniIngressFeatureHelperIs(w.owner->vtepDecapFlxCntInfoColl(),
                                               helper->keldaPoolResponseCollectionDir()),
            replacedHelper);

  // Teardown: machines and helpers off before the references go; the default VTEP is withdrawn.
  w.featureConfig()->featureConfigIs(24, Ozo::FlexCounter::enabled_);
  // Feature 24 has just been enabled so that the VTEP machine has a child, and the teardown runs
  // with that child in place rather than on an idle machine.
  auto const child = vtep->vtepFlexCounterSm();
  ASSERT_TRUE(child);
  // Drops the world's reference to the owner while vtep, ingress and helper are still held here.
  // Nothing after this may call complete() or read through w.owner, which is now null; World's
  // destructor body touches only the chip attributes.
  w.owner = nullptr;
  EXPECT_FALSE(vtep->hasNotificationActive());
  EXPECT_FALSE(ingress->hasNotificationActive());
  EXPECT_FALSE(helper->hasNotificationActive());
}

// The three machine builders make a fresh machine from their inputs through the machine's class factory,
// holding nothing; the setters build theirs with them.
TEST(FlexCounterOwner, theMachineBuildersMakeFreshMachinesFromTheirInputs) {
  // Completing first gives the owner a machine of each kind, and those machines supply a full set
  // of inputs for the builders.
  World w(true, true);
  w.complete();
  using Owner = KeldaL2::KeldaL2FlexCounter;
  auto const vtep = w.owner->vtepDecapFlxCntCtrlSm();
  // The builder is called on the class, without an owner object, so the returned reference is what
  // keeps the fresh machine.
  auto const freshVtep = Owner::newVtepDecapFlxCntCtrlSm(
      vtep->config(), vtep->agentConfigDir(), vtep->agentStatusDir(), vtep->featureConfigDir(),
      vtep->featureStatusDir(), vtep->helper(), vtep->entityManager(), vtep->vtepFlexCounterStatus(),
      vtep->vxlanHwStatusDir(), vtep->ozoVxlanHwHerVtepStatusDir(), vtep->vxlanHwCounter());
  ASSERT_TRUE(freshVtep);
  EXPECT_NE(freshVtep, vtep);
  EXPECT_EQ(freshVtep->featureId(), 24u);
  EXPECT_EQ(freshVtep->vtepFlexCounterStatus(), vtep->vtepFlexCounterStatus());
  EXPECT_EQ(freshVtep->ozoVxlanHwHerVtepStatusDir(), vtep->ozoVxlanHwHerVtepStatusDir());
  // The owner still has the machine it had before: building one does not install it.
  EXPECT_EQ(w.owner->vtepDecapFlxCntCtrlSm(), vtep);
  using VniBuilder = decltype(&Owner::newVniIngressFlxCntCtrlSm);
  struct Vni {
    // A plain pointer, valid because the owner keeps its machine throughout the test. Replacing
    // that machine through a setter during the loop could leave it dangling.
    KeldaL2::KeldaL2VniFlexCounterControlSm* held;
    // The type comes from the ingress builder, so the table compiles only while the egress builder
    // has the same signature.
    VniBuilder build;
    unsigned featureId;
  };
  Vni const vnis[] = {{w.owner->vniIngressFlxCntCtrlSm().ptr(), &Owner::newVniIngressFlxCntCtrlSm, 21},
                      {w.owner->vniEgressFlxCntCtrlSm().ptr(), &Owner::newVniEgressFlxCntCtrlSm, 22}};
  for (Vni const& v : vnis) {
    auto const fresh = v.build(v.held->config(), v.held->agentConfigDir(), v.held->agentStatusDir(),
                               v.held->featureConfigDir(), v.held->featureStatusDir(), v.held->helper(),
                               v.held->entityManager(), v.held->vniFlexCounterStatus(), v.held->vniInfo(),
                               v.held->vxlanHwCounter());
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.ptr(), v.held);
    EXPECT_EQ(fresh->featureId(), v.featureId);
    EXPECT_EQ(fresh->vniFlexCounterStatus(), v.held->vniFlexCounterStatus());
    EXPECT_EQ(fresh->vniInfo(), v.held->vniInfo());
  }
  EXPECT_EQ(w.owner->vniIngressFlxCntCtrlSm().ptr(), vnis[0].held);
  EXPECT_EQ(w.owner->vniEgressFlxCntCtrlSm().ptr(), vnis[1].held);
}

// Offsets count from 0 to one less than the counters per object. With 3 for vtepDecap,
// vtepDecapBUM at 2 is the last; with 4 for vniIngress, vniEncapBUM is at 3; with 2 for vniEgress,
// vniEncap is at 1.
TEST(FlexCounterOwner, offsetEnumerationsAndTheirTextForms) {
  EXPECT_EQ(KeldaL2FlexCounter::vtepDecapOffsetEnumVal(KeldaL2::vtepDecapBUM), 2u);
  EXPECT_EQ(KeldaL2FlexCounter::vniIngressOffsetEnumVal(KeldaL2::vniEncapBUM), 3u);
  EXPECT_EQ(KeldaL2FlexCounter::vniEgressOffsetEnumVal(KeldaL2::vniEncap), 1u);
  // A value without an enumerator still has a text: 7 lies outside the ingress range of 0 to 3 and
  // prints as the type name with the number in brackets.
  EXPECT_EQ(KeldaL2::stringValue(KeldaL2::VniIngressCounter(7)), "VniIngressCounter(7)");
  EXPECT_EQ(KeldaL2::stringValue(KeldaL2::VtepDecapCounter(9)), "VtepDecapCounter(9)");
  EXPECT_EQ(Qit::valueToStrep(KeldaL2::vniDecapBUM), "'vniDecapBUM'");
  EXPECT_EQ(Qit::strepToValue<KeldaL2::VniEgressCounter>("'vniEncapDrop'"), KeldaL2::vniEncapDrop);
  // vniDecapBUM is a real name but belongs to another enumeration, so parsing must refuse it
  // instead of borrowing its value.
  EXPECT_THROW(Qit::strepToValue<KeldaL2::VniEgressCounter>("'vniDecapBUM'"), Qit::RangeException);
  // The valid values end at 2, so 3 is the first one refused.
  EXPECT_THROW(KeldaL2::VtepDecapCounterInstance(3u), Qit::RangeException);
}

TEST(FlexCounterOwner, everyAttributeAndDumpIsReachableByName) {
  World w(true, true);
  w.complete();
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2FlexCounter>(w.owner.ptr()));
  // These names are plain strings that the compiler cannot check against the class; an id of zero
  // or more counts as found, and a failure prints the name.
  for (char const* name :
       {"vtepDecapFlxCntConfig", "vniIngressFeatureHelper", "vniEgressFlxCntCtrlSm", "countersSupported",
        "vniIngressOffset", "unicastAgent", "showVniIngressFlexCountersSummary",
        "showVtepDecapFlexCountersValues", "dprintfFlexCounterValueInJson"})
    EXPECT_GE(g->attributeId(name), 0) << name;
}

// The dumps by name, each parameter under its own name: a missing or mistyped one names it, one too many the
// dump. (Nothing is written: every call here is refused before the dump runs.)
TEST(FlexCounterOwner, theDumpsTakeTheirNamedArguments) {
  World w(true, true);
  w.complete();
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(Qit::Ptr<KeldaL2FlexCounter>(w.owner.ptr()));
  using Arg = std::pair<char const*, Qit::Ptr<Qit::GenericIf>>;
  // Wraps a value under its C++ type, which is why the calls below spell out Qit::U32 or Qit::U64:
  // a bare 1 would be wrapped as an int.
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  Arg const socket{"socket", v(Qit::U32(1))};
  Arg const vni{"vni", v(Vxlan::Vni(6000))};
  Arg const vtep{"vtep", v(Nexo::IpAddr::fromString("192.0.2.1"))};
  // The parameters stand in the order the dump takes them. The loop below relies on this, because
  // it grows the argument list from the front.
  struct Dump {
    char const* op;
    std::vector<Arg> params;
  } const dumps[] = {
      {"dprintfFlexCounterValueInJson",
       {socket, {"cntInitialized", v(true)}, {"octets", v(Qit::U64(1))}, {"pkts", v(Qit::U64(2))}}},
      {"showFlexCountersValues",
       {socket,
        {"cntTbl", v(Qit::Ptr<FlexCounters::CounterTable const>())},
        {"cntIdx", v(Qit::U32(0))},
        {"maxOffset", v(Qit::U32(0))}}},
      {"showVniCounterInfo",
       {socket, vni, {"keldaCntInfo", v(Qit::Ptr<KeldaCommon::FlexCounter::KeldaCounterInfo const>())}}},
      {"showVniIngressCounterInfo", {socket, vni}},
      {"showVniEgressCounterInfo", {socket, vni}},
      {"showVniIngressFlexCountersSummary", {socket}},
      {"showVniEgressFlexCountersSummary", {socket}},
      {"showVniFlexCountersValues", {socket, {"ftId", v(FlexCounters::FeatureId(21))}}},
      {"showVtepDecapCounterInfo", {socket, vtep}},
      {"showVtepDecapCounterValues", {socket, vtep}},
      {"showVtepDecapSnapshotValues", {socket, vtep}},
      {"showVtepDecapFlexCountersSummary", {socket}},
      {"showVtepDecapFlexCountersValues", {socket}},
  };
  // No dump in the table takes a string, so this one value is wrong in each position.
  Qit::Ptr<Qit::GenericIf> const wrong = v(Qit::String8("x"));
  for (Dump const& d : dumps) {
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    for (Arg const& a : d.params) {
      // For showVniIngressCounterInfo, an empty list and then "x" alone both name socket; the
      // right socket alone and then with "x" after it both name vni.
      EXPECT_EQ(TestSupport::callByName(g, d.op, args), std::string("type mismatch: ") + a.first) << d.op;
      args.push_back(wrong);
      EXPECT_EQ(TestSupport::callByName(g, d.op, args), std::string("type mismatch: ") + a.first) << d.op;
      // The right value takes the wrong one's place, so the next round gets past this parameter
      // and stops at the following one.
      args.back() = a.second;
    }
    // The parameters are now all right and one more follows. The exact list is never passed on its
    // own, as that call would run the dump.
    args.push_back(wrong);
    EXPECT_EQ(TestSupport::callByName(g, d.op, args), std::string("unexpected argument for ") + d.op);
  }
}

}  // namespace
