#include "types/KeldaL2VxlanSvpList.h"

namespace KeldaL2 {

Qit::Ptr<VxlanSvpList> vxlanSvpListFactory() { return new VxlanSvpList; }

}  // namespace KeldaL2
