// A coprocessor: the S-channel front end through which command rings reach one or more chips.
//
// A value: its name (the key under which accelerators keep it, e.g. "KeldaL2-cop" and its id), its id and
// the chips it serves (`fapmask`). It counts as attached while every chip of its mask has an attached
// device (SchanDeviceRegistry).
#pragma once

#include <cstdint>
#include <ostream>

#include "Qit/Types.h"
#include "SchanAccel/Fapmask.h"

namespace SchanAccel {

class Coprocessor {
 public:
  Coprocessor() = default;
  Coprocessor(Qit::String8 name, std::uint32_t copId, Fapmask const& fapmask)
      : name_(std::move(name)), copId_(copId), fapmask_(fapmask) {}

  Qit::String8 const& name() const { return name_; }
  std::uint32_t copId() const { return copId_; }
  Fapmask const& fapmask() const { return fapmask_; }

  friend bool operator==(Coprocessor const& a, Coprocessor const& b) {
    return a.name_ == b.name_ && a.copId_ == b.copId_ && a.fapmask_ == b.fapmask_;
  }

 private:
  Qit::String8 name_;
  std::uint32_t copId_ = 0;
  Fapmask fapmask_;
};

std::ostream& operator<<(std::ostream& os, Coprocessor const& cop);

}  // namespace SchanAccel
