// The central chip library's command batch: an accelerator batch that knows how to report itself
// finished, and that waits for the batches it spawned.
//
// When a command of the batch spawns a batch of its own while the ring runs it (the bulk read's re-reads
// around a failed entry), the spawned batch names this one its parent and this batch counts it as a
// child. The ring's status machine hands a finished batch to `cmdRingStatusResponse`: a batch with
// children still pending holds its report until the last of them has reported, so that whoever waits for
// the batch sees the re-read data too. Each batch is reported exactly once.
//
// A child holds its parent (counted) until it has reported; a parent holds the status machine it will
// report to while it waits.
#pragma once

#include <cstdint>

#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "Qit/Ptr.h"
#include "SchanAccel/SchanCmds.h"

namespace KeldaCentral {

class SchanCmds : public SchanAccel::SchanCmds {
 public:
  // The ring has finished this batch: report it to `sm`, now or once its children have reported.
  virtual void cmdRingStatusResponse(Qit::Ptr<CmdRingStatusSmBase> const& sm);

  Qit::Ptr<SchanCmds> const& parentCmdBatch() const { return parent_; }
  virtual void parentCmdBatchIs(Qit::Ptr<SchanCmds> const& parent) { parent_ = parent; }
  std::uint32_t numChildCmdBatch() const { return numChild_; }
  virtual void numChildCmdBatchInc(std::uint32_t n) { numChild_ += n; }
  virtual void numChildCmdBatchDec(std::uint32_t n);
  virtual void numChildCmdBatchIs(std::uint32_t n) { numChild_ = n; }
  bool reportWaiting() const { return static_cast<bool>(waitingSm_); }

 protected:
  // Inline: a MAC command's batch is made once per MAC command and module.
  SchanCmds() : SchanAccel::SchanCmds(true) {}

 private:
  void childReported();

  Qit::Ptr<SchanCmds> parent_;
  std::uint32_t numChild_ = 0;
  Qit::Ptr<CmdRingStatusSmBase> waitingSm_;
};

// An empty batch of the chip library.
Qit::Ptr<SchanCmds> schanCmdsFactory();

}  // namespace KeldaCentral
