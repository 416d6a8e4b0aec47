// Multicast MAC entries of groups: published at once for a programmed group (class id 6 when the CPU is a
// member), held while the group is pending and published in arrival order when it is programmed, moved
// between groups without a delete, withdrawn; the full-table id refused without change; the reconciliation
// after a warm restart, which deletes only stale keys and stops cleanly on a corrupt table; the MLAG bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "McastMgrWorld.h"
#include "Quill/QuillMap.h"
#include "support/ExpectAssert.h"
#include "support/RingTraceCapture.h"

namespace mcastmgr {
namespace {

// Adds a shorthand for reading the published record of a key. What still waits for a group is held
// apart from it, in the group manager's pending collection and queue, so the tests check both
// sides.
class MacEntries : public McastMgrWorld {
 protected:
  McastMacAddrInfo record(Bridging::MacVlanPair const& key) const { return table->mcastMacAddr(key); }
};

// The groups are recorded as programmed before their entries arrive, so nothing has to wait and
// both pending sizes stay at zero.
TEST_F(MacEntries, programmedGroupPublishesAtOnceWithTheCpuClass) {
  auto plain = group(ports({{0, 3}}));
  // The base fixture places "Cpu" at unit 0, bit 0, so this bitmap has the CPU as a member and its
  // record gets class id 6, while `plain` gets 0.
  auto withCpu = group(ports({{0, 0}, {0, 4}}));
  programmed(plain);
  programmed(withCpu);
  EXPECT_FALSE(helper->updateMacTableEntry(entry(1, macKey(1), plain)));
  EXPECT_FALSE(helper->updateMacTableEntry(entry(2, macKey(2), withCpu)));
  EXPECT_EQ(record(macKey(1)), McastMacAddrInfo(macKey(1), plain->groupIndex(), 0));
  EXPECT_EQ(record(macKey(2)), McastMacAddrInfo(macKey(2), withCpu->groupIndex(), 6));
  EXPECT_EQ(helper->pendingMcastMacAddrSize(), 0u);
  EXPECT_EQ(helper->mcastMacAddrPendingQueueSize(), 0u);
  EXPECT_TRUE(traced("addMcastHost for " + macKey(2).stringValue() + " with mcastId 4094 classId 6"));
}

TEST_F(MacEntries, pendingGroupHoldsEntriesUntilProgrammedThenPublishesInArrivalOrder) {
  auto g = group(ports({{0, 3}}));
  McastId const id(g->groupIndex());
  // Marks the group as still being written; entries for it are queued from here on.
  helper->pendingMcastGroupIs(id)->hwBitmapIs(g);
  for (std::uint64_t n : {5, 6, 7})
    helper->updateMacTableEntry(entry(static_cast<std::int64_t>(n), macKey(n), g));
  // Keys 5, 6 and 7 took queue indexes 0, 1 and 2. Key 5 now gives up 0 and takes 3, so the
  // publishing order becomes 6, 7, 5, still with one queue place per key.
  helper->updateMacTableEntry(entry(5, macKey(5), g));  // again: moves to the end under a new index
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);
  ASSERT_TRUE(helper->pendingMcastMacAddr(macKey(5)));
  EXPECT_EQ(helper->pendingMcastMacAddr(macKey(5))->queueIndex(), 3u);
  // Publishing for a group that is still pending is a broken precondition and asserts, so the
  // pending record has to be deleted first, as the next step does.
  EXPECT_QIT_ASSERT(helper->programMcastMacAddrInHardware(id), "!pendingMcastGroup( mcastId )");

  helper->pendingMcastGroupDel(id);
  programmed(g);
  // Drops the earlier traces so that the list below holds only what this call publishes.
  sink.records.clear();
  helper->programMcastMacAddrInHardware(id);
  std::vector<std::string> published;
  // The prefix is 17 characters long and the key's text 20 for these keys, which all use the
  // default VLAN 10. A key with a longer or shorter text would need another length here.
  for (auto const& m : traces())
    if (m.rfind("addMcastHost for ", 0) == 0) published.push_back(m.substr(17, 20));
  EXPECT_EQ(published, (std::vector<std::string>{macKey(6).stringValue(), macKey(7).stringValue(),
                                                 macKey(5).stringValue()}));
  EXPECT_EQ(table->mcastMacAddrSize(), 3u);
  EXPECT_EQ(helper->mcastMacAddrPendingQueueSize(), 0u);
}

// One key goes from programmed group A to pending group B, and is then withdrawn while it is both
// published for A and waiting for B.
TEST_F(MacEntries, movesBetweenGroupsWithoutADeleteAndWithdraws) {
  auto a = group(ports({{0, 3}}));
  auto b = group(ports({{0, 4}}));
  programmed(a);
  helper->updateMacTableEntry(entry(1, macKey(1), a));
  helper->pendingMcastGroupIs(McastId(b->groupIndex()))->hwBitmapIs(b);
  helper->updateMacTableEntry(entry(1, macKey(1), b));
  EXPECT_EQ(record(macKey(1)).mcastId(), a->groupIndex());  // still forwarding to A while B is written
  EXPECT_TRUE(helper->pendingMcastMacAddr(macKey(1)));

  // A single withdrawal has to clear both places: the published record that still names A and the
  // queued one for B. Were the queued one left, the key would come back once B is programmed.
  EXPECT_TRUE(helper->deleteMacTableEntry(entry(1, macKey(1), b)));
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);
  EXPECT_FALSE(helper->pendingMcastMacAddr(macKey(1)));
  EXPECT_EQ(helper->mcastMacAddrPendingQueueSize(), 0u);
  // Withdrawing an unknown key also returns true, so the result does not tell whether there was
  // anything to remove.
  EXPECT_TRUE(helper->deleteMacTableEntry(entry(2, macKey(2), b)));  // neither waiting nor published
}

// Tries the refusal on a key in each state: key 1 is published for A and key 2 waits for B.
TEST_F(MacEntries, fullTableIdIsRefusedAndChangesNothing) {
  auto a = group(ports({{0, 3}}));
  auto b = group(ports({{0, 4}}));
  programmed(a);
  helper->updateMacTableEntry(entry(1, macKey(1), a));
  helper->pendingMcastGroupIs(McastId(b->groupIndex()))->hwBitmapIs(b);
  helper->updateMacTableEntry(entry(2, macKey(2), b));                      // waits for B
  // Built directly and not through `group()`, so `createL2MulticastEntry()` never takes an id from
  // the pool. With index -1 the group also gives none back when it dies.
  Qit::Ptr<TestGroup> full = new TestGroup(ports({{0, 9}}), helper.ptr());  // groupIndex -1: no id
  EXPECT_FALSE(helper->updateMacTableEntry(entry(1, macKey(1), full)));
  EXPECT_FALSE(helper->updateMacTableEntry(entry(2, macKey(2), full)));
  EXPECT_EQ(record(macKey(1)).mcastId(), a->groupIndex());
  ASSERT_TRUE(helper->pendingMcastMacAddr(macKey(2)));  // still waits for B
  EXPECT_EQ(helper->pendingMcastMacAddr(macKey(2))->mcastId().value(), b->groupIndex());
  EXPECT_EQ(helper->pendingMcastMacAddrSize(), 1u);
  EXPECT_TRUE(traced("updateMacTableEntry " + macKey(1).stringValue() + " L2Mcast table is full"));
}

// The table starts with keys 1 to 4, and the starting entries claim 2, 4 and 9. Keys 1 and 3 are
// therefore stale and go, 2 and 4 keep their records, and 9 does not appear.
TEST_F(MacEntries, reconciliationDeletesOnlyStaleKeys) {
  for (std::uint64_t n : {1, 2, 3, 4}) table->mcastMacAddrIs(McastMacAddrInfo(macKey(n), 100, 0));
  // Starting entries are kept by virtual group, the first argument, so 10 and 11 count as two
  // entries although they claim the same key.
  helper->startingMcastEntryIs(entry(10, macKey(2), nullptr));
  helper->startingMcastEntryIs(entry(11, macKey(2), nullptr));  // same pair, other virtual group
  helper->startingMcastEntryIs(entry(12, macKey(4), nullptr));
  helper->startingMcastEntryIs(entry(13, macKey(9), nullptr));  // no record: none is made
  // A null entry throws and is not stored, so the size checked at the end is four.
  EXPECT_THROW(helper->startingMcastEntryIs(Qit::Ptr<Ozo::HardwareL2MulticastEntry>()), Qit::RangeException);
  helper->reconcileMcastEntries();
  EXPECT_EQ(table->mcastMacAddrSize(), 2u);
  EXPECT_EQ(record(macKey(2)).mcastId(), 100);
  EXPECT_EQ(record(macKey(4)).mcastId(), 100);
  // The working collection is emptied when the call ends, while the starting entries stay, since
  // the clearing of recovered groups still looks at them.
  EXPECT_EQ(helper->initialMcastMacAddrSize(), 0u);
  EXPECT_EQ(helper->startingMcastEntrySize(), 4u);
  EXPECT_TRUE(traced("deleted " + macKey(1).stringValue() + " from mcastMacAddrStatus"));
}

TEST_F(MacEntries, reconciliationStopsCleanlyOnACorruptTable) {
  for (std::uint64_t n : {1, 2, 3}) table->mcastMacAddrIs(McastMacAddrInfo(macKey(n), 100, 0));
  helper->startingMcastEntryIs(entry(10, macKey(2), nullptr));
  // Arms a failure for the next map read, which happens inside the reconciliation.
  Quill::corruptionOnNextReadIs("torn record");
  // The corruption is handled inside the call. No record is deleted, not even those of keys 1 and
  // 3, which no starting entry claims, and the working collection is still emptied.
  EXPECT_NO_THROW(helper->reconcileMcastEntries());
  EXPECT_EQ(table->mcastMacAddrSize(), 3u);
  EXPECT_EQ(helper->initialMcastMacAddrSize(), 0u);
}

TEST_F(MacEntries, clearingRecoveredGroupsWaitsForStartingEntriesThenFreesUnclaimedIds) {
  // Sets up id 4000 as a restart would leave it: allocated, marked in the index shadow and listed
  // as recovered, with no group claiming it.
  helper->allocatedMcastIdIs(4000, McastId(4000));
  helper->setL2mcIndexInHwShadow(McastId(4000));
  helper->recoveredMcastGroupIs(ports({{0, 1}}), McastId(4000));
  helper->startingMcastEntryIs(entry(10, macKey(2), nullptr));
  // Does nothing yet, because starting entry 10 is still present and may belong to a recovered
  // group.
  helper->maybeClearRecoveredMcastGroups();
  EXPECT_EQ(helper->recoveredMcastGroupSize(), 1u);
  helper->startingMcastEntryDel(10);
  // With the last starting entry gone, the id goes back to the recycled pool, its shadow mark is
  // cleared and the overflowed groups get one review, as an id is free again.
  helper->maybeClearRecoveredMcastGroups();
  EXPECT_EQ(helper->recoveredMcastGroupSize(), 0u);
  EXPECT_TRUE(helper->recycledMcastIdIteratorConst().isMemberOf(4000));
  EXPECT_FALSE(helper->l2mcIndexIsInHwShadow(McastId(4000)));
  EXPECT_EQ(helper->reviewOverflowedGroupsCount(), 1u);
  EXPECT_TRUE(traced("cleaned up all recoveredMcastGroups"));
}

TEST_F(MacEntries, mlagPortsAddAndRemoveOnlyOnChange) {
  // Unit 3 is the fourth unit counting from 0, so the bitmap has to grow to four units to hold the
  // bit.
  mapper->place("Ethernet1", 3, 40);
  helper->addOrRemoveMlagIntfPort("Ethernet1", true);
  EXPECT_EQ(helper->mlagIntfBitmap().numUnits(), 4u);
  EXPECT_TRUE(helper->mlagIntfBitmap().bit({3, 40, false}));
  // The count shows whether the bitmap was written at all, which comparing its contents would miss
  // for a repeated add.
  Qit::U64 const changes = helper->changeCount();
  helper->addOrRemoveMlagIntfPort("Ethernet1", true);
  helper->addOrRemoveMlagIntfPort("Ethernet9", true);  // no position
  EXPECT_EQ(helper->changeCount(), changes);
  helper->addOrRemoveMlagIntfPort("Ethernet1", false);
  EXPECT_TRUE(helper->mlagIntfBitmap().empty());
}

}  // namespace
// The reconciliation's ring-buffer records carry the MAC address and the VLAN id as two values, whole on a
// ring that keeps 24 bytes of a string.
TEST_F(MacEntries, reconciliationRingRecordsCarryTheMacAndTheVlanApart) {
  for (std::uint64_t n : {1, 2}) table->mcastMacAddrIs(McastMacAddrInfo(macKey(n), 100, 0));
  helper->startingMcastEntryIs(entry(10, macKey(2), nullptr));
  // Capturing starts after the table is filled, just before the call whose records matter.
  TestSupport::RingTraceCapture ring;
  helper->reconcileMcastEntries();
  std::vector<std::string> const lines = ring.lines();
  for (std::string const& want : {"added " + macKey(2).stringValue() + " to initialMcastMacAddr",
                                  "deleted " + macKey(1).stringValue() + " from mcastMacAddrStatus"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
}

}  // namespace mcastmgr
