// KeldaL2::VlanStatusIf: what the MAC address state machine reads of the bridging VLAN status directory
// (Bridging::VlanStatusDir): whether an interface is a member of a VLAN (the VLAN's status lists a port
// status for the interface that is not the default one).
//
// The host's VLAN library owns the directory; the state machine only reads it, and a null directory knows
// no member.
#pragma once

#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

class VlanStatusIf : public Qit::PtrInterface {
 public:
  virtual bool isMember(Bridging::VlanId vlan, Nexo::IntfId const& intf) const = 0;

 protected:
  VlanStatusIf() = default;
};

}  // namespace KeldaL2
