// The host bridging library's IGMP snooping records that the multicast agent reads or publishes:
//   Bridging::IgmpSnooping::EthGroupStatus  one Ethernet multicast group snooped in a VLAN: its MAC (the
//                                       key) and the interfaces that joined it
//   Bridging::IgmpSnooping::VlanStatus  one VLAN's IGMP snooping forwarding status: its VLAN (the key), the
//                                       multicast-router interfaces of the VLAN, the Ethernet groups
//                                       snooped in it and whether the VLAN floods through its VLAN flood set
//   Bridging::IgmpSnooping::Status      the forwarding status ("bridging/igmpsnooping/forwarding/status"):
//                                       one VlanStatus per VLAN that has IGMP snooping state
//   Bridging::IgmpSnooping::HwConfig    the hardware capabilities the agent publishes
//                                       ("bridging/igmpsnooping/hardware/config"): which multicast the
//                                       software floods when snooping is off
// The stand-in records carry the attributes the built subsystems read; the issues that read more add them.
// The bridging library publishes a VLAN status as a new record (the readers follow the replaced pointer);
// a change of one group in a published VLAN is made in the VLAN's record, as a new record of the group
// (the readers hear the group's key), so a group record it has published does not change.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace Bridging::IgmpSnooping {

class EthGroupStatus : public Qit::PtrInterface {
 public:
#define BRIDGING_IGMP_ETH_GROUP_STATUS_ATTRS(A)               \
  A(RO, macAddr, MacAddr, ::Nexo::EthAddr, ::Nexo::EthAddr()) \
  A(COLL, intf, Intf, ::Qit::RbTreeMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(EthGroupStatus, Qit::PtrInterface, "Bridging::IgmpSnooping::EthGroupStatus",
              BRIDGING_IGMP_ETH_GROUP_STATUS_ATTRS)
#undef BRIDGING_IGMP_ETH_GROUP_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  explicit EthGroupStatus(Nexo::EthAddr macAddr) { macAddrIs(macAddr); }
};

class VlanStatus : public Qit::PtrInterface {
 public:
#define BRIDGING_IGMP_VLAN_STATUS_ATTRS(A)                                    \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId::unchecked(1)) \
  A(COLL, routerIntf, RouterIntf, ::Qit::RbTreeMap, ::Nexo::IntfId, bool)     \
  A(COLL, ethGroup, EthGroup, ::Qit::RbTreeMap, ::Nexo::EthAddr,              \
    ::Qit::Ptr<::Bridging::IgmpSnooping::EthGroupStatus>)                     \
  A(SCALAR, useVlanFloodset, UseVlanFloodset, bool, false)
  QIT_DECLARE(VlanStatus, Qit::PtrInterface, "Bridging::IgmpSnooping::VlanStatus",
              BRIDGING_IGMP_VLAN_STATUS_ATTRS)
#undef BRIDGING_IGMP_VLAN_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  explicit VlanStatus(Bridging::VlanId vlanId) { vlanIdIs(vlanId); }
};

class Status : public Qit::Entity {
 public:
#define BRIDGING_IGMP_STATUS_ATTRS(A)                                   \
  A(COLL, vlanStatus, VlanStatus, ::Qit::RbTreeMap, ::Bridging::VlanId, \
    ::Qit::Ptr<::Bridging::IgmpSnooping::VlanStatus>)
  QIT_DECLARE(Status, Qit::Entity, "Bridging::IgmpSnooping::Status", BRIDGING_IGMP_STATUS_ATTRS)
#undef BRIDGING_IGMP_STATUS_ATTRS
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class HwConfig : public Qit::Entity {
 public:
#define BRIDGING_IGMP_HW_CONFIG_ATTRS(A)                                                         \
  A(SCALAR, igmpSwFloodingWhenSnoopingDisabled, IgmpSwFloodingWhenSnoopingDisabled, bool, false) \
  A(SCALAR, pimSwFloodingWhenSnoopingDisabled, PimSwFloodingWhenSnoopingDisabled, bool, false)   \
  A(SCALAR, linkLocalMulticastSwFloodingWhenSnoopingDisabled,                                    \
    LinkLocalMulticastSwFloodingWhenSnoopingDisabled, bool, false)
  QIT_DECLARE(HwConfig, Qit::Entity, "Bridging::IgmpSnooping::HwConfig", BRIDGING_IGMP_HW_CONFIG_ATTRS)
#undef BRIDGING_IGMP_HW_CONFIG_ATTRS
  explicit HwConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Bridging::IgmpSnooping

namespace Ip6 {

// The IPv6 status ("ip6/status"); the multicast machine is built on it and nothing here reads inside it.
class Status : public Qit::Entity {
 public:
  QIT_DECLARE(Status, Qit::Entity, "Ip6::Status", QIT_NO_ATTRS)
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Ip6

namespace Interface {

// The VLAN interfaces' status ("interface/status/eth/vlan"); the layer-3 interface machine is built on it.
class VlanIntfStatusDir : public Qit::Entity {
 public:
  QIT_DECLARE(VlanIntfStatusDir, Qit::Entity, "Interface::VlanIntfStatusDir", QIT_NO_ATTRS)
  explicit VlanIntfStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Interface
