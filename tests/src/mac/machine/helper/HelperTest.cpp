// The MAC helper: construction and its children, the MAC table shadow install, transaction ids, remote
// hosts, port-channel changes, the flush virtual-port list, the router MAC test and its messages, and the
// FIFO counter print.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "HelperWorld.h"
#include "KeldaCentral/VfiModeVfpPortStatus.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "Qit/QitType.h"
#include "mac/machine/KeldaL2TopoHelper.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/shadow/KeldaL2VfiModeFlushSm.h"
#include "support/ExpectAssert.h"

using namespace HelperTest;

namespace {

// Records which helper attributes were announced, in order.
class Announcements : public KeldaL2::KeldaL2MacAddrSmHelper::NotifieeConst {
 public:
  using NotifieeConst::NotifieeConst;
  std::vector<std::string> seen;
  void onL2TableReadSm() override { seen.push_back("l2TableReadSm"); }
  void onL2StagingStatusSm() override { seen.push_back("l2StagingStatusSm"); }
  void onL2ModEventSm() override { seen.push_back("l2ModEventSm"); }
  void onMacQueueMgr() override { seen.push_back("macQueueMgr"); }
  void onSimulation() override { seen.push_back("simulation"); }
  void onInitialized() override { seen.push_back("initialized"); }
  void onMacTblShadow() override { seen.push_back("macTblShadow"); }
  void onAgingTime() override { seen.push_back("agingTime"); }
  void onNextTransactionId() override { seen.push_back("nextTransactionId"); }
  void onDisableL2ModRead() override { seen.push_back("disableL2ModRead"); }
  void onL2modNumReads() override { seen.push_back("l2modNumReads"); }
  void onL2modSpuriousReads() override { seen.push_back("l2modSpuriousReads"); }
  void onL2modCounters(Qit::Arg<KeldaCentral::ModId> m) override {
    seen.push_back("l2modCounters " + std::to_string(m.value()));
  }
  void onModToModelMap(Qit::U32 slot) override { seen.push_back("modToModelMap " + std::to_string(slot)); }
};

std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

// What a debug writer wrote to a descriptor.
template <class F>
std::string written(F const& f) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  f(static_cast<std::uint32_t>(fds[1]));
  ::close(fds[1]);
  std::string out = readAll(fds[0]);
  ::close(fds[0]);
  return out;
}

TEST_F(HelperWorld, FreshHelperIsInitializedRestartingWithQueueManagerAndNothingElse) {
  EXPECT_TRUE(helper->initialized());
  EXPECT_TRUE(helper->restarting());
  EXPECT_FALSE(helper->simulation());
  EXPECT_EQ(helper->agingTime(), 0);
  EXPECT_EQ(helper->nextTransactionId(), 0u);
  EXPECT_FALSE(helper->macTblShadow());
  EXPECT_TRUE(helper->macQueueMgr());
  EXPECT_TRUE(helper->l2ModEventSm() && helper->l2ModFifoIntake());
  EXPECT_EQ(helper->l2ModFifoIntake()->l2fd(), -1);
  EXPECT_FALSE(helper->agingSm());
  EXPECT_TRUE(helper->l2TableReadSm());
  EXPECT_TRUE(helper->handleLinkStateAtInit());
  EXPECT_EQ(helper->ifs().macQueueMgr(), static_cast<KeldaL2::MacQueueMgrIf*>(helper->macQueueMgr().ptr()));
}

TEST_F(HelperWorld, ConstructionMakesTheReaderChildrenAndReadsTheSimulationSwitch) {
  for (char const* value : {static_cast<char const*>(nullptr), ""}) {
    SCOPED_TRACE(value ? "SIMULATION_MODEL empty" : "SIMULATION_MODEL absent");
    if (value) setenv("SIMULATION_MODEL", value, 1);
    Qit::Ptr<TestHelper> h = newHelper();
    EXPECT_EQ(h->simulation(), value != nullptr);
    ASSERT_TRUE(h->l2TableReadSm() && h->l2StagingStatusSm());
    EXPECT_EQ(h->l2TableReadSm()->macHelper(), h.ptr());
    EXPECT_TRUE(h->l2StagingStatusSm()->initialized());
    EXPECT_EQ(h->l2TableReadSmIs(), h->l2TableReadSm());  // kept when present
    EXPECT_TRUE(h->initialized());
  }
  unsetenv("SIMULATION_MODEL");
}

TEST_F(HelperWorld, ShadowInstallResetsAndCountsRestartsOncePerNewShadow) {
  Qit::Ptr<Announcements> heard = new Announcements();
  heard->notifierIs(helper);
  auto shadow = helper->macTblShadowIs(2, record);
  ASSERT_TRUE(shadow);
  std::uint32_t const count = shadow->restartCount();
  EXPECT_GE(count, 1u);

  EXPECT_EQ(helper->macTblShadowIs(2, record), shadow);  // same model and record: kept, no handler
  EXPECT_EQ(shadow->restartCount(), count);

  auto other = helper->macTblShadowIs(7, record);  // another model: a new shadow, counted again
  EXPECT_NE(other, shadow);
  EXPECT_EQ(other->restartCount(), count + 1);
  EXPECT_EQ(helper->ifs().macTblShadow(), Qit::Ptr<KeldaL2::MacTblShadowIf>(other.ptr()));

  EXPECT_EQ(helper->macTblShadowDel(), other);
  EXPECT_FALSE(helper->macTblShadow());
  EXPECT_FALSE(helper->macTblShadowDel());  // nothing to delete: nothing announced
  EXPECT_EQ(heard->seen, (std::vector<std::string>{"macTblShadow", "macTblShadow", "macTblShadow"}));
  heard->notifierIs(nullptr);
}

TEST_F(HelperWorld, TransactionIdsCountersAndProgrammers) {
  Qit::Ptr<Announcements> heard = new Announcements();
  heard->notifierIs(helper);
  EXPECT_EQ(helper->createTransactionId(), 1u);
  EXPECT_EQ(helper->createTransactionId(), 2u);
  EXPECT_EQ(helper->createTransactionId(), 3u);
  EXPECT_EQ(heard->seen.size(), 3u);
  heard->notifierIs(nullptr);

  helper->numAddHostsIs(4294967295u);
  helper->numAddHostsInc(1);
  EXPECT_EQ(helper->numAddHosts(), 0u);
  helper->ifs().numMacProgramFullInc(2);
  EXPECT_EQ(helper->numMacProgramFull(), 2u);

  try {
    helper->macProgrammerIs(Qit::Ptr<KeldaL2::KeldaSchanMacProgrammer>());
    ADD_FAILURE() << "no range error";
  } catch (Qit::RangeException const& e) {
    EXPECT_STREQ(
        e.what(),
        "null _macProgrammer parameter to mutator for KeldaL2::KeldaL2MacAddrSmHelper::macProgrammer not "
        "allowed");
  }
  EXPECT_FALSE(helper->macProgrammerDel(KeldaCentral::ModId(3)));
  EXPECT_EQ(helper->macProgrammerSize(), 0u);
}

TEST_F(HelperWorld, TheFifoStateOfTheIntakeIsReachedAndAnnouncedUnderTheHelpersNames) {
  auto const& intake = helper->l2ModFifoIntake();
  Qit::Ptr<Announcements> heard = new Announcements();
  heard->notifierIs(helper);
  // Changes made by the intake itself reach the helper's reactors; equal values announce nothing.
  intake->l2modNumReadsInc(1);
  intake->l2modSpuriousReadsIs(0);
  intake->modToModelMapIs(5, -1);
  intake->modToModelMapIs(5, -1);
  intake->l2modCountersIs(KeldaCentral::ModId(3), KeldaL2::L2ModCounters(1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0));
  EXPECT_EQ(helper->l2modNumReads(), 1u);
  EXPECT_EQ(helper->modToModelMap(5), -1);
  EXPECT_EQ(helper->l2modCounters(KeldaCentral::ModId(3)).totalEvents(), 1u);
  // And those made through the helper reach the intake, once.
  helper->disableL2ModReadIs(true);
  helper->l2modSpuriousReadsInc(2);
  EXPECT_TRUE(intake->disableL2ModRead());
  EXPECT_EQ(intake->l2modSpuriousReads(), 2u);
  // A model map slot cleared: 0, announced only when it was not 0.
  EXPECT_EQ(helper->modToModelMapDel(5), -1);
  EXPECT_EQ(helper->modToModelMapDel(5), 0);
  EXPECT_EQ(intake->modToModelMap(5), 0);
  EXPECT_EQ(helper->l2modCountersDel(KeldaCentral::ModId(3)).totalEvents(), 1u);
  EXPECT_EQ(heard->seen, (std::vector<std::string>{"l2modNumReads", "modToModelMap 5", "l2modCounters 3",
                                                   "disableL2ModRead", "l2modSpuriousReads",
                                                   "modToModelMap 5", "l2modCounters 3"}));
  heard->notifierIs(nullptr);

  // By name: read and set, the keyed ones by module id or slot.
  using Op = Qit::GenericIf::AttributeOp;
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>(helper.ptr()));
  g->attributeOp(Op(g->attributeId("l2fd"), Op::set), nullptr, Qit::genericIfValue(17));
  EXPECT_EQ(intake->l2fd(), 17);
  EXPECT_EQ(g->attributeOp(Op(g->attributeId("l2fd"), Op::read), nullptr, nullptr)->valueAs<int>(), 17);
  g->attributeOp(Op(g->attributeId("l2modSimulation"), Op::set), nullptr, Qit::genericIfValue(true));
  EXPECT_TRUE(intake->l2modSimulation());
  g->attributeOp(Op(g->attributeId("modToModelMap"), Op::set), Qit::genericIfValue(Qit::U32(7)),
                 Qit::genericIfValue(std::int32_t(5)));
  EXPECT_EQ(intake->modToModelMap(7), 5);
  EXPECT_EQ(
      g->attributeOp(Op(g->attributeId("l2modTotalEvents"), Op::read), nullptr, nullptr)->valueAs<Qit::U32>(),
      0u);
  for (char const* name : {"disableL2ModRead", "l2modNumReads", "l2modSpuriousReads", "l2modTotalEvents",
                           "l2modInvalidTblIndexEvents", "l2modTotalVxlanEvents", "l2modCounters",
                           "l2modSimulation", "l2fd", "modToModelMap"}) {
    EXPECT_GE(g->attributeId(name), 0) << name;
  }
}

TEST_F(HelperWorld, RemoteHostsGoToAddHostExceptTheRefusedNextHop) {
  Nexo::IntfId const vx("Vxlan1");
  struct Case {
    std::uint32_t nextHop;
    bool moved, update;
    bool added;
  } const cases[] = {
      {0xfffffffdu, false, false, false},  // -3: refused with status 0
      {0xfffffffcu, false, false, true},   // -4
      {0xffffffffu, true, true, true},     // -1
      {17, false, true, true},
      {17, true, false, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.nextHop);
    helper->added.clear();
    auto status = helper->addRemoteHost(key(1), vx, c.nextHop, 33, c.moved, Bridging::EntryType(8), c.update);
    if (!c.added) {
      EXPECT_EQ(status, OzoTypes::TableAddStatus(0));
      EXPECT_TRUE(helper->added.empty());
    } else {
      EXPECT_EQ(status, OzoTypes::TableAddStatus(7));  // addHost's answer, unchanged
      EXPECT_EQ(helper->added, (std::vector<TestHelper::Added>{{key(1), "Vxlan1", 33, false, 8}}));
    }
  }
  EXPECT_QIT_ASSERT(
      helper->addRemoteHost(key(1), Nexo::IntfId("Ethernet1"), 1, 33, false, Bridging::EntryType(8), false),
      "Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId( intf )");
  EXPECT_EQ(helper->getMaxRemoteMacs(), 294912u);
  helper->verifyRemoteHost(key(99), 5);
  helper->verifyNumRemoteHost(3);
  EXPECT_TRUE(helper->added.size() == 1);
}

TEST_F(HelperWorld, PortChannelRemovalFlushesAllVlansAndTransitionsReachTheShadowWhenTheyMatter) {
  helper->removeLag(Nexo::IntfId("Port-Channel5"));
  EXPECT_EQ(helper->flushLags, (std::vector<std::pair<std::int32_t, std::string>>{{-1, "Port-Channel5"}}));

  KeldaCentral::KeldaPortList const a{{KeldaCentral::KeldaPortId(0, 1)}};
  KeldaCentral::KeldaPortList const ab{{KeldaCentral::KeldaPortId(0, 1), KeldaCentral::KeldaPortId(0, 2)}};
  // Before the shadow exists a transition has nothing to reach.
  helper->handleLagTransition(Nexo::IntfId("Port-Channel5"), 5, a, 6, a);
  EXPECT_TRUE(helper->keldaPortAsked.empty());

  helper->macTblShadowIs(2, record);
  struct Case {
    std::int32_t oldLag;
    KeldaCentral::KeldaPortList oldPorts;
    std::int32_t lag;
    KeldaCentral::KeldaPortList ports;
    bool reaches;
  } const cases[] = {
      {5, a, 5, ab, false},                           // same LAG id, members changed
      {-1, a, -1, a, false},                          // no LAG id, same members
      {-1, a, -1, ab, true},                          // no LAG id, a member added
      {-1, a, 7, a, true},                            // the port-channel got a LAG id
      {7, a, 8, a, true},    {7, a, 1024, a, false},  // a LAG id the trunk id field cannot hold: refused
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldLag) + " -> " + std::to_string(c.lag));
    helper->keldaPortAsked.clear();
    helper->handleLagTransition(Nexo::IntfId("Port-Channel5"), c.oldLag, c.oldPorts, c.lag, c.ports);
    // The shadow looks up the interface's hardware form first thing when it takes a transition.
    EXPECT_EQ(helper->keldaPortAsked.size(), c.reaches ? 1u : 0u);
  }
}

TEST_F(HelperWorld, FlushSvpListCases) {
  EXPECT_EQ(helper->getFlushSvpList(10, Nexo::IntfId("Ethernet1"))->svpListSize(), 0u);  // no VXLAN state
  Qit::Ptr<VxlanL2StateDouble> state = new VxlanL2StateDouble();
  state->remoteVteps = {100, 101, 102};
  state->edge[{"Ethernet1", 10}] = 20;
  state->edge[{"Ethernet1", 11}] = 21;
  state->edge[{"Port-Channel3", 10}] = 30;
  state->edge[{"Ethernet2", 10}] = 40;
  helper->vxlanL2StateIs(state);
  struct Case {
    std::int32_t vlan;
    char const* intf;
    std::set<std::uint16_t> svps;
  } const cases[] = {
      {10, "Vxlan1", {100, 101, 102}},
      {-1, "Vxlan1", {100, 101, 102}},
      {-1, "Ethernet1", {20, 21}},
      {10, "Ethernet1", {20}},
      {12, "Ethernet1", {}},        // no edge SVP: nothing, not 65535
      {10, "Port-Channel3", {30}},  // a LAG's own pairs
      {0, "Ethernet1", {}},
      {4095, "Ethernet1", {}},  // refused, not thrown
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.vlan) + " " + c.intf);
    auto list = helper->getFlushSvpList(c.vlan, Nexo::IntfId(c.intf));
    std::set<std::uint16_t> got;
    for (auto it = list->svpListIteratorConst(); it; ++it) got.insert(it.key());
    EXPECT_EQ(got, c.svps);
  }
}

// The VFI-mode rewrite machine is made by its type name from its record and the state machine itself, both
// required; the machine then rewrites through this state machine.
TEST_F(HelperWorld, TheVfiModeRewriteIsMadeByNameFromItsRecordAndTheStateMachine) {
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus> const status =
      new KeldaCentral::VfiModeVfpPortStatus("vfiModeStatus");
  Qit::Ptr<Qit::GenericIf> const record = Qit::genericIfValue(status);
  Qit::Ptr<Qit::GenericIf> const sm = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>(helper.ptr()));
  auto make = [&](Items items) -> std::string {
    try {
      Qit::Ptr<Qit::GenericIf> const g =
          Qit::QitType::newInstance("KeldaL2::VfiModeFlushSm", Qit::GenericIf::List(std::move(items)));
      auto* const made = dynamic_cast<KeldaL2::VfiModeFlushSm*>(g->obj());
      if (made == nullptr) return "not a machine";
      if (made->vfiModeVfpPortStatus() != status) return "another record";
      if (made->macAddrSmHelper() != &helper->ifs()) return "another state machine";
      return "made";
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  struct Case {
    Items args;
    std::string result;
  } const cases[] = {
      {{record, sm}, "made"},
      {{record}, "type mismatch: macAddrSmHelper"},
      {{}, "type mismatch: vfiModeVfpPortStatus"},
      {{sm, sm}, "type mismatch: vfiModeVfpPortStatus"},
      {{record, record}, "type mismatch: macAddrSmHelper"},
      {{record, sm, record}, "unexpected argument for VfiModeFlushSm"},
  };
  for (Case const& c : cases) EXPECT_EQ(make(c.args), c.result) << c.args.size() << " arguments";

  // The rewrite and the topology helper name this state machine by name.
  using Op = Qit::GenericIf::AttributeOp;
  Qit::Ptr<KeldaL2::VfiModeFlushSm> const rewrite = KeldaL2::vfiModeFlushSmFactory(status, &helper->ifs());
  Qit::Ptr<KeldaL2::TopoHelper> const topo = new KeldaL2::TopoHelper(&helper->ifs());
  std::pair<Qit::Ptr<Qit::GenericIf>, char const*> const readers[] = {
      {Qit::genericIf(rewrite), "macAddrSmHelper"}, {Qit::genericIf(topo), "macHelper"}};
  for (auto const& [g, member] : readers) {
    Qit::Ptr<Qit::GenericIf> const got =
        g->attributeOp(Op(g->attributeId(member), Op::read), nullptr, nullptr);
    ASSERT_TRUE(got) << member;
    EXPECT_EQ(got->obj(), static_cast<Qit::PtrInterface*>(helper.ptr())) << member;
  }
}

class RouterMacTest : public HelperWorld {
 protected:
  RouterMacTest() {
    config->mapped = {10, 4094};
    routing->routerMacIs(mac(1));
    routing->virtualRouterMacIs(mac(2));
    helper->routingStatusIs(routing);
  }
  Qit::Ptr<VxlanL3ConfigDouble> config = new VxlanL3ConfigDouble();
  Qit::Ptr<KeldaL3::RoutingStatus> routing = new KeldaL3::RoutingStatus(Qit::Name("routingStatus"));
};

TEST_F(RouterMacTest, RouterMacCases) {
  // Without the VXLAN layer-3 configuration nothing is a router MAC, any VLAN.
  EXPECT_FALSE(helper->isVxlanStaticRouterMac(mac(1), 10, Nexo::IntfId("Recirc-Channel1")));
  EXPECT_FALSE(helper->isVxlanStaticRouterMac(mac(1), 5000, Nexo::IntfId("Recirc-Channel1")));
  helper->vxlanL3ConfigIs(config);
  struct Case {
    std::uint64_t mac;
    std::uint32_t vlan;
    char const* intf;
    bool expected;
  } const cases[] = {
      {1, 0, "Recirc-Channel1", false},     {1, 4094, "Recirc-Channel1", true},  {2, 10, "Fabric1", true},
      {1, 10, "Ethernet1", false},          {1, 20, "Recirc-Channel1", false},    // VLAN not mapped
      {3, 10, "Recirc-Channel1", false},    {1, 4095, "Recirc-Channel1", false},  // no exception
      {1, 70000, "Recirc-Channel1", false}, {1, 10, "Port-Channel1", false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.mac) + " " + std::to_string(c.vlan) + " " + c.intf);
    EXPECT_EQ(helper->isVxlanStaticRouterMac(mac(c.mac), c.vlan, Nexo::IntfId(c.intf)), c.expected);
  }
}

TEST_F(RouterMacTest, RoutingResourceMessagesFullOnceThenNormalOnlyForRouterMacs) {
  helper->vxlanL3ConfigIs(config);
  Qit::CapturingLogSink logs;
  auto& mgr = *helper->macQueueMgr();
  auto command = [&](std::uint64_t txn, std::uint64_t m, char const* intf) {
    auto cmd = KeldaL2::keldaMacAddrCmdFactory(
        Ozo::macCmdAddUnicast, Ozo::MacEntryKey(mac(m), Bridging::VlanId(10), 0), Nexo::IntfId(intf),
        Bridging::EntryType(2), -1, txn, 0, KeldaL2::PortType::recircPort, KeldaCentral::KeldaPortId(0, 1),
        KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
    cmd->reqBitmapIs(1);
    mgr.inProgMacOpIs(cmd);
    mgr.inProgAddrOpIs(cmd);
    cmd->statusIs(Ozo::macProgramInProgress);
    return cmd;
  };
  command(1, 1, "Recirc-Channel1");
  mgr.handleModCmdResponse(1, KeldaCentral::ModId(0), 0, Ozo::macProgramTableFull);
  mgr.handleModCmdResponse(1, KeldaCentral::ModId(0), 0, Ozo::macProgramTableFull);
  mgr.handleModCmdResponse(1, KeldaCentral::ModId(0), 0, Ozo::macProgramSuccess);
  command(2, 5, "Recirc-Channel1");  // an ordinary MAC on the same port
  mgr.handleModCmdResponse(2, KeldaCentral::ModId(0), 0, Ozo::macProgramTableFull);
  command(3, 2, "Fabric1");  // a router MAC that never failed
  mgr.handleModCmdResponse(3, KeldaCentral::ModId(0), 0, Ozo::macProgramSuccess);
  ASSERT_EQ(logs.records.size(), 2u);
  EXPECT_EQ(logs.records[0].name, "KELDA_VXLAN_ROUTING_RESOURCE_FULL");
  EXPECT_EQ(logs.records[0].text,
            "Unable to program router MAC address " + mac(1).stringValue() +
                " in VLAN 10 due to hardware resource exhaustion. Vxlan routing may not work as expected in "
                "this VLAN.");
  EXPECT_EQ(logs.records[1].name, "KELDA_VXLAN_ROUTING_RESOURCE_NORMAL");
  EXPECT_EQ(logs.records[1].text, "Router MAC address " + mac(1).stringValue() +
                                      " in VLAN 10 was successfully programmed in hardware.");
}

TEST_F(HelperWorld, DebugForwardersWriteNothingBeforeTheShadowAndCountersPrintAligned) {
  EXPECT_EQ(written([&](std::uint32_t fd) { helper->showMacTableCount(fd); }), "");
  EXPECT_EQ(written([&](std::uint32_t fd) { helper->showMacTableAll(fd); }), "");
  helper->macTblShadowIs(2, record);
  EXPECT_EQ(written([&](std::uint32_t fd) { helper->showMacTableCount(fd); }),
            "Number of shadow entries : 0\n");

  std::string const zeros = written([](std::uint32_t fd) { KeldaL2::printL2modCounters(fd, {}); });
  EXPECT_EQ(zeros,
            "L2mod total events                    0\n"
            "L2mod learn events                    0         L2mod relearn events                  0\n"
            "L2mod age events                      0         L2mod flush events                    0\n"
            "L2mod non-lag events                  0         L2mod sw-lag events                   0\n"
            "L2mod lag events                      0         L2mod multicast events                0\n"
            "L2mod discarded events                0         L2mod unexpected events               0\n");
  std::uint32_t const big = 4294967295u;
  std::string const full = written([&](std::uint32_t fd) {
    KeldaL2::printL2modCounters(
        fd, KeldaL2::L2ModCounters(big, big, big, big, big, big, big, big, big, big, big));
  });
  std::size_t start = 0;
  for (int line = 0; line < 6; ++line) {
    std::size_t const end = full.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end - start, line == 0 ? 39u : 29u + 10u + 9u + 29u + 10u);
    start = end + 1;
  }
  EXPECT_EQ(full.substr(0, 39), "L2mod total events           4294967295");
}

}  // namespace

namespace {

class AgingTest : public HelperWorld {
 protected:
  void runFor(double seconds) { Qit::activityManager()->runFor(seconds); }
  std::uint32_t reconfigs() const { return helper->numAgingTimeReconfig(); }
  std::uint32_t firings() const { return helper->numAgingTimerFiring(); }
};

TEST_F(AgingTest, TimeBeforeTheShadowTakesEffectWithItAndRepeatsAreFiltered) {
  helper->configureAgingTime(300);
  EXPECT_EQ(helper->agingTime(), 300);
  EXPECT_FALSE(helper->agingSm());
  auto shadow = helper->macTblShadowIs(2, record);
  shadow->lastAgingRuntimeIs(0);
  helper->macTblShadowDel();
  helper->macTblShadowIs(2, record);  // restarting, no persisted run: a pass at once
  ASSERT_TRUE(helper->agingSm());
  std::uint32_t const atStart = reconfigs();
  EXPECT_GE(atStart, 1u);
  helper->configureAgingTime(300);  // the same time: nothing
  EXPECT_EQ(reconfigs(), atStart);
  helper->configureAgingTime(-5);  // refused: would sweep without pause
  EXPECT_EQ(helper->agingTime(), 300);
  runFor(301);
  EXPECT_EQ(firings(), 1u);
  helper->configureAgingTime(0);  // off: the clock and its timer go, no pass
  EXPECT_FALSE(helper->agingSm());
  EXPECT_EQ(reconfigs(), atStart);
  runFor(1000);
  EXPECT_EQ(firings(), 1u);
}

TEST_F(AgingTest, ChangeWhileRunningSweepsAtOnceAndRestartsThePeriod) {
  helper->restartingIs(false);
  helper->macTblShadowIs(2, record);
  helper->configureAgingTime(300);
  std::uint32_t const first = reconfigs();
  runFor(100);
  helper->configureAgingTime(600);
  EXPECT_EQ(reconfigs(), first + 1);
  EXPECT_EQ(helper->macTblShadow()->lastAgingRuntime(), static_cast<std::uint32_t>(Qit::now()));
  runFor(599);
  EXPECT_EQ(firings(), 0u);
  runFor(2);
  EXPECT_EQ(firings(), 1u);
}

TEST_F(AgingTest, RestartResumesAPersistedScheduleThatLiesAhead) {
  struct Case {
    double lastRunAgo;  // seconds before now; < 0: none persisted
    bool sweepsAtOnce;
    double firstFiring;  // seconds from now
  } const cases[] = {{100, false, 200}, {400, true, 300}, {-1, true, 300}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.lastRunAgo);
    helper = newHelper();  // restarting
    auto shadow = helper->macTblShadowIs(c.lastRunAgo < 0 ? 7 : 2, record);
    shadow->lastAgingRuntimeIs(c.lastRunAgo < 0 ? 0 : static_cast<std::uint32_t>(Qit::now() - c.lastRunAgo));
    helper->configureAgingTime(300);
    EXPECT_EQ(reconfigs(), c.sweepsAtOnce ? 1u : 0u);
    runFor(c.firstFiring - 2);
    EXPECT_EQ(firings(), 0u);
    runFor(4);
    EXPECT_EQ(firings(), 1u);
    helper->configureAgingTime(0);
  }
}

}  // namespace

namespace {

TEST_F(HelperWorld, LearningCases) {
  Qit::Ptr<Kelda::KeldaPortLearnStatus> status =
      new Kelda::KeldaPortLearnStatus(Qit::Name("portLearnStatus"));
  helper->portLearnStatusIs(status);
  // Members as the common data files them: each member's port-channel and the port-channel's list.
  auto member = [&](char const* port, char const* lag) {
    fcsd->portToLagIs(Nexo::IntfId(port), Nexo::IntfId(lag));
    Ozo::OzoPortList list = fcsd->lagToPort(Nexo::IntfId(lag));
    list.intfIs(Nexo::IntfId(port), true);
    fcsd->lagToPortIs(Nexo::IntfId(lag), list);
  };
  member("Ethernet5", "Port-Channel1");
  auto set = [&](char const* intf, std::uint32_t v) {
    status->learnStatusIs(Nexo::IntfId(intf), KeldaCentral::LearnStatus(v));
  };
  set("Vxlan1", 1);
  set("Ethernet2", 2);  // the 802.1X host mode's
  set("Port-Channel9", 0);
  set("Port-Channel1", 1);
  struct Case {
    char const* intf;
    bool allowed;
  } const cases[] = {
      {"Vxlan1", true},          // a tunnel, whatever its status
      {"Ethernet1", true},       // no status
      {"Ethernet2", false},      // 2
      {"Port-Channel9", false},  // no members
      {"Port-Channel1", true},   // its member Ethernet5 has no status; its own 1 is not read
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.intf);
    EXPECT_EQ(helper->learningEnabled(Nexo::IntfId(c.intf)), c.allowed);
  }
  helper->enableLearning(Nexo::IntfId("Ethernet1"), false);
  EXPECT_FALSE(helper->learningEnabled(Nexo::IntfId("Ethernet1")));
  helper->enableLearning(Nexo::IntfId("Ethernet2"), true);  // overwrites the 802.1X value
  EXPECT_TRUE(helper->learningEnabled(Nexo::IntfId("Ethernet2")));
  helper->enableLearning(Nexo::IntfId("Ethernet5"), false);
  EXPECT_FALSE(helper->learningEnabled(Nexo::IntfId("Port-Channel1")));
  helper->enableLearning(Nexo::IntfId("Port-Channel1"),
                         true);  // its own entry, not read while it has members
  EXPECT_FALSE(helper->learningEnabled(Nexo::IntfId("Port-Channel1")));
  // Asked again, an interface is judged by the membership and the record of the moment.
  EXPECT_FALSE(helper->learningEnabled(Nexo::IntfId("Port-Channel9")));
  member("Ethernet1", "Port-Channel9");
  EXPECT_FALSE(helper->learningEnabled(Nexo::IntfId("Port-Channel9")));  // Ethernet1 is 1
  helper->enableLearning(Nexo::IntfId("Ethernet1"), true);
  EXPECT_TRUE(helper->learningEnabled(Nexo::IntfId("Port-Channel9")));
  EXPECT_FALSE(helper->learningEnabled(Nexo::IntfId("Ethernet5")));
  helper->portLearnStatusIs(new Kelda::KeldaPortLearnStatus(Qit::Name("other")));
  EXPECT_TRUE(helper->learningEnabled(Nexo::IntfId("Ethernet5")));  // the new record has no status
}

// A port-channel whose members differ in learn status is judged by its first member in interface order,
// whichever member came first; one filed only as a member's port-channel has no member list.
TEST_F(HelperWorld, LearningOnAPortChannelReadsItsFirstMemberInInterfaceOrder) {
  Qit::Ptr<Kelda::KeldaPortLearnStatus> status =
      new Kelda::KeldaPortLearnStatus(Qit::Name("portLearnStatus"));
  helper->portLearnStatusIs(status);
  status->learnStatusIs(Nexo::IntfId("Ethernet4"), KeldaCentral::LearnStatus(1));
  struct Case {
    std::vector<char const*> cameInOrder;
    bool allowed;
  } const cases[] = {
      {{"Ethernet4", "Ethernet6"}, false},  // Ethernet4 (off) is first in interface order
      {{"Ethernet6", "Ethernet4"}, false},  // the same, whatever the order they came in
      {{"Ethernet4", "Ethernet2"}, true},   // Ethernet2 (allowed) is before Ethernet4
      {{"Ethernet2", "Ethernet4"}, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.cameInOrder[0]) + " then " + c.cameInOrder[1]);
    Nexo::IntfId const lag("Port-Channel3");
    fcsd->lagToPortDel(lag);
    for (char const* port : c.cameInOrder) {
      Ozo::OzoPortList list = fcsd->lagToPort(lag);
      list.intfIs(Nexo::IntfId(port), true);
      fcsd->lagToPortIs(lag, list);
    }
    EXPECT_EQ(helper->learningEnabled(lag), c.allowed);
  }
  fcsd->lagToPortDel(Nexo::IntfId("Port-Channel3"));
  fcsd->portToLagIs(Nexo::IntfId("Ethernet3"), Nexo::IntfId("Port-Channel3"));
  EXPECT_FALSE(helper->learningEnabled(Nexo::IntfId("Port-Channel3")));
}

}  // namespace
