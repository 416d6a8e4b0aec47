// The central chip library's VFI records, which the layer-3 side and the VFI manager share.
//
//   KeldaCentral::McIndex      a 16-bit L2 multicast (flood group) index; prints and reads as its number
//   KeldaCentral::VfiMcIndex   a multicast index together with the VLAN (the VFI) it floods
//   KeldaCentral::VfiL3Status  mounted read-only from "hardware/kelda/vfi/l3Status": per VLAN the index of
//                              its unknown-unicast flood group (`vfiUucL3StatusEntry`) and of its
//                              unknown-multicast one (`vfiUmcL3StatusEntry`); `routedMcIndexToVlan` maps a
//                              routed group's index back to its VLAN. A VLAN missing reads as index 0.
//   KeldaCentral::McIndexDir   mounted writable at "hardware/kelda/vfi/l2Status/mcIndex": the VFI
//                              multicast indexes the VFI manager registers for the layer-3 side
//                              (`vfiMcIndex`, VfiMcIndex -> true)
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"

namespace KeldaCentral {

class McIndex {
 public:
  using qitPassByValue = void;
  McIndex() = default;
  McIndex(std::uint16_t value) : value_(value) {}
  std::uint16_t val() const { return value_; }
  std::size_t hash() const { return std::hash<std::uint16_t>()(value_); }
  friend bool operator==(McIndex, McIndex) = default;
  friend bool operator<(McIndex a, McIndex b) { return a.value_ < b.value_; }

 private:
  std::uint16_t value_ = 0;
};

inline Qit::String8 valueToStrep(McIndex const& v) { return std::to_string(v.val()); }
McIndex sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, McIndex* out);
inline std::ostream& operator<<(std::ostream& os, McIndex const& v) { return os << v.val(); }

}  // namespace KeldaCentral

namespace std {
template <>
struct hash<KeldaCentral::McIndex> {
  size_t operator()(KeldaCentral::McIndex const& v) const noexcept { return v.hash(); }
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
