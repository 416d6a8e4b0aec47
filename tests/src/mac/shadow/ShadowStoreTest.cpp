// The shadow's DMA block and persistent header, module insertion and removal, and the entry updates of
// command completions, aging and deletion marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "ShadowWorld.h"

namespace ShadowTest {
namespace {

using ShadowStore = ShadowWorld;

TEST_F(ShadowStore, BlockIsNamedSizedAndCarriesTheHeaderAfterTheHitBitArea) {
  start();
  DmaMem::BlockInfo info;
  ASSERT_TRUE(DmaMem::blockInfo("KeldaL2-HwMacTblShadow", &info));
  EXPECT_EQ(info.bytes, 8468u);
  EXPECT_EQ(helper.hitbitAddr, info.busAddr);
  EXPECT_EQ(shadow->dmaAddr(), info.busAddr + 8468u);
  EXPECT_EQ(blockWord(0x2000), 0xdeadbeefu);
  EXPECT_EQ(blockWord(0x2004), 294912u);
  EXPECT_EQ(shadow->macTblSize(), 294912u);
  EXPECT_EQ(shadow->getShadowHeader(),
            static_cast<std::uint8_t*>(dmamem_map("KeldaL2-HwMacTblShadow", 1, 0, 0)) + 0x2000);

  shadow->handleModule(module(5, 0x55), true);
  EXPECT_EQ(blockWord(0x2028), 0x55u);
  EXPECT_EQ(shadow->modInserted(), 0x20u);
  EXPECT_EQ(shadow->runningGenId(KeldaCentral::ModId(5)), 0x55u);
  shadow->handleModuleInitialized(KeldaCentral::ModId(5));
  shadow->handleModule(module(5, 0x55), false);
  EXPECT_EQ(blockWord(0x2028), 0u);
  EXPECT_EQ(shadow->modInserted(), 0u);
  EXPECT_EQ(shadow->runningGenIdSize(), 0u);
  // Removal clears the module's initialisation too, so a later start can clear the restart count again.
  EXPECT_EQ(shadow->modInitialized(), 0u);

  // The null module (64) has no bit: refused with the module id's range error, nothing changed.
  for (bool const inserted : {true, false}) {
    std::string error;
    try {
      shadow->handleModule(module(64, 0x66), inserted);
    } catch (Qit::RangeException const& e) {
      error = e.message();
    }
    EXPECT_EQ(error, "ModId::value < ModId::min or > ModId::null not allowed");
  }
  EXPECT_THROW(shadow->handleModuleInitialized(KeldaCentral::ModId(64)), Qit::RangeException);
  EXPECT_EQ(shadow->modInserted(), 0u);
  EXPECT_EQ(shadow->modInitialized(), 0u);
}

TEST_F(ShadowStore, RestartKeepsAgingTimeAndGenerationIdsAndASizeChangeWipes) {
  start();
  shadow->handleModule(module(0, 11), true);
  shadow->handleModule(module(5, 55), true);
  shadow->lastAgingRuntimeIs(123456);
  learn(key(1), "Ethernet1");
  shadow->handleModuleInitialized(KeldaCentral::ModId(0));
  EXPECT_EQ(shadow->restartCount(), 1u);
  shadow->handleModuleInitialized(KeldaCentral::ModId(5));
  EXPECT_EQ(shadow->restartCount(), 0u);
  shadow = nullptr;

  // Same size, restart count 0: the header stays; a re-inserted module with a new id keeps the saved one.
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2MacTblShadow", 5, true);
  shadow = makeShadow();
  EXPECT_EQ(shadow->lastAgingRuntime(), 123456u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);
  EXPECT_EQ(tbl->macEntrySize(), 1u);
  EXPECT_EQ(blockWord(0x2014), 11u);
  EXPECT_EQ(blockWord(0x2028), 55u);
  shadow->handleModule(module(5, 99), true);
  EXPECT_EQ(blockWord(0x2028), 55u);
  EXPECT_EQ(shadow->runningGenId(KeldaCentral::ModId(5)), 99u);
  shadow->restartCountIs(1);
  shadow = nullptr;
  for (auto const& m : sink.messages("KeldaL2MacTblShadow"))
    EXPECT_EQ(m.find("uft config change"), std::string::npos);

  // Another table size (UFT mode 1 halves it): the entries go, the size and count are rewritten, the rest
  // of the header stays.
  Qit::CapturingLogSink logs;
  shadow = makeShadow(1);
  Qit::TraceHandle::levelIs("KeldaL2MacTblShadow", 5, false);
  EXPECT_EQ(tbl->macEntrySize(), 0u);
  EXPECT_EQ(blockWord(0x2004), 147456u);
  EXPECT_EQ(blockWord(0x2008), 0u);
  EXPECT_EQ(shadow->lastAgingRuntime(), 123456u);
  EXPECT_EQ(shadow->restartCount(), 1u);
  EXPECT_EQ(blockWord(0x2028), 55u);
  bool wiped = false;
  for (auto const& m : sink.messages("KeldaL2MacTblShadow"))
    wiped = wiped || m.find(" uft config change: old size: 294912 new size: 147456") != std::string::npos;
  EXPECT_TRUE(wiped);
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(
      logs.records[0].text,
      "MAC table shadow from before the restart was wiped (table size 294912, now 147456; restart count 1)");
  EXPECT_EQ(shadow->headerResets(), 1u);
}

TEST_F(ShadowStore, AHeaderThatDoesNotHoldTogetherIsRewrittenAndLogged) {
  start();
  shadow->handleModule(module(3, 33), true);
  shadow->lastAgingRuntimeIs(77);
  shadow->restartCountIs(0);
  shadow = nullptr;
  struct Case {
    char const* what;
    std::uint32_t size;
    std::uint32_t count;
    std::uint32_t magic = 0xdeadbeef;
    char const* log = "KELDAL2_MAC_SHADOW_HEADER_RESET";
    std::uint32_t restarts = 5;
    std::uint32_t restartCountAfter =
        0;  // a header of another magic is taken as new: its restart count stays
  } const cases[] = {{"count above the table size", 294912, 294913},
                     {"no table size", 0, 0},
                     // Raised at this start it would wrap to 0 and read as a clean previous start.
                     {"restart count at the top of its range", 294912, 3, 0xdeadbeef,
                      "KELDAL2_MAC_SHADOW_HEADER_RESET", 0xffffffffu},
                     {"restart count no start could have counted", 294912, 3, 0xdeadbeef,
                      "KELDAL2_MAC_SHADOW_HEADER_RESET", 0x80000000u},
                     {"another magic", 294912, 0, 0xdeadbeee, "KELDAL2_MAC_SHADOW_HEADER_UNKNOWN", 5, 5},
                     {"no magic but words", 294912, 0, 0, "KELDAL2_MAC_SHADOW_HEADER_UNKNOWN", 5, 5}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    blockWordIs(0x2000, c.magic);
    blockWordIs(0x2004, c.size);
    blockWordIs(0x2008, c.count);
    blockWordIs(0x2010, c.restarts);
    blockWordIs(0x2020, 33);
    Qit::CapturingLogSink logs;
    shadow = makeShadow();
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].name, c.log);
    EXPECT_EQ(shadow->headerResets(), 1u) << "counted for \"l2 status\"";
    EXPECT_EQ(blockWord(0x2000), 0xdeadbeefu);
    EXPECT_EQ(blockWord(0x2004), 294912u);
    EXPECT_EQ(blockWord(0x2008), 0u);
    EXPECT_EQ(shadow->lastAgingRuntime(), 0u);
    EXPECT_EQ(shadow->restartCount(), c.restartCountAfter);
    EXPECT_EQ(blockWord(0x2020), 0u);
    shadow = nullptr;
  }
  // A new block (no magic) keeps its restart count, but not one that could not have been counted.
  for (std::uint32_t const restarts : {7u, 0xffffffffu}) {
    blockWordIs(0x2000, 0);
    blockWordIs(0x2010, restarts);
    shadow = makeShadow();
    EXPECT_EQ(shadow->restartCount(), restarts == 7u ? 7u : 0u);
    shadow = nullptr;
  }
}

TEST_F(ShadowStore, ModuleIdsAboveSixtyThreeAreRefused) {
  start();
  KeldaCentral::ModuleInfo m = module(0, 1);
  m.modIdIs(KeldaCentral::ModId(64));
  EXPECT_THROW(shadow->handleModule(m, true), Qit::RangeException);
  EXPECT_EQ(shadow->modInserted(), 0u);
}

TEST_F(ShadowStore, ALearnIsPendingUntilItsModulesAnswerAndDeleteAcksRemoveItModuleByModule) {
  start();
  learn(key(1), "Ethernet1");
  MacEntry e = shadow->macEntry(key(1));
  EXPECT_EQ(e.bitmap(), 0u);
  EXPECT_TRUE(e.pending());
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);
  EXPECT_EQ(shadow->macEntryDb()->macInfo(key(1)).intfId(), Nexo::IntfId("Ethernet1"));

  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(1), "Ethernet1", 0x5));
  e = shadow->macEntry(key(1));
  EXPECT_EQ(e.bitmap(), 0x5u);
  EXPECT_EQ(e.learningBitmap(), 0u);
  EXPECT_FALSE(e.pending());
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);
  EXPECT_EQ(shadow->getModBitmap(key(1)), 0x5u);

  // A delete ack for an entry not marked (re-learned) changes nothing.
  shadow->entryDel(cmd(Ozo::macCmdDelete, key(1), "", 0x1));
  EXPECT_EQ(shadow->macEntry(key(1)).bitmap(), 0x5u);

  shadow->markForDeletion(key(1));
  shadow->entryDel(cmd(Ozo::macCmdDelete, key(1), "", 0x1));
  EXPECT_EQ(shadow->macEntry(key(1)).bitmap(), 0x4u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);
  shadow->entryDel(cmd(Ozo::macCmdDelete, key(1), "", 0x4));
  EXPECT_EQ(tbl->macEntrySize(), 0u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 0u);
  EXPECT_EQ(shadow->macEntryDb()->macInfoSize(), 0u);
  EXPECT_EQ(shadow->macEntryDb()->portMacDbSize(), 0u);

  // An add completion for a key deleted meanwhile creates nothing.
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(1), "Ethernet1", 0x1));
  EXPECT_EQ(tbl->macEntrySize(), 0u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 0u);
}

// The learn hints (a few events ahead of the learns) are safe on a shadow with no entries and no filings
// yet and change nothing: no entry, count, filing or change of the record; the learns after them store and
// file as without.
// The hints ahead of learns and the room reserved for them (before the first entry, among entries, and
// more than a chip table holds) change nothing: entries, order, counts and filings are the learns'.
TEST_F(ShadowStore, LearnHintsAndReservedRoomChangeNothing) {
  start();
  shadow->prefetchLearnSlots(key(1));
  shadow->prefetchLearnMembers(key(1));
  shadow->reserveEntries(30);
  EXPECT_EQ(tbl->changeCount(), 0u);
  for (std::uint32_t n = 1; n <= 40; ++n) {
    shadow->prefetchLearnSlots(key(n + 2));
    shadow->prefetchLearnMembers(key(n + 1));
    if (n == 21) shadow->reserveEntries(~std::size_t(0));
    learn(key(n), "Ethernet1");
  }
  std::uint32_t expected = 1;
  for (auto it = tbl->macEntryIteratorConst(); it; ++it) EXPECT_EQ(it.key(), key(expected++));
  EXPECT_EQ(expected, 41u);
  std::uint64_t const changes = tbl->changeCount();
  for (std::uint32_t n = 0; n <= 60; ++n) {
    shadow->prefetchLearnSlots(key(n));
    shadow->prefetchLearnMembers(key(n));
  }
  EXPECT_EQ(tbl->changeCount(), changes);
  EXPECT_EQ(tbl->macEntrySize(), 40u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 40u);
  EXPECT_EQ(shadow->macEntryDb()->macInfoSize(), 40u);
  for (std::uint32_t n = 0; n <= 60; ++n) {
    bool const learned = n >= 1 && n <= 40;
    EXPECT_EQ(tbl->macEntryFind(key(n)) != nullptr, learned) << n;
    EXPECT_EQ(shadow->macEntryDb()->filedUnder(key(n), Nexo::IntfId("Ethernet1")), learned) << n;
  }
}

// A learn again on the interface the address is filed under (the state machine overwrites its entry) keeps
// one filing and one count, whether the indexes' trace is on (they take the key out and file it again) or
// off (the filing stays); a learn on another interface moves it.
TEST_F(ShadowStore, ALearnAgainKeepsOneFilingAndALearnElsewhereMovesIt) {
  start();
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle& trace = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  for (bool const traced : {false, true}) {
    SCOPED_TRACE(traced ? "traced" : "not traced");
    trace.maskIs(traced ? 0x20 : 0);
    learn(key(1), "Ethernet1");
    learn(key(2), "Ethernet1");
    shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(1), "Ethernet1", 0x5));
    learn(key(1), "Ethernet1");
    MacEntry const e = shadow->macEntry(key(1));
    EXPECT_TRUE(e.valid());
    EXPECT_TRUE(e.pending());
    EXPECT_EQ(e.bitmap(), 0u);
    EXPECT_EQ(shadow->getShadowEntriesCount(), 2u);
    EXPECT_EQ(shadow->macEntryDb()->macInfoSize(), 2u);
    EXPECT_EQ(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet1"))->macListSize(), 2u);
    EXPECT_EQ(shadow->macEntryDb()->vlanMacDb(key(1).vlanId())->portVlanMacDbSize(), 1u);

    learn(key(1), "Ethernet2");
    EXPECT_EQ(shadow->getShadowEntriesCount(), 2u);
    EXPECT_EQ(shadow->macEntryDb()->macInfo(key(1)).intfId(), Nexo::IntfId("Ethernet2"));
    EXPECT_EQ(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet1"))->macListSize(), 1u);
    EXPECT_EQ(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet2"))->macListSize(), 1u);
    shadow->resetToCleanState();
  }
  trace.maskIs(0);
}

// An overwrite that stores what the entry holds under the interface it is filed under (the state machine
// writes a learn twice) changes no record, count or filing. One that stores the same value after a
// completion gave the entry another interface (without refiling it) files the key under that interface.
TEST_F(ShadowStore, AnOverwriteOfTheSameValueChangesNothingUnlessTheKeyIsFiledElsewhere) {
  start();
  learn(key(1), "Ethernet1");
  std::uint64_t const changes = tbl->changeCount();
  std::uint64_t const filings = shadow->macEntryDb()->changeCount();
  MacEntry const before = shadow->macEntry(key(1));
  learn(key(1), "Ethernet1");
  EXPECT_EQ(shadow->macEntry(key(1)), before);
  EXPECT_EQ(tbl->changeCount(), changes);
  EXPECT_EQ(shadow->macEntryDb()->changeCount(), filings);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);

  // Ethernet9 has Ethernet1's port form, so that an overwrite through it builds the same numbers.
  helper.forms["Ethernet9"] = helper.forms.at("Ethernet1");
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(1), "Ethernet9", 0));
  MacEntry const moved = shadow->macEntry(key(1));
  ASSERT_EQ(moved.intfId(), Nexo::IntfId("Ethernet9"));
  ASSERT_EQ(shadow->macEntryDb()->macInfo(key(1)).intfId(), Nexo::IntfId("Ethernet1"));
  HelperDouble::Form const f = helper.forms.at("Ethernet9");
  shadow->addEntry(0, -1, key(1).macAddr(), key(1).vlanId().value(), Bridging::EntryType(0), f.type, f.sp,
                   f.lag, KeldaL2::VxlanInfo(), -1, 0, true, false, true, Nexo::IntfId("Ethernet9"));
  EXPECT_EQ(shadow->macEntry(key(1)), moved);
  EXPECT_EQ(shadow->macEntryDb()->macInfo(key(1)).intfId(), Nexo::IntfId("Ethernet9"));
  EXPECT_EQ(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet1")), nullptr);
  EXPECT_EQ(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet9"))->macListSize(), 1u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);
}

// A learn written a second time with one value changed stores what the add stores with the shadow's traces
// on (which builds every entry in full): the quiet add's shortcut for a repeated write (the same values
// over the entry the last add stored) takes no other write for a repeat. Each case on a key of its own,
// once quiet and once traced.
TEST_F(ShadowStore, ASecondWriteOfALearnStoresWhatTheTracedAddStores) {
  start();
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle& trace = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  struct Case {
    char const* what;
    std::uint64_t bitmap = 0;
    PortType portType = PortType::fpPort;
    KeldaPortId sp = KeldaPortId(0, 1);
    KeldaL2::VxlanInfo vxl;
    std::uint32_t classId = 0;
    std::uint32_t entryType = 0;
    bool learned = true, pending = true;
    char const* intf = "Ethernet1";
  };
  std::vector<Case> cases(11);
  cases[0].what = "the same values";
  cases[1].what = "a class id", cases[1].classId = 5;
  cases[2].what = "learning modules", cases[2].bitmap = 0x2;
  cases[3].what = "modules, not learned", cases[3].bitmap = 0x2, cases[3].learned = false;
  cases[4].what = "not pending", cases[4].bitmap = 0x3, cases[4].pending = false;
  cases[5].what = "a VXLAN form", cases[5].vxl = KeldaL2::VxlanInfo(5, 9);
  cases[6].what = "another port", cases[6].sp = KeldaPortId(2, 5);
  cases[7].what = "another interface", cases[7].intf = "Ethernet2", cases[7].sp = KeldaPortId(2, 5);
  cases[8].what = "a static type", cases[8].entryType = 4;
  cases[9].what = "a drop port", cases[9].portType = PortType::dropPort;
  cases[10].what = "a CPU port", cases[10].portType = PortType::cpuPort;
  auto const write = [&](Bridging::MacVlanPair const& k, Case const& c) {
    learn(k, "Ethernet1");
    shadow->addEntry(c.bitmap, -1, k.macAddr(), k.vlanId().value(), Bridging::EntryType(c.entryType),
                     c.portType, c.sp, KeldaLag(), c.vxl, -1, c.classId, c.learned, c.pending, true,
                     Nexo::IntfId(c.intf));
  };
  for (std::uint32_t i = 0; i < cases.size(); ++i) {
    trace.maskIs(0);
    write(key(100 + i), cases[i]);
    trace.maskIs(0x20);  // level 5: the traced add, which also refiles the long way
    write(key(200 + i), cases[i]);
    trace.maskIs(0);
    MacEntry quiet = shadow->macEntry(key(100 + i));
    MacEntry const traced = shadow->macEntry(key(200 + i));
    EXPECT_EQ(MacEntry(key(200 + i), quiet.intfId(), quiet.fields()), traced) << cases[i].what;
    EXPECT_EQ(shadow->macEntryDb()->macInfo(key(100 + i)).intfId(),
              shadow->macEntryDb()->macInfo(key(200 + i)).intfId())
        << cases[i].what;
  }
  EXPECT_EQ(shadow->getShadowEntriesCount(), 2 * cases.size());
  EXPECT_EQ(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet2"))->macListSize(), 2u);
}

TEST_F(ShadowStore, ADoubleWideDropEntryDeleteIsAcceptedAndOtherViewsAreRefused) {
  start();
  shadow->addEntry(0x3, -1, key(2).macAddr(), 10, Bridging::EntryType(4), PortType::dropPort, KeldaPortId(),
                   KeldaLag(), KeldaL2::VxlanInfo(), -1, 0, false, false, true, Nexo::IntfId());
  shadow->markForDeletion(key(2));
  // The VFI view (key type 1) is not the view of a bridge entry.
  shadow->entryDel(cmd(Ozo::macCmdDelete, key(2), "", 0x3, Ozo::macHwKeyVfi()));
  EXPECT_EQ(shadow->macEntry(key(2)).bitmap(), 0x3u);
  // The double-wide bridge view that chip model 7 keeps drop entries in.
  shadow->entryDel(cmd(Ozo::macCmdDelete, key(2), "", 0x3, Ozo::macHwKeyBridgeDwide()));
  EXPECT_EQ(tbl->macEntrySize(), 0u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 0u);
}

// The add's trace lines, under its own name, on each of its roads (a create, an overwrite, a completion's
// update), whether traces were on before it or only a level of them; with coverage alone on they are
// formatted and counted, not written; with all off, none.
TEST_F(ShadowStore, AnAddTracesItsLinesUnderItsNameOnEveryRoad) {
  start();
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle& trace = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  auto const addLines = [&] {
    std::vector<std::string> lines;
    for (auto const& r : sink.records)
      if (r.facility == "KeldaL2MacTblShadow" && r.function == "addEntry") lines.push_back(r.message);
    sink.records.clear();
    return lines;
  };
  auto const starts = [](std::vector<std::string> const& lines, std::vector<std::string> const& heads) {
    if (lines.size() != heads.size()) return false;
    for (std::size_t i = 0; i < heads.size(); ++i)
      if (lines[i].rfind(heads[i], 0) != 0) return false;
    return true;
  };
  trace.maskIs(0x20);  // level 5
  learn(key(1), "Ethernet1");
  std::vector<std::string> lines = addLines();
  EXPECT_TRUE(starts(lines, {"addEntry macAddr: ", " creating new entry at key ", " markForDeletion reset",
                             " update/create entry. mac "}))
      << ::testing::PrintToString(lines);
  trace.maskIs(0x88);  // levels 3 and 7
  learn(key(1), "Ethernet1");
  lines = addLines();
  EXPECT_TRUE(starts(lines, {" entry at key "})) << ::testing::PrintToString(lines);
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(1), "Ethernet1", 0x5));
  lines = addLines();
  EXPECT_TRUE(starts(lines, {" updating entry at key ", " updated bitmap(hex): 5"}))
      << ::testing::PrintToString(lines);

  trace.maskIs(0);
  trace.coverageIs(true);
  std::uint64_t const counted = Qit::traceCoverageCount();
  learn(key(2), "Ethernet1");
  EXPECT_GT(Qit::traceCoverageCount(), counted);
  trace.coverageIs(false);
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(2), "Ethernet1", 0x1));
  learn(key(3), "Ethernet1");
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(shadow->macEntry(key(2)).bitmap(), 0x1u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 3u);
}

TEST_F(ShadowStore, AnAddCompletionOfAnotherKindLeavesRecordCountAndIndexesInStep) {
  start();
  // A static address whose removal is under way is replaced by a learn; the old static add then completes.
  learn(key(3), "Ethernet1", true);
  shadow->markForDeletion(key(3));
  learn(key(3), "Ethernet2");
  ASSERT_FALSE(shadow->macEntry(key(3)).staticEntry());
  auto staticAdd = cmd(Ozo::macCmdAddUnicast, key(3), "Ethernet1", 0x1);
  auto c = KeldaL2::keldaMacAddrCmdFactory(Ozo::macCmdAddUnicast, staticAdd->key(), Nexo::IntfId("Ethernet1"),
                                           Bridging::EntryType(4), -1, 9, 0, PortType::fpPort,
                                           KeldaPortId(0, 1), KeldaLag(), KeldaL2::VxlanInfo());
  c->successBitmapIs(0x1);
  shadow->entryIs(c);
  MacEntry e = shadow->macEntry(key(3));
  EXPECT_TRUE(e.valid());
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);
  EXPECT_EQ(shadow->macEntryDb()->macInfo(key(3)).intfId(), Nexo::IntfId("Ethernet2"));
  // The learn's own completion still lands.
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(3), "Ethernet2", 0x4));
  EXPECT_EQ(shadow->macEntry(key(3)).bitmap(), 0x4u);
}

TEST_F(ShadowStore, EntriesArePopulatedFromTheirHardwareForm) {
  start();
  struct Case {
    char const* what;
    Nexo::EthAddr mac;
    PortType type;
    KeldaPortId sp;
    KeldaLag lag;
    KeldaL2::VxlanInfo vx;
    std::int64_t mcId;
    std::uint8_t modId, port, keyType;
    std::uint16_t trunkId, mcIdOut, vfi, vpg;
    bool drop, trunk;
  } const cases[] = {
      {"cpu port",
       Nexo::EthAddr(0, 1, 2, 3, 4, 5),
       PortType::cpuPort,
       KeldaPortId(3, 0),
       KeldaLag(),
       {},
       -1,
       3,
       0,
       0,
       0,
       0,
       0,
       0,
       false,
       false},
      {"front panel without port",
       Nexo::EthAddr(0, 1, 2, 3, 4, 6),
       PortType::fpPort,
       KeldaPortId(),
       KeldaLag(),
       {},
       -1,
       64,
       0,
       0,
       0,
       0,
       0,
       0,
       false,
       false},
      {"trunk",
       Nexo::EthAddr(0, 1, 2, 3, 4, 7),
       PortType::trunkPort,
       KeldaPortId(),
       KeldaLag(0x10007),
       {},
       -1,
       0,
       0,
       0,
       7,
       0,
       0,
       0,
       false,
       true},
      {"drop",
       Nexo::EthAddr(0, 1, 2, 3, 4, 8),
       PortType::dropPort,
       KeldaPortId(1, 9),
       KeldaLag(),
       {},
       -1,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       true,
       false},
      {"multicast without group",
       Nexo::EthAddr(1, 0, 0x5e, 0, 0, 1),
       PortType::fpPort,
       KeldaPortId(),
       KeldaLag(),
       {},
       -1,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       false,
       false},
      {"multicast group",
       Nexo::EthAddr(1, 0, 0x5e, 0, 0, 2),
       PortType::fpPort,
       KeldaPortId(),
       KeldaLag(),
       {},
       0x12345,
       0,
       0,
       0,
       0,
       0x2345,
       0,
       0,
       false,
       false},
      {"vxlan",
       Nexo::EthAddr(0, 1, 2, 3, 4, 9),
       PortType::vxlanPort,
       KeldaPortId(4, 4),
       KeldaLag(),
       {100, 7},
       -1,
       0,
       0,
       3,
       0,
       0,
       100,
       7,
       false,
       false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    shadow->addEntry(0x1, -1, c.mac, 20, Bridging::EntryType(0), c.type, c.sp, c.lag, c.vx, c.mcId, 3, false,
                     false, true, Nexo::IntfId("Ethernet1"));
    MacEntry e = shadow->macEntry(Bridging::MacVlanPair(c.mac, Bridging::VlanId(20)));
    EXPECT_EQ(e.modId(), c.modId);
    EXPECT_EQ(e.port(), c.port);
    EXPECT_EQ(e.keyType(), c.keyType);
    EXPECT_EQ(e.trunkId(), c.trunkId);
    EXPECT_EQ(e.mcId(), c.mcIdOut);
    EXPECT_EQ(e.vfi(), c.vfi);
    EXPECT_EQ(e.vpg(), c.vpg);
    EXPECT_EQ(bool(e.srcDiscard() && e.dstDiscard()), c.drop);
    EXPECT_EQ(bool(e.trunkPort()), c.trunk);
    EXPECT_EQ(e.classId(), 3u);
    EXPECT_EQ(e.bitmap(), 0x1u);
    EXPECT_EQ(e.learningBitmap(), c.type == PortType::vxlanPort ? 0x1u : 0u);
  }
}

TEST_F(ShadowStore, StaticAndDynamicAddsOverEachOther) {
  start();
  learn(key(4), "Ethernet1");
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(4), "Ethernet1", 0x1));
  // A static add over the learned entry replaces it (count minus one, plus one).
  learn(key(4), "Ethernet2", true);
  MacEntry e = shadow->macEntry(key(4));
  EXPECT_TRUE(e.staticEntry());
  EXPECT_EQ(e.learningBitmap(), 0u);
  EXPECT_EQ(e.port(), 5);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 1u);
  EXPECT_EQ(shadow->macEntryDb()->macInfo(key(4)).intfId(), Nexo::IntfId("Ethernet2"));
  EXPECT_EQ(shadow->macEntryDb()->portMacDb(Nexo::IntfId("Ethernet1")), nullptr);
  // A learn over a static entry that is not being removed keeps it static, with the new interface name.
  shadow->entryIs(cmd(Ozo::macCmdAddUnicast, key(4), "Ethernet2", 0x2, Ozo::macHwKeyBridge(), 2, 4));
  learn(key(4), "Ethernet1");
  e = shadow->macEntry(key(4));
  EXPECT_TRUE(e.staticEntry());
  EXPECT_EQ(e.bitmap(), 0x2u);
  EXPECT_EQ(e.port(), 5);
  EXPECT_EQ(e.intfId(), Nexo::IntfId("Ethernet1"));
  EXPECT_EQ(shadow->macEntryDb()->macInfo(key(4)).intfId(), Nexo::IntfId("Ethernet2"));
}

TEST_F(ShadowStore, AgingDropsTheModuleAndTellsWhetherTheAddressIsGone) {
  start();
  struct Case {
    char const* what;
    std::uint64_t learning, programmed;
    unsigned mod, type;
    std::uint64_t learningAfter, programmedAfter;
    bool gone;
  } const cases[] = {
      {"aged on its only source", 0x2, 0x3, 1, 2, 0x0, 0x3, true},
      {"aged on one of two sources", 0x6, 0x3, 1, 2, 0x4, 0x3, false},
      {"bulk delete on the last module", 0x6, 0x1, 0, 5, 0x6, 0x0, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    MacEntry e(key(5));
    e.validIs(1);
    e.learningBitmapIs(c.learning);
    e.bitmapIs(c.programmed);
    shadow->macEntryIs(e);
    KeldaL2::MacEvent ev;
    ev.hostIs(key(5));
    ev.modIdIs(KeldaCentral::ModId(c.mod));
    ev.eventTypeIs(Ozo::OzoEvent::OzoEventType(c.type));
    EXPECT_EQ(shadow->entryAged(ev), c.gone);
    e = shadow->macEntry(key(5));
    EXPECT_EQ(e.learningBitmap(), c.learningAfter);
    EXPECT_EQ(e.bitmap(), c.programmedAfter);
    EXPECT_TRUE(e.valid());
  }
  KeldaL2::MacEvent unknown;
  unknown.hostIs(key(6));
  unknown.modIdIs(KeldaCentral::ModId(0));
  EXPECT_TRUE(shadow->entryAged(unknown));
  EXPECT_EQ(tbl->macEntrySize(), 1u);
}

TEST_F(ShadowStore, ReplacementMarksAndValidation) {
  start();
  MacEntry e(key(7));
  e.validIs(1);
  e.bitmapIs(0x3);
  e.staleIs(1);
  shadow->macEntryIs(e);
  EXPECT_FALSE(shadow->readsReplacedEntry());
  Qit::TraceHandle::levelIs("KeldaL2MacTblShadow", 9, true);
  EXPECT_TRUE(shadow->readsReplacedEntry());
  Qit::TraceHandle::levelIs("KeldaL2MacTblShadow", 9, false);
  shadow->entryReplaced(KeldaCentral::ModId(1), 12, e);
  EXPECT_EQ(shadow->macEntry(key(7)).bitmap(), 0x3u);
  shadow->simulateMacReplaceIs(true);
  EXPECT_TRUE(shadow->readsReplacedEntry());
  shadow->entryReplaced(KeldaCentral::ModId(1), 12, e);
  EXPECT_EQ(shadow->macEntry(key(7)).bitmap(), 0x1u);

  EXPECT_FALSE(shadow->validateEntry(key(8)));
  EXPECT_TRUE(shadow->validateEntry(key(7)));
  EXPECT_FALSE(shadow->macEntry(key(7)).stale());

  shadow->markForDeletion(key(8));
  EXPECT_EQ(tbl->macEntrySize(), 1u);
  MacEntry invalid(key(9));
  shadow->macEntryIs(invalid);
  shadow->markForDeletion(key(9));
  EXPECT_TRUE(shadow->macEntry(key(9)).markedForDeletion());
}

TEST_F(ShadowStore, CleanStateResetEmptiesEntriesIndexesAndCount) {
  start();
  learn(key(1), "Ethernet1");
  learn(key(2), "Port-Channel7");
  shadow->lastAgingRuntimeIs(5);
  shadow->resetToCleanState();
  EXPECT_EQ(tbl->macEntrySize(), 0u);
  EXPECT_EQ(shadow->getShadowEntriesCount(), 0u);
  EXPECT_EQ(shadow->macEntryDb()->macInfoSize(), 0u);
  EXPECT_EQ(shadow->macEntryDb()->portMacDbSize(), 0u);
  EXPECT_EQ(shadow->macEntryDb()->vlanMacDbSize(), 0u);
  EXPECT_EQ(shadow->lastAgingRuntime(), 5u);
}

}  // namespace
}  // namespace ShadowTest
