// The parameter records of one VFI table entry and one EGR_VFI table entry, and of one SOURCE_VP entry.
//
// The VFI manager and the source virtual-port manager fill them; the command-ring table programming
// posts them (writes the DMA shadow shared by all chips and, for VFI and SOURCE_VP when `programHw` says
// so, for EGR_VFI always, sends the entry to every attached chip); the hardware table shadows turn each
// field into entry bits on the chip types that have the field. Plain framework values with the
// framework's text form ("Value('KeldaL2::VfiParam', ** {'entryId': 100, ...})") and its parser; the
// signed `vfiProfilePtr` is read from text by its low 8 bits ("255" reads as -1).
#pragma once

#include "Qit/Value.h"
#include "Qit/ValueKinds.h"

namespace KeldaL2 {

class VfiParam : public Qit::Value {
 public:
#define KELDAL2_VFI_PARAM_ATTRS(A)                                     \
  A(SCALAR, entryId, EntryId, Qit::U32, 0)                             \
  A(SCALAR, uucIndx, UucIndx, Qit::U16, 0)                             \
  A(SCALAR, umcIndx, UmcIndx, Qit::U16, 0)                             \
  A(SCALAR, protocolPktIndex, ProtocolPktIndex, Qit::U8, 0)            \
  A(SCALAR, l3Iif, L3Iif, Qit::U32, 0)                                 \
  A(SCALAR, stg, Stg, Qit::U16, 0)                                     \
  A(SCALAR, vfiClassId, VfiClassId, Qit::U16, 0)                       \
  A(SCALAR, membershipProfilePtr, MembershipProfilePtr, Qit::U16, 0)   \
  A(WRAP, vfiProfilePtr, VfiProfilePtr, Qit::I8, 0)                    \
  A(SCALAR, flexCtrPoolId, FlexCtrPoolId, Qit::U8, 0)                  \
  A(SCALAR, flexCtrOffsetMode, FlexCtrOffsetMode, Qit::U8, 0)          \
  A(SCALAR, flexCtrBaseCounterIdx, FlexCtrBaseCounterIdx, Qit::U16, 0) \
  A(SCALAR, deletion, Deletion, bool, false)                           \
  A(SCALAR, programHw, ProgramHw, bool, false)
  QIT_VALUE(VfiParam, Qit::Value, "KeldaL2::VfiParam", KELDAL2_VFI_PARAM_ATTRS)
#undef KELDAL2_VFI_PARAM_ATTRS
  // Built by its setters: the list constructor takes the empty list only.
  static constexpr bool qitEmptyListOnly = true;
};

// No `programHw`: an EGR_VFI entry always goes to the chips.
class EgrVfiParam : public Qit::Value {
 public:
#define KELDAL2_EGR_VFI_PARAM_ATTRS(A)                                 \
  A(SCALAR, entryId, EntryId, Qit::U32, 0)                             \
  A(SCALAR, flexCtrPoolId, FlexCtrPoolId, Qit::U8, 0)                  \
  A(SCALAR, flexCtrOffsetMode, FlexCtrOffsetMode, Qit::U8, 0)          \
  A(SCALAR, flexCtrBaseCounterIdx, FlexCtrBaseCounterIdx, Qit::U16, 0) \
  A(SCALAR, stg, Stg, Qit::U16, 0)                                     \
  A(SCALAR, deletion, Deletion, bool, false)
  QIT_VALUE(EgrVfiParam, Qit::Value, "KeldaL2::EgrVfiParam", KELDAL2_EGR_VFI_PARAM_ATTRS)
#undef KELDAL2_EGR_VFI_PARAM_ATTRS
  // Built by its setters: the list constructor takes the empty list only.
  static constexpr bool qitEmptyListOnly = true;
};

class SourceVpParam : public Qit::Value {
 public:
#define KELDAL2_SOURCE_VP_PARAM_ATTRS(A)                       \
  A(SCALAR, entryId, EntryId, Qit::U32, 0)                     \
  A(SCALAR, vfi, Vfi, Qit::U32, 0)                             \
  A(SCALAR, cmlFlagsNew, CmlFlagsNew, Qit::U8, 0)              \
  A(SCALAR, cmlFlagsMove, CmlFlagsMove, Qit::U8, 0)            \
  A(SCALAR, disableVlanChecks, DisableVlanChecks, bool, false) \
  A(SCALAR, networkPort, NetworkPort, bool, false)             \
  A(SCALAR, classId, ClassId, Qit::U16, 0)                     \
  A(SCALAR, tpidEnable, TpidEnable, Qit::U8, 0)                \
  A(SCALAR, srcModid, SrcModid, Qit::U8, 0)                    \
  A(SCALAR, srcPort, SrcPort, Qit::U8, 0)                      \
  A(SCALAR, deletion, Deletion, bool, false)                   \
  A(SCALAR, programHw, ProgramHw, bool, false)                 \
  A(SCALAR, ipv4Enabled, Ipv4Enabled, bool, false)             \
  A(SCALAR, ipv6Enabled, Ipv6Enabled, bool, false)             \
  A(SCALAR, trustDscp, TrustDscp, bool, false)                 \
  A(SCALAR, trustDscpProfile, TrustDscpProfile, Qit::U16, 0)   \
  A(SCALAR, trustCosProfile, TrustCosProfile, Qit::U16, 0)     \
  A(SCALAR, remapProfile, RemapProfile, Qit::U16, 0)           \
  A(SCALAR, flexCtrPoolId, FlexCtrPoolId, Qit::U8, 0)          \
  A(SCALAR, flexCtrOffsetMode, FlexCtrOffsetMode, Qit::U8, 0)  \
  A(SCALAR, flexCtrBaseCounterIdx, FlexCtrBaseCounterIdx, Qit::U16, 0)
  QIT_VALUE(SourceVpParam, Qit::Value, "KeldaL2::SourceVpParam", KELDAL2_SOURCE_VP_PARAM_ATTRS)
#undef KELDAL2_SOURCE_VP_PARAM_ATTRS
  // Built by its setters: the list constructor takes the empty list only.
  static constexpr bool qitEmptyListOnly = true;
};

}  // namespace KeldaL2
