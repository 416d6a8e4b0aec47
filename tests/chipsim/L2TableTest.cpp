// The simulated chip's L2 table answering raw insert and delete messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Table.h"
#include "chipsim/SchanHeader.h"
#include "chipsim/helpers/TestDma.h"

namespace {

struct Answer {
  std::vector<std::uint32_t> words;
  SchanAccel::SchanResult result;
  unsigned respType() const { return words[1] >> 28; }
  unsigned index() const { return words[1] & 0xfffff; }
  ChipSim::SchanHeader header() const { return ChipSim::SchanHeader::decode(words[0], 0); }
};

class L2TableTest : public ::testing::Test {
 protected:
  L2TableTest() : chip(ChipSim::catalogueChipConfig(5, 2, 0), &dma), table(chip) {
    p = KeldaL2::L2MemRegInfo::memRegParam(2, KeldaL2::l2Entry);
  }
  std::vector<std::uint32_t> entry(std::uint64_t mac, std::uint16_t vlan, std::uint32_t extra = 0) {
    std::vector<std::uint32_t> w(4, 0);
    KeldaL2::L2Entry e(0, reinterpret_cast<std::uint8_t*>(w.data()), 16, false, 1);
    e.validIs(1);
    e.macAddrIs(Nexo::EthAddr::fromU64(mac));
    e.vlanIdIs(vlan);
    e.classIdIs(static_cast<std::uint16_t>(extra));
    return w;
  }
  Answer send(std::uint8_t opcode, std::vector<std::uint32_t> const& data, std::uint32_t dataBytes = 16,
              std::uint32_t addrAfterStart = 0) {
    ChipSim::SchanHeader h;
    h.opcode = opcode;
    h.dstBlk = p->dstBlk();
    h.accType = p->accType();
    h.dataBytes = static_cast<std::uint8_t>(dataBytes);
    std::vector<std::uint32_t> req = {h.encode(0), p->startAddr() + addrAfterStart};
    req.insert(req.end(), data.begin(), data.end());
    Answer a;
    a.words.assign(6, 0);
    a.result = chip.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()), a.words.data(), 6);
    return a;
  }

  ChipSimTest::TestDma dma;
  ChipSim::Chip chip;
  ChipSim::L2Table table;
  KeldaL2::L2MemRegParam::PtrConst p;
};

TEST_F(L2TableTest, InsertReplaceDeleteAndAbsent) {
  Answer a = send(36, entry(0x1234, 7, 1));
  EXPECT_FALSE(a.result.failed);
  EXPECT_EQ(a.header().opcode, 37);
  EXPECT_EQ(a.respType(), 3u);
  std::uint32_t const slot = a.index();
  EXPECT_EQ(slot / ChipSim::L2Table::bucketSlots,
            table.bucketOf(table.keyOf(entry(0x1234, 7).data(), false)));
  EXPECT_EQ(chip.entry("l2Entry", slot), entry(0x1234, 7, 1));  // the table is the chip's image

  // The same key in another VLAN is another entry; the same key again replaces and returns the old one.
  EXPECT_EQ(send(36, entry(0x1234, 8)).respType(), 3u);
  Answer r = send(36, entry(0x1234, 7, 2));
  EXPECT_EQ(r.respType(), 4u);
  EXPECT_EQ(r.index(), slot);
  EXPECT_EQ(r.header().dataBytes, 16);
  EXPECT_EQ(std::vector<std::uint32_t>(r.words.begin() + 2, r.words.end()), entry(0x1234, 7, 1));
  EXPECT_EQ(table.count(), 2u);

  Answer d = send(46, entry(0x1234, 7));
  EXPECT_EQ(d.header().opcode, 47);
  EXPECT_EQ(d.respType(), 5u);
  EXPECT_EQ(d.index(), slot);
  EXPECT_EQ(chip.entry("l2Entry", slot), std::vector<std::uint32_t>(4, 0));
  EXPECT_EQ(send(46, entry(0x1234, 7)).respType(), 1u);
  EXPECT_EQ(table.count(), 1u);
}

// Every store a message makes in the table is told to the chip's write observer, at its slot: the block's
// first store, an insert into a block already made, a replace and a delete; a message that stores nothing
// (a delete of an absent key) tells it nothing.
TEST_F(L2TableTest, EveryStoreOfAMessageIsToldToTheWriteObserver) {
  std::vector<std::pair<std::string, std::uint32_t>> told;
  chip.writeObserverIs(
      [&](ChipSim::MemoryRegion const& r, std::uint32_t i) { told.emplace_back(r.name, i); });
  std::uint32_t const first = send(36, entry(0x51, 3)).index();
  std::uint32_t const second = send(36, entry(0x52, 3)).index();
  EXPECT_EQ(send(36, entry(0x51, 3, 9)).index(), first);
  EXPECT_EQ(send(46, entry(0x52, 3)).index(), second);
  EXPECT_EQ(send(46, entry(0x52, 3)).respType(), 1u);
  using Told = std::vector<std::pair<std::string, std::uint32_t>>;
  EXPECT_EQ(told, (Told{{"l2Entry", first}, {"l2Entry", second}, {"l2Entry", first}, {"l2Entry", second}}));
}

TEST_F(L2TableTest, MalformedMessagesAndDamagedSlotsAreSchanErrors) {
  EXPECT_TRUE(send(36, entry(1, 1), 12).result.failed);  // not the entry's size
  Answer ok = send(36, entry(2, 1));
  EXPECT_FALSE(send(46, entry(9, 1)).result.failed);
  // Each right after a well-formed message of its opcode, which the next one like it is not checked again
  // for: a message unlike it is.
  struct Malformed {
    char const* what;
    std::uint8_t opcode;
    std::vector<std::uint32_t> data;
    std::uint32_t dataBytes;
    std::uint32_t addrAfterStart;
  };
  std::vector<std::uint32_t> cut = entry(3, 1);
  cut.resize(3);
  for (Malformed const& m :
       {Malformed{"not the entry's size", 36, entry(3, 1), 12, 0}, Malformed{"cut short", 36, cut, 16, 0},
        Malformed{"not the table's first entry", 36, entry(3, 1), 16, 1},
        Malformed{"a delete not at the first entry", 46, entry(2, 1), 16, 1},
        Malformed{"a delete cut short", 46, cut, 16, 0}}) {
    SCOPED_TRACE(m.what);
    EXPECT_FALSE(send(m.opcode, entry(4, 1)).result.failed);
    Answer const a = send(m.opcode, m.data, m.dataBytes, m.addrAfterStart);
    EXPECT_TRUE(a.result.failed);
    EXPECT_EQ(a.result.errorCode, ChipSim::errAddress);
    EXPECT_EQ(a.result.failedAddr, p->startAddr() + m.addrAfterStart);
  }
  EXPECT_EQ(send(36, entry(3, 1)).respType(), 3u);
  EXPECT_EQ(send(46, entry(3, 1)).respType(), 5u);
  // A slot of the key's bucket with an injected fault: the message fails there.
  std::uint32_t const first = ok.index() - ok.index() % ChipSim::L2Table::bucketSlots;
  chip.faults().errorAtIs(p->startAddr() + first + 7);
  Answer bad = send(46, entry(2, 1));
  EXPECT_TRUE(bad.result.failed);
  EXPECT_EQ(bad.result.failedAddr, p->startAddr() + first + 7);
  EXPECT_TRUE(bad.header().ebit);
  EXPECT_EQ(table.count(), 1u);
}

// A valid entry of a model's single-wide (or, `wide`, double-wide) layout with a MAC address, VLAN and
// class id.
std::vector<std::uint32_t> validEntry(std::uint32_t chipModel, bool wide, std::uint64_t mac,
                                      std::uint16_t vlan, std::uint16_t classId) {
  auto const param =
      KeldaL2::L2MemRegInfo::memRegParam(chipModel, wide ? KeldaL2::l2EntryDwide : KeldaL2::l2Entry);
  std::uint32_t const words = param->entryWords();
  std::vector<std::uint32_t> w(words, 0);
  KeldaL2::L2Entry e(KeldaCentral::getChipType(chipModel), reinterpret_cast<std::uint8_t*>(w.data()),
                     static_cast<std::uint16_t>(4 * words), false,
                     static_cast<std::uint8_t>(param->version() & 0xff));
  if (wide) {
    e.valid0Is(1);
    e.valid1Is(1);
  } else {
    e.isValidValid() ? e.validIs(1) : e.valid0Is(1);
  }
  e.macAddrIs(Nexo::EthAddr::fromU64(mac));
  e.vlanIdIs(vlan);
  e.classIdIs(classId);
  return w;
}

// Calls fn(model row, memory parameters, wide) for every L2 memory of every model: its single-wide table,
// and its double-wide one where it has one.
template <class Fn>
void forEachL2Memory(Fn fn) {
  for (auto const& row : KeldaCentral::kChipModels) {
    for (KeldaL2::L2MemRegId const id : {KeldaL2::l2Entry, KeldaL2::l2EntryDwide}) {
      auto const param = KeldaL2::L2MemRegInfo::memRegParam(row.model, id);
      if (!param) continue;
      SCOPED_TRACE(testing::Message() << "model " << row.model << " memory " << unsigned(id));
      fn(row, param, id == KeldaL2::l2EntryDwide);
    }
  }
}

// On every model with an L2 table, an entry is found exactly when its valid flag (valid0 where the layout has
// no valid) is set, whatever else it holds; both entry sizes where the model has double-wide entries.
TEST(L2TableModelsTest, AnEntryIsFoundExactlyWhenItsValidFlagIsSet) {
  forEachL2Memory([](auto const& row, auto const& param, bool wide) {
    ChipSimTest::TestDma dma;
    ChipSim::Chip chip(ChipSim::catalogueChipConfig(5, row.model, 0), &dma);
    ChipSim::L2Table table(chip);
    std::uint32_t const words = param->entryWords();
    std::vector<std::uint32_t> w(words, ~0u);
    KeldaL2::L2Entry e(row.chipType, reinterpret_cast<std::uint8_t*>(w.data()),
                       static_cast<std::uint16_t>(4 * words), true,
                       static_cast<std::uint8_t>(param->version()));
    auto const validIs = [&](std::uint8_t v) { e.isValidValid() ? e.validIs(v) : e.valid0Is(v); };
    validIs(0);
    std::uint32_t slot = 0;
    ASSERT_EQ(table.place(w.data(), wide, &slot), ChipSim::L2Table::Placed::inserted);
    ChipSim::L2Table::Key const key = table.keyOf(w.data(), wide);
    EXPECT_FALSE(table.find(key));
    EXPECT_EQ(table.count(), 0u);
    validIs(1);
    chip.entryIs(wide ? "l2EntryDwide" : "l2Entry", wide ? slot / 2 : slot, w);
    EXPECT_EQ(table.find(key), slot);
    EXPECT_EQ(table.entryAt(slot, wide), w);
    EXPECT_EQ(table.count(), 1u);
  });
}

// On every model with an L2 table, both entry sizes: the table reads an entry's key as the entry view does,
// and two entries are one exactly when the view reads the same key from both. Every bit of a random valid
// entry but its valid bit is flipped in turn: the flipped entry replaces the first when its key is the same
// and goes in beside it when not; a search by the key finds the first.
TEST(L2TableModelsTest, TwoEntriesAreOneExactlyWhenTheViewReadsTheSameKey) {
  std::mt19937 rng(19);
  forEachL2Memory([&](auto const& row, auto const& param, bool wide) {
    std::uint32_t const words = param->entryWords();
    auto const variant = static_cast<std::uint8_t>(param->version());
    auto view = [&](std::vector<std::uint32_t>& w) {
      return KeldaL2::L2Entry(row.chipType, reinterpret_cast<std::uint8_t*>(w.data()),
                              static_cast<std::uint16_t>(4 * words), true, variant);
    };
    auto viewKey = [&](std::vector<std::uint32_t> w) {
      KeldaL2::L2Entry const e = view(w);
      ChipSim::L2Table::Key k;
      k.keyType = e.isKeyTypeValid() ? e.keyType() : e.keyType0();
      k.vlanOrVfi = e.vfi();
      k.mac = e.macAddr().toU64();
      k.wide = wide;
      return k;
    };
    ChipSimTest::TestDma dma;
    ChipSim::Chip chip(ChipSim::catalogueChipConfig(5, row.model, 0), &dma);
    ChipSim::L2Table table(chip);
    std::string const memory = wide ? "l2EntryDwide" : "l2Entry";
    std::vector<std::uint32_t> valid(words, 0), base(words);
    {
      KeldaL2::L2Entry e = view(valid);
      e.isValidValid() ? e.validIs(1) : e.valid0Is(1);
    }
    for (auto& w : base) w = static_cast<std::uint32_t>(rng());
    for (std::uint32_t i = 0; i < words; ++i) base[i] |= valid[i];
    ChipSim::L2Table::Key const key = viewKey(base);
    EXPECT_EQ(table.keyOf(base.data(), wide), key);
    for (std::uint32_t bit = 0; bit < 32 * words; ++bit) {
      std::uint32_t const mask = 1u << bit % 32;
      if ((valid[bit / 32] & mask) != 0) continue;
      std::vector<std::uint32_t> flipped = base;
      flipped[bit / 32] ^= mask;
      std::uint32_t first = 0, second = 0;
      ASSERT_EQ(table.place(base.data(), wide, &first), ChipSim::L2Table::Placed::inserted);
      EXPECT_EQ(table.find(key), first);
      bool const same = viewKey(flipped) == key;
      EXPECT_EQ(table.keyOf(flipped.data(), wide), viewKey(flipped)) << "bit " << bit;
      // Met in the base's bucket, the entry holds the flipped key exactly when it is the same.
      EXPECT_EQ(table.probe(table.keyOf(flipped.data(), wide), table.bucketOf(key)).at == first, same)
          << "bit " << bit;
      EXPECT_EQ(table.place(flipped.data(), wide, &second),
                same ? ChipSim::L2Table::Placed::replaced : ChipSim::L2Table::Placed::inserted)
          << "bit " << bit;
      EXPECT_EQ(second == first, same) << "bit " << bit;
      for (std::uint32_t slot : {first, second})
        chip.entryIs(memory, wide ? slot / 2 : slot, std::vector<std::uint32_t>(words, 0));
    }
  });
}

// A message's key goes to the bucket that bucketOf gives its key, whether a look at it came first or not,
// on every model and entry size: keys of random key types, VLANs and MAC addresses, in runs of one key type
// and VLAN, beside keys whose VLAN shares its low bits with another's or whose key type alone differs. Each
// is inserted, then deleted, at a slot of that bucket.
TEST(L2TableModelsTest, AMessageTakesTheBucketOfItsKey) {
  std::mt19937_64 rng(23);
  forEachL2Memory([&](auto const& row, auto const& param, bool wide) {
    ChipSimTest::TestDma dma;
    ChipSim::Chip chip(ChipSim::catalogueChipConfig(5, row.model, 0), &dma);
    ChipSim::L2Table table(chip);
    std::uint32_t const words = param->entryWords();
    auto send = [&](std::uint8_t opcode, std::vector<std::uint32_t> const& w, bool look) {
      ChipSim::SchanHeader h;
      h.opcode = opcode;
      h.dstBlk = param->dstBlk();
      h.accType = param->accType();
      h.dataBytes = static_cast<std::uint8_t>(4 * words);
      std::vector<std::uint32_t> req = {h.encode(0), param->startAddr()};
      req.insert(req.end(), w.begin(), w.end());
      if (look) chip.schanAhead(req.data(), static_cast<std::uint32_t>(req.size()));
      std::vector<std::uint32_t> resp(2 + words, 0);
      EXPECT_FALSE(chip.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()), resp.data(),
                                     static_cast<std::uint32_t>(resp.size()))
                       .failed);
      return resp[1];
    };
    std::uint16_t vlan = 0;
    std::uint8_t keyType = 0;
    for (int i = 0; i < 300; ++i) {
      std::uint64_t const v = rng();
      if (i % 10 == 0) {
        vlan = static_cast<std::uint16_t>(v >> 48 & 0xfff);
        keyType = static_cast<std::uint8_t>(v >> 60);
      } else if (i % 10 == 1) {
        vlan ^= 0x40;
      } else if (i % 10 == 2) {
        keyType ^= 1;
      }
      std::vector<std::uint32_t> w = validEntry(row.model, wide, v & 0xffffffffffffull, vlan, 0);
      KeldaL2::L2Entry e(row.chipType, reinterpret_cast<std::uint8_t*>(w.data()),
                         static_cast<std::uint16_t>(4 * words), true,
                         static_cast<std::uint8_t>(param->version()));
      e.isKeyTypeValid() ? e.keyTypeIs(keyType) : e.keyType0Is(keyType);
      std::uint32_t const bucket = table.bucketOf(table.keyOf(w.data(), wide));
      SCOPED_TRACE(testing::Message() << "key " << i);
      std::uint32_t const inserted = send(36, w, i % 3 != 0);
      ASSERT_EQ(inserted >> 28, 3u);
      ASSERT_EQ((inserted & 0xfffff) / ChipSim::L2Table::bucketSlots, bucket);
      std::uint32_t const deleted = send(46, w, i % 2 != 0);
      ASSERT_EQ(deleted, (inserted & 0xfffff) | 5u << 28);
    }
  });
}

// A double-wide entry takes a pair of slots: a fault on the pair's second slot fails the message as one on
// its first does.
TEST(L2TableWideTest, AFaultOnEitherSlotOfAPairFailsADoubleWideMessage) {
  ChipSimTest::TestDma dma;
  ChipSim::Chip chip(ChipSim::catalogueChipConfig(5, 7, 0), &dma);
  ChipSim::L2Table table(chip);
  ASSERT_TRUE(table.hasWide());
  auto const narrow = KeldaL2::L2MemRegInfo::memRegParam(7, KeldaL2::l2Entry);
  auto const wide = KeldaL2::L2MemRegInfo::memRegParam(7, KeldaL2::l2EntryDwide);
  std::uint32_t const words = wide->entryWords();
  std::vector<std::uint32_t> w(words, 0);
  KeldaL2::L2Entry e(KeldaCentral::getChipType(7), reinterpret_cast<std::uint8_t*>(w.data()),
                     static_cast<std::uint16_t>(4 * words), false,
                     static_cast<std::uint8_t>(wide->version() & 0xff));
  e.valid0Is(1);
  e.valid1Is(1);
  e.macAddrIs(Nexo::EthAddr::fromU64(0x4242));
  e.vlanIdIs(3);
  std::uint32_t const first = table.bucketOf(table.keyOf(w.data(), true)) * ChipSim::L2Table::bucketSlots;
  for (std::uint32_t damaged : {first + 1, first + ChipSim::L2Table::bucketSlots - 1}) {
    chip.faults().errorAtIs(narrow->startAddr() + damaged);
    ChipSim::SchanHeader h;
    h.opcode = 36;
    h.dstBlk = wide->dstBlk();
    h.accType = wide->accType();
    h.dataBytes = static_cast<std::uint8_t>(4 * words);
    std::vector<std::uint32_t> req = {h.encode(0), wide->startAddr()};
    req.insert(req.end(), w.begin(), w.end());
    std::vector<std::uint32_t> resp(2 + words, 0);
    SchanAccel::SchanResult const r = chip.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()),
                                                        resp.data(), static_cast<std::uint32_t>(resp.size()));
    EXPECT_TRUE(r.failed) << damaged - first;
    EXPECT_EQ(r.failedAddr, narrow->startAddr() + damaged);
    EXPECT_EQ(table.count(), 0u);
    chip.faults().errorAtDel(narrow->startAddr() + damaged);
  }
}

// One bucket of a table with entries of both sizes, against a model of its eight slots: a random run of
// places and removals (a removed entry stays written, as zeros) of single-wide and double-wide entries
// whose keys all hash to the same bucket. Each place replaces the entry of its key, else takes the first
// slot (for a double-wide entry, the first pair of slots) that no valid entry of either size covers, else
// finds the bucket full; a search finds every key where the model has it.
// Random places and removals of keys of one bucket (of both sizes where the model has double-wide entries,
// more keys than slots) against a model of its 8 slots: each place takes the slot of its key, else the first
// free one (a free pair for a double-wide entry), else finds the bucket full; every key is found where the
// model has it. A removal writes zeros, so removed slots stay written but invalid.
void entriesShareABucketSlotBySlot(std::uint32_t chipModel) {
  ChipSimTest::TestDma dma;
  ChipSim::Chip chip(ChipSim::catalogueChipConfig(5, chipModel, 0), &dma);
  ChipSim::L2Table table(chip);
  std::vector<bool> sizes = {false};
  if (table.hasWide()) sizes.push_back(true);
  std::size_t const perSize = table.hasWide() ? 6 : 10;
  auto entryOf = [&](bool wide, std::uint64_t mac, std::uint16_t extra) {
    return validEntry(chipModel, wide, mac, 5, extra);
  };
  // Keys of both sizes in the bucket of the first one.
  struct Key {
    bool wide;
    std::uint64_t mac;
  };
  std::vector<Key> keys;
  std::uint32_t bucket = 0;
  for (std::uint64_t mac = 0x10000; keys.size() < perSize * sizes.size(); ++mac) {
    for (bool wide : sizes) {
      std::uint32_t const b = table.bucketOf(table.keyOf(entryOf(wide, mac, 0).data(), wide));
      if (keys.empty()) bucket = b;
      if (b == bucket && static_cast<std::size_t>(std::count_if(keys.begin(), keys.end(), [&](Key const& k) {
                           return k.wide == wide;
                         })) < perSize)
        keys.push_back({wide, mac});
    }
  }
  std::uint32_t const first = bucket * ChipSim::L2Table::bucketSlots;
  int model[ChipSim::L2Table::bucketSlots];  // by slot: the key covering it, or -1
  std::fill(std::begin(model), std::end(model), -1);
  auto slotOf = [&](int k) -> std::optional<std::uint32_t> {
    for (std::uint32_t s = 0; s < ChipSim::L2Table::bucketSlots; ++s)
      if (model[s] == k) return first + s;
    return std::nullopt;
  };
  std::mt19937 rng(7);
  for (int step = 0; step < 400; ++step) {
    int const k = static_cast<int>(rng() % keys.size());
    bool const wide = keys[k].wide;
    std::uint32_t const span = wide ? 2 : 1;
    std::optional<std::uint32_t> const at = slotOf(k);
    SCOPED_TRACE(testing::Message() << "step " << step << " key " << k << (wide ? " wide" : " narrow"));
    if (at && rng() % 3 == 0) {
      std::vector<std::uint32_t> const zeros(entryOf(wide, 0, 0).size(), 0);
      chip.entryIs(wide ? "l2EntryDwide" : "l2Entry", wide ? *at / 2 : *at, zeros);
      for (int& s : model) s = s == k ? -1 : s;
    } else {
      std::optional<std::uint32_t> expected = at;
      for (std::uint32_t s = 0; !expected && s < ChipSim::L2Table::bucketSlots; s += span) {
        if (model[s] == -1 && model[s + span - 1] == -1) expected = first + s;
      }
      std::uint32_t slot = 0;
      ChipSim::L2Table::Placed const placed =
          table.place(entryOf(wide, keys[k].mac, static_cast<std::uint16_t>(step % 64)).data(), wide, &slot);
      if (!expected) {
        EXPECT_EQ(placed, ChipSim::L2Table::Placed::full);
      } else {
        EXPECT_EQ(placed, at ? ChipSim::L2Table::Placed::replaced : ChipSim::L2Table::Placed::inserted);
        EXPECT_EQ(slot, *expected);
        for (std::uint32_t s = 0; s < span; ++s) model[*expected - first + s] = k;
      }
    }
    for (int j = 0; j < static_cast<int>(keys.size()); ++j) {
      ASSERT_EQ(table.find(table.keyOf(entryOf(keys[j].wide, keys[j].mac, 0).data(), keys[j].wide)),
                slotOf(j))
          << "key " << j;
    }
  }
}

TEST(L2TableWideTest, EntriesOfBothSizesShareABucketSlotBySlot) { entriesShareABucketSlotBySlot(7); }

// The single-wide tables of chips without double-wide entries (read flag by flag in place).
TEST(L2TableModelsTest, SingleWideEntriesShareABucketSlotBySlot) {
  for (std::uint32_t const model : {2u, 5u, 8u}) {
    SCOPED_TRACE(testing::Message() << "model " << model);
    entriesShareABucketSlotBySlot(model);
  }
}

// Insert and delete messages of keys of one bucket against a model of its 8 slots, on the models without
// double-wide entries: an insert answers the slot of its key (replaced, with the entry it replaced), else the
// first free slot, else a full bucket; a delete answers the key's slot, else nothing to do. Free slots are
// also written behind the table's back with a key of the bucket but the valid flag clear: such a slot is free
// and holds no key, whether it lies before or after the key's slot.
TEST(L2TableModelsTest, AMessageMeetsItsBucketSlotBySlot) {
  for (std::uint32_t const model : {2u, 5u, 8u}) {
    SCOPED_TRACE(testing::Message() << "model " << model);
    ChipSimTest::TestDma dma;
    ChipSim::Chip chip(ChipSim::catalogueChipConfig(5, model, 0), &dma);
    ChipSim::L2Table table(chip);
    auto const param = KeldaL2::L2MemRegInfo::memRegParam(model, KeldaL2::l2Entry);
    std::vector<std::uint64_t> macs;
    std::uint32_t const bucket =
        table.bucketOf(table.keyOf(validEntry(model, false, 0x700, 5, 0).data(), false));
    for (std::uint64_t mac = 0x700; macs.size() < 11; ++mac) {
      if (table.bucketOf(table.keyOf(validEntry(model, false, mac, 5, 0).data(), false)) == bucket)
        macs.push_back(mac);
    }
    auto send = [&](std::uint8_t opcode, std::vector<std::uint32_t> const& w) {
      ChipSim::SchanHeader h;
      h.opcode = opcode;
      h.dstBlk = param->dstBlk();
      h.accType = param->accType();
      h.dataBytes = 16;
      std::vector<std::uint32_t> req = {h.encode(0), param->startAddr()};
      req.insert(req.end(), w.begin(), w.end());
      Answer a;
      a.words.assign(6, 0);
      a.result = chip.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()), a.words.data(), 6);
      return a;
    };
    std::uint32_t const first = bucket * ChipSim::L2Table::bucketSlots;
    int held[ChipSim::L2Table::bucketSlots];  // by slot: the key it holds, or -1 (free)
    std::uint16_t classIds[ChipSim::L2Table::bucketSlots] = {};
    std::fill(std::begin(held), std::end(held), -1);
    std::mt19937 rng(11);
    for (int step = 0; step < 600; ++step) {
      int const k = static_cast<int>(rng() % macs.size());
      int const* const at = std::find(std::begin(held), std::end(held), k);
      std::uint32_t const slot = static_cast<std::uint32_t>(at - std::begin(held));
      int const* const free = std::find(std::begin(held), std::end(held), -1);
      SCOPED_TRACE(testing::Message() << "step " << step << " key " << k);
      unsigned const what = rng() % 4;
      if (what == 0 && free != std::end(held)) {
        // A free slot written invalid, with this key.
        std::vector<std::uint32_t> w = validEntry(model, false, macs[k], 5, 0x3f);
        KeldaL2::L2Entry e(KeldaCentral::getChipType(model), reinterpret_cast<std::uint8_t*>(w.data()), 16,
                           true, static_cast<std::uint8_t>(param->version() & 0xff));
        e.isValidValid() ? e.validIs(0) : e.valid0Is(0);
        chip.entryIs("l2Entry", first + static_cast<std::uint32_t>(free - std::begin(held)), w);
      } else if (what == 1) {
        Answer const d = send(46, validEntry(model, false, macs[k], 5, 0));
        if (at == std::end(held)) {
          ASSERT_EQ(d.respType(), 1u);
        } else {
          ASSERT_EQ(std::make_pair(d.respType(), d.index()), std::make_pair(5u, first + slot));
          held[slot] = -1;
        }
      } else {
        auto const classId = static_cast<std::uint16_t>(step % 64);
        Answer const a = send(36, validEntry(model, false, macs[k], 5, classId));
        if (at != std::end(held)) {
          ASSERT_EQ(std::make_pair(a.respType(), a.index()), std::make_pair(4u, first + slot));
          std::vector<std::uint32_t> const old(a.words.begin() + 2, a.words.end());
          ASSERT_EQ(old, validEntry(model, false, macs[k], 5, classIds[slot]));
          classIds[slot] = classId;
        } else if (free != std::end(held)) {
          std::uint32_t const to = static_cast<std::uint32_t>(free - std::begin(held));
          ASSERT_EQ(std::make_pair(a.respType(), a.index()), std::make_pair(3u, first + to));
          held[to] = k;
          classIds[to] = classId;
        } else {
          ASSERT_EQ(a.respType(), 2u);
        }
      }
    }
    EXPECT_GT(table.full(), 0u);
    EXPECT_GT(table.deleted(), 0u);
  }
}

// A look ahead at a message (Chip::schanAhead) changes nothing: two chips of a model get the same run of
// inserts and deletes of both sizes (a bucket filled past full, replaces, deletes of present and absent
// keys), malformed messages, other opcodes and injected faults, one of them looking at every message, and
// at another message, before it is sent; their answers, counters and tables stay the same.
TEST(L2TableModelsTest, ALookAheadAtAMessageChangesNothing) {
  for (std::uint32_t const model : {2u, 7u, 8u}) {
    SCOPED_TRACE(testing::Message() << "model " << model);
    ChipSimTest::TestDma dmaA, dmaB;
    ChipSim::Chip a(ChipSim::catalogueChipConfig(5, model, 0), &dmaA);
    ChipSim::Chip b(ChipSim::catalogueChipConfig(6, model, 0), &dmaB);
    ChipSim::L2Table ta(a), tb(b);
    std::vector<bool> sizes = {false};
    if (ta.hasWide()) sizes.push_back(true);
    auto message = [&](std::uint8_t opcode, bool wide, std::uint64_t mac, std::uint16_t extra,
                       std::uint16_t vlan = 9) {
      auto const param =
          KeldaL2::L2MemRegInfo::memRegParam(model, wide ? KeldaL2::l2EntryDwide : KeldaL2::l2Entry);
      std::vector<std::uint32_t> const w = validEntry(model, wide, mac, vlan, extra);
      ChipSim::SchanHeader h;
      h.opcode = opcode;
      h.dstBlk = param->dstBlk();
      h.accType = param->accType();
      h.dataBytes = static_cast<std::uint8_t>(4 * w.size());
      std::vector<std::uint32_t> req = {h.encode(0), param->startAddr()};
      req.insert(req.end(), w.begin(), w.end());
      return req;
    };
    // The messages: keys of one bucket, more than it holds, then others; inserted, replaced, deleted.
    std::vector<std::vector<std::uint32_t>> run;
    std::uint32_t const bucket = ta.bucketOf(ta.keyOf(validEntry(model, false, 0x500, 9, 0).data(), false));
    std::uint64_t mac = 0x500;
    for (int n = 0; n < 12; ++mac) {
      if (ta.bucketOf(ta.keyOf(validEntry(model, false, mac, 9, 0).data(), false)) != bucket) continue;
      for (bool wide : sizes) run.push_back(message(36, wide, mac, static_cast<std::uint16_t>(n)));
      ++n;
    }
    for (std::uint64_t m = 0x900; m < 0x940; ++m) {
      for (bool wide : sizes) {
        run.push_back(message(36, wide, m, 1));
        if (m % 3 == 0) run.push_back(message(36, wide, m, 2));
        if (m % 4 == 0) run.push_back(message(46, wide, m, 0));
        if (m % 5 == 0) run.push_back(message(46, wide, m + 0x1000, 0));
      }
    }
    for (bool wide : sizes) {  // the key of all zeros
      run.push_back(message(36, wide, 0, 3, 0));
      run.push_back(message(36, wide, 0, 4, 0));
      run.push_back(message(46, wide, 0, 0, 0));
    }
    std::vector<std::uint32_t> shortData = message(36, false, 0x77, 0);
    shortData[0] = [&] {
      ChipSim::SchanHeader h = ChipSim::SchanHeader::decode(shortData[0], 0);
      h.dataBytes = static_cast<std::uint8_t>(h.dataBytes - 4);
      return h.encode(0);
    }();
    run.push_back(shortData);  // not the entry's size
    std::vector<std::uint32_t> cut = message(36, false, 0x78, 0);
    cut.resize(3);
    run.push_back(cut);  // cut short
    std::vector<std::uint32_t> elsewhere = message(46, false, 0x900, 0);
    elsewhere[1] += 1;  // not the table's first entry
    run.push_back(elsewhere);
    run.push_back(message(9, false, 0x901, 0));  // a memory write the chip does itself
    run.push_back({message(36, false, 0x902, 0)[0]});
    auto const sent = run.size();
    for (std::size_t i = 0; i < sent; i += 7) run.push_back(run[i]);  // again, now present or absent

    for (std::size_t i = 0; i < run.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "message " << i);
      if (i == 40) {
        a.faults().errorNextIs(3);
        b.faults().errorNextIs(3);
      }
      if (i == 50) {
        a.faults().loseCompletionsIs(1);
        b.faults().loseCompletionsIs(1);
      }
      if (i == 60) {  // a damaged slot in the full bucket
        std::uint32_t const at = KeldaL2::L2MemRegInfo::memRegParam(model, KeldaL2::l2Entry)->startAddr() +
                                 bucket * ChipSim::L2Table::bucketSlots + 5;
        a.faults().errorAtIs(at);
        b.faults().errorAtIs(at);
      }
      auto const& req = run[i];
      auto const& other = run[(i * 5 + 3) % run.size()];
      a.schanAhead(req.data(), static_cast<std::uint32_t>(req.size()));
      a.schanAhead(other.data(), static_cast<std::uint32_t>(other.size()));
      std::vector<std::uint32_t> respA(12, 0), respB(12, 0);
      SchanAccel::SchanResult const ra =
          a.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()), respA.data(), 12);
      SchanAccel::SchanResult const rb =
          b.schanExecute(req.data(), static_cast<std::uint32_t>(req.size()), respB.data(), 12);
      ASSERT_EQ(respA, respB);
      ASSERT_EQ(std::tie(ra.completed, ra.failed, ra.failedAddr, ra.errorCode),
                std::tie(rb.completed, rb.failed, rb.failedAddr, rb.errorCode));
    }
    EXPECT_GT(ta.inserted(), 0u);
    EXPECT_GT(ta.replaced(), 0u);
    EXPECT_GT(ta.full(), 0u);
    EXPECT_GT(ta.deleted(), 0u);
    EXPECT_GT(ta.notFound(), 0u);
    EXPECT_EQ(std::make_tuple(ta.inserted(), ta.replaced(), ta.full(), ta.deleted(), ta.notFound()),
              std::make_tuple(tb.inserted(), tb.replaced(), tb.full(), tb.deleted(), tb.notFound()));
    EXPECT_EQ(std::make_tuple(a.messages(), a.errors()), std::make_tuple(b.messages(), b.errors()));
    EXPECT_EQ(a.messagesOf(36), b.messagesOf(36));
    for (std::uint32_t s = 0; s < ta.slots(); ++s) {
      ASSERT_EQ(ta.entryAt(s), tb.entryAt(s)) << "slot " << s;
      if (ta.hasWide() && s % 2 == 0) {
        ASSERT_EQ(ta.entryAt(s, true), tb.entryAt(s, true)) << "pair " << s;
      }
    }
  }
}

}  // namespace

// The bucket's remainder by a multiply is the remainder by division, for the table sizes of the models and
// divisors at the edges, at numbers next to multiples of the divisor, the largest numbers and random ones.
TEST(L2TableBucketTest, TheRemainderByAMultiplyIsTheRemainderByDivision) {
  std::vector<std::uint32_t> divisors = {1,        2,           3,          7, 1u << 16, (1u << 31) - 1,
                                         1u << 31, 0xfffffffeu, 0xffffffffu};
  for (std::uint32_t const model : {2u, 5u, 7u, 8u}) {
    divisors.push_back(KeldaL2::L2MemRegInfo::memRegParam(model, KeldaL2::l2Entry)->maxEntries() /
                       ChipSim::L2Table::bucketSlots);
  }
  std::mt19937_64 random(19);
  for (std::uint32_t const d : divisors) {
    SCOPED_TRACE(testing::Message() << "divisor " << d);
    ChipSim::L2Table::Remainder const r(d);
    std::vector<std::uint64_t> numbers = {0,
                                          1,
                                          d - 1u,
                                          d,
                                          std::uint64_t(d) + 1,
                                          ~std::uint64_t(0),
                                          ~std::uint64_t(0) - 1,
                                          ~std::uint64_t(0) - d};
    for (std::uint64_t const k : {std::uint64_t(2), std::uint64_t(1) << 32, ~std::uint64_t(0) / d}) {
      std::uint64_t const m = k * d;
      numbers.insert(numbers.end(), {m - 1, m, m + 1});
    }
    for (int i = 0; i < 2000; ++i) numbers.push_back(random());
    for (std::uint64_t const h : numbers) ASSERT_EQ(r.of(h), h % d) << "number " << h;
  }
}

// A key's bucket is FNV-1a over key type, VLAN/VFI low byte first, the MAC address low byte first and the
// size, modulo the buckets, on every model: the chip's recorded tables depend on it.
TEST(L2TableBucketTest, AKeysBucketIsItsFnv1aHashModuloTheBuckets) {
  auto reference = [](ChipSim::L2Table::Key const& k, std::uint32_t buckets) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto byte = [&h](std::uint64_t v) { h = (h ^ (v & 0xff)) * 0x100000001b3ull; };
    byte(k.keyType);
    byte(k.vlanOrVfi);
    byte(k.vlanOrVfi >> 8);
    for (int s = 0; s < 48; s += 8) byte(k.mac >> s);
    byte(k.wide ? 1 : 0);
    return static_cast<std::uint32_t>(h % buckets);
  };
  std::mt19937_64 random(7);
  for (std::uint32_t const model : {2u, 5u, 7u, 8u}) {
    SCOPED_TRACE(testing::Message() << "model " << model);
    ChipSimTest::TestDma dma;
    ChipSim::Chip chip(ChipSim::catalogueChipConfig(5, model, 0), &dma);
    ChipSim::L2Table table(chip);
    for (int i = 0; i < 3000; ++i) {
      std::uint64_t const v = random();
      // Runs of one key type and VLAN/VFI, as a road's keys come, and keys that change them.
      ChipSim::L2Table::Key const k{static_cast<std::uint8_t>(i % 500 < 400 ? 0 : v >> 56),
                                    static_cast<std::uint16_t>(i % 500 < 400 ? 10 : v >> 40),
                                    v & 0xffffffffffffull, table.hasWide() && (v >> 39 & 1) != 0};
      ASSERT_EQ(table.bucketOf(k), reference(k, table.buckets())) << "key " << i;
    }
  }
}
