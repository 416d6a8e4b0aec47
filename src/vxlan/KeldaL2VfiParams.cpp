#include "vxlan/KeldaL2VfiParams.h"

#include "Qit/QitType.h"

// The records are registered by type name: created from an argument list, read and set by name (the
// SOURCE_VP record under its short name too).
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiParam, "KeldaL2::VfiParam", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EgrVfiParam, "KeldaL2::EgrVfiParam", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::SourceVpParam, "KeldaL2::SourceVpParam", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::SourceVpParam, "SourceVpParam", "")
