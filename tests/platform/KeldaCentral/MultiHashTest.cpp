// The multi-hash table service: the CRCs, placement answered inside configIs/configDel, moves to make room,
// a full table, and the test hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KeldaCentral/MultiHash.h"

namespace {

using KeldaCentral::EntryId;
using KeldaCentral::HashEntryKey;
using KeldaCentral::noEntryId;

TEST(MultiHashCrc, StandardCheckValuesOverWholeAndPartialBuffers) {
  std::uint8_t const check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(KeldaCentral::getCrc16(check, 72), 0x29b1);
  EXPECT_EQ(KeldaCentral::getCrc32(check, 72), 0xcbf43926u);
  // Only the bits asked for count: bytes beyond them change nothing, zero bytes within them do.
  std::uint8_t padded[16] = {};
  std::memcpy(padded, check, 9);
  padded[12] = 0xff;
  EXPECT_EQ(KeldaCentral::getCrc32(padded, 72), 0xcbf43926u);
  EXPECT_NE(KeldaCentral::getCrc32(padded, 88), 0xcbf43926u);
  EXPECT_NE(KeldaCentral::getCrc16(padded, 88), KeldaCentral::getCrc16(padded, 72));
}

// Records every status notification, and what the status held at that moment.
class StatusLog : public KeldaCentral::HashEntryStatus::NotifieeConst {
 public:
  explicit StatusLog(Qit::Ptr<KeldaCentral::HashEntryStatus> const& s) { notifierIs(s); }
  void onStatus(HashEntryKey const& k) override {
    events.push_back({k, notifier()->statusHas(k), notifier()->status(k)});
  }
  struct Event {
    HashEntryKey key;
    bool held;
    EntryId id;
  };
  std::vector<Event> events;
};

struct World {
  Qit::Ptr<KeldaCentral::HashEntryConfig> config = KeldaCentral::hashEntryConfigFactory();
  Qit::Ptr<KeldaCentral::HashEntryStatus> status = KeldaCentral::hashEntryStatusFactory();
  Qit::Ptr<KeldaCentral::MultiHashTable> table;
  Qit::Ptr<StatusLog> log;
  World(std::uint32_t banks = 2, std::uint32_t buckets = 2048, std::uint32_t ways = 4) {
    table = KeldaCentral::multiHashTableFactory(banks, buckets, ways, config, status);
    table->hashSelectIs(0, 2);
    table->hashSelectIs(1, 1);
    log = new StatusLog(status);
  }
};

HashEntryKey key(std::uint16_t crc16, std::uint32_t crc32, std::uint32_t mod = 3) {
  return HashEntryKey(crc16, crc32, KeldaCentral::ModId(mod));
}

TEST(MultiHashTable, AnswersInsideConfigIsAndConfigDelAtTheSlotTheBucketRuleNames) {
  World w;
  HashEntryKey const k = key(0x1234, 0xabcdef01u);
  w.config->configIs(k, true);
  ASSERT_EQ(w.log->events.size(), 1u);
  EXPECT_TRUE(w.log->events[0].held);
  // Bank 0 follows the CRC32 (select 2): the first way of its bucket.
  std::uint32_t const bucket = KeldaCentral::multiHashBucket(2, 0x1234, 0xabcdef01u, 2048);
  EntryId const id = KeldaCentral::multiHashEntryId(0, bucket, 0, 2048, 4);
  EXPECT_EQ(w.log->events[0].id, id);
  EXPECT_LT(id, 16384u);
  EXPECT_EQ(w.table->hashTableEntry(id), k);
  // Asking again for a placed key changes nothing.
  w.config->configIs(k, true);
  EXPECT_EQ(w.log->events.size(), 1u);

  w.config->configDel(k);
  ASSERT_EQ(w.log->events.size(), 2u);
  EXPECT_FALSE(w.log->events[1].held);
  EXPECT_EQ(w.table->hashTableEntry(id), HashEntryKey());
  EXPECT_EQ(w.status->status(k), noEntryId);
  EXPECT_EQ(w.table->occupied(), 0u);
}

TEST(MultiHashTable, FillsBothBanksThenMovesAResidentThenAnswersFull) {
  // One bucket per bank, two ways: keys collide in every bank.
  World w(2, 1, 2);
  std::vector<HashEntryKey> keys;
  for (std::uint16_t i = 0; i < 5; ++i) keys.push_back(key(i, 100u + i));
  for (int i = 0; i < 4; ++i) w.config->configIs(keys[i], true);
  std::vector<EntryId> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(w.status->status(keys[i]));
  EXPECT_EQ(ids, (std::vector<EntryId>{0, 1, 2, 3}));
  w.config->configIs(keys[4], true);
  EXPECT_EQ(w.status->status(keys[4]), noEntryId);
  EXPECT_TRUE(w.status->statusHas(keys[4]));  // held, with no slot

  // A slot given up is taken again.
  w.config->configDel(keys[4]);
  w.config->configDel(keys[3]);  // frees bank 1 way 1
  HashEntryKey const fresh = key(9, 9);
  w.log->events.clear();
  w.config->configIs(fresh, true);
  EXPECT_EQ(w.status->status(fresh), 3u);
  EXPECT_EQ(w.log->events.size(), 1u);
}

TEST(MultiHashTable, MovesAResidentToItsOtherBankToMakeRoom) {
  // Two buckets per bank, one way; bank 0 by CRC32 % 2, bank 1 by CRC16 % 2.
  World w(2, 2, 1);
  HashEntryKey const a = key(1, 0);  // bank 0 bucket 0, bank 1 bucket 1
  HashEntryKey const b = key(0, 0);  // bank 0 bucket 0, bank 1 bucket 0
  HashEntryKey const c = key(0, 2);  // bank 0 bucket 0, bank 1 bucket 0
  w.config->configIs(a, true);
  w.config->configIs(b, true);
  EXPECT_EQ(w.status->status(a), 0u);
  EXPECT_EQ(w.status->status(b), 2u);  // bank 1 bucket 0
  w.log->events.clear();
  w.config->configIs(c, true);
  // c's slots (bank 0 bucket 0, bank 1 bucket 0) are taken; a moves to bank 1 bucket 1 and c takes slot 0.
  ASSERT_EQ(w.log->events.size(), 2u);
  EXPECT_EQ(w.log->events[0].key, a);
  EXPECT_EQ(w.log->events[0].id, 3u);
  EXPECT_EQ(w.log->events[1].key, c);
  EXPECT_EQ(w.log->events[1].id, 0u);
  EXPECT_EQ(w.table->hashTableEntry(3), a);
  EXPECT_EQ(w.table->hashTableEntry(0), c);
}

TEST(MultiHashTable, TestHooksForceFullAndForceMove) {
  World w;
  HashEntryKey const k = key(7, 7);
  w.table->forceFullIs(true);
  w.config->configIs(k, true);
  EXPECT_EQ(w.status->status(k), noEntryId);
  w.config->configDel(k);
  w.table->forceFullIs(false);
  w.config->configIs(k, true);
  EntryId const first = w.status->status(k);
  w.log->events.clear();
  EntryId const moved = w.table->forceMove(k);
  EXPECT_NE(moved, first);
  EXPECT_NE(moved, noEntryId);
  ASSERT_EQ(w.log->events.size(), 1u);
  EXPECT_EQ(w.log->events[0].id, moved);
  EXPECT_EQ(w.table->hashTableEntry(first), HashEntryKey());
  EXPECT_EQ(w.table->hashTableEntry(moved), k);
  EXPECT_EQ(w.table->forceMove(key(8, 8)), noEntryId);  // not placed
}

}  // namespace
