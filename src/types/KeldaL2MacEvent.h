// KeldaL2::MacEvent: one decoded chip L2 event.
//
// Road: the L2 modification FIFO intake makes a `FifoDecoder` for a chip's FIFO read buffer (the model looked
// up once), takes one record at a time, steps through the buffer by its `recordBytes()`
// (`fifoEntryBytes(chipModel)`), creates a default event per record and fills it with `decode`, which is
// `convertFromL2Mod`: it reads the record through the FIFO record view and the L2 entry it carries through
// the L2 entry view (variant from the chip memory catalogue). The intake then sets `unit` and, while
// filtering, `eventType`, `portType` and `port`; the MAC event batcher keeps the latest event per key and
// module and the MAC address state machine dispatches it.
//
// A plain value that extends the forwarding library's event (Ozo::OzoEvent, whose attributes come first in
// every form); it owns nothing and refers to nothing. The decode reads the caller's record and never keeps
// it.
//
// Invariants kept by the decode: exactly one destination form is filled (trunk with `trunkId`, or `vfi` and
// `vpg` of a VFI-keyed entry, or `modId` and `portId`); the other forms keep their values, so on a fresh
// event `trunk` false, `modId` 64 and `portId` 0 mark a VFI-keyed event. A record the decode cannot take (a
// chip model without a decoding, a record shorter than its model's record, a double-wide entry whose halves
// disagree) comes from outside: it is traced, counted in `undecodableRecords()` and dropped, leaving the
// event unchanged.
#pragma once

#include <cstdint>
#include <ostream>

#include "KeldaCentral/ModId.h"
#include "Ozo/OzoEvent.h"
#include "Qit/Types.h"
#include "types/KeldaL2Reflect.h"

namespace KeldaL2 {

class MacEvent : public Ozo::OzoEvent {
 public:
  // The default event: `unit` and `modId` 64 (no module), an empty `port`, every number 0, every bool false.
  MacEvent() = default;
  // Parses the text form, advancing `pos`: attributes in any order, an absent one at its default, a repeated
  // one at its last value.
  MacEvent(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end);

  KeldaCentral::ModId unit() const { return unit_; }
  void unitIs(KeldaCentral::ModId v) { unit_ = v; }
  KeldaCentral::ModId modId() const { return modId_; }
  void modIdIs(KeldaCentral::ModId v) { modId_ = v; }
  std::uint8_t localSA() const { return localSA_; }
  void localSAIs(std::uint8_t v) { localSA_ = v; }
  std::uint8_t hitSA() const { return hitSA_; }
  void hitSAIs(std::uint8_t v) { hitSA_ = v; }
  bool staticEntry() const { return staticEntry_; }
  void staticEntryIs(bool v) { staticEntry_ = v; }
  bool stale() const { return stale_; }
  void staleIs(bool v) { stale_ = v; }
  bool valid() const { return valid_; }
  void validIs(bool v) { valid_ = v; }
  bool confirmed() const { return confirmed_; }
  void confirmedIs(bool v) { confirmed_ = v; }
  std::uint16_t mcId() const { return mcId_; }
  void mcIdIs(std::uint16_t v) { mcId_ = v; }
  std::int32_t tblIndex() const { return tblIndex_; }
  void tblIndexIs(std::int32_t v) { tblIndex_ = v; }
  std::int32_t operation() const { return operation_; }
  void operationIs(std::int32_t v) { operation_ = v; }
  bool srcDiscard() const { return srcDiscard_; }
  void srcDiscardIs(bool v) { srcDiscard_ = v; }
  bool dstDiscard() const { return dstDiscard_; }
  void dstDiscardIs(bool v) { dstDiscard_ = v; }
  bool trunk() const { return trunk_; }
  void trunkIs(bool v) { trunk_ = v; }
  std::uint16_t trunkId() const { return trunkId_; }
  void trunkIdIs(std::uint16_t v) { trunkId_ = v; }
  std::uint16_t portId() const { return portId_; }
  void portIdIs(std::uint16_t v) { portId_ = v; }
  bool wide() const { return wide_; }
  void wideIs(bool v) { wide_ = v; }
  std::uint8_t keyType() const { return keyType_; }
  void keyTypeIs(std::uint8_t v) { keyType_ = v; }
  std::uint8_t destType() const { return destType_; }
  void destTypeIs(std::uint8_t v) { destType_ = v; }
  std::uint16_t vpg() const { return vpg_; }
  void vpgIs(std::uint16_t v) { vpg_ = v; }
  std::uint16_t vfi() const { return vfi_; }
  void vfiIs(std::uint16_t v) { vfi_ = v; }

  // --- FIFO record decoding ---

  // Size in bytes of one FIFO record on the chip model (the chip model table's FIFO record column: 28 on
  // models 2, 3, 4, 5, 8 and 10, 40 on model 7). A model without FIFO records of a known layout answers 0
  // (traced at level 0): the caller has no way to step through such a buffer and drops it.
  std::uint32_t fifoEntryBytes(std::uint32_t chipModel) const;
  // Decodes one FIFO record of `entryLen` bytes (normally fifoEntryBytes(chipModel)): `operation`, `wide`
  // (chip type 3 only), `tblIndex` and everything parseL2xEntry fills. True when the record was decoded;
  // false when it was dropped (see the header comment), in which case the event is unchanged.
  bool convertFromL2Mod(std::uint32_t chipModel, std::uint8_t const* l2Entry, std::int32_t entryLen);

  // The decode of one chip model's records, made once per FIFO read buffer: the model's facts (its record
  // size, layout columns and the decode's fixed road) are looked up once, not per record.
  class FifoDecoder {
   public:
    // fifoEntryBytes(chipModel), traced alike when 0.
    std::uint32_t recordBytes() const { return recordBytes_; }
    // As fresh.convertFromL2Mod(chipModel, record, recordBytes()): the same event, drops, counts and traces
    // (a trace turned on after the decoder was made is honoured from the next record on). Inline, so that a
    // record on the road costs the caller one call: the road's, while the decode's and the views' trace
    // facilities have no level or coverage on (their state words are zero).
    bool decode(MacEvent& fresh, std::uint8_t const* record) const {
      if (__builtin_expect(road_ != nullptr && record != nullptr && (*typesState_ | *viewsState_) == 0, 1))
        return road_(fresh, chipModel_, const_cast<std::uint8_t*>(record));
      return fresh.convertOffRoad(chipModel_, record, std::int32_t(recordBytes_));
    }
    // As decode, into an event that may hold an earlier record's decode (one event for a whole buffer):
    // true when decoded, and then every field that decode writes on a fresh event (`operation`, `wide`,
    // `tblIndex`, `host`, the flags, `keyType`, `destType` and all three destination forms) holds what it
    // holds on a fresh event decoded, whatever it held before; false when dropped (the same drops, counts
    // and traces), and then those fields hold no particular value. `unit`, `mcId` and the forwarding
    // library's part other than `host` are never touched: they stay the caller's.
    bool decodeInto(MacEvent& event, std::uint8_t const* record) const {
      if (__builtin_expect(into_ != nullptr && record != nullptr && (*typesState_ | *viewsState_) == 0, 1))
        return into_(event, chipModel_, const_cast<std::uint8_t*>(record));
      return event.convertOffRoadInto(chipModel_, record, std::int32_t(recordBytes_));
    }

   private:
    friend class MacEvent;
    using Road = bool (*)(MacEvent& event, std::uint32_t chipModel, std::uint8_t* record);
    Road road_ = nullptr;  // the model's road for records of recordBytes_, null where there is none
    Road into_ = nullptr;  // the same road for decodeInto
    std::uint32_t const* typesState_ = nullptr;
    std::uint32_t const* viewsState_ = nullptr;
    std::uint32_t chipModel_ = 0;
    std::uint32_t recordBytes_ = 0;
  };
  static FifoDecoder fifoDecoder(std::uint32_t chipModel);
  // Decodes an L2 table entry image of `len` bytes, single- or double-wide as `wide` says: `host`, the flag
  // attributes, `keyType`, `destType` and one destination form. True when decoded; false when dropped.
  bool parseL2xEntry(std::uint32_t chipModel, std::uint8_t const* l2x, std::int32_t len);

  // Records dropped by the decode in this process.
  static std::uint64_t undecodableRecords();

  // By name: every attribute, the base part's first, and the operations `fifoEntryBytes` (chipModel),
  // `convertFromL2Mod` (chipModel, l2Entry, entryLen) and `parseL2xEntry` (chipModel, l2x, len).
  KELDAL2_REFLECTED_VALUE(MacEvent, "KeldaL2::MacEvent")

  bool operator==(MacEvent const& o) const;
  bool operator!=(MacEvent const& o) const { return !(*this == o); }

 private:
  // The decode of a FIFO record, and the event's fields from an L2 entry, through a record or entry view
  // (the format's own view or a fixed one): the general decode, out of line, and the decode on a road of
  // the record's chip model (the record and entry columns fixed at compile time).
  // With Into (decodeInto), every field the decode writes is written on every record it takes, the value a
  // fresh event keeps where the decode of a fresh event writes nothing.
  bool convertOffRoad(std::uint32_t chipModel, std::uint8_t const* l2Entry, std::int32_t entryLen);
  bool convertOffRoadInto(std::uint32_t chipModel, std::uint8_t const* l2Entry, std::int32_t entryLen);
  void decodedFieldsCleared();
  template <int Road, bool Into>
  static bool decodeOnRoad(MacEvent& event, std::uint32_t chipModel, std::uint8_t* record);
  template <bool Into>
  static FifoDecoder::Road roadDecode(std::uint8_t road);
  template <bool Into, class RecordView>
  bool decodeRecord(std::uint32_t chipModel, RecordView const& record, int singleColumn, int wideColumn);
  template <class RecordView>
  bool decodeFromCopy(std::uint32_t chipModel, bool recordWide, RecordView const& record);
  template <class RecordView>
  bool decodeFixedFromCopy(std::uint32_t chipModel, bool recordWide, std::uint8_t* bytes, std::uint16_t len);
  template <bool Into, class RecordView, class EntryView>
  bool takeRecord(std::uint32_t chipModel, bool recordWide, RecordView const& record, EntryView const& entry);
  template <bool Into, class EntryView>
  void fillFromEntry(EntryView const& entry);

  // Laid out without gaps (one flag in the forwarding library's part's last word, then the widest first),
  // so that a default event is made with a few wide stores; the attributes' order is their text form's
  // (KELDAL2_MAC_EVENT_ATTRS).
  bool staticEntry_ = false;
  KeldaCentral::ModId unit_;
  KeldaCentral::ModId modId_;
  std::int32_t tblIndex_ = 0;
  std::int32_t operation_ = 0;
  std::uint16_t mcId_ = 0;
  std::uint16_t trunkId_ = 0;
  std::uint16_t portId_ = 0;
  std::uint16_t vpg_ = 0;
  std::uint16_t vfi_ = 0;
  std::uint8_t localSA_ = 0;
  std::uint8_t hitSA_ = 0;
  bool stale_ = false;
  bool valid_ = false;
  bool confirmed_ = false;
  bool srcDiscard_ = false;
  bool dstDiscard_ = false;
  bool trunk_ = false;
  bool wide_ = false;
  std::uint8_t keyType_ = 0;
  std::uint8_t destType_ = 0;
};

// "Value('KeldaL2::MacEvent', ** {'eventType': 'ozoEventNone', 'portType': ..., ..., 'vfi': 0})": the 29
// attributes, the forwarding library's event part first.
Qit::String8 valueToStrep(MacEvent const& v);
std::ostream& operator<<(std::ostream& os, MacEvent const& v);

}  // namespace KeldaL2
