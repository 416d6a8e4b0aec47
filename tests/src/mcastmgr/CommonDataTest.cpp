// The common multicast data: its once-only start (group manager, reactor machine, copy updater), the
// router-interface collection and the two snooping flags with their notifications, and the road from a
// router interface to the reserved unknown-multicast groups 2 and 3 through the reactor machine, and both
// types built by name.
#include <gtest/gtest.h>

#include <vector>

#include "McastMgrWorld.h"
#include "Qit/ActivityManager.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2McastCopyUpdater.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace mcastmgr {
namespace {

// Records the common data's notifications.
class Watcher : public KeldaL2CommonMulticastData::NotifieeConst {
 public:
  explicit Watcher(Qit::Ptr<KeldaL2CommonMulticastData> const& d) {
    // The watcher must not keep the data alive: the destruction test holds one while its `data =
    // nullptr` has to drop the last reference.
    isWeakReferenceIs(true);
    notifierIs(d);
  }
  // Runs for an interface that is added and for one that is removed, and records the same text for
  // both, so the tests tell the two apart only by counting.
  void onMrouterIntf(Nexo::IntfId const& intf) override {
    seen.push_back("mrouterIntf " + intf.stringValue());
  }
  void onProgramUnknownMcastEntries() override { seen.push_back("programUnknownMcastEntries"); }
  void onIgmpSnoopingEverEnabled() override { seen.push_back("igmpSnoopingEverEnabled"); }
  void onMcastHelperSm() override { seen.push_back("mcastHelperSm"); }
  std::vector<std::string> seen;
};

class CommonData : public McastMgrWorld {
 protected:
  CommonData() {
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    // Construction alone leaves the group manager unbuilt, so a test can look at the data before
    // it calls `init()`.
    data = keldaL2CommonMulticastDataFactory("mcastCommon", wheel, new L2mcStagingConfig);
  }
  // Hands over the fixture's own `fcsd` and `mapper`, so whatever a test places in the mapper or
  // sets on `fcsd` reaches the group manager built here. It may run only after the base fixture
  // has made both.
  void init() {
    data->commonDataInit(fcsd, mapper, new Ozo::MulticastPlatformHelper, multicastCopyUpdaterFactory(),
                         nullptr);
  }
  Qit::Ptr<Kest::TimerWheel> wheel;
  Qit::Ptr<KeldaL2CommonMulticastData> data;
};

// The results of the first init are kept as pointers and compared after a second one, so a rebuilt
// object would show up even if its contents were equal.
TEST_F(CommonData, theFirstInitBuildsEverythingAndLaterOnesChangeNothing) {
  EXPECT_TRUE(data->pgmIp6McastMacTable());
  EXPECT_FALSE(data->mcastHelper());
  init();
  KeldaL2McastHelper* const first = data->mcastHelper();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "keldaL2McastHelper");
  EXPECT_EQ(first->acsd(), fcsd);
  EXPECT_TRUE(first->mcIndexHwShadowPtr());
  Qit::Ptr<MulticastHelperSm> const sm = data->mcastHelperSm();
  ASSERT_TRUE(sm);
  EXPECT_EQ(sm->mcastHelper().ptr(), first);
  EXPECT_EQ(sm->scmd(), data.ptr());
  EXPECT_TRUE(data->commonDataInitialized());
  Qit::Ptr<Ozo::MulticastCopyUpdater> const updater = data->mcastCopyUpdater();
  EXPECT_TRUE(updater);
  EXPECT_TRUE(data->mcastReactorSm());

  // Every argument differs from the first call's: another common data, another mapper and another
  // copy updater. If the second call took effect, the pointers below would change.
  data->commonDataInit(new KeldaCentral::FeatureAgentCommonSmData("other"), new TestMapper,
                       new Ozo::MulticastPlatformHelper, multicastCopyUpdaterFactory(), nullptr);
  EXPECT_EQ(data->mcastHelper(), first);
  EXPECT_EQ(data->mcastHelperSm(), sm);
  EXPECT_EQ(data->mcastCopyUpdater(), updater);
  EXPECT_TRUE(traced("Everything initialized, doing nothing"));
  EXPECT_EQ(data->attributeString(KeldaL2CommonMulticastData::AttrId::mrouterIntf), "mrouterIntf");
}

// Counts notifications around each setter: a repeated value has to leave the count alone, and a
// real change has to raise it by one.
TEST_F(CommonData, settersNotifyOnlyOnAChange) {
  Qit::Ptr<Watcher> const w = new Watcher(data);
  // Both flags start out false, so writing false is no change.
  data->programUnknownMcastEntriesIs(false);
  data->igmpSnoopingEverEnabledIs(false);
  EXPECT_TRUE(w->seen.empty());
  data->mrouterIntfIs(Nexo::IntfId("Ethernet1"), true);
  data->mrouterIntfIs(Nexo::IntfId("Ethernet1"), true);
  data->mrouterIntfIs(Nexo::IntfId("Ethernet2"), false);  // a false value creates the entry
  EXPECT_EQ(data->mrouterIntfSize(), 2u);
  // Deleting an interface that was never added returns false and adds nothing to the count below.
  EXPECT_FALSE(data->mrouterIntfDel(Nexo::IntfId("Ethernet9")));
  data->mrouterIntfIs(Nexo::IntfId("Ethernet3"), true);
  // Notifies once for each entry removed, not once for the whole collection. With Ethernet1, 2 and
  // 3 present that makes three records, on top of the three additions; the repeated Ethernet1 adds
  // none.
  data->mrouterIntfDelAll();
  EXPECT_EQ(data->mrouterIntfSize(), 0u);
  EXPECT_EQ(w->seen.size(), 6u);  // three additions, three removals
  // The same three arguments keep the machine without a word; another group manager replaces it once.
  init();
  // Taken after `init()`, whose own notifications must not count towards the comparisons below.
  std::size_t const before = w->seen.size();
  Qit::Ptr<MulticastHelperSm> const sm = data->mcastHelperSm();
  EXPECT_EQ(data->mcastHelperSmIs(data.ptr(), data->mcastHelper(), wheel), sm);
  EXPECT_EQ(w->seen.size(), before);
  // Shares the mapper but is a different object, and that alone is enough for the setter to build
  // a new machine.
  Qit::Ptr<KeldaL2McastHelper> const other =
      keldaL2McastHelperFactory("other", mapper, new Ozo::MulticastPlatformHelper, nullptr);
  EXPECT_NE(data->mcastHelperSmIs(data.ptr(), other, wheel), sm);
  EXPECT_EQ(w->seen.size(), before + 1);
  EXPECT_EQ(w->seen.back(), "mcastHelperSm");
}

// Follows a router interface from the collection to the hardware group entries. Ethernet5 is a
// plain port and Ethernet6 an MLAG port, both on unit 0.
TEST_F(CommonData, aRouterInterfaceReachesGroupsTwoAndThreeButAnMlagPortOnlyGroupThree) {
  mapper->place("Ethernet5", 0, 5);
  mapper->place("Ethernet6", 0, 6);
  init();
  KeldaL2McastHelper* const h = data->mcastHelper();
  h->pruningSmIs(new KeldaCommon::KeldaPruningSm);
  fcsd->mlagIntfPortIs(Nexo::IntfId("Ethernet6"), true);
  fcsd->intfIs(Nexo::IntfId("Ethernet6"), true);  // an MLAG port, not a router port yet: no router bit
  EXPECT_TRUE(h->mlagIntfBitmap().bit({0, 6, false}));
  data->mrouterIntfIs(Nexo::IntfId("Ethernet5"), true);
  data->mrouterIntfIs(Nexo::IntfId("Ethernet6"), true);
  data->mrouterIntfIs(Nexo::IntfId("NoSuchPort"), true);  // no position: ignored
  // The groups are programmed from the activity loop, not inside `mrouterIntfIs`, so the entries
  // can be checked only once the loop is idle.
  Qit::activityManager()->runUntilIdle();
  ASSERT_TRUE(h->hwMcastGrpEntry(McastId(2)));
  ASSERT_TRUE(h->hwMcastGrpEntry(McastId(3)));
  // Group 2 leaves out bit 6 because Ethernet6 is in the MLAG bitmap; group 3 takes both router
  // ports.
  EXPECT_EQ(h->hwMcastGrpEntry(McastId(2))->bitmap(), ports({{0, 5}}));
  EXPECT_EQ(h->hwMcastGrpEntry(McastId(3))->bitmap(), ports({{0, 5}, {0, 6}}));
  // Snooping switched off: the router interfaces go, both groups are written empty.
  data->mrouterIntfDelAll();
  Qit::activityManager()->runUntilIdle();
  // The entries stay in place with an empty bitmap; they are not deleted, which is why they can be
  // dereferenced here.
  EXPECT_TRUE(h->hwMcastGrpEntry(McastId(2))->bitmap().empty());
  EXPECT_TRUE(h->hwMcastGrpEntry(McastId(3))->bitmap().empty());
}

TEST_F(CommonData, destroyingTheDataTellsItsWatchersBeforeTheMachineIsSwitchedOff) {
  init();
  // This reference keeps the machine alive past the data, so its state can still be read
  // afterwards.
  Qit::Ptr<MulticastHelperSm> const sm = data->mcastHelperSm();
  // Created after `init()`, so the one record expected below can come only from the destruction.
  Qit::Ptr<Watcher> const w = new Watcher(data);
  data = nullptr;
  EXPECT_EQ(w->seen, std::vector<std::string>{"mcastHelperSm"});
  EXPECT_FALSE(sm->hasNotificationActive());
  EXPECT_FALSE(sm->reactScmd());
  EXPECT_EQ(sm->scmd(), nullptr);
}

TEST_F(CommonData, bothTypesAreBuiltByNameFromTheirArgumentLists) {
  // Wraps a value under the type it is passed with. The wheel is therefore turned into a pointer
  // to const before the call, and the group manager's raw pointer into a `Qit::Ptr`.
  auto v = [](auto const& x) { return Qit::genericIfValue(x); };
  Qit::Ptr<L2mcStagingConfig> const staging = new L2mcStagingConfig;
  Qit::Ptr<Qit::GenericIf> const g = Qit::QitType::newInstance(
      "KeldaL2CommonMulticastData",
      Qit::GenericIf::List({v(Qit::Name("byName")), v(Qit::Ptr<Kest::TimerWheel const>(wheel)), v(staging)}));
  auto const built = g->valueAs<Qit::Ptr<KeldaL2CommonMulticastData>>();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->l2mcStagingConfig(), staging);
  // An empty argument list is refused with a type exception; no object with default arguments is
  // made.
  EXPECT_THROW(Qit::QitType::newInstance("KeldaL2CommonMulticastData",
                                         Qit::GenericIf::List(std::vector<Qit::Ptr<Qit::GenericIf>>{})),
               Qit::TypeException);
  // The machine's argument list needs a group manager, which exists only after this call.
  init();
  Qit::Ptr<Qit::GenericIf> const sm = Qit::QitType::newInstance(
      "KeldaL2::MulticastHelperSm",
      Qit::GenericIf::List({v(data), v(Qit::Ptr<KeldaL2McastHelper>(data->mcastHelper())),
                            v(Qit::Ptr<Kest::TimerWheel const>(wheel))}));
  auto const machine = sm->valueAs<Qit::Ptr<MulticastHelperSm>>();
  ASSERT_TRUE(machine);
  EXPECT_EQ(machine->mcastHelper().ptr(), data->mcastHelper());
  machine->qitDoZombieReactors(true);
}

}  // namespace
}  // namespace mcastmgr
