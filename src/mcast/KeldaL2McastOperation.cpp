/*
 * Builds the request records and the completion box, from code through the factories or from an
 * argument list through `qitConstruct`, which unpacks the list by position and calls the same
 * factory. It also reads the two enums back from text and files finished requests in the box under
 * their own transaction ids.
 */
#include "mcast/KeldaL2McastOperation.h"

#include "Qit/Exception.h"
#include "Qit/Strep.h"

namespace KeldaL2 {

// The unnamed pointer parameter carries no data; its type alone selects this overload over the one
// for the completion status. `pos` is passed by reference, so the string reader can move it past
// the text it consumed.
SchanNonUnicastOperationType sequenceToValue(Qit::String8::IteratorConst& pos,
                                             Qit::String8::IteratorConst const& end,
                                             SchanNonUnicastOperationType*) {
  return SchanNonUnicastOperationTypeInstance(Qit::readOne<Qit::String8>(pos, end));
}

SchanNonUnicastCompletionStatus sequenceToValue(Qit::String8::IteratorConst& pos,
                                                Qit::String8::IteratorConst const& end,
                                                SchanNonUnicastCompletionStatus*) {
  return SchanNonUnicastCompletionStatusInstance(Qit::readOne<Qit::String8>(pos, end));
}

// The key is taken from the operation itself, so a caller cannot file a request under a wrong id:
// a request built with transaction id 7 lands at key 7. Watchers hear of the change during this
// call, so the outcome and any read data must be set on the operation beforehand.
void SchanReqCompletion::operationIs(OperationPtr const& op) {
  // Tested first because the id is read through the pointer below.
  if (!op) {
    Qit::throwRangeException(
        "null _operation parameter to mutator for KeldaL2::SchanReqCompletion::operation "
        "not allowed\"");
  }
  operationIs(op->transactionId(), op);
}

Qit::Ptr<SchanNonUnicastOperation> schanNonUnicastOperationFactory(Qit::U64 transactionId) {
  return new SchanNonUnicastOperation(transactionId);
}

// The transaction id, bitmap and index are fixed from here on; the operation type, bulk size and
// other fields start at their defaults and are set afterwards. A request not given a type is
// therefore a `schanWrite`.
Qit::Ptr<SchanMulticastOperation> schanMulticastOperationFactory(
    Qit::U64 transactionId, Qit::Ptr<SingleChipBitmap const> const& singleChipBitmap, Qit::I64 groupIndex) {
  return new SchanMulticastOperation(transactionId, singleChipBitmap, groupIndex);
}

Qit::Ptr<SchanLagBlockMaskOperation> schanLagBlockMaskOperationFactory(
    Qit::U64 transactionId, Qit::Ptr<SingleChipBitmap const> const& singleChipBitmap, Qit::I64 hashIndex) {
  return new SchanLagBlockMaskOperation(transactionId, singleChipBitmap, hashIndex);
}

Qit::Ptr<SchanReqCompletion> schanReqCompletionFactory(KeldaCentral::ModId modId) {
  return new SchanReqCompletion(modId);
}

Qit::Ptr<SchanNonUnicastOperation> SchanNonUnicastOperation::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SchanNonUnicastOperation", 1);
  return schanNonUnicastOperationFactory(a.at<Qit::U64>(0, "transactionId"));
}

// Arguments are taken by position: id, bitmap, group index. The names passed along only label
// them.
Qit::Ptr<SchanMulticastOperation> SchanMulticastOperation::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SchanMulticastOperation", 3);
  return schanMulticastOperationFactory(a.at<Qit::U64>(0, "transactionId"),
                                        a.at<Qit::Ptr<SingleChipBitmap const>>(1, "singleChipBitmap"),
                                        a.at<Qit::I64>(2, "groupIndex"));
}

// Same layout as the multicast request, except that the third argument is a hash index instead of
// a group index.
Qit::Ptr<SchanLagBlockMaskOperation> SchanLagBlockMaskOperation::qitConstruct(
    Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SchanLagBlockMaskOperation", 3);
  return schanLagBlockMaskOperationFactory(a.at<Qit::U64>(0, "transactionId"),
                                           a.at<Qit::Ptr<SingleChipBitmap const>>(1, "singleChipBitmap"),
                                           a.at<Qit::I64>(2, "hashIndex"));
}

Qit::Ptr<SchanReqCompletion> SchanReqCompletion::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "SchanReqCompletion", 1);
  return schanReqCompletionFactory(a.at<KeldaCentral::ModId>(0, "modId"));
}

}  // namespace KeldaL2

QIT_DEFINE_ENUM_TYPE(KeldaL2::SchanNonUnicastOperationType, "KeldaL2::SchanNonUnicastOperationType", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::SchanNonUnicastCompletionStatus, "KeldaL2::SchanNonUnicastCompletionStatus", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SchanNonUnicastOperation, "KeldaL2::SchanNonUnicastOperation",
                      "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SchanMulticastOperation, "KeldaL2::SchanMulticastOperation",
                      "KeldaL2::SchanNonUnicastOperation")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SchanLagBlockMaskOperation, "KeldaL2::SchanLagBlockMaskOperation",
                      "KeldaL2::SchanNonUnicastOperation")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SchanReqCompletion, "KeldaL2::SchanReqCompletion", "Qit::PtrInterface")
