#include "vlanxlate/KeldaL2EgrVlanXlateTypes.h"

#include "Qit/QitType.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"

// The egress data model is registered by type name when the library is loaded, after the ingress one; the
// five configuration and status records also under their short names.
QIT_DEFINE_VALUE_TYPE(KeldaL2::DvpVlanKey, "KeldaL2::DvpVlanKey", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::DvpVfiKey, "KeldaL2::DvpVfiKey", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrPortVlanXlateConfig, "KeldaL2::EgrPortVlanXlateConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrPortVlanXlateStatus, "KeldaL2::EgrPortVlanXlateStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVxlanVlanXlateStatus, "KeldaL2::EgrVxlanVlanXlateStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateVxlanVfiConfig, "KeldaL2::EgrVlanXlateVxlanVfiConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateVxlanVfiStatus, "KeldaL2::EgrVlanXlateVxlanVfiStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrPortVlanXlateConfig, "EgrPortVlanXlateConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrPortVlanXlateStatus, "EgrPortVlanXlateStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVxlanVlanXlateStatus, "EgrVxlanVlanXlateStatus", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateVxlanVfiConfig, "EgrVlanXlateVxlanVfiConfig", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVlanXlateVxlanVfiStatus, "EgrVlanXlateVxlanVfiStatus", "")

QIT_DEFINE_TYPE_OF(KeldaL2::EgrPortVlanXlateConfigDir, "KeldaL2::EgrPortVlanXlateConfigDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::EgrPortVlanXlateConfigDir)
QIT_DEFINE_TYPE_OF(KeldaL2::EgrPortVlanXlateStatusDir, "KeldaL2::EgrPortVlanXlateStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::EgrPortVlanXlateStatusDir)
QIT_DEFINE_TYPE_OF(KeldaL2::EgrVxlanVlanXlateStatusDir, "KeldaL2::EgrVxlanVlanXlateStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::EgrVxlanVlanXlateStatusDir)
QIT_DEFINE_TYPE_OF(KeldaL2::EgrVlanXlateDvpVlanStatusDir, "KeldaL2::EgrVlanXlateDvpVlanStatusDir",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::EgrVlanXlateDvpVlanStatusDir)
QIT_DEFINE_TYPE_OF(KeldaL2::EgrVlanXlateVxlanVfiConfigDir, "KeldaL2::EgrVlanXlateVxlanVfiConfigDir",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::EgrVlanXlateVxlanVfiConfigDir)
QIT_DEFINE_TYPE_OF(KeldaL2::EgrVlanXlateVxlanVfiStatusDir, "KeldaL2::EgrVlanXlateVxlanVfiStatusDir",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::EgrVlanXlateVxlanVfiStatusDir)
