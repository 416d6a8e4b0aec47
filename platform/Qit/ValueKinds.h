// Additions to the value device (Qit/Value.h) for keys and records whose attributes differ from a plain
// SCALAR in one respect each; in every other respect (reader, store, text, comparison, hash) they are one.
//
//   A(RO, x, X, Type, default...)   in a QIT_VALUE list: an attribute given at construction and never
//                                   changed afterwards. It has the reader x() and no setter; by name it
//                                   can only be read (a set is the op-not-supported error naming it). It
//                                   is a constructor argument, printed, parsed, compared and hashed as a
//                                   SCALAR is.
//
//   A(NOARG, x, X, Type, default...) an attribute that is no constructor argument: the constructor from
//                                   attributes and the list constructor of the type record leave it at
//                                   its default, and it is set afterwards through xIs(v) (by name too).
//
//   A(WRAP, x, X, Type, default...) an integer attribute that, read from text, takes the number as a
//                                   signed 64-bit integer and keeps the low bits its type holds, with no
//                                   range check of its own ("255" reads as -1 into a signed 8-bit one);
//                                   a number beyond 64 bits is the integer reader's range error naming it.
//
//   A(BARE, x, X, Type, default...) the value's only attribute, whose text is the whole text form of the
//                                   value: printed and read without the "Value('<type>', ** {...})"
//                                   frame (a value of one socket 7 prints as "7" and reads back from it).
//
//   A(BARE_PRINT, x, X, Type, default...) the value's only attribute, whose text is the whole text form
//                                   of the value, as BARE, while reading takes the framed form with the
//                                   attribute by name, as SCALAR ("Value('<type>', ** {'x': ...})"): a
//                                   value whose text is its one attribute's and whose parsing names it.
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
#define QIT_VARGID_RO(...) QIT_VARGID_SCALAR(__VA_ARGS__)
#define QIT_VLARG_RO(...) QIT_VLARG_SCALAR(__VA_ARGS__)
#define QIT_VBARE_RO(...)
#define QIT_VPARSEBARE_RO(...)

#define QIT_VACC_NOARG(...) QIT_VACC_SCALAR(__VA_ARGS__)
#define QIT_VROP_NOARG(...) QIT_VROP_SCALAR(__VA_ARGS__)
#define QIT_VSTORE_NOARG(...) QIT_VSTORE_SCALAR(__VA_ARGS__)
#define QIT_VPARAM_NOARG(...)
#define QIT_VASSIGN_NOARG(...)
#define QIT_VSTREP_NOARG(...) QIT_VSTREP_SCALAR(__VA_ARGS__)
#define QIT_VPARSE_NOARG(...) QIT_VPARSE_SCALAR(__VA_ARGS__)
#define QIT_VEQ_NOARG(...) QIT_VEQ_SCALAR(__VA_ARGS__)
#define QIT_VCMP_NOARG(...) QIT_VCMP_SCALAR(__VA_ARGS__)
#define QIT_VHASH_NOARG(...) QIT_VHASH_SCALAR(__VA_ARGS__)
#define QIT_VARGID_NOARG(...)
#define QIT_VLARG_NOARG(...)
#define QIT_VBARE_NOARG(...)
#define QIT_VPARSEBARE_NOARG(...)

#define QIT_VACC_WRAP(...) QIT_VACC_SCALAR(__VA_ARGS__)
#define QIT_VROP_WRAP(...) QIT_VROP_SCALAR(__VA_ARGS__)
#define QIT_VSTORE_WRAP(...) QIT_VSTORE_SCALAR(__VA_ARGS__)
#define QIT_VPARAM_WRAP(...) QIT_VPARAM_SCALAR(__VA_ARGS__)
#define QIT_VASSIGN_WRAP(...) QIT_VASSIGN_SCALAR(__VA_ARGS__)
#define QIT_VSTREP_WRAP(...) QIT_VSTREP_SCALAR(__VA_ARGS__)
#define QIT_VPARSE_WRAP(name, Name, Type, ...)                               \
  if (qitAttr == #name) {                                                    \
    try {                                                                    \
      name##_ = static_cast<Type>(::Qit::readOne<long long>(qitIt, qitEnd)); \
    } catch (::Qit::RangeException const& qitE) {                            \
      ::Qit::rethrowFromDeserializeAttr(qitE, #name);                        \
    }                                                                        \
    return true;                                                             \
  }
#define QIT_VEQ_WRAP(...) QIT_VEQ_SCALAR(__VA_ARGS__)
#define QIT_VCMP_WRAP(...) QIT_VCMP_SCALAR(__VA_ARGS__)
#define QIT_VHASH_WRAP(...) QIT_VHASH_SCALAR(__VA_ARGS__)
#define QIT_VARGID_WRAP(...) QIT_VARGID_SCALAR(__VA_ARGS__)
#define QIT_VLARG_WRAP(...) QIT_VLARG_SCALAR(__VA_ARGS__)
#define QIT_VBARE_WRAP(...)
#define QIT_VPARSEBARE_WRAP(...)

#define QIT_VACC_BARE_PRINT(...) QIT_VACC_SCALAR(__VA_ARGS__)
#define QIT_VROP_BARE_PRINT(...) QIT_VROP_SCALAR(__VA_ARGS__)
#define QIT_VSTORE_BARE_PRINT(...) QIT_VSTORE_SCALAR(__VA_ARGS__)
#define QIT_VPARAM_BARE_PRINT(...) QIT_VPARAM_SCALAR(__VA_ARGS__)
#define QIT_VASSIGN_BARE_PRINT(...) QIT_VASSIGN_SCALAR(__VA_ARGS__)
#define QIT_VSTREP_BARE_PRINT(name, ...) qitS += ::Qit::textOf(name##_);
#define QIT_VPARSE_BARE_PRINT(...) QIT_VPARSE_SCALAR(__VA_ARGS__)
#define QIT_VEQ_BARE_PRINT(...) QIT_VEQ_SCALAR(__VA_ARGS__)
#define QIT_VCMP_BARE_PRINT(...) QIT_VCMP_SCALAR(__VA_ARGS__)
#define QIT_VHASH_BARE_PRINT(...) QIT_VHASH_SCALAR(__VA_ARGS__)
#define QIT_VARGID_BARE_PRINT(...) QIT_VARGID_SCALAR(__VA_ARGS__)
#define QIT_VLARG_BARE_PRINT(...) QIT_VLARG_SCALAR(__VA_ARGS__)
// Printed without the frame; read with it (the frame's attributes by name, through qitParseField).
#define QIT_VBARE_BARE_PRINT(...) true ||
#define QIT_VPARSEBARE_BARE_PRINT(...)                                                           \
  ::Qit::parseValueText(                                                                         \
      qitTypeName(), qitIt, qitEnd,                                                              \
      [](void* qitV, ::Qit::String8 const& qitA, ::Qit::StrIt& qitI, ::Qit::StrIt const& qitE) { \
        return static_cast<QitSelf*>(qitV)->qitParseField(qitA, qitI, qitE);                     \
      },                                                                                         \
      this);

#define QIT_VACC_BARE(...) QIT_VACC_SCALAR(__VA_ARGS__)
#define QIT_VROP_BARE(...) QIT_VROP_SCALAR(__VA_ARGS__)
#define QIT_VSTORE_BARE(...) QIT_VSTORE_SCALAR(__VA_ARGS__)
#define QIT_VPARAM_BARE(...) QIT_VPARAM_SCALAR(__VA_ARGS__)
#define QIT_VASSIGN_BARE(...) QIT_VASSIGN_SCALAR(__VA_ARGS__)
#define QIT_VSTREP_BARE(name, ...) qitS += ::Qit::textOf(name##_);
#define QIT_VPARSE_BARE(...)
#define QIT_VEQ_BARE(...) QIT_VEQ_SCALAR(__VA_ARGS__)
#define QIT_VCMP_BARE(...) QIT_VCMP_SCALAR(__VA_ARGS__)
#define QIT_VHASH_BARE(...) QIT_VHASH_SCALAR(__VA_ARGS__)
#define QIT_VARGID_BARE(...) QIT_VARGID_SCALAR(__VA_ARGS__)
#define QIT_VLARG_BARE(...) QIT_VLARG_SCALAR(__VA_ARGS__)
#define QIT_VBARE_BARE(...) true ||
#define QIT_VPARSEBARE_BARE(name, ...) ::Qit::readValue(qitIt, qitEnd, &name##_);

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
