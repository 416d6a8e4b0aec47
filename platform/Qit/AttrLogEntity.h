// Qit::AttrLogEntity: an entity whose records can travel over the attribute log (Qit/NboAttrLog.h).
//
// It adds the framework's marker attribute "qitHasAttrLogInterface" (a bool, id 154, always true) to
// the entity's by-name access and member table, read only, and the record's second count beside the
// entity's change count: its increment count, which every step of a sequence number (a SEQNUM
// attribute's xInc) advances, whether or not the number changed. Own attributes of a derived type are
// numbered from 258, as for any entity.
#pragma once

#include <string>
#include <vector>

#include "Qit/Entity.h"
#include "Qit/GenericIf.h"

namespace Qit {

class AttrLogEntity : public Entity {
 public:
  static constexpr AttributeId qitHasAttrLogInterfaceId = 154;
  static constexpr AttributeId qitAttrEnd = Entity::qitAttrEnd;
  using QitSelf = AttrLogEntity;
  // A reactor on a record that travels names the record it is bound to (an empty name when none): the
  // reactor base's one member beyond the device's, given to the device as the list of its callbacks.
#define QIT_CB_QIT_NOTIFIEE_NAME_()                                                   \
  ::Qit::Name name() const {                                                          \
    auto const* qitR = static_cast<::Qit::AttrLogEntity const*>(this->qitNotifier()); \
    return qitR ? qitR->name() : ::Qit::Name();                                       \
  }
#define QIT_ATTR_LOG_NOTIFIEE_MEMBERS_(A) A(QIT_NOTIFIEE_NAME_, )
  QIT_NOTIFIEES(AttrLogEntity, Entity, QIT_ATTR_LOG_NOTIFIEE_MEMBERS_)
#undef QIT_ATTR_LOG_NOTIFIEE_MEMBERS_
#undef QIT_CB_QIT_NOTIFIEE_NAME_

 public:
  bool qitHasAttrLogInterface() const noexcept { return true; }
  U64 incrementCount() const noexcept { return incrementCount_; }
  // The names from the root entity down to this one, each after a "/".
  std::string fullName() const {
    std::string n;
    for (Entity const* e = this; e; e = e->parent()) n.insert(0, "/" + e->name());
    return n;
  }

  // By-name access of the marker (the device's shape, written by hand for the framework's fixed id).
  using QitReflectSelf = AttrLogEntity;
  static AttributeId qitAttributeId(String8 const& name) {
    if (name == "qitHasAttrLogInterface") return qitHasAttrLogInterfaceId;
    return Reflect::baseAttributeId<Entity>(name);
  }
  static void qitMembers(std::vector<Member>& out) {
    Reflect::baseMembers<Entity>(out);
    out.push_back({"qitHasAttrLogInterface", qitHasAttrLogInterfaceId});
  }
  template <class = void>
  Ptr<GenericIf> qitAttributeOp(GenericIf::AttributeOp const& op, Ptr<GenericIf const> const& index,
                                Ptr<GenericIf> const& value, bool isConst) {
    if (op.id == qitHasAttrLogInterfaceId) {
      static bool const marker = true;
      return Reflect::readOnly("qitHasAttrLogInterface", op, index.ptr(), isConst,
                               []() -> bool const& { return marker; });
    }
    return Reflect::baseOp<Entity>(this, op, index, value, isConst);
  }

 protected:
  explicit AttrLogEntity(Name const& name) : Entity(name) {}
  ~AttrLogEntity() override = default;
  void qitIncremented() noexcept { ++incrementCount_; }

 private:
  U64 incrementCount_ = 0;
};

}  // namespace Qit
