// The flush indexes and the background flush worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Qit/Trace.h"
#include "ShadowWorld.h"
#include "support/ExpectAssert.h"

namespace ShadowTest {
namespace {

using KeldaL2::FlushSm;
using KeldaL2::MacEntryDb;

class FlushIndexes : public ShadowWorld {
 protected:
  void SetUp() override {
    ShadowWorld::SetUp();
    start();
    db = shadow->macEntryDb().ptr();
  }
  // Every index agrees with macInfo, and no node is left empty.
  void expectConsistent() {
    std::size_t listed = 0;
    for (std::uint16_t v = 1; v <= 4094; ++v) {
      auto vnode = db->vlanMacDb(Bridging::VlanId(v));
      if (!vnode) continue;
      for (auto const& [intf, pv] : vnode->portVlanMacDbs()) {
        EXPECT_GT(pv->macListSize(), 0u);
        EXPECT_EQ(pv->vlanId(), Bridging::VlanId(v));
        for (auto k = pv->macListFirst(); !(k == Bridging::MacVlanPair()); k = pv->macListNext(k)) {
          ++listed;
          EXPECT_EQ(k.vlanId(), Bridging::VlanId(v));
          EXPECT_EQ(db->macInfo(k).intfId(), intf);
          ASSERT_TRUE(db->portMacDb(intf));
          EXPECT_TRUE(db->portMacDb(intf)->macList(k));
        }
      }
    }
    EXPECT_EQ(listed, db->macInfoSize());
  }
  MacEntryDb* db = nullptr;
};

TEST_F(FlushIndexes, StayConsistentOverAddMoveAndRemove) {
  Nexo::IntfId a("Ethernet1"), b("Ethernet2");
  db->updateMacEntryDb(key(1, 10), a, true);
  EXPECT_TRUE(db->vlanMacDb(Bridging::VlanId(10)));
  EXPECT_TRUE(db->vlanMacDb(Bridging::VlanId(10))->portVlanMacDb(a));
  EXPECT_EQ(db->macInfo(key(1, 10)).intfId(), a);
  db->updateMacEntryDb(key(1, 10), a, true);  // twice: still one
  db->updateMacEntryDb(key(2, 10), a, true);
  db->updateMacEntryDb(key(3, 20), a, true);
  EXPECT_EQ(db->portMacDb(a)->macListSize(), 3u);
  EXPECT_EQ(db->vlanMacDb(Bridging::VlanId(10))->portVlanMacDb(a)->macListSize(), 2u);
  expectConsistent();

  db->updateMacEntryDb(key(1, 10), Nexo::IntfId(), false);
  EXPECT_EQ(db->vlanMacDb(Bridging::VlanId(10))->portVlanMacDb(a)->macListSize(), 1u);
  // Moving the VLAN 10 key to B drops A's VLAN 10 node but keeps A with its VLAN 20 key.
  db->updateMacEntryDb(key(2, 10), Nexo::IntfId(), false);
  db->updateMacEntryDb(key(2, 10), b, true);
  EXPECT_FALSE(db->vlanMacDb(Bridging::VlanId(10))->portVlanMacDb(a));
  EXPECT_EQ(db->portMacDb(a)->macListSize(), 1u);
  EXPECT_EQ(db->macInfo(key(2, 10)).intfId(), b);
  expectConsistent();

  db->updateMacEntryDb(key(3, 20), Nexo::IntfId(), false);
  EXPECT_FALSE(db->portMacDb(a));
  EXPECT_FALSE(db->vlanMacDb(Bridging::VlanId(20)));
  // The empty interface indexes nothing, and removing an unfiled key changes nothing but may leave a bare
  // VLAN node.
  db->updateMacEntryDb(key(4, 30), Nexo::IntfId(), true);
  db->updateMacEntryDb(key(5, 30), Nexo::IntfId(), false);
  EXPECT_EQ(db->macInfoSize(), 1u);
  EXPECT_TRUE(db->vlanMacDb(Bridging::VlanId(30)));
  EXPECT_EQ(db->vlanMacDb(Bridging::VlanId(30))->portVlanMacDbSize(), 0u);
  EXPECT_EQ(db->macInfo(key(9)).intfId(), Nexo::IntfId());
  expectConsistent();
}

// The interface a key is filed under stays the one it was filed with, whatever its shadow entry holds by
// then (a writer that changes the entry in place leaves the filing): asked, found and removed there, with
// the entry naming that interface, another one with keys of its own, one with no keys, no interface, or with
// no entry at all.
TEST_F(FlushIndexes, AKeyIsFoundAndRemovedUnderTheInterfaceItWasFiledWith) {
  Nexo::IntfId const a("Ethernet1"), b("Ethernet2"), c("Ethernet3");
  struct Case {
    char const* name;
    Nexo::IntfId entryIntf;
    bool entry;
  };
  Case const cases[] = {{"filed", a, true},
                        {"other with keys", b, true},
                        {"other without keys", c, true},
                        {"empty", Nexo::IntfId(), true},
                        {"no entry", a, false}};
  for (Case const& t : cases) {
    SCOPED_TRACE(t.name);
    shadow->resetToCleanState();
    for (std::uint32_t n = 1; n <= 3; ++n) learn(key(n), "Ethernet1");
    learn(key(4), "Ethernet2");
    if (t.entry) {
      KeldaL2::MacEntry e = tbl->macEntry(key(2));
      e.intfIdIs(t.entryIntf);
      tbl->macEntryIs(e);
    } else {
      tbl->macEntryDel(key(2));
    }
    EXPECT_EQ(db->macInfo(key(2)).intfId(), a);
    EXPECT_TRUE(db->filedUnder(key(2), a));
    EXPECT_FALSE(db->filedUnder(key(2), b));
    db->updateMacEntryDb(key(2), Nexo::IntfId(), false);
    EXPECT_EQ(db->macInfo(key(2)).intfId(), Nexo::IntfId());
    EXPECT_FALSE(db->portMacDb(a)->macList(key(2)));
    EXPECT_EQ(db->portMacDb(a)->macListSize(), 2u);
    EXPECT_EQ(db->portMacDb(b)->macListSize(), 1u);
    EXPECT_FALSE(db->portMacDb(c));
    EXPECT_EQ(db->macInfoSize(), 3u);
    // Removing it again changes nothing.
    db->updateMacEntryDb(key(2), Nexo::IntfId(), false);
    EXPECT_EQ(db->macInfoSize(), 3u);
    expectConsistent();
  }
}

// Adds in runs on one interface and VLAN, between runs elsewhere and removals that drop the nodes they
// were filed under: every add lands in the node of its own interface and VLAN, through the call and
// through the inline filing of a learn (`fileKey`).
class FilingRoads : public FlushIndexes, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(CallAndInline, FilingRoads, ::testing::Bool());

TEST_P(FilingRoads, RunsOfAddsBetweenRemovalsFileUnderTheirOwnNodes) {
  Nexo::IntfId a("Ethernet1"), b("Ethernet2");
  auto const file = [&](Bridging::MacVlanPair const& k, Nexo::IntfId const& intf) {
    if (GetParam())
      db->fileKey(k, intf);
    else
      db->updateMacEntryDb(k, intf, true);
  };
  struct Step {
    std::uint64_t n;
    std::uint16_t vlan;
    Nexo::IntfId intf;  // empty: the key is removed
  };
  Step const steps[] = {{1, 10, a},  {2, 10, a},  {3, 20, a},  {4, 20, a},  {5, 10, b}, {6, 10, a},
                        {1, 10, {}}, {2, 10, {}}, {6, 10, {}}, {7, 10, a},  {8, 10, a}, {3, 20, {}},
                        {4, 20, {}}, {9, 20, a},  {5, 10, {}}, {10, 10, b}, {7, 10, b}};
  std::map<Bridging::MacVlanPair, Nexo::IntfId> filed;
  for (Step const& s : steps) {
    SCOPED_TRACE(s.n);
    Bridging::MacVlanPair const k = key(s.n, s.vlan);
    if (s.intf.empty()) {
      db->updateMacEntryDb(k, Nexo::IntfId(), false);
      filed.erase(k);
    } else {
      if (filed.count(k)) db->updateMacEntryDb(k, Nexo::IntfId(), false);  // a move: out, then in
      file(k, s.intf);
      filed[k] = s.intf;
    }
    expectConsistent();
  }
  EXPECT_EQ(db->macInfoSize(), filed.size());
  for (auto const& [k, intf] : filed) {
    EXPECT_EQ(db->macInfo(k).intfId(), intf);
    ASSERT_TRUE(db->vlanMacDb(k.vlanId()));
    ASSERT_TRUE(db->vlanMacDb(k.vlanId())->portVlanMacDb(intf));
    EXPECT_TRUE(db->vlanMacDb(k.vlanId())->portVlanMacDb(intf)->macList(k));
  }
  shadow->resetToCleanState();
  file(key(11, 10), b);
  EXPECT_EQ(db->vlanMacDb(Bridging::VlanId(10))->portVlanMacDb(b)->macListSize(), 1u);
  expectConsistent();
}

// An emptied node is kept for reuse only when nothing else holds it: a walker's node whose last key goes
// keeps its interface, VLAN and (empty) list while the next adds, on another interface and VLAN, get nodes of
// their own; the nodes let go come back under the names of later adds, listing only those adds' keys.
TEST_F(FlushIndexes, AnEmptiedNodeHeldElsewhereIsNotReusedForLaterAdds) {
  Nexo::IntfId const a("Ethernet1"), b("Ethernet2"), c("Ethernet3");
  db->updateMacEntryDb(key(1, 10), a, true);
  db->updateMacEntryDb(key(2, 30), c, true);
  Qit::Ptr<KeldaL2::PortVlanMacDb> const heldVlanNode = db->vlanMacDb(Bridging::VlanId(10))->portVlanMacDb(a);
  Qit::Ptr<KeldaL2::PortMacDb> const heldPort = db->portMacDb(a);
  db->updateMacEntryDb(key(1, 10), Nexo::IntfId(), false);
  db->updateMacEntryDb(key(2, 30), Nexo::IntfId(), false);  // c's nodes, held by nobody, are let go
  EXPECT_FALSE(db->portMacDb(a));
  EXPECT_FALSE(db->vlanMacDb(Bridging::VlanId(10)));
  for (std::uint64_t n = 3; n < 6; ++n) db->updateMacEntryDb(key(n, 20), b, true);
  db->updateMacEntryDb(key(6, 40), a, true);
  EXPECT_EQ(heldVlanNode->intfId(), a);
  EXPECT_EQ(heldVlanNode->vlanId(), Bridging::VlanId(10));
  EXPECT_EQ(heldVlanNode->macListSize(), 0u);
  EXPECT_EQ(heldVlanNode->macListFirst(), Bridging::MacVlanPair());
  EXPECT_EQ(heldPort->intfId(), a);
  EXPECT_EQ(heldPort->macListSize(), 0u);
  EXPECT_NE(db->portMacDb(a), heldPort);
  EXPECT_EQ(db->portMacDb(a)->macListSize(), 1u);
  auto const bNode = db->vlanMacDb(Bridging::VlanId(20))->portVlanMacDb(b);
  ASSERT_TRUE(bNode);
  EXPECT_NE(bNode, heldVlanNode);
  EXPECT_EQ(bNode->macListSize(), 3u);
  EXPECT_EQ(bNode->macListFirst(), key(3, 20));
  EXPECT_EQ(db->portMacDb(b)->macListSize(), 3u);
  EXPECT_FALSE(db->portMacDb(c));
  EXPECT_FALSE(db->vlanMacDb(Bridging::VlanId(30)));
  expectConsistent();
}

// Many keys on two interfaces, filed in no order (the key lists split and spill their chunks): every key
// filed is found under its interface, after removals, after the keys are filed again, and after macInfo
// is emptied.
TEST_F(FlushIndexes, KeysAreFoundUnderTheirInterfaceThroughGrowthAndRemovals) {
  Nexo::IntfId const a("Ethernet1"), b("Ethernet2");
  std::vector<Bridging::MacVlanPair> keys;
  // Distinct addresses (an odd multiplier is a bijection on 24 bits), spread over the index.
  for (std::uint32_t n = 1; n <= 100000; ++n)
    keys.push_back(key((n * 40503u) & 0xffffffu, std::uint16_t(1 + n % 7)));
  for (std::size_t i = 0; i < keys.size(); ++i) db->updateMacEntryDb(keys[i], i % 2 ? a : b, true);
  auto const expectFiled = [&](auto const& filed) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      Nexo::IntfId const want = filed(i) ? (i % 2 ? a : b) : Nexo::IntfId();
      ASSERT_EQ(db->macInfo(keys[i]).intfId(), want) << i;
      count += filed(i);
    }
    EXPECT_EQ(db->macInfoSize(), count);
  };
  expectFiled([](std::size_t) { return true; });
  for (std::size_t i = 0; i < keys.size(); i += 3) db->updateMacEntryDb(keys[i], Nexo::IntfId(), false);
  expectFiled([](std::size_t i) { return i % 3 != 0; });
  for (std::size_t i = 0; i < keys.size(); i += 3) db->updateMacEntryDb(keys[i], i % 2 ? a : b, true);
  expectFiled([](std::size_t) { return true; });
  expectConsistent();
  db->macInfoDelAll();
  EXPECT_EQ(db->macInfoSize(), 0u);
  EXPECT_EQ(db->macInfo(keys[1]).intfId(), Nexo::IntfId());
}

TEST(MacKeyList, AgreesWithAnOrderedSetOverRandomInsertsErasesAndWalks) {
  KeldaL2::MacKeyList list;
  std::set<std::uint64_t> model;
  std::uint64_t x = 12345, changes = 0;
  auto next = [&] { return (x = x * 6364136223846793005ull + 1442695040888963407ull) >> 40; };
  for (int round = 0; round < 20000; ++round) {
    // Every fourth key past the largest: runs of addresses in order fill chunks at the end.
    std::uint64_t k = round % 4 == 0 && !model.empty() ? *model.rbegin() + 1 : 1 + next() % 3000;
    if (round % 4 != 0 && next() % 3 == 0) {
      EXPECT_EQ(list.erase(k), model.erase(k) == 1);
    } else {
      EXPECT_EQ(list.insert(k), model.insert(k).second);
    }
    if (round % 997 == 0) {
      ASSERT_EQ(list.size(), model.size());
      std::uint64_t from = next() % 3000;
      auto it = model.lower_bound(from);
      EXPECT_EQ(list.atOrAfter(from), it == model.end() ? 0u : *it);
      // A walk that erases every key it visits still visits each remaining key once, in order.
      std::vector<std::uint64_t> seen;
      list.walk(from, ~0ull, changes, [&](std::uint64_t v) {
        seen.push_back(v);
        if (v % 2) {
          list.erase(v);
          model.erase(v);
          ++changes;
        }
        return true;
      });
      for (std::uint64_t v : seen) EXPECT_TRUE(v >= from);
      EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
      EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    }
  }
  std::vector<std::uint64_t> all;
  list.walk(0, ~0ull, changes, [&](std::uint64_t v) {
    all.push_back(v);
    return true;
  });
  EXPECT_EQ(all, std::vector<std::uint64_t>(model.begin(), model.end()));
  EXPECT_EQ(list.walk(0, ~0ull, changes, [](std::uint64_t) { return false; }),
            all.empty() ? 0u : all.front());
}

TEST_F(FlushIndexes, RefuseKeysWithoutVlanAndRemovalsOfUnlistedKeys) {
  Bridging::MacVlanPair noVlan(Nexo::EthAddr(0, 0, 0, 0, 0, 1), Bridging::VlanId::unchecked(0));
  EXPECT_QIT_ASSERT(db->updateMacEntryDb(noVlan, Nexo::IntfId("Ethernet1"), true), "key.vlanId()");
  Bridging::MacVlanPair highVlan(Nexo::EthAddr(0, 0, 0, 0, 0, 1), Bridging::VlanId::unchecked(4095));
  EXPECT_THROW(db->updateMacEntryDb(highVlan, Nexo::IntfId("Ethernet1"), true), Qit::RangeException);
  db->updateMacEntryDb(key(1), Nexo::IntfId("Ethernet1"), true);
  EXPECT_QIT_ASSERT(db->updateMacEntryDb(key(1), Nexo::IntfId("Ethernet2"), false),
                    "portVlanMacDb->macList( key )");
}

TEST_F(FlushIndexes, ReachUpdateByName) {
  Qit::Ptr<Qit::GenericIf::List> args = new Qit::GenericIf::List();
  args->itemIs(Qit::genericIfValue(key(1)));
  args->itemIs(Qit::genericIfValue(Nexo::IntfId("Ethernet1")));
  args->itemIs(Qit::genericIfValue(true));
  Qit::Ptr<Qit::GenericIf> gi = Qit::genericIf(shadow->macEntryDb());
  gi->attributeOp(Qit::GenericIf::AttributeOp(gi->attributeId("updateMacEntryDb"), 0), nullptr,
                  Qit::Ptr<Qit::GenericIf>(args.ptr()));
  EXPECT_EQ(db->macInfo(key(1)).intfId(), Nexo::IntfId("Ethernet1"));
}

class FlushWorker : public ShadowWorld {
 protected:
  void SetUp() override {
    ShadowWorld::SetUp();
    start();
    shadow->handleModule(module(0, 1), true);
  }
  // Entries learned and programmed on module 0.
  void fill(std::uint32_t from, std::uint32_t count, std::string const& intf, std::uint16_t vlan) {
    for (std::uint32_t n = from; n < from + count; ++n) {
      learn(key(n, vlan), intf);
      shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(n, vlan), intf, 0x1));
    }
  }
  Qit::Ptr<KeldaL2::KeldaMacAddrCmd> flushCmd(Ozo::IndirectAccessMacCmdType op, std::uint16_t vlan,
                                              std::string const& intf, std::uint64_t txn) {
    auto c = KeldaL2::keldaMacAddrCmdFactory(
        op, Ozo::MacEntryKey(Nexo::EthAddr(), Bridging::VlanId::unchecked(vlan)), Nexo::IntfId(intf),
        Bridging::EntryType(0), -1, txn, 0, PortType::fpPort, KeldaPortId(), KeldaLag(),
        KeldaL2::VxlanInfo());
    return c;
  }
  Ozo::MacProgramStatus flush(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const& c) {
    return shadow->flush(Qit::Ptr<Ozo::IndirectAccessMacCmd>(c.ptr()));
  }
  void runSlices() { Qit::activityManager()->runUntilIdle(); }
};

TEST_F(FlushWorker, AVlanFlushOfTenThousandEntriesSpansSlicesAndKeepsStaticAndMarkedEntries) {
  fill(0, 5000, "Ethernet1", 10);
  fill(5000, 5000, "Ethernet2", 10);
  fill(20000, 100, "Ethernet1", 20);  // another VLAN: untouched
  learn(key(30000, 10), "Ethernet1", true);
  shadow->markForDeletion(key(1, 10));
  helper.removed.clear();
  // Each removal takes a millisecond of manual time: a 2-second slice holds about two thousand.
  helper.removeCost = 0.001;
  auto c = flushCmd(Ozo::macCmdFlushVlan, 10, "", 7);
  EXPECT_EQ(flush(c), Ozo::macProgramBusy);
  EXPECT_EQ(shadow->flushSm()->backlogSize(), 0u);
  std::uint64_t before = shadow->flushSm()->dispatchCount();
  runSlices();
  EXPECT_GE(shadow->flushSm()->dispatchCount() - before, 5u);
  EXPECT_EQ(shadow->flushSm()->status(), FlushSm::smDone);
  EXPECT_EQ(helper.flushCompleted, 1);
  std::set<Bridging::MacVlanPair> removed(helper.removed.begin(), helper.removed.end());
  EXPECT_EQ(removed.size(), helper.removed.size());
  EXPECT_EQ(removed.size(), 9999u);
  EXPECT_FALSE(removed.count(key(1, 10)));
  EXPECT_FALSE(removed.count(key(30000, 10)));
  EXPECT_FALSE(removed.count(key(20000, 20)));
  // The queue offers the finished command again: success, with nothing more done.
  EXPECT_EQ(flush(c), Ozo::macProgramSuccess);
  EXPECT_EQ(shadow->flushSm()->updatesSeen(), 1u);
}

TEST_F(FlushWorker, WalksPortsLagsAndEverythingAndResumesAfterItsBookmarkWent) {
  fill(0, 30, "Ethernet1", 10);
  fill(100, 30, "Ethernet1", 20);
  fill(200, 30, "Port-Channel7", 10);
  MacEntry unindexed(key(300, 30));  // a drop entry without interface, in no index
  unindexed.validIs(1);
  shadow->macEntryIs(unindexed);
  struct Case {
    Ozo::IndirectAccessMacCmdType op;
    std::uint16_t vlan;
    char const* intf;
    std::size_t removed;
  } const cases[] = {
      {Ozo::macCmdFlushVlanPort, 20, "Ethernet1", 30},
      {Ozo::macCmdFlushPort, 0, "Ethernet1", 60},
      {Ozo::macCmdFlushVlanLag, 10, "Port-Channel7", 30},
      {Ozo::macCmdFlushLag, 0, "Port-Channel7", 30},
      {Ozo::macCmdFlushVlan, 99, "", 0},
      {Ozo::macCmdFlushAll, 0, "", 91},
  };
  std::uint64_t txn = 10;
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op);
    // Unmark everything so that each walk starts from the same table.
    for (auto it = tbl->macEntryIteratorConst(); it; ++it) {
      MacEntry e = it.value();
      e.markedForDeletionIs(0);
      tbl->macEntryIs(e);
    }
    helper.removed.clear();
    helper.removeCost = 0.5;  // four removals per slice
    auto cm = flushCmd(c.op, c.vlan, c.intf, ++txn);
    EXPECT_EQ(flush(cm), Ozo::macProgramBusy);
    runSlices();
    EXPECT_EQ(shadow->flushSm()->status(), FlushSm::smDone);
    std::set<Bridging::MacVlanPair> removed(helper.removed.begin(), helper.removed.end());
    EXPECT_EQ(removed.size(), c.removed);
    EXPECT_EQ(helper.removed.size(), c.removed);
    EXPECT_EQ(flush(cm), Ozo::macProgramSuccess);
  }

  // A VLAN walk whose bookmarked interface went between slices resumes with the next interface.
  for (auto it = tbl->macEntryIteratorConst(); it; ++it) {
    MacEntry e = it.value();
    e.markedForDeletionIs(0);
    tbl->macEntryIs(e);
  }
  helper.removed.clear();
  helper.removeCost = 0.5;
  auto cm = flushCmd(Ozo::macCmdFlushVlan, 10, "", ++txn);
  flush(cm);
  Qit::activityManager()->runOnce();  // one slice: four removals on Ethernet1
  ASSERT_EQ(shadow->flushSm()->status(), FlushSm::smBusy);
  ASSERT_TRUE(shadow->flushSm()->bookmark().valid());
  EXPECT_EQ(shadow->flushSm()->bookmark().intfId(), Nexo::IntfId("Ethernet1"));
  for (std::uint32_t n = 0; n < 30; ++n) {
    shadow->markForDeletion(key(n, 10));
    shadow->entryDel(cmd(Ozo::macCmdDelete, key(n, 10), "", 0x1));
  }
  ASSERT_FALSE(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet1"))->macList(key(5, 10)));
  runSlices();
  std::set<Bridging::MacVlanPair> removed(helper.removed.begin(), helper.removed.end());
  EXPECT_EQ(removed.size(), 34u);
  EXPECT_TRUE(removed.count(key(200, 10)));
  EXPECT_TRUE(removed.count(key(229, 10)));
}

TEST_F(FlushWorker, RepeatsAndReplacementsOfTheRequest) {
  fill(0, 20, "Ethernet1", 10);
  helper.removeCost = 0.5;
  auto first = flushCmd(Ozo::macCmdFlushPort, 0, "Ethernet1", 1);
  EXPECT_EQ(flush(first), Ozo::macProgramBusy);
  Qit::activityManager()->runOnce();
  ASSERT_EQ(shadow->flushSm()->status(), FlushSm::smBusy);
  // The same transaction again: busy, not counted, the walk goes on.
  EXPECT_EQ(flush(first), Ozo::macProgramBusy);
  EXPECT_EQ(shadow->flushSm()->updatesSeen(), 1u);
  // Another transaction replaces it; the next slice starts over for it.
  auto second = flushCmd(Ozo::macCmdFlushVlanPort, 10, "Ethernet1", 2);
  EXPECT_EQ(flush(second), Ozo::macProgramBusy);
  EXPECT_EQ(shadow->flushSm()->updatesSeen(), 2u);
  runSlices();
  EXPECT_EQ(shadow->flushSm()->workingOnTransactionId(), 2u);
  EXPECT_EQ(helper.flushCompleted, 1);
  EXPECT_EQ(flush(second), Ozo::macProgramSuccess);
  EXPECT_EQ(shadow->flushSm()->backlogSize(), 0u);
  auto third = flushCmd(Ozo::macCmdFlushAll, 0, "", 3);
  EXPECT_EQ(flush(third), Ozo::macProgramBusy);
  EXPECT_EQ(shadow->flushSm()->backlogSize(), 1u);
}

TEST_F(FlushWorker, AVlanFlushWithAVlanOutOfRangeIsRefusedAtOnce) {
  fill(0, 3, "Ethernet1", 10);
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2MacTblShadow", 0, true);
  for (auto op : {Ozo::macCmdFlushVlanPort, Ozo::macCmdFlushVlan, Ozo::macCmdFlushVlanLag}) {
    for (std::uint16_t vlan : {std::uint16_t(0), std::uint16_t(4095)}) {
      auto const cmd = flushCmd(op, vlan, "Ethernet1", 50 + vlan);
      EXPECT_EQ(flush(cmd), Ozo::macProgramFailed);
      EXPECT_EQ(cmd->status(), Ozo::macProgramFailed);  // completed, not left as made (success)
    }
  }
  Qit::TraceHandle::levelIs("KeldaL2MacTblShadow", 0, false);
  runSlices();
  EXPECT_EQ(shadow->flushSm()->status(), FlushSm::smIdle);
  EXPECT_TRUE(helper.removed.empty());
  EXPECT_EQ(sink.messages("KeldaL2MacTblShadow").size(), 6u);
  // The worker still takes the next good command.
  EXPECT_EQ(flush(flushCmd(Ozo::macCmdFlushVlan, 10, "", 60)), Ozo::macProgramBusy);
  runSlices();
  EXPECT_EQ(helper.removed.size(), 3u);
}

TEST_F(FlushWorker, StatusHasItsTextForms) {
  EXPECT_EQ(stringValue(FlushSm::smIdle), "smIdle");
  EXPECT_EQ(stringValue(FlushSm::smBusy), "smBusy");
  EXPECT_EQ(stringValue(FlushSm::smDone), "smDone");
  EXPECT_EQ(shadow->flushSm()->backlogQuantum(), 2.0);
  EXPECT_EQ(shadow->flushSm()->processBacklog(Qit::now()), 0u);
  EXPECT_EQ(shadow->flushSm()->status(), FlushSm::smIdle);
}

}  // namespace
}  // namespace ShadowTest
