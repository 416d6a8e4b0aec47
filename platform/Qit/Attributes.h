// The attribute device: one declaration per attribute yields the accessors, the reactor callbacks and
// the attribute ids of a framework type.
//
// HOW TO DECLARE A TYPE
//
// A type lists its attributes in an X-macro, one line per attribute, and expands QIT_DECLARE inside its
// class body. Each line names the attribute's kind, its name, the same name with a capital first letter
// (the preprocessor cannot capitalise), and the kind's arguments:
//
//   class L2xStagingConfig : public Qit::PtrInterface {
//    public:
//   #define KELDA_L2X_STAGING_CONFIG_ATTRS(A)  (each line but the last ends with a backslash)
//     A(COLL_V, stagedModId, StagedModId, Qit::HashMap, KeldaCentral::ModId, StagedModId, modId)
//     A(SCALAR, allPreInitModulesRcvd, AllPreInitModulesRcvd, bool, false)
//     A(CHILD, status, Status, KeldaL2::L2StagingStatus)
//     QIT_DECLARE(L2xStagingConfig, Qit::PtrInterface, "KeldaL2::L2xStagingConfig",
//                 KELDA_L2X_STAGING_CONFIG_ATTRS)
//     ...hand-written members...
//   };
//
// Kinds and what each generates (x is the attribute, X its capitalised name, K the key, V the value):
//
//   A(SCALAR, x, X, Type, default...)   a value, a counted pointer, a number, a flag
//       x()            reads
//       xIs(v)         stores, then notifies onX(); an equal value changes and notifies nothing
//       xInc(n = 1)    numbers only: xIs(x() + n)
//   A(RO, x, X, Type, default...)       a value that callers only read (a key, a configuration fixed
//                                       by its owner): by name it can only be read (a set is the
//                                       op-not-supported error naming it)
//       x()            reads
//       xIs(v)         protected: the owner stores it (and notifies onX()) as for SCALAR
//   A(COLL, x, X, Container, K, V)      a keyed collection (Container: Qit::HashMap or Qit::RbTreeMap)
//       x(k)           the value under k, or V() when absent (a null pointer for pointer values)
//       xIs(k, v)      inserts or rewrites in place, then notifies onX(k); an equal value changes
//                      nothing; a null pointer value removes the member (as xDel(k))
//       xDel(k)        removes and notifies onX(k); returns the removed value (V() when absent, and
//                      then notifies nothing); xDel(iterator) does the same for the iterator's member
//       xDelAll()      removes the members one at a time in the collection's order, each with its
//                      own notification
//       newX(k, ...)   pointer values: returns the member under k, or constructs V's object from
//                      (k, ...), inserts it and notifies; an object that is there already is kept when
//                      its constructor values agree (see qitReinstantiate below) and refused with the
//                      name-in-use error when they differ. Plain values: newX(k, v) inserts or
//                      rewrites without notifying and returns the entry (Qit::Ptr<QitX>).
//       xNotify(k)     one notification pass with onX(k)
//       xSize()        the number of members
//       xIterator(), xIteratorConst()   iterators (XIterator, XIteratorConst): `it` is true while on
//                      a member, ++it, it.key(), it.value(), it->, it.isMemberOf(k); an iterator stays
//                      valid when its member is removed or rewritten
//       QitX           the entry type (one counted entry per key)
//   A(COLL_V, x, X, Container, K, V, keyMember)   as COLL for values that carry their key: adds
//       xIs(v) and newX(v), which take the key from v.keyMember()
//   A(CHILD, x, X, Type)                an owned child object, held by a counted pointer
//       x()            reads (null when absent)
//       xIs(...), newX(...)   create-if-absent: returns the child; builds Type(...) when there is none,
//                      stores it and notifies onX(); a child that is there is kept when its
//                      constructor values agree and refused with the name-in-use error when not
//       xDel()         removes it (an entity child no longer has the owner as its parent), notifies
//                      onX(), returns it
//   A(QUEUE, x, X, V)                   a linked queue under 32-bit indexes (Qit/LinkQueue.h rules)
//       xEnq(v)        appends, notifies onX(index), returns the index; "linkqueue index space full"
//       xDeq()         removes the head, notifies, returns its value (V() when empty)
//       x(i), xIs(i, v), xDel(i), xDel(iterator), xDelAll(), newX(i, v), xNotify(i), xHead(),
//       xSize(), xMetadata(), xMetadataIs(m), xModCount(), xIterator(), xIteratorConst()
//   A(ARRAY, x, X, V)                   a Qit::DynArray under 32-bit indexes
//       x(i) (V() beyond the end), xIs(i, v) (notifies onX(i) on a change), xSize(), xDelAll()
//   A(REACTOR, x, X, NotifierType, ReactorType)   an object watched through the owner's own reactor;
//       see the REACTOR section below
//   A(INPUT, x, X)                      a hand-written read-only input x(): by name it is read (op 0),
//                                       and a change is refused as "attempting to modify a const instance"
//   A(OPERATION, x, X, ArgTypes...)     a hand-written operation x(args...) reachable by name (op 0);
//                                       a member byNameX(args...), where the type has one, takes the
//                                       by-name calls (its checks of outside input first)
//   A(INDEXED, x, X, K, V)              a hand-written member indexed by K (a fixed array, say):
//                                       x(k), xIs(k, v) and xDel(k) are the owner's; by name it is read,
//                                       set and deleted by key like a collection member
//   A(PROPERTY, x, X, Type)             a hand-written value: x() and xIs(v) (a virtual setter, say) are
//                                       the owner's; by name it is read and set like a SCALAR
//   A(NOTIFIED_PROPERTY, x, X, Type)    a PROPERTY whose setter announces onX() to the reactors
//   A(OPERATION_MODIFYING, x, X)        an OPERATION without arguments that changes its object: refused
//                                       through a read-only interface ("attempting to modify a const
//                                       instance"); an OPERATION stays callable through any interface
//   A(MAKES, x, X, Type, ArgTypes...)   a hand-written owned object made from constructor values:
//                                       x() (a Qit::Ptr<Type>), xIs(args...) and xDel() are the owner's;
//                                       by name it is read, made from a GenericIf::List of the values in
//                                       order (set) and deleted
//   A(KEYED_MAKES, x, X, K, Type, ArgTypes...)   a hand-written keyed member of owned objects, each made
//                                       from its key and constructor values: x(k) (a Qit::Ptr<Type>, null
//                                       when absent), xIs(k, args...) (the member of k, made from
//                                       (k, args...) when there is none) and xDel(k) (removes it and
//                                       returns it) are the owner's; by name it is read and deleted by
//                                       key, and a set by key takes a GenericIf::List of the values after
//                                       the key in order (Qit::Reflect::makeFrom's errors) and gives the
//                                       member
//   VSCALAR, VCOUNTER, VCOLL, VCOLL_V   as SCALAR, SCALAR, COLL, COLL_V with virtual mutators (see the
//                                       end of this file)
//
// By name (Qit/GenericIf.h): T::qitAttributeId(name) gives an attribute's id (-1: none) and
// Qit::genericIf(ptr) an interface whose attributeId / attributeOp reach every attribute: op 0 reads
// (collections: with the key as index) or calls, 128 sets (collections: index and value; a child:
// instantiates from an empty GenericIf::List, or one holding its name), 129 deletes (a member, a child).
//
// Collections: Qit::HashMap (no set order; in practice insertion order), Qit::RbTreeMap (ascending
// key order; value-type keys order attribute by attribute). Value types (Qit/Value.h) and enumerations
// (Qit/Enum.h) have their own devices.
//
// Every attribute gets an id, AttrId::x, numbered in declaration order after the base's ids (130 up for
// a type derived from PtrInterface, 258 up for one derived from Entity). A child object or collection
// member that is an Entity gets the owner as its parent when the owner is an Entity. Every mutation
// of an Entity bumps its change count.
//
// HOW TO DECLARE A REACTOR
//
// QIT_DECLARE generates the nested reactor bases T::NotifieeConst (watches a T const) and T::Notifiee
// (watches a T, and may change it), with a do-nothing virtual callback per attribute: onX() for a
// scalar or child; onX(k), onXqitImmediate() and onX() for a collection (a collection's setters call
// only onX(k)). Keys come by value when they are numbers, enumerations or types that declare
// `using qitPassByValue = void;`, by const reference otherwise. A reactor derives from one, is held by
// a Qit::Ptr, and attaches with notifierIs(p) (p: a Ptr to the watched object, or null to detach):
//
//   class L2StagingSm::QitL2xStagingConfig : public KeldaL2::L2xStagingConfig::NotifieeConst {
//    public:
//     QitL2xStagingConfig(Qit::Ptr<L2xStagingConfig const> const& n, L2StagingSm* owner)
//         : NotifieeConst(owner), owner_(owner) { notifierIs(n); }
//     void onStagedModId(KeldaCentral::ModId m) override { owner_->handleL2xStagedModId(m); }
//     void onNotificationException(Qit::AttributeId id) override { ... }
//    private:
//     L2StagingSm* owner_;
//   };
//
// Passing the owner to the reactor base lets owner->qitDoZombieReactors(true) mute the reactor. See
// Qit/PtrInterface.h for the delivery rules (snapshot, order, exceptions, nesting).
//
// Re-instantiation: a type that is made by newX/xIs with constructor values beyond the key may define
//   void qitReinstantiate(Args const&...) const;
// which raises Qit::throwNameInUseException (Qit::reinstantiateError builds the text) when a value
// differs from its own; without it an object that is there already is simply returned.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "Qit/DynArray.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/HashMap.h"
#include "Qit/LinkQueue.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Types.h"

namespace Qit {

class Entity;

template <class T>
concept Incrementable = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

template <class T>
bool qitIsNull(T const& v) noexcept {
  if constexpr (IsPtr<T>::value)
    return !v;
  else
    return false;
}

// The text of the name-in-use error for re-making `name` with another value of constructor
// attribute `attr`.
std::string reinstantiateError(std::string const& name, std::string const& attr, std::string const& given,
                               std::string const& current);

namespace AttrOps {

void setParent(Entity* child, PtrInterface* owner) noexcept;

template <class T, class... A>
void reinstantiate(T const& existing, A const&... a) {
  if constexpr (requires { existing.qitReinstantiate(a...); }) existing.qitReinstantiate(a...);
}

// A child made again from (name, values...): checks all of them, or the values after the name.
template <class T, class... A>
void reinstantiateChild(T const& existing, A const&... a) {
  if constexpr (requires { existing.qitReinstantiate(a...); })
    existing.qitReinstantiate(a...);
  else
    [&existing](auto const&, auto const&... rest) { reinstantiate(existing, rest...); }(a...);
}
template <class T>
void reinstantiateChild(T const&) {}

template <class T>
void adopt(T* child, PtrInterface* owner) noexcept {
  if constexpr (std::is_base_of_v<Entity, T>) setParent(child, owner);
}

template <class V>
void adoptValue(V const& v, PtrInterface* owner) noexcept {
  if constexpr (IsPtr<V>::value) adopt(v.ptr(), owner);
}

// A member that leaves its owner's collection no longer has the owner as its parent.
template <class V>
void disownValue(V const& v, PtrInterface* owner) noexcept {
  if constexpr (IsPtr<V>::value) {
    using T = typename IsPtr<V>::Pointee;
    if constexpr (std::is_base_of_v<Entity, T>) {
      if (v && static_cast<PtrInterface const*>(v->parent()) == owner) setParent(v.ptr(), nullptr);
    }
  }
}

// newX(k, ...) of a collection (see the kinds above).
template <class Coll, class Changed, class Notify, class... A>
auto collNew(PtrInterface* owner, Coll& c, Arg<typename Coll::Key> k, Changed changed, Notify notify,
             A&&... a) {
  using V = typename Coll::Value;
  if constexpr (IsPtr<V>::value) {
    using T = typename IsPtr<V>::Pointee;
    if (auto* e = c.find(k)) {
      reinstantiate(*e->value(), a...);
      return e->value();
    }
    V v(new T(k, std::forward<A>(a)...));
    c.insertNew(k, v);
    adopt(v.ptr(), owner);
    changed();
    notify(k);
    return v;
  } else {
    static_assert(sizeof...(A) == 1, "newX(key, value) of a collection of plain values");
    V v(std::forward<A>(a)...);
    auto* e = c.find(k);
    if (e)
      e->valueRef() = v;
    else
      e = c.insertNew(k, v);
    changed();
    return Ptr<typename Coll::Entry>(e);
  }
}

}  // namespace AttrOps
}  // namespace Qit

// ---- the device ----

#define QIT_ID_(kind, name, ...) name,
#define QIT_ACC_(kind, ...) QIT_ACC_##kind(__VA_ARGS__)
#define QIT_STORE_(kind, ...) QIT_STORE_##kind(__VA_ARGS__)
#define QIT_CB_(kind, ...) QIT_CB_##kind(__VA_ARGS__)
#define QIT_RID_(kind, name, ...) \
  if (qitName == #name) return AttrId::name;
#define QIT_RMEMBER_(kind, name, ...) qitOut.push_back({#name, AttrId::name});
#define QIT_ROP_(kind, ...) QIT_ROP_##kind(__VA_ARGS__)

// By-name access of a declared type (Qit/GenericIf.h), generated beside the accessors.
#define QIT_REFLECT(Self, Base, LIST)                                                                      \
 public:                                                                                                   \
  using QitReflectSelf = Self;                                                                             \
  static ::Qit::AttributeId qitAttributeId(::Qit::String8 const& qitName) {                                \
    LIST(QIT_RID_)                                                                                         \
    return ::Qit::Reflect::baseAttributeId<Base>(qitName);                                                 \
  }                                                                                                        \
  static void qitMembers(std::vector<::Qit::Member>& qitOut) {                                             \
    ::Qit::Reflect::baseMembers<Base>(qitOut);                                                             \
    LIST(QIT_RMEMBER_)                                                                                     \
  }                                                                                                        \
  template <class QitD = void>                                                                             \
  ::Qit::Ptr<::Qit::GenericIf> qitAttributeOp(::Qit::GenericIf::AttributeOp const& qitOp,                  \
                                              ::Qit::Ptr<::Qit::GenericIf const> const& qitIdx,            \
                                              ::Qit::Ptr<::Qit::GenericIf> const& qitVal, bool qitConst) { \
    [[maybe_unused]] ::Qit::GenericIf const* qitI = qitIdx.ptr();                                          \
    [[maybe_unused]] ::Qit::GenericIf const* qitW = qitVal.ptr();                                          \
    switch (qitOp.id) {                                                                                    \
      LIST(QIT_ROP_)                                                                                       \
      default:                                                                                             \
        break;                                                                                             \
    }                                                                                                      \
    return ::Qit::Reflect::baseOp<Base>(this, qitOp, qitIdx, qitVal, qitConst);                            \
  }

// The reactor bases of a type (used by QIT_DECLARE; Qit::Entity uses it alone).
#define QIT_NOTIFIEES(Self, Base, LIST)                                                                \
 public:                                                                                               \
  class NotifieeConst : public Base::NotifieeConst {                                                   \
   public:                                                                                             \
    static void const* qitNotifieeTag() noexcept {                                                     \
      static char const tag = 0;                                                                       \
      return &tag;                                                                                     \
    }                                                                                                  \
    ::Qit::Ptr<Self const> notifier() const noexcept {                                                 \
      return static_cast<Self const*>(this->qitNotifier());                                            \
    }                                                                                                  \
    template <class QitU>                                                                              \
    requires std::is_base_of_v<Self, std::remove_const_t<QitU>>                                        \
    void notifierIs(::Qit::Ptr<QitU> const& n) { this->qitAttach(static_cast<Self const*>(n.ptr())); } \
    void notifierIs(Self const* n) { this->qitAttach(n); }                                             \
    void notifierIs(std::nullptr_t) { this->qitAttach(nullptr); }                                      \
    void notifierIs(::Qit::Ptr<::Qit::PtrInterface const> const& n) override {                         \
      this->qitAttach(dynamic_cast<Self const*>(n.ptr()));                                             \
    }                                                                                                  \
    LIST(QIT_CB_)                                                                                      \
   protected:                                                                                          \
    explicit NotifieeConst(::Qit::PtrInterface* owner = nullptr) : Base::NotifieeConst(owner) {        \
      this->qitTag_ = qitNotifieeTag();                                                                \
    }                                                                                                  \
  };                                                                                                   \
  class Notifiee : public NotifieeConst {                                                              \
   public:                                                                                             \
    ::Qit::Ptr<Self> notifier() const noexcept {                                                       \
      return const_cast<Self*>(static_cast<Self const*>(this->qitNotifier()));                         \
    }                                                                                                  \
                                                                                                       \
   protected:                                                                                          \
    using NotifieeConst::NotifieeConst;                                                                \
  };

#define QIT_DECLARE(Self, Base, TypeName, LIST)                                            \
 public:                                                                                   \
  using QitSelf = Self;                                                                    \
  using QitBase = Base;                                                                    \
  static constexpr char const* qitTypeName() noexcept { return TypeName; }                 \
  struct AttrId {                                                                          \
    enum : ::Qit::AttributeId { qitFirst_ = Base::qitAttrEnd - 1, LIST(QIT_ID_) qitEnd_ }; \
  };                                                                                       \
  static constexpr ::Qit::AttributeId qitAttrEnd = AttrId::qitEnd_;                        \
  QIT_NOTIFIEES(Self, Base, LIST)                                                          \
  QIT_REFLECT(Self, Base, LIST)                                                            \
  LIST(QIT_ACC_)                                                                           \
                                                                                           \
 private:                                                                                  \
  LIST(QIT_STORE_)                                                                         \
                                                                                           \
 public:

#define QIT_NOTIFY_(name, call) \
  this->template qitNotify<NotifieeConst>(AttrId::name, [&](NotifieeConst& qitN) { qitN.call; })

// ---- SCALAR ----
#define QIT_STORE_SCALAR(name, Name, Type, ...) Type name##_{__VA_ARGS__};
#define QIT_CB_SCALAR(name, Name, Type, ...) \
  virtual void on##Name() {}
#define QIT_ACC_SCALAR(name, Name, Type, ...) QIT_ACC_SCALAR_(, name, Name, Type)
#define QIT_ACC_SCALAR_(virt, name, Name, Type)                              \
  Type const& name() const noexcept { return name##_; }                      \
  virt void name##Is(::Qit::Arg<Type> qitV) {                                \
    if (name##_ == qitV) return;                                             \
    name##_ = qitV;                                                          \
    this->qitChanged();                                                      \
    QIT_NOTIFY_(name, on##Name());                                           \
  }                                                                          \
  template <class QitD = Type>                                               \
  requires(::Qit::Incrementable<QitD>) void name##Inc(QitD qitN = QitD(1)) { \
    name##Is(static_cast<Type>(name##_ + qitN));                             \
  }

// ---- RO ----
#define QIT_STORE_RO(...) QIT_STORE_SCALAR(__VA_ARGS__)
#define QIT_CB_RO(...) QIT_CB_SCALAR(__VA_ARGS__)
#define QIT_ACC_RO(name, Name, Type, ...)               \
  Type const& name() const noexcept { return name##_; } \
                                                        \
 protected:                                             \
  void name##Is(::Qit::Arg<Type> qitV) {                \
    if (name##_ == qitV) return;                        \
    name##_ = qitV;                                     \
    this->qitChanged();                                 \
    QIT_NOTIFY_(name, on##Name());                      \
  }                                                     \
                                                        \
 public:
#define QIT_ROP_RO(name, Name, Type, ...) \
  case AttrId::name:                      \
    return ::Qit::Reflect::readOnly(#name, qitOp, qitI, qitConst, [this]() -> Type const& { return name(); });

// ---- COLL / COLL_V ----
#define QIT_STORE_COLL(name, Name, Cont, Key, Value) Cont<Key, Value> name##_;
#define QIT_STORE_COLL_V(name, Name, Cont, Key, Value, keyMember) QIT_STORE_COLL(name, Name, Cont, Key, Value)
#define QIT_CB_COLL(name, Name, Cont, Key, Value) \
  virtual void on##Name(::Qit::Arg<Key>) {}       \
  virtual void on##Name##qitImmediate() {}        \
  virtual void on##Name() {}
#define QIT_CB_COLL_V(name, Name, Cont, Key, Value, keyMember) QIT_CB_COLL(name, Name, Cont, Key, Value)

#define QIT_ACC_COLL(name, Name, Cont, Key, Value) QIT_ACC_COLL_(, name, Name, Cont, Key, Value)
// A collection's accessors. hook(Name) runs after a real insert, replace or removal, before the
// notification: nothing for plain collections, the type's own handler for the trigger kind.
#define QIT_NO_HOOK_(Name)
#define QIT_ACC_COLL_(virt, name, Name, Cont, Key, Value) \
  QIT_ACC_COLL_HOOKED_(virt, name, Name, Cont, Key, Value, QIT_NO_HOOK_)
#define QIT_ACC_COLL_HOOKED_(virt, name, Name, Cont, Key, Value, hook)                          \
  using Qit##Name = typename Cont<Key, Value>::Entry;                                           \
  using Name##Iterator = typename Cont<Key, Value>::Iterator;                                   \
  using Name##IteratorConst = typename Cont<Key, Value>::IteratorConst;                         \
  Value name(::Qit::Arg<Key> qitK) const {                                                      \
    Value const* qitV = name##_.findValue(qitK);                                                \
    return qitV ? *qitV : Value();                                                              \
  }                                                                                             \
  virt void name##Is(::Qit::Arg<Key> qitK, ::Qit::Arg<Value> qitV) {                            \
    if (::Qit::qitIsNull(qitV)) {                                                               \
      name##Del(qitK);                                                                          \
      return;                                                                                   \
    }                                                                                           \
    if (!name##_.set(qitK, qitV)) return;                                                       \
    this->qitChanged();                                                                         \
    ::Qit::AttrOps::adoptValue(qitV, this);                                                     \
    hook(Name);                                                                                 \
    name##Notify(qitK);                                                                         \
  }                                                                                             \
  virt Value name##Del(::Qit::Arg<Key> qitK) {                                                  \
    Value qitOld{};                                                                             \
    if (name##_.take(qitK, qitOld)) {                                                           \
      ::Qit::AttrOps::disownValue(qitOld, this);                                                \
      this->qitChanged();                                                                       \
      hook(Name);                                                                               \
      name##Notify(qitK);                                                                       \
    }                                                                                           \
    return qitOld;                                                                              \
  }                                                                                             \
  template <class QitIt>                                                                        \
  requires(std::is_same_v<QitIt, Name##Iterator> || std::is_same_v<QitIt, Name##IteratorConst>) \
      Value name##Del(QitIt& qitIt) {                                                           \
    if (!qitIt) return Value();                                                                 \
    Key qitK = qitIt.key();                                                                     \
    return name##Del(qitK);                                                                     \
  }                                                                                             \
  void name##DelAll() {                                                                         \
    while (auto* qitE = name##_.first()) {                                                      \
      Key qitK = qitE->key();                                                                   \
      name##Del(qitK);                                                                          \
    }                                                                                           \
  }                                                                                             \
  virt void name##Notify(::Qit::Arg<Key> qitK) { QIT_NOTIFY_(name, on##Name(qitK)); }           \
  std::size_t name##Size() const noexcept { return name##_.size(); }                            \
  Name##Iterator name##Iterator() const { return name##_.iterator(); }                          \
  Name##IteratorConst name##IteratorConst() const { return name##_.iteratorConst(); }           \
  template <class... QitA>                                                                      \
  auto new##Name(::Qit::Arg<Key> qitK, QitA&&... qitA) {                                        \
    return ::Qit::AttrOps::collNew(                                                             \
        this, name##_, qitK, [this] { this->qitChanged(); },                                    \
        [this](::Qit::Arg<Key> qitNK) { name##Notify(qitNK); }, std::forward<QitA>(qitA)...);   \
  }

#define QIT_ACC_COLL_V(name, Name, Cont, Key, Value, keyMember) \
  QIT_ACC_COLL_V_(, name, Name, Cont, Key, Value, keyMember)
#define QIT_ACC_COLL_V_(virt, name, Name, Cont, Key, Value, keyMember)             \
  QIT_ACC_COLL_(virt, name, Name, Cont, Key, Value)                                \
  virt void name##Is(::Qit::Arg<Value> qitV) { name##Is(qitV.keyMember(), qitV); } \
  ::Qit::Ptr<Qit##Name> new##Name(::Qit::Arg<Value> qitV) { return new##Name(qitV.keyMember(), qitV); }

// ---- CHILD ----
#define QIT_STORE_CHILD(name, Name, Type) ::Qit::Ptr<Type> name##_;
#define QIT_CB_CHILD(name, Name, Type) \
  virtual void on##Name() {}
#define QIT_ACC_CHILD(name, Name, Type)                             \
  ::Qit::Ptr<Type> const& name() const noexcept { return name##_; } \
  template <class... QitA>                                          \
  ::Qit::Ptr<Type> new##Name(QitA&&... qitA) {                      \
    if (name##_) {                                                  \
      ::Qit::AttrOps::reinstantiateChild(*name##_, qitA...);        \
      return name##_;                                               \
    }                                                               \
    name##_ = new Type(std::forward<QitA>(qitA)...);                \
    ::Qit::AttrOps::adopt(name##_.ptr(), this);                     \
    this->qitChanged();                                             \
    QIT_NOTIFY_(name, on##Name());                                  \
    return name##_;                                                 \
  }                                                                 \
  template <class... QitA>                                          \
  ::Qit::Ptr<Type> name##Is(QitA&&... qitA) {                       \
    return new##Name(std::forward<QitA>(qitA)...);                  \
  }                                                                 \
  ::Qit::Ptr<Type> name##Del() {                                    \
    ::Qit::Ptr<Type> qitOld = std::move(name##_);                   \
    if (qitOld) {                                                   \
      ::Qit::AttrOps::disownValue(qitOld, this);                    \
      this->qitChanged();                                           \
      QIT_NOTIFY_(name, on##Name());                                \
    }                                                               \
    return qitOld;                                                  \
  }

// ---- QUEUE ----
#define QIT_STORE_QUEUE(name, Name, Value) ::Qit::LinkQueue<Value> name##_;
#define QIT_CB_QUEUE(name, Name, Value)    \
  virtual void on##Name(::Qit::U32) {}     \
  virtual void on##Name##qitImmediate() {} \
  virtual void on##Name() {}
#define QIT_ACC_QUEUE(name, Name, Value)                                                        \
  using Qit##Name = typename ::Qit::LinkQueue<Value>::Entry;                                    \
  using Name##Iterator = typename ::Qit::LinkQueue<Value>::Iterator;                            \
  using Name##IteratorConst = typename ::Qit::LinkQueue<Value>::IteratorConst;                  \
  Value name(::Qit::U32 qitI) const {                                                           \
    Value const* qitV = name##_.findValue(qitI);                                                \
    return qitV ? *qitV : Value();                                                              \
  }                                                                                             \
  /* The head's value (Value() when empty). */                                                  \
  Value name##Head() const { return name##_.first() ? name##_.first()->value() : Value(); }     \
  ::Qit::U32 name##Enq(::Qit::Arg<Value> qitV) {                                                \
    ::Qit::U32 qitI = name##_.enqueue(qitV)->key();                                             \
    this->qitChanged();                                                                         \
    name##Notify(qitI);                                                                         \
    return qitI;                                                                                \
  }                                                                                             \
  Value name##Deq() {                                                                           \
    Value qitOld{};                                                                             \
    if (!name##_.first()) return qitOld;                                                        \
    ::Qit::U32 qitI = name##_.first()->key();                                                   \
    name##_.dequeue(qitOld);                                                                    \
    this->qitChanged();                                                                         \
    name##Notify(qitI);                                                                         \
    return qitOld;                                                                              \
  }                                                                                             \
  void name##Is(::Qit::U32 qitI, ::Qit::Arg<Value> qitV) {                                      \
    if (::Qit::qitIsNull(qitV)) {                                                               \
      name##Del(qitI);                                                                          \
      return;                                                                                   \
    }                                                                                           \
    if (!name##_.set(qitI, qitV)) return;                                                       \
    this->qitChanged();                                                                         \
    name##Notify(qitI);                                                                         \
  }                                                                                             \
  ::Qit::Ptr<Qit##Name> new##Name(::Qit::U32 qitI, ::Qit::Arg<Value> qitV) {                    \
    if (auto* qitE = name##_.find(qitI)) {                                                      \
      qitE->valueRef() = qitV;                                                                  \
      return ::Qit::Ptr<Qit##Name>(qitE);                                                       \
    }                                                                                           \
    this->qitChanged();                                                                         \
    return ::Qit::Ptr<Qit##Name>(name##_.insertAt(qitI, qitV));                                 \
  }                                                                                             \
  Value name##Del(::Qit::U32 qitI) {                                                            \
    Value qitOld{};                                                                             \
    if (name##_.take(qitI, qitOld)) {                                                           \
      this->qitChanged();                                                                       \
      name##Notify(qitI);                                                                       \
    }                                                                                           \
    return qitOld;                                                                              \
  }                                                                                             \
  template <class QitIt>                                                                        \
  requires(std::is_same_v<QitIt, Name##Iterator> || std::is_same_v<QitIt, Name##IteratorConst>) \
      Value name##Del(QitIt& qitIt) {                                                           \
    if (!qitIt) return Value();                                                                 \
    return name##Del(qitIt.key());                                                              \
  }                                                                                             \
  void name##DelAll() {                                                                         \
    while (auto* qitE = name##_.first()) name##Del(qitE->key());                                \
  }                                                                                             \
  void name##Notify(::Qit::U32 qitI) { QIT_NOTIFY_(name, on##Name(qitI)); }                     \
  std::size_t name##Size() const noexcept { return name##_.size(); }                            \
  ::Qit::LinkQueueMetadata name##Metadata() const noexcept { return name##_.metadata(); }       \
  void name##MetadataIs(::Qit::LinkQueueMetadata qitM) noexcept { name##_.metadataIs(qitM); }   \
  ::Qit::U64 name##ModCount() const noexcept { return name##_.modCount(); }                     \
  Name##Iterator name##Iterator() const { return name##_.iterator(); }                          \
  Name##IteratorConst name##IteratorConst() const { return name##_.iteratorConst(); }

// ---- ARRAY ----
#define QIT_STORE_ARRAY(name, Name, Value) ::Qit::DynArray<Value> name##_;
#define QIT_CB_ARRAY(name, Name, Value) \
  virtual void on##Name(::Qit::U32) {}
#define QIT_ACC_ARRAY(name, Name, Value)                                                      \
  Value name(::Qit::U32 qitI) const { return name##_.get(qitI); }                             \
  void name##Is(::Qit::U32 qitI, ::Qit::Arg<Value> qitV) {                                    \
    if (!name##_.set(qitI, qitV)) return;                                                     \
    this->qitChanged();                                                                       \
    QIT_NOTIFY_(name, on##Name(qitI));                                                        \
  }                                                                                           \
  std::size_t name##Size() const noexcept { return name##_.size(); }                          \
  void name##DelAll() {                                                                       \
    for (std::size_t qitI = name##_.size(); qitI-- > 0;) name##Is(::Qit::U32(qitI), Value()); \
    name##_.clear();                                                                          \
  }                                                                                           \
  ::Qit::DynArray<Value> const& name##Array() const noexcept { return name##_; }

// ---- REACTOR ----
// A(REACTOR, x, X, NotifierType, ReactorType): the owner watches the object in x through a reactor of
// its own (ReactorType, built from (Ptr<NotifierType>, owner*) and owned by the owner).
//   x()            the watched object
//   xIs(p), newX(p)   the same object changes nothing; null releases the reactor; another object
//                  re-points the existing reactor through its virtual notifierIs (where a reactor may
//                  replay), or builds the reactor when there is none; then notifies onX()
//   xDel()         releases the reactor, returns the object
//   xReactor()     the reactor
#define QIT_STORE_REACTOR(name, Name, NotifierT, ReactorT) \
  ::Qit::Ptr<NotifierT> name##_;                           \
  ::Qit::Ptr<ReactorT> name##Reactor_;
#define QIT_CB_REACTOR(name, Name, NotifierT, ReactorT) \
  virtual void on##Name() {}
#define QIT_ACC_REACTOR(name, Name, NotifierT, ReactorT)                  \
  ::Qit::Ptr<NotifierT> const& name() const noexcept { return name##_; }  \
  template <class QitR = ReactorT>                                        \
  ::Qit::Ptr<QitR> const& name##Reactor() const noexcept {                \
    return name##Reactor_;                                                \
  }                                                                       \
  template <class QitR = ReactorT>                                        \
  void name##Is(::Qit::Ptr<NotifierT> const& qitN) {                      \
    if (qitN == name##_) return;                                          \
    name##_ = qitN;                                                       \
    if (!qitN) {                                                          \
      ::Qit::Ptr<QitR> qitOld = std::move(name##Reactor_);                \
      if (qitOld) qitOld->qitDoZombieReactors(true);                      \
    } else if (name##Reactor_) {                                          \
      ::Qit::Ptr<QitR>& qitR = name##Reactor_;                            \
      static_cast<::Qit::PtrInterface::NotifieeConst&>(*qitR).notifierIs( \
          ::Qit::Ptr<::Qit::PtrInterface const>(qitN));                   \
    } else {                                                              \
      name##Reactor_ = new QitR(qitN, this);                              \
    }                                                                     \
    this->qitChanged();                                                   \
    QIT_NOTIFY_(name, on##Name());                                        \
  }                                                                       \
  template <class QitR = ReactorT>                                        \
  void new##Name(::Qit::Ptr<NotifierT> const& qitN) {                     \
    name##Is<QitR>(qitN);                                                 \
  }                                                                       \
  template <class QitR = ReactorT>                                        \
  ::Qit::Ptr<NotifierT> name##Del() {                                     \
    ::Qit::Ptr<NotifierT> qitOld = name##_;                               \
    name##Is<QitR>(nullptr);                                              \
    return qitOld;                                                        \
  }

// ---- INPUT ----
// A(INPUT, x, X): a hand-written read-only input x() (a borrowed object fixed at construction): by name it is
// read as an operation without arguments, and a change of it (any modifying operation) is refused as a
// change of a const instance.
#define QIT_STORE_INPUT(name, Name)
#define QIT_CB_INPUT(name, Name)
#define QIT_ACC_INPUT(name, Name)
#define QIT_ROP_INPUT(name, Name)                                                                          \
  case AttrId::name:                                                                                       \
    if (qitOp.modifying()) ::Qit::GenericIf::throwConstException("attempting to modify a const instance"); \
    return ::Qit::Reflect::operation<>(#name, qitOp, qitI, qitW, qitConst, [this] { return name(); });

// ---- OPERATION ----
// A(OPERATION, x, X, ArgTypes...): a hand-written member operation x(args...) that by-name callers
// reach with op 0 (its arguments in a GenericIf::List, or one value). It has an id; no accessors.
#define QIT_STORE_OPERATION(name, Name, ...)
#define QIT_CB_OPERATION(name, Name, ...)
#define QIT_ACC_OPERATION(name, Name, ...)
// A type may give the by-name call of an operation its own checks of what comes from outside: a member
// byNameX(args...) is called by name in its place (compiled callers call x as before).
#define QIT_ROP_OPERATION(name, Name, ...) \
  case AttrId::name:                       \
    QIT_OPERATION_CALL_(name, Name, __VA_ARGS__)
#define QIT_OPERATION_CALL_(name, Name, ...)                                                                 \
  return ::Qit::Reflect::operation<__VA_ARGS__>(#name, qitOp, qitI, qitW, qitConst,                          \
                                                [this](auto const&... qitA) {                                \
                                                  auto qitCall = [](auto* qitS, auto const&... qitB) {       \
                                                    if constexpr (requires { qitS->byName##Name(qitB...); }) \
                                                      return qitS->byName##Name(qitB...);                    \
                                                    else                                                     \
                                                      return qitS->name(qitB...);                            \
                                                  };                                                         \
                                                  return qitCall(this, qitA...);                             \
                                                });

// ---- OPERATION_MODIFYING ----
// A(OPERATION_MODIFYING, x, X): an OPERATION without arguments that changes its object: through a read-only
// interface its call is refused with "attempting to modify a const instance" before anything else is
// looked at. An OPERATION is callable through any interface (a show, a dump, a query). An operation with
// arguments that changes its object is a NAMED_OP_MODIFYING (Qit/NamedOperation.h).
#define QIT_STORE_OPERATION_MODIFYING(name, Name)
#define QIT_CB_OPERATION_MODIFYING(name, Name)
#define QIT_ACC_OPERATION_MODIFYING(name, Name)
#define QIT_ROP_OPERATION_MODIFYING(name, Name)   \
  case AttrId::name:                              \
    ::Qit::Reflect::refuseThroughConst(qitConst); \
    QIT_OPERATION_CALL_(name, Name, )

// ---- INDEXED ----
// A(INDEXED, x, X, Key, Value): the owner writes x(k), xIs(k, v) and xDel(k) (and whatever else the
// member needs: its size, its iteration, the range check of its keys); the device gives it an id and
// by-name access as a keyed member (read, set and delete with the key as index).
#define QIT_STORE_INDEXED(name, Name, Key, Value)
#define QIT_CB_INDEXED(name, Name, Key, Value)
#define QIT_ACC_INDEXED(name, Name, Key, Value)
#define QIT_ROP_INDEXED(name, Name, Key, Value)                                             \
  case AttrId::name:                                                                        \
    return ::Qit::Reflect::keyed<Key, Value>(                                               \
        #name, qitOp, qitI, qitW, qitConst, [this](Key const& qitK) { return name(qitK); }, \
        [this](Key const& qitK, Value const& qitV) { name##Is(qitK, qitV); },               \
        [this](Key const& qitK) {                                                           \
          Value qitOld = name(qitK);                                                        \
          name##Del(qitK);                                                                  \
          return qitOld;                                                                    \
        });

// ---- PROPERTY ----
// A(PROPERTY, x, X, Type): the owner writes x() (by value or by reference) and xIs(v); the device gives
// it an id and by-name access as a scalar (read, set).
#define QIT_STORE_PROPERTY(name, Name, Type)
#define QIT_CB_PROPERTY(name, Name, Type)
#define QIT_ACC_PROPERTY(name, Name, Type)
#define QIT_ROP_PROPERTY(name, Name, Type)                                                 \
  case AttrId::name:                                                                       \
    return ::Qit::Reflect::scalar<Type, ::Qit::Reflect::valueTypeError<QitReflectSelf>()>( \
        #name, qitOp, qitI, qitW, qitConst, [this]() { return Type(name()); },             \
        [this](Type const& qitV) { name##Is(qitV); });

// ---- NOTIFIED_PROPERTY ----
// A(NOTIFIED_PROPERTY, x, X, Type): a PROPERTY whose hand-written setter announces its changes: the reactor
// bases get the callback onX(), which the owner's xIs runs (QIT_NOTIFY_(x, onX())); by name it is read and
// set like a SCALAR, the set through xIs.
#define QIT_STORE_NOTIFIED_PROPERTY(name, Name, Type)
#define QIT_CB_NOTIFIED_PROPERTY(name, Name, Type) \
  virtual void on##Name() {}
#define QIT_ACC_NOTIFIED_PROPERTY(name, Name, Type)
#define QIT_ROP_NOTIFIED_PROPERTY(name, Name, Type) QIT_ROP_PROPERTY(name, Name, Type)

// ---- MAKES ----
// A(MAKES, x, X, Type, ArgTypes...): the owner writes x(), xIs(args...) (the object made from the values,
// or the present one when it was made from the same) and xDel() (removes it and returns it); by name a
// set takes a GenericIf::List of the values in order (Qit::Reflect::makeFrom's errors), a delete removes
// the object, a read gives it.
#define QIT_STORE_MAKES(name, Name, Type, ...)
#define QIT_CB_MAKES(name, Name, Type, ...)
#define QIT_ACC_MAKES(name, Name, Type, ...)
#define QIT_ROP_MAKES(name, Name, Type, ...)                                                  \
  case AttrId::name:                                                                          \
    return ::Qit::Reflect::child(                                                             \
        #name, qitOp, qitI, qitW, qitConst, [this] { return name(); },                        \
        [&](auto const& qitItems) {                                                           \
          return ::Qit::Reflect::makeFrom<__VA_ARGS__>(                                       \
              qitItems, #name, [&](auto const&... qitA) { return this->name##Is(qitA...); }); \
        },                                                                                    \
        [this] { return name##Del(); });

// ---- KEYED_MAKES ----
// A(KEYED_MAKES, x, X, Key, Type, ArgTypes...): see the kinds above.
#define QIT_STORE_KEYED_MAKES(name, Name, Key, Type, ...)
#define QIT_CB_KEYED_MAKES(name, Name, Key, Type, ...)
#define QIT_ACC_KEYED_MAKES(name, Name, Key, Type, ...)
#define QIT_ROP_KEYED_MAKES(name, Name, Key, Type, ...)                                             \
  case AttrId::name:                                                                                \
    return ::Qit::Reflect::keyedMake<Key>(                                                          \
        #name, qitOp, qitI, qitW, qitConst, [this](Key const& qitK) { return name(qitK); },         \
        [&](Key const& qitK, auto const& qitItems) {                                                \
          return ::Qit::Reflect::makeFrom<__VA_ARGS__>(                                             \
              qitItems, #name, [&](auto const&... qitA) { return this->name##Is(qitK, qitA...); }); \
        },                                                                                          \
        [this](Key const& qitK) { return name##Del(qitK); });

// ---- by-name operations of each kind ----
#define QIT_ROP_SCALAR(name, Name, Type, ...)                                              \
  case AttrId::name:                                                                       \
    return ::Qit::Reflect::scalar<Type, ::Qit::Reflect::valueTypeError<QitReflectSelf>()>( \
        #name, qitOp, qitI, qitW, qitConst, [this]() -> Type const& { return name(); },    \
        [this](Type const& qitV) { name##Is(qitV); });
#define QIT_ROP_COLL(name, Name, Cont, Key, Value)                                          \
  case AttrId::name:                                                                        \
    return ::Qit::Reflect::keyed<Key, Value>(                                               \
        #name, qitOp, qitI, qitW, qitConst, [this](Key const& qitK) { return name(qitK); }, \
        [this](Key const& qitK, Value const& qitV) { name##Is(qitK, qitV); },               \
        [this](Key const& qitK) { return name##Del(qitK); });
// A collection of values that carry their key: a key of another type is the type error naming the key member.
#define QIT_ROP_COLL_V(name, Name, Cont, Key, Value, keyMember)                     \
  case AttrId::name:                                                                \
    return ::Qit::Reflect::keyed<Key, Value>(                                       \
        ::Qit::Reflect::KeyedNames{#name, #keyMember}, qitOp, qitI, qitW, qitConst, \
        [this](Key const& qitK) { return name(qitK); },                             \
        [this](Key const& qitK, Value const& qitV) { name##Is(qitK, qitV); },       \
        [this](Key const& qitK) { return name##Del(qitK); });
#define QIT_ROP_QUEUE(name, Name, Value) QIT_ROP_COLL(name, Name, Cont, ::Qit::U32, Value)
#define QIT_ROP_ARRAY(name, Name, Value)                                                    \
  case AttrId::name:                                                                        \
    return ::Qit::Reflect::keyed<::Qit::U32, Value>(                                        \
        #name, qitOp, qitI, qitW, qitConst, [this](::Qit::U32 qitK) { return name(qitK); }, \
        [this](::Qit::U32 qitK, Value const& qitV) { name##Is(qitK, qitV); },               \
        [this](::Qit::U32 qitK) {                                                           \
          Value qitOld = name(qitK);                                                        \
          name##Is(qitK, Value());                                                          \
          return qitOld;                                                                    \
        });
#define QIT_ROP_CHILD(name, Name, Type)                                                       \
  case AttrId::name:                                                                          \
    return ::Qit::Reflect::child(                                                             \
        #name, qitOp, qitI, qitW, qitConst, [this] { return name(); },                        \
        [&](auto const& qitItems) {                                                           \
          return ::Qit::Reflect::instantiate<Type>(                                           \
              qitItems, #name, [&](auto const&... qitA) { return this->name##Is(qitA...); }); \
        },                                                                                    \
        [this] { return name##Del(); });
#define QIT_ROP_REACTOR(name, Name, NotifierT, ReactorT)                                                    \
  case AttrId::name:                                                                                        \
    return ::Qit::Reflect::scalar<::Qit::Ptr<NotifierT>, ::Qit::Reflect::valueTypeError<QitReflectSelf>()>( \
        #name, qitOp, qitI, qitW, qitConst, [this]() -> ::Qit::Ptr<NotifierT> const& { return name(); },    \
        [this](::Qit::Ptr<NotifierT> const& qitV) { name##Is(qitV); });

// ---- virtual accessors ----
// VSCALAR, VCOUNTER, VCOLL and VCOLL_V take the arguments of SCALAR, SCALAR, COLL and COLL_V and make
// the mutators virtual operations in declaration order (setters, per-key deletes, notifies, and for
// VCOUNTER the counter increment xInc(n)), so that a derived type can replace them.
#define QIT_STORE_VSCALAR(...) QIT_STORE_SCALAR(__VA_ARGS__)
#define QIT_CB_VSCALAR(...) QIT_CB_SCALAR(__VA_ARGS__)
#define QIT_ROP_VSCALAR(...) QIT_ROP_SCALAR(__VA_ARGS__)
#define QIT_ACC_VSCALAR(name, Name, Type, ...) QIT_ACC_SCALAR_(virtual, name, Name, Type)
#define QIT_STORE_VCOUNTER(...) QIT_STORE_SCALAR(__VA_ARGS__)
#define QIT_CB_VCOUNTER(...) QIT_CB_SCALAR(__VA_ARGS__)
#define QIT_ROP_VCOUNTER(...) QIT_ROP_SCALAR(__VA_ARGS__)
#define QIT_ACC_VCOUNTER(name, Name, Type, ...)         \
  Type const& name() const noexcept { return name##_; } \
  virtual void name##Is(::Qit::Arg<Type> qitV) {        \
    if (name##_ == qitV) return;                        \
    name##_ = qitV;                                     \
    this->qitChanged();                                 \
    QIT_NOTIFY_(name, on##Name());                      \
  }                                                     \
  virtual void name##Inc(Type qitN) { name##Is(static_cast<Type>(name##_ + qitN)); }
#define QIT_STORE_VCOLL(...) QIT_STORE_COLL(__VA_ARGS__)
#define QIT_CB_VCOLL(...) QIT_CB_COLL(__VA_ARGS__)
#define QIT_ROP_VCOLL(...) QIT_ROP_COLL(__VA_ARGS__)
#define QIT_ACC_VCOLL(name, Name, Cont, Key, Value) QIT_ACC_COLL_(virtual, name, Name, Cont, Key, Value)
#define QIT_STORE_VCOLL_V(...) QIT_STORE_COLL_V(__VA_ARGS__)
#define QIT_CB_VCOLL_V(...) QIT_CB_COLL_V(__VA_ARGS__)
#define QIT_ROP_VCOLL_V(...) QIT_ROP_COLL_V(__VA_ARGS__)
#define QIT_ACC_VCOLL_V(name, Name, Cont, Key, Value, keyMember) \
  QIT_ACC_COLL_V_(virtual, name, Name, Cont, Key, Value, keyMember)
