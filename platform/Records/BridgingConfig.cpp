/*
 * Defines the framework types of the bridging records; the three entities also get a new-entity
 * definition, which VlanConfig, not being an entity, goes without.
 */
#include "Records/BridgingConfig.h"

QIT_DEFINE_PLAIN_TYPE(Bridging::VlanConfig, "Bridging::VlanConfig", "Qit::PtrInterface")
QIT_DEFINE_TYPE(Bridging::Config, "Bridging::Config")
QIT_DEFINE_NEW_ENTITY(Bridging::Config)
QIT_DEFINE_TYPE(Bridging::StormControl::Config, "Bridging::StormControl::Config")
QIT_DEFINE_NEW_ENTITY(Bridging::StormControl::Config)
QIT_DEFINE_TYPE(Bridging::StormControl::AllStatus, "Bridging::StormControl::AllStatus")
QIT_DEFINE_NEW_ENTITY(Bridging::StormControl::AllStatus)
