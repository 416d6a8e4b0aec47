#include "mcast/KeldaL2McastPendingGroup.h"

QIT_DEFINE_VALUE_TYPE(KeldaL2::SchanMcastGroupPendingOperation, "KeldaL2::SchanMcastGroupPendingOperation",
                      "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::PendingMcastGroup, "KeldaL2::PendingMcastGroup", "Qit::PtrInterface")
