#include "Qit/Entity.h"

#include <map>
#include <string>

#include "Qit/QitType.h"

namespace Qit {

namespace AttrOps {
void setParent(Entity* child, PtrInterface* owner) noexcept {
  if (child) child->parent_ = dynamic_cast<Entity*>(owner);
}
}  // namespace AttrOps

std::string reinstantiateError(std::string const& name, std::string const& attr, std::string const& given,
                               std::string const& current) {
  return "Reinstantiating the entity with name " + name + " where constructor parameter attribute " + attr +
         " has a different value of " + given + " than the current value of " + current + " not allowed";
}

Ptr<Entity>& Entity::singletonSlot(std::type_info const& type) {
  // Keyed by the type's name so that every library of the process finds the same instance.
  static std::map<std::string, Ptr<Entity>>* slots = new std::map<std::string, Ptr<Entity>>;
  return (*slots)[type.name()];
}

String8 Entity::attributeString(AttributeId id) const {
  if (QitType const* t = fwkType()) {
    for (Member const& m : t->members()) {
      if (m.id == id) return m.name;
    }
  }
  return String8();
}

}  // namespace Qit
