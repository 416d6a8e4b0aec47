#include "Records/FlowL2McastStatus.h"

QIT_DEFINE_VALUE_TYPE(OpenFlowTable::FlowRequestorKey, "OpenFlowTable::FlowRequestorKey", "")
QIT_DEFINE_PLAIN_TYPE(KeldaCentral::FlowFeatureAgentCommonData, "KeldaCentral::FlowFeatureAgentCommonData",
                      "Qit::PtrInterface")
QIT_DEFINE_VALUE_TYPE(KeldaCentral::FlowPortGroupHwId, "KeldaCentral::FlowPortGroupHwId", "")
QIT_DEFINE_TYPE_OF(KeldaCentral::FlowFeatureAgentStatusBase, "KeldaCentral::FlowFeatureAgentStatusBase",
                   "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::FlowFeatureAgentStatusBase)
QIT_DEFINE_PLAIN_TYPE(KeldaL2::FlowPortGroup, "KeldaL2::FlowPortGroup", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::FlowPortGroupConfig, "KeldaL2::FlowPortGroupConfig",
                      "KeldaCentral::FlowFeatureAgentCommonData")
QIT_DEFINE_TYPE(KeldaL2::FlowL2McastConfig, "KeldaL2::FlowL2McastConfig")
QIT_DEFINE_NEW_ENTITY(KeldaL2::FlowL2McastConfig)
QIT_DEFINE_PLAIN_TYPE(KeldaL2::FlowPortGroupStatus, "KeldaL2::FlowPortGroupStatus",
                      "KeldaCentral::FlowFeatureAgentCommonData")
QIT_DEFINE_TYPE(KeldaL2::FlowL2McastStatus, "KeldaL2::FlowL2McastStatus")
QIT_DEFINE_NEW_ENTITY(KeldaL2::FlowL2McastStatus)
