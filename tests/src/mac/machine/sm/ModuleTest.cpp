// Chip modules coming and going: the shadow on the first module, one programmer per module, the staging
// reports, the software table cleaned of what only a removed module learned.
#include <gtest/gtest.h>

#include "MacSmWorld.h"
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"
#include "mac/program/KeldaL2T2MacAddrHelper.h"
#include "support/ExpectAssert.h"

using namespace MacSmTest;

namespace {

using MacSmModuleTest = MacSmWorld;

TEST_F(MacSmModuleTest, FreshStateMachine) {
  EXPECT_TRUE(sm->initialized());
  EXPECT_TRUE(sm->restarting());
  EXPECT_FALSE(sm->macTblShadow());
  EXPECT_TRUE(sm->macQueueMgr());
  EXPECT_TRUE(sm->l2ModEventSm());
  EXPECT_EQ(sm->macProgrammerSize(), 0u);
  EXPECT_EQ(std::string(sm->fwkType()->name()), "KeldaL2::MacAddrSm");
}

TEST_F(MacSmModuleTest, InsertionMakesShadowAndProgrammerAndReportsUnknown) {
  insert(3, 2);
  ASSERT_TRUE(sm->macTblShadow());
  EXPECT_EQ(sm->macTblShadow()->chipModel(), 2u);
  auto p3 = sm->macProgrammer(KeldaCentral::ModId(3));
  ASSERT_TRUE(p3);
  EXPECT_TRUE(dynamic_cast<KeldaL2::KeldaT2SchanMacProgrammer*>(p3.ptr()));
  EXPECT_EQ(sm->macTblShadow()->modInserted(), bit(3));
  EXPECT_EQ(stage(3), KeldaL2::StagedModId::unknown);

  // A later module of another model keeps the first module's shadow.
  auto const shadow = sm->macTblShadow();
  insert(5, 7);
  EXPECT_EQ(sm->macTblShadow(), shadow);
  EXPECT_TRUE(
      dynamic_cast<KeldaL2::KeldaHx4SchanMacProgrammer*>(sm->macProgrammer(KeldaCentral::ModId(5)).ptr()));
  EXPECT_EQ(sm->macTblShadow()->modInserted(), bit(3) | bit(5));
}

TEST_F(MacSmModuleTest, SimulationPicksSimulatedProgrammers) {
  sm->simulationIs(true);
  insert(1, 8);
  insert(2, 7);
  EXPECT_TRUE(
      dynamic_cast<KeldaL2::PseudoT2SchanMacProgrammer*>(sm->macProgrammer(KeldaCentral::ModId(1)).ptr()));
  EXPECT_TRUE(
      dynamic_cast<KeldaL2::PseudoHx4SchanMacProgrammer*>(sm->macProgrammer(KeldaCentral::ModId(2)).ptr()));
}

TEST_F(MacSmModuleTest, FabricModuleIsIgnored) {
  insert(4, 2, true);
  EXPECT_FALSE(sm->macTblShadow());
  EXPECT_EQ(sm->macProgrammerSize(), 0u);
  remove(4);
  EXPECT_EQ(staging->stagedModIdSize(), 0u);
}

TEST_F(MacSmModuleTest, UnsupportedModelStopsTheAgent) {
  insert(1, 2);
  for (bool simulation : {false, true}) {
    sm->simulationIs(simulation);
    for (std::uint32_t model : {0u, 6u, 9u, 11u}) {
      KeldaCentral::ModuleInfo const info(KeldaCentral::ModId(model), KeldaCentral::ChipInfo(model, "chip"),
                                          1, 1);
      EXPECT_QIT_ASSERT(
          sm->handleModule(info, SchanAccel::Coprocessor("cop", model, SchanAccel::Fapmask(0)), true),
          "unsupported chipModel");
      EXPECT_FALSE(sm->macProgrammer(KeldaCentral::ModId(model)));
    }
  }
}

TEST_F(MacSmModuleTest, NoShadowRecordStopsTheAgent) {
  sm->macAddrTblShadowIs(nullptr);
  EXPECT_QIT_ASSERT(insert(1, 2), "macAddrTblShadow()");
}

TEST_F(MacSmModuleTest, RemovalDropsProgrammerResetsCountersAndReportsUninitialized) {
  insert(3, 2);
  insert(5, 2);
  KeldaL2::L2ModCounters counters;
  counters.totalEventsIs(7);
  sm->l2ModFifoIntake()->l2modCountersIs(KeldaCentral::ModId(5), counters);
  remove(5);
  EXPECT_FALSE(sm->macProgrammer(KeldaCentral::ModId(5)));
  EXPECT_TRUE(sm->macProgrammer(KeldaCentral::ModId(3)));
  EXPECT_EQ(sm->macTblShadow()->modInserted(), bit(3));
  EXPECT_EQ(sm->l2ModFifoIntake()->l2modCounters(KeldaCentral::ModId(5)), KeldaL2::L2ModCounters());
  EXPECT_EQ(stage(5), KeldaL2::StagedModId::uninitialized);
  EXPECT_EQ(stage(3), KeldaL2::StagedModId::unknown);
}

}  // namespace

namespace {

TEST_F(MacSmModuleTest, RemovalRemovesWhatOnlyTheRemovedModuleLearned) {
  insert(3, 2);
  insert(5, 2);
  struct Case {
    char const* what;
    std::uint64_t mac;
    std::uint8_t modId;
    bool trunk;
    std::uint64_t learningBitmap;
    std::uint8_t keyType;
    Bridging::EntryType type;
    bool valid;
    bool removed;
    bool staticFlag = false;
  };
  Case const cases[] = {
      {"learned on a port of the removed module", 1, 5, false, bit(5), 0, Bridging::learnedDynamicMac, true,
       true},
      {"learned on a port of another module", 2, 3, false, bit(3), 0, Bridging::learnedDynamicMac, true,
       false},
      {"configured", 3, 5, false, 0, 0, Bridging::configuredStaticMac, true, false},
      {"configured, then learned on another module (static flag kept, entry type dynamic)", 9, 5, false, 0, 0,
       Bridging::learnedDynamicMac, true, false, true},
      {"LAG entry still learned elsewhere", 4, 5, true, bit(3) | bit(5), 0, Bridging::learnedDynamicMac, true,
       false},
      {"LAG entry learned only there", 5, 5, true, bit(5), 0, Bridging::learnedDynamicMac, true, true},
      {"VXLAN entry left without a learning module", 6, 3, false, bit(5), 3, Bridging::learnedRemoteMac, true,
       true},
      {"multicast MAC of the removed module", 0x010000000007ull - 0x001c73000000ull, 5, false, bit(5), 0,
       Bridging::learnedDynamicMac, true, false},
      {"invalid", 8, 5, false, bit(5), 0, Bridging::learnedDynamicMac, false, false},
  };
  for (Case const& c : cases) {
    KeldaL2::MacEntry e(key(c.mac));
    e.validIs(c.valid ? 1 : 0);
    e.modIdIs(c.modId);
    e.trunkPortIs(c.trunk ? 1 : 0);
    e.learningBitmapIs(c.learningBitmap);
    e.bitmapIs(bit(3) | bit(5));
    e.keyTypeIs(c.keyType);
    e.entryTypeIs(c.type);
    e.staticEntryIs(Bridging::isEntryTypeConfigured(c.type) || c.staticFlag ? 1 : 0);
    record->macEntryIs(e);
  }
  remove(5);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    KeldaL2::MacEntry const e = record->macEntry(key(c.mac));
    EXPECT_EQ(e.markedForDeletion() != 0, c.removed);
    EXPECT_EQ(e.bitmap(), c.valid ? bit(3) : bit(3) | bit(5));
    EXPECT_EQ(e.learningBitmap() & bit(5), c.valid ? 0u : c.learningBitmap & bit(5));
  }
  // The VXLAN entry goes as a remote entry: its delete is of the remote hardware type.
  EXPECT_TRUE(sm->macQueueMgr()->pendingAddrOp(
      Ozo::MacEntryKey(key(6).macAddr(), key(6).vlanId(), Ozo::macHwKeyVfi())));
}

}  // namespace

namespace {

Qit::Ptr<Qit::GenericIf> v(auto const& x) { return Qit::genericIfValue(x); }

TEST_F(MacSmModuleTest, MadeByNameWithItsEightArgumentsAndReachedByName) {
  Qit::Ptr<KeldaL2::L2StagingStatus const> const status = KeldaL2::l2StagingStatusFactory();
  Qit::Ptr<Bridging::Config const> const config = bridgingConfig;
  Qit::Ptr<KeldaCentral::KeldaMiscConfig> const misc;
  auto args = [&](Qit::Ptr<Qit::GenericIf> uft) {
    return std::vector<Qit::Ptr<Qit::GenericIf>>{
        v(Qit::Name("macHelper")), v(timerWheel), v(fcsd), uft, v(staging), v(status), v(misc), v(config)};
  };
  auto refusal = [](std::vector<Qit::Ptr<Qit::GenericIf>> items) -> std::string {
    try {
      Qit::QitType::newInstance("KeldaL2::MacAddrSm", Qit::GenericIf::List(std::move(items)));
    } catch (Qit::TypeException const& e) {
      return "type " + e.detail();
    } catch (Qit::UnknownArgException const& e) {
      return "unknown " + e.detail();
    }
    return "made";
  };
  EXPECT_EQ(refusal(args(v(Qit::U32(0)))), "made");
  EXPECT_EQ(refusal(args(v(true))), "type uftMode");
  auto nine = args(v(Qit::U32(0)));
  nine.push_back(v(Qit::U32(1)));
  EXPECT_EQ(refusal(nine), "unknown KeldaL2MacAddrSmHelper");
  auto seven = args(v(Qit::U32(0)));
  seven.pop_back();
  EXPECT_EQ(refusal(seven), "type bridgingConfig");

  // Its own operations by name.
  port("Ethernet5", 3, 5);
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(sm);
  auto intfExist = [&](char const* intf) {
    Qit::Ptr<Qit::GenericIf::List> args = new Qit::GenericIf::List;
    args->itemIs(v(Nexo::IntfId(intf)));
    return g
        ->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("intfExist"), 0), nullptr,
                      Qit::Ptr<Qit::GenericIf>(args.ptr()))
        ->valueAs<bool>();
  };
  EXPECT_TRUE(intfExist("Ethernet5"));
  EXPECT_FALSE(intfExist("Ethernet6"));

  insert(3, 2);
  KeldaL2::MacEvent learn;
  learn.eventTypeIs(Ozo::OzoEvent::ozoEventMacLearn);
  learn.hostIs(key(1));
  learn.portIs(Nexo::IntfId("Ethernet5"));
  learn.unitIs(KeldaCentral::ModId(3));
  learn.operationIs(2);
  Qit::Ptr<Qit::GenericIf::List> learnArgs = new Qit::GenericIf::List;
  learnArgs->itemIs(v(learn));
  g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("handleLearningEvent"), 0), nullptr,
                 Qit::Ptr<Qit::GenericIf>(learnArgs.ptr()));
  EXPECT_EQ(sm->macTblShadow()->macEntry(key(1)).intfId(), Nexo::IntfId("Ethernet5"));
}

}  // namespace
