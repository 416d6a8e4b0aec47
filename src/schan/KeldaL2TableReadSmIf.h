// KeldaL2::L2TableReadSmIf: what a table-read batch needs of the L2 table reader that waits for it.
//
// The L2 table reader reads a module's whole L2 table into DMA memory with one table-read batch
// (KeldaL2SchanTblReadCmds) per request; when the ring has finished the batch, the batch tells the reader
// the request's transaction id through `handleSchanResult`, and whether the table was read: a read the ring
// ended without running it (its completion lost, the chip without its coprocessor, an error the bulk read's
// recovery does not cover) left the cache unread, which is never an empty table. The reader derives from this
// interface. The batch names the reader through its completion anchor: it never keeps the reader alive, and a
// batch that finishes after its reader has gone reports to nobody.
#pragma once

#include <cstdint>

#include "schan/KeldaL2CompletionAnchor.h"

namespace KeldaL2 {

class L2TableReadSmIf : public CompletionTarget<L2TableReadSmIf> {
 public:
  virtual ~L2TableReadSmIf() = default;
  // The table-read batch of request `transactionId` has finished; `tableRead` false: the table was not read.
  virtual void handleSchanResult(std::uint64_t const& transactionId, bool tableRead) = 0;

 protected:
  L2TableReadSmIf() = default;
};

}  // namespace KeldaL2
