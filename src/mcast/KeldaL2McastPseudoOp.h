// KeldaL2::PseudoOperation: a test driver's request to create (program) or destroy (free the id of) one
// hardware multicast group on the simulated group manager, with its operation type `KeldaL2::PseudoOpType`.
//
// Role: nothing in the agent makes it; a driver makes it by type name or factory, sets `hwBitmap` to a group
// that holds its id and then `pseudoOpType`; the simulated programmer that watches the request carries it out
// and sets it back to `noOp`. Owns a counted reference to the hardware group. Invariant: setting either
// attribute to the value it holds changes and notifies nothing.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "mcast/KeldaL2McastHwGroup.h"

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

}  // namespace KeldaL2
