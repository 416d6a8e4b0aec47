#include "mlag/KeldaL2EgrMaskRecords.h"

#include "Qit/Exception.h"
#include "Qit/Strep.h"

namespace KeldaL2 {

Qit::TraceHandle& mlagHelperTrace() {
  static Qit::TraceHandle& h = Qit::TraceHandle::handle("KeldaL2MlagHelper");
  return h;
}

SchanEgrMaskOperationType sequenceToValue(Qit::String8::IteratorConst& pos,
                                          Qit::String8::IteratorConst const& end,
                                          SchanEgrMaskOperationType*) {
  return SchanEgrMaskOperationTypeInstance(Qit::readOne<Qit::String8>(pos, end));
}

SchanEgrMaskCompletionStatus sequenceToValue(Qit::String8::IteratorConst& pos,
                                             Qit::String8::IteratorConst const& end,
                                             SchanEgrMaskCompletionStatus*) {
  return SchanEgrMaskCompletionStatusInstance(Qit::readOne<Qit::String8>(pos, end));
}

void SchanCompletedReq::operationIs(OperationPtr const& op) {
  if (!op) {
    Qit::throwRangeException(
        "null _operation parameter to mutator for KeldaL2::SchanCompletedReq::operation not allowed\"");
  }
  operationIs(op->transactionId(), op);
}

Qit::Ptr<SchanEgrMaskOperation> schanEgrMaskOperationFactory(Qit::U64 transactionId) {
  return new SchanEgrMaskOperation(transactionId);
}

Qit::Ptr<SchanCompletedReq> schanCompletedReqFactory() { return new SchanCompletedReq; }

Qit::Ptr<SchanEgrMaskOperation> SchanEgrMaskOperation::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SchanEgrMaskOperation", 1);
  return schanEgrMaskOperationFactory(a.at<Qit::U64>(0, "transactionId"));
}

Qit::Ptr<SchanCompletedReq> SchanCompletedReq::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SchanCompletedReq", 0);
  return schanCompletedReqFactory();
}

Qit::Ptr<HwEgrMaskEntryList> HwEgrMaskEntryList::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "HwEgrMaskEntryList", 1);
  return new HwEgrMaskEntryList(a.at<KeldaCentral::ModId>(0, "modId"));
}

}  // namespace KeldaL2

QIT_DEFINE_ENUM_TYPE(KeldaL2::SchanEgrMaskOperationType, "KeldaL2::SchanEgrMaskOperationType", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::SchanEgrMaskCompletionStatus, "KeldaL2::SchanEgrMaskCompletionStatus", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SchanEgrMaskOperation, "KeldaL2::SchanEgrMaskOperation", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SchanCompletedReq, "KeldaL2::SchanCompletedReq", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::HwEgrMaskEntryList, "KeldaL2::HwEgrMaskEntryList", "Qit::PtrInterface")
