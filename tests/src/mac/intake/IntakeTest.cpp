// The FIFO reader and event filter: buffers of the simulation socket and of the device format, the checks of
// the outside bytes, the filter as one table of cases, and the road from the simulated chip's FIFO to the
// MAC address state machine's handlers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"
#include "chipsim/L2ModFifo.h"
#include "mac/intake/KeldaL2L2ModFifoIntake.h"
#include "schan/KeldaL2AsyncEventHandler.h"
#include "src/mac/intake/FifoDoubles.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaCentral::ModId;
using KeldaL2::MacEvent;

// One L2 entry of chip type 0 (models 2 to 5): a MAC on a port of a module.
struct Entry {
  std::uint64_t mac = 0x001122334455ull;
  std::uint16_t vlan = 10;
  std::uint8_t module = 3;
  std::uint8_t port = 7;
  std::uint8_t localSa = 1;
  std::uint8_t stale = 0;
};

std::vector<std::uint32_t> entryWords(Entry const& e) {
  std::vector<std::uint32_t> words(4, 0);
  KeldaL2::L2Entry v(KeldaCentral::getChipType(2), reinterpret_cast<std::uint8_t*>(words.data()), 16, false,
                     0);
  v.validIs(1);
  v.keyTypeIs(0);
  v.vlanIdIs(e.vlan);
  v.macAddrIs(Nexo::EthAddr::fromU64(e.mac));
  v.moduleIdIs(e.module);
  v.portNumIs(e.port);
  v.localSaIs(e.localSa);
  v.staleIs(e.stale);
  return words;
}

// A FIFO record of chip model 2 (28 bytes).
std::vector<std::uint8_t> record(std::uint8_t op, std::uint32_t index, Entry const& e = Entry()) {
  std::vector<std::uint8_t> rec(28, 0);
  KeldaL2::L2ModFifoEntry view(KeldaCentral::getChipType(2), rec.data(), 28, false, 0);
  KeldaL2::Raw256 image{};
  std::vector<std::uint32_t> const words = entryWords(e);
  std::copy(words.begin(), words.end(), image.words);
  view.l2EntryIs(image);
  view.entryAdrIs(index);
  view.operationIs(op);
  return rec;
}

std::vector<std::uint8_t> buffer(std::uint8_t unit, std::vector<std::vector<std::uint8_t>> const& records) {
  std::vector<std::uint8_t> buf{unit, 0, 0, 0};
  for (auto const& r : records) buf.insert(buf.end(), r.begin(), r.end());
  return buf;
}

KeldaCentral::ModuleInfo module(std::uint32_t id, std::uint32_t model) {
  return KeldaCentral::ModuleInfo(ModId(id), KeldaCentral::ChipInfo(model, "chip"), 1, 1);
}

class IntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(3, 7), Nexo::IntfId("Ethernet7"));
    intake->clearModuleInfo();
    intake->handleModuleInfo(module(3, 2), true);
  }
  void TearDown() override { KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false); }
  void feed(std::vector<std::uint8_t> const& buf) {
    intake->handleBuffer(buf.data(), std::uint32_t(buf.size()));
  }

  Qit::ManualClockScope clock;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  fifotest::SinkDouble sink;
  Qit::Ptr<KeldaL2::L2ModFifoIntake> intake = new KeldaL2::L2ModFifoIntake(&sink, fcsd);
};

TEST_F(IntakeTest, ModuleInformationStartsAtZeroAndIsClearedForUnits0To63) {
  Qit::Ptr<KeldaL2::L2ModFifoIntake> fresh = new KeldaL2::L2ModFifoIntake(&sink, fcsd);
  EXPECT_EQ(fresh->modToModelMap(5), 0);
  fresh->modToModelMapIs(64, 9);
  fresh->clearModuleInfo();
  for (std::uint32_t m = 0; m < 64; ++m) EXPECT_EQ(fresh->modToModelMap(m), -1) << m;
  EXPECT_EQ(fresh->modToModelMap(64), 9);
  fresh->handleModuleInfo(module(5, 7), true);
  EXPECT_EQ(fresh->modToModelMap(5), 7);
  fresh->handleModuleInfo(module(5, 7), false);
  EXPECT_EQ(fresh->modToModelMap(5), -1);
  EXPECT_QIT_ASSERT(fresh->handleModuleInfo(module(64, 2), true),
                    "modInfo.modId().value() <= KeldaCentral::ModId::max()");
}

TEST_F(IntakeTest, ABufferOfThreeRecordsIsThreeEventsInOrderWithTheHeadersUnit) {
  feed(buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 1), record(KeldaL2::L2MOD_OP_LEARN, 2, Entry{.mac = 0x02}),
                  record(KeldaL2::L2MOD_OP_BULK_DELETE, 3, Entry{.mac = 0x04})}));
  ASSERT_EQ(sink.queued.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sink.queued[i].tblIndex(), int(i + 1));
    EXPECT_EQ(sink.queued[i].unit(), ModId(3));
  }
  EXPECT_EQ(sink.queued[0].host().macAddr(), Nexo::EthAddr::fromU64(0x001122334455ull));
  EXPECT_EQ(sink.queued[0].port(), Nexo::IntfId("Ethernet7"));
  EXPECT_EQ(sink.queued[2].eventType(), Ozo::OzoEvent::ozoEventMacDelete);
  EXPECT_EQ(intake->l2modTotalEvents(), 3u);
  EXPECT_EQ(intake->l2modCounters(ModId(3)).totalEvents(), 3u);
}

// The records of one buffer share one event: each queued event is the one its record gives alone, with
// nothing left of the record before it (a port-channel port, then a multicast address that names no port,
// an unexpected bulk replace that gets no event type, a delete, a learn).
TEST_F(IntakeTest, EachRecordOfABufferGivesTheEventItGivesAlone) {
  fcsd->keldaPortIdToLagIs(KeldaCentral::KeldaModPort(3, 8), Nexo::IntfId("Port-Channel3"));
  std::vector<std::vector<std::uint8_t>> const records = {
      record(KeldaL2::L2MOD_OP_LEARN, 1, Entry{.port = 8}),
      record(KeldaL2::L2MOD_OP_LEARN, 2, Entry{.mac = 0x010000000002ull}),
      record(KeldaL2::L2MOD_OP_BULK_REPLACE, 3, Entry{.mac = 0x03, .localSa = 1, .stale = 1}),
      record(KeldaL2::L2MOD_OP_BULK_DELETE, 4, Entry{.mac = 0x04}),
      record(KeldaL2::L2MOD_OP_LEARN, 5, Entry{.mac = 0x05}),
  };
  std::vector<MacEvent> alone;
  for (auto const& r : records) {
    feed(buffer(3, {r}));
    ASSERT_EQ(sink.queued.size(), alone.size() + 1);
    alone.push_back(sink.queued.back());
  }
  EXPECT_EQ(alone[0].portType(), Ozo::OzoEvent::ozoPortTypePortChannel);
  EXPECT_TRUE(alone[1].port().empty());
  EXPECT_EQ(alone[2].eventType(), Ozo::OzoEvent::ozoEventNone);
  sink.queued.clear();
  feed(buffer(3, records));
  ASSERT_EQ(sink.queued.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(sink.queued[i], alone[i]) << i;
}

// A sink that names its batcher has the events of a buffer queued on it directly: the batch holds what
// queueing each event through newMacEventIs gives (a repeated key replaced in place, the dropped records
// absent), and a buffer that queues nothing makes no batch.
TEST_F(IntakeTest, EventsQueuedStraightOnTheBatcherAreBatchedAsThroughTheStateMachine) {
  Qit::Ptr<Kest::TimerWheel> wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  std::vector<std::uint8_t> const buf =
      buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 40000, Entry{.mac = 0x01}),  // index out of range
                 record(KeldaL2::L2MOD_OP_LEARN, 2, Entry{.mac = 0x02}),
                 record(KeldaL2::L2MOD_OP_LEARN, 3, Entry{.mac = 0x03}),
                 record(KeldaL2::L2MOD_OP_LEARN, 4, Entry{.mac = 0x02, .port = 9}),
                 record(KeldaL2::L2MOD_OP_LEARN, 5, Entry{.mac = 0x05, .localSa = 0}),  // skipped
                 record(KeldaL2::L2MOD_OP_BULK_DELETE, 6, Entry{.mac = 0x03})});
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(3, 9), Nexo::IntfId("Ethernet9"));
  std::vector<std::vector<MacEvent>> batches;
  for (bool const direct : {false, true}) {
    sink.queued.clear();
    sink.direct = direct;
    sink.batcher = KeldaL2::L2ModEventSm::L2ModEventSmIs(&sink, wheel);
    feed(buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 40000)}));
    EXPECT_FALSE(sink.batcher->l2modEvents(ModId(3))) << direct;
    feed(buf);
    feed(buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 7, Entry{.mac = 0x07})}));
    EXPECT_EQ(sink.queued.size(), direct ? 0u : 5u);
    ASSERT_TRUE(sink.batcher->l2modEvents(ModId(3))) << direct;
    std::vector<MacEvent> batch;
    for (auto it = sink.batcher->l2modEvents(ModId(3))->macEventsIteratorConst(); it; ++it) {
      EXPECT_EQ(it.key(), KeldaL2::macEventKey(it.value()));
      batch.push_back(it.value());
    }
    ASSERT_EQ(batch.size(), 3u) << direct;
    EXPECT_EQ(batch[0].port(), Nexo::IntfId("Ethernet9"));
    EXPECT_EQ(batch[1].eventType(), Ozo::OzoEvent::ozoEventMacDelete);
    EXPECT_EQ(batch[2].tblIndex(), 7);
    EXPECT_TRUE(sink.batcher->macEventTimer()->timeMin() <= Qit::now());
    batches.push_back(batch);
  }
  EXPECT_EQ(batches[0], batches[1]);
  sink.batcher = nullptr;
}

// A chip port resolves through the common data as it is when its record comes: renamed, made a member of a
// software LAG, then of a LAG with a trunk id (which learns on the port's own interface).
TEST_F(IntakeTest, AChipPortResolvesThroughTheCommonDataOfTheMoment) {
  auto learn = [&] {
    feed(buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 1)}));
    return sink.queued.back();
  };
  KeldaCentral::KeldaModPort const port(3, 7);
  EXPECT_EQ(learn().port(), Nexo::IntfId("Ethernet7"));
  EXPECT_EQ(learn().port(), Nexo::IntfId("Ethernet7"));
  fcsd->keldaLogicalPortIdToIntfIs(port, Nexo::IntfId("Ethernet17"));
  EXPECT_EQ(learn().port(), Nexo::IntfId("Ethernet17"));
  fcsd->keldaPortIdToLagIs(port, Nexo::IntfId("Port-Channel3"));
  MacEvent const swLag = learn();
  EXPECT_EQ(swLag.port(), Nexo::IntfId("Port-Channel3"));
  EXPECT_EQ(swLag.portType(), Ozo::OzoEvent::ozoPortTypePortChannel);
  fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel3"), KeldaCentral::KeldaLag(5));
  MacEvent const trunkMember = learn();
  EXPECT_EQ(trunkMember.port(), Nexo::IntfId("Ethernet17"));
  EXPECT_EQ(trunkMember.portType(), Ozo::OzoEvent::ozoPortTypeEthernet);
  EXPECT_EQ(intake->l2modCounters(ModId(3)).swLagEvents(), 1u);
  EXPECT_EQ(intake->l2modCounters(ModId(3)).nonLagEvents(), 4u);
}

TEST_F(IntakeTest, FortyByteRecordsOfModel7FillAWholeBuffer) {
  intake->handleModuleInfo(module(5, 7), true);
  // 1024 records of 40 bytes behind the header: 40964 bytes, the largest read.
  std::vector<std::uint8_t> buf(KeldaL2::l2ModFifoBufferBytes, 0);
  buf[0] = 5;
  for (std::uint32_t i = 0; i < 1024; ++i) {
    KeldaL2::L2ModFifoEntry view(KeldaCentral::getChipType(7), buf.data() + 4 + 40 * i, 40, false, 0);
    view.entryAdrIs(i);
    view.operationIs(KeldaL2::L2MOD_OP_LEARN);
  }
  std::uint64_t const undecodable = MacEvent::undecodableRecords();
  feed(buf);
  // Every record was read (here each as an invalid entry, which the filter drops after counting it).
  EXPECT_EQ(intake->l2modTotalEvents() + (MacEvent::undecodableRecords() - undecodable), 1024u);
  EXPECT_EQ(intake->l2modTrailingBytes(), 0u);
}

// The FIFO's bytes come from outside: every malformed buffer is counted and dropped, nothing stops.
TEST_F(IntakeTest, MalformedBuffersAreCountedAndDropped) {
  intake->handleModuleInfo(module(6, 6), true);  // model 6: no FIFO record layout
  std::vector<std::uint8_t> const rec = record(KeldaL2::L2MOD_OP_LEARN, 1);

  feed({3});
  feed({3, 0, 0, 0});
  EXPECT_EQ(intake->l2modShortReads(), 2u);
  feed(buffer(64, {rec}));
  feed(buffer(200, {rec}));
  EXPECT_EQ(intake->l2modBadUnitReads(), 2u);
  feed(buffer(9, {rec}));  // no module information
  EXPECT_EQ(intake->l2modSpuriousReads(), 1u);
  feed(buffer(6, {rec, rec}));
  EXPECT_EQ(intake->l2modNoLayoutReads(), 1u);
  EXPECT_TRUE(sink.queued.empty());
  EXPECT_EQ(intake->l2modTotalEvents(), 0u);

  // A trailing part record is never decoded: two whole records and 27 bytes of a third.
  std::vector<std::uint8_t> buf = buffer(3, {rec, record(KeldaL2::L2MOD_OP_LEARN, 2), rec});
  buf.pop_back();
  feed(buf);
  EXPECT_EQ(sink.queued.size(), 2u);
  EXPECT_EQ(intake->l2modTrailingBytes(), 27u);

  // A record the decode refuses is skipped; the records after it are still read.
  intake->handleModuleInfo(module(4, 7), true);
  std::vector<std::uint8_t> wide(4 + 80, 0);
  wide[0] = 4;
  for (int i = 0; i < 2; ++i) {
    KeldaL2::L2ModFifoEntry view(KeldaCentral::getChipType(7), wide.data() + 4 + 40 * i, 40, false, 0);
    view.entryWidthIs(i == 0 ? 1 : 0);  // a double-wide entry whose halves disagree, then a plain one
    KeldaL2::Raw256 image{};
    image.words[0] = i == 0 ? 0x2 : 0;  // valid0 set, valid1 clear
    view.l2EntryIs(image);
    view.entryAdrIs(std::uint32_t(10 + i));
  }
  std::uint32_t const total = intake->l2modTotalEvents();
  feed(wide);
  EXPECT_EQ(intake->l2modUndecodableRecords(), 1u);
  EXPECT_EQ(intake->l2modTotalEvents(), total + 1);
}

// A buffer's counter changes are stored once, after its last record, added to what the unit had: every
// reactor hears one change per counter and reads the values record-by-record counting gives. A record
// whose queuing throws keeps what the records before it counted.
TEST_F(IntakeTest, ABuffersCountersAreStoredOnceAfterItsLastRecord) {
  struct Heard : KeldaL2::L2ModFifoIntake::NotifieeConst {
    explicit Heard(KeldaL2::L2ModFifoIntake const* i) { notifierIs(i); }
    void onL2modTotalEvents() override {
      seen.push_back("total " + std::to_string(notifier()->l2modTotalEvents()));
    }
    void onL2modInvalidTblIndexEvents() override { seen.push_back("invalid"); }
    void onL2modUndecodableRecords() override { seen.push_back("undecodable"); }
    void onL2modCounters(Qit::Arg<ModId> m) override {
      seen.push_back("counters " + std::to_string(m.value()) + " " +
                     std::to_string(notifier()->l2modCounters(m).totalEvents()));
    }
    std::vector<std::string> seen;
  };
  intake->l2modCountersIs(ModId(3), KeldaL2::L2ModCounters(10, 9, 0, 0, 0, 9, 0, 0, 0, 1, 0));
  intake->l2modTotalEventsIs(10);
  Qit::Ptr<Heard> heard = new Heard(intake.ptr());
  feed(buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 1), record(KeldaL2::L2MOD_OP_LEARN, 2, Entry{.localSa = 0}),
                  record(KeldaL2::L2MOD_OP_LEARN, 40000), record(KeldaL2::L2MOD_OP_BULK_DELETE, 3),
                  record(KeldaL2::L2MOD_OP_LEARN, 4, Entry{.mac = 0x02})}));
  EXPECT_EQ(sink.queued.size(), 3u);
  EXPECT_EQ(heard->seen, (std::vector<std::string>{"total 15", "invalid", "counters 3 14"}));
  EXPECT_EQ(intake->l2modCounters(ModId(3)), KeldaL2::L2ModCounters(14, 11, 0, 0, 1, 12, 0, 0, 0, 2, 0));

  heard->seen.clear();
  sink.onQueue = [](MacEvent const& e) {
    if (e.tblIndex() == 6) throw std::runtime_error("queue full");
  };
  EXPECT_THROW(feed(buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 5), record(KeldaL2::L2MOD_OP_LEARN, 6),
                               record(KeldaL2::L2MOD_OP_LEARN, 7)})),
               std::runtime_error);
  EXPECT_EQ(heard->seen, (std::vector<std::string>{"total 17", "counters 3 16"}));
  EXPECT_EQ(intake->l2modCounters(ModId(3)).learnEvents(), 13u);
  heard->notifierIs(nullptr);
}

// The filter as one table: the event's operation, entry kind and flags -> queued or dropped, with what the
// event becomes and the counter deltas.
struct Delta {
  std::uint32_t total = 0, learn = 0, relearn = 0, age = 0, flush = 0, nonLag = 0, swLag = 0, lag = 0, mc = 0,
                discard = 0, unexpected = 0;
  KeldaL2::L2ModCounters counters() const {
    return KeldaL2::L2ModCounters(total, learn, relearn, age, flush, nonLag, swLag, lag, mc, discard,
                                  unexpected);
  }
};

struct FilterCase {
  char const* name;
  void (*setup)(MacEvent&);
  bool vfiForwarding;
  bool queued;
  std::uint32_t eventType;
  char const* port;
  std::uint32_t portType;
  Delta delta;
  bool removed = false;
  bool cleared = false;
  char const* log = nullptr;  // the end of the logged message
};

MacEvent baseEvent() {
  MacEvent e;
  e.unitIs(ModId(3));
  e.validIs(true);
  e.tblIndexIs(5);
  e.hostIs(Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x001122334455ull), Bridging::VlanId::unchecked(10)));
  e.modIdIs(ModId(5));  // the entry's module: only its range matters, the port is the unit's
  e.portIdIs(7);
  e.localSAIs(1);
  e.operationIs(KeldaL2::L2MOD_OP_LEARN);
  return e;
}

void vfiKey(MacEvent& e, std::uint16_t vpg) {
  e.keyTypeIs(3);
  e.vfiIs(300);
  e.vpgIs(vpg);
  e.modIdIs(ModId());
}

std::vector<FilterCase> const filterCases = {
    {"LearnOnAPort", [](MacEvent&) {}, false, true, 1, "Ethernet7", 0, {.total = 1, .learn = 1, .nonLag = 1}},
    {"LearnOnAMemberOfASoftwareLag",
     [](MacEvent& e) { e.portIdIs(8); },
     false,
     true,
     1,
     "Port-Channel5",
     1,
     {.total = 1, .learn = 1, .swLag = 1}},
    {"LearnOnAMemberOfAHardwareLagIsThePort",
     [](MacEvent& e) { e.portIdIs(9); },
     false,
     true,
     1,
     "Ethernet9",
     0,
     {.total = 1, .learn = 1, .nonLag = 1}},
    {"LearnOnAKnownTrunk",
     [](MacEvent& e) { e.trunkIs(true), e.trunkIdIs(6); },
     false,
     true,
     1,
     "Port-Channel6",
     1,
     {.total = 1, .learn = 1, .lag = 1}},
    {"LearnOnAnUnknownTrunk",
     [](MacEvent& e) { e.trunkIs(true), e.trunkIdIs(77); },
     false,
     true,
     1,
     "",
     1,
     {.total = 1, .lag = 1, .discard = 1}},
    {"LearnOfAMulticastMac",
     [](MacEvent& e) {
       e.hostIs(
           Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x010000000001ull), Bridging::VlanId::unchecked(10)));
     },
     false,
     true,
     1,
     "",
     0,
     {.total = 1, .mc = 1, .discard = 1}},
    {"LearnOfADiscardEntry",
     [](MacEvent& e) { e.srcDiscardIs(true); },
     false,
     true,
     1,
     "",
     0,
     {.total = 1, .discard = 1}},
    {"LearnWithoutLocalSaIsSkipped",
     [](MacEvent& e) { e.localSAIs(0); },
     false,
     false,
     0,
     "",
     0,
     {.total = 1, .discard = 1}},
    {"BulkNoActionWithoutLocalSaIsALearn",
     [](MacEvent& e) { e.localSAIs(0), e.operationIs(KeldaL2::L2MOD_OP_BULK_NO_ACTION); },
     false,
     true,
     1,
     "Ethernet7",
     0,
     {.total = 1, .learn = 1, .nonLag = 1}},
    {"APortEntryWithoutModule",
     [](MacEvent& e) { e.modIdIs(ModId()); },
     false,
     false,
     0,
     "",
     0,
     {.total = 1, .discard = 1}},
    {"IndexAtTheTableSize", [](MacEvent& e) { e.tblIndexIs(32768); }, false, false, 0, "", 0, {}},
    {"IndexOneBelowTheTableSize",
     [](MacEvent& e) { e.tblIndexIs(32767); },
     false,
     true,
     1,
     "Ethernet7",
     0,
     {.total = 1, .learn = 1, .nonLag = 1}},
    {"NegativeIndex", [](MacEvent& e) { e.tblIndexIs(-1); }, false, false, 0, "", 0, {}},
    {"InvalidEntry", [](MacEvent& e) { e.validIs(false); }, false, false, 0, "", 0, {}},
    {"BridgeKeyWithAVfiDestination",
     [](MacEvent& e) { e.destTypeIs(2); },
     false,
     false,
     0,
     "",
     0,
     {.total = 1, .discard = 1},
     true},
    {"BridgeKeyInVlan0",
     [](MacEvent& e) { e.hostIs(Bridging::MacVlanPair(e.host().macAddr(), Bridging::VlanId::unchecked(0))); },
     false,
     false,
     0,
     "",
     0,
     {.total = 1, .discard = 1},
     false,
     true},
    {"VfiKeyInVfi0",
     [](MacEvent& e) { vfiKey(e, 100), e.vfiIs(0); },
     false,
     false,
     0,
     "",
     0,
     {.total = 1, .discard = 1},
     false,
     true},
    {"VlanKeyOnAVfiForwardingChip",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_BULK_DELETE); },
     true,
     false,
     0,
     "",
     0,
     {.total = 1, .discard = 1},
     false,
     true},
    {"VfiKeyOfARemoteVtep",
     [](MacEvent& e) { vfiKey(e, 100); },
     false,
     true,
     1,
     "Vxlan1",
     2,
     {.total = 1, .learn = 1}},
    {"VfiKeyOfAnEdgePortFromTheVxlanState",
     [](MacEvent& e) { vfiKey(e, 200); },
     false,
     true,
     1,
     "Ethernet20",
     0,
     {.total = 1, .learn = 1, .nonLag = 1}},
    {"VfiKeyOfAnEdgeLagFromTheChipData",
     [](MacEvent& e) { vfiKey(e, 201); },
     true,
     true,
     1,
     "Port-Channel6",
     1,
     {.total = 1, .learn = 1, .lag = 1}},
    {"VfiKeyOfAnUnknownEdgePort",
     [](MacEvent& e) { vfiKey(e, 202); },
     false,
     true,
     1,
     "",
     0,
     {.total = 1, .nonLag = 1, .discard = 1}},
    {"BulkReplaceStaleIsAnAge",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_BULK_REPLACE), e.staleIs(true), e.localSAIs(0); },
     false,
     true,
     2,
     "Ethernet7",
     0,
     {.total = 1, .age = 1, .nonLag = 1}},
    {"BulkReplaceLocalIsARelearn",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_BULK_REPLACE); },
     false,
     true,
     1,
     "Ethernet7",
     0,
     {.total = 1, .relearn = 1, .nonLag = 1}},
    {"BulkReplaceLocalOnAnUnknownPort",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_BULK_REPLACE), e.portIdIs(30); },
     false,
     true,
     1,
     "",
     0,
     {.total = 1, .nonLag = 1, .discard = 1}},
    {"BulkReplaceStaleAndLocal",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_BULK_REPLACE), e.staleIs(true); },
     false,
     true,
     0,
     "Ethernet7",
     0,
     {.total = 1, .nonLag = 1, .unexpected = 1},
     false,
     false,
     "operation: L2MOD_OP_BULK_REPLACE"},
    {"BulkDeleteOnAnUnknownPort",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_BULK_DELETE), e.portIdIs(30); },
     false,
     true,
     5,
     "",
     0,
     {.total = 1, .flush = 1, .nonLag = 1}},
    {"Age",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_AGE); },
     false,
     true,
     0,
     "Ethernet7",
     0,
     {.total = 1, .nonLag = 1, .unexpected = 1},
     false,
     false,
     "operation: L2MOD_OP_AGE"},
    {"BulkAge",
     [](MacEvent& e) { e.operationIs(KeldaL2::L2MOD_OP_BULK_AGE); },
     false,
     true,
     0,
     "Ethernet7",
     0,
     {.total = 1, .nonLag = 1, .unexpected = 1},
     false,
     false,
     "operation: L2MOD_OP_BULK_AGE"},
    {"Operation12",
     [](MacEvent& e) { e.operationIs(12); },
     false,
     true,
     0,
     "Ethernet7",
     0,
     {.total = 1, .nonLag = 1, .unexpected = 1},
     false,
     false,
     "operation: UNKNOWN"},
};

class FilterTest : public IntakeTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, DecidesWhatTheEventBecomes) {
  FilterCase const& c = GetParam();
  // Each case at a time of its own, past the rate-limit window of the log handle in the case before.
  static double caseTime = 5000.0;
  clock.timeIs(caseTime += 10.0);
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(3, 9), Nexo::IntfId("Ethernet9"));
  fcsd->keldaPortIdToLagIs(KeldaCentral::KeldaModPort(3, 8), Nexo::IntfId("Port-Channel5"));
  fcsd->keldaPortIdToLagIs(KeldaCentral::KeldaModPort(3, 9), Nexo::IntfId("Port-Channel6"));
  fcsd->keldaIntfToLagIs(Nexo::IntfId("Port-Channel6"), KeldaCentral::KeldaLag(6));
  fcsd->keldaLagToIntfIs(KeldaCentral::KeldaLag(6), Nexo::IntfId("Port-Channel6"));
  fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(201), Nexo::IntfId("Port-Channel6"));
  sink.vxlan = new fifotest::VxlanDouble;
  sink.vxlan->remoteVteps = {100};
  sink.vxlan->edgeSvps = {{200, Nexo::IntfId("Ethernet20")}};
  fifotest::ProgrammerDouble programmer;
  sink.programmers[3] = &programmer;
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(c.vfiForwarding);
  Qit::CapturingLogSink logs;

  MacEvent e = baseEvent();
  c.setup(e);
  intake->l2AddrCallback(e);

  EXPECT_EQ(intake->l2modTotalEvents(), 1u);
  bool const outOfRange = std::uint32_t(e.tblIndex()) >= sink.shadow->size;
  EXPECT_EQ(intake->l2modInvalidTblIndexEvents(), outOfRange ? 1u : 0u);
  EXPECT_EQ(intake->l2modCounters(ModId(3)), c.delta.counters());
  ASSERT_EQ(sink.queued.size(), c.queued ? 1u : 0u);
  if (c.queued) {
    MacEvent const& q = sink.queued[0];
    EXPECT_EQ(std::uint32_t(q.eventType()), c.eventType);
    EXPECT_EQ(q.port(), Nexo::IntfId(c.port));
    EXPECT_EQ(std::uint32_t(q.portType()), c.portType);
    if (q.keyType() == 3) {
      EXPECT_EQ(q.host().vlanId().value(), 300);
    }
    if (std::string(c.port) == "Vxlan1") {
      EXPECT_EQ(q.tunnelId(), 100);
      EXPECT_EQ(intake->l2modTotalVxlanEvents(), 1u);
    }
  }
  ASSERT_EQ(sink.removed.size(), c.removed ? 1u : 0u);
  if (c.removed) {
    EXPECT_EQ(sink.removed[0].first, e.host());
    EXPECT_EQ(sink.removed[0].second, Bridging::learnedDynamicMac);
  }
  EXPECT_EQ(programmer.cleared, c.cleared ? std::vector<std::uint32_t>{5} : std::vector<std::uint32_t>{});
  if (c.log != nullptr) {
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].name, "KELDA_UNEXPECTED_L2MOD_FIFO_MAC_EVENT");
    EXPECT_EQ(logs.records[0].severity, 7);
    std::string const& text = logs.records[0].text;
    EXPECT_EQ(text.rfind("An unexpected l2mod fifo mac event is received. msg =  unit: 3 mac address: "
                         "00:11:22:33:44:55 vlanId: 10 keyType: 0 port: ",
                         0),
              0u)
        << text;
    EXPECT_EQ(text.substr(text.size() - std::strlen(c.log)), c.log) << text;
    // The bulk form has two blanks before "mod:".
    bool const bulk = std::string(c.log).find("BULK_REPLACE") != std::string::npos;
    EXPECT_NE(text.find(bulk ? "port: 7  mod: 5  trunk: 0" : "port: 7 mod: 5  trunk: 0"), std::string::npos)
        << text;
  } else {
    EXPECT_TRUE(logs.records.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterTest, ::testing::ValuesIn(filterCases),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(IntakeTest, WhatTheStateMachineLacksDropsOrResolvesNothing) {
  // A VLAN 0 entry of a unit without programmer: only counted.
  MacEvent e = baseEvent();
  e.hostIs(Bridging::MacVlanPair(e.host().macAddr(), Bridging::VlanId::unchecked(0)));
  intake->l2AddrCallback(e);
  EXPECT_EQ(intake->l2modCounters(ModId(3)).discardEvents(), 1u);
  EXPECT_TRUE(sink.queued.empty());

  // VXLAN not running: a virtual port is no remote endpoint and names no edge port.
  MacEvent v = baseEvent();
  vfiKey(v, 100);
  intake->l2AddrCallback(v);
  ASSERT_EQ(sink.queued.size(), 1u);
  EXPECT_EQ(sink.queued[0].port(), Nexo::IntfId());
  EXPECT_EQ(sink.queued[0].portType(), Ozo::OzoEvent::ozoPortTypeEthernet);

  // No MAC table shadow yet: no index is in range.
  sink.shadow = nullptr;
  MacEvent l = baseEvent();
  intake->l2AddrCallback(l);
  EXPECT_EQ(intake->l2modInvalidTblIndexEvents(), 1u);
  EXPECT_EQ(sink.queued.size(), 1u);
}

TEST_F(IntakeTest, ReadsAreCountedAndADisabledReadReadsNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  intake->l2fdIs(fds[0]);
  EXPECT_EQ(intake->l2FileDesc(), fds[0]);  // cached: nothing opened
  std::vector<std::uint8_t> const buf = buffer(3, {record(KeldaL2::L2MOD_OP_LEARN, 1)});
  ASSERT_EQ(write(fds[1], buf.data(), buf.size()), ssize_t(buf.size()));

  intake->disableL2ModReadIs(true);
  intake->readMacEvents();
  EXPECT_EQ(intake->l2modNumReads(), 0u);
  intake->disableL2ModReadIs(false);
  intake->readMacEvents();
  EXPECT_EQ(intake->l2modNumReads(), 1u);
  EXPECT_EQ(sink.queued.size(), 1u);
  close(fds[1]);
  intake->readMacEvents();  // end of file: a read of 0 bytes
  EXPECT_EQ(intake->l2modNumReads(), 2u);
  EXPECT_EQ(sink.queued.size(), 1u);
  close(fds[0]);
}

// The road on the simulation socket: the chip event queue's reactor reads one datagram per loop pass, the
// intake filters it, the batcher hands the events to the state machine's handlers on a later pass.
TEST_F(IntakeTest, TheSimulatedChipsFifoEndsAtTheStateMachinesHandlers) {
  // The socket in a private directory of the test's own.
  char dir[] = "/tmp/l2mod-fifo-intake-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv(KeldaL2::l2ModFifoSimDirSetting, dir, 1);
  std::string const path = KeldaL2::l2ModFifoSimSocketPath();
  setenv("SIMULATION_VMID", "1", 1);
  Qit::Ptr<KeldaL2::KeldaL2EventQueueSm> eventQueue =
      KeldaL2::KeldaL2EventQueueSmIs(nullptr, new Ozo::OzoEventQueue(Qit::Name("eventQueue")), nullptr);
  eventQueue->macAddrSmHelperIs(intake.ptr());
  eventQueue->initializedIs(true);
  unsetenv("SIMULATION_VMID");
  eventQueue->handleModule(module(3, 2), SchanAccel::Coprocessor(), true);
  ASSERT_TRUE(intake->l2modSimulation());

  Qit::Ptr<Kest::TimerWheel> wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  sink.batcher = KeldaL2::L2ModEventSm::L2ModEventSmIs(&sink, wheel);
  sink.batcher->initializedIs(true);

  ChipSim::L2ModFifo fifo(path);
  for (std::uint32_t i = 0; i < 3; ++i) {
    std::vector<std::uint32_t> const words = entryWords(Entry{.mac = 0x100 + i});
    fifo.recordIs(3, 2, KeldaL2::L2MOD_OP_LEARN, 20 + i, words.data(), 4);
  }
  std::vector<std::uint32_t> const aged = entryWords(Entry{.mac = 0x200, .localSa = 0, .stale = 1});
  fifo.recordIs(3, 2, KeldaL2::L2MOD_OP_BULK_REPLACE, 30, aged.data(), 4);
  ASSERT_EQ(fifo.deliver(), 1u);

  Qit::activityManager()->runOnce();  // the read: queued, not yet handed on
  EXPECT_EQ(sink.queued.size(), 4u);
  EXPECT_TRUE(sink.handled.empty());
  Qit::activityManager()->runUntilIdle();
  ASSERT_EQ(sink.learned.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sink.learned[i].unit(), ModId(3));
    EXPECT_EQ(sink.learned[i].host(),
              Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x100 + i), Bridging::VlanId::unchecked(10)));
    EXPECT_EQ(sink.learned[i].port(), Nexo::IntfId("Ethernet7"));
    EXPECT_EQ(sink.learned[i].tblIndex(), int(20 + i));
  }
  ASSERT_EQ(sink.aged.size(), 1u);
  EXPECT_EQ(sink.aged[0].host().macAddr(), Nexo::EthAddr::fromU64(0x200));
  EXPECT_EQ(sink.aged[0].eventType(), Ozo::OzoEvent::ozoEventMacAge);
  EXPECT_EQ(intake->l2modNumReads(), 1u);

  // A buffer of a chip model without a FIFO record layout (model 6) is one read, dropped and counted; the
  // loop settles (runUntilIdle stops the test if it never does).
  eventQueue->handleModule(module(6, 6), SchanAccel::Coprocessor(), true);
  std::vector<std::uint8_t> const raw = buffer(6, {record(KeldaL2::L2MOD_OP_LEARN, 1)});
  ASSERT_TRUE(fifo.sendRaw(raw.data(), std::uint32_t(raw.size())));
  Qit::activityManager()->runUntilIdle();
  EXPECT_EQ(intake->l2modNoLayoutReads(), 1u);
  EXPECT_EQ(intake->l2modNumReads(), 2u);
  EXPECT_EQ(sink.queued.size(), 4u);

  // The socket goes with the intake that opened it.
  eventQueue = nullptr;
  int const fd = intake->l2fd();
  intake = nullptr;
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the FIFO socket outlived its intake";
  unlink(path.c_str());
  rmdir(dir);
  unsetenv(KeldaL2::l2ModFifoSimDirSetting);
}

}  // namespace
