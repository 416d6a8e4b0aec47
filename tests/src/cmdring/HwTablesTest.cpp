// The hardware table shadows bound by the command ring: identity and geometry, records written into
// entry bits and read back, field checks, deletions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chip/KeldaL2EgrVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"
#include "chip/KeldaL2IngVtapEntry.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEccEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"
#include "cmdring/KeldaL2FapType.h"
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

namespace {

template <class T, class P>
T* realTable(P const& p) {
  auto* t = dynamic_cast<T*>(p.ptr());
  EXPECT_NE(t, nullptr);
  return t;
}

KeldaL2::VlanXlateParam portVlan(std::uint32_t id) {
  KeldaL2::VlanXlateParam p;
  p.entryIdIs(id);
  p.moduleIdIs(3);
  p.portIs(17);
  p.vlanIdIs(Bridging::VlanId(100));
  p.svpValidIs(true);
  p.svpIs(0x2345);
  p.outVlanValidIs(true);
  p.outVlanIdIs(200);
  p.tagActionProfilePtrIs(5);
  p.programHwIs(true);
  p.entryTypeIs(KeldaL2::vlanXlate_);
  return p;
}

TEST(HwTables, VlanXlateFormsShareTheTable) {
  for (std::uint32_t model : {2u, 8u}) {
    SCOPED_TRACE(model);
    World w(model, 1);
    w.chip(0);
    w.insert(0, 0);
    auto* t = realTable<KeldaL2::VlanXlateHwTable>(w.mgr->vlanXlateTable(0));
    EXPECT_EQ(t->tableId(), KeldaCentral::TableId(58));
    EXPECT_EQ(t->cmdsType(), KeldaCentral::CmdsType(46));
    EXPECT_EQ(t->bulkCmdsType(), KeldaCentral::CmdsType(128));
    EXPECT_EQ(t->magic(), 0xa3b1c1d3u);
    EXPECT_EQ(t->cmdsTypeVxlanDip(), KeldaCentral::CmdsType(47));
    EXPECT_TRUE(t->hasTableCounters(KeldaCentral::CmdsType(47)));
    EXPECT_EQ(t->entrySzWords(), KeldaL2::VlanXlateEntry::tableWidth(KeldaCentral::getChipType(model), 0));

    // Port source, outer VLAN key: written, checked and read back.
    KeldaL2::VlanXlateParam const p = portVlan(9);
    t->updateEntry(p);
    EXPECT_EQ(t->vlanXlateEntryType(9), KeldaL2::vlanXlate_);
    t->verify(p);
    EXPECT_EQ(t->getParam(9), [&] {
      KeldaL2::VlanXlateParam r = p;
      r.svpIs(0x2345);
      return r;
    }());
    KeldaL2::VlanXlateParam other = p;
    other.portIs(18);
    EXPECT_QIT_ASSERT(t->verify(other), "e.portNum() == param.port()");

    // Trunk wins over the source field; inner VLAN key; getParam keeps its default VLAN for it.
    KeldaL2::VlanXlateParam trunk = p;
    trunk.lagIs(true);
    trunk.vlanSvpIs(true);
    trunk.tgidIs(1000);
    trunk.ividTypeIs(true);
    trunk.sourceFieldIs(0xffff);
    t->updateEntry(trunk);
    KeldaL2::VlanXlateEntry const e(KeldaL2::fapType(), t->entry(9), U16(t->entrySzWords() * 4), true, 0);
    EXPECT_EQ(e.t(), 1u);
    EXPECT_EQ(e.tgid(), 1000u);
    EXPECT_EQ(e.keyType(), 5u);
    EXPECT_EQ(e.ovid(), 0u);
    EXPECT_EQ(e.ivid(), 100u);
    t->verify(trunk);
    KeldaL2::VlanXlateParam back = t->getParam(9);
    EXPECT_TRUE(back.lag());
    EXPECT_EQ(back.tgid(), 1000u);
    EXPECT_EQ(back.port(), 0u);
    EXPECT_EQ(back.vlanId(), Bridging::VlanId(1));

    // The destination-IP form: most significant byte first; read back whatever the module.
    KeldaL2::VlanXlateVxlanDipParam dip;
    dip.entryIdIs(9);
    dip.moduleIdIs(3);
    dip.dipIs(Nexo::IpAddr::fromString("10.1.2.3"));
    t->updateVxlanDipEntry(dip);
    KeldaL2::VlanXlateVxlanDipEntry const d(KeldaL2::fapType(), t->entry(9), U16(t->entrySzWords() * 4), true,
                                            0);
    EXPECT_EQ(d.dip(), 0x0a010203u);
    EXPECT_EQ(d.keyType(), 18u);
    EXPECT_EQ(t->vlanXlateEntryType(9), KeldaL2::vxlanDip_);
    t->verifyVxlanDip(dip);
    EXPECT_EQ(t->getVxlanDipParam(9).dip(), dip.dip());
    EXPECT_EQ(t->getVxlanDipParam(9).moduleId(), 0u);
    t->getParam(9);  // another form: read without stopping
    EXPECT_QIT_ASSERT(t->verify(p), "e.mplsAction() == param.svpValid()");

    // A deletion zeroes the entry; an empty entry is of no form and reads back without stopping.
    KeldaL2::VlanXlateVxlanDipParam del = dip;
    del.deletionIs(true);
    t->updateVxlanDipEntry(del);
    EXPECT_TRUE(allZero(*t, 9));
    EXPECT_EQ(t->vlanXlateEntryType(9), KeldaL2::vlanXlateInvalid_);
    EXPECT_TRUE(allZero(*t, 9));
    t->verifyVxlanDip(del);
    EXPECT_EQ(t->getParam(9).vlanId(), Bridging::VlanId(1));
  }
}

TEST(HwTables, VlanXlateEccTableIsBoundToTheEccViewOnModel5) {
  World w(5, 1);
  w.chip(0);
  w.insert(0, 0);
  auto* ecc = realTable<KeldaL2::VlanXlateEccHwTable>(w.mgr->vlanXlateEccTable(0));
  U32 address = 0;
  U8 acc = 0, blk = 0;
  ASSERT_TRUE(KeldaL2::VlanXlateEccEntry::getSchanAddress(4, 0, address, acc, blk, 0, 0, 0));
  EXPECT_EQ(ecc->baseAddr(), address);
  EXPECT_EQ(ecc->maxEntries(), KeldaL2::VlanXlateEntry::entries(4, 0));
  EXPECT_EQ(ecc->magic(), 0xa3b1c1d3u);
  EXPECT_EQ(ecc->fapId(), KeldaCentral::HwTableBaseSingleChip::noFapId);
  EXPECT_EQ(ecc->vlanXlateEntryType(0), KeldaL2::vlanXlateInvalid_);
}

TEST(HwTables, EgrVlanXlateFormsAndTheirChecks) {
  for (std::uint32_t model : {2u, 5u}) {
    SCOPED_TRACE(model);
    World w(model, 1);
    w.chip(0);
    w.insert(0, 0);
    auto* t = realTable<KeldaL2::EgrVlanXlateHwTable>(w.mgr->egrVlanXlateTable(0));
    EXPECT_EQ(t->tableId(), KeldaCentral::TableId(59));
    EXPECT_EQ(t->cmdsType(), KeldaCentral::CmdsType(48));
    EXPECT_EQ(t->magic(), 0xa3b1c1d4u);
    for (std::uint32_t c : {49u, 50u, 51u}) EXPECT_TRUE(t->hasTableCounters(KeldaCentral::CmdsType(c))) << c;

    KeldaL2::EgrVlanXlateParam plain;
    plain.entryIdIs(4);
    plain.portGroupIdIs(0x105);
    plain.vlanIdIs(Bridging::VlanId(10));
    plain.innerVlanIdIs(Bridging::VlanIdOrNone(20));
    plain.outVlanIdIs(30);
    plain.tagActionProfilePtrIs(2);
    t->updateEntry(plain);
    EXPECT_QIT_ASSERT(t->verify(plain), "e.portGroupId() == param.portGroupId()");
    plain.portGroupIdIs(5);
    t->updateEntry(plain);
    t->verify(plain);
    EXPECT_FALSE(t->isEntryEgrVlanXlateVfi(4));
    KeldaL2::EgrVlanXlateParam const id = t->getParam(4);
    EXPECT_EQ(id.entryId(), 4u);
    EXPECT_EQ(id.entryType(), KeldaL2::egrVlanXlate);
    EXPECT_TRUE(id.programHw());
    EXPECT_EQ(id.outVlanId(), 0u);
    KeldaL2::EgrVlanXlateParam tap = plain;
    tap.tagActionProfilePtrIs(0x40);
    EXPECT_QIT_ASSERT(t->updateEntry(tap), "tagActionProfilePtr <= 0x3f");

    // DVP over the plain entry: no bit of it survives; newIvid is neither compared nor read back.
    KeldaL2::EgrVlanXlateDvpParam dvp;
    dvp.entryIdIs(4);
    dvp.dvpIs(0x1234);
    dvp.vlanIdIs(Bridging::VlanId(11));
    dvp.outVlanIdIs(31);
    dvp.newIvidIs(100);
    dvp.vlanSvpIs(true);
    t->updateVxlanDvpEntry(dvp);
    KeldaL2::EgrVlanXlateEntry const e(KeldaL2::fapType(), t->entry(4), U16(t->entrySzWords() * 4), true, 0);
    EXPECT_EQ(e.ivid(), 0u);
    EXPECT_EQ(e.entryType(), 1u);
    KeldaL2::EgrVlanXlateDvpParam differs = dvp;
    differs.newIvidIs(7);
    t->verifyVxlanDvp(differs);
    KeldaL2::EgrVlanXlateDvpParam back = t->getVxlanDvpParam(4);
    EXPECT_EQ(back.dvp(), 0x1234u);
    EXPECT_EQ(back.vlanId(), Bridging::VlanId(11));
    EXPECT_EQ(back.newIvid(), 0u);
    EXPECT_FALSE(back.vlanSvp());

    // VFI to VNI: the largest VNI round-trips; the check wants sdTagActionIfPresent 3.
    KeldaL2::EgrVlanXlateVxlanVfiParam vni;
    vni.entryIdIs(6);
    vni.vfiIs(0x1fff);
    vni.vniIs(Vxlan::Vni(0xffffff));
    t->updateVxlanVfiEntry(vni);
    t->verifyVxlanVfi(vni);
    EXPECT_EQ(t->getVxlanVfiParam(6).vni(), vni.vni());
    EXPECT_EQ(t->getVxlanVfiParam(6).vfi(), 0x1fffu);
    KeldaL2::EgrVlanXlateVxlanVfiEntry v(KeldaL2::fapType(), t->entry(6), U16(t->entrySzWords() * 4), true,
                                         0);
    v.sdTagActionIfPresentIs(1);
    EXPECT_QIT_ASSERT(t->verifyVxlanVfi(vni), "e.sdTagActionIfPresent() == 0x3");

    // DVP+VFI: only chip type 4 has its vfi.
    KeldaL2::EgrVlanXlateDvpVfiParam dv;
    dv.entryIdIs(8);
    dv.dvpIs(0x20);
    dv.vfiIs(0x30);
    dv.outVlanIdIs(5);
    if (model == 5) {
      t->updateEgrVlanXlateDvpVfiEntry(dv);
      t->verifyEgrVlanXlateDvpVfi(dv);
      EXPECT_TRUE(t->isEntryEgrVlanXlateVfi(8));
      EXPECT_EQ(t->getEgrVlanXlateDvpVfiParam(8).outVlanId(), 0u);
      EXPECT_EQ(t->getEgrVlanXlateDvpVfiParam(8).vfi(), 0x30u);
    } else {
      EXPECT_QIT_ASSERT(t->updateEgrVlanXlateDvpVfiEntry(dv), "0");
    }

    KeldaL2::EgrVlanXlateVxlanVfiParam del = vni;
    del.deletionIs(true);
    t->updateVxlanVfiEntry(del);
    EXPECT_TRUE(allZero(*t, 6));
    EXPECT_FALSE(t->isEntryEgrVlanXlateVfi(6));
    t->verifyVxlanVfi(del);
  }
}

TEST(HwTables, TagActionProfiles) {
  World w(2, 1);
  auto* ing = realTable<KeldaL2::IngVlanTagActionProfileHwTable>(w.mgr->ivtapTable());
  auto* egr = realTable<KeldaL2::EgrVlanTagActionProfileHwTable>(w.mgr->evtapTable());
  EXPECT_EQ(ing->tableId(), KeldaCentral::TableId(60));
  EXPECT_EQ(ing->magic(), 0xa3b1c1d5u);
  EXPECT_EQ(egr->tableId(), KeldaCentral::TableId(61));
  EXPECT_EQ(egr->magic(), 0xa3b1c1d6u);
  EXPECT_EQ(ing->maxEntries(), 64u);

  KeldaL2::IvtapParam p;
  p.entryIdIs(3);
  p.utOtagActionIs(1);
  p.dtOtagActionIs(4);
  p.dtItagActionIs(3);
  p.sotIpriActionIs(6);
  ing->updateEntry(p);
  KeldaL2::IngVtapEntry const e(KeldaL2::fapType(), ing->entry(3), U16(ing->entrySzWords() * 4), true, 0);
  EXPECT_EQ(e.sotPotagAction(), 2u);
  EXPECT_EQ(e.dtPotagAction(), 2u);
  EXPECT_EQ(e.utOpriAction(), 1u);
  ing->verify(p);
  KeldaL2::IvtapParam back = ing->getParam(3);
  EXPECT_EQ(back.dtItagAction(), 0u);
  EXPECT_TRUE(back.programHw());
  EXPECT_EQ(back.sotIpriAction(), 6u);
  p.sotOtagActionIs(1);
  ing->updateEntry(p);
  KeldaL2::IngVtapEntry const f(KeldaL2::fapType(), ing->entry(3), U16(ing->entrySzWords() * 4), true, 0);
  EXPECT_EQ(f.sotPotagAction(), 0u);
  EXPECT_EQ(f.dtPotagAction(), 0u);
  KeldaL2::IvtapParam other = p;
  other.sotItagActionIs(2);
  EXPECT_QIT_ASSERT(ing->verify(other), "e.sotItagAction() == param.sotItagAction()");

  KeldaL2::EvtapParam q;
  q.entryIdIs(5);
  q.utOtagActionIs(2);
  q.sotItagActionIs(3);
  egr->updateEntry(q);
  KeldaL2::EvtapParam differs = q;
  differs.sotItagActionIs(1);
  egr->verify(differs);
  EXPECT_EQ(egr->getParam(5).sotItagAction(), 0u);
  EXPECT_EQ(egr->getParam(5).utOtagAction(), 2u);
  q.deletionIs(true);
  egr->updateEntry(q);
  EXPECT_TRUE(allZero(*egr, 5));
  egr->verify(q);
  EXPECT_EQ(egr->getParam(5).utOtagAction(), 0u);
}

}  // namespace
