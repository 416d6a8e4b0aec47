// KeldaL2::VxlanL3ConfigIf: what the MAC address state machine reads of the VXLAN layer-3 configuration
// (KeldaL2::VxlanL3Config): whether a VLAN is mapped to a VNI (its VLAN mapping directory holds a record
// for the VLAN), and the VFI of that mapping.
//
// The VXLAN control machinery owns the record; the state machine only reads it, and a null configuration
// (VXLAN not running) maps no VLAN.
#pragma once

#include <cstdint>

#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"

namespace KeldaL2 {

class VxlanL3ConfigIf : public Qit::PtrInterface {
 public:
  virtual bool vlanMapping(Bridging::VlanId vlan) const = 0;
  // The VFI of the VLAN's mapping; 0 when the VLAN is not mapped.
  virtual std::uint16_t mappingVfi(Bridging::VlanId vlan) const = 0;

 protected:
  VxlanL3ConfigIf() = default;
};

}  // namespace KeldaL2
