// The host VXLAN library's tunnel-interface (VTI) status records ("interface/status/eth/vxlan"):
//   Vxlan::VtiStatus     one VXLAN tunnel interface: the UDP destination port, the local (source) and anygate
//                        VTEP addresses (0.0.0.0: unset) and the multicast groups whose traffic is
//                        decapsulated (group -> flag; false or absent: not decapsulated)
//   Vxlan::VtiStatusDir  one status per VTI interface (`vtiStatus`; an absent interface reads as null)
// Nexo::UdpPort, a UDP port number, is declared here too.
// Each change notifies the record's reactors inside the writer's call, only on a change.
#pragma once

#include <cstdint>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Nexo.h"

namespace Nexo {

// A UDP port number.
using UdpPort = std::uint16_t;

}  // namespace Nexo

namespace Vxlan {

class VtiStatus : public Qit::PtrInterface {
 public:
#define VXLAN_VTI_STATUS_ATTRS(A)                               \
  A(RO, intfId, IntfId, ::Nexo::IntfId)                         \
  A(SCALAR, udpPort, UdpPort, ::Qit::U16, 0)                    \
  A(SCALAR, srcIpAddr, SrcIpAddr, ::Nexo::IpAddr, )             \
  A(SCALAR, anygateVtepAddr, AnygateVtepAddr, ::Nexo::IpAddr, ) \
  A(COLL, mcastGrpDecap, McastGrpDecap, ::Qit::RbTreeMap, ::Nexo::IpAddr, bool)
  QIT_DECLARE(VtiStatus, Qit::PtrInterface, "Vxlan::VtiStatus", VXLAN_VTI_STATUS_ATTRS)
#undef VXLAN_VTI_STATUS_ATTRS
  explicit VtiStatus(Nexo::IntfId const& intf) { intfIdIs(intf); }
  QIT_PLAIN_TYPE_RECORD()
};

class VtiStatusDir : public Qit::Entity {
 public:
#define VXLAN_VTI_STATUS_DIR_ATTRS(A) \
  A(COLL, vtiStatus, VtiStatus, ::Qit::RbTreeMap, ::Nexo::IntfId, ::Qit::Ptr<::Vxlan::VtiStatus>)
  QIT_DECLARE(VtiStatusDir, Qit::Entity, "Vxlan::VtiStatusDir", VXLAN_VTI_STATUS_DIR_ATTRS)
#undef VXLAN_VTI_STATUS_DIR_ATTRS
  explicit VtiStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Vxlan
