// The chip library's base of bulk reads by DMA, with the recovery of a read that failed at one entry.
//
// When the chip reports an S-channel error at an address while the command reads a run of entries into
// DMA memory, `handleError`:
//   1. asks `isFailedAddrValid(failedAddr)`; an address outside the command's range ends the handling;
//   2. calls `handleCmdError(failedAddr)` (the command zeroes what it must and clears the entry);
//   3. asks `maybeSpawnCmdBatch(failedAddr)` for a batch that reads the entries around the failed one;
//   4. a batch with commands becomes a child of the failing command's batch (which then reports its
//      completion only after the child has reported) and goes to `enqueueSpawnedCmds`; an empty batch is
//      not sent.
// A chip without an attached coprocessor executed nothing: there is nothing to recover, and only the
// error flag is set. The base's hooks accept no address and spawn nothing.
#pragma once

#include <cstdint>

#include "KeldaCentral/SchanCmd.h"
#include "KeldaCentral/SchanCmds.h"

namespace KeldaCentral {

class ReadMemBulkSchanCmd : public SchanCmd {
 public:
  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;
  virtual bool isFailedAddrValid(std::uint32_t failedAddr) const {
    (void)failedAddr;
    return false;
  }
  virtual void handleCmdError(std::uint32_t failedAddr) { (void)failedAddr; }
  virtual Qit::Ptr<SchanCmds> maybeSpawnCmdBatch(std::uint32_t failedAddr) const {
    (void)failedAddr;
    return nullptr;
  }
  virtual void enqueueSpawnedCmds(Qit::Ptr<SchanCmds> const& spawned) { (void)spawned; }

 protected:
  using SchanCmd::SchanCmd;
};

}  // namespace KeldaCentral
