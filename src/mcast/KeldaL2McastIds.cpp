/*
 * Registers the id set with the entity system and supplies the factory for it.
 */
#include "mcast/KeldaL2McastIds.h"

QIT_DEFINE_TYPE_OF(KeldaL2::McastIds, "KeldaL2::McastIds", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::McastIds)

namespace KeldaL2 {

Qit::Ptr<McastIds> mcastIdsFactory(Qit::Name const& name) { return Qit::Ptr<McastIds>(new McastIds(name)); }

}  // namespace KeldaL2
