/*
 * Defines the VTI records' Qit types; only the directory is an entity.
 */
#include "Records/VxlanVti.h"

QIT_DEFINE_PLAIN_TYPE(Vxlan::VtiStatus, "Vxlan::VtiStatus", "Qit::PtrInterface")
QIT_DEFINE_TYPE_OF(Vxlan::VtiStatusDir, "Vxlan::VtiStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Vxlan::VtiStatusDir)
