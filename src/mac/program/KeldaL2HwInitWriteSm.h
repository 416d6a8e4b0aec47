// KeldaL2::HwInitWriteSm: makes one of a module's start-up register writes again until the chip takes it.
//
// Role on the MAC road: a module's MAC programmer switches hardware aging off and the modification FIFO on
// as the module starts (`hwInit`), each one register write. Each write travels in a batch whose completion
// this machine receives (`handleCmdsResult`, as a register read's waiting machine does): a write the chip
// did not take (an error answer, a lost completion) is made again after the re-post delay of its failures in
// a row (retryDelay); past L2TableReadSm::maxFailedReadRetries re-posts it is logged once
// ("KELDAL2_L2_HW_INIT_WRITE_FAILED") and made again every longest delay (kLongestRetryDelay) until the
// chip takes it. A chip with no coprocessor attached takes no write at all: nothing is re-posted meanwhile,
// and the write is made again when the coprocessor attaches (the programmer starts the whole module again
// when it was started without one).
//
// Owned by the programmer (one per write), which it reaches through a plain pointer that the programmer
// clears as it goes (`programmerDel`); a batch in flight holds the machine until it completes.
#pragma once

#include <cstdint>
#include <memory>

#include "KeldaCentral/ModId.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/LogHandle.h"
#include "schan/KeldaL2SchanCmds.h"

namespace KeldaL2 {

class KeldaSchanMacProgrammer;

// The log message raised when a start-up register write of a module was never taken.
Qit::LogHandle& keldaL2HwInitWriteFailed();

class HwInitWriteSm : public KeldaL2BaseSm {
  KELDA_SCHAN_REFLECT(KeldaL2BaseSm, "KeldaL2::HwInitWriteSm", "writeName", "failures")
  QIT_PLAIN_TYPE_RECORD()

 public:
  enum Write : std::uint8_t { agingOff, fifoOn };

  HwInitWriteSm(KeldaSchanMacProgrammer* programmer, Write write);
  ~HwInitWriteSm() override;

  Write write() const { return write_; }
  // "the hardware aging register" or "the L2 modification FIFO enable register".
  char const* writeName() const;
  // Failed writes in a row (0 once the chip took it, or at a new start of the module).
  std::uint32_t failures() const { return failures_; }

  // A new start of the module: the write is sent afresh, the failures and a waiting re-post forgotten.
  void restart();
  void handleCmdsResult(KeldaCentral::ModId modId, bool taken) override;
  // The module's coprocessor attached: a write refused for want of it is made again.
  void handleAttached();
  // The programmer is going: nothing is sent any more.
  void programmerDel();
  // Sends the write again (its re-post is due).
  void handleRepost();

 private:
  struct Repost : Qit::Clock::NotifieeConst {
    explicit Repost(HwInitWriteSm* o)
        : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), owner(o) {}
    void onTime() override { owner->handleRepost(); }
    HwInitWriteSm* owner;
  };

  KeldaSchanMacProgrammer* programmer_;
  Write const write_;
  std::uint32_t failures_ = 0;
  bool waitsForAttach_ = false;
  std::unique_ptr<Repost> repost_;
};

}  // namespace KeldaL2
