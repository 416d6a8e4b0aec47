// Whole entries and register values built through the named accessors, byte for byte, and the packed keys
// that the VLAN translation managers hash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Views.h"
#include "support/ExpectAssert.h"

namespace {

using namespace KeldaL2;
using chipvx::imageHex;

// (what, how the image is written over a zeroed buffer) -> the image, up to its last non-zero byte.
struct Example {
  char const* what;
  // Receives a zeroed 32-byte buffer.
  std::function<void(U8*)> write;
  // Two hex digits per byte, separated by single spaces, because the comparison is made on text.
  // An empty string means the image must stay all zero.
  char const* bytes;
};

constexpr U32 kDip = (10u << 24) + 1;  // 10.0.0.1

template <class View>
std::function<void(U8*)> fresh(U32 chipType, U16 len) {
  // The view is built and dropped at once, so whatever remains in the buffer was written by the
  // constructor. Capturing by value lets the function outlive this call.
  return [=](U8* b) { View(chipType, b, len, false, 0); };
}

// The same values land at different places by chip type. On type 0 the VFI starts at bit 11, so
// 0x123 << 11 = 0x91800 gives bytes 00 18 09, with the entry type adding 01. On type 1 it starts
// at bit 5, so 0x2460 + 1 gives 61 24. theVariantChangesNothing repeats these calls and has to be
// kept in step.
void sourceVpSample(U8* b, U32 chipType) {
  SourceVpEntry e(chipType, b, 20, false, 0);
  e.entryTypeIs(1);
  e.vfiIs(0x123);
  e.tpidEnableIs(8);
  e.networkPortIs(1);
  e.srcPortIs(9);
  e.srcModidIs(5);
  e.classIdIs(2);
}

Example const kExamples[] = {
    // A new entry carries its marker bits and nothing else.
    {"new SOURCE_VP entry, chip type 0", fresh<SourceVpEntry>(0, 20), "00 00 00 00 20"},
    {"new SOURCE_VP entry, chip type 4", fresh<SourceVpEntry>(4, 20), "00 00 00 00 20"},
    {"new SOURCE_VP entry, chip type 2", fresh<SourceVpEntry>(2, 20), "00 00 00 80"},
    {"new SOURCE_VP entry, chip type 1, 4 bytes", fresh<SourceVpEntry>(1, 4), "00 00 00 80"},
    {"new VLAN_XLATE entry, chip type 1", fresh<VlanXlateEntry>(1, 20), "01"},
    {"new VXLAN destination-IP entry, chip type 0", fresh<VlanXlateVxlanDipEntry>(0, 16),
     "01 00 00 00 00 00 00 40"},
    {"new VXLAN destination-IP entry, chip type 2", fresh<VlanXlateVxlanDipEntry>(2, 16),
     "01 00 00 00 00 00 00 80"},
    {"new VXLAN destination-IP entry, chip type 4, 10 bytes", fresh<VlanXlateVxlanDipEntry>(4, 10),
     "01 00 00 00 00 00 00 00 00 04"},
    {"new EGR_VLAN_XLATE entry, chip type 2", fresh<EgrVlanXlateEntry>(2, 16), "01"},
    {"new VFI-to-VNI entry, chip type 1", fresh<EgrVlanXlateVxlanVfiEntry>(1, 20), "01"},
    {"new DVP-and-VFI entry, chip type 4", fresh<EgrVlanXlateDvpVfiEntry>(4, 20), "01"},
    {"DVP-and-VFI view on chip type 1 (no such entries)", fresh<EgrVlanXlateDvpVfiEntry>(1, 20), ""},
    {"VLAN_XLATE view on chip type 3 (no table)", fresh<VlanXlateEntry>(3, 20), ""},
    {"EGR_VFI view (no marker)", fresh<EgrVfiEntry>(4, 12), ""},
    // The SOURCE_VP sample entry on both layouts.
    {"SOURCE_VP sample, chip type 0", [](U8* b) { sourceVpSample(b, 0); },
     "01 18 09 00 70 40 a2 00 00 00 00 00 00 00 00 00 01"},
    {"SOURCE_VP sample, chip type 1", [](U8* b) { sourceVpSample(b, 1); },
     "61 24 00 c0 01 09 05 00 00 00 00 00 00 00 00 08"},
    // A VXLAN destination-IP entry keyed by 10.0.0.1.
    {"destination IP 10.0.0.1, chip type 0",
     [](U8* b) {
       // Key type 18 starts at bit 1 and gives 0x24, which with valid makes 0x25. The address
       // 0x0a000001 starts at bit 8, so its bytes follow lowest first: 01 00 00 0a. The last byte,
       // 0x40, is the marker at bit 62.
       VlanXlateVxlanDipEntry e(0, b, 16, false, 0);
       e.dipIs(kDip);
       e.keyTypeIs(18);
     },
     "25 01 00 00 0a 00 00 40"},
    {"destination IP 10.0.0.1, chip type 1",
     [](U8* b) {
       VlanXlateVxlanDipEntry e(1, b, 16, false, 0);
       e.dipIs(kDip);
       e.keyTypeIs(18);
     },
     "25 01 00 00 0a 00 00 80"},
    {"destination IP 10.0.0.1, chip type 4",
     [](U8* b) {
       VlanXlateVxlanDipEntry e(4, b, 16, false, 0);
       e.dipIs(kDip);
       e.keyTypeIs(18);
     },
     "25 01 00 00 0a 00 00 00 00 04"},
    // A VFI-to-VNI entry as the egress shadow writes it.
    {"VFI 100 to VNI 0x123456, chip type 0",
     [](U8* b) {
       // Valid is 1, entry type 8 from bit 1 adds 0x10 and VFI 100 from bit 5 adds 0xc80; the sum
       // 0xc91 is stored as 91 0c. The VNI starts at bit 34, so 0x123456 << 2 = 0x48d158 appears
       // as 58 d1 48 from byte 4.
       EgrVlanXlateVxlanVfiEntry e(0, b, 20, false, 0);
       e.vfiIs(100);
       e.vnIdIs(0x123456);
       e.sdTagActionIfPresentIs(3);
       e.entryTypeIs(8);
     },
     "91 0c 00 00 58 d1 48 00 0c"},
    {"VFI 100 to VNI 0x123456, chip type 4",
     [](U8* b) {
       EgrVlanXlateVxlanVfiEntry e(4, b, 20, false, 0);
       e.vfiIs(100);
       e.vnIdIs(0x123456);
       // This field starts at bit 58 on chip type 4 but at bit 66 on type 0, so the same value 3
       // shows as 0c in byte 7 here and in byte 8 in the example above.
       e.sdTagActionIfPresentIs(3);
       e.entryTypeIs(8);
     },
     "91 0c 00 00 58 d1 48 0c"},
    // An egress tag-action profile.
    {"egress tag actions 5, 6, 7, 3, chip type 0",
     [](U8* b) {
       // The four fields start at bits 3, 27, 33 and 51. So 5 gives 0x28 in byte 0, 6 gives 0x30
       // in byte 3, 7 gives 0x0e in byte 4 and 3 gives 0x18 in byte 6.
       EgrVtapEntry e(0, b, 20, false, 0);
       e.utOtagActionIs(5);
       e.sotItagActionIs(6);
       e.sotOtagActionIs(7);
       e.dtOtagActionIs(3);
     },
     "28 00 00 30 0e 00 18"},
    {"egress tag actions 5, 6, 7, 3, chip type 4",
     [](U8* b) {
       EgrVtapEntry e(4, b, 20, false, 0);
       e.utOtagActionIs(5);
       e.sotItagActionIs(6);
       e.sotOtagActionIs(7);
       e.dtOtagActionIs(3);
     },
     "28 00 00 30 0e 00 18"},
    // The two parity-check registers as the parity repair and the command ring write them.
    {"VLAN_XLATE_DBGCTRL_0 parity check off, chip type 0",
     [](U8* b) { VlanXlateDbgCtrl0(0, b, 4, false, 0).disableSbusMemwrParityCheckIs(1); }, "00 00 00 04"},
    {"VLAN_XLATE_DBGCTRL_0 parity check off, chip type 4",
     [](U8* b) { VlanXlateDbgCtrl0(4, b, 4, false, 0).disableSbusMemwrParityCheckIs(1); }, "00 00 00 04"},
    {"VLAN_XLATE_DBGCTRL_0 parity check off, chip type 1",
     [](U8* b) { VlanXlateDbgCtrl0(1, b, 4, false, 0).disableSbusMemwrParityCheckIs(1); }, "00 00 00 20"},
    {"VLAN_XLATE_DBGCTRL_0 parity check off, chip type 2",
     [](U8* b) { VlanXlateDbgCtrl0(2, b, 4, false, 0).disableSbusMemwrParityCheckIs(1); }, "00 00 00 20"},
    {"EGR_VLAN_XLATE_CONTROL parity check off, chip type 0",
     [](U8* b) { EgrVlanXlateCtrl(0, b, 4, false, 0).disableSbusMemwrParityCheckIs(1); }, "02 00 00 00"},
    {"EGR_VLAN_XLATE_CONTROL parity check off, chip type 2",
     [](U8* b) { EgrVlanXlateCtrl(2, b, 4, false, 0).disableSbusMemwrParityCheckIs(1); }, "02 00 00 00"},
};

TEST(VxWorkedExamples, entriesAndRegistersComeOutByteForByte) {
  for (Example const& ex : kExamples) {
    SCOPED_TRACE(ex.what);
    U8 image[32] = {};
    ex.write(image);
    // The length of the expected text serves as the minimum to print. A non-zero byte beyond it
    // still lengthens the output and fails the comparison, so unexpected writes anywhere in the 32
    // bytes are caught.
    int const want = static_cast<int>(chipvx::bytesOf(ex.bytes).size());
    EXPECT_EQ(imageHex(image, 32, want), ex.bytes);
  }
}

TEST(VxWorkedExamples, theVariantChangesNothing) {
  for (U32 chipType : {0u, 1u}) {
    U8 plain[20] = {};
    U8 other[20] = {};
    sourceVpSample(plain, chipType);
    // Built with variant 9 where sourceVpSample uses 0; the setters that follow repeat the
    // sample's values so the two images can be compared byte for byte.
    SourceVpEntry e(chipType, other, 20, false, 9);
    e.entryTypeIs(1);
    e.vfiIs(0x123);
    e.tpidEnableIs(8);
    e.networkPortIs(1);
    e.srcPortIs(9);
    e.srcModidIs(5);
    e.classIdIs(2);
    EXPECT_EQ(0, std::memcmp(plain, other, sizeof plain));
    // The width still depends on the chip type under the other variant.
    EXPECT_EQ(e.fieldWidth(308), chipType == 0 ? 7 : 8);
    EXPECT_TRUE(SourceVpEntry::isSourceVpEntry(chipType, other, 20, 9));
  }
}

TEST(VxWorkedExamples, theRegisterWordsAreTheFieldBitAlone) {
  // Chip type 3 is left out because neither register exists there.
  for (U32 chipType : {0u, 1u, 2u, 4u}) {
    SCOPED_TRACE(chipType);
    // Bit 29 on chip types 1 and 2, bit 26 on types 0 and 4. Seen as a word on a little-endian
    // host, 0x04000000 is the byte sequence 00 00 00 04 of the examples.
    U32 const bit = chipType == 1 || chipType == 2 ? 0x20000000u : 0x04000000u;
    U32 word = 0;
    VlanXlateDbgCtrl0 dbg(chipType, reinterpret_cast<U8*>(&word), 4, false, 0);
    dbg.disableSbusMemwrParityCheckIs(1);
    EXPECT_EQ(word, bit);
    // The word is changed behind the view's back. The view reads through to the buffer, so
    // getAllFields sees the new content and masks it down to the one field bit.
    word = 0xffffffff;
    EXPECT_EQ(dbg.getAllFields(), bit);
    dbg.disableSbusMemwrParityCheckIs(0);
    // Writing 0 must clear the field's own bit and leave the other 31 set.
    EXPECT_EQ(word, ~bit);
    EXPECT_EQ(dbg.getAllFields(), 0u);

    U32 ctrlWord = 0;
    EgrVlanXlateCtrl ctrl(chipType, reinterpret_cast<U8*>(&ctrlWord), 4, false, 0);
    ctrl.disableSbusMemwrParityCheckIs(1);
    // Bit 1 on each chip type tested, unlike the debug register, whose bit moves.
    EXPECT_EQ(ctrlWord, 0x2u);
    ctrlWord = 0xffffffff;
    EXPECT_EQ(ctrl.getAllFields(), 0x2u);
    ctrl.disableSbusMemwrParityCheckIs(0);
    EXPECT_EQ(ctrlWord, ~0x2u);
  }
  // The control register's field lies in the first byte; the whole word needs all four.
  U8 one = 0;
  // An accessor needs just the bytes up to its own field. Bit 1 lies in byte 0, so one byte is
  // enough to write it.
  EgrVlanXlateCtrl ctrl(0, &one, 1, false, 0);
  ctrl.disableSbusMemwrParityCheckIs(1);
  EXPECT_EQ(one, 0x02);
  EXPECT_QIT_ASSERT(ctrl.getAllFields(), "len_ >= 4");
  // Construction with length 0 is accepted, as this view has no marker to place; the refusal comes
  // with the first field access.
  EXPECT_QIT_ASSERT(EgrVlanXlateCtrl(0, &one, 0, false, 0).disableSbusMemwrParityCheck(), "len_ >= 1");
  // On chip type 1 the field is bit 29, in byte 3, so three bytes are one too few.
  U8 three[3] = {};
  EXPECT_QIT_ASSERT(VlanXlateDbgCtrl0(1, three, 3, false, 0).disableSbusMemwrParityCheckIs(1), "len_ >= 4");
  // Registers have no entry count, and neither register exists on chip type 3.
  EXPECT_QIT_ASSERT(EgrVlanXlateCtrl::entries(0, 0),
                    "0 && \"Number of entries does not make sense for registers\"");
  EXPECT_QIT_ASSERT(EgrVlanXlateCtrl::regWidth(3, 0), "0");
  U32 address = 0;
  U8 acc = 0, blk = 0;
  EXPECT_FALSE(VlanXlateDbgCtrl0::getSchanAddress(3, 0, address, acc, blk, 0, 0, 0));
  // ASSERT rather than EXPECT, because the address, access type and block below mean nothing if
  // the lookup failed.
  ASSERT_TRUE(VlanXlateDbgCtrl0::getSchanAddress(4, 0, address, acc, blk, 0, 0, 0));
  EXPECT_EQ(address, 0x13150000u);
  EXPECT_EQ(acc, 6);
  EXPECT_EQ(blk, 1);
}

// The packed keys: one number over entry bits 1 up, holding the key fields where the managers write them.
TEST(VxWorkedExamples, packedKeysHoldTheKeyFields) {
  struct Case {
    char const* what;
    // Fills an entry over the given zeroed buffer and returns its packed key. Key bit n is entry
    // bit n + 1, since valid occupies entry bit 0.
    std::function<U64(U8*)> key;
    U64 expected;
  };
  // The port number starts at key bit 7 and is 7 bits wide on chip types 0 and 4 but 8 bits wide
  // on 1 and 2. That moves the module from bit 14 to 15 and the outer VLAN from bit 23 to 24.
  auto portKey = [](U32 chipType) {
    return [chipType](U8* b) {
      VlanXlateEntry e(chipType, b, 16, false, 0);
      e.portNumIs(5);
      e.moduleIdIs(3);
      e.sourceTypeIs(1);
      e.ovidIs(100);
      e.keyTypeIs(4);
      return e.key();
    };
  };
  // Entry type 0 adds nothing to the number. The outer VLAN starts at key bit 4 and the port group
  // at 16, while the inner VLAN starts at bit 31 on chip type 0 and at 32 on types 1 and 4.
  auto portGroupKey = [](U32 chipType) {
    return [chipType](U8* b) {
      EgrVlanXlateEntry e(chipType, b, 16, false, 0);
      e.entryTypeIs(0);
      e.portGroupIdIs(0x55);
      e.ovidIs(0xabc);
      e.ividIs(0x123);
      return e.key();
    };
  };
  auto dvpKey = [](U32 chipType) {
    return [chipType](U8* b) {
      EgrVlanXlateEntry e(chipType, b, 16, false, 0);
      e.entryTypeIs(1);
      e.ovidIs(0xabc);
      // The virtual port starts at key bit 16, the same place as the port group, so an entry
      // carries one or the other, and the entry type differs accordingly.
      e.dvpIs(0x2345);
      return e.key();
    };
  };
  auto dipKey = [](U32 chipType) {
    return [chipType](U8* b) {
      VlanXlateVxlanDipEntry e(chipType, b, 16, false, 0);
      e.dipIs(kDip);
      e.keyTypeIs(18);
      return e.key();
    };
  };
  U64 const dip = 18 + 128 * U64(kDip);
  Case const cases[] = {
      {"port source, outer VLAN, chip type 0", portKey(0),
       4 + (1 << 5) + (5 << 7) + (3 << 14) + (U64(100) << 23)},
      {"port source, outer VLAN, chip type 4", portKey(4),
       4 + (1 << 5) + (5 << 7) + (3 << 14) + (U64(100) << 23)},
      {"port source, outer VLAN, chip type 1", portKey(1),
       4 + (1 << 5) + (5 << 7) + (3 << 15) + (U64(100) << 24)},
      {"port source, outer VLAN, chip type 2", portKey(2),
       4 + (1 << 5) + (5 << 7) + (3 << 15) + (U64(100) << 24)},
      {"recirculation source, inner VLAN, chip type 1",
       [](U8* b) {
         VlanXlateEntry e(1, b, 16, false, 0);
         // All 17 source bits are set, filling key bits 7 to 23. The inner VLAN appears at bit 36,
         // leaving the 12 bits from 24 for the outer VLAN, which stays zero here.
         e.sourceFieldIs(0x1ffff);
         e.sourceTypeIs(0);
         e.ividIs(7);
         e.keyTypeIs(5);
         return e.key();
       },
       5 + (U64(0x1ffff) << 7) + (U64(7) << 36)},
      {"trunk source, chip type 0",
       [](U8* b) {
         VlanXlateEntry e(0, b, 16, false, 0);
         // The trunk flag is key bit 22, the top of the 16 source bits on chip type 0, and the
         // trunk number fills bits 7 to 16. Bits 17 to 21 stay zero.
         e.tIs(1);
         e.tgidIs(0x3ff);
         e.sourceTypeIs(1);
         e.ovidIs(1);
         e.keyTypeIs(4);
         return e.key();
       },
       4 + (1 << 5) + (U64(0x3ff) << 7) + (U64(1) << 22) + (U64(1) << 23)},
      {"destination IP, chip type 0", dipKey(0), dip},
      {"destination IP, chip type 1", dipKey(1), dip},
      {"destination IP, chip type 2", dipKey(2), dip},
      {"destination IP, chip type 4", dipKey(4), dip},
      {"port group and VLANs, chip type 0", portGroupKey(0),
       (0xabc << 4) + (U64(0x55) << 16) + (U64(0x123) << 31)},
      {"port group and VLANs, chip type 1", portGroupKey(1),
       (0xabc << 4) + (U64(0x55) << 16) + (U64(0x123) << 32)},
      {"port group and VLANs, chip type 4", portGroupKey(4),
       (0xabc << 4) + (U64(0x55) << 16) + (U64(0x123) << 32)},
      {"destination virtual port and VLAN, chip type 0", dvpKey(0), 1 + (0xabc << 4) + (U64(0x2345) << 16)},
      {"destination virtual port and VLAN, chip type 2", dvpKey(2), 1 + (0xabc << 4) + (U64(0x2345) << 16)},
      {"VFI to VNI, chip type 2",
       [](U8* b) {
         EgrVlanXlateVxlanVfiEntry e(2, b, 16, false, 0);
         e.entryTypeIs(8);
         // The VFI starts at key bit 4, above the entry type, so the key is 8 + 100 * 16 = 1608.
         e.vfiIs(100);
         return e.key();
       },
       1608},
      {"destination virtual port and VFI, chip type 4",
       [](U8* b) {
         EgrVlanXlateDvpVfiEntry e(4, b, 16, false, 0);
         e.entryTypeIs(12);
         e.vfiIs(1);
         // The virtual port starts at key bit 18 on chip type 4, so 2 << 18 is written as 1 << 19.
         // On chip type 0 it starts at bit 16, which is why the next case expects 1 << 17.
         e.dvpIs(2);
         return e.key();
       },
       12 + (1 << 4) + (1 << 19)},
      {"destination virtual port and VFI, chip type 0",
       [](U8* b) {
         EgrVlanXlateDvpVfiEntry e(0, b, 16, false, 0);
         e.entryTypeIs(12);
         e.dvpIs(2);
         return e.key();
       },
       12 + (1 << 17)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh zeroed image per case, so fields that a case does not set contribute nothing to its
    // key.
    U8 image[16] = {};
    EXPECT_EQ(c.key(image), c.expected);
    EXPECT_EQ(image[0] & 1, 1) << "valid is outside the key but set";
  }
}

TEST(VxWorkedExamples, writingTheKeyRewritesTheKeyFields) {
  U8 image[16] = {};
  VlanXlateVxlanDipEntry dip(4, image, 16, false, 0);
  // The inverse of the packed-key test: one number is split back into its fields. The markers set
  // by the constructor, bits 0 and 74 on chip type 4, lie outside the key and must survive the
  // write.
  dip.keyIs(18 + 128 * U64(kDip));
  EXPECT_EQ(dip.keyType(), 18);
  EXPECT_EQ(dip.dip(), kDip);
  EXPECT_EQ(dip.valid(), 1);
  EXPECT_EQ(dip.ignoreUdpChecksum(), 1);

  U8 egr[20] = {};
  EgrVlanXlateVxlanVfiEntry vfi(1, egr, 20, false, 0);
  // 1608 is 8 + 100 * 16, so the low four bits return as the entry type and the rest as the VFI.
  vfi.keyIs(1608);
  EXPECT_EQ(vfi.entryType(), 8);
  EXPECT_EQ(vfi.vfi(), 100);

  U8 dv[20] = {};
  EgrVlanXlateDvpVfiEntry dvp(4, dv, 20, false, 0);
  dvp.keyIs(12 + (1 << 4) + (1 << 19));
  EXPECT_EQ(dvp.entryType(), 12);
  EXPECT_EQ(dvp.vfi(), 1);
  EXPECT_EQ(dvp.dvp(), 2);
}

// The source bits of VLAN_XLATE are one region read three ways.
TEST(VxWorkedExamples, theVlanXlateSourceBitsOverlay) {
  U8 a[24] = {};
  VlanXlateEntry zero(0, a, 24, false, 0);
  // Sixteen ones on chip type 0 split into 7 bits of port, 8 of module and the flag t on top. The
  // trunk number reads the lowest 10 of the same bits.
  zero.sourceFieldIs(0xffff);
  EXPECT_EQ(zero.t(), 1);
  EXPECT_EQ(zero.moduleId(), 0xff);
  EXPECT_EQ(zero.portNum(), 0x7f);
  EXPECT_EQ(zero.tgid(), 0x3ff);

  U8 b[24] = {};
  VlanXlateEntry one(1, b, 24, false, 0);
  // Chip type 1 has 17 source bits, 8 + 8 + 1, because the port number is one bit wider.
  one.sourceFieldIs(0x1ffff);
  EXPECT_EQ(one.t(), 1);
  EXPECT_EQ(one.moduleId(), 0xff);
  EXPECT_EQ(one.portNum(), 0xff);
  // One above the largest 17-bit value: it is refused, not truncated.
  EXPECT_QIT_ASSERT(one.sourceFieldIs(0x20000), "sourceField <= 0x1ffff");

  U8 c[24] = {};
  VlanXlateEntry trunk(0, c, 24, false, 0);
  // Ten ones cover the 7 port bits and spill into the lowest 3 module bits, so the module reads
  // 0x07.
  trunk.tgidIs(0x3ff);
  EXPECT_EQ(trunk.portNum(), 0x7f);
  EXPECT_EQ(trunk.moduleId(), 0x07);
  EXPECT_EQ(trunk.t(), 0) << "tgid leaves the bits between it and t alone";

  U8 d[24] = {};
  EgrVlanXlateEntry egr(2, d, 24, false, 0);
  // The virtual port has 14 bits and the port group is its lowest 8. Clearing the group therefore
  // leaves 0x3fff & ~0xff = 0x3f00, so writing one after the other damages the first value.
  egr.dvpIs(0x3fff);
  EXPECT_EQ(egr.portGroupId(), 0xff);
  egr.portGroupIdIs(0);
  EXPECT_EQ(egr.dvp(), 0x3f00);
}

}  // namespace
