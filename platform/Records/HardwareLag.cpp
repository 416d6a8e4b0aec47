/*
 * Defines the type record and the new-entity definition of the port-channel configuration.
 */
#include "Records/HardwareLag.h"

QIT_DEFINE_TYPE_OF(Hardware::Lag::Config, "Hardware::Lag::Config", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Hardware::Lag::Config)
