// Qit::prefetchBytes: starts the load of every cache line of a range, for a loop that touches items a few
// steps ahead of the one it works on. A hint: nothing is read or changed.
//
// Always inline: a compiler takes a call whose body only prefetches as having no effect and drops it, so
// the hint must sit in its caller's body.

#pragma once

#include <cstddef>

namespace Qit {

inline constexpr std::size_t cacheLineBytes = 64;

// Every cache line of [p, p + bytes), the last byte's included; `bytes` of 0 fetches nothing.
[[gnu::always_inline]] inline void prefetchBytes(void const* p, std::size_t bytes) {
  if (bytes == 0) return;
  auto const* const c = static_cast<char const*>(p);
  for (std::size_t off = 0; off < bytes; off += cacheLineBytes) __builtin_prefetch(c + off);
  __builtin_prefetch(c + bytes - 1);
}

// Every cache line of one object.
template <class T>
[[gnu::always_inline]] inline void prefetchObject(T const* object) {
  prefetchBytes(object, sizeof(T));
}

}  // namespace Qit
