// Entry views: formats as data.
//
// Every chip table entry and register that the system reads or writes field by field is handled through
// an entry view, a small object laid over a byte buffer that its caller owns (the entry image), bound to
// one chip type and one layout variant. A view holds no data of its own beyond its base
// (AsicUtils::SwitchAsicBase: buffer, chip type, existing flag, variant, length, table mark) and the layout
// column of that chip type and variant, looked up once at construction; building one
// copies and clears nothing (except the marker bits some formats fix, below), and every read and write
// goes straight to the caller's image. Views sit on the hottest roads (FIFO decode, MAC commands, table
// shadows): a field access costs a few comparisons and one bit copy, allocates nothing, and builds trace
// text only when the "KeldaL2MetaInfo" facility has the level on. Each operation tests a trace word first
// (one load: the facility's state word, zero while it has every level and coverage off), so a level
// switched on takes effect at the next operation, of a view made before it too.
//
// Bit n of an image is bit (n mod 8) of byte n/8. A field is a run of bits with one value kind (U8, U16,
// U32, U64, a MAC address carried as a 48-bit big-endian number, a Raw type moved in one copy, or a port
// bitmap moved in 32-bit slices). On each chip type (and variant, where the chip type has several
// layouts) a field is absent or has an offset and a width.
//
// A format is data: one row per field (name, id, kind, and per layout column the bits a..b or `absent`);
// the five accessors per field, access by field id, the field mask of getAllFields, the length and range
// checks and every trace and assertion text come from that table through EntryView below.
//
// Declaring a view (see chip/KeldaL2L2Entry.h for a full one):
//
//   // One row per field: name, Name (for isNameValid), field id, kind, then one position per column.
//   #define KELDA_MY_ENTRY_FIELDS(X)  (each line but the last ends in a backslash)
//     X(valid, Valid, 347, u8, (bit(0), bit(0), absent))
//     X(vlanId, VlanId, 356, u16, (bits(1, 12), bits(1, 12), absent))
//
//   struct MyEntryFormat : FormatBase {
//     static constexpr char const* className = "MyEntry";      // traces say "KeldaL2::MyEntry::..."
//     static constexpr Geometry const& geometry = geometry::myTable;  // chip/KeldaL2ViewGeometry.h
//     using AllFields = Raw128;                                // or Raw256, Raw512, U32 (registers)
//     static constexpr int columns = 3;                        // layout columns of the rows above
//     // Chip type t -> column: anyVariantColumn(c), or variantColumns(v0, c0[, v1, c1]) where the chip
//     // type's layouts are tied to variants, or noLayout().
//     static constexpr ChipLayouts chips[kChipTypes] = {anyVariantColumn(0), anyVariantColumn(1),
//                                                       anyVariantColumn(1), noLayout(),
//                                                       anyVariantColumn(2)};
//     KELDA_VIEW_FIELDS(KELDA_MY_ENTRY_FIELDS)                  // enum Fld, fields[], indexOf(id)
//     // Optional: marker bits the constructor sets in a new entry and requires in an existing one.
//     static constexpr MarkerBits markers[kChipTypes] = {markerBits(0), markerBits(0), ...};
//     // Optional: fields without a setter (a marker), from a list of their own (KELDA_VIEW_READ_ONLY).
//   };
//
//   class MyEntry : public EntryView<MyEntry, MyEntryFormat> {
//    public:
//     using EntryView::EntryView;
//     KELDA_VIEW_ACCESSORS(KELDA_MY_ENTRY_FIELDS)  // validIs(U8), valid(), validLen(), isValidValid(),
//   };                                             // validOffset(), and the same for vlanId (U16)
//
// Every view then has the constructor (ChipType_, U8* buf, U16 len, bool existing, U8 variant), the
// geometry (static entries, width, tableWidth or regWidth, index_min, arrayElements, getSchanAddress and
// their member forms), the by-id operations fieldWidth, fieldOffset, getField64, setField64, and
// getAllFields. A table view with a recognition predicate (isMyEntry: the chip type has a layout and every
// marker bit reads 1) forwards it to markersHold. A special case that a format names (a field that needs its
// own code) is written in the view class beside the generated accessors.
//
// Rules that come from the table (the callers' obligations; a broken one stops the agent):
// - A field absent on the view's chip type stops its setter, getter and offset with "0", or with
//   "variant_ == N" where the chip type has the field in one variant N only; its length is 0 and its
//   validity test false (never stops). A chip type above 4 has no layout at all.
// - The image must hold the field's last byte: "len_ >= N", N = ceil((offset + width) / 8).
// - An integer value must fit the field: "name <= 0x..." (no check where the type is no wider than the
//   field, and none for MAC, Raw and bitmap fields).
// - An id the view lacks stops every by-id operation with "false"; getField64 and setField64 serve only
//   integer fields ("false" for the others, after the absence check in getField64).
// - getAllFields needs the view's largest image on every chip type ("len_ >= 28" for the L2 entry).
// Every operation first traces on "KeldaL2MetaInfo" (level 8; setField64 at level 0): its signature,
// " chipType: " and " variant: " each followed by that number as one raw character, and for getField64
// " chipField: " and the id. Assertions carry the file "KeldaL2MetaInfo" and the operation's signature.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "AsicUtils/AsicBase.h"
#include "Qit/Trace.h"
#include "Records/Nexo.h"
#include "chip/KeldaL2RawTypes.h"
#include "chip/KeldaL2ViewGeometry.h"

namespace KeldaL2 {

// ---- Value kinds ---------------------------------------------------------------------------------------

enum class FieldKind : U8 { u8, u16, u32, u64, ethAddr, raw128, raw256, raw512, bitmap };

constexpr bool isIntegerKind(FieldKind k) { return k <= FieldKind::u64; }

template <FieldKind K>
struct KindValue;
template <>
struct KindValue<FieldKind::u8> {
  using type = U8;
};
template <>
struct KindValue<FieldKind::u16> {
  using type = U16;
};
template <>
struct KindValue<FieldKind::u32> {
  using type = U32;
};
template <>
struct KindValue<FieldKind::u64> {
  using type = U64;
};
template <>
struct KindValue<FieldKind::ethAddr> {
  using type = Nexo::EthAddr;
};
template <>
struct KindValue<FieldKind::raw128> {
  using type = Raw128;
};
template <>
struct KindValue<FieldKind::raw256> {
  using type = Raw256;
};
template <>
struct KindValue<FieldKind::raw512> {
  using type = Raw512;
};
// KindValue<FieldKind::bitmap> (Kest::PerUnitBitmap) and BitmapWords<> are declared by the port bitmap
// header, chip/KeldaL2BitmapValue.h, which the views with bitmap fields include.
template <class Bitmap>
struct BitmapWords;

template <FieldKind K>
using FieldValue = typename KindValue<K>::type;

// The MAC address as the 48-bit number that travels in the image (byte 0 most significant).
// Six bytes and one byte swap each way (the host is little-endian, asserted by AsicUtils/AsicBuf.h). The
// address is read as a 4-byte and a 2-byte word, each swapped in a register: six bytes copied into a
// cleared 8-byte word on the stack and read back as one word wait for the copy's stores.
inline U64 ethAddrNumber(Nexo::EthAddr const& a) {
  U32 high;
  U16 low;
  std::memcpy(&high, a.bytes().data(), 4);
  std::memcpy(&low, a.bytes().data() + 4, 2);
  return (U64(__builtin_bswap32(high)) << 16) | __builtin_bswap16(low);
}
// The number's six bytes in address order, byte 0 in the low byte of the word.
inline U64 ethAddrBytesOfNumber(U64 n) { return __builtin_bswap64(n << 16); }
inline Nexo::EthAddr ethAddrOfBytes(U64 s) {
  return Nexo::EthAddr(static_cast<U8>(s), static_cast<U8>(s >> 8), static_cast<U8>(s >> 16),
                       static_cast<U8>(s >> 24), static_cast<U8>(s >> 32), static_cast<U8>(s >> 40));
}
inline Nexo::EthAddr ethAddrOfNumber(U64 n) { return ethAddrOfBytes(ethAddrBytesOfNumber(n)); }

// ---- Format tables -------------------------------------------------------------------------------------

inline constexpr int kMaxColumns = 8;

// A field's position in one layout column; width 0: absent there.
struct FieldPos {
  U16 offset = 0;
  U16 width = 0;
  constexpr bool present() const { return width != 0; }
  // Bytes of image that hold the field's last bit.
  constexpr U16 minLen() const { return static_cast<U16>((offset + width + 7) / 8); }
};

struct FieldRow {
  char const* name;     // "keyType"
  char const* capName;  // "KeyType", for isKeyTypeValid
  U32 id;
  FieldKind kind;
  FieldPos pos[kMaxColumns];
};

// How one chip type picks its layout column.
struct ChipLayouts {
  S8 any = -1;   // the column for every variant, or -1
  U8 count = 0;  // columns tied to variants
  U8 variant[3] = {};
  U8 column[3] = {};
};

// Marker bits that a view's constructor sets in a new entry and requires in an existing one.
struct MarkerBits {
  U8 count = 0;
  U16 bit[2] = {};
};

// Helpers for the format tables; formats derive from FormatBase so the rows read as in the layouts.
struct FormatBase {
  static constexpr FieldPos bits(int first, int last) {
    return FieldPos{static_cast<U16>(first), static_cast<U16>(last - first + 1)};
  }
  static constexpr FieldPos bit(int b) { return FieldPos{static_cast<U16>(b), 1}; }
  static constexpr FieldPos absent{};
  static constexpr ChipLayouts anyVariantColumn(int column) {
    return ChipLayouts{static_cast<S8>(column), 0, {}, {}};
  }
  static constexpr ChipLayouts variantColumns(int v0, int c0, int v1 = -1, int c1 = -1) {
    ChipLayouts l{-1, 1, {static_cast<U8>(v0)}, {static_cast<U8>(c0)}};
    if (v1 >= 0) {
      l.count = 2;
      l.variant[1] = static_cast<U8>(v1);
      l.column[1] = static_cast<U8>(c1);
    }
    return l;
  }
  static constexpr ChipLayouts noLayout() { return ChipLayouts{}; }
  static constexpr MarkerBits markerBits() { return MarkerBits{}; }
  static constexpr MarkerBits markerBits(int b0) { return MarkerBits{1, {static_cast<U16>(b0), 0}}; }
  static constexpr MarkerBits markerBits(int b0, int b1) {
    return MarkerBits{2, {static_cast<U16>(b0), static_cast<U16>(b1)}};
  }
};

// The hot field paths are forced inline: one access is then a few comparisons and one bit copy.
#define KELDA_VIEW_HOT [[gnu::always_inline]] inline

#define KELDA_VIEW_UNPAREN_(...) __VA_ARGS__
#define KELDA_VIEW_FIELD_ENUM_(name, Name, id, kind, pos) name,
#define KELDA_VIEW_FIELD_ROW_(name, Name, id, kind, pos) \
  ::KeldaL2::FieldRow{#name, #Name, id, ::KeldaL2::FieldKind::kind, {KELDA_VIEW_UNPAREN_ pos}},
#define KELDA_VIEW_FIELD_CASE_(name, Name, id, kind, pos) \
  case id:                                                \
    return name;

// Inside a format struct: the field enumeration, the table and the id lookup (a duplicate id does not
// compile).
#define KELDA_VIEW_FIELDS(LIST)                                                  \
  enum Fld : int { LIST(KELDA_VIEW_FIELD_ENUM_) fieldCount };                    \
  static constexpr ::KeldaL2::FieldRow fields[] = {LIST(KELDA_VIEW_FIELD_ROW_)}; \
  static constexpr int indexOf(U32 fieldId) {                                    \
    switch (fieldId) {                                                           \
      LIST(KELDA_VIEW_FIELD_CASE_)                                               \
      default:                                                                   \
        return -1;                                                               \
    }                                                                            \
  }

#define KELDA_VIEW_ACCESSOR_(name, Name, id, kind, pos)                                       \
  KELDA_VIEW_HOT void name##Is(::KeldaL2::FieldValue<::KeldaL2::FieldKind::kind> value) {     \
    this->template fieldIs<KeldaViewFormat::name>(value);                                     \
  }                                                                                           \
  KELDA_VIEW_HOT ::KeldaL2::FieldValue<::KeldaL2::FieldKind::kind> name() const {             \
    return this->template fieldGet<KeldaViewFormat::name>();                                  \
  }                                                                                           \
  U16 name##Len() const { return this->template fieldLen<KeldaViewFormat::name>(); }          \
  bool is##Name##Valid() const { return this->template fieldValid<KeldaViewFormat::name>(); } \
  U16 name##Offset() const { return this->template fieldOffsetOf<KeldaViewFormat::name>(); }

// Inside a view class: the five accessors of every field of the list.
#define KELDA_VIEW_ACCESSORS(LIST) LIST(KELDA_VIEW_ACCESSOR_)

#define KELDA_VIEW_READER_(name, Name, id, kind, pos)                                         \
  ::KeldaL2::FieldValue<::KeldaL2::FieldKind::kind> name() const {                            \
    return this->template fieldGet<KeldaViewFormat::name>();                                  \
  }                                                                                           \
  U16 name##Len() const { return this->template fieldLen<KeldaViewFormat::name>(); }          \
  bool is##Name##Valid() const { return this->template fieldValid<KeldaViewFormat::name>(); } \
  U16 name##Offset() const { return this->template fieldOffsetOf<KeldaViewFormat::name>(); }
#define KELDA_VIEW_READ_ONLY_ID_(name, Name, id, kind, pos) id,

// Fields without a setter (the fixed marker bits): list them apart, include that list in the format's
// KELDA_VIEW_FIELDS list, name it in the format with KELDA_VIEW_READ_ONLY (setField64 then refuses their
// ids with "false", as ids the view lacks) and give them KELDA_VIEW_READERS in the view class (getter,
// length, validity test and offset; no setter).
#define KELDA_VIEW_READ_ONLY(LIST) static constexpr U32 readOnlyIds[] = {LIST(KELDA_VIEW_READ_ONLY_ID_)};
#define KELDA_VIEW_READERS(LIST) LIST(KELDA_VIEW_READER_)

// ---- Operations, traces and failures ---------------------------------------------------------------------

enum class ViewOp : U8 {
  set,
  get,
  len,
  valid,
  offset,
  fieldWidth,
  fieldOffset,
  getField64,
  setField64,
  getAllFields
};

// What the cold paths need to know of a format, to build trace lines and assertion texts.
struct FormatInfo {
  char const* className;
  char const* allFieldsType;
  ChipLayouts const* chips;
  FieldRow const* fields;
  int fieldCount;
};

namespace MetaInfo {

// The views' trace facility "KeldaL2MetaInfo", made on first use.
Qit::TraceHandle& _defaultTraceHandle();

// Every view operation tests the facility's level first, so the handle is kept in a plain pointer, bound
// by the first operation, rather than behind the guard of a function-local static. Each module that uses
// views keeps its own pointer (hidden), so that the test is a direct load in the library and in programs
// alike; all of them point at the one registered handle.
[[gnu::visibility("hidden")]] inline constinit Qit::TraceHandle* boundTrace = nullptr;
// The handle's state word (levels and coverage, zero when all are off) once bound; before that a word
// that is never zero, so that the first test takes the slow side, which binds.
[[gnu::visibility("hidden")]] inline constexpr std::uint32_t kUnboundState = 1;
[[gnu::visibility("hidden")]] inline constinit std::uint32_t const* boundState = &kUnboundState;
// A word that is never zero: the gate of a view whose accesses all take the side that traces and picks the
// column at run time.
[[gnu::visibility("hidden")]] inline constexpr std::uint32_t kAlwaysSlow = 1;
[[gnu::visibility("hidden"), gnu::cold, gnu::noinline]] inline Qit::TraceHandle& bindTrace() {
  boundTrace = &_defaultTraceHandle();
  boundState = &boundTrace->stateWord();
  return *boundTrace;
}
[[gnu::always_inline]] inline Qit::TraceHandle& trace() {
  Qit::TraceHandle* const h = boundTrace;
  return h ? *h : bindTrace();
}
[[gnu::visibility("hidden"), gnu::cold, gnu::noinline]] inline bool traceMayFormatAnySlow() {
  return bindTrace().stateWord() != 0;
}
// Whether some operation may have to go to traceLine: a level or coverage of the facility is on (the first
// call binds the handle). One load of the handle's state word; for roads that skip work whose only
// difference is the views' trace lines.
[[gnu::always_inline]] inline bool traceMayFormatAny() {
  if (__builtin_expect(*boundState == 0, 1)) return false;
  return traceMayFormatAnySlow();
}

// The signature of an operation, as traces and assertions name it ("void KeldaL2::L2Entry::keyTypeIs(U8)").
std::string signature(FormatInfo const& info, ViewOp op, int field);
// The operation's short name ("keyTypeIs").
std::string shortName(FormatInfo const& info, ViewOp op, int field);

[[gnu::cold]] void traceLine(FormatInfo const& info, ViewOp op, int field, U8 chipType, U8 variant,
                             U32 fieldId, int level);

// The cold side of traceOp: binds the handle if need be and traces when the level (or coverage) is on.
[[gnu::visibility("hidden"), gnu::cold, gnu::noinline]] inline void traceOpSlow(FormatInfo const& info,
                                                                                ViewOp op, int field,
                                                                                U8 chipType, U8 variant,
                                                                                U32 fieldId, int level) {
  if (trace().formats(level)) traceLine(info, op, field, chipType, variant, fieldId, level);
}

template <class Format>
constexpr FormatInfo const& kFormatInfoOf();

// What the trace line of one operation of a field names, a constant per operation and field.
struct TraceSite {
  FormatInfo const* info;
  ViewOp op;
  int field;
};
template <class Format, ViewOp Op, int F>
inline constexpr TraceSite kTraceSite{&kFormatInfoOf<Format>(), Op, F};

// traceOpSlow of a field operation (level 8) behind a call that keeps every general register, so that a
// view's accessors keep no value in a callee-saved register across it and need no stack frame of their
// own. The call saves and restores the registers of the caller around traceOpSlow, moves the stack below
// the caller's red zone and aligns it; the vector registers and the x87 stack count as clobbered. Its two
// arguments come in whatever registers the compiler picked (through the stack into rdi and rsi, which are
// saved and restored too), so that no value of the caller has to move out of rdi or rsi for it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
[[gnu::visibility("hidden"), gnu::no_caller_saved_registers, gnu::target("general-regs-only")]] inline void
traceSiteKeepingRegisters(TraceSite const* site, std::uint64_t chipVariant) noexcept
    asm("KeldaL2_MetaInfo_traceSiteKeepingRegisters");
[[gnu::visibility("hidden"), gnu::cold, gnu::used, gnu::no_caller_saved_registers,
  gnu::target("general-regs-only")]] inline void
traceSiteKeepingRegisters(TraceSite const* site, std::uint64_t chipVariant) noexcept {
  traceOpSlow(*site->info, site->op, site->field, static_cast<U8>(chipVariant),
              static_cast<U8>(chipVariant >> 8), 0, 8);
}
[[gnu::always_inline]] inline void traceSite(TraceSite const& site, U8 chipType, U8 variant) {
  std::uint64_t const chipVariant =
      static_cast<std::uint64_t>(chipType) | (static_cast<std::uint64_t>(variant) << 8);
  asm volatile(
      "leaq -128(%%rsp), %%rsp\n\t"
      "pushq %%rdi\n\t"
      "pushq %%rsi\n\t"
      "pushq %0\n\t"
      "pushq %1\n\t"
      "popq %%rsi\n\t"
      "popq %%rdi\n\t"
      "pushq %%r11\n\t"
      "movq %%rsp, %%r11\n\t"
      "andq $-16, %%rsp\n\t"
      "pushq %%r11\n\t"
      "pushq %%r11\n\t"
      "call KeldaL2_MetaInfo_traceSiteKeepingRegisters\n\t"
      "movq (%%rsp), %%rsp\n\t"
      "popq %%r11\n\t"
      "popq %%rsi\n\t"
      "popq %%rdi\n\t"
      "leaq 128(%%rsp), %%rsp"
      :
      : "r"(&site), "r"(chipVariant)
      : "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
        "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "st", "st(1)", "st(2)", "st(3)", "st(4)",
        "st(5)", "st(6)", "st(7)");
}
#else
[[gnu::always_inline]] inline void traceSite(TraceSite const& site, U8 chipType, U8 variant) {
  traceOpSlow(*site.info, site.op, site.field, chipType, variant, 0, 8);
}
#endif

// Assertions; each names the operation and never returns.
[[noreturn, gnu::cold]] void failAbsent(FormatInfo const& info, ViewOp op, int field, U8 chipType,
                                        U8 variant);
[[noreturn, gnu::cold]] void failNoLayout(FormatInfo const& info, ViewOp op, U8 chipType, U8 variant);
[[noreturn, gnu::cold]] void failLength(FormatInfo const& info, ViewOp op, int field, int bytes);
[[noreturn, gnu::cold]] void failRange(FormatInfo const& info, ViewOp op, int field, int width);
[[noreturn, gnu::cold]] void failUnknown(FormatInfo const& info, ViewOp op, int field);
[[noreturn, gnu::cold]] void failMarkerLength(int bit);
[[noreturn, gnu::cold]] void failMarkerValue(int bit);

// The trace line of a recognition predicate: "static bool KeldaL2::X::isX(ChipType, const U8*, U16, U8)",
// " chipType: " and the chip type in decimal.
[[gnu::cold]] void tracePredicate(FormatInfo const& info, U32 chipType);

}  // namespace MetaInfo

KELDA_VIEW_HOT constexpr int columnOf(ChipLayouts const* chips, U8 chipType, U8 variant) {
  if (chipType >= kChipTypes) return -1;
  ChipLayouts const& l = chips[chipType];
  if (l.any >= 0) return l.any;
  for (int i = 0; i < l.count; ++i) {
    if (l.variant[i] == variant) return l.column[i];
  }
  return -1;
}

// The one-hot bit of a chip type's layout column (bit c for column c), 0 where it has no layout.
KELDA_VIEW_HOT constexpr U8 columnBitOf(ChipLayouts const* chips, U8 chipType, U8 variant) {
  int const c = columnOf(chips, chipType, variant);
  return c >= 0 ? static_cast<U8>(1u << c) : U8(0);
}

// Per chip type, the column bit where it does not depend on the variant, else kVariantColumn (never a
// one-hot value): the constructor's lookup is then one load for most chip types.
inline constexpr U8 kVariantColumn = 0xff;
template <class Format>
constexpr std::array<U8, kChipTypes> chipColumnBits() {
  std::array<U8, kChipTypes> bits{};
  for (int t = 0; t < kChipTypes; ++t) {
    ChipLayouts const& l = Format::chips[t];
    bits[t] = l.any >= 0 ? static_cast<U8>(1u << l.any) : l.count > 0 ? kVariantColumn : U8(0);
  }
  return bits;
}

// A field's distinct positions over the layout columns, each with the columns (one-hot bits) that have
// it; the hot accessors test the view's column bit against each group in turn, so a field that sits at one
// place on every chip type costs one test.
struct FieldGroups {
  int count = 0;
  FieldPos pos[kMaxColumns] = {};
  U8 columns[kMaxColumns] = {};
};
template <class Format, int F>
constexpr FieldGroups fieldGroups() {
  FieldGroups g{};
  for (int c = 0; c < Format::columns; ++c) {
    FieldPos const p = Format::fields[F].pos[c];
    if (!p.present()) continue;
    int i = 0;
    while (i < g.count && (g.pos[i].offset != p.offset || g.pos[i].width != p.width)) ++i;
    if (i == g.count) g.pos[g.count++] = p;
    g.columns[i] = static_cast<U8>(g.columns[i] | (1u << c));
  }
  return g;
}

// Whether every field of layout column `column` lies within the first `bits` bits of the entry.
template <class Format>
constexpr bool fitsWithin(int column, int bits) {
  for (FieldRow const& f : Format::fields) {
    if (f.pos[column].present() && f.pos[column].offset + f.pos[column].width > bits) return false;
  }
  return true;
}

// The field mask of every column: a 1 at every bit that some field occupies.
template <class Format, int Words>
constexpr std::array<std::array<U32, Words>, kMaxColumns> fieldMasks() {
  std::array<std::array<U32, Words>, kMaxColumns> m{};
  for (FieldRow const& f : Format::fields) {
    for (int c = 0; c < Format::columns; ++c) {
      FieldPos const p = f.pos[c];
      for (int b = p.offset; b < p.offset + p.width && b < Words * 32; ++b)
        m[c][b / 32] |= U32(1) << (b % 32);
    }
  }
  return m;
}

// The type name of a getAllFields result, for signatures.
template <class AllFields>
constexpr char const* allFieldsTypeName() {
  if constexpr (std::is_same_v<AllFields, U32>) {
    return "U32";
  } else if constexpr (AllFields::kWords == 4) {
    return "Raw128";
  } else if constexpr (AllFields::kWords == 8) {
    return "Raw256";
  } else {
    return "Raw512";
  }
}

// What the cold paths know of a format, one object per format (the runtime and the fixed views share it).
template <class Format>
inline constexpr FormatInfo kFormatInfo{Format::className, allFieldsTypeName<typename Format::AllFields>(),
                                        Format::chips, Format::fields, Format::fieldCount};
namespace MetaInfo {
template <class Format>
constexpr FormatInfo const& kFormatInfoOf() {
  return kFormatInfo<Format>;
}
}  // namespace MetaInfo

// The copy of field F at a position known at compile time, with the image length and value range checks
// that stop the agent; shared by the runtime views and the fixed views, so both check and copy alike.
template <class Format>
struct FieldCopy {
  template <int F, int Offset, int Width>
  KELDA_VIEW_HOT static void set(U8* buf, U16 len, FieldValue<Format::fields[F].kind> const& value) {
    constexpr FieldKind kind = Format::fields[F].kind;
    using T = FieldValue<kind>;
    constexpr int kMinLen = (Offset + Width + 7) / 8;
    if (len < kMinLen) MetaInfo::failLength(kFormatInfo<Format>, ViewOp::set, F, kMinLen);
    if constexpr (isIntegerKind(kind)) {
      if constexpr (Width < 8 * sizeof(T)) {
        // A compare with the largest value (a shift of a copy of the value takes one instruction more).
        if (U64(value) > (U64(1) << Width) - 1)
          MetaInfo::failRange(kFormatInfo<Format>, ViewOp::set, F, Width);
      }
      // Checked above, or no wider than the field: the value fits it, and is copied without a mask (as a
      // 64-bit word, so that nothing is left to clear above the value's type either).
      U64 const fitting = value;
      AsicUtils::setBufAt<Offset, Width, true>(buf, len, &fitting, sizeof fitting);
    } else if constexpr (kind == FieldKind::ethAddr) {
      U64 const n = ethAddrNumber(value);
      AsicUtils::setBufAt<Offset, Width>(buf, len, &n, sizeof n);
    } else if constexpr (kind == FieldKind::bitmap) {
      for (int i = 0; 32 * i < Width; ++i) {
        int const s = Width - 32 * i < 32 ? Width - 32 * i : 32;
        U32 const w = BitmapWords<T>::word(value, i);
        AsicUtils::setBuf(buf, len, &w, sizeof w, s, Offset + 32 * i);
      }
    } else if constexpr (Width > 64) {
      AsicUtils::setBufWideAt<Offset, Width>(buf, len, value.words, sizeof value.words);
    } else {
      AsicUtils::setBuf(buf, len, value.words, sizeof value.words, Width, Offset);
    }
  }

  // AtRest: the image is one that nothing writes while it is read (AsicUtils::getBufAtRest).
  template <int F, int Offset, int Width, bool AtRest = false>
  KELDA_VIEW_HOT static FieldValue<Format::fields[F].kind> get(U8 const* buf, U16 len) {
    constexpr FieldKind kind = Format::fields[F].kind;
    if constexpr (kind == FieldKind::ethAddr) {
      return ethAddrOfNumber(getNumber<F, Offset, Width, AtRest>(buf, len));
    } else {
      constexpr int kMinLen = (Offset + Width + 7) / 8;
      if (len < kMinLen) MetaInfo::failLength(kFormatInfo<Format>, ViewOp::get, F, kMinLen);
      using T = FieldValue<kind>;
      T value{};
      if constexpr (isIntegerKind(kind)) {
        read<Offset, Width, AtRest>(buf, len, reinterpret_cast<U8*>(&value), sizeof(T));
      } else if constexpr (kind == FieldKind::bitmap) {
        for (int i = 0; 32 * i < Width; ++i) {
          int const s = Width - 32 * i < 32 ? Width - 32 * i : 32;
          U32 w = 0;
          AsicUtils::getBuf(buf, len, reinterpret_cast<U8*>(&w), sizeof w, s, Offset + 32 * i);
          BitmapWords<T>::wordIs(value, i, w);
        }
      } else if constexpr (Width > 64) {
        getWide<Offset, Width>(buf, len, value);
      } else {
        AsicUtils::getBuf(buf, len, reinterpret_cast<U8*>(value.words), sizeof value.words, Width, Offset);
      }
      return value;
    }
  }

  // An ethAddr field as the number the image holds (first byte most significant), the getter's checks: the
  // getter's address is ethAddrOfNumber of it.
  template <int F, int Offset, int Width, bool AtRest = false>
  KELDA_VIEW_HOT static U64 getNumber(U8 const* buf, U16 len) {
    static_assert(Format::fields[F].kind == FieldKind::ethAddr);
    constexpr int kMinLen = (Offset + Width + 7) / 8;
    if (len < kMinLen) MetaInfo::failLength(kFormatInfo<Format>, ViewOp::get, F, kMinLen);
    U64 n = 0;
    read<Offset, Width, AtRest>(buf, len, reinterpret_cast<U8*>(&n), sizeof n);
    return n;
  }

  // The same read of a wide Raw field into the caller's value, all of whose other bits are cleared: a value
  // returned from get is copied once more where its caller keeps it in memory.
  template <int F, int Offset, int Width>
  KELDA_VIEW_HOT static void getInto(U8 const* buf, U16 len, FieldValue<Format::fields[F].kind>& out) {
    using T = FieldValue<Format::fields[F].kind>;
    static_assert(std::is_same_v<T, Raw128> || std::is_same_v<T, Raw256> || std::is_same_v<T, Raw512>);
    constexpr int kMinLen = (Offset + Width + 7) / 8;
    if (len < kMinLen) MetaInfo::failLength(kFormatInfo<Format>, ViewOp::get, F, kMinLen);
    out = T{};
    if constexpr (Width > 64) {
      getWide<Offset, Width>(buf, len, out);
    } else {
      AsicUtils::getBuf(buf, len, reinterpret_cast<U8*>(out.words), sizeof out.words, Width, Offset);
    }
  }

 private:
  template <int Offset, int Width, bool AtRest>
  KELDA_VIEW_HOT static void read(U8 const* buf, U16 len, U8* value, int valueLen) {
    if constexpr (AtRest) {
      AsicUtils::getBufAtRest<Offset, Width>(buf, len, value, valueLen);
    } else {
      AsicUtils::getBufAt<Offset, Width>(buf, len, value, valueLen);
    }
  }
  template <int Offset, int Width, class T>
  KELDA_VIEW_HOT static void getWide(U8 const* buf, U16 len, T& value) {
    AsicUtils::getBufWideAt<Offset, Width>(buf, len, reinterpret_cast<U8*>(value.words), sizeof value.words);
  }
};

// The marker bits of a format: set in a new entry, required in an existing one (a chip type above 4 has
// none).
template <class Format>
struct Markers {
  // Per chip type, the marker bits as a mask of the image's first 8 bytes where every one of them lies
  // there (0 where a chip type has none, or one beyond bit 63).
  static constexpr std::array<U64, kChipTypes> masks() {
    std::array<U64, kChipTypes> masks{};
    if constexpr (requires { Format::markers; }) {
      for (int t = 0; t < kChipTypes; ++t) {
        MarkerBits const& m = Format::markers[t];
        U64 mask = 0;
        bool low = true;
        for (int i = 0; i < m.count; ++i) {
          low = low && m.bit[i] < 64;
          if (m.bit[i] < 64) mask |= U64(1) << m.bit[i];
        }
        masks[t] = low ? mask : 0;
      }
    }
    return masks;
  }
  static constexpr std::array<U64, kChipTypes> kMasks = masks();

  // Not forced inline, so that the format's view's constructor stays small enough to inline.
  static void step(U8 chipType, U8* buf, U16 len, bool existing) {
    if constexpr (requires { Format::markers; }) {
      if (chipType >= kChipTypes) return;
      stepWith(Format::markers[chipType], kMasks[chipType], buf, len, existing);
    }
  }

  // Where every chip type that has marker bits has the same ones, all in the first word: that chip type
  // (else -1); and the chip types that have marker bits, as bits.
  static constexpr int sharedFirstWord() {
    if constexpr (requires { Format::markers; }) {
      int first = -1;
      for (int t = 0; t < kChipTypes; ++t) {
        MarkerBits const& m = Format::markers[t];
        if (m.count == 0) continue;
        if (kMasks[t] == 0) return -1;
        if (first < 0) {
          first = t;
        } else if (kMasks[t] != kMasks[first] || m.count != Format::markers[first].count) {
          return -1;
        }
      }
      return first;
    } else {
      return -1;
    }
  }
  static constexpr int kSharedFirstWord = sharedFirstWord();
  static constexpr unsigned withMarkers() {
    unsigned bits = 0;
    if constexpr (requires { Format::markers; }) {
      for (int t = 0; t < kChipTypes; ++t) bits |= Format::markers[t].count != 0 ? 1u << t : 0u;
    }
    return bits;
  }
  // The step of the format's view: with the shared marker bits as constants where there are such, so that
  // a local image stays in registers.
  KELDA_VIEW_HOT static void stepAny(U8 chipType, U8* buf, U16 len, bool existing) {
    if constexpr (kSharedFirstWord >= 0) {
      if (chipType < kChipTypes && ((withMarkers() >> chipType) & 1) != 0)
        stepWith(Format::markers[kSharedFirstWord], kMasks[kSharedFirstWord], buf, len, existing);
    } else {
      step(chipType, buf, len, existing);
    }
  }

  // The step with the chip type's marker bits and their first-word mask (constants in a fixed view).
  KELDA_VIEW_HOT static void stepWith(MarkerBits const& m, U64 mask, U8* buf, U16 len, bool existing) {
    // Markers in the first word of an image that holds it: one load (and store) of that word.
    if (mask != 0 && len >= 8) {
      U64 word;
      std::memcpy(&word, buf, 8);
      if (existing) {
        if ((word & mask) != mask) {
          for (int i = 0; i < m.count; ++i) {
            int const b = m.bit[i];
            if (((word >> b) & 1) == 0) MetaInfo::failMarkerValue(b);
          }
        }
      } else {
        word |= mask;
        std::memcpy(buf, &word, 8);
      }
      return;
    }
    // Elsewhere one bit at a time, in its byte (a bit beyond the image reads as 0). Inline, so that the
    // image's address stays with the caller and the compiler may keep a local image in registers.
    for (int i = 0; i < m.count; ++i) {
      int const b = m.bit[i];
      U8 const bit = static_cast<U8>(1u << (b % 8));
      if (existing) {
        if (len < b / 8 + 1 || (buf[b / 8] & bit) == 0) MetaInfo::failMarkerValue(b);
      } else {
        if (len < b / 8 + 1) MetaInfo::failMarkerLength(b);
        buf[b / 8] = static_cast<U8>(buf[b / 8] | bit);
      }
    }
  }

  // The chip type whose marker bits every chip type of layout column `column` shares, or -1 where they
  // differ (or the column serves none).
  static constexpr int sharedByColumn(int column) {
    int first = -1;
    for (int t = 0; t < kChipTypes; ++t) {
      ChipLayouts const& l = Format::chips[t];
      bool uses = l.any == column;
      for (int i = 0; i < l.count; ++i) uses = uses || l.column[i] == column;
      if (!uses) continue;
      if (first < 0) {
        first = t;
        continue;
      }
      MarkerBits const& a = Format::markers[first];
      MarkerBits const& b = Format::markers[t];
      if (a.count != b.count) return -1;
      for (int i = 0; i < a.count; ++i) {
        if (a.bit[i] != b.bit[i]) return -1;
      }
    }
    return first;
  }
};

// ---- The view --------------------------------------------------------------------------------------------

template <class View, class Format>
class EntryView : public AsicUtils::SwitchAsicBase {
 public:
  using KeldaViewFormat = Format;
  using AllFields = typename Format::AllFields;
  static constexpr Geometry const& kGeometry = Format::geometry;
  static constexpr bool kRegister = Format::geometry.isRegister;
  static constexpr int kAllWords = Format::geometry.maxWords();
  static_assert(Format::columns <= kMaxColumns);
  static_assert(std::is_same_v<AllFields, U32> == (kAllWords == 1), "one-word formats return a U32");

  static constexpr FormatInfo const& kInfo = kFormatInfo<Format>;
  static constexpr auto kMasks = fieldMasks<Format, kAllWords>();

  EntryView(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant)
      : SwitchAsicBase(chipType, buf, len, existing, variant, 0) {
    tableIs(kRegister ? 0 : 1);
    if (__builtin_expect(isHotChipType(chipType_), 1)) {
      columnBit_ = kHotBit;
      gate_ = MetaInfo::boundState;
      if constexpr (requires { Format::markers; }) {
        constexpr int kShared = kHotColumn >= 0 ? Markers<Format>::sharedByColumn(kHotColumn) : -1;
        if constexpr (kShared >= 0) {
          Markers<Format>::stepWith(Format::markers[kShared], Markers<Format>::kMasks[kShared], buf_, len_,
                                    existing_);
        } else {
          Markers<Format>::step(chipType_, buf_, len_, existing_);
        }
      }
    } else {
      columnBit_ = columnBitFor(chipType_, variant_);
      gate_ = &MetaInfo::kAlwaysSlow;
      if constexpr (requires { Format::markers; }) Markers<Format>::stepAny(chipType_, buf_, len_, existing_);
    }
  }

  // ---- Geometry
  static U32 entries(U32 chipType, U8 variant) { return geometryEntries(kGeometry, chipType, variant); }
  static U16 width(U32 chipType, U8 variant) { return geometryWidth(kGeometry, chipType, variant); }
  // tableWidth and index_min for tables, regWidth for registers: member templates, so that a view
  // instantiates only the forms of its kind.
  template <int = 0>
  static U16 tableWidth(U32 chipType, U8 variant) requires(!kRegister) {
    return geometryWidth(kGeometry, chipType, variant);
  }
  template <int = 0>
  static U16 regWidth(U32 chipType, U8 variant) requires(kRegister) {
    return geometryWidth(kGeometry, chipType, variant);
  }
  template <int = 0>
  static U32 index_min(U32 chipType, U8 variant) requires(!kRegister) {
    return geometryIndexMin(kGeometry, chipType, variant);
  }
  static U32 arrayElements(U32 chipType, U8 variant) {
    return geometryArrayElements(kGeometry, chipType, variant);
  }
  static bool getSchanAddress(U32 chipType, U8 variant, U32& address, U8& accType, U8& dstBlk, U16 identifier,
                              U32 tableEntry, U16 arrayIndex) {
    return geometrySchanAddress(kGeometry, chipType, variant, address, accType, dstBlk, identifier,
                                tableEntry, arrayIndex);
  }
  U16 width() const override { return width(chipType_, variant_); }
  U32 entries() const override { return entries(chipType_, variant_); }
  template <int = 0>
  U32 index_min() const requires(!kRegister) {
    return index_min<>(chipType_, variant_);
  }
  U32 arrayElements() const { return arrayElements(chipType_, variant_); }
  bool getSchanAddress(U32& address, U8& accType, U8& dstBlk, U16 identifier, U32 tableEntry,
                       U16 arrayIndex) const override {
    return getSchanAddress(chipType_, variant_, address, accType, dstBlk, identifier, tableEntry, arrayIndex);
  }

  // ---- Access by field id
  U16 fieldWidth(U32 fieldId) const override {
    traceOp(ViewOp::fieldWidth, -1);
    int const f = Format::indexOf(fieldId);
    if (f < 0) MetaInfo::failUnknown(kInfo, ViewOp::fieldWidth, -1);
    int const c = column();
    return c >= 0 ? Format::fields[f].pos[c].width : 0;
  }
  U16 fieldOffset(U32 fieldId) const override {
    traceOp(ViewOp::fieldOffset, -1);
    int const f = Format::indexOf(fieldId);
    if (f < 0) MetaInfo::failUnknown(kInfo, ViewOp::fieldOffset, -1);
    return position(f, ViewOp::fieldOffset).offset;
  }
  U64 getField64(U32 fieldId) const override {
    traceOp(ViewOp::getField64, -1, fieldId);
    int const f = Format::indexOf(fieldId);
    if (f < 0) MetaInfo::failUnknown(kInfo, ViewOp::getField64, -1);
    (void)position(f, ViewOp::getField64);
    return getById(f, std::make_index_sequence<Format::fieldCount>{});
  }
  void setField64(U32 fieldId, U64 value) override {
    traceOp(ViewOp::setField64, -1, 0, 0);
    int const f = Format::indexOf(fieldId);
    if (f < 0) MetaInfo::failUnknown(kInfo, ViewOp::setField64, -1);
    if constexpr (requires { Format::readOnlyIds; }) {
      for (U32 const r : Format::readOnlyIds) {
        if (r == fieldId) MetaInfo::failUnknown(kInfo, ViewOp::setField64, -1);
      }
    }
    setById(f, value, std::make_index_sequence<Format::fieldCount>{});
  }

  // ---- The whole entry: the image ANDed with the chip type's field mask
  AllFields getAllFields() const {
    traceOp(ViewOp::getAllFields, -1);
    int const c = column();
    if (c < 0) MetaInfo::failNoLayout(kInfo, ViewOp::getAllFields, chipType_, variant_);
    if (len_ < kAllWords * 4) MetaInfo::failLength(kInfo, ViewOp::getAllFields, -1, kAllWords * 4);
    AllFields result{};
    if constexpr (std::is_same_v<AllFields, U32>) {
      AsicUtils::maskBuf(reinterpret_cast<U32 const*>(buf_), 1, &result, 1, kMasks[c].data(), 1);
    } else {
      static_assert(AllFields::kWords >= kAllWords);
      AsicUtils::maskBuf(reinterpret_cast<U32 const*>(buf_), kAllWords, result.words, kAllWords,
                         kMasks[c].data(), kAllWords);
    }
    return result;
  }

  // The layout column of the view's chip type and variant, or -1.
  KELDA_VIEW_HOT int column() const { return columnBit_ != 0 ? std::countr_zero(unsigned(columnBit_)) : -1; }

 protected:
  // The recognition predicate of a table view (a view names it isMyEntry and forwards here): true where
  // the chip type has a layout, the image reaches every marker bit of the chip type and each reads 1; a
  // format without marker bits answers true there without reading the image. Never stops.
  static bool markersHold(U32 chipType, U8 const* buf, U16 len, U8 variant) {
    if (MetaInfo::trace().formats(8)) MetaInfo::tracePredicate(kInfo, chipType);
    if (chipType >= kChipTypes || columnOf(Format::chips, static_cast<U8>(chipType), variant) < 0)
      return false;
    if constexpr (requires { Format::markers; }) {
      MarkerBits const& m = Format::markers[chipType];
      for (int i = 0; i < m.count; ++i) {
        int const b = m.bit[i];
        if (len < b / 8 + 1) return false;
        U8 n = 0;
        AsicUtils::getBuf(buf, len, &n, sizeof(U8), 1, b);
        if (n != 0x1) return false;
      }
    }
    return true;
  }

  // ---- The five operations of one field. On a view of the hot column (below) whose gate is zero, the
  // field's position there, as compile-time constants, with no trace; else the trace, then the layout
  // column resolved at run time and the field's position in that column as compile-time constants (and the
  // view stays on that side: leaveHotSide).
  template <int F>
  KELDA_VIEW_HOT void fieldIs(FieldValue<Format::fields[F].kind> value) {
    if constexpr (kHot<F>.present()) {
      if (__builtin_expect(*gate_ == 0, 1)) {
        setAt<F, kHot<F>.offset, kHot<F>.width>(value);
        return;
      }
    }
    leaveHotSide();
    traceFieldOp<ViewOp::set, F>();
    atColumn<void, F>(ViewOp::set, [&](auto offset, auto width) { setAt<F, offset(), width()>(value); });
  }

  template <int F>
  KELDA_VIEW_HOT FieldValue<Format::fields[F].kind> fieldGet() const {
    using T = FieldValue<Format::fields[F].kind>;
    if constexpr (Format::fields[F].kind == FieldKind::ethAddr) {
      // The two sides meet on the address's six bytes in one word, which stays in a register, rather than
      // on the address or its number: each side swaps its own number, so that on the hot side the number's
      // mask folds into the swap's shift.
      return ethAddrOfBytes(fieldAddrBytes<F>());
    }
    if constexpr (kHot<F>.present()) {
      if (__builtin_expect(*gate_ == 0, 1)) return getAt<F, kHot<F>.offset, kHot<F>.width>();
    }
    leaveHotSide();
    traceFieldOp<ViewOp::get, F>();
    return atColumn<T, F>(ViewOp::get,
                          [&](auto offset, auto width) { return getAt<F, offset(), width()>(); });
  }

  // A MAC address field as its six bytes in address order (ethAddrBytesOfNumber of the number the image
  // holds), with the getter's trace and checks.
  template <int F>
  KELDA_VIEW_HOT U64 fieldAddrBytes() const {
    if constexpr (kHot<F>.present()) {
      if (__builtin_expect(*gate_ == 0, 1))
        return ethAddrBytesOfNumber(
            FieldCopy<Format>::template getNumber<F, kHot<F>.offset, kHot<F>.width>(buf_, len_));
    }
    leaveHotSide();
    traceFieldOp<ViewOp::get, F>();
    return ethAddrBytesOfNumber(atColumn<U64, F>(ViewOp::get, [&](auto offset, auto width) {
      return FieldCopy<Format>::template getNumber<F, offset(), width()>(buf_, len_);
    }));
  }

  template <int F>
  KELDA_VIEW_HOT void fieldGetInto(FieldValue<Format::fields[F].kind>& out) const {
    if constexpr (kHot<F>.present()) {
      if (__builtin_expect(*gate_ == 0, 1)) {
        FieldCopy<Format>::template getInto<F, kHot<F>.offset, kHot<F>.width>(buf_, len_, out);
        return;
      }
    }
    leaveHotSide();
    traceFieldOp<ViewOp::get, F>();
    atColumn<void, F>(ViewOp::get, [&](auto offset, auto width) {
      FieldCopy<Format>::template getInto<F, offset(), width()>(buf_, len_, out);
    });
  }

  template <int F>
  KELDA_VIEW_HOT U16 fieldLen() const {
    if (__builtin_expect(*gate_ == 0, 1)) return kHot<F>.width;
    leaveHotSide();
    traceFieldOp<ViewOp::len, F>();
    return widthAt<F>();
  }

  template <int F>
  bool fieldValid() const {
    if (__builtin_expect(*gate_ == 0, 1)) return kHot<F>.present();
    leaveHotSide();
    traceFieldOp<ViewOp::valid, F>();
    return fieldLen<F>() != 0;
  }

  template <int F>
  U16 fieldOffsetOf() const {
    traceFieldOp<ViewOp::offset, F>();
    return position(F, ViewOp::offset).offset;
  }

  // The hot column: chip type 0's where it does not depend on the variant (kHotBit 0: none). A view of a
  // chip type with that column has the facility's state word as its gate (zero: every level and coverage
  // off, so no operation would trace), and takes each field at its position there after one test of the
  // gate; every other view's gate is never zero, so its operations trace and pick the column as before.
  static constexpr int kHotColumn = Format::chips[0].any;
  static constexpr U8 kHotBit = kHotColumn >= 0 ? static_cast<U8>(1u << kHotColumn) : U8(0);
  // The chip types whose column is the hot one whatever the variant, as bits.
  static constexpr U32 kHotChipTypes = [] {
    U32 bits = 0;
    for (int t = 0; t < kChipTypes; ++t)
      bits |= kHotColumn >= 0 && Format::chips[t].any == kHotColumn ? 1u << t : 0u;
    return bits;
  }();
  // One compare where a single chip type has the hot column; else a bound expected to hold, so that the
  // hot side runs straight through without a taken branch, and a bit test.
  KELDA_VIEW_HOT static bool isHotChipType(U8 chipType) {
    if constexpr (std::has_single_bit(kHotChipTypes)) {
      return chipType == std::countr_zero(kHotChipTypes);
    } else {
      return __builtin_expect(chipType < 32, 1) && ((kHotChipTypes >> chipType) & 1) != 0;
    }
  }
  template <int F>
  static constexpr FieldPos kHot = kHotColumn >= 0 ? Format::fields[F].pos[kHotColumn] : FieldPos{};
  // A view whose operation took the side that traces stays on that side for the rest of its life (its gate
  // becomes MetaInfo::kAlwaysSlow). The trace call may write any memory whose address has been taken, the
  // caller's image too, so after it the image is read back from memory; were the next operation free to
  // go back to the hot positions, the hot code would meet that side with an image it knows nothing of, and
  // the fields of a local image the caller cleared would not fold into constants. The side that traces
  // still traces only while a level or coverage is on and copies the fields at the same positions, so a
  // view reads, writes and traces the same either way.
  KELDA_VIEW_HOT void leaveHotSide() const { gate_ = &MetaInfo::kAlwaysSlow; }

  // Calls fn(offset, width) with the field's position in the view's column as integral constants; stops
  // where the field is absent. One test of the column bit per distinct position of the field.
  template <int F>
  static constexpr FieldGroups kGroups = fieldGroups<Format, F>();

  template <int F, int G = 0>
  KELDA_VIEW_HOT U16 widthAt() const {
    if constexpr (G >= kGroups<F>.count) {
      return 0;
    } else {
      if ((columnBit_ & kGroups<F>.columns[G]) != 0) return kGroups<F>.pos[G].width;
      return widthAt<F, G + 1>();
    }
  }

  template <class R, int F, int G = 0, class Fn>
  KELDA_VIEW_HOT R atColumn(ViewOp op, Fn const& fn) const {
    if constexpr (G >= kGroups<F>.count) {
      MetaInfo::failAbsent(kInfo, op, F, chipType_, variant_);
    } else {
      constexpr FieldPos p = kGroups<F>.pos[G];
      if (__builtin_expect((columnBit_ & kGroups<F>.columns[G]) != 0, 1)) {
        return fn(std::integral_constant<int, p.offset>{}, std::integral_constant<int, p.width>{});
      }
      return atColumn<R, F, G + 1>(op, fn);
    }
  }

  template <int F, int Offset, int Width>
  KELDA_VIEW_HOT void setAt(FieldValue<Format::fields[F].kind> const& value) {
    FieldCopy<Format>::template set<F, Offset, Width>(buf_, len_, value);
  }

  template <int F, int Offset, int Width>
  KELDA_VIEW_HOT FieldValue<Format::fields[F].kind> getAt() const {
    return FieldCopy<Format>::template get<F, Offset, Width>(buf_, len_);
  }

  // The operation's trace line, built only when its level is on or the facility's coverage is (a
  // coverage-only line is handed over with its level marked off). It tests the process-wide trace word
  // (one load) and whether the facility's handle is bound: while no handle formats anything that is all it
  // costs; otherwise the cold side binds the handle and tests the facility's level for the operation, so a
  // level switched on while a view lives takes effect at its next operation.
  KELDA_VIEW_HOT void traceOp(ViewOp op, int field, U32 fieldId = 0, int level = 8) const {
    if (__builtin_expect(Qit::TraceHandle::anyFormats() || MetaInfo::boundTrace == nullptr, 0)) {
      MetaInfo::traceOpSlow(kInfo, op, field, chipType_, variant_, fieldId, level);
    }
  }
  // traceOp of a field operation, through the call that keeps the caller's registers (traceSite).
  template <ViewOp Op, int F>
  KELDA_VIEW_HOT void traceFieldOp() const {
    if (__builtin_expect(Qit::TraceHandle::anyFormats() || MetaInfo::boundTrace == nullptr, 0)) {
      MetaInfo::traceSite(MetaInfo::kTraceSite<Format, Op, F>, chipType_, variant_);
    }
  }

  // The field's position on the view's chip type and variant; stops where it is absent.
  FieldPos position(int field, ViewOp op) const {
    int const c = column();
    if (c >= 0) {
      FieldPos const p = Format::fields[field].pos[c];
      if (p.present()) return p;
    }
    MetaInfo::failAbsent(kInfo, op, field, chipType_, variant_);
  }

 private:
  template <int F>
  static U64 getAs64(EntryView const& v) {
    if constexpr (isIntegerKind(Format::fields[F].kind)) {
      return static_cast<U64>(v.template fieldGet<F>());
    } else {
      MetaInfo::failUnknown(kInfo, ViewOp::getField64, F);
    }
  }
  template <int F>
  static void setAs64(EntryView& v, U64 value) {
    if constexpr (isIntegerKind(Format::fields[F].kind)) {
      v.template fieldIs<F>(static_cast<FieldValue<Format::fields[F].kind>>(value));
    } else {
      MetaInfo::failUnknown(kInfo, ViewOp::setField64, F);
    }
  }
  // By-id dispatch to the typed operation of field f.
  template <std::size_t... I>
  U64 getById(int f, std::index_sequence<I...>) const {
    U64 r = 0;
    (void)((f == static_cast<int>(I) ? (r = getAs64<static_cast<int>(I)>(*this), true) : false) || ...);
    return r;
  }
  template <std::size_t... I>
  void setById(int f, U64 value, std::index_sequence<I...>) {
    (void)((f == static_cast<int>(I) ? (setAs64<static_cast<int>(I)>(*this, value), true) : false) || ...);
  }

  // The one-hot bit of the layout column of the view's chip type and variant (0: no layout), fixed at
  // construction so that a field access tests one byte instead of looking the column up.
  U8 columnBit_;
  // The word each field operation tests first: the facility's state word on a view of the hot column
  // (once the handle is bound) until one of its operations takes the side that traces, else
  // MetaInfo::kAlwaysSlow.
  mutable std::uint32_t const* gate_;

  // The column bits of the chip types, one byte each, in one constant (no table load).
  static constexpr U64 kChipColumnBits = [] {
    U64 packed = 0;
    for (int t = 0; t < kChipTypes; ++t) packed |= U64(chipColumnBits<Format>()[t]) << (8 * t);
    return packed;
  }();
  KELDA_VIEW_HOT static U8 columnBitFor(U8 chipType, U8 variant) {
    if (chipType >= kChipTypes) return 0;
    U8 const bit = static_cast<U8>(kChipColumnBits >> (8 * chipType));
    return bit != kVariantColumn ? bit : columnBitOf(Format::chips, chipType, variant);
  }
};

// ---- Fixed views: the layout column known at compile time -------------------------------------------------
//
// The hot roads (the MAC entry pack and unpack, the FIFO decode, the VLAN translation entries) reach their
// fields through a fixed view: the same fields and accessors as the format's view, for one layout column
// fixed at compile time, so that each access is the hand-written shift and mask with the image length and
// value range checks. A fixed view is not made directly: withView<View>(chipType, buf, len, existing,
// variant, fn) resolves the column once and calls fn with the fixed view of that column, or with the
// format's own view (View) where the trace facility has a level or coverage on when it is called, or where
// the chip type has no layout. fn is generic (a lambda taking `auto& view`) and uses the accessors only;
// it must return the same type for every view. Everything but the traces is the same on both sides: the
// positions come from the one format table, the copies and checks are FieldCopy's, the marker step is the
// view's, and every assertion names the view's operation as the format's view does; a fixed view traces
// nothing because it is only made while the facility is off, as the format's view made then would.
//
// Declaring one, in the format's header after the format and before the view (the view names it as
// AtColumn):
//
//   KELDA_FIXED_VIEW(MyEntryAt, MyEntryFormat, KELDA_VIEW_ACCESSORS(KELDA_MY_ENTRY_FIELDS))
//   class MyEntry : public EntryView<MyEntry, MyEntryFormat> {
//    public:
//     template <int C>
//     using AtColumn = MyEntryAt<C>;
//     ...
//   };
//
// A fixed view may also lie over an entry that another record carries at bit Base of the caller's buffer
// (MyEntryAt<C, Base>, made directly by that record's decode): field n of the entry is then bit Base + n of
// the buffer, the length checks count the buffer's bytes, and the offsets it reports are the entry's own.
// The record's decode takes it only where every field of the column lies within the entry the record
// carries (fitsWithin), so that it reads what a view over a copy of the carried entry would read.
//
// A fixed view with AtRest true (MyEntryAt<C, Base, true>) is over an image that nothing writes while the
// view reads it, such as a record the chip wrote: its reads take one load at each field's first byte where
// the image holds 8 bytes from there (AsicUtils::getBufAtRest). Its values, checks and writes are the
// same.
template <class Format, int Column, int Base = 0, bool AtRest = false>
class FixedView {
 public:
  using KeldaViewFormat = Format;
  static_assert(Column >= 0 && Column < Format::columns);
  static_assert(
      Base == 0 || !requires { Format::markers; }, "marker bits are at the start of the buffer");

  KELDA_VIEW_HOT FixedView(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant)
      : buf_(buf), len_(len), chipType_(static_cast<U8>(chipType)), variant_(variant) {
    if constexpr (requires { Format::markers; }) {
      // Where every chip type of the column has the same marker bits (the usual case), they are constants.
      constexpr int kShared = Markers<Format>::sharedByColumn(Column);
      if constexpr (kShared >= 0) {
        Markers<Format>::stepWith(Format::markers[kShared], Markers<Format>::kMasks[kShared], buf_, len_,
                                  existing);
      } else {
        Markers<Format>::step(chipType_, buf_, len_, existing);
      }
    }
  }

  U8* buf() const { return buf_; }
  U16 len() const { return len_; }
  U8 chipType() const { return chipType_; }
  U8 variant() const { return variant_; }
  static constexpr int column() { return Column; }
  static constexpr bool atRest() { return AtRest; }

  // A MAC address field (kind ethAddr) as the 48-bit number the image holds, first byte most significant:
  // the getter's address is ethAddrOfNumber of it, and its checks are the getter's.
  template <int F>
  KELDA_VIEW_HOT U64 ethAddrNumber() const {
    if constexpr (kPos<F>.present()) {
      return FieldCopy<Format>::template getNumber<F, Base + kPos<F>.offset, kPos<F>.width, AtRest>(buf_,
                                                                                                    len_);
    } else {
      MetaInfo::failAbsent(kFormatInfo<Format>, ViewOp::get, F, chipType_, variant_);
    }
  }

 protected:
  template <int F>
  static constexpr FieldPos kPos = Format::fields[F].pos[Column];

  template <int F>
  KELDA_VIEW_HOT void fieldIs(FieldValue<Format::fields[F].kind> value) {
    if constexpr (kPos<F>.present()) {
      FieldCopy<Format>::template set<F, Base + kPos<F>.offset, kPos<F>.width>(buf_, len_, value);
    } else {
      MetaInfo::failAbsent(kFormatInfo<Format>, ViewOp::set, F, chipType_, variant_);
    }
  }

  template <int F>
  KELDA_VIEW_HOT FieldValue<Format::fields[F].kind> fieldGet() const {
    if constexpr (kPos<F>.present()) {
      return FieldCopy<Format>::template get<F, Base + kPos<F>.offset, kPos<F>.width, AtRest>(buf_, len_);
    } else {
      MetaInfo::failAbsent(kFormatInfo<Format>, ViewOp::get, F, chipType_, variant_);
    }
  }

  template <int F>
  KELDA_VIEW_HOT void fieldGetInto(FieldValue<Format::fields[F].kind>& out) const {
    if constexpr (kPos<F>.present()) {
      FieldCopy<Format>::template getInto<F, Base + kPos<F>.offset, kPos<F>.width>(buf_, len_, out);
    } else {
      MetaInfo::failAbsent(kFormatInfo<Format>, ViewOp::get, F, chipType_, variant_);
    }
  }

  template <int F>
  static constexpr U16 fieldLen() {
    return kPos<F>.width;
  }

  template <int F>
  static constexpr bool fieldValid() {
    return kPos<F>.present();
  }

  template <int F>
  U16 fieldOffsetOf() const {
    if constexpr (kPos<F>.present()) {
      return kPos<F>.offset;
    } else {
      MetaInfo::failAbsent(kFormatInfo<Format>, ViewOp::offset, F, chipType_, variant_);
    }
  }

 private:
  U8* buf_;
  U16 len_;
  U8 chipType_;
  U8 variant_;
};

// After the parameters of the lambda handed to withView (`[&](auto& v) KELDA_VIEW_LAMBDA {...}`): each
// column's copy of the lambda is then inlined into its branch, so that the fixed view lives in registers.
#define KELDA_VIEW_LAMBDA __attribute__((always_inline))

// A fixed view class template Name<Column, Base = 0, AtRest = false> over Format with the accessors that Body
// declares (KELDA_VIEW_ACCESSORS and KELDA_VIEW_READERS of the format's lists).
#define KELDA_FIXED_VIEW(Name, Format, ...)                                \
  template <int Column, int Base = 0, bool AtRest = false>                 \
  class Name : public ::KeldaL2::FixedView<Format, Column, Base, AtRest> { \
   public:                                                                 \
    using KeldaViewFormat = Format;                                        \
    using ::KeldaL2::FixedView<Format, Column, Base, AtRest>::FixedView;   \
    __VA_ARGS__                                                            \
  };

namespace MetaInfo {
// Per chip type, its layout column where that does not depend on the variant, else kVariantColumns (-1:
// no layout).
inline constexpr S8 kVariantColumns = -2;
template <class Format>
inline constexpr std::array<S8, 256> kChipColumns = [] {
  std::array<S8, 256> columns{};
  for (int t = 0; t < 256; ++t) {
    if (t >= kChipTypes) {
      columns[t] = -1;
      continue;
    }
    ChipLayouts const& l = Format::chips[t];
    columns[t] = l.any >= 0 ? l.any : l.count > 0 ? kVariantColumns : S8(-1);
  }
  return columns;
}();

// The format's own view, out of line: the hot code around the fixed views then keeps its registers. The
// out-of-line sides take a copy of the caller's lambda (its captures are references), so that the hot side
// keeps the captured values in registers rather than building the closure in memory.
template <class View, class R, class Fn>
[[gnu::noinline, gnu::cold]] R withRuntimeView(ChipType_ chipType, U8* buf, U16 len, bool existing,
                                               U8 variant, Fn fn) {
  View view(chipType, buf, len, existing, variant);
  return fn(view);
}

template <class View, class R, class Fn>
[[gnu::noinline]] R withVariantColumn(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                                      Fn& fn);
template <class View, class R, class Fn>
[[gnu::noinline, gnu::cold]] R withViewSlow(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                                            Fn fn);

// The fixed view of column `column` while the facility's state word is zero, else withViewSlow (or where
// the column is none, the format's view). The state word is tested in the branch of the column, after the
// column's load: testing it first, before the column, made the shortest views (a key of a few fields)
// about a quarter slower, for the same instructions.
template <class View, class R, int C, class Fn>
KELDA_VIEW_HOT R withColumn(int column, ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                            Fn& fn) {
  if constexpr (C == View::KeldaViewFormat::columns) {
    if (column == kVariantColumns) {
      // A copy made here and handed over by reference: a closure passed by value goes through a second copy
      // on the stack whose wide loads wait for the first one's stores.
      Fn copy = fn;
      return withVariantColumn<View, R>(chipType, buf, len, existing, variant, copy);
    }
    return withRuntimeView<View, R>(chipType, buf, len, existing, variant, fn);
  } else {
    if (column == C) {
      if (__builtin_expect(*boundState != 0, 0))
        return withViewSlow<View, R>(chipType, buf, len, existing, variant, fn);
      typename View::template AtColumn<C> view(chipType, buf, len, existing, variant);
      return fn(view);
    }
    return withColumn<View, R, C + 1>(column, chipType, buf, len, existing, variant, fn);
  }
}

template <class View, class R, class Fn>
[[gnu::noinline]] R withViewOther(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant, Fn& fn);
template <class View, class R, class Fn>
[[gnu::noinline]] R withViewOtherByValue(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                                         Fn fn);

// withView's test of the chip type, by the chip type itself rather than by its column loaded from
// kChipColumns: each chip type whose layout column does not depend on the variant has its branch, with the
// column a constant, taken while the facility's state word is zero. Everything else (a level or coverage
// on, a column that depends on the variant, no layout) falls through to the one call of withViewOther at
// the end: one call site off the fixed views' road, so that the branches of the fixed views stay short and
// straight, and a small closure needs no stack frame on the road.
template <class View, class R, int T, class Fn>
KELDA_VIEW_HOT R withChipType(U8 chipType, ChipType_ fullChipType, U8* buf, U16 len, bool existing,
                              U8 variant, Fn& fn) {
  if constexpr (T == kChipTypes) {
    // A closure of two words or less goes in registers; a larger one is copied once, here, and handed over
    // by reference (passed by value, it would be copied a second time on the stack).
    if constexpr (sizeof(Fn) <= 16 && std::is_trivially_copyable_v<Fn>) {
      return withViewOtherByValue<View, R>(fullChipType, buf, len, existing, variant, fn);
    } else {
      Fn copy = fn;
      return withViewOther<View, R>(fullChipType, buf, len, existing, variant, copy);
    }
  } else {
    constexpr int kColumn = kChipColumns<typename View::KeldaViewFormat>[T];
    if constexpr (kColumn >= 0) {
      if (__builtin_expect(chipType == T, 1) && __builtin_expect(*boundState == 0, 1)) {
        typename View::template AtColumn<kColumn> view(fullChipType, buf, len, existing, variant);
        return fn(view);
      }
    }
    return withChipType<View, R, T + 1>(chipType, fullChipType, buf, len, existing, variant, fn);
  }
}

// A chip type whose column depends on the variant: the column of this variant.
template <class View, class R, class Fn>
[[gnu::noinline]] R withVariantColumn(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                                      Fn& fn) {
  int const column = columnOf(View::KeldaViewFormat::chips, static_cast<U8>(chipType), variant);
  return withColumn<View, R, 0>(column, chipType, buf, len, existing, variant, fn);
}

// The side of withView taken while the facility's state word is not zero (a level or coverage on, or the
// handle not bound yet): binds the handle, then the format's own view where some level or coverage is on,
// else the fixed view. Out of line, so that no call on the fixed views' road comes before their accesses
// (a local image the caller cleared then stays known to the compiler).
template <class View, class R, class Fn>
[[gnu::noinline, gnu::cold]] R withViewSlow(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                                            Fn fn) {
  using Format = typename View::KeldaViewFormat;
  int const column = traceMayFormatAnySlow() ? -1 : kChipColumns<Format>[static_cast<U8>(chipType)];
  return withColumn<View, R, 0>(column, chipType, buf, len, existing, variant, fn);
}

// The side of withView for all but a fixed column while the facility is off: the column of the chip type's
// variant, or the format's view where it has none; withViewSlow while the state word is not zero.
template <class View, class R, class Fn>
KELDA_VIEW_HOT R withViewOtherBody(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant, Fn& fn) {
  if (*boundState != 0) return withViewSlow<View, R>(chipType, buf, len, existing, variant, fn);
  using Format = typename View::KeldaViewFormat;
  int column = kChipColumns<Format>[static_cast<U8>(chipType)];
  if (column == kVariantColumns) column = columnOf(Format::chips, static_cast<U8>(chipType), variant);
  return withColumn<View, R, 0>(column, chipType, buf, len, existing, variant, fn);
}
template <class View, class R, class Fn>
[[gnu::noinline]] R withViewOther(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant, Fn& fn) {
  return withViewOtherBody<View, R>(chipType, buf, len, existing, variant, fn);
}
template <class View, class R, class Fn>
[[gnu::noinline]] R withViewOtherByValue(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                                         Fn fn) {
  return withViewOtherBody<View, R>(chipType, buf, len, existing, variant, fn);
}
}  // namespace MetaInfo

// The layout column of View's format for chipType, as MetaInfo::kChipColumns holds it.
template <class View>
constexpr int viewColumnOf(ChipType_ chipType) {
  return MetaInfo::kChipColumns<typename View::KeldaViewFormat>[static_cast<U8>(chipType)];
}

// withView calls fn with a view of the image: the fixed view of the layout column of chipType and variant
// while every trace level and coverage of the views' facility is off, else (or where the chip type has no
// layout) View itself, made with the same arguments. Returns what fn returns.
//
// withViewAt is withView with the column looked up by the caller (viewColumnOf<View>(chipType)), for one that
// keeps it per chip model and hands it over with each image.
template <class View, class Fn>
KELDA_VIEW_HOT auto withViewAt(int column, ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant,
                               Fn&& fn)
    -> decltype(fn(std::declval<typename View::template AtColumn<0>&>())) {
  using R = decltype(fn(std::declval<typename View::template AtColumn<0>&>()));
  return MetaInfo::withColumn<View, R, 0>(column, chipType, buf, len, existing, variant, fn);
}

template <class View, class Fn>
KELDA_VIEW_HOT auto withView(ChipType_ chipType, U8* buf, U16 len, bool existing, U8 variant, Fn&& fn)
    -> decltype(fn(std::declval<typename View::template AtColumn<0>&>())) {
  using R = decltype(fn(std::declval<typename View::template AtColumn<0>&>()));
  return MetaInfo::withChipType<View, R, 0>(static_cast<U8>(chipType), chipType, buf, len, existing, variant,
                                            fn);
}

}  // namespace KeldaL2
