// What the L2MC engine's command building needs of the module's multicast chip programmer and of the
// multicast group manager: the request counters it moves and the module's L2MC DMA shadow; and what the
// engine tells the group manager of its coprocessor.
//
// The programmer (one per chip module) and the group manager (one per agent) implement these; the engine
// holds plain pointers to them and never owns either. A counter's `...Inc(n)` adds n and tells the
// counter's watchers when the value changed.
#pragma once

#include <cstdint>

#include "Qit/Types.h"

namespace KeldaL2 {

// The per-module side: request counts and the mapped start of the module's L2MC DMA shadow (entry i at
// byte i * entry words * 4).
class McastChipProgrammerSchanIf {
 public:
  virtual void numSchanWriteCmdsInc(Qit::U32 n) = 0;
  virtual void numSchanWriteCmdsOnReservedEntriesInc(Qit::U32 n) = 0;
  virtual void numSchanReadCmdsInc(Qit::U32 n) = 0;
  virtual void numSchanClearCmdsInc(Qit::U32 n) = 0;
  virtual void numSchanBulkReadCmdsInc(Qit::U32 n) = 0;
  virtual std::uint8_t* const& hwShadowPtr() const noexcept = 0;

 protected:
  ~McastChipProgrammerSchanIf() = default;
};

// The all-module totals of the group manager.
class McastHelperSchanIf {
 public:
  virtual void totalNumSchanWriteCmdsInc(Qit::U32 n) = 0;
  virtual void totalNumSchanWriteCmdsOnReservedEntriesInc(Qit::U32 n) = 0;
  virtual void totalNumSchanReadCmdsInc(Qit::U32 n) = 0;
  virtual void totalNumSchanClearCmdsInc(Qit::U32 n) = 0;
  virtual void totalNumSchanBulkReadCmdsInc(Qit::U32 n) = 0;
  // The coprocessor of chip module `module` attached after the module's engine started (it was not
  // attached then, or went since): what the module could not take meanwhile is written now.
  virtual void moduleAttached(std::uint32_t module) { (void)module; }

 protected:
  ~McastHelperSchanIf() = default;
};

}  // namespace KeldaL2
