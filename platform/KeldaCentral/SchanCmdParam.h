// What addresses a chip-library write command: the chips it goes to and the transaction it serves.
//
// SchanCmdParamBcast is the part every broadcast command parameter shares (`cmdmask`, `transactionId`);
// the system's own table-write parameter extends it. SchanCmdParam is the chip library's parameter of its
// memory-write command, built from a coprocessor's mask with everything else zero.
#pragma once

#include <cstdint>

#include "SchanAccel/Fapmask.h"

namespace KeldaCentral {

class SchanCmdParamBcast {
 public:
  SchanCmdParamBcast() = default;
  SchanCmdParamBcast(SchanAccel::Fapmask const& cmdmask, std::uint64_t transactionId)
      : cmdmask_(cmdmask), transactionId_(transactionId) {}

  SchanAccel::Fapmask const& cmdmask() const { return cmdmask_; }
  void cmdmaskIs(SchanAccel::Fapmask const& m) { cmdmask_ = m; }
  std::uint64_t transactionId() const { return transactionId_; }
  void transactionIdIs(std::uint64_t const& t) { transactionId_ = t; }

  friend bool operator==(SchanCmdParamBcast const& a, SchanCmdParamBcast const& b) {
    return a.cmdmask_ == b.cmdmask_ && a.transactionId_ == b.transactionId_;
  }

 private:
  SchanAccel::Fapmask cmdmask_;
  std::uint64_t transactionId_ = 0;
};

class SchanCmdParam : public SchanCmdParamBcast {
 public:
  using SchanCmdParamBcast::SchanCmdParamBcast;
  explicit SchanCmdParam(SchanAccel::Fapmask const& cmdmask) : SchanCmdParamBcast(cmdmask, 0) {}
};

}  // namespace KeldaCentral
