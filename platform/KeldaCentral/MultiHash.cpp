#include "KeldaCentral/MultiHash.h"

#include "Qit/Assert.h"

namespace KeldaCentral {

namespace {

bool bitAt(std::uint8_t const* buf, std::uint32_t i, bool msbFirst) {
  std::uint8_t const b = buf[i / 8];
  return msbFirst ? (b >> (7 - i % 8)) & 1u : (b >> (i % 8)) & 1u;
}

}  // namespace

std::uint16_t getCrc16(std::uint8_t const* buf, std::uint32_t bits) {
  std::uint16_t crc = 0xffff;
  for (std::uint32_t i = 0; i < bits; ++i) {
    bool const in = bitAt(buf, i, true) != ((crc >> 15) & 1u);
    crc = static_cast<std::uint16_t>(crc << 1);
    if (in) crc ^= 0x1021;
  }
  return crc;
}

std::uint32_t getCrc32(std::uint8_t const* buf, std::uint32_t bits) {
  std::uint32_t crc = 0xffffffffu;
  for (std::uint32_t i = 0; i < bits; ++i) {
    bool const in = bitAt(buf, i, false) != (crc & 1u);
    crc >>= 1;
    if (in) crc ^= 0xedb88320u;
  }
  return crc ^ 0xffffffffu;
}

std::uint32_t multiHashBucket(std::uint32_t select, std::uint16_t crc16, std::uint32_t crc32,
                              std::uint32_t buckets) {
  std::uint32_t h;
  switch (select) {
    case 1:
      h = crc16;
      break;
    case 2:
      h = crc32 ^ (crc32 >> 16);
      break;
    default:
      h = crc16 ^ crc32;
      break;
  }
  return buckets ? h % buckets : 0;
}

// The table's reactor on its configuration: every key change places or frees the key.
class MultiHashTable::ConfigReactor : public HashEntryConfig::NotifieeConst {
 public:
  ConfigReactor(Qit::Ptr<HashEntryConfig const> const& config, MultiHashTable* table) : table_(table) {
    notifierIs(config);
  }
  void onConfig(HashEntryKey const& key) override {
    if (table_) table_->onConfigKey(key);
  }
  void tableIs(MultiHashTable* table) { table_ = table; }

 private:
  MultiHashTable* table_;
};

MultiHashTable::MultiHashTable(std::uint32_t banks, std::uint32_t buckets, std::uint32_t ways,
                               Qit::Ptr<HashEntryConfig> const& config,
                               Qit::Ptr<HashEntryStatus> const& status)
    : banks_(banks),
      buckets_(buckets),
      ways_(ways),
      config_(config),
      status_(status),
      select_(banks),
      slots_(std::size_t(banks) * buckets * ways),
      used_(slots_.size(), false) {
  QIT_ASSERT(config_ && status_);
  for (std::uint32_t b = 0; b < banks_; ++b) select_[b] = b + 1;
  reactor_ = new ConfigReactor(config_, this);
}

MultiHashTable::~MultiHashTable() {
  reactor_->tableIs(nullptr);
  reactor_->notifierIs(nullptr);
}

void MultiHashTable::hashSelectIs(std::uint32_t bank, std::uint32_t select) {
  if (bank < banks_) select_[bank] = select;
}

HashEntryKey MultiHashTable::hashTableEntry(EntryId id) const {
  if (id >= slots_.size() || !used_[id]) return HashEntryKey();
  return slots_[id];
}

EntryId MultiHashTable::slotOf(HashEntryKey const& key) const {
  if (!status_->statusHas(key)) return noEntryId;
  EntryId const id = status_->status(key);
  return id < slots_.size() && used_[id] && slots_[id] == key ? id : noEntryId;
}

// The first free slot of the key's buckets, bank by bank, passing over bank `skipBank`.
EntryId MultiHashTable::freeSlotOf(HashEntryKey const& key, std::uint32_t skipBank) const {
  for (std::uint32_t bank = 0; bank < banks_; ++bank) {
    if (bank == skipBank) continue;
    std::uint32_t const bucket = multiHashBucket(select_[bank], key.crc16(), key.crc32(), buckets_);
    for (std::uint32_t way = 0; way < ways_; ++way) {
      EntryId const id = multiHashEntryId(bank, bucket, way, buckets_, ways_);
      if (!used_[id]) return id;
    }
  }
  return noEntryId;
}

EntryId MultiHashTable::place(HashEntryKey const& key) {
  if (forceFull_) return noEntryId;
  EntryId id = freeSlotOf(key, banks_);
  if (id == noEntryId) {
    // Make room: a resident of one of the key's buckets that has a free slot in another bank moves there.
    for (std::uint32_t bank = 0; bank < banks_ && id == noEntryId; ++bank) {
      std::uint32_t const bucket = multiHashBucket(select_[bank], key.crc16(), key.crc32(), buckets_);
      for (std::uint32_t way = 0; way < ways_; ++way) {
        EntryId const from = multiHashEntryId(bank, bucket, way, buckets_, ways_);
        HashEntryKey const resident = slots_[from];
        EntryId const to = freeSlotOf(resident, bank);
        if (to == noEntryId) continue;
        used_[from] = false;
        slots_[to] = resident;
        used_[to] = true;
        status_->statusIs(resident, HashEntryId(to));
        id = from;
        break;
      }
    }
    if (id == noEntryId) return noEntryId;
  }
  slots_[id] = key;
  used_[id] = true;
  ++occupied_;
  return id;
}

void MultiHashTable::release(HashEntryKey const& key) {
  EntryId const id = slotOf(key);
  if (id == noEntryId) return;
  used_[id] = false;
  slots_[id] = HashEntryKey();
  --occupied_;
}

void MultiHashTable::onConfigKey(HashEntryKey const& key) {
  if (config_->config(key)) {
    if (slotOf(key) != noEntryId) return;
    EntryId const id = place(key);
    status_->statusIs(key, HashEntryId(id));
    return;
  }
  release(key);
  status_->statusDel(key);
}

EntryId MultiHashTable::forceMove(HashEntryKey const& key) {
  EntryId const from = slotOf(key);
  if (from == noEntryId) return noEntryId;
  std::uint32_t const fromBank = from / (buckets_ * ways_);
  EntryId to = noEntryId;
  // Its own bucket's other ways first.
  std::uint32_t const bucket = multiHashBucket(select_[fromBank], key.crc16(), key.crc32(), buckets_);
  for (std::uint32_t way = 0; way < ways_ && to == noEntryId; ++way) {
    EntryId const id = multiHashEntryId(fromBank, bucket, way, buckets_, ways_);
    if (!used_[id]) to = id;
  }
  if (to == noEntryId) to = freeSlotOf(key, fromBank);
  if (to == noEntryId) return noEntryId;
  used_[from] = false;
  slots_[from] = HashEntryKey();
  slots_[to] = key;
  used_[to] = true;
  status_->statusIs(key, HashEntryId(to));
  return to;
}

Qit::Ptr<HashEntryConfig> hashEntryConfigFactory() { return new HashEntryConfig(); }
Qit::Ptr<HashEntryStatus> hashEntryStatusFactory() { return new HashEntryStatus(); }
Qit::Ptr<MultiHashTable> multiHashTableFactory(std::uint32_t banks, std::uint32_t buckets, std::uint32_t ways,
                                               Qit::Ptr<HashEntryConfig> const& config,
                                               Qit::Ptr<HashEntryStatus> const& status) {
  return new MultiHashTable(banks, buckets, ways, config, status);
}

}  // namespace KeldaCentral

QIT_DEFINE_VALUE_TYPE(KeldaCentral::HashEntryKey, "KeldaCentral::HashEntryKey", "")
QIT_DEFINE_PLAIN_TYPE(KeldaCentral::HashEntryConfig, "KeldaCentral::HashEntryConfig", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaCentral::HashEntryStatus, "KeldaCentral::HashEntryStatus", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaCentral::MultiHashTable, "KeldaCentral::MultiHashTable", "Qit::PtrInterface")
