#include "common/KeldaL2Helper.h"

#include <cstdlib>

#include "Qit/Assert.h"

namespace KeldaL2 {

namespace {
Qit::U32 multicastGroupIdMax = 0;
}  // namespace

Qit::U32 MaxL2MulticastGroupsAll() {
  QIT_ASSERT(multicastGroupIdMax);
  return multicastGroupIdMax;
}

void MaxL2MulticastGroupsAllIs(Qit::U32 count) {
  QIT_ASSERT(!multicastGroupIdMax);
  multicastGroupIdMax = count;
}

void MaxL2MulticastGroupsAllDel() {
  QIT_ASSERT(std::getenv("SIMULATION_VMID"));
  QIT_ASSERT(multicastGroupIdMax);
  multicastGroupIdMax = 0;
}

}  // namespace KeldaL2
