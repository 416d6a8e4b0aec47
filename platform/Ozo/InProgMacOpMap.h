// Ozo::InProgMacOpMap: the MAC programming queue's in-progress commands by transaction id.
//
// Transaction ids grow, so commands enter at the end: the members are one array in id order, a removed
// member leaves its place empty (so places do not move) until the empty places outnumber the members,
// when the array is closed up in one pass. The places are moved as raw memory (a place is an id and one
// pointer, which may move anywhere), so that closing up, growing and an insertion in order copy bytes
// and touch no command's count, and an empty place needs no release. A look-up goes straight to the place the
// id's distance from the first place gives while ids run consecutively, else a binary search; an id below the
// last one is inserted in order. Iteration (begin, upper_bound, end) runs in id order over the members; an
// insertion, or a removal that closes the array up, invalidates iterators (callers find their place
// again by id after each step that may change the collection).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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

 private:
  // The array of places: `size()` places from `data()` on, in room for more. A place moves by a copy of its
  // bytes (its command's reference goes with it), and an empty place (a null command) holds nothing to
  // release, so the places the array gives up are left as they are.
  class Places {
   public:
    Places() = default;
    Places(Places const&) = delete;
    Places& operator=(Places const&) = delete;
    ~Places() {
      clear();
      release();
    }

    std::size_t size() const noexcept { return n_; }
    value_type* data() noexcept { return d_; }
    value_type const* data() const noexcept { return d_; }
    value_type& operator[](std::size_t i) noexcept { return d_[i]; }
    value_type const& operator[](std::size_t i) const noexcept { return d_[i]; }
    value_type const& back() const noexcept { return d_[n_ - 1]; }

    void clear() noexcept {
      for (std::size_t i = 0; i < n_; ++i) d_[i].~value_type();
      n_ = 0;
    }
    // Every place is empty: the array starts over.
    void clearEmpty() noexcept { n_ = 0; }
    void reserve(std::size_t n) {
      if (n > cap_) grow(n);
    }
    [[gnu::always_inline]] void emplace_back(std::uint64_t txn, CmdPtr const& cmd) {
      if (n_ == cap_) [[unlikely]]
        grow(n_ + 1);
      ::new (static_cast<void*>(d_ + n_)) value_type(txn, cmd);
      ++n_;
    }
    // A new place at `p`, the places from `p` on moved up by one.
    void insertAt(std::size_t p, std::uint64_t txn, CmdPtr const& cmd) {
      if (n_ == cap_) grow(n_ + 1);
      std::memmove(static_cast<void*>(d_ + p + 1), static_cast<void const*>(d_ + p),
                   (n_ - p) * sizeof(value_type));
      ::new (static_cast<void*>(d_ + p)) value_type(txn, cmd);
      ++n_;
    }
    // Keeps only the places from `from` on that hold a command, in order, moved to the front; `live` of
    // them hold one. A run without empty places moves in one copy.
    void closeUp(std::size_t from, std::size_t live) noexcept {
      if (n_ - from == live) {
        if (from != 0)
          std::memmove(static_cast<void*>(d_), static_cast<void const*>(d_ + from),
                       live * sizeof(value_type));
      } else {
        std::size_t out = 0;
        for (std::size_t i = from; i < n_; ++i)
          if (d_[i].second) {
            if (out != i)
              std::memcpy(static_cast<void*>(d_ + out), static_cast<void const*>(d_ + i), sizeof(value_type));
            ++out;
          }
      }
      n_ = live;
    }

   private:
    [[gnu::noinline]] void grow(std::size_t need) {
      std::size_t cap = cap_ < 8 ? 8 : 2 * cap_;
      if (cap < need) cap = need;
      value_type* const d = std::allocator<value_type>().allocate(cap);
      if (n_ != 0) std::memcpy(static_cast<void*>(d), static_cast<void const*>(d_), n_ * sizeof(value_type));
      release();
      d_ = d;
      cap_ = cap;
    }
    void release() noexcept {
      if (d_) std::allocator<value_type>().deallocate(d_, cap_);
      d_ = nullptr;
      cap_ = 0;
    }
    value_type* d_ = nullptr;
    std::size_t n_ = 0;
    std::size_t cap_ = 0;
  };

 public:
  class const_iterator {
   public:
    value_type const& operator*() const noexcept { return (*v_)[i_]; }
    value_type const* operator->() const noexcept { return &(*v_)[i_]; }
    const_iterator& operator++() noexcept {
      ++i_;
      skip();
      return *this;
    }
    bool operator==(const_iterator const& o) const noexcept { return i_ == o.i_; }

   private:
    friend class InProgMacOpMap;
    const_iterator(Places const* v, std::size_t i) noexcept : v_(v), i_(i) { skip(); }
    void skip() noexcept {
      while (i_ < v_->size() && !(*v_)[i_].second) ++i_;
    }
    Places const* v_;
    std::size_t i_;
  };
  using iterator = const_iterator;

  std::size_t size() const noexcept { return live_; }
  bool empty() const noexcept { return live_ == 0; }
  const_iterator begin() const noexcept { return const_iterator(&v_, head_); }
  const_iterator end() const noexcept { return const_iterator(&v_, v_.size()); }
  // The first member whose id is above `txn`.
  const_iterator upper_bound(std::uint64_t txn) const noexcept {
    std::size_t p = lowerBound(txn);
    if (p < v_.size() && v_[p].first == txn) ++p;
    return const_iterator(&v_, p);
  }

  // Whether a member's command satisfies `pred`, asked in id order up to the first that does.
  template <class Pred>
  bool any(Pred pred) const {
    return anyFrom(head_, pred);
  }
  // The same, but when `since` is set only the members placed after those the last call found none in
  // are asked: the caller knows that `pred` cannot have changed for a command asked then. A place whose
  // command is replaced, or a closing up of the array, makes the next call ask from the start.
  template <class Pred>
  bool anySince(Pred pred, bool since) {
    if (anyFrom(since && clean_ > head_ ? clean_ : head_, pred)) return true;
    clean_ = v_.size();
    return false;
  }
  // Records every member as found clean without asking, for a caller that knows `pred` holds for none of
  // them (it asked each command as it was placed, and `pred` has not changed for any since): the next
  // anySince asks only the members placed after this.
  void allClean() noexcept { clean_ = v_.size(); }

  // The command under `txn`, or null.
  CmdPtr find(std::uint64_t txn) const noexcept {
    std::size_t const p = place(txn);
    return p == npos ? CmdPtr() : v_[p].second;
  }
  // The command under `txn`, or null, for a caller that handles ids in order: it also starts the loads
  // its next calls wait on, the array's line four lines on and the first `bytes` of the command four
  // places on (whose place the earlier calls fetched). Members and commands were made long before, so
  // without the hint each look-up and each command is a cache miss. Nothing is read past the array.
  // `near`, when found, gets the command two places on (fetched by the earlier calls), or null. The
  // command is returned uncounted: the collection holds it, and a caller that may remove it holds it first.
  IndirectAccessMacCmd* findInOrder(std::uint64_t txn, std::size_t bytes,
                                    IndirectAccessMacCmd const** near) const noexcept {
    std::size_t const p = place(txn);
    if (p == npos) return nullptr;
    found_ = p;
    *near = p + kNear < v_.size() ? v_[p + kNear].second.ptr() : nullptr;
    // Each address is made opaque first: without it g++ 12 drops a prefetch under a condition.
    if (p + kLineAhead < v_.size()) {
      value_type const* const line = &v_[p + kLineAhead];
      asm("" : : "r"(line));
      __builtin_prefetch(line);
    }
    if (p + kCmdAhead < v_.size())
      if (IndirectAccessMacCmd const* ahead = v_[p + kCmdAhead].second.ptr()) {
        asm("" : : "r"(ahead));
        Qit::prefetchBytes(ahead, bytes);
      }
    return v_[p].second.ptr();
  }
  // The command under `txn`, uncounted, or null.
  IndirectAccessMacCmd const* peek(std::uint64_t txn) const noexcept {
    std::size_t const p = place(txn);
    return p == npos ? nullptr : v_[p].second.ptr();
  }
  // Keeps in `txns` (in their order) only the ids whose command is here and still in progress (status
  // macProgramInProgress). A look-up per id, as `peek`'s, with the array's bounds held in registers across
  // the walk's stores.
  void keepInProgress(std::vector<std::uint64_t>& txns) const {
    std::uint64_t* out = txns.data();
    std::size_t const n = v_.size();
    std::size_t const head = head_;
    if (head < n) {
      value_type const* const v = v_.data();
      std::uint64_t const first = v[head].first;
      for (std::uint64_t const txn : txns) {
        std::uint64_t const d = txn - first;  // wraps for an id below the head's: no direct place
        std::size_t p = head + std::size_t(d);
        if (d >= n - head || v[p].first != txn) {
          p = lowerBound(txn);
          if (p == n || v[p].first != txn) continue;
        }
        IndirectAccessMacCmd const* const c = v[p].second.ptr();
        if (c != nullptr && c->status() == macProgramInProgress) *out++ = txn;
      }
    }
    txns.resize(std::size_t(out - txns.data()));
  }
  // Stores `cmd` (not null) under `txn`, replacing any command there. An id above the last goes at the
  // end inline; the rest is out of line.
  [[gnu::always_inline]] void set(std::uint64_t txn, CmdPtr const& cmd) {
    if (v_.size() == head_ || v_.back().first < txn) [[likely]] {
      v_.emplace_back(txn, cmd);
      ++live_;
      return;
    }
    setInOrder(txn, cmd);
  }
  // Room for `n` members in all (at the end, in id order) without a growth of the array.
  void reserve(std::size_t n) {
    if (n > live_) v_.reserve(v_.size() + (n - live_));
  }
  // Removes the command under `txn` (when `only` is given, only if it is that command); returns it.
  CmdPtr take(std::uint64_t txn, IndirectAccessMacCmd const* only = nullptr) {
    std::size_t const p = placeToTake(txn);
    if (p == npos || (only && v_[p].second.ptr() != only)) return CmdPtr();
    CmdPtr out = std::move(v_[p].second);
    emptied(p);
    return out;
  }
  // Removes the command under `txn`, for a caller that holds it and wants nothing back.
  [[gnu::always_inline]] void drop(std::uint64_t txn) {
    std::size_t const p = placeToTake(txn);
    if (p == npos) return;
    v_[p].second = nullptr;
    emptied(p);
  }

 private:
  // `set` for an id at or below the last: replaces the member there, or inserts one in order.
  [[gnu::noinline]] void setInOrder(std::uint64_t txn, CmdPtr const& cmd) {
    std::size_t const p = lowerBound(txn);
    if (clean_ > p) clean_ = p;
    if (v_[p].first == txn) {
      if (!v_[p].second) ++live_;
      v_[p].second = cmd;
      return;
    }
    v_.insertAt(p, txn, cmd);
    ++live_;
  }

  static constexpr std::size_t npos = ~std::size_t(0);
  // findInOrder's distances, in places: four array lines, and a command four answers on.
  static constexpr std::size_t kLineAhead = 4 * Qit::cacheLineBytes / sizeof(value_type);
  static constexpr std::size_t kCmdAhead = 4;
  static constexpr std::size_t kNear = 2;

  // Whether the command at a place from `from` on satisfies `pred`. The commands of a long walk are far
  // apart in memory: each (the library's part, where the status is) is fetched eight places ahead of
  // its turn.
  template <class Pred>
  bool anyFrom(std::size_t from, Pred& pred) const {
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = from; i < v_.size(); ++i) {
      if (i + kAhead < v_.size())
        if (IndirectAccessMacCmd const* ahead = v_[i + kAhead].second.ptr()) {
          asm("" : : "r"(ahead));  // g++ 12 drops a prefetch under a condition without it
          Qit::prefetchObject(ahead);
        }
      if (IndirectAccessMacCmd const* c = v_[i].second.ptr(); c && pred(*c)) return true;
    }
    return false;
  }
  // The first place at or after the head whose id is not below `txn`.
  std::size_t lowerBound(std::uint64_t txn) const noexcept {
    std::size_t lo = head_, hi = v_.size();
    while (lo < hi) {
      std::size_t const mid = lo + (hi - lo) / 2;
      if (v_[mid].first < txn)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  // The place of the member under `txn`, or npos.
  std::size_t place(std::uint64_t txn) const noexcept {
    std::size_t const n = v_.size();
    std::size_t const head = head_;
    if (head == n) return npos;
    std::uint64_t const first = v_[head].first;
    std::uint64_t const d = txn - first;  // wraps for an id below the head's: no direct place
    std::size_t p = head + std::size_t(d);
    if (d >= n - head || v_[p].first != txn) {
      if (txn < first) return npos;
      p = lowerBound(txn);
      if (p == n || v_[p].first != txn) return npos;
    }
    return v_[p].second ? p : npos;
  }
  // The place of the member under `txn`, or npos: the completion of an answer takes the member its
  // look-up found.
  std::size_t placeToTake(std::uint64_t txn) const noexcept {
    return found_ < v_.size() && v_[found_].first == txn && v_[found_].second ? found_ : place(txn);
  }
  // The member's place `p` was just emptied: the head moves past empty places, and once the empty places
  // outnumber the members (by a margin, so that a close-up moves at most about one place per removal) the
  // array closes up; without members it starts over.
  [[gnu::always_inline]] void emptied(std::size_t p) {
    std::size_t const live = --live_;
    std::size_t const n = v_.size();
    if (p == head_) {
      std::size_t h = p + 1;
      value_type const* const v = v_.data();
      while (h < n && !v[h].second) ++h;
      head_ = h;
    }
    if (n > 2 * live + 64 || live == 0) [[unlikely]]
      closeUp();
  }
  [[gnu::noinline]] void closeUp() noexcept {
    if (live_ == 0)
      v_.clearEmpty();
    else
      v_.closeUp(head_, live_);
    head_ = 0;
    clean_ = 0;
  }

  Places v_;              // ids strictly increasing; a null command is an empty place
  std::size_t head_ = 0;  // no member before it
  std::size_t live_ = 0;
  std::size_t clean_ = 0;  // places below it were found clean by anySince and hold the same commands
  // The place findInOrder found last: a hint, checked against the id before each use.
  mutable std::size_t found_ = npos;
};

}  // namespace Ozo
