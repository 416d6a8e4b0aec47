// Flush requests and table downloads on simulated chips: a flush by port, VLAN, port-channel or all takes
// exactly its entries out of the chips and the shadow; a module that comes up late gets the whole table
// and ends equal to the others; the download's choices of entries and modules.
#include <string>
#include <vector>

#include "src/mac/machine/sm2/Macsm2World.h"
#include "types/KeldaL2MacTrace.h"

using namespace MacSmTest;

namespace {

class FlushSyncWorld : public Macsm2World {
 protected:
  FlushSyncWorld() {
    rsm->record = false;
    port("Ethernet1", 0, 5);
    port("Ethernet2", 1, 6);
    port("Ethernet3", 1, 7);
    lag("Port-Channel5", 5, {"Ethernet3"});
    fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel6"), KeldaCentral::KeldaLag(-1));  // no members
    insert(0);
    insert(1);
    run();
    sm->restartingIs(false);  // start-up over: a module that comes up now gets the table
  }
  void add(std::uint64_t n, std::uint16_t vlan, char const* intf,
           Bridging::EntryType type = Bridging::learnedDynamicMac) {
    sm->addHost(key(n, vlan), Nexo::IntfId(intf), 0, false, type);
  }
  bool onChip(std::uint32_t modId, std::uint64_t n, std::uint16_t vlan) {
    return slotOf(modId, mac(n), vlan).has_value();
  }
  bool inShadow(std::uint64_t n, std::uint16_t vlan) {
    KeldaL2::MacEntry const e = sm->macTblShadow()->macEntry(key(n, vlan));
    return e.key() == key(n, vlan) && e.valid();
  }
  // The entries held, as "n/vlan", where chips and shadow agree; a disagreement is a test failure.
  std::vector<std::string> held(std::vector<std::pair<std::uint64_t, std::uint16_t>> const& keys) {
    std::vector<std::string> out;
    for (auto [n, vlan] : keys) {
      bool const s = inShadow(n, vlan);
      EXPECT_EQ(onChip(0, n, vlan), s) << n << "/" << vlan;
      EXPECT_EQ(onChip(1, n, vlan), s) << n << "/" << vlan;
      if (s) out.push_back(std::to_string(n) + "/" + std::to_string(vlan));
    }
    return out;
  }
  void settle() { Qit::activityManager()->runFor(5.0); }
};

TEST_F(FlushSyncWorld, EachFlushTakesExactlyItsEntriesFromChipsAndShadow) {
  std::vector<std::pair<std::uint64_t, std::uint16_t>> const keys{
      {1, 10}, {2, 20}, {3, 10}, {4, 10}, {5, 20}};
  struct Case {
    char const* what;
    std::function<void(KeldaL2::MacAddrSm&)> flush;
    std::vector<std::string> left;
  };
  for (Case const& c :
       std::vector<Case>{{"port, one VLAN",
                          [](auto& sm) { sm.flushVlanPort(10, Nexo::IntfId("Ethernet1")); },
                          {"2/20", "3/10", "4/10", "5/20"}},
                         {"port, every VLAN",
                          [](auto& sm) { sm.flushVlanPort(-1, Nexo::IntfId("Ethernet1")); },
                          {"3/10", "4/10", "5/20"}},
                         {"VLAN", [](auto& sm) { sm.flushVlan(10); }, {"2/20", "5/20"}},
                         {"port-channel, one VLAN",
                          [](auto& sm) { sm.flushVlanLag(20, Nexo::IntfId("Port-Channel5")); },
                          {"1/10", "2/20", "3/10", "4/10"}},
                         {"port-channel, every VLAN",
                          [](auto& sm) { sm.flushVlanLag(-1, Nexo::IntfId("Port-Channel5")); },
                          {"1/10", "2/20", "3/10"}},
                         {"all", [](auto& sm) { sm.flushAll(); }, {}}}) {
    add(1, 10, "Ethernet1");
    add(2, 20, "Ethernet1");
    add(3, 10, "Ethernet2");
    add(4, 10, "Port-Channel5");
    add(5, 20, "Port-Channel5");
    settle();
    ASSERT_EQ(held(keys).size(), 5u) << c.what;
    c.flush(*sm);
    settle();
    EXPECT_EQ(held(keys), c.left) << c.what;
    sm->flushAll();
    settle();
  }
}

TEST_F(FlushSyncWorld, AFlushOfAnUnknownOrMemberlessPortChannelQueuesNothing) {
  std::size_t const queued = sm->macQueueMgr()->pendingMacOp().size();
  sm->flushVlanLag(-1, Nexo::IntfId("Port-Channel9"));
  sm->flushVlanLag(10, Nexo::IntfId("Port-Channel6"));
  sm->flushVlanPort(10, Nexo::IntfId("Ethernet9"));
  EXPECT_EQ(sm->macQueueMgr()->pendingMacOp().size(), queued);
}

TEST_F(FlushSyncWorld, AFlushCommandAsksTheModulesInsertedAtTheRequest) {
  sm->flushVlanPort(-1, Nexo::IntfId("Ethernet1"));
  auto const& last = sm->macQueueMgr()->pendingMacOp().last()->value();
  auto const* cmd = dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(last.ptr());
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->op(), Ozo::macCmdFlushPort);
  EXPECT_EQ(cmd->key().vlanId().value(), 0xffff);
  EXPECT_EQ(cmd->reqBitmap(), bit(0) | bit(1));
  sm->flushVlan(20);
  auto const* vlanCmd =
      dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(sm->macQueueMgr()->pendingMacOp().last()->value().ptr());
  EXPECT_EQ(vlanCmd->op(), Ozo::macCmdFlushVlan);
  EXPECT_EQ(vlanCmd->key().vlanId().value(), 20);
  ASSERT_NE(vlanCmd, nullptr);
  EXPECT_TRUE(!vlanCmd->flushSvpList() || vlanCmd->flushSvpList()->svpListSize() == 0);
}

TEST_F(FlushSyncWorld, AModuleInsertedLateGetsTheWholeTableAndEndsEqualToTheOthers) {
  add(1, 10, "Ethernet1");
  add(2, 20, "Ethernet2");
  add(3, 10, "Port-Channel5");
  add(4, 10, "Ethernet1", Bridging::configuredStaticMac);
  settle();
  std::uint32_t const synced = sm->numSyncMacEntries();
  insert(2);
  run(0.005);
  modules[2]->chip.regIs("l2BulkControlReg", 0x10);  // its new-entry read done (no bulk engine here)
  settle();
  for (auto [n, vlan] :
       std::vector<std::pair<std::uint64_t, std::uint16_t>>{{1, 10}, {2, 20}, {3, 10}, {4, 10}}) {
    EXPECT_TRUE(onChip(2, n, vlan)) << n;
    EXPECT_EQ(sm->macTblShadow()->macEntry(key(n, vlan)).bitmap(), bit(0) | bit(1) | bit(2)) << n;
  }
  EXPECT_EQ(sm->numSyncMacEntries(), synced + 4);
}

TEST_F(FlushSyncWorld, TheDownloadSendsOnlyWhatTheRequestedModulesLack) {
  add(1, 10, "Ethernet1");
  settle();
  std::uint32_t const synced = sm->numSyncMacEntries();
  sm->syncMacTbl(0, true);
  EXPECT_EQ(sm->numSyncMacEntries(), synced);
  sm->syncMacTbl(bit(0) | bit(1), false);  // both hold it
  EXPECT_EQ(sm->numSyncMacEntries(), synced);
  sm->syncMacTbl(bit(1) | bit(7), true);  // forced: every requested module, held or not
  EXPECT_EQ(sm->numSyncMacEntries(), synced + 1);
  auto const* cmd =
      dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(sm->macQueueMgr()->pendingMacOp().last()->value().ptr());
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->op(), Ozo::macCmdAddUnicast);
  EXPECT_EQ(cmd->reqBitmap() & ~(bit(1) | bit(7)), 0u);  // never outside the request
}

TEST_F(FlushSyncWorld, InvalidDeletedStaleAndUnknownInterfaceEntriesAreNotDownloaded) {
  auto put = [this](std::uint64_t n, std::uint16_t flags, char const* intf) {
    KeldaL2::MacEntry e(key(n));
    e.intfIdIs(Nexo::IntfId(intf));
    e.flagIs(flags);
    record->macEntryIs(e);
  };
  put(11, KeldaL2::MacEntry::staleMask | KeldaL2::MacEntry::markedForDeletionMask, "Ethernet1");
  put(12, KeldaL2::MacEntry::validMask | KeldaL2::MacEntry::markedForDeletionMask, "Ethernet1");
  put(13, KeldaL2::MacEntry::validMask | KeldaL2::MacEntry::staleMask, "Ethernet1");
  put(14, KeldaL2::MacEntry::validMask, "Ethernet9");
  put(15, KeldaL2::MacEntry::validMask | KeldaL2::MacEntry::staticEntryMask, "Ethernet1");
  std::uint32_t const synced = sm->numSyncMacEntries();
  sm->syncMacTbl(bit(0), false);
  EXPECT_EQ(sm->numSyncMacEntries(), synced + 1);  // only 15
  auto const* cmd =
      dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(sm->macQueueMgr()->pendingMacOp().last()->value().ptr());
  EXPECT_EQ(cmd->key().mac(), mac(15));
}

// Entries in runs on one interface and alone, a missing and a memberless interface between them, a
// multicast entry inside a run: each command has its own entry's key and its own interface's port form,
// whether the form is looked up for each command (level 8 formatted) or handed on along a run.
TEST_F(FlushSyncWorld, EachDownloadedCommandHasItsOwnEntrysKeyAndPortForm) {
  lag("Port-Channel7", 7, {"Ethernet2"});
  std::vector<std::pair<std::uint64_t, char const*>> const entries{
      {1, "Ethernet1"},     {2, "Ethernet1"},     {3, "Ethernet2"},      {4, "Ethernet9"},
      {5, "Ethernet2"},     {6, "Port-Channel5"}, {7, "Port-Channel5"},  {8, "Port-Channel6"},
      {9, "Port-Channel6"}, {10, "Ethernet1"},    {11, "Port-Channel7"}, {12, "Ethernet1"}};
  for (auto [n, intf] : entries) {
    KeldaL2::MacEntry e(key(n));
    e.intfIdIs(Nexo::IntfId(intf));
    e.validIs(1);
    record->macEntryIs(e);
  }
  Bridging::MacVlanPair const group(Nexo::EthAddr::fromU64(0x01005e000003ull), Bridging::VlanId(10));
  KeldaL2::MacEntry g(group);
  g.validIs(1);
  g.mcIdIs(5);
  g.intfIdIs(Nexo::IntfId("Ethernet1"));
  g.entryTypeIs(Bridging::configuredStaticMac);
  record->macEntryIs(g);
  KeldaL2::MacEntry after(key(13));
  after.intfIdIs(Nexo::IntfId("Ethernet1"));
  after.validIs(1);
  record->macEntryIs(after);

  for (bool const traced : {false, true}) {
    SCOPED_TRACE(traced ? "level 8 formatted" : "level 8 off");
    auto& trace = KeldaL2::macTrace();
    trace.coverageIs(traced);
    std::uint32_t const synced = sm->numSyncMacEntries();
    sm->syncMacTbl(bit(1), true);
    trace.coverageIs(false);
    std::vector<std::string> seen;
    while (auto const c = sm->macQueueMgr()->pendingMacOpDeq()) {
      auto const* cmd = dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(c.ptr());
      ASSERT_NE(cmd, nullptr);
      KeldaL2::MacEntry const e = sm->macTblShadow()->macEntry(cmd->key().macVlanPair());
      EXPECT_EQ(cmd->intf(), e.intfId());
      EXPECT_EQ(cmd->key().macHwType(),
                sm->hwTypeForMacEntry(KeldaL2::VxlanInfo(), e.key().macAddr(), e.intfId()));
      if (cmd->op() == Ozo::macCmdAddUnicast) {
        KeldaL2::PortType type{};
        KeldaCentral::KeldaPortId port;
        KeldaCentral::KeldaLag lag;
        ASSERT_TRUE(sm->getKeldaPort(cmd->intf(), type, port, lag));
        EXPECT_EQ(cmd->portType(), type) << cmd->key();
        EXPECT_EQ(cmd->sp(), port) << cmd->key();
        EXPECT_EQ(std::int32_t(cmd->lag()), std::int32_t(lag)) << cmd->key();
      }
      seen.push_back(cmd->op() == Ozo::macCmdAddMulticast ? "group"
                                                          : std::to_string(cmd->key().mac().toU64() & 0xff));
    }
    // 4 has no interface, 8 and 9 no port form: neither sent nor counted.
    EXPECT_EQ(sm->numSyncMacEntries(), synced + seen.size());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"1", "2", "3", "5", "6", "7", "10", "11", "12", "group", "13"}));
  }
}

TEST_F(FlushSyncWorld, AMulticastEntryIsDownloadedAsAMulticastAddWithItsGroup) {
  Bridging::MacVlanPair const group(Nexo::EthAddr::fromU64(0x01005e000001ull), Bridging::VlanId(10));
  KeldaL2::MacEntry e(group);
  e.validIs(1);
  e.mcIdIs(77);
  e.entryTypeIs(Bridging::configuredStaticMac);
  record->macEntryIs(e);
  sm->syncMacTbl(bit(1), false);
  auto const* cmd =
      dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(sm->macQueueMgr()->pendingMacOp().last()->value().ptr());
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->op(), Ozo::macCmdAddMulticast);
  EXPECT_EQ(cmd->groupIndex(), 77);
}

TEST_F(FlushSyncWorld, AMulticastHostIsSentOnlyToTheInsertedModulesThatLackIt) {
  Bridging::MacVlanPair const group(Nexo::EthAddr::fromU64(0x01005e000002ull), Bridging::VlanId(10));
  EXPECT_EQ(sm->addMcastHost(group, 12, 3), OzoTypes::TableAddStatus::tableAddSuccess);
  EXPECT_EQ(sm->numAddMcastHosts(), 1u);
  auto const* cmd =
      dynamic_cast<KeldaL2::KeldaMacAddrCmd const*>(sm->macQueueMgr()->pendingMacOp().last()->value().ptr());
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->op(), Ozo::macCmdAddMulticast);
  EXPECT_EQ(cmd->groupIndex(), 12);
  EXPECT_EQ(cmd->reqBitmap(), bit(0) | bit(1));
  EXPECT_EQ(sm->macTblShadow()->macEntry(group).pending(), 1);
  settle();
  EXPECT_EQ(sm->macTblShadow()->macEntry(group).bitmap(), bit(0) | bit(1));
  std::size_t const queued = sm->macQueueMgr()->pendingMacOp().size();
  sm->addMcastHost(group, 12, 3);  // published again, every module holds it: nothing sent, not counted
  EXPECT_EQ(sm->numAddMcastHosts(), 1u);
  EXPECT_EQ(sm->macQueueMgr()->pendingMacOp().size(), queued);
}

}  // namespace
