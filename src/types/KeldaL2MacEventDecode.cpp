// FIFO record and L2 entry decoding of KeldaL2::MacEvent.
//
// Every field is read through the entry views (the FIFO record view and the L2 entry view), which know the
// bit layouts per chip type; this file decides which view, which variant and what to make of the fields. It
// runs once per FIFO record, in one function: the views lie over the caller's bytes; while the views' trace
// facility is off the L2 entry is read where the record carries it (a fixed entry view at the entry's bit in
// the record), else out of a 32-byte copy of it on the stack through the traced views. What the decode keeps
// of the chip model (its row's facts, the catalogue records of its entries and their layout columns) is one
// look-up, made on the model's first record, and the decode's own trace gate is one load of the facility's
// state word. Traces and drops are formatted out of line, so that the record road keeps its registers.
//
// Records come from the chip: before anything is written into the event, the record is checked (a chip model
// with a decoding, a length that holds the model's record, the catalogue record of the entry width, the two
// halves of a double-wide entry agreeing on the static bit, the valid bit and the key type). A record that
// fails is traced at level 0, counted and dropped, and the event stays as it was.
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "KeldaCentral/KeldaChipModels.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "types/KeldaL2MacEvent.h"
#include "types/KeldaL2Types.h"

namespace KeldaL2 {

namespace {

std::uint64_t undecodable = 0;

// The size of the entry image handed to parseL2xEntry: room for the widest L2 entry of any chip type.
constexpr std::int32_t entryImageBytes = 32;

// The chip's destination-type code of a trunk destination: 1 on every model with a decoding.
constexpr std::uint8_t trunkDestType = 1;

[[gnu::cold, gnu::noinline]] bool drop(char const* function, char const* reason, std::uint32_t chipModel) {
  ++undecodable;
  QTRACE(typesTrace(), 0, function << " dropped record: " << reason << " chipModel " << chipModel);
  return false;
}

struct EntryLayout {
  std::uint32_t chipType;
  std::uint8_t variant;
  std::uint16_t bytes;  // the entry's size in bytes: the image must hold at least this
};

// What the decode keeps of a chip model from its first record on, one look-up per record: the facts of its
// row in the chip model table and, where the row says the decode knows its FIFO records and L2 entries, the
// catalogue records of its single- and double-wide L2 entry (null where it has none; the catalogue keeps
// them), the variant of each and the L2 entry view's layout column of each (-1 where it has none, or its
// variant has no layout).
struct alignas(32) ModelDecode {
  // The model's road (1 + its index in kRoads) where it has one, else 0; 0 also until the model is resolved.
  std::uint8_t road = 0;
  bool resolved = false;
  bool decodable = false;
  ChipType_ chipType = 0;
  std::int8_t recordColumn = -1;  // the FIFO record view's column of the chip type (viewColumnOf)
  std::int8_t singleColumn = -1;
  std::int8_t wideColumn = -1;
  std::uint8_t singleVariant = 0;
  std::uint8_t wideVariant = 0;
  std::int32_t recordBytes = 0;  // signed, as the caller's record length it is compared with
  L2MemRegParam const* single = nullptr;
  L2MemRegParam const* wide = nullptr;
};
std::array<ModelDecode, KeldaCentral::kChipModelSlots> models;

std::uint8_t entryVariant(L2MemRegParam const* param) {
  return param != nullptr ? std::uint8_t(param->version() & 0xff) : 0;
}
std::int8_t entryColumn(ChipType_ chipType, L2MemRegParam const* param) {
  if (param == nullptr) return -1;
  return std::int8_t(columnOf(L2EntryFormat::chips, std::uint8_t(chipType), entryVariant(param)));
}

ModelDecode const& resolveModel(std::uint32_t chipModel);

// The decode's facts of a chip model, null where it has no decoding (or is not a chip model).
KELDA_VIEW_HOT ModelDecode const* decodableModel(std::uint32_t chipModel) {
  if (chipModel >= KeldaCentral::kChipModelSlots) return nullptr;
  ModelDecode const& kept = models[chipModel];
  ModelDecode const& m = __builtin_expect(kept.resolved, 1) ? kept : resolveModel(chipModel);
  return m.decodable ? &m : nullptr;
}

// The view parameters of the single- or double-wide entry of a decodable model. False when the chip has no
// such entry.
KELDA_VIEW_HOT bool entryLayout(ModelDecode const& model, bool wide, EntryLayout& out) {
  L2MemRegParam const* const param = wide ? model.wide : model.single;
  if (param == nullptr) return false;
  out.chipType = model.chipType;
  out.variant = wide ? model.wideVariant : model.singleVariant;
  out.bytes = std::uint16_t(param->entryWords() * 4);
  return true;
}

// The "KeldaL2Types" facility's gate on the record road: its state word (zero while every level and
// coverage are off), bound on the first test that finds it not zero; before that a word that is never zero.
constexpr std::uint32_t kUnboundTypesState = 1;
std::uint32_t const* typesState = &kUnboundTypesState;

[[gnu::cold, gnu::noinline]] bool typesFormatsSlow(int level) {
  Qit::TraceHandle& h = typesTrace();
  typesState = &h.stateWord();
  return h.formats(level);
}

// Whether a statement of the facility at `level` must be formatted (as typesTrace().formats(level)).
KELDA_VIEW_HOT bool typesFormats(int level) {
  return __builtin_expect(*typesState != 0, 0) && typesFormatsSlow(level);
}

// The entry trace of a decode ("convertFromL2Mod" at level 8), formatted out of line.
[[gnu::cold, gnu::noinline]] void traceEntry(char const* text, char const* file, int line,
                                             char const* function) {
  Qit::TraceHandle& h = typesTrace();
  Qit::traceHelper(h.component(), "<unknown>", text, 8, h.enabled(8), file, line, function);
}

// The L2 entry a FIFO record carries: bits Base .. Base + Width - 1 of a record of record column C.
template <int RecordColumn>
constexpr FieldPos kCarriedEntry =
    L2ModFifoEntryFormat::fields[L2ModFifoEntryFormat::l2Entry].pos[RecordColumn];

// The L2 entry layout columns (bit c for column c) of the chip types whose FIFO records are of record column
// C: the columns whose fixed entry view the decode lays over such a record.
constexpr unsigned carriedColumns(int recordColumn) {
  unsigned columns = 0;
  for (std::uint8_t t = 0; t < kChipTypes; ++t) {
    if (columnOf(L2ModFifoEntryFormat::chips, t, 0) != recordColumn) continue;
    ChipLayouts const& l = L2EntryFormat::chips[t];
    if (l.any >= 0) columns |= 1u << l.any;
    for (int i = 0; i < l.count; ++i) columns |= 1u << l.column[i];
  }
  return columns;
}

// Calls fn with the fixed L2 entry view of layout column `column`, one of carriedColumns(RecordColumn), over
// the entry where a record of record column RecordColumn carries it (the last such column is taken without a
// test).
template <int RecordColumn, bool AtRest, int EntryColumn = 0, class Fn>
KELDA_VIEW_HOT bool withCarriedEntry(int column, std::uint8_t* record, std::uint16_t len, ChipType_ chipType,
                                     std::uint8_t variant, Fn const& fn) {
  constexpr unsigned carried = carriedColumns(RecordColumn);
  static_assert(EntryColumn < L2EntryFormat::columns && (carried >> EntryColumn) != 0);
  if constexpr (((carried >> EntryColumn) & 1) == 0) {
    return withCarriedEntry<RecordColumn, AtRest, EntryColumn + 1>(column, record, len, chipType, variant,
                                                                   fn);
  } else {
    constexpr FieldPos entry = kCarriedEntry<RecordColumn>;
    static_assert(fitsWithin<L2EntryFormat>(EntryColumn, entry.width),
                  "every field of the entry lies within the entry the record carries");
    if constexpr ((carried >> (EntryColumn + 1)) != 0) {
      if (column != EntryColumn)
        return withCarriedEntry<RecordColumn, AtRest, EntryColumn + 1>(column, record, len, chipType, variant,
                                                                       fn);
    }
    L2EntryAt<EntryColumn, entry.offset, AtRest> view(chipType, record, len, true, variant);
    return fn(view);
  }
}

// ---- Roads: the record column and entry columns of a model fixed at compile time.
//
// A road is one record column with the entry columns of a model's single- and double-wide entry (-1: none).
// On its road a record is decoded by the fixed views of those columns, made with the road's length (the
// smallest record of the models of its record column; the caller's record, at least the model's record, is
// as long or longer), so that the views' length checks are settled at compile time: one check of the
// record's length per record, and no look-up of a column. The decode on a road is the decode off it with
// those columns and that length as constants; the first record of a model, a record that fails a check and
// every record decoded while a trace may be on take the general decode.

// Bytes of a record of record column C that hold every one of its fields.
constexpr std::uint16_t recordFieldBytes(int recordColumn) {
  std::uint16_t bytes = 0;
  for (FieldRow const& f : L2ModFifoEntryFormat::fields) {
    FieldPos const p = f.pos[recordColumn];
    if (p.present() && p.minLen() > bytes) bytes = p.minLen();
  }
  return bytes;
}

// The length of the views on a road of record column C: the smallest record of the decodable models whose
// chip types have that record column (the chip model table's), or where there are none the bytes that hold
// the column's fields. A model takes a road only with a record at least this long.
constexpr std::uint16_t roadRecordBytes(int recordColumn) {
  std::uint32_t bytes = 0;
  for (KeldaCentral::ChipModelRow const& row : KeldaCentral::kChipModels) {
    if (!row.fifoDecodable ||
        columnOf(L2ModFifoEntryFormat::chips, std::uint8_t(row.chipType), 0) != recordColumn)
      continue;
    if (bytes == 0 || row.fifoRecordBytes < bytes) bytes = row.fifoRecordBytes;
  }
  return bytes >= recordFieldBytes(recordColumn) ? std::uint16_t(bytes) : recordFieldBytes(recordColumn);
}

struct Road {
  std::int8_t record = -1;
  std::int8_t single = -1;
  std::int8_t wide = -1;
};

// Every road a chip type can take: its record column, an entry column of one of its variants for the
// single-wide entry and one or none for the double-wide entry.
struct Roads {
  int count = 0;
  Road road[32] = {};
  constexpr void add(Road r) {
    for (int i = 0; i < count; ++i) {
      if (road[i].record == r.record && road[i].single == r.single && road[i].wide == r.wide) return;
    }
    road[count++] = r;
  }
};
constexpr Roads kRoads = [] {
  Roads roads;
  for (std::uint8_t t = 0; t < kChipTypes; ++t) {
    int const record = columnOf(L2ModFifoEntryFormat::chips, t, 0);
    if (record < 0) continue;
    ChipLayouts const& l = L2EntryFormat::chips[t];
    std::int8_t entry[4];
    int n = 0;
    if (l.any >= 0) entry[n++] = l.any;
    for (int i = 0; i < l.count; ++i) entry[n++] = std::int8_t(l.column[i]);
    for (int s = 0; s < n; ++s) {
      roads.add({std::int8_t(record), entry[s], -1});
      for (int w = 0; w < n; ++w) roads.add({std::int8_t(record), entry[s], entry[w]});
    }
  }
  return roads;
}();
static_assert(kRoads.count <= 32);

// The road of a model with these columns and record size, 1 + its index (0: none).
std::uint8_t roadOf(int record, int single, int wide, std::int32_t recordBytes) {
  for (int i = 0; i < kRoads.count; ++i) {
    Road const& r = kRoads.road[i];
    if (r.record == record && r.single == single && r.wide == wide && recordBytes >= roadRecordBytes(record))
      return std::uint8_t(i + 1);
  }
  return 0;
}

[[gnu::noinline]] ModelDecode const& resolveModel(std::uint32_t chipModel) {
  ModelDecode& m = models[chipModel];
  KeldaCentral::ChipModelRow const* const row = KeldaCentral::chipModelRow(chipModel);
  if (row != nullptr && row->fifoDecodable) {
    m.decodable = true;
    m.chipType = row->chipType;
    m.recordColumn = std::int8_t(viewColumnOf<L2ModFifoEntry>(row->chipType));
    m.recordBytes = std::int32_t(row->fifoRecordBytes);
    m.single = L2MemRegInfo::memRegRecord(chipModel, L2MemRegId::l2Entry);
    m.wide = L2MemRegInfo::memRegRecord(chipModel, L2MemRegId::l2EntryDwide);
    m.singleVariant = entryVariant(m.single);
    m.wideVariant = entryVariant(m.wide);
    m.singleColumn = entryColumn(row->chipType, m.single);
    m.wideColumn = entryColumn(row->chipType, m.wide);
    m.road = roadOf(m.recordColumn, m.singleColumn, m.wideColumn, m.recordBytes);
  }
  m.resolved = true;
  return m;
}

// A view's length: the caller's length, which has been checked to hold the record, capped at what a view
// takes (every field lies in the first 40 bytes).
std::uint16_t viewLength(std::int32_t len) { return std::uint16_t(len > 0xffff ? 0xffff : len); }

// True when a double-wide entry's halves agree; a single-wide entry always does.
template <class View>
KELDA_VIEW_HOT bool halvesAgree(View const& e) {
  if (!e.isStaticBitValid() && e.staticBit0() != e.staticBit1()) return false;
  if (!e.isValidValid() && e.valid0() != e.valid1()) return false;
  if (!e.isKeyTypeValid() && e.keyType0() != e.keyType1()) return false;
  return true;
}

}  // namespace

std::uint64_t MacEvent::undecodableRecords() { return undecodable; }

std::uint32_t MacEvent::fifoEntryBytes(std::uint32_t chipModel) const {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  if (row != nullptr && row->fifoRecordBytes != 0) return row->fifoRecordBytes;
  QTRACE(typesTrace(), 0,
         "fifoEntryBytes"
             << " unsupported chipModel " << chipModel);
  return 0;
}

// The fields the decode stores as read, 0 or 1, where it tests the bit: one bit wide on every layout.
constexpr bool oneBitEverywhere(int field) {
  for (int c = 0; c < L2EntryFormat::columns; ++c) {
    if (L2EntryFormat::fields[field].pos[c].width > 1) return false;
  }
  return true;
}
static_assert(oneBitEverywhere(L2EntryFormat::localSa) && oneBitEverywhere(L2EntryFormat::hitsa));

// Inline into each view's branch: an instance of this member template called from the decode is a call
// through the library's procedure linkage table, and its views would live in memory.
template <bool Into, class EntryView>
[[gnu::always_inline]] inline void MacEvent::fillFromEntry(EntryView const& e) {
  if constexpr (std::is_same_v<EntryView, L2Entry>) {
    hostIs(Bridging::MacVlanPair(e.macAddr(), Bridging::VlanId::unchecked(e.vlanId())));
  } else {
    // A fixed view traces nothing: the key made from the numbers the image holds, with one store.
    hostIs(
        Bridging::MacVlanPair::fromNumbers(e.template ethAddrNumber<L2EntryFormat::macAddr>(), e.vlanId()));
  }
  staticEntry_ = (e.isStaticBitValid() ? e.staticBit() : e.staticBit0()) != 0;
  stale_ = e.stale() != 0;
  valid_ = (e.isValidValid() ? e.valid() : e.valid0()) != 0;
  // One bit on every layout (oneBitEverywhere): the value is whether it is set.
  localSA_ = e.localSa() != 0;
  hitSA_ = e.hitsa() != 0;
  confirmed_ = e.confirmed() != 0;
  if (e.isSrcDiscardValid()) {
    srcDiscard_ = e.srcDiscard() != 0;
  } else if (Into) {
    srcDiscard_ = false;
  }
  if (e.isDstDiscardValid()) {
    dstDiscard_ = e.dstDiscard() != 0;
  } else if (Into) {
    dstDiscard_ = false;
  }
  keyType_ = e.isKeyTypeValid() ? e.keyType() : e.keyType0();
  if (e.isDestTypeValid()) {
    destType_ = e.destType();
  } else if (Into) {
    destType_ = 0;
  }

  bool trunk;
  if constexpr (std::is_same_v<EntryView, L2Entry>) {
    // The format's view traces each read: every one as it stands, in its order.
    trunk = (e.isTValid() && e.t() == 1) || e.destType() == trunkDestType;
  } else {
    // A fixed view traces nothing: the destination type (on every layout) is the one just stored.
    static_assert(L2EntryFormat::fields[L2EntryFormat::destType].pos[EntryView::column()].present());
    trunk = (e.isTValid() && e.t() == 1) || destType_ == trunkDestType;
  }
  // One destination form; with Into the other two get a fresh event's values.
  if (trunk) {
    trunk_ = true;
    trunkId_ = e.tgid();
    if (Into) {
      vfi_ = 0;
      vpg_ = 0;
      modId_ = KeldaCentral::ModId();
      portId_ = 0;
    }
  } else if (keyType_ == 3) {
    vfi_ = e.vfi();
    // The single-wide entry of chip type 3 has no virtual port group: `vpg` keeps its value there.
    if (e.isVpgValid()) {
      vpg_ = e.vpg();
    } else if (Into) {
      vpg_ = 0;
    }
    if (Into) {
      trunk_ = false;
      trunkId_ = 0;
      modId_ = KeldaCentral::ModId();
      portId_ = 0;
    }
  } else {
    std::uint8_t const moduleId = e.moduleId();
    if (moduleId <= 63) {
      modId_ = KeldaCentral::ModId(moduleId);
    } else if (Into) {
      modId_ = KeldaCentral::ModId();
    }
    portId_ = e.portNum();
    if (Into) {
      trunk_ = false;
      trunkId_ = 0;
      vfi_ = 0;
      vpg_ = 0;
    }
  }
}

// The fields fillFromEntry and takeRecord may leave as they are, and the width decodeRecord reads where the
// record has none, at a fresh event's values.
void MacEvent::decodedFieldsCleared() {
  wide_ = false;
  srcDiscard_ = false;
  dstDiscard_ = false;
  destType_ = 0;
  trunk_ = false;
  trunkId_ = 0;
  vfi_ = 0;
  vpg_ = 0;
  modId_ = KeldaCentral::ModId();
  portId_ = 0;
}

// The event from a record and the entry it carries, once the entry's halves are found to agree.
template <bool Into, class RecordView, class EntryView>
[[gnu::always_inline]] inline bool MacEvent::takeRecord(std::uint32_t chipModel, bool recordWide,
                                                        RecordView const& record, EntryView const& entry) {
  if (!halvesAgree(entry)) return drop("convertFromL2Mod", "double-wide halves disagree", chipModel);
  operation_ = record.operation();
  wide_ = recordWide;
  tblIndex_ = std::int32_t(record.entryAdr());
  fillFromEntry<Into>(entry);
  return true;
}

// The entry read out of a copy of it (bit n of the image is bit (n mod 8) of byte n/8 on the little-endian
// host) through withView, which takes the traced view while the views' facility is on.
template <class RecordView>
[[gnu::always_inline]] inline bool MacEvent::decodeFromCopy(std::uint32_t chipModel, bool recordWide,
                                                            RecordView const& record) {
  ModelDecode const& model = models[chipModel];
  Raw256 image;
  record.l2EntryInto(image);
  static_assert(sizeof(image.words) == entryImageBytes);
  EntryLayout layout;
  if (!entryLayout(model, recordWide, layout)) return drop("convertFromL2Mod", "no entry view", chipModel);
  return withView<L2Entry>(layout.chipType, reinterpret_cast<std::uint8_t*>(image.words), entryImageBytes,
                           true, layout.variant, [&](auto const& entry) KELDA_VIEW_LAMBDA {
                             return takeRecord<false>(chipModel, recordWide, record, entry);
                           });
}

// decodeFromCopy from a fixed record view, which comes here only where the record's chip types do not carry
// the entry's column (never on the chips' own layouts): out of line, and handed the view's bytes and
// length rather than the view, so that the hot side keeps the view in registers.
template <class RecordView>
[[gnu::noinline, gnu::cold]] bool MacEvent::decodeFixedFromCopy(std::uint32_t chipModel, bool recordWide,
                                                                std::uint8_t* bytes, std::uint16_t len) {
  RecordView const record(models[chipModel].chipType, bytes, len, true, 0);
  return decodeFromCopy(chipModel, recordWide, record);
}

// The decode of one record through a record view, with the entry columns of the model's single- and
// double-wide entry (constants on a road): inline into each branch of a record view, for the same reasons
// as fillFromEntry.
template <bool Into, class RecordView>
[[gnu::always_inline]] inline bool MacEvent::decodeRecord(std::uint32_t chipModel, RecordView const& record,
                                                          int singleColumn, int wideColumn) {
  // Where the record has no width, the event's (false on a fresh event).
  bool const recordWide = record.isEntryWidthValid() ? record.entryWidth() != 0 : !Into && wide_;
  if constexpr (!std::is_same_v<RecordView, L2ModFifoEntry>) {
    // The fixed record view: the views' facility is off (withView tested it), so the entry view is the
    // fixed one of the entry's column, laid over the record where that column is one the record's chip
    // types carry; else the copy, out of line.
    constexpr int recordColumn = RecordView::column();
    int const column = recordWide ? wideColumn : singleColumn;
    if (__builtin_expect(column >= 0 && ((carriedColumns(recordColumn) >> column) & 1) != 0, 1)) {
      ModelDecode const& model = models[chipModel];
      std::uint8_t const variant = recordWide ? model.wideVariant : model.singleVariant;
      return withCarriedEntry<recordColumn, RecordView::atRest()>(
          column, record.buf(), record.len(), model.chipType, variant,
          [&](auto const& entry)
              KELDA_VIEW_LAMBDA { return takeRecord<Into>(chipModel, recordWide, record, entry); });
    }
    if (Into) decodedFieldsCleared();
    return decodeFixedFromCopy<RecordView>(chipModel, recordWide, record.buf(), record.len());
  } else {
    return decodeFromCopy(chipModel, recordWide, record);
  }
}

// A record on road R of its model: the record column's fixed view, made with the road's length, and the
// road's entry columns. The record is one the chip wrote, read once: its views read it at rest. Each road
// starts on a 64-byte boundary: its time per record moved by a few percent with where the linker put it.
template <int R, bool Into>
[[gnu::aligned(64)]] bool MacEvent::decodeOnRoad(MacEvent& event, std::uint32_t chipModel,
                                                 std::uint8_t* record) {
  constexpr Road road = kRoads.road[R];
  L2ModFifoEntryAt<road.record, 0, true> const view(models[chipModel].chipType, record,
                                                    roadRecordBytes(road.record), true, 0);
  return event.decodeRecord<Into>(chipModel, view, road.single, road.wide);
}

// The decode of road `road` (1 + its index in kRoads; 0: none).
template <bool Into>
MacEvent::FifoDecoder::Road MacEvent::roadDecode(std::uint8_t road) {
  static constexpr auto decodes = []<std::size_t... R>(std::index_sequence<R...>) {
    return std::array<FifoDecoder::Road, sizeof...(R)>{&MacEvent::decodeOnRoad<int(R), Into>...};
  }
  (std::make_index_sequence<std::size_t(kRoads.count)>{});
  return road == 0 || road > decodes.size() ? nullptr : decodes[road - 1];
}

MacEvent::FifoDecoder MacEvent::fifoDecoder(std::uint32_t chipModel) {
  FifoDecoder d;
  d.chipModel_ = chipModel;
  d.recordBytes_ = MacEvent().fifoEntryBytes(chipModel);
  // The facilities' state words, bound here (the decode's gate and the views' bind on first use).
  typesState = &typesTrace().stateWord();
  MetaInfo::trace();
  d.typesState_ = typesState;
  d.viewsState_ = MetaInfo::boundState;
  ModelDecode const* const model = decodableModel(chipModel);
  if (model != nullptr && model->road != 0 && std::int64_t(d.recordBytes_) >= model->recordBytes) {
    d.road_ = roadDecode<false>(model->road);
    d.into_ = roadDecode<true>(model->road);
  }
  return d;
}

bool MacEvent::convertFromL2Mod(std::uint32_t chipModel, std::uint8_t const* l2Entry, std::int32_t entryLen) {
  // The road: a model resolved with one, a record that holds the model's record, and neither the decode's
  // facility nor the views' with a level or coverage on (so nothing to trace, and the fixed views).
  if (__builtin_expect(chipModel < KeldaCentral::kChipModelSlots, 1)) {
    ModelDecode const& model = models[chipModel];
    if (__builtin_expect(model.road != 0 && l2Entry != nullptr && entryLen >= model.recordBytes &&
                             (*typesState | *MetaInfo::boundState) == 0,
                         1)) {
      std::uint8_t* const record = const_cast<std::uint8_t*>(l2Entry);
      static_assert(kRoads.count <= 16);
#define KELDAL2_ROAD(r)                                                                      \
  case r + 1:                                                                                \
    if constexpr (r < kRoads.count) return decodeOnRoad<r, false>(*this, chipModel, record); \
    break;
      switch (model.road) {
        KELDAL2_ROAD(0)
        KELDAL2_ROAD(1)
        KELDAL2_ROAD(2)
        KELDAL2_ROAD(3)
        KELDAL2_ROAD(4)
        KELDAL2_ROAD(5)
        KELDAL2_ROAD(6)
        KELDAL2_ROAD(7)
        KELDAL2_ROAD(8)
        KELDAL2_ROAD(9)
        KELDAL2_ROAD(10)
        KELDAL2_ROAD(11)
        KELDAL2_ROAD(12)
        KELDAL2_ROAD(13)
        KELDAL2_ROAD(14)
        KELDAL2_ROAD(15)
        default:
          break;
      }
#undef KELDAL2_ROAD
    }
  }
  return convertOffRoad(chipModel, l2Entry, entryLen);
}

// The general decode: every check in its order, the traces, and the views as withView picks them.
[[gnu::noinline]] bool MacEvent::convertOffRoad(std::uint32_t chipModel, std::uint8_t const* l2Entry,
                                                std::int32_t entryLen) {
  if (typesFormats(8)) traceEntry("convertFromL2Mod", __FILE__, __LINE__, "convertFromL2Mod");
  ModelDecode const* const model = decodableModel(chipModel);
  if (model == nullptr) return drop("convertFromL2Mod", "unsupported chip model", chipModel);
  // A decodable model has FIFO records (the chip model table checks it): its record size is not 0.
  if (l2Entry == nullptr || entryLen < model->recordBytes) {
    return drop("convertFromL2Mod", "short record", chipModel);
  }
  return withViewAt<L2ModFifoEntry>(
      model->recordColumn, model->chipType, const_cast<std::uint8_t*>(l2Entry), viewLength(entryLen), true, 0,
      [this, chipModel, model](auto const& record) KELDA_VIEW_LAMBDA {
        return decodeRecord<false>(chipModel, record, model->singleColumn, model->wideColumn);
      });
}

// decodeInto off the road: the general decode of a fresh event's fields.
[[gnu::noinline]] bool MacEvent::convertOffRoadInto(std::uint32_t chipModel, std::uint8_t const* l2Entry,
                                                    std::int32_t entryLen) {
  decodedFieldsCleared();
  return convertOffRoad(chipModel, l2Entry, entryLen);
}

bool MacEvent::parseL2xEntry(std::uint32_t chipModel, std::uint8_t const* l2x, std::int32_t len) {
  ModelDecode const* const model = decodableModel(chipModel);
  if (model == nullptr) return drop("parseL2xEntry", "unsupported chip model", chipModel);
  EntryLayout layout;
  if (!entryLayout(*model, wide_, layout)) return drop("parseL2xEntry", "no entry view", chipModel);
  if (l2x == nullptr || len < layout.bytes) return drop("parseL2xEntry", "short entry", chipModel);
  return withView<L2Entry>(layout.chipType, const_cast<std::uint8_t*>(l2x), viewLength(len), true,
                           layout.variant, [&](auto const& entry) KELDA_VIEW_LAMBDA {
                             if (!halvesAgree(entry))
                               return drop("parseL2xEntry", "double-wide halves disagree", chipModel);
                             fillFromEntry<false>(entry);
                             return true;
                           });
}

}  // namespace KeldaL2
