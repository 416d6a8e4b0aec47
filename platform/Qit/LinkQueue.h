// Qit::LinkQueue: the framework's linked queue, whose members are addressed by a 32-bit index.
//
// Members stay in index order, counted from the head (indexes are unsigned 32-bit and wrap, so order is
// judged by the signed distance between two indexes). The metadata is the head index (the head
// member's index; the next index when the queue is empty) and the next index (the least index the next
// appended member gets).
//
// - enqueue: the new index is the next index, or the tail's index + 1 if that is later; if the new
//   index + 1 would reach the head index (the whole index space in use) it raises
//   Qit::RangeException "linkqueue index space full" and changes nothing; otherwise the member is
//   linked after the tail and the next index becomes the new index + 1.
// - set by index: an index that holds a member has its value rewritten in place; a free index gets a
//   new member at its place in index order (the new head, with the head index, when it comes before
//   every member; the new tail, raising the next index, when it comes after every member; as a new
//   tail it is refused like an enqueue when the index space is full).
// - removal (dequeue, by index, by iterator): a removed head moves the head index to the following
//   member; a removed tail of a longer queue makes the next index the new tail's index + 1; removing
//   the only member leaves the queue empty with the head index equal to the next index. So a
//   dequeued index is not given again, and removing the tail gives its index again.
// Every change bumps the modification counter. Iterators walk in index order and survive removal of
// the member they stand on. Generated accessors (QUEUE in Qit/Attributes.h) notify around it.
//
// Storage: the members are counted entries linked in index order (what iterators walk), and a ring of
// pointers to them in the same order finds a member by index: directly by its distance from the head
// member while the indexes are consecutive (the queue's normal state), by binary search otherwise.
// Enqueue and dequeue touch only the ring's ends; a member set or removed in the middle shifts the
// shorter side of the ring.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "Qit/CollectionEntry.h"
#include "Qit/Exception.h"

namespace Qit {

struct LinkQueueMetadata {
  U32 headIndex = 0;
  U32 nextIndex = 0;
  bool operator==(LinkQueueMetadata const&) const = default;
};

// The index rules above, shared by the linked queue and the ring queue (Qit/RingQueue.h), which differ
// only in how they hold their members. `Q` supplies `entryAt(p)` (the member `p` places behind the
// head: a pointer with key(), value() and valueRef()), `insertAtPosition(p, index, v)` (a new member
// at position p, after `orderWith`), `takeValue(p, out)` and `unlinkAt(p)` (which drops position p
// and the size by one), and calls `headRemoved` after it dropped the head.
template <class Q, class V>
class QueueIndexRules {
 public:
  using Key = U32;
  using Value = V;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  LinkQueueMetadata metadata() const noexcept { return meta_; }
  void metadataIs(LinkQueueMetadata m) noexcept {
    meta_ = m;
    ++modCount_;
  }
  U64 modCount() const noexcept { return modCount_; }

  auto* find(U32 index) const noexcept {
    std::size_t const p = position(index);
    return p == npos ? nullptr : q().entryAt(p);
  }
  auto const* findValue(U32 index) const noexcept {
    auto* e = find(index);
    return e ? &e->value() : nullptr;
  }
  auto* first() const noexcept { return size_ ? q().entryAt(0) : nullptr; }
  // The member `p` places behind the head (0: the head), or null: a drain fetches members ahead with it.
  auto* nth(std::size_t p) const noexcept { return p < size_ ? q().entryAt(p) : nullptr; }
  auto* last() const noexcept { return size_ ? q().entryAt(size_ - 1) : nullptr; }

  // The index the next enqueue would give.
  U32 enqueueIndex() const noexcept {
    U32 idx = meta_.nextIndex;
    if (size_ != 0) {
      U32 const after = key(size_ - 1) + 1;
      if (later(after, idx, meta_.headIndex)) idx = after;
    }
    return idx;
  }

  // Stores `v` under `index` (see the rules above). Returns whether anything changed.
  bool set(U32 index, V const& v) {
    if (auto* e = find(index)) {
      if (e->value() == v) return false;
      e->valueRef() = v;
      ++modCount_;
      return true;
    }
    insertAt(index, v);
    return true;
  }
  auto* insertAt(U32 index, V const& v) {
    if (size_ == 0) {
      auto* e = place(0, index, v);
      meta_.headIndex = index;
      if (static_cast<I32>(index + 1 - meta_.nextIndex) > 0) meta_.nextIndex = index + 1;
      ++modCount_;
      return e;
    }
    U32 const head = meta_.headIndex;
    if (static_cast<I32>(index - head) < 0) {  // before every member: the new head
      auto* e = place(0, index, v);
      meta_.headIndex = index;
      ++modCount_;
      return e;
    }
    std::size_t p = size_;
    while (p != 0 && later(key(p - 1), index, head)) --p;
    if (p == size_) {  // the new tail
      if (index + 1 == head) throwRangeException("linkqueue index space full");
      auto* e = place(p, index, v);
      if (later(index + 1, meta_.nextIndex, head)) meta_.nextIndex = index + 1;
      ++modCount_;
      return e;
    }
    auto* e = place(p, index, v);
    ++modCount_;
    return e;
  }

  bool take(U32 index, V& out) {
    std::size_t const p = position(index);
    if (p == npos) return false;
    q().takeValue(p, out);
    removeAt(p);
    return true;
  }

 protected:
  static constexpr std::size_t npos = ~std::size_t(0);

  // Whether index a comes after index b, judged from the head.
  static bool later(U32 a, U32 b, U32 head) noexcept { return U32(a - head) > U32(b - head); }

  U32 key(std::size_t p) const noexcept { return q().entryAt(p)->key(); }

  // The member's position: its distance from the head member while the indexes run consecutively,
  // else a binary search by that distance; a walk once a member was placed out of that order (an
  // index set against a head index the metadata moved over the members).
  std::size_t position(U32 index) const noexcept {
    if (size_ == 0) return npos;
    U32 const off = index - key(0);
    if (off < size_ && key(off) == index) return off;
    if (!ordered_) {
      for (std::size_t p = 0; p < size_; ++p)
        if (key(p) == index) return p;
      return npos;
    }
    std::size_t const lo = lowerBound(off);
    return lo < size_ && key(lo) == index ? lo : npos;
  }
  // The first position whose distance from the head member is not below `off` (members in order).
  std::size_t lowerBound(U32 off) const noexcept {
    U32 const base = key(0);
    std::size_t lo = 0, hi = size_;
    while (lo < hi) {
      std::size_t const mid = lo + (hi - lo) / 2;
      if (U32(key(mid) - base) < off)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // Keeps `ordered_` true only while the distances from the head member still grow along the queue
  // with a member of `index` placed at position p (0 to size_).
  void orderWith(std::size_t p, U32 index) noexcept {
    if (size_ == 0) {
      ordered_ = true;
    } else if (ordered_ && p != 0) {
      U32 const base = key(0);
      U32 const d = index - base;
      if (U32(key(p - 1) - base) >= d || (p < size_ && U32(key(p) - base) <= d)) ordered_ = false;
    } else if (ordered_) {
      // A new head member: every distance is now taken from it.
      U32 last = 0;
      for (std::size_t i = 0; i < size_ && ordered_; ++i) {
        U32 const d = key(i) - index;
        if (d <= last) ordered_ = false;
        last = d;
      }
    }
  }

  // The head was dropped: the head index moves to the next member.
  void headRemoved() noexcept {
    meta_.headIndex = size_ == 0 ? meta_.nextIndex : key(0);
    ++modCount_;
  }

  void removeAt(std::size_t p) {
    bool const wasHead = p == 0;
    bool const wasTail = p + 1 == size_;
    if (wasTail && !wasHead) meta_.nextIndex = key(p - 1) + 1;
    q().unlinkAt(p);
    if (size_ == 0)
      meta_.headIndex = meta_.nextIndex;
    else if (wasHead)
      meta_.headIndex = key(0);
    ++modCount_;
  }

  std::size_t size_ = 0;
  // Whether the members' distances from the head member grow along the queue (binary search holds).
  bool ordered_ = true;
  LinkQueueMetadata meta_;
  U64 modCount_ = 0;

 private:
  Q& q() noexcept { return static_cast<Q&>(*this); }
  Q const& q() const noexcept { return static_cast<Q const&>(*this); }
  auto* place(std::size_t p, U32 index, V const& v) {
    orderWith(p, index);
    return q().insertAtPosition(p, index, v);
  }
};

// `Cells`: `BlockCells` for a queue whose members come from blocks (see Qit/CollectionEntry.h).
template <class V, class Cells = void>
class LinkQueue : public QueueIndexRules<LinkQueue<V, Cells>, V> {
  using Rules = QueueIndexRules<LinkQueue, V>;
  friend Rules;
  using Rules::meta_, Rules::modCount_, Rules::npos, Rules::position, Rules::size_;

 public:
  using Entry = CollectionEntry<U32, V, Cells>;
  using Iterator = CollectionIterator<LinkQueue, Entry, false>;
  using IteratorConst = CollectionIterator<LinkQueue, Entry, true>;

  LinkQueue() = default;
  LinkQueue(LinkQueue const&) = delete;
  LinkQueue& operator=(LinkQueue const&) = delete;
  ~LinkQueue() {
    while (size_ != 0) unlinkAt(0);
  }

  Entry* enqueue(V const& v) { return enqueueValue(v); }
  // The value moved in: the caller's reference becomes the queue's.
  Entry* enqueue(V&& v) { return enqueueValue(std::move(v)); }

  // Removes the head; returns whether there was one.
  bool dequeue(V& out) {
    if (size_ == 0) return false;
    Entry* const e = at(0);
    // The value moves out unless an iterator still stands on the entry (it may read the value after).
    if (e->references() == 1)
      out = std::move(e->valueRef());
    else
      out = e->value();
    removeHead();
    return true;
  }
  // Removes a member (indexes are unique, so its index finds it).
  void remove(Entry* e) {
    std::size_t const p = position(e->key());
    if (p != npos && at(p) == e) this->removeAt(p);
  }
  void clear() {
    while (size_ != 0) removeHead();
  }

  Iterator iterator() const noexcept { return Iterator(this, this->first()); }
  IteratorConst iteratorConst() const noexcept { return IteratorConst(this, this->first()); }
  static Entry* qitNext(LinkQueue const*, Entry* e) noexcept {
    Entry* n = e->next_;
    while (n && n->removed()) n = n->next_;
    return n;
  }

 private:
  // The ring: positions 0 to size_ - 1 from the head member, stored from ring_[start_] on.
  Entry*& at(std::size_t p) const noexcept { return ring_[(start_ + p) & mask_]; }
  Entry* entryAt(std::size_t p) const noexcept { return at(p); }
  // An iterator may still read a removed member's value: it is copied out.
  void takeValue(std::size_t p, V& out) const { out = at(p)->value(); }

  template <class W>
  Entry* enqueueValue(W&& v) {
    U32 idx = this->enqueueIndex();
    if (size_ != 0 && idx + 1 == meta_.headIndex) throwRangeException("linkqueue index space full");
    bool wasEmpty = size_ == 0;
    this->orderWith(size_, idx);
    Entry* e = append(idx, std::forward<W>(v));
    if (wasEmpty) meta_.headIndex = idx;
    meta_.nextIndex = idx + 1;
    ++modCount_;
    return e;
  }

  void reserveOneMore() {
    std::size_t const cap = ring_ ? mask_ + 1 : 0;
    if (size_ < cap) return;
    std::size_t const n = cap ? cap * 2 : 8;
    std::unique_ptr<Entry*[]> fresh(new Entry*[n]);
    for (std::size_t p = 0; p < size_; ++p) fresh[p] = at(p);
    ring_ = std::move(fresh);
    mask_ = n - 1;
    start_ = 0;
  }

  // Makes a member at position p (0 to size_), linked between its neighbours.
  Entry* insertAtPosition(std::size_t p, U32 index, V const& v) {
    reserveOneMore();
    Entry* e = new Entry(index, v, 0);
    Entry* prev = p ? at(p - 1) : nullptr;
    Entry* next = p < size_ ? at(p) : nullptr;
    e->prev_ = prev;
    e->next_ = next;
    if (prev) prev->next_ = e;
    if (next) next->prev_ = e;
    if (p * 2 < size_) {  // shift the front part one place back
      start_ = (start_ - 1) & mask_;
      for (std::size_t q = 0; q < p; ++q) at(q) = at(q + 1);
    } else {
      for (std::size_t q = size_; q > p; --q) at(q) = at(q - 1);
    }
    at(p) = e;
    ++size_;
    return e;
  }

  // insertAtPosition(size_, ...) for the common case: a new tail, built from the value in place.
  template <class W>
  Entry* append(U32 index, W&& v) {
    reserveOneMore();
    Entry* e = new Entry(std::in_place, index, 0, std::forward<W>(v));
    if (size_ != 0) {
      Entry* const prev = at(size_ - 1);
      e->prev_ = prev;
      prev->next_ = e;
    }
    at(size_) = e;
    ++size_;
    return e;
  }

  // removeAt(0) without the general shifts: the ring's start moves on by one.
  void removeHead() noexcept {
    Entry* const e = at(0);
    if (e->next_) e->next_->prev_ = nullptr;
    start_ = (start_ + 1) & mask_;
    --size_;
    Entry::retire(e);
    this->headRemoved();
  }

  // Unlinks the member at position p, closes the ring over it and drops the queue's reference.
  void unlinkAt(std::size_t p) noexcept {
    Entry* e = at(p);
    if (e->prev_) e->prev_->next_ = e->next_;
    if (e->next_) e->next_->prev_ = e->prev_;
    e->prev_ = nullptr;
    if (p * 2 < size_) {  // shift the front part one place on
      for (std::size_t q = p; q > 0; --q) at(q) = at(q - 1);
      start_ = (start_ + 1) & mask_;
    } else {
      for (std::size_t q = p; q + 1 < size_; ++q) at(q) = at(q + 1);
    }
    --size_;
    Entry::retire(e);
  }

  std::unique_ptr<Entry*[]> ring_;
  std::size_t mask_ = 0;
  std::size_t start_ = 0;
};

}  // namespace Qit
