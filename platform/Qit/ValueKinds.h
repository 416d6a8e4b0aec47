// Two additions to the value device (Qit/Value.h) for keys and records that are fixed once built.
//
//   A(RO, x, X, Type, default...)   in a QIT_VALUE list: an attribute given at construction and never
//                                   changed afterwards. It has the reader x() and no setter; by name it
//                                   can only be read (a set is the op-not-supported error naming it). It
//                                   is a constructor argument, printed, parsed, compared and hashed as a
//                                   SCALAR is.
//
//   Qit::HashedValue<Self>          the base (in place of Qit::Value) of a key type with a 32-bit
//                                   `hash()`: by name the key offers `hash` as a function called with an
//                                   empty argument list (op 0 with an empty GenericIf::List) and returning
//                                   the hash as a U32. An argument is the unexpected-argument error naming
//                                   "hash", no list the type error naming "Qit::GenericIf::List_", an index
//                                   the bad-index error, any other operation op-not-supported. It takes the
//                                   attribute id 1, before the key's own attributes (2 upward), so that the
//                                   member table lists it first.
//
// Include it beside Qit/Value.h in a header that declares such a type.
#pragma once

#include <typeinfo>
#include <vector>

#include "Qit/GenericIf.h"
#include "Qit/Value.h"

#define QIT_VACC_RO(name, Name, Type, ...) \
  Type const& name() const noexcept { return name##_; }
#define QIT_VROP_RO(name, Name, Type, ...)                                \
  case AttrId::name:                                                      \
    return ::Qit::Reflect::readOnly(#name, qitOp, qitIdx.ptr(), qitConst, \
                                    [this]() -> Type const& { return name##_; });
#define QIT_VSTORE_RO(...) QIT_VSTORE_SCALAR(__VA_ARGS__)
#define QIT_VPARAM_RO(...) QIT_VPARAM_SCALAR(__VA_ARGS__)
#define QIT_VASSIGN_RO(...) QIT_VASSIGN_SCALAR(__VA_ARGS__)
#define QIT_VSTREP_RO(...) QIT_VSTREP_SCALAR(__VA_ARGS__)
#define QIT_VPARSE_RO(...) QIT_VPARSE_SCALAR(__VA_ARGS__)
#define QIT_VEQ_RO(...) QIT_VEQ_SCALAR(__VA_ARGS__)
#define QIT_VCMP_RO(...) QIT_VCMP_SCALAR(__VA_ARGS__)
#define QIT_VHASH_RO(...) QIT_VHASH_SCALAR(__VA_ARGS__)

namespace Qit {

template <class Self>
class HashedValue : public Value {
 public:
  static constexpr AttributeId hashFunctionId = 1;

  static AttributeId qitAttributeId(String8 const& name) { return name == "hash" ? hashFunctionId : -1; }
  static void qitMembers(std::vector<Member>& out) { out.push_back({"hash", hashFunctionId}); }
  template <class D = void>
  Ptr<GenericIf> qitAttributeOp(GenericIf::AttributeOp const& op, Ptr<GenericIf const> const& index,
                                Ptr<GenericIf> const& value, bool isConst) {
    if (op.id != hashFunctionId) Reflect::noSuchAttributeId(op.id, op.op);
    if (index) GenericIf::throwBadIndexAttrException("hash");
    if (op.op != GenericIf::AttributeOp::read) GenericIf::throwOpNotSupportedException("hash", op.op, false);
    GenericIf const* const args = value.ptr();
    if (!args || typeid(*args) != typeid(GenericIf::List))
      GenericIf::throwTypeException("Qit::GenericIf::List_");
    if (!static_cast<GenericIf::List const*>(args)->items().empty())
      GenericIf::throwUnknownArgException("hash");
    return genericIfValue(U32(static_cast<Self const*>(this)->hash()), isConst);
  }
};

}  // namespace Qit
