// The simulated chip's ingress VLAN translation: a frame's (port or trunk, VLAN) found in VLAN_XLATE where
// the multi-hash service places its key, and learned in the entry's new outer VLAN; an entry carrying a
// source virtual port classifies the frame into its VLAN's VFI at that port, which learns it keyed by VFI.
#include <gtest/gtest.h>

#include <vector>

#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/MultiHash.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chip/KeldaL2SourceVpEntry.h"
#include "chip/KeldaL2VfiEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateHashKey.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/L2Table.h"
#include "chipsim/L2Traffic.h"
#include "chipsim/VlanXlateLookup.h"
#include "chipsim/helpers/TestDma.h"

namespace {

constexpr std::uint32_t kMod = 3;

struct Sim {
  explicit Sim(std::uint32_t model)
      : chip(ChipSim::catalogueChipConfig(kMod, model, 0), &dma),
        table(chip),
        hits(chip),
        fifo("/nonexistent/l2mod-fifo"),
        traffic(chip, table, hits, &fifo),
        lookup(chip) {
    hashTable->hashSelectIs(0, 2);
    hashTable->hashSelectIs(1, 1);
  }
  ChipType_ type() const { return static_cast<ChipType_>(KeldaCentral::getChipType(chip.chipModel())); }
  // Places the key as the ingress manager does and writes the entry at the id the service chose.
  std::uint32_t place(std::uint64_t key, std::uint16_t newOvid, bool actionValid, bool trunk,
                      std::uint8_t port, std::uint16_t tgid, std::uint16_t ovid, std::uint16_t svp = 0) {
    KeldaL2::VlanXlateHashInput const in = KeldaL2::vlanXlateHashInput(chip.chipModel(), key);
    KeldaCentral::HashEntryKey const k(KeldaCentral::getCrc16(in.buf.data(), in.bits),
                                       KeldaCentral::getCrc32(in.buf.data(), in.bits),
                                       KeldaCentral::ModId(kMod));
    config->configIs(k, true);
    std::uint32_t const id = status->status(k);
    std::vector<std::uint32_t> w(chip.memory("vlanXlate")->entryWords, 0);
    KeldaL2::VlanXlateEntry e(type(), reinterpret_cast<std::uint8_t*>(w.data()),
                              static_cast<std::uint16_t>(4 * w.size()), false, 0);
    if (trunk) {
      e.tIs(1);
      e.tgidIs(tgid);
    } else {
      e.portNumIs(port);
      e.moduleIdIs(kMod);
    }
    e.sourceTypeIs(1);
    e.ovidIs(ovid);
    e.keyTypeIs(4);
    e.newOvidIs(newOvid);
    e.vlanActionValidIs(actionValid ? 1 : 0);
    e.sourceVpIs(svp);
    chip.entryIs("vlanXlate", id, w);
    return id;
  }
  // A VFI table entry at `vfi` (its flood indexes), and a SOURCE_VP entry with its learning bits.
  void vfiIs(std::uint16_t vfi) {
    std::vector<std::uint32_t> w(chip.memory("vfi")->entryWords, 0);
    KeldaL2::VfiEntry e(type(), reinterpret_cast<std::uint8_t*>(w.data()),
                        static_cast<std::uint16_t>(4 * w.size()), false, 0);
    e.uucIndexIs(0x100a);
    e.umcIndexIs(0x100a);
    chip.entryIs("vfi", vfi, w);
  }
  void sourceVpIs(std::uint16_t svp, std::uint8_t cmlNew, std::uint8_t cmlMove) {
    std::vector<std::uint32_t> w(chip.memory("sourceVp")->entryWords, 0);
    KeldaL2::SourceVpEntry e(type(), reinterpret_cast<std::uint8_t*>(w.data()),
                             static_cast<std::uint16_t>(4 * w.size()), false, 0);
    e.vfiIs(100);
    e.cmlFlagsNewIs(cmlNew);
    e.cmlFlagsMoveIs(cmlMove);
    chip.entryIs("sourceVp", svp, w);
  }
  // The VFI-keyed entry of (vfi, mac), or none.
  std::optional<std::uint32_t> learnedInVfi(std::uint16_t vfi, std::uint64_t mac) const {
    ChipSim::L2Table::Key k;
    k.keyType = 3;
    k.vlanOrVfi = vfi;
    k.mac = mac;
    return table.find(k);
  }
  void offer(std::uint32_t port, std::uint16_t vlan, std::uint64_t src,
             std::uint64_t dst = 0x001c7300ffffull) {
    ChipSim::L2Traffic::Frames f;
    f.port = port;
    f.vlan = vlan;
    f.srcMac = src;
    f.dstMac = dst;
    traffic.offer(f);
  }
  std::optional<std::uint32_t> learned(std::uint16_t vlan, std::uint64_t mac) const {
    ChipSim::L2Table::Key k;
    k.vlanOrVfi = vlan;
    k.mac = mac;
    return table.find(k);
  }

  ChipSimTest::TestDma dma;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  ChipSim::L2SourceHits hits;
  ChipSim::L2ModFifo fifo;
  ChipSim::L2Traffic traffic;
  ChipSim::VlanXlateLookup lookup;
  Qit::Ptr<KeldaCentral::HashEntryConfig> config = KeldaCentral::hashEntryConfigFactory();
  Qit::Ptr<KeldaCentral::HashEntryStatus> status = KeldaCentral::hashEntryStatusFactory();
  Qit::Ptr<KeldaCentral::MultiHashTable> hashTable =
      KeldaCentral::multiHashTableFactory(2, 2048, 4, config, status);
};

class VlanXlateLookupModels : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(VlanXlateLookupModels, aFrameHitsItsPortEntryWhereTheServicePlacedItAndIsLearnedInTheNewVlan) {
  Qit::ManualClockScope clock(10.0);
  Sim s(GetParam());
  std::uint32_t const id =
      s.place(KeldaL2::vlanXlatePortKey(s.type(), kMod, 5, 100), 200, true, false, 5, 0, 100);
  auto const hit = s.lookup.lookup(5, -1, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->entryId, id);
  EXPECT_EQ(hit->newOvid, 200);
  // Another port, another VLAN, the same port as a trunk member: no entry.
  EXPECT_FALSE(s.lookup.lookup(6, -1, 100));
  EXPECT_FALSE(s.lookup.lookup(5, -1, 101));
  EXPECT_FALSE(s.lookup.lookup(5, 5, 100));

  ChipSim::L2Traffic::Frames f;
  f.port = 5;
  f.vlan = 100;
  f.srcMac = 0x001c73000100ull;
  f.dstMac = 0x001c7300ffffull;
  s.traffic.offer(f);
  EXPECT_TRUE(s.learned(200, f.srcMac));
  EXPECT_FALSE(s.learned(100, f.srcMac));
}

TEST_P(VlanXlateLookupModels, aTrunkEntryServesItsMembersAndAnEntryWithoutVlanActionTranslatesNothing) {
  Qit::ManualClockScope clock(10.0);
  Sim s(GetParam());
  s.place(KeldaL2::vlanXlateTrunkKey(s.type(), 7, 30), 31, true, true, 0, 7, 30);
  s.place(KeldaL2::vlanXlatePortKey(s.type(), kMod, 9, 40), 41, false, false, 9, 0, 40);
  EXPECT_EQ(s.lookup.ingressVlan(2, 7, 30), 31);
  EXPECT_EQ(s.lookup.ingressVlan(2, -1, 30), 30);
  EXPECT_EQ(s.lookup.ingressVlan(9, -1, 40), 40);
}

// VXLAN edges: SVP entries (no VLAN action) of ports 5, 6 and 9 in VLAN 100, which has a VFI, SVPs 7 and 8
// learning new and moved sources, SVP 9 neither; port 4's SVP entry in VLAN 101, which has none.
TEST_P(VlanXlateLookupModels, aFrameOnAnSvpEntryIsLearnedKeyedByItsVfiAtTheVirtualPortAsItsCmlBitsSay) {
  Qit::ManualClockScope clock(10.0);
  Sim s(GetParam());
  s.chip.regIs("l2FifoEnableReg", 2);
  s.place(KeldaL2::vlanXlatePortKey(s.type(), kMod, 5, 100), 0, false, false, 5, 0, 100, 7);
  s.place(KeldaL2::vlanXlatePortKey(s.type(), kMod, 6, 100), 0, false, false, 6, 0, 100, 8);
  s.place(KeldaL2::vlanXlatePortKey(s.type(), kMod, 9, 100), 0, false, false, 9, 0, 100, 9);
  s.place(KeldaL2::vlanXlatePortKey(s.type(), kMod, 4, 101), 0, false, false, 4, 0, 101, 7);
  s.vfiIs(100);
  s.sourceVpIs(7, 8, 8);
  s.sourceVpIs(8, 8, 8);
  s.sourceVpIs(9, 0, 0);
  ChipSim::VlanXlateLookup::Ingress const in = s.lookup.ingress(5, -1, 100);
  EXPECT_TRUE(in.vfi);
  EXPECT_EQ(in.vlan, 100);
  EXPECT_EQ(in.svp, 7);
  EXPECT_TRUE(in.learnsNew());

  constexpr std::uint64_t kHost = 0x001c73000100ull;
  s.offer(5, 100, kHost);
  ASSERT_TRUE(s.learnedInVfi(100, kHost));
  EXPECT_FALSE(s.learned(100, kHost));
  std::uint32_t const at = *s.learnedInVfi(100, kHost);
  auto const variant = static_cast<std::uint8_t>(
      KeldaL2::L2MemRegInfo::memRegParam(s.chip.chipModel(), KeldaL2::l2Entry)->version());
  // The entry, and the learn record the FIFO carries, in the VFI form: key type 3, the VFI in the key's
  // VLAN bits, the virtual port as the destination.
  std::vector<std::uint32_t> expected(s.chip.memory("l2Entry")->entryWords, 0);
  KeldaL2::L2Entry x(s.type(), reinterpret_cast<std::uint8_t*>(expected.data()),
                     static_cast<std::uint16_t>(4 * expected.size()), false, variant);
  x.validIs(1);
  x.keyTypeIs(3);
  x.vfiIs(100);
  x.macAddrIs(Nexo::EthAddr::fromU64(kHost));
  x.destTypeIs(2);
  x.vpgIs(7);
  x.hitsaIs(1);
  x.localSaIs(1);
  EXPECT_EQ(s.chip.entry("l2Entry", at), expected);
  ASSERT_EQ(s.fifo.pending(kMod), 1u);
  auto records = s.fifo.pendingRecords(kMod);
  KeldaL2::L2ModFifoEntry const rec(s.type(), records.data(), static_cast<std::uint16_t>(records.size()),
                                    true, 0);
  EXPECT_EQ(rec.operation(), KeldaL2::L2MOD_OP_LEARN);
  EXPECT_EQ(rec.entryAdr(), at);

  // From another edge of the VFI: a move to that virtual port, with a record; from an edge whose SVP does
  // not learn, no move and no new source.
  s.offer(6, 100, kHost);
  std::vector<std::uint32_t> w = s.chip.entry("l2Entry", at);
  KeldaL2::L2Entry const moved(s.type(), reinterpret_cast<std::uint8_t*>(w.data()),
                               static_cast<std::uint16_t>(4 * w.size()), true, variant);
  EXPECT_EQ(moved.vpg(), 8);
  EXPECT_EQ(s.traffic.counters().moved, 1u);
  EXPECT_EQ(s.fifo.pending(kMod), 2u);
  s.offer(9, 100, kHost);
  s.offer(9, 100, kHost + 1);
  EXPECT_EQ(s.chip.entry("l2Entry", at), w);
  EXPECT_FALSE(s.learnedInVfi(100, kHost + 1));
  EXPECT_EQ(s.traffic.counters().notLearned, 2u);

  // A destination is looked up in the VFI: the host at its virtual port is hit; by VLAN it is not known.
  s.offer(5, 100, kHost + 2, kHost);
  EXPECT_TRUE(s.traffic.destinationHit(at));
  EXPECT_EQ(s.traffic.counters().toVirtualPort, 1u);
  // An SVP entry in a VLAN without a VFI is no VFI frame: learned by VLAN.
  EXPECT_FALSE(s.lookup.ingress(4, -1, 101).vfi);
  s.offer(4, 101, kHost + 3);
  EXPECT_TRUE(s.learned(101, kHost + 3));
  EXPECT_EQ(s.traffic.counters().vfiFrames, 5u);
}

INSTANTIATE_TEST_SUITE_P(ChipModels, VlanXlateLookupModels, ::testing::Values(2u, 5u, 8u, 10u));

TEST(VlanXlateHashKey, PacksThePortKeyAndShiftsItByModel) {
  EXPECT_EQ(KeldaL2::vlanXlatePortKey(0, 3, 5, 100), 0x3200c2a4u);
  EXPECT_EQ(KeldaL2::vlanXlatePortKey(1, 3, 5, 100), 0x640182a4u);
  KeldaL2::VlanXlateHashInput const shifted = KeldaL2::vlanXlateHashInput(2, 0x3200c2a4u);
  EXPECT_EQ(shifted.bits, 72);
  EXPECT_EQ(std::vector<std::uint8_t>(shifted.buf.begin(), shifted.buf.begin() + 9),
            (std::vector<std::uint8_t>{0x48, 0x85, 0x01, 0x64, 0, 0, 0, 0, 0}));
  KeldaL2::VlanXlateHashInput const plain = KeldaL2::vlanXlateHashInput(10, 0x640182a4u);
  EXPECT_EQ(plain.bits, 88);
  EXPECT_EQ(std::vector<std::uint8_t>(plain.buf.begin(), plain.buf.begin() + 4),
            (std::vector<std::uint8_t>{0xa4, 0x82, 0x01, 0x64}));
}

}  // namespace
