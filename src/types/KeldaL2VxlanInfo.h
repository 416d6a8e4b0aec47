// KeldaL2::VxlanInfo: the VXLAN forwarding information of a MAC entry.
//
// The virtual forwarding instance (VFI) the MAC belongs to and the virtual port it forwards to. The MAC
// command and the S-channel insert and delete commands carry it; the builder of chip L2 entries keys an entry
// by VFI (key type 3) when it differs from the all-zero value, which stands for "no VXLAN forwarding
// information". A 32-bit value, read-only once built, compared by both attributes; no ordering.
#pragma once

#include <cstdint>
#include <ostream>

#include "Qit/Types.h"
#include "types/KeldaL2Reflect.h"

namespace KeldaL2 {

class VxlanInfo {
 public:
  constexpr VxlanInfo() = default;
  constexpr VxlanInfo(std::uint16_t vfi, std::uint16_t vp) : vfi_(vfi), vp_(vp) {}
  // Parses the text form, advancing `pos`; an attribute the text leaves out is 0, a number above 65535 is a
  // range error.
  VxlanInfo(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  constexpr std::uint16_t vfi() const { return vfi_; }
  constexpr std::uint16_t vp() const { return vp_; }

  // By name: `vfi` and `vp`, read only.
  KELDAL2_REFLECTED_VALUE(VxlanInfo, "KeldaL2::VxlanInfo")

  friend constexpr bool operator==(VxlanInfo a, VxlanInfo b) { return a.vfi_ == b.vfi_ && a.vp_ == b.vp_; }

 private:
  std::uint16_t vfi_ = 0;
  std::uint16_t vp_ = 0;
};
static_assert(sizeof(VxlanInfo) == 4);

// "Value('KeldaL2::VxlanInfo', ** {'vfi': 1, 'vp': 2})"
Qit::String8 valueToStrep(VxlanInfo const& v);
std::ostream& operator<<(std::ostream& os, VxlanInfo const& v);

}  // namespace KeldaL2
