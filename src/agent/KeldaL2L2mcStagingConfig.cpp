/*
 * Defines the record's type and a factory returning a new record per call.
 */
#include "agent/KeldaL2L2mcStagingConfig.h"

namespace KeldaL2 {

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::L2mcStagingConfig, "KeldaL2::L2mcStagingConfig")

Qit::Ptr<L2mcStagingConfig> l2mcStagingConfigFactory() { return new L2mcStagingConfig(); }

}  // namespace KeldaL2
