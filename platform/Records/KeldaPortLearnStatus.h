// The chip layer's port learn status record ("hardware/kelda/centralStatus/feature/l2/portLearnStatus"):
// per interface, whether the chips learn source MACs on it. The MAC address state machine writes 0
// (learning on) and 1 (learning off), the 802.1X hook writes 2 (learning follows the 802.1X host mode);
// the chip layer and other features watch it per interface. Only the numbers are the library's contract;
// the names are the stand-in's.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

#define KELDA_LEARN_STATUSES(E) \
  E(learnStatusEnabled, 0) E(learnStatusDisabled, 1) E(learnStatusDot1xHostMode, 2)
QIT_ENUM(LearnStatus, std::uint32_t, "LearnStatus", KELDA_LEARN_STATUSES)
#undef KELDA_LEARN_STATUSES

}  // namespace KeldaCentral

namespace Kelda {

class KeldaPortLearnStatus : public Qit::Entity {
 public:
#define KELDA_PORT_LEARN_STATUS_ATTRS(A) \
  A(COLL, learnStatus, LearnStatus, ::Qit::HashMap, ::Nexo::IntfId, ::KeldaCentral::LearnStatus)
  QIT_DECLARE(KeldaPortLearnStatus, Qit::Entity, "Kelda::KeldaPortLearnStatus", KELDA_PORT_LEARN_STATUS_ATTRS)
#undef KELDA_PORT_LEARN_STATUS_ATTRS
  explicit KeldaPortLearnStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Kelda
