// The host VXLAN library's hardware status ("vxlan/hardware/status", written by the chip feature agent):
//   Vxlan::VxlanHwStatus     one VXLAN tunnel interface: the tunnel endpoint (VTEP) addresses programmed for
//                            it (address -> flag)
//   Vxlan::BumStatus         the flood status: the remote VTEPs that broadcast, unknown-unicast and
//                            multicast frames are replicated to (address -> flag)
//   Vxlan::VxlanHwStatusDir  one hardware status per tunnel interface (`vxlanHwStatus`; an absent interface
//                            reads as null) and the flood status `bumStatus`, made with the directory
// The forwarding library's VXLAN machines read and write these; each change notifies the record's reactors
// inside the writer's call, only on a change.
#pragma once

#include <vector>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Nexo.h"

namespace Vxlan {

class VxlanHwStatus : public Qit::PtrInterface {
 public:
#define VXLAN_HW_STATUS_ATTRS(A)        \
  A(RO, intfId, IntfId, ::Nexo::IntfId) \
  A(COLL, vtep, Vtep, ::Qit::RbTreeMap, ::Nexo::IpAddr, bool)
  QIT_DECLARE(VxlanHwStatus, Qit::PtrInterface, "Vxlan::VxlanHwStatus", VXLAN_HW_STATUS_ATTRS)
#undef VXLAN_HW_STATUS_ATTRS
  explicit VxlanHwStatus(Nexo::IntfId const& intf) { intfIdIs(intf); }
  QIT_PLAIN_TYPE_RECORD()
};

class BumStatus : public Qit::Entity {
 public:
#define VXLAN_BUM_STATUS_ATTRS(A) A(COLL, floodVtep, FloodVtep, ::Qit::RbTreeMap, ::Nexo::IpAddr, bool)
  QIT_DECLARE(BumStatus, Qit::Entity, "Vxlan::BumStatus", VXLAN_BUM_STATUS_ATTRS)
#undef VXLAN_BUM_STATUS_ATTRS
  explicit BumStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class VxlanHwStatusDir : public Qit::Entity {
 public:
#define VXLAN_HW_STATUS_DIR_ATTRS(A)                                      \
  A(COLL, vxlanHwStatus, VxlanHwStatus, ::Qit::RbTreeMap, ::Nexo::IntfId, \
    ::Qit::Ptr<::Vxlan::VxlanHwStatus>)                                   \
  A(CHILD, bumStatus, BumStatus, ::Vxlan::BumStatus)
  QIT_DECLARE(VxlanHwStatusDir, Qit::Entity, "Vxlan::VxlanHwStatusDir", VXLAN_HW_STATUS_DIR_ATTRS)
#undef VXLAN_HW_STATUS_DIR_ATTRS
  // Makes the flood status "bumStatus".
  explicit VxlanHwStatusDir(Qit::Name const& name);
  QIT_TYPE_RECORD()

  // Every VTEP address under every interface, interfaces and addresses in their order (an address under two
  // interfaces comes twice).
  void vtepAddresses(std::vector<Nexo::IpAddr>& out) const;
};

}  // namespace Vxlan
