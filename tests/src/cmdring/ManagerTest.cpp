// The command-ring manager over simulated chips and doubles of the hardware table shadows: the DMA
// layout, modules and attachment, posting, the write paths, completions, downloads and the snapshot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "common/KeldaL2RetryDelay.h"
#include "src/cmdring/helpers/CmdRingWorld.h"
#include "support/ExpectAssert.h"

namespace {

using CmdRingTest::World;
using KeldaCentral::CmdsType;

std::uint32_t offsetOf(KeldaL2::L2CmdRingManager const& m, std::uint8_t const* p) {
  return static_cast<std::uint32_t>(p - m.shadowTableDmaHeader());
}

KeldaL2::VfiParam vfi(std::uint32_t entryId, std::uint16_t uuc, bool programHw = true) {
  KeldaL2::VfiParam p;
  p.entryIdIs(entryId);
  p.uucIndxIs(uuc);
  p.programHwIs(programHw);
  return p;
}

KeldaL2::VlanXlateParam vlanXlate(std::uint32_t module, std::uint32_t entryId, std::uint32_t port,
                                  bool programHw = true) {
  KeldaL2::VlanXlateParam p;
  p.moduleIdIs(module);
  p.entryIdIs(entryId);
  p.portIs(port);
  p.entryTypeIs(KeldaL2::vlanXlate_);
  p.programHwIs(programHw);
  return p;
}

TEST(CmdRingLayout, BlockOffsetsOfChipModel2) {
  World w(2, 1);
  auto const& m = *w.mgr;
  struct Row {
    char const* name;
    std::uint32_t offset;
  } const rows[] = {{"sourceVpTable", 4},
                    {"vfiTable", 327700},
                    {"egrVfiTable", 458788},
                    {"vlanXlateTable-0", 491572},
                    {"egrVlanXlateTable-0", 884804},
                    {"IngVlanTagActionProfileTable", 1212500},
                    {"EgrVlanTagActionProfileTable", 1213284}};
  ASSERT_EQ(m.hwShadow()->tables(), 7u);
  for (Row const& r : rows) {
    auto t = dynamic_cast<KeldaCentral::HwTableBase*>(m.hwShadow()->table(r.name).ptr());
    ASSERT_NE(t, nullptr) << r.name;
    EXPECT_EQ(offsetOf(m, t->buf()), r.offset) << r.name;
  }
  EXPECT_EQ(offsetOf(m, m.shadowTableDmaTrailer()), 1214580u);
  EXPECT_EQ(m.shadowTableDmaBytes(), 1214587u);
  EXPECT_EQ(m.shadowEntryHdrTableDmaTrailer() - m.shadowEntryHdrTableDmaHeader(), 65780);
  EXPECT_EQ(m.shadowEntryHdrDmaBytes(), 65784u);
  // Entry 0 of each table lies 16 bytes into its region, at the matching bus address.
  auto vfiTable = m.vfiTable();
  EXPECT_EQ(vfiTable->entry(0), vfiTable->buf() + 16);
  DmaMem::BlockInfo info;
  ASSERT_TRUE(DmaMem::blockInfo("KeldaL2HwShadowTable", &info));
  EXPECT_EQ(vfiTable->phyAddr(), info.busAddr + 327700 + 16);
  // The info block: its magic, then zeros.
  std::uint32_t magic;
  std::memcpy(&magic, m.shadowInfo(), 4);
  EXPECT_EQ(magic, 0xf1caf1cau);
  EXPECT_EQ(m.shadowInfo()[527], 0);
  char const* const agent = std::getenv("AGENT_PROCESS_NAME");
  EXPECT_EQ(info.owner, agent != nullptr ? agent : "@KeldaL2CmdRing");
  EXPECT_NO_THROW(m.verifyDma());
}

TEST(CmdRingLayout, ChipModel5AddsTheEccViewAndNoModulesLeaveOnlyIt) {
  World w(5, 0);
  std::vector<std::string> names;
  for (auto const& t : w.mgr->hwShadow()->tableList()) names.push_back(t->name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"sourceVpTable", "vfiTable", "egrVfiTable", "vlanXlateTableEcc",
                                      "IngVlanTagActionProfileTable", "EgrVlanTagActionProfileTable"}));
  EXPECT_QIT_ASSERT(w.mgr->vlanXlateTable(0), "modOffsetIteratorConst().isMemberOf( moduleId )");
}

TEST(CmdRingLayout, VerifyDmaCatchesAnOverwrittenMagic) {
  World w(2, 1);
  auto& m = *w.mgr;
  std::uint32_t const junk = 0x12345678;
  std::uint32_t saved;
  struct Case {
    std::uint8_t* at;
    char const* text;
  } const cases[] = {{m.shadowTableDmaTrailer(), "shadowTrl->magic == SHADOW_TRAILER_MAGIC"},
                     {m.shadowEntryHdrTableDmaTrailer(), "shadowHdrTrl->magic == SHADOW_TRAILER_MAGIC"},
                     {m.shadowTableDmaHeader(), "shadowHdr->magic == SHADOW_HEADER_MAGIC"}};
  for (Case const& c : cases) {
    std::memcpy(&saved, c.at, 4);
    std::memcpy(c.at, &junk, 4);
    EXPECT_QIT_ASSERT(m.verifyVfi(vfi(1, 2)), c.text);
    std::memcpy(c.at, &saved, 4);
  }
  m.verifyDma();
}

TEST(CmdRingManager, StartUpStateAndRepeatedInitialisation) {
  World w(2, 1);
  auto& m = *w.mgr;
  EXPECT_TRUE(m.initialized());
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0u);
  ASSERT_TRUE(m.cmdsStats());
  EXPECT_EQ(m.cmdsStats()->name(), "All");
  std::vector<std::uint32_t> filled;
  for (std::uint32_t t = 0; t < KeldaCentral::cmdsTypeMax; ++t) {
    if (auto s = m.perCmdsStats(CmdsType(t))) {
      filled.push_back(t);
      EXPECT_EQ(s->bulk(), t == 128 || t == 129) << t;
    }
  }
  EXPECT_EQ(filled, (std::vector<std::uint32_t>{43, 44, 45, 46, 47, 48, 49, 51, 55, 56, 82, 128, 129}));
  EXPECT_EQ(m.schanAccelSm()->name(), "KeldaL2-cop");
  EXPECT_EQ(m.schanAccelSm()->accelIndex(), 5u);
  EXPECT_EQ(m.schanAccelSm()->chipInfo(), w.chipInfo());
  EXPECT_EQ(m.schanAccelSm()->cmdRingSize(), 0x100000u);

  m.cmdsStats()->successIs(7);
  auto accel = m.schanAccelSm();
  auto vfiStats = m.perCmdsStats(KeldaCentral::cmdsTypeVfi);
  // By name, while initialised: nothing changes.
  Qit::genericIf(w.mgr)->attributeOp(
      Qit::GenericIf::AttributeOp(KeldaL2::L2CmdRingManager::AttrId::handleInitialized, 0), nullptr,
      new Qit::GenericIf::List());
  EXPECT_EQ(m.cmdsStats()->success(), 7u);
  EXPECT_EQ(m.schanAccelSm(), accel);
  EXPECT_EQ(m.perCmdsStats(KeldaCentral::cmdsTypeVfi), vfiStats);
}

TEST(CmdRingManager, ModuleAtOffsetOneThroughInsertAttachDetachRemove) {
  World w(2, 2);
  auto& m = *w.mgr;
  w.insert(2, 1);  // no chip yet: inserted, not attached
  EXPECT_EQ(m.modOffset(2), 1u);
  EXPECT_EQ(m.coprocessorId(2), 102u);
  EXPECT_EQ(m.copNameToModuleId("KeldaL2-cop102"), 2u);
  EXPECT_FALSE(m.attachedModule(2));
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0u);
  EXPECT_EQ(m.vlanXlateTable(2)->fapId(), 2u);
  EXPECT_EQ(m.egrVlanXlateTable(2)->fapId(), 2u);
  EXPECT_EQ(m.vlanXlateTable(2)->name(), "vlanXlateTable-1");

  w.chip(2);  // the chip appears: its coprocessor attaches
  EXPECT_TRUE(m.attachedModule(2));
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x4u);
  EXPECT_QIT_ASSERT(w.insert(2, 1), "!attachedModuleIteratorConst().isMemberOf( module )");

  w.chip(2).detachedIs(true);  // detach: the tables stay with the module
  EXPECT_FALSE(m.attachedModuleIteratorConst().isMemberOf(2));
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0u);
  EXPECT_EQ(m.vlanXlateTable(2)->fapId(), 2u);

  auto table = m.vlanXlateTable(2);
  w.remove(2);
  EXPECT_EQ(table->fapId(), 64u);
  EXPECT_EQ(m.modOffsetSize() + m.coprocessorIdSize() + m.attachedModuleSize() + m.fabricModuleSize() +
                m.copNameToModuleIdSize(),
            0u);
  w.chip(2).detachedIs(false);
  w.insert(2, 1);  // a removed module comes back
  EXPECT_TRUE(m.attachedModule(2));
}

TEST(CmdRingManager, AnUnknownCoprocessorNameIsNotModuleZero) {
  World w(4, 1);
  w.chip(0);
  w.insert(0, 0);
  ASSERT_TRUE(w.mgr->attachedModule(0));
  w.run();
  std::uint64_t const cmds = w.queuedCmds();
  // A coprocessor the manager never registered attaches and detaches: module 0 is left alone.
  auto& accel = w.accel();
  accel.coprocessorStatus()->coprocessorIs(
      SchanAccel::Coprocessor("KeldaL2-cop999", 999, SchanAccel::Fapmask(std::uint64_t(1))));
  accel.coprocessorStatus()->coprocessorDel("KeldaL2-cop999");
  EXPECT_TRUE(w.mgr->attachedModule(0));
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x1u);
  EXPECT_EQ(w.queuedCmds(), cmds);
}

TEST(CmdRingManager, AttachWritesTheParityRegistersOnEveryAttachedChip) {
  struct Case {
    std::uint32_t model;
    std::uint32_t dbgAddr, dbgValue, egrAddr, egrValue, srcBlk;
  } const cases[] = {{4, 0x13170000, 0x04000000, 0xb080000, 0x2, 3},
                     {8, 0x33100000, 0x20000000, 0xb0b0000, 0x2, 9}};
  for (Case const& c : cases) {
    World w(c.model, 4);
    w.chip(1);
    w.insert(1, 0);
    w.run();
    w.chip(1).regIs("vlanXlateControl0", 0);
    w.chip(1).regIs("egrVlanXlateCtrl", 0);
    std::uint64_t const before = w.queuedCmds();
    w.chip(3);
    w.insert(3, 1);
    EXPECT_EQ(KeldaL2::attachedFapmask(), 0xau);
    EXPECT_EQ(w.queuedCmds() - before, 4u) << "two registers on chips 1 and 3";
    w.run();
    for (std::uint32_t m : {1u, 3u}) {
      EXPECT_EQ(w.chip(m).reg("vlanXlateControl0"), c.dbgValue) << c.model << " chip " << m;
      EXPECT_EQ(w.chip(m).reg("egrVlanXlateCtrl"), c.egrValue) << c.model << " chip " << m;
      EXPECT_EQ(w.chip(m).registerDef("vlanXlateControl0")->addr, c.dbgAddr);
      EXPECT_EQ(w.chip(m).registerDef("egrVlanXlateCtrl")->addr, c.egrAddr);
    }
    EXPECT_TRUE(w.mgr->attachedModule(3));
    // Register batches are not counted.
    EXPECT_EQ(w.mgr->perCmdsStats(KeldaCentral::cmdsTypeRegisterWrite)->success(), 0u);
    EXPECT_EQ(w.mgr->cmdsStats()->success(), 0u);
  }
}

TEST(CmdRingManager, AttachOnAChipWithoutTheRegistersStops) {
  World w(2, 1);
  w.chip(3);
  // An accelerator of chip model 7 serving the manager's module 3.
  auto accel =
      KeldaL2::SchanAccelSm::SchanAccelSmIs("model7", 5, KeldaCentral::ChipInfo(7, "z"), w.mgr.ptr());
  accel->initializeCmdRing();
  w.mgr->copNameToModuleIdIs("KeldaL2-cop9", 3);
  EXPECT_QIT_ASSERT(accel->coprocessorStatus()->coprocessorIs(SchanAccel::Coprocessor(
                        "KeldaL2-cop9", 9, SchanAccel::Fapmask(std::uint64_t(1) << 3))),
                    "populated");
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x8u);  // the mask was updated first
  accel->cleanup();
}

TEST(CmdRingManager, ByNameRegisterWritesOnlyReachTheAttachRegisters) {
  World w(4, 1);
  w.chip(0);
  w.insert(0, 0);
  w.run();
  std::uint64_t const before = w.queuedCmds();
  KeldaL2::RegWriteParam ok(Qit::Name("VLAN_XLATE_DBGCTRL_0"), KeldaCentral::ModId(0), 3, 1, 0x13170000, 0,
                            0x1);
  EXPECT_TRUE(w.accel().programReg32ByName(ok));
  KeldaL2::RegWriteParam other = ok;
  other.regAddrIs(0x77000000);  // the FIFO enable register: not one attach programs
  EXPECT_FALSE(w.accel().programReg32ByName(other));
  other = ok;
  other.offsetIs(4);
  EXPECT_FALSE(w.accel().programReg32ByName(other));
  EXPECT_EQ(w.queuedCmds() - before, 1u);
  // The direct form is the one the attach and parity paths use: any register, with its offset.
  w.accel().programReg32(other);
  EXPECT_EQ(w.queuedCmds() - before, 2u);
  // By name, "programReg32" takes the checked form.
  auto gi = Qit::genericIf(w.mgr->schanAccelSm());
  using Op = Qit::GenericIf::AttributeOp;
  auto call = [&](KeldaL2::RegWriteParam const& p) {
    gi->attributeOp(Op(gi->attributeId("programReg32"), Op::read), nullptr,
                    new Qit::GenericIf::List({Qit::genericIfValue(p)}));
  };
  call(other);
  EXPECT_EQ(w.queuedCmds() - before, 2u);
  call(ok);
  EXPECT_EQ(w.queuedCmds() - before, 3u);
  auto size =
      gi->attributeOp(Op(gi->attributeId("cmdRingSize"), Op::read), nullptr, new Qit::GenericIf::List());
  EXPECT_EQ(size->valueAs<std::uint32_t>(), 0x100000u);
  EXPECT_THROW(
      gi->attributeOp(Op(gi->attributeId("programVfi"), Op::read), nullptr, new Qit::GenericIf::List()),
      Qit::TypeException);
}

TEST(CmdRingManager, MultiChipPostReachesEveryAttachedChip) {
  World w(2, 4);
  for (std::uint32_t m : {0u, 3u}) {
    w.chip(m);
    w.insert(m, static_cast<std::uint16_t>(m));
  }
  w.run();
  std::uint64_t const cmds = w.queuedCmds();
  std::uint64_t const batches = w.batches();
  std::uint64_t const msgs0 = w.chip(0).messages();

  w.mgr->postVfiCommand(vfi(100, 7, false));  // the shadow only
  EXPECT_EQ(w.queuedCmds(), cmds);
  w.mgr->postVfiCommand(vfi(100, 9));
  EXPECT_EQ(w.queuedCmds(), cmds + 1);
  EXPECT_EQ(w.mgr->vfiTable()->pendingFapmask(100), 0x9u);
  w.run();
  EXPECT_EQ(w.batches(), batches + 1);
  EXPECT_EQ(w.chip(0).messages(), msgs0 + 1);
  auto const shadow = World::shadowEntry(*w.mgr->vfiTable(), 100);
  for (std::uint32_t m : {0u, 3u}) EXPECT_EQ(w.chip(m).entry("vfi", 100), shadow) << m;
  EXPECT_EQ(w.mgr->vfiTable()->pendingFapmask(100), 0u);
  EXPECT_EQ(w.mgr->perCmdsStats(KeldaCentral::cmdsTypeVfi)->success(), 1u);
  w.mgr->verifyVfi(vfi(100, 9));
  EXPECT_QIT_ASSERT(w.mgr->verifyVfi(vfi(100, 10)), "e.bcIndex() == param.uucIndx()");

  // The tag-action profile and EGR_VFI always go out; no coprocessor attached: nothing is queued.
  KeldaL2::EgrVfiParam e;
  e.entryIdIs(5);
  w.mgr->postEgrVfiCommand(e);
  EXPECT_EQ(w.queuedCmds(), cmds + 2);
  w.chip(0).detachedIs(true);
  w.chip(3).detachedIs(true);
  w.mgr->postVfiCommand(vfi(101, 1));
  EXPECT_EQ(w.queuedCmds(), cmds + 2);
}

TEST(CmdRingManager, SingleChipPostsGoToTheirModuleWhenAttached) {
  World w(2, 4);
  w.chip(2);
  w.insert(2, 1);
  w.insert(1, 0);  // inserted, no chip: not attached
  w.run();
  std::uint64_t const cmds = w.queuedCmds();
  w.mgr->postVlanXlateCommand(vlanXlate(2, 9, 5));
  EXPECT_EQ(w.queuedCmds(), cmds + 1);
  w.mgr->postVlanXlateCommand(vlanXlate(1, 9, 5));  // shadow of module 1 only
  EXPECT_EQ(w.queuedCmds(), cmds + 1);
  KeldaL2::VlanXlateVxlanDipParam dip;
  dip.moduleIdIs(2);
  dip.entryIdIs(10);
  w.mgr->postVlanXlateVxlanDipCommand(dip);  // always sent, whatever programHw says
  EXPECT_EQ(w.queuedCmds(), cmds + 2);
  w.run();
  EXPECT_EQ(w.chip(2).entry("vlanXlate", 9), World::shadowEntry(*w.mgr->vlanXlateTable(2), 9));
  EXPECT_EQ(w.chip(2).entry("vlanXlate", 10), World::shadowEntry(*w.mgr->vlanXlateTable(2), 10));
  EXPECT_EQ(w.mgr->perCmdsStats(KeldaCentral::cmdsTypeVlanXlate)->success(), 1u);
  EXPECT_EQ(w.mgr->perCmdsStats(KeldaCentral::cmdsTypeVlanXlateVxlanDip)->success(), 1u);
  EXPECT_EQ(w.mgr->vlanXlateTable(2)->pendingEntriesCount(), 0u);
  EXPECT_QIT_ASSERT(w.mgr->postVlanXlateCommand(vlanXlate(5, 1, 1)),
                    "modOffsetIteratorConst().isMemberOf( moduleId )");
}

// Before the chips are ready for translations the managers post with programHw false: nothing is queued, and
// the entry waits for the download that follows, whose end leaves nothing waiting for an answer that would
// never come; an entry written again with a write of its own waits for that write's answer.
TEST(CmdRingManager, AnEntryPostedForTheDownloadWaitsUntilTheDownloadEnds) {
  World w(2, 4);
  w.chip(2);
  w.insert(2, 1);
  w.run();
  auto const table = w.mgr->vlanXlateTable(2);
  std::uint64_t const cmds = w.queuedCmds();
  w.mgr->postVlanXlateCommand(vlanXlate(2, 9, 5, false));
  w.mgr->postVlanXlateCommand(vlanXlate(2, 10, 5, false));
  EXPECT_EQ(w.queuedCmds(), cmds);
  EXPECT_TRUE(table->pending(9));
  w.mgr->downloadVlanXlateTable();
  w.mgr->postVlanXlateCommand(vlanXlate(2, 10, 7));  // its own write, queued after the download
  w.run();
  EXPECT_EQ(table->pendingEntriesCount(), 0u);
  for (std::uint32_t e : {9u, 10u}) EXPECT_EQ(w.chip(2).entry("vlanXlate", e), World::shadowEntry(*table, e));
  EXPECT_EQ(w.mgr->perCmdsStats(KeldaCentral::cmdsTypeVlanXlate)->success(), 1u);
}

// The same for a table with one image for all chips: a SOURCE_VP entry written into the shadow alone waits
// for each chip's download of the table, and leaves it once that chip has taken the table. A withdrawal from
// the shadow alone waits for no chip: the chips keep the entry until a download (or the index's next owner)
// writes it.
TEST(CmdRingManager, AMultiChipEntryPostedForTheDownloadWaitsForEachChipsDownload) {
  World w(2, 4);
  for (std::uint32_t m : {0u, 3u}) {
    w.chip(m);
    w.insert(m, static_cast<std::uint16_t>(m));
  }
  w.run();
  auto const table = w.mgr->sourceVpTable();
  auto post = [&](std::uint32_t entryId, std::uint16_t vfi, bool deletion, bool programHw) {
    KeldaL2::SourceVpParam p;
    p.entryIdIs(entryId);
    p.vfiIs(vfi);
    p.deletionIs(deletion);
    p.programHwIs(programHw);
    w.mgr->postSourceVpCommand(p);
  };
  for (std::uint32_t e : {6u, 7u, 8u}) post(e, 10, false, true);
  w.run();
  std::vector<std::uint32_t> const held = w.chip(0).entry("sourceVp", 7);
  ASSERT_EQ(w.chip(0).entry("sourceVp", 6), held);
  std::uint64_t const cmds = w.queuedCmds();
  post(7, 20, false, false);
  post(8, 20, false, false);
  post(6, 0, true, false);
  EXPECT_EQ(w.queuedCmds(), cmds);
  EXPECT_EQ(table->pendingFapmask(7), 0x9u);
  EXPECT_EQ(table->pendingFapmask(6), 0u);
  EXPECT_FALSE(table->isEntryValid(6));
  for (std::uint32_t e : {6u, 7u}) EXPECT_EQ(w.chip(3).entry("sourceVp", e), held) << e;

  w.mgr->schanAccelSm()->bulkDownload(0, table);
  post(8, 30, false, true);  // written again with a write of its own: it waits for that write's answer
  w.run();
  EXPECT_EQ(table->pendingFapmask(7), 0x8u);
  EXPECT_EQ(w.chip(0).entry("sourceVp", 7), World::shadowEntry(*table, 7));
  EXPECT_EQ(table->pendingFapmask(8), 0u);
  w.mgr->schanAccelSm()->bulkDownload(3, table);
  w.run();
  EXPECT_EQ(table->pendingFapmaskCount(), 0u);
  for (std::uint32_t e : {6u, 7u, 8u}) {
    for (std::uint32_t m : {0u, 3u}) EXPECT_EQ(w.chip(m).entry("sourceVp", e), World::shadowEntry(*table, e));
  }
}

// The completion tests' world: chip model 2 with room for four modules. `up({{module, offset}, ...})` makes
// each module's chip, hands the module to the manager at its offset and lets the loop settle; `sm` is then
// the ring's status machine, which counts the chips' answers and keeps the refused writes until they are
// written again.
class CmdRingCompletion : public ::testing::Test {
 protected:
  struct Chip {
    std::uint32_t module;
    std::uint16_t offset;
  };
  void up(std::initializer_list<Chip> chips) {
    for (Chip const& c : chips) {
      w.chip(c.module);
      w.insert(c.module, c.offset);
    }
    w.run();
    sm = dynamic_cast<KeldaL2::CmdRingStatusSm*>(w.accel().cmdRingStatusSm().ptr());
    ASSERT_NE(sm, nullptr);
  }

  World w{2, 4};
  KeldaL2::L2CmdRingManager& m = *w.mgr;
  KeldaL2::CmdRingStatusSm* sm = nullptr;
};

TEST_F(CmdRingCompletion, RetriesCountAndRepostOnce) {
  ASSERT_NO_FATAL_FAILURE(up({{2, 0}}));
  w.mgr->postVlanXlateCommand(vlanXlate(2, 9, 5, false));
  w.run();
  auto table = m.vlanXlateTable(2);
  std::uint64_t const msgs = w.chip(2).messages();

  // A type-46 batch whose commands answered 0, 1, 1.
  auto batch = KeldaL2::singleChipSchanCmdsFactory(KeldaCentral::cmdsTypeVlanXlate, 9, 2);
  for (KeldaCentral::EntryHdrResultType r : {0u, 1u, 1u}) {
    auto cmd = w.accel().cmdForTableSingleChip(table.ptr(), 9, KeldaCentral::cmdsTypeVlanXlate, 1);
    cmd->entryHdrResultIs(r);
    batch->cmdEnq(cmd.ptr());
  }
  sm->cmdRingStatusResponse(batch.ptr());
  EXPECT_EQ(m.cmdsStats()->success(), 1u);
  EXPECT_EQ(m.cmdsStats()->retry(), 2u);
  EXPECT_EQ(m.perCmdsStats(KeldaCentral::cmdsTypeVlanXlate)->success(), 1u);
  EXPECT_EQ(m.perCmdsStats(KeldaCentral::cmdsTypeVlanXlate)->retry(), 2u);
  w.run();
  EXPECT_EQ(w.chip(2).messages(), msgs + 1);  // exactly one re-post reached the chip
  EXPECT_EQ(w.chip(2).entry("vlanXlate", 9), World::shadowEntry(*table, 9));

  // End to end: the chip answers the write with an error; the entry is written again and then holds.
  w.mgr->postVlanXlateCommand(vlanXlate(2, 11, 6));
  w.chip(2).faults().errorNextIs(1);
  w.run();
  EXPECT_EQ(m.cmdsStats()->retry(), 3u);
  EXPECT_EQ(m.cmdsStats()->success(), 3u);
  EXPECT_EQ(w.chip(2).entry("vlanXlate", 11), World::shadowEntry(*table, 11));
  EXPECT_FALSE(table->pending(11));
}

// A chip that refuses every write of an entry: the loop goes idle, the entry is written again after a
// delay that doubles (0.05 s, 0.1 s, ... up to 60 s), logged once; once the chip takes writes again the next
// re-post lands and the entry waits no more.
TEST_F(CmdRingCompletion, AnEntryTheChipKeepsRefusingIsWrittenAgainLessAndLessOften) {
  ASSERT_NO_FATAL_FAILURE(up({{2, 0}}));
  auto table = m.vlanXlateTable(2);
  std::uint64_t const retries = m.cmdsStats()->retry();
  w.chip(2).faults().errorNextIs(1000000);
  w.mgr->postVlanXlateCommand(vlanXlate(2, 11, 6));
  w.run();                                         // returns: the refusals do not hold the loop
  EXPECT_EQ(m.cmdsStats()->retry(), retries + 2);  // the write and its immediate re-post
  EXPECT_EQ(sm->retriesWaiting(), 1u);
  // Over the next 10 s: re-posts at +0.05, +0.15, +0.35, +0.75, +1.55, +3.15, +6.35 s.
  for (int i = 0; i < 100; ++i) {
    Qit::activityManager()->clock()->advance(0.1);
    w.run();
  }
  EXPECT_EQ(m.cmdsStats()->retry(), retries + 2 + 7);
  w.chip(2).faults().errorNextIs(0);
  Qit::activityManager()->clock()->advance(60.0);
  w.run();
  EXPECT_EQ(m.cmdsStats()->retry(), retries + 2 + 7);
  EXPECT_EQ(sm->retriesWaiting(), 0u);
  EXPECT_EQ(w.chip(2).entry("vlanXlate", 11), World::shadowEntry(*table, 11));
}

// The wait before each re-post of a write that keeps failing: none after the first failure, then doubling
// from 0.05 s, never above 60 s.
TEST(CmdRingRetryDelay, TheWaitBeforeEachRepostDoublesUpToAMinute) {
  struct Case {
    std::uint32_t failures;
    double delay;
  } const cases[] = {{0, 0.0}, {1, 0.0},   {2, 0.05},  {3, 0.1},
                     {4, 0.2}, {12, 51.2}, {13, 60.0}, {4000000000u, 60.0}};
  for (Case const& c : cases) EXPECT_DOUBLE_EQ(KeldaL2::retryDelay(c.failures), c.delay) << c.failures;
}

// A write of a table shared by all chips that one chip refuses: the chips that took it wait no more, the
// refusing chip is written again on its own (at once, then after the growing delay), and once it takes
// writes again the entry waits for no chip. The failures and re-posts are counted.
TEST_F(CmdRingCompletion, ASharedEntryIsWrittenAgainOnlyToTheChipThatRefusedIt) {
  ASSERT_NO_FATAL_FAILURE(up({{0, 0}, {3, 3}}));
  auto const table = m.vfiTable();
  std::uint64_t const chip0 = w.chip(0).messages();
  std::uint64_t const successes = m.perCmdsStats(KeldaCentral::cmdsTypeVfi)->success();
  w.chip(3).faults().errorNextIs(1000000);
  m.postVfiCommand(vfi(5, 7));
  w.run();
  EXPECT_EQ(w.chip(0).entry("vfi", 5), World::shadowEntry(*table, 5));
  EXPECT_EQ(table->pendingFapmask(5), 0x8u);  // chip 0 took it
  EXPECT_EQ(sm->failedWrites(), 2u);          // the write and its immediate re-post
  EXPECT_EQ(sm->repostedWrites(), 1u);
  EXPECT_EQ(sm->retriesWaiting(), 1u);
  EXPECT_EQ(m.perCmdsStats(KeldaCentral::cmdsTypeVfi)->retry(), 2u);
  EXPECT_EQ(m.perCmdsStats(KeldaCentral::cmdsTypeVfi)->success(), successes);
  for (int i = 0; i < 100; ++i) {  // 10 s: re-posts at +0.05, +0.15, +0.35, +0.75, +1.55, +3.15, +6.35 s
    Qit::activityManager()->clock()->advance(0.1);
    w.run();
  }
  EXPECT_EQ(sm->repostedWrites(), 8u);
  w.chip(3).faults().errorNextIs(0);
  Qit::activityManager()->clock()->advance(60.0);
  w.run();
  EXPECT_EQ(sm->repostedWrites(), 9u);
  EXPECT_EQ(sm->failedWrites(), 9u);
  EXPECT_EQ(sm->retriesWaiting(), 0u);
  EXPECT_EQ(table->pendingFapmask(5), 0u);
  EXPECT_EQ(w.chip(3).entry("vfi", 5), World::shadowEntry(*table, 5));
  EXPECT_EQ(w.chip(0).messages(), chip0 + 1);  // the re-posts went to chip 3 alone
}

// A download the chip does not take whole is made again, whole; the entries that wait for it wait until
// a download lands.
TEST_F(CmdRingCompletion, ARefusedDownloadIsMadeAgainAndOnlyALandedOneReleasesItsEntries) {
  ASSERT_NO_FATAL_FAILURE(up({{3, 3}}));
  auto const table = m.sourceVpTable();
  KeldaL2::SourceVpParam p;
  p.entryIdIs(7);
  p.vfiIs(10);
  p.programHwIs(false);
  m.postSourceVpCommand(p);
  w.chip(3).faults().errorNextIs(1000000);
  w.accel().bulkDownload(3, table);
  w.run();
  EXPECT_EQ(table->pendingFapmask(7), 0x8u);
  EXPECT_EQ(table->downloadingBulk(), 0u);
  EXPECT_EQ(sm->retriesWaiting(), 1u);
  w.chip(3).faults().errorNextIs(0);
  Qit::activityManager()->clock()->advance(1.0);
  w.run();
  EXPECT_EQ(sm->retriesWaiting(), 0u);
  EXPECT_EQ(table->pendingFapmask(7), 0u);
  EXPECT_EQ(w.chip(3).entry("sourceVp", 7), World::shadowEntry(*table, 7));
}

// A coprocessor that goes and comes back: what its chip missed meanwhile (an entry of a shared table, a
// VLAN translation entry never sent) is written to it when it attaches again, and nothing waits for it.
TEST_F(CmdRingCompletion, AChipWhoseCoprocessorAttachesAgainGetsWhatItMissed) {
  ASSERT_NO_FATAL_FAILURE(up({{0, 0}, {3, 3}}));
  w.chip(3).detachedIs(true);
  w.run();
  EXPECT_FALSE(m.attachedModuleIteratorConst().isMemberOf(3));
  m.postVfiCommand(vfi(5, 7));
  m.postVlanXlateCommand(vlanXlate(3, 9, 5));
  w.run();
  auto const vx = m.vlanXlateTable(3);
  EXPECT_NE(w.chip(3).entry("vfi", 5), World::shadowEntry(*m.vfiTable(), 5));
  EXPECT_TRUE(vx->pending(9));
  w.chip(3).detachedIs(false);
  w.run();
  EXPECT_TRUE(m.attachedModule(3));
  EXPECT_EQ(w.chip(3).entry("vfi", 5), World::shadowEntry(*m.vfiTable(), 5));
  EXPECT_EQ(w.chip(3).entry("vlanXlate", 9), World::shadowEntry(*vx, 9));
  EXPECT_EQ(vx->pendingEntriesCount(), 0u);
  EXPECT_EQ(m.vfiTable()->pendingFapmaskCount(), 0u);
  EXPECT_EQ(sm->repostedWrites(), 7u);  // the seven tables of the module, written whole
}

TEST_F(CmdRingCompletion, WhatEachKindOfBatchCounts) {
  ASSERT_NO_FATAL_FAILURE(up({{2, 0}}));
  auto counts = [&] {
    return std::vector<std::uint64_t>{m.cmdsStats()->success(), m.cmdsStats()->retry(),
                                      m.cmdsStats()->ignore()};
  };
  // Empty, parity-repair (plain batch of type 55), register write and a removed module's batch: nothing.
  sm->cmdRingStatusResponse(KeldaL2::schanCmdsFactory(KeldaCentral::cmdsTypeVfi, 1).ptr());
  sm->cmdRingStatusResponse(KeldaL2::schanCmdsFactory(KeldaCentral::cmdsTypeVlanXlateEcc, 0).ptr());
  sm->cmdRingStatusResponse(KeldaL2::schanCmdsFactory(KeldaCentral::cmdsTypeRegisterWrite, 0).ptr());
  auto gone = KeldaL2::singleChipSchanCmdsFactory(KeldaCentral::cmdsTypeVlanXlate, 1, 7);
  gone->cmdEnq(w.accel()
                   .cmdForTableSingleChip(m.vlanXlateTable(2).ptr(), 1, KeldaCentral::cmdsTypeVlanXlate, 1)
                   .ptr());
  sm->cmdRingStatusResponse(gone.ptr());
  EXPECT_EQ(counts(), (std::vector<std::uint64_t>{0, 0, 0}));

  // Type 50 with result 1: counted on "All" only (no record of its own) and re-posted.
  std::uint64_t const cmds = w.queuedCmds();
  auto dvpVfi = KeldaL2::singleChipSchanCmdsFactory(KeldaCentral::cmdsTypeEgrVlanXlateDvpVfi, 3, 2);
  auto c = w.accel().cmdForTableSingleChip(m.egrVlanXlateTable(2).ptr(), 3,
                                           KeldaCentral::cmdsTypeEgrVlanXlateDvpVfi, 1);
  c->entryHdrResultIs(1);
  dvpVfi->cmdEnq(c.ptr());
  sm->cmdRingStatusResponse(dvpVfi.ptr());
  EXPECT_EQ(counts(), (std::vector<std::uint64_t>{0, 1, 0}));
  EXPECT_EQ(w.queuedCmds(), cmds + 1);

  // A multi-chip batch counts success whatever its commands say; a result of 5 is counted nowhere.
  auto multi = KeldaL2::schanCmdsFactory(KeldaCentral::cmdsTypeSourceVp, 4);
  auto mc = w.accel().cmdForTableMultiChip(SchanAccel::Fapmask(std::uint64_t(4)), m.sourceVpTable().ptr(), 4,
                                           KeldaCentral::cmdsTypeSourceVp, 1);
  mc->entryHdrResultIs(2);
  multi->cmdEnq(mc.ptr());
  sm->cmdRingStatusResponse(multi.ptr());
  sm->updateCmdRingStats(KeldaCentral::cmdsTypeVfi, 5);
  EXPECT_EQ(counts(), (std::vector<std::uint64_t>{1, 1, 0}));
  EXPECT_EQ(m.perCmdsStats(KeldaCentral::cmdsTypeSourceVp)->success(), 1u);

  for (std::uint32_t t : {52u, 57u, 124u}) {
    EXPECT_QIT_ASSERT(sm->cmdRingStatusResponse(KeldaL2::schanCmdsFactory(CmdsType(t), 0).ptr()),
                      "unexpected command type of a finished batch");
  }
}

TEST(CmdRingDownload, AWholeTableIsEightCommandsAndLandsInTheChip) {
  World w(2, 2);
  w.chip(1);
  w.insert(1, 1);
  w.run();
  auto& m = *w.mgr;
  for (std::uint32_t e : {0u, 2047u, 2048u, 16383u}) m.postVlanXlateCommand(vlanXlate(1, e, e + 1, false));
  std::uint64_t const cmds = w.queuedCmds();
  auto table = m.vlanXlateTable(1);
  w.accel().bulkDownload(1, table.ptr());
  w.accel().bulkDownload(1, table.ptr());
  EXPECT_EQ(w.queuedCmds() - cmds, 16u);
  EXPECT_EQ(table->copWritingBulk(1), 2u);

  // The fill's order, as the response's watchers hear it.
  struct Order : KeldaL2::StatusResponse::NotifieeConst {
    std::vector<std::string> log;
    void onNumCmdRings() override { log.push_back("rings " + std::to_string(notifier()->numCmdRings())); }
    void onNumCopsAttached() override {
      log.push_back("cops " + std::to_string(notifier()->numCopsAttached()));
    }
    void onSchanAccel() override { log.push_back("accel"); }
    void onCmdRingPrgm() override { log.push_back(notifier()->cmdRingPrgm() ? "child" : "del"); }
  };
  auto response = KeldaL2::statusResponseFactory("r");
  Qit::Ptr<Order> order = new Order;
  order->notifierIs(response);
  m.updateStatus(response);
  auto const first = response->cmdRingPrgm();
  EXPECT_EQ(first->downloadingVlanXlates(), 2u);
  EXPECT_EQ(first->pendingVlanXlates(), 4u);  // written with programHw false: waiting for the download
  EXPECT_EQ(order->log, (std::vector<std::string>{"rings 1", "cops 1", "accel", "child"}));
  w.run();
  EXPECT_EQ(table->copWritingBulk(1), 0u);
  EXPECT_EQ(m.perCmdsStats(KeldaCentral::cmdsTypeVlanXlateBulk)->success(), 16u);
  for (std::uint32_t e = 0; e < table->maxEntries(); ++e) {
    ASSERT_EQ(w.chip(1).entry("vlanXlate", e), World::shadowEntry(*table, e)) << e;
  }
  order->log.clear();
  m.updateStatus(response);
  EXPECT_EQ(response->cmdRingPrgm()->pendingVlanXlates(), 0u);  // the downloads carried them
  // Every fill makes a new child; the old one is detached.
  EXPECT_NE(response->cmdRingPrgm(), first);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(response->cmdRingPrgm()->downloadingVlanXlates(), 0u);
  EXPECT_EQ(response->schanAccel().totalCmds(), w.queuedCmds());
  EXPECT_EQ(response->schanAccel().pendingCmds(), 0u);
  EXPECT_EQ(order->log, (std::vector<std::string>{"accel", "del", "child"}));
}

TEST(CmdRingDownload, ChunksAddressesAndTheManagerDownloads) {
  World w(5, 2);
  KeldaCentral::keldaAttributes()->chipIs(w.chipInfo())->vlanXlateEccViewIs(true);
  w.chip(0);
  w.insert(0, 0);
  w.insert(1, 1);  // not attached: not downloaded to
  w.run();
  std::uint64_t const batches = w.batches();
  std::uint64_t const cmds = w.queuedCmds();
  w.mgr->downloadVlanXlateTable();  // the ECC view, then the table of module 0
  w.mgr->downloadEgrVlanXlateTable();
  EXPECT_EQ(w.queuedCmds() - cmds, 24u);
  w.run();
  EXPECT_EQ(w.batches() - batches, 3u);
  auto ivtap = w.mgr->ivtapTable();
  std::uint64_t const before = w.queuedCmds();
  w.accel().bulkDownload(0, ivtap.ptr());
  EXPECT_EQ(w.queuedCmds() - before, 1u);  // 64 entries: one command
  w.run();
  EXPECT_EQ(w.mgr->cmdsStats()->success(), 25u);
  // The ECC view's image reached the chip's ECC view too.
  auto ecc = w.mgr->vlanXlateEccTable(0);
  EXPECT_EQ(w.chip(0).entry("vlanXlateEcc", 16383), World::shadowEntry(*ecc, 16383));
  // A module number whose chip id is beyond the null id: refused before anything is queued or counted.
  std::uint64_t const queued = w.queuedCmds();
  EXPECT_THROW(w.accel().bulkDownload(200, ivtap.ptr()), Qit::RangeException);
  EXPECT_EQ(w.queuedCmds(), queued);
  EXPECT_EQ(ivtap->copWritingBulk(200), 0u);
  KeldaCentral::keldaAttributes()->chipDel(w.chipInfo());
}

TEST(CmdRingManager, DestructionLeavesTheAttachedMask) {
  CmdRingTest::installTables();
  Qit::ManualClockScope clock(1.0);
  auto m = KeldaL2::l2CmdRingManagerFactory(KeldaCentral::ChipInfo(10, "t"), 1, 3, 1);
  EXPECT_EQ(m->fabricOffset(), 3u);
  KeldaL2::attachedFapmaskIs(0x5);
  m = nullptr;
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x5u);
  KeldaL2::attachedFapmaskIs(0);
}

TEST(CmdRingStats, SummaryTable) {
  World w(2, 1);
  w.mgr->cmdsStats()->successIs(3);
  w.mgr->perCmdsStats(KeldaCentral::cmdsTypeVlanXlateBulk)->successIs(5);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  w.mgr->showSummary(static_cast<Qit::U32>(fds[1]));
  ::close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  std::string expected =
      "S-channel Cmds Statistics\n Cmds                 Success    Retry      Ignore    \n" +
      std::string(63, '-') + "\n";
  char line[128];
  for (auto const& [name, n] : std::vector<std::pair<char const*, int>>{{"All", 3},
                                                                        {"SourceVp", 0},
                                                                        {"Vfi", 0},
                                                                        {"EgrVfi", 0},
                                                                        {"VlanXlate", 0},
                                                                        {"VlanXlateVxlanDip", 0},
                                                                        {"EgrVlanXlate", 0},
                                                                        {"EgrVlanXlateVxlanDvp", 0},
                                                                        {"EgrVlanXlateVxlanVfi", 0},
                                                                        {"VlanXlateEcc", 0},
                                                                        {"EgrVlanXlateEcc", 0},
                                                                        {"RegisterWrite", 0}}) {
    std::snprintf(line, sizeof line, " %-20s %-10d %-10d %-10d\n", name, n, 0, 0);
    expected += line;
  }
  EXPECT_EQ(out, expected + "\n");
}

TEST(CmdRingManager, ByNameAccess) {
  World w(2, 1);
  w.chip(0);
  w.insert(0, 0);
  auto gi = Qit::genericIf(w.mgr);
  using Op = Qit::GenericIf::AttributeOp;
  auto call = [&](char const* name, std::vector<Qit::Ptr<Qit::GenericIf>> args) {
    return gi->attributeOp(Op(gi->attributeId(name), Op::read), nullptr,
                           new Qit::GenericIf::List(std::move(args)));
  };
  call("postVfiCommand", {Qit::genericIfValue(vfi(12, 3))});
  w.run();
  EXPECT_EQ(w.chip(0).entry("vfi", 12), World::shadowEntry(*w.mgr->vfiTable(), 12));
  call("verifyVfi", {Qit::genericIfValue(vfi(12, 3))});
  EXPECT_QIT_ASSERT(call("verifyVfi", {Qit::genericIfValue(vfi(12, 4))}), "e.bcIndex() == param.uucIndx()");
  EXPECT_THROW(call("postVfiCommand", {Qit::genericIfValue(std::uint32_t(1))}), Qit::TypeException);
  EXPECT_THROW(call("postVfiCommand", {Qit::genericIfValue(vfi(1, 1)), Qit::genericIfValue(vfi(1, 1))}),
               Qit::Exception);
  call("updateCopMask", {Qit::genericIfValue(SchanAccel::Fapmask(std::uint64_t(0x30))),
                         Qit::genericIfValue(true), Qit::genericIfValue(false)});
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x31u);
  call("updateCopMask", {Qit::genericIfValue(SchanAccel::Fapmask(std::uint64_t(0x10))),
                         Qit::genericIfValue(false), Qit::genericIfValue(false)});
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x21u);
  // The mask update and the module hook name each argument: the first missing or mistyped one.
  auto refusal = [&](char const* name, std::vector<Qit::Ptr<Qit::GenericIf>> args) -> std::string {
    try {
      call(name, std::move(args));
      return "accepted";
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  SchanAccel::Fapmask const mask(std::uint64_t(0x10));
  EXPECT_EQ(refusal("updateCopMask", {}), "type mismatch: f");
  EXPECT_EQ(refusal("updateCopMask", {v(mask)}), "type mismatch: attached");
  EXPECT_EQ(refusal("updateCopMask", {v(mask), v(true), v(Qit::U32(0))}), "type mismatch: moduleCleanup");
  EXPECT_EQ(refusal("handleModule", {}), "type mismatch: module");
  EXPECT_EQ(refusal("handleModule", {v(KeldaCentral::ModuleInfo())}), "type mismatch: coprocessor");
  EXPECT_EQ(refusal("handleModule", {v(KeldaCentral::ModuleInfo()), v(SchanAccel::Coprocessor()), v(true)}),
            "type mismatch: modOffset");
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x21u);
  // Collections by key, the table collections included (nothing of the system fills them).
  w.mgr->hwTableCollectionIs("x", new KeldaCentral::HwTableCollectionBase);
  EXPECT_TRUE(gi->attributeOp(Op(gi->attributeId("hwTableCollection"), Op::read),
                              Qit::genericIfValue(Qit::Name("x")), nullptr));
  auto offset =
      gi->attributeOp(Op(gi->attributeId("modOffset"), Op::read), Qit::genericIfValue(Qit::U16(0)), nullptr);
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->valueAs<Qit::U16>(), 0u);
  // The start-up numbers are read by name, never written.
  for (char const* name : {"moduleMax", "fabricOffset", "schanHdrVer"}) {
    Qit::AttributeId const id = gi->attributeId(name);
    EXPECT_TRUE(gi->attributeOp(Op(id, Op::read), nullptr, nullptr)) << name;
    EXPECT_THROW(gi->attributeOp(Op(id, Op::set), nullptr, Qit::genericIfValue(Qit::U16(9))),
                 Qit::OpNotSupportedException)
        << name;
  }
  EXPECT_EQ(w.mgr->moduleMax(), 1u);
  // Every attribute and operation in declaration order; the read-only ones are called like operations.
  auto const* type = Qit::QitType::type("KeldaL2::L2CmdRingManager");
  ASSERT_EQ(type->members().size(), 72u);
  EXPECT_EQ(type->members().front().name, "chipInfo");
  EXPECT_EQ(type->members()[22].name, "hwShadow");
  EXPECT_EQ(type->members()[69].name, "updateStatus");
  EXPECT_EQ(call("chipInfo", {})->valueAs<KeldaCentral::ChipInfo>().chipModel, 2u);
  EXPECT_EQ(call("vlanXlateTable", {Qit::genericIfValue(Qit::U32(0))})->obj(),
            static_cast<Qit::PtrInterface*>(w.mgr->vlanXlateTable(0).ptr()));
  // The per-type statistics by command type: read, set, delete; a type above 163 is the range error
  // and leaves every slot as it was.
  Qit::AttributeId const per = gi->attributeId("perCmdsStats");
  auto slot = [](std::uint32_t t) { return Qit::genericIfValue(CmdsType(t)); };
  EXPECT_EQ(gi->attributeOp(Op(per, Op::read), slot(128), nullptr)->obj(),
            w.mgr->perCmdsStats(CmdsType(128)).ptr());
  auto stats = KeldaL2::l2CmdRingCmdsStatsFactory("Extra");
  gi->attributeOp(Op(per, Op::set), slot(163), Qit::genericIf(stats));
  EXPECT_EQ(w.mgr->perCmdsStats(CmdsType(163)), stats);
  EXPECT_THROW(gi->attributeOp(Op(per, Op::set), slot(164), Qit::genericIf(stats)), Qit::RangeException);
  EXPECT_THROW(gi->attributeOp(Op(per, Op::del), slot(0xffffffffu), nullptr), Qit::RangeException);
  EXPECT_FALSE(gi->attributeOp(Op(per, Op::read), slot(164), nullptr));
  EXPECT_EQ(gi->attributeOp(Op(per, Op::del), slot(163), nullptr)->obj(), stats.ptr());
  EXPECT_FALSE(w.mgr->perCmdsStats(CmdsType(163)));
  EXPECT_THROW(gi->attributeOp(Op(per, Op::read), nullptr, nullptr), Qit::BadIndexAttrException);
  EXPECT_THROW(Qit::genericIf(w.mgr, true)->attributeOp(Op(per, Op::del), slot(128), nullptr),
               Qit::ConstException);
  EXPECT_TRUE(w.mgr->perCmdsStats(CmdsType(128)));
  EXPECT_STREQ(call("ivtapTableName", {})->valueAs<char const*>(), "IngVlanTagActionProfileTable");
  EXPECT_EQ(call("schanAccelSm", {})->obj(), w.mgr->schanAccelSm().ptr());
  auto response = KeldaL2::statusResponseFactory("r");
  call("updateStatus", {Qit::genericIfValue(response)});
  EXPECT_EQ(response->numCopsAttached(), 1u);
}

TEST(CmdRingRecords, TextFormsReadBack) {
  KeldaL2::VlanXlateParam p = vlanXlate(3, 17, 9);
  p.vlanIdIs(Bridging::VlanId(100));
  auto const text = Qit::valueToStrep(p);
  EXPECT_TRUE(text.starts_with(
      "Value('KeldaL2::VlanXlateParam', ** {'moduleId': 3, 'entryId': 17, 'entryType': 'vlanXlate', "))
      << text;
  EXPECT_EQ(Qit::strepToValue<KeldaL2::VlanXlateParam>(text), p);
  EXPECT_EQ(KeldaL2::VlanXlateParam().entryId(), 0xffffffffu);
  KeldaL2::EgrVlanXlateVxlanVfiParam e;
  e.vniIs(Vxlan::Vni(5000));
  EXPECT_EQ(Qit::strepToValue<KeldaL2::EgrVlanXlateVxlanVfiParam>(Qit::valueToStrep(e)), e);
  EXPECT_THROW(Qit::strepToValue<KeldaL2::EgrVlanXlateVxlanVfiParam>(
                   "Value('KeldaL2::EgrVlanXlateVxlanVfiParam', ** {'vni': 16777216})"),
               Qit::RangeException);
  EXPECT_EQ(Qit::valueToStrep(vfi(1, 2)),
            "Value('KeldaL2::VfiParam', ** {'entryId': 1, 'uucIndx': 2, 'umcIndx': 0, 'protocolPktIndex': 0, "
            "'l3Iif': 0, 'stg': 0, 'vfiClassId': 0, 'membershipProfilePtr': 0, 'vfiProfilePtr': 0, "
            "'flexCtrPoolId': 0, 'flexCtrOffsetMode': 0, 'flexCtrBaseCounterIdx': 0, 'deletion': False, "
            "'programHw': True})");
  // The signed profile pointer prints sign-extended and is read by its low 8 bits, with no range check.
  struct Ptr8 {
    char const* text;
    int read;
  } const ptrs[] = {{"255", -1}, {"-1", -1}, {"256", 0}, {"-129", 127}, {"30", 30}};
  for (Ptr8 const& c : ptrs) {
    auto const p = Qit::strepToValue<KeldaL2::VfiParam>(
        std::string("Value('KeldaL2::VfiParam', ** {'vfiProfilePtr': ") + c.text + "})");
    EXPECT_EQ(p.vfiProfilePtr(), c.read) << c.text;
  }
  KeldaL2::VfiParam negative;
  negative.vfiProfilePtrIs(-1);
  EXPECT_NE(Qit::valueToStrep(negative).find("'vfiProfilePtr': -1,"), std::string::npos);
  EXPECT_EQ(Qit::strepToValue<KeldaL2::VfiParam>(Qit::valueToStrep(negative)), negative);
  try {
    Qit::strepToValue<KeldaL2::VfiParam>(
        "Value('KeldaL2::VfiParam', ** {'vfiProfilePtr': 99999999999999999999})");
    ADD_FAILURE();
  } catch (Qit::RangeException const& e) {
    EXPECT_NE(std::string(e.what()).find("vfiProfilePtr"), std::string::npos) << e.what();
  }
}

TEST(CmdRingParamValue, ProgramCmdRingParamOrderAndText) {
  KeldaL2::ProgramCmdRingParam a, b;
  a.transactionId1Is(99);
  b.downloadingIs(true);
  EXPECT_LT(a, b);
  auto const text = Qit::valueToStrep(b);
  EXPECT_EQ(
      text,
      "Value('KeldaL2::ProgramCmdRingParam', ** {'downloading': True, 'retry': False, 'transactionId1': 0, "
      "'transactionId2': 0})");
  auto const r = Qit::strepToValue<KeldaL2::ProgramCmdRingParam>(
      "Value('KeldaL2::ProgramCmdRingParam', ** {'retry': True})");
  EXPECT_TRUE(r.retry());
  EXPECT_FALSE(r.downloading());
}

}  // namespace

namespace {

TEST(CmdRingTypes, RecordsAndValuesAreRegisteredByName) {
  for (char const* name : {"KeldaL2::L2CmdRingManager",
                           "KeldaL2::SchanAccelSm",
                           "KeldaL2::CmdRingStatusSm",
                           "KeldaL2::L2CmdRingCmdsStats",
                           "KeldaL2::SchanCmdParam",
                           "KeldaL2::RegWriteParam",
                           "KeldaL2::ProgramCmdRingParam",
                           "KeldaL2::SchanCmds",
                           "KeldaL2::SingleChipSchanCmds",
                           "KeldaL2::BulkSchanCmds",
                           "KeldaL2::BulkTableWriteCmds",
                           "KeldaL2::WriteMemSchanCmd",
                           "KeldaL2::WriteMemSingleChipSchanCmd",
                           "KeldaL2::WriteMemBulkSchanCmd",
                           "KeldaL2::VfiParam",
                           "KeldaL2::EgrVfiParam",
                           "KeldaL2::SourceVpParam",
                           "KeldaL2::VlanXlateParam",
                           "KeldaL2::VlanXlateVxlanDipParam",
                           "KeldaL2::IvtapParam",
                           "KeldaL2::EvtapParam",
                           "KeldaL2::EgrVlanXlateParam",
                           "KeldaL2::EgrVlanXlateDvpParam",
                           "KeldaL2::EgrVlanXlateDvpVfiParam",
                           "KeldaL2::EgrVlanXlateVxlanVfiParam",
                           "KeldaL2::VlanXlateEntryType",
                           "KeldaL2::EgrVlanXlateType"}) {
    EXPECT_NE(Qit::QitType::type(name), nullptr) << name;
  }
  // A record made by name from an argument list: no argument is the default record.
  auto const* t = Qit::QitType::type("KeldaL2::VfiParam");
  ASSERT_NE(t, nullptr);
  auto v = t->newInstance(Qit::GenericIf::List());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->valueAs<KeldaL2::VfiParam>(), KeldaL2::VfiParam());

  // Batches and commands are made by type name from their constructor arguments in order; a batch's
  // attributes are only read by name.
  using L = Qit::GenericIf::List;
  auto cmds = [](std::uint32_t n) { return Qit::genericIfValue(KeldaCentral::CmdsType(n)); };
  auto u32 = [](std::uint32_t n) { return Qit::genericIfValue(n); };
  auto bulk = Qit::QitType::newInstance(
      "KeldaL2::BulkTableWriteCmds",
      L({cmds(129), u32(0), u32(2048), u32(3), Qit::genericIfValue(KeldaCentral::TableId(59))}));
  auto const& b = bulk->valueAs<KeldaL2::BulkTableWriteCmds>();
  EXPECT_EQ(b.count(), 2048u);
  EXPECT_EQ(b.modId(), 3u);
  EXPECT_EQ(b.cmdsType(), KeldaCentral::CmdsType(129));
  using Op = Qit::GenericIf::AttributeOp;
  EXPECT_EQ(
      bulk->attributeOp(Op(bulk->attributeId("count"), Op::read), nullptr, nullptr)->valueAs<std::uint32_t>(),
      2048u);
  EXPECT_THROW(bulk->attributeOp(Op(bulk->attributeId("entryId"), Op::set), nullptr, u32(1)),
               Qit::OpNotSupportedException);
  EXPECT_THROW(Qit::QitType::newInstance("KeldaL2::SingleChipSchanCmds", L({cmds(46), u32(1)})),
               Qit::TypeException);
  EXPECT_THROW(Qit::QitType::newInstance("KeldaL2::SchanCmds", L({cmds(44), u32(1), u32(2)})),
               Qit::UnknownArgException);
  EXPECT_EQ(Qit::QitType::type("KeldaL2::BulkTableWriteCmds")->baseName(), "KeldaL2::BulkSchanCmds");
  KeldaL2::SchanCmdParam param;
  auto cmd = Qit::QitType::newInstance("KeldaL2::WriteMemSingleChipSchanCmd",
                                       L({u32(3), Qit::genericIfValue(param)}));
  EXPECT_EQ(cmd->typeName(), "KeldaL2::WriteMemSingleChipSchanCmd");
  EXPECT_EQ(static_cast<KeldaL2::WriteMemSchanCmd*>(cmd->obj())->cmdParam(), param);
  EXPECT_THROW(Qit::QitType::newInstance("KeldaL2::WriteMemBulkSchanCmd", L({u32(3)})), Qit::TypeException);
}

}  // namespace
