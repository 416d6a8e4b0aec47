/*
 * Follows one register write of a starting module from failure to success. A batch completion
 * comes in through handleCmdsResult, which clears the failure count, parks the write until
 * handleAttached, or schedules handleRepost on a timer. handleRepost has the programmer send the
 * write, whose completion comes back the same way. The failure count, the attach flag and the
 * timer are the state these steps share, and with a null programmer nothing more is sent.
 */
#include "mac/program/KeldaL2HwInitWriteSm.h"

#include "Qit/Trace.h"
#include "common/KeldaL2RetryDelay.h"
#include "mac/program/KeldaL2SchanMacProgrammer.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::HwInitWriteSm, "KeldaL2::HwInitWriteSm", "KeldaL2::KeldaL2BaseSm")

namespace {

Qit::LogHandle hwInitWriteFailed(
    "KELDAL2_L2_HW_INIT_WRITE_FAILED", 3,
    "Module %u did not take the write of %s after %u attempts; it is made again every minute until taken.",
    "As a switch chip module starts, the agent switches its hardware aging off (software ages the MAC table) "
    "and its L2 modification FIFO on (the chip reports what it learns through it). The chip refused this "
    "write every time it was made: while the FIFO is off, the MACs the chip learns are not reported to "
    "software; while hardware aging is on, the chip ages MACs that software still holds. The write is made "
    "again every minute, and once the chip takes it the module learns and ages as it should.",
    "If the module still does not learn or age as it should, check the switch chip's S-channel health; "
    "removing and inserting the module starts it again.",
    0.0, 1.0, 0);

}  // namespace

Qit::LogHandle& keldaL2HwInitWriteFailed() { return hwInitWriteFailed; }

HwInitWriteSm::HwInitWriteSm(KeldaSchanMacProgrammer* programmer, Write write)
    : programmer_(programmer), write_(write) {}

HwInitWriteSm::~HwInitWriteSm() = default;

char const* HwInitWriteSm::writeName() const {
  return write_ == agingOff ? "the hardware aging register" : "the L2 modification FIFO enable register";
}

// Sends nothing itself. Setting the timer to infinity keeps a re-post from the earlier start from
// firing beside the new start's write.
void HwInitWriteSm::restart() {
  failures_ = 0;
  waitsForAttach_ = false;
  if (repost_) repost_->timeMinIs(Qit::infinity);
}

void HwInitWriteSm::handleAttached() {
  if (!waitsForAttach_) return;
  waitsForAttach_ = false;
  handleRepost();
}

// The pointer is cleared here, so a batch that completes later finds null in handleCmdsResult and
// leaves the count and the timer alone.
void HwInitWriteSm::programmerDel() {
  programmer_ = nullptr;
  restart();
}

void HwInitWriteSm::handleRepost() {
  if (programmer_ == nullptr) return;
  if (write_ == agingOff)
    programmer_->disableHardwareAging();
  else
    programmer_->enableFifoEvents();
}

void HwInitWriteSm::handleCmdsResult(KeldaCentral::ModId modId, bool taken) {
  if (programmer_ == nullptr) return;
  if (taken) {
    failures_ = 0;
    waitsForAttach_ = false;
    return;
  }
  if (!programmer_->coprocessorAttached()) {
    // Made again when the coprocessor attaches (or with the whole start, when the module was started
    // without one).
    QTRACE(macTrace(), 3,
           "HwInitWriteSm::handleCmdsResult modId " << modId << " " << writeName()
                                                    << " not written: no coprocessor");
    // A missing coprocessor does not count as a refusal: the streak starts again at 0, so the
    // write made on attach has its full count of retries before the log.
    failures_ = 0;
    waitsForAttach_ = true;
    if (repost_) repost_->timeMinIs(Qit::infinity);
    return;
  }
  ++failures_;
  QTRACE(macTrace(), 0,
         "HwInitWriteSm::handleCmdsResult modId " << modId << " " << writeName() << " not written (failure "
                                                  << failures_ << " in a row)");
  // Past its retries the write is logged once and then made again every longest delay until the chip
  // takes it: a chip that heals later still learns and ages as it should.
  bool const givenUp = failures_ > L2TableReadSm::maxFailedReadRetries;
  // Testing for equality logs once per streak: were the limit 5, failure 6 would log and failure 7
  // would only wait the longest delay. A success sets the count to 0, so a later streak can log
  // again.
  if (failures_ == L2TableReadSm::maxFailedReadRetries + 1)
    Qit::log(hwInitWriteFailed, std::uint32_t(modId.value()), writeName(), failures_);
  Qit::Seconds const delay = givenUp ? kLongestRetryDelay : retryDelay(failures_);
  if (delay <= 0.0) {
    handleRepost();
    return;
  }
  if (!repost_) repost_ = std::make_unique<Repost>(this);
  repost_->timeMinIs(Qit::now() + delay);
}

Qit::Ptr<Qit::GenericIf> HwInitWriteSm::qitReflectOp(Qit::GenericIf::AttributeOp const& op,
                                                     Qit::GenericIf const* i, Qit::GenericIf const* v,
                                                     bool c) {
  using namespace Reflect;
  // The case numbers follow the order of the names in the header's KELDA_SCHAN_REFLECT line; a
  // member added there needs its case at the same position. Other ids go to the base.
  switch (op.id - qitReflectFirst) {
    case 0:
      return constructorMember("writeName", op, i, c, [&] { return Qit::String8(writeName()); });
    case 1:
      return constructorMember("failures", op, i, c, [&] { return failures_; });
    default:
      return parentOp<KeldaL2BaseSm>(this, op, i, v, c);
  }
}

}  // namespace KeldaL2
