// What the chip library's S-channel accelerator machines share: one command ring, its records and
// status machine, and the coprocessors it serves.
//
// The system derives from SchanAccelSmBase (one chip) or SchanAccelSmBaseBcast (several) and supplies the
// hooks: `cmdRingSize()` (the ring's size, in 32-bit words), `createCmdRingStatusSm()` (the machine that
// receives finished batches), optionally `getSchanErrorHelper()` and `handleAttachedCoprocessor(name)`.
// It calls `initializeCmdRing()` once at start, `cmdBatchEnqIs(batch)` to queue batches, and `cleanup()`
// when the chip goes.
//
// initializeCmdRing() builds the ring's configuration and status records (named after the accelerator),
// the ring engine with the error helper, and installs the status machine as the status record's watcher;
// then it looks at every registered coprocessor. A coprocessor is attached while all its chips are attached
// in the S-channel device registry: it then sits in `attachedCoprocessor`, and every change of that set
// calls `handleAttachedCoprocessor(name)`.
//
// cmdBatchEnqIs queues on the ring (the batch runs on a later pass of the loop) and rings the doorbell; a
// batch queued before initialisation or after cleanup is dropped with a trace. cleanup() stops the ring,
// dropping every pending batch, and releases the status machine: no completion reaches anybody after it.
// The destructor cleans up.
//
// Owns (counted) its records, ring, status machine and error helper; it is the registry's observer from
// initialisation to cleanup.
#pragma once

#include <cstdint>
#include <utility>

#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/SchanCmd.h"
#include "KeldaCentral/SchanErrorHelper.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "SchanAccel/CmdRing.h"
#include "SchanAccel/CoprocessorStatus.h"
#include "SchanAccel/SchanDevice.h"

namespace KeldaCentral {

class SchanAccelSmCore : public Qit::PtrInterface,
                         private SchanAccel::SchanDeviceRegistry::Observer,
                         private SchanAccel::CoprocessorStatus::Watcher {
 public:
  ~SchanAccelSmCore() override;

  // Hooks the system supplies.
  virtual Qit::Ptr<CmdRingStatusSmBase> createCmdRingStatusSm() = 0;
  virtual std::uint32_t cmdRingSize() const = 0;
  virtual Qit::Ptr<SchanErrorHelper> getSchanErrorHelper() const;
  virtual void handleAttachedCoprocessor(Qit::String8 const& copName);

  // Calls the system makes.
  virtual void initializeCmdRing();
  virtual void cmdBatchEnqIs(Qit::Ptr<SchanAccel::SchanCmds> const& batch);
  // The same, taking the caller's reference over: the batch itself is not read or written on the way
  // (inline: a burst of MAC commands queues one batch per command).
  void cmdBatchEnqIs(Qit::Ptr<SchanAccel::SchanCmds>&& batch);
  virtual void cleanup();

  Qit::Name const& name() const { return name_; }
  AccelIndex accelIndex() const { return accelIndex_; }
  bool initialized() const { return initialized_; }

  // Registered coprocessors, and those of them that are attached.
  Qit::Ptr<SchanAccel::CoprocessorStatus> const& coprocessorStatus() const { return coprocessorStatus_; }
  Qit::Ptr<SchanAccel::CoprocessorStatus> const& attachedCoprocessor() const { return attachedCoprocessor_; }
  bool coprocessorAttached() const { return attachedCoprocessor_->coprocessors() != 0; }

  Qit::Ptr<SchanAccel::CmdRingConfig> const& cmdRingConfig() const { return cmdRingConfig_; }
  Qit::Ptr<SchanAccel::CmdRingStatus> const& cmdRingStatus() const { return cmdRingStatus_; }
  Qit::Ptr<SchanAccel::CmdRing> const& cmdRing() const { return cmdRing_; }
  // The command rings the accelerator runs: its one ring once initialised, none before.
  std::uint32_t numCmdRings() const { return cmdRing_ ? 1u : 0u; }
  Qit::Ptr<CmdRingStatusSmBase> const& cmdRingStatusSm() const { return cmdRingStatusSm_; }
  // Installs the machine that receives the ring's finished batches (null: nobody does).
  virtual void cmdRingStatusSmIs(Qit::Ptr<CmdRingStatusSmBase> const& sm);

 protected:
  SchanAccelSmCore(Qit::Name name, AccelIndex accelIndex);

 private:
  // The drop of a batch that cmdBatchEnqIs could not queue: its trace, out of line (and named after the call
  // it reports).
  struct BatchDropped {};
  [[gnu::cold]] void cmdBatchEnqIs(BatchDropped) const;
  void onCoprocessorAttached(std::uint32_t fapId, bool attached) override;
  void onCoprocessor(Qit::String8 const& name) override;
  // Brings attachedCoprocessor in line with the registry for one coprocessor.
  void review(Qit::String8 const& name);

  Qit::Name name_;
  AccelIndex accelIndex_;
  bool initialized_ = false;
  bool observing_ = false;
  Qit::Ptr<SchanAccel::CoprocessorStatus> coprocessorStatus_;
  Qit::Ptr<SchanAccel::CoprocessorStatus> attachedCoprocessor_;
  Qit::Ptr<SchanAccel::CmdRingConfig> cmdRingConfig_;
  Qit::Ptr<SchanAccel::CmdRingStatus> cmdRingStatus_;
  Qit::Ptr<SchanAccel::CmdRing> cmdRing_;
  Qit::Ptr<CmdRingStatusSmBase> cmdRingStatusSm_;
};

[[gnu::always_inline]] inline void SchanAccelSmCore::cmdBatchEnqIs(Qit::Ptr<SchanAccel::SchanCmds>&& batch) {
  if (!batch) return;
  if (!initialized_ || !cmdRingConfig_ || !cmdRingConfig_->doCmdBatchEnq(std::move(batch))) [[unlikely]] {
    cmdBatchEnqIs(BatchDropped{});
    return;
  }
  cmdRingConfig_->doorbellIs(1);
}

}  // namespace KeldaCentral
