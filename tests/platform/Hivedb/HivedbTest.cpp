/*
 * Runs mount groups against an entity manager and checks what each mount leaves behind: the
 * recorded mounts, the entities at their paths and the group's final status. The mount tests queue
 * with doMount, commit, then drain the activity manager, because the result settles on a later
 * loop pass and not inside doCommit. The fixture gives each test its own manager, group and status
 * watcher under a manual clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentBase/StageRecords.h"
#include "Hivedb/EntityManager.h"
#include "Hivedb/MountGroup.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/Dir.h"

// A record type of some feature library, registered with the framework.
class HivedbTestRecord : public Qit::Entity {
 public:
  QIT_DECLARE(HivedbTestRecord, Qit::Entity, "Test::HivedbTestRecord", QIT_NO_ATTRS)
  explicit HivedbTestRecord(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};
QIT_DEFINE_TYPE(HivedbTestRecord, "Test::HivedbTestRecord")
QIT_DEFINE_NEW_ENTITY(HivedbTestRecord)

namespace {

class StatusWatcher : public Hivedb::MountGroup::NotifieeConst {
 public:
  explicit StatusWatcher(Qit::Ptr<Hivedb::MountGroup> const& g) { notifierIs(g); }
  void onStatus() override { seen.push_back(notifier()->status()); }
  std::vector<Hivedb::MountStatus> seen;
};

struct HivedbTest : ::testing::Test {
  // Members initialise in declaration order: the clock scope is in place first, group needs em,
  // and watcher needs group. Keep this order.
  Qit::ManualClockScope clock{100.0};
  Qit::Ptr<Hivedb::EntityManager> em = Hivedb::EntityManager::entityManagerIs();
  Qit::Ptr<Hivedb::MountGroup> group = Hivedb::MountGroup::mountGroupIs(em);
  Qit::Ptr<StatusWatcher> watcher = new StatusWatcher(group);
};

TEST_F(HivedbTest, MountsAreRecordedInOrderAndTheGroupCompletesOnALaterLoopPass) {
  std::vector<Hivedb::Mount> declared = {
      {"hardware/ozo/parity/slice", "Qit::Dir", "ri"},
      {"bridging/config", "Test::NoSuchRecord", "r"},
      {"hardware/kelda/globalStatus*/keldalag/tableMgrDir/sourceTrunkMap*/KeldaL2",
       "KeldaCentral::PortTabWriteRequestDir", "cw"},
      {"cell/1/fatalError/config/request/KeldaL2", "Stage::FatalError", "fcw"},
  };
  for (auto const& m : declared) group->doMount(m);
  EXPECT_EQ(group->mounts(), declared);

  group->doCommit();
  EXPECT_EQ(group->status(), Hivedb::mountInProgress_) << "a commit never completes inside the caller";
  EXPECT_TRUE(em->mounts().empty());

  Qit::activityManager()->runUntilIdle();
  EXPECT_EQ(group->status(), Hivedb::mountSuccess_);
  // The watcher was attached before the commit, so the single entry shows that neither attaching
  // nor committing notified it, only the final result.
  EXPECT_EQ(watcher->seen, std::vector<Hivedb::MountStatus>{Hivedb::mountSuccess_});
  EXPECT_EQ(em->mounts(), declared);

  // A registered type gets an empty entity at its path; unknown types and patterns get none.
  EXPECT_TRUE(em->getEntity<Qit::Dir>("hardware/ozo/parity/slice"));
  EXPECT_EQ(em->getEntity<Qit::Dir>("hardware/ozo/parity/slice")->name(), "slice");
  EXPECT_TRUE(em->getEntity<Stage::FatalError>("cell/1/fatalError/config/request/KeldaL2"));
  // The untyped fetch is used so that false means nothing is there, not merely something of
  // another type.
  EXPECT_FALSE(em->getEntity("bridging/config"));
  EXPECT_EQ(em->paths().size(), 2u);
}

TEST_F(HivedbTest, AFetchIsNullWhenAbsentOrOfAnotherType) {
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir("config");
  em->entityIs("bridging/config", dir);
  EXPECT_EQ(em->getEntity<Qit::Dir>("bridging/config"), dir);
  EXPECT_EQ(em->getEntity<HivedbTestRecord>("bridging/config"), nullptr);
  // Paths are matched as given: a trailing slash makes a different path.
  EXPECT_EQ(em->getEntity<Qit::Dir>("bridging/config/"), nullptr);
  EXPECT_EQ(em->getEntity<Qit::Dir>("no/such/path"), nullptr);
  em->entityDel("bridging/config");
  EXPECT_EQ(em->getEntity<Qit::Dir>("bridging/config"), nullptr);
}

TEST_F(HivedbTest, AFailedMountFailsTheGroupAndTheOtherMountsAreStillMade) {
  struct Case {
    char const* what;
    std::function<void()> arrange;
  } cases[] = {
      {"a refused path", [&] { em->mountFailureIs("b", true); }},
      {"an entity of another type at the path", [&] { em->entityIs("b", new HivedbTestRecord("b")); }},
  };
  for (auto const& c : cases) {
    // The arrange lambdas reach em through the fixture, so the new manager must be in place before
    // arrange runs, and the path must be prepared before the commit.
    em = Hivedb::EntityManager::entityManagerIs();
    group = Hivedb::MountGroup::mountGroupIs(em);
    c.arrange();
    group->doMount({"a", "Qit::Dir", "r"});
    // The bad mount sits between two good ones, so finding "c" shows that work goes on after the
    // failure.
    group->doMount({"b", "Qit::Dir", "w"});
    group->doMount({"c", "Qit::Dir", "r"});
    group->doCommit();
    Qit::activityManager()->runUntilIdle();
    EXPECT_EQ(group->status(), Hivedb::mountFailure_) << c.what;
    EXPECT_TRUE(em->getEntity<Qit::Dir>("a")) << c.what;
    EXPECT_TRUE(em->getEntity<Qit::Dir>("c")) << c.what;
    EXPECT_FALSE(em->getEntity<Qit::Dir>("b")) << c.what;
  }
}

TEST_F(HivedbTest, AMountKeepsAnEntityOfItsTypeThatIsAlreadyThere) {
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir("slice");
  em->entityIs("hardware/ozo/parity/slice", dir);
  group->doMount({"hardware/ozo/parity/slice", "Qit::Dir", "ri"});
  group->doCommit();
  group->doCommit();
  Qit::activityManager()->runUntilIdle();
  EXPECT_EQ(group->status(), Hivedb::mountSuccess_);
  // Compares pointers, so an empty Qit::Dir put in place of the first one would fail here.
  EXPECT_EQ(em->getEntity<Qit::Dir>("hardware/ozo/parity/slice"), dir);
  EXPECT_EQ(em->mounts().size(), 1u) << "a second commit performs nothing";
}

}  // namespace
