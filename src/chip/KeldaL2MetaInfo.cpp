/*
 * Builds the text of the entry views' trace lines and assertions and hands it to Qit. The
 * templates in the header call in here once a check has failed or a trace level or coverage is on,
 * passing the format's FormatInfo, the operation and a field index. The signature and short name
 * are put together from those at that moment, so the views carry no strings of their own per
 * accessor. Nothing is kept between calls, and the fail functions do not return.
 */
#include "chip/KeldaL2MetaInfo.h"

#include <cstdio>
#include <string>

#include "Qit/Assert.h"

namespace KeldaL2 {
namespace MetaInfo {

namespace {

char const* const kFile = "KeldaL2MetaInfo";

char const* kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::u8:
      return "U8";
    case FieldKind::u16:
      return "U16";
    case FieldKind::u32:
      return "U32";
    case FieldKind::u64:
      return "U64";
    case FieldKind::ethAddr:
      return "Nexo::EthAddr";
    case FieldKind::raw128:
      return "Raw128";
    case FieldKind::raw256:
      return "Raw256";
    case FieldKind::raw512:
      return "Raw512";
    case FieldKind::bitmap:
      return "Kest::PerUnitBitmap";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler that
  // warns on unhandled enumerators can point out a kind added without a name here.
  return "?";
}

// Callers pass their own __LINE__, so the assertion points at the particular check that failed
// rather than at this shared helper.
[[noreturn]] void fail(std::string const& text, FormatInfo const& info, ViewOp op, int field, int line) {
  std::string const sig = signature(info, op, field);
  Qit::assertFailed(text, kFile, line, sig.c_str());
}

}  // namespace

Qit::TraceHandle& _defaultTraceHandle() { return Qit::TraceHandle::handle("KeldaL2MetaInfo"); }

// A field of -1 means the operation has no field, as with the by-id operations and getAllFields.
// For set, get and valid the index must be in range, because those cases read the row through f. A
// get of a u16 field vlanId in MyEntry gives "U16 KeldaL2::MyEntry::vlanId() const".
std::string signature(FormatInfo const& info, ViewOp op, int field) {
  std::string const cls = std::string("KeldaL2::") + info.className + "::";
  FieldRow const* f = field >= 0 && field < info.fieldCount ? &info.fields[field] : nullptr;
  std::string const name = f ? f->name : "";
  switch (op) {
    case ViewOp::set:
      return "void " + cls + name + "Is(" + kindName(f->kind) + ")";
    case ViewOp::get:
      return std::string(kindName(f->kind)) + " " + cls + name + "() const";
    case ViewOp::len:
      return "U16 " + cls + name + "Len() const";
    case ViewOp::valid:
      return "bool " + cls + "is" + f->capName + "Valid() const";
    case ViewOp::offset:
      return "U16 " + cls + name + "Offset() const";
    case ViewOp::fieldWidth:
      return "virtual U16 " + cls + "fieldWidth(U32) const";
    case ViewOp::fieldOffset:
      return "virtual U16 " + cls + "fieldOffset(U32) const";
    case ViewOp::getField64:
      return "virtual U64 " + cls + "getField64(U32) const";
    case ViewOp::setField64:
      return "virtual void " + cls + "setField64(U32, U64)";
    case ViewOp::getAllFields:
      return std::string(info.allFieldsType) + " " + cls + "getAllFields() const";
  }
  return cls;
}

std::string shortName(FormatInfo const& info, ViewOp op, int field) {
  FieldRow const* f = field >= 0 && field < info.fieldCount ? &info.fields[field] : nullptr;
  std::string const name = f ? f->name : "";
  switch (op) {
    case ViewOp::set:
      return name + "Is";
    case ViewOp::get:
      return name;
    case ViewOp::len:
      return name + "Len";
    case ViewOp::valid:
      return std::string("is") + (f ? f->capName : "") + "Valid";
    case ViewOp::offset:
      return name + "Offset";
    case ViewOp::fieldWidth:
      return "fieldWidth";
    case ViewOp::fieldOffset:
      return "fieldOffset";
    case ViewOp::getField64:
      return "getField64";
    case ViewOp::setField64:
      return "setField64";
    case ViewOp::getAllFields:
      return "getAllFields";
  }
  return name;
}

void traceLine(FormatInfo const& info, ViewOp op, int field, U8 chipType, U8 variant, U32 fieldId,
               int level) {
  std::string text = signature(info, op, field);
  text += " chipType: ";
  // Appended as one byte, not as digits: chip type 2 adds the byte 0x02. Chip type 0 adds a NUL,
  // which std::string keeps but a C string would end at.
  text += static_cast<char>(chipType);
  text += " variant: ";
  text += static_cast<char>(variant);
  if (op == ViewOp::getField64) text += " chipField: " + std::to_string(fieldId);
  std::string const fn = shortName(info, op, field);
  // The level's state is passed along because traceOpSlow also comes here when only coverage is
  // on.
  Qit::traceHelper(trace().component(), "<unknown>", text, level, trace().enabled(level), kFile, __LINE__,
                   fn.c_str());
}

// The variant is named only if exactly one of the chip type's variant-bound columns has the field.
// With variants 1 and 2 and the field present only in variant 2's column, the text is "variant_ ==
// 2"; if both or neither have it, or one column serves every variant, it is "0".
void failAbsent(FormatInfo const& info, ViewOp op, int field, U8 chipType, U8 variant) {
  (void)variant;
  if (chipType < kChipTypes) {
    ChipLayouts const& l = info.chips[chipType];
    if (l.any < 0) {
      int with = 0;
      int only = 0;
      for (int i = 0; i < l.count; ++i) {
        if (info.fields[field].pos[l.column[i]].present()) {
          ++with;
          only = l.variant[i];
        }
      }
      if (with == 1) fail("variant_ == " + std::to_string(only), info, op, field, __LINE__);
    }
  }
  fail("0", info, op, field, __LINE__);
}

void failNoLayout(FormatInfo const& info, ViewOp op, U8 chipType, U8) {
  // A single variant-bound layout means that another variant was asked for, so the text names the
  // one that would have worked.
  if (chipType < kChipTypes && info.chips[chipType].count == 1) {
    fail("variant_ == " + std::to_string(info.chips[chipType].variant[0]), info, op, -1, __LINE__);
  }
  fail("0", info, op, -1, __LINE__);
}

void failLength(FormatInfo const& info, ViewOp op, int field, int bytes) {
  fail("len_ >= " + std::to_string(bytes), info, op, field, __LINE__);
}

void failRange(FormatInfo const& info, ViewOp op, int field, int width) {
  char hex[32];
  // The width must be below 64 for the shift to be defined; FieldCopy::set calls this only for
  // fields narrower than their value type. A width of 12 gives (1 << 12) - 1, printed as "fff".
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>((U64(1) << width) - 1));
  fail(std::string(info.fields[field].name) + " <= 0x" + hex, info, op, field, __LINE__);
}

void failUnknown(FormatInfo const& info, ViewOp op, int field) {
  // By-id operations name themselves, not the field.
  (void)field;
  fail("false", info, op, -1, __LINE__);
}

// Only the bit number is known here, so the assertion carries this function's name instead of a
// view signature. Bit 70 lies in byte 8, so the text is "len_ >= 9".
void failMarkerLength(int bit) {
  Qit::assertFailed("len_ >= " + std::to_string(bit / 8 + 1), kFile, __LINE__, __func__);
}

void failMarkerValue(int bit) {
  Qit::assertFailed("({ U8 n = 0; getBuf( buf_, len_, (U8 *)&n, sizeof( U8 ), 1, " + std::to_string(bit) +
                        " ); ( n == 0x1 ); })",
                    kFile, __LINE__, __func__);
}

// The chip type is printed in decimal and at full U32 width, since markersHold traces before it
// checks the range.
void tracePredicate(FormatInfo const& info, U32 chipType) {
  std::string const cls = info.className;
  std::string const text = "static bool KeldaL2::" + cls + "::is" + cls +
                           "(ChipType, const U8*, U16, U8) chipType: " + std::to_string(chipType);
  std::string const fn = "is" + cls;
  Qit::traceHelper(trace().component(), "<unknown>", text, 8, trace().enabled(8), kFile, __LINE__,
                   fn.c_str());
}

}  // namespace MetaInfo
}  // namespace KeldaL2
