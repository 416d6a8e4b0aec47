// The per-module MAC event batcher: newest event per unit and key, dispatch by event type, the initialized
// gate, and the drain in bounded slices.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"
#include "mac/intake/KeldaL2L2ModEventSm.h"
#include "mac/intake/KeldaL2L2ModFifoIntake.h"
#include "src/mac/intake/FifoDoubles.h"
#include "support/ExpectAssert.h"

namespace {

using KeldaCentral::ModId;
using KeldaL2::MacEvent;

MacEvent event(std::uint32_t unit, std::uint64_t mac, std::uint32_t type, std::int32_t index = 0) {
  MacEvent e;
  e.unitIs(ModId(unit));
  e.hostIs(Bridging::MacVlanPair(Nexo::EthAddr::fromU64(mac), Bridging::VlanId::unchecked(10)));
  e.eventTypeIs(Ozo::OzoEvent::OzoEventType(type));
  e.tblIndexIs(index);
  return e;
}

class BatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { sm->initializedIs(true); }
  void TearDown() override { KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(false); }
  std::size_t passes() {
    std::size_t n = 0;
    while (Qit::activityManager()->runOnce()) ++n;
    return n;
  }

  Qit::ManualClockScope clock;
  Qit::Ptr<Kest::TimerWheel> wheel =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  fifotest::SinkDouble sink;
  Qit::Ptr<KeldaL2::L2ModEventSm> sm = KeldaL2::L2ModEventSm::L2ModEventSmIs(&sink, wheel);
};

TEST_F(BatcherTest, TheNewestEventPerUnitAndKeyIsHandedOnAfterTheCallerReturns) {
  MacEvent age = event(1, 0xa, 2, 42);
  age.portIs(Nexo::IntfId("Ethernet3"));
  sm->newMacEventIs(event(1, 0xa, 1));
  sm->newMacEventIs(age);
  sm->newMacEventIs(event(2, 0xa, 1));  // the same address from another unit
  EXPECT_TRUE(sink.handled.empty());
  Qit::activityManager()->runUntilIdle();
  ASSERT_EQ(sink.aged.size(), 1u);
  EXPECT_EQ(sink.aged[0], age);  // every field of the newest event
  ASSERT_EQ(sink.learned.size(), 1u);
  EXPECT_EQ(sink.learned[0].unit(), ModId(2));
  // The batches stay, empty.
  ASSERT_TRUE(sm->l2modEvents(ModId(1)));
  EXPECT_EQ(sm->l2modEvents(ModId(1))->macEventsSize(), 0u);
  EXPECT_FALSE(sm->l2modEvents(ModId(3)));
}

TEST_F(BatcherTest, AnEntryBehindARemoteEndpointIsAKeyOfItsOwn) {
  MacEvent remote = event(1, 0xa, 1);  // VFI key without VFI forwarding: bridging type 8
  remote.keyTypeIs(3);
  MacEvent remoteStatic = remote;  // type 9: keyed like an ordinary entry
  remoteStatic.staticEntryIs(true);
  sm->newMacEventIs(event(1, 0xa, 1));
  sm->newMacEventIs(remote);
  Qit::activityManager()->runUntilIdle();
  EXPECT_EQ(sink.learned.size(), 2u);
  sink.learned.clear();
  sm->newMacEventIs(event(1, 0xa, 1));
  sm->newMacEventIs(remoteStatic);
  Qit::activityManager()->runUntilIdle();
  ASSERT_EQ(sink.learned.size(), 1u);
  EXPECT_TRUE(sink.learned[0].staticEntry());
}

TEST_F(BatcherTest, EventsWaitForInitializedAndAreDispatchedByType) {
  sm->initializedIs(false);
  // 0, 3, 4 and 10 are dropped silently; 1 learns; 2 and 5 age.
  for (std::uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u, 10u}) sm->newMacEventIs(event(1, 0x100 + type, type));
  Qit::activityManager()->runUntilIdle();  // the timer fires: nothing is handed on, nothing lost
  EXPECT_TRUE(sink.handled.empty());
  EXPECT_EQ(sm->pendingEvents(), 7u);
  sm->initializedIs(true);  // drains at once
  ASSERT_EQ(sink.learned.size(), 1u);
  EXPECT_EQ(sink.learned[0].host().macAddr(), Nexo::EthAddr::fromU64(0x101));
  ASSERT_EQ(sink.aged.size(), 2u);
  EXPECT_EQ(sink.aged[0].host().macAddr(), Nexo::EthAddr::fromU64(0x102));
  EXPECT_EQ(sink.aged[1].host().macAddr(), Nexo::EthAddr::fromU64(0x105));
  EXPECT_EQ(sm->pendingEvents(), 0u);

  sm->newMacEventIs(event(1, 0x1, 1));
  sm->initializedIs(true);  // unchanged: no drain
  EXPECT_EQ(sm->pendingEvents(), 1u);

  for (std::uint32_t type : {6u, 7u, 8u, 9u}) {
    sm->newMacEventIs(event(1, 0x200, type));
    SCOPED_TRACE(type);
    EXPECT_QIT_ASSERT(sm->handleMacEvent(), "unexpected MAC event type");
  }
}

TEST_F(BatcherTest, AnEventQueuedByAHandlerForTheSameKeyIsHandedOnLater) {
  int calls = 0;
  sink.onHandle = [&](MacEvent const& e) {
    if (++calls == 1) sm->newMacEventIs(event(1, e.host().macAddr().toU64(), 2));
  };
  sm->newMacEventIs(event(1, 0xa, 1));
  Qit::activityManager()->runUntilIdle();
  EXPECT_EQ(sink.learned.size(), 1u);
  EXPECT_EQ(sink.aged.size(), 1u);
}

TEST_F(BatcherTest, BeforeEachEventTheSinkIsShownTheTwoThatFollowItInItsBatch) {
  using Ahead = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  // A handler's replacement of a later event in place is what the look-ahead shows next; an event after
  // the last one of its batch shows nothing of another batch.
  sink.onHandle = [&](MacEvent const& e) {
    if (e.host().macAddr().toU64() == 1) sm->newMacEventIs(event(1, 3, 2));
  };
  for (std::uint64_t mac : {1, 2, 3, 4}) sm->newMacEventIs(event(1, mac, 1));
  sm->newMacEventIs(event(2, 5, 1));
  sm->newMacEventIs(event(2, 6, 1));
  Qit::activityManager()->runUntilIdle();
  EXPECT_EQ(sink.ahead, (Ahead{{2, 3}, {3, 4}, {4, 0}, {6, 0}}));
  ASSERT_EQ(sink.handled.size(), 6u);
  EXPECT_EQ(sink.handled[2].eventType(), Ozo::OzoEvent::ozoEventMacAge);
  EXPECT_EQ(sm->pendingEvents(), 0u);
}

TEST_F(BatcherTest, ReboundToAnotherWheelTheTimerDrainsOnce) {
  sm->newMacEventIs(event(1, 0xa, 1));
  Qit::Ptr<Kest::TimerWheel> other =
      Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
  sm->macEventTimerIs(other);
  EXPECT_EQ(sink.learned.size(), 1u);
}

TEST_F(BatcherTest, DestroyedWithEventsItHandsNothingOn) {
  sm->newMacEventIs(event(1, 0xa, 1));
  sm = nullptr;
  Qit::activityManager()->runUntilIdle();
  EXPECT_TRUE(sink.handled.empty());
}

// A full-table read or an aging pass: 300,000 records through the FIFO intake, drained in slices over many
// loop passes, every event once, in the order of the records, with other units' events in between.
TEST_F(BatcherTest, ALargeIntakeIsDrainedInSlicesWithoutLossOrReordering) {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  Qit::Ptr<KeldaL2::L2ModFifoIntake> intake = new KeldaL2::L2ModFifoIntake(&sink, fcsd);
  intake->clearModuleInfo();
  for (std::uint32_t unit : {1u, 2u}) {
    intake->handleModuleInfo(KeldaCentral::ModuleInfo(ModId(unit), KeldaCentral::ChipInfo(2, "c"), 1, 1),
                             true);
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(std::uint16_t(unit), 1),
                                     Nexo::IntfId("Ethernet1"));
  }
  sink.shadow->size = 1u << 20;
  sink.batcher = sm;

  constexpr std::uint32_t total = 300000;
  constexpr std::uint32_t perBuffer = (KeldaL2::l2ModFifoBufferBytes - 4) / 28;
  std::vector<std::uint8_t> buf;
  auto send = [&](std::uint8_t unit, std::uint32_t first, std::uint32_t count) {
    buf.assign(4 + 28 * count, 0);
    buf[0] = unit;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint8_t* rec = buf.data() + 4 + 28 * i;
      std::uint32_t const n = first + i;
      KeldaL2::L2ModFifoEntry view(KeldaCentral::getChipType(2), rec, 28, false, 0);
      KeldaL2::Raw256 image{};
      KeldaL2::L2Entry entry(KeldaCentral::getChipType(2), reinterpret_cast<std::uint8_t*>(image.words), 32,
                             false, 0);
      entry.validIs(1);
      entry.vlanIdIs(10);
      entry.macAddrIs(Nexo::EthAddr::fromU64(0x020000000000ull + n));
      entry.moduleIdIs(unit);
      entry.portNumIs(1);
      entry.localSaIs(1);
      view.l2EntryIs(image);
      view.entryAdrIs(n);
      view.operationIs(KeldaL2::L2MOD_OP_LEARN);
    }
    intake->handleBuffer(buf.data(), std::uint32_t(buf.size()));
  };
  for (std::uint32_t first = 0; first < total; first += perBuffer)
    send(1, first, std::min(perBuffer, total - first));
  send(2, 0, 10);
  ASSERT_EQ(sm->pendingEvents(), total + 10);

  std::size_t const n = passes();
  EXPECT_GE(n, total / sm->drainSlice());
  ASSERT_EQ(sink.learned.size(), std::size_t(total + 10));
  std::map<std::uint32_t, std::int32_t> last;  // per unit, the last index handed on
  for (MacEvent const& e : sink.learned) {
    auto [it, fresh] = last.emplace(e.unit().value(), e.tblIndex());
    if (!fresh) {
      ASSERT_EQ(e.tblIndex(), it->second + 1) << "unit " << e.unit();
      it->second = e.tblIndex();
    }
  }
  EXPECT_EQ(last[1], std::int32_t(total - 1));
  EXPECT_EQ(last[2], 9);
}

TEST_F(BatcherTest, ASliceHandsOnAtMostItsSizeAndResumesWhereItStopped) {
  sm->drainSliceIs(3);
  for (std::uint32_t i = 0; i < 5; ++i) sm->newMacEventIs(event(1, 0x10 + i, 1, std::int32_t(i)));
  for (std::uint32_t i = 0; i < 2; ++i) sm->newMacEventIs(event(2, 0x20 + i, 1, std::int32_t(10 + i)));
  std::vector<std::size_t> perPass;
  while (Qit::activityManager()->runOnce()) perPass.push_back(sink.learned.size());
  EXPECT_EQ(perPass, (std::vector<std::size_t>{3, 6, 7}));
  // Each slice first announces what all batches hold, before any of its events is handed on.
  EXPECT_EQ(sink.coming, (std::vector<std::pair<std::uint64_t, std::size_t>>{{7, 0}, {4, 3}, {1, 6}}));
  std::vector<std::int32_t> order;
  for (MacEvent const& e : sink.learned) order.push_back(e.tblIndex());
  EXPECT_EQ(order, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 10, 11}));
}

}  // namespace
