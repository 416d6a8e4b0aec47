// The simulated chip's ingress VLAN translation: a frame's (port or trunk, VLAN) found in VLAN_XLATE where
// the multi-hash service places its key, and learned in the entry's new outer VLAN.
#include <gtest/gtest.h>

#include <vector>

#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/MultiHash.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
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
                      std::uint8_t port, std::uint16_t tgid, std::uint16_t ovid) {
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
    chip.entryIs("vlanXlate", id, w);
    return id;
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
