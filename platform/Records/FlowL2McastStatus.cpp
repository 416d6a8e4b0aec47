#include "Records/FlowL2McastStatus.h"

QIT_DEFINE_TYPE(KeldaL2::FlowL2McastStatus, "KeldaL2::FlowL2McastStatus")
QIT_DEFINE_NEW_ENTITY(KeldaL2::FlowL2McastStatus)
QIT_DEFINE_TYPE(KeldaL2::FlowL2McastConfig, "KeldaL2::FlowL2McastConfig")
QIT_DEFINE_NEW_ENTITY(KeldaL2::FlowL2McastConfig)
