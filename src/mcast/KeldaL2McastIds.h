// KeldaL2::McastIds: a named set of multicast group ids.
//
// Role: the group-table debug output builds one per command when the chips forward through VFIs, from the
// layer-3 side's table of module and group ids, so that each group is shown and counted once however many
// modules use it (`getVfiMcastIds` of the group manager). It owns only the ids.
//
// Invariants: `mcastId` is keyed by the id's value and iterates in ascending id order; an id is held once.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

class McastIds : public Qit::Entity {
 public:
#define KELDAL2_MCAST_IDS_ATTRS(A) \
  A(COLL_V, mcastId, McastId, ::Qit::RbTreeMap, long long, ::KeldaL2::McastId, key)
  QIT_DECLARE(McastIds, Qit::Entity, "KeldaL2::McastIds", KELDAL2_MCAST_IDS_ATTRS)
#undef KELDAL2_MCAST_IDS_ATTRS
  QIT_TYPE_RECORD()

  // `mcastIdIs(id)` files an id under its own value; an id that is there already changes and notifies
  // nothing.
  explicit McastIds(Qit::Name const& name) : Qit::Entity(name) {}
};

Qit::Ptr<McastIds> mcastIdsFactory(Qit::Name const& name);

}  // namespace KeldaL2
