// The unicast agent's parity repair on simulated chips: which table identifiers are repaired under which
// gate, the VLAN translation guard and ECC entry clear, the log line, and the events that are dropped.
#include <gtest/gtest.h>

#include "Qit/LogHandle.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "support/ExpectAssert.h"

namespace {

using UnicastTest::ChipWorld;

bool hasTrace(std::vector<std::string> const& lines, std::string const& text) {
  for (auto const& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

// What reached one chip, in order: each run of memory writes once ("vlanXlate"), each write of the entry
// `index` of a memory as "<memory>[index]" when the test asks for it, and register writes as "<reg>=<value>".
struct ChipLog {
  std::vector<std::string> items;
  void memory(std::string const& m) {
    if (items.empty() || items.back() != m) items.push_back(m);
  }
};

struct ParityWorld : ChipWorld {
  explicit ParityWorld(KeldaCentral::KeldaModel model = 8) : ChipWorld(model) {
    auto* attrs = KeldaCentral::keldaAttributes();
    for (unsigned m : {0u, 1u}) {
      auto* chip = attrs->chipIs(KeldaCentral::ChipInfo(model, "chip" + std::to_string(m)));
      chip->hverIs(1);
      chip->vlanXlateTableIs(true);
    }
    insert(0);
    insert(1);
    for (unsigned m : {0u, 1u}) {
      chips.at(m)->writeObserverIs([this, m](ChipSim::MemoryRegion const& r, std::uint32_t i) {
        if (r.name == "vlanXlateEcc" || r.name == "egrVlanXlateEcc") {
          log[m].items.push_back(r.name + "[" + std::to_string(i) + "]");
        } else {
          log[m].memory(r.name);
        }
      });
      chips.at(m)->regWriteObserverIs([this, m](ChipSim::RegisterDef const& d, std::uint64_t v) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(v));
        log[m].items.push_back(d.name + "=" + hex);
      });
    }
  }
  // An event for (module, table, index) in the common data, logged or not.
  Ozo::ParityEvent::Key event(std::uint16_t module, std::uint32_t table, std::uint32_t index,
                              bool logIt = true) {
    Ozo::ParityEvent::Key const key{module, table, index};
    Ozo::ParityEvent e;
    e.key = key;
    e.description = "parity error";
    e.logCorrection = logIt;
    host.fcsd()->parityEventIs(key, e);
    return key;
  }
  void handle(Ozo::ParityEvent::Key const& key) {
    agent->handleParityEvent(key);
    host.runUntilIdle();
  }
  std::map<unsigned, ChipLog> log;
  Qit::CapturingLogSink logs;
};

TEST(UnicastParity, eachTableIsRepairedUnderItsGateByAWholeTableDownload) {
  struct Case {
    std::uint32_t table;
    bool vxlan, vlanXlateTable;
    std::vector<std::string> chip0;  // what module 0 received
    char const* trace;
  };
  std::vector<std::string> const none;
  Case const cases[] = {
      {1119, false, false, {"egrVtap"}, " Calling evtapTable "},
      {3361, false, false, {"ingVtap"}, " Calling ivtapTable "},
      {1108, false, false, {"egrVfi"}, " Calling egrVfiTable "},
      {8004, false, false, none, " Calling vfiTable "},
      {8004, true, false, {"vfi"}, " Calling vfiTable "},
      {7507, false, false, none, " Calling sourceVpTable "},
      {7507, true, false, {"sourceVp"}, " Calling sourceVpTable "},
      {8039, true, false, none, " Calling vlan_xlate "},
      {8039,
       false,
       true,
       {"vlanXlateControl0=0x20000000", "vlanXlateEcc[7]", "vlanXlate"},
       " Calling vlan_xlate "},
      {1124,
       false,
       true,
       {"egrVlanXlateCtrl=0x2", "egrVlanXlateEcc[7]", "egrVlanXlate"},
       " Calling egr_vlan_xlate "},
      {42, true, true, none, " Default case "},
  };
  for (auto const& c : cases) {
    ParityWorld w;
    auto* attrs = KeldaCentral::keldaAttributes();
    attrs->aggrChip()->vxlanSupportedIs(c.vxlan);
    attrs->chipIs(KeldaCentral::ChipInfo(8, "chip0"))->vxlanSupportedIs(c.vxlan);
    attrs->chipIs(KeldaCentral::ChipInfo(8, "chip0"))->vlanXlateTableIs(c.vlanXlateTable);
    w.handle(w.event(0, c.table, 7));
    EXPECT_EQ(w.log[0].items, c.chip0) << c.table;
    EXPECT_TRUE(
        hasTrace(w.traces(), std::string("virtual void KeldaL2::UnicastAgent::handleParityEvent(const "
                                         "Ozo::ParityEvent::Key&)") +
                                 c.trace))
        << c.table;
    EXPECT_EQ(w.logs.records.size(), c.chip0.empty() ? 0u : 1u) << c.table << ": logged only when repaired";
  }
}

TEST(UnicastParity, aVlanXlateEventOnModelEightGuardsEveryChipClearsTheEccEntryDownloadsAndLogs) {
  ParityWorld w;
  auto& chip0 = *w.chips.at(0);
  auto const* ecc = chip0.memory("vlanXlateEcc");
  ASSERT_NE(ecc, nullptr);
  EXPECT_EQ(ecc->startAddr, 0x30580000u);
  EXPECT_EQ(chip0.registerDef("vlanXlateControl0")->addr, 0x33100000u);
  chip0.entryIs("vlanXlateEcc", 28, {1, 2, 3, 4, 5});
  w.log[0].items.clear();
  KeldaCentral::ModuleInfo info = w.host.sysStatus()->modInfo(KeldaCentral::ModId(0));
  info.chipName = "Kelda switch 0";
  w.host.sysStatus()->modInfoIs(KeldaCentral::ModId(0), info);
  w.handle(w.event(0, 8046, 7));
  EXPECT_EQ(w.log[0].items,
            (std::vector<std::string>{"vlanXlateControl0=0x20000000", "vlanXlateEcc[28]", "vlanXlate"}));
  EXPECT_EQ(w.log[1].items, std::vector<std::string>{"vlanXlateControl0=0x20000000"})
      << "the guard reaches every attached chip, the clear and the download only the event's module";
  EXPECT_EQ(chip0.entry("vlanXlateEcc", 28), (std::vector<std::uint32_t>(5, 0)));
  ASSERT_EQ(w.logs.records.size(), 1u);
  EXPECT_EQ(
      w.logs.records[0].text,
      "Parity error detected in a Kelda switching ASIC (chip: Kelda switch 0, table: 8046, index: 7) is "
      "corrected.");
}

TEST(UnicastParity, otherChipTypesGuardWithTheirOwnBitAndClearOrReloadTheirEccView) {
  {
    ParityWorld w(2);  // chip type 0: no ECC view
    w.handle(w.event(0, 8039, 7));
    w.handle(w.event(0, 1122, 7));
    EXPECT_EQ(w.log[0].items, (std::vector<std::string>{"vlanXlateControl0=0x4000000", "vlanXlate",
                                                        "egrVlanXlateCtrl=0x2", "egrVlanXlate"}));
  }
  {
    ParityWorld w(5);  // chip type 4
    w.chips.at(0)->entryIs("egrVlanXlateEcc", 12, {1, 2, 3, 4, 5});
    w.log[0].items.clear();
    w.handle(w.event(0, 1125, 3));
    EXPECT_EQ(w.log[0].items,
              (std::vector<std::string>{"egrVlanXlateCtrl=0x2", "egrVlanXlateEcc[12]", "egrVlanXlate"}));
    EXPECT_EQ(w.chips.at(0)->entry("egrVlanXlateEcc", 12), (std::vector<std::uint32_t>(5, 0)));
    // Model 5's ingress ECC view is reloaded whole from its shadow instead of one entry cleared.
    w.log[0].items.clear();
    w.handle(w.event(0, 8044, 7));
    auto const& items = w.log[0].items;
    ASSERT_EQ(items.size(), 16386u);
    EXPECT_EQ(items.front(), "vlanXlateControl0=0x4000000");
    EXPECT_EQ(items[1], "vlanXlateEcc[0]");
    EXPECT_EQ(items[16384], "vlanXlateEcc[16383]");
    EXPECT_EQ(items.back(), "vlanXlate");
    EXPECT_TRUE(hasTrace(w.traces(), "handleParityEvent, doing bulk download on vlanXlateEccTable"));
  }
}

TEST(UnicastParity, eventsWithoutARecordAModuleOrAFittingEntryAreDropped) {
  ParityWorld w;
  // No event for the key: nothing.
  w.handle(Ozo::ParityEvent::Key{0, 1119, 1});
  // Module 64 (none) and a module that has gone: traced and dropped.
  w.handle(w.event(64, 1119, 1));
  w.handle(w.event(5, 1119, 1));
  EXPECT_TRUE(hasTrace(w.traces(), "names no present module: dropped"));
  // Above 64: the range error, before anything.
  EXPECT_THROW(w.agent->handleParityEvent(w.event(65, 1119, 1)), Qit::RangeException);
  // An ECC entry past the view (4096 x 4 = 16384): refused before any write.
  w.handle(w.event(0, 8046, 4096));
  EXPECT_TRUE(hasTrace(w.traces(), "ECC entry 16384 beyond the ECC view's 16384 entries: not repaired"));
  // A repair without the log switch is not logged.
  w.handle(w.event(0, 1108, 3, false));
  EXPECT_EQ(w.log[0].items, std::vector<std::string>{"egrVfi"});
  EXPECT_TRUE(w.log[1].items.empty());
  EXPECT_TRUE(w.logs.records.empty());
}

}  // namespace
