// FIFO record and L2 entry decoding of KeldaL2::MacEvent.
//
// Every field is read through the entry views (the FIFO record view and the L2 entry view), which know the
// bit layouts per chip type; this file decides which view, which variant and what to make of the fields. It
// runs once per FIFO record: the views lie over the caller's bytes, the only copy is the 32-byte entry image
// on the stack (moved a word at a time) and the catalogue record of the entry comes from the chip model's
// records, resolved on its first record.
//
// Records come from the chip: before anything is written into the event, the record is checked (a chip model
// with a decoding, a length that holds the model's record, the catalogue record of the entry width, the two
// halves of a double-wide entry agreeing on the static bit, the valid bit and the key type). A record that
// fails is traced at level 0, counted and dropped, and the event stays as it was.
#include <cstring>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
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

// Chip models whose FIFO records and L2 entries this decode knows: the chip model table's column.
bool decodable(std::uint32_t chipModel) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  return row != nullptr && row->fifoDecodable;
}

// The chip's destination-type code of a trunk destination: 1 on every model with a decoding.
constexpr std::uint8_t trunkDestType = 1;

bool drop(char const* function, char const* reason, std::uint32_t chipModel) {
  ++undecodable;
  QTRACE(typesTrace(), 0, function << " dropped record: " << reason << " chipModel " << chipModel);
  return false;
}

struct EntryLayout {
  std::uint32_t chipType;
  std::uint8_t variant;
  std::uint16_t bytes;  // the entry's size in bytes: the image must hold at least this
};

// The view parameters of the entry of `chipModel` (a decodable model): from the catalogue record of the
// single- or double-wide L2 entry. False when the chip has no such entry.
bool entryLayout(std::uint32_t chipModel, bool wide, EntryLayout& out) {
  L2MemRegParam const* const param =
      L2MemRegInfo::memRegRecord(chipModel, wide ? L2MemRegId::l2EntryDwide : L2MemRegId::l2Entry);
  if (param == nullptr) return false;
  out.chipType = KeldaCentral::getChipType(chipModel);
  out.variant = std::uint8_t(param->version() & 0xff);
  out.bytes = std::uint16_t(param->entryWords() * 4);
  return true;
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
  QTRACE(typesTrace(), 8, "convertFromL2Mod");
  if (!decodable(chipModel)) return drop("convertFromL2Mod", "unsupported chip model", chipModel);
  if (l2Entry == nullptr || entryLen < std::int32_t(fifoEntryBytes(chipModel))) {
    return drop("convertFromL2Mod", "short record", chipModel);
  }
  std::uint32_t const chipType = KeldaCentral::getChipType(chipModel);
  return withView<L2ModFifoEntry>(chipType, const_cast<std::uint8_t*>(l2Entry), viewLength(entryLen), true, 0,
                                  [&](auto const& record)
                                      KELDA_VIEW_LAMBDA { return decodeRecord(chipModel, record); });
}

template <class RecordView>
bool MacEvent::decodeRecord(std::uint32_t chipModel, RecordView const& record) {
  bool const recordWide = record.isEntryWidthValid() ? record.entryWidth() != 0 : wide_;
  // The entry image: bit n of the value is bit (n mod 8) of byte n/8 on the little-endian host.
  Raw256 image = record.l2Entry();
  static_assert(sizeof(image.words) == entryImageBytes);

  EntryLayout layout;
  if (!entryLayout(chipModel, recordWide, layout))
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
  if (!decodable(chipModel)) return drop("parseL2xEntry", "unsupported chip model", chipModel);
  EntryLayout layout;
  if (!entryLayout(chipModel, wide_, layout)) return drop("parseL2xEntry", "no entry view", chipModel);
  if (l2x == nullptr || len < layout.bytes) return drop("parseL2xEntry", "short entry", chipModel);
  return withView<L2Entry>(layout.chipType, const_cast<std::uint8_t*>(l2x), viewLength(len), true,
                           layout.variant, [&](auto const& entry) KELDA_VIEW_LAMBDA {
                             if (!halvesAgree(entry))
                               return drop("parseL2xEntry", "double-wide halves disagree", chipModel);
                             fillFromEntry(entry);
                             return true;
                           });
}

template <class EntryView>
void MacEvent::fillFromEntry(EntryView const& e) {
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
