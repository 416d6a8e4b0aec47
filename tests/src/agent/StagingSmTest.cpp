// The warm-restart staging machine: the reference election and the pending lists as tables of report
// sequences, completion and the reconcile stages, and the replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "AgentWorld.h"
#include "support/ExpectAssert.h"

using KeldaCentral::ModId;
using KeldaL2::StagedModId;

namespace {

// A top agent with its stage helper, staging records, machine and sub-agent stand-ins, not activated.
struct StagingWorld : KeldaTest::AgentWorld {
  StagingWorld() {
    agent = createAgent();
    agent->unicastAgentIs(Qit::Ptr<KeldaL2::UnicastAgentBase>(dynamic_cast<KeldaL2::UnicastAgentBase*>(
        host.agentDir()->entityIs("unicast", "KeldaL2::UnicastAgent").ptr())));
    agent->multicastAgentIs(Qit::Ptr<KeldaL2::MulticastAgentBase>(dynamic_cast<KeldaL2::MulticastAgentBase*>(
        host.agentDir()->entityIs("multicast", "KeldaL2::MulticastAgent").ptr())));
    unicast(*agent)->l2Agent = agent.ptr();
    multicast(*agent)->l2Agent = agent.ptr();
    agent->bootStagesHelperIs(Qit::String8("boot"),
                              Qit::Ptr<Stage::Status const>(new Stage::Status("status")),
                              Qit::Ptr<Stage::ProgressDir const>(new Stage::ProgressDir("progress")),
                              bootConfig, static_cast<AgentBase::CAgent*>(agent.ptr()));
    agent->l2xStagingConfigIs();
    agent->l2mcStagingConfigIs();
    agent->l2StagingStatusIs();
    multicast(*agent)->l2mcStagingConfig = agent->l2mcStagingConfig();
    agent->mcastMacAddrStatusIs(published);
  }
  void startMachine() {
    agent->l2StagingSmIs(agent.ptr(), Qit::Ptr<KeldaL2::L2xStagingConfig const>(agent->l2xStagingConfig()),
                         Qit::Ptr<KeldaL2::L2mcStagingConfig const>(agent->l2mcStagingConfig()),
                         agent->l2StagingStatus());
  }
  KeldaL2::L2xStagingConfig& l2x() { return *agent->l2xStagingConfig(); }
  KeldaL2::L2mcStagingConfig& l2mc() { return *agent->l2mcStagingConfig(); }
  KeldaL2::L2StagingStatus& status() { return *agent->l2StagingStatus(); }

  // One step of a sequence: "x3u" chip 3 reports L2X `unknown` (u, i, n = uninitialized, - = report
  // removed), "m3i" the same for L2MC; flags: P and D (L2X pre-init, dependency stage), C (L2X complete
  // outright), p, v, d, c (L2MC pre-init, private VLAN, dependency stage, complete outright), R (all group
  // ids recovered from L2X).
  void step(std::string const& s) {
    if (s[0] == 'x' || s[0] == 'm') {
      ModId mod(static_cast<std::uint32_t>(std::stoul(s.substr(1, s.size() - 2))));
      char st = s.back();
      auto stage = st == 'u'   ? StagedModId::unknown
                   : st == 'i' ? StagedModId::initialized
                               : StagedModId::uninitialized;
      if (s[0] == 'x')
        st == '-' ? (void)l2x().stagedModIdDel(mod) : l2x().stagedModIdIs(StagedModId(mod, stage));
      else
        st == '-' ? (void)l2mc().stagedModIdDel(mod) : l2mc().stagedModIdIs(StagedModId(mod, stage));
      return;
    }
    switch (s[0]) {
      case 'P':
        l2x().allPreInitModulesRcvdIs(true);
        break;
      case 'D':
        l2x().allDepStagesCompleteIs(true);
        break;
      case 'C':
        l2x().stagingCompleteIs(true);
        break;
      case 'R':
        l2x().l2mcIdAllRecoveredFromL2xIs(true);
        break;
      case 'p':
        l2mc().allPreInitModulesRcvdIs(true);
        break;
      case 'v':
        l2mc().privateVlanLibSmInitDoneIs(true);
        break;
      case 'd':
        l2mc().allDepStagesCompleteIs(true);
        break;
      case 'c':
        l2mc().stagingCompleteIs(true);
        break;
      default:
        FAIL() << "bad step " << s;
    }
  }
  template <class Coll>
  static std::string keys(Coll const& it0) {
    std::vector<unsigned> v;
    for (auto it = it0; it; ++it) v.push_back(it.key().value());
    std::sort(v.begin(), v.end());
    std::ostringstream os;
    for (unsigned k : v) os << (os.tellp() ? " " : "") << k;
    return os.str();
  }

  Qit::Ptr<Stage::AgentConfig> bootConfig = new Stage::AgentConfig("KeldaL2");
  Qit::Ptr<KeldaL2::McastMacAddrStatus> published = new KeldaL2::McastMacAddrStatus("mcastMacAddrStatus");
  Qit::Ptr<KeldaL2::KeldaL2Agent> agent;
};

std::vector<std::string> split(std::string const& s) {
  std::istringstream is(s);
  std::vector<std::string> v;
  for (std::string w; is >> w;) v.push_back(w);
  return v;
}

}  // namespace

TEST(StagingSm, electsTheFirstCandidateToReachInitializedAndCompletesWhenAllHaveReported) {
  struct Case {
    char const* name;
    char const* steps;
    int completesAt;  // index of the step after which L2X staging is complete, -1 never
    unsigned reference;
    char const* candidates;
  } const cases[] = {
      {"cold start: the flags alone", "P D", 1, 64, ""},
      {"two candidates, the first initialized is elected, the last completes", "x3u x5u P D x5i x3i", 5, 5,
       ""},
      {"a chip initialized without being a candidate changes nothing", "x3u P D x7i", -1, 64, "3"},
      {"a chip unknown after both flags is too late to be a candidate", "x3u P D x7u x3i", 4, 3, ""},
      {"the reference goes before completion: the next candidate is elected", "x3u x5u x3i x3- x5i", -1, 5,
       ""},
      {"an uninitialized candidate leaves the set and may complete staging", "x3u P D x3n", 3, 64, ""},
      {"complete outright, candidates left", "x3u x5u C", 2, 64, "3 5"},
      {"reports after completion change nothing, the reference stays", "x3u P x3i D x3- x9u", 3, 3, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    StagingWorld w;
    w.unicast(*w.agent)->reconcile = false;
    w.startMachine();
    int completedAt = -1;
    auto steps = split(c.steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      w.step(steps[i]);
      if (completedAt < 0 && w.status().l2xStagingComplete()) completedAt = static_cast<int>(i);
    }
    EXPECT_EQ(completedAt, c.completesAt);
    EXPECT_EQ(w.status().l2xReferenceModId().value(), c.reference);
    EXPECT_EQ(w.keys(w.status().l2xCandidateModIdIteratorConst()), c.candidates);
    EXPECT_EQ(w.unicast(*w.agent)->l2xStagingCompleteCalls > 0, c.completesAt >= 0);
    EXPECT_EQ(w.status().l2mcStagingComplete(), false);
  }
}

TEST(StagingSm, keepsTheL2mcPendingListAndCompletesOnlyWithEveryGate) {
  struct Case {
    char const* name;
    char const* steps;
    int completesAt;
    char const* pending;
  } const cases[] = {
      {"all gates, nothing pending", "p v d R", 3, ""},
      {"never without the group ids recovered from L2X", "p v d", -1, ""},
      {"never without the private-VLAN library", "p d R", -1, ""},
      {"a pending chip holds completion until initialized", "m3u p v d R m3i", 5, ""},
      {"an uninitialized chip leaves the list", "m3u m4u p v d R m4n m3-", 7, ""},
      {"initialized without pending changes nothing", "m3u m4i", -1, "3"},
      {"unknown after both pre-init and dependency flags is not waited for", "m3u p d m4u v R m3i", 6, ""},
      {"complete outright, chips left pending", "m3u c", 1, "3"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    StagingWorld w;
    w.multicast(*w.agent)->reconcile = false;
    w.startMachine();
    int completedAt = -1;
    auto steps = split(c.steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      w.step(steps[i]);
      if (completedAt < 0 && w.status().l2mcStagingComplete()) completedAt = static_cast<int>(i);
    }
    EXPECT_EQ(completedAt, c.completesAt);
    EXPECT_EQ(w.keys(w.status().l2mcShadowRecoveringModIdIteratorConst()), c.pending);
    EXPECT_EQ(w.multicast(*w.agent)->l2mcStagingCompleteCalls > 0, c.completesAt >= 0);
  }
}

TEST(StagingSm, reportsTheReconcileStagesOnceTheSubAgentsHaveReconciled) {
  StagingWorld w;
  w.startMachine();
  for (auto s : {"x3u", "m3u", "P", "p", "v"}) w.step(s);
  // The host lets the two stages run.
  w.agent->doStage("boot", "L2MacAddrSmReconcile");
  EXPECT_FALSE(w.status().l2xStagingComplete());  // chip 3 is still a candidate
  w.agent->doStage("boot", "L2McastSmReconcile");
  EXPECT_FALSE(w.bootConfig->stageComplete("L2MacAddrSmReconcile"));

  // Chip 3's table is read back: L2X completes; the unicast side reconciles at once and marks its record
  // complete and all group ids recovered, which the machine turns into the L2X stage and a look at L2MC.
  w.step("x3i");
  EXPECT_TRUE(w.status().l2xStagingComplete());
  EXPECT_EQ(w.status().l2xReferenceModId().value(), 3u);
  EXPECT_TRUE(w.bootConfig->stageComplete("L2MacAddrSmReconcile"));
  EXPECT_FALSE(w.status().l2mcStagingComplete());  // chip 3's L2MC shadow is still pending
  EXPECT_FALSE(w.bootConfig->stageComplete("L2McastSmReconcile"));

  w.step("m3i");
  EXPECT_TRUE(w.status().l2mcStagingComplete());
  EXPECT_TRUE(w.bootConfig->stageComplete("L2McastSmReconcile"));
  EXPECT_EQ(w.unicast(*w.agent)->l2xStagingCompleteCalls, 1);
  EXPECT_EQ(w.multicast(*w.agent)->l2mcStagingCompleteCalls, 1);
}

TEST(StagingSm, replaysWhatTheRecordsHoldWhenBuiltAndOnlyTheFlagsWhenRepointed) {
  StagingWorld w;
  for (auto s : {"x3u", "x5i", "P"}) w.step(s);
  w.unicast(*w.agent)->reconcile = false;
  w.startMachine();
  // Built late, the machine sees every report as it stands now: chip 3 is a candidate, chip 5 (already
  // initialized, never seen as unknown) is not; without the dependency stage nothing completes.
  EXPECT_EQ(w.keys(w.status().l2xCandidateModIdIteratorConst()), "3");
  EXPECT_FALSE(w.status().l2xStagingComplete());

  // Re-pointed at another record, the reactor replays its flags (complete outright: staging completes and
  // the stage is reported) but not its chips (chip 9 is never seen).
  auto other = KeldaL2::l2xStagingConfigFactory();
  other->stagedModIdIs(StagedModId(ModId(9), StagedModId::unknown));
  other->stagingCompleteIs(true);
  w.agent->l2StagingSm()->l2xStagingConfigIs(Qit::Ptr<KeldaL2::L2xStagingConfig const>(other));
  EXPECT_TRUE(w.status().l2xStagingComplete());
  EXPECT_TRUE(w.bootConfig->stageComplete("L2MacAddrSmReconcile"));
  EXPECT_EQ(w.keys(w.status().l2xCandidateModIdIteratorConst()), "3");
}

TEST(StagingSm, copiesRecoveredMulticastEntriesIntoThePublishedTableUnlessPresent) {
  StagingWorld w;
  w.startMachine();
  auto key = [](unsigned vlan) {
    return Bridging::MacVlanPair(Nexo::EthAddr(0x01, 0x00, 0x5e, 0x00, 0x00, 0x01), Bridging::VlanId(vlan));
  };
  KeldaL2::McastMacAddrInfo const recovered(key(10), 7, 0);
  KeldaL2::McastMacAddrInfo const present(key(20), 9, 3);
  w.published->mcastMacAddrIs(present);

  w.l2x().recoveredMcastMacAddrIs(recovered);
  w.l2x().recoveredMcastMacAddrIs(KeldaL2::McastMacAddrInfo(key(20), 8, 0));  // the table keeps its own
  EXPECT_EQ(w.published->mcastMacAddr(key(10)), recovered);
  EXPECT_EQ(w.published->mcastMacAddr(key(20)), present);
  EXPECT_TRUE(w.status().recoveredMcastId(7));
  EXPECT_TRUE(w.status().recoveredMcastId(8));

  // A corrupt table is reported, and the entry is written as if it had been missing.
  Quill::corruptionOnNextReadIs("bad page");
  w.l2x().recoveredMcastMacAddrIs(KeldaL2::McastMacAddrInfo(key(30), 11, 0));
  EXPECT_EQ(w.published->corruptionsDetected(), (std::vector<Qit::String8>{"bad page"}));
  EXPECT_EQ(w.published->mcastMacAddr(key(30)).mcastId(), 11);
  EXPECT_TRUE(w.status().recoveredMcastId(11));

  // Removing a recovered entry changes nothing.
  w.l2x().recoveredMcastMacAddrDel(key(10));
  EXPECT_EQ(w.published->mcastMacAddr(key(10)), recovered);
  EXPECT_TRUE(w.status().recoveredMcastId(7));
}

TEST(StagingSm, brokenInvariants) {
  StagingWorld w;
  w.startMachine();
  // (Called directly: a reactor's failure inside a notification pass goes to its exception hook.)
  KeldaL2::L2StagingSm& sm = *w.agent->l2StagingSm();
  EXPECT_QIT_ASSERT(sm.handleL2xStagedModId(ModId(64)), "null modId");
  EXPECT_QIT_ASSERT(sm.handleL2mcStagedModId(ModId(64)), "null modId");
  sm.qitDoZombieReactors(true);
  w.l2mc().stagedModIdIs(StagedModId(ModId(4), StagedModId::Stage(3)));
  EXPECT_QIT_ASSERT(sm.handleL2mcStagedModId(ModId(4)), "invalid stagedModId");
  sm.initializedIs(false);
  EXPECT_QIT_ASSERT(w.agent->l2StagingSm()->handleL2xAllDepStagesComplete(), "initialized()");
}
