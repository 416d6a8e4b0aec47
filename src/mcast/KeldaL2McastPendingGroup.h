// The per-module value of a multicast group whose hardware writes are outstanding.
//
// Role on the multicast road: a group reaches the chips as one L2MC entry write per chip module, each
// answered on its own by that module's engine. The group manager records, per module, the write request
// it handed to the module's engine (`SchanMcastGroupPendingOperation`: module, transaction id, the one-chip
// bitmap written); the multicast reactor matches each completion against it by module and transaction id.
// The all-ones transaction id marks a module still to be written, with no request outstanding.
//
// A value: owns a counted reference to its bitmap; compared attribute by attribute, the bitmap by identity.
#pragma once

#include "KeldaCentral/ModId.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "mcast/KeldaL2McastChipProgrammer.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

class SchanMcastGroupPendingOperation : public Qit::Value {
 public:
  // The transaction id of a module that is still to be written and has no request outstanding.
  static constexpr Qit::U64 notSent = ~Qit::U64(0);

#define KELDAL2_SCHAN_MCAST_GROUP_PENDING_OPERATION_ATTRS(A) \
  A(SCALAR, modId, ModId, ::KeldaCentral::ModId, 64)         \
  A(SCALAR, transactionId, TransactionId, ::Qit::U64, 0)     \
  A(SCALAR, singleChipBmp, SingleChipBmp, ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>)
  QIT_VALUE(SchanMcastGroupPendingOperation, Qit::Value, "KeldaL2::SchanMcastGroupPendingOperation",
            KELDAL2_SCHAN_MCAST_GROUP_PENDING_OPERATION_ATTRS)
#undef KELDAL2_SCHAN_MCAST_GROUP_PENDING_OPERATION_ATTRS
};

// A group being written to the chip modules: the hardware group wanted and, per module, the one outstanding
// or deferred write. A lookup of a module without one gives {module 64, transaction id 0, no bitmap}.
class PendingMcastGroup : public Qit::PtrInterface {
 public:
#define KELDAL2_PENDING_MCAST_GROUP_ATTRS(A)                                           \
  A(RO, mcastId, McastId, ::KeldaL2::McastId)                                          \
  A(SCALAR, hwBitmap, HwBitmap, ::Qit::Ptr<::KeldaL2::HardwareL2McastBitmap const>)    \
  A(COLL_V, pendingOperation, PendingOperation, ::Qit::HashMap, ::KeldaCentral::ModId, \
    ::KeldaL2::SchanMcastGroupPendingOperation, modId)
  QIT_DECLARE(PendingMcastGroup, Qit::PtrInterface, "KeldaL2::PendingMcastGroup",
              KELDAL2_PENDING_MCAST_GROUP_ATTRS)
#undef KELDAL2_PENDING_MCAST_GROUP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built through `pendingMcastGroupFactory` from a list holding `mcastId` alone.
  static Qit::Ptr<PendingMcastGroup> qitConstruct(Qit::GenericIf::List const& args);

  explicit PendingMcastGroup(McastId const& mcastId) { mcastIdIs(mcastId); }
};

// A new record of the group, with no hardware group and no module writes yet.
Qit::Ptr<PendingMcastGroup> pendingMcastGroupFactory(McastId const& mcastId);

}  // namespace KeldaL2
