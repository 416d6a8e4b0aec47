#include "common/KeldaL2ChipMode.h"

#include "KeldaCentral/KeldaAttributes.h"

namespace KeldaL2 {

bool vfiForwardingNow() { return KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding(); }

}  // namespace KeldaL2
