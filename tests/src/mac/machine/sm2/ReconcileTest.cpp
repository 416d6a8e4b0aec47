// Warm-restart reconciliation: a shadow kept from before the restart, the learned hosts of the bridging
// status and what is wanted decide which entries are confirmed, programmed again, removed or swept, and
// what the forwarding library's MAC table starts from.
#include <string>
#include <vector>

#include "Ozo/OzoMacTable.h"
#include "Records/Mlag.h"
#include "src/mac/machine/sm2/Macsm2World.h"

using namespace MacSmTest;

namespace {

// Sets up the state a warm restart finds and checks what reconciliation makes of it. Tests fill
// the shadow with kept, the bridging status with learned and the configuration with configured,
// and then call reconcile once. The outcome is read from three places: the commands noted by rsm,
// the hosts still published in the status, and the keys of macTable. The last two tests cover the
// end of the restart instead, with two modules and with none.
class ReconcileWorld : public Macsm2World {
 protected:
  ReconcileWorld() {
    insert(0);
    insert(1);
    run();
    // reconcileMacTable is not passed the status, so the state machine has to hold it before
    // reconcile runs.
    sm->bridgingStatusIs(bridgingStatus);
    mcast->collectionCapacityIs("mcastMacAddr", 16);
    vfiMcast->collectionCapacityIs("mcastMacAddr", 16);
  }

  // An entry kept in the shadow from before the restart, programmed on both modules.
  void kept(std::uint64_t n, std::uint16_t vlan, char const* intf, Bridging::EntryType type,
            bool isStatic = false) {
    KeldaL2::MacEntry e(key(n, vlan));
    e.intfIdIs(Nexo::IntfId(intf));
    e.entryTypeIs(type);
    e.validIs(1);
    e.staticEntryIs(isStatic ? 1 : 0);
    e.bitmapIs(bit(0) | bit(1));
    // Both modules hold the entry, but only module 0 is marked as having learned it.
    e.learningBitmapIs(bit(0));
    record->macEntryIs(e);
  }
  void learned(std::uint64_t n, std::uint16_t vlan, char const* intf, Bridging::EntryType type) {
    Bridging::LearnedHost h;
    h.macAddrIs(mac(n));
    h.intfIs(Nexo::IntfId(intf));
    h.entryTypeIs(type);
    // Written straight into the status, past the state machine. Calling newFdbStatus again for the
    // same VLAN keeps the hosts already there, which tests with several hosts in VLAN 10 depend
    // on.
    bridgingStatus->newFdbStatus(vlan)->learnedHostIs(h);
  }
  void configured(std::uint64_t n, std::uint16_t vlan) {
    Bridging::ConfiguredHost h;
    h.macAddrIs(mac(n));
    bridgingConfig->newFdbConfig(vlan)->configuredHostIs(h);
  }
  bool published(std::uint64_t n, std::uint16_t vlan) {
    auto fdb = bridgingStatus->fdbStatus(vlan);
    // A VLAN without a status counts as not published. For an absent host the lookup still answers
    // a record, so comparing the address is what tells the two apart.
    return fdb && fdb->learnedHost(mac(n)).macAddr() == mac(n);
  }
  // The restart's order: stale marks, reconciliation, sweep.
  void reconcile() {
    // Marking comes first so that reconciliation has marks to clear on the entries it confirms;
    // the sweep comes last because it removes whatever still carries one. Sweeping any earlier
    // would take wanted entries too.
    sm->macTblShadow()->populateMacDbFromShadow();
    sm->reconcileMacTable(bridgingConfig, mlagHosts, nullptr, macTable, mcast, vfiMcast);
    sm->macTblShadow()->sweepStaleMacEntries();
  }
  std::vector<std::string> tableKeys() {
    std::vector<std::string> out;
    for (auto it = macTable->macEntryIteratorConst(); it; ++it) out.push_back(it.key().stringValue());
    // Sorted so that the expectations don't depend on the table's iteration order.
    std::sort(out.begin(), out.end());
    return out;
  }

  Qit::Ptr<Bridging::Status> bridgingStatus = new Bridging::Status(Qit::Name("status"));
  Qit::Ptr<Mlag::HostTable> mlagHosts = new Mlag::HostTable(Qit::Name("mlagHosts"));
  Qit::Ptr<OzoTypes::MacTable> macTable = new OzoTypes::MacTable(Qit::Name("macTable"));
  Qit::Ptr<KeldaL2::McastMacAddrStatus> mcast = new KeldaL2::McastMacAddrStatus(Qit::Name("mcast"));
  Qit::Ptr<KeldaL2::McastMacAddrStatus> vfiMcast = new KeldaL2::McastMacAddrStatus(Qit::Name("vfiMcast"));
};

TEST_F(ReconcileWorld, OnlyTheMissingWantedEntriesAreProgrammedAgainAndTheRestIsRemovedOrSwept) {
  // With staging complete the shadow is not published first, so host 3, known to the shadow alone,
  // stays unconfirmed.
  staging->stagingCompleteIs(true);
  kept(1, 10, "Ethernet1", Bridging::learnedDynamicMac);          // learned and still held: confirmed
  kept(2, 10, "Ethernet1", Bridging::configuredStaticMac, true);  // configured and held: confirmed
  kept(3, 10, "Ethernet1", Bridging::learnedDynamicMac);          // held, but nobody published it: swept
  kept(6, 10, "Ethernet1", Bridging::configuredStaticMac, true);  // held, no longer configured: removed
  learned(1, 10, "Ethernet1", Bridging::learnedDynamicMac);
  learned(2, 10, "Ethernet1", Bridging::configuredStaticMac);
  configured(2, 10);
  learned(4, 10, "Ethernet1", Bridging::configuredStaticMac);  // configured, lost by the chips: re-added
  configured(4, 10);
  learned(5, 10, "Ethernet1", Bridging::learnedDynamicMac);  // learned, lost by the chips: removed
  learned(6, 10, "Ethernet1", Bridging::configuredStaticMac);
  // mlagHosts is left empty in this fixture, which is why the peer's host counts as gone.
  learned(7, 20, "Ethernet1", Bridging::peerDynamicMac);  // the peer no longer has it: removed
  reconcile();

  // The trailing 4 is the entry type, configuredStaticMac. Host 2 is configured as well but still
  // held, so it causes no command.
  EXPECT_EQ(rsm->added, (std::vector<std::string>{key(4).stringValue() + " Ethernet1 4"}));
  std::vector<std::string> removed = rsm->removed;
  // The last number is the type given to removeHost: 4 for host 6 and 5 for host 7 when
  // reconciliation drops them, and 0 for host 5. The sweep passes 0 whatever the entry's own type,
  // so host 6 shows up a second time with 0.
  std::sort(removed.begin(), removed.end());
  // 6 is removed as no longer configured, and swept as still stale; 3 is only swept.
  EXPECT_EQ(removed, (std::vector<std::string>{key(3).stringValue() + " 0", key(5).stringValue() + " 0",
                                               key(6).stringValue() + " 0", key(6).stringValue() + " 4",
                                               key(7, 20).stringValue() + " 5"}));
  EXPECT_EQ(tableKeys(),
            (std::vector<std::string>{key(1).stringValue(), key(2).stringValue(), key(4).stringValue()}));
  for (std::uint64_t n : {1, 2, 4}) EXPECT_TRUE(published(n, 10)) << n;
  for (std::uint64_t n : {5, 6}) EXPECT_FALSE(published(n, 10)) << n;
  EXPECT_FALSE(published(7, 20));
  EXPECT_EQ(sm->macTblShadow()->macEntry(key(1)).stale(), 0);
}

TEST_F(ReconcileWorld, BeforeStagingCompletesTheShadowIsPublishedFirstAndFoundPresent) {
  // Moves the clock well away from zero, so that a time stamped during reconcile can't be confused
  // with an unset 0.0.
  Qit::activityManager()->advanceTo(Qit::now() + 1000.5);
  double const restartTime = Qit::now();
  kept(1, 10, "Ethernet1", Bridging::learnedDynamicMac);
  kept(2, 10, "Ethernet1", Bridging::configuredStaticMac, true);
  configured(2, 10);
  // The lowest bit of the first address byte, 0x01, makes this a multicast address. It is in the
  // shadow like the two hosts but must not become a learned host.
  KeldaL2::MacEntry group(
      Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x01005e000001ull), Bridging::VlanId(10)));
  group.validIs(1);
  record->macEntryIs(group);
  reconcile();

  auto h1 = bridgingStatus->fdbStatus(10)->learnedHost(mac(1));
  // A dynamic host is published as moved once, at the time of the restart, while the configured
  // host 2 below keeps a count and time of zero.
  EXPECT_EQ(h1.moveCount(), 1u);
  EXPECT_EQ(h1.lastMoveTime(), restartTime);
  auto h2 = bridgingStatus->fdbStatus(10)->learnedHost(mac(2));
  EXPECT_EQ(h2.moveCount(), 0u);
  EXPECT_EQ(h2.lastMoveTime(), 0.0);
  EXPECT_EQ(h2.entryType(), Bridging::configuredStaticMac);
  EXPECT_EQ(bridgingStatus->fdbStatus(10)->learnedHostSize(), 2u);  // no multicast host published
  // The aging time is kept in whole seconds, hence the cast that cuts off the fraction.
  EXPECT_EQ(sm->macTblShadow()->lastAgingRuntime(), static_cast<std::uint32_t>(restartTime));
  // Both hosts were published from the shadow and then found in it, so neither is programmed
  // again.
  EXPECT_TRUE(rsm->added.empty());
  EXPECT_EQ(tableKeys(), (std::vector<std::string>{key(1).stringValue(), key(2).stringValue()}));
}

TEST_F(ReconcileWorld, AHostOfAVxlanMappedVlanIsDroppedWithoutAHardwareCommand) {
  staging->stagingCompleteIs(true);
  auto vxlan = Qit::Ptr<HelperVxlanL3Config>(new HelperVxlanL3Config);
  vxlan->mapped.insert(30);
  sm->vxlanL3ConfigIs(vxlan);
  // Host 8 is learned and configured but not held, just like host 4 in the first test, which is
  // re-added. The mapping of VLAN 30 alone changes the outcome.
  learned(8, 30, "Ethernet1", Bridging::configuredStaticMac);
  configured(8, 30);
  reconcile();
  EXPECT_FALSE(published(8, 30));
  EXPECT_TRUE(rsm->added.empty());
  EXPECT_TRUE(rsm->removed.empty());
  EXPECT_TRUE(tableKeys().empty());
}

TEST_F(ReconcileWorld, AReAddTheStateMachineRefusesDropsTheHostFromStatusAndTable) {
  staging->stagingCompleteIs(true);
  // Any answer but success will do here. RecordingSm notes the call before answering, so the
  // refused add still counts as one entry in added, and a size of 1 also shows that it isn't tried
  // again.
  rsm->addAnswer = OzoTypes::TableAddStatus(4);
  learned(4, 10, "Ethernet1", Bridging::configuredStaticMac);
  configured(4, 10);
  reconcile();
  EXPECT_EQ(rsm->added.size(), 1u);
  EXPECT_FALSE(published(4, 10));
  EXPECT_TRUE(tableKeys().empty());
}

TEST_F(ReconcileWorld, PublishedMulticastEntriesTheShadowLacksAreAddedFromBothTables) {
  staging->stagingCompleteIs(true);
  auto group = [](std::uint64_t n) {
    return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x01005e000000ull + n), Bridging::VlanId(10));
  };
  KeldaL2::MacEntry held(group(1));
  held.validIs(1);
  record->macEntryIs(held);
  // Group 1 is in the shadow and in mcast, group 2 only in mcast and group 3 only in vfiMcast. The
  // ids are 101, 102 and 103, so each recorded string also proves that the id came from the right
  // record.
  for (auto [table, n] : {std::pair{mcast, 1}, {mcast, 2}, {vfiMcast, 3}}) {
    KeldaL2::McastMacAddrInfo info;
    info.keyIs(group(n));
    info.mcastIdIs(n + 100);
    table->mcastMacAddrIs(info);
  }
  reconcile();
  std::vector<std::string> mcastAdds = rsm->mcastAdded;
  std::sort(mcastAdds.begin(), mcastAdds.end());
  EXPECT_EQ(mcastAdds,
            (std::vector<std::string>{group(2).stringValue() + " 102", group(3).stringValue() + " 103"}));
  EXPECT_EQ(sm->macTblShadow()->macEntry(group(1)).stale(), 0);  // confirmed, not swept
}

// Any error of a shared-memory table, not only a corruption, ends that table's walk and is reported to it;
// the other table is still walked.
TEST_F(ReconcileWorld, AnErrorOfAMulticastTableEndsItsWalkAndTheOtherTableIsStillWalked) {
  staging->stagingCompleteIs(true);
  auto group = [](std::uint64_t n) {
    return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x01005e000000ull + n), Bridging::VlanId(10));
  };
  KeldaL2::McastMacAddrInfo info;
  info.keyIs(group(1));
  mcast->mcastMacAddrIs(info);
  info.keyIs(group(2));
  vfiMcast->mcastMacAddrIs(info);
  // Each table holds one entry of its 16, so the text is only a message thrown by addMcastHost.
  // Finding it on vfiMcast too is what shows that the second walk took place.
  rsm->mcastAddError = "mcastMacAddr full (16 entries)";
  reconcile();
  EXPECT_EQ(mcast->corruptionsDetected(), std::vector<Qit::String8>{"mcastMacAddr full (16 entries)"});
  EXPECT_EQ(vfiMcast->corruptionsDetected(), std::vector<Qit::String8>{"mcastMacAddr full (16 entries)"});
}

}  // namespace

namespace {

TEST_F(ReconcileWorld, AllModulesCompleteReadsEveryModulesNewEntriesAndEndsTheRestart) {
  EXPECT_TRUE(sm->restarting());
  // Taken beforehand because the constructor's module start-up may already have counted entries.
  std::uint32_t const synced = sm->numSyncMacEntries();
  sm->processModuleComplete();
  EXPECT_FALSE(sm->restarting());
  for (std::uint32_t m : {0u, 1u})
    EXPECT_EQ(sm->macProgrammer(KeldaCentral::ModId(m))->hwState(), KeldaL2::HwState::reading) << m;
  EXPECT_EQ(sm->numSyncMacEntries(), synced);  // an empty table: nothing sent, the count still added
}

TEST(ProcessModuleComplete, WithoutModulesItOnlyEndsTheRestart) {
  // Declared first and so destroyed last, after the state machine and the timer wheel that use its
  // clock.
  Qit::ManualClockScope clock;
  auto wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("f"));
  // Built without the fixture: no module is inserted, no shadow table is attached and the bridging
  // configuration is null.
  auto sm = KeldaL2::keldaL2MacAddrSmHelperFactory(Qit::Name("macHelper"), wheel, fcsd, 0,
                                                   KeldaL2::l2xStagingConfigFactory(),
                                                   KeldaL2::l2StagingStatusFactory(), nullptr, nullptr);
  sm->processModuleComplete();
  EXPECT_FALSE(sm->restarting());
  EXPECT_EQ(sm->numSyncMacEntries(), 0u);
}

}  // namespace
