// Ozo::PendingMacOpQueue: the MAC programming queue's pending commands, first in, first out, under 32-bit
// sequence keys.
//
// A command appended gets the key after the last one given (the first is 0; keys wrap); the head is the
// oldest. The commands are held in place in a ring of counted pointers that doubles when it is full and
// keeps its size when the queue empties, so a queue that fills with a table's worth of commands and drains
// again (a download) allocates only while it grows past its largest size before, and appending or taking
// the head is a pointer store.
//
// Iteration runs from the head to the tail; an iterator reads the member at its key and ends when that key
// has left the queue (it does not survive a change of the queue: callers that walk it change only the
// commands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Ptr.h"

namespace Ozo {

class PendingMacOpQueue {
 public:
  using CmdPtr = Qit::Ptr<IndirectAccessMacCmd>;

  // A member as the queue's readers see it: its key and its command.
  class Member {
   public:
    std::uint32_t key() const noexcept { return key_; }
    CmdPtr const& value() const noexcept { return *value_; }
    Member const* operator->() const noexcept { return this; }
    explicit operator bool() const noexcept { return value_ != nullptr; }

   private:
    friend class PendingMacOpQueue;
    Member(std::uint32_t k, CmdPtr const* v) noexcept : key_(k), value_(v) {}
    std::uint32_t key_;
    CmdPtr const* value_;
  };

  class IteratorConst {
   public:
    explicit operator bool() const noexcept { return q_ != nullptr && q_->holds(key_); }
    IteratorConst& operator++() noexcept {
      ++key_;
      return *this;
    }
    std::uint32_t key() const noexcept { return key_; }
    CmdPtr const& value() const noexcept { return q_->at(key_); }

   private:
    friend class PendingMacOpQueue;
    IteratorConst(PendingMacOpQueue const* q, std::uint32_t k) noexcept : q_(q), key_(k) {}
    PendingMacOpQueue const* q_;
    std::uint32_t key_;
  };

  PendingMacOpQueue() = default;
  PendingMacOpQueue(PendingMacOpQueue const&) = delete;
  PendingMacOpQueue& operator=(PendingMacOpQueue const&) = delete;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  // Appends `cmd`; returns its key.
  std::uint32_t enqueue(CmdPtr const& cmd) {
    if (size_ == capacity_) grow(capacity_ ? capacity_ * 2 : 64);
    ring_[(head_ + size_) & (capacity_ - 1)] = cmd;
    ++size_;
    return headKey_ + static_cast<std::uint32_t>(size_ - 1);
  }
  // Room for `n` commands in all without a growth of the ring.
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::size_t c = capacity_ ? capacity_ : 64;
    while (c < n) c *= 2;
    grow(c);
  }
  // Takes the head's command (null when empty).
  CmdPtr dequeue() noexcept {
    if (size_ == 0) return CmdPtr();
    CmdPtr out = std::move(ring_[head_]);
    head_ = (head_ + 1) & (capacity_ - 1);
    ++headKey_;
    --size_;
    return out;
  }

  // The command `n` places after the head, or null (none there).
  IndirectAccessMacCmd const* peek(std::size_t n) const noexcept {
    return n < size_ ? ring_[(head_ + n) & (capacity_ - 1)].ptr() : nullptr;
  }
  // The tail (false when empty).
  Member last() const noexcept { return size_ ? Member(lastKey(), &at(lastKey())) : Member(0, nullptr); }
  IteratorConst iteratorConst() const noexcept { return IteratorConst(this, headKey_); }

 private:
  std::uint32_t lastKey() const noexcept { return headKey_ + static_cast<std::uint32_t>(size_ - 1); }
  bool holds(std::uint32_t k) const noexcept { return std::size_t(std::uint32_t(k - headKey_)) < size_; }
  CmdPtr const& at(std::uint32_t k) const noexcept {
    return ring_[(head_ + std::uint32_t(k - headKey_)) & (capacity_ - 1)];
  }
  // Moves the commands, head first, into a new ring of `n` places (a power of two, above the count).
  void grow(std::size_t n) {
    std::unique_ptr<CmdPtr[]> fresh(new CmdPtr[n]);
    for (std::size_t i = 0; i < size_; ++i) fresh[i] = std::move(ring_[(head_ + i) & (capacity_ - 1)]);
    ring_ = std::move(fresh);
    capacity_ = n;
    head_ = 0;
  }

  std::unique_ptr<CmdPtr[]> ring_;
  std::size_t capacity_ = 0;  // a power of two
  std::size_t head_ = 0;      // the head's place in the ring
  std::size_t size_ = 0;
  std::uint32_t headKey_ = 0;  // the head's key; the next key to give when empty
};

}  // namespace Ozo
