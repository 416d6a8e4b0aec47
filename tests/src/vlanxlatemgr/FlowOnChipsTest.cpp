// Flow egress VLAN rewrite rules on a model-2 chip: a rule's EGR_VLAN_XLATE entry and code, a switchport
// mapping of the same key kept through the flow's removal, and a full table keeping the flow at 9.
#include <gtest/gtest.h>

#include "Qit/LogHandle.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "cmdring/KeldaL2FapType.h"
#include "features/KeldaL2FlowVlanXlate.h"
#include "src/vlanxlatemgr/helpers/EgrManagerWorld.h"

namespace {

using EgrVlanXlateTest::key;
using KeldaCentral::ModId;

struct World : EgrVlanXlateTest::World {
  World() : EgrVlanXlateTest::World(2, {3}) {
    mgr->subIntfHwReadyIs(true);
    flow->initializedIs(true);
  }
  ~World() { flow = nullptr; }
  void rule(char const* name, char const* intf, Qit::U16 vlan, Qit::U16 newVlan) {
    rules->fxL2VlanXlateCfgIs(KeldaL2::FxL2VlanXlateCfg(name, Nexo::IntfId(intf), vlan, newVlan));
    ring.run();
  }
  KeldaL2::FxL2VlanXlateStatusCode code(char const* name) const {
    return statuses->fxL2VlanXlateSt(name).status();
  }
  // The chip's entry for a key, checked against the shadow; empty when the key has none.
  std::vector<std::uint32_t> chipEntry(KeldaCentral::PortVlanKey const& k) {
    std::uint32_t const id = portIdOf(k, 3);
    if (id == KeldaCentral::noEntryId) return {};
    std::vector<std::uint32_t> words = ring.chip(3).entry("egrVlanXlate", id);
    EXPECT_EQ(words, CmdRingTest::World::shadowEntry(shadow(3), id));
    return words;
  }
  static Qit::U32 newOvid(std::vector<std::uint32_t> words) {
    return KeldaL2::EgrVlanXlateEntry(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                      static_cast<std::uint16_t>(4 * words.size()), true, 0)
        .newOvid();
  }

  Qit::Ptr<KeldaL2::FxL2VlanXlateConfig> rules = new KeldaL2::FxL2VlanXlateConfig(Qit::Name("rules"));
  Qit::Ptr<KeldaL2::FxL2VlanXlateStatus> statuses = new KeldaL2::FxL2VlanXlateStatus(Qit::Name("statuses"));
  Qit::Ptr<KeldaL2::FlowVlanXlate> flow =
      KeldaL2::FlowVlanXlate::FlowVlanXlateIs(rules, statuses, egrConfig, egrStatus);
};

TEST(FlowOnChips, aRuleIsProgrammedOnTheChipAndLeavesAnotherWritersTranslation) {
  World w;
  w.rule("f1", "Ethernet3/3", 10, 30);
  EXPECT_EQ(w.code("f1"), KeldaL2::fxStatusProgrammed);
  std::vector<std::uint32_t> const words = w.chipEntry(key("Ethernet3/3", 10));
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(World::newOvid(words), 30u);
  w.rules->fxL2VlanXlateCfgDel("f1");
  w.ring.run();
  EXPECT_TRUE(w.chipEntry(key("Ethernet3/3", 10)).empty());

  // A switchport mapping of another VLAN on the key: the flow answers 9 (its VLAN is not what leaves the
  // port) and its removal leaves the mapping on the chip.
  w.translate("Ethernet3/4", 10, 77);
  w.ring.run();
  w.rule("f2", "Ethernet3/4", 10, 30);
  EXPECT_EQ(w.code("f2"), KeldaL2::fxStatusHwError);
  w.rules->fxL2VlanXlateCfgDel("f2");
  w.ring.run();
  std::vector<std::uint32_t> const kept = w.chipEntry(key("Ethernet3/4", 10));
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(World::newOvid(kept), 77u);
}

TEST(FlowOnChips, aRuleTheFullTableRefusedStaysAtNineWhenNotifiedAgain) {
  World w;
  w.mgr->hashTable(ModId(3))->forceFullIs(true);
  Qit::CapturingLogSink logs;
  w.rule("f1", "Ethernet3/3", 10, 30);
  EXPECT_EQ(w.code("f1"), KeldaL2::fxStatusHwError);
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDA_VLANXLATE_RESOURCE_FULL");
  w.rules->fxL2VlanXlateCfgNotify("f1");
  EXPECT_EQ(w.code("f1"), KeldaL2::fxStatusHwError);
  EXPECT_EQ(w.validEntries(3), 0u);
}

}  // namespace
