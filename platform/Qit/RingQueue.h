// Qit::RingQueue: a queue under 32-bit indexes with the linked queue's rules (Qit/LinkQueue.h), whose
// members are held in place in one ring.
//
// The index rules are the linked queue's, word for word: enqueue gives the next index (or the tail's + 1
// when that is later) and refuses a full index space with Qit::RangeException "linkqueue index space
// full"; set by index rewrites a member in place or places a new one in index order; removals move the
// head index and the next index as the linked queue's do; every change bumps the modification counter.
//
// Storage: each member is one place of a ring (its index and its value), in index order from the head,
// found by its distance from the head member while the indexes run consecutively (the queue's normal
// state), by binary search otherwise. Appending at the tail and removing the head touch one place and
// make no allocation (the ring doubles when it is full and keeps its size when the queue empties); a
// member set or removed in the middle shifts the shorter side. So the queue suits an owner that appends
// and drains a table's worth of members at a time (a module's command batches during a download).
//
// Members are not counted entries: a pointer to a member (`find`, `first`, `nth`, `last`, the result of
// `enqueue`) is good until the queue next changes. An iterator stands on a member's index: it reads the
// member while the queue holds that index and reads as ended once the member has been removed; a step
// from a removed member goes to the member that followed it when the iterator stood there (see
// `positionAfter`), so a walk survives the removal of the member it stands on. It keeps a copy of the
// value it stood on, so it still reads a removed member's value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "Qit/Exception.h"
#include "Qit/LargeMapping.h"
#include "Qit/LinkQueue.h"
#include "Qit/Types.h"

namespace Qit {

template <class V>
class RingQueue : public QueueIndexRules<RingQueue<V>, V> {
  using Rules = QueueIndexRules<RingQueue, V>;
  friend Rules;
  using Rules::meta_, Rules::modCount_, Rules::npos, Rules::ordered_, Rules::position, Rules::size_;

 public:
  // One place of the ring: a member's index and its value.
  class Member {
   public:
    U32 key() const noexcept { return key_; }
    V const& value() const noexcept { return value_; }
    V& valueRef() noexcept { return value_; }

   private:
    friend class RingQueue;
    U32 key_ = 0;
    V value_{};
  };
  using Entry = Member;

  template <bool Const>
  class Walker {
   public:
    Walker() = default;
    explicit operator bool() const noexcept { return current() != nullptr; }
    bool atEnd() const noexcept { return !bool(*this); }
    Walker& operator++() {
      if (q_ == nullptr || !valid_) return *this;
      stand(q_->positionAfter(*this));
      return *this;
    }
    U32 key() const noexcept { return key_; }
    // The member's value while the queue holds it, else the value it had when the walk stood on it.
    V const& value() const noexcept {
      Member const* m = current();
      return m ? m->value() : held_;
    }
    V const& operator*() const noexcept { return value(); }
    auto operator->() const noexcept {
      if constexpr (requires(V v) { v.ptr(); })
        return value().ptr();
      else
        return &value();
    }

   private:
    friend class RingQueue;
    Walker(RingQueue const* q, std::size_t p) : q_(q) { stand(p); }
    void stand(std::size_t p) {
      valid_ = p < q_->size_;
      if (!valid_) {
        held_ = V();
        return;
      }
      pos_ = p;
      modCount_ = q_->modCount_;
      key_ = q_->at(p).key();
      hasNext_ = p + 1 < q_->size_;
      if (hasNext_) nextKey_ = q_->at(p + 1).key();
      held_ = q_->at(p).value();
    }
    // The member under the walk's index, or null.
    Member const* current() const noexcept {
      if (q_ == nullptr || !valid_) return nullptr;
      if (modCount_ == q_->modCount_) return &q_->at(pos_);
      return q_->find(key_);
    }

    RingQueue const* q_ = nullptr;
    std::size_t pos_ = 0;
    U64 modCount_ = 0;
    U32 key_ = 0;
    U32 nextKey_ = 0;  // the member after it when the walk stood on it
    bool valid_ = false;
    bool hasNext_ = false;
    V held_{};
  };
  using Iterator = Walker<false>;
  using IteratorConst = Walker<true>;

  RingQueue() = default;
  RingQueue(RingQueue const&) = delete;
  RingQueue& operator=(RingQueue const&) = delete;
  ~RingQueue() { releaseTable(ring_, capacity()); }

  Member* enqueue(V const& v) { return enqueueValue(v); }
  // The value moved in: the caller's reference becomes the queue's.
  Member* enqueue(V&& v) { return enqueueValue(std::move(v)); }

  // Removes the head, its value moved to `out`; returns whether there was one.
  bool dequeue(V& out) {
    if (size_ == 0) return false;
    out = std::move(at(0).value_);
    removeHead();
    return true;
  }
  void clear() noexcept {
    while (size_ != 0) removeHead();
  }

  Iterator iterator() const { return Iterator(this, 0); }
  IteratorConst iteratorConst() const { return IteratorConst(this, 0); }

 private:
  // The ring: positions 0 to size_ - 1 from the head member, stored from ring_[start_] on.
  Member& at(std::size_t p) const noexcept { return ring_[(start_ + p) & mask_]; }
  Member* entryAt(std::size_t p) const noexcept { return &at(p); }
  void takeValue(std::size_t p, V& out) noexcept { out = std::move(at(p).value_); }

  // Where a walk goes on from the member it stood on: the following place while nothing changed, else the
  // place after that member while the queue holds it; the member removed, the member that followed it
  // when the walk stood there (none: the walk ends), or when that one has gone too, the first member
  // after it in queue order.
  template <bool C>
  std::size_t positionAfter(Walker<C> const& w) const noexcept {
    if (w.modCount_ == modCount_) return w.pos_ + 1;
    if (size_ == 0) return npos;
    if (std::size_t const here = position(w.key_); here != npos) return here + 1;
    if (!w.hasNext_) return npos;
    if (std::size_t const next = position(w.nextKey_); next != npos) return next;
    if (!ordered_) return std::min(w.pos_, size_);
    // Judged from the head member: an index before it is one the head has passed.
    U32 const base = at(0).key_;
    if (static_cast<I32>(w.key_ - base) < 0) return 0;
    return this->lowerBound(U32(w.key_ - base) + 1);
  }

  // Inline at the caller: a queue that holds members and has room, whose next index follows its tail
  // without reaching round to its head (a queue appended to and drained in order), takes the new member
  // at its tail; anything else is `enqueueSlow`.
  template <class W>
  [[gnu::always_inline]] Member* enqueueValue(W&& v) {
    if (size_ != 0 && size_ != mask_ + 1) {
      U32 const idx = meta_.nextIndex;
      if (at(size_ - 1).key_ + 1 == idx && idx != at(0).key_ && idx + 1 != meta_.headIndex) [[likely]]
        return placeAtTail(idx, std::forward<W>(v));
    }
    return enqueueSlow(std::forward<W>(v));
  }
  template <class W>
  [[gnu::noinline]] Member* enqueueSlow(W&& v) {
    U32 idx = meta_.nextIndex;
    if (size_ == 0) {
      if (capacity() == 0) grow();
      ordered_ = true;
      meta_.headIndex = idx;
    } else {
      // The common case: the next index follows the tail, and the distances from the head still grow.
      U32 const after = at(size_ - 1).key_ + 1;
      if (after != idx) {
        idx = this->enqueueIndex();
        this->orderWith(size_, idx);
      } else if (after ==
                 at(0).key_) {  // a tail's successor is the head member only when every index is held
        ordered_ = false;
      }
      if (idx + 1 == meta_.headIndex) throwRangeException("linkqueue index space full");
      if (size_ == capacity()) grow();
    }
    return placeAtTail(idx, std::forward<W>(v));
  }
  // The new member of index `idx` after the tail (the ring has room for it).
  template <class W>
  [[gnu::always_inline]] Member* placeAtTail(U32 idx, W&& v) {
    Member& m = at(size_);
    m.key_ = idx;
    m.value_ = std::forward<W>(v);
    ++size_;
    meta_.nextIndex = idx + 1;
    ++modCount_;
    return &m;
  }

  std::size_t capacity() const noexcept { return ring_ ? mask_ + 1 : 0; }
  void grow() {
    std::size_t const cap = capacity();
    std::size_t const n = cap ? cap * 2 : 16;
    Member* const fresh = allocateTable<Member>(n);
    for (std::size_t p = 0; p < size_; ++p) fresh[p] = std::move(at(p));
    releaseTable(ring_, cap);
    ring_ = fresh;
    mask_ = n - 1;
    start_ = 0;
  }
  // Makes a member at position p (0 to size_) between its neighbours.
  Member* insertAtPosition(std::size_t p, U32 index, V const& v) {
    if (size_ == capacity()) grow();
    if (p * 2 < size_) {  // shift the front part one place back
      start_ = (start_ - 1) & mask_;
      for (std::size_t q = 0; q < p; ++q) at(q) = std::move(at(q + 1));
    } else {
      for (std::size_t q = size_; q > p; --q) at(q) = std::move(at(q - 1));
    }
    Member& m = at(p);
    m.key_ = index;
    m.value_ = v;
    ++size_;
    return &m;
  }

  void removeHead() noexcept {
    at(0).value_ = V();
    start_ = (start_ + 1) & mask_;
    --size_;
    this->headRemoved();
  }

  // Closes the ring over position p.
  void unlinkAt(std::size_t p) noexcept {
    if (p * 2 < size_) {  // shift the front part one place on
      for (std::size_t q = p; q > 0; --q) at(q) = std::move(at(q - 1));
      at(0).value_ = V();
      start_ = (start_ + 1) & mask_;
    } else {
      for (std::size_t q = p; q + 1 < size_; ++q) at(q) = std::move(at(q + 1));
      at(size_ - 1).value_ = V();
    }
    --size_;
  }

  Member* ring_ = nullptr;
  std::size_t mask_ = 0;
  std::size_t start_ = 0;
};

}  // namespace Qit
