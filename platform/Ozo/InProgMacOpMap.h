// Ozo::InProgMacOpMap: the MAC programming queue's in-progress commands by transaction id.
//
// Transaction ids grow, so commands enter at the end: the members are a run of places in id order, a
// removed member leaves its place empty (so places do not move) until the empty places outnumber the
// members, when the run is closed up in one pass. The run lives in a ring of places (a power of two,
// doubled when the run fills it): the empty places at the run's front leave it as the first member moves
// on, so a collection whose oldest commands complete while new ones enter (a download's slices) reuses
// its places without moving a member. A look-up goes straight to the place the id's distance from the
// first place gives while ids run consecutively, else a binary search; an id below the last one is
// inserted in order. Iteration (begin, upper_bound, end) runs in id order over the members; an
// insertion, or a removal that closes the run up, invalidates iterators (callers find their place again
// by id after each step that may change the collection).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Prefetch.h"
#include "Qit/Ptr.h"

namespace Ozo {

class InProgMacOpMap {
 public:
  using CmdPtr = Qit::Ptr<IndirectAccessMacCmd>;
  using value_type = std::pair<std::uint64_t, CmdPtr>;

  class const_iterator {
   public:
    value_type const& operator*() const noexcept { return m_->at(i_); }
    value_type const* operator->() const noexcept { return &m_->at(i_); }
    const_iterator& operator++() noexcept {
      ++i_;
      skip();
      return *this;
    }
    bool operator==(const_iterator const& o) const noexcept { return i_ == o.i_; }

   private:
    friend class InProgMacOpMap;
    const_iterator(InProgMacOpMap const* m, std::size_t i) noexcept : m_(m), i_(i) { skip(); }
    void skip() noexcept {
      while (i_ < m_->end_ && !m_->at(i_).second) ++i_;
    }
    InProgMacOpMap const* m_;
    std::size_t i_;
  };
  using iterator = const_iterator;

  InProgMacOpMap() = default;
  InProgMacOpMap(InProgMacOpMap const&) = delete;
  InProgMacOpMap& operator=(InProgMacOpMap const&) = delete;

  std::size_t size() const noexcept { return live_; }
  bool empty() const noexcept { return live_ == 0; }
  const_iterator begin() const noexcept { return const_iterator(this, head_); }
  const_iterator end() const noexcept { return const_iterator(this, end_); }
  // The first member whose id is above `txn`.
  const_iterator upper_bound(std::uint64_t txn) const noexcept {
    std::size_t p = lowerBound(txn);
    if (p < end_ && at(p).first == txn) ++p;
    return const_iterator(this, p);
  }

  // Whether a member's command satisfies `pred`, asked in id order up to the first that does.
  template <class Pred>
  bool any(Pred pred) const {
    return anyFrom(head_, pred);
  }
  // The same, but when `since` is set only the members placed after those the last call found none in
  // are asked: the caller knows that `pred` cannot have changed for a command asked then. A place whose
  // command is replaced, or a closing up of the run, makes the next call ask from the start.
  template <class Pred>
  bool anySince(Pred pred, bool since) {
    if (anyFrom(since && clean_ > head_ ? clean_ : head_, pred)) return true;
    clean_ = end_;
    return false;
  }
  // Records every member as found clean without asking, for a caller that knows `pred` holds for none of
  // them (it asked each command as it was placed, and `pred` has not changed for any since): the next
  // anySince asks only the members placed after this.
  void allClean() noexcept { clean_ = end_; }

  // The command under `txn`, or null.
  CmdPtr find(std::uint64_t txn) const noexcept {
    std::size_t const p = place(txn);
    return p == npos ? CmdPtr() : at(p).second;
  }
  // The command under `txn`, or null, for a caller that handles ids in order: it also starts the loads
  // its next calls wait on, the run's line four lines on and the first `bytes` of the command four
  // places on (whose place the earlier calls fetched). Members and commands were made long before, so
  // without the hint each look-up and each command is a cache miss. Nothing is read past the run.
  // `near`, when found, gets the command two places on (fetched by the earlier calls), or null. The
  // command is returned uncounted: the collection holds it, and a caller that may remove it holds it first.
  IndirectAccessMacCmd* findInOrder(std::uint64_t txn, std::size_t bytes,
                                    IndirectAccessMacCmd const** near) const noexcept {
    std::size_t const p = place(txn);
    if (p == npos) return nullptr;
    found_ = p;
    *near = p + kNear < end_ ? at(p + kNear).second.ptr() : nullptr;
    // Each address is made opaque first: without it g++ 12 drops a prefetch under a condition.
    if (p + kLineAhead < end_) {
      value_type const* const line = &at(p + kLineAhead);
      asm("" : : "r"(line));
      __builtin_prefetch(line);
    }
    if (p + kCmdAhead < end_)
      if (IndirectAccessMacCmd const* ahead = at(p + kCmdAhead).second.ptr()) {
        asm("" : : "r"(ahead));
        Qit::prefetchBytes(ahead, bytes);
      }
    return at(p).second.ptr();
  }
  // The command under `txn`, uncounted, or null.
  IndirectAccessMacCmd const* peek(std::uint64_t txn) const noexcept {
    std::size_t const p = place(txn);
    return p == npos ? nullptr : at(p).second.ptr();
  }
  // Keeps in `txns` (in their order) only the ids whose command is here and still in progress (status
  // macProgramInProgress). A look-up per id, as `peek`'s, with the ring and the run's bounds held in
  // registers across the walk's stores.
  void keepInProgress(std::vector<std::uint64_t>& txns) const {
    std::uint64_t* out = txns.data();
    std::size_t const n = end_;
    std::size_t const head = head_;
    if (head < n) {
      value_type const* const v = ring_.get();
      std::size_t const mask = mask_;
      std::uint64_t const first = v[head & mask].first;
      for (std::uint64_t const txn : txns) {
        std::uint64_t const d = txn - first;  // wraps for an id below the head's: no direct place
        std::size_t p = head + std::size_t(d);
        if (d >= n - head || v[p & mask].first != txn) {
          p = lowerBound(txn);
          if (p == n || v[p & mask].first != txn) continue;
        }
        IndirectAccessMacCmd const* const c = v[p & mask].second.ptr();
        if (c != nullptr && c->status() == macProgramInProgress) *out++ = txn;
      }
    }
    txns.resize(std::size_t(out - txns.data()));
  }
  // Stores `cmd` (not null) under `txn`, replacing any command there. A new command (a growing id) goes at
  // the end inline; the rest is out of line.
  void set(std::uint64_t txn, CmdPtr const& cmd) {
    if ((end_ == head_ || at(end_ - 1).first < txn) && end_ - head_ != capacity()) [[likely]] {
      value_type& v = at(end_);
      v.first = txn;
      v.second = cmd;
      ++end_;
      ++live_;
      return;
    }
    setElsewhere(txn, cmd);
  }
  // Room for `n` members in all (at the end, in id order) without a growth of the ring.
  void reserve(std::size_t n) {
    if (n > live_ && end_ - head_ + (n - live_) > capacity()) grow(end_ - head_ + (n - live_));
  }
  // Removes the command under `txn` (when `only` is given, only if it is that command); returns it.
  CmdPtr take(std::uint64_t txn, IndirectAccessMacCmd const* only = nullptr) {
    std::size_t const p = placeToTake(txn);
    if (p == npos || (only && at(p).second.ptr() != only)) return CmdPtr();
    CmdPtr out = std::move(at(p).second);
    emptied();
    return out;
  }
  // Removes the command under `txn`, for a caller that holds it and wants nothing back.
  [[gnu::always_inline]] void drop(std::uint64_t txn) {
    std::size_t const p = placeToTake(txn);
    if (p == npos) return;
    at(p).second = nullptr;
    emptied();
  }

 private:
  static constexpr std::size_t npos = ~std::size_t(0);
  // findInOrder's distances, in places: four ring lines, and a command four answers on.
  static constexpr std::size_t kLineAhead = 4 * Qit::cacheLineBytes / sizeof(value_type);
  static constexpr std::size_t kCmdAhead = 4;
  static constexpr std::size_t kNear = 2;

  // `set` of a command below the last id, or with the ring full.
  [[gnu::noinline]] void setElsewhere(std::uint64_t txn, CmdPtr const& cmd) {
    if (end_ - head_ == capacity()) grow(end_ - head_ + 1);
    if (end_ == head_ || at(end_ - 1).first < txn) {
      at(end_).first = txn;
      at(end_).second = cmd;
      ++end_;
      ++live_;
      return;
    }
    std::size_t const p = lowerBound(txn);
    if (clean_ > p) clean_ = p;
    if (at(p).first == txn) {
      if (!at(p).second) ++live_;
      at(p).second = cmd;
      return;
    }
    for (std::size_t i = end_; i > p; --i) at(i) = std::move(at(i - 1));
    at(p).first = txn;
    at(p).second = cmd;
    ++end_;
    ++live_;
  }
  // The place at position `i` (positions count on from the first place ever made; the ring holds those
  // from the head to the end).
  value_type& at(std::size_t i) noexcept { return ring_[i & mask_]; }
  value_type const& at(std::size_t i) const noexcept { return ring_[i & mask_]; }
  std::size_t capacity() const noexcept { return ring_ ? mask_ + 1 : 0; }
  // A ring of at least `n` places (twice the size, or more) holding the run at the same positions.
  [[gnu::noinline]] void grow(std::size_t n) {
    std::size_t cap = capacity() ? capacity() * 2 : 64;
    while (cap < n) cap *= 2;
    std::unique_ptr<value_type[]> fresh(new value_type[cap]);
    for (std::size_t i = head_; i < end_; ++i) fresh[i & (cap - 1)] = std::move(at(i));
    ring_ = std::move(fresh);
    mask_ = cap - 1;
  }

  // Whether the command at a place from `from` on satisfies `pred`. The commands of a long walk are far
  // apart in memory: each (the library's part, where the status is) is fetched eight places ahead of
  // its turn.
  template <class Pred>
  bool anyFrom(std::size_t from, Pred& pred) const {
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = from; i < end_; ++i) {
      if (i + kAhead < end_)
        if (IndirectAccessMacCmd const* ahead = at(i + kAhead).second.ptr()) {
          asm("" : : "r"(ahead));  // g++ 12 drops a prefetch under a condition without it
          Qit::prefetchObject(ahead);
        }
      if (IndirectAccessMacCmd const* c = at(i).second.ptr(); c && pred(*c)) return true;
    }
    return false;
  }
  // The first position at or after the head whose id is not below `txn`.
  std::size_t lowerBound(std::uint64_t txn) const noexcept {
    std::size_t lo = head_, hi = end_;
    while (lo < hi) {
      std::size_t const mid = lo + (hi - lo) / 2;
      if (at(mid).first < txn)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  // The position of the member under `txn`, or npos.
  std::size_t place(std::uint64_t txn) const noexcept {
    std::size_t const n = end_;
    std::size_t const head = head_;
    if (head == n) return npos;
    std::uint64_t const first = at(head).first;
    std::uint64_t const d = txn - first;  // wraps for an id below the head's: no direct place
    std::size_t p = head + std::size_t(d);
    if (d >= n - head || at(p).first != txn) {
      if (txn < first) return npos;
      p = lowerBound(txn);
      if (p == n || at(p).first != txn) return npos;
    }
    return at(p).second ? p : npos;
  }
  // The position of the member under `txn`, or npos: the completion of an answer takes the member its
  // look-up found.
  std::size_t placeToTake(std::uint64_t txn) const noexcept {
    return found_ - head_ < end_ - head_ && at(found_).first == txn && at(found_).second ? found_
                                                                                         : place(txn);
  }
  // A member's place was just emptied: the head moves past empty places, and the run starts over or
  // closes up.
  void emptied() {
    --live_;
    while (head_ < end_ && !at(head_).second) ++head_;
    if (live_ == 0) {
      head_ = 0;
      end_ = 0;
      clean_ = 0;
    } else if (end_ - head_ > 2 * live_ + 64) {
      closeUp();
    }
  }
  void closeUp() {
    std::size_t out = head_;
    for (std::size_t i = head_; i < end_; ++i)
      if (at(i).second) {
        if (out != i) at(out) = std::move(at(i));
        ++out;
      }
    end_ = out;  // the places left behind are empty
    clean_ = 0;
  }

  std::unique_ptr<value_type[]> ring_;  // a null command is an empty place
  std::size_t mask_ = 0;                // the ring's places less one
  std::size_t head_ = 0;                // no member before it
  std::size_t end_ = 0;                 // the position after the last place; ids strictly increase to it
  std::size_t live_ = 0;
  std::size_t clean_ = 0;  // places below it were found clean by anySince and hold the same commands
  // The place findInOrder found last: a hint, checked against the id before each use.
  mutable std::size_t found_ = npos;
};

}  // namespace Ozo
