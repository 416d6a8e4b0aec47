// Hashing for framework collections: value types hash attribute by attribute (their generated
// qitHash()), every other key through std::hash. hashCombine folds one more hash into a seed.
#pragma once

#include <cstddef>
#include <functional>

namespace Qit {

inline std::size_t hashCombine(std::size_t seed, std::size_t h) noexcept {
  return seed ^ (h + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

struct Hasher {
  template <class T>
  std::size_t operator()(T const& v) const noexcept {
    if constexpr (requires { v.qitHash(); })
      return v.qitHash();
    else
      return std::hash<T>()(v);
  }
};

// Ordering for ordered collections: a value type's qitCompare, else operator<.
struct Less {
  template <class T>
  bool operator()(T const& a, T const& b) const {
    if constexpr (requires { a.qitCompare(b); })
      return a.qitCompare(b) < 0;
    else
      return a < b;
  }
};

// Reverses the bits of a 32-bit number (a hash mixer some collections use).
inline unsigned bitReverse(unsigned v) noexcept {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0f0f0f0fu) | ((v & 0x0f0f0f0fu) << 4);
  v = ((v >> 8) & 0x00ff00ffu) | ((v & 0x00ff00ffu) << 8);
  return (v >> 16) | (v << 16);
}

}  // namespace Qit
