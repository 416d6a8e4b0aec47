/*
 * Defines the type record the helper's class declares, naming its base type.
 */
#include "unicast/KeldaL2L2AgentLagHelper.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2AgentLagHelper, "KeldaL2::L2AgentLagHelper",
                      "KeldaCentral::FeatureAgentLagHelper")
