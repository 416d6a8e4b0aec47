// KeldaL2::IngVtapEntry: the entry view of one ingress VLAN tag-action profile entry.
//
// A profile (64 per chip) holds 13 small action codes that tell the chip what to do with the VLAN tags of
// an arriving frame; an ingress VLAN translation entry selects one by its index. The ingress tag-action
// profile shadow writes one image per profile (existing false) and reads images back (existing true),
// variant 0. The first eight fields sit at the same bits on every chip type; the three priority fields are
// 3 bits wide on chip types 0 and 4 and 2 bits elsewhere, and chip type 3 packs the last five fields into
// bits 32..53. No marker bits; the variant is not looked at.
#pragma once

#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2 {

//                              field             Name              id   kind  types 0, 4      types 1, 2 type
//                              3
#define KELDA_ING_VTAP_ENTRY_FIELDS(X)                                                   \
  X(utOtagAction, UtOtagAction, 343, u8, (bits(2, 3), bits(2, 3), bits(2, 3)))           \
  X(sitOtagAction, SitOtagAction, 288, u8, (bits(8, 10), bits(8, 10), bits(8, 10)))      \
  X(sotItagAction, SotItagAction, 294, u8, (bits(11, 13), bits(11, 13), bits(11, 13)))   \
  X(sotPotagAction, SotPotagAction, 300, u8, (bits(14, 15), bits(14, 15), bits(14, 15))) \
  X(sotOtagAction, SotOtagAction, 299, u8, (bits(16, 17), bits(16, 17), bits(16, 17)))   \
  X(dtItagAction, DtItagAction, 48, u8, (bits(21, 23), bits(21, 23), bits(21, 23)))      \
  X(dtPotagAction, DtPotagAction, 55, u8, (bits(24, 26), bits(24, 26), bits(24, 26)))    \
  X(dtOtagAction, DtOtagAction, 53, u8, (bits(27, 29), bits(27, 29), bits(27, 29)))      \
  X(utOcfiAction, UtOcfiAction, 341, u8, (bits(32, 33), bits(32, 33), bits(34, 35)))     \
  X(sitOcfiAction, SitOcfiAction, 286, u8, (bits(36, 37), bits(36, 37), bits(42, 43)))   \
  X(utOpriAction, UtOpriAction, 342, u8, (bits(48, 50), bits(48, 49), bits(32, 33)))     \
  X(sitOpriAction, SitOpriAction, 287, u8, (bits(56, 58), bits(56, 57), bits(40, 41)))   \
  X(sotIpriAction, SotIpriAction, 293, u8, (bits(67, 69), bits(62, 63), bits(52, 53)))

struct IngVtapEntryFormat : FormatBase {
  static constexpr char const* className = "IngVtapEntry";
  static constexpr Geometry const& geometry = geometry::ingVtap;
  using AllFields = Raw128;
  static constexpr int columns = 3;
  static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
                                                    anyVariantColumn(1), anyVariantColumn(2),
                                                    anyVariantColumn(0)};
  KELDA_VIEW_FIELDS(KELDA_ING_VTAP_ENTRY_FIELDS)
};

class IngVtapEntry : public EntryView<IngVtapEntry, IngVtapEntryFormat> {
 public:
  using EntryView::EntryView;
  KELDA_VIEW_ACCESSORS(KELDA_ING_VTAP_ENTRY_FIELDS)
};

}  // namespace KeldaL2
