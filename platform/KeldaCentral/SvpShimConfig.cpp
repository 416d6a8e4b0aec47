/*
 * Holds the Qit type and creation definitions for the shim's configuration entity.
 */
#include "KeldaCentral/SvpShimConfig.h"

QIT_DEFINE_TYPE_OF(KeldaCentral::SvpShimConfig, "KeldaCentral::SvpShimConfig", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::SvpShimConfig)
