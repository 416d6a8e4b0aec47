#include "mcast/KeldaL2McastPseudoOp.h"

namespace KeldaL2 {

PseudoOperation::~PseudoOperation() = default;

Qit::Ptr<PseudoOperation> pseudoOperationFactory() { return new PseudoOperation(); }

Qit::Ptr<PseudoOperation> PseudoOperation::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PseudoOperation", 0);
  return pseudoOperationFactory();
}

}  // namespace KeldaL2

QIT_DEFINE_ENUM_TYPE(KeldaL2::PseudoOpType, "KeldaL2::PseudoOpType", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PseudoOperation, "KeldaL2::PseudoOperation", "Qit::PtrInterface")
