// KeldaL2::L2BulkControlReg: the view of the L2_BULK_CONTROL register, which describes, starts, reports and
// stops a pass of the chip's L2 bulk engine over the L2 table.
//
// The MAC table programmer is its only user: it builds the word of every flush (deleteAction), aging
// (replaceAction) and new-entry pass (no action bit), always with l2ModFifoRecord so that the matched
// entries come back through the L2 modification FIFO; the bulk-operation routine sets start, and numEntries
// and burstEntries where the chip type has them, and writes the word last in its batch; it reads the
// register back until complete is set, and writes stop alone to abort. The view borrows the caller's
// 4-byte register value and writes only the bits of the field it is asked to set.
//
// Layout columns: chip types 0 and 4 (all fields in bits 0..4, so a 1-byte buffer serves every field);
// chip types 1 and 2 (numEntries 5..25, burstEntries 26..28); chip type 3 (entryWidth 5, numEntries 7..27,
// burstEntries 28..30; bit 6 is no field). Overlays: deleteAction and replaceAction are the low and the
// high bit of action (0: no change, 1: delete, 2: replace); complete and stop are one bit, read as complete,
// written as stop. Started words on chip types 0 and 4: 0x0b delete, 0x0d replace, 0x09 new entries; the
// abort word is 0x10 on every chip type. The view follows the common entry-view scheme of
// chip/KeldaL2MetaInfo.h throughout; getAllFields returns the masked word as a U32.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//   field, Name, id, kind, (types 0 and 4, types 1 and 2, type 3)
#define KELDA_L2_BULK_CONTROL_REG_FIELDS(X)                               \
  X(action, Action, 0, u8, (bits(1, 2), bits(1, 2), bits(1, 2)))          \
  X(numEntries, NumEntries, 195, u32, (absent, bits(5, 25), bits(7, 27))) \
  X(complete, Complete, 16, u8, (bit(4), bit(4), bit(4)))                 \
  X(entryWidth, EntryWidth, 86, u8, (absent, absent, bit(5)))             \
  X(start, Start, 310, u8, (bit(3), bit(3), bit(3)))                      \
  X(l2ModFifoRecord, L2ModFifoRecord, 163, u8, (bit(0), bit(0), bit(0)))  \
  X(stop, Stop, 316, u8, (bit(4), bit(4), bit(4)))                        \
  X(deleteAction, DeleteAction, 31, u8, (bit(1), bit(1), bit(1)))         \
  X(replaceAction, ReplaceAction, 234, u8, (bit(2), bit(2), bit(2)))      \
  X(burstEntries, BurstEntries, 8, u8, (absent, bits(26, 28), bits(28, 30)))

struct L2BulkControlRegFormat : FormatBase {
  static constexpr char const* className = "L2BulkControlReg";
  static constexpr Geometry const& geometry = geometry::l2BulkControlReg;
  using AllFields = U32;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), anyVariantColumn(2),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_L2_BULK_CONTROL_REG_FIELDS)
};

class L2BulkControlReg : public EntryView<L2BulkControlReg, L2BulkControlRegFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_L2_BULK_CONTROL_REG_FIELDS)
};

extern template class EntryView<L2BulkControlReg, L2BulkControlRegFormat>;

}  // namespace KeldaL2
