// The host's fast-upgrade library: its debug configuration record, mounted by agents that take part in a
// fast upgrade ("wup/debug/config"). The layer-2 agents hold it and read nothing of it, so the stand-in
// carries no attributes.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Wup {

class DebugConfig : public Qit::Entity {
 public:
  QIT_DECLARE(DebugConfig, Qit::Entity, "Wup::DebugConfig", QIT_NO_ATTRS)
  explicit DebugConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Wup
