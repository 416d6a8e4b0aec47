// Marker bits: a new view writes them, an existing view insists on them, and the recognition predicates
// read them without ever stopping.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Views.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;

// Builds the text of a failed one-bit marker check, in which only the bit number varies. The
// spacing and casts are part of the expected text, so a change in how the views spell the check
// has to be copied here.
std::string markerText(int bit) {
  return "({ U8 n = 0; getBuf( buf_, len_, (U8 *)&n, sizeof( U8 ), 1, " + std::to_string(bit) +
         " ); ( n == 0x1 ); })";
}

TEST(VxMarkers, anExistingEntryWithoutItsMarkerIsRefused) {
  struct Case {
    char const* view;
    U32 chipType;
    // Setting one bit shows that another chip type's marker does not help: chip type 4 with bit 31
    // set is still refused for bit 37, and chip type 2 with bit 37 set is refused for bit 31.
    int setBit;  // a bit set in the otherwise zero image, or -1
    // The bit whose check must be named in the assertion. The destination-IP entry has two
    // markers, so its rows set one and expect the complaint about the other: bit 62 set fails on
    // 0, bit 0 set fails on 62.
    int failingMarker;
  };
  Case const cases[] = {
      {"SourceVpEntry", 0, -1, 37},          {"SourceVpEntry", 4, 31, 37},
      {"SourceVpEntry", 2, 37, 31},          {"VlanXlateEntry", 1, -1, 0},
      {"VlanXlateVxlanDipEntry", 0, 62, 0},  {"VlanXlateVxlanDipEntry", 0, 0, 62},
      {"VlanXlateVxlanDipEntry", 2, 0, 63},  {"VlanXlateVxlanDipEntry", 4, 0, 74},
      {"EgrVlanXlateEntry", 2, -1, 0},       {"EgrVlanXlateVxlanVfiEntry", 4, -1, 0},
      {"EgrVlanXlateDvpVfiEntry", 0, -1, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " on chip type " + std::to_string(c.chipType));
    U8 image[24] = {};
    // Bit numbers count from the lowest bit of byte 0, so bit 37 is mask 0x20 in byte 4. The guard
    // keeps -1 out of the shift, where a negative count would be undefined.
    if (c.setBit >= 0) image[c.setBit / 8] |= U8(1 << (c.setBit % 8));
    EXPECT_QIT_ASSERT(chipvx::viewKind(c.view).make(c.chipType, image, 24, true),
                      markerText(c.failingMarker));
  }
  // A marker beyond the view's length reads 0: the short view is refused, nothing past it is read.
  U8 image[24] = {};
  // This is bit 37, the chip type 0 marker. It is set in memory, yet a 4-byte view ends at bit 31
  // and must not see it, while a 5-byte view must.
  image[4] = 0x20;
  EXPECT_QIT_ASSERT(SourceVpEntry(0, image, 4, true, 0), markerText(37));
  EXPECT_NO_THROW(SourceVpEntry(0, image, 5, true, 0));
}

TEST(VxMarkers, aNewEntryTooShortForItsMarkerIsRefusedBeforeAnyWrite) {
  struct Case {
    char const* view;
    U32 chipType;
    U16 len;
    // The required length is the byte index of the highest marker plus one: bit 37 gives 37 / 8 +
    // 1 = 5, bit 31 gives 4, bit 62 gives 8 and bit 74 gives 10.
    char const* text;
  };
  Case const cases[] = {
      {"SourceVpEntry", 0, 4, "len_ >= 5"},           {"SourceVpEntry", 4, 4, "len_ >= 5"},
      {"SourceVpEntry", 1, 3, "len_ >= 4"},           {"VlanXlateEntry", 2, 0, "len_ >= 1"},
      {"VlanXlateVxlanDipEntry", 0, 7, "len_ >= 8"},  {"VlanXlateVxlanDipEntry", 4, 9, "len_ >= 10"},
      {"EgrVlanXlateEntry", 0, 0, "len_ >= 1"},       {"EgrVlanXlateVxlanVfiEntry", 1, 0, "len_ >= 1"},
      {"EgrVlanXlateDvpVfiEntry", 4, 0, "len_ >= 1"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " on chip type " + std::to_string(c.chipType));
    U8 image[24] = {};
    EXPECT_QIT_ASSERT(chipvx::viewKind(c.view).make(c.chipType, image, c.len, false), c.text);
    U8 const zero[24] = {};
    // The destination-IP rows matter most here. With 7 bytes, bit 0 would fit and bit 62 would
    // not, so a constructor that wrote bit 0 before checking the length for bit 62 would leave 01
    // behind.
    EXPECT_EQ(0, std::memcmp(image, zero, sizeof image)) << "a refused construction wrote a marker";
  }
  // A 9-byte destination-IP entry is long enough on chip types 0, 1 and 2.
  for (U32 chipType : {0u, 1u, 2u}) {
    // The second marker is bit 62 or 63 on these chip types, both in byte 7. Chip type 4 is left
    // out because its bit 74 lies in byte 9, one past this buffer.
    U8 image[9] = {};
    EXPECT_NO_THROW(VlanXlateVxlanDipEntry(chipType, image, 9, false, 0));
  }
}

TEST(VxMarkers, aNewViewOverAStoredEntrySetsItsMarkersAndChangesNothingElse) {
  U8 image[24];
  // A non-zero fill exposes a constructor that clears the buffer or writes whole bytes instead of
  // setting single bits.
  std::memset(image, 0x5a, sizeof image);  // bit 0 and bits 62, 63 clear
  VlanXlateVxlanDipEntry dip(1, image, 24, false, 0);
  // On chip type 1 the markers are bits 0 and 63, so byte 0 becomes 0x5a | 0x01 = 0x5b and byte 7
  // becomes 0x5a | 0x80 = 0xda.
  EXPECT_EQ(image[0], 0x5b);
  EXPECT_EQ(image[7], 0xda);
  for (int i = 1; i < 24; ++i) {
    if (i != 7) {
      EXPECT_EQ(image[i], 0x5a) << "byte " << i;
    }
  }
  EXPECT_EQ(dip.valid(), 1);
  EXPECT_EQ(dip.ignoreUdpChecksum(), 1);
  EXPECT_EQ(dip.getField64(128), 1u);
}

TEST(VxMarkers, viewsWithoutMarkersAndUnservedChipTypesTouchNothing) {
  struct Case {
    char const* view;
    U32 chipType;
  };
  Case const cases[] = {
      {"VfiEntry", 0},
      {"VlanXlateEccEntry", 1},
      {"VlanXlateDbgCtrl0", 4},
      {"EgrVlanXlateEccEntry", 4},
      {"EgrVfiEntry", 3},
      {"EgrVtapEntry", 2},
      {"EgrVlanXlateCtrl", 0},
      {"SourceVpEntry", 3},
      {"VlanXlateEntry", 3},
      {"VlanXlateVxlanDipEntry", 3},
      {"EgrVlanXlateEntry", 3},
      {"EgrVlanXlateVxlanVfiEntry", 3},
      {"EgrVlanXlateDvpVfiEntry", 1},
      {"EgrVlanXlateDvpVfiEntry", 2},
      {"SourceVpEntry", 7},
      {"EgressMaskEntry", 0},
      {"NonUcTBlockMaskEntry", 3},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " on chip type " + std::to_string(c.chipType));
    // The zero fill reveals a bit that was set and the 0xff fill a bit that was cleared. Zero
    // together with existing = true also shows that no marker is demanded, since a demanded one
    // would be missing.
    for (U8 fill : {U8(0x00), U8(0xff)}) {
      for (bool existing : {false, true}) {
        U8 image[24];
        std::memset(image, fill, sizeof image);
        EXPECT_NO_THROW(chipvx::viewKind(c.view).make(c.chipType, image, 24, existing));
        for (U8 b : image) ASSERT_EQ(b, fill);
      }
    }
  }
}

TEST(VxMarkers, recognitionPredicatesReadOnlyTheMarkersAndNeverStop) {
  using Predicate = std::function<bool(U32, U8 const*, U16)>;
  // These adapters bring the static predicates to one signature by fixing the last argument, so
  // that they can share a table.
  auto svp = [](U32 c, U8 const* b, U16 l) { return SourceVpEntry::isSourceVpEntry(c, b, l, 0); };
  auto vx = [](U32 c, U8 const* b, U16 l) { return VlanXlateEntry::isVlanXlateEntry(c, b, l, 7); };
  auto dip = [](U32 c, U8 const* b, U16 l) {
    return VlanXlateVxlanDipEntry::isVlanXlateVxlanDipEntry(c, b, l, 0);
  };
  auto ecc = [](U32 c, U8 const* b, U16 l) { return VlanXlateEccEntry::isVlanXlateEccEntry(c, b, l, 0); };
  auto evx = [](U32 c, U8 const* b, U16 l) { return EgrVlanXlateEntry::isEgrVlanXlateEntry(c, b, l, 0); };
  auto vni = [](U32 c, U8 const* b, U16 l) {
    return EgrVlanXlateVxlanVfiEntry::isEgrVlanXlateVxlanVfiEntry(c, b, l, 0);
  };
  auto dvp = [](U32 c, U8 const* b, U16 l) {
    return EgrVlanXlateDvpVfiEntry::isEgrVlanXlateDvpVfiEntry(c, b, l, 0);
  };
  auto eecc = [](U32 c, U8 const* b, U16 l) {
    return EgrVlanXlateEccEntry::isEgrVlanXlateEccEntry(c, b, l, 0);
  };
  struct Case {
    char const* what;
    Predicate predicate;
    U32 chipType;
    // The length told to the predicate, not the size of the buffer, which stays 24 bytes. A marker
    // can therefore be set in memory and still lie outside the view.
    U16 len;
    std::vector<int> bits;  // the set bits of the image
    bool expected;
  };
  // A view too short for its marker gives false, not an assertion: bit 74 needs 10 bytes, so 9
  // bytes fail and 10 succeed. The ECC entries have no marker, so there the answer follows from
  // the chip type and is true even at length 0.
  Case const cases[] = {
      {"SOURCE_VP, 4 bytes, type 0", svp, 0, 4, {37}, false},
      {"SOURCE_VP, marker set, type 4", svp, 4, 5, {37}, true},
      {"SOURCE_VP, 4 bytes, type 1", svp, 1, 4, {31}, true},
      {"SOURCE_VP, marker clear, type 2", svp, 2, 20, {37}, false},
      {"SOURCE_VP, type 3", svp, 3, 20, {31, 37}, false},
      {"VLAN_XLATE, valid, any key type", vx, 0, 1, {0, 5}, true},
      {"VLAN_XLATE, length 0", vx, 1, 0, {0}, false},
      {"VLAN_XLATE, valid clear", vx, 4, 24, {1}, false},
      {"VLAN_XLATE, type 3", vx, 3, 24, {0}, false},
      {"VLAN_XLATE, type 5", vx, 5, 24, {0}, false},
      {"destination IP, valid only", dip, 0, 16, {0}, false},
      {"destination IP, both markers, type 0", dip, 0, 8, {0, 62}, true},
      {"destination IP, 7 bytes, type 0", dip, 0, 7, {0, 62}, false},
      {"destination IP, both markers, type 1", dip, 1, 8, {0, 63}, true},
      {"destination IP, 9 bytes, type 4", dip, 4, 9, {0, 74}, false},
      {"destination IP, 10 bytes, type 4", dip, 4, 10, {0, 74}, true},
      {"destination IP, type 3", dip, 3, 16, {0, 62, 63, 74}, false},
      {"VLAN_XLATE ECC, type 1, nothing set", ecc, 1, 0, {}, true},
      {"VLAN_XLATE ECC, type 4", ecc, 4, 0, {}, true},
      {"VLAN_XLATE ECC, type 0", ecc, 0, 24, {}, false},
      {"VLAN_XLATE ECC, type 3", ecc, 3, 24, {}, false},
      {"EGR_VLAN_XLATE, valid", evx, 2, 1, {0}, true},
      {"EGR_VLAN_XLATE, length 0", evx, 0, 0, {0}, false},
      {"EGR_VLAN_XLATE, type 3", evx, 3, 20, {0}, false},
      {"VFI to VNI, entry type 0 valid", vni, 1, 20, {0}, true},
      {"VFI to VNI, length 0", vni, 4, 0, {0}, false},
      {"DVP and VFI, type 4", dvp, 4, 20, {0, 3, 4}, true},
      {"DVP and VFI, type 0 valid clear", dvp, 0, 20, {3, 4}, false},
      {"DVP and VFI, type 1", dvp, 1, 20, {0}, false},
      {"EGR_VLAN_XLATE ECC, type 2", eecc, 2, 0, {}, true},
      {"EGR_VLAN_XLATE ECC, type 0", eecc, 0, 20, {}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    U8 image[24] = {};
    for (int b : c.bits) image[b / 8] |= U8(1 << (b % 8));
    // The call is not wrapped in a no-throw check because gtest already reports an escaping
    // exception as a failure.
    EXPECT_EQ(c.predicate(c.chipType, image, c.len), c.expected);
  }
}

}  // namespace
