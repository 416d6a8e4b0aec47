// KeldaL2::MacBulkOpsIf: the module programmer's parity work that the parity intake and the bulk table read
// call into: parity repair with the forced table resync, and the clearing of table entries.
//
// The module programmer (KeldaL2::KeldaSchanMacProgrammer) owns the command queue that runs these passes;
// the work itself is built by the implementation of this interface, which the programmer borrows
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
