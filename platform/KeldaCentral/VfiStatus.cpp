/*
 * Supplies the Qit type definitions for the VFI records, plus the new-entity definitions for the
 * two that are entities.
 */
#include "KeldaCentral/VfiStatus.h"

QIT_DEFINE_VALUE_TYPE(KeldaCentral::VfiMcIndex, "KeldaCentral::VfiMcIndex", "")
QIT_DEFINE_TYPE_OF(KeldaCentral::VfiL3Status, "KeldaCentral::VfiL3Status", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::VfiL3Status)
QIT_DEFINE_TYPE_OF(KeldaCentral::McIndexDir, "KeldaCentral::McIndexDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::McIndexDir)
