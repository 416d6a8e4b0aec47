// The fast-server-failover library's hardware status ("fastserverfailover/hardware/status"): the hardware
// agents announce here that they support the feature (`supported`). Only the flag is the library's
// contract here.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace FastServerFailover::Hardware {

class Status : public Qit::Entity {
 public:
#define FSF_HARDWARE_STATUS_ATTRS(A) A(SCALAR, supported, Supported, bool, false)
  QIT_DECLARE(Status, Qit::Entity, "FastServerFailover::Hardware::Status", FSF_HARDWARE_STATUS_ATTRS)
#undef FSF_HARDWARE_STATUS_ATTRS
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace FastServerFailover::Hardware
