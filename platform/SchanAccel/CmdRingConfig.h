// The configuration record of one command ring: its name, its size and the door through which batches
// enter it.
//
// `doCmdBatchEnq` queues a batch on the ring (the ring runs it on a later pass of the loop, never inside
// the call), and its commands count in `totalCmds` from then on; it refuses (false) a null batch, and any
// batch once the ring is gone. The rvalue form takes the caller's reference over. The batch is not read when
// it is queued (by then it may be long out of the cache, and it is read again when it runs): `totalCmds` is
// the commands of the batches the ring has taken off its queue (to run them, or to drop them at its
// clean-up), counted then, and those of the batches still queued, counted when it is asked. `doorbellIs` is
// the doorbell a sender rings after queueing; the ring needs no doorbell to start and only counts the rings.
//
// Borrows the ring engine (CmdRing), which links and unlinks itself.
#pragma once

#include <cstdint>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "SchanAccel/SchanCmds.h"

namespace SchanAccel {

class CmdRing;

class CmdRingConfig final : public Qit::PtrInterface {
 public:
  static Qit::Ptr<CmdRingConfig> cmdRingConfigIs(Qit::Name const& name, std::uint32_t size);

  Qit::Name const& name() const { return name_; }
  // The ring's size in 32-bit words of requests and answers.
  std::uint32_t size() const { return size_; }
  // Commands handed to the ring so far.
  std::uint64_t totalCmds() const;
  std::uint64_t doorbells() const { return doorbells_; }
  bool hasRing() const { return ring_ != nullptr; }

  virtual bool doCmdBatchEnq(Qit::Ptr<SchanCmds> const& batch);
  inline bool doCmdBatchEnq(Qit::Ptr<SchanCmds>&& batch);  // inline, in SchanAccel/CmdRing.h
  virtual void doorbellIs(std::uint64_t const& rings) { doorbells_ += rings; }

 private:
  friend class CmdRing;
  CmdRingConfig(Qit::Name name, std::uint32_t size) : name_(std::move(name)), size_(size) {}

  Qit::Name name_;
  std::uint32_t size_;
  std::uint64_t totalCmds_ = 0;  // of the batches the ring has taken off its queue
  std::uint64_t doorbells_ = 0;
  CmdRing* ring_ = nullptr;
};

}  // namespace SchanAccel
