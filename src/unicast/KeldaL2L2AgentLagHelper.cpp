#include "unicast/KeldaL2L2AgentLagHelper.h"

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::L2AgentLagHelper, "KeldaL2::L2AgentLagHelper")
