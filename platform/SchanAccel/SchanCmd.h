// One S-channel command, as a command ring sees it.
//
// The ring asks a command its sizes in 32-bit words (`dwc_write`, `dwc_read`) and has it write its request
// into the ring slot (`fillCmdIntoBuf`), unless it wrote it ahead (`fillCmdAheadIntoBuf`) and says it still
// holds (`filledAheadStill`: sizes and chips are then those of then); has the next command write its hint
// (`fillCmdAheadIntoBuf`, else `fillAheadIntoBuf`); asks the chips it goes to (`fapmask`) unless written
// ahead; sends the request to every chip of the mask; when a chip reports an S-channel error, hands the error
// (the chip and the failed S-channel address) to `handleError`; and finally hands each chip's answer
// (`dwc_read` words, zeroed when the chip answered nothing) to `readRespFromBuf`.
//
// SchanCmdBase is the interface, the S-channel header version (`hver`, which chooses the header
// layout) and the shadow table whose entry the command writes, if any (`tableIs`, held counted until the
// command goes); SchanCmd adds the link that queues it in a batch (SchanCmds). A command is in at most one
// batch at a time. Commands are counted objects held through Qit::Ptr, by their batch while queued.
#pragma once

#include <cstdint>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "SchanAccel/Fapmask.h"
#include "SchanAccel/HwTableBase.h"

namespace SchanAccel {

class SchanCmds;

// What a command wrote of its whole request ahead (fillCmdAheadIntoBuf): the request's words (0: nothing
// written) and its answer's (dwc_read() as it was then), so that the ring need not ask for the second.
struct AheadRequest {
  std::uint32_t words = 0;
  std::uint32_t readWords = 0;
};

// An error the ring met while running a command on one chip.
struct AccelErrorState {
  enum Kind : std::uint8_t {
    schanError = 0,          // the chip answered with an S-channel error at failedAddr
    noCoprocessor = 1,       // the chip has no attached coprocessor: the command was not executed
    completionTimedOut = 2,  // the chip's completion never came (or the command never ran after one
                             // that was lost) within the ring's completion time-out
  };
  FapId fapId;
  Kind kind = schanError;
  std::uint32_t failedAddr = 0;
  std::uint8_t errorCode = 0;
};

class SchanCmdBase : public Qit::PtrInterface {
 public:
  // Request and answer lengths in 32-bit words.
  virtual std::uint32_t dwc_write() const = 0;
  virtual std::uint32_t dwc_read() const { return 0; }
  virtual Fapmask fapmask() const = 0;
  // Writes dwc_write() words at buf (little-endian words, word 0 first).
  virtual void fillCmdIntoBuf(std::uint8_t* buf) const = 0;
  // The look-ahead hint of the command (SchanDevice::schanAhead): the words of its request a chip needs
  // to find what the command will touch, written into buf (bufWords words, zeroed by the caller) while an
  // earlier command runs. Returns the words written, 0 for no hint (the default). It writes no trace,
  // changes nothing the command or a chip answers and never stops the agent; the request itself is still
  // written by fillCmdIntoBuf when the command runs.
  virtual std::uint32_t fillAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const {
    (void)buf;
    (void)bufWords;
    return 0;
  }
  // The whole request written ahead, while an earlier command of the ring's pass runs: the dwc_write()
  // words fillCmdIntoBuf would write, into buf (bufWords words, zeroed by the caller), which the ring then
  // also shows the chips as the look-ahead hint. A command does it only where that fill writes no trace,
  // cannot stop the agent and reads nothing an earlier command's answer can change. Returns the words
  // written with the answer's words, or no words (the default; nothing written): the ring then asks
  // fillAheadIntoBuf for the hint.
  virtual AheadRequest fillCmdAheadIntoBuf(std::uint8_t* buf, std::uint32_t bufWords) const {
    (void)buf;
    (void)bufWords;
    return {};
  }
  // Asked when the command runs, after its fillCmdAheadIntoBuf in the same pass: true when the request
  // written then is still the one fillCmdIntoBuf would write (trace nothing), of the sizes and chips of then,
  // so that the ring sends it without filling again or asking them; false: the ring asks and fills again.
  virtual bool filledAheadStill() const { return false; }
  // Decodes one chip's answer of dwc_read() words.
  virtual void readRespFromBuf(std::uint8_t const* buf) { (void)buf; }
  // The ring met an error running this command; `batch` is the batch the command is in.
  virtual void handleError(AccelErrorState const& error, Qit::Ptr<SchanCmds> const& batch) {
    (void)error;
    (void)batch;
  }

  std::uint32_t hver() const { return hver_; }
  virtual void hverIs(std::uint32_t hver) { hver_ = hver; }

  Qit::Ptr<HwTableBase> const& table() const { return table_; }
  virtual void tableIs(Qit::Ptr<HwTableBase> const& table) { table_ = table; }

 protected:
  explicit SchanCmdBase(std::uint32_t hver = 0) : hver_(hver) {}

 private:
  std::uint32_t hver_;
  Qit::Ptr<HwTableBase> table_;
};

class SchanCmd : public SchanCmdBase {
 public:
  // The next command of the batch this one is queued in.
  SchanCmd* nextCmd() const { return next_.ptr(); }
  bool queued() const { return queued_; }

 protected:
  using SchanCmdBase::SchanCmdBase;

 private:
  friend class SchanCmds;
  Qit::Ptr<SchanCmd> next_;
  bool queued_ = false;
};

}  // namespace SchanAccel
