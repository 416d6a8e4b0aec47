// The keys and enumerations that the ingress and egress sides of VLAN translation share.
//
//   VpVlanKey            (virtual port, VLAN): keys which source virtual ports have an ingress entry for
//                        which VLAN, and which destination virtual ports an egress entry. Both attributes
//                        are constructor arguments, read-only (by name too; by name `hash` is a function of
//                        no arguments); keys order by `vp`, then `vlanId`, and hash
//                        with the one-at-a-time hash over the four bytes of `vp` (least significant first)
//                        and the two of the VLAN (low byte first): the default key (0, 1) hashes to
//                        0x20e9c0b3.
//   hwProgramStatusType  the result of programming one egress (port, VLAN) entry; the default,
//                        vlanXlateSuccess, is also what a missing status reads as, so readers tell a missing
//                        status by membership or by comparing the whole record with its default.
//   VlanXlateEntryType   (KeldaL2VlanXlateParams.h) the kind of one VLAN_XLATE entry; the VLAN_XLATE
//                        shadow classifies its entries by key type (VlanXlateHwTable::vlanXlateEntryType).
//
// Value and enumeration types of the framework, with its text forms and parsers.
#pragma once

#include <cstddef>

#include "Qit/Enum.h"
#include "Qit/Strep.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Records/Bridging.h"
#include "vlanxlate/KeldaL2VlanXlateParams.h"

namespace KeldaL2 {

// Reads an enumerator written as its value name; `byName` refuses every other text (the text of an unnamed
// number included) with the range error naming the enumeration.
template <class E>
E readEnumByName(Qit::StrIt& it, Qit::StrIt const& end, E* out, E (*byName)(Qit::String8 const&)) {
  Qit::String8 name;
  Qit::sequenceToValue(it, end, &name);
  E const v = byName(name);
  if (out) *out = v;
  return v;
}

// The hash of the keys of a virtual port and a 16-bit second attribute (a VLAN, a VFI): the one-at-a-time
// hash over the four bytes of the port, least significant first, then the two of the second attribute.
Qit::U32 virtualPortKeyHash(Qit::U32 vp, Qit::U16 second) noexcept;

class VpVlanKey : public Qit::HashedValue<VpVlanKey> {
 public:
#define KELDAL2_VP_VLAN_KEY_ATTRS(A) \
  A(RO, vp, Vp, Qit::U32, 0)         \
  A(RO, vlanId, VlanId, ::Bridging::VlanId, ::Bridging::VlanId(1))
  QIT_VALUE(VpVlanKey, Qit::HashedValue<VpVlanKey>, "KeldaL2::VpVlanKey", KELDAL2_VP_VLAN_KEY_ATTRS)
#undef KELDAL2_VP_VLAN_KEY_ATTRS

  Qit::U32 hash() const noexcept;
  // The collections place keys by the same hash.
  std::size_t qitHash() const noexcept { return hash(); }

  friend bool operator<(VpVlanKey const& a, VpVlanKey const& b) { return a.qitCompare(b) < 0; }
  friend bool operator<=(VpVlanKey const& a, VpVlanKey const& b) { return !(b < a); }
  friend bool operator>(VpVlanKey const& a, VpVlanKey const& b) { return b < a; }
  friend bool operator>=(VpVlanKey const& a, VpVlanKey const& b) { return !(a < b); }
};

#define KELDAL2_HW_PROGRAM_STATUS_TYPES(E) \
  E(vlanXlateSuccess, 0) E(vlanXlateFailure, 1) E(vlanXlateEgrPortToPgIdfull, 2)
QIT_ENUM_UNDERSCORED(hwProgramStatusType, Qit::U32, "hwProgramStatusType", KELDAL2_HW_PROGRAM_STATUS_TYPES)
#undef KELDAL2_HW_PROGRAM_STATUS_TYPES

// Read back by value name only: the text of an unnamed number ('hwProgramStatusType(3)') is refused with
// the range error naming the type, so a status no writer stores never parses into one. Declared beside
// the enumeration, so that every reader of its text finds it.
hwProgramStatusType sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, hwProgramStatusType* out);

}  // namespace KeldaL2
