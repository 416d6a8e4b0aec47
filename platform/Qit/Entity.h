// Qit::Entity: a named framework object.
//
// An entity has a name, a parent (the entity that holds it as a child attribute or collection member,
// or none; the parent is borrowed, not counted) and a change count that every generated mutator of the
// entity bumps (its version). Entity::singleton<T>() returns the process's one T, made on first use.
// Attribute ids of types derived from Entity start at 258.
#pragma once

#include <typeinfo>

#include "Qit/Attributes.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"

#define QIT_NO_ATTRS(A)

namespace Qit {

class QitType;

class Entity : public PtrInterface {
 public:
  static constexpr AttributeId qitAttrEnd = 258;
  using QitSelf = Entity;
  static constexpr char const* qitTypeName() noexcept { return "Qit::Entity"; }
  QIT_NOTIFIEES(Entity, PtrInterface, QIT_NO_ATTRS)

 public:
  Name const& name() const noexcept { return name_; }
  Entity* parent() const noexcept { return parent_; }
  U64 changeCount() const noexcept { return changeCount_; }
  void changeCountInc() noexcept { ++changeCount_; }
  // The name of attribute `id`: the framework's answer is the name its type record's member table gives
  // it, "" for an id the record does not name.
  virtual String8 attributeString(AttributeId id) const;

  // The process's one instance of T, made on first use (from T's type name when T takes a Name).
  template <class T>
  static Ptr<T> singleton() {
    Ptr<Entity>& slot = singletonSlot(typeid(T));
    if (!slot) {
      if constexpr (std::is_constructible_v<T, Name>) {
        if constexpr (requires { T::qitTypeName(); })
          slot = new T(Name(T::qitTypeName()));
        else
          slot = new T(Name(typeid(T).name()));
      } else {
        slot = new T();
      }
    }
    return Ptr<T>(static_cast<T*>(slot.ptr()));
  }

 protected:
  explicit Entity(Name const& name) : name_(name) {}
  ~Entity() override = default;
  void qitChanged() noexcept { ++changeCount_; }

 private:
  friend void AttrOps::setParent(Entity*, PtrInterface*) noexcept;
  static Ptr<Entity>& singletonSlot(std::type_info const& type);

  Name name_;
  Entity* parent_ = nullptr;
  U64 changeCount_ = 0;
};

}  // namespace Qit
