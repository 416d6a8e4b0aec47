/*
 * Defines the framework type records for the VLAN rewrite rule and result types. The config and
 * status entities also get a new-entity definition, which the enum and the values they hold do
 * not.
 */
#include "Records/FxL2VlanXlate.h"

QIT_DEFINE_ENUM_TYPE(KeldaL2::FxL2VlanXlateStatusCode, "KeldaL2::FxL2VlanXlateStatusCode", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::FxL2VlanXlateCfg, "KeldaL2::FxL2VlanXlateCfg", "")
QIT_DEFINE_TYPE_OF(KeldaL2::FxL2VlanXlateConfig, "KeldaL2::FxL2VlanXlateConfig", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::FxL2VlanXlateConfig)
QIT_DEFINE_VALUE_TYPE(KeldaL2::FxL2VlanXlateStRaw, "KeldaL2::FxL2VlanXlateStRaw", "")
QIT_DEFINE_TYPE_OF(KeldaL2::FxL2VlanXlateStatus, "KeldaL2::FxL2VlanXlateStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaL2::FxL2VlanXlateStatus)
