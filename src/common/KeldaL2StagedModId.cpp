#include "common/KeldaL2StagedModId.h"

#include "Qit/QitType.h"

QIT_DEFINE_VALUE_TYPE(KeldaL2::StagedModId, "KeldaL2::StagedModId", "")
QIT_DEFINE_ENUM_TYPE(KeldaL2::StagedModId::Stage, "KeldaL2::StagedModId::Stage", "")
// The stage is registered under its short name as well: tools name it either way.
QIT_DEFINE_ENUM_TYPE(KeldaL2::StagedModId::Stage, "Stage", "")
