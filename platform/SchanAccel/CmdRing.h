// The command ring engine: runs queued batches against the chips, in order, on the loop.
//
// Batches come in through the configuration record's `doCmdBatchEnq` and wait in the ring's queue. A pass
// of the loop (never the call that queued) takes the batches that were queued before it began, front to
// back; for each command it asks the sizes and the chip mask, has the command fill its request, sends the
// request to the S-channel device of every chip of the mask (SchanDeviceRegistry), hands any error to the
// command (`handleError`, interpreted by the error interpreter) and each chip's answer to
// `readRespFromBuf`. Then the batch is reported finished to the status record, once. A batch queued by
// that work runs on a later pass.
//
// A chip whose completion is lost leaves its batch in flight: the rest of the batch is not run, the batch
// is never reported and keeps its share of the ring; once lost batches fill the ring, nothing more is
// admitted. A batch larger than the whole ring is admitted into an empty ring. `cleanup()` drops every
// queued and in-flight batch, unhooks the ring from its records and stops it: nothing it held completes.
//
// Owns its queue (counted references to the batches) and counted references to its two records; the
// error interpreter is shared. Callbacks may clean up or release the ring from inside a pass.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Qit/Clock.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "SchanAccel/CmdRingConfig.h"
#include "SchanAccel/CmdRingStatus.h"
#include "SchanAccel/SchanCmds.h"
#include "SchanAccel/SchanDevice.h"

namespace SchanAccel {

// Turns what a chip reported into the error handed to a command.
class SchanErrorInterpreter : public Qit::PtrInterface {
 public:
  // true, with *error filled, when the report is an error the command must see.
  virtual bool errorState(FapId fapId, SchanResult const& result, AccelErrorState* error) const;
};

class CmdRing : public Qit::PtrInterface, private Qit::Clock::NotifieeConst {
 public:
  static Qit::Ptr<CmdRing> cmdRingIs(Qit::Ptr<CmdRingConfig> const& config,
                                     Qit::Ptr<CmdRingStatus> const& status,
                                     Qit::Ptr<SchanErrorInterpreter> const& interpreter);
  ~CmdRing() override;

  Qit::Ptr<CmdRingConfig> const& config() const { return config_; }
  Qit::Ptr<CmdRingStatus> const& status() const { return status_; }
  void interpreterIs(Qit::Ptr<SchanErrorInterpreter> const& interpreter) { interpreter_ = interpreter; }

  std::uint32_t queuedBatches() const { return static_cast<std::uint32_t>(queue_.size()); }
  std::uint32_t inFlightBatches() const { return static_cast<std::uint32_t>(lost_.size()); }
  std::uint32_t inFlightWords() const { return inFlightWords_; }
  bool stopped() const { return stopped_; }

  void cleanup();

 private:
  friend class CmdRingConfig;
  CmdRing(Qit::Ptr<CmdRingConfig> const& config, Qit::Ptr<CmdRingStatus> const& status,
          Qit::Ptr<SchanErrorInterpreter> const& interpreter);
  bool enqueue(Qit::Ptr<SchanCmds> const& batch);
  void onTime() override;
  // Runs a batch; false when a completion was lost or the ring was stopped meanwhile.
  bool run(Qit::Ptr<SchanCmds> const& batch);

  Qit::Ptr<CmdRingConfig> config_;
  Qit::Ptr<CmdRingStatus> status_;
  Qit::Ptr<SchanErrorInterpreter> interpreter_;
  std::deque<Qit::Ptr<SchanCmds>> queue_;
  std::vector<Qit::Ptr<SchanCmds>> lost_;
  std::uint32_t inFlightWords_ = 0;
  bool stopped_ = false;
  std::vector<std::uint32_t> req_;
  std::vector<std::uint32_t> resp_;
};

}  // namespace SchanAccel
