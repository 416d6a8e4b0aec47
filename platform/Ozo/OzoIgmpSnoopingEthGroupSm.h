// The forwarding library's IGMP snooping machine of one Ethernet multicast group (stand-in).
//
// The library's snooping machinery keeps one per group it snoops; when it verifies one of the group's
// multicast MAC entries against the hardware it hands the machine to the chip family's platform helper
// (`Ozo::MulticastPlatformHelper::handleVerify`), which does not look inside. The library's own state is not
// in this host.
#pragma once

#include "Qit/PtrInterface.h"

namespace Ozo {

class IgmpSnoopingEthGroupSm : public Qit::PtrInterface {
 public:
  IgmpSnoopingEthGroupSm() = default;
  ~IgmpSnoopingEthGroupSm() override = default;
};

}  // namespace Ozo
