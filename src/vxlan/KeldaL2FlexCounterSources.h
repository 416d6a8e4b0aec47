// What the VXLAN flex counter dumps read of the VXLAN managers that other rooms own.
//
// The owner of each source implements its face; the dumps find it by a checked cast of the unicast agent's
// object (its VFI manager, its SVP manager). Where an object is absent or has no such face, the dumps print
// what is missing as missing: no VNI, no VFI index, no SVP index.
#pragma once

#include <vector>

#include "Qit/Types.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"

namespace KeldaL2 {

// The VFI manager: the VNIs of its VLAN-VNI map shadow, the VLAN of a VNI, the VFI index of a VLAN.
class VniCounterSourceIf {
 public:
  // The keys of the VNI-to-VLAN map of every VLAN-VNI map shadow, in the collections' order.
  virtual void mappedVnis(std::vector<Vxlan::Vni>& out) const = 0;
  // As the manager's `vniToVlan`: none (0) for a VNI without a VLAN.
  virtual Bridging::VlanIdOrNone vniToVlan(Vxlan::Vni vni) const = 0;
  // The `vfiIndex` of the VLAN's `vfiStatus` entry; false without one.
  virtual bool vfiIndex(Bridging::VlanId vlan, Qit::U32& index) const = 0;

 protected:
  ~VniCounterSourceIf() = default;
};

// The SVP manager: the SVP index of a single remote VTEP's `remoteVtepStatus` entry.
class RemoteVtepSvpSourceIf {
 public:
  // Keyed as the manager keys a single VTEP (kind 1, the address, tunnel group 0); false without an entry.
  virtual bool remoteVtepSvp(Nexo::IpAddr const& vtep, Qit::U16& svp) const = 0;

 protected:
  ~RemoteVtepSvpSourceIf() = default;
};

}  // namespace KeldaL2
