// Arbitrary bytes as one L2 modification FIFO datagram, through the whole intake: the reader's checks, the
// record decode, the event filter and the per-module batcher, drained by the loop to a counting state
// machine. The bytes come from outside, so nothing they hold may stop the agent (an assertion aborts the
// run), read outside the buffer (the datagram lives in a heap block of exactly its size) or reach the state
// machine as anything but a learn, an age or a delete of the unit that sent it.
//
// The first input byte chooses the forwarding mode and the table size; the rest is the datagram. Units are
// spread over every chip model, with and without a FIFO record layout, and some without module information.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "mac/intake/KeldaL2L2ModEventSm.h"
#include "mac/intake/KeldaL2L2ModFifoIntake.h"
#include "mac/intake/KeldaL2MacEventSinkIf.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "types/KeldaL2VxlanL2StateIf.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Shadow : KeldaL2::MacTblShadowIf {
  std::uint32_t macTblSize() const override { return size; }
  std::uint64_t modInserted() const override { return 0; }
  Qit::Ptr<KeldaL2::MacAddrTblShadow> tbl() const override { return nullptr; }
  void entryIs(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryDel(Qit::Ptr<KeldaL2::KeldaMacAddrCmd> const&) override {}
  void entryReplaced(KeldaCentral::ModId, int, KeldaL2::MacEntry const&) override {}
  void handleModuleInitialized(KeldaCentral::ModId) override {}
  Ozo::MacProgramStatus flush(Qit::Ptr<Ozo::IndirectAccessMacCmd> const&) override {
    return Ozo::MacProgramStatus(0);
  }
  std::uint32_t size = 32768;
};

// Odd virtual ports are remote endpoints; those with bit 1 stand for an edge port-channel.
struct Vxlan : KeldaL2::VxlanL2StateIf {
  bool isRemoteVtepSvp(std::uint16_t vpg) const override { return (vpg & 1) != 0; }
  Nexo::IntfId edgePortOfSvp(std::uint16_t vpg) const override {
    return (vpg & 2) != 0 ? Nexo::IntfId("Port-Channel2") : Nexo::IntfId();
  }
  Nexo::IpAddr remoteVtepAddr(std::uint16_t) const override { return Nexo::IpAddr(); }
  std::vector<std::uint16_t> remoteVtepSvps() const override { return {}; }
  std::vector<std::uint16_t> edgeSvpsOfIntf(Nexo::IntfId const&) const override { return {}; }
  std::uint16_t edgeSvp(Nexo::IntfId const&, Bridging::VlanId) const override { return 65535; }
};

struct CountingSink : KeldaL2::MacEventSinkIf {
  void newMacEventIs(KeldaCentral::ModId unit, KeldaL2::MacEvent const& event) override {
    check(unit == event.unit() && unit == expectedUnit);
    check(std::uint32_t(event.tblIndex()) < shadow->size);
    ++queued;
    batcher->newMacEventIs(event);
  }
  void removeHost(Bridging::MacVlanPair const&, Bridging::EntryType) override { ++removed; }
  KeldaL2::KeldaSchanMacProgrammerIf* macProgrammerIf(KeldaCentral::ModId) const override { return nullptr; }
  Qit::Ptr<KeldaL2::MacTblShadowIf> macTblShadow() const override { return shadow; }
  KeldaL2::VxlanL2StateIf const* vxlanL2State() const override { return vxlan.ptr(); }
  void handleLearningEvent(KeldaL2::MacEvent const& e) override {
    handled(e, Ozo::OzoEvent::ozoEventMacLearn);
  }
  void handleAgingEvent(KeldaL2::MacEvent const& e) override {
    check(e.eventType() == Ozo::OzoEvent::ozoEventMacAge ||
          e.eventType() == Ozo::OzoEvent::ozoEventMacDelete);
    handled(e, e.eventType());
  }
  void handled(KeldaL2::MacEvent const& e, Ozo::OzoEvent::OzoEventType type) {
    check(e.eventType() == type && e.unit() == expectedUnit);
    ++dispatched;
  }

  Qit::Ptr<KeldaL2::L2ModEventSm> batcher;
  Qit::Ptr<Shadow> shadow = new Shadow;
  Qit::Ptr<Vxlan> vxlan = new Vxlan;
  KeldaCentral::ModId expectedUnit;
  std::uint64_t queued = 0, dispatched = 0, removed = 0;
};

struct World {
  World() {
    fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(1, 1), Nexo::IntfId("Ethernet1"));
    fcsd->keldaPortIdToLagIs(KeldaCentral::KeldaModPort(1, 2), Nexo::IntfId("Port-Channel2"));
    fcsd->keldaLagToIntfIs(KeldaCentral::KeldaLag(3), Nexo::IntfId("Port-Channel3"));
    wheel = Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    sink.batcher = KeldaL2::L2ModEventSm::L2ModEventSmIs(&sink, wheel);
    sink.batcher->initializedIs(true);
    intake = new KeldaL2::L2ModFifoIntake(&sink, fcsd);
    intake->clearModuleInfo();
    static constexpr std::uint32_t models[] = {2, 3, 4, 5, 6, 7, 8, 10, 0, 1, 9};
    for (std::uint32_t m = 0; m < 56; ++m) {
      KeldaCentral::ModuleInfo info(KeldaCentral::ModId(m), KeldaCentral::ChipInfo(models[m % 11], "chip"), 1,
                                    1);
      intake->handleModuleInfo(info, true);
    }
  }
  Qit::ManualClockScope clock;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<Kest::TimerWheel> wheel;
  CountingSink sink;
  Qit::Ptr<KeldaL2::L2ModFifoIntake> intake;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static World world;
  if (size == 0) return 0;
  std::uint8_t const mode = data[0];
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs((mode & 1) != 0);
  world.sink.shadow->size = (mode & 2) != 0 ? 32768u : 1u << 20;
  world.sink.batcher->drainSliceIs((mode & 4) != 0 ? 7u : KeldaL2::L2ModEventSm::defaultDrainSlice);
  std::size_t const len = size - 1 > KeldaL2::l2ModFifoBufferBytes ? KeldaL2::l2ModFifoBufferBytes : size - 1;
  std::vector<std::uint8_t> datagram(data + 1, data + 1 + len);
  world.sink.expectedUnit =
      len > 0 && datagram[0] < 64 ? KeldaCentral::ModId(datagram[0]) : KeldaCentral::ModId();

  std::uint64_t const queued = world.sink.queued;
  std::uint64_t const dispatched = world.sink.dispatched;
  std::uint32_t const events = world.intake->l2modTotalEvents();
  world.intake->handleBuffer(datagram.data(), std::uint32_t(datagram.size()));
  Qit::activityManager()->runUntilIdle();

  std::uint64_t const records = len > 4 ? (len - 4) / 28 : 0;  // the smallest record is 28 bytes
  check(std::uint64_t(world.intake->l2modTotalEvents() - events) <= records);
  check(world.sink.queued - queued <= records);
  check(world.sink.dispatched - dispatched <= world.sink.queued - queued);
  check(world.sink.batcher->pendingEvents() == 0);
  return 0;
}
