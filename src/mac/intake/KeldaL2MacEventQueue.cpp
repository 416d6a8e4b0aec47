#include "mac/intake/KeldaL2MacEventQueue.h"

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::MacEventQueue, "KeldaL2::MacEventQueue")
