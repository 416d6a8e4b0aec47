#include "cmdring/KeldaL2VxlanTableDownload.h"

#include "cmdring/KeldaL2CmdRing.h"

namespace KeldaL2 {

void bulkDownloadVxlanTables(L2CmdRingManager& ring, std::uint32_t module) {
  SchanAccelSm& accel = *ring.schanAccelSm();
  accel.bulkDownload(module, ring.vfiTable());
  accel.bulkDownload(module, ring.egrVfiTable());
  accel.bulkDownload(module, ring.sourceVpTable());
  accel.bulkDownload(module, ring.ivtapTable());
  accel.bulkDownload(module, ring.evtapTable());
}

}  // namespace KeldaL2
