// KeldaL2::L2ModCounters: the L2 modification FIFO events handled for one chip module, by kind.
//
// The MAC address state machine keeps one per module (collection `l2modCounters`, keyed by module id); the
// FIFO intake adds what the events of one FIFO buffer raised to the value of the buffer's unit and stores it
// back; the L2 status debug output prints them. Eleven unsigned 32-bit counters that wrap silently.
#pragma once

#include <cstdint>
#include <ostream>

#include "Qit/Types.h"
#include "types/KeldaL2Reflect.h"

namespace KeldaL2 {

class L2ModCounters {
 public:
  L2ModCounters() = default;
  // The counters in attribute order.
  L2ModCounters(std::uint32_t totalEvents, std::uint32_t learnEvents, std::uint32_t relearnEvents,
                std::uint32_t ageEvents, std::uint32_t flushEvents, std::uint32_t nonLagEvents,
                std::uint32_t swLagEvents, std::uint32_t lagEvents, std::uint32_t mcEvents,
                std::uint32_t discardEvents, std::uint32_t unexpectedEvents)
      : totalEvents_(totalEvents),
        learnEvents_(learnEvents),
        relearnEvents_(relearnEvents),
        ageEvents_(ageEvents),
        flushEvents_(flushEvents),
        nonLagEvents_(nonLagEvents),
        swLagEvents_(swLagEvents),
        lagEvents_(lagEvents),
        mcEvents_(mcEvents),
        discardEvents_(discardEvents),
        unexpectedEvents_(unexpectedEvents) {}
  // Parses the text form, advancing `pos`.
  L2ModCounters(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  // One counter: `name()` reads, `nameIs(v)` writes, `nameInc()` adds one (wrapping at 2^32).
#define KELDAL2_L2MOD_COUNTERS(X) \
  X(totalEvents)                  \
  X(learnEvents)                  \
  X(relearnEvents)                \
  X(ageEvents)                    \
  X(flushEvents)                  \
  X(nonLagEvents)                 \
  X(swLagEvents)                  \
  X(lagEvents)                    \
  X(mcEvents)                     \
  X(discardEvents)                \
  X(unexpectedEvents)
#define KELDAL2_COUNTER(name)                     \
  std::uint32_t name() const { return name##_; }  \
  void name##Is(std::uint32_t v) { name##_ = v; } \
  void name##Inc() { name##_ = std::uint32_t(name##_ + 1); }
  KELDAL2_L2MOD_COUNTERS(KELDAL2_COUNTER)
#undef KELDAL2_COUNTER

  KELDAL2_REFLECTED_VALUE(L2ModCounters, "KeldaL2::L2ModCounters")

  bool operator==(L2ModCounters const& o) const = default;

 private:
#define KELDAL2_COUNTER(name) std::uint32_t name##_ = 0;
  KELDAL2_L2MOD_COUNTERS(KELDAL2_COUNTER)
#undef KELDAL2_COUNTER
};

// "Value('KeldaL2::L2ModCounters', ** {'totalEvents': 0, 'learnEvents': 0, ...})"
Qit::String8 valueToStrep(L2ModCounters const& v);
std::ostream& operator<<(std::ostream& os, L2ModCounters const& v);

}  // namespace KeldaL2
