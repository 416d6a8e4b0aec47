// The chip-family programmers: which class a chip model gets, the hit-bit clearing batches, and the
// double-wide table choice of chip model 7.
#include <gtest/gtest.h>

#include "KeldaCentral/WriteMemSchanCmds.h"
#include "helpers/MacWorld.h"
#include "support/ExpectAssert.h"

using namespace MacWorldTest;
using KeldaL2::PortType;

namespace {

// Fixture whose helper turns a queued clearing into plain values, so a test can compare a whole
// batch before anything is sent. It works because clearHitSABits builds its writes when called,
// and they can be read straight off the queue.
class FamilyTest : public MacWorld {
 protected:
  // Filled by position, in clearing() and in the expectations alike, so the field order matters:
  // all six have the same type, and a swapped pair would still compile. The defaulted equality
  // compares all six at once.
  struct Write {
    std::uint32_t accType, dstBlk, address, dma, bytes, count;
    friend bool operator==(Write const&, Write const&) = default;
  };
  // The one batch clearHitSABits queues on a fresh programmer, as its bulk writes.
  std::vector<Write> clearing(Module& m) {
    // The queue has to be empty beforehand, or first() below would return some other batch. The
    // tests that call this insert their module with false as the last argument and do not run the
    // world first.
    EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
    m.programmer->clearHitSABits();
    EXPECT_EQ(m.programmer->cmdQueueSize(), 1u);
    auto batch = m.programmer->cmdQueue().first()->value();
    // Transaction id 0 and no attached command mark work that no MAC command is waiting on.
    EXPECT_EQ(batch->transactionId(), 0u);
    EXPECT_FALSE(batch->macCmd());
    std::vector<Write> out;
    for (std::uint32_t i = 0; i < batch->cmdCount(); ++i) {
      auto* w = dynamic_cast<KeldaCentral::WriteMemBulkSchanCmd*>(batch->cmd(i).ptr());
      EXPECT_TRUE(w);
      out.push_back({w->accType(), w->dstBlk(), w->address(), w->dmaAddress(), w->entryBytes(), w->count()});
    }
    return out;
  }
};

TEST_F(FamilyTest, ChipModelChoosesTheFamily) {
  struct Case {
    std::uint32_t model;
    bool simulation;
    char const* family;
    std::uint8_t l2xVersion;
  } const cases[] = {
      {2, false, "T2", 1},      {3, false, "T2", 1},       {4, false, "T2", 1},
      {5, false, "T2", 1},      {8, false, "Torrent", 1},  {10, false, "Torrent", 1},
      {7, false, "Hx4", 2},     {2, true, "PseudoT2", 1},  {5, true, "PseudoT2", 1},
      {8, true, "PseudoT2", 1}, {10, true, "PseudoT2", 1}, {7, true, "PseudoHx4", 2},
  };
  std::uint32_t modId = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + (c.simulation ? " simulated" : ""));
    Module& m = insert(modId++, c.model, c.simulation, false);
    auto* p = m.programmer.ptr();
    // The Pseudo classes are tried before the plain ones: dynamic_cast also succeeds for a base
    // class, so a simulated programmer derived from a plain family would otherwise be reported
    // under the plain name.
    std::string family = dynamic_cast<KeldaL2::PseudoT2SchanMacProgrammer*>(p)    ? "PseudoT2"
                         : dynamic_cast<KeldaL2::PseudoHx4SchanMacProgrammer*>(p) ? "PseudoHx4"
                         : dynamic_cast<KeldaL2::KeldaT2SchanMacProgrammer*>(p)   ? "T2"
                         : dynamic_cast<KeldaL2::TorrentMacProgrammer*>(p)        ? "Torrent"
                         : dynamic_cast<KeldaL2::KeldaHx4SchanMacProgrammer*>(p)  ? "Hx4"
                                                                                  : "?";
    EXPECT_EQ(family, c.family);
    EXPECT_EQ(p->l2xVersion(), c.l2xVersion);
    if (auto* t2 = dynamic_cast<KeldaL2::KeldaT2SchanMacProgrammer*>(p)) {
      EXPECT_EQ(t2->numHitBitsPerHitSa(), 4);
    }
  }
  // A model with no family yields a null programmer instead of a default one, shown once for a
  // real chip and once for a simulated one.
  EXPECT_EQ(KeldaL2::macProgrammerFactory(6, false), nullptr);
  EXPECT_EQ(KeldaL2::macProgrammerFactory(9, true), nullptr);
}

TEST_F(FamilyTest, T2ClearingIsOneBatchOfPlainXAndYWritesPerChunk) {
  Module& m = insert(2, 2, false, false);
  auto const writes = clearing(m);
  ASSERT_EQ(writes.size(), 108u);
  // Each chunk gives three writes that differ only in access type, in the order 6, 1, 2. 36 chunks
  // of 2048 words are 73728 words, which at four hit bits a word cover 294912 entries. The address
  // grows by 2048 a chunk although a word has 4 bytes, so addresses count words. One DMA address
  // serves all the writes.
  for (std::uint32_t k = 0; k < 36; ++k) {
    std::uint32_t const address = 0x18100000 + 2048 * k;
    EXPECT_EQ(writes[3 * k], (Write{6, 1, address, 0x7000, 4, 2048})) << k;
    EXPECT_EQ(writes[3 * k + 1], (Write{1, 1, address, 0x7000, 4, 2048})) << k;
    EXPECT_EQ(writes[3 * k + 2], (Write{2, 1, address, 0x7000, 4, 2048})) << k;
  }
}

TEST_F(FamilyTest, Hx4ClearingWritesTheUncataloguedHitMemory) {
  helper.shadow->macTblSize_ = 98304;
  Module& m = insert(7, 7, false, false);
  auto const writes = clearing(m);
  // 48 chunks of 2048 words make 98304, the same number as the table size set above. There is one
  // write per chunk here, not the three of a T2.
  ASSERT_EQ(writes.size(), 48u);
  for (std::uint32_t k = 0; k < 48; ++k)
    EXPECT_EQ(writes[k], (Write{0, 16, 0x18000000 + 2048 * k, 0x7000, 4, 2048})) << k;
}

TEST_F(FamilyTest, ClearingSizesAndMissingMemories) {
  // For T2 and Torrent the words are the table size divided by the hit bits per word, capped at
  // the memory's own size, and only whole chunks of 2048 are written. Model 5: 557056 / 4 = 139264
  // words, 68 chunks, three writes each, 204. Model 8: 139264 / 4 = 34816 words, 17 chunks, one
  // write each. With 12288 entries there are 3072 words, so one chunk is written and 1024 words
  // are left.
  struct Case {
    std::uint32_t model;
    bool simulation;
    std::uint32_t tableSize;
    std::uint8_t hitBits;
    std::size_t writes;
    std::uint32_t firstAddress;
  } const cases[] = {
      {8, false, 139264, 4, 17, 0x38400000},  // Torrent: the one HIT_SA table
      {8, true, 139264, 4, 17, 0x38400000},   // PseudoT2 on a Torrent chip: no X and Y memories, skipped
      {5, false, 557056, 4, 204, 0x18100000},
      {2, false, 12288, 4, 3, 0x18100000},     // one whole chunk; the remaining words are not written
      {2, false, 8188, 4, 0, 0},               // less than a chunk: an empty batch, still queued
      {2, false, 147456, 2, 108, 0x18100000},  // two hit bits a word: twice the words
      {2, false, 294912, 2, 108, 0x18100000},  // ... but no more words than the memory has
      {8, false, 557056, 4, 17, 0x38400000},   // a Torrent module beside larger chips: only its own words
      {7, false, 557056, 4, 48, 0x18000000},   // an Hx4 module beside larger chips: only its own words
  };
  std::uint32_t modId = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.tableSize));
    // The shadow belongs to the fixture and is shared by the modules of all cases, so the size is
    // set again before each clearing.
    helper.shadow->macTblSize_ = c.tableSize;
    Module& m = insert(modId++, c.model, c.simulation, false);
    // The hit-bit column takes effect only where this cast succeeds; for other programmers the
    // value in the row is not used.
    if (auto* t2 = dynamic_cast<KeldaL2::KeldaT2SchanMacProgrammer*>(m.programmer.ptr()))
      t2->numHitBitsPerHitSaIs(c.hitBits);
    auto const writes = clearing(m);
    EXPECT_EQ(writes.size(), c.writes);
    // The row that expects no writes has no first address to compare, and its 0 is only a filler.
    if (!writes.empty()) {
      EXPECT_EQ(writes[0].address, c.firstAddress);
    }
  }
}

TEST_F(FamilyTest, ZeroHitBitsPerWordIsRefused) {
  Module& m = insert(2, 2, false, false);
  auto* t2 = dynamic_cast<KeldaL2::KeldaT2SchanMacProgrammer*>(m.programmer.ptr());
  // The word count is a table size divided by this value, so zero could not give one. The setter
  // ignores it and the earlier 4 stays in force.
  t2->numHitBitsPerHitSaIs(0);
  EXPECT_EQ(t2->numHitBitsPerHitSa(), 4);
}

TEST_F(FamilyTest, SimulatedClearingIsAnsweredAndReachesNoChip) {
  helper.shadow->macTblSize_ = 98304;
  Module& m = insert(7, 7, true, false);
  // Counted after the insertion, so that messages sent while the module came up do not disturb the
  // comparison. An empty queue at the end shows that the batch was answered although the chip saw
  // no message.
  std::uint64_t const before = m.chip.messages();
  m.programmer->clearHitSABits();
  run();
  EXPECT_EQ(m.programmer->cmdQueueSize(), 0u);
  EXPECT_EQ(m.chip.messages(), before);
}

TEST_F(FamilyTest, Hx4ChoosesTheTableByDestinationAndKeyType) {
  Module& m = insert(7, 7);
  run();
  // A static drop entry: double-wide, with both discard bits and both static halves.
  auto dropStatic = KeldaL2::keldaMacAddrCmdFactory(
      Ozo::macCmdAddUnicast,
      Ozo::MacEntryKey(mac(1), Bridging::VlanId::unchecked(5), Ozo::macHwKeyBridgeDwide()), Nexo::IntfId(),
      Bridging::configuredStaticMac, -1, 10, 0, PortType::dropPort, KeldaCentral::KeldaPortId(),
      KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
  dropStatic->reqBitmapIs(bit(7));
  helper.queueMgr->handleAddrOp(dropStatic);
  // A forwarding entry on a front-panel port: single-wide.
  helper.queueMgr->handleAddrOp(addCmd(11, mac(2), 5, bit(7), PortType::fpPort, {7, 3}));
  run();
  // The last argument selects the double-wide search. Finding the address this way already shows
  // which table was written; the fields below then show that both halves were filled in, since
  // each half has its own valid, key type and static bits.
  auto wideSlot = slotOf(m, mac(1), 5, true);
  ASSERT_TRUE(wideSlot);
  auto words = m.table.entryAt(*wideSlot, true);
  auto e = viewOf(words, m, true);
  EXPECT_EQ(e.valid0(), 1);
  EXPECT_EQ(e.valid1(), 1);
  EXPECT_EQ(e.keyType0(), 1);
  EXPECT_EQ(e.keyType1(), 1);
  EXPECT_EQ(e.wide0(), 1);
  EXPECT_EQ(e.srcDiscard(), 1);
  EXPECT_EQ(e.dstDiscard(), 1);
  EXPECT_EQ(e.staticBit0(), 1);
  EXPECT_EQ(e.staticBit1(), 1);
  auto narrowSlot = slotOf(m, mac(2), 5);
  ASSERT_TRUE(narrowSlot);
  auto narrow = m.table.entryAt(*narrowSlot);
  // The aging pass in AgingPassTest treats localSa 0 as not hit, so an entry programmed with 1
  // starts out as recently used.
  EXPECT_EQ(viewOf(narrow, m).localSa(), 1);
  EXPECT_EQ(helper.shadow->applied.size(), 2u);

  // Deletes: key type 2 from the double-wide table, 0 from the single-wide one.
  helper.queueMgr->handleAddrOp(delCmd(12, mac(1), 5, bit(7), Ozo::macHwKeyBridgeDwide()));
  helper.queueMgr->handleAddrOp(delCmd(13, mac(2), 5, bit(7), Ozo::macHwKeyBridge()));
  run();
  EXPECT_FALSE(slotOf(m, mac(1), 5, true));
  EXPECT_FALSE(slotOf(m, mac(2), 5));

  // Destination and key type have to agree, and the command builder asserts it in both directions:
  // this drop destination needs the double-wide key, and the front-panel port below needs the
  // single-wide one. The multicast test that follows shows the exception, where a drop destination
  // with the bridge key is accepted.
  auto bad = addCmd(14, mac(3), 5, bit(7), PortType::dropPort, {}, Ozo::macHwKeyBridge());
  EXPECT_QIT_ASSERT(m.programmer->getMacAddSchanCmd(bad, m.cop.fapmask()),
                    "cmd->key().macHwType() == Ozo::macHwKeyBridgeDwide()");
  auto bad2 = addCmd(15, mac(3), 5, bit(7), PortType::fpPort, {7, 3}, Ozo::macHwKeyBridgeDwide());
  EXPECT_QIT_ASSERT(m.programmer->getMacAddSchanCmd(bad2, m.cop.fapmask()),
                    "cmd->key().macHwType() == Ozo::macHwKeyBridge()");
}

// The MAC state machine builds a multicast host with no interface (a drop destination) and the bridge key.
TEST_F(FamilyTest, MulticastInsertOnModelSevenIsProgrammedSingleWide) {
  Module& m = insert(7, 7);
  run();
  // The lowest bit of the first byte, 0x01, is what makes this a group address.
  Nexo::EthAddr const group = Nexo::EthAddr::fromU64(0x01005e000001ull);
  auto cmd = KeldaL2::keldaMacAddrCmdFactory(
      Ozo::macCmdAddMulticast, Ozo::MacEntryKey(group, Bridging::VlanId::unchecked(5), Ozo::macHwKeyBridge()),
      Nexo::IntfId(), Bridging::configuredStaticMac, 33, 20, 0, PortType::dropPort,
      KeldaCentral::KeldaPortId(), KeldaCentral::KeldaLag(), KeldaL2::VxlanInfo());
  cmd->reqBitmapIs(bit(7));
  helper.queueMgr->handleAddrOp(cmd);
  run();
  EXPECT_EQ(cmd->status(), Ozo::macProgramSuccess);
  auto slot = m.table.find(ChipSim::L2Table::Key{0, 5, group.toU64(), false});
  ASSERT_TRUE(slot);
  auto words = m.table.entryAt(*slot);
  // The 33 is the value given to the command factory after the static MAC type, where the unicast
  // drop entry above passes -1. For a multicast entry it ends up as the pointer in the table.
  EXPECT_EQ(viewOf(words, m).l2McPtr(), 33);
}

}  // namespace
