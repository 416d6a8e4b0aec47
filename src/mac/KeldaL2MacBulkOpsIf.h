// KeldaL2::MacBulkOpsIf: the module programmer's bulk-engine work that its aging clock, start-up and parity
// intake call into: the aging sweep and the read of unconfirmed entries, parity repair with the forced table
// resync, and the clearing of table entries.
//
// The module programmer (KeldaL2::KeldaSchanMacProgrammer) owns the command queue that runs these passes;
// the passes themselves are built by the implementation of this interface, which the programmer borrows
// (set with `bulkOpsIs`, not owned). A programmer without one traces each request it cannot serve.
#pragma once

#include <cstdint>

#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Ptr.h"

namespace KeldaL2 {

class KeldaSchanMacProgrammer;

class MacBulkOpsIf {
 public:
  virtual ~MacBulkOpsIf() = default;

  // The module's software aging pass (ends with the programmer's clearHitSABits()).
  virtual void markAndSweepMacEntries(KeldaSchanMacProgrammer& programmer) = 0;
  // The read of the module's unconfirmed entries (moves the programmer's hwState to reading).
  virtual void readNewMacEntries(KeldaSchanMacProgrammer& programmer) = 0;
  // Repairs an L2 entry with a parity error and schedules the module's table resync.
  virtual void correctL2EntryParityError(KeldaSchanMacProgrammer& programmer, std::uint32_t hashIndex,
                                         std::uint32_t memInfo) = 0;
  // The forced download of the module's table that a parity repair scheduled (the resync timer's firing).
  virtual void forceMacTblResync(KeldaSchanMacProgrammer& programmer) = 0;
  // Writes zeros into `numEntries` entries of memory `memId` from `hashIndex` on.
  virtual void clearL2xEntries(KeldaSchanMacProgrammer& programmer, std::uint32_t memId,
                               std::uint32_t hashIndex, std::uint32_t numEntries, bool bypassCmdEnq) = 0;

 protected:
  MacBulkOpsIf() = default;
};

}  // namespace KeldaL2
