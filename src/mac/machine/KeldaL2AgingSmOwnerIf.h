// KeldaL2::AgingSmOwnerIf: what the software aging clock (AgingSm) needs of the MAC address state machine
// that owns it.
//   - `restarting()`: the state machine comes up in a warm restart (a new aging configuration then waits
//     for the persisted last pass plus the aging time);
//   - `lastAgingRuntime()` / `lastAgingRuntimeIs(seconds)`: the time of the last configuration pass, whole
//     seconds of the framework clock, kept in the MAC table shadow's persistent header so that it outlives
//     an agent restart;
//   - `numAgingTimeReconfigInc` / `numAgingTimerFiringInc`: the state machine's aging counters;
//   - `macProgrammerModules()`: bit n set while module n has a MAC programmer, and
//     `markAndSweepMacEntries(modId)`: one hardware mark-and-sweep pass of that module's programmer.
// The names follow the state machine's other interfaces (KeldaL2MacAddrSmHelperIf), so that one override
// serves both.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"

namespace KeldaL2 {

class AgingSmOwnerIf {
 public:
  virtual ~AgingSmOwnerIf() = default;

  virtual bool restarting() const = 0;
  virtual std::uint32_t lastAgingRuntime() const = 0;
  virtual void lastAgingRuntimeIs(std::uint32_t seconds) = 0;
  virtual void numAgingTimeReconfigInc(std::uint32_t n) = 0;
  virtual void numAgingTimerFiringInc(std::uint32_t n) = 0;
  virtual std::uint64_t macProgrammerModules() const = 0;
  virtual void markAndSweepMacEntries(KeldaCentral::ModId modId) = 0;

 protected:
  AgingSmOwnerIf() = default;
};

}  // namespace KeldaL2
