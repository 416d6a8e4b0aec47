// A sub-interface on a model-2 chip: the helper's two translations reach the ingress and egress tables
// through both managers, the chip learns a tagged frame in the internal VLAN, and the delete clears both.
#include <gtest/gtest.h>

#include "KeldaCentral/SystemStatus.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/L2Table.h"
#include "chipsim/L2Traffic.h"
#include "cmdring/KeldaL2FapType.h"
#include "features/KeldaL2SubIntfOzoHelper.h"
#include "src/vlanxlatemgr/helpers/ManagerWorld.h"
#include "vlanxlatemgr/KeldaL2EgrVlanXlateManager.h"

namespace {

using KeldaCentral::PortVlanKey;

// The two parents differ in their module: the world maps eth3 to port 3 of module 3, which it
// builds, and eth9 to port 9 of module 4, which it leaves out. Both resolve to a port ID, so a
// different answer for eth9 comes from the absent module and not from a failed lookup.
Nexo::IntfId const eth3("Ethernet3");
Nexo::IntfId const eth9("Ethernet9");

// The ingress world on module 3 with the egress manager beside it, an agent that has seen module 3 (module 4
// is absent) and the helper over both managers' collections.
struct World : VlanXlateTest::World {
  World() : VlanXlateTest::World(2, {3}) {
    egressProfilesAtStart();
    KeldaCentral::keldaAttributes()->chipIs(ring.chipInfo());
    fcsd->modInfoCacheIs(KeldaCentral::ModId(3), ring.module(3));
    fcsd->keldaIntfToPortIdIs(eth3, KeldaCentral::KeldaPortId(3, 3));
    fcsd->keldaIntfToPortIdIs(eth9, KeldaCentral::KeldaPortId(4, 9));
    egr = makeEgress(16384, 1);
    egr->handleModule(ring.module(3), true);
    mgr->subIntfHwReadyIs(true);
    egr->subIntfHwReadyIs(true);
    // The module's information goes into the system status before the agent's module machine is
    // made over it, and the ring run then completes what that starts. The first test asserts that
    // module 3 is present before it relies on the helper.
    sysStatus->modInfoIs(KeldaCentral::ModId(3), ring.module(3));
    agent->modNotificationIs(true);
    agent->moduleSmIs(agent.ptr(), Qit::Ptr<KeldaCentral::SCSystemStatus const>(sysStatus));
    ring.run();
    // The helper comes last because it takes the collections of both managers, the port maps and
    // the agent, all of them set up above.
    helper = new KeldaL2::SubIntfOzoHelper(Qit::Name("subIntfHelper"), fcsd, agent.ptr(), config, egrConfig,
                                           inverse, status, egrStatus, holder);
  }
  // Members are destroyed in reverse order, so the helper, the holder and vt would go before egr.
  // Clearing egr here releases this reference while they and the base world are still alive.
  ~World() { egr = nullptr; }
  // The cast is to a reference, so a table of another type throws std::bad_cast instead of giving
  // a null to check.
  KeldaL2::EgrVlanXlateHwTable& egrShadow(std::uint32_t m) {
    return dynamic_cast<KeldaL2::EgrVlanXlateHwTable&>(*KeldaL2::cmdRingManager->egrVlanXlateTable(m));
  }
  // A key without an entry directory gives noEntryId, so callers must rule that value out before
  // using the result as a row index.
  KeldaCentral::EntryId egrIdOf(PortVlanKey const& k, std::uint32_t m) const {
    auto const r = egr->egrPortVlanEntryIdDir(k);
    return r ? r->entryId(KeldaCentral::ModId(m)) : KeldaCentral::noEntryId;
  }

  struct Agent : KeldaCentral::FeatureAgentBase {
    Agent() : KeldaCentral::FeatureAgentBase(Qit::Name("agent")) {}
  };
  Qit::Ptr<KeldaCentral::SCSystemStatus> sysStatus = new KeldaCentral::SCSystemStatus(Qit::Name("sysStatus"));
  Qit::Ptr<Agent> agent = new Agent();
  Qit::Ptr<KeldaL2::EgrVlanXlateManager> egr;
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> vt = new KeldaCentral::KeldaVTPortStatus(Qit::Name("vt"));
  // The holder is built from vt by its default initializer, so vt must stay declared above it.
  Qit::Ptr<KeldaL2::SubIntfPortVTSm> holder = KeldaL2::SubIntfPortVTSm::SubIntfPortVTSmIs(vt);
  Qit::Ptr<KeldaL2::SubIntfOzoHelper> helper;
};

TEST(SubIntfOnChips, bothTranslationsReachTheChipAndTheChipLearnsInTheInternalVlan) {
  World w;
  ASSERT_TRUE(w.agent->isModulePresent(3));
  // The internal VLAN comes first and the tag second: tag 100 becomes 1006 on ingress, and 1006
  // becomes 100 on egress.
  EXPECT_EQ(w.helper->addTagToVlanMap(eth3, 1006, 100, false, false), OzoTypes::tableAddSuccess);
  w.ring.run();
  EXPECT_TRUE(w.vt->portList(eth3));

  PortVlanKey const in(eth3, 100);
  std::uint32_t const id = w.idOf(in, 3);
  ASSERT_NE(id, KeldaCentral::noEntryId);
  auto words = CmdRingTest::World::shadowEntry(w.shadow(3), id);
  EXPECT_EQ(w.ring.chip(3).entry("vlanXlate", id), words);
  // The row is decoded from the shadow's words, already shown equal to the chip's. The length is
  // in bytes, four for each 32-bit word.
  KeldaL2::VlanXlateEntry const e(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                  static_cast<std::uint16_t>(4 * words.size()), true, 0);
  EXPECT_EQ(e.valid(), 1u);
  EXPECT_EQ(e.portNum(), 3u);
  EXPECT_EQ(e.moduleId(), 3u);
  EXPECT_EQ(e.ovid(), 100u);
  EXPECT_EQ(e.newOvid(), 1006u);

  // The egress key is built from the internal VLAN, the reverse of the ingress key.
  PortVlanKey const out(eth3, 1006);
  std::uint32_t const egrId = w.egrIdOf(out, 3);
  ASSERT_NE(egrId, KeldaCentral::noEntryId);
  auto egrWords = CmdRingTest::World::shadowEntry(w.egrShadow(3), egrId);
  EXPECT_EQ(w.ring.chip(3).entry("egrVlanXlate", egrId), egrWords);
  KeldaL2::EgrVlanXlateEntry const x(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(egrWords.data()),
                                     static_cast<std::uint16_t>(4 * egrWords.size()), true, 0);
  EXPECT_EQ(x.ovid(), 1006u);
  EXPECT_EQ(x.newOvid(), 100u);

  ChipSim::L2Table table(w.ring.chip(3));
  ChipSim::L2SourceHits hits(w.ring.chip(3));
  ChipSim::L2Traffic traffic(w.ring.chip(3), table, hits, nullptr);
  ChipSim::L2Traffic::Frames f;
  f.port = 3;
  f.vlan = 100;
  f.srcMac = 0x001c73000100ull;
  f.dstMac = 0x001c7300ffffull;
  traffic.offer(f);
  ChipSim::L2Table::Key learned;
  // The frame was offered in VLAN 100, so finding its source address under 1006 shows that the
  // chip translated before it learned.
  learned.vlanOrVfi = 1006;
  learned.mac = f.srcMac;
  EXPECT_TRUE(table.find(learned));

  w.helper->deleteTagToVlanMap(eth3, 1006, 100, false, false);
  w.ring.run();
  // The rows are read at the IDs saved before the delete and must be zero across their full width.
  EXPECT_EQ(w.ring.chip(3).entry("vlanXlate", id), std::vector<std::uint32_t>(words.size(), 0));
  EXPECT_EQ(w.ring.chip(3).entry("egrVlanXlate", egrId), std::vector<std::uint32_t>(egrWords.size(), 0));
  EXPECT_EQ(w.vt->portListSize(), 0u);
}

TEST(SubIntfOnChips, aParentOnAnAbsentChipIsNotReadyAndWritesNothing) {
  World w;
  EXPECT_EQ(w.helper->addTagToVlanMap(eth9, 1006, 100, false, false), OzoTypes::tableAddNotReady);
  // Running the ring lets a write queued in spite of the refusal reach the chip, so the zero count
  // of valid entries below means something.
  w.ring.run();
  EXPECT_EQ(w.config->portVlanXlateConfigSize(), 0u);
  EXPECT_EQ(w.egrConfig->egrPortVlanXlateConfigSize(), 0u);
  EXPECT_EQ(w.validEntries(3), 0u);
  EXPECT_EQ(w.vt->portListSize(), 0u);
}

}  // namespace
