// The object-reference kind of the attribute device (Qit/Attributes.h).
//
// A(OBJECT_REF, x, X): a hand-written reference to another object, kept by the owner in whatever form its
// road needs (a plain pointer to an interface class, a counted pointer): x() and xIs(v) are the owner's.
// By name the reference is the object itself, not an opaque value:
//   read (op 0)   answers the owner's byNameX(), a Qit::Ptr<Qit::GenericIf> bound to the object (null
//                 when there is none);
//   set (op 128)  hands the value as given to the owner's byNameXIs(Qit::GenericIf const* value), which
//                 checks it (the framework's type error naming the attribute for anything it cannot take)
//                 and takes it;
// an index is the bad-index error, any other operation op-not-supported, each naming the attribute.
// Include it beside Qit/Attributes.h in a header that declares such an attribute.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"

namespace Qit::Reflect {

template <class Get, class Set>
Ptr<GenericIf> objectRef(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                         GenericIf const* value, Get const& get, Set const& set) {
  if (index) GenericIf::throwBadIndexAttrException(name);
  switch (op.op) {
    case GenericIf::AttributeOp::read:
      return get();
    case GenericIf::AttributeOp::set:
      set(value);
      return nullptr;
    default:
      GenericIf::throwOpNotSupportedException(name, op.op, false);
  }
}

}  // namespace Qit::Reflect

#define QIT_STORE_OBJECT_REF(name, Name)
#define QIT_CB_OBJECT_REF(name, Name)
#define QIT_ACC_OBJECT_REF(name, Name)
#define QIT_ROP_OBJECT_REF(name, Name)                                                                 \
  case AttrId::name:                                                                                   \
    return ::Qit::Reflect::objectRef(                                                                  \
        #name, qitOp, qitI, qitW, [this]() -> ::Qit::Ptr<::Qit::GenericIf> { return byName##Name(); }, \
        [this](::Qit::GenericIf const* qitV) { byName##Name##Is(qitV); });
