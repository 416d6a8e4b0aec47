#include "Records/KeldaL3RoutingStatus.h"

QIT_DEFINE_TYPE(KeldaL3::RoutingStatus, "KeldaL3::RoutingStatus")
QIT_DEFINE_NEW_ENTITY(KeldaL3::RoutingStatus)
