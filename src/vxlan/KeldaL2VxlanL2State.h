// KeldaL2::VxlanL2State: the agent's one in-memory record of the VXLAN layer-2 facts several machines
// share.
//
//   remoteVtepSvpList         SVP index -> RemoteVtepKey      the remote VTEP each remote SVP stands for
//   edgeSvp2PortList          SVP index -> IntfId             the interface each edge SVP stands for
//   port2EdgeSvpList          PortVlanKey -> VirtualPortInfo  the edge virtual port of each (port, VLAN)
//   vfi2McIndexList           VFI -> McIndex                  each VFI's flood multicast index
//   localVtep, anygateVtepAddr                                the local and the shared VTEP addresses
//   dataPathLearningDisabled                                  data-path learning is switched off
//
// A plain store: writers overwrite, readers look up when they need a fact. Nothing is compared and no
// reactor is ever attached, so a write announces nothing; a lookup of an absent key gives the value
// type's default (remote VTEP key {1, 0.0.0.0, 0}, the empty interface, virtual port 65535, index 0), and
// no key means anything special (SVP 65535 and VFI 0 are stored like any other). Keeping the two edge
// maps in step is their writers' business: the VNI bridging helper and the per-VLAN member machines.
//
// The unicast agent makes the one record and hands the same pointer to every user; the MAC side and the
// chip event queue hold it by its narrow interface, VxlanL2StateIf. Nothing of it survives an agent restart.
#pragma once

#include <cstdint>

#include "KeldaCentral/PortVlanKey.h"
#include "KeldaCentral/RemoteVtep.h"
#include "KeldaCentral/VxlanL3Dirs.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"
#include "types/KeldaL2VxlanL2StateIf.h"

namespace KeldaL2 {

class VxlanL2State : public VxlanL2StateIf {
 public:
#define KELDAL2_VXLAN_L2_STATE_ATTRS(A)                                                                    \
  A(COLL, remoteVtepSvpList, RemoteVtepSvpList, ::Qit::HashMap, ::Qit::U16, ::KeldaCentral::RemoteVtepKey) \
  A(COLL, edgeSvp2PortList, EdgeSvp2PortList, ::Qit::HashMap, ::Qit::U16, ::Nexo::IntfId)                  \
  A(COLL, port2EdgeSvpList, Port2EdgeSvpList, ::Qit::HashMap, ::KeldaCentral::PortVlanKey,                 \
    ::KeldaCentral::VirtualPortInfo)                                                                       \
  A(COLL, vfi2McIndexList, Vfi2McIndexList, ::Qit::HashMap, ::Qit::U16, ::KeldaCentral::McIndex)           \
  A(SCALAR, localVtep, LocalVtep, ::Nexo::IpAddr, )                                                        \
  A(SCALAR, dataPathLearningDisabled, DataPathLearningDisabled, bool, false)                               \
  A(SCALAR, anygateVtepAddr, AnygateVtepAddr, ::Nexo::IpAddr, )
  QIT_DECLARE(VxlanL2State, Qit::PtrInterface, "KeldaL2::VxlanL2State", KELDAL2_VXLAN_L2_STATE_ATTRS)
#undef KELDAL2_VXLAN_L2_STATE_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  VxlanL2State() = default;
  // By type name: an empty argument list gives a new record; the record takes no argument.
  static Qit::Ptr<VxlanL2State> qitConstruct(Qit::GenericIf::List const& args);

  // What the MAC side reads (VxlanL2StateIf).
  bool isRemoteVtepSvp(std::uint16_t svp) const override;
  Nexo::IntfId edgePortOfSvp(std::uint16_t svp) const override { return edgeSvp2PortList(svp); }
  Nexo::IpAddr remoteVtepAddr(std::uint16_t svp) const override;
  std::vector<std::uint16_t> remoteVtepSvps() const override;
  std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const& intf) const override;
  std::uint16_t edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const override;

  // The counts of the four collections.
  Qit::U32 remoteVtepSvpLists() const { return static_cast<Qit::U32>(remoteVtepSvpListSize()); }
  Qit::U32 edgeSvp2PortLists() const { return static_cast<Qit::U32>(edgeSvp2PortListSize()); }
  Qit::U32 port2EdgeSvpLists() const { return static_cast<Qit::U32>(port2EdgeSvpListSize()); }
  Qit::U32 vfi2McIndexLists() const { return static_cast<Qit::U32>(vfi2McIndexListSize()); }
};

// A new, empty record.
Qit::Ptr<VxlanL2State> vxlanL2StateFactory();

}  // namespace KeldaL2
