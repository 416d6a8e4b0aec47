/*
 * Gathers the Qit definitions of three entities, two of system status and configuration and one of
 * common agent data, each with its type and its creation.
 */
#include "KeldaCentral/SystemStatus.h"

#include "KeldaCentral/FeatureAgentCommonSmData.h"

QIT_DEFINE_TYPE(KeldaCentral::SCSystemStatus, "KeldaCentral::SCSystemStatus")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::SCSystemStatus)
QIT_DEFINE_TYPE(KeldaCentral::KeldaMiscConfig, "KeldaCentral::KeldaMiscConfig")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::KeldaMiscConfig)
QIT_DEFINE_TYPE(KeldaCentral::FeatureAgentCommonSmData, "KeldaCentral::FeatureAgentCommonSmData")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::FeatureAgentCommonSmData)
