// KeldaL2::MacAddrTblShadow: the published record of the software MAC table.
//
// One collection, `macEntry`, maps each MAC address and VLAN to its KeldaL2::MacEntry (stored by value, filed
// under the value's own key). The unicast agent mounts it at "keldaL2/macAddrTblShadow" and empties it at
// once
// (`macEntryDelAll()`); the MAC table shadow and flush code is its writer; the MAC address state machine and
// the L2 table reader also store entries. No reactor of the agent watches it; its notifications reach
// whatever observers the host attaches.
//
// Owns its members (counted collection entries). Invariants: a member's key is its value's `key`; storing an
// entry equal in all fourteen attributes to the member changes and notifies nothing; every effective add,
// replace or delete advances the change count once and notifies `onMacEntry(key)` once, synchronously; a
// lookup or delete of a missing key yields the default entry, whose key is the all-zero key.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/Prefetch.h"
#include "Qit/QitType.h"
#include "types/KeldaL2MacEntry.h"

namespace KeldaL2 {

// Files a key by the MAC address's hash exclusive-or the VLAN id.
struct MacVlanPairHash {
  std::size_t operator()(Bridging::MacVlanPair const& k) const noexcept {
    return k.macAddr().hash() ^ k.vlanId().value();
  }
};

// The shadow's collection: a Qit::HashMap that remembers the member found or inserted last (its key kept
// here, so that asking again reads no member) and, while look-ups go down the collection's order member by
// member, tries the member after it before the buckets. A download walks the table in that order and its
// completions come back in it; for a full table the bucket array is megabytes, and its slot a cache miss
// per look-up. A look-up out of order goes to the buckets and reads nothing more than before. Either road
// finds the same member; the remembered members are always members (a removal moves past them).
// While the look-ups go down the order, each also starts the load of the member after the one it found, so
// that the next in-order look-up finds that member in the cache (a completion's look-up comes long after
// the learn wrote the member).
// It also remembers the last key a look-up did not find, until the next insertion: a learn asks for its
// new key three times (the re-evaluation, the entry's update, the store) before the store inserts it, and
// then reads it back.
// Its members come from blocks (Qit::KeyedBlockCells): the table holds up to a chip table's worth of entries
// at once, and a learn makes one, so that a new member costs no heap block; and a member is its entry, whose
// key is the member's, with the links before it (no second copy of the key, no stored hash: the hash is one
// exclusive-or away). A value stored under a key that is not its own is stored with that key, so that the
// member's key and its value's key stay one.
template <class K, class V>
class MacEntryHashMap : public Qit::HashMap<K, V, MacVlanPairHash, Qit::KeyedBlockCells<MacVlanPairHash>> {
  using Base = Qit::HashMap<K, V, MacVlanPairHash, Qit::KeyedBlockCells<MacVlanPairHash>>;

 public:
  using typename Base::Entry;

  // The remembered keys are asked inline (a learn asks for its key about six times, mostly the last one
  // found or missed); the rest of the look-up is out of line.
  [[gnu::always_inline]] Entry* find(Qit::Arg<K> k) const noexcept {
    if (last_ && sameKey(lastKey_, k)) return last_;
    if (missing_ && sameKey(missingKey_, k)) return nullptr;
    return findFresh(k);
  }
  V const* findValue(Qit::Arg<K> k) const noexcept {
    Entry* e = find(k);
    return e ? &e->value() : nullptr;
  }
  // The base's set and take, through this map's look-up and removal (the base's are not virtual).
  bool set(K const& k, V const& v) {
    if (!sameKey(v.key(), k)) [[unlikely]]
      return set(k, rekeyed(k, v));
    if (Entry* const e = find(k)) {
      if (e->value() == v) return false;
      e->valueRef() = v;
      return true;
    }
    insertNew(k, v);
    return true;
  }
  // The base's insertions; the new member is the one remembered, and no key is remembered missing.
  Entry* insertNew(K const& k, V const& v) { return insertBefore(nullptr, k, v); }
  Entry* insertBefore(Entry* pos, K const& k, V const& v) {
    if (!sameKey(v.key(), k)) [[unlikely]]
      return insertBefore(pos, k, rekeyed(k, v));
    return inserted(Base::insertBefore(pos, k, v));
  }
  // The base's in-place insertion at the end, remembered as the others are.
  template <class... A>
  Entry* emplaceNew(K const& k, A&&... args) {
    return inserted(Base::emplaceNew(k, std::forward<A>(args)...));
  }
  bool take(Qit::Arg<K> k, V& out) {
    Entry* const e = find(k);
    if (e) {
      out = e->value();
      remove(e);
    }
    return e != nullptr;
  }
  void remove(Entry* e) noexcept {
    if (e == last_) last_ = nullptr;
    if (e == next_) next_ = e->next_;
    Base::remove(e);
  }
  void clear() noexcept {
    last_ = next_ = nullptr;
    inOrder_ = false;
    missing_ = false;
    Base::clear();
  }

 private:
  // A look-up of a key that is neither the last found nor the last missed.
  [[gnu::noinline]] Entry* findFresh(Qit::Arg<K> k) const noexcept {
    Entry* e;
    if (inOrder_ && next_ && sameKey(next_->key(), k)) {
      e = next_;
    } else {
      e = Base::find(k);
      if (!e) {
        missing_ = true;
        missingKey_ = k;
        return nullptr;
      }
      inOrder_ = e == next_;
    }
    last_ = e;
    lastKey_ = k;
    next_ = e->next_;
    // Going down the order, the next look-up is likely the member after this one: its load starts now.
    if (inOrder_ && next_ != nullptr) Qit::prefetchObject(next_);
    return e;
  }
  Entry* inserted(Entry* e) noexcept {
    missing_ = false;
    last_ = e;
    lastKey_ = e->key();
    next_ = e->next_;
    return e;
  }
  // `v` with the key `k`.
  static V rekeyed(K const& k, V const& v) { return V(k, v.intfId(), v.fields()); }
  // A MAC address and VLAN are eight bytes without padding, equal exactly when their bytes are: one compare
  // of a word instead of the address's byte by byte.
  static bool sameKey(K const& a, K const& b) noexcept {
    if constexpr (sizeof(K) == sizeof(std::uint64_t) && std::has_unique_object_representations_v<K>) {
      std::uint64_t x, y;
      std::memcpy(&x, &a, sizeof x);
      std::memcpy(&y, &b, sizeof y);
      return x == y;
    } else {
      return a == b;
    }
  }

  mutable Entry* last_ = nullptr;
  mutable K lastKey_{};
  mutable Entry* next_ = nullptr;
  mutable bool inOrder_ = false;
  mutable K missingKey_{};
  mutable bool missing_ = false;
};

// A collection of values that carry their key whose by-name set files the value under its own key (as the
// one-argument `xIs(v)`), with or without an index; read and delete by key as COLL_V.
#define QIT_STORE_COLL_OWN_KEY(...) QIT_STORE_COLL_V(__VA_ARGS__)
#define QIT_CB_COLL_OWN_KEY(...) QIT_CB_COLL_V(__VA_ARGS__)
#define QIT_ACC_COLL_OWN_KEY(...) QIT_ACC_COLL_V(__VA_ARGS__)
#define QIT_ROP_COLL_OWN_KEY(name, Name, Cont, Key, Value, keyMember)               \
  case AttrId::name:                                                                \
    if (qitOp.op == ::Qit::GenericIf::AttributeOp::set) {                           \
      if (qitI) (void)::Qit::Reflect::arg<Key>(qitI, #keyMember);                   \
      name##Is(::Qit::Reflect::arg<Value>(qitW, #name));                            \
      return nullptr;                                                               \
    }                                                                               \
    return ::Qit::Reflect::keyed<Key, Value>(                                       \
        ::Qit::Reflect::KeyedNames{#name, #keyMember}, qitOp, qitI, qitW, qitConst, \
        [this](Key const& qitK) { return name(qitK); },                             \
        [this](Key const& qitK, Value const& qitV) { name##Is(qitK, qitV); },       \
        [this](Key const& qitK) { return name##Del(qitK); });

class MacAddrTblShadow : public Qit::Entity {
 public:
#define KELDAL2_MAC_ADDR_TBL_SHADOW_ATTRS(A) \
  A(COLL_OWN_KEY, macEntry, MacEntry, KeldaL2::MacEntryHashMap, Bridging::MacVlanPair, KeldaL2::MacEntry, key)
  QIT_DECLARE(MacAddrTblShadow, Qit::Entity, "KeldaL2::MacAddrTblShadow", KELDAL2_MAC_ADDR_TBL_SHADOW_ATTRS)
#undef KELDAL2_MAC_ADDR_TBL_SHADOW_ATTRS

  explicit MacAddrTblShadow(Qit::Name const& name) : Qit::Entity(name) {}

  // The stored entry of `key`, read in place (null when there is none); valid until the collection
  // changes.
  MacEntry const* macEntryFind(Bridging::MacVlanPair const& key) const { return macEntry_.findValue(key); }
  // Hints ahead of a look-up of `key`, for a loop that knows its keys a few steps early; they change
  // nothing. The key's bucket slot first, then, a step later, the member its bucket's chain starts with.
  [[gnu::always_inline]] void macEntryPrefetchSlot(Bridging::MacVlanPair const& key) const {
    macEntry_.prefetchSlot(key);
  }
  [[gnu::always_inline]] void macEntryPrefetchChain(Bridging::MacVlanPair const& key) const {
    macEntry_.prefetchChain(key);
  }
  // Room for `n` entries in all: the collection's buckets grow once now (and walk the members once) where
  // adds up to `n` entries would double them on the way. Changes no entry, counts and notifies nothing.
  void macEntryReserve(std::size_t n) { macEntry_.reserve(n); }
  // How many entries the collection's buckets take before they grow.
  std::size_t macEntryRoom() const { return macEntry_.bucketCount(); }
  // Stores a new entry of `key`, which has none, built in place from its interface and numbers (no entry
  // value made apart and copied in); counts and notifies as `macEntryIs` does for a new entry. Returns the
  // stored entry (valid until the collection changes).
  MacEntry const* macEntryCreate(Bridging::MacVlanPair const& key, Nexo::IntfId const& intfId,
                                 MacEntry::Fields const& fields) {
    MacEntry const* const e = &macEntry_.emplaceNew(key, key, intfId, fields)->value();
    qitChanged();
    macEntryNotify(key);
    return e;
  }
  // Edits the stored entry of `key` in place, without a copy out and back: `edit(MacEntry&)` changes
  // anything but the key and returns whether it changed the entry; a change counts and notifies as
  // `macEntryIs` does for a changed value. Returns whether there was an entry (with none, `edit` is not
  // called).
  template <class F>
  [[gnu::always_inline]] bool macEntryEdit(Bridging::MacVlanPair const& key, F&& edit) {
    auto* const e = macEntry_.find(key);
    if (!e) return false;
    if (edit(e->valueRef())) {
      qitChanged();
      macEntryNotify(key);
    }
    return true;
  }

  QIT_TYPE_RECORD()
  // Built from a list of one argument, the name, through its factory.
  static Qit::Ptr<MacAddrTblShadow> qitConstruct(Qit::GenericIf::List const& args);
  // "macEntry" for the collection; the framework's answer for any other id.
  Qit::String8 attributeString(Qit::AttributeId id) const override;

 protected:
  ~MacAddrTblShadow() override = default;
};

// Builds a new, empty shadow.
Qit::Ptr<MacAddrTblShadow> macAddrTblShadowFactory(Qit::Name const& name);

}  // namespace KeldaL2
