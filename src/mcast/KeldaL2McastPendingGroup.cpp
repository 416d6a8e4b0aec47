/*
 * Registers the pending-write value and the pending group by name. A group built from an argument
 * list goes through the same factory as one built in code, so both start with only the id set.
 */
#include "mcast/KeldaL2McastPendingGroup.h"

#include "Qit/GenericIf.h"

QIT_DEFINE_VALUE_TYPE(KeldaL2::SchanMcastGroupPendingOperation, "KeldaL2::SchanMcastGroupPendingOperation",
                      "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PendingMcastGroup, "KeldaL2::PendingMcastGroup", "Qit::PtrInterface")

namespace KeldaL2 {

Qit::Ptr<PendingMcastGroup> pendingMcastGroupFactory(McastId const& mcastId) {
  return new PendingMcastGroup(mcastId);
}

Qit::Ptr<PendingMcastGroup> PendingMcastGroup::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "PendingMcastGroup", 1);
  return pendingMcastGroupFactory(a.at<McastId>(0, "mcastId"));
}

}  // namespace KeldaL2
