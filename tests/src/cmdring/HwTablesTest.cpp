// The hardware table shadows bound by the command ring: identity and geometry, records written into
// entry bits and read back, field checks, deletions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "agent/KeldaL2FapType.h"
#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "cmdring/KeldaL2HwTables.h"
#include "src/cmdring/helpers/CmdRingWorld.h"
#include "support/ExpectAssert.h"

namespace {

using CmdRingTest::World;

bool allZero(KeldaCentral::HwTableBase const& t, std::uint32_t id) {
  for (std::uint32_t w : World::shadowEntry(t, id)) {
    if (w != 0) return false;
  }
  return true;
}

template <class View>
void expectGeometry(KeldaCentral::HwTableBase const& t, ChipType_ type, std::uint32_t tableId,
                    std::uint32_t cmds, std::uint32_t bulk, std::uint32_t magic) {
  SCOPED_TRACE(tableId);
  EXPECT_EQ(t.tableId(), KeldaCentral::TableId(tableId));
  EXPECT_EQ(t.cmdsType(), KeldaCentral::CmdsType(cmds));
  EXPECT_EQ(t.bulkCmdsType(), KeldaCentral::CmdsType(bulk));
  EXPECT_EQ(t.magic(), magic);
  EXPECT_EQ(t.traceLvl(), 1u);
  EXPECT_EQ(t.cmdCount(), 1u);
  EXPECT_EQ(t.tableHdrSizeBytes(), 16u);
  EXPECT_EQ(t.maxEntries(), View::entries(type, 0));
  EXPECT_EQ(t.entrySzWords(), View::tableWidth(type, 0));
  U32 address = 0;
  U8 acc = 0, blk = 0;
  ASSERT_TRUE(View::getSchanAddress(type, 0, address, acc, blk, 0, 0, 0));
  EXPECT_EQ(t.baseAddr(), address);
  EXPECT_EQ(t.srcBlk(), acc);
  EXPECT_EQ(t.dstBlk(), blk);
  EXPECT_TRUE(t.hasTransactionIdTable(KeldaCentral::TableId(tableId)));
}

TEST(HwTables, MultiChipTablesBindTheirIdentityAndGeometry) {
  for (std::uint32_t model : {2u, 5u, 8u, 10u}) {
    SCOPED_TRACE(model);
    World w(model, 1);
    ChipType_ const type = KeldaCentral::getChipType(model);
    expectGeometry<KeldaL2::SourceVpEntry>(*w.mgr->sourceVpTable(), type, 55, 43, 125, 0xa3b1c1d1);
    expectGeometry<KeldaL2::VfiEntry>(*w.mgr->vfiTable(), type, 56, 44, 126, 0xa3b1c1d2);
    expectGeometry<KeldaL2::EgrVfiEntry>(*w.mgr->egrVfiTable(), type, 57, 45, 127, 0xa3b1c1d7);
  }
}

TEST(HwTables, SourceVpNeedsTheTable) {
  std::vector<std::uint8_t> buf(64), hdr(64);
  KeldaL2::SourceVpHwTable t("sourceVpTable");
  EXPECT_QIT_ASSERT(t.init(buf.data(), hdr.data(), 0x1000, 7), "populated");
  KeldaL2::VfiHwTable v("vfiTable");
  EXPECT_QIT_ASSERT(v.init(buf.data(), hdr.data(), 0x1000, 7), "populated");
  EXPECT_QIT_ASSERT(t.init(buf.data(), hdr.data(), 0x1000, 99), "0 && \"unsupported chip type\"");
}

KeldaL2::SourceVpParam sourceVp(std::uint32_t id) {
  KeldaL2::SourceVpParam p;
  p.entryIdIs(id);
  p.vfiIs(0x123);
  p.cmlFlagsNewIs(0x8);
  p.cmlFlagsMoveIs(0x4);
  p.classIdIs(0xabc);
  p.tpidEnableIs(0x3);
  p.srcModidIs(0xfe);
  p.srcPortIs(0x41);
  p.ipv4EnabledIs(true);
  p.trustDscpIs(true);
  p.trustDscpProfileIs(0x22);
  p.trustCosProfileIs(0x11);
  p.remapProfileIs(0x05);
  p.flexCtrPoolIdIs(3);
  p.flexCtrOffsetModeIs(2);
  p.flexCtrBaseCounterIdxIs(0x777);
  p.programHwIs(true);
  return p;
}

TEST(HwTables, SourceVpWritesReadsBackAndChecks) {
  for (std::uint32_t model : {2u, 8u}) {
    SCOPED_TRACE(model);
    World w(model, 1);
    w.chip(0);
    w.insert(0, 0);
    auto t = w.mgr->sourceVpTable();
    auto* table = dynamic_cast<KeldaL2::SourceVpHwTable*>(t.ptr());
    ASSERT_NE(table, nullptr);
    KeldaL2::SourceVpParam const p = sourceVp(7);
    table->updateEntry(p);
    EXPECT_EQ(table->pendingFapmask(7), 0x1u);

    KeldaL2::SourceVpEntry const e(KeldaL2::fapType(), table->entry(7), U16(table->entrySzWords() * 4), true,
                                   0);
    EXPECT_EQ(e.entryType(), 1u);
    EXPECT_EQ(e.sdTagMode(), 1u);
    EXPECT_EQ(e.networkPort(), 0u);
    EXPECT_EQ(e.ipv4L3Enable(), 1u);
    EXPECT_EQ(e.ipmcv4Enable(), 1u);
    EXPECT_EQ(e.ipv6L3Enable(), 0u);
    EXPECT_EQ(e.trustDscpV4(), 1u);
    EXPECT_EQ(e.trustDscpV6(), 1u);
    EXPECT_EQ(e.dot1PRemapPointer(), 5u);

    KeldaL2::SourceVpParam expected = p;
    expected.remapProfileIs(0);
    EXPECT_EQ(table->getParam(7), expected);
    table->verify(p);

    // The comparison takes the record's whole field: low bits written, the check fails.
    KeldaL2::SourceVpParam wide = p;
    wide.vfiIs(0x10123);
    table->updateEntry(wide);
    EXPECT_QIT_ASSERT(table->verify(wide), "e.vfi() == param.vfi()");
    KeldaL2::SourceVpParam other = p;
    other.srcPortIs(0x42);
    table->updateEntry(p);
    EXPECT_QIT_ASSERT(table->verify(other), "e.srcPort() == param.srcPort()");
    KeldaL2::SourceVpParam profile = p;
    profile.trustDscpProfileIs(0x80);
    EXPECT_QIT_ASSERT(table->updateEntry(profile), "trustDscpPtr <= 0x7f");

    // A deletion leaves the whole entry zero; its verify checks exactly that.
    KeldaL2::SourceVpParam del = p;
    del.deletionIs(true);
    table->updateEntry(del);
    EXPECT_TRUE(allZero(*table, 7));
    EXPECT_FALSE(table->isEntryValid(7));
    table->verify(del);
    EXPECT_QIT_ASSERT(table->verify(p), "isEntryValid( entryId ) == !deletion");
    // An entry id past the table is refused before anything is written or queued.
    std::uint32_t const last = table->maxEntries() - 1;
    std::vector<std::uint8_t> const before(table->entry(last),
                                           table->entry(last) + table->entrySzWords() * 4);
    EXPECT_THROW(table->updateEntry(sourceVp(table->maxEntries())), Qit::RangeException);
    EXPECT_EQ(std::vector<std::uint8_t>(table->entry(last), table->entry(last) + table->entrySzWords() * 4),
              before);
  }
}

TEST(HwTables, VfiWritesTheFieldsOfTheChipType) {
  struct Case {
    std::uint32_t model;
    bool stg, l3Iif, classId, vfiClassId;
  };
  for (Case c : {Case{2, false, false, false, false}, Case{8, false, false, true, false},
                 Case{5, true, true, false, true}}) {
    SCOPED_TRACE(c.model);
    World w(c.model, 1);
    auto t = w.mgr->vfiTable();
    auto* table = dynamic_cast<KeldaL2::VfiHwTable*>(t.ptr());
    ASSERT_NE(table, nullptr);
    KeldaL2::VfiParam p;
    p.entryIdIs(100);
    p.uucIndxIs(100);
    p.umcIndxIs(200);
    p.protocolPktIndexIs(9);
    p.vfiClassIdIs(0x21);
    p.flexCtrPoolIdIs(1);
    p.flexCtrOffsetModeIs(1);
    p.flexCtrBaseCounterIdxIs(0x55);
    p.programHwIs(true);
    if (c.stg) {
      p.stgIs(0x1f0);
      p.membershipProfilePtrIs(0x30);
      p.vfiProfilePtrIs(0x1e);
    }
    if (c.l3Iif) p.l3IifIs(0x3000);
    table->updateEntry(p);
    KeldaL2::VfiEntry const e(KeldaL2::fapType(), table->entry(100), U16(table->entrySzWords() * 4), true, 0);
    EXPECT_EQ(e.bcIndex(), 100u);
    EXPECT_EQ(e.uucIndex(), 100u);
    EXPECT_EQ(e.umcIndex(), 200u);
    EXPECT_EQ(e.isStgValid(), c.stg);
    EXPECT_EQ(e.isL3IifValid(), c.l3Iif);
    EXPECT_EQ(e.isClassIdValid(), c.classId);
    EXPECT_EQ(e.isVfiClassIdValid(), c.vfiClassId);
    table->verify(p);

    // The read-back leaves stg and the two profile pointers at 0; the class id only where the chip has one.
    KeldaL2::VfiParam expected = p;
    expected.stgIs(0);
    expected.membershipProfilePtrIs(0);
    expected.vfiProfilePtrIs(0);
    if (!c.classId && !c.vfiClassId) expected.vfiClassIdIs(0);
    EXPECT_EQ(table->getParam(100), expected);

    KeldaL2::VfiParam other = p;
    other.umcIndxIs(201);
    EXPECT_QIT_ASSERT(table->verify(other), "e.umcIndex() == param.umcIndx()");
    if (c.stg) {
      KeldaL2::VfiParam negative = p;
      negative.vfiProfilePtrIs(-1);
      EXPECT_QIT_ASSERT(table->updateEntry(negative), "vfiProfilePtr <= 0x1f");
      KeldaL2::VfiParam l3 = p;
      l3.l3IifIs(0x13000);
      table->updateEntry(l3);
      EXPECT_QIT_ASSERT(table->verify(l3), "e.l3Iif() == param.l3Iif()");
    }
  }
}

TEST(HwTables, EgrVfiCarriesItsOwnIndexOnChipType4) {
  for (std::uint32_t model : {2u, 5u}) {
    SCOPED_TRACE(model);
    World w(model, 1);
    auto t = w.mgr->egrVfiTable();
    auto* table = dynamic_cast<KeldaL2::EgrVfiHwTable*>(t.ptr());
    ASSERT_NE(table, nullptr);
    KeldaL2::EgrVfiParam p;
    p.entryIdIs(300);
    p.flexCtrPoolIdIs(2);
    p.flexCtrOffsetModeIs(1);
    p.flexCtrBaseCounterIdxIs(0x99);
    p.stgIs(model == 5 ? 17 : 0);
    table->updateEntry(p);
    KeldaL2::EgrVfiEntry const e(KeldaL2::fapType(), table->entry(300), U16(table->entrySzWords() * 4), true,
                                 0);
    if (model == 5) {
      EXPECT_EQ(e.ovid(), 300u);
      EXPECT_EQ(e.membershipProfilePtr(), 300u);
      EXPECT_EQ(e.enEfilter(), 1u);
      EXPECT_EQ(e.stg(), 17u);
    } else {
      EXPECT_FALSE(e.isOvidValid());
    }
    table->verify(p);
    EXPECT_EQ(table->getParam(300), p);
    KeldaL2::EgrVfiParam other = p;
    other.flexCtrBaseCounterIdxIs(0x98);
    EXPECT_QIT_ASSERT(table->verify(other), "e.flexCtrBaseCounterIdx() == param.flexCtrBaseCounterIdx()");
    KeldaL2::EgrVfiParam del = p;
    del.deletionIs(true);
    table->updateEntry(del);
    EXPECT_TRUE(allZero(*table, 300));
    table->verify(del);
  }
}

}  // namespace
