/*
 * Defines the type records of the routing status types; VlanRoutingState is a value held per VLAN,
 * so it gets no new-entity definition.
 */
#include "Records/KeldaL3RoutingStatus.h"

QIT_DEFINE_TYPE(KeldaL3::RoutingStatus, "KeldaL3::RoutingStatus")
QIT_DEFINE_NEW_ENTITY(KeldaL3::RoutingStatus)
QIT_DEFINE_VALUE_TYPE(KeldaL3::VlanRoutingState, "KeldaL3::VlanRoutingState", "")
QIT_DEFINE_TYPE_OF(KeldaL3::VlanRoutingStatus, "KeldaL3::VlanRoutingStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL3::VlanRoutingStatus)
