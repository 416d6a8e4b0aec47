// The central chip library's multi-hash table service: the slot placement of a chip's hashed tables (here
// VLAN_XLATE), and the CRC functions their keys are hashed with.
//
// Role on the road: a table manager builds one `MultiHashTable` per chip module on a `HashEntryConfig` (the
// hash keys it wants on that module) and a `HashEntryStatus` (the table's answer per key). It adds a key with
// `configIs(key, true)` and gives it up with `configDel(key)`; the table watches the configuration and,
// inside that call, places or frees the key and writes its answer into the status: the entry id it chose, or
// noEntryId when no slot was free. So a reactor on the status has run before `configIs`/`configDel` return.
// `hashTableEntry(id)` gives back the key that occupies an entry id.
//
// Geometry: `banks` banks of `buckets` buckets of `ways` slots; entry id = bank * buckets * ways + bucket *
// ways + way, so the ids lie below banks * buckets * ways. A key's bucket in a bank comes from its CRCs under
// the bank's hash select (`hashSelectIs(bank, select)`; select 1 takes the CRC16, select 2 the CRC32, see
// `multiHashBucket`). A key goes to the first free slot of its bucket in bank 0, then bank 1, ...; when all
// its slots are taken, one resident of those buckets that has a free slot in its bucket of another bank is
// moved there first (its status changes to the new id, notified) and the key takes the freed slot. The
// simulated chip looks a key up through the same two functions, so it finds what the service placed.
//
// The CRCs: getCrc16 is CRC-16/CCITT (polynomial 0x1021, initial 0xffff, bits taken most significant first),
// getCrc32 the reflected CRC-32 (polynomial 0xedb88320, initial and final xor 0xffffffff, bits taken least
// significant first), each over the first `bits` bits of the buffer.
//
// Test hooks: `forceFullIs(true)` makes every later placement answer noEntryId (keys already placed stay);
// `forceMove(key)` moves a placed key to another of its free slots (notified) as the service does to make
// room.
#pragma once

#include <cstdint>
#include <vector>

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaCentral {

std::uint16_t getCrc16(std::uint8_t const* buf, std::uint32_t bits);
std::uint32_t getCrc32(std::uint8_t const* buf, std::uint32_t bits);

// The bucket of a key with these CRCs in a bank whose hash select is `select` (1: CRC16, 2: CRC32 folded;
// any other select: the two xored), below `buckets`.
std::uint32_t multiHashBucket(std::uint32_t select, std::uint16_t crc16, std::uint32_t crc32,
                              std::uint32_t buckets);
inline EntryId multiHashEntryId(std::uint32_t bank, std::uint32_t bucket, std::uint32_t way,
                                std::uint32_t buckets, std::uint32_t ways) {
  return (bank * buckets + bucket) * ways + way;
}

// One packed key on one module: its two CRCs and the module.
class HashEntryKey : public Qit::Value {
 public:
#define KELDA_HASH_ENTRY_KEY_ATTRS(A)    \
  A(SCALAR, crc16, Crc16, ::Qit::U16, 0) \
  A(SCALAR, crc32, Crc32, ::Qit::U32, 0) \
  A(SCALAR, modId, ModId, ::KeldaCentral::ModId, )
  QIT_VALUE(HashEntryKey, Qit::Value, "KeldaCentral::HashEntryKey", KELDA_HASH_ENTRY_KEY_ATTRS)
#undef KELDA_HASH_ENTRY_KEY_ATTRS
};
inline Qit::String8 valueToStrep(HashEntryKey const& v) { return v.qitStrep(); }

// The answer for one key: its entry id, noEntryId when it has none (also the value of a key not held).
class HashEntryId {
 public:
  HashEntryId() = default;
  HashEntryId(EntryId id) : id_(id) {}
  operator EntryId() const { return id_; }

 private:
  EntryId id_ = noEntryId;
};
inline Qit::String8 valueToStrep(HashEntryId const& v) { return std::to_string(EntryId(v)); }

// The keys wanted on one module (true: wanted).
class HashEntryConfig : public Qit::PtrInterface {
 public:
#define KELDA_HASH_ENTRY_CONFIG_ATTRS(A) \
  A(COLL, config, Config, ::Qit::HashMap, ::KeldaCentral::HashEntryKey, bool)
  QIT_DECLARE(HashEntryConfig, Qit::PtrInterface, "KeldaCentral::HashEntryConfig",
              KELDA_HASH_ENTRY_CONFIG_ATTRS)
#undef KELDA_HASH_ENTRY_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()
};

// The table's answer per configured key.
class HashEntryStatus : public Qit::PtrInterface {
 public:
#define KELDA_HASH_ENTRY_STATUS_ATTRS(A) \
  A(COLL, status, Status, ::Qit::HashMap, ::KeldaCentral::HashEntryKey, ::KeldaCentral::HashEntryId)
  QIT_DECLARE(HashEntryStatus, Qit::PtrInterface, "KeldaCentral::HashEntryStatus",
              KELDA_HASH_ENTRY_STATUS_ATTRS)
#undef KELDA_HASH_ENTRY_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Whether the status holds the key at all (a key held with noEntryId is held).
  bool statusHas(HashEntryKey const& key) const { return status_.findValue(key) != nullptr; }
};

class MultiHashTable : public Qit::PtrInterface {
 public:
  MultiHashTable(std::uint32_t banks, std::uint32_t buckets, std::uint32_t ways,
                 Qit::Ptr<HashEntryConfig> const& config, Qit::Ptr<HashEntryStatus> const& status);
  ~MultiHashTable() override;
  MultiHashTable(MultiHashTable const&) = delete;
  MultiHashTable& operator=(MultiHashTable const&) = delete;
  QIT_PLAIN_TYPE_RECORD()

  std::uint32_t banks() const { return banks_; }
  std::uint32_t buckets() const { return buckets_; }
  std::uint32_t ways() const { return ways_; }
  std::uint32_t size() const { return banks_ * buckets_ * ways_; }
  Qit::Ptr<HashEntryConfig> const& config() const { return config_; }
  Qit::Ptr<HashEntryStatus> const& status() const { return status_; }

  // Which hash a bank's buckets follow (see multiHashBucket); a bank out of range changes nothing.
  std::uint32_t hashSelect(std::uint32_t bank) const { return bank < banks_ ? select_[bank] : 0; }
  void hashSelectIs(std::uint32_t bank, std::uint32_t select);
  // The module the table serves (for the traces of its owner).
  ModId modId() const { return modId_; }
  void modIdIs(ModId modId) { modId_ = modId; }

  // The key at an entry id; the default key when the slot is free or the id out of range.
  HashEntryKey hashTableEntry(EntryId id) const;
  std::uint32_t occupied() const { return occupied_; }

  void forceFullIs(bool full) { forceFull_ = full; }
  bool forceFull() const { return forceFull_; }
  // Moves a placed key to another free slot of its buckets (its own bucket's other ways first, then the
  // other banks); returns the new id, or noEntryId (nothing changes) when the key is not placed or has no
  // other free slot.
  EntryId forceMove(HashEntryKey const& key);

 private:
  class ConfigReactor;
  void onConfigKey(HashEntryKey const& key);
  EntryId place(HashEntryKey const& key);
  EntryId freeSlotOf(HashEntryKey const& key, std::uint32_t skipBank) const;
  EntryId slotOf(HashEntryKey const& key) const;
  void release(HashEntryKey const& key);

  std::uint32_t banks_;
  std::uint32_t buckets_;
  std::uint32_t ways_;
  Qit::Ptr<HashEntryConfig> config_;
  Qit::Ptr<HashEntryStatus> status_;
  Qit::Ptr<ConfigReactor> reactor_;
  std::vector<std::uint32_t> select_;
  std::vector<HashEntryKey> slots_;
  std::vector<bool> used_;
  std::uint32_t occupied_ = 0;
  ModId modId_;
  bool forceFull_ = false;
};

Qit::Ptr<HashEntryConfig> hashEntryConfigFactory();
Qit::Ptr<HashEntryStatus> hashEntryStatusFactory();
Qit::Ptr<MultiHashTable> multiHashTableFactory(std::uint32_t banks, std::uint32_t buckets, std::uint32_t ways,
                                               Qit::Ptr<HashEntryConfig> const& config,
                                               Qit::Ptr<HashEntryStatus> const& status);

}  // namespace KeldaCentral
