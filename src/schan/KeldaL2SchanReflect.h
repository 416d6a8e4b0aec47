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
//
// A type may give its members as one field table (KELDA_SCHAN_FIELDS, below): one row per member in id
// order, and among them the arguments of its list constructor in the constructor's order. The table makes
// the name list, the operation switch (KELDA_SCHAN_REFLECT_OP, in the type's source file) and the reader of
// the constructor's arguments. A member's accessor is the member function of its name (and, for a
// read/write member, `<name>Is`); its rows:
//
//   X(operation, name, Sig, "param"...)  called with its parameters' names; Sig is its type as a caller's
//                                        list gives the arguments, R(P...), with `const` where it changes
//                                        nothing (otherwise a const interface refuses it after the argument
//                                        list was checked). A Qit::Ptr<T> parameter is the object its value
//                                        names, any other the value held; a Qit::Ptr<T> result is the
//                                        interface on its target, a void one none, any other a value
//   X(computed, name, Type)              an operation without arguments whose result is a Type
//   X(readWrite, name, Type)             read, and set through nameIs
//   X(constructor, name, Type, slot)     read only; also the constructor's next argument, put in `slot` of
//                                        the record qitConstruct fills
//   X(argument, name, Type, slot)        the constructor's next argument only, no member (`hver`)
//   X(parentArguments, slot)             the parent's constructor arguments at this place, in `slot`
// A Type is checked against what the accessor returns (a reference counts as its value).
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>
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

// ---- Field tables ------------------------------------------------------------------------------------

// An operation's type as its table row gives it: result, parameters, and whether it changes the object.
template <class Sig>
struct OperationSig;
template <class R, class... P>
struct OperationSig<R(P...)> {
  using Result = R;
  using Params = std::tuple<P...>;
  static constexpr bool modifies = true;
};
template <class R, class... P>
struct OperationSig<R(P...) const> : OperationSig<R(P...)> {
  static constexpr bool modifies = false;
};

// One argument of a call as the operation takes it: the object a value names, or the value held.
template <class P>
P argumentAs(GenericIf const* arg, char const* param) {
  if constexpr (Qit::IsPtr<P>::value)
    return objectOf<typename Qit::IsPtr<P>::Pointee>(arg, param);
  else
    return arg->valueAs<P>();
}

// A call of an operation row: the argument list checked (callArgs), a const interface refused where the
// operation changes the object, the arguments read in the list's order, then `call(self, args...)` (const
// `self` for an operation that changes nothing) and its result handed back.
template <class Sig, class Self, class Call>
Qit::Ptr<GenericIf> operationRow(char const* name, std::vector<char const*> const& params,
                                 GenericIf::AttributeOp const& op, GenericIf const* index,
                                 GenericIf const* value, bool isConst, Self& self, Call const& call) {
  using S = OperationSig<Sig>;
  using R = typename S::Result;
  auto const args = callArgs(name, op, index, value, params);
  if constexpr (S::modifies) {
    if (isConst) GenericIf::throwConstException("attempting to modify a const instance");
  }
  auto const run = [&]<class... P, std::size_t... k>(std::tuple<P...>*, std::index_sequence<k...>) -> R {
    std::tuple<P...> read{argumentAs<P>(args[k], params[k])...};  // a braced list reads in order
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(call(self, std::get<k>(read)...))>, R>,
                  "the operation returns another type than its row says");
    if constexpr (S::modifies)
      return call(self, std::get<k>(read)...);
    else
      return call(std::as_const(self), std::get<k>(read)...);
  };
  using Params = typename S::Params;
  auto const result = [&]() -> R {
    return run(static_cast<Params*>(nullptr), std::make_index_sequence<std::tuple_size_v<Params>>());
  };
  if constexpr (std::is_void_v<R>) {
    result();
    return nullptr;
  } else if constexpr (Qit::IsPtr<R>::value) {
    return targetIf(result(), isConst);
  } else {
    return Qit::genericIfValue(result(), isConst);
  }
}

// A computed row: an operation without arguments.
template <class Get>
Qit::Ptr<GenericIf> computedRow(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                                GenericIf const* value, bool isConst, Get const& get) {
  callArgs(name, op, index, value, {});
  return Qit::genericIfValue(get(), isConst);
}

// The record a type's list constructor fills from `list`, by its table: more arguments than the table has
// are the unknown-argument error naming the type's short name, a missing or ill-typed one the type error
// naming the first such argument.
template <class Type, class Record>
Record listArguments(GenericIf::List const& list) {
  Qit::Reflect::ListArgs const args(list, Qit::shortTypeName(Type::qitTypeName()), Type::qitArgCount);
  Record record{};
  std::size_t next = 0;
  Type::qitReadArgs(args, next, record);
  return record;
}

}  // namespace KeldaL2::Reflect

// The rows' parts, by kind (the row macros of the table comment above).
#define KELDA_SCHAN_ROW_(part, kind, ...) KELDA_SCHAN_##part##_##kind(__VA_ARGS__)
// The member names.
#define KELDA_SCHAN_NAME_(kind, ...) KELDA_SCHAN_ROW_(NAME, kind, __VA_ARGS__)
#define KELDA_SCHAN_NAME_operation(name, ...) #name,
#define KELDA_SCHAN_NAME_computed(name, Type) #name,
#define KELDA_SCHAN_NAME_readWrite(name, Type) #name,
#define KELDA_SCHAN_NAME_constructor(name, Type, slot) #name,
#define KELDA_SCHAN_NAME_argument(name, Type, slot)
#define KELDA_SCHAN_NAME_parentArguments(slot)
// The members' positions (QitField::name), from 0.
#define KELDA_SCHAN_ENUM_(kind, ...) KELDA_SCHAN_ROW_(ENUM, kind, __VA_ARGS__)
#define KELDA_SCHAN_ENUM_operation(name, ...) name,
#define KELDA_SCHAN_ENUM_computed(name, Type) name,
#define KELDA_SCHAN_ENUM_readWrite(name, Type) name,
#define KELDA_SCHAN_ENUM_constructor(name, Type, slot) name,
#define KELDA_SCHAN_ENUM_argument(name, Type, slot)
#define KELDA_SCHAN_ENUM_parentArguments(slot)
// How many arguments the list constructor takes.
#define KELDA_SCHAN_COUNT_(kind, ...) KELDA_SCHAN_ROW_(COUNT, kind, __VA_ARGS__)
#define KELDA_SCHAN_COUNT_operation(name, ...)
#define KELDA_SCHAN_COUNT_computed(name, Type)
#define KELDA_SCHAN_COUNT_readWrite(name, Type)
#define KELDA_SCHAN_COUNT_constructor(name, Type, slot) +1
#define KELDA_SCHAN_COUNT_argument(name, Type, slot) +1
#define KELDA_SCHAN_COUNT_parentArguments(slot) +qitReflectBase::qitArgCount
// The list constructor's reading of its arguments into a record, in order.
#define KELDA_SCHAN_READ_(kind, ...) KELDA_SCHAN_ROW_(READ, kind, __VA_ARGS__)
#define KELDA_SCHAN_READ_operation(name, ...)
#define KELDA_SCHAN_READ_computed(name, Type)
#define KELDA_SCHAN_READ_readWrite(name, Type)
#define KELDA_SCHAN_READ_constructor(name, Type, slot) qitRecord.slot = qitArgs.at<Type>(qitNext++, #name);
#define KELDA_SCHAN_READ_argument(name, Type, slot) qitRecord.slot = qitArgs.at<Type>(qitNext++, #name);
#define KELDA_SCHAN_READ_parentArguments(slot) qitReflectBase::qitReadArgs(qitArgs, qitNext, qitRecord.slot);
// The operation switch's cases.
#define KELDA_SCHAN_TYPE_CHECK_(name, Type)                                  \
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(name())>, Type>, \
                "the accessor " #name " returns no " #Type)
#define KELDA_SCHAN_CASE_(kind, ...) KELDA_SCHAN_ROW_(CASE, kind, __VA_ARGS__)
#define KELDA_SCHAN_CASE_operation(name, Sig, ...)                    \
  case QitField::name:                                                \
    return ::KeldaL2::Reflect::operationRow<Sig>(                     \
        #name, {__VA_ARGS__}, qitOp, qitIdx, qitVal, qitConst, *this, \
        [](auto& qitSelf, auto&&... qitA) -> decltype(auto) {         \
          return qitSelf.name(std::forward<decltype(qitA)>(qitA)...); \
        });
#define KELDA_SCHAN_CASE_computed(name, Type)                                                               \
  case QitField::name: {                                                                                    \
    KELDA_SCHAN_TYPE_CHECK_(name, Type);                                                                    \
    return ::KeldaL2::Reflect::computedRow(#name, qitOp, qitIdx, qitVal, qitConst, [&] { return name(); }); \
  }
#define KELDA_SCHAN_CASE_readWrite(name, Type)                                                               \
  case QitField::name: {                                                                                     \
    KELDA_SCHAN_TYPE_CHECK_(name, Type);                                                                     \
    return ::KeldaL2::Reflect::readWrite<Type>(                                                              \
        #name, qitOp, qitIdx, qitVal, qitConst, [&] { return name(); }, [&](Type qitV) { name##Is(qitV); }); \
  }
#define KELDA_SCHAN_CASE_constructor(name, Type, slot)                                                    \
  case QitField::name: {                                                                                  \
    KELDA_SCHAN_TYPE_CHECK_(name, Type);                                                                  \
    return ::KeldaL2::Reflect::constructorMember(#name, qitOp, qitIdx, qitConst, [&] { return name(); }); \
  }
#define KELDA_SCHAN_CASE_argument(name, Type, slot)
#define KELDA_SCHAN_CASE_parentArguments(slot)

// In a reflected type's class body: its framework name and its field table `LIST` (a macro of the rows
// above): the member names, their positions, the list constructor's argument count (qitArgCount) and its
// reader (qitReadArgs: the arguments from the list's item `qitNext` on into `qitRecord`).
#define KELDA_SCHAN_FIELDS(Base, TypeName, LIST)                                         \
  KELDA_SCHAN_REFLECT(Base, TypeName, LIST(KELDA_SCHAN_NAME_))                           \
                                                                                         \
 public:                                                                                 \
  using qitReflectBase = Base;                                                           \
  struct QitField {                                                                      \
    enum : int { LIST(KELDA_SCHAN_ENUM_) };                                              \
  };                                                                                     \
  static constexpr std::size_t qitArgCount = 0 LIST(KELDA_SCHAN_COUNT_);                 \
  template <class Record>                                                                \
  static void qitReadArgs(::Qit::Reflect::ListArgs const& qitArgs, std::size_t& qitNext, \
                          Record& qitRecord) {                                           \
    (void)qitArgs;                                                                       \
    (void)qitNext;                                                                       \
    (void)qitRecord;                                                                     \
    LIST(KELDA_SCHAN_READ_)                                                              \
  }

// In the type's source file: its qitReflectOp, a switch made from its field table `LIST`; a member the
// table does not name goes to the parent's interface.
#define KELDA_SCHAN_REFLECT_OP(Type, LIST)                                                          \
  ::Qit::Ptr<::Qit::GenericIf> Type::qitReflectOp(::Qit::GenericIf::AttributeOp const& qitOp,       \
                                                  ::Qit::GenericIf const* qitIdx,                   \
                                                  ::Qit::GenericIf const* qitVal, bool qitConst) {  \
    switch (qitOp.id - qitReflectFirst) {                                                           \
      LIST(KELDA_SCHAN_CASE_)                                                                       \
      default:                                                                                      \
        return ::KeldaL2::Reflect::parentOp<qitReflectBase>(this, qitOp, qitIdx, qitVal, qitConst); \
    }                                                                                               \
  }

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
