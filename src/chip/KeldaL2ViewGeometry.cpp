/*
 * Finds the geometry row for a chip type and layout variant and answers entry counts, widths and
 * S-channel addresses from it. The plain lookup and the address query report a missing row to the
 * caller, while the other queries go through a helper that stops with an assertion.
 */
#include "chip/KeldaL2ViewGeometry.h"

#include <string>

#include "Qit/Assert.h"

namespace KeldaL2 {

GeometryRow const* geometryRow(Geometry const& g, U32 chipType, U8 variant) {
  // Also keeps the shift below in range.
  if (chipType >= kChipTypes) return nullptr;
  for (int i = 0; i < g.rowCount; ++i) {
    GeometryRow const& r = g.rows[i];
    // First match wins: l2Entry on chip type 3 with variant 3 skips the variant 2 row and yields
    // the 49152-entry one.
    if ((r.chips & (1u << chipType)) && (r.variant == anyVariant || r.variant == variant)) return &r;
  }
  return nullptr;
}

namespace {

// The row of a geometry value, or the assertion for its absence: "variant == N" where the chip type has
// the memory for one variant only and the caller asked for another, "0" otherwise.
GeometryRow const& rowOrStop(Geometry const& g, U32 chipType, U8 variant) {
  if (GeometryRow const* r = geometryRow(g, chipType, variant)) return *r;
  int tied = 0;
  int only = -1;
  if (chipType < kChipTypes) {
    for (int i = 0; i < g.rowCount; ++i) {
      if (g.rows[i].chips & (1u << chipType)) {
        ++tied;
        only = g.rows[i].variant;
      }
    }
  }
  // l2ModFifoEnableReg on chip type 1 has one row, for variant 0, so variant 1 reports "variant ==
  // 0"; l2Entry on chip type 3 has two rows and reports "0".
  if (tied == 1 && only != anyVariant) {
    Qit::assertFailed("variant == " + std::to_string(only), __FILE__, __LINE__, __func__);
  }
  Qit::assertFailed("0", __FILE__, __LINE__, __func__);
}

}  // namespace

U32 geometryEntries(Geometry const& g, U32 chipType, U8 variant) {
  // Tested before the lookup, so a register fails here whatever the chip type.
  if (g.isRegister) QIT_ASSERT(0 && "Number of entries does not make sense for registers");
  return rowOrStop(g, chipType, variant).entries;
}

U16 geometryWidth(Geometry const& g, U32 chipType, U8 variant) {
  GeometryRow const& r = rowOrStop(g, chipType, variant);
  return g.isRegister ? 1 : r.words;
}

U32 geometryIndexMin(Geometry const& g, U32 chipType, U8 variant) {
  // Called only for its assertion; the row itself is not needed.
  rowOrStop(g, chipType, variant);
  return 0;
}

U32 geometryArrayElements(Geometry const& g, U32 chipType, U8 variant) {
  rowOrStop(g, chipType, variant);
  return 1;
}

bool geometrySchanAddress(Geometry const& g, U32 chipType, U8 variant, U32& address, U8& accType, U8& dstBlk,
                          U16 identifier, U32 tableEntry, U16 arrayIndex) {
  GeometryRow const* r = geometryRow(g, chipType, variant);
  // Leaves before the index assertions, so a missing row answers false even for an out-of-range
  // tableEntry.
  if (!r) return false;
  if (g.isRegister) {
    QIT_ASSERT(tableEntry == 0);
  } else {
    QIT_ASSERT_TEXT(tableEntry < r->entries, "tableEntry < " + std::to_string(r->entries));
  }
  QIT_ASSERT(arrayIndex == 0);
  // Entry 5 of vfi on chip type 0 gives 0x50180000 + 5 = 0x50180005.
  address = r->address + (g.isRegister ? 0 : tableEntry);
  if (g.isRegister) {
    QIT_ASSERT(identifier < 1);
  } else {
    QIT_ASSERT(identifier <= 0);
  }
  dstBlk = r->dstBlk;
  accType = r->accType;
  return true;
}

}  // namespace KeldaL2
