// Every field of every layout of the VLAN translation, virtual-port, VFI and egress views, as one table:
// (view, chip type, field, id, value) -> the image bytes after a new view and that write, with the
// buffer length the field needs and the bound its setter asserts.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "Views.h"
#include "support/ExpectAssert.h"

namespace {

using chipvx::bytesOf;
using chipvx::imageHex;
using chipvx::viewKind;

// One row drives the whole test body below. The rows are filled by position, so a new member must
// go at the end or every row has to change with it. The strings are plain pointers to literals,
// which live for the whole program, so nothing here owns memory.
struct Row {
  // Handed to viewKind as the lookup key, so the spelling must match a name known there. It also
  // opens the message that identifies a failing row.
  char const* view;
  // Selects the layout, so the same field may sit elsewhere for another value: the vfi of
  // SourceVpEntry starts at bit 11 on type 4 and at bit 5 on type 2. Where rows alternate between
  // types, such as 0 and 4 for SourceVpEntry, a field is tried on just one of them. If such a
  // shared layout is ever split, each side needs its own full set of rows.
  U32 chipType;
  // Used for the failure message alone. The id that follows is what picks the field, so a wrong
  // name here would not fail the test but would mislead whoever reads its output.
  char const* field;
  // The number given to setField64, getField64, fieldWidth and fieldOffset. It goes with the
  // field's name and not with the view: key is 143 in several views, although it is 59 bits wide
  // in VlanXlateEntry on type 0 and 48 bits wide on type 1.
  U32 id;
  // Three checks rest on this being an unbroken run of ones from bit 0. Its number of ones is the
  // field's width, writing it flips each bit of a zero field so that the lowest one can be found,
  // and adding 1 gives the smallest value that no longer fits. For 0x1fff these are 13 bits and
  // 0x2000.
  U64 value;          // the field's all-ones value
  // Equals (offset + width + 7) / 8. The trustDscpPtr of SourceVpEntry on type 0 starts at bit 61
  // and is 7 bits wide, so its last bit is 67 and it needs 75 / 8 = 9 bytes. Markers do not count
  // here: vfi on type 4 needs 3 bytes although that view's marker lies in the fifth.
  int need;           // bytes up to the field's last bit: the "len_ >= N" of its accessors
  // The limit in the text is the same number as the value column, so a change of width must touch
  // both. Whether there is a bound depends on the layout and not only on the field: srcPort has 7
  // bits on type 0 and is bounded by 0x7f, but on type 1 it has 8 bits, and the text is empty.
  char const* bound;  // the setter's bound text, "" where the value type cannot exceed the field,
                      // "read-only" for a marker (no setter; the image is the new view's)
  char const* bytes;  // the image after a new view and the write, up to its last non-zero byte
};

// One row per field and layout; where chip types share a layout the rows take turns among them.
Row const kRows[] = {
    {"SourceVpEntry", 0, "entryType", 85, 0x7, 1, "entryType <= 0x7", "07 00 00 00 20"},
    {"SourceVpEntry", 4, "vfi", 350, 0x1fff, 3, "vfi <= 0x1fff", "00 f8 ff 00 20"},
    {"SourceVpEntry", 0, "tpidEnable", 322, 0xf, 5, "tpidEnable <= 0xf", "00 00 00 00 3e"},
    {"SourceVpEntry", 4, "sdTagMode", 273, 0x1, 5, "read-only", "00 00 00 00 20"},
    {"SourceVpEntry", 0, "networkPort", 182, 0x1, 5, "networkPort <= 0x1", "00 00 00 00 60"},
    {"SourceVpEntry", 4, "trustDot1PPtr", 326, 0x3f, 6, "trustDot1PPtr <= 0x3f", "00 00 00 00 a0 1f"},
    {"SourceVpEntry", 0, "srcPort", 308, 0x7f, 7, "srcPort <= 0x7f", "00 00 00 00 20 c0 1f"},
    {"SourceVpEntry", 4, "srcModid", 307, 0xff, 8, "", "00 00 00 00 20 00 e0 1f"},
    {"SourceVpEntry", 0, "trustDscpPtr", 327, 0x7f, 9, "trustDscpPtr <= 0x7f", "00 00 00 00 20 00 00 e0 0f"},
    {"SourceVpEntry", 4, "trustDscpV4", 328, 0x1, 9, "trustDscpV4 <= 0x1", "00 00 00 00 20 00 00 00 10"},
    {"SourceVpEntry", 0, "trustDscpV6", 329, 0x1, 9, "trustDscpV6 <= 0x1", "00 00 00 00 20 00 00 00 20"},
    {"SourceVpEntry", 4, "dot1PRemapPointer", 41, 0x3f, 10, "dot1PRemapPointer <= 0x3f",
     "00 00 00 00 20 00 00 00 00 fc"},
    {"SourceVpEntry", 0, "cmlFlagsNew", 15, 0xf, 11, "cmlFlagsNew <= 0xf",
     "00 00 00 00 20 00 00 00 00 00 0f"},
    {"SourceVpEntry", 4, "cmlFlagsMove", 14, 0xf, 11, "cmlFlagsMove <= 0xf",
     "00 00 00 00 20 00 00 00 00 00 f0"},
    {"SourceVpEntry", 0, "disableVlanChecks", 38, 0x1, 13, "disableVlanChecks <= 0x1",
     "00 00 00 00 20 00 00 00 00 00 00 00 10"},
    {"SourceVpEntry", 4, "flexCtrPoolNumber", 110, 0x7, 13, "flexCtrPoolNumber <= 0x7",
     "00 00 00 00 20 00 00 00 00 00 00 00 e0"},
    {"SourceVpEntry", 0, "flexCtrOffsetMode", 109, 0x3, 14, "flexCtrOffsetMode <= 0x3",
     "00 00 00 00 20 00 00 00 00 00 00 00 00 06"},
    {"SourceVpEntry", 4, "flexCtrBaseCounterIdx", 108, 0xfff, 15, "flexCtrBaseCounterIdx <= 0xfff",
     "00 00 00 00 20 00 00 00 00 00 00 00 00 f8 7f"},
    {"SourceVpEntry", 0, "ipv4L3Enable", 139, 0x1, 16, "ipv4L3Enable <= 0x1",
     "00 00 00 00 20 00 00 00 00 00 00 00 00 00 00 01"},
    {"SourceVpEntry", 4, "ipv6L3Enable", 140, 0x1, 16, "ipv6L3Enable <= 0x1",
     "00 00 00 00 20 00 00 00 00 00 00 00 00 00 00 02"},
    {"SourceVpEntry", 0, "ipmcv4Enable", 133, 0x1, 16, "ipmcv4Enable <= 0x1",
     "00 00 00 00 20 00 00 00 00 00 00 00 00 00 00 04"},
    {"SourceVpEntry", 4, "classId", 10, 0xfff, 18, "classId <= 0xfff",
     "00 00 00 00 20 00 00 00 00 00 00 00 00 00 00 80 ff 07"},
    {"SourceVpEntry", 1, "entryType", 85, 0x7, 1, "entryType <= 0x7", "07 00 00 80"},
    {"SourceVpEntry", 2, "vfi", 350, 0x1fff, 3, "vfi <= 0x1fff", "e0 ff 03 80"},
    {"SourceVpEntry", 1, "tpidEnable", 322, 0xf, 4, "tpidEnable <= 0xf", "00 00 00 f8"},
    {"SourceVpEntry", 2, "sdTagMode", 273, 0x1, 4, "read-only", "00 00 00 80"},
    {"SourceVpEntry", 1, "networkPort", 182, 0x1, 5, "networkPort <= 0x1", "00 00 00 80 01"},
    {"SourceVpEntry", 2, "trustDot1PPtr", 326, 0x3f, 5, "trustDot1PPtr <= 0x3f", "00 00 00 80 7e"},
    {"SourceVpEntry", 1, "srcPort", 308, 0xff, 6, "", "00 00 00 80 00 ff"},
    {"SourceVpEntry", 2, "srcModid", 307, 0xff, 7, "", "00 00 00 80 00 00 ff"},
    {"SourceVpEntry", 1, "trustDscpPtr", 327, 0x7f, 8, "trustDscpPtr <= 0x7f", "00 00 00 80 00 00 00 7f"},
    {"SourceVpEntry", 2, "trustDscpV4", 328, 0x1, 8, "trustDscpV4 <= 0x1", "00 00 00 80 00 00 00 80"},
    {"SourceVpEntry", 1, "trustDscpV6", 329, 0x1, 9, "trustDscpV6 <= 0x1", "00 00 00 80 00 00 00 00 01"},
    {"SourceVpEntry", 2, "dot1PRemapPointer", 41, 0x3f, 10, "dot1PRemapPointer <= 0x3f",
     "00 00 00 80 00 00 00 00 e0 07"},
    {"SourceVpEntry", 1, "cmlFlagsNew", 15, 0xf, 10, "cmlFlagsNew <= 0xf", "00 00 00 80 00 00 00 00 00 78"},
    {"SourceVpEntry", 2, "cmlFlagsMove", 14, 0xf, 11, "cmlFlagsMove <= 0xf",
     "00 00 00 80 00 00 00 00 00 80 07"},
    {"SourceVpEntry", 1, "disableVlanChecks", 38, 0x1, 12, "disableVlanChecks <= 0x1",
     "00 00 00 80 00 00 00 00 00 00 00 80"},
    {"SourceVpEntry", 2, "flexCtrPoolNumber", 110, 0xf, 13, "flexCtrPoolNumber <= 0xf",
     "00 00 00 80 00 00 00 00 00 00 00 00 0f"},
    {"SourceVpEntry", 1, "flexCtrOffsetMode", 109, 0x3, 13, "flexCtrOffsetMode <= 0x3",
     "00 00 00 80 00 00 00 00 00 00 00 00 60"},
    {"SourceVpEntry", 2, "flexCtrBaseCounterIdx", 108, 0xfff, 15, "flexCtrBaseCounterIdx <= 0xfff",
     "00 00 00 80 00 00 00 00 00 00 00 00 80 ff 07"},
    {"SourceVpEntry", 1, "ipv4L3Enable", 139, 0x1, 15, "ipv4L3Enable <= 0x1",
     "00 00 00 80 00 00 00 00 00 00 00 00 00 00 10"},
    {"SourceVpEntry", 2, "ipv6L3Enable", 140, 0x1, 15, "ipv6L3Enable <= 0x1",
     "00 00 00 80 00 00 00 00 00 00 00 00 00 00 20"},
    {"SourceVpEntry", 1, "ipmcv4Enable", 133, 0x1, 15, "ipmcv4Enable <= 0x1",
     "00 00 00 80 00 00 00 00 00 00 00 00 00 00 40"},
    {"SourceVpEntry", 2, "classId", 10, 0xfff, 17, "classId <= 0xfff",
     "00 00 00 80 00 00 00 00 00 00 00 00 00 00 00 fc 3f"},
    {"VfiEntry", 0, "bcIndex", 4, 0x1fff, 2, "bcIndex <= 0x1fff", "ff 1f"},
    {"VfiEntry", 0, "uucIndex", 346, 0x1fff, 4, "uucIndex <= 0x1fff", "00 c0 ff 07"},
    {"VfiEntry", 0, "umcIndex", 331, 0x1fff, 6, "umcIndex <= 0x1fff", "00 00 00 c0 ff 07"},
    {"VfiEntry", 0, "protocolPktIndex", 219, 0x3f, 10, "protocolPktIndex <= 0x3f",
     "00 00 00 00 00 00 00 00 00 7e"},
    {"VfiEntry", 0, "flexCtrPoolNumber", 110, 0x7, 11, "flexCtrPoolNumber <= 0x7",
     "00 00 00 00 00 00 00 00 00 00 1c"},
    {"VfiEntry", 0, "flexCtrOffsetMode", 109, 0x3, 11, "flexCtrOffsetMode <= 0x3",
     "00 00 00 00 00 00 00 00 00 00 c0"},
    {"VfiEntry", 0, "flexCtrBaseCounterIdx", 108, 0xfff, 13, "flexCtrBaseCounterIdx <= 0xfff",
     "00 00 00 00 00 00 00 00 00 00 00 ff 0f"},
    {"VfiEntry", 1, "bcIndex", 4, 0x1fff, 2, "bcIndex <= 0x1fff", "ff 1f"},
    {"VfiEntry", 2, "uucIndex", 346, 0x1fff, 4, "uucIndex <= 0x1fff", "00 c0 ff 07"},
    {"VfiEntry", 1, "umcIndex", 331, 0x1fff, 6, "umcIndex <= 0x1fff", "00 00 00 c0 ff 07"},
    {"VfiEntry", 2, "protocolPktIndex", 219, 0x3f, 10, "protocolPktIndex <= 0x3f",
     "00 00 00 00 00 00 00 00 00 7e"},
    {"VfiEntry", 1, "flexCtrPoolNumber", 110, 0xf, 11, "flexCtrPoolNumber <= 0xf",
     "00 00 00 00 00 00 00 00 00 00 3c"},
    {"VfiEntry", 2, "flexCtrOffsetMode", 109, 0x3, 12, "flexCtrOffsetMode <= 0x3",
     "00 00 00 00 00 00 00 00 00 00 80 01"},
    {"VfiEntry", 1, "flexCtrBaseCounterIdx", 108, 0xfff, 13, "flexCtrBaseCounterIdx <= 0xfff",
     "00 00 00 00 00 00 00 00 00 00 00 fe 1f"},
    {"VfiEntry", 2, "classId", 10, 0xfff, 15, "classId <= 0xfff",
     "00 00 00 00 00 00 00 00 00 00 00 00 80 ff 07"},
    {"VfiEntry", 4, "bcIndex", 4, 0x3fff, 2, "bcIndex <= 0x3fff", "ff 3f"},
    {"VfiEntry", 4, "uucIndex", 346, 0x3fff, 4, "uucIndex <= 0x3fff", "00 c0 ff 0f"},
    {"VfiEntry", 4, "umcIndex", 331, 0x3fff, 6, "umcIndex <= 0x3fff", "00 00 00 c0 ff 0f"},
    {"VfiEntry", 4, "protocolPktIndex", 219, 0x3f, 10, "protocolPktIndex <= 0x3f",
     "00 00 00 00 00 00 00 00 00 7e"},
    {"VfiEntry", 4, "flexCtrPoolNumber", 110, 0x7, 11, "flexCtrPoolNumber <= 0x7",
     "00 00 00 00 00 00 00 00 00 00 1c"},
    {"VfiEntry", 4, "flexCtrOffsetMode", 109, 0x3, 11, "flexCtrOffsetMode <= 0x3",
     "00 00 00 00 00 00 00 00 00 00 c0"},
    {"VfiEntry", 4, "flexCtrBaseCounterIdx", 108, 0xfff, 13, "flexCtrBaseCounterIdx <= 0xfff",
     "00 00 00 00 00 00 00 00 00 00 00 ff 0f"},
    {"VfiEntry", 4, "membershipProfilePtr", 178, 0xfff, 15, "membershipProfilePtr <= 0xfff",
     "00 00 00 00 00 00 00 00 00 00 00 00 c0 ff 03"},
    {"VfiEntry", 4, "vfiProfilePtr", 352, 0x1f, 15, "vfiProfilePtr <= 0x1f",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 7c"},
    {"VfiEntry", 4, "l3Iif", 167, 0x3fff, 19, "l3Iif <= 0x3fff",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 f8 ff 01"},
    {"VfiEntry", 4, "vfiClassId", 351, 0xfff, 20, "vfiClassId <= 0xfff",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 fe 1f"},
    {"VfiEntry", 4, "stg", 315, 0x1ff, 21, "stg <= 0x1ff",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 e0 3f"},
    {"VlanXlateEntry", 0, "valid", 347, 0x1, 1, "read-only", "01"},
    {"VlanXlateEntry", 4, "keyType", 145, 0x1f, 1, "keyType <= 0x1f", "3f"},
    {"VlanXlateEntry", 0, "key", 143, 0x7ffffffffffffff, 8, "key <= 0x7ffffffffffffff",
     "ff ff ff ff ff ff ff 0f"},
    {"VlanXlateEntry", 4, "sourceType", 304, 0x3, 1, "sourceType <= 0x3", "c1"},
    {"VlanXlateEntry", 0, "sourceField", 303, 0xffff, 3, "sourceField <= 0xffff", "01 ff ff"},
    {"VlanXlateEntry", 4, "portNum", 215, 0x7f, 2, "portNum <= 0x7f", "01 7f"},
    {"VlanXlateEntry", 0, "tgid", 320, 0x3ff, 3, "tgid <= 0x3ff", "01 ff 03"},
    {"VlanXlateEntry", 4, "moduleId", 179, 0xff, 3, "", "01 80 7f"},
    {"VlanXlateEntry", 0, "t", 318, 0x1, 3, "t <= 0x1", "01 00 80"},
    {"VlanXlateEntry", 4, "ovid", 202, 0xfff, 5, "ovid <= 0xfff", "01 00 00 ff 0f"},
    {"VlanXlateEntry", 0, "ivid", 142, 0xfff, 6, "ivid <= 0xfff", "01 00 00 00 f0 ff"},
    {"VlanXlateEntry", 4, "mplsAction", 181, 0x3, 8, "mplsAction <= 0x3", "01 00 00 00 00 00 00 30"},
    {"VlanXlateEntry", 0, "newOvid", 191, 0xfff, 10, "newOvid <= 0xfff", "01 00 00 00 00 00 00 c0 ff 03"},
    {"VlanXlateEntry", 4, "tagActionProfilePtr", 319, 0x3f, 14, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 00 00 00 00 f0 03"},
    {"VlanXlateEntry", 0, "disableVlanChecks", 38, 0x1, 17, "disableVlanChecks <= 0x1",
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 20"},
    {"VlanXlateEntry", 4, "vlanActionValid", 355, 0x1, 17, "vlanActionValid <= 0x1",
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40"},
    {"VlanXlateEntry", 0, "sourceVp", 305, 0x3fff, 19, "sourceVp <= 0x3fff",
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 ff 1f"},
    {"VlanXlateEntry", 1, "valid", 347, 0x1, 1, "read-only", "01"},
    {"VlanXlateEntry", 2, "keyType", 145, 0x1f, 1, "keyType <= 0x1f", "3f"},
    {"VlanXlateEntry", 1, "key", 143, 0xffffffffffff, 7, "key <= 0xffffffffffff", "ff ff ff ff ff ff 01"},
    {"VlanXlateEntry", 2, "sourceType", 304, 0x3, 1, "sourceType <= 0x3", "c1"},
    {"VlanXlateEntry", 1, "sourceField", 303, 0x1ffff, 4, "sourceField <= 0x1ffff", "01 ff ff 01"},
    {"VlanXlateEntry", 2, "portNum", 215, 0xff, 2, "", "01 ff"},
    {"VlanXlateEntry", 1, "tgid", 320, 0x3ff, 3, "tgid <= 0x3ff", "01 ff 03"},
    {"VlanXlateEntry", 2, "moduleId", 179, 0xff, 3, "", "01 00 ff"},
    {"VlanXlateEntry", 1, "t", 318, 0x1, 4, "t <= 0x1", "01 00 00 01"},
    {"VlanXlateEntry", 2, "ovid", 202, 0xfff, 5, "ovid <= 0xfff", "01 00 00 fe 1f"},
    {"VlanXlateEntry", 1, "ivid", 142, 0xfff, 7, "ivid <= 0xfff", "01 00 00 00 e0 ff 01"},
    {"VlanXlateEntry", 2, "mplsAction", 181, 0x3, 7, "mplsAction <= 0x3", "01 00 00 00 00 00 06"},
    {"VlanXlateEntry", 1, "newOvid", 191, 0xfff, 8, "newOvid <= 0xfff", "01 00 00 00 00 00 f8 7f"},
    {"VlanXlateEntry", 2, "tagActionProfilePtr", 319, 0x3f, 12, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 00 00 00 3f"},
    {"VlanXlateEntry", 1, "disableVlanChecks", 38, 0x1, 16, "disableVlanChecks <= 0x1",
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04"},
    {"VlanXlateEntry", 2, "vlanActionValid", 355, 0x1, 16, "vlanActionValid <= 0x1",
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 08"},
    {"VlanXlateEntry", 1, "sourceVp", 305, 0x3fff, 18, "sourceVp <= 0x3fff",
     "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 ff 03"},
    {"VlanXlateVxlanDipEntry", 0, "valid", 347, 0x1, 1, "read-only", "01 00 00 00 00 00 00 40"},
    {"VlanXlateVxlanDipEntry", 0, "keyType", 145, 0x1f, 1, "keyType <= 0x1f", "3f 00 00 00 00 00 00 40"},
    {"VlanXlateVxlanDipEntry", 0, "dip", 36, 0xffffffff, 5, "", "01 ff ff ff ff 00 00 40"},
    {"VlanXlateVxlanDipEntry", 0, "key", 143, 0x7fffffffff, 5, "key <= 0x7fffffffff",
     "ff ff ff ff ff 00 00 40"},
    {"VlanXlateVxlanDipEntry", 0, "ignoreUdpChecksum", 128, 0x1, 8, "read-only", "01 00 00 00 00 00 00 40"},
    {"VlanXlateVxlanDipEntry", 1, "valid", 347, 0x1, 1, "read-only", "01 00 00 00 00 00 00 80"},
    {"VlanXlateVxlanDipEntry", 2, "keyType", 145, 0x1f, 1, "keyType <= 0x1f", "3f 00 00 00 00 00 00 80"},
    {"VlanXlateVxlanDipEntry", 1, "dip", 36, 0xffffffff, 5, "", "01 ff ff ff ff 00 00 80"},
    {"VlanXlateVxlanDipEntry", 2, "key", 143, 0x7fffffffff, 5, "key <= 0x7fffffffff",
     "ff ff ff ff ff 00 00 80"},
    {"VlanXlateVxlanDipEntry", 1, "ignoreUdpChecksum", 128, 0x1, 8, "read-only", "01 00 00 00 00 00 00 80"},
    {"VlanXlateVxlanDipEntry", 4, "valid", 347, 0x1, 1, "read-only", "01 00 00 00 00 00 00 00 00 04"},
    {"VlanXlateVxlanDipEntry", 4, "keyType", 145, 0x1f, 1, "keyType <= 0x1f",
     "3f 00 00 00 00 00 00 00 00 04"},
    {"VlanXlateVxlanDipEntry", 4, "dip", 36, 0xffffffff, 5, "", "01 ff ff ff ff 00 00 00 00 04"},
    {"VlanXlateVxlanDipEntry", 4, "key", 143, 0x7ffffffffffff, 7, "key <= 0x7ffffffffffff",
     "ff ff ff ff ff ff 0f 00 00 04"},
    {"VlanXlateVxlanDipEntry", 4, "ignoreUdpChecksum", 128, 0x1, 10, "read-only",
     "01 00 00 00 00 00 00 00 00 04"},
    {"VlanXlateEccEntry", 1, "ecc", 67, 0xff, 19, "",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 0f"},
    {"VlanXlateEccEntry", 2, "parity", 203, 0x1, 19, "parity <= 0x1",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 10"},
    {"VlanXlateEccEntry", 1, "eccp", 68, 0x1ff, 19, "eccp <= 0x1ff",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 1f"},
    {"VlanXlateEccEntry", 4, "ecc", 67, 0xff, 24, "",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 7f"},
    {"VlanXlateEccEntry", 4, "parity", 203, 0x1, 24, "parity <= 0x1",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80"},
    {"VlanXlateEccEntry", 4, "eccp", 68, 0x1ff, 24, "eccp <= 0x1ff",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 ff"},
    {"VlanXlateDbgCtrl0", 0, "disableSbusMemwrParityCheck", 37, 0x1, 4, "disableSbusMemwrParityCheck <= 0x1",
     "00 00 00 04"},
    {"VlanXlateDbgCtrl0", 1, "disableSbusMemwrParityCheck", 37, 0x1, 4, "disableSbusMemwrParityCheck <= 0x1",
     "00 00 00 20"},
    {"EgrVlanXlateEntry", 0, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateEntry", 0, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateEntry", 0, "ovid", 202, 0xfff, 3, "ovid <= 0xfff", "e1 ff 01"},
    {"EgrVlanXlateEntry", 0, "portGroupId", 214, 0x7f, 3, "portGroupId <= 0x7f", "01 00 fe"},
    {"EgrVlanXlateEntry", 0, "dvp", 66, 0x3fff, 4, "dvp <= 0x3fff", "01 00 fe 7f"},
    {"EgrVlanXlateEntry", 0, "ivid", 142, 0xfff, 6, "ivid <= 0xfff", "01 00 00 00 ff 0f"},
    {"EgrVlanXlateEntry", 0, "key", 143, 0x7fffffffffffff, 7, "key <= 0x7fffffffffffff",
     "ff ff ff ff ff ff ff"},
    {"EgrVlanXlateEntry", 0, "newOvid", 191, 0xfff, 9, "newOvid <= 0xfff", "01 00 00 00 00 00 00 ff 0f"},
    {"EgrVlanXlateEntry", 0, "newIvid", 186, 0xfff, 11, "newIvid <= 0xfff",
     "01 00 00 00 00 00 00 00 00 fe 1f"},
    {"EgrVlanXlateEntry", 0, "tagActionProfilePtr", 319, 0x3f, 12, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 00 00 00 fc"},
    {"EgrVlanXlateEntry", 1, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateEntry", 1, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateEntry", 1, "ovid", 202, 0xfff, 3, "ovid <= 0xfff", "e1 ff 01"},
    {"EgrVlanXlateEntry", 1, "portGroupId", 214, 0x7f, 3, "portGroupId <= 0x7f", "01 00 fe"},
    {"EgrVlanXlateEntry", 1, "dvp", 66, 0x3fff, 4, "dvp <= 0x3fff", "01 00 fe 7f"},
    {"EgrVlanXlateEntry", 1, "ivid", 142, 0xfff, 6, "ivid <= 0xfff", "01 00 00 00 fe 1f"},
    {"EgrVlanXlateEntry", 1, "key", 143, 0xfffffffffff, 6, "key <= 0xfffffffffff", "ff ff ff ff ff 1f"},
    {"EgrVlanXlateEntry", 1, "newOvid", 191, 0xfff, 8, "newOvid <= 0xfff", "01 00 00 00 00 e0 ff 01"},
    {"EgrVlanXlateEntry", 1, "newIvid", 186, 0xfff, 10, "newIvid <= 0xfff", "01 00 00 00 00 00 00 c0 ff 03"},
    {"EgrVlanXlateEntry", 1, "tagActionProfilePtr", 319, 0x3f, 11, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 00 80 1f"},
    {"EgrVlanXlateEntry", 2, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateEntry", 2, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateEntry", 2, "ovid", 202, 0xfff, 3, "ovid <= 0xfff", "e1 ff 01"},
    {"EgrVlanXlateEntry", 2, "portGroupId", 214, 0xff, 4, "", "01 00 fe 01"},
    {"EgrVlanXlateEntry", 2, "dvp", 66, 0x3fff, 4, "dvp <= 0x3fff", "01 00 fe 7f"},
    {"EgrVlanXlateEntry", 2, "ivid", 142, 0xfff, 6, "ivid <= 0xfff", "01 00 00 00 fe 1f"},
    {"EgrVlanXlateEntry", 2, "key", 143, 0xfffffffffff, 6, "key <= 0xfffffffffff", "ff ff ff ff ff 1f"},
    {"EgrVlanXlateEntry", 2, "newOvid", 191, 0xfff, 8, "newOvid <= 0xfff", "01 00 00 00 00 e0 ff 01"},
    {"EgrVlanXlateEntry", 2, "newIvid", 186, 0xfff, 10, "newIvid <= 0xfff", "01 00 00 00 00 00 00 c0 ff 03"},
    {"EgrVlanXlateEntry", 2, "tagActionProfilePtr", 319, 0x3f, 11, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 00 80 1f"},
    {"EgrVlanXlateEntry", 4, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateEntry", 4, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateEntry", 4, "ovid", 202, 0xfff, 3, "ovid <= 0xfff", "e1 ff 01"},
    {"EgrVlanXlateEntry", 4, "portGroupId", 214, 0x7f, 3, "portGroupId <= 0x7f", "01 00 fe"},
    {"EgrVlanXlateEntry", 4, "dvp", 66, 0x3fff, 4, "dvp <= 0x3fff", "01 00 fe 7f"},
    {"EgrVlanXlateEntry", 4, "ivid", 142, 0xfff, 6, "ivid <= 0xfff", "01 00 00 00 fe 1f"},
    {"EgrVlanXlateEntry", 4, "key", 143, 0xffffffffffffff, 8, "key <= 0xffffffffffffff",
     "ff ff ff ff ff ff ff 01"},
    {"EgrVlanXlateEntry", 4, "newOvid", 191, 0xfff, 9, "newOvid <= 0xfff", "01 00 00 00 00 00 00 fe 1f"},
    {"EgrVlanXlateEntry", 4, "newIvid", 186, 0xfff, 11, "newIvid <= 0xfff",
     "01 00 00 00 00 00 00 00 00 fc 3f"},
    {"EgrVlanXlateEntry", 4, "tagActionProfilePtr", 319, 0x3f, 13, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 00 00 00 f8 01"},
    {"EgrVlanXlateVxlanVfiEntry", 0, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateVxlanVfiEntry", 1, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateVxlanVfiEntry", 2, "key", 143, 0x1ffffffff, 5, "key <= 0x1ffffffff", "ff ff ff ff 03"},
    {"EgrVlanXlateVxlanVfiEntry", 0, "vfi", 350, 0x1fff, 3, "vfi <= 0x1fff", "e1 ff 03"},
    {"EgrVlanXlateVxlanVfiEntry", 1, "vnId", 358, 0xffffff, 8, "vnId <= 0xffffff", "01 00 00 00 fc ff ff 03"},
    {"EgrVlanXlateVxlanVfiEntry", 2, "sdTagActionIfPresent", 269, 0x7, 9, "sdTagActionIfPresent <= 0x7",
     "01 00 00 00 00 00 00 00 1c"},
    {"EgrVlanXlateVxlanVfiEntry", 4, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateVxlanVfiEntry", 4, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateVxlanVfiEntry", 4, "key", 143, 0x1ffffffff, 5, "key <= 0x1ffffffff", "ff ff ff ff 03"},
    {"EgrVlanXlateVxlanVfiEntry", 4, "vfi", 350, 0x1fff, 3, "vfi <= 0x1fff", "e1 ff 03"},
    {"EgrVlanXlateVxlanVfiEntry", 4, "vnId", 358, 0xffffff, 8, "vnId <= 0xffffff", "01 00 00 00 fc ff ff 03"},
    {"EgrVlanXlateVxlanVfiEntry", 4, "sdTagActionIfPresent", 269, 0x7, 8, "sdTagActionIfPresent <= 0x7",
     "01 00 00 00 00 00 00 1c"},
    {"EgrVlanXlateDvpVfiEntry", 0, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateDvpVfiEntry", 0, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateDvpVfiEntry", 0, "key", 143, 0x7fffffffffffff, 7, "key <= 0x7fffffffffffff",
     "ff ff ff ff ff ff ff"},
    {"EgrVlanXlateDvpVfiEntry", 0, "dvp", 66, 0x3fff, 4, "dvp <= 0x3fff", "01 00 fe 7f"},
    {"EgrVlanXlateDvpVfiEntry", 0, "newOvid", 191, 0xfff, 9, "newOvid <= 0xfff",
     "01 00 00 00 00 00 00 ff 0f"},
    {"EgrVlanXlateDvpVfiEntry", 0, "tagActionProfilePtr", 319, 0x3f, 12, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 00 00 00 fc"},
    {"EgrVlanXlateDvpVfiEntry", 4, "valid", 347, 0x1, 1, "read-only", "01"},
    {"EgrVlanXlateDvpVfiEntry", 4, "entryType", 85, 0xf, 1, "entryType <= 0xf", "1f"},
    {"EgrVlanXlateDvpVfiEntry", 4, "key", 143, 0x1ffffffff, 5, "key <= 0x1ffffffff", "ff ff ff ff 03"},
    {"EgrVlanXlateDvpVfiEntry", 4, "vfi", 350, 0x1fff, 3, "vfi <= 0x1fff", "e1 ff 03"},
    {"EgrVlanXlateDvpVfiEntry", 4, "dvp", 66, 0x3fff, 5, "dvp <= 0x3fff", "01 00 f8 ff 01"},
    {"EgrVlanXlateDvpVfiEntry", 4, "newOvid", 191, 0xfff, 6, "newOvid <= 0xfff", "01 00 00 00 fc 3f"},
    {"EgrVlanXlateDvpVfiEntry", 4, "tagActionProfilePtr", 319, 0x3f, 10, "tagActionProfilePtr <= 0x3f",
     "01 00 00 00 00 00 00 00 f0 03"},
    {"EgrVlanXlateEccEntry", 1, "ecc", 67, 0x7f, 14, "ecc <= 0x7f",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 fe"},
    {"EgrVlanXlateEccEntry", 2, "parity", 203, 0x1, 15, "parity <= 0x1",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"},
    {"EgrVlanXlateEccEntry", 1, "eccp", 68, 0xff, 15, "eccp <= 0xff",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 fe 01"},
    {"EgrVlanXlateEccEntry", 4, "ecc", 67, 0xff, 19, "",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 0f"},
    {"EgrVlanXlateEccEntry", 4, "parity", 203, 0x1, 19, "parity <= 0x1",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 10"},
    {"EgrVlanXlateEccEntry", 4, "eccp", 68, 0x1ff, 19, "eccp <= 0x1ff",
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 f0 1f"},
    {"EgrVfiEntry", 0, "flexCtrBaseCounterIdx", 108, 0xfff, 2, "flexCtrBaseCounterIdx <= 0xfff", "ff 0f"},
    {"EgrVfiEntry", 0, "rsvdFlexCtrBaseCounterIdx", 257, 0x1, 2, "rsvdFlexCtrBaseCounterIdx <= 0x1", "00 10"},
    {"EgrVfiEntry", 0, "flexCtrPoolNumber", 110, 0x3, 2, "flexCtrPoolNumber <= 0x3", "00 60"},
    {"EgrVfiEntry", 0, "rsvdFlexCtrPoolNumber", 258, 0x3, 3, "rsvdFlexCtrPoolNumber <= 0x3", "00 80 01"},
    {"EgrVfiEntry", 0, "flexCtrOffsetMode", 109, 0x3, 3, "flexCtrOffsetMode <= 0x3", "00 00 06"},
    {"EgrVfiEntry", 0, "reserved0", 236, 0x1f, 3, "reserved0 <= 0x1f", "00 00 f8"},
    {"EgrVfiEntry", 1, "flexCtrBaseCounterIdx", 108, 0xfff, 2, "flexCtrBaseCounterIdx <= 0xfff", "ff 0f"},
    {"EgrVfiEntry", 2, "rsvdFlexCtrBaseCounterIdx", 257, 0x1, 2, "rsvdFlexCtrBaseCounterIdx <= 0x1", "00 10"},
    {"EgrVfiEntry", 1, "flexCtrPoolNumber", 110, 0x3, 2, "flexCtrPoolNumber <= 0x3", "00 60"},
    {"EgrVfiEntry", 2, "rsvdFlexCtrPoolNumber", 258, 0x3, 3, "rsvdFlexCtrPoolNumber <= 0x3", "00 80 01"},
    {"EgrVfiEntry", 1, "flexCtrOffsetMode", 109, 0x3, 3, "flexCtrOffsetMode <= 0x3", "00 00 06"},
    {"EgrVfiEntry", 3, "flexCtrBaseCounterIdx", 108, 0x3ff, 2, "flexCtrBaseCounterIdx <= 0x3ff", "c0 ff"},
    {"EgrVfiEntry", 3, "flexCtrPoolNumber", 110, 0x7, 1, "flexCtrPoolNumber <= 0x7", "1c"},
    {"EgrVfiEntry", 3, "flexCtrOffsetMode", 109, 0x3, 1, "flexCtrOffsetMode <= 0x3", "03"},
    {"EgrVfiEntry", 4, "flexCtrBaseCounterIdx", 108, 0xfff, 2, "flexCtrBaseCounterIdx <= 0xfff", "ff 0f"},
    {"EgrVfiEntry", 4, "rsvdFlexCtrBaseCounterIdx", 257, 0x1, 2, "rsvdFlexCtrBaseCounterIdx <= 0x1", "00 10"},
    {"EgrVfiEntry", 4, "flexCtrPoolNumber", 110, 0x3, 2, "flexCtrPoolNumber <= 0x3", "00 60"},
    {"EgrVfiEntry", 4, "rsvdFlexCtrPoolNumber", 258, 0x3, 3, "rsvdFlexCtrPoolNumber <= 0x3", "00 80 01"},
    {"EgrVfiEntry", 4, "flexCtrOffsetMode", 109, 0x3, 3, "flexCtrOffsetMode <= 0x3", "00 00 06"},
    {"EgrVfiEntry", 4, "membershipProfilePtr", 178, 0xfff, 4, "membershipProfilePtr <= 0xfff", "00 00 f8 7f"},
    {"EgrVfiEntry", 4, "enEfilter", 87, 0x1, 4, "enEfilter <= 0x1", "00 00 00 80"},
    {"EgrVfiEntry", 4, "stg", 315, 0x1ff, 6, "stg <= 0x1ff", "00 00 00 00 ff 01"},
    {"EgrVfiEntry", 4, "ovid", 202, 0xfff, 7, "ovid <= 0xfff", "00 00 00 00 00 fe 1f"},
    {"EgrVfiEntry", 4, "reserved0", 236, 0x7fff, 9, "reserved0 <= 0x7fff", "00 00 00 00 00 00 e0 ff 0f"},
    {"EgrVtapEntry", 0, "utOtagAction", 343, 0x7, 1, "utOtagAction <= 0x7", "38"},
    {"EgrVtapEntry", 4, "sotItagAction", 294, 0x7, 4, "sotItagAction <= 0x7", "00 00 00 38"},
    {"EgrVtapEntry", 0, "sotOtagAction", 299, 0x7, 5, "sotOtagAction <= 0x7", "00 00 00 00 0e"},
    {"EgrVtapEntry", 4, "dtOtagAction", 53, 0x7, 7, "dtOtagAction <= 0x7", "00 00 00 00 00 00 38"},
    {"EgrVtapEntry", 1, "utOtagAction", 343, 0x7, 1, "utOtagAction <= 0x7", "38"},
    {"EgrVtapEntry", 2, "sotItagAction", 294, 0x7, 3, "sotItagAction <= 0x7", "00 80 03"},
    {"EgrVtapEntry", 1, "sotOtagAction", 299, 0x7, 3, "sotOtagAction <= 0x7", "00 00 e0"},
    {"EgrVtapEntry", 2, "dtOtagAction", 53, 0x7, 5, "dtOtagAction <= 0x7", "00 00 00 00 0e"},
    {"EgrVtapEntry", 3, "utOtagAction", 343, 0x3, 1, "utOtagAction <= 0x3", "0c"},
    {"EgrVtapEntry", 3, "sotItagAction", 294, 0x7, 2, "sotItagAction <= 0x7", "00 38"},
    {"EgrVtapEntry", 3, "sotOtagAction", 299, 0x3, 3, "sotOtagAction <= 0x3", "00 00 03"},
    {"EgrVtapEntry", 3, "dtOtagAction", 53, 0x7, 4, "dtOtagAction <= 0x7", "00 00 00 38"},
    {"EgrVlanXlateCtrl", 0, "disableSbusMemwrParityCheck", 37, 0x1, 1, "disableSbusMemwrParityCheck <= 0x1",
     "02"},
};

// Bytes of a zeroed image that a new view of the chip type fills with marker bits.
int markerReach(chipvx::ViewKind const& kind, U32 chipType) {
  // A zeroed buffer of its own is needed because the caller's image already holds the field under
  // test, whose bits could not be told from markers.
  U8 image[32] = {};
  // Only what building the view does to the image matters here, as no field is written. The
  // arguments must stay the same as in the test's own first view, or the markers found would not
  // be the ones the test meets.
  auto v = kind.make(chipType, image, 24, false);
  // Stays 0 for a view that sets no markers, such as VfiEntry. The callers then let every length
  // through, down to an empty view for a field that needs a single byte.
  int reach = 0;
  // The scan runs over the whole buffer and does not stop at the first hit, because a view can
  // have several markers. VlanXlateVxlanDipEntry on type 0 sets 01 in byte 0 and 40 in byte 7, and
  // the later one decides, giving 8.
  for (int i = 0; i < 32; ++i) {
    // The index plus one turns a position into a length. The marker 20 in byte 4 of SourceVpEntry
    // on type 0 gives 5, the shortest buffer that still contains it.
    if (image[i]) reach = i + 1;
  }
  return reach;
}

// The steps for a row share one image and build on each other: make the view, write the ones, read
// them back, try a value that is too large, then look at the same bytes through shorter views. The
// refused writes in between must leave the image alone, since the last read still expects the
// value from the first write.
TEST(VxFieldTable, everyFieldOfEveryLayoutSitsAtItsBytesWithItsChecks) {
  // The checks in the body are EXPECT and not ASSERT, so a mismatch in one row is reported and the
  // remaining rows still run. A layout change can then be judged from all the rows it breaks at
  // once.
  for (Row const& r : kRows) {
    // All rows fail on the same source lines, so without this text a failure would not tell which
    // field it belongs to. The trace lasts until the end of the loop body.
    SCOPED_TRACE(std::string(r.view) + "." + r.field + " on chip type " + std::to_string(r.chipType));
    // Through this object one loop body can drive all the view classes, since the fields are then
    // reached by id and 64-bit value and not by their own typed accessors.
    chipvx::ViewKind const& kind = viewKind(r.view);
    // Only the length of this vector is used, to tell imageHex how many bytes the row spells out.
    // The comparison itself is made on the text, so the rows have to keep to lower-case pairs of
    // digits with single spaces between them.
    std::vector<U8> const expected = bytesOf(r.bytes);
    // Valid only because the value is all ones: 0x1fff has thirteen of them, so the field must
    // report 13 bits. It also needs an unsigned type, which std::popcount requires.
    int const width = std::popcount(r.value);
    // The buffer is longer than the 24 bytes the view is told about, so the comparisons over all
    // 32 bytes can also notice a write behind the view's end. It starts at zero so that each set
    // bit comes from either a marker or the write.
    U8 image[32] = {};
    // The length must be no less than the largest need in the table, which is 24 for the check
    // bits of VlanXlateEccEntry on type 4. A row with a larger need would trip the length check
    // here and not reach its own checks. With false the view is a new one, which puts its markers
    // into the image.
    auto v = kind.make(r.chipType, image, 24, false);
    U8 fresh[32];
    // This has to be taken after the view is made and before the field is written. Taken earlier,
    // the markers would show up as changes and could be mistaken for the start of the field.
    std::memcpy(fresh, image, sizeof image);
    // The comparison goes through std::string because comparing two char pointers would compare
    // addresses and not text.
    bool const readOnly = std::string(r.bound) == "read-only";
    if (readOnly) {
      // A marker has an id and can be read but has no setter, so writing it by id must end in the
      // assertion whose condition is the literal false. Even its present value is refused, since
      // the value passed is the one the marker already holds.
      EXPECT_QIT_ASSERT(v->setField64(r.id, r.value), "false");
    } else {
      // The write goes over zero bits, so each bit of the field changes. The search for the offset
      // further down depends on that.
      v->setField64(r.id, r.value);
    }
    // The text holds the markers as well as the field, so a write that disturbs its surroundings
    // fails too. For vfi of SourceVpEntry on type 4, f8 ff are the 13 field bits from bit 11 on
    // and the 20 in byte 4 is the marker, which must survive the write.
    EXPECT_EQ(imageHex(image, 32, static_cast<int>(expected.size())), r.bytes);
    // This holds for read-only rows as well: nothing was written there, but the new view has set
    // the marker, so it reads as 1.
    EXPECT_EQ(v->getField64(r.id), r.value);
    EXPECT_EQ(v->fieldWidth(r.id), width);
    // Counts up to the first bit that differs from the fresh image, taking the lowest bit of a
    // byte first. For keyType of VlanXlateEntry, 3f against the fresh 01 leaves 3e, so the offset
    // is 1. Looking for the first set bit would give 0, the valid marker. The limit of 256 is the
    // buffer's size in bits and keeps the index inside both arrays.
    int offset = 0;
    while (offset < 256 && !(((image[offset / 8] ^ fresh[offset / 8]) >> (offset % 8)) & 1)) ++offset;
    // Nothing was written for a marker, so the search above found no difference and ended at 256,
    // which says nothing about where the marker lies. Its place is checked by the image text
    // alone.
    if (!readOnly) {
      EXPECT_EQ(v->fieldOffset(r.id), offset);
    }
    // An empty bound means that the field fills its value type, as srcModid does with 0xff, so
    // there is no bound assertion to expect. A read-only row also has text in this column, which
    // is a tag and not a condition, hence the second test.
    if (*r.bound && !readOnly) {
      // A second snapshot is needed because fresh dates from before the field was written and
      // would differ even if the refused write did nothing.
      U8 before[32];
      std::memcpy(before, image, sizeof image);
      // One above the maximum is the tightest test of the bound: a check that is off by one would
      // let it pass. The sum cannot overflow, as the bounded fields in the table are narrower than
      // 64 bits.
      EXPECT_QIT_ASSERT(v->setField64(r.id, r.value + 1), r.bound);
      // The low bits of value + 1 are all zero while the field holds all ones. A setter that
      // stored the cut-down value before asserting would therefore clear the field, and that shows
      // up here.
      EXPECT_EQ(0, std::memcmp(before, image, sizeof image)) << "a refused value changed the image";
    }
    // The image must reach the field's last byte, and that is enough. (Where a marker lies beyond that
    // byte, shorter views cannot be built: those lengths are the constructor's to refuse.)
    if (r.need - 1 >= markerReach(kind, r.chipType)) {
      // The view is made over the image as it stands, with true as the last argument, one byte too
      // short for the field. For trustDscpPtr of SourceVpEntry on type 0 that is 8 bytes, which
      // still hold the marker in byte 4. A field needing one byte in a view without markers, such
      // as utOtagAction of EgrVtapEntry, gets a length of 0.
      auto shortView = kind.make(r.chipType, image, static_cast<U16>(r.need - 1), true);
      // The array behind the view is still 32 bytes long, so only the stated length is too short
      // and the test itself never reads outside its memory. The number in the text ties the
      // assertion to this field's last byte.
      EXPECT_QIT_ASSERT(shortView->getField64(r.id), "len_ >= " + std::to_string(r.need));
      if (!readOnly) {
        // Zero fits a field of any width, so the bound cannot be what refuses the write, and the
        // length check has to do it. Were the write let through, it would also clear bits that the
        // read below expects to be set.
        EXPECT_QIT_ASSERT(shortView->setField64(r.id, 0), "len_ >= " + std::to_string(r.need));
      }
    }
    // A marker that ends in the same byte as the field allows this check but not the shorter one
    // above. For sdTagMode of SourceVpEntry on type 4 both numbers are 5, so a view of 5 bytes is
    // read and one of 4 is not tried. For vfi, with 3 against 5, neither is.
    if (r.need >= markerReach(kind, r.chipType)) {
      // Together with the refusal one byte below, this pins the length check from both sides: a
      // limit set too low fails there, and one set too high fails here.
      auto exact = kind.make(r.chipType, image, static_cast<U16>(r.need), true);
      // The value still comes from the first write on this image. The read thus also confirms that
      // the refused writes since then have left the field as it was.
      EXPECT_EQ(exact->getField64(r.id), r.value);
    }
  }
}

}  // namespace
