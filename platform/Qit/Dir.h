// Qit::Dir: an entity that holds named child entities.
//
// The children form the collection `entity` (name to counted entity; reactors hear onEntity(name)).
// entityIs(name, typeName) makes a child by type name through the type registry, or returns the child
// of that name when it is of that type already; a child of that name of another type raises the
// name-in-use error. entityRef(name) returns the child, or null.
#pragma once

#include <map>
#include <utility>

#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"

namespace Qit {

class Dir : public Entity {
 public:
#define QIT_DIR_ATTRS(A) A(COLL, entity, Entity, ::Qit::HashMap, ::Qit::Name, ::Qit::Ptr<::Qit::Entity>)
  QIT_DECLARE(Dir, Entity, "Qit::Dir", QIT_DIR_ATTRS)
#undef QIT_DIR_ATTRS

  explicit Dir(Name const& name) : Entity(name) {}

  Ptr<Entity> entityIs(Name const& name, String8 const& typeName);
  Ptr<Entity> entityRef(Name const& name) const { return entity(name); }
  Ptr<Entity> entry(Name const& name) const { return entity(name); }
  // The synchronisation state of the entry of a record mounted from an attribute log: 0 until the log's
  // reader marks it (3: the peer has synchronised it); a state belongs to the entity it was given with,
  // not to a later entry of the same name.
  U8 entrySyncState(Name const& name) const {
    auto it = syncStates_.find(name);
    return it != syncStates_.end() && it->second.first == entity(name).ptr() ? it->second.second : 0;
  }
  void entrySyncStateIs(Name const& name, U8 state) { syncStates_[name] = {entity(name).ptr(), state}; }

  QIT_TYPE_RECORD()

 private:
  std::map<Name, std::pair<Entity const*, U8>> syncStates_;
};

}  // namespace Qit
