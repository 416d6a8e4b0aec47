// The central chip library's directories through which the VXLAN bridging side and the layer-3 side of the
// chip driver exchange VXLAN state, and their values.
//
//   McIndex                a 16-bit multicast (flood) index; default 0
//   VirtualPortInfo        {virtualPort, tagged, intfId}: the edge virtual port of an (interface, VLAN)
//                          pair; the default has virtual port 65535, the flag 0 and the empty interface
//   VlanMapping            {vlanId, vfi, vni}: a VLAN's VNI mapping; default {1, 0, 0}
//   VxlanL3StatusEntry     {vfi, mcIndex, vni}: the layer-3 side's flood index of a VFI and the VFI's VNI
//                          (16777216 stands for no VNI); the default entry is all zero
//
//   VlanMappingDir         VlanId -> VlanMapping          (bridging side writes, layer-3 side reads)
//   VirtualPortListDir     PortVlanKey -> VirtualPortInfo (bridging side writes)
//   VlanSvpDir             VlanId -> VirtualPort          (one for the VLAN SVP announcements, one for the
//                                                          layer-3 side's answers)
//   VxlanL3StatusEntryDir  U16 vfi -> VxlanL3StatusEntry  (layer-3 side writes)
//
// The directories are mounted by the unicast agent; they are entities made by name (a mount of the type
// makes an empty one). Each write notifies the directory's reactors inside the writer's call, only on a
// change; a lookup of an absent key yields the value type's default.
#pragma once

#include <cstdint>
#include <string>

#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Strep.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"

namespace KeldaCentral {

class McIndex {
 public:
  using qitPassByValue = void;
  McIndex() = default;
  McIndex(std::uint16_t index) : index_(index) {}
  std::uint16_t value() const { return index_; }
  friend bool operator==(McIndex, McIndex) = default;
  friend bool operator<(McIndex a, McIndex b) { return a.index_ < b.index_; }

 private:
  std::uint16_t index_ = 0;
};
inline Qit::String8 valueToStrep(McIndex const& v) { return std::to_string(v.value()); }
McIndex sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, McIndex* out);
std::ostream& operator<<(std::ostream& os, McIndex const& v);

class VirtualPortInfo : public Qit::Value {
 public:
#define KELDA_VIRTUAL_PORT_INFO_ATTRS(A)                             \
  A(SCALAR, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, ) \
  A(SCALAR, tagged, Tagged, ::Qit::U8, 0)                            \
  A(SCALAR, intfId, IntfId, ::Nexo::IntfId, )
  QIT_VALUE(VirtualPortInfo, Qit::Value, "KeldaCentral::VirtualPortInfo", KELDA_VIRTUAL_PORT_INFO_ATTRS)
#undef KELDA_VIRTUAL_PORT_INFO_ATTRS
};
inline Qit::String8 valueToStrep(VirtualPortInfo const& v) { return v.qitStrep(); }

class VlanMapping : public Qit::Value {
 public:
#define KELDA_VLAN_MAPPING_ATTRS(A)                                    \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, vfi, Vfi, ::Qit::U16, 0)                                   \
  A(SCALAR, vni, Vni, ::Vxlan::Vni, )
  QIT_VALUE(VlanMapping, Qit::Value, "KeldaCentral::VlanMapping", KELDA_VLAN_MAPPING_ATTRS)
#undef KELDA_VLAN_MAPPING_ATTRS
  // True for the default mapping, which is what an unmapped VLAN reads.
  bool operator!() const { return *this == VlanMapping(); }
};
inline Qit::String8 valueToStrep(VlanMapping const& v) { return v.qitStrep(); }

class VxlanL3StatusEntry : public Qit::Value {
 public:
#define KELDA_VXLAN_L3_STATUS_ENTRY_ATTRS(A)             \
  A(SCALAR, vfi, Vfi, ::Qit::U16, 0)                     \
  A(SCALAR, mcIndex, McIndex, ::KeldaCentral::McIndex, ) \
  A(SCALAR, vni, Vni, ::Qit::U32, 0)
  // `vni` is the VNI-or-none number as the layer-3 side wrote it; readers convert it (Vxlan::VniOrNone).
  QIT_VALUE(VxlanL3StatusEntry, Qit::Value, "KeldaCentral::VxlanL3StatusEntry",
            KELDA_VXLAN_L3_STATUS_ENTRY_ATTRS)
#undef KELDA_VXLAN_L3_STATUS_ENTRY_ATTRS
};
inline Qit::String8 valueToStrep(VxlanL3StatusEntry const& v) { return v.qitStrep(); }

class VlanMappingDir : public Qit::Entity {
 public:
#define KELDA_VLAN_MAPPING_DIR_ATTRS(A)                                                                  \
  A(COLL_V, vlanMapping, VlanMapping, ::Qit::RbTreeMap, ::Bridging::VlanId, ::KeldaCentral::VlanMapping, \
    vlanId)
  QIT_DECLARE(VlanMappingDir, Qit::Entity, "KeldaCentral::VlanMappingDir", KELDA_VLAN_MAPPING_DIR_ATTRS)
#undef KELDA_VLAN_MAPPING_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanMappingDir(Qit::Name const& name) : Qit::Entity(name) {}
  Qit::U32 vlanMappings() const { return static_cast<Qit::U32>(vlanMappingSize()); }
  // The VLAN's stored mapping in place (vlanMapping copies it out); null for a VLAN without one.
  VlanMapping const* vlanMappingFound(Bridging::VlanId vlan) const { return vlanMapping_.findValue(vlan); }
};

class VirtualPortListDir : public Qit::Entity {
 public:
#define KELDA_VIRTUAL_PORT_LIST_DIR_ATTRS(A)                                             \
  A(COLL, virtualPortList, VirtualPortList, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, \
    ::KeldaCentral::VirtualPortInfo)
  QIT_DECLARE(VirtualPortListDir, Qit::Entity, "KeldaCentral::VirtualPortListDir",
              KELDA_VIRTUAL_PORT_LIST_DIR_ATTRS)
#undef KELDA_VIRTUAL_PORT_LIST_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VirtualPortListDir(Qit::Name const& name) : Qit::Entity(name) {}
  Qit::U32 virtualPortLists() const { return static_cast<Qit::U32>(virtualPortListSize()); }
};

class VlanSvpDir : public Qit::Entity {
 public:
#define KELDA_VLAN_SVP_DIR_ATTRS(A) \
  A(COLL, vlanSvp, VlanSvp, ::Qit::RbTreeMap, ::Bridging::VlanId, ::KeldaCentral::VirtualPort)
  QIT_DECLARE(VlanSvpDir, Qit::Entity, "KeldaCentral::VlanSvpDir", KELDA_VLAN_SVP_DIR_ATTRS)
#undef KELDA_VLAN_SVP_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VlanSvpDir(Qit::Name const& name) : Qit::Entity(name) {}
  Qit::U32 vlanSvps() const { return static_cast<Qit::U32>(vlanSvpSize()); }
};

class VxlanL3StatusEntryDir : public Qit::Entity {
 public:
#define KELDA_VXLAN_L3_STATUS_ENTRY_DIR_ATTRS(A)                                  \
  A(COLL_V, vxlanL3StatusEntry, VxlanL3StatusEntry, ::Qit::RbTreeMap, ::Qit::U16, \
    ::KeldaCentral::VxlanL3StatusEntry, vfi)
  QIT_DECLARE(VxlanL3StatusEntryDir, Qit::Entity, "KeldaCentral::VxlanL3StatusEntryDir",
              KELDA_VXLAN_L3_STATUS_ENTRY_DIR_ATTRS)
#undef KELDA_VXLAN_L3_STATUS_ENTRY_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit VxlanL3StatusEntryDir(Qit::Name const& name) : Qit::Entity(name) {}
  Qit::U32 vxlanL3StatusEntrys() const { return static_cast<Qit::U32>(vxlanL3StatusEntrySize()); }
};

}  // namespace KeldaCentral
