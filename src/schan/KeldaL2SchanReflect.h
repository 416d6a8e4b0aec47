// By-name access (the framework's generic interface, Qit/GenericIf.h) to the MAC S-channel records: the
// member kinds they expose and how each answers the generic operations.
//
//   constructor  read (op 0); anything else is op-not-supported naming the member
//   read/write   read, or set (op 128) through the member's setter; a set without a value is the type
//                error naming the member. A reference member set without a value empties the reference.
//   computed     called like an operation without arguments: the argument list must be given (else the
//                type error naming "Qit::GenericIf::List_") and be empty (else unknown-argument naming
//                the member); a set is op-not-supported
//   operation    called (op 0) with a list of its arguments in declaration order: a missing argument is the
//                type error naming that parameter, one too many unknown-argument naming the operation
// An index given with any of these members is the bad-index error naming it. Members a type does not
// declare go to its parent's interface; a call reaches the most derived override of the operation.
//
// Each reflected type lists its own member names; their ids follow the parent's (from 130 for a type
// whose parent is not reflected). A member that overrides a reflected parent's keeps the parent's id. The
// member table (qitMembers) lists the parent's members, then the type's own, for its type record; list
// construction (qitConstruct) reads its parameters with the framework's Qit::Reflect::ListArgs.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Qit/GenericIf.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"

namespace KeldaL2::Reflect {

using Qit::GenericIf;

// The first attribute id of a type whose parent is `Base`.
template <class Base>
constexpr Qit::AttributeId firstId() {
  if constexpr (requires { Base::qitReflectEnd; })
    return Base::qitReflectEnd;
  else
    return Qit::PtrInterface::qitAttrEnd;
}

// The id of `name` among a type's own members `names` (from `first`), else among its parent's, else -1.
template <class Base, std::size_t N>
Qit::AttributeId attributeId(char const* const (&names)[N], Qit::AttributeId first,
                             Qit::String8 const& name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return first + static_cast<Qit::AttributeId>(i);
  }
  if constexpr (requires { Base::qitAttributeId(name); })
    return Base::qitAttributeId(name);
  else
    return -1;
}

inline void noIndex(char const* name, GenericIf const* index) {
  if (index != nullptr) GenericIf::throwBadIndexAttrException(name);
}

template <class Get>
Qit::Ptr<GenericIf> constructorMember(char const* name, GenericIf::AttributeOp const& op,
                                      GenericIf const* index, bool isConst, Get const& get) {
  noIndex(name, index);
  if (op.op != GenericIf::AttributeOp::read) GenericIf::throwOpNotSupportedException(name, op.op, false);
  return Qit::Reflect::wrap(get(), isConst);
}

// A read/write member: a write of a value of another type is refused by that value's own type check.
template <class T, class Get, class Set>
Qit::Ptr<GenericIf> readWrite(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                              GenericIf const* value, bool isConst, Get const& get, Set const& set) {
  return Qit::Reflect::scalar<T, true>(name, op, index, value, isConst, get, set);
}

// The object a value names as a T: an interface bound to one, or a held counted pointer.
template <class T>
Qit::Ptr<T> objectOf(GenericIf const* value, char const* name) {
  if (value == nullptr) return nullptr;
  if (Qit::PtrInterface* o = value->obj()) {
    if (T* t = dynamic_cast<T*>(o)) return t;
    GenericIf::throwTypeException(name);
  }
  return value->valueAs<Qit::Ptr<T>>();
}

// The interface on a reference member's target: the target's own when its type has by-name access, else
// a plain one; none for an empty reference.
template <class T>
Qit::Ptr<GenericIf> targetIf(Qit::Ptr<T> const& p, bool isConst) {
  if (!p) return nullptr;
  if constexpr (Qit::QitReflectedEntity<T>)
    return Qit::genericIf(p, isConst);
  else
    return new Qit::GenericIfPlain(Qit::Ptr<Qit::PtrInterface>(const_cast<std::remove_const_t<T>*>(p.ptr())),
                                   isConst);
}

template <class T, class Get, class Set>
Qit::Ptr<GenericIf> reference(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                              GenericIf const* value, bool isConst, Get const& get, Set const& set) {
  noIndex(name, index);
  switch (op.op) {
    case GenericIf::AttributeOp::read:
      return targetIf(get(), isConst);
    case GenericIf::AttributeOp::set:
      set(objectOf<T>(value, name));
      return nullptr;
    default:
      GenericIf::throwOpNotSupportedException(name, op.op, false);
  }
}

// The argument list of a call of `name` whose parameters are `params`.
inline std::vector<GenericIf const*> callArgs(char const* name, GenericIf::AttributeOp const& op,
                                              GenericIf const* index, GenericIf const* value,
                                              std::vector<char const*> const& params) {
  noIndex(name, index);
  if (op.op != GenericIf::AttributeOp::read) GenericIf::throwOpNotSupportedException(name, op.op, false);
  if (value == nullptr || typeid(*value) != typeid(GenericIf::List))
    GenericIf::throwTypeException("Qit::GenericIf::List_");
  std::vector<GenericIf const*> args;
  for (auto const& item : static_cast<GenericIf::List const*>(value)->items()) args.push_back(item.ptr());
  if (args.size() > params.size()) GenericIf::throwUnknownArgException(name);
  if (args.size() < params.size()) GenericIf::throwTypeException(params[args.size()]);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == nullptr) GenericIf::throwTypeException(params[i]);
  }
  return args;
}

}  // namespace KeldaL2::Reflect

namespace KeldaL2::Reflect {

// An operation on an id that is not the type's own: the parent's interface, or no such attribute.
template <class Base, class Self>
Qit::Ptr<GenericIf> parentOp(Self* self, GenericIf::AttributeOp const& op, GenericIf const* index,
                             GenericIf const* value, bool isConst) {
  if constexpr (requires { &Base::qitReflectOp; }) {
    return static_cast<Base*>(self)->Base::qitReflectOp(op, index, value, isConst);
  } else {
    (void)self;
    (void)index;
    (void)value;
    (void)isConst;
    Qit::Reflect::noSuchAttributeId(op.id, op.op);
  }
}

}  // namespace KeldaL2::Reflect

// In a reflected type's class body: its framework name, its own members (names, in declaration order) and
// the generic operations, implemented by the type's qitReflectOp.
#define KELDA_SCHAN_REFLECT(Base, TypeName, ...)                                                            \
 public:                                                                                                    \
  static constexpr char const* qitTypeName() noexcept { return TypeName; }                                  \
  static constexpr char const* const qitMemberNames[] = {__VA_ARGS__};                                      \
  static constexpr ::Qit::AttributeId qitReflectFirst = ::KeldaL2::Reflect::firstId<Base>();                \
  static constexpr ::Qit::AttributeId qitReflectEnd =                                                       \
      qitReflectFirst + static_cast<::Qit::AttributeId>(std::size(qitMemberNames));                         \
  static ::Qit::AttributeId qitAttributeId(::Qit::String8 const& qitName) {                                 \
    return ::KeldaL2::Reflect::attributeId<Base>(qitMemberNames, qitReflectFirst, qitName);                 \
  }                                                                                                         \
  static void qitMembers(std::vector<::Qit::Member>& qitOut) {                                              \
    ::Qit::Reflect::membersOf<Base>(qitOut);                                                                \
    for (::Qit::AttributeId qitI = qitReflectFirst; qitI < qitReflectEnd; ++qitI)                           \
      qitOut.push_back({qitMemberNames[qitI - qitReflectFirst], qitI});                                     \
  }                                                                                                         \
  template <class = void>                                                                                   \
  ::Qit::Ptr<::Qit::GenericIf> qitAttributeOp(::Qit::GenericIf::AttributeOp const& qitOp,                   \
                                              ::Qit::Ptr<::Qit::GenericIf const> const& qitIdx,             \
                                              ::Qit::Ptr<::Qit::GenericIf> const& qitVal, bool qitConst) {  \
    return qitReflectOp(qitOp, qitIdx.ptr(), qitVal.ptr(), qitConst);                                       \
  }                                                                                                         \
  ::Qit::Ptr<::Qit::GenericIf> qitReflectOp(::Qit::GenericIf::AttributeOp const& qitOp,                     \
                                            ::Qit::GenericIf const* qitIdx, ::Qit::GenericIf const* qitVal, \
                                            bool qitConst);
