// KeldaL2::L2StagingStatusSm: the L2 staging status machine of the MAC address state machine.
//
// Role on the warm-restart road: watches the reference candidates of the staging status record
// (`l2xCandidateModId`, written by the staging machine) and checks each candidate module's hardware: it has
// the module's MAC programmer read the L2 modification FIFO enable register and, when the read completes,
// either queues a `recoverFromHw` request on the L2 table reader (learning into the FIFO was enabled: the
// module's table survived and is read back) or reports the module `uninitialized` in the L2X staging record,
// which withdraws the candidate. A module without a programmer is reported `uninitialized` at once.
//
// A register read the chip did not answer (an error, a lost completion, no coprocessor) is made again after
// the re-post delay of its failures in a row (retryDelay), at most L2TableReadSm::maxFailedReadRetries
// times; a register never read is logged ("KELDAL2_L2_FIFO_ENABLE_READ_FAILED") and the module given up
// through the table reader (`recoveryGivenUp`: withdrawn, the MACs learned on it kept). An unread register
// is never a FIFO turned off.
//
// Owns its reactor on the status record and the retry timer (on the table reader's timer wheel); borrows the
// MAC helper (plain pointer: the helper owns the machine). Its only per-module state is the failed reads in a
// row of the modules whose read waits for its re-post; a register-read batch in flight holds the machine
// until it completes.
// Invariants: nothing happens for a candidate while `initialized` is false; construction ends with
// `handleInitialized`, which walks the candidates present.
#pragma once

#include <cstdint>
#include <map>

#include "KeldaCentral/ModId.h"
#include "Kest/TimerWheel.h"
#include "Qit/Attributes.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "schan/KeldaL2SchanCmds.h"

namespace KeldaL2 {

class L2StagingStatusSm : public KeldaL2BaseSm {
  // By name: the helper and the watched record (read), `initialized` (read and write), the candidate handler
  // (argument `modId`), the walk, and the register read's completion (argument `modId`: a read that was
  // made; the base's own two-argument form is what the ring calls).
  KELDA_SCHAN_REFLECT(KeldaL2BaseSm, "KeldaL2::L2StagingStatusSm", "macHelper", "l2StagingStatus",
                      "initialized", "handleInitialized", "handleCandidateModId", "handleCmdsResult")
  QIT_PLAIN_TYPE_RECORD()

 public:
  class QitL2StagingStatus;

  static Qit::Ptr<L2StagingStatusSm> L2StagingStatusSmIs(
      KeldaL2MacAddrSmHelperIf* macHelper, Qit::Ptr<L2StagingStatus const> const& l2StagingStatus);
  L2StagingStatusSm(KeldaL2MacAddrSmHelperIf* macHelper,
                    Qit::Ptr<L2StagingStatus const> const& l2StagingStatus);
  ~L2StagingStatusSm() override;

  // The helper whose reader this is.
  OzoHelper::OzoHelperMacAddrSm* macHelper() const { return macHelper_ ? macHelper_->owner() : nullptr; }
  // The watched record (null without a reactor).
  Qit::Ptr<L2StagingStatus const> l2StagingStatus() const;
  // The same record changes nothing; null retires the reactor; another record re-attaches it (walking the
  // candidates) or makes one.
  void l2StagingStatusIs(Qit::Ptr<L2StagingStatus const> const& record);
  Qit::Ptr<L2StagingStatus const> l2StagingStatusDel();
  bool initialized() const { return initialized_; }
  void initializedIs(bool v) { initialized_ = v; }

  void handleInitialized();
  void handleCandidateModId(KeldaCentral::ModId modId);
  void handleCandidateModId();
  // The register read of module `modId` has finished; `readOk` false: the chip gave no value.
  void handleCmdsResult(KeldaCentral::ModId modId, bool readOk) override;
  // The helper is going: a late register-read completion reaches nobody.
  void macHelperDel() { macHelper_ = nullptr; }
  // Failed register reads in a row of module `modId` (0 when its last read succeeded or none failed).
  std::uint32_t readFailures(KeldaCentral::ModId modId) const;
  // Makes again the reads whose re-post is due.
  void handleReadRetries();

 private:
  class QitRetryTimer;
  struct FailedRead {
    std::uint32_t failures = 0;
    double retryAt = 0.0;  // 0: not waiting
  };

  void reportUninitialized(KeldaCentral::ModId modId);
  void handleFailedRead(KeldaCentral::ModId modId);
  void armRetryTimer();

  KeldaL2MacAddrSmHelperIf* macHelper_;
  Qit::Ptr<QitL2StagingStatus> reactor_;
  bool initialized_ = false;
  std::map<std::uint16_t, FailedRead> failedReads_;
  Qit::Ptr<QitRetryTimer> retryTimer_;
};

class L2StagingStatusSm::QitRetryTimer : public Kest::TimerWheel::NotifieeConst {
 public:
  QitRetryTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, L2StagingStatusSm* sm)
      : NotifieeConst(wheel, sm), sm_(sm) {}
  void l2StagingStatusSmIs(L2StagingStatusSm* sm) { sm_ = sm; }
  void onTime() override {
    if (sm_ != nullptr && !qitZombie()) sm_->handleReadRetries();
  }

 private:
  L2StagingStatusSm* sm_;
};

class L2StagingStatusSm::QitL2StagingStatus : public L2StagingStatus::NotifieeConst {
 public:
  QitL2StagingStatus(Qit::Ptr<L2StagingStatus const> const& record, L2StagingStatusSm* sm);

  L2StagingStatusSm* l2StagingStatusSm() const { return sm_; }
  void l2StagingStatusSmIs(L2StagingStatusSm* sm) { sm_ = sm; }

  using L2StagingStatus::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) override;
  void onL2xCandidateModId(KeldaCentral::ModId modId) override;
  void onL2xCandidateModId() override;

 private:
  L2StagingStatusSm* sm_;
};

}  // namespace KeldaL2
