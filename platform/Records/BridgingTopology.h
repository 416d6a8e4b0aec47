// The host bridging library's spanning-tree topology records, as the forwarding library's spanning-tree
// machine takes them: the topology configuration (`Bridging::Topology::Config`), the topology status
// (`Bridging::Topology::Status`) and the per-instance status (`Bridging::Topology::Inst::Status`). The
// stand-in records carry no attributes yet: the layer-2 agent only passes them on to the machine.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Bridging {
namespace Topology {

class Config : public Qit::Entity {
 public:
  QIT_DECLARE(Config, Qit::Entity, "Bridging::Topology::Config", QIT_NO_ATTRS)
  explicit Config(Qit::Name const& name) : Qit::Entity(name) {}
};

class Status : public Qit::Entity {
 public:
  QIT_DECLARE(Status, Qit::Entity, "Bridging::Topology::Status", QIT_NO_ATTRS)
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
};

// A port's spanning-tree state in one topology.
enum class PortState : std::uint32_t {
  disabled = 0,
  blocking = 1,
  listening = 2,
  learning = 3,
  forwarding = 4
};

namespace Inst {

class Status : public Qit::Entity {
 public:
  QIT_DECLARE(Status, Qit::Entity, "Bridging::Topology::Inst::Status", QIT_NO_ATTRS)
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Inst
}  // namespace Topology
}  // namespace Bridging
