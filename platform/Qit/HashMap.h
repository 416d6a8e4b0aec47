// Qit::HashMap: the framework's hash collection.
//
// Members are counted entries (CollectionEntry) found through a chained bucket table and linked in
// one list in the order they were inserted; that list is the iteration order (the framework promises
// no particular order for hash collections). Removing a member unlinks it at once; an iterator standing
// on it keeps it alive and moves on to the member that followed it. The bucket table doubles when the
// member count passes its size, and never shrinks while members remain; the table it outgrew goes back to
// the system. A growth lays every chain out in
// the members' order; `set` keeps it so (a new member goes at its chain's end), the other insertions put
// their member at its chain's head.
//
// The collection stores and finds; it does not notify. Generated accessors (Qit/Attributes.h) notify
// around these operations.
//
// `Cells`: `BlockCells` for a map whose members come from blocks, `KeyedBlockCells<H>` for one whose values
// carry their own key as well (see Qit/CollectionEntry.h).
#pragma once

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "Qit/CollectionEntry.h"
#include "Qit/Hash.h"
#include "Qit/LargeMapping.h"
#include "Qit/Prefetch.h"

namespace Qit {

template <class K, class V, class H = Hasher, class Cells = void>
class HashMap {
 public:
  using Key = K;
  using Value = V;
  using Entry = CollectionEntry<K, V, Cells>;
  using Iterator = CollectionIterator<HashMap, Entry, false>;
  using IteratorConst = CollectionIterator<HashMap, Entry, true>;

  HashMap() = default;
  HashMap(HashMap const&) = delete;
  HashMap& operator=(HashMap const&) = delete;
  ~HashMap() {
    clear();
    releaseTable(buckets_, bucketCount_, true);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // The bucket table's slots (0 before the first member): the table doubles when the members pass it.
  std::size_t bucketCount() const noexcept { return bucketCount_; }

  Entry* find(Arg<K> k) const noexcept {
    if (!buckets_) return nullptr;
    return findHashed(k, H()(k));
  }
  V const* findValue(Arg<K> k) const noexcept {
    Entry* e = find(k);
    return e ? &e->value() : nullptr;
  }

  // Hints for a loop that looks keys up a few steps after it knows them; they change nothing. The bucket
  // slot of `k` (reads nothing of the table but its size):
  [[gnu::always_inline]] void prefetchSlot(Arg<K> k) const noexcept {
    if (buckets_) __builtin_prefetch(&buckets_[slot(H()(k))]);
  }
  // The member a look-up of `k` compares first, the head of its bucket's chain. It reads the slot, so it
  // comes a step after `prefetchSlot` of the same key.
  [[gnu::always_inline]] void prefetchChain(Arg<K> k) const noexcept {
    if (!buckets_) return;
    if (Entry const* const e = buckets_[slot(H()(k))]) prefetchObject(e);
  }
  // The bucket slot of member `e`, by its stored hash (no rehash): ahead of its removal, which walks it.
  [[gnu::always_inline]] void prefetchSlotOf(Entry const* e) const noexcept {
    if (buckets_ && e) __builtin_prefetch(&buckets_[slot(e->hash())]);
  }

  // Room for `n` members in all: the bucket table is made large enough now (one growth, one walk of the
  // members) that up to `n` members make no growth. An owner about to take a known number of keys (a
  // batch of learns) so skips the doublings, and their walks, of its growth.
  // A count no table of slots can hold (its size in bytes would pass the address space) throws
  // std::length_error, as a standard container's reserve does, instead of doubling past it.
  void reserve(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / (2 * sizeof(Entry*)))
      throw std::length_error("Qit::HashMap::reserve: more members than a table can hold");
    if (n > bucketCount_) grow(n);
  }

  // Inserts a new member at the end of the order; the key must not be present.
  Entry* insertNew(K const& k, V const& v) { return insertBefore(nullptr, k, v); }
  // Inserts a new member before `pos` in the order (null: at the end); the key must not be present.
  Entry* insertBefore(Entry* pos, K const& k, V const& v) { return insertHashed(pos, k, v, H()(k)); }
  // Inserts a new member at the end of the order, its value built in place from `args` (V's constructor
  // arguments) instead of copied from a value; the key must not be present.
  template <class... A>
  Entry* emplaceNew(K const& k, A&&... args) {
    std::size_t const h = H()(k);
    if (size_ + 1 > bucketCount_) grow();
    return link(nullptr, new Entry(std::in_place, k, h, std::forward<A>(args)...), h);
  }

  // Stores `v` under `k`: inserts a new member or rewrites the present one in place. Returns whether
  // anything changed (an equal value already stored changes nothing). The key is hashed once, and a new
  // member goes at the end of its bucket's chain, where the look-up that missed it stopped: a chain of
  // members that came through `set` is in the order they came, so a map emptied oldest first finds each
  // member at the head of its chain when it is removed.
  bool set(K const& k, V const& v) { return setHashed(k, v, H()(k)); }
  // As the above, the value moved in (into the new member, or assigned to the present one).
  bool set(K const& k, V&& v) { return setHashed(k, std::move(v), H()(k)); }
  // Removes the member of key `k`, handing its value to `out`. Returns whether there was one.
  bool take(Arg<K> k, V& out) {
    Entry* e = find(k);
    if (!e) return false;
    out = e->value();
    remove(e);
    return true;
  }

  // Takes a member out; iterators on it stay valid.
  void remove(Entry* e) noexcept {
    Entry** pp = &buckets_[slot(e->hash())];
    while (*pp != e) pp = &(*pp)->hnext_;
    *pp = e->hnext_;
    e->hnext_ = nullptr;
    if (e->prev_)
      e->prev_->next_ = e->next_;
    else
      head_ = e->next_;
    if (e->next_)
      e->next_->prev_ = e->prev_;
    else
      tail_ = e->prev_;
    e->prev_ = nullptr;
    --size_;
    Entry::retire(e);
  }

  // Removes every member without any notification.
  void clear() noexcept {
    while (head_) remove(head_);
  }

  Entry* first() const noexcept { return head_; }
  Entry* last() const noexcept { return tail_; }
  Iterator iterator() const noexcept { return Iterator(this, head_); }
  IteratorConst iteratorConst() const noexcept { return IteratorConst(this, head_); }

  static Entry* qitNext(HashMap const*, Entry* e) noexcept {
    Entry* n = e->next_;
    while (n && n->removed()) n = n->next_;
    return n;
  }

 private:
  // Whether member `e` has key `k` of hash `h`: the stored hash first, where the entry keeps one.
  [[gnu::always_inline]] static bool matches(Entry const* e, Arg<K> k, std::size_t h) noexcept {
    if constexpr (Entry::storesHash)
      return e->hash() == h && e->key() == k;
    else
      return e->key() == k;
  }
  Entry* findHashed(Arg<K> k, std::size_t h) const noexcept {
    if (!buckets_) return nullptr;
    for (Entry* e = buckets_[slot(h)]; e; e = e->hnext_)
      if (matches(e, k, h)) return e;
    return nullptr;
  }
  // Inline in each `set` (as the one walk it is, not a call).
  template <class W>
  [[gnu::always_inline]] bool setHashed(K const& k, W&& v, std::size_t h) {
    // One walk: it finds the member, or ends on the link a new one goes in.
    Entry** at = nullptr;
    if (buckets_) {
      at = &buckets_[slot(h)];
      for (Entry* e = *at; e; at = &e->hnext_, e = *at) {
        if (!matches(e, k, h)) continue;
        if (e->value() == v) return false;
        e->valueRef() = std::forward<W>(v);
        return true;
      }
    }
    if (size_ + 1 > bucketCount_) {
      grow();
      at = &buckets_[slot(h)];
      while (*at) at = &(*at)->hnext_;
    }
    linkAt(at, new Entry(std::in_place, k, h, std::forward<W>(v)));
    return true;
  }
  Entry* insertHashed(Entry* pos, K const& k, V const& v, std::size_t h) {
    if (size_ + 1 > bucketCount_) grow();
    return link(pos, new Entry(k, v, h), h);
  }
  // Links a new member `e` of hash `h` into its bucket and into the order before `pos` (null: at the end);
  // the bucket table has room for it.
  Entry* link(Entry* pos, Entry* e, std::size_t h) noexcept {
    Entry*& b = buckets_[slot(h)];
    e->hnext_ = b;
    b = e;
    return linkInOrder(pos, e);
  }
  // Links a new member `e` at the end of a bucket chain (`at`: the chain's last link) and of the order.
  void linkAt(Entry** at, Entry* e) noexcept {
    e->hnext_ = nullptr;
    *at = e;
    linkInOrder(nullptr, e);
  }
  // Links a new member `e`, already in its bucket, into the order before `pos` (null: at the end).
  Entry* linkInOrder(Entry* pos, Entry* e) noexcept {
    if (pos) {
      e->next_ = pos;
      e->prev_ = pos->prev_;
      if (pos->prev_)
        pos->prev_->next_ = e;
      else
        head_ = e;
      pos->prev_ = e;
    } else {
      e->prev_ = tail_;
      if (tail_)
        tail_->next_ = e;
      else
        head_ = e;
      tail_ = e;
    }
    ++size_;
    return e;
  }

  std::size_t slot(std::size_t h) const noexcept {
    // Fibonacci hashing spreads keys whose std::hash is the identity.
    return static_cast<std::size_t>((static_cast<U64>(h) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  // To twice the slots, or at least `atLeast` (rounded up to a power of two).
  void grow(std::size_t atLeast = 0) {
    std::size_t n = bucketCount_ ? bucketCount_ * 2 : 8;
    while (n < atLeast) n *= 2;
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < n) ++bits;
    Entry** const fresh = allocateTable<Entry*>(n);
    shift_ = 64 - bits;
    // Newest first, each put at the head of its chain: every chain is in the members' order.
    for (Entry* e = tail_; e; e = e->prev_) {
      std::size_t s = slot(e->hash());
      e->hnext_ = fresh[s];
      fresh[s] = e;
    }
    releaseOutgrownTable(buckets_, bucketCount_);
    buckets_ = fresh;
    bucketCount_ = n;
  }

  Entry** buckets_ = nullptr;
  std::size_t bucketCount_ = 0;
  unsigned shift_ = 64;
  Entry* head_ = nullptr;
  Entry* tail_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace Qit
