/*
 * Supplies the out-of-line type definitions for an entity without attributes.
 */
#include "Wup/DebugConfig.h"

namespace Wup {

QIT_DEFINE_TYPE(Wup::DebugConfig, "Wup::DebugConfig")
QIT_DEFINE_NEW_ENTITY(Wup::DebugConfig)

}  // namespace Wup
