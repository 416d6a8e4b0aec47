// The command-ring write commands, their parameters and batches, the shared mask functions and the
// platform's shadow-table bookkeeping they rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KeldaCentral/HwTableBase.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/helpers/TestDma.h"
#include "cmdring/KeldaL2CmdRingBatches.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2CmdRingParams.h"
#include "cmdring/KeldaL2CmdRingPrgm.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaCentral::CmdsType;
using KeldaCentral::TableId;
using SchanAccel::Fapmask;

// Shadow tables over plain memory: a table region (16-byte header, entries) and its entry headers.
template <class Base>
class MemTable : public Base {
 public:
  MemTable(std::uint32_t entries, std::uint32_t words) : Base("memTable") {
    data_.assign(16 + entries * words * 4, 0);
    hdr_.assign(16 + entries, 0);
    this->tableIdIs(KeldaCentral::tableIdVlanXlate);
    this->bufIs(data_.data());
    this->hdrBufIs(hdr_.data());
    this->entrySzWordsIs(words);
    this->maxEntriesIs(entries);
    this->magicIs(0xa3b1c1d3);
    this->initTbl(1);
  }

 private:
  std::vector<std::uint8_t> data_;
  std::vector<std::uint8_t> hdr_;
};
using SingleTable = MemTable<KeldaCentral::HwTableBaseSingleChip>;
using MultiTable = MemTable<KeldaCentral::HwTableBaseMultiChip>;

std::vector<std::uint32_t> message(SchanAccel::SchanCmdBase const& cmd) {
  std::vector<std::uint32_t> words(cmd.dwc_write(), 0xdeadbeef);
  cmd.fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(words.data()));
  return words;
}

KeldaL2::SchanCmdParam param(std::uint32_t srcBlk, std::uint32_t dstBlk, std::uint32_t words,
                             void const* image = nullptr) {
  return KeldaL2::SchanCmdParam(Fapmask(std::uint64_t(1) << 2), 7, KeldaCentral::cmdsTypeVlanXlate,
                                KeldaCentral::tableIdVlanXlate, 9, 0x1000 + 9,
                                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(image)), srcBlk,
                                dstBlk, words, 1);
}

TEST(CmdRingCommon, WordsMasksAndModules) {
  std::uint32_t const words[] = {0x2800, 0x1a};
  EXPECT_EQ(KeldaL2::wordsToString(words, 2), "0x2800 0x1a ");
  EXPECT_EQ(KeldaL2::wordsToString(words, 0), "");
  std::uint32_t const zero = 0;
  EXPECT_EQ(KeldaL2::wordsToString(&zero, 1), "0x0 ");

  EXPECT_EQ(KeldaL2::moduleId(Fapmask(std::uint64_t(1) << 5)), 5u);
  EXPECT_QIT_ASSERT(KeldaL2::moduleId(Fapmask(std::uint64_t(0))), "__builtin_popcountll( mask ) == 1");
  EXPECT_QIT_ASSERT(KeldaL2::moduleId(Fapmask(std::uint64_t(0x6))), "__builtin_popcountll( mask ) == 1");

  KeldaL2::attachedFapmaskIs(0);
  Fapmask m;
  m.fapIdIs(SchanAccel::FapId(3), true);
  m.fapIdIs(SchanAccel::FapId(7), true);
  m.fapIdIs(SchanAccel::FapId(100), true);  // no module has that id: no bit
  KeldaL2::attachedFapmaskUpdate(m, true);
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x88u);
  KeldaL2::attachedFapmaskUpdate(Fapmask(std::uint64_t(1) << 3), false);
  EXPECT_EQ(KeldaL2::attachedFapmask(), 0x80u);
  KeldaL2::attachedFapmaskIs(0);
}

TEST(CmdRingParams, SchanCmdParamTextOrderAndEquality) {
  KeldaL2::SchanCmdParam const p(Fapmask(std::uint64_t(0x9)), 5, CmdsType(44), TableId(56), 7, 0x50180007,
                                 0x1234567890ull, 3, 1, 4, 1);
  Qit::String8 const text = KeldaL2::valueToStrep(p);
  EXPECT_EQ(
      text,
      "Value('KeldaL2::SchanCmdParam', ** {'cmdmask': {0,3}, 'transactionId': 5, 'cmdsType': 44, 'tableId': "
      "56, 'entryId': 7, 'addr': 1343750151, 'dmaAddr': 78187493520, 'srcBlk': 3, 'dstBlk': 1, "
      "'entrySzWords': 4, 'traceLvl': 1, 'module': 0})");
  EXPECT_EQ(Qit::strepToValue<KeldaL2::SchanCmdParam>(text), p);
  EXPECT_EQ(Qit::strepToValue<KeldaL2::SchanCmdParam>(
                "Value('KeldaL2::SchanCmdParam', ** {'entryId': 7, 'cmdsType': 44})"),
            KeldaL2::SchanCmdParam(Fapmask(), 0, CmdsType(44), TableId(0), 7, 0, 0, 0, 0, 0, 0));

  // cmdmask and transactionId make values unequal but do not order them.
  KeldaL2::SchanCmdParam other = p;
  other.cmdmaskIs(Fapmask(std::uint64_t(1)));
  EXPECT_NE(other, p);
  EXPECT_FALSE(other < p);
  EXPECT_FALSE(p < other);
  // entryId decides before addr; dmaAddr orders by its high word.
  KeldaL2::SchanCmdParam a = p, b = p;
  a.entryIdIs(6);
  a.addrIs(0xffffffff);
  EXPECT_LT(a, b);
  a = p;
  a.dmaAddrIs(0x100000000ull);
  b.dmaAddrIs(0xffffffffull);
  EXPECT_GT(a, b);
  // Command types order as signed numbers.
  a = p;
  a.cmdsTypeIs(CmdsType(0x80000000u));
  EXPECT_LT(a, p);

  EXPECT_THROW(Qit::strepToValue<KeldaL2::SchanCmdParam>("Value('KeldaL2::SchanCmdParam', ** {"),
               Qit::RangeException);
  try {
    Qit::strepToValue<KeldaL2::SchanCmdParam>("Value('KeldaL2::SchanCmdParam', ** {'bogus': 1})");
    ADD_FAILURE();
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(std::string(e.what()), "SchanCmdParam has no such attribute: bogus");
  }
  EXPECT_THROW(Qit::strepToValue<KeldaL2::SchanCmdParam>(text + " x"), Qit::RangeException);
}

TEST(CmdRingParams, RegWriteParamNumbersMustFitTheirAttribute) {
  using KeldaL2::RegWriteParam;
  RegWriteParam const r(Qit::Name("VLAN_XLATE_DBGCTRL_0"), KeldaCentral::ModId(3), 3, 1, 0x13170000, 4,
                        0x04000000);
  EXPECT_EQ(Qit::strepToValue<RegWriteParam>(KeldaL2::valueToStrep(r)), r);
  EXPECT_EQ(Qit::strepToValue<RegWriteParam>("Value('KeldaL2::RegWriteParam', ** {})").modId(),
            KeldaCentral::ModId(64));
  // A number wider than its attribute names a different register: refused, with the attribute's name.
  for (char const* text : {"Value('KeldaL2::RegWriteParam', ** {'offset': 300})",
                           "Value('KeldaL2::RegWriteParam', ** {'regAddr': 4294967297})"}) {
    try {
      Qit::strepToValue<RegWriteParam>(text);
      ADD_FAILURE() << text;
    } catch (Qit::RangeException const& e) {
      std::string const what = e.what();
      EXPECT_TRUE(what.find("offset") != std::string::npos || what.find("regAddr") != std::string::npos)
          << what;
    }
  }
}

TEST(CmdRingBatches, AttributesAndKinds) {
  auto bulk = KeldaL2::bulkTableWriteCmdsFactory(CmdsType(128), 0, 512, 3, TableId(58));
  EXPECT_EQ(bulk->cmdsType(), 128u);
  EXPECT_EQ(bulk->entryId(), 0u);
  EXPECT_EQ(bulk->count(), 512u);
  EXPECT_EQ(bulk->modId(), 3u);
  EXPECT_EQ(bulk->tableId(), 58u);
  SchanAccel::SchanCmds* base = bulk.ptr();
  EXPECT_NE(dynamic_cast<KeldaL2::BulkSchanCmds*>(base), nullptr);
  EXPECT_NE(dynamic_cast<KeldaL2::SchanCmds*>(base), nullptr);
  EXPECT_EQ(dynamic_cast<KeldaL2::SingleChipSchanCmds*>(base), nullptr);
  EXPECT_EQ(bulk->fwkType()->name(), "KeldaL2::BulkTableWriteCmds");
  auto single = KeldaL2::singleChipSchanCmdsFactory(CmdsType(47), 9, 2);
  EXPECT_EQ(single->moduleId(), 2u);
  EXPECT_EQ(single->cmdsType(), 47u);
}

TEST(CmdRingPrgm, WriteMessagesByHeaderVersion) {
  std::uint32_t const image[] = {0xd0, 0xd1, 0xd2};
  struct Case {
    std::uint32_t hver, srcBlk, dstBlk, word0;
  } const cases[] = {
      {1, 2, 5, 0x24288600},
      {3, 2, 5, 0x24508600},
      {1, 0x25, 0x45, (9u << 26) | (0x45u << 19) | (5u << 14) | (12u << 7)},
      {3, 0x25, 0x45, (9u << 26) | (5u << 20) | (5u << 14) | (12u << 7)},
  };
  for (Case const& c : cases) {
    auto cmd = KeldaL2::writeMemSchanCmdFactory(c.hver, param(c.srcBlk, c.dstBlk, 3, image));
    cmd->fillData();
    EXPECT_EQ(cmd->dwc_write(), 5u);
    EXPECT_EQ(cmd->dwc_read(), 0u);
    EXPECT_EQ(message(*cmd), (std::vector<std::uint32_t>{c.word0, 0x1009, 0xd0, 0xd1, 0xd2})) << c.hver;
  }
  // The widest entry fills the length field; a short data array writes zeros.
  std::vector<std::uint32_t> wide(31, 1);
  auto w = KeldaL2::writeMemSchanCmdFactory(1, param(0, 0, 31, wide.data()));
  w->dataIs(0, 1);
  EXPECT_EQ(message(*w)[0] & 0x3f80, 0x3e00u);
  EXPECT_EQ(message(*w)[3], 0u);
  // No words at all: the message cannot be built.
  auto empty = KeldaL2::writeMemSchanCmdFactory(1, param(0, 0, 0, image));
  empty->fillData();
  EXPECT_QIT_ASSERT(message(*empty), "datas()");
  auto noImage = KeldaL2::writeMemSchanCmdFactory(1, param(0, 0, 3));
  EXPECT_QIT_ASSERT(noImage->fillData(), "cmdParam_.dmaAddr()");

  auto bulk = KeldaL2::writeMemBulkSchanCmdFactory(1, param(2, 5, 6));
  bulk->countIs(2048);
  bulk->phyAddrIs(0x40010);
  EXPECT_EQ(message(*bulk), (std::vector<std::uint32_t>{0x18288000, 0x1009, 0x40010, 24, 2048}));
  std::uint32_t ack = 0x28000000;
  EXPECT_QIT_ASSERT(bulk->readRespFromBuf(reinterpret_cast<std::uint8_t*>(&ack)), "0");
}

TEST(CmdRingPrgm, MasksAndTextForms) {
  std::uint32_t const image[] = {1, 2, 3};
  auto single = KeldaL2::writeMemSingleChipSchanCmdFactory(1, param(3, 1, 3, image));
  EXPECT_EQ(single->dwc_read(), 1u);
  single->fapmaskIs(Fapmask(std::uint64_t(0)));
  EXPECT_EQ(single->dwc_read(), 0u);
  single->fapmaskIs(Fapmask(std::uint64_t(0x10)));
  EXPECT_EQ(single->fapmask(), Fapmask(std::uint64_t(0x10)));
  std::ostringstream os;
  os << static_cast<KeldaL2::WriteMemSchanCmd const*>(single.ptr()) << 12;
  EXPECT_EQ(os.str(), "writeMemSchanCmd(46,58,9,7,{4},3,1,0x00001009)::12");
}

// The commands by name, as a type-name caller builds and drives them: the message comes out as the
// compiled path builds it.
TEST(CmdRingPrgm, ReachableByName) {
  using L = Qit::GenericIf::List;
  using Op = Qit::GenericIf::AttributeOp;
  auto u32 = [](std::uint32_t n) { return Qit::genericIfValue(n); };
  auto op = [](Qit::Ptr<Qit::GenericIf> const& g, char const* name, unsigned o,
               Qit::Ptr<Qit::GenericIf> index, Qit::Ptr<Qit::GenericIf> value) {
    return g->attributeOp(Op(g->attributeId(name), o), index, value);
  };
  auto call = [&](Qit::Ptr<Qit::GenericIf> const& g, char const* name,
                  std::vector<Qit::Ptr<Qit::GenericIf>> args) {
    return op(g, name, Op::read, nullptr, new L(std::move(args)));
  };
  std::vector<std::string> names;
  for (auto const& m : Qit::QitType::type("KeldaL2::WriteMemSingleChipSchanCmd")->members())
    names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"cmdParam", "data", "dwc_write", "dwc_read", "fapmask",
                                             "fillCmdIntoBuf", "readRespFromBuf", "fapmaskIs", "fillData"}));

  auto write = Qit::QitType::newInstance("KeldaL2::WriteMemSingleChipSchanCmd",
                                         L({u32(1), Qit::genericIfValue(param(2, 5, 3))}));
  for (std::uint32_t i = 0; i < 3; ++i) op(write, "data", Op::set, u32(i), u32(0xd0 + i));
  EXPECT_EQ(op(write, "data", Op::read, u32(7), nullptr)->valueAs<std::uint32_t>(), 0u);
  EXPECT_EQ(call(write, "dwc_write", {})->valueAs<std::uint32_t>(), 5u);
  EXPECT_EQ(call(write, "dwc_read", {})->valueAs<std::uint32_t>(), 1u);
  std::vector<std::uint32_t> words(5, 0xdeadbeef);
  call(write, "fillCmdIntoBuf", {Qit::genericIfValue(reinterpret_cast<std::uint8_t*>(words.data()))});
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0x24288600, 0x1009, 0xd0, 0xd1, 0xd2}));
  EXPECT_EQ(op(write, "data", Op::del, u32(1), nullptr)->valueAs<std::uint32_t>(), 0xd1u);
  EXPECT_EQ(op(write, "data", Op::read, u32(1), nullptr)->valueAs<std::uint32_t>(), 0u);
  // A new mask reaches the parameters; a null image cannot be copied.
  call(write, "fapmaskIs", {Qit::genericIfValue(Fapmask(std::uint64_t(0)))});
  EXPECT_EQ(call(write, "fapmask", {})->valueAs<Fapmask>(), Fapmask(std::uint64_t(0)));
  EXPECT_EQ(op(write, "cmdParam", Op::read, nullptr, nullptr)->valueAs<KeldaL2::SchanCmdParam>().cmdmask(),
            Fapmask(std::uint64_t(0)));
  EXPECT_EQ(call(write, "dwc_read", {})->valueAs<std::uint32_t>(), 0u);
  EXPECT_QIT_ASSERT(call(write, "fillData", {}), "cmdParam_.dmaAddr()");
  EXPECT_THROW(call(write, "fapmaskIs", {u32(1)}), Qit::TypeException);
  EXPECT_THROW(op(write, "cmdParam", Op::set, nullptr, u32(1)), Qit::TypeException);

  // The bulk write: its numbers set by name; it has no mask setter of its own and decodes no answer.
  auto bulk = Qit::QitType::newInstance("KeldaL2::WriteMemBulkSchanCmd",
                                        L({u32(1), Qit::genericIfValue(param(2, 5, 6))}));
  op(bulk, "count", Op::set, nullptr, u32(2048));
  op(bulk, "phyAddr", Op::set, nullptr, u32(0x40010));
  EXPECT_EQ(op(bulk, "count", Op::read, nullptr, nullptr)->valueAs<std::uint32_t>(), 2048u);
  std::vector<std::uint32_t> bulkWords(5, 0xdeadbeef);
  call(bulk, "fillCmdIntoBuf", {Qit::genericIfValue(reinterpret_cast<std::uint8_t*>(bulkWords.data()))});
  EXPECT_EQ(bulkWords, (std::vector<std::uint32_t>{0x18288000, 0x1009, 0x40010, 24, 2048}));
  EXPECT_THROW(bulk->attributeId("fapmaskIs"), Qit::AttributeNotFoundException);
  EXPECT_THROW(bulk->attributeId("data"), Qit::AttributeNotFoundException);
  std::uint32_t ack = 0x28000000;
  EXPECT_QIT_ASSERT(
      call(bulk, "readRespFromBuf", {Qit::genericIfValue(reinterpret_cast<std::uint8_t*>(&ack))}), "0");
}

TEST(CmdRingPrgm, AcknowledgementsReachTheTable) {
  std::uint32_t const image[] = {1, 2, 3};
  Qit::Ptr<SingleTable> table = new SingleTable(16, 3);
  struct Case {
    std::uint32_t ack;
    bool error;
    KeldaCentral::EntryHdrResultType result;
  } const cases[] = {
      {0x28000000, false, 0},           // opcode 10, nothing else
      {0x28000030, false, 0},           // ecode is kept but not tested
      {0x28000000 | 0x3fbf, false, 0},  // other bits outside 31..26 and 6
      {0x28000040, true, 1},            // error bit: the entry is written again
      {0x24000000, true, 1},            // opcode 9 is no acknowledgement
  };
  for (Case const& c : cases) {
    table->updateValidEntry(9, 9, CmdsType(46), false, 1);
    auto p = param(3, 1, 3, image);
    p.transactionIdIs(table->transactionId(9));
    auto cmd = KeldaL2::writeMemSingleChipSchanCmdFactory(1, p);
    cmd->tableIs(table);
    std::uint32_t w = c.ack;
    cmd->readRespFromBuf(reinterpret_cast<std::uint8_t*>(&w));
    EXPECT_EQ(cmd->error(), c.error) << std::hex << c.ack;
    EXPECT_EQ(cmd->entryHdrResult(), c.result) << std::hex << c.ack;
    EXPECT_EQ(cmd->opcode(), c.ack >> 26);
    EXPECT_EQ(table->pending(9), c.error);
  }
  // An answer for an older write of the entry is ignored.
  table->updateValidEntry(9, 9, CmdsType(46), false, 1);
  auto stale = KeldaL2::writeMemSingleChipSchanCmdFactory(1, param(3, 1, 3, image));
  stale->tableIs(table);
  std::uint32_t good = 0x28000000;
  stale->readRespFromBuf(reinterpret_cast<std::uint8_t*>(&good));
  EXPECT_EQ(stale->entryHdrResult(), 2u);
  EXPECT_TRUE(table->pending(9));
}

TEST(CmdRingPrgm, TableBookkeepingFollowsFinishedBatches) {
  Qit::Ptr<MultiTable> table = new MultiTable(64, 3);
  table->updateValidEntry(5, 5, CmdsType(44), false, 0x9, 1);
  table->updateValidEntry(6, 6, CmdsType(44), false, 0x9, 1);
  EXPECT_EQ(table->pendingFapmaskCount(), 2u);
  EXPECT_THROW(table->entry(64), Qit::RangeException);

  // A finished multi-chip write clears the chips it went to, for its own transaction only.
  auto batch = KeldaL2::schanCmdsFactory(CmdsType(44), 5);
  auto p = param(3, 1, 3, table->entry(5));
  p.entryIdIs(5);
  p.cmdmaskIs(Fapmask(std::uint64_t(0x9)));
  p.transactionIdIs(table->transactionId(5));
  auto cmd = KeldaL2::writeMemSchanCmdFactory(1, p);
  cmd->tableIs(table);
  batch->cmdEnq(cmd.ptr());
  KeldaCentral::HwTableBase::batchDoneIs(*batch);
  EXPECT_EQ(table->pendingFapmask(5), 0u);
  EXPECT_EQ(table->pendingFapmask(6), 0x9u);
  table->entryPendingFapmaskResetAll(Fapmask(std::uint64_t(0x8)), 1);
  EXPECT_EQ(table->pendingFapmask(6), 0x1u);

  // A bulk batch of several commands ends one download of its module.
  table->copWritingBulkIs(2, 2);
  auto bulk = KeldaL2::bulkTableWriteCmdsFactory(CmdsType(126), 0, 64, 2, TableId(56));
  for (int i = 0; i < 3; ++i) {
    auto c = KeldaL2::writeMemBulkSchanCmdFactory(1, param(3, 1, 3));
    c->tableIs(table);
    bulk->cmdEnq(c.ptr());
  }
  KeldaCentral::HwTableBase::batchDoneIs(*bulk);
  EXPECT_EQ(table->copWritingBulk(2), 1u);
  EXPECT_EQ(table->downloadingBulk(), 1u);
}

TEST(CmdRingPrgm, SimulatedChipTakesWritesAndBulkWrites) {
  ChipSimTest::TestDma dma;
  ChipSim::Chip chip(ChipSim::catalogueChipConfig(2, 2, 1), &dma);
  ChipSim::MemoryRegion const* vfi = chip.memory("vfi");
  ASSERT_NE(vfi, nullptr);
  EXPECT_EQ(vfi->entries, 8192u);
  EXPECT_EQ(chip.memory("vlanXlateEcc"), nullptr);  // chip type 0 has no ECC view

  std::uint32_t const image[] = {0x11, 0x22, 0x33, 0x44};
  auto p = param(vfi->accType, vfi->dstBlk, 4, image);
  p.addrIs(vfi->startAddr + 7);
  auto cmd = KeldaL2::writeMemSchanCmdFactory(1, p);
  cmd->fillData();
  auto req = message(*cmd);
  std::uint32_t resp = 0;
  chip.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()), &resp, 1);
  EXPECT_EQ(resp >> 26, 10u);
  EXPECT_EQ(chip.entry("vfi", 7), (std::vector<std::uint32_t>{0x11, 0x22, 0x33, 0x44}));

  std::uint32_t const bus = dma.alloc(3 * 16);
  for (std::uint32_t i = 0; i < 12; ++i) std::memcpy(dma.host(bus) + 4 * i, &i, 4);
  auto bulk = KeldaL2::writeMemBulkSchanCmdFactory(1, p);
  bulk->countIs(3);
  bulk->phyAddrIs(bus);
  req = message(*bulk);
  chip.schanExecute(req.data(), 5, &resp, 0);
  EXPECT_EQ(chip.entry("vfi", 9), (std::vector<std::uint32_t>{8, 9, 10, 11}));
}

}  // namespace
