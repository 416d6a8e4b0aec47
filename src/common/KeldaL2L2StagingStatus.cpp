#include "common/KeldaL2L2StagingStatus.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2StagingStatus, "KeldaL2::L2StagingStatus", "Qit::PtrInterface")

Qit::Ptr<L2StagingStatus> l2StagingStatusFactory() { return new L2StagingStatus(); }

}  // namespace KeldaL2
