// KeldaL2::TraceGate: whether a trace facility has a level or coverage on, in one load on a hot road.
//
// The gate reads the facility's state word (zero while every level and coverage are off). Until its first
// test it points at a word that is never zero; that test (out of line) binds it to the handle's own word,
// made on first use, so every later test is the load of that word. The handle's statements test their levels
// as they always do: the gate only lets a road skip the code that formats them.
#pragma once

#include <cstdint>

#include "Qit/Trace.h"

namespace KeldaL2 {

template <Qit::TraceHandle& (*Handle)()>
class TraceGate {
 public:
  // The facility's state word as bound (never zero before the first test binds it).
  [[gnu::always_inline]] static std::uint32_t word() { return *state_; }
  // Whether a level or coverage of the facility is on.
  [[gnu::always_inline]] static bool on() { return __builtin_expect(*state_ != 0, 0) && bind(); }

 private:
  [[gnu::cold, gnu::noinline]] static bool bind() {
    state_ = &Handle().stateWord();
    return *state_ != 0;
  }
  // One per shared object (each binds its own on its first test): read without the indirection of a
  // symbol another object could take over.
  static constexpr std::uint32_t kUnbound = 1;
  [[gnu::visibility("hidden")]] static inline std::uint32_t const* state_ = &kUnbound;
};

}  // namespace KeldaL2
