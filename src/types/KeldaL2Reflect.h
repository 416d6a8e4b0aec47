// By-name access to the shared MAC value types: one table per type of its attributes and operations.
//
// A row names an attribute or operation, its id, and what a by-name caller may do with it: read it (op 0),
// set it (op 128; a row without a setter refuses with the unsupported-operation error), or call it (op 0 with
// its arguments). The framework's value interface (Qit::genericIfValue) reaches a type through its
// qitAttributeId / qitAttributeOp, which the types below forward to reflectId / reflectOp over their table.
#pragma once

#include <functional>
#include <tuple>
#include <vector>

#include "Qit/GenericIf.h"
#include "Qit/NamedOperation.h"

namespace KeldaL2::reflect {

template <class T>
struct Row {
  char const* name;
  Qit::AttributeId id;
  // op 0: read, or call with the argument list; null: not readable (never for a row of this table).
  std::function<Qit::Ptr<Qit::GenericIf>(T& self, Qit::GenericIf const* args, bool isConst)> read;
  // op 128: set from the value; null: the attribute is read-only.
  std::function<void(T& self, Qit::GenericIf const* value)> set;
};

template <class T>
Qit::AttributeId reflectId(std::vector<Row<T>> const& rows, Qit::String8 const& name) {
  for (Row<T> const& r : rows) {
    if (name == r.name) return r.id;
  }
  return -1;
}

template <class T>
Qit::Ptr<Qit::GenericIf> reflectOp(std::vector<Row<T>> const& rows, T& self,
                                   Qit::GenericIf::AttributeOp const& op, Qit::GenericIf const* index,
                                   Qit::GenericIf const* value, bool isConst) {
  for (Row<T> const& r : rows) {
    if (r.id != op.id) continue;
    if (index) Qit::GenericIf::throwBadIndexAttrException(r.name);
    if (op.op == Qit::GenericIf::AttributeOp::read) return r.read(self, value, isConst);
    if (op.op == Qit::GenericIf::AttributeOp::set && r.set) {
      r.set(self, value);
      return nullptr;
    }
    Qit::GenericIf::throwOpNotSupportedException(r.name, op.op, false);
  }
  Qit::Reflect::noSuchAttributeId(op.id, op.op);
}

// A readable attribute: `get(self)` gives its value.
template <class T, class Get>
auto reader(Get get) {
  return
      [get](T& self, Qit::GenericIf const*, bool isConst) { return Qit::Reflect::wrap(get(self), isConst); };
}
// A settable attribute of type V.
template <class T, class V, class Set>
auto setter(char const* name, Set set) {
  return [name, set](T& self, Qit::GenericIf const* value) { set(self, Qit::Reflect::arg<V>(value, name)); };
}
// An operation taking arguments A...: calls f(self, a...); a result is handed back as a value.
template <class T, class... A, class F>
auto operation(char const* name, F f) {
  return [name, f](T& self, Qit::GenericIf const* args, bool isConst) -> Qit::Ptr<Qit::GenericIf> {
    auto const list = Qit::Reflect::callArgs(args, sizeof...(A), name);
    auto call = [&](auto const&... a) -> Qit::Ptr<Qit::GenericIf> {
      if constexpr (std::is_void_v<decltype(f(self, a...))>) {
        f(self, a...);
        return nullptr;
      } else {
        return Qit::Reflect::wrap(f(self, a...), isConst);
      }
    };
    if constexpr (sizeof...(A) == 0)
      return call();
    else
      return Qit::Reflect::callWith<A...>(list, name, call, std::index_sequence_for<A...>());
  };
}

// An operation taking arguments A... named by `params` (one name per argument, in order, in static
// storage): as `operation`, but a missing, null or mistyped argument is the type error naming its
// parameter (the first bad one in order), and one too many the unexpected-argument error naming the
// operation.
template <class T, class... A, class F>
auto namedOperation(char const* name, char const* const* params, F f) {
  return [name, params, f](T& self, Qit::GenericIf const* args, bool isConst) -> Qit::Ptr<Qit::GenericIf> {
    Qit::GenericIf::AttributeOp const read(0, Qit::GenericIf::AttributeOp::read);
    return Qit::Reflect::namedOperation<A...>(
        name, params, read, nullptr, args, isConst, [&](auto const& named) {
          return std::apply([&](auto const&... a) { return f(self, a...); }, named.values);
        });
  };
}

}  // namespace KeldaL2::reflect

// In a value type's class body: the framework's by-name entry points over the type's table `qitRows()`, its
// member table for the type record, and its list constructor `qitConstruct` (defined with the table).
#define KELDAL2_REFLECTED_VALUE(Self, TypeName)                                                            \
  static constexpr char const* qitTypeName() noexcept { return TypeName; }                                 \
  static std::vector<::KeldaL2::reflect::Row<Self>> const& qitRows();                                      \
  static ::Qit::AttributeId qitAttributeId(::Qit::String8 const& qitName) {                                \
    return ::KeldaL2::reflect::reflectId(qitRows(), qitName);                                              \
  }                                                                                                        \
  static void qitMembers(std::vector<::Qit::Member>& qitOut) {                                             \
    for (auto const& qitRow : qitRows()) qitOut.push_back({qitRow.name, qitRow.id});                       \
  }                                                                                                        \
  static Self qitConstruct(::Qit::GenericIf::List const& qitArgs);                                         \
  template <class QitD = void>                                                                             \
  ::Qit::Ptr<::Qit::GenericIf> qitAttributeOp(::Qit::GenericIf::AttributeOp const& qitOp,                  \
                                              ::Qit::Ptr<::Qit::GenericIf const> const& qitIdx,            \
                                              ::Qit::Ptr<::Qit::GenericIf> const& qitVal, bool qitConst) { \
    return ::KeldaL2::reflect::reflectOp(qitRows(), *this, qitOp, qitIdx.ptr(), qitVal.ptr(), qitConst);   \
  }
