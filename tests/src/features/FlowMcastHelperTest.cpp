// The flow port-group machine: slices and flows to shared L2MC groups and class ids, their clean-ups,
// interface changes and verification.
#include <gtest/gtest.h>

#include "Qit/ActivityManager.h"
#include "Qit/GenericIf.h"
#include "features/KeldaL2FlowMcastHelper.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2McastCopyUpdater.h"
#include "mcast/KeldaL2MulticastHelperSm.h"
#include "src/mcastmgr/McastMgrWorld.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaL2::FlowdexL2McastHelperSm;
using KeldaL2::FlowL2McastConfig;
using KeldaL2::FlowPortGroupConfig;
using OpenFlowTable::FlowRequestorKey;

// Runs the flow machine against a multicast world whose group table is real enough to count
// references. Tests write slices and flows into the directory, then read the outcome in three
// places: the published status per flow, the reactor's shared group per port list, and the
// machine's class id records. The machine isn't built by the constructor, so a test chooses what
// exists before it starts and can build a second one over the same directory and status.
class FlowMcast : public mcastmgr::McastMgrWorld {
 protected:
  explicit FlowMcast(Qit::U32 groups = 4096) : McastMgrWorld(groups) {
    // Two tests search the machine's trace lines, which reach the sink only while these levels are
    // on. The destructor turns them off again.
    for (int l = 0; l <= 9; ++l) Qit::TraceHandle::levelIs("KeldaL2FlowMcastHelper", l, true);
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    scmd = KeldaL2::keldaL2CommonMulticastDataFactory("mcastCommon", wheel, new KeldaL2::L2mcStagingConfig);
    scmd->commonDataInit(fcsd, mapper, new Ozo::MulticastPlatformHelper,
                         KeldaL2::multicastCopyUpdaterFactory(), nullptr);
    for (char const* intf : {"Ethernet1", "Ethernet2", "Ethernet3"}) mapper->place(intf, 0, 1);
    // Only Ethernet1 gets a port id. The interface-change test relies on Ethernet2 having none, so
    // adding one here would alter what it checks.
    fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet1"), KeldaCentral::KeldaPortId(0, 1));
  }
  ~FlowMcast() override {
    // Drops the machine first, while the directory, status and common data it works on are all
    // still alive and tracing is still on.
    sm = nullptr;
    for (int l = 0; l <= 9; ++l) Qit::TraceHandle::levelIs("KeldaL2FlowMcastHelper", l, false);
  }
  // Calling this again after clearing sm acts as a restart: the new machine finds the directory,
  // status and multicast data that the earlier one left.
  void make() {
    sm = FlowdexL2McastHelperSm::FlowdexL2McastHelperSmIs(
        Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(fcsd), fcsd, dir, status, scmd);
  }
  // A slice record, in the directory unless `publish` is false.
  Qit::Ptr<FlowL2McastConfig> slice(char const* name, bool publish = true) {
    Qit::Ptr<FlowL2McastConfig> s = new FlowL2McastConfig(Qit::Name(name));
    if (publish) dir->entityIs(Qit::Name(name), Qit::Ptr<Qit::Entity>(s.ptr()));
    return s;
  }
  // The cookie is set before the flow joins the slice, so the slice sees it complete. That makes
  // the cookie argument differ from a later cookieIs: a flow added to a live slice with a non-zero
  // cookie waits, while one added with 0 is programmed once its cookie changes. Most tests
  // therefore pass 0 and set the cookie on the returned flow.
  static Qit::Ptr<FlowPortGroupConfig> flow(Qit::Ptr<FlowL2McastConfig> const& s, char const* name,
                                            std::initializer_list<char const*> intfs, double cookie,
                                            bool classId = true, bool flood = false) {
    Qit::Ptr<FlowPortGroupConfig> f = new FlowPortGroupConfig(name);
    Qit::Ptr<KeldaL2::FlowPortGroup> g = new KeldaL2::FlowPortGroup();
    for (char const* i : intfs) g->memberIntfIs(Nexo::IntfId(i), true);
    f->flowPortGroupIs(g);
    f->cookieIs(cookie);
    f->hgClassIdRequiredIs(classId);
    f->floodIs(flood);
    s->flowPortGroupConfigIs(name, f);
    return f;
  }
  // Null when the flow has no status, which the tests use as the sign that nothing is programmed
  // for it.
  Qit::Ptr<KeldaL2::FlowPortGroupStatus> st(char const* slice, char const* flow) const {
    return status->flowPortGroupStatus(FlowRequestorKey(slice, flow));
  }
  KeldaL2::MulticastHelperSm& reactor() const { return *scmd->mcastHelperSm(); }
  std::vector<std::string> flowTraces() const { return sink.messages("KeldaL2FlowMcastHelper"); }

  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaL2::KeldaL2CommonMulticastData> scmd;
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir(Qit::Name("slices"));
  Qit::Ptr<KeldaL2::FlowL2McastStatus> status = new KeldaL2::FlowL2McastStatus(Qit::Name("status"));
  Qit::Ptr<FlowdexL2McastHelperSm> sm;
};

TEST_F(FlowMcast, equalPortListsShareOneGroupAndOneClassIdUntilTheLastFlowGoes) {
  make();
  EXPECT_EQ(sm->hgClassIdBitmap()->numBitsInSetState(), 1u) << "the flood class id alone";
  EXPECT_EQ(sm->floodHgClassId(), 1u);
  // Kept out of the directory until its flows are filled in, so the machine meets all three at
  // once, cookies included, when the slice is published.
  auto s = slice("slice1", false);
  auto a = flow(s, "a", {"Ethernet1", "Ethernet2"}, 7.5);
  // The same ports as flow a in the opposite order, which must still lead to the same group and
  // class id.
  flow(s, "b", {"Ethernet2", "Ethernet1"}, 8.5);
  flow(s, "c", {"Ethernet3"}, 0);
  dir->entityIs(Qit::Name("slice1"), Qit::Ptr<Qit::Entity>(s.ptr()));
  EXPECT_FALSE(st("slice1", "c")) << "cookie 0: nothing programmed";
  EXPECT_EQ(status->flowReinstallHookSize(), 3u) << "every flow of a new slice is reported";
  ASSERT_TRUE(st("slice1", "a") && st("slice1", "b"));
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet1"), Nexo::IntfId("Ethernet2")};
  auto const group = reactor().flowL2McastIds(list);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->refCount(), 2);
  EXPECT_EQ(st("slice1", "a")->hwId(), st("slice1", "b")->hwId());
  EXPECT_EQ(st("slice1", "a")->hwId().l2McIndex(), group->mcastId());
  EXPECT_EQ(st("slice1", "b")->cookie(), 8.5);
  Qit::U16 const classId = st("slice1", "a")->hwId().hgClassId();
  // The flood class id already holds 1, so the first port list gets 2.
  EXPECT_EQ(classId, 2u);
  EXPECT_EQ(sm->flowClassIds(list)->refCount(), 2);
  sm->verify();

  // A cookie back to 0 keeps everything.
  a->cookieIs(0);
  EXPECT_TRUE(st("slice1", "a"));
  // The first deletion takes the references from 2 to 1, so the group and class id stay for flow
  // b. Only the second deletion brings them to zero and frees both.
  s->flowPortGroupConfigDel("a");
  EXPECT_FALSE(st("slice1", "a"));
  EXPECT_EQ(reactor().flowL2McastIds(list)->refCount(), 1);
  EXPECT_TRUE(sm->hgClassIdBitmap()->isBitSet(classId));
  s->flowPortGroupConfigDel("b");
  EXPECT_FALSE(reactor().flowL2McastIds(list));
  EXPECT_FALSE(sm->hgClassIdBitmap()->isBitSet(classId));
  EXPECT_FALSE(sm->flowClassIds(list));
  sm->verify();
}

TEST_F(FlowMcast, aFloodingFlowGetsTheFloodGroupAndClassIdAndTakesNothing) {
  make();
  auto s = slice("s");
  // Without the library's flood group there is no index to publish.
  flow(s, "early", {"Ethernet1"}, 0, true, true)->cookieIs(3);
  EXPECT_FALSE(st("s", "early"));
  // This group's index is what flooding flows publish, so it has to be registered before the next
  // flow's cookie is set.
  auto const flood = group(mcastmgr::ports({{0, 1}}));
  Ozo::MulticastOverflow::instance().floodBitmapIs(flood);
  flow(s, "flood", {"Ethernet1"}, 0, true, true)->cookieIs(3);
  auto const e = st("s", "flood");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->hwId().l2McIndex(), flood->groupIndex());
  EXPECT_EQ(e->hwId().hgClassId(), sm->floodHgClassId());
  // Ethernet1 is a member of the flow, yet the recorded port list is empty: flooding ignores the
  // members, and so takes no reference on a group or class id.
  EXPECT_TRUE(sm->localFlowPortGroups(FlowRequestorKey("s", "flood")) == Ozo::OzoPortList());
  EXPECT_EQ(reactor().flowL2McastIdsSize(), 0u);
  EXPECT_EQ(sm->flowClassIdsSize(), 0u);
  EXPECT_EQ(sm->buildPortList(s->flowPortGroupConfig("flood")->flowPortGroup(), true), Ozo::OzoPortList());
  flow(s, "plain", {}, 0, false, true)->cookieIs(1);
  EXPECT_EQ(st("s", "plain")->hwId().hgClassId(), 0u) << "no class id asked for";
  sm->verify();
  s->flowPortGroupConfigDel("flood");
  EXPECT_FALSE(st("s", "flood"));
  // The flood class id is shared and held by the machine itself, so deleting a flooding flow must
  // leave its bit set.
  EXPECT_EQ(sm->hgClassIdBitmap()->numBitsInSetState(), 1u);
}

TEST_F(FlowMcast, aSliceThatGoesGivesBackItsFlowsAndLeavesTheOthers) {
  make();
  auto one = slice("one");
  auto two = slice("two");
  // Flows in different slices share a group when their ports match, so removing slice one must
  // drop the count from 2 to 1 and not free the group that y still uses.
  flow(one, "x", {"Ethernet1"}, 0)->cookieIs(1);
  flow(two, "y", {"Ethernet1"}, 0)->cookieIs(2);
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet1")};
  EXPECT_EQ(reactor().flowL2McastIds(list)->refCount(), 2);
  dir->entityDel(Qit::Name("one"));
  EXPECT_FALSE(st("one", "x"));
  EXPECT_TRUE(st("two", "y"));
  EXPECT_EQ(reactor().flowL2McastIds(list)->refCount(), 1);
  dir->entityDel(Qit::Name("two"));
  EXPECT_EQ(status->flowPortGroupStatusSize(), 0u);
  bool allGone = false;
  for (auto const& t : flowTraces()) allGone |= t.find("All slices gone") != std::string::npos;
  EXPECT_TRUE(allGone);
}

TEST_F(FlowMcast, withCleanupDisabledNothingIsGivenBackAndTheNextRunDropsTheLeftovers) {
  make();
  auto s = slice("s");
  flow(s, "x", {"Ethernet1"}, 0)->cookieIs(1);
  // The flag is set by its attribute name through the generic interface and then read back from
  // the machine itself.
  auto g = Qit::genericIf(Qit::Ptr<FlowdexL2McastHelperSm>(sm.ptr()));
  g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("disableCleanupOnRestart"), 128), nullptr,
                 Qit::genericIfValue(true));
  EXPECT_TRUE(sm->disableCleanupOnRestart());
  sm = nullptr;
  EXPECT_TRUE(st("s", "x")) << "the status survives the teardown";
  // The group belongs to the common multicast data, which outlives the machine, so it can still be
  // looked up here.
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet1")};
  EXPECT_TRUE(reactor().flowL2McastIds(list));
  // The next run: the flow is gone; its status goes with a trace.
  s->flowPortGroupConfigDel("x");
  make();
  EXPECT_FALSE(st("s", "x"));
}

TEST_F(FlowMcast, theClassIdSpaceRunsOutAtTheFiveHundredTenthPortList) {
  make();
  std::vector<Ozo::OzoPortList> lists;
  // Each list names one interface of its own, Ethernet10 to Ethernet519, so no two lists can share
  // a class id.
  for (int i = 0; i < 510; ++i) lists.push_back({Nexo::IntfId("Ethernet" + std::to_string(i + 10))});
  // 509 lists plus the flood class id fill all 510 ids, which leaves none for the last list.
  for (int i = 0; i < 509; ++i) ASSERT_NE(sm->allocateOrUpdateClassId(lists[i]), 0u) << i;
  sink.records.clear();
  EXPECT_EQ(sm->allocateOrUpdateClassId(lists[509]), 0u);
  auto const traces = flowTraces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "      All classId's are in use"), traces.end());
  EXPECT_EQ(sm->hgClassIdBitmap()->numBitsInSetState(), 510u);
  // A list that already has a class id still gets it when the space is full, since no new id is
  // needed.
  EXPECT_EQ(sm->allocateOrUpdateClassId(lists[0]), sm->flowClassIds(lists[0])->hgClassId());
  // The exhausted port list's record goes with its last reference and frees nothing.
  sm->releaseOrUpdateClassId(lists[509]);
  EXPECT_FALSE(sm->flowClassIds(lists[509]));
  EXPECT_EQ(sm->hgClassIdBitmap()->numBitsInSetState(), 510u);
  // A freed id is handed out again at once.
  Qit::U16 const freed = sm->flowClassIds(lists[5])->hgClassId();
  sm->releaseOrUpdateClassId(lists[5]);
  // Allocates a bare id without a port list, so lists[5] still has no record and releasing it
  // again must assert.
  EXPECT_EQ(sm->allocateClassId(), freed);
  EXPECT_QIT_ASSERT(sm->releaseOrUpdateClassId(lists[5]), "iter.isMemberOf( portList )");
}

class FullGroups : public FlowMcast {
 protected:
  // Shrinks the group table to 8, small enough for a handful of distinct port lists to exhaust it.
  FullGroups() : FlowMcast(8) {}
};

TEST_F(FullGroups, aPortListWithoutAGroupGetsNoStatusAndNoClassId) {
  make();
  auto s = slice("s");
  std::vector<std::string> names;
  int published = 0;
  for (int i = 0; i < 8; ++i) {
    names.push_back("f" + std::to_string(i));
    // Each flow uses a different interface and so needs a group of its own. The temporary string
    // behind the interface name lives until the end of this whole statement, which covers the call
    // that reads it.
    flow(s, names.back().c_str(), {("Ethernet" + std::to_string(i + 10)).c_str()}, 0)->cookieIs(1);
    published += static_cast<bool>(st("s", names.back().c_str()));
  }
  // Asks only that some flow failed; how many groups are left for flows isn't fixed here. The next
  // check then ties class ids to the flows that did get a status.
  EXPECT_LT(published, 8) << "the L2MC table ran out";
  EXPECT_EQ(static_cast<int>(sm->flowClassIdsSize()), published) << "no class id without a group";
  sm->verify();
  // The slice also holds flows that never got a status, and removing it has to cope with those as
  // well.
  dir->entityDel(Qit::Name("s"));
  EXPECT_EQ(status->flowPortGroupStatusSize(), 0u);
}

TEST_F(FlowMcast, anInterfaceChangeRewritesTheGroupsOfItsFlowsAndTakesInWaitingOnes) {
  make();
  auto s = slice("s");
  flow(s, "a", {"Ethernet1", "Ethernet2"}, 0)->cookieIs(1);
  auto late = flow(s, "late", {"Ethernet1", "Ethernet2"}, 4);  // added live with a cookie: waits
  flow(s, "quiet", {"Ethernet1", "Ethernet2"}, 0);             // cookie 0: never taken in
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet1"), Nexo::IntfId("Ethernet2")};
  EXPECT_FALSE(st("s", "late"));
  // All three flows name the same ports, but only a has been taken in, so it holds the single
  // reference.
  EXPECT_EQ(reactor().flowL2McastIds(list)->refCount(), 1);

  fcsd->intfIs(Nexo::IntfId("Ethernet1"), true);
  EXPECT_EQ(reactor().flowL2McastIds(list)->refCount(), 2) << "the waiting flow took a reference";
  ASSERT_TRUE(st("s", "late"));
  EXPECT_EQ(st("s", "late")->hwId(), st("s", "a")->hwId());
  EXPECT_EQ(st("s", "late")->cookie(), 4);
  EXPECT_FALSE(st("s", "quiet"));
  sm->verify();
  // Again: local flows are rewritten, no new reference.
  fcsd->intfIs(Nexo::IntfId("Ethernet1"), false);
  EXPECT_EQ(reactor().flowL2McastIds(list)->refCount(), 2);
  // An interface without a port id changes nothing.
  fcsd->intfIs(Nexo::IntfId("Ethernet2"), true);
  EXPECT_EQ(reactor().flowL2McastIds(list)->refCount(), 2);
  (void)late;
}

// The machine's operations by name, each argument its own value under its own name: a missing or mistyped
// one names the argument, one too many the operation; the slice intake also takes no argument (every slice).
TEST_F(FlowMcast, operationsByNameTakeTheirNamedArguments) {
  make();
  auto s = slice("s");
  // This flow holds one reference on the list's class id. The successful allocate and release
  // cases below raise it to 2 and bring it back to 1, so the final count also shows that the
  // rejected calls changed nothing.
  auto a = flow(s, "a", {"Ethernet1", "Ethernet2"}, 0);
  a->cookieIs(1);
  Ozo::OzoPortList const list{Nexo::IntfId("Ethernet1"), Nexo::IntfId("Ethernet2")};
  Qit::Ptr<KeldaL2::FlowPortGroup const> const group = a->flowPortGroup();
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(Qit::Ptr<FlowdexL2McastHelperSm>(sm.ptr()));
  Qit::Ptr<Qit::GenericIf> result;
  // The expected text is "value" for a call that returns something, "done" for one that returns
  // nothing, or else the message of the exception it throws.
  struct Case {
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {"allocateOrUpdateClassId", {v(list)}, "value"},
      {"allocateOrUpdateClassId", {}, "type mismatch: portList"},
      {"allocateOrUpdateClassId", {v(Qit::U32(1))}, "type mismatch: portList"},
      {"releaseOrUpdateClassId", {v(list)}, "done"},
      {"releaseOrUpdateClassId", {}, "type mismatch: portList"},
      {"releaseOrUpdateClassId", {v(list), v(list)}, "unexpected argument for releaseOrUpdateClassId"},
      {"releaseClassId", {}, "type mismatch: hgClassId"},
      {"releaseClassId", {v(Qit::U32(5))}, "type mismatch: hgClassId"},
      {"handleIntf", {v(Nexo::IntfId("Ethernet1"))}, "done"},
      {"handleIntf", {}, "type mismatch: intfId"},
      {"handleIntf", {v(Qit::U32(1))}, "type mismatch: intfId"},
      {"handleIntf", {v(Nexo::IntfId("Ethernet1")), v(true)}, "unexpected argument for handleIntf"},
      {"handleInput", {}, "done"},
      {"handleInput", {v(Qit::Name("s"))}, "done"},
      {"handleInput", {v(Qit::U32(1))}, "type mismatch: name"},
      {"buildPortList", {v(group), v(false)}, "value"},
      {"buildPortList", {v(group)}, "type mismatch: flood"},
      {"buildPortList", {v(list), v(false)}, "type mismatch: flowPortGroup"},
  };
  for (Case const& c : cases) {
    std::string got;
    try {
      // A throwing call leaves result as it was. The cases after the successful buildPortList all
      // throw, so its port list is still there to check after the loop.
      result = g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId(c.op), 0), nullptr,
                              new Qit::GenericIf::List(c.args));
      got = result ? "value" : "done";
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " of " << c.args.size();
  }
  // The last good call built the flow's port list; the flow's own class id reference is still there.
  EXPECT_EQ(result->valueAs<Ozo::OzoPortList>(), list);
  EXPECT_EQ(sm->flowClassIds(list)->refCount(), 1);
  sm->verify();
}

TEST_F(FlowMcast, verificationFindsAStatusThatDisagreesWithItsFlow) {
  make();
  auto s = slice("s");
  auto a = flow(s, "a", {"Ethernet1"}, 0);
  a->cookieIs(1);
  sm->verify();
  // Changes the status behind the machine's back: the flow's cookie is 1 and the status now says
  // 99, which verification must notice.
  st("s", "a")->cookieIs(99);
  EXPECT_QIT_ASSERT(sm->verify(),
                    "l2mcConfig->flowPortGroupConfig( i.key().flowName() )->cookie() == "
                    "flowL2McastStatus()->flowPortGroupStatus( i.key() )->cookie()");
  // The cookie is put back first, so that the next assertion comes from the class id and not from
  // the cookie again.
  st("s", "a")->cookieIs(1);
  // Edits a copy of the hardware id and writes it back. Class id 0 then disagrees with the id
  // recorded for the flow's port list.
  auto hw = st("s", "a")->hwId();
  hw.hgClassIdIs(0);
  st("s", "a")->hwIdIs(hw);
  EXPECT_QIT_ASSERT(sm->verify(), "flowClassIds( pl )->hgClassId() == flowPortGroupHwId.hgClassId()");
}

}  // namespace
