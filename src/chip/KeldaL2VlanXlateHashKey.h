// The hash input of a packed VLAN_XLATE key, and the key of a frame's (source, VLAN), shared by the ingress
// VLAN translation manager, which places keys through the multi-hash service, and the simulated chip, which
// looks them up: both hash the same bytes, so the chip finds an entry where the service placed it.
//
// The key is the entry's key field as `VlanXlateEntry::key()` reads it (entry bit 1 as bit 0). Chip models
// whose row says `vlanXlateKeyUnshifted` hash it as read over 88 bits; the others shift it left by one bit
// (value bit n is entry bit n, the valid bit's place zero) and hash 72 bits. The 64-bit value goes into
// bytes 0..7 least significant first; the bytes after it are zero.
#pragma once

#include <array>
#include <cstdint>

#include "AsicUtils/AsicTypes.h"

namespace KeldaL2 {

struct VlanXlateHashInput {
  std::array<U8, 16> buf{};
  U8 bits = 0;
};

// Whether the model hashes its VLAN_XLATE keys unshifted (88 bits).
bool vlanXlateKeyUnshifted(U32 chipModel);
VlanXlateHashInput vlanXlateHashInput(U32 chipModel, U64 key);

// The outer-VLAN key (key type 4) of a frame arriving on a front-panel port of a module, or on a trunk.
U64 vlanXlatePortKey(ChipType_ chipType, U8 moduleId, U8 port, U16 ovid);
U64 vlanXlateTrunkKey(ChipType_ chipType, U16 tgid, U16 ovid);

}  // namespace KeldaL2
