// The chip layer's published port groups ("hardware/kelda/feature/vlanxlate/egrPortToPgId"): per chip
// port, the egress port-group id its module gave it and how many entries hold it.
//
//   Kelda::KeldaPgid        {id, refCount}: the port-group id (1 up) and its reference count; {0, 0}, the
//                           default, is what a port without a group reads as
//   Kelda::KeldaPortToPgId  keldaPortToPgId: KeldaModPort (module, port) -> KeldaPgid
//
// The egress VLAN translation manager is the only writer; the rest of the chip layer reads a port's group
// here (the simulated chip's egress pipeline, for one). Only the contents are the library's contract.
#pragma once

#include "KeldaCentral/KeldaPortTypes.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace Kelda {

class KeldaPgid : public Qit::Value {
 public:
#define KELDA_PGID_ATTRS(A)      \
  A(SCALAR, id, Id, Qit::U32, 0) \
  A(SCALAR, refCount, RefCount, Qit::U32, 0)
  QIT_VALUE(KeldaPgid, Qit::Value, "Kelda::KeldaPgid", KELDA_PGID_ATTRS)
#undef KELDA_PGID_ATTRS
  void refCountDec(Qit::U32 n = 1) { refCountIs(refCount() - n); }
};

class KeldaPortToPgId : public Qit::Entity {
 public:
#define KELDA_PORT_TO_PG_ID_ATTRS(A) \
  A(COLL, keldaPortToPgId, KeldaPortToPgId, ::Qit::HashMap, ::KeldaCentral::KeldaModPort, ::Kelda::KeldaPgid)
  QIT_DECLARE(KeldaPortToPgId, Qit::Entity, "Kelda::KeldaPortToPgId", KELDA_PORT_TO_PG_ID_ATTRS)
#undef KELDA_PORT_TO_PG_ID_ATTRS
  explicit KeldaPortToPgId(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Kelda
