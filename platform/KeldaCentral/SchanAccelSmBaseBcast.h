// The chip library's S-channel accelerator machine for several chips: one command ring whose commands go
// to every chip their chip mask names.
//
// Built from a name, an accelerator index and the chip information of the chips it serves. Coprocessors are
// registered with `coprocessorStatus()->coprocessorIs(cop)` (one per chip, typically); each becomes
// attached when its chips are (SchanAccelSmCore). Everything else is SchanAccelSmCore's.
#pragma once

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/SchanAccelSmCore.h"

namespace KeldaCentral {

class SchanAccelSmBaseBcast : public SchanAccelSmCore {
 public:
  ChipInfo const& chipInfo() const { return chipInfo_; }

 protected:
  SchanAccelSmBaseBcast(Qit::Name name, AccelIndex accelIndex, ChipInfo chipInfo)
      : SchanAccelSmCore(std::move(name), accelIndex), chipInfo_(std::move(chipInfo)) {}

 private:
  ChipInfo chipInfo_;
};

}  // namespace KeldaCentral
