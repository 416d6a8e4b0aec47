#include "mac/intake/KeldaL2MacEventQueue.h"

// A framework entity without a factory: the framework reaches it by name but does not make it by type name.
QIT_DEFINE_PLAIN_TYPE(KeldaL2::MacEventQueue, "KeldaL2::MacEventQueue", "Qit::Entity")
