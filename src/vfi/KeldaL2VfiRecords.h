// The VFI manager's records: per VXLAN VLAN what its virtual forwarding instance is to carry and what was
// programmed for it.
//
//   VfiConfig     {vlanId, uucIndex, umcIndex, protocolPktIndex}, fixed at construction (read-only, by name
//                 too): the VFI request of one VLAN. The default,
//                 {1, 0, 0, 0}, means "no VFI wanted"; the manager always stores protocolPktIndex 63, so no
//                 stored request equals it.
//   VfiStatus     the same four and `vfiIndex`, the programmed VFI entry (the VLAN id); read-only as well.
//   VfiConfigDir  VlanId -> VfiConfig (`vfiConfig`): written by the VFI manager's layer-3 status handlers
//                 and watched by its own reactor, so a change drives the manager inside the write.
//   VfiStatusDir  VlanId -> VfiStatus (`vfiStatus`): written by the manager after each post; read on demand.
//
// Both collections are local to the unicast agent, made empty when its mounts complete, never mounted.
// Delivery is the framework's: a write of an equal value notifies nobody; a removal notifies after the
// member is gone; a lookup or removal of a missing VLAN yields the default value.
#pragma once

#include <cstddef>

#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Records/Bridging.h"

namespace KeldaL2 {

class VfiConfig : public Qit::Value {
 public:
#define KELDAL2_VFI_CONFIG_ATTRS(A)                                \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(RO, uucIndex, UucIndex, Qit::U16, 0)                           \
  A(RO, umcIndex, UmcIndex, Qit::U16, 0)                           \
  A(RO, protocolPktIndex, ProtocolPktIndex, Qit::U8, 0)
  QIT_VALUE(VfiConfig, Qit::Value, "KeldaL2::VfiConfig", KELDAL2_VFI_CONFIG_ATTRS)
#undef KELDAL2_VFI_CONFIG_ATTRS
};

class VfiStatus : public Qit::Value {
 public:
#define KELDAL2_VFI_STATUS_ATTRS(A)                                \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(RO, uucIndex, UucIndex, Qit::U16, 0)                           \
  A(RO, umcIndex, UmcIndex, Qit::U16, 0)                           \
  A(RO, protocolPktIndex, ProtocolPktIndex, Qit::U8, 0)            \
  A(RO, vfiIndex, VfiIndex, Qit::U32, 0)
  QIT_VALUE(VfiStatus, Qit::Value, "KeldaL2::VfiStatus", KELDAL2_VFI_STATUS_ATTRS)
#undef KELDAL2_VFI_STATUS_ATTRS
};

class VfiConfigDir : public Qit::PtrInterface {
 public:
#define KELDAL2_VFI_CONFIG_DIR_ATTRS(A) \
  A(COLL_V, vfiConfig, VfiConfig, ::Qit::HashMap, ::Bridging::VlanId, ::KeldaL2::VfiConfig, vlanId)
  QIT_DECLARE(VfiConfigDir, Qit::PtrInterface, "KeldaL2::VfiConfigDir", KELDAL2_VFI_CONFIG_DIR_ATTRS)
#undef KELDAL2_VFI_CONFIG_DIR_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Made by type name from the empty list, through its factory.
  static Qit::Ptr<VfiConfigDir> qitConstruct(Qit::GenericIf::List const& args);
  std::size_t vfiConfigs() const { return vfiConfigSize(); }
};

class VfiStatusDir : public Qit::PtrInterface {
 public:
#define KELDAL2_VFI_STATUS_DIR_ATTRS(A) \
  A(COLL_V, vfiStatus, VfiStatus, ::Qit::HashMap, ::Bridging::VlanId, ::KeldaL2::VfiStatus, vlanId)
  QIT_DECLARE(VfiStatusDir, Qit::PtrInterface, "KeldaL2::VfiStatusDir", KELDAL2_VFI_STATUS_DIR_ATTRS)
#undef KELDAL2_VFI_STATUS_DIR_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  std::size_t vfiStatuss() const { return vfiStatusSize(); }
};

// A new, empty VFI configuration collection.
Qit::Ptr<VfiConfigDir> vfiConfigDirFactory();

}  // namespace KeldaL2
