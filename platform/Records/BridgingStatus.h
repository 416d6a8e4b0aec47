// The host bridging library's status of the forwarding databases (`Bridging::Status`): per FID, the hosts the
// switch knows, learned or configured.
//
//   Bridging::Status      fdbStatus: FID (16 bits) -> Bridging::FdbStatus, in FID order
//   Bridging::FdbStatus   learnedHost: MAC address -> Bridging::LearnedHost {macAddr, intf, entryType,
//                         moveCount, lastMoveTime}
// `moveCount` and `lastMoveTime` are the library's bookkeeping of a dynamic host (a host published from the
// chips after a warm restart starts at 1 and the time of the restart; a static one at 0 and 0.0).
// A lookup of a missing key yields null (or the default host) and never inserts.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Bridging {

class LearnedHost : public Qit::Value {
 public:
#define BRIDGING_LEARNED_HOST_ATTRS(A)                                             \
  A(SCALAR, macAddr, MacAddr, ::Nexo::EthAddr, ::Nexo::EthAddr())                  \
  A(SCALAR, intf, Intf, ::Nexo::IntfId, ::Nexo::IntfId())                          \
  A(SCALAR, entryType, EntryType, ::Bridging::EntryType, ::Bridging::EntryType(0)) \
  A(SCALAR, moveCount, MoveCount, ::Qit::U32, 0)                                   \
  A(SCALAR, lastMoveTime, LastMoveTime, double, 0.0)
  QIT_VALUE(LearnedHost, Qit::Value, "Bridging::LearnedHost", BRIDGING_LEARNED_HOST_ATTRS)
#undef BRIDGING_LEARNED_HOST_ATTRS
};
inline Qit::String8 valueToStrep(LearnedHost const& v) { return v.qitStrep(); }

class FdbStatus : public Qit::PtrInterface {
 public:
#define BRIDGING_FDB_STATUS_ATTRS(A) \
  A(SCALAR, fid, Fid, ::Qit::U16, 0) \
  A(COLL_V, learnedHost, LearnedHost, ::Qit::HashMap, ::Nexo::EthAddr, ::Bridging::LearnedHost, macAddr)
  QIT_DECLARE(FdbStatus, Qit::PtrInterface, "Bridging::FdbStatus", BRIDGING_FDB_STATUS_ATTRS)
#undef BRIDGING_FDB_STATUS_ATTRS
  explicit FdbStatus(std::uint16_t fid) { fidIs(fid); }
};

class Status : public Qit::Entity {
 public:
#define BRIDGING_STATUS_ATTRS(A) \
  A(COLL, fdbStatus, FdbStatus, ::Qit::RbTreeMap, ::Qit::U16, ::Qit::Ptr<::Bridging::FdbStatus>)
  QIT_DECLARE(Status, Qit::Entity, "Bridging::Status", BRIDGING_STATUS_ATTRS)
#undef BRIDGING_STATUS_ATTRS
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Bridging
