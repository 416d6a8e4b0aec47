/*
 * Supplies the framework's out-of-line definitions for the two trust types, value before entity.
 */
#include "KeldaCommon/QosTrust.h"

QIT_DEFINE_VALUE_TYPE(KeldaCommon::Qos::PortTrustStatus, "KeldaCommon::Qos::PortTrustStatus", "")
QIT_DEFINE_TYPE_OF(KeldaCommon::Qos::TrustStatus, "KeldaCommon::Qos::TrustStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCommon::Qos::TrustStatus)
