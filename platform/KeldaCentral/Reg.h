// A register holder: where a register read's answer lands.
//
// A register read command holds one (counted) and fills it when the chip's answer arrives: the low and
// high 32-bit words and `readStatus`, which says a value has been delivered. `clear()` empties all three
// before a new read.
#pragma once

#include <cstdint>

#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace KeldaCentral {

// Register widths of the chip library's register commands.
enum HwRegWidth : std::uint32_t {
  hwRegWidth32 = 0,
  hwRegWidth64 = 1,
};

class Reg : public Qit::PtrInterface {
 public:
  std::uint32_t regLo() const { return regLo_; }
  std::uint32_t regHi() const { return regHi_; }
  bool readStatus() const { return readStatus_; }
  void regLoIs(std::uint32_t v) { regLo_ = v; }
  void regHiIs(std::uint32_t v) { regHi_ = v; }
  void readStatusIs(bool v) { readStatus_ = v; }
  void clear() {
    regLo_ = 0;
    regHi_ = 0;
    readStatus_ = false;
  }

 private:
  friend Qit::Ptr<Reg> regFactory();
  Reg() = default;
  std::uint32_t regLo_ = 0;
  std::uint32_t regHi_ = 0;
  bool readStatus_ = false;
};

Qit::Ptr<Reg> regFactory();

}  // namespace KeldaCentral
