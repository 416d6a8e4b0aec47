// The central chip library's port-table write requests of one agent: the writes of a port table (here the
// source trunk map) that the agent asks the chip layer to make. A request is keyed by the entry it writes
// (`PortTabWriteRequestKey`: the module twice, as the table's two module columns, the port and the kind of
// request) and names the value to write; the directory keeps the latest value per key. The source trunk
// map's kinds: 1 the port's source virtual port index, 0 the flag that makes that index valid (0 or missing:
// no valid index). The layer-2 agent withdraws every pending request when it becomes active
// ("hardware/kelda/globalStatus/keldalag/tableMgrDir/sourceTrunkMap/KeldaL2").
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaCentral {

class PortTabWriteRequestKey : public Qit::Value {
 public:
#define KELDA_PORT_TAB_WRITE_REQUEST_KEY_ATTRS(A) \
  A(SCALAR, modId, ModId, ::Qit::U16, 0)          \
  A(SCALAR, modId2, ModId2, ::Qit::U16, 0)        \
  A(SCALAR, port, Port, ::Qit::U16, 0)            \
  A(SCALAR, kind, Kind, ::Qit::U32, 0)
  QIT_VALUE(PortTabWriteRequestKey, Qit::Value, "KeldaCentral::PortTabWriteRequestKey",
            KELDA_PORT_TAB_WRITE_REQUEST_KEY_ATTRS)
#undef KELDA_PORT_TAB_WRITE_REQUEST_KEY_ATTRS
};
inline Qit::String8 valueToStrep(PortTabWriteRequestKey const& v) { return v.qitStrep(); }

class PortTabWriteRequestDir : public Qit::Entity {
 public:
#define KELDA_PORT_TAB_WRITE_REQUEST_DIR_ATTRS(A) \
  A(COLL, request, Request, ::Qit::HashMap, ::KeldaCentral::PortTabWriteRequestKey, ::Qit::U32)
  QIT_DECLARE(PortTabWriteRequestDir, Qit::Entity, "KeldaCentral::PortTabWriteRequestDir",
              KELDA_PORT_TAB_WRITE_REQUEST_DIR_ATTRS)
#undef KELDA_PORT_TAB_WRITE_REQUEST_DIR_ATTRS
  explicit PortTabWriteRequestDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()

  // Asks for one write: stores `value` under `key` (the latest value per key is kept).
  void postRequest(PortTabWriteRequestKey const& key, Qit::U32 value) { requestIs(key, value); }
};

}  // namespace KeldaCentral
