// By-name access to framework objects and values (reflection).
//
// A GenericIf is a counted handle through which a caller without compiled knowledge of a type reaches
// its attributes: attributeId(name) maps an attribute name to its id, and attributeOp(op, index, value)
// performs one operation on one attribute:
//   0    read (a scalar, a child, or with an index the collection member under that key), or call an
//        operation (the value argument holds its arguments: a GenericIf::List, or one value)
//   100  equality of a value with the operand given in the index position (attribute 0: the value)
//   128  set a scalar (the value argument), a collection member (index and value), or instantiate a
//        child (the value argument an empty GenericIf::List)
//   129  delete a collection member (index) or a child; returns what was removed
// Every operation above 127 modifies: on a const interface it raises ConstException "attempting to
// modify a const instance" before anything else is looked at. A result is returned as a fresh GenericIf
// (a copy of a value, or an interface on the child or member); a write returns null.
//
// Interfaces: Qit::genericIf(Ptr<T>, isConst) binds an entity interface (GenericIfEntity) to an object of
// a type declared with QIT_DECLARE; Qit::genericIfValue(v, isConst) holds a copy of a value
// (Builtin<T>), whose attributes, for a QIT_VALUE type, are read and written in that copy. A value is
// taken out of an interface with valueAs<T>(), which raises TypeException naming the interface's type
// when it holds another type (no conversions); a value offered to an attribute, argument or field
// (Reflect::arg) is refused naming that attribute, argument or field instead.
//
// Errors (each its own exception class, the name passed kept as detail()):
//   AttributeNotFoundException "no such attribute: <name>"
//   BadIndexAttrException      "bad index for attribute <name>" (an index where none is taken, or none
//                              where one is needed)
//   OpNotSupportedException    "operation <op> not supported by attribute <name>"
//   TypeException              "type mismatch: <name>"
//   UnknownArgException        "unexpected argument for <name>"
//   ConstException             the text given ("attempting to modify a const instance")
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/PtrInterface.h"
#include "Qit/Strep.h"
#include "Qit/Types.h"

namespace Qit {

// The part of a qualified type name after its last "::" ("KeldaL2::MacEntry": "MacEntry").
char const* shortTypeName(char const* qualified) noexcept;

// One member of a type reachable by name: its name and attribute id (a type's member table lists them
// in id order, its bases' first).
struct Member {
  String8 name;
  AttributeId id;
  bool operator==(Member const&) const = default;
};

class GenericIf : public PtrInterface {
 public:
  struct AttributeOp {
    enum OpId : U8 { read = 0, equal = 100, set = 128, del = 129 };
    AttributeOp(AttributeId i, unsigned o) : id(i), op(o) {}
    AttributeId id;
    unsigned op;
    bool modifying() const noexcept { return op > 127; }
  };
  class List;

  bool isConst() const noexcept { return isConst_; }

  virtual AttributeId attributeId(String8 const& name) const;
  virtual Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                                     Ptr<GenericIf> const& value);
  // The framework type name of what the interface holds.
  virtual String8 typeName() const = 0;
  // The held value's (or bound object's) text form.
  virtual String8 strRep() const = 0;
  // A pointer to the held value as `type`; another type raises TypeException with the short type name.
  virtual void const* voidPtrIs(std::type_info const& type) const;
  virtual Ptr<GenericIf> clone() const = 0;
  // The bound object of an entity interface (null for values).
  virtual PtrInterface* obj() const { return nullptr; }

  template <class T>
  T const& valueAs() const {
    return *static_cast<T const*>(voidPtrIs(typeid(T)));
  }

  [[noreturn]] static void throwConstException(std::string const& text);
  [[noreturn]] static void throwBadIndexAttrException(std::string const& name);
  [[noreturn]] static void throwTypeException(std::string const& name);
  [[noreturn]] static void throwOpNotSupportedException(std::string const& name, unsigned op, bool);
  [[noreturn]] static void throwUnknownArgException(std::string const& name);
  [[noreturn]] static void throwNoSuchAttribute(std::string const& name);

 protected:
  explicit GenericIf(bool isConst) : isConst_(isConst) {}

 private:
  bool isConst_;
};

// A generic argument list.
class GenericIf::List : public GenericIf {
 public:
  explicit List(std::vector<Ptr<GenericIf>> items = {}, bool isConst = false)
      : GenericIf(isConst), items_(std::move(items)) {}
  std::vector<Ptr<GenericIf>> const& items() const noexcept { return items_; }
  void itemIs(Ptr<GenericIf> const& item) { items_.push_back(item); }
  String8 typeName() const override { return "Qit::GenericIf::List_"; }
  String8 strRep() const override;
  void const* voidPtrIs(std::type_info const& type) const override;
  Ptr<GenericIf> clone() const override { return new List(items_, isConst()); }

 private:
  std::vector<Ptr<GenericIf>> items_;
};

namespace Reflect {

// Whether values of T have a text form (a counted pointer: whether its target has one). A value without
// one is named by its type in a generic interface's text.
template <class T>
constexpr bool hasText() {
  if constexpr (IsPtr<T>::value)
    return hasText<std::remove_const_t<typename IsPtr<T>::Pointee>>();
  else
    return requires(T const& v) { valueToStrep(v); };
}

}  // namespace Reflect

template <class T>
concept QitReflectedValue = requires(T& v, String8 const& n) {
  { T::qitAttributeId(n) } -> std::convertible_to<AttributeId>;
  v.qitTypeName();
};

// A copy of one value.
template <class T>
class Builtin : public GenericIf {
 public:
  static constexpr AttributeId enumValueId = 2;
  Builtin(T const& v, bool isConst) : GenericIf(isConst), value_(v) {}
  T const& value() const noexcept { return value_; }
  void valIs(T const& v) { value_ = v; }
  String8 typeName() const override {
    if constexpr (requires { T::qitTypeName(); })
      return T::qitTypeName();
    else
      return typeid(T).name();
  }
  String8 strRep() const override {
    if constexpr (Reflect::hasText<T>())
      return textOf(value_);
    else
      return typeName();
  }
  void const* voidPtrIs(std::type_info const& type) const override {
    if (type == typeid(T)) return &value_;
    return GenericIf::voidPtrIs(type);
  }
  Ptr<GenericIf> clone() const override { return new Builtin(value_, isConst()); }
  AttributeId attributeId(String8 const& name) const override {
    if constexpr (QitReflectedValue<T>) {
      AttributeId id = T::qitAttributeId(name);
      if (id >= 0) return id;
    }
    if constexpr (std::is_enum_v<T>) {
      // An enumeration's one member is its number; another name is refused naming the enumeration.
      if (name == "value") return enumValueId;
      if constexpr (QitEnum<T>) throwNoSuchAttribute(qitEnumInfo(T{}).shortName);
    }
    return GenericIf::attributeId(name);
  }
  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                             Ptr<GenericIf> const& value) override;

 private:
  T value_;
};

template <class T>
Ptr<GenericIf> genericIfValue(T const& v, bool isConst = false) {
  return new Builtin<T>(v, isConst);
}

// An interface bound to one object.
class GenericIfEntity : public GenericIf {
 public:
  PtrInterface* obj() const override { return obj_.ptr(); }
  void const* voidPtrIs(std::type_info const& type) const override;

 protected:
  GenericIfEntity(Ptr<PtrInterface> const& obj, bool isConst) : GenericIf(isConst), obj_(obj) {}
  Ptr<PtrInterface> obj_;
};

template <class T>
class GenericIfEntityOf : public GenericIfEntity {
 public:
  GenericIfEntityOf(Ptr<T> const& obj, bool isConst) : GenericIfEntity(obj, isConst) {}
  T* object() const noexcept { return static_cast<T*>(obj_.ptr()); }
  String8 typeName() const override { return T::qitTypeName(); }
  String8 strRep() const override;
  void const* voidPtrIs(std::type_info const& type) const override {
    if (type == typeid(T)) return object();
    if (type == typeid(Ptr<T>)) return &obj_;
    return GenericIfEntity::voidPtrIs(type);
  }
  Ptr<GenericIf> clone() const override { return new GenericIfEntityOf(Ptr<T>(object()), isConst()); }
  AttributeId attributeId(String8 const& name) const override {
    AttributeId id = T::qitAttributeId(name);
    if (id >= 0) return id;
    return GenericIf::attributeId(name);
  }
  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                             Ptr<GenericIf> const& value) override {
    if (op.modifying() && isConst()) throwConstException("attempting to modify a const instance");
    return object()->template qitAttributeOp<void>(op, index, value, isConst());
  }
};

// An interface on an object whose type has no by-name access of its own: it names the object's type
// (from its type record; "Qit::PtrInterface" for a class without one) and has no attributes.
class GenericIfPlain : public GenericIfEntity {
 public:
  GenericIfPlain(Ptr<PtrInterface> const& obj, bool isConst) : GenericIfEntity(obj, isConst) {}
  String8 typeName() const override;
  String8 strRep() const override { return typeName(); }
  Ptr<GenericIf> clone() const override { return new GenericIfPlain(obj_, isConst()); }
};

template <class T>
concept QitReflectedEntity = requires(String8 const& n) {
  { T::qitAttributeId(n) } -> std::convertible_to<AttributeId>;
}
&&std::is_base_of_v<PtrInterface, T>;

// An interface on an object of a reflected type (null object: null interface).
template <class T>
requires QitReflectedEntity<std::remove_const_t<T>> Ptr<GenericIf> genericIf(Ptr<T> const& obj,
                                                                             bool isConst = false) {
  using U = std::remove_const_t<T>;
  if (!obj) return nullptr;
  return new GenericIfEntityOf<U>(Ptr<U>(const_cast<U*>(obj.ptr())), isConst || std::is_const_v<T>);
}

// A counted pointer's target that is a framework object (a complete type derived from PtrInterface).
template <class E>
concept QitCountedObject = requires {
  sizeof(E);
}
&&std::is_base_of_v<PtrInterface, std::remove_const_t<E>>;

// The target type of a counted or plain pointer (void for anything else).
template <class T>
struct PointeeOf {
  using type = void;
};
template <class T>
struct PointeeOf<Ptr<T>> {
  using type = T;
};
template <class T>
struct PointeeOf<T*> {
  using type = T;
};

template <class T>
T* rawPointer(Ptr<T> const& p) noexcept {
  return p.ptr();
}
template <class T>
T* rawPointer(T* p) noexcept {
  return p;
}

// Whether T is a counted pointer, or a plain one, to a framework object (a plain pointer names an object
// that others hold counted references to: the top agent to its sub-agents, say).
template <class T>
constexpr bool isObjectPtr() {
  if constexpr (std::is_void_v<typename PointeeOf<T>::type>)
    return false;
  else
    return QitCountedObject<typename PointeeOf<T>::type>;
}

// The object by name as its own type gives it, whatever pointer it was reached through: the interface of
// the type record of its most derived type (Qit/QitType.h) where that type has by-name access, else an
// interface that names its type (from the record, or "Qit::PtrInterface") and has no attributes; null for
// none. Read-only when `isConst`.
Ptr<GenericIf> objectGenericIf(PtrInterface const* obj, bool isConst);
// The interface of `obj`'s most derived type where that type has by-name access and lists more members
// than `members` (the member count of the type `obj` is reached as, named `typeName`): a derived type lists
// its bases' members first. Null where the type reached as is the one to use.
Ptr<GenericIf> derivedGenericIf(PtrInterface const* obj, bool isConst, char const* typeName,
                                std::size_t (*members)());

namespace Reflect {

// Wraps a value read from an attribute: a pointer to a framework object is the object itself (null for a
// null pointer), read-only when the handle or the pointer is: the pointer type's own interface when that
// type has by-name access (its most derived type's where that one lists more: derivedGenericIf); a counted
// pointer to an object with a text form of its own, as before, a copy of the pointer that reads as that text;
// else the object's own (objectGenericIf: an interface class, or a base without by-name access, reads as the
// object behind it, never as an opaque value). Anything else is a copy.
template <class T>
Ptr<GenericIf> wrap(T const& v, bool isConst) {
  if constexpr (isObjectPtr<T>()) {
    using E = typename PointeeOf<T>::type;
    if constexpr (QitReflectedEntity<std::remove_const_t<E>>) {
      using U = std::remove_const_t<E>;
      auto const count = []() -> std::size_t {
        std::vector<Member> m;
        U::qitMembers(m);
        return m.size();
      };
      if (Ptr<GenericIf> d =
              derivedGenericIf(rawPointer(v), isConst || std::is_const_v<E>, U::qitTypeName(), count))
        return d;
      return genericIf(Ptr<E>(v), isConst);
    } else if constexpr (IsPtr<T>::value && hasText<T>())
      return genericIfValue(v, isConst);
    else
      return objectGenericIf(rawPointer(v), isConst || std::is_const_v<E>);
  } else {
    return genericIfValue(v, isConst);
  }
}

// A (counted or plain) pointer to a framework object taken from an interface bound to the object
// (whatever interface it was read through), or null when `g` is bound to none; an object of another type
// raises TypeException(name).
template <class T>
T boundObject(GenericIf const* g, char const* name) {
  using U = typename PointeeOf<T>::type;
  if (PtrInterface* o = g->obj()) {
    if (auto* u = dynamic_cast<U*>(o)) return T(u);
    GenericIf::throwTypeException(name);
  }
  return T();
}

// Refuses an operation that changes its object when it is called through a read-only interface.
inline void refuseThroughConst(bool isConst) {
  if (isConst) GenericIf::throwConstException("attempting to modify a const instance");
}

// The value argument as a T: a missing one, or one of another type, raises TypeException(name), naming
// the attribute, argument or field the value was offered for. A counted pointer to a framework object may
// come as an interface bound to the object (as a read answers it) or as the pointer.
template <class T>
decltype(auto) arg(GenericIf const* g, char const* name) {
  if (!g) GenericIf::throwTypeException(name);
  if constexpr (isObjectPtr<T>()) {
    if (g->obj()) return boundObject<T>(g, name);
    try {
      return T(g->valueAs<T>());
    } catch (TypeException const&) {
      GenericIf::throwTypeException(name);
    }
  } else {
    try {
      return static_cast<T const&>(g->valueAs<T>());
    } catch (TypeException const&) {
      GenericIf::throwTypeException(name);
    }
  }
}

// As arg, but a value of another type keeps the type error of that value's own voidPtrIs (naming the
// value's type), for the types that answer so.
template <class T>
decltype(auto) valueArg(GenericIf const* g, char const* name) {
  if (!g) GenericIf::throwTypeException(name);
  if constexpr (isObjectPtr<T>()) {
    if (g->obj()) return boundObject<T>(g, name);
    return T(g->valueAs<T>());
  } else {
    return static_cast<T const&>(g->valueAs<T>());
  }
}

// Whether a declared type refuses a by-name write of a value of another type with that value's own type
// error (the type declares `static constexpr bool qitValueTypeError = true;`) rather than naming the
// attribute.
template <class Self>
constexpr bool valueTypeError() {
  if constexpr (requires { Self::qitValueTypeError; })
    return Self::qitValueTypeError;
  else
    return false;
}

// A scalar member: read, or set from the value argument (ValueTypeError: a value of another type is
// refused by its own type check, else by the type error naming the member).
template <class T, bool ValueTypeError = false, class Get, class Set>
Ptr<GenericIf> scalar(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                      GenericIf const* value, bool isConst, Get const& get, Set const& set) {
  if (index) GenericIf::throwBadIndexAttrException(name);
  switch (op.op) {
    case GenericIf::AttributeOp::read:
      return wrap(get(), isConst);
    case GenericIf::AttributeOp::set:
      if constexpr (ValueTypeError)
        set(valueArg<T>(value, name));
      else
        set(arg<T>(value, name));
      return nullptr;
    default:
      GenericIf::throwOpNotSupportedException(name, op.op, false);
  }
}

// A member that can only be read by name: any other operation is op-not-supported naming it.
template <class Get>
Ptr<GenericIf> readOnly(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                        bool isConst, Get const& get) {
  if (index) GenericIf::throwBadIndexAttrException(name);
  if (op.op != GenericIf::AttributeOp::read) GenericIf::throwOpNotSupportedException(name, op.op, false);
  return wrap(get(), isConst);
}

// The name a key of another type is refused with where the member's values carry no key of their own to
// name it (a collection keyed by a number, say): the framework's default index name.
inline constexpr char const* defaultIndexName = "qitIndex";

// The names a keyed member's errors give: the member's, and the one a key of another type is refused with
// (the values' key member), or null for the default index name.
struct KeyedNames {
  char const* name;
  char const* keyName;
};

// A keyed member: read, set (a value of another type is the type error naming the member) and delete by key.
template <class K, class V, class Get, class Set, class Del>
Ptr<GenericIf> keyed(KeyedNames names, GenericIf::AttributeOp const& op, GenericIf const* index,
                     GenericIf const* value, bool isConst, Get const& get, Set const& set, Del const& del) {
  char const* const name = names.name;
  char const* const keyName = names.keyName;
  if (!index) GenericIf::throwBadIndexAttrException(name);
  K const& k = arg<K>(index, keyName ? keyName : defaultIndexName);
  switch (op.op) {
    case GenericIf::AttributeOp::read:
      return wrap(get(k), isConst);
    case GenericIf::AttributeOp::set:
      set(k, arg<V>(value, name));
      return nullptr;
    case GenericIf::AttributeOp::del:
      return wrap(del(k), isConst);
    default:
      GenericIf::throwOpNotSupportedException(name, op.op, false);
  }
}
// A keyed member whose key of another type is refused with the default index name.
template <class K, class V, class Get, class Set, class Del>
Ptr<GenericIf> keyed(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                     GenericIf const* value, bool isConst, Get const& get, Set const& set, Del const& del) {
  return keyed<K, V>(KeyedNames{name, nullptr}, op, index, value, isConst, get, set, del);
}

template <class Get, class Inst, class Del>
Ptr<GenericIf> child(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                     GenericIf const* value, bool isConst, Get const& get, Inst const& inst, Del const& del) {
  if (index) GenericIf::throwBadIndexAttrException(name);
  switch (op.op) {
    case GenericIf::AttributeOp::read:
      return wrap(get(), isConst);
    case GenericIf::AttributeOp::set: {
      if (!value || typeid(*value) != typeid(GenericIf::List))
        GenericIf::throwTypeException("Qit::GenericIf::List_");
      auto const& items = static_cast<GenericIf::List const*>(value)->items();
      return wrap(inst(items), isConst);
    }
    case GenericIf::AttributeOp::del:
      return wrap(del(), isConst);
    default:
      GenericIf::throwOpNotSupportedException(name, op.op, false);
  }
}

// A keyed member of owned objects, each made from its key and constructor values: read and delete by key; a
// set by key takes a List of the values after the key, in order (`inst(key, items)`, with makeFrom's errors),
// and gives the member of that key, made when there was none.
template <class K, class Get, class Inst, class Del>
Ptr<GenericIf> keyedMake(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                         GenericIf const* value, bool isConst, Get const& get, Inst const& inst,
                         Del const& del) {
  if (!index) GenericIf::throwBadIndexAttrException(name);
  K const& k = arg<K>(index, defaultIndexName);
  switch (op.op) {
    case GenericIf::AttributeOp::read:
      return wrap(get(k), isConst);
    case GenericIf::AttributeOp::set: {
      if (!value || typeid(*value) != typeid(GenericIf::List))
        GenericIf::throwTypeException("Qit::GenericIf::List_");
      return wrap(inst(k, static_cast<GenericIf::List const*>(value)->items()), isConst);
    }
    case GenericIf::AttributeOp::del:
      return wrap(del(k), isConst);
    default:
      GenericIf::throwOpNotSupportedException(name, op.op, false);
  }
}

// An owned object made by name from a List of its constructor values, in order: more values than that is
// UnknownArgException naming the attribute, a missing value (or a null one), or one of another type,
// TypeException naming it.
template <class... A, std::size_t... I, class F>
auto makeFromAt([[maybe_unused]] std::vector<Ptr<GenericIf>> const& items, [[maybe_unused]] char const* name,
                F const& f, std::index_sequence<I...>) {
  return f(arg<std::remove_cvref_t<A>>(items[I].ptr(), name)...);
}
template <class... A, class F>
auto makeFrom(std::vector<Ptr<GenericIf>> const& items, char const* name, F const& f) {
  if (items.size() > sizeof...(A)) GenericIf::throwUnknownArgException(name);
  if (items.size() < sizeof...(A)) GenericIf::throwTypeException(name);
  return makeFromAt<A...>(items, name, f, std::index_sequence_for<A...>());
}

// The arguments of an operation call: a List, or one value for a one-argument operation.
std::vector<GenericIf const*> callArgs(GenericIf const* value, std::size_t want, char const* name);

template <class... A, std::size_t... I, class F>
auto callWith([[maybe_unused]] std::vector<GenericIf const*> const& args, [[maybe_unused]] char const* name,
              F const& f, std::index_sequence<I...>) {
  return f(arg<std::remove_cvref_t<A>>(args[I], name)...);
}

template <class... A, class F>
Ptr<GenericIf> operation(char const* name, GenericIf::AttributeOp const& op, GenericIf const* index,
                         GenericIf const* value, bool isConst, F const& f) {
  if (index) GenericIf::throwBadIndexAttrException(name);
  if (op.op != GenericIf::AttributeOp::read) GenericIf::throwOpNotSupportedException(name, op.op, false);
  auto args = callArgs(value, sizeof...(A), name);
  using R = decltype(callWith<A...>(args, name, f, std::index_sequence_for<A...>()));
  if constexpr (std::is_void_v<R>) {
    callWith<A...>(args, name, f, std::index_sequence_for<A...>());
    return nullptr;
  } else {
    return wrap(callWith<A...>(args, name, f, std::index_sequence_for<A...>()), isConst);
  }
}

// The arguments of a construction from a generic list (QitType::newInstance): a type's list constructor
// reads its parameters in order (Reflect::arg). More arguments than the type takes is UnknownArgException
// naming the type's short name; a missing argument (or a null one) or one of another type is TypeException
// naming the parameter; a parameter with a default may be left out at the end of the list. Read the arguments
// in order (one statement each, or a braced list such as std::apply(factory, std::tuple{a.at<..>(0, ..),
// ...})) so that the first bad one is the one named: function arguments are read in no set order.
class ListArgs {
 public:
  ListArgs(GenericIf::List const& list, char const* shortName, std::size_t most) : items_(list.items()) {
    if (items_.size() > most) GenericIf::throwUnknownArgException(shortName);
  }
  std::size_t size() const noexcept { return items_.size(); }
  // A counted pointer to a framework object may come as an interface bound to the object.
  template <class T>
  T at(std::size_t i, char const* param) const {
    if (i >= items_.size()) GenericIf::throwTypeException(param);
    return T(arg<T>(items_[i].ptr(), param));
  }
  template <class T>
  T at(std::size_t i, char const* param, T const& absent) const {
    return i < items_.size() ? at<T>(i, param) : absent;
  }

 private:
  std::vector<Ptr<GenericIf>> const& items_;
};

// The interface on an object (one made by a list constructor, say): its own when its type has by-name
// access, else the object's as objectGenericIf answers it.
template <class T>
Ptr<GenericIf> objectIf(Ptr<T> const& p, bool isConst = false) {
  if constexpr (QitReflectedEntity<std::remove_const_t<T>>)
    return genericIf(p, isConst);
  else
    return objectGenericIf(p.ptr(), isConst || std::is_const_v<T>);
}

// The member table of a type: its qitMembers (bases first), or none.
template <class T>
void membersOf(std::vector<Member>& out) {
  if constexpr (requires { T::qitMembers(out); }) T::qitMembers(out);
}

// A base type's members among a derived type's (none when the base has no by-name access).
template <class Base>
void baseMembers(std::vector<Member>& out) {
  if constexpr (requires { typename Base::QitReflectSelf; })
    Base::QitReflectSelf::qitMembers(out);
  else if constexpr (requires { Base::qitMembers(out); })
    Base::qitMembers(out);
}

// A child instantiated from a generic list: no argument, or its name.
template <class T, class Make>
Ptr<T> instantiate(std::vector<Ptr<GenericIf>> const& items, char const* name, Make const& make) {
  if constexpr (std::is_default_constructible_v<T>) {
    if (items.empty()) return make();
  }
  if constexpr (std::is_constructible_v<T, Name>) {
    if (items.size() == 1 && items[0]) return make(items[0]->valueAs<Name>());
  }
  GenericIf::throwUnknownArgException(name);
}

// The attribute id of a name among a base type's attributes (-1: none).
template <class Base>
AttributeId baseAttributeId(String8 const& name) {
  if constexpr (requires { typename Base::QitReflectSelf; })
    return Base::QitReflectSelf::qitAttributeId(name);
  else
    return -1;
}

[[noreturn]] void noSuchAttributeId(AttributeId id, unsigned op);

// An operation on an attribute id of a base type.
template <class Base, class Self>
Ptr<GenericIf> baseOp(Self* self, GenericIf::AttributeOp const& op, Ptr<GenericIf const> const& index,
                      Ptr<GenericIf> const& value, bool isConst) {
  if constexpr (requires { typename Base::QitReflectSelf; }) {
    using R = typename Base::QitReflectSelf;
    return static_cast<R*>(static_cast<Base*>(self))
        ->template qitAttributeOp<void>(op, index, value, isConst);
  } else {
    noSuchAttributeId(op.id, op.op);
  }
}

}  // namespace Reflect

template <class T>
Ptr<GenericIf> Builtin<T>::attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& index,
                                       Ptr<GenericIf> const& value) {
  if (op.modifying() && isConst()) throwConstException("attempting to modify a const instance");
  if (op.id == 0 && op.op == AttributeOp::equal) {
    if (!index) throwTypeException("qitOpArg");
    if constexpr (requires { value_ == value_; })
      return genericIfValue(bool(index->valueAs<T>() == value_), isConst());
  }
  if constexpr (QitReflectedValue<T>)
    return value_.template qitAttributeOp<void>(op, index, value, isConst());
  if constexpr (std::is_enum_v<T>) {
    if (op.id == enumValueId) {
      if (index) throwBadIndexAttrException("value");
      if (op.op != AttributeOp::read) throwOpNotSupportedException("value", op.op, false);
      return genericIfValue(static_cast<std::underlying_type_t<T>>(value_), isConst());
    }
  }
  return GenericIf::attributeOp(op, index, value);
}

template <class T>
String8 GenericIfEntityOf<T>::strRep() const {
  if constexpr (requires(T const& t) { valueToStrep(t); })
    return valueToStrep(*object());
  else
    return typeName();
}

}  // namespace Qit
