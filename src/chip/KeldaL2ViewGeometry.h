// Geometry of every chip memory and register that an entry view describes.
//
// Each memory has, per chip type (and, for two of them, per layout variant), the S-channel address of entry
// 0, the access type, the destination block, the number of entries and the entry width in 32-bit words; a
// register is one word wide and has one entry. The numbers are constant: nothing is read from the chip.
// Entry i of a memory is addressed as the address of entry 0 plus i, whatever the entry's width.
//
// The views carry these numbers in their static functions entries, width, tableWidth / regWidth,
// index_min, arrayElements and getSchanAddress (see EntryView in chip/KeldaL2MetaInfo.h), and the memory
// catalogue (chip/KeldaL2MemRegParams.h) builds its records from them. A view whose memory lacks a row for
// a chip type (and variant) answers false from getSchanAddress and stops with an assertion in the other
// functions. The functions here never trace and never allocate.
//
// To describe a new memory: add one `inline constexpr Geometry` below with a row per group of chip types
// (onChips(...)), `anyVariant` or the one variant the row holds for, and refer to it from the view's format
// (`static constexpr Geometry const& geometry = geometry::myTable;`).
#pragma once

#include "AsicUtils/AsicTypes.h"

namespace KeldaL2 {

inline constexpr int kChipTypes = 5;  // chip types 0 to 4
inline constexpr S16 anyVariant = -1;

struct GeometryRow {
  U8 chips = 0;              // bit t set: the row holds on chip type t
  S16 variant = anyVariant;  // the one variant the row holds for, or anyVariant
  U32 address = 0;           // S-channel address of entry 0 (or of the register)
  U8 accType = 0;
  U8 dstBlk = 0;
  U32 entries = 1;
  U16 words = 1;
};

struct Geometry {
  bool isRegister = false;
  int rowCount = 0;
  GeometryRow rows[8] = {};

  // The widest entry over all chip types and variants, in words.
  constexpr int maxWords() const {
    int w = 1;
    for (int i = 0; i < rowCount; ++i) w = rows[i].words > w ? rows[i].words : w;
    return w;
  }
};

constexpr U8 onChips(int a, int b = -1, int c = -1) {
  return static_cast<U8>((1u << a) | (b >= 0 ? 1u << b : 0u) | (c >= 0 ? 1u << c : 0u));
}

// The functions behind every view's static geometry. Each stops with an assertion where the memory has no
// row for the chip type and variant, except getSchanAddress, which answers false and writes nothing.
GeometryRow const* geometryRow(Geometry const& g, U32 chipType, U8 variant);
U32 geometryEntries(Geometry const& g, U32 chipType, U8 variant);
U16 geometryWidth(Geometry const& g, U32 chipType, U8 variant);
U32 geometryIndexMin(Geometry const& g, U32 chipType, U8 variant);
U32 geometryArrayElements(Geometry const& g, U32 chipType, U8 variant);
bool geometrySchanAddress(Geometry const& g, U32 chipType, U8 variant, U32& address, U8& accType, U8& dstBlk,
                          U16 identifier, U32 tableEntry, U16 arrayIndex);

namespace geometry {

// L2 table family.
inline constexpr Geometry l2Entry{false,
                                  5,
                                  {{onChips(0), anyVariant, 0x1c000000, 4, 1, 294912, 4},
                                   {onChips(1, 2), anyVariant, 0x60000000, 14, 1, 139264, 4},
                                   {onChips(3), 2, 0x1c000000, 0, 16, 98304, 4},
                                   {onChips(3), 3, 0x24000000, 0, 16, 49152, 7},
                                   {onChips(4), anyVariant, 0x1c000000, 4, 1, 557056, 4}}};
inline constexpr Geometry l2Mc{false,
                               3,
                               {{onChips(0), anyVariant, 0x400c0000, 1, 1, 16384, 4},
                                {onChips(1, 2), anyVariant, 0x4c140000, 9, 1, 16384, 6},
                                {onChips(3), anyVariant, 0x341c0000, 0, 1, 1024, 3}}};
inline constexpr Geometry l2EntryEcc{false,
                                     2,
                                     {{onChips(1, 2), anyVariant, 0x38800000, 9, 1, 139264, 4},
                                      {onChips(4), anyVariant, 0x24000000, 3, 1, 557056, 4}}};
inline constexpr Geometry l2HitdaOnly{false,
                                      3,
                                      {{onChips(0), anyVariant, 0x18000000, 6, 1, 73728, 1},
                                       {onChips(1, 2), anyVariant, 0x383c0000, 14, 1, 34816, 1},
                                       {onChips(4), anyVariant, 0x18000000, 6, 1, 139264, 1}}};
inline constexpr Geometry l2HitdaOnlyX{false,
                                       2,
                                       {{onChips(0), anyVariant, 0x18000000, 1, 1, 73728, 1},
                                        {onChips(4), anyVariant, 0x18000000, 1, 1, 139264, 1}}};
inline constexpr Geometry l2HitdaOnlyY{false,
                                       2,
                                       {{onChips(0), anyVariant, 0x18000000, 2, 1, 73728, 1},
                                        {onChips(4), anyVariant, 0x18000000, 2, 1, 139264, 1}}};
inline constexpr Geometry l2HitSaOnly{false,
                                      3,
                                      {{onChips(0), anyVariant, 0x18100000, 6, 1, 73728, 1},
                                       {onChips(1, 2), anyVariant, 0x38400000, 14, 1, 34816, 1},
                                       {onChips(4), anyVariant, 0x18100000, 6, 1, 139264, 1}}};
inline constexpr Geometry l2HitSaOnlyX{false,
                                       2,
                                       {{onChips(0), anyVariant, 0x18100000, 1, 1, 73728, 1},
                                        {onChips(4), anyVariant, 0x18100000, 1, 1, 139264, 1}}};
inline constexpr Geometry l2HitSaOnlyY{false,
                                       2,
                                       {{onChips(0), anyVariant, 0x18100000, 2, 1, 73728, 1},
                                        {onChips(4), anyVariant, 0x18100000, 2, 1, 139264, 1}}};
inline constexpr Geometry l2ModFifo{false,
                                    3,
                                    {{onChips(0, 4), anyVariant, 0x182c0000, 1, 1, 128, 7},
                                     {onChips(1, 2), anyVariant, 0x60100000, 0, 1, 128, 7},
                                     {onChips(3), anyVariant, 0x48000000, 0, 16, 128, 10}}};
inline constexpr Geometry l2Bulk{false,
                                 2,
                                 {{onChips(1, 2), anyVariant, 0x60040000, 14, 1, 4, 4},
                                  {onChips(3), anyVariant, 0x4c000000, 0, 16, 4, 7}}};
inline constexpr Geometry l2BulkMatchData{false, 1, {{onChips(0, 4), anyVariant, 0x18340000, 3, 1, 1, 4}}};
inline constexpr Geometry l2BulkMatchMask{false, 1, {{onChips(0, 4), anyVariant, 0x18300000, 3, 1, 1, 4}}};
inline constexpr Geometry l2BulkReplaceData{false, 1, {{onChips(0, 4), anyVariant, 0x183c0000, 3, 1, 1, 4}}};
inline constexpr Geometry l2BulkReplaceMask{false, 1, {{onChips(0, 4), anyVariant, 0x18380000, 3, 1, 1, 4}}};
inline constexpr Geometry l2ModFifoEnableReg{true,
                                             3,
                                             {{onChips(0, 4), anyVariant, 0x77000000, 1, 1},
                                              {onChips(1, 2), 0, 0x62000500, 1, 1},
                                              {onChips(3), 0, 0xfe001000, 1, 16}}};
inline constexpr Geometry l2HwAgingReg{true, 1, {{onChips(0, 4), anyVariant, 0x77040000, 1, 1}}};
inline constexpr Geometry l2BulkControlReg{true,
                                           3,
                                           {{onChips(0, 4), anyVariant, 0x77050000, 1, 1},
                                            {onChips(1, 2), anyVariant, 0x62000200, 1, 1},
                                            {onChips(3), anyVariant, 0xfe000200, 1, 16}}};

// VLAN translation, virtual-port, VFI, tag-action and egress tables and their two registers.
inline constexpr Geometry egressMask{false,
                                     4,
                                     {{onChips(0), anyVariant, 0x44b00000, 3, 1, 8192, 4},
                                      {onChips(1, 2), anyVariant, 0x50140000, 9, 1, 8192, 5},
                                      {onChips(3), anyVariant, 0x38040000, 0, 1, 8192, 2},
                                      {onChips(4), anyVariant, 0x54b00000, 3, 1, 8192, 4}}};
inline constexpr Geometry nonUcTBlockMask{false,
                                          4,
                                          {{onChips(0), anyVariant, 0x45100000, 3, 1, 1024, 4},
                                           {onChips(1, 2), anyVariant, 0x50500000, 9, 1, 1024, 5},
                                           {onChips(3), anyVariant, 0x38400000, 0, 1, 1024, 2},
                                           {onChips(4), anyVariant, 0x55100000, 3, 1, 1024, 4}}};
inline constexpr Geometry egrVfi{false,
                                 4,
                                 {{onChips(0), anyVariant, 0x4100000, 3, 2, 8192, 1},
                                  {onChips(1, 2), anyVariant, 0x4100000, 9, 2, 8192, 1},
                                  {onChips(3), anyVariant, 0x4140000, 0, 2, 4096, 1},
                                  {onChips(4), anyVariant, 0x4100000, 3, 2, 8192, 3}}};
inline constexpr Geometry egrVtap{false,
                                  3,
                                  {{onChips(0, 4), anyVariant, 0x8340000, 3, 2, 64, 5},
                                   {onChips(1, 2), anyVariant, 0x8340000, 9, 2, 64, 3},
                                   {onChips(3), anyVariant, 0x8380000, 3, 2, 64, 2}}};
inline constexpr Geometry ingVtap{false,
                                  3,
                                  {{onChips(0, 4), anyVariant, 0x10300000, 3, 1, 64, 3},
                                   {onChips(1, 2), anyVariant, 0x30240000, 9, 1, 64, 3},
                                   {onChips(3), anyVariant, 0x10240000, 3, 1, 64, 2}}};
// EGR_VLAN_XLATE: three layouts of one memory.
inline constexpr Geometry egrVlanXlate{false,
                                       2,
                                       {{onChips(0, 4), anyVariant, 0x8000000, 3, 2, 16384, 5},
                                        {onChips(1, 2), anyVariant, 0x8000000, 9, 2, 16384, 4}}};
inline constexpr Geometry egrVlanXlateDvpVfi{
    false, 1, {{onChips(0, 4), anyVariant, 0x8000000, 3, 2, 16384, 5}}};
inline constexpr Geometry egrVlanXlateVxlanVfi = egrVlanXlate;
inline constexpr Geometry egrVlanXlateEcc{false,
                                          2,
                                          {{onChips(1, 2), anyVariant, 0x8680000, 9, 2, 16384, 4},
                                           {onChips(4), anyVariant, 0x8540000, 3, 2, 16384, 5}}};
inline constexpr Geometry sourceVp{false,
                                   3,
                                   {{onChips(0), anyVariant, 0x50100000, 3, 1, 16384, 5},
                                    {onChips(1, 2), anyVariant, 0x34100000, 9, 1, 16384, 5},
                                    {onChips(4), anyVariant, 0x60100000, 3, 1, 16384, 5}}};
inline constexpr Geometry vfi{false,
                              3,
                              {{onChips(0), anyVariant, 0x50180000, 3, 1, 8192, 4},
                               {onChips(1, 2), anyVariant, 0x34140000, 9, 1, 8192, 4},
                               {onChips(4), anyVariant, 0x60180000, 3, 1, 8192, 6}}};
// VLAN_XLATE: two layouts of one memory.
inline constexpr Geometry vlanXlate{false,
                                    2,
                                    {{onChips(0, 4), anyVariant, 0x10200000, 3, 1, 16384, 6},
                                     {onChips(1, 2), anyVariant, 0x30180000, 9, 1, 16384, 5}}};
inline constexpr Geometry vlanXlateVxlanDip = vlanXlate;
inline constexpr Geometry vlanXlateEcc{false,
                                       2,
                                       {{onChips(1, 2), anyVariant, 0x30580000, 9, 1, 16384, 5},
                                        {onChips(4), anyVariant, 0x104c0000, 3, 1, 16384, 6}}};
inline constexpr Geometry egrVlanXlateCtrl{true,
                                           3,
                                           {{onChips(0), anyVariant, 0xb080000, 3, 2},
                                            {onChips(1, 2), anyVariant, 0xb0b0000, 9, 2},
                                            {onChips(4), anyVariant, 0xb0b0000, 3, 2}}};
inline constexpr Geometry vlanXlateDbgCtrl0{true,
                                            3,
                                            {{onChips(0), anyVariant, 0x13170000, 3, 1},
                                             {onChips(1, 2), anyVariant, 0x33100000, 9, 1},
                                             {onChips(4), anyVariant, 0x13150000, 6, 1}}};

}  // namespace geometry
}  // namespace KeldaL2
