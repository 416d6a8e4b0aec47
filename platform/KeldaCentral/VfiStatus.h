// The central chip library's VFI records, which the layer-3 side and the VFI manager share (the multicast
// index, `KeldaCentral::McIndex`, is in KeldaCentral/VxlanL3Dirs.h).
//
//   KeldaCentral::VfiMcIndex   a multicast index together with the VLAN (the VFI) it floods
//   KeldaCentral::VfiL3Status  mounted read-only from "hardware/kelda/vfi/l3Status": per VLAN the index of
//                              its unknown-unicast flood group (`vfiUucL3StatusEntry`) and of its
//                              unknown-multicast one (`vfiUmcL3StatusEntry`); `routedMcIndexToVlan` maps a
//                              routed group's index back to its VLAN. A VLAN missing reads as index 0.
//   KeldaCentral::McIndexDir   mounted writable at "hardware/kelda/vfi/l2Status/mcIndex": the VFI
//                              multicast indexes the VFI manager registers for the layer-3 side
//                              (`vfiMcIndex`, VfiMcIndex -> true)
#pragma once

#include <cstddef>
#include <functional>

#include "KeldaCentral/VxlanL3Dirs.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"

// The multicast index keys the VFI multicast index registrations (inside VfiMcIndex) and the routed
// groups' VLANs.
namespace std {
template <>
struct hash<KeldaCentral::McIndex> {
  size_t operator()(KeldaCentral::McIndex const& v) const noexcept { return hash<uint16_t>()(v.value()); }
};
}  // namespace std

namespace KeldaCentral {

class VfiMcIndex : public Qit::Value {
 public:
#define KELDA_VFI_MC_INDEX_ATTRS(A)                      \
  A(SCALAR, mcIndex, McIndex, ::KeldaCentral::McIndex, ) \
  A(SCALAR, vfi, Vfi, ::Bridging::VlanId, ::Bridging::VlanId(1))
  QIT_VALUE(VfiMcIndex, Qit::Value, "KeldaCentral::VfiMcIndex", KELDA_VFI_MC_INDEX_ATTRS)
#undef KELDA_VFI_MC_INDEX_ATTRS
};

class VfiL3Status : public Qit::Entity {
 public:
#define KELDA_VFI_L3_STATUS_ATTRS(A)                                                         \
  A(COLL, vfiUucL3StatusEntry, VfiUucL3StatusEntry, ::Qit::HashMap, ::Bridging::VlanId,      \
    ::KeldaCentral::McIndex)                                                                 \
  A(COLL, vfiUmcL3StatusEntry, VfiUmcL3StatusEntry, ::Qit::HashMap, ::Bridging::VlanId,      \
    ::KeldaCentral::McIndex)                                                                 \
  A(COLL, routedMcIndexToVlan, RoutedMcIndexToVlan, ::Qit::HashMap, ::KeldaCentral::McIndex, \
    ::Bridging::VlanId)
  QIT_DECLARE(VfiL3Status, Qit::Entity, "KeldaCentral::VfiL3Status", KELDA_VFI_L3_STATUS_ATTRS)
#undef KELDA_VFI_L3_STATUS_ATTRS
  QIT_TYPE_RECORD()
  explicit VfiL3Status(Qit::Name const& name) : Qit::Entity(name) {}
};

class McIndexDir : public Qit::Entity {
 public:
#define KELDA_MC_INDEX_DIR_ATTRS(A) \
  A(COLL, vfiMcIndex, VfiMcIndex, ::Qit::HashMap, ::KeldaCentral::VfiMcIndex, bool)
  QIT_DECLARE(McIndexDir, Qit::Entity, "KeldaCentral::McIndexDir", KELDA_MC_INDEX_DIR_ATTRS)
#undef KELDA_MC_INDEX_DIR_ATTRS
  QIT_TYPE_RECORD()
  explicit McIndexDir(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaCentral
