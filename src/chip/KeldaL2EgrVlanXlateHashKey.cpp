/*
 * Packs lookup keys through the entry views, so key bit positions follow the chip type's layout,
 * then turns a key into hash bytes. The key builders take a chip type, while the hash input takes
 * a chip model, whose row picks width and shift.
 */
#include "chip/KeldaL2EgrVlanXlateHashKey.h"

#include "KeldaCentral/KeldaChipModels.h"
#include "chip/KeldaL2EgrVlanXlateDvpVfiEntry.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2EgrVlanXlateVxlanVfiEntry.h"

namespace KeldaL2 {

namespace {
constexpr U16 kScratchBytes = 16;
}

bool egrVlanXlateKey64(U32 chipModel) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  // A model without a row counts as not wide and takes the 56-bit path.
  return row && row->egrVlanXlateKey64;
}

EgrVlanXlateHashInput egrVlanXlateHashInput(U32 chipModel, U32 keyShift, U64 key) {
  EgrVlanXlateHashInput in;
  bool const wide = egrVlanXlateKey64(chipModel);
  U32 const shift = wide ? 4 : (keyShift & 0xff);
  // C++ leaves a shift by 64 or more undefined, so such a shift yields 0. Key 0x10 shifted by 4
  // gives 0x100: buf[0] is 0, buf[1] is 1.
  U64 const v = shift < 64 ? key << shift : 0;
  in.bits = wide ? 64 : 56;
  for (int i = 0; i < 8; ++i) in.buf[i] = static_cast<U8>(v >> (8 * i));
  return in;
}

U64 egrVlanXlatePortGroupKey(ChipType_ chipType, U8 portGroupId, U16 ovid, U16 ivid) {
  std::array<U8, kScratchBytes> buf{};
  EgrVlanXlateEntry e(chipType, buf.data(), kScratchBytes, false, 0);
  e.entryTypeIs(egrVlanXlatePortGroupCode);
  e.portGroupIdIs(portGroupId);
  e.ovidIs(ovid);
  e.ividIs(ivid);
  return e.key();
}

// With dvp 5 and ovid 10 the key is 1 + (10 << 4) + (5 << 16) = 0x500a1.
U64 egrVlanXlateDvpKey(ChipType_ chipType, U16 dvp, U16 ovid) {
  std::array<U8, kScratchBytes> buf{};
  EgrVlanXlateEntry e(chipType, buf.data(), kScratchBytes, false, 0);
  e.entryTypeIs(egrVlanXlateDvpCode);
  e.ovidIs(ovid);
  e.dvpIs(dvp);
  return e.key();
}

U64 egrVlanXlateVxlanVfiKey(ChipType_ chipType, U16 vfi) {
  std::array<U8, kScratchBytes> buf{};
  EgrVlanXlateVxlanVfiEntry e(chipType, buf.data(), kScratchBytes, false, 0);
  e.entryTypeIs(egrVlanXlateVxlanVfiCode);
  e.vfiIs(vfi);
  return e.key();
}

U64 egrVlanXlateDvpVfiKey(ChipType_ chipType, U16 dvp, U16 vfi) {
  std::array<U8, kScratchBytes> buf{};
  EgrVlanXlateDvpVfiEntry e(chipType, buf.data(), kScratchBytes, false, 0);
  e.entryTypeIs(egrVlanXlateDvpVfiCode);
  e.vfiIs(vfi);
  e.dvpIs(dvp);
  return e.key();
}

}  // namespace KeldaL2
