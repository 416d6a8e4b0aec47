// FIFO record and L2 entry decoding of KeldaL2::MacEvent.
//
// Every field is read through the entry views (the FIFO record view and the L2 entry view), which know the
// bit layouts per chip type; this file decides which view, which variant and what to make of the fields. It
// runs once per FIFO record: the views lie over the caller's bytes, the only copy is the 32-byte entry image
// on the stack (read out of the record a word at a time, straight into the image), the chip model's row is
// one look-up and the catalogue records of its entries are resolved on its first record. Traces and drops
// are formatted out of line, so that the record road keeps its registers.
//
// Records come from the chip: before anything is written into the event, the record is checked (a chip model
// with a decoding, a length that holds the model's record, the catalogue record of the entry width, the two
// halves of a double-wide entry agreeing on the static bit, the valid bit and the key type). A record that
// fails is traced at level 0, counted and dropped, and the event stays as it was.
#include <array>
#include <cstring>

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

// The chip model's row where this decode knows its FIFO records and L2 entries (the chip model table's
// column), else null.
KeldaCentral::ChipModelRow const* decodableRow(std::uint32_t chipModel) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  return row != nullptr && row->fifoDecodable ? row : nullptr;
}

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

// The catalogue records of a chip model's single- and double-wide L2 entry (null where it has none), kept
// per model from its first record on, as the catalogue keeps them.
struct EntryRecords {
  bool resolved = false;
  L2MemRegParam const* single = nullptr;
  L2MemRegParam const* wide = nullptr;
};
std::array<EntryRecords, KeldaCentral::kChipModelSlots> entryRecords;

[[gnu::noinline]] EntryRecords const& resolveEntryRecords(std::uint32_t chipModel) {
  EntryRecords& r = entryRecords[chipModel];
  r.single = L2MemRegInfo::memRegRecord(chipModel, L2MemRegId::l2Entry);
  r.wide = L2MemRegInfo::memRegRecord(chipModel, L2MemRegId::l2EntryDwide);
  r.resolved = true;
  return r;
}

// The view parameters of the entry of a decodable model (its row): from the catalogue record of the single-
// or double-wide L2 entry. False when the chip has no such entry.
bool entryLayout(KeldaCentral::ChipModelRow const& row, bool wide, EntryLayout& out) {
  EntryRecords const& kept = entryRecords[row.model];
  EntryRecords const& records = kept.resolved ? kept : resolveEntryRecords(row.model);
  L2MemRegParam const* const param = wide ? records.wide : records.single;
  if (param == nullptr) return false;
  out.chipType = row.chipType;
  out.variant = std::uint8_t(param->version() & 0xff);
  out.bytes = std::uint16_t(param->entryWords() * 4);
  return true;
}

// The entry trace of a decode ("convertFromL2Mod" at level 8), formatted out of line.
[[gnu::cold, gnu::noinline]] void traceEntry(char const* text, char const* file, int line,
                                             char const* function) {
  Qit::TraceHandle& h = typesTrace();
  Qit::traceHelper(h.component(), "<unknown>", text, 8, h.enabled(8), file, line, function);
}

// A view's length: the caller's length, which has been checked to hold the record, capped at what a view
// takes (every field lies in the first 40 bytes).
std::uint16_t viewLength(std::int32_t len) { return std::uint16_t(len > 0xffff ? 0xffff : len); }

// True when a double-wide entry's halves agree; a single-wide entry always does.
template <class View>
bool halvesAgree(View const& e) {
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

bool MacEvent::convertFromL2Mod(std::uint32_t chipModel, std::uint8_t const* l2Entry, std::int32_t entryLen) {
  if (__builtin_expect(typesTrace().formats(8), 0))
    traceEntry("convertFromL2Mod", __FILE__, __LINE__, __func__);
  KeldaCentral::ChipModelRow const* const row = decodableRow(chipModel);
  if (row == nullptr) return drop("convertFromL2Mod", "unsupported chip model", chipModel);
  // A decodable model has FIFO records (the chip model table checks it): its record size is not 0.
  if (l2Entry == nullptr || entryLen < std::int32_t(row->fifoRecordBytes)) {
    return drop("convertFromL2Mod", "short record", chipModel);
  }
  return withView<L2ModFifoEntry>(
      row->chipType, const_cast<std::uint8_t*>(l2Entry), viewLength(entryLen), true, 0,
      [&](auto const& record) KELDA_VIEW_LAMBDA { return decodeRecord(chipModel, record); });
}

template <class RecordView>
bool MacEvent::decodeRecord(std::uint32_t chipModel, RecordView const& record) {
  bool const recordWide = record.isEntryWidthValid() ? record.entryWidth() != 0 : wide_;
  // The entry image: bit n of the value is bit (n mod 8) of byte n/8 on the little-endian host.
  Raw256 image;
  record.l2EntryInto(image);
  static_assert(sizeof(image.words) == entryImageBytes);

  EntryLayout layout;
  if (!entryLayout(*KeldaCentral::chipModelRow(chipModel), recordWide, layout))
    return drop("convertFromL2Mod", "no entry view", chipModel);
  return withView<L2Entry>(layout.chipType, reinterpret_cast<std::uint8_t*>(image.words), entryImageBytes,
                           true, layout.variant, [&](auto const& entry) KELDA_VIEW_LAMBDA {
                             if (!halvesAgree(entry))
                               return drop("convertFromL2Mod", "double-wide halves disagree", chipModel);
                             operation_ = record.operation();
                             wide_ = recordWide;
                             tblIndex_ = std::int32_t(record.entryAdr());
                             fillFromEntry(entry);
                             return true;
                           });
}

bool MacEvent::parseL2xEntry(std::uint32_t chipModel, std::uint8_t const* l2x, std::int32_t len) {
  KeldaCentral::ChipModelRow const* const row = decodableRow(chipModel);
  if (row == nullptr) return drop("parseL2xEntry", "unsupported chip model", chipModel);
  EntryLayout layout;
  if (!entryLayout(*row, wide_, layout)) return drop("parseL2xEntry", "no entry view", chipModel);
  if (l2x == nullptr || len < layout.bytes) return drop("parseL2xEntry", "short entry", chipModel);
  return withView<L2Entry>(layout.chipType, const_cast<std::uint8_t*>(l2x), viewLength(len), true,
                           layout.variant, [&](auto const& entry) KELDA_VIEW_LAMBDA {
                             if (!halvesAgree(entry))
                               return drop("parseL2xEntry", "double-wide halves disagree", chipModel);
                             fillFromEntry(entry);
                             return true;
                           });
}

// Inline into each view's branch: a call of an instance of this member template from the decode goes through
// the library's procedure linkage table.
template <class EntryView>
[[gnu::always_inline]] inline void MacEvent::fillFromEntry(EntryView const& e) {
  hostIs(Bridging::MacVlanPair(e.macAddr(), Bridging::VlanId::unchecked(e.vlanId())));
  staticEntry_ = (e.isStaticBitValid() ? e.staticBit() : e.staticBit0()) != 0;
  stale_ = e.stale() != 0;
  valid_ = (e.isValidValid() ? e.valid() : e.valid0()) != 0;
  localSA_ = e.localSa();
  hitSA_ = e.hitsa();
  confirmed_ = e.confirmed() != 0;
  if (e.isSrcDiscardValid()) srcDiscard_ = e.srcDiscard() != 0;
  if (e.isDstDiscardValid()) dstDiscard_ = e.dstDiscard() != 0;
  keyType_ = e.isKeyTypeValid() ? e.keyType() : e.keyType0();
  if (e.isDestTypeValid()) destType_ = e.destType();

  if ((e.isTValid() && e.t() == 1) || e.destType() == trunkDestType) {
    trunk_ = true;
    trunkId_ = e.tgid();
  } else if (keyType_ == 3) {
    vfi_ = e.vfi();
    // The single-wide entry of chip type 3 has no virtual port group: `vpg` keeps its value there.
    if (e.isVpgValid()) vpg_ = e.vpg();
  } else {
    std::uint8_t const moduleId = e.moduleId();
    if (moduleId <= 63) modId_ = KeldaCentral::ModId(moduleId);
    portId_ = e.portNum();
  }
}

}  // namespace KeldaL2
