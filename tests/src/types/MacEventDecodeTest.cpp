// Decoding of L2 modification FIFO records into MAC events.
//
// The records are built bit by bit from the documented record and entry layouts, without the entry views, so
// that a view placing a field at the wrong bit shows up here as a wrong event.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "types/KeldaL2MacEvent.h"

namespace {

using KeldaL2::MacEvent;

// One field of a record or an entry: its lowest bit, its width and the value to place there.
struct Field {
  unsigned lo;
  unsigned width;
  std::uint64_t value;
};

// Entry layouts, by field: chip type 0 (models 2, 3, 4) and chip type 3 (model 7), single- and double-wide.
namespace t0 {
Field valid(std::uint64_t v) { return {1, 1, v}; }
Field keyType(std::uint64_t v) { return {2, 4, v}; }
Field vlanId(std::uint64_t v) { return {6, 12, v}; }
Field vfi(std::uint64_t v) { return {6, 13, v}; }
Field mac(std::uint64_t v) { return {20, 48, v}; }
Field stale(std::uint64_t v) { return {68, 1, v}; }
Field confirmed(std::uint64_t v) { return {69, 1, v}; }
Field portNum(std::uint64_t v) { return {70, 7, v}; }
Field tgid(std::uint64_t v) { return {70, 10, v}; }
Field vpg(std::uint64_t v) { return {70, 14, v}; }
Field moduleId(std::uint64_t v) { return {77, 8, v}; }
Field t(std::uint64_t v) { return {85, 1, v}; }
Field dstDiscard(std::uint64_t v) { return {99, 1, v}; }
Field srcDiscard(std::uint64_t v) { return {101, 1, v}; }
Field staticBit(std::uint64_t v) { return {104, 1, v}; }
Field hitsa(std::uint64_t v) { return {106, 1, v}; }
Field localSa(std::uint64_t v) { return {107, 1, v}; }
}  // namespace t0

namespace t3 {
// Common to both widths.
Field vlanId(std::uint64_t v) { return {6, 12, v}; }
Field vfi(std::uint64_t v) { return {6, 12, v}; }
Field mac(std::uint64_t v) { return {20, 48, v}; }
Field tgid(std::uint64_t v) { return {68, 10, v}; }
Field portNum(std::uint64_t v) { return {68, 7, v}; }
Field moduleId(std::uint64_t v) { return {75, 8, v}; }
Field destType(std::uint64_t v) { return {84, 2, v}; }
Field confirmed(std::uint64_t v) { return {89, 1, v}; }
Field stale(std::uint64_t v) { return {102, 1, v}; }
// Single-wide entry.
Field valid(std::uint64_t v) { return {1, 1, v}; }
Field keyType(std::uint64_t v) { return {2, 4, v}; }
Field staticBit(std::uint64_t v) { return {104, 1, v}; }
Field hitsa(std::uint64_t v) { return {106, 1, v}; }
Field localSa(std::uint64_t v) { return {107, 1, v}; }
// Double-wide entry: two halves.
Field valid0(std::uint64_t v) { return {1, 1, v}; }
Field keyType0(std::uint64_t v) { return {2, 4, v}; }
Field staticBit0(std::uint64_t v) { return {104, 1, v}; }
Field valid1(std::uint64_t v) { return {106, 1, v}; }
Field keyType1(std::uint64_t v) { return {107, 4, v}; }
Field dstDiscardW(std::uint64_t v) { return {117, 1, v}; }
Field srcDiscardW(std::uint64_t v) { return {119, 1, v}; }
Field staticBit1(std::uint64_t v) { return {209, 1, v}; }
Field hitsaW(std::uint64_t v) { return {211, 1, v}; }
Field localSaW(std::uint64_t v) { return {212, 1, v}; }
}  // namespace t3

// A FIFO record of one chip model: the operation, the entry address, the entry width (chip type 3) and the
// entry image, placed where that model's record keeps them.
struct Record {
  std::uint32_t model;
  unsigned op;
  std::uint32_t adr;
  unsigned wide;
  std::vector<Field> entry;

  std::vector<std::uint8_t> bytes() const {
    bool const t3 = model == 7;
    std::vector<std::uint8_t> out(t3 ? 40 : 28, 0);
    auto put = [&out](Field f) {
      for (unsigned i = 0; i < f.width; ++i) {
        if ((f.value >> i) & 1) out[(f.lo + i) / 8] |= std::uint8_t(1u << ((f.lo + i) % 8));
      }
    };
    unsigned const entryAt = t3 ? 3 : 0;
    for (Field f : entry) put({f.lo + entryAt, f.width, f.value});
    if (t3) {
      put({2, 1, wide});
      put({290, 21, adr});
      put({311, 4, op});
    } else {
      put({170, 20, adr});
      put({190, 4, op});
    }
    return out;
  }
};

constexpr std::uint64_t macA = 0x001122334455ull;

Bridging::MacVlanPair key(std::uint64_t mac, std::uint16_t vlan) {
  return Bridging::MacVlanPair(Nexo::EthAddr::fromU64(mac), Bridging::VlanId::unchecked(vlan));
}

struct DecodeCase {
  char const* name;
  Record record;
  MacEvent (*expected)();
};

MacEvent base(std::uint64_t mac, std::uint16_t vlan, int op, int tblIndex) {
  MacEvent e;
  e.hostIs(key(mac, vlan));
  e.operationIs(op);
  e.tblIndexIs(tblIndex);
  return e;
}

std::vector<DecodeCase> const decodeCases = {
    {"model2PortLearn",
     {2,
      2,
      0x12345,
      0,
      {t0::mac(macA), t0::vlanId(100), t0::valid(1), t0::moduleId(5), t0::portNum(17), t0::hitsa(1),
       t0::confirmed(1)}},
     [] {
       MacEvent e = base(macA, 100, 2, 0x12345);
       e.validIs(true);
       e.hitSAIs(1);
       e.confirmedIs(true);
       e.modIdIs(KeldaCentral::ModId(5));
       e.portIdIs(17);
       return e;
     }},
    {"model2TrunkByTBitWhateverTheKeyType",
     {2,
      4,
      0xfffff,
      0,
      {t0::mac(macA), t0::vlanId(7), t0::valid(1), t0::keyType(3), t0::t(1), t0::tgid(37), t0::staticBit(1)}},
     [] {
       MacEvent e = base(macA, 7, 4, 0xfffff);
       e.validIs(true);
       e.keyTypeIs(3);
       e.destTypeIs(1);  // the trunk bit is the low bit of the destination type
       e.staticEntryIs(true);
       e.trunkIs(true);
       e.trunkIdIs(37);
       return e;
     }},
    {"model2VfiKeyed",
     {2, 2, 10, 0, {t0::mac(macA), t0::valid(1), t0::keyType(3), t0::vfi(0x1abc), t0::vpg(0x1234)}},
     [] {
       MacEvent e = base(macA, 0xabc, 2, 10);  // the VLAN part holds the VLAN-id bits of the VFI
       e.validIs(true);
       e.keyTypeIs(3);
       e.vfiIs(0x1abc);
       e.vpgIs(0x1234);
       return e;
     }},
    {"model2ModuleIdAbove63KeepsNoModule",
     {2, 2, 1, 0, {t0::mac(macA), t0::vlanId(1), t0::valid(1), t0::moduleId(200), t0::portNum(9)}},
     [] {
       MacEvent e = base(macA, 1, 2, 1);
       e.validIs(true);
       e.portIdIs(9);
       return e;
     }},
    {"model2DiscardAndStaleBits",
     {2,
      0,
      3,
      0,
      {t0::mac(macA), t0::vlanId(4094), t0::stale(1), t0::srcDiscard(1), t0::dstDiscard(1), t0::moduleId(63),
       t0::localSa(1)}},
     [] {
       MacEvent e = base(macA, 4094, 0, 3);
       e.localSAIs(1);
       e.staleIs(true);
       e.srcDiscardIs(true);
       e.dstDiscardIs(true);
       e.modIdIs(KeldaCentral::ModId(63));
       return e;
     }},
    {"model7SingleWidePortWithA21BitIndex",
     {7,
      7,
      0x1abcde,
      0,
      {t3::mac(macA), t3::vlanId(200), t3::valid(1), t3::moduleId(3), t3::portNum(44), t3::staticBit(1),
       t3::localSa(1), t3::confirmed(1), t3::stale(1)}},
     [] {
       MacEvent e = base(macA, 200, 7, 0x1abcde);
       e.validIs(true);
       e.staticEntryIs(true);
       e.localSAIs(1);
       e.confirmedIs(true);
       e.staleIs(true);
       e.modIdIs(KeldaCentral::ModId(3));
       e.portIdIs(44);
       return e;
     }},
    {"model7SingleWideTrunkByDestType",
     {7, 2, 5, 0, {t3::mac(macA), t3::vlanId(9), t3::valid(1), t3::destType(1), t3::tgid(600), t3::hitsa(1)}},
     [] {
       MacEvent e = base(macA, 9, 2, 5);
       e.hitSAIs(1);
       e.validIs(true);
       e.destTypeIs(1);
       e.trunkIs(true);
       e.trunkIdIs(600);
       return e;
     }},
    {"model7SingleWideVfiKeyedHasNoVirtualPortGroup",
     {7, 2, 6, 0, {t3::mac(macA), t3::valid(1), t3::keyType(3), t3::vfi(0xabc)}},
     [] {
       MacEvent e = base(macA, 0xabc, 2, 6);
       e.validIs(true);
       e.keyTypeIs(3);
       e.vfiIs(0xabc);
       return e;
     }},
    {"model7DoubleWidePort",
     {7,
      1,
      0x100000,
      1,
      {t3::mac(macA), t3::vlanId(300), t3::valid0(1), t3::valid1(1), t3::keyType0(2), t3::keyType1(2),
       t3::staticBit0(1), t3::staticBit1(1), t3::srcDiscardW(1), t3::hitsaW(1), t3::moduleId(2),
       t3::portNum(5)}},
     [] {
       MacEvent e = base(macA, 300, 1, 0x100000);
       e.wideIs(true);
       e.validIs(true);
       e.keyTypeIs(2);
       e.staticEntryIs(true);
       e.srcDiscardIs(true);
       e.hitSAIs(1);
       e.modIdIs(KeldaCentral::ModId(2));
       e.portIdIs(5);
       return e;
     }},
    {"model7DoubleWideTrunk",
     {7,
      6,
      8,
      1,
      {t3::mac(macA), t3::vlanId(2), t3::valid0(1), t3::valid1(1), t3::destType(1), t3::tgid(1023),
       t3::dstDiscardW(1), t3::localSaW(1)}},
     [] {
       MacEvent e = base(macA, 2, 6, 8);
       e.wideIs(true);
       e.validIs(true);
       e.dstDiscardIs(true);
       e.localSAIs(1);
       e.destTypeIs(1);
       e.trunkIs(true);
       e.trunkIdIs(1023);
       return e;
     }},
};

class FifoRecordDecode : public ::testing::TestWithParam<DecodeCase> {};

// The fields decodeInto leaves to its caller, at values a fresh event does not have.
MacEvent callersFields(MacEvent e) {
  e.unitIs(KeldaCentral::ModId(3));
  e.mcIdIs(12);
  e.eventTypeIs(Ozo::OzoEvent::ozoEventMacAge);
  e.portIs(Nexo::IntfId("Ethernet7"));
  e.tunnelIdIs(5);
  return e;
}

// An event as the intake's one event per buffer may hold it after another record: every field the decode
// writes away from a fresh event's value, and the caller's fields set.
MacEvent heldEvent() {
  MacEvent e = base(0x0a0b0c0d0e0f, 77, 9, 99);
  e.wideIs(true);
  e.staticEntryIs(true);
  e.staleIs(true);
  e.validIs(true);
  e.confirmedIs(true);
  e.localSAIs(1);
  e.hitSAIs(1);
  e.srcDiscardIs(true);
  e.dstDiscardIs(true);
  e.keyTypeIs(3);
  e.destTypeIs(2);
  e.trunkIs(true);
  e.trunkIdIs(55);
  e.vfiIs(66);
  e.vpgIs(88);
  e.modIdIs(KeldaCentral::ModId(9));
  e.portIdIs(4);
  return callersFields(e);
}

// decodeInto an event that held another record's decode: the decode's fields as on a fresh event, the
// caller's as they were; on the road and, with the views' trace facility on, off it.
TEST_P(FifoRecordDecode, aRecordDecodesIntoAnEventThatHeldAnother) {
  DecodeCase const& c = GetParam();
  std::vector<std::uint8_t> const bytes = c.record.bytes();
  MacEvent::FifoDecoder const decoder = MacEvent::fifoDecoder(c.record.model);
  MacEvent const want = callersFields(c.expected());
  for (bool traced : {false, true}) {
    Qit::CapturingTraceSink traces;
    Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, traced);
    MacEvent held = heldEvent();
    bool const decoded = decoder.decodeInto(held, bytes.data());
    Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, false);
    EXPECT_TRUE(decoded) << traced;
    EXPECT_EQ(held, want) << traced << "\n"
                          << KeldaL2::valueToStrep(held) << "\n"
                          << KeldaL2::valueToStrep(want);
    EXPECT_EQ(traces.messages("KeldaL2MetaInfo").empty(), !traced);
  }
}

TEST_P(FifoRecordDecode, aRecordDecodesIntoItsEvent) {
  DecodeCase const& c = GetParam();
  std::vector<std::uint8_t> bytes = c.record.bytes();
  std::vector<std::uint8_t> const before = bytes;
  MacEvent event;
  ASSERT_TRUE(
      event.convertFromL2Mod(c.record.model, bytes.data(), int(event.fifoEntryBytes(c.record.model))));
  EXPECT_EQ(event, c.expected()) << KeldaL2::valueToStrep(event) << "\n"
                                 << KeldaL2::valueToStrep(c.expected());
  EXPECT_EQ(bytes, before) << "the record is read, never written";
  // Once the model is known its records take the decode's fixed road, also in a longer buffer: the same
  // event.
  for (int extra : {0, 12}) {
    std::vector<std::uint8_t> longer = bytes;
    longer.resize(bytes.size() + std::size_t(extra), 0xff);
    MacEvent again;
    ASSERT_TRUE(again.convertFromL2Mod(c.record.model, longer.data(), int(longer.size()))) << extra;
    EXPECT_EQ(again, c.expected()) << extra << " " << KeldaL2::valueToStrep(again);
  }
  // The decoder the intake makes once per buffer: the same event.
  MacEvent::FifoDecoder const decoder = MacEvent::fifoDecoder(c.record.model);
  ASSERT_EQ(decoder.recordBytes(), event.fifoEntryBytes(c.record.model));
  MacEvent decoded;
  ASSERT_TRUE(decoder.decode(decoded, bytes.data()));
  EXPECT_EQ(decoded, c.expected()) << KeldaL2::valueToStrep(decoded);
  // With the views' trace facility on, the decode reads the entry out of a copy through the traced views:
  // the same event.
  Qit::CapturingTraceSink traces;
  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, true);
  MacEvent traced;
  bool const tracedDecoded = traced.convertFromL2Mod(c.record.model, bytes.data(), int(bytes.size()));
  MacEvent tracedByDecoder;
  bool const decoderDecoded = decoder.decode(tracedByDecoder, bytes.data());
  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, false);
  EXPECT_TRUE(tracedDecoded);
  EXPECT_EQ(traced, c.expected()) << KeldaL2::valueToStrep(traced);
  EXPECT_TRUE(decoderDecoded);
  EXPECT_EQ(tracedByDecoder, c.expected()) << KeldaL2::valueToStrep(tracedByDecoder);
  EXPECT_FALSE(traces.messages("KeldaL2MetaInfo").empty());
}

INSTANTIATE_TEST_SUITE_P(Models2And7, FifoRecordDecode, ::testing::ValuesIn(decodeCases),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(FifoRecordDecode, recordSizesPerChipModel) {
  MacEvent const event;
  for (std::uint32_t model : {2u, 3u, 4u, 5u, 8u, 10u}) EXPECT_EQ(event.fifoEntryBytes(model), 28u) << model;
  EXPECT_EQ(event.fifoEntryBytes(7), 40u);
}

TEST(FifoRecordDecode, singleWideChipTypesNeverSetWide) {
  // A set entry-width bit position of chip type 3 means nothing on a chip type 0 record.
  Record r{2, 2, 1, 0, {t0::mac(macA), t0::vlanId(1), t0::valid(1)}};
  std::vector<std::uint8_t> bytes = r.bytes();
  bytes[0] |= 0x04;
  MacEvent event;
  ASSERT_TRUE(event.convertFromL2Mod(2, bytes.data(), 28));
  EXPECT_FALSE(event.wide());
}

// Records the agent cannot decode come from outside: each is dropped (the call answers false) and leaves the
// event as it was, and the count of dropped records goes up by one.
TEST(FifoRecordDecode, undecodableRecordsAreDroppedAndCounted) {
  auto dwide = [](std::vector<Field> halves) {
    std::vector<Field> f = {t3::mac(macA), t3::vlanId(5)};
    f.insert(f.end(), halves.begin(), halves.end());
    return Record{7, 2, 1, 1, f}.bytes();
  };
  struct Bad {
    char const* name;
    std::uint32_t model;
    std::vector<std::uint8_t> bytes;
    int len;
  };
  std::vector<Bad> const bad = {
      {"staticHalvesDisagree", 7, dwide({t3::valid0(1), t3::valid1(1), t3::staticBit0(1)}), 40},
      {"validHalvesDisagree", 7, dwide({t3::valid1(1)}), 40},
      {"keyTypeHalvesDisagree", 7, dwide({t3::valid0(1), t3::valid1(1), t3::keyType0(1), t3::keyType1(3)}),
       40},
      {"model6HasNoDecoding", 6, Record{2, 2, 1, 0, {t0::valid(1)}}.bytes(), 28},
      {"model0HasNoChipType", 0, std::vector<std::uint8_t>(40, 0xff), 40},
      {"model9HasNoChipType", 9, std::vector<std::uint8_t>(40, 0xff), 40},
      {"model11HasNoChipType", 11, std::vector<std::uint8_t>(40, 0xff), 40},
      {"recordShorterThanItsModelsRecord", 2, Record{2, 2, 1, 0, {t0::valid(1)}}.bytes(), 27},
      {"model7RecordCutToTheOtherModelsSize", 7, Record{7, 2, 1, 0, {t3::valid(1)}}.bytes(), 28},
      {"negativeLength", 2, Record{2, 2, 1, 0, {t0::valid(1)}}.bytes(), -1},
  };
  // Twice each: the first record of a model finds out what the decode knows of it, the second one is
  // decoded with that.
  for (int pass = 0; pass < 2; ++pass) {
    for (Bad const& b : bad) {
      MacEvent event;
      event.unitIs(KeldaCentral::ModId(1));
      MacEvent const before = event;
      std::uint64_t const dropped = MacEvent::undecodableRecords();
      EXPECT_FALSE(event.convertFromL2Mod(b.model, b.bytes.data(), b.len)) << b.name << pass;
      EXPECT_EQ(event, before) << b.name << pass;
      EXPECT_EQ(MacEvent::undecodableRecords(), dropped + 1) << b.name << pass;
      // Through the decoder: the records it is made for (of the model's size, or of a model without one).
      MacEvent::FifoDecoder const decoder = MacEvent::fifoDecoder(b.model);
      if (decoder.recordBytes() != 0 && int(decoder.recordBytes()) != b.len) continue;
      EXPECT_FALSE(decoder.decode(event, b.bytes.data())) << b.name << pass;
      EXPECT_EQ(event, before) << b.name << pass;
      EXPECT_EQ(MacEvent::undecodableRecords(), dropped + 2) << b.name << pass;
    }
  }
}

// The decode's trace lines on "KeldaL2Types": its entry at level 8 (with every level off, no line and no
// count of a coverage line) and a drop at level 0, each naming its function.
TEST(FifoRecordDecode, tracesItsEntryAtLevel8AndADropAtLevel0) {
  std::vector<std::uint8_t> const good = Record{2, 2, 1, 0, {t0::valid(1)}}.bytes();
  Qit::CapturingTraceSink traces;
  std::uint64_t const covered = Qit::traceCoverageCount();
  MacEvent quiet;
  EXPECT_TRUE(quiet.convertFromL2Mod(2, good.data(), 28));
  EXPECT_TRUE(traces.records.empty());
  EXPECT_EQ(Qit::traceCoverageCount(), covered);
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, true);
  Qit::TraceHandle::levelIs("KeldaL2Types", 0, true);
  MacEvent event;
  EXPECT_TRUE(event.convertFromL2Mod(2, good.data(), 28));
  EXPECT_FALSE(event.convertFromL2Mod(2, good.data(), 27));
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, false);
  Qit::TraceHandle::levelIs("KeldaL2Types", 0, false);
  ASSERT_EQ(traces.records.size(), 3u);
  EXPECT_EQ(traces.records[0].text, "convertFromL2Mod convertFromL2Mod");
  EXPECT_EQ(traces.records[0].level, 8);
  EXPECT_EQ(traces.records[1].text, "convertFromL2Mod convertFromL2Mod");
  EXPECT_EQ(traces.records[2].text, "drop convertFromL2Mod dropped record: short record chipModel 2");
  EXPECT_EQ(traces.records[2].level, 0);
}

// A decoder lives for a buffer: a trace turned on after it was made is honoured from the next record on, and
// one turned off leaves the records after it untraced.
TEST(FifoRecordDecode, aDecoderTracesWhileTheDecodesTraceIsOn) {
  std::vector<std::uint8_t> const good = Record{2, 2, 1, 0, {t0::valid(1)}}.bytes();
  MacEvent::FifoDecoder const decoder = MacEvent::fifoDecoder(2);
  Qit::CapturingTraceSink traces;
  MacEvent quiet;
  EXPECT_TRUE(decoder.decode(quiet, good.data()));
  EXPECT_TRUE(traces.records.empty());
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, true);
  MacEvent traced;
  EXPECT_TRUE(decoder.decode(traced, good.data()));
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, false);
  MacEvent after;
  EXPECT_TRUE(decoder.decode(after, good.data()));
  ASSERT_EQ(traces.records.size(), 1u);
  EXPECT_EQ(traces.records[0].text, "convertFromL2Mod convertFromL2Mod");
  EXPECT_EQ(traces.records[0].level, 8);
  EXPECT_EQ(quiet, traced);
  EXPECT_EQ(quiet, after);
}

TEST(FifoRecordDecode, unsupportedModelsHaveNoRecordSize) {
  MacEvent const event;
  for (std::uint32_t model : {0u, 1u, 6u, 9u, 11u, 0xffffffffu})
    EXPECT_EQ(event.fifoEntryBytes(model), 0u) << model;
  for (std::uint32_t model : {0u, 6u, 0xffffffffu}) EXPECT_EQ(MacEvent::fifoDecoder(model).recordBytes(), 0u);
}

// An event that says `wide` before the decode, on a chip type whose records do not say the entry's width:
// decoded alike whether or not a trace is on (the decode's road and its general form agree).
TEST(FifoRecordDecode, anEventThatSaysWideDecodesAlikeTracedOrNot) {
  std::vector<std::uint8_t> const bytes =
      Record{2, 2, 1, 0, {t0::mac(macA), t0::vlanId(1), t0::valid(1)}}.bytes();
  MacEvent first;
  ASSERT_TRUE(first.convertFromL2Mod(2, bytes.data(), 28));  // the model is known from here on
  MacEvent quiet;
  quiet.wideIs(true);
  bool const quietDecoded = quiet.convertFromL2Mod(2, bytes.data(), 28);
  Qit::CapturingTraceSink traces;
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, true);
  MacEvent traced;
  traced.wideIs(true);
  bool const tracedDecoded = traced.convertFromL2Mod(2, bytes.data(), 28);
  Qit::TraceHandle::levelIs("KeldaL2Types", 8, false);
  EXPECT_EQ(quietDecoded, tracedDecoded);
  EXPECT_EQ(quiet, traced) << KeldaL2::valueToStrep(quiet) << "\n" << KeldaL2::valueToStrep(traced);
  MacEvent viaDecoder;
  viaDecoder.wideIs(true);
  EXPECT_EQ(MacEvent::fifoDecoder(2).decode(viaDecoder, bytes.data()), quietDecoded);
  EXPECT_EQ(viaDecoder, quiet) << KeldaL2::valueToStrep(viaDecoder);
}

TEST(FifoRecordDecode, aWideEntryOnAChipWithoutDoubleWideEntriesIsDropped) {
  std::vector<std::uint8_t> image = Record{2, 0, 0, 0, {t0::valid(1)}}.bytes();
  image.resize(32);
  MacEvent event;
  event.wideIs(true);
  MacEvent const before = event;
  EXPECT_FALSE(event.parseL2xEntry(2, image.data(), 32));
  EXPECT_EQ(event, before);
}

TEST(FifoRecordDecode, theDecodeNeverFillsTheIntakesAttributes) {
  Record r{2, 2, 1, 0, {t0::mac(macA), t0::vlanId(1), t0::valid(1), t0::moduleId(1), t0::portNum(1)}};
  std::vector<std::uint8_t> bytes = r.bytes();
  MacEvent event;
  event.unitIs(KeldaCentral::ModId(9));
  event.mcIdIs(77);
  event.tunnelIdIs(5);
  ASSERT_TRUE(event.convertFromL2Mod(2, bytes.data(), 28));
  EXPECT_EQ(event.unit(), KeldaCentral::ModId(9));
  EXPECT_EQ(event.mcId(), 77);
  EXPECT_EQ(event.tunnelId(), 5);
  EXPECT_EQ(event.eventType(), Ozo::OzoEvent::OzoEventType(0));
}

}  // namespace

// By name the three decode operations take their arguments by name: each argument reaches its own
// parameter (the model picks the record size, the record the decoded fields, the length the drop of a short
// record), and a missing or mistyped one is the type error naming that parameter.
TEST(FifoRecordDecode, decodeOperationsByNameNameTheirArguments) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  using Bytes = std::uint8_t const*;
  Record const r{2, 2, 0x155, 0, {t0::mac(macA), t0::vlanId(9), t0::valid(1)}};
  std::vector<std::uint8_t> const bytes = r.bytes();
  Bytes const p = bytes.data();
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  struct Case {
    char const* op;
    Items args;
    std::string want;
  } const cases[] = {
      {"fifoEntryBytes", {v(std::uint32_t(7))}, "40"},
      {"fifoEntryBytes", {v(std::uint32_t(2))}, "28"},
      {"fifoEntryBytes", {}, "type mismatch: chipModel"},
      {"fifoEntryBytes", {v(true)}, "type mismatch: chipModel"},
      {"fifoEntryBytes",
       {v(std::uint32_t(2)), v(std::uint32_t(2))},
       "unexpected argument for fifoEntryBytes"},
      {"convertFromL2Mod", {v(std::uint32_t(2)), v(p), v(std::int32_t(28))}, "True: index 341 vlan 9"},
      {"convertFromL2Mod", {v(std::uint32_t(2)), v(p), v(std::int32_t(27))}, "False: index 0 vlan 0"},
      {"convertFromL2Mod", {v(std::uint32_t(1)), v(p), v(std::int32_t(28))}, "False: index 0 vlan 0"},
      {"convertFromL2Mod", {v(true), v(p), v(std::int32_t(28))}, "type mismatch: chipModel"},
      {"convertFromL2Mod", {v(std::uint32_t(2))}, "type mismatch: l2Entry"},
      {"convertFromL2Mod", {v(std::uint32_t(2)), v(true), v(std::int32_t(28))}, "type mismatch: l2Entry"},
      {"convertFromL2Mod", {v(std::uint32_t(2)), v(p)}, "type mismatch: entryLen"},
      {"convertFromL2Mod",
       {v(std::uint32_t(2)), v(p), v(std::int32_t(28)), v(std::int32_t(28))},
       "unexpected argument for convertFromL2Mod"},
      {"parseL2xEntry", {v(std::uint32_t(2)), v(p), v(std::int32_t(28))}, "True: index 0 vlan 9"},
      {"parseL2xEntry", {v(std::uint32_t(2)), v(p), v(std::int32_t(2))}, "False: index 0 vlan 0"},
      {"parseL2xEntry", {v(true), v(p), v(std::int32_t(28))}, "type mismatch: chipModel"},
      {"parseL2xEntry", {v(std::uint32_t(2)), v(true), v(std::int32_t(28))}, "type mismatch: l2x"},
      {"parseL2xEntry", {v(std::uint32_t(2)), v(p), v(true)}, "type mismatch: len"},
  };
  for (Case const& c : cases) {
    Qit::Ptr<Qit::GenericIf> const g = v(MacEvent());
    std::string got;
    try {
      Qit::Ptr<Qit::GenericIf> const result =
          g->attributeOp(Op(g->attributeId(c.op), Op::read), nullptr, new Qit::GenericIf::List(c.args));
      got = result->strRep();
      if (std::string(c.op) != "fifoEntryBytes") {
        MacEvent const e = g->valueAs<MacEvent>();
        got +=
            ": index " + std::to_string(e.tblIndex()) + " vlan " + std::to_string(e.host().vlanId().value());
      }
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.op << " with " << c.args.size() << " argument(s)";
  }
}
