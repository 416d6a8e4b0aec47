// The SVP shim status: the source virtual ports of this agent as agents outside it read them, mounted
// writable at "hardware/kelda/svp/shimstatus".
//
//   KeldaCentral::EdgeVportStatusEntry  one edge (interface, VLAN) pair's SOURCE_VP index (65535: none)
//                                       and the IPv4 and IPv6 flags programmed with it
//   KeldaCentral::SvpShimStatus         `edgeVportStatus` (PortVlanKey -> EdgeVportStatusEntry), written
//                                       by the SVP manager; `remoteVtepStatus` (RemoteVtepKey ->
//                                       RemoteVtepStatusEntry), which the VXLAN side copies its results into
#pragma once

#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/PortVlanKey.h"
#include "KeldaCentral/RemoteVtep.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaCentral {

class EdgeVportStatusEntry : public Qit::Value {
 public:
#define KELDA_EDGE_VPORT_STATUS_ENTRY_ATTRS(A)                       \
  A(SCALAR, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey, ) \
  A(SCALAR, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, ) \
  A(SCALAR, ipv4Enabled, Ipv4Enabled, bool, false)                   \
  A(SCALAR, ipv6Enabled, Ipv6Enabled, bool, false)
  QIT_VALUE(EdgeVportStatusEntry, Qit::Value, "KeldaCentral::EdgeVportStatusEntry",
            KELDA_EDGE_VPORT_STATUS_ENTRY_ATTRS)
#undef KELDA_EDGE_VPORT_STATUS_ENTRY_ATTRS
};

class SvpShimStatus : public Qit::Entity {
 public:
#define KELDA_SVP_SHIM_STATUS_ATTRS(A)                                                         \
  A(COLL_V, edgeVportStatus, EdgeVportStatus, ::Qit::HashMap, ::KeldaCentral::PortVlanKey,     \
    ::KeldaCentral::EdgeVportStatusEntry, portVlanKey)                                         \
  A(COLL_V, remoteVtepStatus, RemoteVtepStatus, ::Qit::HashMap, ::KeldaCentral::RemoteVtepKey, \
    ::KeldaCentral::RemoteVtepStatusEntry, remoteVtepKey)
  QIT_DECLARE(SvpShimStatus, Qit::Entity, "KeldaCentral::SvpShimStatus", KELDA_SVP_SHIM_STATUS_ATTRS)
#undef KELDA_SVP_SHIM_STATUS_ATTRS
  QIT_TYPE_RECORD()
  explicit SvpShimStatus(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaCentral
