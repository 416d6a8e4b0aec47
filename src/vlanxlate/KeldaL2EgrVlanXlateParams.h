// The hardware parameter records of egress VLAN translation: one entry of a module's EGR_VLAN_XLATE table
// in one of its four forms, with what is to be done with it.
//
// The egress VLAN translation manager fills them; the command-ring table programming posts them to the
// module's DMA shadow and sends the entry to the chip (for the port-group form only when `programHw`
// says so); the hardware table shadows turn them into entry bits. Plain framework values with the
// framework's text form and parser, the common head's five attributes first.
//
//   EgrVlanXlateParamBase      moduleId, entryId (noEntryId: none yet), entryType, deletion, programHw
//   EgrVlanXlateParam          port group and VLAN: + pvKey, portGroupId, vlanId, innerVlanId, outVlanId,
//                              tagActionProfilePtr
//   EgrVlanXlateDvpParam       destination virtual port and VLAN: + pvKey, dvp, vlanId, outVlanId, newIvid,
//                              tagActionProfilePtr, vlanSvp
//   EgrVlanXlateDvpVfiParam    destination virtual port and VFI: + dvp, vfi, outVlanId, tagActionProfilePtr
//   EgrVlanXlateVxlanVfiParam  VFI to VNI: + vfi, vni
//
// EgrVlanXlateType numbers the forms (0 none, 1, 2, 3 VFI to VNI, 12 DVP and VFI); they are not the
// table's own entry-type codes.
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Enum.h"
#include "Qit/Value.h"
#include "Records/Bridging.h"
#include "Records/Vxlan.h"

namespace KeldaL2 {

#define KELDAL2_EGR_VLAN_XLATE_TYPES(E) \
  E(egrVlanXlateInvalid, 0) E(egrVlanXlate, 1) E(egrVlanXlateDvp, 2) E(vxlanVfi, 3) E(vlanXlateVfi, 12)
QIT_ENUM(EgrVlanXlateType, Qit::U32, "EgrVlanXlateType", KELDAL2_EGR_VLAN_XLATE_TYPES)
#undef KELDAL2_EGR_VLAN_XLATE_TYPES
// Read back by value name only: the text of an unnamed number ("EgrVlanXlateType(4)") is refused.
EgrVlanXlateType sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, EgrVlanXlateType* out);

class EgrVlanXlateParamBase : public Qit::Value {
 public:
#define KELDAL2_EGR_VLAN_XLATE_PARAM_BASE_ATTRS(A)                                  \
  A(SCALAR, moduleId, ModuleId, Qit::U32, 0)                                        \
  A(SCALAR, entryId, EntryId, ::KeldaCentral::EntryId, ::KeldaCentral::noEntryId)   \
  A(SCALAR, entryType, EntryType, ::KeldaL2::EgrVlanXlateType, egrVlanXlateInvalid) \
  A(SCALAR, deletion, Deletion, bool, false)                                        \
  A(SCALAR, programHw, ProgramHw, bool, false)
  QIT_VALUE(EgrVlanXlateParamBase, Qit::Value, "KeldaL2::EgrVlanXlateParamBase",
            KELDAL2_EGR_VLAN_XLATE_PARAM_BASE_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_PARAM_BASE_ATTRS
  // Built by its setters: the list constructor takes the empty list only.
  static constexpr bool qitEmptyListOnly = true;
};

class EgrVlanXlateParam : public EgrVlanXlateParamBase {
 public:
#define KELDAL2_EGR_VLAN_XLATE_PARAM_ATTRS(A)                          \
  A(SCALAR, pvKey, PvKey, ::KeldaCentral::PortVlanKey, )               \
  A(SCALAR, portGroupId, PortGroupId, Qit::U32, 0)                     \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, innerVlanId, InnerVlanId, ::Bridging::VlanIdOrNone, )      \
  A(SCALAR, outVlanId, OutVlanId, Qit::U16, 0)                         \
  A(SCALAR, tagActionProfilePtr, TagActionProfilePtr, Qit::U32, 0)
  QIT_VALUE(EgrVlanXlateParam, EgrVlanXlateParamBase, "KeldaL2::EgrVlanXlateParam",
            KELDAL2_EGR_VLAN_XLATE_PARAM_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_PARAM_ATTRS
};

class EgrVlanXlateDvpParam : public EgrVlanXlateParamBase {
 public:
#define KELDAL2_EGR_VLAN_XLATE_DVP_PARAM_ATTRS(A)                      \
  A(SCALAR, pvKey, PvKey, ::KeldaCentral::PortVlanKey, )               \
  A(SCALAR, dvp, Dvp, Qit::U32, 0)                                     \
  A(SCALAR, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1)) \
  A(SCALAR, outVlanId, OutVlanId, Qit::U16, 0)                         \
  A(SCALAR, newIvid, NewIvid, Qit::U16, 0)                             \
  A(SCALAR, tagActionProfilePtr, TagActionProfilePtr, Qit::U32, 0)     \
  A(SCALAR, vlanSvp, VlanSvp, bool, false)
  QIT_VALUE(EgrVlanXlateDvpParam, EgrVlanXlateParamBase, "KeldaL2::EgrVlanXlateDvpParam",
            KELDAL2_EGR_VLAN_XLATE_DVP_PARAM_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_DVP_PARAM_ATTRS
};

class EgrVlanXlateDvpVfiParam : public EgrVlanXlateParamBase {
 public:
#define KELDAL2_EGR_VLAN_XLATE_DVP_VFI_PARAM_ATTRS(A) \
  A(SCALAR, dvp, Dvp, Qit::U32, 0)                    \
  A(SCALAR, vfi, Vfi, Qit::U16, 0)                    \
  A(SCALAR, outVlanId, OutVlanId, Qit::U16, 0)        \
  A(SCALAR, tagActionProfilePtr, TagActionProfilePtr, Qit::U32, 0)
  QIT_VALUE(EgrVlanXlateDvpVfiParam, EgrVlanXlateParamBase, "KeldaL2::EgrVlanXlateDvpVfiParam",
            KELDAL2_EGR_VLAN_XLATE_DVP_VFI_PARAM_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_DVP_VFI_PARAM_ATTRS
};

class EgrVlanXlateVxlanVfiParam : public EgrVlanXlateParamBase {
 public:
#define KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_PARAM_ATTRS(A) \
  A(SCALAR, vfi, Vfi, Qit::U32, 0)                      \
  A(SCALAR, vni, Vni, ::Vxlan::Vni, )
  QIT_VALUE(EgrVlanXlateVxlanVfiParam, EgrVlanXlateParamBase, "KeldaL2::EgrVlanXlateVxlanVfiParam",
            KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_PARAM_ATTRS)
#undef KELDAL2_EGR_VLAN_XLATE_VXLAN_VFI_PARAM_ATTRS
};

}  // namespace KeldaL2
