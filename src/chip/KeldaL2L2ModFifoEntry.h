// KeldaL2::L2ModFifoEntry: the entry view of one L2 modification FIFO record.
//
// The chips report every change of their L2 table that software follows (learns, ages, deletions, the
// results of bulk passes) as FIFO records; the FIFO intake reads each record through this view, built over
// the record with the chip's chip type and the record size as its length (existing, variant 0), and hands
// the embedded L2 entry image on to the L2 entry decoding. A record is 7 words (28 bytes) on chip types 0,
// 1, 2 and 4 and 10 words (40 bytes) on chip type 3. The view gives the operation codes no meaning: it
// stores and returns any value 0 to 15 (names in l2ModOpName). The embedded entry moves in one bit copy
// between its record bits and bits 0 up of a Raw256 whose other bits are 0 (returned by l2Entry, or written
// into the caller's image by l2EntryInto). The variant is not looked at.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                          field       Name        id   kind     types 0, 1, 2, 4   type 3
#define KELDA_L2_MOD_FIFO_ENTRY_FIELDS(X)                          \
  X(entryAdr, EntryAdr, 84, u32, (bits(170, 189), bits(290, 310))) \
  X(entryWidth, EntryWidth, 86, u8, (absent, bit(2)))              \
  X(l2Entry, L2Entry, 152, raw256, (bits(0, 107), bits(3, 215)))   \
  X(operation, Operation, 197, u8, (bits(190, 193), bits(311, 314)))

struct L2ModFifoEntryFormat : FormatBase {
  static constexpr char const* className = "L2ModFifoEntry";
  static constexpr Geometry const& geometry = geometry::l2ModFifo;
  using AllFields = Raw512;
  static constexpr int columns = 2;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(0),
                                                    anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_L2_MOD_FIFO_ENTRY_FIELDS)
};

// The entry image read straight into the caller's image (image = l2Entry(), traced and checked as that,
// without the copy of a returned value).
#define KELDA_L2_MOD_FIFO_ENTRY_INTO                                \
  KELDA_VIEW_HOT void l2EntryInto(::KeldaL2::Raw256& image) const { \
    this->template fieldGetInto<KeldaViewFormat::l2Entry>(image);   \
  }

// The fixed views of the hot roads (withView<L2ModFifoEntry>).
KELDA_FIXED_VIEW(L2ModFifoEntryAt, L2ModFifoEntryFormat,
                 KELDA_VIEW_ACCESSORS(KELDA_L2_MOD_FIFO_ENTRY_FIELDS) KELDA_L2_MOD_FIFO_ENTRY_INTO)

class L2ModFifoEntry : public EntryView<L2ModFifoEntry, L2ModFifoEntryFormat> {
 public:
  using EntryView::EntryView;
  template <int C>
  using AtColumn = L2ModFifoEntryAt<C>;
  KELDA_VIEW_ACCESSORS(KELDA_L2_MOD_FIFO_ENTRY_FIELDS)
  KELDA_L2_MOD_FIFO_ENTRY_INTO
};

// The L2 modification operation codes that the chips write into `operation`.
enum L2ModOp : U8 {
  L2MOD_OP_DELETE = 0,
  L2MOD_OP_INSERT = 1,
  L2MOD_OP_LEARN = 2,
  L2MOD_OP_MEMWR = 3,
  L2MOD_OP_AGE = 4,
  L2MOD_OP_BULK_NO_ACTION = 5,
  L2MOD_OP_BULK_DELETE = 6,
  L2MOD_OP_BULK_REPLACE = 7,
  L2MOD_OP_BULK_AGE = 8,
};

// "L2MOD_OP_LEARN" and the like; codes 9 to 15 (and anything else) are "UNKNOWN".
char const* l2ModOpName(U32 operation);

}  // namespace KeldaL2
