// The keys of EGR_VLAN_XLATE entries and their hash input, shared by the egress VLAN translation manager,
// which places keys through the multi-hash service, and the simulated chip, which looks them up on egress:
// both hash the same bytes, so the chip finds an entry where the service placed it.
//
// A key is the entry's key field as the views' `key()` reads it (entry bit 1 as bit 0), packed in a zeroed
// 16-byte scratch entry of the running chip type:
//   port group   entry type 0, ovid, portGroupId (the port's group, or its port number), ivid
//   DVP          entry type 1, ovid, dvp
//   VFI to VNI   entry type 8, vfi
//   DVP and VFI  entry type 12, vfi, dvp (chip type 4 only: the other types have no vfi field)
// The hash input is that value shifted left and laid into eight bytes, least significant first: shifted by
// 4 and hashed over 64 bits on the models whose row says `egrVlanXlateKey64`, else shifted by the key
// shift (the model's `egrVlanXlateKeyShift`, which the unicast agent hands the manager) over 56 bits.
// Bits shifted past bit 63 are lost. Callers keep the fields within the views' widths (the setters stop
// the agent on a value that does not fit).
#pragma once

#include <array>
#include <cstdint>

#include "AsicUtils/AsicTypes.h"

namespace KeldaL2 {

struct EgrVlanXlateHashInput {
  std::array<U8, 8> buf{};
  U8 bits = 0;
};

// Whether the model hashes its EGR_VLAN_XLATE keys over 64 bits, shifted by 4.
bool egrVlanXlateKey64(U32 chipModel);
EgrVlanXlateHashInput egrVlanXlateHashInput(U32 chipModel, U32 keyShift, U64 key);

// The hardware entry-type codes of the four kinds.
inline constexpr U8 egrVlanXlatePortGroupCode = 0;
inline constexpr U8 egrVlanXlateDvpCode = 1;
inline constexpr U8 egrVlanXlateVxlanVfiCode = 8;
inline constexpr U8 egrVlanXlateDvpVfiCode = 12;

U64 egrVlanXlatePortGroupKey(ChipType_ chipType, U8 portGroupId, U16 ovid, U16 ivid);
U64 egrVlanXlateDvpKey(ChipType_ chipType, U16 dvp, U16 ovid);
U64 egrVlanXlateVxlanVfiKey(ChipType_ chipType, U16 vfi);
U64 egrVlanXlateDvpVfiKey(ChipType_ chipType, U16 dvp, U16 vfi);

}  // namespace KeldaL2
