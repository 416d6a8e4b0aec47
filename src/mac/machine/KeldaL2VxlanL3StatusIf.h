// KeldaL2::VxlanL3StatusIf: what the MAC address state machine reads of the VXLAN layer-3 status
// (KeldaL2::VxlanL3Status): the source virtual port of a VXLAN VLAN (its VLAN SVP directory).
//
// The VXLAN control machinery owns the record; the state machine only reads it, and a null status (VXLAN
// not running) knows no VLAN's virtual port.
#pragma once

#include <cstdint>
#include <optional>

#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"

namespace KeldaL2 {

class VxlanL3StatusIf : public Qit::PtrInterface {
 public:
  // The VLAN's source virtual port; none when the directory holds no record for the VLAN.
  virtual std::optional<std::uint16_t> vlanSvp(Bridging::VlanId vlan) const = 0;

 protected:
  VxlanL3StatusIf() = default;
};

}  // namespace KeldaL2
