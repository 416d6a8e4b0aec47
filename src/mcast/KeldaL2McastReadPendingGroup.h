// KeldaL2::ReadPendingMcastGroup: the record of one multicast group while the hardware-table debug commands
// read it back from every chip module, with its per-module value KeldaL2::SchanReadPendingOperation.
//
// Role on the multicast road: the group manager creates one per group it reads (one S-channel read per
// module), gives each module a raw bitmap for its read to fill (`rawUnitBmpIs`) and records the module's
// outstanding read (`pendingOperationIs`); the multicast reactor removes an answered read
// (`pendingOperationDel`) and, when none is left, prints the group from the raw bitmaps and drops the record.
//
// Owns: the raw bitmaps (kept in ascending module id) and the outstanding reads (each holds a counted
// reference to its module's raw bitmap). Borrows nothing.
//
// Invariants: `mcastId` never changes; a module has at most one raw bitmap and one outstanding read; a
// removal is made before the reactors hear of it, so a reactor that finds no read left has seen the last
// answer.
#pragma once

#include "KeldaCentral/ModId.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "mcast/KeldaL2McastChipProgrammer.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

// One module's outstanding read of a group: the read's transaction id and the raw bitmap it fills. Compared
// attribute by attribute, the bitmap by identity; the default names no module (64).
class SchanReadPendingOperation : public Qit::Value {
 public:
#define KELDAL2_SCHAN_READ_PENDING_OPERATION_ATTRS(A)    \
  A(SCALAR, modId, ModId, ::KeldaCentral::ModId, 64)     \
  A(SCALAR, transactionId, TransactionId, ::Qit::U64, 0) \
  A(SCALAR, rawBmp, RawBmp, ::Qit::Ptr<::KeldaL2::RawUnitBitmap>)
  QIT_VALUE(SchanReadPendingOperation, Qit::Value, "KeldaL2::SchanReadPendingOperation",
            KELDAL2_SCHAN_READ_PENDING_OPERATION_ATTRS)
#undef KELDAL2_SCHAN_READ_PENDING_OPERATION_ATTRS
};

class ReadPendingMcastGroup : public Qit::PtrInterface {
 public:
#define KELDAL2_READ_PENDING_MCAST_GROUP_ATTRS(A)                                      \
  A(RO, mcastId, McastId, ::KeldaL2::McastId)                                          \
  A(COLL, rawUnitBmp, RawUnitBmp, ::Qit::RbTreeMap, ::KeldaCentral::ModId,             \
    ::Qit::Ptr<::KeldaL2::RawUnitBitmap>)                                              \
  A(COLL_V, pendingOperation, PendingOperation, ::Qit::HashMap, ::KeldaCentral::ModId, \
    ::KeldaL2::SchanReadPendingOperation, modId)
  QIT_DECLARE(ReadPendingMcastGroup, Qit::PtrInterface, "KeldaL2::ReadPendingMcastGroup",
              KELDAL2_READ_PENDING_MCAST_GROUP_ATTRS)
#undef KELDAL2_READ_PENDING_MCAST_GROUP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list holding the group id alone.
  static Qit::Ptr<ReadPendingMcastGroup> qitConstruct(Qit::GenericIf::List const& args);

  explicit ReadPendingMcastGroup(McastId const& mcastId);
  ~ReadPendingMcastGroup() override;

  // The module's raw bitmap; a new, all-zero one of `maxPorts` ports when the module has none (the
  // reactors then hear of it). An existing bitmap is returned as it is, whatever its port count.
  Qit::Ptr<RawUnitBitmap> rawUnitBmpIs(KeldaCentral::ModId modId, Qit::U32 maxPorts);
};

Qit::Ptr<ReadPendingMcastGroup> readPendingMcastGroupFactory(McastId const& mcastId);

}  // namespace KeldaL2
