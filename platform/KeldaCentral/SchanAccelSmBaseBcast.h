// The chip library's S-channel accelerator machine for several chips: one command ring whose commands go
// to every chip their chip mask names.
//
// Built from a name, an accelerator index and the chip information of the chips it serves. Coprocessors are
// registered with `coprocessorStatus()->coprocessorIs(cop)` (one per chip, typically); each becomes
// attached when its chips are (SchanAccelSmCore). `cleanup(module)` is a module's leaving, which keeps the
// ring running. Everything else is SchanAccelSmCore's.
#pragma once

#include <cstdint>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/SchanAccelSmCore.h"

namespace KeldaCentral {

class SchanAccelSmBaseBcast : public SchanAccelSmCore {
 public:
  ChipInfo const& chipInfo() const { return chipInfo_; }
  // A module left: the accelerator drops what it keeps for it (this one keeps nothing per module; the
  // ring and the other modules go on). cleanup() without a module stops the whole ring.
  using SchanAccelSmCore::cleanup;
  virtual void cleanup(std::uint32_t modId);

 protected:
  SchanAccelSmBaseBcast(Qit::Name name, AccelIndex accelIndex, ChipInfo chipInfo)
      : SchanAccelSmCore(std::move(name), accelIndex), chipInfo_(std::move(chipInfo)) {}

 private:
  ChipInfo chipInfo_;
};

}  // namespace KeldaCentral
