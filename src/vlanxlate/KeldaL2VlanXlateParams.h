// The hardware parameter records of ingress VLAN translation and of the VLAN tag-action profiles: one
// entry of a module's VLAN_XLATE table, of its VXLAN destination-IP view, or of the ingress or egress
// tag-action profile table, with what is to be done with it.
//
// The ingress VLAN translation manager and the tag-action profile manager fill them; the command-ring
// table programming posts them (writes them into the table's DMA shadow and, when `programHw` says so,
// sends the entry to the chips); the hardware table shadows turn them into entry bits and back. Plain
// framework values: copied, compared attribute by attribute, with the framework's text form
// ("Value('KeldaL2::VlanXlateParam', ** {'moduleId': 0, 'entryId': 4294967295, ...})") and its parser.
//
//   VlanXlateParamBase      moduleId (the module whose table is meant), entryId (the slot; noEntryId: none
//                           yet), entryType, deletion (withdraw: the entry is cleared), programHw (send now)
//   VlanXlateParam          + the key (port, port-channel or recirculation source field, and the VLAN) and
//                           the actions (new outer VLAN, source virtual port, tag-action profile)
//   VlanXlateVxlanDipParam  + dip, the IPv4 destination address of terminated VXLAN packets
//   IvtapParam, EvtapParam  one profile of the ingress or egress tag-action profile table: its action codes
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Enum.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

#define KELDAL2_VLAN_XLATE_ENTRY_TYPES(E) E(vlanXlateInvalid, 0) E(vlanXlate, 1) E(vxlanDip, 2)
QIT_ENUM_UNDERSCORED(VlanXlateEntryType, Qit::U32, "VlanXlateEntryType", KELDAL2_VLAN_XLATE_ENTRY_TYPES)
#undef KELDAL2_VLAN_XLATE_ENTRY_TYPES
// Read back by value name only (an unnamed number's text is refused); declared beside the enumeration, so
// that every reader of its text finds it.
VlanXlateEntryType sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VlanXlateEntryType* out);

class VlanXlateParamBase : public Qit::Value {
 public:
#define KELDAL2_VLAN_XLATE_PARAM_BASE_ATTRS(A)                                      \
  A(SCALAR, moduleId, ModuleId, Qit::U32, 0)                                        \
  A(SCALAR, entryId, EntryId, ::KeldaCentral::EntryId, ::KeldaCentral::noEntryId)   \
  A(SCALAR, entryType, EntryType, ::KeldaL2::VlanXlateEntryType, vlanXlateInvalid_) \
  A(SCALAR, deletion, Deletion, bool, false)                                        \
  A(SCALAR, programHw, ProgramHw, bool, false)
  QIT_VALUE(VlanXlateParamBase, Qit::Value, "KeldaL2::VlanXlateParamBase",
            KELDAL2_VLAN_XLATE_PARAM_BASE_ATTRS)
#undef KELDAL2_VLAN_XLATE_PARAM_BASE_ATTRS
  // Built by its setters: the list constructor takes the empty list only.
  static constexpr bool qitEmptyListOnly = true;
};

// The base of a derived record by name: the derived record numbers its own attribute ids from 130, after
// its base's 2 to 6, so that an id names the same attribute in every record of the family.
template <class Base>
class DerivedFromParamBase : public Base {
 public:
  static constexpr Qit::AttributeId qitAttrEnd = 130;
};

class VlanXlateParam : public DerivedFromParamBase<VlanXlateParamBase> {
 public:
#define KELDAL2_VLAN_XLATE_PARAM_ATTRS(A)                              \
  A(SCALAR, lag, Lag, bool, false)                                     \
  A(SCALAR, tgid, Tgid, Qit::U32, 0)                                   \
  A(SCALAR, port, Port, Qit::U32, 0)                                   \
  A(SCALAR, pvKey, PvKey, ::KeldaCentral::PortVlanKey, )               \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, outVlanValid, OutVlanValid, bool, false)                   \
  A(SCALAR, outVlanId, OutVlanId, Qit::U16, 0)                         \
  A(SCALAR, svpValid, SvpValid, bool, false)                           \
  A(SCALAR, svp, Svp, Qit::U32, 0)                                     \
  A(SCALAR, disableVlanChecks, DisableVlanChecks, bool, false)         \
  A(SCALAR, tagActionProfilePtr, TagActionProfilePtr, Qit::U32, 0)     \
  A(SCALAR, vlanSvp, VlanSvp, bool, false)                             \
  A(SCALAR, vlanActionValid, VlanActionValid, bool, false)             \
  A(SCALAR, sourceField, SourceField, Qit::U32, 0)                     \
  A(SCALAR, ividType, IvidType, bool, false)
  QIT_VALUE(VlanXlateParam, DerivedFromParamBase<VlanXlateParamBase>, "KeldaL2::VlanXlateParam",
            KELDAL2_VLAN_XLATE_PARAM_ATTRS)
#undef KELDAL2_VLAN_XLATE_PARAM_ATTRS
};

class VlanXlateVxlanDipParam : public DerivedFromParamBase<VlanXlateParamBase> {
 public:
#define KELDAL2_VLAN_XLATE_VXLAN_DIP_PARAM_ATTRS(A) A(SCALAR, dip, Dip, ::Nexo::IpAddr, )
  QIT_VALUE(VlanXlateVxlanDipParam, DerivedFromParamBase<VlanXlateParamBase>,
            "KeldaL2::VlanXlateVxlanDipParam", KELDAL2_VLAN_XLATE_VXLAN_DIP_PARAM_ATTRS)
#undef KELDAL2_VLAN_XLATE_VXLAN_DIP_PARAM_ATTRS
};

class IvtapParam : public Qit::Value {
 public:
#define KELDAL2_IVTAP_PARAM_ATTRS(A)                  \
  A(SCALAR, entryId, EntryId, Qit::U32, 0)            \
  A(SCALAR, utOtagAction, UtOtagAction, Qit::U8, 0)   \
  A(SCALAR, sotOtagAction, SotOtagAction, Qit::U8, 0) \
  A(SCALAR, dtOtagAction, DtOtagAction, Qit::U8, 0)   \
  A(SCALAR, dtItagAction, DtItagAction, Qit::U8, 0)   \
  A(SCALAR, sotItagAction, SotItagAction, Qit::U8, 0) \
  A(SCALAR, sotIpriAction, SotIpriAction, Qit::U8, 0) \
  A(SCALAR, deletion, Deletion, bool, false)          \
  A(SCALAR, programHw, ProgramHw, bool, false)
  QIT_VALUE(IvtapParam, Qit::Value, "KeldaL2::IvtapParam", KELDAL2_IVTAP_PARAM_ATTRS)
#undef KELDAL2_IVTAP_PARAM_ATTRS
  // Built by its setters: the list constructor takes the empty list only.
  static constexpr bool qitEmptyListOnly = true;
};

class EvtapParam : public Qit::Value {
 public:
#define KELDAL2_EVTAP_PARAM_ATTRS(A)                  \
  A(SCALAR, entryId, EntryId, Qit::U32, 0)            \
  A(SCALAR, utOtagAction, UtOtagAction, Qit::U8, 0)   \
  A(SCALAR, sotOtagAction, SotOtagAction, Qit::U8, 0) \
  A(SCALAR, sotItagAction, SotItagAction, Qit::U8, 0) \
  A(SCALAR, dtOtagAction, DtOtagAction, Qit::U8, 0)   \
  A(SCALAR, deletion, Deletion, bool, false)          \
  A(SCALAR, programHw, ProgramHw, bool, false)
  QIT_VALUE(EvtapParam, Qit::Value, "KeldaL2::EvtapParam", KELDAL2_EVTAP_PARAM_ATTRS)
#undef KELDAL2_EVTAP_PARAM_ATTRS
  // Built by its setters: the list constructor takes the empty list only.
  static constexpr bool qitEmptyListOnly = true;
};

}  // namespace KeldaL2
