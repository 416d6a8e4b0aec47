// The L2 entry encoder and decoder: round trips per chip layout, the forms of the encoder, and entries
// from the chip that the decoder refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "support/ExpectAssert.h"
#include "types/KeldaL2VxlanL2StateIf.h"
#include "types/KeldaL2xConversionUtil.h"

using KeldaL2::MacEntry;
using KeldaL2::PortType;

namespace {

// The lowest bit of the first octet tells the two addresses apart: 0x00 leaves it clear, so this
// one is unicast, while 0x01 in the next one sets it and makes a group address. fromU64 takes the
// octets from the top down, so this value prints as 00:1c:73:00:00:42, the text the trace test
// expects.
Nexo::EthAddr const unicast = Nexo::EthAddr::fromU64(0x001c73000042ull);
Nexo::EthAddr const group = Nexo::EthAddr::fromU64(0x01005e000007ull);

// Fixed answers for the decoder's VXLAN lookups: virtual port 7 lies behind a remote VTEP, 8 is an
// edge port on Ethernet8, and any other number is neither. A test that uses virtual port 9
// therefore gets past this double and depends on the virtual port map filled in by the fixture.
class VxlanStateDouble : public KeldaL2::VxlanL2StateIf {
 public:
  bool isRemoteVtepSvp(std::uint16_t svp) const override { return svp == 7; }
  Nexo::IntfId edgePortOfSvp(std::uint16_t svp) const override {
    return svp == 8 ? Nexo::IntfId("Ethernet8") : Nexo::IntfId();
  }
  Nexo::IpAddr remoteVtepAddr(std::uint16_t) const override { return Nexo::IpAddr(); }
  // Must list the same port that isRemoteVtepSvp accepts, or the double would contradict itself.
  std::vector<std::uint16_t> remoteVtepSvps() const override { return {7}; }
  std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const&) const override { return {}; }
  std::uint16_t edgeSvp(Nexo::IntfId const&, Bridging::VlanId) const override { return 65535; }
};

// Holds the two sources the decoder resolves destinations from, the port, trunk and virtual port
// maps in fcsd and the VXLAN double. Tests pack bytes into an image, decode them through these
// maps and compare. A destination left out of the constructor, such as port 5/5 or trunk 44, is
// deliberately unknown.
class ConversionTest : public ::testing::Test {
 protected:
  ConversionTest() {
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(3, 7), Nexo::IntfId("Ethernet7"));
    fcsd->keldaCpuPortIdToIntfIs(KeldaCentral::KeldaModPort(0, 0), Nexo::IntfId("Cpu"));
    fcsd->keldaLagToIntfIs(KeldaCentral::KeldaLag(12), Nexo::IntfId("Port-Channel12"));
    // Port 3/9 resolves straight to the port channel although it is packed as a front-panel port.
    // The decoded entry then names Port-Channel12 but has no trunk flag and trunk id 0, unlike an
    // entry packed with trunk 12.
    fcsd->keldaPortIdToLagIs(KeldaCentral::KeldaModPort(3, 9), Nexo::IntfId("Port-Channel12"));
    fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(9), Nexo::IntfId("Vlan9Vp"));
  }
  // The attributes are global and some tests switch VFI forwarding on. Without the reset the next
  // test in the same process would pack its keys by VFI.
  ~ConversionTest() override { KeldaCentral::keldaAttributes()->reset(); }

  // An image as the S-channel packer leaves it: valid, key type and confirmed already written.
  std::vector<std::uint8_t> image(std::uint32_t model, int version) {
    // Version 3 entries take 28 bytes, seven words; the other versions used here fit in 16 bytes,
    // four words. The buffer starts as zeros, so a field nobody writes reads back as 0.
    std::vector<std::uint8_t> buf(version == 3 ? 28 : 16, 0);
    KeldaL2::L2Entry e(KeldaCentral::getChipType(model), buf.data(), static_cast<std::uint16_t>(buf.size()),
                       false, static_cast<std::uint8_t>(version));
    // A layout either has one valid bit and one key type or has them once per half. Both halves
    // have to be filled alike, because the decoder refuses an entry whose halves disagree.
    if (e.isValidValid()) {
      e.validIs(1);
      e.keyTypeIs(0);
    } else {
      e.valid0Is(1);
      e.valid1Is(1);
      e.keyType0Is(1);
      e.keyType1Is(1);
    }
    return buf;
  }
  // Decodes against the fixture's maps and always passes the VXLAN double. A test of the decoder
  // without VXLAN state has to call populateMacEntry itself.
  MacEntry decode(std::uint32_t model, int version, std::vector<std::uint8_t> const& buf) {
    return KeldaL2::populateMacEntry(fcsd, &vxlan, model, version, buf.data(), static_cast<int>(buf.size()));
  }

  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd =
      new KeldaCentral::FeatureAgentCommonSmData(Qit::Name("fcsd"));
  VxlanStateDouble vxlan;
};

// Packs the forms on the layouts and decodes them again. Of the 54 pairs of six layouts and nine
// forms 49 run: the four version 1 layouts take all nine, 7/2 takes six (no drop and neither VXLAN
// form) and 7/3 takes seven (no VXLAN forms).
TEST_F(ConversionTest, RoundTripPerChipLayout) {
  struct Form {
    char const* name;
    Nexo::EthAddr mac;
    Bridging::EntryType entryType;
    // -1 stands for no multicast group and comes back as 0 in mcIdOut; the multicast form sends 33
    // and gets 33 back.
    std::int64_t mcId;
    PortType portType;
    KeldaCentral::KeldaPortId sp;
    KeldaCentral::KeldaLag lag;
    KeldaL2::VxlanInfo vxl;
    // Requirements of the form on the layout. Drop needs discard bits, which 7/2 lacks, and the
    // VXLAN forms need version 1, since the pack asserts on any other version.
    bool needsDiscardBits, needsVersion1;
    // Expected decoding.
    Nexo::IntfId intf;
    // The value is a sum of these bits. A static drop entry gives 0x01 + 0x06 + 0x08 = 0x0f, and a
    // learned trunk entry gives 0x01 + 0x10 = 0x11.
    std::uint16_t flags;  // valid 0x01, discards 0x06, static 0x08, trunk 0x10
    std::uint16_t mcIdOut, trunkId;
  } const forms[] = {
      {"port",
       unicast,
       Bridging::learnedDynamicMac,
       -1,
       PortType::fpPort,
       {3, 7},
       {},
       {},
       false,
       false,
       "Ethernet7",
       0x01,
       0,
       0},
      {"static port",
       unicast,
       Bridging::configuredStaticMac,
       -1,
       PortType::fpPort,
       {3, 7},
       {},
       {},
       false,
       false,
       "Ethernet7",
       0x09,
       0,
       0},
      {"trunk",
       unicast,
       Bridging::learnedDynamicMac,
       -1,
       PortType::trunkPort,
       {},
       12,
       {},
       false,
       false,
       "Port-Channel12",
       0x11,
       0,
       12},
      {"lag member port without hardware lag id",
       unicast,
       Bridging::learnedDynamicMac,
       -1,
       PortType::fpPort,
       {3, 9},
       {},
       {},
       false,
       false,
       "Port-Channel12",
       0x01,
       0,
       0},
      {"cpu",
       unicast,
       Bridging::learnedDynamicMac,
       -1,
       PortType::cpuPort,
       {0, 0},
       {},
       {},
       false,
       false,
       "Cpu",
       0x01,
       0,
       0},
      {"multicast",
       group,
       Bridging::configuredStaticMac,
       33,
       PortType::dropPort,
       {},
       {},
       {},
       false,
       false,
       "",
       0x09,
       33,
       0},
      {"drop",
       unicast,
       Bridging::configuredStaticMac,
       -1,
       PortType::dropPort,
       {},
       {},
       {},
       true,
       false,
       "",
       0x0f,
       0,
       0},
      {"remote vtep",
       unicast,
       Bridging::learnedRemoteMac,
       -1,
       PortType::vxlanPort,
       {},
       {},
       {100, 7},
       false,
       true,
       "Vxlan1",
       0x01,
       0,
       0},
      {"edge vp",
       unicast,
       Bridging::learnedDynamicMac,
       -1,
       PortType::vxlanPort,
       {},
       {},
       {100, 8},
       false,
       true,
       "Ethernet8",
       0x01,
       0,
       0},
  };
  struct Layout {
    std::uint32_t model;
    int version;
    bool discardBits;
  } const layouts[] = {{2, 1, true}, {5, 1, true}, {8, 1, true}, {10, 1, true}, {7, 2, false}, {7, 3, true}};
  for (auto const& l : layouts) {
    for (auto const& f : forms) {
      if ((f.needsDiscardBits && !l.discardBits) || (f.needsVersion1 && l.version != 1)) continue;
      SCOPED_TRACE(std::to_string(l.model) + "/" + std::to_string(l.version) + " " + f.name);
      // A fresh image for each pair, so bits of the previous form cannot leak into this one and
      // hide a field the encoder fails to write.
      auto buf = image(l.model, l.version);
      KeldaL2::populateL2Entry(static_cast<int>(l.model), l.version, buf.data(), static_cast<int>(buf.size()),
                               f.mac, 100, f.entryType, f.mcId, 5, f.portType, f.sp, f.lag, f.vxl);
      MacEntry const m = decode(l.model, l.version, buf);
      EXPECT_EQ(m.key(), Bridging::MacVlanPair(f.mac, Bridging::VlanId::unchecked(100)));
      EXPECT_EQ(m.intfId(), f.intf);
      // Comparing the whole flag word also catches a bit set by mistake, for example a trunk flag
      // on a plain port.
      EXPECT_EQ(m.flag(), f.flags);
      EXPECT_EQ(m.mcId(), f.mcIdOut);
      EXPECT_EQ(m.trunkId(), f.trunkId);
      EXPECT_EQ(m.classId(), 5u);
      // The finer entry type does not survive the trip: configured types come back as
      // configuredStaticMac and everything else as learnedDynamicMac. The remote VTEP form shows
      // the loss, going in as learnedRemoteMac and coming out as learnedDynamicMac.
      EXPECT_EQ(m.entryType(), Bridging::isEntryTypeConfigured(f.entryType) ? Bridging::configuredStaticMac
                                                                            : Bridging::learnedDynamicMac);
    }
  }
}

TEST_F(ConversionTest, DeleteImageWritesOnlyTheKeyModule64AndClassId) {
  auto buf = image(2, 1);
  // A default port id is the "no destination" of a delete. It lands in the entry as module 64 and
  // port 0 with the trunk bit clear, and on this model 64 is a module number the decoder refuses
  // as null.
  KeldaL2::populateL2Entry(2, 1, buf.data(), 16, unicast, 10, Bridging::learnedDynamicMac, -1, 0,
                           PortType::fpPort, KeldaCentral::KeldaPortId(), KeldaCentral::KeldaLag(),
                           KeldaL2::VxlanInfo());
  KeldaL2::L2Entry e(KeldaCentral::getChipType(2), buf.data(), 16, true, 1);
  EXPECT_EQ(e.moduleId(), 64);
  EXPECT_EQ(e.portNum(), 0);
  EXPECT_EQ(e.t(), 0);
  EXPECT_EQ(e.vlanId(), 10);
}

TEST_F(ConversionTest, VfiForwardingKeysEveryEntryByVfi) {
  // Changes how the encoder keys entries from here on; the fixture's destructor puts it back.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  auto buf = image(2, 1);
  // VLAN and VFI are both 200 on purpose, because the decoder drops an entry whose VFI differs
  // from its VLAN.
  KeldaL2::populateL2Entry(2, 1, buf.data(), 16, unicast, 200, Bridging::learnedDynamicMac, -1, 0,
                           PortType::vxlanPort, {}, {}, KeldaL2::VxlanInfo(200, 9));
  KeldaL2::L2Entry e(KeldaCentral::getChipType(2), buf.data(), 16, true, 1);
  // Forwarding by VFI shows up as key type 3 with the VFI filled in, even though the entry is an
  // ordinary learned one. Destination type 2 comes from the virtual port.
  EXPECT_EQ(e.keyType(), 3);
  EXPECT_EQ(e.vfi(), 200);
  EXPECT_EQ(e.destType(), 2);
  MacEntry const m = decode(2, 1, buf);
  // The VXLAN double knows nothing of virtual port 9, so the name can only come from the fixture's
  // virtual port map.
  EXPECT_EQ(m.intfId(), Nexo::IntfId("Vlan9Vp"));
  EXPECT_EQ(m.vfi(), 200u);
  EXPECT_EQ(m.keyType(), 3);
}

TEST_F(ConversionTest, UnmappedDestinationsDecodeToTheEmptyEntry) {
  // Both destinations are well formed for the chip and pack without trouble; what they lack is an
  // interface in the fixture's maps. The decoder has to answer with the empty entry instead of an
  // entry with no interface.
  struct Case {
    char const* name;
    PortType portType;
    KeldaCentral::KeldaPortId sp;
    KeldaCentral::KeldaLag lag;
  } const cases[] = {{"unknown trunk", PortType::trunkPort, {}, 44},
                     {"unknown port", PortType::fpPort, {5, 5}, {}}};
  for (auto const& c : cases) {
    auto buf = image(2, 1);
    KeldaL2::populateL2Entry(2, 1, buf.data(), 16, unicast, 10, Bridging::learnedDynamicMac, -1, 0,
                             c.portType, c.sp, c.lag, KeldaL2::VxlanInfo());
    EXPECT_EQ(decode(2, 1, buf), KeldaL2::emptyMacEntry()) << c.name;
  }
  auto vp = image(2, 1);
  // Virtual port 7 would decode to Vxlan1 with the double in place, as the round trip shows. That
  // makes the missing VXLAN state below the one reason for the empty result.
  KeldaL2::populateL2Entry(2, 1, vp.data(), 16, unicast, 10, Bridging::learnedRemoteMac, -1, 0,
                           PortType::vxlanPort, {}, {}, KeldaL2::VxlanInfo(10, 7));
  // A null VXLAN state is a legal argument. An entry that needs it to resolve its virtual port
  // then decodes to the empty entry.
  EXPECT_EQ(KeldaL2::populateMacEntry(fcsd, nullptr, 2, 1, vp.data(), 16), KeldaL2::emptyMacEntry());
}

// Entries read from the chip are outside input: inconsistent ones are counted and dropped, never asserted.
TEST_F(ConversionTest, InconsistentChipEntriesAreCountedAndDropped) {
  struct Case {
    char const* name;
    std::uint32_t model;
    int version;
    // Breaks a single rule in an entry that was packed correctly, so the refusal can be put down
    // to that rule. The lambdas capture nothing, which is what lets them convert to a plain
    // function pointer.
    void (*spoil)(KeldaL2::L2Entry&);
  } const cases[] = {
      {"valid halves", 7, 3, [](KeldaL2::L2Entry& e) { e.valid1Is(0); }},
      {"key type halves", 7, 3, [](KeldaL2::L2Entry& e) { e.keyType1Is(2); }},
      {"static halves", 7, 3, [](KeldaL2::L2Entry& e) { e.staticBit1Is(0); }},
      {"vfi differs from vlan", 2, 1,
       [](KeldaL2::L2Entry& e) {
         // The VFI is compared only with key type 3, so the type has to be set for the case to
         // bite. The VFI becomes 4096 + 100 = 4196, whose low 12 bits still read as VLAN 100; a
         // comparison cut to 12 bits would let it through.
         e.keyTypeIs(3);
         e.vfiIs(0x1000 | 100);
       }},
      {"the null module 64", 2, 1, [](KeldaL2::L2Entry& e) { e.moduleIdIs(64); }},
      {"module 255", 8, 1, [](KeldaL2::L2Entry& e) { e.moduleIdIs(255); }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto buf = image(c.model, c.version);
    // The static type matters for the "static halves" case: it sets the static bit in both halves,
    // so clearing one of them makes the halves disagree. With a learned entry that spoiler would
    // change nothing.
    KeldaL2::populateL2Entry(static_cast<int>(c.model), c.version, buf.data(), static_cast<int>(buf.size()),
                             unicast, 100, Bridging::configuredStaticMac, -1, 0, PortType::fpPort, {3, 7}, {},
                             {});
    // The view writes into buf itself, so what the spoiler changes is what the decoder reads.
    KeldaL2::L2Entry e(KeldaCentral::getChipType(c.model), buf.data(), static_cast<std::uint16_t>(buf.size()),
                       false, static_cast<std::uint8_t>(c.version));
    c.spoil(e);
    // The counter is shared by the whole process and earlier tests or cases may have raised it,
    // hence the comparison with its value just before the decode.
    std::uint64_t const before = KeldaL2::undecodableL2Entries();
    EXPECT_EQ(decode(c.model, c.version, buf), KeldaL2::emptyMacEntry());
    EXPECT_EQ(KeldaL2::undecodableL2Entries(), before + 1);
  }
}

// The key alone (a look-ahead hint): the key fields of the full pack on an empty image, nothing else, and
// never a trace; none where the full pack would stop the agent or the views trace.
TEST_F(ConversionTest, TheKeyAloneIsTheFullPacksKey) {
  // The forms vary the things that decide the key: unicast or group address, VFI forwarding, a
  // VXLAN id and a remote type. "remote without vp" has default VXLAN data but still counts as a
  // VXLAN form because of its entry type.
  struct Form {
    char const* name;
    Nexo::EthAddr mac;
    Bridging::EntryType entryType;
    KeldaL2::VxlanInfo vxl;
    bool vfiForwarding;
  } const forms[] = {
      {"port", unicast, Bridging::learnedDynamicMac, {}, false},
      {"multicast", group, Bridging::configuredStaticMac, {}, false},
      {"vfi forwarding", unicast, Bridging::learnedDynamicMac, {}, true},
      {"vxlan", unicast, Bridging::learnedRemoteMac, KeldaL2::VxlanInfo(300, 7), false},
      {"remote without vp", unicast, Bridging::learnedRemoteMac, {}, false},
  };
  struct Layout {
    std::uint32_t model;
    int version;
  } const layouts[] = {{2, 1}, {5, 1}, {8, 1}, {7, 2}, {7, 3}};
  Qit::CapturingTraceSink sink;
  // The encoder's level is on throughout the loop, so an empty sink after the hint proves that it
  // stays silent, not merely that tracing was off.
  Qit::TraceHandle::levelIs("KeldaL2xConversion", 8, true);
  for (auto const& l : layouts) {
    for (auto const& f : forms) {
      SCOPED_TRACE(std::to_string(l.model) + "/" + std::to_string(l.version) + " " + f.name);
      KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(f.vfiForwarding);
      // Mirrors the choice of the VXLAN form: either VXLAN data is given or the entry type is
      // remote. It decides below whether the VFI belongs to the expected key.
      bool const vxlanForm = !(f.vxl == KeldaL2::VxlanInfo()) || Bridging::isEntryTypeRemote(f.entryType);
      std::vector<std::uint8_t> key(l.version == 3 ? 28 : 16, 0);
      // The full pack further down does write trace lines in this loop, so those of the previous
      // round have to go before the hint is checked.
      sink.records.clear();
      bool const given = KeldaL2::populateL2Key(static_cast<int>(l.model), l.version, key.data(),
                                                static_cast<int>(key.size()), f.mac, 100, f.entryType, f.vxl);
      EXPECT_TRUE(sink.records.empty());
      auto full = image(l.model, l.version);
      // Whether the key must be given is not listed in the table but asked of the full pack. On
      // 7/2 and 7/3, for instance, the VXLAN form stops it with an assertion, and there the hint
      // has to say no.
      bool fullStops = false;
      try {
        KeldaL2::populateL2Entry(static_cast<int>(l.model), l.version, full.data(),
                                 static_cast<int>(full.size()), f.mac, 100, f.entryType, -1, 5,
                                 PortType::fpPort, {3, 7}, {}, f.vxl);
      } catch (Qit::AssertionFailure const&) {
        fullStops = true;
      }
      if (fullStops) {
        // A refusal must leave the caller's buffer as it was, here still zeros, so no half-written
        // key can be used by accident.
        EXPECT_FALSE(given);
        EXPECT_EQ(key, std::vector<std::uint8_t>(key.size(), 0));
        continue;
      }
      ASSERT_TRUE(given);
      KeldaL2::L2Entry const e(KeldaCentral::getChipType(l.model), full.data(),
                               static_cast<std::uint16_t>(full.size()), true,
                               static_cast<std::uint8_t>(l.version));
      // The expected key starts from zeros and takes just the key fields out of the full pack.
      // Valid bits, static bit, destination and class id therefore have to be zero in the hint,
      // even though the full image has them set.
      std::vector<std::uint8_t> expect(key.size(), 0);
      KeldaL2::L2Entry x(KeldaCentral::getChipType(l.model), expect.data(),
                         static_cast<std::uint16_t>(expect.size()), false,
                         static_cast<std::uint8_t>(l.version));
      x.vlanIdIs(e.vlanId());
      x.macAddrIs(e.macAddr());
      // A layout that keeps its key type per half has no single field to copy, so the view is
      // asked first.
      if (x.isKeyTypeValid()) x.keyTypeIs(e.keyType());
      // The VFI is part of the key only under VFI forwarding or in the VXLAN form. For a plain
      // port entry it is left out of the expectation.
      if (x.isVfiValid() && (f.vfiForwarding || vxlanForm)) x.vfiIs(e.vfi());
      EXPECT_EQ(key, expect);
    }
  }
  // Trace levels are process-wide and the fixture's destructor resets the attributes, not the
  // levels, so they must be lowered by hand before the test ends.
  Qit::TraceHandle::levelIs("KeldaL2xConversion", 8, false);
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false);

  // While the views trace, no key: the hint must write no trace.
  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, true);
  std::vector<std::uint8_t> key(16, 0);
  // Full packs of the loop above left lines in the sink; without clearing, the check that it is
  // empty would fail for the wrong reason.
  sink.records.clear();
  EXPECT_FALSE(KeldaL2::populateL2Key(2, 1, key.data(), 16, unicast, 100, Bridging::learnedDynamicMac, {}));
  Qit::TraceHandle::levelIs("KeldaL2MetaInfo", 8, false);
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(key, std::vector<std::uint8_t>(16, 0));
}

// An insert's entry in one pass is the pack followed by the programming module's bits (the local-SA bit,
// or the CPU module where the destination type reads 0), on every layout whose column does not depend on
// the variant; elsewhere, or while the encoder or the views trace, it writes nothing and says so.
// entryFieldsFit says true only where neither the one pass nor the two steps can stop on a value or an absent
// field, on every layout; the common entries fit everywhere, and a value one past its field does not.
TEST_F(ConversionTest, EntryFieldsFitOnlyWhereThePackCannotStop) {
  using KeldaL2::L2EntryFields;
  // The rows sit on both sides of a limit where they can. VLAN 4095 fits and 4096 does not; port
  // 127 fills the 7-bit field of model 2, while 255 overflows it. The delete row passes with port
  // 1023 because module 64 with that port is the fixed "none" destination.
  struct Case {
    char const* name;
    L2EntryFields fields;
    // False means that at least one layout says no, not that all of them do. The drop row is false
    // because 7/2 has no discard bits, although other layouts can pack it.
    bool fitsEverywhere;
    // Separates a value that really stops the pack on model 2 from a merely cautious no. The trunk
    // and VXLAN rows are refused here although the round trip packs both on that model.
    bool stopsOnModel2;  // a value one past its field there
  } const cases[] = {
      {"own port",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       true,
       false},
      {"static",
       {unicast, 4095, Bridging::configuredStaticMac, -1, 0, PortType::fpPort, {0, 127}, {}, {}},
       true,
       false},
      {"cpu",
       {unicast, 100, Bridging::configuredStaticMac, -1, 5, PortType::cpuPort, {0, 0}, {}, {}},
       true,
       false},
      {"drop",
       {unicast, 100, Bridging::configuredStaticMac, -1, 5, PortType::dropPort, {}, {}, {}},
       false,
       false},
      {"group",
       {group, 100, Bridging::configuredStaticMac, 0x1fff, 5, PortType::fpPort, {}, {}, {}},
       true,
       false},
      {"delete",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 0, PortType::fpPort, {64, 1023}, {}, {}},
       true,
       false},
      {"vlan 4096",
       {unicast, 4096, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       false,
       true},
      {"class 64",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 64, PortType::fpPort, {3, 7}, {}, {}},
       false,
       true},
      {"port 255",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 255}, {}, {}},
       false,
       true},
      {"group 0x7fff",
       {group, 100, Bridging::configuredStaticMac, 0x7fff, 5, PortType::fpPort, {}, {}, {}},
       false,
       true},
      {"trunk",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::trunkPort, {}, 12, {}},
       false,
       false},
      {"vxlan",
       {unicast, 100, Bridging::learnedRemoteMac, -1, 5, PortType::vxlanPort, {}, {}, {300, 7}},
       false,
       false},
  };
  struct Layout {
    std::uint32_t model;
    int version;
  } const layouts[] = {{2, 1}, {5, 1}, {8, 1}, {10, 1}, {7, 2}, {7, 3}};
  for (auto const& c : cases) {
    bool everywhere = true;
    for (auto const& l : layouts) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(l.model) + "/" + std::to_string(l.version));
      // The question takes a model and no version, so one answer for model 7 has to hold for
      // version 2 and version 3 alike.
      bool const fit = KeldaL2::entryFieldsFit(static_cast<int>(l.model), c.fields);
      everywhere = everywhere && fit;
      if (!fit) continue;
      auto buf = image(l.model, l.version);
      L2EntryFields const& x = c.fields;
      // The result is ignored on purpose: on the model 7 layouts the one pass declines and returns
      // false. What counts is that a set of fields declared to fit does not make it throw.
      EXPECT_NO_THROW(KeldaL2::populateInsertEntry(static_cast<int>(l.model), l.version, buf.data(),
                                                   static_cast<int>(buf.size()), x,
                                                   KeldaL2::L2EntryOwnBits::cpuModuleId(6)));
      EXPECT_NO_THROW(KeldaL2::populateL2Entry(static_cast<int>(l.model), l.version, buf.data(),
                                               static_cast<int>(buf.size()), x.mac, x.vlanId, x.entryType,
                                               x.mcId, x.classId, x.portType, x.sp, x.lag, x.vxlInfo));
      KeldaL2::L2Entry e(KeldaCentral::getChipType(l.model), buf.data(),
                         static_cast<std::uint16_t>(buf.size()), true, static_cast<std::uint8_t>(l.version));
      // The second of the two steps writes these bits into the packed entry, so its setters must
      // find their fields present and wide enough as well.
      EXPECT_NO_THROW(e.localSaIs(1));
      EXPECT_NO_THROW(e.moduleIdIs(63));
    }
    EXPECT_EQ(everywhere, c.fitsEverywhere) << c.name;
  }
  // The values one past their fields stop the pack on model 2: the answer is not merely cautious there.
  for (auto const& c : cases) {
    if (!c.stopsOnModel2) continue;
    auto buf = image(2, 1);
    L2EntryFields const& x = c.fields;
    // The whole reason for a refusal is shown here: the same fields given to the real pack do stop
    // it.
    EXPECT_ANY_THROW(KeldaL2::populateL2Entry(2, 1, buf.data(), static_cast<int>(buf.size()), x.mac, x.vlanId,
                                              x.entryType, x.mcId, x.classId, x.portType, x.sp, x.lag,
                                              x.vxlInfo))
        << c.name;
  }
  // An unknown model gets a plain no, even for fields that fit all the known layouts.
  EXPECT_FALSE(KeldaL2::entryFieldsFit(99, cases[0].fields));
}

TEST_F(ConversionTest, TheInsertEntryIsThePackAndTheOwnBitsInOnePass) {
  // The three kinds of bits the programming module can add: nothing, the local-SA bit, or the
  // number of the CPU module, here 6.
  KeldaL2::L2EntryOwnBits const none, localSa = KeldaL2::L2EntryOwnBits::localSaBit(),
                                      cpu6 = KeldaL2::L2EntryOwnBits::cpuModuleId(6);
  struct Form {
    char const* name;
    KeldaL2::L2EntryFields fields;
    KeldaL2::L2EntryOwnBits own;
  } const forms[] = {
      {"own port",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       localSa},
      {"other port",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       none},
      {"static",
       {unicast, 100, Bridging::configuredStaticMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       localSa},
      {"trunk", {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::trunkPort, {}, 12, {}}, localSa},
      {"cpu", {unicast, 100, Bridging::configuredStaticMac, -1, 5, PortType::cpuPort, {0, 0}, {}, {}}, cpu6},
      {"drop", {unicast, 100, Bridging::configuredStaticMac, -1, 5, PortType::dropPort, {}, {}, {}}, none},
      {"group", {group, 100, Bridging::configuredStaticMac, 7, 5, PortType::fpPort, {}, {}, {}}, none},
      {"vxlan",
       {unicast, 100, Bridging::learnedRemoteMac, -1, 5, PortType::vxlanPort, {}, {}, {300, 7}},
       localSa},
      {"vxlan cpu",
       {unicast, 100, Bridging::learnedRemoteMac, -1, 5, PortType::cpuPort, {}, {}, {300, 7}},
       cpu6},
  };
  struct Layout {
    std::uint32_t model;
    int version;
    // False for model 7, where the caller has to fall back on the pack followed by the own bits.
    bool onePass;
  } const layouts[] = {{2, 1, true}, {5, 1, true}, {8, 1, true}, {10, 1, true}, {7, 2, false}, {7, 3, false}};
  auto insert = [](Layout const& l, std::vector<std::uint8_t>& buf, Form const& f) {
    return KeldaL2::populateInsertEntry(static_cast<int>(l.model), l.version, buf.data(),
                                        static_cast<int>(buf.size()), f.fields, f.own);
  };
  for (auto const& l : layouts) {
    for (auto const& f : forms) {
      SCOPED_TRACE(std::to_string(l.model) + "/" + std::to_string(l.version) + " " + f.name);
      auto const blank = image(l.model, l.version);
      auto buf = blank;
      if (!l.onePass) {
        // Declining must not touch the image, because the two-step way continues from the very
        // same bytes.
        EXPECT_FALSE(insert(l, buf, f));
        EXPECT_EQ(buf, blank);
        continue;
      }
      auto expect = blank;
      KeldaL2::L2EntryFields const& x = f.fields;
      // The expected image is made the long way, full pack first and own bits second. The order
      // matters: the CPU module is written depending on the destination type that the pack has
      // just stored.
      KeldaL2::populateL2Entry(static_cast<int>(l.model), l.version, expect.data(),
                               static_cast<int>(expect.size()), x.mac, x.vlanId, x.entryType, x.mcId,
                               x.classId, x.portType, x.sp, x.lag, x.vxlInfo);
      KeldaL2::L2Entry e(KeldaCentral::getChipType(l.model), expect.data(),
                         static_cast<std::uint16_t>(expect.size()), true,
                         static_cast<std::uint8_t>(l.version));
      // A negative CPU module means there is none. The CPU module goes before the local-SA bit, so
      // an entry gets one or the other and not both.
      if (f.own.cpuModule() >= 0) {
        // Only with destination type 0 is the field a module number. For a trunk, say, the same
        // bits hold the top of the trunk id, and writing 6 there would send the entry elsewhere.
        if (e.destType() == 0) e.moduleIdIs(static_cast<std::uint8_t>(f.own.cpuModule()));
      } else if (f.own.localSa()) {
        e.localSaIs(1);
      }
      EXPECT_TRUE(insert(l, buf, f));
      EXPECT_EQ(buf, expect);
    }
  }
  // Off the one pass: while the encoder or the views trace, and on an image shorter than its layout's words.
  Layout const model2{2, 1, true};
  // Both gates are tried one at a time, since either of them alone must turn the one pass off.
  // Otherwise the trace lines that the two-step way writes would be lost.
  for (char const* facility : {"KeldaL2xConversion", "KeldaL2MetaInfo"}) {
    SCOPED_TRACE(facility);
    auto const blank = image(2, 1);
    auto buf = blank;
    Qit::CapturingTraceSink sink;
    Qit::TraceHandle::levelIs(facility, 8, true);
    // forms[0] on model 2 succeeds in the loop above, so the trace level is the only thing that
    // can make it fail here.
    EXPECT_FALSE(insert(model2, buf, forms[0]));
    Qit::TraceHandle::levelIs(facility, 8, false);
    EXPECT_EQ(buf, blank);
    EXPECT_TRUE(sink.records.empty());
  }
  // 14 bytes end in the middle of the fourth word. The length has to be checked before the first
  // write, or the image would be left partly filled.
  std::vector<std::uint8_t> shortImage(14, 0);
  EXPECT_FALSE(insert(model2, shortImage, forms[0]));
  EXPECT_EQ(shortImage, std::vector<std::uint8_t>(14, 0));
}

// An insert's whole request in one pass is the head, then the new entry's bits and the one-pass entry over
// every byte of the image (past the layout's words, zeros); nothing where the one pass writes nothing, for a
// trunk, the VXLAN form or a value too wide for the layout (exactly where entryFieldsFit says no: the pack
// keeps its own fit answer), and while the encoder or the views trace.
TEST_F(ConversionTest, TheInsertRequestIsTheHeadThenTheNewEntryAndTheOnePass) {
  // Two words go in front of the entry, and the key type travels beside them to be written into
  // the entry's own field. It is 1 here, unlike the 0 that image() writes, so a key type not taken
  // from the head would show.
  KeldaL2::L2RequestHead const head{{0x90001234u, 0x00abcdefu}, 1};
  KeldaL2::L2EntryOwnBits const localSa = KeldaL2::L2EntryOwnBits::localSaBit(),
                                cpu6 = KeldaL2::L2EntryOwnBits::cpuModuleId(6);
  struct Form {
    char const* name;
    KeldaL2::L2EntryFields fields;
    KeldaL2::L2EntryOwnBits own;
  } const forms[] = {
      {"own port",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       localSa},
      {"cpu", {unicast, 100, Bridging::configuredStaticMac, -1, 5, PortType::cpuPort, {0, 0}, {}, {}}, cpu6},
      {"group", {group, 100, Bridging::configuredStaticMac, 7, 5, PortType::fpPort, {}, {}, {}}, {}},
      {"vlan 4096",
       {unicast, 4096, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       localSa},
      {"class id 64",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 64, PortType::fpPort, {3, 7}, {}, {}},
       {}},
      // Fits the 8-bit port fields (models 8, 10), not the 7-bit one (model 2).
      {"port 200",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 200}, {}, {}},
       {}},
      {"trunk", {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::trunkPort, {}, 12, {}}, {}},
      {"vxlan",
       {unicast, 100, Bridging::learnedRemoteMac, -1, 5, PortType::vxlanPort, {}, {}, {300, 7}},
       localSa},
  };
  struct Layout {
    std::uint32_t model;
    int version;
    // Model 10 gets 24 bytes, two words more than the 16 used for the others. That is what tests
    // the zeros past the end of the layout.
    std::size_t entryBytes;
    bool onePass;
  } const layouts[] = {{2, 1, 16, true}, {8, 1, 16, true}, {10, 1, 24, true}, {7, 2, 16, false}};
  // The encoder's and the views' trace gates are bound by a first pack.
  auto scratch = image(2, 1);
  KeldaL2::populateL2Entry(2, 1, scratch.data(), 16, unicast, 100, Bridging::learnedDynamicMac, -1, 0,
                           PortType::fpPort, {3, 7}, {}, {});
  auto request = [&](Layout const& l, Form const& f, std::vector<std::uint8_t>& buf) {
    return KeldaL2::populateInsertRequest(static_cast<int>(l.model), l.version, buf.data(),
                                          static_cast<int>(l.entryBytes), head, f.fields, f.own);
  };
  for (auto const& l : layouts) {
    for (auto const& f : forms) {
      SCOPED_TRACE(std::to_string(l.model) + "/" + std::to_string(l.version) + " " + f.name);
      // 0xee instead of zeros makes omissions visible: a byte the request skips stays 0xee and
      // differs from the expected zero. On a refusal the same filling proves that not even the
      // head was written.
      std::vector<std::uint8_t> buf(8 + l.entryBytes, 0xee);
      // The answer can differ per model for one form. Port 200 is packed on models 8 and 10 and
      // refused on 2, while model 7 refuses every form because of its layout.
      if (!(l.onePass && KeldaL2::entryFieldsFit(static_cast<int>(l.model), f.fields))) {
        EXPECT_FALSE(request(l, f, buf));
        EXPECT_EQ(buf, std::vector<std::uint8_t>(8 + l.entryBytes, 0xee));
        continue;
      }
      std::vector<std::uint8_t> expect(8 + l.entryBytes, 0);
      // The head takes the first 8 bytes, which is why the entry's view starts at offset 8 below.
      std::memcpy(expect.data(), head.words, 8);
      KeldaL2::L2Entry e(KeldaCentral::getChipType(l.model), expect.data() + 8,
                         static_cast<std::uint16_t>(l.entryBytes), false,
                         static_cast<std::uint8_t>(l.version));
      // Writes the new entry's bits from the head's key type before the fields go in; the one pass
      // expects an image prepared like this. The second callback has nothing to do here.
      KeldaL2::newL2EntryIs(
          e, [&] { return head.keyType; }, [] {});
      // Has to succeed before the comparison means anything: after a refusal the expected image
      // would hold just the head and the new entry's bits.
      ASSERT_TRUE(KeldaL2::populateInsertEntry(static_cast<int>(l.model), l.version, expect.data() + 8,
                                               static_cast<int>(l.entryBytes), f.fields, f.own));
      EXPECT_TRUE(request(l, f, buf));
      EXPECT_EQ(buf, expect);
    }
  }
  for (char const* facility : {"KeldaL2xConversion", "KeldaL2MetaInfo"}) {
    SCOPED_TRACE(facility);
    // 24 bytes are the 8 of the head and the 16 of model 2's entry.
    std::vector<std::uint8_t> buf(24, 0xee);
    Qit::TraceHandle::levelIs(facility, 8, true);
    EXPECT_FALSE(request(layouts[0], forms[0], buf));
    Qit::TraceHandle::levelIs(facility, 8, false);
    EXPECT_EQ(buf, std::vector<std::uint8_t>(24, 0xee));
  }
}

// Without a trace on, the untraced request packs (an insert's, a delete's with its fixed destination) answer
// and write what populateInsertRequest does, for every model slot (with or without a row, a column that
// depends on the variant or not) and entry length, and refuse what it refuses.
TEST_F(ConversionTest, TheUntracedRequestPacksAreTheGeneralOnes) {
  // The untraced packs do not look at the trace gates themselves, so the comparison holds only
  // with tracing off. A level left on by another test ends this one here instead of producing
  // confusing differences.
  ASSERT_FALSE(Qit::TraceHandle::anyFormats());
  KeldaL2::L2RequestHead const head{{0x90001234u, 0x00abcdefu}, 1};
  struct Form {
    char const* name;
    KeldaL2::L2EntryFields fields;
    KeldaL2::L2EntryOwnBits own;
  } const forms[] = {
      {"own port",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       KeldaL2::L2EntryOwnBits::localSaBit()},
      {"cpu",
       {unicast, 100, Bridging::configuredStaticMac, -1, 5, PortType::cpuPort, {0, 0}, {}, {}},
       KeldaL2::L2EntryOwnBits::cpuModuleId(6)},
      {"group", {group, 100, Bridging::configuredStaticMac, 7, 5, PortType::fpPort, {}, {}, {}}, {}},
      {"drop", {unicast, 4095, Bridging::learnedDynamicMac, -1, 0, PortType::dropPort, {}, {}, {}}, {}},
      {"vlan 4096",
       {unicast, 4096, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 7}, {}, {}},
       {}},
      {"port 200",
       {unicast, 100, Bridging::learnedDynamicMac, -1, 5, PortType::fpPort, {3, 200}, {}, {}},
       {}},
  };
  // The keys of deletes: the general pack gets them with the fixed "none" destination.
  struct Key {
    Nexo::EthAddr mac;
    std::uint32_t vlanId;
    // VLAN 4096 is one past the 12-bit range, so this key checks that the delete pack refuses just
    // as the general one does.
    Bridging::EntryType entryType;
  } const keys[] = {{unicast, 100, Bridging::learnedDynamicMac},
                    {group, 1, Bridging::configuredStaticMac},
                    {unicast, 4095, Bridging::configuredStaticMac},
                    {unicast, 4096, Bridging::learnedDynamicMac}};
  auto scratch = image(2, 1);
  // As in the test of the insert request, a first pack binds the trace gates before the general
  // pack is asked.
  KeldaL2::populateL2Entry(2, 1, scratch.data(), 16, unicast, 100, Bridging::learnedDynamicMac, -1, 0,
                           PortType::fpPort, {3, 7}, {}, {});
  // Runs both packs on equally filled buffers and compares answer and bytes. Refusals are covered
  // too: both must return false and leave 0xee everywhere.
  auto same = [&](std::uint32_t model, int version, std::uint32_t bytes, auto const& untraced,
                  KeldaL2::L2EntryFields const& fields, KeldaL2::L2EntryOwnBits own) {
    std::vector<std::uint8_t> general(8 + bytes, 0xee), fast(8 + bytes, 0xee);
    bool const wrote = KeldaL2::populateInsertRequest(static_cast<int>(model), version, general.data(),
                                                      static_cast<int>(bytes), head, fields, own);
    EXPECT_EQ(untraced(fast.data()), wrote);
    EXPECT_EQ(fast, general);
  };
  // The bound is inclusive, so a model number equal to the slot count is tried as well and has to
  // be refused or packed just as the general pack does. Each model sees 2 versions, 3 lengths and
  // 10 requests, 60 comparisons.
  for (std::uint32_t model = 0; model <= KeldaL2::l2RequestRouteSlots; ++model) {
    for (int version : {1, 2}) {
      // 8 bytes are too short for model 2's four words, 16 match them and 24 leave a tail to be
      // zeroed, so the length check and the filling are both compared.
      for (std::uint32_t bytes : {8u, 16u, 24u}) {
        std::string const at =
            std::to_string(model) + "/" + std::to_string(version) + "/" + std::to_string(bytes);
        for (auto const& f : forms) {
          SCOPED_TRACE(at + " " + f.name);
          same(
              model, version, bytes,
              [&](std::uint8_t* buf) {
                return KeldaL2::populateInsertRequestUntraced(model, version, buf, bytes, head, f.fields,
                                                              f.own);
              },
              f.fields, f.own);
        }
        for (auto const& k : keys) {
          SCOPED_TRACE(at + " delete " + std::to_string(k.vlanId));
          // Spells out for the general pack what the delete pack supplies by itself: class 0, no
          // multicast group, no trunk, no VXLAN data and module 64 with port 1023 as the
          // destination. The delete pack is handed the key alone.
          KeldaL2::L2EntryFields const none{k.mac,
                                            k.vlanId,
                                            k.entryType,
                                            -1,
                                            0,
                                            PortType::fpPort,
                                            KeldaCentral::KeldaPortId(64, 1023),
                                            KeldaCentral::KeldaLag(-1),
                                            {}};
          same(
              model, version, bytes,
              [&](std::uint8_t* buf) {
                return KeldaL2::populateDeleteRequestUntraced(model, version, buf, bytes, head, k.mac,
                                                              k.vlanId, k.entryType);
              },
              none, KeldaL2::L2EntryOwnBits());
        }
      }
    }
  }
}

// The encoder's trace lines (function, text) while its facility's level 8 is on; with the level off and
// coverage on they are formatted and counted, not written; either way the image is the one the untraced
// pack writes.
TEST_F(ConversionTest, TheEncoderTracesEachFormOnceAndWritesTheSameImage) {
  struct Form {
    char const* name;
    std::uint32_t model;
    Nexo::EthAddr mac;
    Bridging::EntryType entryType;
    PortType portType;
    KeldaL2::VxlanInfo vxl;
    // The expected lines as function and text, in the order written. The VXLAN form adds a third
    // line with its VFI and virtual port.
    std::vector<std::pair<std::string, std::string>> lines;
  } const forms[] = {
      {"port",
       8,
       unicast,
       Bridging::learnedDynamicMac,
       PortType::fpPort,
       {},
       {{"populateL2Entry", "populateL2Entry for 00:1c:73:00:00:42/100 type: learnedDynamicMac"},
        {"packL2Entry",
         "KeldaMacAddSchanCmd::populateL2Entry sp: 3/7 portType fpPort macAddr 00:1c:73:00:00:42"}}},
      {"vxlan",
       2,
       unicast,
       Bridging::learnedRemoteMac,
       PortType::vxlanPort,
       KeldaL2::VxlanInfo(300, 7),
       {{"populateL2Entry", "populateL2Entry for 00:1c:73:00:00:42/100 type: learnedRemoteMac"},
        {"packL2Entry",
         "KeldaMacAddSchanCmd::populateL2Entry sp: 3/7 portType vxlanPort macAddr 00:1c:73:00:00:42"},
        {"packL2Entry", "KeldaMacAddSchanCmd::populateL2Entry vxlan Type vfi: 300 vp: 7"}}},
  };
  // Packs into plain zeros, not into a prepared image, so that the three results differ in nothing
  // but the trace setting they were made under.
  auto pack = [](Form const& f) {
    std::vector<std::uint8_t> buf(16, 0);
    KeldaL2::populateL2Entry(static_cast<int>(f.model), 1, buf.data(), 16, f.mac, 100, f.entryType, -1, 5,
                             f.portType, {3, 7}, {}, f.vxl);
    return buf;
  };
  Qit::CapturingTraceSink sink;
  for (auto const& f : forms) {
    SCOPED_TRACE(f.name);
    // The baseline is taken with the level off, and the empty sink right after it shows that
    // nothing was written.
    std::vector<std::uint8_t> const untraced = pack(f);
    EXPECT_TRUE(sink.records.empty());
    Qit::TraceHandle::levelIs("KeldaL2xConversion", 8, true);
    std::vector<std::uint8_t> const traced = pack(f);
    Qit::TraceHandle::levelIs("KeldaL2xConversion", 8, false);
    EXPECT_EQ(traced, untraced);
    std::vector<std::pair<std::string, std::string>> lines;
    for (auto const& r : sink.records) {
      EXPECT_EQ(r.facility, "KeldaL2xConversion");
      EXPECT_EQ(r.level, 8);
      lines.emplace_back(r.function, r.message);
    }
    EXPECT_EQ(lines, f.lines);
    // Emptied so that the check after the coverage run sees lines of that run alone.
    sink.records.clear();

    Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2xConversion");
    // The count is global and keeps growing, so the difference is what is tested: 2 for the port
    // form and 3 for the VXLAN form.
    std::uint64_t const counted = Qit::traceCoverageCount();
    handle.coverageIs(true);
    std::vector<std::uint8_t> const covered = pack(f);
    handle.coverageIs(false);
    EXPECT_EQ(covered, untraced);
    EXPECT_TRUE(sink.records.empty());
    EXPECT_EQ(Qit::traceCoverageCount(), counted + f.lines.size());
  }
}

TEST_F(ConversionTest, BrokenInvariantsOfTheCallers) {
  auto buf = image(7, 2);
  // The VXLAN form exists in version 1 only. Asking for it in version 2 is a caller's mistake and
  // stops the pack, unlike a bad entry read from the chip, which is counted and dropped.
  EXPECT_QIT_ASSERT(KeldaL2::populateL2Entry(7, 2, buf.data(), 16, unicast, 10, Bridging::learnedRemoteMac,
                                             -1, 0, PortType::vxlanPort, {}, {}, KeldaL2::VxlanInfo(10, 7)),
                    "version == 1");
  // The stop names the pack as its own signature reads (the agent's stop log shows it).
  try {
    KeldaL2::populateL2Entry(7, 2, buf.data(), 16, unicast, 10, Bridging::learnedRemoteMac, -1, 0,
                             PortType::vxlanPort, {}, {}, KeldaL2::VxlanInfo(10, 7));
  } catch (Qit::AssertionFailure const& failure) {
    // The compiler may append the template arguments after " [with"; cutting there leaves the bare
    // signature. If the marker is absent, find returns npos and the whole string is compared.
    EXPECT_EQ(failure.function().substr(0, failure.function().find(" [with")),
              "void KeldaL2::{anonymous}::packL2Entry(View&, uint32_t, int, const KeldaL2::L2EntryFields&)");
  }
  // The view accepts model 6, so an image can be built, but the decoder has no case for it. The
  // model comes from the caller and not from the chip, so this is an assertion and not a counted
  // drop.
  auto six = image(6, 1);
  EXPECT_QIT_ASSERT(decode(6, 1, six), "0 && \"unsupported chip type\"");
}

}  // namespace
