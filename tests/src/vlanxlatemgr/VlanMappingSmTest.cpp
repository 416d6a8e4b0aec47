// The switchport VLAN mapping machine: ingress and egress mappings become translation records (and, ingress,
// inverse sets), answered from the managers' status as the write left it; the refusals before
// initialization, for port-channel members and for a translated VLAN out of range.
#include <gtest/gtest.h>

#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/SystemStatus.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "src/vlanxlatemgr/helpers/EgrManagerWorld.h"
#include "src/vlanxlatemgr/helpers/ManagerWorld.h"
#include "vlanxlatemgr/KeldaL2VlanMappingSm.h"

// A feature agent that only has a module machine: it tells the mapping machine which modules are present.
class PresentAgent : public KeldaCentral::FeatureAgentBase {
 public:
  QIT_DECLARE(PresentAgent, KeldaCentral::FeatureAgentBase, "Test::VlanMappingPresentAgent", QIT_NO_ATTRS)
  explicit PresentAgent(Qit::Name const& name) : FeatureAgentBase(name) {}
};

namespace {

using VlanXlateTest::key;
using VlanXlateTest::World;

// The ingress side of the machine over a real manager on module 3. The egress collections and the
// agent are null: egress adds have nowhere to write, and without an agent an Ethernet port is not
// ready, so tests on this world's own machine use port-channels.
struct MappingWorld : World {
  MappingWorld() : World(2, {3}) {
    sm = KeldaL2::VlanMappingSm::VlanMappingSmIs(
        fcsd, Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()), Qit::Ptr<Bridging::Config const>(),
        statusDir, nullptr, config, Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir>(), inverse,
        Qit::Ptr<KeldaL2::PortVlanXlateStatusDir const>(status),
        Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir const>());
  }
  // The translated VLAN is handed over as a plain number, unlike the arriving one, which is
  // wrapped in a VlanId here. That lets a test pass 0 or 4095 as the target.
  OzoTypes::TableAddStatus add(char const* intf, std::uint16_t vlan, std::uint16_t to, bool inLag = false,
                               bool tunnel = false) {
    Bridging::VlanXlateKey k;
    k.vlanIdIs(Bridging::VlanId(vlan));
    Bridging::VlanXlateMapping m;
    m.vlanIdIs(to);
    m.tunnelIs(tunnel);
    return sm->doAddIngressVlanMapping(Nexo::IntfId(intf), inLag, k, m, false);
  }
  // This passes inLag as false; a test that deletes for a member port has to call the hook itself.
  void del(char const* intf, std::uint16_t vlan) {
    Bridging::VlanXlateKey k;
    k.vlanIdIs(Bridging::VlanId(vlan));
    sm->doDelIngressVlanMapping(Nexo::IntfId(intf), false, k);
  }
  // The inverse set is keyed by the translated VLAN and holds the arriving ones: after 10 to 20
  // and 30 to 20, the set at 20 holds 10 and 30. A missing entity and an entity without the VLAN
  // both answer false, so this can't tell them apart.
  bool inverseHas(char const* intf, std::uint16_t to, std::uint16_t vlan) const {
    auto const inv = inverse->portVlanXlateInverseConfig(key(intf, to));
    return inv && inv->oldVlanId(Bridging::VlanId(vlan));
  }
  Qit::Ptr<Bridging::VlanXlateStatusDir> statusDir =
      new Bridging::VlanXlateStatusDir(Qit::Name("bridgingStatus"));
  Qit::Ptr<KeldaL2::VlanMappingSm> sm;
};

TEST(VlanMappingSm, anIngressMappingWritesItsRecordAndInverseSetAndAnswersFromThePlacement) {
  MappingWorld w;
  EXPECT_EQ(w.add("Port-Channel1", 10, 20), OzoTypes::tableAddNotReady);  // before initialization
  EXPECT_EQ(w.config->portVlanXlateConfigSize(), 0u);
  // A status row is planted first so that the wipe done by initialization can be seen; without it
  // the size would be zero either way.
  w.statusDir->vlanXlateStatusIs(Nexo::IntfId("Port-Channel1"), true);
  w.sm->initializedIs(true);
  EXPECT_EQ(w.statusDir->vlanXlateStatusSize(), 0u);  // doInit wipes the bridging status

  // inLag is true here, yet the record is written: the flag holds back an Ethernet member port,
  // not the port-channel named as the interface itself.
  EXPECT_EQ(w.add("Port-Channel1", 10, 20, true, true), OzoTypes::tableAddSuccess);
  auto const rec = w.config->portVlanXlateConfig(key("Port-Channel1", 10));
  EXPECT_EQ(rec.outVlanId().value(), 20u);
  EXPECT_TRUE(rec.tunnel());
  EXPECT_TRUE(w.inverseHas("Port-Channel1", 20, 10));
  // A second arriving VLAN with the same target joins the existing inverse set. Ingress
  // translation may map many to one, so removing one VLAN must leave the others in the set.
  EXPECT_EQ(w.add("Port-Channel1", 30, 20), OzoTypes::tableAddSuccess);
  EXPECT_TRUE(w.inverseHas("Port-Channel1", 20, 30));

  // A new translated VLAN moves the arriving VLAN to the new inverse set (and out of the old one).
  EXPECT_EQ(w.add("Port-Channel1", 10, 40), OzoTypes::tableAddSuccess);
  EXPECT_TRUE(w.inverseHas("Port-Channel1", 40, 10));
  EXPECT_FALSE(w.inverseHas("Port-Channel1", 20, 10));

  // No room: the placement's status answers 2.
  w.mgr->hashTable(KeldaCentral::ModId(3))->forceFullIs(true);
  // VLAN 50 is a new key and needs a row of its own, which the full table can't give. The answer
  // comes back from the same call because the manager has already recorded the outcome in the
  // status.
  EXPECT_EQ(w.add("Port-Channel1", 50, 60), OzoTypes::tableAddHwFailure);

  w.del("Port-Channel1", 10);
  // Reading an absent key gives a default record, so equality with a default-constructed one means
  // that the record is gone.
  EXPECT_EQ(w.config->portVlanXlateConfig(key("Port-Channel1", 10)), KeldaL2::PortVlanXlateConfig());
  EXPECT_FALSE(w.inverseHas("Port-Channel1", 40, 10));
  // The delete took out the last VLAN, 10, but not the entity. Code that asks whether a target is
  // in use must therefore look into the set and not only test that the entity exists.
  EXPECT_TRUE(w.inverse->portVlanXlateInverseConfig(key("Port-Channel1", 40)));  // the entity stays
}

TEST(VlanMappingSm, refusesOutOfRangeVlansAndUnreadyPortsAndAnswersEgressWithoutCollections) {
  MappingWorld w;
  w.sm->initializedIs(true);
  // These are the values just outside the legal range of 1 to 4094, one at each end.
  for (std::uint16_t bad : {0, 4095}) {
    try {
      w.add("Port-Channel1", 10, bad);
      ADD_FAILURE() << bad;
    } catch (Qit::RangeException const& e) {
      EXPECT_STREQ(e.what(), "VlanId::value < 1 or > 4094 not allowed");
    }
  }
  // The exception comes before anything is stored, so neither bad value leaves a record behind.
  EXPECT_EQ(w.config->portVlanXlateConfigSize(), 0u);
  EXPECT_TRUE(w.sm->isPortReady(Nexo::IntfId("Port-Channel9")));  // a port-channel: no chip lookup
  EXPECT_FALSE(w.sm->isPortReady(Nexo::IntfId("Ethernet3/5")));   // its module is not present here
  EXPECT_FALSE(w.sm->isPortReady(Nexo::IntfId("Ethernet9/9")));   // unresolved
  Bridging::VlanXlateKey k;
  k.vlanIdIs(Bridging::VlanId(10));
  Bridging::VlanXlateMapping m;
  m.vlanIdIs(20);
  // The machine is initialized and a port-channel counts as ready, so the refusal comes from the
  // null egress collections.
  EXPECT_EQ(w.sm->doAddEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, k, m, false),
            OzoTypes::tableAddNotReady);
}

// A member port of a port-channel (inLag) is programmed through its port-channel: its own add answers 0
// and writes nothing, and its delete leaves the port-channel's record; the same port outside a LAG gets
// its own record. Both need the port ready: its module present on the agent.
TEST(VlanMappingSm, aMemberPortOfAPortChannelWritesNothingOfItsOwn) {
  MappingWorld w;
  Qit::Ptr<PresentAgent> const agent = new PresentAgent(Qit::Name("present"));
  Qit::Ptr<KeldaCentral::SCSystemStatus> const sys = new KeldaCentral::SCSystemStatus(Qit::Name("sys"));
  // The coprocessor and module information must be in place before the module machine is made, and
  // the ring run lets that machine finish. Only then does the agent report module 3 as present.
  sys->coprocessorIs(KeldaCentral::ModId(3), w.ring.cop(3));
  sys->modInfoIs(KeldaCentral::ModId(3), w.ring.module(3));
  agent->modNotificationIs(true);
  agent->moduleSmIs(agent.ptr(), sys);
  w.ring.run();
  ASSERT_TRUE(agent->isModulePresent(3u));
  // This machine replaces the world's own, which was built without an agent, and shares its
  // collections. The add helper goes through w.sm and so reaches the new one.
  w.sm = KeldaL2::VlanMappingSm::VlanMappingSmIs(
      w.fcsd, Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()), Qit::Ptr<Bridging::Config const>(),
      w.statusDir, agent.ptr(), w.config, Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir>(), w.inverse,
      Qit::Ptr<KeldaL2::PortVlanXlateStatusDir const>(w.status),
      Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir const>());
  w.sm->initializedIs(true);
  ASSERT_TRUE(w.sm->isPortReady(Nexo::IntfId("Ethernet3/5")));

  EXPECT_EQ(w.add("Port-Channel1", 10, 20, true), OzoTypes::tableAddSuccess);
  // The member's add reports success although it stores nothing. The single record counted next is
  // the port-channel's, written by the add before it.
  EXPECT_EQ(w.add("Ethernet3/5", 10, 20, true), OzoTypes::tableAddSuccess);
  EXPECT_EQ(w.config->portVlanXlateConfigSize(), 1u);
  EXPECT_TRUE(!w.config->portVlanXlateConfig(key("Ethernet3/5", 10)));
  EXPECT_FALSE(w.inverseHas("Ethernet3/5", 20, 10));
  Bridging::VlanXlateKey k;
  k.vlanIdIs(Bridging::VlanId(10));
  w.sm->doDelIngressVlanMapping(Nexo::IntfId("Ethernet3/5"), true, k);
  // The record is tested through its negation, so EXPECT_FALSE(!record) means that it is still
  // there. The member's delete named the same VLAN 10 and must not touch the channel's record.
  EXPECT_FALSE(!w.config->portVlanXlateConfig(key("Port-Channel1", 10)));

  // Outside the LAG the port is programmed itself, and answers from its placement.
  EXPECT_EQ(w.add("Ethernet3/5", 10, 20), OzoTypes::tableAddSuccess);
  EXPECT_EQ(w.config->portVlanXlateConfig(key("Ethernet3/5", 10)).outVlanId().value(), 20u);
  EXPECT_TRUE(w.inverseHas("Ethernet3/5", 20, 10));
  EXPECT_TRUE(w.status->portVlanXlateStatus(key("Ethernet3/5", 10)).hwProgramStatus());
  // The module machine was made with a pointer to the agent, so it is taken down while the agent,
  // the system status and the world are all still alive.
  agent->moduleSmDel();
}

// By name the machine is made from its ten named inputs (through vlanMappingSmFactory), `fcsd` is read and
// the hooks are called with their named arguments.
TEST(VlanMappingSm, byNameItIsMadeFromItsTenInputsAndItsHooksNameTheirArguments) {
  using Op = Qit::GenericIf::AttributeOp;
  MappingWorld w;
  Qit::QitType const* type = Qit::QitType::type("KeldaL2::VlanMappingSm");
  ASSERT_TRUE(type);
  // Inputs are matched by position, so an unused one still takes its place as a typed null
  // pointer. The list stops after eight of the ten.
  std::vector<Qit::Ptr<Qit::GenericIf>> args = {
      Qit::genericIf(w.fcsd),
      Qit::genericIfValue(Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock())),
      Qit::genericIfValue(Qit::Ptr<Bridging::Config const>()),
      Qit::genericIf(w.statusDir),
      Qit::genericIfValue(Qit::Ptr<KeldaCentral::FeatureAgentBase>()),
      Qit::genericIf(w.config),
      Qit::genericIfValue(Qit::Ptr<KeldaL2::EgrPortVlanXlateConfigDir>()),
      Qit::genericIf(w.inverse)};
  try {
    type->newInstance(Qit::GenericIf::List(args));
    ADD_FAILURE() << "made from eight inputs";
  } catch (Qit::Exception const& e) {
    // The error names the first input that is lacking, here the ninth.
    EXPECT_STREQ(e.what(), "type mismatch: portVlanXlateStatusDir");
  }
  args.push_back(Qit::genericIf(w.status));
  args.push_back(Qit::genericIfValue(Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir const>()));
  Qit::Ptr<Qit::GenericIf> const g = type->newInstance(Qit::GenericIf::List(args));
  ASSERT_TRUE(g);
  auto* made = dynamic_cast<KeldaL2::VlanMappingSm*>(g->obj());
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->hasNotificationActive());
  EXPECT_EQ(made->portVlanXlateStatusDir(), w.status);
  // The attribute read must return the very object passed in, so the pointers are compared.
  EXPECT_EQ(g->attributeOp(Op(g->attributeId("fcsd"), Op::read), nullptr, nullptr)->obj(), w.fcsd.ptr());
  // A machine made by name also starts uninitialized, and its adds would answer not ready until
  // this is set.
  made->initializedIs(true);

  Bridging::VlanXlateKey k;
  k.vlanIdIs(Bridging::VlanId(10));
  Bridging::VlanXlateMapping m;
  m.vlanIdIs(20);
  // The hook takes five arguments; the last, xlateUntagged, is left out first to show that no
  // default fills it in.
  std::vector<Qit::Ptr<Qit::GenericIf>> call = {Qit::genericIfValue(Nexo::IntfId("Port-Channel1")),
                                                Qit::genericIfValue(false), Qit::genericIfValue(k),
                                                Qit::genericIfValue(m)};
  Qit::AttributeId const add = g->attributeId("doAddIngressVlanMapping");
  try {
    g->attributeOp(Op(add, Op::read), nullptr, new Qit::GenericIf::List(call));
    ADD_FAILURE() << "called with four arguments";
  } catch (Qit::Exception const& e) {
    EXPECT_STREQ(e.what(), "type mismatch: xlateUntagged");
  }
  call.push_back(Qit::genericIfValue(false));
  Qit::Ptr<Qit::GenericIf> const answer =
      g->attributeOp(Op(add, Op::read), nullptr, new Qit::GenericIf::List(call));
  EXPECT_EQ(answer->valueAs<OzoTypes::TableAddStatus>(), OzoTypes::tableAddSuccess);
  EXPECT_EQ(w.config->portVlanXlateConfig(key("Port-Channel1", 10)).outVlanId().value(), 20u);
  // A hook with one argument takes the bare value, without a list around it.
  EXPECT_TRUE(g->attributeOp(Op(g->attributeId("isPortReady"), Op::read), nullptr,
                             Qit::genericIfValue(Nexo::IntfId("Port-Channel9")))
                  ->valueAs<bool>());
}

TEST(VlanMappingSm, anEgressMappingWritesItsRecordAndAnswersFromThePlacementAfterIt) {
  EgrVlanXlateTest::World w(5, {1});
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  w.fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Port-Channel1"), KeldaCentral::VirtualPort(300));
  Qit::Ptr<Bridging::VlanXlateStatusDir> const bridging =
      new Bridging::VlanXlateStatusDir(Qit::Name("bridging"));
  // The reverse of MappingWorld: the ingress collections are null and only the egress ones are
  // given. The adds below succeed all the same, so the egress path does not depend on the ingress
  // collections.
  Qit::Ptr<KeldaL2::VlanMappingSm> const sm = KeldaL2::VlanMappingSm::VlanMappingSmIs(
      w.fcsd, Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()), Qit::Ptr<Bridging::Config const>(),
      bridging, nullptr, Qit::Ptr<KeldaL2::PortVlanXlateConfigDir>(), w.egrConfig,
      Qit::Ptr<KeldaL2::PortVlanXlateInverseConfigDir>(), Qit::Ptr<KeldaL2::PortVlanXlateStatusDir const>(),
      Qit::Ptr<KeldaL2::EgrPortVlanXlateStatusDir const>(w.egrStatus));
  auto const add = [&](std::uint16_t vlan, std::uint16_t to, bool tunnel = false) {
    Bridging::VlanXlateKey k;
    k.vlanIdIs(Bridging::VlanId(vlan));
    Bridging::VlanXlateMapping m;
    m.vlanIdIs(to);
    m.tunnelIs(tunnel);
    return sm->doAddEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, k, m, false);
  };
  // Both egress collections are present here, so this refusal comes only from the missing
  // initialization, and it leaves no record.
  EXPECT_EQ(add(10, 20), OzoTypes::tableAddNotReady);
  EXPECT_EQ(w.egrConfig->egrPortVlanXlateConfigSize(), 0u);
  sm->initializedIs(true);
  EXPECT_EQ(add(10, 20, true), OzoTypes::tableAddSuccess);
  // The whole record is compared: the key, the translated VLAN 20 and the tunnel flag carried over
  // from the mapping.
  EXPECT_EQ(w.egrConfig->egrPortVlanXlateConfig(EgrVlanXlateTest::key("Port-Channel1", 10)),
            KeldaL2::EgrPortVlanXlateConfig(EgrVlanXlateTest::key("Port-Channel1", 10), Bridging::VlanId(20),
                                            true));
  EXPECT_EQ(w.validEntries(1), 1u);
  // A new key the chip has no room for answers 2 at once, from the status the write left.
  w.mgr->hashTable(KeldaCentral::ModId(1))->forceFullIs(true);
  EXPECT_EQ(add(11, 21), OzoTypes::tableAddHwFailure);
  Bridging::VlanXlateKey k;
  k.vlanIdIs(Bridging::VlanId(10));
  // The table is still forced full at this point, so a delete must work without free room. The
  // count of zero afterwards also shows that the failed add of VLAN 11 left no valid row.
  sm->doDelEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, k);
  EXPECT_TRUE(!w.egrConfig->egrPortVlanXlateConfig(EgrVlanXlateTest::key("Port-Channel1", 10)));
  EXPECT_EQ(w.validEntries(1), 0u);
  // The egress key carries the mapping key's inner VLAN in its third field, on add and on delete.
  w.mgr->hashTable(KeldaCentral::ModId(1))->forceFullIs(false);
  Bridging::VlanXlateKey inner;
  inner.vlanIdIs(Bridging::VlanId(12));
  inner.innerVlanIs(5);
  Bridging::VlanXlateMapping to;
  to.vlanIdIs(22);
  EXPECT_EQ(sm->doAddEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, inner, to, false),
            OzoTypes::tableAddSuccess);
  KeldaCentral::PortVlanKey const withInner(Nexo::IntfId("Port-Channel1"), Bridging::VlanId(12), 5);
  EXPECT_EQ(w.egrConfig->egrPortVlanXlateConfig(withInner).portVlanKey().innerVlan(), 5u);
  // The same port and VLAN without the inner VLAN find nothing: (12, inner 5) and plain 12 are
  // separate keys. A delete that dropped the inner VLAN would miss the record, which is why the
  // last check looks it up with the full key.
  EXPECT_TRUE(!w.egrConfig->egrPortVlanXlateConfig(EgrVlanXlateTest::key("Port-Channel1", 12)));
  sm->doDelEgressVlanMapping(Nexo::IntfId("Port-Channel1"), false, inner);
  EXPECT_TRUE(!w.egrConfig->egrPortVlanXlateConfig(withInner));
}

}  // namespace
