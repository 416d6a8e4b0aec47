// Qit::DynArray: the framework's dynamic array, addressed by a 32-bit index. It grows to hold the
// highest index set; an index never set reads as the value type's default (0 for numbers). Generated
// accessors (ARRAY in Qit/Attributes.h) notify around it.
#pragma once

#include <cstdint>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/Types.h"

namespace Qit {

template <class V>
class DynArray {
 public:
  using Key = U32;
  using Value = V;

  std::size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  V get(U32 index) const { return index < items_.size() ? items_[index] : V(); }
  // Stores `v` at `index`, growing the array; returns whether the stored value changed.
  bool set(U32 index, V const& v) {
    if (index >= items_.size()) {
      if (v == V()) return false;
      // Counted in 64 bits: on a 32-bit process index + 1 wraps to 0 for the highest index.
      if (std::uint64_t(index) + 1 > items_.max_size()) throwRangeException("DynArray index out of range");
      items_.resize(std::size_t(index) + 1);
    }
    if (items_[index] == v) return false;
    items_[index] = v;
    return true;
  }
  void clear() noexcept { items_.clear(); }
  void resize(std::size_t n) { items_.resize(n); }
  V const* data() const noexcept { return items_.data(); }
  typename std::vector<V>::const_iterator begin() const noexcept { return items_.begin(); }
  typename std::vector<V>::const_iterator end() const noexcept { return items_.end(); }

 private:
  std::vector<V> items_;
};

}  // namespace Qit
