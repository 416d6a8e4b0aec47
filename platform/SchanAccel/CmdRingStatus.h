// The status record of one command ring: what the ring has finished.
//
// The ring reports every finished batch here (`cmdBatchDoneIs`), once; the record counts the batch and its
// commands and hands the batch to its one watcher, the ring's status machine, which the accelerator
// installs. A record without a watcher only counts. `totalCmds` of the configuration minus `totalCmds`
// here is the number of commands still pending on the ring.
//
// Borrows its watcher, which must unhook itself (watcherIs(nullptr)) before it goes.
#pragma once

#include <cstdint>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "SchanAccel/SchanCmds.h"

namespace SchanAccel {

class CmdRingStatus final : public Qit::PtrInterface {
 public:
  class Watcher {
   public:
    virtual ~Watcher() = default;
    virtual void onCmdBatchDone(Qit::Ptr<SchanCmds> const& batch) = 0;
  };

  static Qit::Ptr<CmdRingStatus> cmdRingStatusIs(Qit::Name const& name);

  Qit::Name const& name() const { return name_; }
  // Commands and batches finished so far.
  std::uint64_t totalCmds() const { return totalCmds_; }
  std::uint64_t totalBatches() const { return totalBatches_; }

  Watcher* watcher() const { return watcher_; }
  void watcherIs(Watcher* watcher) { watcher_ = watcher; }

  void cmdBatchDoneIs(Qit::Ptr<SchanCmds> const& batch);

 private:
  explicit CmdRingStatus(Qit::Name name) : name_(std::move(name)) {}
  Qit::Name name_;
  std::uint64_t totalCmds_ = 0;
  std::uint64_t totalBatches_ = 0;
  Watcher* watcher_ = nullptr;
};

}  // namespace SchanAccel
