// The keyed collections of ingress VLAN translation: the requests the features write, the results the
// ingress manager writes back, and the bookkeeping the managers keep between them.
//
// Role on the road: the unicast agent makes each collection once, empty, when its mounts are complete
// (none is mounted or persisted), and hands it writable to its writers and read-only to the managers that
// only read it. The ingress VLAN translation manager registers its reactors before the egress manager, so
// a change reaches the ingress manager first.
//
//   PortVlanXlateConfigDir         PortVlanKey -> PortVlanXlateConfig   (switchport VLAN mapping,
//   sub-interfaces) VlanXlateSvpConfigDir          PortVlanKey -> VlanXlateSvpConfig    (VXLAN member
//   machine) PortVlanXlateStatusDir         PortVlanKey -> PortVlanXlateStatus   (the ingress manager;
//   watched by none) PortVlanXlateInverseConfigDir  PortVlanKey (interface, translated VLAN) ->
//   PortVlanXlateInverseConfig,
//                                  the incoming VLANs translated to it (switchport VLAN mapping)
//   VlanSvpConfigDir               VlanId -> VlanSvpConfig              (VXLAN VNI bridging helper)
//   VlanSvpStatusDir               VlanId -> VlanSvpStatus              (the ingress manager)
//   VlanXlateSvpVlanStatusDir      VpVlanKey -> bool  (source virtual port, VLAN) pairs with an entry
//   VlanXlateDipConfigDir          IpAddr -> bool     destination addresses that want a VXLAN DIP entry
//   VlanXlateDipStatusDir          IpAddr -> bool     those whose DIP entry is placed
//
// Delivery (the framework's): a write or delete notifies the collection's reactors inside the writer's
// call, over a snapshot of them in registration order; a reactor that throws is told through its
// onNotificationException and the others still run. So when a writer's xIs or xDel returns, the managers
// have already placed or withdrawn the translation and written its status. A write of a value equal to the
// stored one changes and notifies nothing; deleting a missing key returns the default and notifies nothing;
// xDelAll notifies once per removed key, each after that key's removal. A lookup of a missing key returns
// the value type's default (false for the flag collections).
//
// The inverse configuration is notified only when an entity comes or goes, never for a change of its
// incoming VLANs; an entity stays in the collection when its last incoming VLAN goes. Destroying the
// inverse collection removes its entities one by one, notified to the reactors still registered.
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "vlanxlate/KeldaL2VlanXlateRecords.h"
#include "vlanxlate/KeldaL2VlanXlateTypes.h"

namespace KeldaL2 {

class PortVlanXlateConfigDir : public Qit::Entity {
 public:
#define KELDAL2_PORT_VLAN_XLATE_CONFIG_DIR_ATTRS(A)                                                \
  A(COLL_V, portVlanXlateConfig, PortVlanXlateConfig, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, \
    ::KeldaL2::PortVlanXlateConfig, portVlanKey)
  QIT_DECLARE(PortVlanXlateConfigDir, Qit::Entity, "KeldaL2::PortVlanXlateConfigDir",
              KELDAL2_PORT_VLAN_XLATE_CONFIG_DIR_ATTRS)
#undef KELDAL2_PORT_VLAN_XLATE_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit PortVlanXlateConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class VlanXlateSvpConfigDir : public Qit::Entity {
 public:
#define KELDAL2_VLAN_XLATE_SVP_CONFIG_DIR_ATTRS(A)                                               \
  A(COLL_V, vlanXlateSvpConfig, VlanXlateSvpConfig, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, \
    ::KeldaL2::VlanXlateSvpConfig, portVlanKey)
  QIT_DECLARE(VlanXlateSvpConfigDir, Qit::Entity, "KeldaL2::VlanXlateSvpConfigDir",
              KELDAL2_VLAN_XLATE_SVP_CONFIG_DIR_ATTRS)
#undef KELDAL2_VLAN_XLATE_SVP_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanXlateSvpConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class PortVlanXlateStatusDir : public Qit::Entity {
 public:
#define KELDAL2_PORT_VLAN_XLATE_STATUS_DIR_ATTRS(A)                                                \
  A(COLL_V, portVlanXlateStatus, PortVlanXlateStatus, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, \
    ::KeldaL2::PortVlanXlateStatus, portVlanKey)
  QIT_DECLARE(PortVlanXlateStatusDir, Qit::Entity, "KeldaL2::PortVlanXlateStatusDir",
              KELDAL2_PORT_VLAN_XLATE_STATUS_DIR_ATTRS)
#undef KELDAL2_PORT_VLAN_XLATE_STATUS_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit PortVlanXlateStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

// The incoming VLANs of one interface whose ingress mapping translates to the key's VLAN. Every writer
// enters true; presence is what counts. Nobody is told of changes to `oldVlanId`: readers read it.
class PortVlanXlateInverseConfig : public Qit::PtrInterface {
 public:
#define KELDAL2_PORT_VLAN_XLATE_INVERSE_CONFIG_ATTRS(A)        \
  A(RO, portVlanKey, PortVlanKey, ::KeldaCentral::PortVlanKey) \
  A(COLL, oldVlanId, OldVlanId, ::Qit::HashMap, ::Bridging::VlanId, bool)
  QIT_DECLARE(PortVlanXlateInverseConfig, Qit::PtrInterface, "KeldaL2::PortVlanXlateInverseConfig",
              KELDAL2_PORT_VLAN_XLATE_INVERSE_CONFIG_ATTRS)
#undef KELDAL2_PORT_VLAN_XLATE_INVERSE_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  explicit PortVlanXlateInverseConfig(KeldaCentral::PortVlanKey const& key) { portVlanKeyIs(key); }
};

class PortVlanXlateInverseConfigDir : public Qit::Entity {
 public:
#define KELDAL2_PORT_VLAN_XLATE_INVERSE_CONFIG_DIR_ATTRS(A)                       \
  A(COLL, portVlanXlateInverseConfig, PortVlanXlateInverseConfig, ::Qit::HashMap, \
    ::KeldaCentral::PortVlanKey, ::Qit::Ptr<::KeldaL2::PortVlanXlateInverseConfig>)
  QIT_DECLARE(PortVlanXlateInverseConfigDir, Qit::Entity, "KeldaL2::PortVlanXlateInverseConfigDir",
              KELDAL2_PORT_VLAN_XLATE_INVERSE_CONFIG_DIR_ATTRS)
#undef KELDAL2_PORT_VLAN_XLATE_INVERSE_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit PortVlanXlateInverseConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
  ~PortVlanXlateInverseConfigDir() override;

  // The entity of `key`: the stored one, untouched and unannounced, or a new empty one, announced.
  Qit::Ptr<PortVlanXlateInverseConfig> portVlanXlateInverseConfigIs(KeldaCentral::PortVlanKey const& key) {
    return newPortVlanXlateInverseConfig(key);
  }
};

class VlanSvpConfigDir : public Qit::Entity {
 public:
#define KELDAL2_VLAN_SVP_CONFIG_DIR_ATTRS(A)                                                            \
  A(COLL_V, vlanSvpConfig, VlanSvpConfig, ::Qit::HashMap, ::Bridging::VlanId, ::KeldaL2::VlanSvpConfig, \
    vlanId)
  QIT_DECLARE(VlanSvpConfigDir, Qit::Entity, "KeldaL2::VlanSvpConfigDir", KELDAL2_VLAN_SVP_CONFIG_DIR_ATTRS)
#undef KELDAL2_VLAN_SVP_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanSvpConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class VlanSvpStatusDir : public Qit::Entity {
 public:
#define KELDAL2_VLAN_SVP_STATUS_DIR_ATTRS(A)                                                            \
  A(COLL_V, vlanSvpStatus, VlanSvpStatus, ::Qit::HashMap, ::Bridging::VlanId, ::KeldaL2::VlanSvpStatus, \
    vlanId)
  QIT_DECLARE(VlanSvpStatusDir, Qit::Entity, "KeldaL2::VlanSvpStatusDir", KELDAL2_VLAN_SVP_STATUS_DIR_ATTRS)
#undef KELDAL2_VLAN_SVP_STATUS_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanSvpStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class VlanXlateSvpVlanStatusDir : public Qit::Entity {
 public:
#define KELDAL2_VLAN_XLATE_SVP_VLAN_STATUS_DIR_ATTRS(A) \
  A(COLL, vlanXlateSvpVlanStatus, VlanXlateSvpVlanStatus, ::Qit::HashMap, ::KeldaL2::VpVlanKey, bool)
  QIT_DECLARE(VlanXlateSvpVlanStatusDir, Qit::Entity, "KeldaL2::VlanXlateSvpVlanStatusDir",
              KELDAL2_VLAN_XLATE_SVP_VLAN_STATUS_DIR_ATTRS)
#undef KELDAL2_VLAN_XLATE_SVP_VLAN_STATUS_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanXlateSvpVlanStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class VlanXlateDipConfigDir : public Qit::Entity {
 public:
#define KELDAL2_VLAN_XLATE_DIP_CONFIG_DIR_ATTRS(A) \
  A(COLL, vlanXlateDipConfig, VlanXlateDipConfig, ::Qit::HashMap, ::Nexo::IpAddr, bool)
  QIT_DECLARE(VlanXlateDipConfigDir, Qit::Entity, "KeldaL2::VlanXlateDipConfigDir",
              KELDAL2_VLAN_XLATE_DIP_CONFIG_DIR_ATTRS)
#undef KELDAL2_VLAN_XLATE_DIP_CONFIG_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanXlateDipConfigDir(Qit::Name const& name) : Qit::Entity(name) {}
};

class VlanXlateDipStatusDir : public Qit::Entity {
 public:
#define KELDAL2_VLAN_XLATE_DIP_STATUS_DIR_ATTRS(A) \
  A(COLL, vlanXlateDipStatus, VlanXlateDipStatus, ::Qit::HashMap, ::Nexo::IpAddr, bool)
  QIT_DECLARE(VlanXlateDipStatusDir, Qit::Entity, "KeldaL2::VlanXlateDipStatusDir",
              KELDAL2_VLAN_XLATE_DIP_STATUS_DIR_ATTRS)
#undef KELDAL2_VLAN_XLATE_DIP_STATUS_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanXlateDipStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaL2
