// The entry of a framework collection and the iterator that walks one.
//
// Every collection (HashMap, RbTreeMap, LinkQueue) holds its members as counted entries, one per key.
// The collection holds one reference to each member; an iterator holds one to the entry it stands on,
// so that entry outlives its removal. An entry removed while someone else still holds it keeps a
// reference to the entry that followed it, which is how an iterator on a removed entry still finds its
// way on: advancing skips removed entries. Values are rewritten in place, so an iterator on a
// rewritten entry sees the new value.
//
// Entries are made and dropped once per member (a learn event's batch member, a queued command), so their
// blocks come from a free list per entry type (Qit::FreeListAlloc): a dropped entry's block is handed to the
// next member. A collection that holds a table's worth of members at once (a module's queue of command
// batches during a download) names `BlockCells` as the entry's last parameter: its entries are cells carved
// from blocks (Qit::BlockAlloc), so a new member costs no heap block either. An entry is dropped only when
// its last reference goes, so a block or cell an iterator still holds is never handed out again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "Qit/BlockAlloc.h"
#include "Qit/FreeList.h"
#include "Qit/Types.h"

namespace Qit {

// Blocks an entry type's free list keeps: about 512 KiB of them, at least 64, at most 8192.
template <class K, class V>
inline constexpr std::size_t kCollectionEntryKept =
    std::clamp<std::size_t>((std::size_t(512) << 10) / (sizeof(K) + sizeof(V) + 5 * sizeof(void*)), 64, 8192);

// The entry's last parameter for a collection whose entries come from blocks.
struct BlockCells {};

// The entry's last parameter for a hash collection whose entries come from blocks and whose values carry
// their own key (`V::key()`, the member's key: a collection of values filed under their own key): the
// entry stores neither a second copy of the key nor its hash, which `H` works out again from the key (a
// hash cheap enough to recompute). For a table's worth of small values, two words less per member.
template <class H>
struct KeyedBlockCells {};

template <class Cells>
struct CellKind {
  static constexpr bool blocks = std::is_same_v<Cells, BlockCells>;
  static constexpr bool keyed = false;
};
template <class H>
struct CellKind<KeyedBlockCells<H>> {
  static constexpr bool blocks = true;
  static constexpr bool keyed = true;
  using Hash = H;
};

// What a keyed entry stores in place of its hash or key: nothing (built from anything, it takes no room).
template <int>
struct NotStored {
  template <class T>
  constexpr explicit NotStored(T const&) noexcept {}
};

template <class K, class V, class Cells = void>
class CollectionEntry
    : public std::conditional_t<CellKind<Cells>::blocks, BlockAlloc<CollectionEntry<K, V, Cells>>,
                                FreeListAlloc<CollectionEntry<K, V, Cells>, kCollectionEntryKept<K, V>>> {
  static constexpr bool keyed = CellKind<Cells>::keyed;

 public:
  using Key = K;
  using Value = V;
  // Whether the entry keeps its key's hash (a keyed entry works it out again).
  static constexpr bool storesHash = !keyed;

  CollectionEntry(K const& k, V const& v, std::size_t h) : hash_(h), key_(k), value_(v) {}
  // The value built in place from `args` (V's constructor arguments), without a value to copy from.
  template <class... A>
  CollectionEntry(std::in_place_t, K const& k, std::size_t h, A&&... args)
      : hash_(h), key_(k), value_(std::forward<A>(args)...) {}

  K const& key() const noexcept {
    if constexpr (keyed)
      return value_.key();
    else
      return key_;
  }
  V const& value() const noexcept { return value_; }
  V& valueRef() noexcept { return value_; }
  bool removed() const noexcept { return removed_; }

  void newRef() noexcept { ++refs_; }
  void deleteRef() noexcept { release(this); }
  U32 references() const noexcept { return refs_; }

  // Drops one reference; frees entries whose count reaches zero, and the removed entries that only
  // they kept alive, without recursion.
  static void release(CollectionEntry* e) noexcept {
    while (e && --e->refs_ == 0) {
      CollectionEntry* next = e->holdsNext_ ? e->next_ : nullptr;
      delete e;
      e = next;
    }
  }

  // Marks the entry removed (it is already out of its collection's links); the collection's
  // reference is dropped.
  static void retire(CollectionEntry* e) noexcept {
    e->removed_ = true;
    if (e->refs_ > 1 && e->next_) {
      e->next_->newRef();
      e->holdsNext_ = true;
    } else {
      e->next_ = nullptr;
    }
    release(e);
  }

  // Links: bucket chain (hash collections), list order, and a container-private word. The key's hash sits
  // beside the chain link and the count and flags after the links, all in the entry's first cache line
  // (the key and value follow): a chain walk reads each chained member's link and hash together, and a
  // removal or a walk of the order reads no second line of a member. A keyed entry has neither the hash
  // nor the key apart: its value, with the key first, follows the count and flags in the same line.
  CollectionEntry* hnext_ = nullptr;

 private:
  [[no_unique_address]] std::conditional_t<keyed, NotStored<0>, std::size_t> hash_;

 public:
  CollectionEntry* prev_ = nullptr;
  CollectionEntry* next_ = nullptr;

 private:
  U32 refs_ = 1;
  bool removed_ = false;
  bool holdsNext_ = false;
  [[no_unique_address]] std::conditional_t<keyed, NotStored<1>, K> key_;
  V value_;

 public:
  std::size_t hash() const noexcept {
    if constexpr (keyed)
      return typename CellKind<Cells>::Hash()(value_.key());
    else
      return hash_;
  }
};

// Walks a collection in its order. `Coll` supplies `static Entry* qitNext(Coll const*, Entry*)`.
template <class Coll, class Entry, bool Const>
class CollectionIterator {
 public:
  using Key = typename Entry::Key;
  using Value = typename Entry::Value;

  CollectionIterator() = default;
  CollectionIterator(Coll const* c, Entry* e) noexcept : coll_(c), entry_(e) {
    if (entry_) entry_->newRef();
  }
  CollectionIterator(CollectionIterator const& o) noexcept : CollectionIterator(o.coll_, o.entry_) {}
  CollectionIterator(CollectionIterator&& o) noexcept : coll_(o.coll_), entry_(o.entry_) {
    o.entry_ = nullptr;
  }
  template <bool C = Const>
  requires C CollectionIterator(CollectionIterator<Coll, Entry, false> const& o)
  noexcept : CollectionIterator(o.qitColl(), o.qitEntry()) {}
  ~CollectionIterator() { Entry::release(entry_); }
  CollectionIterator& operator=(CollectionIterator o) noexcept {
    std::swap(coll_, o.coll_);
    std::swap(entry_, o.entry_);
    return *this;
  }

  explicit operator bool() const noexcept { return entry_ && !entry_->removed(); }
  bool atEnd() const noexcept { return !bool(*this); }
  // Moves to the next member present in the collection, skipping removed entries.
  CollectionIterator& operator++() {
    if (entry_) {
      Entry* n = Coll::qitNext(coll_, entry_);
      if (n) n->newRef();
      Entry::release(entry_);
      entry_ = n;
    }
    return *this;
  }
  Key const& key() const noexcept { return entry_->key(); }
  Value const& value() const noexcept { return entry_->value(); }
  Value const& operator*() const noexcept { return entry_->value(); }
  auto operator->() const noexcept {
    if constexpr (requires(Value v) { v.ptr(); })
      return entry_->value().ptr();
    else
      return &entry_->value();
  }
  Value const& ptr() const noexcept { return entry_->value(); }
  // Whether `key` is a member of the collection this iterator walks.
  bool isMemberOf(Arg<Key> key) const { return coll_ && coll_->find(key) != nullptr; }

  Coll const* qitColl() const noexcept { return coll_; }
  Entry* qitEntry() const noexcept { return entry_; }
  bool operator==(CollectionIterator const& o) const noexcept { return entry_ == o.entry_; }

 private:
  Coll const* coll_ = nullptr;
  Entry* entry_ = nullptr;
};

}  // namespace Qit
