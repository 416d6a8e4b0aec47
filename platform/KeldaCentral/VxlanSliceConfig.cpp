/*
 * Defines the Qit types of the VXLAN slice configuration and its status, with a new-entity
 * definition for each.
 */
#include "KeldaCentral/VxlanSliceConfig.h"

QIT_DEFINE_TYPE_OF(KeldaCentral::VxlanSliceConfig, "KeldaCentral::VxlanSliceConfig", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::VxlanSliceConfig)
QIT_DEFINE_TYPE_OF(KeldaCentral::VxlanSliceStatus, "KeldaCentral::VxlanSliceStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::VxlanSliceStatus)
