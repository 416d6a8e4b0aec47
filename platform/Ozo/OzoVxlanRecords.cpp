/*
 * Holds the out-of-line type definitions of the six VXLAN record entities declared in the header,
 * one pair of macros per class and no logic.
 */
#include "Ozo/OzoVxlanRecords.h"

// The first string repeats the name given to QIT_DECLARE in the header and the second names the
// base class, so renaming a record touches both files.
QIT_DEFINE_TYPE_OF(Ozo::VXLAN::OzoVxlanInfo, "Ozo::VXLAN::OzoVxlanInfo", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::OzoVxlanInfo)
QIT_DEFINE_TYPE_OF(Ozo::VXLAN::VtepConfigDir, "Ozo::VXLAN::VtepConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::VtepConfigDir)
QIT_DEFINE_TYPE_OF(Ozo::VXLAN::VtepStatusDir, "Ozo::VXLAN::VtepStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::VtepStatusDir)
QIT_DEFINE_TYPE_OF(Ozo::VXLAN::VtepGroupConfigDir, "Ozo::VXLAN::VtepGroupConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::VtepGroupConfigDir)
QIT_DEFINE_TYPE_OF(Ozo::VXLAN::VtepGroupStatusDir, "Ozo::VXLAN::VtepGroupStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::VtepGroupStatusDir)
QIT_DEFINE_TYPE_OF(Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir, "Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir)
