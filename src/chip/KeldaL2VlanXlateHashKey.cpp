/*
 * Packs a port or trunk source and outer VLAN into a key through a scratch entry view, and turns a
 * packed key into hash bytes and a bit count.
 */
#include "chip/KeldaL2VlanXlateHashKey.h"

#include "KeldaCentral/KeldaChipModels.h"
#include "chip/KeldaL2VlanXlateEntry.h"

namespace KeldaL2 {

namespace {
constexpr U8 keyTypeOvid = 4;
}

bool vlanXlateKeyUnshifted(U32 chipModel) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  // A null row counts as shifted, giving 72 bits.
  return row && row->vlanXlateKeyUnshifted;
}

VlanXlateHashInput vlanXlateHashInput(U32 chipModel, U64 key) {
  VlanXlateHashInput in;
  bool const unshifted = vlanXlateKeyUnshifted(chipModel);
  // Key 4 becomes 8 when shifted.
  U64 const v = unshifted ? key : key << 1;
  in.bits = unshifted ? 88 : 72;
  for (int i = 0; i < 8; ++i) in.buf[i] = static_cast<U8>(v >> (8 * i));
  return in;
}

U64 vlanXlatePortKey(ChipType_ chipType, U8 moduleId, U8 port, U16 ovid) {
  // Zeroed so that ivid, which is never set here, adds nothing to the key.
  std::array<U8, 32> buf{};
  VlanXlateEntry e(chipType, buf.data(), static_cast<U16>(buf.size()), false, 0);
  e.portNumIs(port);
  e.moduleIdIs(moduleId);
  e.sourceTypeIs(1);
  e.ovidIs(ovid);
  e.keyTypeIs(keyTypeOvid);
  return e.key();
}

U64 vlanXlateTrunkKey(ChipType_ chipType, U16 tgid, U16 ovid) {
  std::array<U8, 32> buf{};
  VlanXlateEntry e(chipType, buf.data(), static_cast<U16>(buf.size()), false, 0);
  // Trunk 5 and port 5 of module 0 would otherwise give equal keys.
  e.tIs(1);
  e.tgidIs(tgid);
  e.sourceTypeIs(1);
  e.ovidIs(ovid);
  e.keyTypeIs(keyTypeOvid);
  return e.key();
}

}  // namespace KeldaL2
