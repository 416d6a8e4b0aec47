// The sub-interface machine: delayed mappings replayed on module insertion, virtual port assignment and
// LAG id changes (programmed port-channel mappings rewritten), and the feature data replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "features/KeldaL2SubIntfSm.h"
#include "src/subintf/helpers/SubIntfWorld.h"
#include "support/ExpectAssert.h"

namespace {

using namespace SubIntfTest;

// Records the first argument of every add the machine makes.
class RecordingSm : public KeldaL2::KeldaL2SubIntfSm {
 public:
  // Hands the arguments on unchanged, so the base constructor's long parameter list is not
  // repeated here.
  template <class... Args>
  explicit RecordingSm(Args const&... args) : KeldaL2SubIntfSm(args...) {}
  OzoTypes::TableAddStatus doAddVlanTagToVsiMap(Nexo::IntfId intf, Nexo::IntfId subIntf,
                                                Bridging::VlanId vlan, Bridging::VlanId tag) override {
    // Recorded before the base class runs, so an add that is refused counts as well. The tests
    // rely on this to tell an attempt that failed from no attempt at all.
    firsts.push_back(intf.stringValue());
    return KeldaL2SubIntfSm::doAddVlanTagToVsiMap(intf, subIntf, vlan, tag);
  }
  std::vector<std::string> firsts;
};

// Adds the machine and its directories to the helper's world. The member initializers below run
// before the constructor body, so the directories exist by the time the machine is built on them.
struct SmWorld : World {
  explicit SmWorld(bool vfi, bool featureData = true) : World(vfi) {
    sm = new RecordingSm(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd.ptr()), status, config,
                         Qit::Ptr<Pseudowire::Status const>(), Qit::Ptr<OzoPw::PwHwStatus>(), hw, mapStatus,
                         table, Qit::Ptr<OzoHelper::OzoHelperSubIntf>(helper.ptr()),
                         Qit::Ptr<Qit::Clock const>(),
                         featureData ? Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(fcsd)
                                     : Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>());
    sm->hasNotificationActiveIs(true);
    sm->initializedIs(true);
  }
  // A mapping needs both records: the configuration gives parent and tag, the status gives the
  // internal VLAN. Removing either one takes the mapping down again.
  void subIntf(char const* name, Nexo::IntfId const& parent, Qit::U16 tag, Qit::U16 vlan) {
    config->subIntfConfigIs(Interface::SubIntfConfig(Nexo::IntfId(name), parent, tag));
    status->subIntfStatusIs(Interface::SubIntfStatus(Nexo::IntfId(name), vlan));
  }
  bool programmed(char const* name) const { return hw->subIntfStatus(Nexo::IntfId(name)).programmed(); }
  static KeldaCentral::ModuleInfo module(unsigned modId, std::vector<Nexo::IntfId> const& ports) {
    KeldaCentral::ModuleInfo info;
    info.modIdIs(KeldaCentral::ModId(modId));
    // Every port gets the same port id, which does not match the host's layout: Ethernet9 is port
    // 9 there and port 1 here. The replay below still works, so it goes by the interface names.
    for (Nexo::IntfId const& p : ports) info.keldaIntfToPortId[p] = KeldaCentral::KeldaPortId(modId, 1);
    return info;
  }

  Qit::Ptr<Interface::SubIntfConfigDir> config = new Interface::SubIntfConfigDir(Qit::Name("subIntfConfig"));
  Qit::Ptr<Interface::SubIntfStatusDir> status = new Interface::SubIntfStatusDir(Qit::Name("subIntfStatus"));
  Qit::Ptr<Interface::Hardware::SubIntfStatusDir> hw =
      new Interface::Hardware::SubIntfStatusDir(Qit::Name("subIntfHwStatus"));
  Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> mapStatus =
      new Ozo::SubIntfIntVlanToTagMapStatusDir(Qit::Name("hwIntVlanMapStatus"));
  Qit::Ptr<OzoL3Intf::Table> table = new OzoL3Intf::Table(Qit::Name("ozoL3IntfTable"), true);
  // Declared last and therefore released first, ahead of the directories it watches.
  Qit::Ptr<RecordingSm> sm;
};

bool has(std::vector<std::string> const& lines, std::string const& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(KeldaL2SubIntfSm, aModuleInsertedReplaysTheMappingsOfItsPorts) {
  SmWorld w(false);
  w.subIntf("Ethernet9.100", eth9, 100, 1006);
  EXPECT_FALSE(w.programmed("Ethernet9.100")) << "module 2 is absent";
  EXPECT_EQ(w.in(eth9, 100), 0);

  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, true);
  w.sm->handleModule(SmWorld::module(3, {}));
  w.sm->handleModule(SmWorld::module(1, {eth3}));  // no mapping on its ports
  // The one entry is the add refused while module 2 was absent; neither module call above has
  // tried another.
  EXPECT_TRUE(w.sm->firsts.size() == 1u);
  // The host has to know the module before the machine is told about it, because the add asks
  // again whether the parent is ready and would be refused once more.
  w.host.insertModule(2, 2);
  w.sm->handleModule(SmWorld::module(2, {eth9}));
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, false);
  EXPECT_TRUE(w.programmed("Ethernet9.100"));
  EXPECT_EQ(w.in(eth9, 100), 1006);
  EXPECT_EQ(w.out(eth9, 1006), 100);
  EXPECT_EQ(w.refs(eth9), 1);
  auto const lines = sink.messages("KeldaL2SubIntfSm");
  EXPECT_TRUE(has(lines, "Fabric module. Ignore it"));
  EXPECT_TRUE(has(lines, "handleKeldaIntfToPortId Add delayed mapping for Ethernet9.100 with: 1006, 100"));
  // Counted by substring, so a replay for another sub-interface or a second one for this one would
  // fail the check.
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](std::string const& l) { return l.find("Add delayed mapping") != std::string::npos; }),
      1);

  // Programmed: a second insertion adds nothing; removed: the translations and the bookkeeping go.
  w.sm->handleModule(SmWorld::module(2, {eth9}));
  // Two in total: the refused add and the replay that succeeded.
  EXPECT_EQ(w.sm->firsts.size(), 2u);
  // The status record stays; losing the configuration alone is enough to remove the mapping.
  w.config->subIntfConfigDel(Nexo::IntfId("Ethernet9.100"));
  EXPECT_EQ(w.in(eth9, 100), 0);
  EXPECT_EQ(w.out(eth9, 1006), 0);
  EXPECT_EQ(w.refs(eth9), -1);
  EXPECT_EQ(w.vt->portListSize(), 0u);
}

TEST(KeldaL2SubIntfSm, aPortChannelWaitsForItsVirtualPortAndAMemberPortIsPassedAsItIs) {
  SmWorld w(true);
  // The world gives Port-Channel1 a virtual port at the start. It must go before the sub-interface
  // is written, or the mapping would be programmed at once.
  w.fcsd->keldaIntfToVirtualPortNativeDel(po1);
  w.subIntf("Port-Channel1.100", po1, 100, 1006);
  EXPECT_FALSE(w.programmed("Port-Channel1.100"));
  EXPECT_EQ(w.in(po1, 100), 0);

  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, true);
  // With VFI forwarding a port needs a virtual port of its own before its mappings are replayed.
  // Ethernet3 has none, so this call stops at the trace and attempts no add.
  w.sm->handleModule(SmWorld::module(1, {eth3}));
  EXPECT_TRUE(has(sink.messages("KeldaL2SubIntfSm"),
                  "handleKeldaIntfToPortId VP is not yet assigned to intf: Ethernet3"));
  w.fcsd->keldaIntfToVirtualPortNativeIs(eth3, KeldaCentral::VirtualPort(50));  // no mapping under the member
  // Now Ethernet3 passes that check and the mapping of its port-channel is tried with the member
  // as parent. It stays unprogrammed because Port-Channel1 itself is still waiting.
  w.sm->handleModule(SmWorld::module(1, {eth3}));
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, false);
  EXPECT_FALSE(w.programmed("Port-Channel1.100")) << "the port-channel still has no virtual port";
  std::vector<std::string> const first = {"Port-Channel1", "Ethernet3"};
  EXPECT_EQ(w.sm->firsts, first) << "the member port is passed, not its port-channel";

  // An entry of 0xffff does not count as a virtual port here.
  w.fcsd->keldaIntfToVirtualPortNativeIs(po1, KeldaCentral::VirtualPort(0xffff));
  // Still two attempts: the entry was written, but the handler stopped before any add.
  EXPECT_EQ(w.sm->firsts.size(), 2u);
  w.fcsd->keldaIntfToVirtualPortNativeIs(po1, KeldaCentral::VirtualPort(40));
  EXPECT_TRUE(w.programmed("Port-Channel1.100"));
  EXPECT_EQ(w.in(po1, 100), 1006);
  EXPECT_EQ(w.out(po1, 1006), 100);
  // Ethernet3 is a member of Port-Channel1, so programming the port-channel also creates the entry
  // for this port, while the port-channel gets none.
  EXPECT_EQ(w.refs(eth3), 1) << "the members keep the bookkeeping";
  EXPECT_EQ(w.refs(po1), -1);
}

TEST(KeldaL2SubIntfSm, aLagIdChangeReplaysDelayedMappingsAndRewritesProgrammedOnes) {
  SmWorld w(false);
  w.subIntf("Port-Channel1.100", po1, 100, 1006);
  EXPECT_TRUE(w.programmed("Port-Channel1.100"));
  // The double counts every notification for the key, removals included, so one delete and write
  // pair adds 2.
  int const writes = w.m.writesOf["Port-Channel1 100"];

  // Without a LAG id the port-channel is not ready: only the trace, the programmed mapping stays.
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, true);
  w.fcsd->keldaIntfToLagDel(po1);
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 5, false);
  EXPECT_TRUE(has(sink.messages("KeldaL2SubIntfSm"),
                  "handleKeldaIntfToLag No keldaIntfToLag or invalid lagid Port-Channel1"));
  EXPECT_EQ(w.m.writesOf["Port-Channel1 100"], writes);
  EXPECT_EQ(w.in(po1, 100), 1006);
  // Written while the LAG id is missing, so it is delayed without touching the ingress records. It
  // gives the next LAG change one mapping to add and one to rewrite.
  w.subIntf("Port-Channel1.200", po1, 200, 1007);
  EXPECT_FALSE(w.programmed("Port-Channel1.200"));
  EXPECT_EQ(w.in(po1, 200), 0);

  w.fcsd->keldaIntfToLagIs(po1, KeldaCentral::KeldaLag(8));
  EXPECT_TRUE(w.programmed("Port-Channel1.200"));
  EXPECT_EQ(w.in(po1, 200), 1007);
  EXPECT_EQ(w.m.writesOf["Port-Channel1 100"], writes + 2) << "deleted and written again";
  EXPECT_EQ(w.in(po1, 100), 1006);
  w.sm->handleKeldaIntfToLag(po1);  // the same LAG id: rewritten again
  EXPECT_EQ(w.m.writesOf["Port-Channel1 100"], writes + 4);
  // One write when the LAG id arrived, then a delete and a write from the repeated call: 1 + 2 =
  // 3. The refused first attempt contributes nothing.
  EXPECT_EQ(w.m.writesOf["Port-Channel1 200"], 3);

  // A programmed mapping whose ingress translation went behind the machine's back breaks the invariant.
  w.m.config->portVlanXlateConfigDel(KeldaCentral::PortVlanKey(po1, 100));
  // The handler expects a programmed mapping to still have its ingress record before it rewrites
  // it, and asserts instead of quietly writing a new one.
  EXPECT_QIT_ASSERT(w.sm->handleKeldaIntfToLag(po1),
                    "pvxcfgdir->portVlanXlateConfigIteratorConst().isMemberOf( pvKey )");
}

TEST(KeldaL2SubIntfSm, replacingTheFeatureDataReplaysEveryLagThenEveryVirtualPort) {
  SmWorld w(false);
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> other =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("other"));
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 8, true);
  w.sm->fcsdIs(w.fcsd);
  EXPECT_TRUE(sink.messages("KeldaL2SubIntfSm").empty()) << "the same object: nothing";
  // The new object is empty, so the trace shows just the two handlers that cover all keys, LAGs
  // before virtual ports, with no work for single interfaces.
  w.sm->fcsdIs(other);
  Qit::TraceHandle::levelIs("KeldaL2SubIntfSm", 8, false);
  std::vector<std::string> const expected = {"void KeldaL2::KeldaL2SubIntfSm::handleKeldaIntfToLag()",
                                             "void KeldaL2::KeldaL2SubIntfSm::handleKeldaInfToVp()"};
  EXPECT_EQ(sink.messages("KeldaL2SubIntfSm"), expected);
  EXPECT_EQ(w.sm->fcsd(), other);
  w.fcsd->keldaIntfToLagIs(po1, KeldaCentral::KeldaLag(8));  // the old object is no longer watched
  EXPECT_EQ(sink.messages("KeldaL2SubIntfSm").size(), 2u);
  // Null is accepted and leaves the machine without a reactor on any feature data.
  w.sm->fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>());
  EXPECT_FALSE(w.sm->fcsdReactor());

  // Built without feature data from the start. The machine still reports itself initialized, and
  // the handlers called by name below have to return normally in that state.
  SmWorld bare(false, false);
  EXPECT_FALSE(bare.sm->fcsd());
  EXPECT_TRUE(bare.sm->keldaInitialized());
  auto g = Qit::genericIf(Qit::Ptr<KeldaL2::KeldaL2SubIntfSm>(bare.sm.ptr()));
  for (char const* name :
       {"fcsd", "keldaInitialized", "handleKeldaInitialized", "handleModule", "handleKeldaIntfToPortId",
        "handleKeldaInfToVp", "handleKeldaIntfToLag", "hwIntVlanToTagConfig", "doAddVlanTagToVsiMap"})
    EXPECT_GE(g->attributeId(name), 0) << name;
  // The per-key handlers by name, each argument under its own name.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  KeldaCentral::ModuleInfo const module;  // a fabric module: nothing to do
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {"handleModule", {v(module)}, "done"},
      {"handleModule", {}, "type mismatch: modInfo"},
      {"handleModule", {v(po1)}, "type mismatch: modInfo"},
      {"handleKeldaIntfToPortId", {v(po1)}, "done"},
      {"handleKeldaIntfToPortId", {}, "type mismatch: intfId"},
      {"handleKeldaInfToVp", {v(Qit::U32(1))}, "type mismatch: intfId"},
      {"handleKeldaIntfToLag", {v(po1)}, "done"},
      {"handleKeldaIntfToLag", {v(po1), v(po1)}, "unexpected argument for handleKeldaIntfToLag"},
  };
  for (Case const& c : cases) {
    // Stays "done" unless the call throws, in which case the exception text replaces it; one
    // string thus covers both outcomes.
    std::string got = "done";
    try {
      g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId(c.op), 0), nullptr,
                     new Qit::GenericIf::List(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " of " << c.args.size();
  }
}

}  // namespace
