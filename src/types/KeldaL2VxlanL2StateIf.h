// KeldaL2::VxlanL2StateIf: what the L2 entry decoder and the MAC address state machine need of the VXLAN
// state records (KeldaL2::VxlanL2State): the interface a virtual-port entry forwards to, and the source
// virtual ports a flush by interface must also cover.
//
// The VXLAN control machinery owns the records; the decoder only reads them, and a null state (VXLAN not
// running) decodes every virtual-port entry to the empty entry.
#pragma once

#include <cstdint>
#include <vector>

#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

class VxlanL2StateIf : public Qit::PtrInterface {
 public:
  // Whether virtual port `svp` stands for a remote tunnel endpoint (its remote VTEP key is not the
  // default one).
  virtual bool isRemoteVtepSvp(std::uint16_t svp) const = 0;
  // The edge port that virtual port `svp` stands for; the empty interface when there is none.
  virtual Nexo::IntfId edgePortOfSvp(std::uint16_t svp) const = 0;
  // The endpoint address that `remoteVtepSvpList` records for virtual port `svp`; the zero address when
  // there is none.
  virtual Nexo::IpAddr remoteVtepAddr(std::uint16_t svp) const = 0;
  // Every remote tunnel endpoint's virtual port (the keys of `remoteVtepSvpList`).
  virtual std::vector<std::uint16_t> remoteVtepSvps() const = 0;
  // The edge virtual ports of `intf` on every VLAN (`port2EdgeSvpList` entries of the interface).
  virtual std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const& intf) const = 0;
  // The edge virtual port of the pair (`intf`, `vlan`); 65535 when the pair has none.
  virtual std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const = 0;

 protected:
  VxlanL2StateIf() = default;
};

}  // namespace KeldaL2
