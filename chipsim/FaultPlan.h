// The faults a test or a scenario sets on one simulated chip.
//
// - errorNext(n, code): the next n messages the chip receives fail: the answer carries the error bit and
//   code, the ring is told the failed address (the message's address word), and nothing is executed.
// - errorAt(addr, code, healOnWrite): every message that touches S-channel address addr fails there,
//   single accesses and bulk transfers alike; a bulk transfer moves the entries before the failed one and
//   stops. With healOnWrite the fault behaves like a damaged entry: the first write of that address
//   succeeds and clears it.
// - errorIn(first, count, code, writesOnly): the same for every address of a range (a whole table, or a
//   run of its entries); with writesOnly only what writes there fails (a chip that refuses the writes of
//   a table but still answers its reads). A range never heals.
// - loseCompletions(n): the next n messages execute, but their completions never reach the ring, so
//   their batches stay in flight (their owners' time-outs deal with them).
// - wrongAckNext(n): the next n messages execute, but their answer carries the request's own opcode in
//   place of its acknowledgement's (a chip answering out of protocol), without the error bit.
// A detached coprocessor is set on the chip itself (Chip::detachedIs), since the accelerators are told.
//
// The plan is plain data owned by its chip; the chip consults it for every message.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "chipsim/ChipLayout.h"

namespace ChipSim {

class FaultPlan {
 public:
  struct AddressFault {
    std::uint8_t code = errParity;
    bool healOnWrite = false;
    bool writesOnly = false;
  };
  struct RangeFault {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    AddressFault fault;
  };

  void errorNextIs(std::uint32_t count, std::uint8_t code = errParity) {
    errorNext_ = count;
    errorNextCode_ = code;
    replanned();
  }
  std::uint32_t errorNext() const { return errorNext_; }
  void errorAtIs(std::uint32_t addr, std::uint8_t code = errParity, bool healOnWrite = false) {
    errorAt_[addr] = AddressFault{code, healOnWrite, false};
    replanned();
  }
  void errorAtDel(std::uint32_t addr) {
    errorAt_.erase(addr);
    replanned();
  }
  // A fault of any kind covers addr (an address or a range; writes-only ones included).
  bool errorAt(std::uint32_t addr) const { return faultAt(addr) != nullptr; }
  void errorInIs(std::uint32_t first, std::uint32_t count, std::uint8_t code = errParity,
                 bool writesOnly = false);
  std::vector<RangeFault> const& errorRanges() const { return ranges_; }
  bool anyAddressFault() const { return addressFaults_; }
  void loseCompletionsIs(std::uint32_t count) {
    loseCompletions_ = count;
    replanned();
  }
  void wrongAckNextIs(std::uint32_t count) {
    wrongAckNext_ = count;
    replanned();
  }
  std::uint32_t wrongAckNext() const { return wrongAckNext_; }
  std::uint32_t loseCompletions() const { return loseCompletions_; }
  void clear();

  // Whether a fault is planned for the next messages whatever they touch (errorNext, loseCompletions,
  // wrongAckNext): the chip takes each of them from the plan only then.
  bool anyMessageFault() const { return messageFaults_; }
  // Used by the chip, once per message.
  bool takeErrorNext(std::uint8_t& code) {
    if (errorNext_ == 0) return false;
    --errorNext_;
    code = errorNextCode_;
    replanned();
    return true;
  }
  bool takeWrongAck() {
    if (wrongAckNext_ == 0) return false;
    --wrongAckNext_;
    replanned();
    return true;
  }
  bool takeLostCompletion() {
    if (loseCompletions_ == 0) return false;
    --loseCompletions_;
    replanned();
    return true;
  }
  // Whether a read (write) of addr fails: a writes-only fault lets reads by, a healing one a write.
  bool failsRead(std::uint32_t addr) const;
  bool failsWrite(std::uint32_t addr) const;
  // The lowest address in [first, first + count) that fails a read (a write, with forWrite), if any.
  std::optional<std::uint32_t> firstFaultIn(std::uint32_t first, std::uint32_t count,
                                            bool forWrite = false) const;
  std::uint8_t faultCode(std::uint32_t addr) const;
  // A write of addr succeeded: a healing fault there is gone.
  void written(std::uint32_t addr);
  // Whether a write of addr may go through although addr is faulty (a healing fault).
  bool healsOnWrite(std::uint32_t addr) const;

 private:
  // The fault at addr: its own address fault first, else the first range over it; null: none.
  AddressFault const* faultAt(std::uint32_t addr) const;
  // Keeps the two tests the chip makes on every message (anyMessageFault, anyAddressFault) as one flag
  // each, after every change of the plan.
  void replanned() {
    messageFaults_ = (errorNext_ | loseCompletions_ | wrongAckNext_) != 0;
    addressFaults_ = !errorAt_.empty() || !ranges_.empty();
  }

  std::uint32_t errorNext_ = 0;
  std::uint8_t errorNextCode_ = errParity;
  std::uint32_t loseCompletions_ = 0;
  std::uint32_t wrongAckNext_ = 0;
  std::map<std::uint32_t, AddressFault> errorAt_;
  std::vector<RangeFault> ranges_;
  bool messageFaults_ = false;
  bool addressFaults_ = false;
};

}  // namespace ChipSim
