// Qit::FlatHashMap: an open-addressing hash map for large maps on hot roads.
//
// Keys and values live in one array of slots (no node per member), found by linear probing from the
// slot the key's hash picks; a look-up costs one cache miss where a chained table costs three (bucket,
// node, the next node's key). Removal shifts the members of the probe run behind the removed one back,
// so no tombstones build up. The table doubles when it would be more than three quarters full and
// never shrinks while members remain.
//
// It has no iteration order, no notifications and no counted entries: a pointer to a value stays valid
// only until the next insertion or removal. The framework's collections (Qit::HashMap) are for
// published attributes; this map is for an owner's private bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Qit {

template <class K, class V, class H>
class FlatHashMap {
 public:
  FlatHashMap() = default;
  FlatHashMap(FlatHashMap const&) = delete;
  FlatHashMap& operator=(FlatHashMap const&) = delete;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  // The value under `k`, or null.
  V* find(K const& k) noexcept {
    if (size_ == 0) return nullptr;
    for (std::size_t i = home(k);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == k) return &s.value;
    }
  }
  V const* find(K const& k) const noexcept { return const_cast<FlatHashMap*>(this)->find(k); }

  // The value under `k`, inserted default-constructed when absent.
  V& operator[](K const& k) {
    if ((size_ + 1) * 4 > capacity() * 3) grow();
    std::size_t i = home(k);
    for (;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) break;
      if (s.key == k) return s.value;
    }
    Slot& s = slots_[i];
    s.used = true;
    s.key = k;
    ++size_;
    return s.value;
  }

  // Removes the member of key `k`; returns whether there was one.
  bool erase(K const& k) noexcept {
    if (size_ == 0) return false;
    std::size_t i = home(k);
    for (;; i = (i + 1) & mask_) {
      if (!slots_[i].used) return false;
      if (slots_[i].key == k) break;
    }
    // Backward shift: each later member of the run moves into the hole unless its home lies
    // cyclically after the hole and at or before its own slot.
    for (std::size_t j = (i + 1) & mask_; slots_[j].used; j = (j + 1) & mask_) {
      std::size_t const h = home(slots_[j].key);
      bool const stays = i < j ? (h > i && h <= j) : (h > i || h <= j);
      if (stays) continue;
      slots_[i].key = slots_[j].key;
      slots_[i].value = std::move(slots_[j].value);
      i = j;
    }
    slots_[i].used = false;
    slots_[i].key = K();
    slots_[i].value = V();
    --size_;
    return true;
  }

  void clear() noexcept {
    slots_.reset();
    mask_ = 0;
    shift_ = 64;
    size_ = 0;
  }

 private:
  struct Slot {
    K key{};
    bool used = false;
    V value{};
  };

  std::size_t capacity() const noexcept { return slots_ ? mask_ + 1 : 0; }
  // Fibonacci hashing: the high bits of the product pick the slot, so even an identity hash spreads.
  std::size_t home(K const& k) const noexcept {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(H()(k)) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow() {
    std::size_t const old = capacity();
    std::size_t const n = old ? old * 2 : 16;
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < n) ++bits;
    std::unique_ptr<Slot[]> fresh(new Slot[n]);
    std::unique_ptr<Slot[]> prev = std::move(slots_);
    slots_ = std::move(fresh);
    mask_ = n - 1;
    shift_ = 64 - bits;
    for (std::size_t i = 0; i < old; ++i) {
      if (!prev[i].used) continue;
      std::size_t j = home(prev[i].key);
      while (slots_[j].used) j = (j + 1) & mask_;
      slots_[j].used = true;
      slots_[j].key = prev[i].key;
      slots_[j].value = std::move(prev[i].value);
    }
  }

  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t size_ = 0;
};

}  // namespace Qit
