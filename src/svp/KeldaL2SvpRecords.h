// The SVP request and result records of the unicast side.
//
//   SvpConfig  the requests, written by the VXLAN machines and watched by the SVP manager:
//                edgeVportConfig     PortVlanKey    -> EdgeVportConfigEntry     (attribute 130)
//                vfiEdgeVportConfig  PortTagKey     -> VfiEdgeVportConfigEntry  (131)
//                remoteVtepConfig    RemoteVtepKey  -> RemoteVtepConfigEntry    (132)
//                vlanVportConfig     VlanId         -> bool (a routed VXLAN VLAN; presence counts) (133)
//   SvpStatus  the results under the requests' keys, written by the SVP manager only:
//                edgeVportStatus -> EdgeVportStatusEntry, vfiEdgeVportStatus -> VfiEdgeVportStatusEntry,
//                remoteVtepStatus -> KeldaCentral::RemoteVtepStatusEntry, vlanVportStatus -> VirtualPort
//                (65535 when no index could be given); the same attribute numbers
//
// Both are local to the unicast agent, made empty once when its mounts complete, never mounted. Delivery
// is the framework's: a store of an equal value notifies nobody, a changed value is rewritten in place
// and then notified with its key, a removal notifies after the member is gone, an exception from one
// reactor goes to its onNotificationException(attribute number) and the others still run. A lookup or
// removal of a missing key yields the value type's default (VLAN results: 65535; VLAN requests: false).
// Counts are the collection's name with an s (`edgeVportConfigs()`, `edgeVportStatuss()`).
#pragma once

#include <cstddef>

#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/PortVlanKey.h"
#include "KeldaCentral/RemoteVtep.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "svp/KeldaL2SvpTypes.h"

namespace KeldaL2 {

class SvpConfig : public Qit::PtrInterface {
 public:
#define KELDAL2_SVP_CONFIG_ATTRS(A)                                                            \
  A(COLL_V, edgeVportConfig, EdgeVportConfig, ::Qit::HashMap, ::KeldaCentral::PortVlanKey,     \
    ::KeldaL2::EdgeVportConfigEntry, portVlanKey)                                              \
  A(COLL_V, vfiEdgeVportConfig, VfiEdgeVportConfig, ::Qit::HashMap, ::KeldaL2::PortTagKey,     \
    ::KeldaL2::VfiEdgeVportConfigEntry, portTagKey)                                            \
  A(COLL_V, remoteVtepConfig, RemoteVtepConfig, ::Qit::HashMap, ::KeldaCentral::RemoteVtepKey, \
    ::KeldaL2::RemoteVtepConfigEntry, remoteVtepKey)                                           \
  A(COLL, vlanVportConfig, VlanVportConfig, ::Qit::HashMap, ::Bridging::VlanId, bool)
  QIT_DECLARE(SvpConfig, Qit::PtrInterface, "KeldaL2::SvpConfig", KELDAL2_SVP_CONFIG_ATTRS)
#undef KELDAL2_SVP_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  std::size_t edgeVportConfigs() const { return edgeVportConfigSize(); }
  std::size_t vfiEdgeVportConfigs() const { return vfiEdgeVportConfigSize(); }
  std::size_t remoteVtepConfigs() const { return remoteVtepConfigSize(); }
  std::size_t vlanVportConfigs() const { return vlanVportConfigSize(); }
};

class SvpStatus : public Qit::PtrInterface {
 public:
#define KELDAL2_SVP_STATUS_ATTRS(A)                                                            \
  A(COLL_V, edgeVportStatus, EdgeVportStatus, ::Qit::HashMap, ::KeldaCentral::PortVlanKey,     \
    ::KeldaL2::EdgeVportStatusEntry, portVlanKey)                                              \
  A(COLL_V, vfiEdgeVportStatus, VfiEdgeVportStatus, ::Qit::HashMap, ::KeldaL2::PortTagKey,     \
    ::KeldaL2::VfiEdgeVportStatusEntry, portTagKey)                                            \
  A(COLL_V, remoteVtepStatus, RemoteVtepStatus, ::Qit::HashMap, ::KeldaCentral::RemoteVtepKey, \
    ::KeldaCentral::RemoteVtepStatusEntry, remoteVtepKey)                                      \
  A(COLL, vlanVportStatus, VlanVportStatus, ::Qit::HashMap, ::Bridging::VlanId, ::KeldaCentral::VirtualPort)
  QIT_DECLARE(SvpStatus, Qit::PtrInterface, "KeldaL2::SvpStatus", KELDAL2_SVP_STATUS_ATTRS)
#undef KELDAL2_SVP_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  std::size_t edgeVportStatuss() const { return edgeVportStatusSize(); }
  std::size_t vfiEdgeVportStatuss() const { return vfiEdgeVportStatusSize(); }
  std::size_t remoteVtepStatuss() const { return remoteVtepStatusSize(); }
  std::size_t vlanVportStatuss() const { return vlanVportStatusSize(); }
};

// New, empty records (the unicast agent's).
Qit::Ptr<SvpConfig> svpConfigFactory();
Qit::Ptr<SvpStatus> svpStatusFactory();

}  // namespace KeldaL2
