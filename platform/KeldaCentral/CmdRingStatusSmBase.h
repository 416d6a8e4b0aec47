// The central chip library's command-ring status machine: hands each finished batch of a ring to the
// system's `cmdRingStatusResponse`.
//
// Built over a ring's configuration and status records. The accelerator that owns the ring installs one
// status machine as the status record's watcher; the ring reports every finished batch there, once, and
// the machine lets the shadow tables its commands write follow it (HwTableBase::batchDoneIs) and passes it
// on: a batch of the chip library (KeldaCentral::SchanCmds) goes through the batch's
// own report, which may wait for spawned batches; any other batch straight to `cmdRingStatusResponse`.
//
// Holds counted references to the two records; unhooks itself from the status record when it goes.
#pragma once

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "SchanAccel/CmdRingConfig.h"
#include "SchanAccel/CmdRingStatus.h"
#include "SchanAccel/SchanCmds.h"

namespace KeldaCentral {

class CmdRingStatusSmBase : public Qit::PtrInterface, public SchanAccel::CmdRingStatus::Watcher {
 public:
  ~CmdRingStatusSmBase() override;

  // The system's handling of one finished batch.
  virtual void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds);

  Qit::Ptr<SchanAccel::CmdRingConfig> const& cmdRingConfig() const { return config_; }
  Qit::Ptr<SchanAccel::CmdRingStatus> const& cmdRingStatus() const { return status_; }
  // Watches another status record (the machine keeps watching if it was the watcher of the old one).
  virtual void cmdRingStatusIs(Qit::Ptr<SchanAccel::CmdRingStatus> const& status);
  virtual void cmdRingStatusDel() { cmdRingStatusIs(nullptr); }

  void onCmdBatchDone(Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;

 protected:
  // Whether a command of the batch names a shadow table (most batches' commands name none): then the tables
  // follow the finished batch (HwTableBase::batchDoneIs).
  static bool namesTable(SchanAccel::SchanCmds const& batch) {
    SchanAccel::SchanCmd const* c = batch.cmdHead();
    while (c != nullptr && c->table() == nullptr) c = c->nextCmd();
    return c != nullptr;
  }

  CmdRingStatusSmBase(Qit::Ptr<SchanAccel::CmdRingConfig> const& config,
                      Qit::Ptr<SchanAccel::CmdRingStatus> const& status);

 private:
  Qit::Ptr<SchanAccel::CmdRingConfig> config_;
  Qit::Ptr<SchanAccel::CmdRingStatus> status_;
};

}  // namespace KeldaCentral
