// KeldaL2::VxlanL2StateIf: what the L2 entry decoder needs of the VXLAN state records (KeldaL2::VxlanL2State)
// to name the interface a virtual-port entry forwards to.
//
// The VXLAN control machinery owns the records; the decoder only reads them, and a null state (VXLAN not
// running) decodes every virtual-port entry to the empty entry.
#pragma once

#include <cstdint>

#include "Qit/PtrInterface.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

class VxlanL2StateIf : public Qit::PtrInterface {
 public:
  // Whether virtual port `svp` stands for a remote tunnel endpoint (its remote VTEP key is not the
  // default one).
  virtual bool isRemoteVtepSvp(std::uint16_t svp) const = 0;
  // The edge port that virtual port `svp` stands for; the empty interface when there is none.
  virtual Nexo::IntfId edgeSvp2PortList(std::uint16_t svp) const = 0;

 protected:
  VxlanL2StateIf() = default;
};

}  // namespace KeldaL2
