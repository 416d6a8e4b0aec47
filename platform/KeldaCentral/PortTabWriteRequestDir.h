// The central chip library's port-table write requests of one agent: the writes of a port table (here the
// source trunk map) that the agent asks the chip layer to make, keyed by the table index (the port), each
// naming the value to write (the trunk). The layer-2 agent withdraws every pending request when it becomes
// active ("hardware/kelda/globalStatus/keldalag/tableMgrDir/sourceTrunkMap/KeldaL2").
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"

namespace KeldaCentral {

class PortTabWriteRequestDir : public Qit::Entity {
 public:
#define KELDA_PORT_TAB_WRITE_REQUEST_DIR_ATTRS(A) \
  A(COLL, request, Request, ::Qit::HashMap, ::Qit::U32, ::Qit::U32)
  QIT_DECLARE(PortTabWriteRequestDir, Qit::Entity, "KeldaCentral::PortTabWriteRequestDir",
              KELDA_PORT_TAB_WRITE_REQUEST_DIR_ATTRS)
#undef KELDA_PORT_TAB_WRITE_REQUEST_DIR_ATTRS
  explicit PortTabWriteRequestDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace KeldaCentral
