// An operation of a framework type whose by-name callers see its parameter names.
//
//   A(NAMED_OP, x, X, ("a", "b"), A, B)   in a QIT_DECLARE list: the hand-written member operation
//                                         x(a, b), reachable by name (op 0) as an OPERATION is, with the
//                                         names of its parameters in order. A missing argument (or a null
//                                         one, or one of another type) is the type error naming that
//                                         parameter, the first in order that is bad; one too many is the
//                                         unexpected-argument error naming the operation. A member
//                                         byNameX(args...), where the type has one, takes the by-name calls
//                                         (its checks of outside input first); a member
//                                         byNameX(NamedArgs<A, B> const&) takes them as one record, for an
//                                         operation with too many parameters to be called with each one
//                                         (it names them where it unpacks them). An argument of a
//                                         counted-pointer type may be given as an interface bound to the
//                                         object (Qit::genericIf) or as the pointer.
//
//   A(NAMED_OP_KEYLESS, x, X, ("k"), K)    a NAMED_OP of one key whose keyless overload x() (every key)
//                                         is called by name with an empty argument list.
//
//   A(NAMED_OP_MODIFYING, x, X, ("a"), A)  a NAMED_OP that changes its object: refused through a read-only
//                                         interface ("attempting to modify a const instance"), before its
//                                         arguments are looked at. A NAMED_OP or OPERATION is callable
//                                         through any interface (its const flag only makes the result
//                                         read-only); an OPERATION_MODIFYING (Qit/Attributes.h) is the
//                                         form without arguments.
//
// The arguments come as a GenericIf::List, or as one value for a one-parameter operation. An operation
// without parameters is declared as an OPERATION. Include this header beside Qit/Attributes.h in a header
// that declares such an operation.
#pragma once

#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"

namespace Qit::Reflect {

// An argument as a T (Reflect::arg: a counted pointer also from an interface bound to the object).
template <class T>
T namedArg(GenericIf const* g, char const* param) {
  return T(arg<T>(g, param));
}

// The arguments of a list constructor, read by their names: `at<T>(i)` reads argument i as a T (a counted
// pointer also from an interface bound to the object). Read them in order, one statement each, so that the
// first missing or mistyped one is the one named; more arguments than names is the unexpected-argument
// error naming the type.
class NamedListArgs {
 public:
  template <std::size_t N>
  NamedListArgs(GenericIf::List const& list, char const* shortName, char const* const (&params)[N])
      : items_(list.items()), params_(params) {
    if (items_.size() > N) GenericIf::throwUnknownArgException(shortName);
  }
  template <class T>
  T at(std::size_t i) const;

 private:
  std::vector<Ptr<GenericIf>> const& items_;
  char const* const* params_;
};

// Checks the arguments given, in order, so that the first bad one is the one named.
template <class... A, std::size_t... I>
void checkNamed(std::vector<GenericIf const*> const& args, char const* const* params,
                std::index_sequence<I...>) {
  ((I < args.size() ? (void)namedArg<std::remove_cvref_t<A>>(args[I], params[I]) : void()), ...);
}

// The arguments of a named operation as one record, in the operation's order.
template <class... A>
struct NamedArgs {
  std::tuple<A...> values;
};

// Reads the arguments (checked already) into one record and hands it to `f`.
template <class... A, std::size_t... I, class F>
auto callNamed(std::vector<GenericIf const*> const& args, char const* const* params, F const& f,
               std::index_sequence<I...>) {
  NamedArgs<std::remove_cvref_t<A>...> const named{{namedArg<std::remove_cvref_t<A>>(args[I], params[I])...}};
  return f(named);
}

template <class... A, class F>
Ptr<GenericIf> namedOperation(char const* name, char const* const* params, GenericIf::AttributeOp const& op,
                              GenericIf const* index, GenericIf const* value, bool isConst, F const& f) {
  if (index) GenericIf::throwBadIndexAttrException(name);
  if (op.op != GenericIf::AttributeOp::read) GenericIf::throwOpNotSupportedException(name, op.op, false);
  std::vector<GenericIf const*> args;
  if (value && typeid(*value) == typeid(GenericIf::List)) {
    for (auto const& item : static_cast<GenericIf::List const*>(value)->items()) args.push_back(item.ptr());
  } else if (value) {
    args.push_back(value);
  }
  if (args.size() > sizeof...(A)) GenericIf::throwUnknownArgException(name);
  checkNamed<A...>(args, params, std::index_sequence_for<A...>());
  if (args.size() < sizeof...(A)) GenericIf::throwTypeException(params[args.size()]);
  using R = decltype(callNamed<A...>(args, params, f, std::index_sequence_for<A...>()));
  if constexpr (std::is_void_v<R>) {
    callNamed<A...>(args, params, f, std::index_sequence_for<A...>());
    return nullptr;
  } else {
    return wrap(callNamed<A...>(args, params, f, std::index_sequence_for<A...>()), isConst);
  }
}

// A named operation with a keyless overload: an empty argument list (or none) calls `keyless`, the form that
// handles every key; any other list is checked and passed as namedOperation does.
template <class... A, class F, class K>
Ptr<GenericIf> namedOperationOrKeyless(char const* name, char const* const* params,
                                       GenericIf::AttributeOp const& op, GenericIf const* index,
                                       GenericIf const* value, bool isConst, F const& f, K const& keyless) {
  bool const empty = !value || (typeid(*value) == typeid(GenericIf::List) &&
                                static_cast<GenericIf::List const*>(value)->items().empty());
  if (!index && op.op == GenericIf::AttributeOp::read && empty) {
    keyless();
    return nullptr;
  }
  return namedOperation<A...>(name, params, op, index, value, isConst, f);
}

template <class T>
T NamedListArgs::at(std::size_t i) const {
  if (i >= items_.size()) GenericIf::throwTypeException(params_[i]);
  return namedArg<T>(items_[i].ptr(), params_[i]);
}

}  // namespace Qit::Reflect

#define QIT_NAMED_OP_PARAMS_(...) __VA_ARGS__
#define QIT_STORE_NAMED_OP(name, Name, ...)
#define QIT_CB_NAMED_OP(name, Name, ...)
#define QIT_ACC_NAMED_OP(name, Name, ...)
// A(NAMED_OP_KEYLESS, x, X, ("k"), K): a NAMED_OP x(k) whose overload x() (every key) is called by name with
// an empty argument list.
#define QIT_STORE_NAMED_OP_KEYLESS(name, Name, ...)
#define QIT_CB_NAMED_OP_KEYLESS(name, Name, ...)
#define QIT_ACC_NAMED_OP_KEYLESS(name, Name, ...)
#define QIT_ROP_NAMED_OP_KEYLESS(name, Name, Params, ...)                                                 \
  case AttrId::name: {                                                                                    \
    static constexpr char const* qitParams[] = {QIT_NAMED_OP_PARAMS_ Params};                             \
    static_assert(std::size(qitParams) == std::tuple_size_v<std::tuple<__VA_ARGS__>>,                     \
                  "one parameter name per argument type");                                                \
    return ::Qit::Reflect::namedOperationOrKeyless<__VA_ARGS__>(                                          \
        #name, qitParams, qitOp, qitI, qitW, qitConst,                                                    \
        [this](auto const& qitArgs) {                                                                     \
          return std::apply([this](auto const&... qitB) { return this->name(qitB...); }, qitArgs.values); \
        },                                                                                                \
        [this] { this->name(); });                                                                        \
  }
// A(NAMED_OP_MODIFYING, x, X, ("a", ...), A...): a NAMED_OP that changes its object: through a read-only
// interface its call is refused with "attempting to modify a const instance" before its arguments are
// looked at (a NAMED_OP is callable through any interface).
#define QIT_STORE_NAMED_OP_MODIFYING(name, Name, ...)
#define QIT_CB_NAMED_OP_MODIFYING(name, Name, ...)
#define QIT_ACC_NAMED_OP_MODIFYING(name, Name, ...)
#define QIT_ROP_NAMED_OP_MODIFYING(name, Name, Params, ...) \
  case AttrId::name:                                        \
    ::Qit::Reflect::refuseThroughConst(qitConst);           \
    QIT_NAMED_OP_CALL_(name, Name, Params, __VA_ARGS__)
#define QIT_ROP_NAMED_OP(name, Name, Params, ...) \
  case AttrId::name:                              \
    QIT_NAMED_OP_CALL_(name, Name, Params, __VA_ARGS__)
#define QIT_NAMED_OP_CALL_(name, Name, Params, ...)                                   \
  {                                                                                   \
    static constexpr char const* qitParams[] = {QIT_NAMED_OP_PARAMS_ Params};         \
    static_assert(std::size(qitParams) == std::tuple_size_v<std::tuple<__VA_ARGS__>>, \
                  "one parameter name per argument type");                            \
    return ::Qit::Reflect::namedOperation<__VA_ARGS__>(                               \
        #name, qitParams, qitOp, qitI, qitW, qitConst, [this](auto const& qitArgs) {  \
          auto qitCall = [](auto* qitS, auto const& qitT) {                           \
            if constexpr (requires { qitS->byName##Name(qitT); })                     \
              return qitS->byName##Name(qitT);                                        \
            else                                                                      \
              return std::apply(                                                      \
                  [qitS](auto const&... qitB) {                                       \
                    if constexpr (requires { qitS->byName##Name(qitB...); })          \
                      return qitS->byName##Name(qitB...);                             \
                    else                                                              \
                      return qitS->name(qitB...);                                     \
                  },                                                                  \
                  qitT.values);                                                       \
          };                                                                          \
          return qitCall(this, qitArgs);                                              \
        });                                                                           \
  }
