/*
 * Maps the command-ring manager's current chip model to a chip type, afresh on each call.
 */
#include "cmdring/KeldaL2FapType.h"

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "cmdring/KeldaL2CmdRing.h"

namespace KeldaL2 {

ChipType_ fapType() {
  // Must come before the dereference below.
  QIT_ASSERT_TEXT(cmdRingManager, "cmdRingManager");
  return KeldaCentral::getChipType(cmdRingManager->chipInfo().chipModel);
}

}  // namespace KeldaL2
