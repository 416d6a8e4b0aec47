// The unicast agent: made by type name, its mounts in order, its data model, and the mounts-complete hook
// with its gates, its port status records, the emptied MAC table shadow and the completion report.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Hivedb/EntityManager.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/SystemStatus.h"
#include "Ozo/OzoNonAgingStatus.h"
#include "Qit/ActivityManager.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Quill/QitQuillMount.h"
#include "Records/FastServerFailover.h"
#include "Records/KeldaL3RoutingStatus.h"
#include "Records/KeldaPortLearnStatus.h"
#include "Topology/TopologyLibrary.h"
#include "agent/KeldaL2Agent.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2xStagingConfig.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "src/unicast/helpers/UnicastAgentIf.h"
#include "support/ExpectAssert.h"
#include "support/NamedOpRefusals.h"
#include "support/TestHost.h"
#include "unicast/KeldaL2L2AgentLagHelper.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace {

using KeldaL2::UnicastAgent;

// A record published at a path under the type name the agent expects there.
class NamedRecord : public Qit::Entity {
 public:
  NamedRecord(Qit::Name const& name, Qit::QitType const* type) : Qit::Entity(name), type_(type) {}
  Qit::QitType const* fwkType() const override { return type_; }

 private:
  Qit::QitType const* type_;
};

struct UnicastWorld {
  UnicastWorld() {
    setenv("BLINKLOG_DISABLE", "1", 1);
    KeldaCentral::keldaAttributes()->reset();
    Qit::TraceHandle::maskIs("KeldaL2UnicastAgent", 0x3ff);
  }
  ~UnicastWorld() {
    Qit::TraceHandle::maskIs("KeldaL2UnicastAgent", 0);
    KeldaCentral::keldaAttributes()->reset();
    unsetenv("BLINKLOG_DISABLE");
  }

  // Publishes a record of type `typeName` at `path` before the agent mounts it.
  Qit::Ptr<Qit::Entity> publish(char const* path, char const* typeName) {
    types.push_back(std::make_unique<Qit::QitType>(typeName));
    Qit::Ptr<Qit::Entity> record = new NamedRecord("record", types.back().get());
    host.entityManager()->entityIs(path, record);
    return record;
  }
  // Places a record of its own type at `path` before the agent mounts it.
  template <class T>
  Qit::Ptr<T> place(char const* path) {
    Qit::Ptr<T> record = new T(Qit::Name("record"));
    host.entityManager()->entityIs(path, record);
    return record;
  }
  // The agent as the top agent makes it, with the MAC helper handed in (`withHelper`).
  Qit::Ptr<UnicastAgent> create(bool withHelper = true) {
    auto made = host.createAgent("KeldaL2::UnicastAgent", "unicast");
    Qit::Ptr<UnicastAgent> agent(dynamic_cast<UnicastAgent*>(made.ptr()));
    if (agent && withHelper) agent->macAddrSmHelperIs(helper());
    return agent;
  }
  Qit::Ptr<KeldaL2::MacAddrSm> const& helper() {
    if (!helper_) {
      wheel =
          Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
      helper_ = KeldaL2::keldaL2MacAddrSmHelperFactory(
          "macHelper", wheel, host.fcsd(), 0, KeldaL2::l2xStagingConfigFactory(),
          KeldaL2::l2StagingStatusFactory(), host.miscConfig(), nullptr);
    }
    return helper_;
  }
  Qit::Ptr<UnicastAgent> start() {
    auto agent = create();
    host.startAgent(agent);
    return agent;
  }
  std::vector<std::string> traces() const { return sink.messages("KeldaL2UnicastAgent"); }

  std::vector<std::unique_ptr<Qit::QitType>> types;  // outlive the host's records
  KeldaTest::TestHost host;
  Qit::CapturingTraceSink sink;
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaL2::MacAddrSm> helper_;
};

bool hasTrace(std::vector<std::string> const& lines, std::string const& text) {
  for (auto const& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(UnicastAgent, isMadeByTypeNameWithFreshDefaultsAndItsConstants) {
  UnicastWorld w;
  auto agent = w.create(false);
  ASSERT_TRUE(agent);
  EXPECT_EQ(agent->fwkType()->name(), "KeldaL2::UnicastAgent");
  EXPECT_EQ(agent->fwkType()->baseName(), "KeldaCentral::FeatureAgentBase");
  EXPECT_EQ(agent->name(), "unicast");
  // Values at their defaults, references and owned members empty.
  EXPECT_EQ(agent->maxSwitchChips(), 0u);
  EXPECT_EQ(agent->fabricOffset(), 0u);
  EXPECT_EQ(agent->modOffsetBitmap(), 0u);
  EXPECT_EQ(agent->moduleMask(), 0u);
  EXPECT_EQ(agent->offsetMask(), 0u);
  for (bool flag : {agent->l2xStagingComplete(), agent->modulesComplete(), agent->readyToInitL2xSms(),
                    agent->readyToInitVxlanSms(), agent->vfiForwarding(), agent->ignoreFabricChip()}) {
    EXPECT_FALSE(flag);
  }
  EXPECT_EQ(agent->chipInfo(), KeldaCentral::ChipInfo());
  EXPECT_EQ(agent->l2Agent(), nullptr);
  EXPECT_EQ(agent->topoLibIntfFilter(), nullptr);
  EXPECT_FALSE(agent->bridgingConfig());
  EXPECT_FALSE(agent->macAddrSmHelper());
  EXPECT_FALSE(agent->shutdownStagesHelper());
  EXPECT_FALSE(agent->l2WupShutdownSm());
  EXPECT_FALSE(agent->cmdRingManager());
  EXPECT_FALSE(agent->portStatusDir());
  EXPECT_EQ(agent->portStatusSize(), 0u);
  EXPECT_TRUE(agent->areGlobalsReset());
  // The six table sizes.
  EXPECT_EQ(std::make_tuple(agent->vfiTableSize(), agent->svpTableSize(), agent->vlanXlateTableSize(),
                            agent->egrVlanXlateTableSize(), agent->ivtapTableSize(), agent->evtapTableSize()),
            std::make_tuple(8192u, 16384u, 16384u, 16384u, 64u, 64u));
  // The chip model is the one of `chipInfo`, with no storage of its own.
  agent->chipInfoIs(KeldaCentral::ChipInfo(7, "chip7"));
  EXPECT_EQ(agent->fapType(), 7u);
  // The catalogue is reachable by name, in declaration order.
  EXPECT_EQ(UnicastAgent::qitAttributeId("ethPhyIntfConfigDir"), UnicastAgent::AttrId::ethPhyIntfConfigDir);
  EXPECT_LT(UnicastAgent::AttrId::vfiTableSize, UnicastAgent::AttrId::cmdRingManager);
  EXPECT_LT(UnicastAgent::AttrId::cmdRingManager, UnicastAgent::AttrId::flexCounter);
  EXPECT_LT(UnicastAgent::AttrId::flexCounter, UnicastAgent::AttrId::fapType);
  EXPECT_EQ(UnicastAgent::qitAttributeId("topoLibIntfFilter"), -1);
  // The two plain members are reached by name too, in their places: the back pointer first, the chip
  // identity before the chip model it gives.
  EXPECT_LT(UnicastAgent::AttrId::l2Agent, UnicastAgent::AttrId::ethPhyIntfConfigDir);
  EXPECT_LT(UnicastAgent::AttrId::ignoreFabricChip, UnicastAgent::AttrId::chipInfo);
  EXPECT_LT(UnicastAgent::AttrId::chipInfo, UnicastAgent::AttrId::fapType);
  {
    using Op = Qit::GenericIf::AttributeOp;
    Qit::Ptr<Qit::GenericIf> const gi = UnicastTest::agentIf(agent);
    Qit::AttributeId const info = gi->attributeId("chipInfo");
    EXPECT_EQ(gi->attributeOp(Op(info, Op::read), nullptr, nullptr)->valueAs<KeldaCentral::ChipInfo>(),
              KeldaCentral::ChipInfo(7, "chip7"));
    gi->attributeOp(Op(info, Op::set), nullptr, Qit::genericIfValue(KeldaCentral::ChipInfo(8, "chip8")));
    EXPECT_EQ(agent->fapType(), 8u);
    auto* const top = reinterpret_cast<KeldaL2::KeldaL2Agent*>(0x1000);
    Qit::AttributeId const back = gi->attributeId("l2Agent");
    gi->attributeOp(Op(back, Op::set), nullptr, Qit::genericIfValue(top));
    EXPECT_EQ(agent->l2Agent(), top);
    EXPECT_EQ(gi->attributeOp(Op(back, Op::read), nullptr, nullptr)->valueAs<KeldaL2::KeldaL2Agent*>(), top);
    agent->l2AgentIs(nullptr);
  }
  EXPECT_EQ(KeldaL2::unicastAgentFactory("other")->name(), "other");
}

TEST(UnicastAgent, createOrKeepKeepsWhatWasMadeFromTheSameInputsAndRefusesOthers) {
  UnicastWorld w;
  auto agent = w.create();
  KeldaCentral::KeldaModPort const port(1, 4);
  auto status = agent->portStatusIs("Ethernet4", port);
  auto dir = agent->portStatusDirIs(Qit::Name("kelda ports"));
  struct Case {
    char const* what;
    std::function<bool()> keeps;  // true: the held member came back; an exception: refused
  };
  using Mode = Topology::Library::LibSmMode;
  auto const state = agent->topoLibStateIs();
  auto const phyDir = agent->vlanPhyIntfStatusDirIs(Qit::Name("vlanPhyIntfStatusDir"));
  auto const topo = agent->topoLibSmIs(Mode::libSmModeDefault, false, true, 1);
  auto const topoStatus = agent->topologyStatusLibSmIs();
  auto const vlan = agent->vlanStatusLibSmIs(false);
  auto const phy = agent->vlanPhyIntfStatusLibSmIs(Qit::Ptr<Qit::ActivityConfig>());
  Qit::Ptr<Qit::ActivityConfig> const activity = new Qit::ActivityConfig(Qit::activityManager()->clock());
  Case const cases[] = {
      {"port status of the same interface", [&] { return agent->portStatusIs("Ethernet4", port) == status; }},
      {"port status directory of the same name",
       [&] { return agent->portStatusDirIs(Qit::Name("kelda ports")) == dir; }},
      {"topology library state, on every call", [&] { return agent->topoLibStateIs() == state; }},
      {"VLAN physical-interface status directory of the same name",
       [&] { return agent->vlanPhyIntfStatusDirIs(Qit::Name("vlanPhyIntfStatusDir")) == phyDir; }},
      {"topology library machine of the same mode and flags, taking the new value",
       [&] {
         return agent->topoLibSmIs(Mode::libSmModeDefault, false, true, 7) == topo &&
                topo->validIntfPtr() == 7;
       }},
      {"topology status machine", [&] { return agent->topologyStatusLibSmIs() == topoStatus; }},
      {"VLAN status machine of the same flag", [&] { return agent->vlanStatusLibSmIs(false) == vlan; }},
      {"VLAN physical-interface machine whatever the activity, taking it",
       [&] { return agent->vlanPhyIntfStatusLibSmIs(activity) == phy && phy->qitFwkActivity() == activity; }},
  };
  for (auto const& c : cases) EXPECT_TRUE(c.keeps()) << c.what;
  EXPECT_ANY_THROW(agent->portStatusIs("Ethernet5", port));
  EXPECT_EQ(agent->portStatusSize(), 1u);
  EXPECT_EQ(agent->portStatus(port)->intfName(), Nexo::IntfId("Ethernet4"));

  // Other inputs replace: a new machine reacts at once and the old one is released as it is; a named
  // record of another name replaces the held one, which is detached.
  auto const ignoring = agent->topoLibSmIs(Mode::libSmModeDefault, true, true, 7);
  EXPECT_NE(ignoring, topo);
  EXPECT_TRUE(ignoring->ignoreInternalVlan());
  EXPECT_TRUE(ignoring->hasNotificationActive());
  EXPECT_TRUE(topo->hasNotificationActive());
  auto const excluding = agent->vlanStatusLibSmIs(true);
  EXPECT_NE(excluding, vlan);
  EXPECT_TRUE(excluding->excludeBlockedPorts());
  EXPECT_TRUE(excluding->hasNotificationActive());
  auto const otherDir = agent->vlanPhyIntfStatusDirIs(Qit::Name("other"));
  EXPECT_NE(otherDir, phyDir);
  EXPECT_EQ(otherDir->parent(), agent.ptr());
  EXPECT_EQ(phyDir->parent(), nullptr);
}

TEST(UnicastAgent, declaresItsSixtyThreeMountsInOrderThenTheFlexCounterOwnersThirteen) {
  UnicastWorld w;
  w.start();
  auto const& mounts = w.host.entityManager()->mounts();
  ASSERT_EQ(mounts.size(), 76u);
  struct Row {
    std::size_t number;
    char const* path;
    char const* type;
    char const* mode;
  };
  Row const rows[] = {
      {1, "interface/config/eth/phy/all", "Interface::AllEthPhyIntfConfigDir", "r"},
      {3, "hardware/lag/config", "Hardware::Lag::Config", "r"},
      {5, "bridging/vlanxlate/status", "Bridging::VlanXlateStatusDir", "w"},
      {19, "vxlan/input/macaddr/IpRib", "Bridging::RemoteMacTable", "rc"},
      {33, "vxlancontroller/version2/vni", "Qit::Dir", "ri"},
      {53, "hardware/kelda/centralStatus/feature/vlanTopo/vlanToTopo", "KeldaVlanTopo::VlanToTopoDir", "r"},
      {54, "hardware/kelda/vfiModeStatus", "KeldaCentral::VfiModeVfpPortStatus", "r"},
      {55, "interface/status/fabric", "Interface::FabricIntfStatusDir", "r"},
      {60, "hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateStatus", "KeldaL2::FxL2VlanXlateStatus",
       "w"},
      {61, "cell/1/stage/shutdown/config/inputDir/KeldaL2", "Stage::AgentConfig", "wcf"},
      {62, "cell/1/stage/shutdown/progress", "Stage::ProgressDir", "r"},
      {63, "cell/1/stage/shutdown/status", "Stage::Status", "r"},
      {64, "flexCounter/agent/configDir", "Ozo::FlexCounterAgent::ConfigDir", "w"},
      {76, "flexCounter/keldal2/vniEgressFlexCounterStatus", "Ozo::FlexCounter::VniFlexCounterStatus", "w"},
  };
  for (auto const& r : rows) {
    EXPECT_EQ(mounts[r.number - 1], Hivedb::Mount(r.path, r.type, r.mode)) << "mount " << r.number;
  }
  EXPECT_EQ(UnicastAgent::vfiModeStatusPath(), "hardware/kelda/vfiModeStatus");
}

TEST(UnicastAgent, aFailedMountStopsTheAgentBeforeAnythingIsBound) {
  UnicastWorld w;
  w.host.entityManager()->mountFailureIs("mlag/hostTable", true);
  auto agent = w.create();
  EXPECT_QIT_ASSERT(w.host.startAgent(agent), "mountStatus == Hivedb::mountSuccess_");
  EXPECT_FALSE(agent->portStatusDir());
  EXPECT_FALSE(agent->shutdownStagesHelper());
}

// The VXLAN, VLAN translation, sub-interface and recirculation flags each open their own block.
TEST(UnicastAgent, mountsCompleteBindsEachGatedBlockOnlyUnderItsFlag) {
  struct Row {
    bool vxlan, vlanXlate, subIntf, recirc;
  };
  Row const rows[] = {{false, false, false, false}, {true, false, false, false}, {false, true, false, false},
                      {false, false, true, false},  {false, false, false, true}, {true, true, true, true}};
  for (auto const& r : rows) {
    SCOPED_TRACE(::testing::Message() << "vxlan " << r.vxlan << " vlanXlate " << r.vlanXlate << " subIntf "
                                      << r.subIntf << " recirc " << r.recirc);
    UnicastWorld w;
    auto* attrs = KeldaCentral::keldaAttributes();
    attrs->aggrChip()->vxlanSupportedIs(r.vxlan);
    attrs->aggrChip()->vlanXlateSupportedIs(r.vlanXlate);
    attrs->aggrChip()->subIntfSupportedIs(r.subIntf);
    attrs->recircSupportedIs(r.recirc);
    auto vxlanConfig = w.publish("vxlan/config", "Vxlan::VxlanConfigDir");
    auto shimStatus = w.place<KeldaCentral::SvpShimStatus>("hardware/kelda/svp/shimstatus");
    auto fxConfig =
        w.place<KeldaL2::FxL2VlanXlateConfig>("hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateConfig");
    auto subIntfStatus = w.place<Interface::SubIntfStatusDir>("interface/status/subintf");
    auto recirc = w.place<Lag::Recirc::RecircFeatureStatus>("lag/recirc/status");
    // Bound on every chip.
    auto nonAging = w.place<Ozo::NonAgingStatus>("hardware/ozo/nonAging/status");
    auto fabric = w.place<Interface::FabricIntfStatusDir>("interface/status/fabric");
    auto agent = w.start();
    EXPECT_EQ(agent->vxlanConfigDir() == vxlanConfig, r.vxlan);
    EXPECT_EQ(agent->svpShimStatus() == shimStatus, r.vxlan);
    EXPECT_EQ(agent->fxL2VlanXlateConfig() == fxConfig, r.vlanXlate);
    EXPECT_EQ(agent->subIntfStatusDir() == subIntfStatus, r.subIntf);
    EXPECT_EQ(hasTrace(w.traces(), "doAgentMountsComplete Del all KeldaVTPortStatus collection "), r.subIntf);
    EXPECT_EQ(agent->recircFeatureStatus() == recirc, r.recirc);
    EXPECT_EQ(agent->nonAgingMacStatus(), nonAging);
    EXPECT_EQ(agent->fabricStatus(), fabric);
    // Made on every chip, so that nothing built over them later holds null.
    EXPECT_TRUE(agent->vxlanInfo() && agent->vtepConfigDir() && agent->vtepGroupStatusDir());
    EXPECT_TRUE(agent->remoteMacInfoDir() && agent->remoteMacInfoDir()->vniInfo());
  }
}

// What the MAC helper was told, in order; and whether the chip event queue machine ran by then.
class HelperInputs : public KeldaL2::KeldaL2MacAddrSmHelper::NotifieeConst {
 public:
  explicit HelperInputs(UnicastWorld* w) : w_(w) {}
  std::vector<std::string> seen;
  bool eventQueueRunningFirst = false;
  void onPortLearnStatus() override { saw("portLearnStatus"); }
  void onBridgingStatus() override { saw("bridgingStatus"); }
  void onMacAddrTblShadow() override { saw("macAddrTblShadow"); }
  void onNonAgingMacStatus() override { saw("nonAgingMacStatus"); }
  void onRoutingStatus() override { saw("routingStatus"); }
  void onVlanStatusDir() override { saw("vlanStatusDir"); }
  void onRemoteMacInfoDir() override { saw("remoteMacInfoDir"); }

 private:
  void saw(std::string what) {
    if (seen.empty()) {
      auto const* agent = dynamic_cast<UnicastAgent const*>(w_->host.agentDir()->entityRef("unicast").ptr());
      eventQueueRunningFirst = agent && agent->eventQueueSm() && agent->eventQueueSm()->running() &&
                               agent->eventQueueSm()->initialized();
    }
    seen.push_back(std::move(what));
  }
  UnicastWorld* w_;
};

// The MAC helper gets its inputs when the mounts complete, in their order, after the chip event queue
// machine runs; the VXLAN records are made on every chip; no helper is a broken invariant.
TEST(UnicastAgent, mountsCompleteHandsTheMacHelperItsInputsInOrder) {
  for (bool vxlan : {false, true}) {
    SCOPED_TRACE(vxlan ? "VXLAN" : "no VXLAN");
    UnicastWorld w;
    KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(vxlan);
    auto em = w.host.entityManager();
    Qit::Ptr<Kelda::KeldaPortLearnStatus> learn = new Kelda::KeldaPortLearnStatus("portLearnStatus");
    em->entityIs("hardware/kelda/centralStatus/feature/l2/portLearnStatus", learn);
    Qit::Ptr<Ozo::NonAgingStatus> nonAging = new Ozo::NonAgingStatus("nonAging");
    em->entityIs("hardware/ozo/nonAging/status", nonAging);
    Qit::Ptr<KeldaL3::RoutingStatus> routing = new KeldaL3::RoutingStatus("routingStatus");
    em->entityIs("hardware/kelda/centralStatus/feature/l3/routingStatus", routing);
    Qit::Ptr<HelperInputs> heard = new HelperInputs(&w);
    heard->notifierIs(w.helper());
    auto agent = w.start();

    std::vector<std::string> expected{"portLearnStatus",   "bridgingStatus", "macAddrTblShadow",
                                      "nonAgingMacStatus", "routingStatus",  "vlanStatusDir"};
    if (vxlan) expected.push_back("remoteMacInfoDir");
    EXPECT_EQ(heard->seen, expected);
    EXPECT_TRUE(heard->eventQueueRunningFirst);
    auto const& h = *w.helper();
    EXPECT_EQ(h.portLearnStatus(), learn);
    EXPECT_EQ(h.bridgingStatus(), agent->bridgingStatus());
    ASSERT_TRUE(h.macAddrTblShadow());
    EXPECT_EQ(h.macAddrTblShadow(), agent->macAddrTblShadow());
    EXPECT_EQ(h.nonAgingMacStatus().ptr(), nonAging.ptr());
    EXPECT_EQ(h.routingStatus().ptr(), routing.ptr());
    // The VLAN status directory is the agent's own.
    ASSERT_TRUE(agent->vlanStatusDir());
    EXPECT_EQ(h.vlanStatusDir(), agent->vlanStatusDir());
    // The remote MAC directory is made on every chip and handed over with VXLAN only.
    ASSERT_TRUE(agent->remoteMacInfoDir());
    EXPECT_EQ(h.remoteMacInfoDir(), vxlan ? agent->remoteMacInfoDir() : nullptr);
    // The VXLAN state and the two layer-3 bundles are made on every chip; the bundles hold the mounted
    // directories and the MAC helper reads all three through its narrow interfaces.
    ASSERT_TRUE(agent->vxlanL2State() && agent->vxlanL3Config() && agent->vxlanL3Status());
    EXPECT_TRUE(h.vxlanL3Config() && h.vxlanL3Status() && h.vxlanL2State());
    EXPECT_EQ(agent->vxlanL3Config()->vlanMappingDir().ptr(),
              em->getEntity("hardware/kelda/tunnel/vxlan/l3Config/vlanMapping").ptr());
    EXPECT_EQ(agent->vxlanL3Status()->vlanSvpDir().ptr(),
              em->getEntity("hardware/kelda/tunnel/vxlan/l3Status/vlanSvp").ptr());
    EXPECT_TRUE(agent->vxlanL3Config()->vlanSvpDir() &&
                agent->vxlanL3Config()->vlanSvpDir() != agent->vxlanL3Status()->vlanSvpDir());
    // The chip event queue machine reads the helper's FIFO and is over the agent's queue and ports.
    ASSERT_TRUE(agent->eventQueueSm());
    EXPECT_EQ(agent->eventQueueSm()->macAddrSmHelper(), h.l2ModFifoIntake().ptr());
    EXPECT_EQ(agent->eventQueueSm()->eventQueue(), agent->eventQueue());
    EXPECT_EQ(agent->eventQueue()->name(), "KeldaL2EventQueue");
    // The local trust status, made on every chip.
    ASSERT_TRUE(agent->qosTrustStatusAllLocal());
    EXPECT_EQ(agent->qosTrustStatusAllLocal()->name(), "trustStatusLocal");
    EXPECT_EQ(agent->eventQueueSm()->portStatusDir().ptr(), agent->portStatusDir().ptr());
    EXPECT_EQ(agent->eventQueueSm()->vxlanL2State().ptr(), agent->vxlanL2State().ptr());
    // By name the machine's MAC address state machine (which it holds by the intake) and VXLAN state are
    // those objects, each under its own type.
    Qit::Ptr<Qit::GenericIf> const q = Qit::genericIf(agent->eventQueueSm());
    for (auto const& [member, object, type] :
         {std::tuple<char const*, Qit::PtrInterface const*, std::string>{
              "macAddrSmHelper", static_cast<Qit::PtrInterface const*>(&h), "KeldaL2::MacAddrSm"},
          {"vxlanL2State", agent->vxlanL2State().ptr(), "KeldaL2::VxlanL2State"}}) {
      Qit::Ptr<Qit::GenericIf> const got =
          q->attributeOp(Qit::GenericIf::AttributeOp(q->attributeId(member), 0), nullptr, nullptr);
      ASSERT_TRUE(got) << member;
      EXPECT_EQ(got->obj(), object) << member;
      EXPECT_EQ(got->typeName(), type) << member;
    }
  }
  UnicastWorld w;
  auto agent = w.create(false);
  EXPECT_QIT_ASSERT(w.host.startAgent(agent), "macAddrSmHelper()");
  EXPECT_FALSE(agent->l2WupShutdownSm());
}

TEST(UnicastAgent, anAbsentInputIsLeftNullAndTheHookGoesOn) {
  UnicastWorld w;
  KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(true);
  // The hook run by hand, on a state database where nothing was mounted.
  auto agent = w.create();
  agent->doAgentMountsComplete(Hivedb::mountSuccess_, w.host.entityManager());
  EXPECT_FALSE(agent->vxlanConfigDir());
  EXPECT_FALSE(agent->ethPhyIntfConfigDir());
  // The absent fast-server-failover hardware status is skipped with a trace, not dereferenced.
  EXPECT_TRUE(hasTrace(w.traces(), "no fast-server-failover hardware status: support not announced"));
  // The hook went on to its end.
  EXPECT_TRUE(agent->l2WupShutdownSm());
}

TEST(UnicastAgent, mountsCompleteEmptiesTheShadowAndMakesOnePortStatusPerLogicalPort) {
  UnicastWorld w;
  w.host.portIs("Ethernet1", 0, 1);
  w.host.portIs("Ethernet2", 0, 2);
  w.host.portIs("Ethernet9", 3, 1);
  // What an earlier run left in the MAC table shadow.
  QitQuill::Mount m(w.host.entityManager());
  m.handleInitialized();
  m.doMount("keldaL2/macAddrTblShadow", "KeldaL2::MacAddrTblShadow", QitQuill::MountInfo());
  auto shadow = m.getEntity<KeldaL2::MacAddrTblShadow>("keldaL2/macAddrTblShadow");
  ASSERT_TRUE(shadow);
  for (unsigned v = 1; v <= 3; ++v) {
    shadow->macEntryIs(KeldaL2::MacEntry(Bridging::MacVlanPair(
        Nexo::EthAddr(0, 0, 0, 0, 0, static_cast<std::uint8_t>(v)), Bridging::VlanId(v))));
  }
  ASSERT_EQ(shadow->macEntrySize(), 3u);

  auto agent = w.start();
  EXPECT_EQ(agent->macAddrTblShadow(), shadow);
  EXPECT_EQ(shadow->macEntrySize(), 0u);
  // Both shared-memory tables were mounted with the bridging status collection's description.
  auto const& store = QitQuill::tableStore(w.host.entityManager())->mounts;
  QitQuill::MountInfo info;
  info.collectionInfoIs(QitQuill::CollectionInfo("quillFdbStatus", 589824));
  int described = 0;
  for (auto const& rec : store) {
    if (rec.path == "bridging/status" || (rec.path == "keldaL2/macAddrTblShadow" && rec.info == info)) {
      EXPECT_EQ(rec.info, info) << rec.path;
      ++described;
    }
  }
  EXPECT_EQ(described, 2);

  ASSERT_TRUE(agent->portStatusDir());
  EXPECT_EQ(agent->portStatusDir()->name(), "kelda ports");
  EXPECT_EQ(agent->portStatusSize(), 3u);
  EXPECT_EQ(agent->portStatusDir()->portStatusSize(), 3u);
  for (auto const& [intf, mod, port] :
       {std::make_tuple("Ethernet1", 0, 1), std::make_tuple("Ethernet2", 0, 2),
        std::make_tuple("Ethernet9", 3, 1)}) {
    KeldaCentral::KeldaModPort const key(mod, port);
    auto status = agent->portStatus(key);
    ASSERT_TRUE(status) << intf;
    EXPECT_EQ(status->intfName(), Nexo::IntfId(intf));
    EXPECT_EQ(status->portId(), key);
    EXPECT_EQ(agent->portStatusDir()->portStatus(key), status) << intf;
  }
}

TEST(UnicastAgent, mountsCompleteDerivesTheChipLimitsAndReportsToTheTopAgent) {
  struct Row {
    unsigned p, q, r, s, maxSwitchChips, fabricOffset;
  };
  for (auto const& row : {Row{2, 2, 4, 1, 8, 4}, Row{0, 3, 2, 2, 4, 4}, Row{3, 2, 0, 5, 6, 0}}) {
    UnicastWorld w;
    auto* sys = w.host.sysStatus();
    sys->numFabricCardsIs(row.p);
    sys->fabricChipsPerCardIs(row.q);
    sys->numLinecardsIs(row.r);
    sys->switchChipsPerLinecardIs(row.s);
    auto top = w.host.createAgent("KeldaL2::KeldaL2Agent", "KeldaL2");
    auto* l2Agent = dynamic_cast<KeldaL2::KeldaL2Agent*>(top.ptr());
    ASSERT_NE(l2Agent, nullptr);
    auto agent = w.create();
    agent->l2AgentIs(l2Agent);
    w.host.startAgent(agent);
    EXPECT_EQ(agent->maxSwitchChips(), row.maxSwitchChips);
    EXPECT_EQ(agent->fabricOffset(), row.fabricOffset);
    EXPECT_TRUE(hasTrace(w.traces(), "maxSwitchChips: " + std::to_string(row.maxSwitchChips) +
                                         ", fabricOffset: " + std::to_string(row.fabricOffset)));
    EXPECT_TRUE(l2Agent->unicastAgentMountsComplete());
    // The "shutdown" stages helper waits for the fast-upgrade step, which the shutdown machine takes.
    ASSERT_TRUE(agent->shutdownStagesHelper());
    EXPECT_EQ(agent->shutdownStagesHelper()->stageClass(), "shutdown");
    EXPECT_TRUE(agent->shutdownStagesHelper()->waitsForStage("DmaDriverShutdown"));
    ASSERT_TRUE(agent->l2WupShutdownSm());
    EXPECT_EQ(agent->l2WupShutdownSm()->shutdownStagesHelper(), agent->shutdownStagesHelper());
  }
}

TEST(UnicastAgent, mountsCompleteMakesItsLocalRecordsAndPortChannelHelper) {
  for (bool hivedbBridging : {false, true}) {
    SCOPED_TRACE(hivedbBridging ? "bridging status in the state database" : "local bridging status");
    UnicastWorld w;
    w.host.entityManager()->hivedbBridgingIs(hivedbBridging);
    Qit::Ptr<Bridging::Status> published = new Bridging::Status("status");
    w.host.entityManager()->entityIs("bridging/status", published);
    Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus> vfiMode =
        w.host.entityManager()->getEntity<KeldaCentral::VfiModeVfpPortStatus>("hardware/kelda/vfiModeStatus");
    auto agent = w.start();
    ASSERT_TRUE(agent->bridgingStatus());
    EXPECT_EQ(agent->bridgingStatus() == published, hivedbBridging);
    if (!hivedbBridging) {
      EXPECT_EQ(agent->bridgingStatus()->name(), "bridging/status");
    }
    ASSERT_TRUE(agent->brTopoStatus());
    EXPECT_EQ(agent->brTopoStatus()->name(), "topoStatus");
    ASSERT_TRUE(agent->brTopoInstStatus());
    EXPECT_EQ(agent->brTopoInstStatus()->name(), "topoInstStatus");
    EXPECT_EQ(agent->vfiModeVfpPortStatus(), vfiMode);
    // The port-channel helper is the base's, manages every interface and is the agent's child.
    ASSERT_TRUE(agent->l2LagHelper());
    EXPECT_EQ(agent->lagHelper().ptr(), agent->l2LagHelper().ptr());
    EXPECT_TRUE(agent->l2LagHelper()->isIntfManaged("Ethernet7"));
    EXPECT_TRUE(agent->l2LagHelper()->isIntfManaged("Port-Channel3"));
    EXPECT_EQ(agent->l2LagHelper()->agent(), agent.ptr());
    EXPECT_EQ(agent->l2LagHelper()->parent(), agent.ptr());
    EXPECT_EQ(agent->l2LagHelper()->fcsd().ptr(), w.host.fcsd());
  }
}

// The VLAN status directory, the forwarding library's VXLAN records and the remote MAC directory with its
// ten tables are the agent's named children, VXLAN or not: kept for the same name, replaced (the old one
// detached) for another, detached on removal.
TEST(UnicastAgent, mountsCompleteMakesItsNamedDirectoriesAsChildren) {
  UnicastWorld w;
  auto agent = w.start();
  auto const vlans = agent->vlanStatusDir();
  ASSERT_TRUE(vlans);
  EXPECT_EQ(vlans->name(), "vlanStatusDir");
  EXPECT_EQ(vlans->parent(), agent.ptr());
  EXPECT_EQ(agent->vlanStatusDirIs(Qit::Name("vlanStatusDir")), vlans);
  auto const other = agent->vlanStatusDirIs(Qit::Name("other"));
  EXPECT_NE(other, vlans);
  EXPECT_EQ(other->parent(), agent.ptr());
  EXPECT_EQ(vlans->parent(), nullptr);
  EXPECT_EQ(agent->vlanStatusDirDel(), other);
  EXPECT_FALSE(agent->vlanStatusDir());
  EXPECT_EQ(other->parent(), nullptr);

  auto const remote = agent->remoteMacInfoDir();
  ASSERT_TRUE(remote);
  // Each record with its name and parent: the agent's own, then the remote MAC directory's ten tables.
  struct Child {
    char const* name;
    Qit::Entity const* record;
    Qit::Entity const* parent;
  } const children[] = {
      {"vxlanInfo", agent->vxlanInfo().ptr(), agent.ptr()},
      {"vtepConfigDir", agent->vtepConfigDir().ptr(), agent.ptr()},
      {"vtepStatusDir", agent->vtepStatusDir().ptr(), agent.ptr()},
      {"vtepGroupConfigDir", agent->vtepGroupConfigDir().ptr(), agent.ptr()},
      {"vtepGroupStatusDir", agent->vtepGroupStatusDir().ptr(), agent.ptr()},
      {"remoteMacInfoDir", remote.ptr(), agent.ptr()},
      {"hostTable", remote->hostTable().ptr(), remote.ptr()},
      {"hostStatusTable", remote->hostStatusTable().ptr(), remote.ptr()},
      {"receivedHostTable", remote->receivedHostTable().ptr(), remote.ptr()},
      {"nextHopIdRefcountTable", remote->nextHopIdRefcountTable().ptr(), remote.ptr()},
      {"vlanRefcountTable", remote->vlanRefcountTable().ptr(), remote.ptr()},
      {"tunnelInfoDir", remote->tunnelInfoDir().ptr(), remote.ptr()},
      {"tunnelLearnEvent", remote->tunnelLearnEvent().ptr(), remote.ptr()},
      {"vniInfo", remote->vniInfo().ptr(), remote.ptr()},
      {"eventCounts", remote->eventCounts().ptr(), remote.ptr()},
      {"remoteMacFlushReqTable", remote->remoteMacFlushReqTable().ptr(), remote.ptr()},
  };
  for (auto const& c : children) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.record);
    EXPECT_EQ(c.record->name(), c.name);
    EXPECT_EQ(c.record->parent(), c.parent);
  }
  EXPECT_EQ(agent->vtepStatusDirIs(Qit::Name("vtepStatusDir")), agent->vtepStatusDir());
  // No step makes the tunnel-learn events; asked for, they are a child like the others.
  EXPECT_FALSE(agent->vtepEvent());
  EXPECT_EQ(agent->vtepEventIs(Qit::Name("vtepEvent"))->parent(), agent.ptr());
  EXPECT_EQ(agent->remoteMacInfoDirIs(Qit::Name("remoteMacInfoDir")), remote);
  EXPECT_EQ(agent->remoteMacInfoDirDel(), remote);
  EXPECT_EQ(remote->parent(), nullptr);
}

// The topology and VLAN status library machines are built over the agent's records, each after the records
// it takes, with the values the hook passes, and react from the moment they are stored.
TEST(UnicastAgent, mountsCompleteBuildsTheTopologyAndVlanLibraryMachinesOverItsRecords) {
  UnicastWorld w;
  auto agent = w.start();
  auto const state = agent->topoLibState();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->name(), "topoLibState");
  EXPECT_EQ(state->parent(), agent.ptr());
  auto const phyDir = agent->vlanPhyIntfStatusDir();
  ASSERT_TRUE(phyDir);
  EXPECT_EQ(phyDir->name(), "vlanPhyIntfStatusDir");
  EXPECT_EQ(phyDir->parent(), agent.ptr());

  // The topology library machine: mode 0, internal VLANs not ignored, processing deferred, the filter's
  // address; no topology status although the agent has one.
  auto const topo = agent->topoLibSm();
  ASSERT_TRUE(topo);
  ASSERT_TRUE(agent->topoLibIntfFilter());
  EXPECT_EQ(topo->name(), "topoLibSm");
  EXPECT_EQ(topo->config(), agent->brTopoConfig());
  EXPECT_TRUE(agent->brTopoStatus());
  EXPECT_FALSE(topo->status());
  EXPECT_EQ(topo->instStatus(), agent->brTopoInstStatus());
  EXPECT_TRUE(topo->instStatus());
  EXPECT_EQ(topo->bridgingConfig(), agent->bridgingConfig());
  EXPECT_EQ(topo->libState(), state);
  EXPECT_EQ(topo->mode(), Topology::Library::LibSmMode::libSmModeDefault);
  EXPECT_FALSE(topo->ignoreInternalVlan());
  EXPECT_TRUE(topo->deferProcessing());
  EXPECT_EQ(topo->validIntfPtr(),
            static_cast<Qit::U64>(reinterpret_cast<std::uintptr_t>(agent->topoLibIntfFilter())));
  // The topology status machine, with no status-machine factory.
  auto const status = agent->topologyStatusLibSm();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->instStatus(), agent->brTopoInstStatus());
  EXPECT_EQ(status->libState(), state);
  EXPECT_EQ(status->config(), agent->brTopoConfig());
  EXPECT_EQ(status->ethIntfStatusDir(), Topology::Library::LibInput(agent->ethIntfStatusDir()));
  EXPECT_FALSE(status->smFactory());
  // The VLAN status machine writes the directory the MAC helper reads, blocked ports included.
  auto const vlan = agent->vlanStatusLibSm();
  ASSERT_TRUE(vlan);
  EXPECT_EQ(vlan->name(), "vlanStatusLibSm");
  EXPECT_EQ(vlan->libState(), state);
  ASSERT_TRUE(agent->vlanStatusDir());
  EXPECT_EQ(vlan->vlanStatusDir(), agent->vlanStatusDir());
  EXPECT_EQ(agent->macAddrSmHelper()->vlanStatusDir(), vlan->vlanStatusDir());
  EXPECT_FALSE(vlan->excludeBlockedPorts());
  // The physical-interface machine, under the loop's own activity, over the port-channel hardware
  // configuration the agent mounted.
  auto const phy = agent->vlanPhyIntfStatusLibSm();
  ASSERT_TRUE(phy);
  EXPECT_EQ(phy->name(), "vlanPhyIntfStatusSm");
  EXPECT_FALSE(phy->qitFwkActivity());
  EXPECT_EQ(phy->vlanStatusDir(), agent->vlanStatusDir());
  EXPECT_EQ(phy->vlanPhyIntfStatusDir(), phyDir);
  ASSERT_TRUE(agent->hwLagConfig());
  EXPECT_EQ(phy->hwLagConfig(), agent->hwLagConfig());
  std::pair<char const*, Qit::PtrInterface const*> const machines[] = {{"topoLibSm", topo.ptr()},
                                                                       {"topologyStatusLibSm", status.ptr()},
                                                                       {"vlanStatusLibSm", vlan.ptr()},
                                                                       {"vlanPhyIntfStatusLibSm", phy.ptr()}};
  for (auto const& [name, sm] : machines) EXPECT_TRUE(sm->hasNotificationActive()) << name;

  // A machine's remover switches it off; a record's remover detaches it.
  EXPECT_EQ(agent->vlanStatusLibSmDel(), vlan);
  EXPECT_FALSE(agent->vlanStatusLibSm());
  EXPECT_FALSE(vlan->hasNotificationActive());
  EXPECT_EQ(agent->topoLibSmDel(), topo);
  EXPECT_FALSE(topo->hasNotificationActive());
  EXPECT_EQ(agent->topoLibStateDel(), state);
  EXPECT_FALSE(agent->topoLibState());
  EXPECT_EQ(state->parent(), nullptr);
  EXPECT_EQ(agent->vlanPhyIntfStatusDirDel(), phyDir);
  EXPECT_EQ(phyDir->parent(), nullptr);
}

TEST(UnicastAgent, mountsCompleteBuildsTheTopologyHelperTheSpanningTreeAndTheVfiModeFlushMachine) {
  UnicastWorld w;
  Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus> vfiMode =
      w.host.entityManager()->getEntity<KeldaCentral::VfiModeVfpPortStatus>("hardware/kelda/vfiModeStatus");
  auto agent = w.start();
  // The topology helper is the agent's child, flushes through the MAC helper and reads the common data.
  auto topo = agent->topoHelper();
  ASSERT_TRUE(topo);
  EXPECT_EQ(topo->parent(), agent.ptr());
  EXPECT_EQ(topo->macHelper(), static_cast<KeldaL2::MacShadowHelperIf*>(&w.helper()->ifs()));
  EXPECT_EQ(topo->fcsd(), w.host.fcsd());
  // The spanning-tree machine runs over the agent's topology records and that helper.
  auto stp = agent->stpSm();
  ASSERT_TRUE(stp);
  EXPECT_TRUE(stp->initialized());
  EXPECT_TRUE(stp->hasNotificationActive());
  EXPECT_EQ(stp->topoHelper().ptr(), topo.ptr());
  EXPECT_EQ(stp->status(), agent->brTopoStatus());
  EXPECT_EQ(stp->instStatus(), agent->brTopoInstStatus());
  EXPECT_EQ(stp->config(), agent->brTopoConfig());
  EXPECT_EQ(agent->stpSmIs(), stp);
  // The VFI-mode flush machine follows the mounted port status for the MAC helper.
  auto flush = agent->vfiModeFlushSm();
  ASSERT_TRUE(flush);
  EXPECT_EQ(flush->vfiModeVfpPortStatus(), vfiMode);
  EXPECT_EQ(flush->macAddrSmHelper(), static_cast<KeldaL2::MacShadowHelperIf*>(&w.helper()->ifs()));
  EXPECT_EQ(flush->fcsd().ptr(), w.host.fcsd());
  EXPECT_EQ(agent->vfiModeFlushSmIs(vfiMode, w.helper()), flush);

  // The same MAC helper keeps the topology helper; another one gets a new child and the old one is
  // detached.
  EXPECT_EQ(agent->topoHelperIs(w.helper()), topo);
  Qit::Ptr<KeldaL2::MacAddrSm> otherHelper = KeldaL2::keldaL2MacAddrSmHelperFactory(
      "otherHelper", w.wheel, w.host.fcsd(), 0, KeldaL2::l2xStagingConfigFactory(),
      KeldaL2::l2StagingStatusFactory(), w.host.miscConfig(), nullptr);
  // Another record or another MAC helper makes a new flush machine over what it was given.
  Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const otherRecord =
      new KeldaCentral::VfiModeVfpPortStatus("otherVfiModeStatus");
  auto const byRecord = agent->vfiModeFlushSmIs(otherRecord, w.helper());
  EXPECT_NE(byRecord, flush);
  EXPECT_EQ(byRecord->vfiModeVfpPortStatus(), otherRecord);
  EXPECT_EQ(agent->vfiModeFlushSm(), byRecord);
  auto const byHelper = agent->vfiModeFlushSmIs(otherRecord, otherHelper);
  EXPECT_NE(byHelper, byRecord);
  EXPECT_EQ(byHelper->macAddrSmHelper(), static_cast<KeldaL2::MacShadowHelperIf*>(&otherHelper->ifs()));
  EXPECT_EQ(agent->vfiModeFlushSmIs(otherRecord, otherHelper), byHelper);
  auto replaced = agent->topoHelperIs(otherHelper);
  EXPECT_NE(replaced, topo);
  EXPECT_EQ(topo->parent(), nullptr);
  EXPECT_EQ(replaced->parent(), agent.ptr());
  auto removed = agent->stpSmDel();
  EXPECT_EQ(removed, stp);
  EXPECT_FALSE(removed->hasNotificationActive());
  EXPECT_EQ(agent->topoHelperDel(), replaced);
  EXPECT_EQ(replaced->parent(), nullptr);
}

namespace {

Nexo::EthAddr mac(unsigned n) { return Nexo::EthAddr(0, 0x1c, 0x73, 0, 0, static_cast<std::uint8_t>(n)); }

Bridging::LearnedHost host(unsigned n, char const* intf) {
  Bridging::LearnedHost h;
  h.macAddrIs(mac(n));
  h.intfIs(intf);
  return h;
}

// The shared-memory copy of the bridging status, as another process of the same host sees it.
Qit::Ptr<Quill::Bridging::Status> sharedBridgingStatus(KeldaTest::TestHost& host) {
  QitQuill::Mount m(host.entityManager());
  m.handleInitialized();
  m.doMount("bridging/status", "Quill::Bridging::Status", QitQuill::MountInfo());
  return m.getEntity<Quill::Bridging::Status>("bridging/status");
}

}  // namespace

// The helpers' accessors by name: each row calls one with its arguments (each its own value) and expects the
// helper the agent then holds (or the one it handed back), or the framework's error naming the argument.
TEST(UnicastAgent, theHelperAccessorsAreReachableByNameWithTheirArgumentNames) {
  UnicastWorld w;
  auto agent = w.start();
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  auto v = [](auto const& x) { return Qit::genericIfValue(x); };
  auto call = [&](char const* member, Items items) -> std::string {
    try {
      Qit::Ptr<Qit::GenericIf> const g = UnicastTest::agentIf(agent);
      Qit::Ptr<Qit::GenericIf> const got = g->attributeOp(Op(g->attributeId(member), Op::read), nullptr,
                                                          new Qit::GenericIf::List(std::move(items)));
      return got ? std::string(got->strRep()) : std::string("null");
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  auto text = [](auto const& p) -> std::string {
    auto const g = Qit::Reflect::objectIf(p);
    return g ? std::string(g->strRep()) : std::string("null");
  };
  Qit::Ptr<Qit::Dir const> const trustDir = new Qit::Dir(Qit::Name("trustDir"));
  Ozo::MachineInput const trust = agent->qosTrustStatusAllLocal();
  Qit::Ptr<Bridging::Status const> const bridging = agent->bridgingStatus();
  auto const quill = agent->quillBridgingStatus();
  Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const vfiMode =
      new KeldaCentral::VfiModeVfpPortStatus("otherVfiModeStatus");
  Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> const helper = agent->macAddrSmHelper();
  ASSERT_TRUE(trust && bridging && quill && helper);
  struct Row {
    char const* member;
    Items args;
    std::function<std::string()> expect;
  };
  auto is = [](std::string t) { return [t] { return t; }; };
  Row const rows[] = {
      {"qosTrustStatusSmIs", {v(trustDir), v(trust)}, [&] { return text(agent->qosTrustStatusSm()); }},
      {"qosTrustStatusSmIs", {v(trustDir)}, is("type mismatch: trustStatus")},
      {"newQosTrustStatusSm", {v(bridging), v(trust)}, is("type mismatch: dir")},
      {"writerShimIs", {v(bridging), v(quill)}, [&] { return text(agent->writerShim()); }},
      {"writerShimIs", {v(bridging)}, is("type mismatch: quillBridgingStatus")},
      {"newWriterShim", {v(quill), v(quill)}, is("type mismatch: bridgingStatus")},
      {"topologyStatusLibSmIs", {}, [&] { return text(agent->topologyStatusLibSm()); }},
      {"newTopologyStatusLibSm", {v(Qit::U32(1))}, is("unexpected argument for newTopologyStatusLibSm")},
      {"topoHelperIs", {v(helper)}, [&] { return text(agent->topoHelper()); }},
      {"newTopoHelper", {}, is("type mismatch: macAddrSmHelper")},
      {"stpSmIs", {}, [&] { return text(agent->stpSm()); }},
      {"vfiModeFlushSmIs", {v(vfiMode), v(helper)}, [&] { return text(agent->vfiModeFlushSm()); }},
      {"vfiModeFlushSmIs", {v(helper), v(helper)}, is("type mismatch: vfiModeVfpPortStatus")},
      {"newVfiModeFlushSm", {v(vfiMode)}, is("type mismatch: macAddrSmHelper")},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    std::string const got = call(r.member, r.args);
    EXPECT_EQ(got, r.expect());
    EXPECT_NE(got, "null");
  }
  // Create-or-keep over the inputs: the same ones keep the held helper (by name too), a differing one makes a
  // new helper, and a replaced topology helper leaves the agent.
  struct KeepRow {
    char const* what;
    std::function<void()> change;
    std::function<Qit::PtrInterface*()> call;
    bool kept;
  };
  auto none = [] {};
  auto status = [&] { return agent->topologyStatusLibSmIs().ptr(); };
  auto statusByName = [&] {
    call("topologyStatusLibSmIs", {});
    return agent->topologyStatusLibSm().ptr();
  };
  auto topoOf = [&](Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> const& h) {
    return [&agent, h] { return agent->topoHelperIs(h).ptr(); };
  };
  auto topoByName = [&] {
    call("topoHelperIs", {v(helper)});
    return agent->topoHelper().ptr();
  };
  KeepRow const keepRows[] = {
      {"status: same inputs", none, status, true},
      {"status: same inputs, by name", none, statusByName, true},
      {"status: a new topology library state", [&] { agent->topoLibStateDel(), agent->topoLibStateIs(); },
       status, false},
      {"status: that state again", none, status, true},
      {"status: stored by its plain setter",
       [&] { agent->topologyStatusLibSmIs(agent->newTopologyStatusLibSm()); }, status, false},
      {"topo: same MAC helper", none, topoOf(helper), true},
      {"topo: same MAC helper, by name", none, topoByName, true},
      {"topo: no MAC helper", none, topoOf(nullptr), false},
      {"topo: the MAC helper again", none, topoOf(helper), false},
      {"topo: and again", none, topoOf(helper), true},
  };
  for (KeepRow const& r : keepRows) {
    SCOPED_TRACE(r.what);
    bool const topo = std::string(r.what).starts_with("topo:");
    r.change();
    Qit::Ptr<KeldaL2::TopoHelper> const topoBefore = agent->topoHelper();
    Qit::PtrInterface* const before =
        topo ? static_cast<Qit::PtrInterface*>(topoBefore.ptr())
             : static_cast<Qit::PtrInterface*>(agent->topologyStatusLibSm().ptr());
    EXPECT_EQ(r.call() == before, r.kept);
    if (!topo) {
      EXPECT_TRUE(agent->topologyStatusLibSm()->hasNotificationActive());
      continue;
    }
    EXPECT_EQ(agent->topoHelper()->parent(), agent.ptr());
    if (!r.kept) {
      EXPECT_EQ(topoBefore->parent(), nullptr);
    }
  }
  EXPECT_NE(agent->topoHelper()->macHelper(), nullptr);
  // What the calls above made is held and kept for the same inputs; the builders make without storing; the
  // removers hand back and clear.
  auto const trustSm = agent->qosTrustStatusSm();
  EXPECT_EQ(call("qosTrustStatusSmIs", {v(trustDir), v(trust)}), text(trustSm));
  EXPECT_EQ(agent->qosTrustStatusSm(), trustSm);
  EXPECT_EQ(call("qosTrustStatusSmDel", {}), text(trustSm));
  EXPECT_FALSE(agent->qosTrustStatusSm());
  EXPECT_FALSE(trustSm->hasNotificationActive());
  EXPECT_EQ(agent->vfiModeFlushSm()->vfiModeVfpPortStatus(), vfiMode);
  auto const flush = agent->vfiModeFlushSm();
  EXPECT_NE(call("newVfiModeFlushSm", {v(vfiMode), v(helper)}), "null");
  EXPECT_EQ(agent->vfiModeFlushSm(), flush);
  EXPECT_EQ(call("vfiModeFlushSmDel", {}), text(flush));
  EXPECT_FALSE(agent->vfiModeFlushSm());
  EXPECT_FALSE(flush->hasNotificationActive());
  auto const stp = agent->stpSm();
  EXPECT_EQ(call("stpSmDel", {}), text(stp));
  EXPECT_EQ(call("stpSmDel", {}), "null");
  auto const topo = agent->topoHelper();
  EXPECT_EQ(call("topoHelperDel", {}), text(topo));
  EXPECT_EQ(topo->parent(), nullptr);
  auto const writer = agent->writerShim();
  EXPECT_EQ(call("writerShimDel", {}), text(writer));
  EXPECT_FALSE(writer->hasNotificationActive());
  auto const topoStatus = agent->topologyStatusLibSm();
  EXPECT_EQ(call("topologyStatusLibSmDel", {}), text(topoStatus));
  EXPECT_FALSE(topoStatus->hasNotificationActive());

  // The helpers built from the agent's attributes alone: kept while held, made when none is, removed
  // switched off; their builders and removers take no argument.
  struct Family {
    char const* is;
    char const* builder;
    char const* del;
    std::function<Qit::Ptr<Qit::PtrInterface>()> held;
  };
  Family const families[] = {
      {"l2WupShutdownSmIs", "newL2WupShutdownSm", "l2WupShutdownSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->l2WupShutdownSm().ptr()); }},
      {"vlanPhyIntfSmIs", "newVlanPhyIntfSm", "vlanPhyIntfSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->vlanPhyIntfSm().ptr()); }},
      {"swTunnelGroupIdManagerIs", "newSwTunnelGroupIdManager", "swTunnelGroupIdManagerDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->swTunnelGroupIdManager().ptr()); }},
      {"macAddrSmIs", "newMacAddrSm", "macAddrSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->macAddrSm().ptr()); }},
      {"mcastMacAddrSmIs", "newMcastMacAddrSm", "mcastMacAddrSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->mcastMacAddrSm().ptr()); }},
      {"ozoVxlanMacAddrSmIs", "newOzoVxlanMacAddrSm", "ozoVxlanMacAddrSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->ozoVxlanMacAddrSm().ptr()); }},
      {"ozoVxlanControllerMacAddrSmIs", "newOzoVxlanControllerMacAddrSm", "ozoVxlanControllerMacAddrSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->ozoVxlanControllerMacAddrSm().ptr()); }},
      {"ozoVxlanBumStatusSmIs", "newOzoVxlanBumStatusSm", "ozoVxlanBumStatusSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->ozoVxlanBumStatusSm().ptr()); }},
      {"ozoVniSmIs", "newOzoVniSm", "ozoVniSmDel",
       [&] { return Qit::Ptr<Qit::PtrInterface>(agent->ozoVniSm().ptr()); }},
  };
  for (Family const& f : families) {
    SCOPED_TRACE(f.is);
    std::string const made = call(f.is, {});
    auto const held = f.held();
    ASSERT_TRUE(held);
    EXPECT_EQ(made, text(held));
    EXPECT_TRUE(held->hasNotificationActive());
    std::uint64_t const changes = agent->changeCount();
    EXPECT_EQ(call(f.is, {}), made);
    EXPECT_EQ(f.held(), held) << "kept";
    EXPECT_EQ(agent->changeCount(), changes + 1);
    EXPECT_EQ(call(f.is, {v(Qit::U32(1))}), std::string("unexpected argument for ") + f.is);
    EXPECT_NE(call(f.builder, {}), "null");
    EXPECT_EQ(f.held(), held) << "a builder stores nothing";
    EXPECT_EQ(call(f.del, {}), made);
    EXPECT_FALSE(f.held());
    EXPECT_FALSE(held->hasNotificationActive());
    EXPECT_EQ(call(f.del, {}), "null");
  }
  // The chip event queue machine made at mounts complete: kept; no second one is built over the FIFO it
  // watches; removed, it is switched off and gives up the FIFO's descriptor; then a new one is made, wired as
  // at mounts complete (the MAC helper's FIFO intake, the MAC table, initialized, the VXLAN L2 state and
  // running left to its caller) and watching the FIFO while the removed one is still held.
  auto const queue = agent->eventQueueSm();
  ASSERT_TRUE(queue && queue->fileDesc());
  std::uint64_t const queueChanges = agent->changeCount();
  EXPECT_EQ(call("eventQueueSmIs", {}), text(queue));
  EXPECT_EQ(agent->changeCount(), queueChanges + 1);
  EXPECT_EQ(call("eventQueueSmIs", {v(Qit::U32(1))}), "unexpected argument for eventQueueSmIs");
  EXPECT_EQ(call("newEventQueueSm", {}), "eventQueueSm");
  EXPECT_EQ(agent->eventQueueSm(), queue);
  EXPECT_TRUE(queue->fileDesc());
  EXPECT_EQ(call("eventQueueSmDel", {}), text(queue));
  EXPECT_FALSE(agent->eventQueueSm());
  EXPECT_FALSE(queue->hasNotificationActive());
  EXPECT_FALSE(queue->fileDesc());
  EXPECT_FALSE(queue->callbackSm());
  EXPECT_EQ(call("eventQueueSmDel", {}), "null");
  EXPECT_NE(call("newEventQueueSm", {}), "null");
  EXPECT_FALSE(agent->eventQueueSm()) << "a builder stores nothing";
  auto const queueSm = agent->eventQueueSmIs();
  ASSERT_TRUE(queueSm);
  EXPECT_NE(queueSm, queue);
  EXPECT_EQ(agent->eventQueueSm(), queueSm);
  EXPECT_EQ(queueSm->macAddrSmHelper(), helper->l2ModFifoIntake().ptr());
  EXPECT_EQ(queueSm->macTable().ptr(), agent->macTable().ptr());
  EXPECT_EQ(queueSm->eventQueue(), agent->eventQueue());
  EXPECT_EQ(queueSm->portStatusDir().ptr(), agent->portStatusDir().ptr());
  EXPECT_EQ(queueSm->acsd().ptr(), agent->fcsd().ptr());
  EXPECT_TRUE(queueSm->initialized());
  EXPECT_TRUE(queueSm->fileDesc());
  EXPECT_FALSE(queueSm->running());
  EXPECT_FALSE(queueSm->vxlanL2State());
  EXPECT_TRUE(queueSm->hasNotificationActive());

  // The port-channel helper: the held one comes back with nothing counted; removed, it leaves the agent, and
  // the accessor makes a new child over the port-channel status, the common data and the agent.
  auto const lag = agent->l2LagHelper();
  ASSERT_TRUE(lag);
  std::uint64_t const changes = agent->changeCount();
  EXPECT_EQ(call("l2LagHelperIs", {}), text(lag));
  EXPECT_EQ(agent->l2LagHelper(), lag);
  EXPECT_EQ(agent->changeCount(), changes);
  EXPECT_EQ(call("l2LagHelperIs", {v(Qit::U32(1))}), "unexpected argument for l2LagHelperIs");
  auto const built = agent->newL2LagHelper();
  EXPECT_NE(built, lag);
  EXPECT_EQ(agent->l2LagHelper(), lag) << "a builder stores nothing";
  EXPECT_EQ(call("newL2LagHelper", {v(true)}), "unexpected argument for newL2LagHelper");
  EXPECT_EQ(call("l2LagHelperDel", {}), text(lag));
  EXPECT_FALSE(agent->l2LagHelper());
  EXPECT_EQ(lag->parent(), nullptr);
  EXPECT_EQ(agent->changeCount(), changes + 1);
  EXPECT_EQ(call("l2LagHelperDel", {}), "null");
  auto const again = agent->l2LagHelperIs();
  ASSERT_TRUE(again);
  EXPECT_NE(again, lag);
  EXPECT_EQ(agent->changeCount(), changes + 2);
  EXPECT_EQ(again->parent(), agent.ptr());
  EXPECT_EQ(again->agent(), agent.ptr());
  EXPECT_EQ(again->scls(), agent->scls());
  EXPECT_EQ(again->fcsd(), agent->fcsd());
  EXPECT_EQ(agent->lagHelper().ptr(), again.ptr());
}
TEST(UnicastAgent, theBridgingStatusStartsFromItsSharedCopyAndTheWriterKeepsTheCopyInStep) {
  for (bool hivedbBridging : {false, true}) {
    SCOPED_TRACE(hivedbBridging ? "bridging status in the state database" : "local bridging status");
    UnicastWorld w;
    w.host.entityManager()->hivedbBridgingIs(hivedbBridging);
    w.host.entityManager()->entityIs("bridging/status", new Bridging::Status("status"));
    // What an earlier run left in the shared copy: two hosts in FID 10, one in FID 20.
    auto shared = sharedBridgingStatus(w.host);
    ASSERT_TRUE(shared);
    shared->quillFdbStatusIs(Quill::Bridging::HostKey(10, mac(1)), host(1, "Ethernet1"));
    shared->quillFdbStatusIs(Quill::Bridging::HostKey(10, mac(2)), host(2, "Ethernet2"));
    shared->quillFdbStatusIs(Quill::Bridging::HostKey(20, mac(3)), host(3, "Ethernet3"));

    auto agent = w.start();
    auto status = agent->bridgingStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(agent->quillBridgingStatus(), shared);
    EXPECT_EQ(shared->quillFdbStatusCapacity(), 589824u);
    // The reader filled the status before the writer started.
    ASSERT_TRUE(status->fdbStatus(10));
    ASSERT_TRUE(status->fdbStatus(20));
    EXPECT_EQ(status->fdbStatus(10)->learnedHostSize(), 2u);
    EXPECT_EQ(status->fdbStatus(20)->learnedHost(mac(3)), host(3, "Ethernet3"));
    auto writer = agent->writerShim();
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->fwkType()->name(), "KeldaL2::WriterFdbStatusSm");
    EXPECT_EQ(writer->fwkType()->baseName(), "Bridging::WriterFdbStatusSm");
    EXPECT_TRUE(writer->hasNotificationActive());
    EXPECT_TRUE(writer->initialized());
    EXPECT_EQ(writer->status(), status);
    EXPECT_EQ(writer->fdbStatusSize(), 2u);
    EXPECT_EQ(shared->quillFdbStatusSize(), 3u);

    // A learned host, a moved host, a removed host and a removed FID all reach the copy at once.
    auto fid10 = status->fdbStatus(10);
    fid10->learnedHostIs(host(4, "Ethernet4"));
    fid10->learnedHostIs(host(1, "Ethernet9"));
    fid10->learnedHostDel(mac(2));
    Qit::Ptr<Bridging::FdbStatus> fid30 = new Bridging::FdbStatus(30);
    fid30->learnedHostIs(host(5, "Ethernet5"));
    status->fdbStatusIs(30, fid30);
    status->fdbStatusDel(20);
    EXPECT_EQ(shared->quillFdbStatus(Quill::Bridging::HostKey(10, mac(4))), host(4, "Ethernet4"));
    EXPECT_EQ(shared->quillFdbStatus(Quill::Bridging::HostKey(10, mac(1))), host(1, "Ethernet9"));
    EXPECT_EQ(shared->quillFdbStatus(Quill::Bridging::HostKey(30, mac(5))), host(5, "Ethernet5"));
    EXPECT_EQ(shared->quillFdbStatusSize(), 3u);
    EXPECT_TRUE(writer->fdbStatusHas(30));
    EXPECT_FALSE(writer->fdbStatusHas(20));

    // Removed, the writer stops following; the copy keeps what it had.
    EXPECT_EQ(agent->writerShimDel(), writer);
    EXPECT_FALSE(agent->writerShim());
    EXPECT_FALSE(writer->hasNotificationActive());
    fid10->learnedHostDel(mac(4));
    EXPECT_EQ(shared->quillFdbStatusSize(), 3u);
  }
}

TEST(UnicastAgent, theWriterIsKeptForTheSameTwoTablesAndReplacedForOthers) {
  UnicastWorld w;
  auto agent = w.start();
  auto status = agent->bridgingStatus();
  auto shared = agent->quillBridgingStatus();
  auto first = agent->writerShim();
  ASSERT_TRUE(first);
  EXPECT_EQ(agent->writerShimIs(status, shared), first);
  // Switching the notification on again changes nothing.
  first->hasNotificationActiveIs(true);
  EXPECT_TRUE(first->initialized());
  Qit::Ptr<Bridging::Status> other = new Bridging::Status("other");
  auto second = agent->writerShimIs(other, shared);
  EXPECT_NE(second, first);
  EXPECT_EQ(agent->writerShim(), second);
  EXPECT_EQ(second->status(), other);
  EXPECT_TRUE(second->initialized());
  // The old writer was released, not stopped.
  EXPECT_TRUE(first->hasNotificationActive());
  // By name: the writer's start, which the base's own start hook also runs.
  auto gif = Qit::genericIf(second);
  EXPECT_GE(gif->attributeId("handleInitialized"), 0);
  for (auto [op, param] :
       {std::pair{"hasNotificationActiveIs", "active"}, std::pair{"qitDoZombieReactors", "on"}})
    EXPECT_EQ(TestSupport::namedOpRefusals(gif, op, {Qit::genericIfValue(true)}),
              TestSupport::namedOpRefusalsOf(op, {param}));
  EXPECT_EQ(TestSupport::callByName(gif, "hasNotificationActiveIs", {Qit::genericIfValue(true)}), "done");
  EXPECT_TRUE(second->hasNotificationActive());

  // The agent's own operations with arguments name them.
  auto const agentIf = UnicastTest::agentIf(agent);
  EXPECT_EQ(TestSupport::namedOpRefusals(
                agentIf, "updateModOffset",
                {Qit::genericIfValue(Qit::U16(1)), Qit::genericIfValue(true), Qit::genericIfValue(false)}),
            TestSupport::namedOpRefusalsOf("updateModOffset", {"moduleId", "inserted", "fabric"}));
  EXPECT_EQ(TestSupport::namedOpRefusals(agentIf, "showL2Status",
                                         {Qit::genericIfValue(Qit::U32(1)), Qit::genericIfValue(false)}),
            TestSupport::namedOpRefusalsOf("showL2Status", {"socket", "detail"}));
}

TEST(UnicastAgent, mountsCompleteAnnouncesFastServerFailoverAndEmptiesTheVtPortList) {
  UnicastWorld w;
  KeldaCentral::keldaAttributes()->aggrChip()->subIntfSupportedIs(true);
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> vt = new KeldaCentral::KeldaVTPortStatus("vt");
  vt->portListIs("Ethernet1", true);
  vt->portListIs("Ethernet2", true);
  w.host.entityManager()->entityIs("hardware/kelda/xlate/vtportstatus", vt);
  auto agent = w.start();
  auto fsf = w.host.entityManager()->getEntity<FastServerFailover::Hardware::Status>(
      "fastserverfailover/hardware/status");
  ASSERT_TRUE(fsf);
  EXPECT_TRUE(fsf->supported());
  EXPECT_EQ(agent->keldaVTPortStatus(), vt);
  EXPECT_EQ(vt->portListSize(), 0u);
}

}  // namespace

namespace {

// By name: the agent's list constructor (one "name"), its eleven overridden hooks with their argument
// names (the port-channel hook passing each argument to its own place), and the port-channel helper's one
// operation; a missing or mistyped argument is the type error naming it.
TEST(UnicastAgent, listConstructorHooksAndLagHelperByName) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  UnicastWorld w;
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  auto outcome = [](auto const& f) -> std::string {
    try {
      return f();
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  struct Made {
    Items args;
    std::string want;
  } const made[] = {
      {{v(Qit::Name("u2"))}, "u2 listening"},
      {{}, "type mismatch: name"},
      {{v(true)}, "type mismatch: name"},
      {{v(Qit::Name("u2")), v(Qit::Name("u3"))}, "unexpected argument for UnicastAgent"},
  };
  for (Made const& m : made) {
    EXPECT_EQ(outcome([&] {
                Qit::Ptr<Qit::GenericIf> const g =
                    Qit::QitType::newInstance("KeldaL2::UnicastAgent", Qit::GenericIf::List(m.args));
                auto* agent = dynamic_cast<UnicastAgent*>(g->obj());
                if (!agent) return std::string("no agent");
                return std::string(agent->name()) + (agent->lagNotification() ? " listening" : " deaf");
              }),
              m.want);
  }

  auto agent = w.create(false);
  EXPECT_TRUE(agent->lagNotification());
  Qit::Ptr<Qit::GenericIf> const g = UnicastTest::agentIf(agent);
  auto call = [&](Qit::Ptr<Qit::GenericIf> const& on, char const* name, Items args) {
    return outcome([&] {
      Qit::Ptr<Qit::GenericIf> const r = on->attributeOp(Op(on->attributeId(name), Op::read), nullptr,
                                                         new Qit::GenericIf::List(std::move(args)));
      return std::string(r ? "value" : "done");
    });
  };
  KeldaCentral::ModuleInfo const info(KeldaCentral::ModId(1), KeldaCentral::ChipInfo(5, "chip1"), 1, 2);
  SchanAccel::Coprocessor const cop("cop1", 1, SchanAccel::Fapmask(2));
  KeldaCentral::KeldaPortList oldPorts;
  oldPorts.port.push_back(KeldaCentral::KeldaPortId(1, 4));
  KeldaCentral::KeldaPortList const newPorts;
  Qit::Ptr<Qit::GenericIf> const intf = v(Nexo::IntfId("Port-Channel7"));
  Qit::Ptr<Qit::GenericIf> const old3 = v(KeldaCentral::KeldaLag(3));
  Qit::Ptr<Qit::GenericIf> const new9 = v(KeldaCentral::KeldaLag(9));
  struct Case {
    char const* hook;
    Items args;
    std::string want;
  } const cases[] = {
      {"doUpdateWarm", {}, "done"},
      {"processModuleComplete", {v(true)}, "unexpected argument for processModuleComplete"},
      {"lagHelper", {}, "done"},  // none before the mounts complete
      {"doStage", {v(Qit::String8("shutdown"))}, "type mismatch: stage"},
      {"doStage", {v(true), v(Qit::String8("DmaDriverShutdown"))}, "type mismatch: stageClass"},
      {"preHandleModuleInsertion", {v(info)}, "type mismatch: cop"},
      {"postHandleModuleInsertion", {}, "type mismatch: modInfo"},
      {"postHandleModuleDeletion", {v(info), v(true)}, "type mismatch: cop"},
      {"handleLagTransition", {intf, old3, v(oldPorts), new9, v(newPorts)}, "done"},
      {"handleLagTransition", {v(true), old3, v(oldPorts), new9, v(newPorts)}, "type mismatch: intf"},
      {"handleLagTransition", {intf, v(oldPorts)}, "type mismatch: oldLag"},
      {"handleLagTransition", {intf, old3}, "type mismatch: oldPortList"},
      {"handleLagTransition", {intf, old3, v(oldPorts), v(oldPorts)}, "type mismatch: lag"},
      {"handleLagTransition", {intf, old3, v(oldPorts), new9}, "type mismatch: portList"},
      {"handleParityEvent", {v(true)}, "type mismatch: key"},
      {"doAgentMountsComplete", {v(true)}, "type mismatch: mountStatus"},
      {"doAgentInit", {v(true)}, "type mismatch: mountGroup"},
  };
  for (Case const& c : cases) EXPECT_EQ(call(g, c.hook, c.args), c.want) << c.hook;
  // The port-channel hook's trace shows each argument in its place.
  auto const traces = w.traces();
  EXPECT_EQ(
      std::count(traces.begin(), traces.end(), "handleLagTransition intf Port-Channel7 oldLag 3 newlag 9"),
      1);

  Qit::Ptr<KeldaL2::L2AgentLagHelper> const lag = new KeldaL2::L2AgentLagHelper(nullptr, nullptr, nullptr);
  EXPECT_EQ(lag->fwkType()->baseName(), "KeldaCentral::FeatureAgentLagHelper");
  Qit::Ptr<Qit::GenericIf> const lg = Qit::genericIf(lag);
  EXPECT_EQ(outcome([&] {
              return lg
                  ->attributeOp(Op(lg->attributeId("isIntfManaged"), Op::read), nullptr,
                                v(Nexo::IntfId("Ethernet9")))
                  ->strRep();
            }),
            "True");
  EXPECT_EQ(call(lg, "isIntfManaged", {}), "type mismatch: intfName");
  EXPECT_EQ(call(lg, "isIntfManaged", {v(true)}), "type mismatch: intfName");
}

// A reference to a record the agent holds read-only reads as the record (read-only), and what the read
// answers is taken back by name, leaving the reference as it was; another value is the type error naming
// the reference.
TEST(UnicastAgent, aReferenceToARecordHeldReadOnlyTakesBackWhatItsReadAnswers) {
  UnicastWorld w;
  auto agent = w.create();
  Qit::Name const n("record");
  agent->bridgingConfigIs(new Bridging::Config(n));
  agent->routingStatusIs(new KeldaL3::RoutingStatus(n));
  agent->vlanRoutingStatusIs(new KeldaL3::VlanRoutingStatus(n));
  agent->mlagHostTableIs(new Mlag::HostTable(n));
  agent->mlagStatusIs(new Mlag::Status(n));
  agent->mcastMacAddrStatusIs(new KeldaL2::McastMacAddrStatus(n));
  agent->vfiMcastMacAddrStatusIs(new KeldaL2::McastMacAddrStatus(n));
  agent->wupDebugConfigIs(new Wup::DebugConfig(n));
  agent->vlanToTopoDirIs(new KeldaVlanTopo::VlanToTopoDir(n));
  agent->vfiL3StatusIs(new KeldaCentral::VfiL3Status(n));
  agent->fabricStatusIs(new Interface::FabricIntfStatusDir(n));
  agent->vlanIntfStatusDirIs(new Interface::VlanIntfStatusDir(n));
  using Op = Qit::GenericIf::AttributeOp;
  Qit::Ptr<Qit::GenericIf> const g = UnicastTest::agentIf(agent);
  auto read = [&](char const* name) {
    return g->attributeOp(Op(g->attributeId(name), Op::read), nullptr, nullptr);
  };
  auto set = [&](char const* name, Qit::Ptr<Qit::GenericIf> const& value) {
    return TestSupport::setByName(g, name, value);
  };
  for (char const* name : {"bridgingConfig", "routingStatus", "vlanRoutingStatus", "mlagHostTable",
                           "mlagStatus", "mcastMacAddrStatus", "vfiMcastMacAddrStatus", "wupDebugConfig",
                           "vlanToTopoDir", "vfiL3Status", "fabricStatus", "vlanIntfStatusDir"}) {
    Qit::Ptr<Qit::GenericIf> const r = read(name);
    ASSERT_TRUE(r) << name;
    EXPECT_TRUE(r->isConst()) << name;
    Qit::PtrInterface const* const record = r->obj();
    EXPECT_NE(record, nullptr) << name;
    EXPECT_EQ(set(name, r), "done") << name;
    EXPECT_EQ(read(name)->obj(), record) << name;
    EXPECT_EQ(set(name, Qit::genericIfValue(Qit::U32(1))), std::string("type mismatch: ") + name);
    EXPECT_EQ(set(name, g), std::string("type mismatch: ") + name);
    EXPECT_EQ(read(name)->obj(), record) << name;
  }
}

}  // namespace
