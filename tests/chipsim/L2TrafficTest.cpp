// The simulated chip's learning from offered frames (new sources, a full bucket, station moves, hit bits,
// learn records and their FIFO), and a chip image kept in DMA memory across chips made on it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/L2Table.h"
#include "chipsim/L2Traffic.h"
#include "chipsim/helpers/TestDma.h"

namespace {

using ChipSim::L2Traffic;

constexpr std::uint64_t kMac = 0x001c73000100ull;

struct Sim {
  explicit Sim(std::uint32_t model, std::string dmaImage = {}, bool keep = false)
      : chip(config(model, std::move(dmaImage), keep), &dma),
        table(chip),
        hits(chip),
        fifo("/nonexistent/l2mod-fifo"),
        traffic(chip, table, hits, &fifo) {}
  static ChipSim::ChipConfig config(std::uint32_t model, std::string dmaImage, bool keep) {
    ChipSim::ChipConfig c = ChipSim::catalogueChipConfig(3, model, 0);
    c.dmaImage = std::move(dmaImage);
    c.keepImage = keep;
    return c;
  }
  std::uint32_t type() const { return KeldaCentral::getChipType(chip.chipModel()); }
  std::uint8_t variant() const {
    return static_cast<std::uint8_t>(
        KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2Entry)->version());
  }
  void fifoLearnIs(bool on) { chip.regIs("l2FifoEnableReg", on ? 2 : 0); }
  // The entry of (vlan, mac), or none.
  std::optional<std::uint32_t> slot(std::uint16_t vlan, std::uint64_t mac) const {
    ChipSim::L2Table::Key k;
    k.vlanOrVfi = vlan;
    k.mac = mac;
    return table.find(k);
  }
  std::vector<std::uint32_t> words(std::uint32_t slot) const { return chip.entry("l2Entry", slot); }
  KeldaL2::L2Entry view(std::vector<std::uint32_t>& w) const {
    return KeldaL2::L2Entry(type(), reinterpret_cast<std::uint8_t*>(w.data()),
                            static_cast<std::uint16_t>(4 * w.size()), true, variant());
  }
  void offer(std::uint32_t port, std::uint16_t vlan, std::uint64_t src, std::uint64_t count = 1,
             std::uint32_t sources = 1, std::uint64_t dst = 0x001c7300ffffull, std::int32_t trunk = -1) {
    L2Traffic::Frames f;
    f.port = port;
    f.trunk = trunk;
    f.vlan = vlan;
    f.srcMac = src;
    f.dstMac = dst;
    f.count = count;
    f.sources = sources;
    traffic.offer(f);
  }

  ChipSimTest::TestDma dma;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  ChipSim::L2SourceHits hits;
  ChipSim::L2ModFifo fifo;
  L2Traffic traffic;
};

class L2TrafficModels : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(L2TrafficModels, aNewSourceIsLearnedWithARecordAMoveRewritesItAndEveryFrameMarksItsSource) {
  Qit::ManualClockScope clock(100.0);
  Sim s(GetParam());
  s.fifoLearnIs(true);
  s.offer(4, 10, kMac, 3);  // three frames of one source: one learn
  auto at = s.slot(10, kMac);
  ASSERT_TRUE(at);
  auto w = s.words(*at);
  auto e = s.view(w);
  EXPECT_EQ(e.macAddr().toU64(), kMac);
  EXPECT_EQ(e.vlanId(), 10u);
  EXPECT_EQ(e.moduleId(), 3u);
  EXPECT_EQ(e.portNum(), 4u);
  EXPECT_EQ(e.hitsa(), 1u);
  EXPECT_EQ(e.localSa(), 1u);
  {
    // The whole entry is what the view makes of those fields: nothing else is set.
    std::vector<std::uint32_t> expected(w.size(), 0);
    KeldaL2::L2Entry x(s.type(), reinterpret_cast<std::uint8_t*>(expected.data()),
                       static_cast<std::uint16_t>(4 * expected.size()), false, s.variant());
    x.isValidValid() ? x.validIs(1) : x.valid0Is(1);
    x.vlanIdIs(10);
    x.macAddrIs(Nexo::EthAddr::fromU64(kMac));
    x.moduleIdIs(3);
    x.portNumIs(4);
    x.hitsaIs(1);
    x.localSaIs(1);
    EXPECT_EQ(w, expected);
  }
  // The source is marked in each source-hit word that covers it (every copy the chip has), or in its hit
  // state word, and nowhere else.
  std::size_t marked = 0;
  for (char const* name : {"l2HitSaOnly", "l2HitSaOnlyX", "l2HitSaOnlyY"}) {
    if (s.chip.memory(name) == nullptr) continue;
    std::uint32_t const bits = (1u << (*at % 4)) | (1u << (4 + *at % 4));
    EXPECT_EQ(s.chip.entry(name, *at / 4)[0], bits) << name;
    ++marked;
  }
  if (s.chip.memory(ChipSim::hitStateMemory) != nullptr) {
    EXPECT_EQ(s.chip.entry(ChipSim::hitStateMemory, *at)[0], 3u);
    ++marked;
  }
  EXPECT_EQ(s.chip.image().entryCount(), 1 + marked);
  EXPECT_EQ(s.traffic.counters().learned, 1u);
  EXPECT_EQ(s.traffic.counters().sourceHits, 2u);
  ASSERT_EQ(s.fifo.pending(3), 1u);
  auto records = s.fifo.pendingRecords(3);
  KeldaL2::L2ModFifoEntry rec(s.type(), records.data(), static_cast<std::uint16_t>(records.size()), true, 0);
  EXPECT_EQ(rec.operation(), KeldaL2::L2MOD_OP_LEARN);
  EXPECT_EQ(rec.entryAdr(), *at);

  // The source-hit clear the aging pass writes takes the bits; the next frame sets them again.
  if (auto const* hitSa = s.chip.memory("l2HitSaOnly")) {
    s.chip.storeEntry(*hitSa, *at / 4, std::vector<std::uint32_t>{0}.data(), 1);
    w = s.words(*at);
    EXPECT_EQ(s.view(w).hitsa(), 0u);
  }
  s.offer(4, 10, kMac);
  w = s.words(*at);
  EXPECT_EQ(s.view(w).localSa(), 1u);
  EXPECT_EQ(s.view(w).hitsa(), 1u);

  // The same source on another port: a station move in the same slot, with a record.
  s.offer(9, 10, kMac);
  EXPECT_EQ(s.slot(10, kMac), at);
  w = s.words(*at);
  EXPECT_EQ(s.view(w).portNum(), 9u);
  EXPECT_EQ(s.traffic.counters().moved, 1u);
  EXPECT_EQ(s.fifo.pending(3), 2u);
  // The same MAC on another VLAN is another source.
  s.offer(9, 11, kMac);
  EXPECT_TRUE(s.slot(11, kMac));
  EXPECT_EQ(s.traffic.counters().learned, 2u);

  // A frame to a known destination hits it; to an unknown one it floods.
  s.offer(1, 10, kMac + 1, 1, 1, kMac);
  EXPECT_TRUE(s.traffic.destinationHit(*at));
  EXPECT_EQ(s.traffic.counters().destinationHits, 1u);
  EXPECT_EQ(s.traffic.counters().flooded, s.traffic.counters().frames - 1);

  // Frames to a destination that one of their own sources is: they flood until that source is learned,
  // from its own frame on they hit it.
  s.offer(2, 12, kMac + 0x10, 4, 4, kMac + 0x12);
  auto const dst = s.slot(12, kMac + 0x12);
  ASSERT_TRUE(dst);
  EXPECT_TRUE(s.traffic.destinationHit(*dst));
  EXPECT_EQ(s.traffic.counters().destinationHits, 3u);
  EXPECT_EQ(s.traffic.counters().flooded, s.traffic.counters().frames - 3);
}

// Everything a chip's image holds, by key.
std::map<std::uint64_t, std::vector<std::uint32_t>> imageOf(ChipSim::Chip const& chip) {
  std::map<std::uint64_t, std::vector<std::uint32_t>> all;
  chip.image().forEachEntry(
      [&](std::uint64_t key, std::uint32_t const* w, std::uint32_t n) { all[key].assign(w, w + n); });
  return all;
}

TEST_P(L2TrafficModels, aPassOfManyFramesLeavesTheImageAndRecordsThatFrameByFrameLeaves) {
  // A pass of at least a frame per 64 table slots sets the source-hit words when it ends; passes of fewer
  // frames set them at each frame. Both leave the same image (entries, hit words, written entries) and
  // the same records, with sources learned and sources seen again.
  Qit::ManualClockScope clock(100.0);
  struct Left {
    std::map<std::uint64_t, std::vector<std::uint32_t>> image;
    std::size_t entries = 0;
    std::vector<std::uint8_t> records;
    L2Traffic::Counters counters;
  };
  // The same sources, each seen twice: in one pass, or in passes of a frame per 128 slots (one chip at a
  // time: both are module 3).
  auto const left = [](bool onePass) {
    Sim s(GetParam());
    s.fifoLearnIs(true);
    std::uint32_t const slots = s.chip.memory("l2Entry")->entries;
    std::uint32_t const sources = slots / 64 + 100;
    std::uint32_t const step = std::max<std::uint32_t>(1, slots / 128);
    if (onePass) s.offer(4, 10, kMac, 2 * std::uint64_t(sources), sources);
    for (int round = 0; round < 2 && !onePass; ++round) {
      for (std::uint32_t done = 0; done < sources; done += step) {
        std::uint32_t const n = std::min(step, sources - done);
        s.offer(4, 10, kMac + done, n, n);
      }
    }
    EXPECT_EQ(s.traffic.counters().learned + s.traffic.counters().tableFull, sources);
    EXPECT_EQ(s.traffic.counters().sourceHits, s.traffic.counters().learned);
    return Left{imageOf(s.chip), s.chip.image().entryCount(), s.fifo.pendingRecords(3), s.traffic.counters()};
  };
  Left const once = left(true);
  Left const inSteps = left(false);
  EXPECT_GT(once.counters.learned, 0u);
  EXPECT_EQ(once.counters.learned, inSteps.counters.learned);
  EXPECT_EQ(once.entries, inSteps.entries);
  EXPECT_TRUE(once.image == inSteps.image);
  EXPECT_TRUE(once.records == inSteps.records);
}

INSTANTIATE_TEST_SUITE_P(EveryModelWithALayout, L2TrafficModels, ::testing::Values(2u, 5u, 7u, 8u, 10u));

// The bits of a learned L2 entry that make it a trunk's, by chip model: the trunk bit (t, or the low bit
// of the destination type) and the lowest bit of the 10-bit trunk id.
struct TrunkBits {
  std::uint32_t model;
  std::uint32_t trunkBit;
  std::uint32_t tgidLow;
};
constexpr TrunkBits kTrunkBits[] = {{2, 85, 70}, {5, 85, 70}, {7, 84, 68}, {8, 85, 69}, {10, 85, 69}};

std::uint32_t bitsOf(std::vector<std::uint32_t> const& w, std::uint32_t low, std::uint32_t width) {
  std::uint32_t v = 0;
  for (std::uint32_t i = 0; i < width; ++i) v |= ((w[(low + i) / 32] >> ((low + i) % 32)) & 1u) << i;
  return v;
}

// A port that is a trunk's member learns its sources on the trunk; a source on the trunk stays when it
// arrives on another member, and moves to a port of no trunk or to another trunk like any source.
TEST(L2Traffic, aTrunkMemberLearnsOnTheTrunkAndItsSourcesStayOnEveryMember) {
  for (TrunkBits const& m : kTrunkBits) {
    SCOPED_TRACE(m.model);
    Qit::ManualClockScope clock(100.0);
    Sim s(m.model);
    s.fifoLearnIs(true);
    s.offer(4, 10, kMac, 2, 1, 0x001c7300ffffull, 37);
    auto const at = s.slot(10, kMac);
    ASSERT_TRUE(at);
    auto w = s.words(*at);
    EXPECT_EQ(bitsOf(w, m.trunkBit, 1), 1u);
    EXPECT_EQ(bitsOf(w, m.tgidLow, 10), 37u);
    EXPECT_EQ(bitsOf(w, 106, 2), 3u);  // hitsa and localSa
    EXPECT_EQ(s.traffic.counters().learned, 1u);
    EXPECT_EQ(s.fifo.pending(3), 1u);
    // Another member of the same trunk: the source stays, no record.
    s.offer(6, 10, kMac, 1, 1, 0x001c7300ffffull, 37);
    EXPECT_EQ(s.words(*at), w);
    EXPECT_EQ(s.traffic.counters().moved, 0u);
    EXPECT_EQ(s.fifo.pending(3), 1u);
    // A port of no trunk, then another trunk: station moves.
    s.offer(9, 10, kMac);
    w = s.words(*at);
    EXPECT_EQ(bitsOf(w, m.trunkBit, 1), 0u);
    EXPECT_EQ(s.view(w).portNum(), 9u);
    s.offer(4, 10, kMac, 1, 1, 0x001c7300ffffull, 38);
    w = s.words(*at);
    EXPECT_EQ(bitsOf(w, m.trunkBit, 1), 1u);
    EXPECT_EQ(bitsOf(w, m.tgidLow, 10), 38u);
    EXPECT_EQ(s.traffic.counters().moved, 2u);
    EXPECT_EQ(s.fifo.pending(3), 3u);
  }
}

TEST(L2Traffic, nothingIsLearnedOnAPortThatDoesNotLearnAndStaticEntriesNeverMove) {
  Qit::ManualClockScope clock(100.0);
  Sim s(5);
  s.fifoLearnIs(false);
  s.traffic.learnFilterIs([](std::uint32_t port) { return port != 7; });
  s.offer(7, 10, kMac, 5);
  EXPECT_FALSE(s.slot(10, kMac));
  EXPECT_EQ(s.traffic.counters().notLearned, 5u);
  // VLAN 0, a multicast source and the all-zero source learn nothing and are not counted as refused.
  s.offer(1, 0, kMac);
  s.offer(1, 10, 0x010000000001ull);
  s.offer(1, 10, 0);
  EXPECT_EQ(s.traffic.counters().learned, 0u);
  EXPECT_EQ(s.traffic.counters().notLearned, 5u);

  s.offer(1, 10, kMac);
  auto at = s.slot(10, kMac);
  ASSERT_TRUE(at);
  EXPECT_EQ(s.fifo.pending(3), 0u);  // the FIFO's learn bit is off: no record
  // On a port that does not learn, a known source is not moved either.
  s.offer(7, 10, kMac);
  auto w = s.words(*at);
  EXPECT_EQ(s.view(w).portNum(), 1u);
  // A static entry stays where it is.
  KeldaL2::L2Entry e(s.type(), reinterpret_cast<std::uint8_t*>(w.data()),
                     static_cast<std::uint16_t>(4 * w.size()), true, s.variant());
  e.staticBitIs(1);
  s.chip.entryIs("l2Entry", *at, w);
  s.offer(2, 10, kMac);
  w = s.words(*at);
  EXPECT_EQ(s.view(w).portNum(), 1u);
  EXPECT_EQ(s.traffic.counters().moved, 0u);
}

TEST(L2Traffic, aFullBucketIsCountedAndTheFrameNotLearned) {
  Qit::ManualClockScope clock(100.0);
  Sim s(8);
  // Nine sources of one bucket.
  ChipSim::L2Table::Key k;
  k.vlanOrVfi = 20;
  k.mac = kMac;
  std::uint32_t const bucket = s.table.bucketOf(k);
  std::vector<std::uint64_t> macs;
  for (std::uint64_t m = kMac; macs.size() < ChipSim::L2Table::bucketSlots + 1; ++m) {
    k.mac = m;
    if (s.table.bucketOf(k) == bucket) macs.push_back(m);
  }
  for (std::uint64_t m : macs) s.offer(1, 20, m);
  EXPECT_EQ(s.traffic.counters().learned, ChipSim::L2Table::bucketSlots);
  EXPECT_EQ(s.traffic.counters().tableFull, 1u);
  EXPECT_FALSE(s.slot(20, macs.back()));
  EXPECT_EQ(s.table.count(), ChipSim::L2Table::bucketSlots);
}

TEST(L2Traffic, framesWithARateGoOnTheLoopsClockAndOffersRunInOrder) {
  Qit::ManualClockScope clock(100.0);
  Sim s(2);
  L2Traffic::Frames f;
  f.port = 1;
  f.vlan = 10;
  f.srcMac = kMac;
  f.count = 1000;
  f.sources = 1000;
  f.rate = 2000;
  s.traffic.offer(f);
  f.srcMac = kMac + 5000;
  f.count = 10;
  f.sources = 10;
  f.rate = 0;
  s.traffic.offer(f);  // waits for the first
  EXPECT_EQ(s.traffic.counters().frames, 0u);
  Qit::activityManager()->runFor(0.2505);
  EXPECT_EQ(s.traffic.counters().frames, 500u);
  EXPECT_EQ(s.traffic.queued(), 510u);
  Qit::activityManager()->runFor(0.25);
  EXPECT_EQ(s.traffic.counters().frames, 1010u);  // the second, rate-less, at once after the first
  EXPECT_EQ(s.traffic.counters().learned, 1010u);
  EXPECT_EQ(s.traffic.queued(), 0u);

  // Frames that cycle through fewer sources than they are, over passes that end within a cycle: frame i
  // comes from the i-th source modulo the sources in every pass, so each is learned once, by its first
  // frame, and every later frame hits its source.
  f.srcMac = kMac + 9000;
  f.count = 500;
  f.sources = 7;
  f.rate = 1000;
  s.traffic.offer(f);
  Qit::activityManager()->runFor(0.0625);
  EXPECT_GT(s.traffic.counters().frames, 1010u);
  EXPECT_LT(s.traffic.counters().frames, 1510u);
  Qit::activityManager()->runFor(0.5);
  EXPECT_EQ(s.traffic.counters().frames, 1510u);
  EXPECT_EQ(s.traffic.counters().learned, 1017u);
  EXPECT_EQ(s.traffic.counters().sourceHits, 493u);
  for (std::uint64_t m = 0; m < 8; ++m) EXPECT_EQ(s.slot(10, kMac + 9000 + m).has_value(), m < 7) << m;
}

TEST(L2Traffic, theFifoDeliversItsRecordsByItselfOnceTheAgentsSocketIsThere) {
  Qit::ManualClockScope clock(100.0);
  char dir[] = "/tmp/l2traffic-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string const path = std::string(dir) + "/l2mod-fifo";
  ChipSimTest::TestDma dma;
  ChipSim::Chip chip(ChipSim::catalogueChipConfig(3, 5, 0), &dma);
  ChipSim::L2Table table(chip);
  ChipSim::L2SourceHits hits(chip);
  ChipSim::L2ModFifo fifo(path);
  fifo.autoDeliverIs(true);
  L2Traffic traffic(chip, table, hits, &fifo);
  chip.regIs("l2FifoEnableReg", 2);
  L2Traffic::Frames f;
  f.srcMac = kMac;
  f.count = 3;
  f.sources = 3;
  traffic.offer(f);
  Qit::activityManager()->runFor(0.5);
  EXPECT_EQ(fifo.pending(3), 3u);  // no socket yet: kept
  int const fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  Qit::activityManager()->runFor(1.0);
  EXPECT_EQ(fifo.pending(3), 0u);
  std::vector<std::uint8_t> buf(ChipSim::L2ModFifo::bufferBytes);
  EXPECT_EQ(recv(fd, buf.data(), buf.size(), MSG_DONTWAIT), static_cast<ssize_t>(4 + 3 * 28));
  close(fd);
  std::filesystem::remove_all(dir);
}

TEST(ChipImageInDma, aChipMadeAgainOnItsDmaMemoryFindsItsTableAndRegistersUnlessStartedEmpty) {
  Qit::ManualClockScope clock(100.0);
  std::uint32_t slot = 0;
  {
    auto s = std::make_unique<Sim>(5, "T-chip");
    s->fifoLearnIs(true);
    s->offer(4, 10, kMac, 1000, 1000);
    ASSERT_EQ(s->traffic.counters().learned, 1000u);
    slot = *s->slot(10, kMac);
    // Gone without a word, as a killed process goes.
  }
  {
    Sim again(5, "T-chip", true);
    EXPECT_EQ(again.table.count(), 1000u);
    EXPECT_EQ(again.slot(10, kMac), slot);
    EXPECT_EQ(again.chip.reg("l2FifoEnableReg"), 2u);
  }
  Sim fresh(5, "T-chip", false);
  EXPECT_EQ(fresh.table.count(), 0u);
  EXPECT_EQ(fresh.chip.reg("l2FifoEnableReg"), 0u);
  EXPECT_EQ(fresh.chip.image().entryCount(), 0u);
  EXPECT_FALSE(DmaMem::blockNames().empty());
}

}  // namespace
