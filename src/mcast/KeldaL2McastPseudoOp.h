// The simulated group operations: a test driver's request to create (program) or destroy (free the id of)
// one hardware multicast group (`KeldaL2::PseudoOperation`, with its operation type `KeldaL2::PseudoOpType`),
// and the programmer that carries requests out on the simulated group manager (`PseudoMcastProgrammer`).
//
// Role: nothing in the agent makes them; a driver makes them by type name or factory, sets `hwBitmap` to a
// group that holds its id, points a programmer (with its `mcastHelper`) at the request and then sets
// `pseudoOpType`. The programmer's nested reactor runs the request at once: `create` is the group manager's
// `writeGroupToHardware`, `destroy` its `destroyGroupInHardware` of the group's id (no chip is touched); the
// programmer then sets the request back to `noOp`, so that the same request serves for the next one. A
// request that fails keeps the operation the driver set.
//
// Owns: the request a counted reference to the hardware group; the programmer its nested reactor (which
// holds the request) and a counted reference to the group manager. Invariants: setting a request's attribute
// to the value it holds changes and notifies nothing; a programmer never allocates an id or changes the
// hardware group object.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2McastPseudoHelper.h"

namespace KeldaL2 {

#define KELDAL2_PSEUDO_OP_TYPE(E) E(noOp, 0) E(create, 1) E(destroy, 2)
QIT_ENUM(PseudoOpType, Qit::U32, "PseudoOpType", KELDAL2_PSEUDO_OP_TYPE)
#undef KELDAL2_PSEUDO_OP_TYPE

// The name between single quotes; reading accepts the three names only.
inline Qit::String8 valueToStrep(PseudoOpType v) { return Qit::valueToStrep(v); }

class PseudoOperation : public Qit::PtrInterface {
 public:
#define KELDAL2_PSEUDO_OPERATION_ATTRS(A)                                         \
  A(SCALAR, pseudoOpType, PseudoOpType, ::KeldaL2::PseudoOpType, ::KeldaL2::noOp) \
  A(SCALAR, hwBitmap, HwBitmap, ::Qit::Ptr<::KeldaL2::HardwareL2McastBitmap const>)
  QIT_DECLARE(PseudoOperation, Qit::PtrInterface, "KeldaL2::PseudoOperation", KELDAL2_PSEUDO_OPERATION_ATTRS)
#undef KELDAL2_PSEUDO_OPERATION_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from an empty list.
  static Qit::Ptr<PseudoOperation> qitConstruct(Qit::GenericIf::List const& args);

  PseudoOperation() = default;
  ~PseudoOperation() override;
};

Qit::Ptr<PseudoOperation> pseudoOperationFactory();

class PseudoMcastProgrammer : public Qit::PtrInterface {
 public:
  class QitPseudoOperation;

#define KELDAL2_PSEUDO_MCAST_PROGRAMMER_ATTRS(A)                                \
  A(SCALAR, mcastHelper, McastHelper, ::Qit::Ptr<::KeldaL2::PseudoMcastHelper>) \
  A(OPERATION, pseudoOperation, PseudoOperation)                                \
  A(OPERATION, handlePseudoOperation, HandlePseudoOperation)
  QIT_DECLARE(PseudoMcastProgrammer, Qit::PtrInterface, "KeldaL2::PseudoMcastProgrammer",
              KELDAL2_PSEUDO_MCAST_PROGRAMMER_ATTRS)
#undef KELDAL2_PSEUDO_MCAST_PROGRAMMER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of one argument, `pseudoOperation`.
  static Qit::Ptr<PseudoMcastProgrammer> qitConstruct(Qit::GenericIf::List const& args);
  // The factory's body: a new programmer watching `pseudoOperation`, its reactions on.
  static Qit::Ptr<PseudoMcastProgrammer> PseudoMcastProgrammerIs(
      Qit::Ptr<PseudoOperation> const& pseudoOperation);

  // Watches `pseudoOperation` (none when null) without running it.
  explicit PseudoMcastProgrammer(Qit::Ptr<PseudoOperation> const& pseudoOperation);
  // The reactor is retired and let go first, so that nothing more is handled.
  ~PseudoMcastProgrammer() override;

  // The watched request (null when none).
  Qit::Ptr<PseudoOperation> pseudoOperation() const;
  // The request already watched changes nothing; null drops the reactor; another request is watched and
  // run at once on its current operation.
  void pseudoOperationIs(Qit::Ptr<PseudoOperation> const& pseudoOperation);
  // Stops watching; returns the request watched (null when none).
  Qit::Ptr<PseudoOperation> pseudoOperationDel();
  Qit::Ptr<QitPseudoOperation> const& pseudoOperationReactor() const { return reactor_; }

  // Runs the watched request on `mcastHelper`, then sets it back to `noOp`.
  void handlePseudoOperation();

  // Switches the reactions of the object and of its nested reactor.
  void hasNotificationActiveIs(bool active) override;

 private:
  void retireReactor();

  Qit::Ptr<QitPseudoOperation> reactor_;
};

// Runs the owner's request on every change of `pseudoOpType`; a new `hwBitmap` alone does nothing.
class PseudoMcastProgrammer::QitPseudoOperation : public PseudoOperation::Notifiee {
 public:
  QitPseudoOperation(Qit::Ptr<PseudoOperation> const& pseudoOperation, PseudoMcastProgrammer* owner);
  void onPseudoOpType() override;
  // Bound to a different, non-null request: runs it at once; the same request changes nothing.
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& pseudoOperation) override;
  using PseudoOperation::Notifiee::notifierIs;

  PseudoMcastProgrammer* owner() const { return owner_; }
  void ownerIs(PseudoMcastProgrammer* owner) { owner_ = owner; }

 private:
  PseudoMcastProgrammer* owner_;
};

Qit::Ptr<PseudoMcastProgrammer> pseudoMcastProgrammerFactory(
    Qit::Ptr<PseudoOperation> const& pseudoOperation);

}  // namespace KeldaL2
