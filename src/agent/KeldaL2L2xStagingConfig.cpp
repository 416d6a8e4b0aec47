/*
 * Defines the record's type and a factory returning a new record per call.
 */
#include "agent/KeldaL2L2xStagingConfig.h"

namespace KeldaL2 {

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::L2xStagingConfig, "KeldaL2::L2xStagingConfig")

Qit::Ptr<L2xStagingConfig> l2xStagingConfigFactory() { return new L2xStagingConfig(); }

}  // namespace KeldaL2
