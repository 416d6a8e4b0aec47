// The group id pool (top-down ids, reuse in the order freed, the full table) and the L2MC index DMA shadow
// (its size, the bit layout, the count word's rules, survival across a restart), with the object's
// defaults and its one-hot table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "McastMgrWorld.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "Qit/QitType.h"
#include "support/ExpectAssert.h"

namespace mcastmgr {
namespace {

// Drives the group manager's helper directly and checks which id a group gets and what is left
// once it is freed. A request is answered with an id recovered for its bitmap, a fresh id counted
// down from the top, a freed id, or -1 when none is left. Programming a group sets its bit in the
// index shadow, and freeing it clears that bit before the id can be reused. The shadow lives in a
// named DMA block that outlives the helper, so a second helper of the same name plays the
// restarted process and must attach before it touches the bits.
class Pool : public McastMgrWorld {};

TEST_F(Pool, freshObjectDefaults) {
  EXPECT_EQ(helper->requestTimeout(), 10.0);
  EXPECT_EQ(helper->allocatedMcastIdSize(), 0u);
  EXPECT_EQ(helper->pendingMcastGroupSize(), 0u);
  EXPECT_FALSE(helper->multicastSmIsStarting());
  EXPECT_TRUE(helper->mcastGroupHwCliRequest().empty());
  EXPECT_EQ(helper->mcastGroupShadowCliRequest().socket(), 0u);
  // The size is asserted first, since the lookups that follow mean little if the table was not
  // filled.
  ASSERT_EQ(helper->u32BitsetToPositionSize(), 32u);
  EXPECT_EQ(helper->u32BitsetToPosition(1), 0u);
  EXPECT_EQ(helper->u32BitsetToPosition(0x80000000u), 31u);
  // Keys are single-bit values, so 3, which has two bits set, must be absent rather than mapped to
  // either of its bits.
  EXPECT_FALSE(helper->u32BitsetToPositionIteratorConst().isMemberOf(3));
  // The counter is an unsigned 32-bit value and wraps: 0xffffffff plus 1 reads 0, with no
  // saturation and no assert.
  helper->totalNumSchanReadCmdsIs(0xffffffffu);
  helper->totalNumSchanReadCmdsInc(1);
  EXPECT_EQ(helper->totalNumSchanReadCmds(), 0u);
  EXPECT_EQ(KeldaL2McastHelper::qitAttributeId("reconcileMcastEntries") >= 0, true);
}

TEST_F(Pool, idsFromTheTopThenFreedOnesInTheOrderFreed) {
  // With 4096 ids the highest is 4095, and each further group takes the next one down.
  EXPECT_EQ(group(ports({{0, 1}}))->groupIndex(), 4095);
  EXPECT_EQ(group(ports({{0, 2}}))->groupIndex(), 4094);
  EXPECT_EQ(helper->allocatedMcastIdSize(), 2u);
}

// The variable is read after the helper has been built, because the fixture makes the helper
// before this body sets it. It belongs to the whole process, hence the unset at the end.
TEST_F(Pool, smallTablesHandOutSixteenIdsThenReuseThenFull) {
  ::setenv("KELDAL2_SMALLMCASTTABLES_ENABLE", "", 1);
  // The handles are kept so that a group can be found by its id later: ids run from 19 down to 4,
  // so the group with id n sits at position 19 - n.
  std::vector<Qit::Ptr<TestGroup>> groups;
  for (std::uint32_t i = 0; i < 16; ++i) groups.push_back(group(ports({{0, i + 1}})));
  EXPECT_EQ(groups.front()->groupIndex(), 19);
  EXPECT_EQ(groups.back()->groupIndex(), 4);
  {
    // The sink lives only in this block, so the single record it must hold comes from the
    // seventeenth request and not from the sixteen that succeeded.
    Qit::CapturingLogSink logs;
    // A full table gives the group index -1 instead of throwing; the refusal shows in the trace,
    // the log and the status counter.
    EXPECT_EQ(group(ports({{1, 1}}))->groupIndex(), -1);
    EXPECT_TRUE(traced("L2Mcast table is full"));
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].name, "KELDAL2_MCAST_TABLE_FULL");
    std::string const status = answer([&](Qit::U32 s) { helper->showL2Status(s, false); }, false);
    EXPECT_NE(status.find("Number of groups refused for a full table            1\n"), std::string::npos)
        << status;
  }

  // The ids are freed in an order that is neither ascending nor descending, so a pool that reused
  // them sorted, or last freed first, would fail. Id 10 is at position 9, id 7 at 12 and id 12 at
  // 7.
  for (long long id : {10, 7, 12}) groups[static_cast<std::size_t>(19 - id)]->prepareToDie();
  EXPECT_EQ(helper->recycledMcastIdSize(), 3u);
  EXPECT_EQ(helper->allocatedMcastIdSize(), 16u);  // freed ids stay allocated
  std::vector<long long> reused;
  // Three freed ids serve three requests; the fourth finds neither a freed nor a fresh id and gets
  // -1.
  for (std::uint32_t i = 0; i < 4; ++i) reused.push_back(group(ports({{2, i}}))->groupIndex());
  EXPECT_EQ(reused, (std::vector<long long>{10, 7, 12, -1}));
  // Freed ids are held twice, in a set that answers membership and a queue that keeps the order.
  // Both must drain together, or an id could be handed out while still marked as free.
  EXPECT_EQ(helper->recycledMcastIdSize(), 0u);
  EXPECT_EQ(helper->recycledMcastIdQSize(), 0u);
  ::unsetenv("KELDAL2_SMALLMCASTTABLES_ENABLE");
}

TEST_F(Pool, freeingClearsTheIndexBitAndForgetsTheGroup) {
  auto g = group(ports({{0, 3}}));
  // The group has to be programmed first, otherwise there would be no index bit or hardware entry
  // for the freeing to remove.
  programmed(g);
  McastId const id(g->groupIndex());
  EXPECT_TRUE(helper->l2mcIndexIsInHwShadow(id));
  g->prepareToDie();
  EXPECT_FALSE(helper->l2mcIndexIsInHwShadow(id));
  EXPECT_FALSE(helper->hwMcastGrpEntry(id));
  EXPECT_TRUE(traced("Mulitcast Group 4095 recycled"));
  // Membership in the freed set is the guard against a double free: a second destroy of the same
  // id asserts instead of queueing it again.
  EXPECT_QIT_ASSERT(helper->destroyGroupInHardware(id),
                    "!recycledMcastIdIteratorConst().isMemberOf( mcastId )");
}

// Every way into the freed set clears the id's index bit before anyone hears of it: the pool's own
// freeing, the setter, and a set by name.
TEST_F(Pool, anIdEnteringTheFreedSetLosesItsIndexBitByNameToo) {
  auto gi = Qit::genericIf(helper);
  Qit::AttributeId const attr = gi->attributeId("recycledMcastId");
  // Both ids start out allocated with their bit set, so that each of the two ways in has a bit to
  // clear.
  for (long long id : {4000, 4001}) {
    helper->allocatedMcastIdIs(id, McastId(id));
    helper->setL2mcIndexInHwShadow(McastId(id));
  }
  helper->recycledMcastIdIs(4000, McastId(4000));
  // Operation 128 sets an attribute by name, as 0 reads it; the collection key and the stored
  // value are passed separately and must name the same id here.
  gi->attributeOp({attr, 128}, Qit::genericIfValue(4001LL), Qit::genericIfValue(McastId(4001)));
  for (long long id : {4000, 4001}) {
    EXPECT_TRUE(helper->recycledMcastIdIteratorConst().isMemberOf(id)) << id;
    EXPECT_FALSE(helper->l2mcIndexIsInHwShadow(McastId(id))) << id;
  }
}

// The group manager's own members by name, attributes and operations interleaved as the type declares them.
TEST_F(Pool, theGroupManagersMembersByNameInDeclarationOrder) {
  // Order counts as much as content: a member added, dropped or moved in the type's declaration
  // has to be changed at the same place in this list.
  std::vector<std::string> const expected = {"handleParityEvent",
                                             "addOrRemoveMlagIntfPort",
                                             "l2mcStagingConfig",
                                             "l2StagingStatus",
                                             "flowL2McastConfig",
                                             "flowL2McastStatus",
                                             "l2McTablePartitionSizeL2",
                                             "l2McTablePartitionSizeL3",
                                             "allocatedMcastId",
                                             "recycledMcastId",
                                             "recycledMcastIdQ",
                                             "handleRecycledMcastId",
                                             "switchModId",
                                             "fabricModId",
                                             "recoverMcastGroupFromHwShadow",
                                             "recoveredMcastGroup",
                                             "multicastSmIsStarting",
                                             "startingMcastEntry",
                                             "initialMcastMacAddr",
                                             "maybeClearRecoveredMcastGroups",
                                             "mcIndexHwShadowSize",
                                             "mcIndexHwShadowPtr",
                                             "numMcIndicesInHwShadowPtr",
                                             "numMcIndicesInHwShadow",
                                             "attachToL2mcIndexHwShadow",
                                             "setL2mcIndexInHwShadow",
                                             "clearL2mcIndexInHwShadow",
                                             "l2mcIndexIsInHwShadow",
                                             "correctL2mcParityError",
                                             "handleModule",
                                             "doModuleCleanup",
                                             "pruningSm",
                                             "mcastChipProgrammer",
                                             "requestTimeout",
                                             "pendingMcastGroup",
                                             "readPendingMcastGroup",
                                             "hwMcastGrpEntry",
                                             "mcastGroupHwCliRequest",
                                             "mcastGroupHwCliReqId",
                                             "mcastGroupHwCliRequestCleanup",
                                             "mcastGroupShadowCliRequest",
                                             "mcastGroupShadowCliRequestCleanup",
                                             "addPendingOperation",
                                             "addReadPendingOperation",
                                             "addBulkReadPendingOperation",
                                             "addClearPendingOperation",
                                             "createSingleChipBitmapForModule",
                                             "syncAllGroupsToModule",
                                             "syncProgrammedGroupToModule",
                                             "syncPendingGroupsToModule",
                                             "mcastMacAddrPendingQueue",
                                             "pendingMcastMacAddr",
                                             "programMcastMacAddrInHardware",
                                             "deletePendingMcastMacAddr",
                                             "mcastMacAddrStatus",
                                             "writeGroupToHardware",
                                             "destroyGroupInHardware",
                                             "updateMacTableEntry",
                                             "deleteMacTableEntry",
                                             "reconcileMcastEntries",
                                             "handleU32BitsetToPositionInit",
                                             "u32BitsetToPosition",
                                             "showMcastGroupTable",
                                             "showMcastGroupTableCount",
                                             "showMcastGroupEntry",
                                             "showHardwareMcastGroupTable",
                                             "showHardwareMcastGroupEntry",
                                             "clearShadowMcastGroupTable",
                                             "mlagIntfBitmap",
                                             "mrouterIntfBitmap",
                                             "vfiModMcIdToPortBitmapDir",
                                             "totalNumSchanWriteCmds",
                                             "totalNumSchanWriteCmdsOnReservedEntries",
                                             "totalNumSchanReadCmds",
                                             "totalNumSchanClearCmds",
                                             "totalNumSchanBulkReadCmds",
                                             "showL2Status"};
  std::vector<std::string> own;
  // The type also lists members whose ids come before handleParityEvent; the filter drops them, so
  // that only the helper's own are compared.
  for (Qit::Member const& m : Qit::QitType::type("KeldaL2::KeldaL2McastHelper")->members())
    if (m.id >= KeldaL2McastHelper::AttrId::handleParityEvent) own.push_back(m.name);
  EXPECT_EQ(own, expected);
}

// The index shadow's two pointers are read by name and refused as a set; the bit-position table is built
// again by name.
TEST_F(Pool, shadowPointersAreReadOnlyByNameAndTheBitPositionsAreRebuiltByName) {
  auto gi = Qit::genericIf(helper);
  auto read = [&](char const* name) {
    return gi->attributeOp({gi->attributeId(name), 0}, nullptr, nullptr)->valueAs<Qit::U8*>();
  };
  EXPECT_EQ(read("mcIndexHwShadowPtr"), helper->mcIndexHwShadowPtr());
  // The count word is the last four bytes of the shadow, so its address follows from the size: 516
  // - 4 puts it at offset 512 for 4096 ids.
  EXPECT_EQ(read("numMcIndicesInHwShadowPtr"),
            helper->mcIndexHwShadowPtr() + helper->mcIndexHwShadowSize() - 4);
  for (char const* name : {"mcIndexHwShadowPtr", "numMcIndicesInHwShadowPtr"}) {
    // The set must throw. Reaching the failure line means that a null pointer was accepted, and
    // the exception's detail must be the attribute's name.
    try {
      gi->attributeOp({gi->attributeId(name), 128}, nullptr,
                      Qit::genericIfValue(static_cast<Qit::U8*>(nullptr)));
      ADD_FAILURE() << name << " set by name";
    } catch (Qit::OpNotSupportedException const& e) {
      EXPECT_EQ(e.detail(), name);
    }
  }
  EXPECT_EQ(helper->mcIndexHwShadowPtr(), read("mcIndexHwShadowPtr"));

  // Damages the table in two ways, one true entry missing and one foreign key added, to tell a
  // refill from a clear and rebuild.
  helper->u32BitsetToPositionDel(Qit::U32(1) << 31);
  helper->u32BitsetToPositionIs(3, 7);
  gi->attributeOp({gi->attributeId("handleU32BitsetToPositionInit"), 0}, nullptr, new Qit::GenericIf::List());
  EXPECT_EQ(helper->u32BitsetToPosition(Qit::U32(1) << 31), 31u);
  EXPECT_EQ(helper->u32BitsetToPosition(3), 7u);  // rewritten bit by bit, nothing else removed
  // The 32 single-bit entries plus the foreign key 3, which the refill leaves alone.
  EXPECT_EQ(helper->u32BitsetToPositionSize(), 33u);
  EXPECT_TRUE(traced("handleU32BitsetToPositionInit"));
}

TEST_F(Pool, recoveredBitmapReclaimsItsId) {
  auto const b = ports({{0, 5}, {1, 6}});
  // The recovered id is also marked as allocated, so the downward walk cannot give it to another
  // group.
  helper->allocatedMcastIdIs(4000, McastId(4000));
  helper->recoveredMcastGroupIs(b, McastId(4000));
  EXPECT_EQ(group(b)->groupIndex(), 4000);
  EXPECT_EQ(helper->recoveredMcastGroupSize(), 0u);
  EXPECT_TRUE(traced("mcastId 4000 assigned for Hardware from recoveredMcastGroup"));
  EXPECT_EQ(group(b)->groupIndex(), 4094);  // the pair is claimed once; walked ids count as allocated
}

// After a warm restart the recovery rebuilt each group from the modules with an L2MC table only: a group
// with members on a module without one claims the id recovered for its members on the others.
TEST_F(Pool, aGroupWithMembersOnAModuleWithoutAnL2mcTableClaimsItsRecoveredId) {
  // Module 1 is the one registered with the helper; module 0 is left out, and its ports are
  // therefore ignored when a bitmap is matched with the recovered ones.
  helper->switchModIdIs(KeldaCentral::ModId(1), true);  // module 0 has no L2MC table: no programmer
  // Bitmap positions come from the mapper and need not equal the module ids, so the returned
  // positions are used below.
  std::uint32_t const unit1 = mapper->unitIdToBmpIndexIs(KeldaCentral::ModId(1));
  std::uint32_t const unit0 = mapper->unitIdToBmpIndexIs(KeldaCentral::ModId(0));
  helper->allocatedMcastIdIs(4000, McastId(4000));
  helper->recoveredMcastGroupIs(ports({{unit1, 6}}), McastId(4000));
  // Without module 0 this leaves port 5 on module 1, while the recovered bitmap has port 6. The
  // mismatch must not use up the recovered pair, which the next request still claims.
  EXPECT_EQ(group(ports({{unit0, 2}, {unit1, 5}}))->groupIndex(), 4094);  // other members there: a new id
  EXPECT_EQ(group(ports({{unit0, 2}, {unit1, 6}}))->groupIndex(), 4000);
  EXPECT_EQ(helper->recoveredMcastGroupSize(), 0u);
}

TEST(IndexShadowSize, table) {
  struct Case {
    Qit::U32 max, bytes;
  };
  // One bit per id, rounded up to whole 32-bit words, plus four bytes for the count. 100 ids need
  // 4 words, 16 + 4 = 20 bytes; 33 ids just spill into a second word, 8 + 4 = 12.
  for (Case c : {Case{100, 20}, Case{4096, 516}, Case{16384, 2052}, Case{32, 8}, Case{33, 12}})
    EXPECT_EQ(KeldaL2McastHelper::l2mcIndexHwShadowSize(c.max), c.bytes) << c.max;
}

class IndexShadow : public McastMgrWorld {};

// The count is the table size minus the lowest id above 3 ever set, not the number of bits set: id
// 4095 gives 1 and id 5 gives 4096 - 5 = 4091. It only grows here, so setting the higher id 10
// changes nothing.
TEST_F(IndexShadow, countCoversTheLowestIdAboveThree) {
  auto set = [&](long long id) { helper->setL2mcIndexInHwShadow(McastId(id)); };
  EXPECT_EQ(helper->numMcIndicesInHwShadow(), 0u);
  set(4095);
  EXPECT_EQ(helper->numMcIndicesInHwShadow(), 1u);
  set(5);
  EXPECT_EQ(helper->numMcIndicesInHwShadow(), 4091u);
  set(10);
  EXPECT_EQ(helper->numMcIndicesInHwShadow(), 4091u);
  helper->clearL2mcIndexInHwShadow(McastId(5));
  EXPECT_FALSE(helper->l2mcIndexIsInHwShadow(McastId(5)));
  // Clearing the lowest id does not shrink the count, although 10 is now the lowest one set and
  // would give 4086.
  EXPECT_EQ(helper->numMcIndicesInHwShadow(), 4091u);
  set(3);
  // Ids up to 3 get their bit but stay out of the count, which would otherwise have become 4093.
  EXPECT_TRUE(helper->l2mcIndexIsInHwShadow(McastId(3)));
  EXPECT_EQ(helper->numMcIndicesInHwShadow(), 4091u);
}

TEST_F(IndexShadow, bitsSurviveARestartAndUseOfItBeforeAttachStops) {
  helper->setL2mcIndexInHwShadow(McastId(50));
  helper->setL2mcIndexInHwShadow(McastId(90));
  auto again = keldaL2McastHelperFactory("keldaL2McastHelper", mapper, nullptr, nullptr);
  // A new helper has no pointer to the shadow until it attaches, so even a read asserts.
  EXPECT_QIT_ASSERT(again->l2mcIndexIsInHwShadow(McastId(50)), "ptr");
  again->attachToL2mcIndexHwShadow();
  EXPECT_TRUE(again->l2mcIndexIsInHwShadow(McastId(50)));
  EXPECT_TRUE(again->l2mcIndexIsInHwShadow(McastId(90)));
  EXPECT_FALSE(again->l2mcIndexIsInHwShadow(McastId(51)));
  // The count came back with the bits: the lowest id set is 50, and 4096 - 50 = 4046.
  EXPECT_EQ(again->numMcIndicesInHwShadow(), 4046u);
  DmaMem::BlockInfo info;
  ASSERT_TRUE(DmaMem::blockInfo("KeldaL2mcIndexHwShadow", &info));
  EXPECT_EQ(info.bytes, 516u);
  // The block is recorded under the agent's process name when the environment gives one, else
  // under a fixed fallback, so the test passes in either setting.
  EXPECT_EQ(info.owner,
            std::getenv("AGENT_PROCESS_NAME") ? std::getenv("AGENT_PROCESS_NAME") : "@KeldaL2McastHelper");
}

// A count no process can have written (above Max - 4: the lowest counted id is 4) is damage found at
// attach: logged, and the shadow starts afresh; the largest sound count is kept as it is.
TEST_F(IndexShadow, aCountBeyondTheIdsAboveThreeIsDamageAndTheShadowStartsAfresh) {
  struct Case {
    Qit::U32 count;
    // 4092 is 4096 - 4, the count when id 4 is set, and 4093 is the first impossible one. The two
    // largest values lie on either side of the sign bit, where a signed comparison would go wrong.
    bool damaged;
  } const cases[] = {{4092, false}, {4093, true}, {4096, true}, {0x7fffffff, true}, {0xffffffff, true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.count);
    // Set anew in each round, because a damaged round wipes the bits. The count is written
    // afterwards, replacing the 4046 that this id alone would give.
    helper->setL2mcIndexInHwShadow(McastId(50));
    helper->numMcIndicesInHwShadowIs(c.count);
    // Opened after the shadow has been prepared, so it records what building and attaching the
    // second helper logs: one record for damage, none for a sound count.
    Qit::CapturingLogSink logs;
    auto again = keldaL2McastHelperFactory("keldaL2McastHelper", mapper, nullptr, nullptr);
    again->attachToL2mcIndexHwShadow();
    EXPECT_EQ(again->numMcIndicesInHwShadow(), c.damaged ? 0u : c.count);
    EXPECT_EQ(again->l2mcIndexIsInHwShadow(McastId(50)), !c.damaged);
    ASSERT_EQ(logs.records.size(), c.damaged ? 1u : 0u);
    if (c.damaged) {
      EXPECT_EQ(logs.records[0].name, "KELDAL2_MCAST_INDEX_SHADOW_DAMAGED");
    }
  }
}

class SmallIndexShadow : public McastMgrWorld {
 protected:
  // A table of 100 ids does not fill its last word, which makes the rounding in the layout
  // visible.
  SmallIndexShadow() : McastMgrWorld(100) {}
};

TEST_F(SmallIndexShadow, layoutOfAHundredIds) {
  EXPECT_EQ(helper->mcIndexHwShadowSize(), 20u);
  EXPECT_EQ(helper->numMcIndicesInHwShadowPtr(), helper->mcIndexHwShadowPtr() + 16);
  helper->setL2mcIndexInHwShadow(McastId(37));
  // Id 37 is bit 5 of byte 4, since 37 = 4 * 8 + 5, and 1 << 5 is 0x20.
  EXPECT_EQ(helper->mcIndexHwShadowPtr()[4], 0x20);
  Qit::U32 count;
  // Reads the count straight from the block's bytes at offset 16, which checks the stored layout
  // and not just the getter: 100 - 37 = 63.
  std::memcpy(&count, helper->mcIndexHwShadowPtr() + 16, 4);
  EXPECT_EQ(count, 63u);
}

TEST(McastIdSet, ascendingOnceEachWithNotices) {
  // This test has no fixture, so it sets the group count itself before making the collection and
  // puts it back to 0 at the end.
  groupCountIs(4096);
  Qit::Ptr<McastIds> ids = mcastIdsFactory("ids");
  // 7 is added twice and out of order; iteration must show it once, in ascending place.
  for (long long id : {7, 3, 100, 7}) ids->mcastIdIs(McastId(id));
  std::vector<long long> order;
  for (auto it = ids->mcastIdIteratorConst(); it; ++it) order.push_back(it.key());
  EXPECT_EQ(order, (std::vector<long long>{3, 7, 100}));
  EXPECT_EQ(ids->mcastIdDel(7).value(), 7);
  // Deleting an id that is no longer there is harmless and returns the id 0, where the first
  // delete returned the one removed.
  EXPECT_EQ(ids->mcastIdDel(7).value(), 0);
  ids->mcastIdDelAll();
  EXPECT_EQ(ids->mcastIdSize(), 0u);
  groupCountIs(0);
}

}  // namespace
}  // namespace mcastmgr
