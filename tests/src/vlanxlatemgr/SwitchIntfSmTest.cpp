// The switch interface machine: a port's source virtual port and its valid flag requested in the source
// trunk map (index first), chosen by the active configuration's switchport mode and interface; nothing on
// chips without VFI forwarding, for an unresolved port, or for a port without a chip port or a virtual port.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/ActivityManager.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "vlanxlatemgr/KeldaL2SwitchIntfSm.h"

namespace {

using KeldaCentral::PortTabWriteRequestKey;

// The requests in the order they were posted: (module, module, port, kind, value).
class RequestLog : public KeldaCentral::PortTabWriteRequestDir::NotifieeConst {
 public:
  explicit RequestLog(Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& d) { notifierIs(d); }
  void onRequest(PortTabWriteRequestKey const& k) override {
    posted.emplace_back(k.modId(), k.modId2(), k.port(), k.kind(), notifier()->request(k));
  }
  std::vector<std::tuple<unsigned, unsigned, unsigned, unsigned, unsigned>> posted;
};

struct World {
  World() {
    KeldaCentral::keldaAttributes()->reset();
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet5"), KeldaCentral::KeldaPortId(3, 5));
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet6"), KeldaCentral::KeldaPortId(3, 6));
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet7"), KeldaCentral::KeldaPortId(2, 7));
    fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Ethernet5"), KeldaCentral::VirtualPort(100));
    fcsd->keldaIntfToVirtualPortTaggedIs(Nexo::IntfId("Ethernet5"), KeldaCentral::VirtualPort(101));
    fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Port-Channel1"), KeldaCentral::VirtualPort(200));
    sm = KeldaL2::switchIntfSmFactory(fcsd, Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()),
                                      Qit::Ptr<Bridging::Config const>(), dir,
                                      Qit::Ptr<KeldaCentral::KeldaMiscConfig>(), nullptr);
    log = new RequestLog(dir);
  }
  ~World() { KeldaCentral::keldaAttributes()->reset(); }
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("f"));
  Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> dir =
      new KeldaCentral::PortTabWriteRequestDir(Qit::Name("t"));
  Qit::Ptr<KeldaL2::SwitchIntfSm> sm;
  Qit::Ptr<RequestLog> log;
};

Bridging::SwitchIntfConfig cfg(char const* intf, Bridging::SwitchportMode mode) {
  return Bridging::SwitchIntfConfig(Nexo::IntfId(intf), Bridging::VlanId(1), mode);
}

TEST(SwitchIntfSm, postsTheActiveConfigurationsVirtualPortIndexThenItsValidFlag) {
  using M = Bridging::SwitchportMode;
  using Posted = std::vector<std::tuple<unsigned, unsigned, unsigned, unsigned, unsigned>>;
  struct Case {
    char const* port;
    char const* activeCfg;
    M mode;
    Posted expected;
  } const cases[] = {
      {"Ethernet5", "Ethernet5", M::access, {{3, 3, 5, 1, 100}, {3, 3, 5, 0, 1}}},
      {"Ethernet5", "Ethernet5", M::trunk, {{3, 3, 5, 1, 101}, {3, 3, 5, 0, 1}}},
      // A member under its port channel's configuration: the channel's virtual port, the member's key.
      {"Ethernet7", "Port-Channel1", M::access, {{2, 2, 7, 1, 200}, {2, 2, 7, 0, 1}}},
      // No virtual port of the chosen kind: nothing is marked valid.
      {"Ethernet6", "Ethernet6", M::access, {}},
      {"Ethernet5", "Port-Channel1", M::trunk, {}},
      // An interface the maps do not resolve.
      {"Ethernet9", "Ethernet5", M::access, {}},
      // A tunnel resolves without a chip port: no key names module 64.
      {"Vxlan1", "Ethernet5", M::access, {}},
  };
  for (Case const& c : cases) {
    World w;
    Bridging::SwitchIntfConfig const active = cfg(c.activeCfg, c.mode);
    w.sm->doSetPortMapping(Nexo::IntfId(c.port), 1, &active);
    EXPECT_EQ(w.log->posted, c.expected) << c.port << " under " << c.activeCfg;
  }
}

TEST(SwitchIntfSm, postsNothingWithoutVfiForwardingAndTheOtherHooksChangeNothing) {
  World w;
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);
  Bridging::SwitchIntfConfig const active = cfg("Ethernet5", Bridging::SwitchportMode::access);
  w.sm->doSetPortMapping(Nexo::IntfId("Ethernet5"), 1, &active);
  w.sm->hwInit(Nexo::IntfId("Ethernet5"));
  w.sm->doSetDefaultVlan(Nexo::IntfId("Ethernet5"), 10);
  w.sm->doSetPortTagging(Nexo::IntfId("Ethernet5"), true);
  w.sm->doSetPortTpid(Nexo::IntfId("Ethernet5"), 0x88a8);
  EXPECT_TRUE(w.log->posted.empty());
  EXPECT_EQ(w.dir->requestSize(), 0u);
}

TEST(SwitchIntfSm, theBaseGivesEachConfiguredInterfaceItsActiveConfigurationOnceInitialized) {
  World w;
  Qit::Ptr<Bridging::Config> config = new Bridging::Config(Qit::Name("bridging"));
  w.sm->bridgingConfigIs(config);
  config->switchIntfConfigIs(Nexo::IntfId("Ethernet5"), cfg("Ethernet5", Bridging::SwitchportMode::trunk));
  EXPECT_TRUE(w.log->posted.empty());  // not initialized yet
  w.sm->initializedIs(true);
  EXPECT_EQ(w.dir->request(PortTabWriteRequestKey(3, 3, 5, 1)), 101u);
  EXPECT_EQ(w.dir->request(PortTabWriteRequestKey(3, 3, 5, 0)), 1u);
}

TEST(SwitchIntfSm, fcsdReactorFollowsItsData) {
  World w;
  EXPECT_EQ(w.sm->fcsd(), w.fcsd);
  auto const reactor = w.sm->fcsdReactor();
  w.sm->fcsdIs(w.fcsd);
  EXPECT_EQ(w.sm->fcsdReactor(), reactor);
  EXPECT_EQ(w.sm->fcsdDel(), w.fcsd);
  EXPECT_FALSE(w.sm->fcsd());
  w.sm->fcsdIs(w.fcsd);
  w.sm->fcsdIs(nullptr);
  EXPECT_FALSE(w.sm->fcsd());
}

}  // namespace

namespace {

// By name the machine is made from its six named inputs, and its hooks are called with their arguments:
// the port mapping hook takes the active configuration as a value.
TEST(SwitchIntfSm, byNameItIsMadeFromItsSixInputsAndItsHooksTakeTheirArguments) {
  using Op = Qit::GenericIf::AttributeOp;
  World w;
  Qit::QitType const* type = Qit::QitType::type("KeldaL2::SwitchIntfSm");
  ASSERT_TRUE(type);
  std::vector<Qit::Ptr<Qit::GenericIf>> args = {
      Qit::genericIf(w.fcsd),
      Qit::genericIfValue(Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock())),
      Qit::genericIfValue(Qit::Ptr<Bridging::Config const>())};
  try {
    type->newInstance(Qit::GenericIf::List(args));
    ADD_FAILURE() << "made from three inputs";
  } catch (Qit::Exception const& e) {
    EXPECT_STREQ(e.what(), "type mismatch: trunkMapTblMgr");
  }
  args.push_back(Qit::genericIf(w.dir));
  args.push_back(Qit::genericIfValue(Qit::Ptr<KeldaCentral::KeldaMiscConfig>()));
  args.push_back(Qit::genericIfValue(KeldaL2::SwitchIntfSm::ConfigRecord()));
  Qit::Ptr<Qit::GenericIf> const g = type->newInstance(Qit::GenericIf::List(args));
  ASSERT_TRUE(g);
  auto* made = dynamic_cast<KeldaL2::SwitchIntfSm*>(g->obj());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->fcsd(), w.fcsd);
  EXPECT_EQ(made->trunkMapTblMgr(), w.dir);
  EXPECT_TRUE(made->hasNotificationActive());

  std::vector<Qit::Ptr<Qit::GenericIf>> call = {Qit::genericIfValue(Nexo::IntfId("Ethernet5")),
                                                Qit::genericIfValue(std::uint16_t(1))};
  try {
    g->attributeOp(Op(g->attributeId("doSetPortMapping"), Op::read), nullptr, new Qit::GenericIf::List(call));
    ADD_FAILURE() << "called without its configuration";
  } catch (Qit::Exception const& e) {
    EXPECT_STREQ(e.what(), "type mismatch: activeCfg");
  }
  call.push_back(Qit::genericIfValue(cfg("Ethernet5", Bridging::SwitchportMode::access)));
  g->attributeOp(Op(g->attributeId("doSetPortMapping"), Op::read), nullptr, new Qit::GenericIf::List(call));
  using Posted = std::vector<std::tuple<unsigned, unsigned, unsigned, unsigned, unsigned>>;
  EXPECT_EQ(w.log->posted, (Posted{{3, 3, 5, 1, 100}, {3, 3, 5, 0, 1}}));
}

}  // namespace
