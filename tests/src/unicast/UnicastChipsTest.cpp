// The unicast agent's chips: admission, the process-wide managers, module offsets, the command ring's info
// block, removal, the process-wide pointers, the shutdown stage, port-channel transitions and the status
// block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "DmaMem/DmaMem.h"
#include "Ozo/OzoMacTable.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "support/ExpectAssert.h"

namespace {

using UnicastTest::ChipWorld;

// Matches on a substring, so an expected text need not include whatever the trace puts before or
// after it. One matching line is enough, and neither its position nor repeats are checked.
bool hasTrace(std::vector<std::string> const& lines, std::string const& text) {
  for (auto const& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

// The bytes are copied out instead of being read through a cast pointer, so neither alignment nor
// aliasing matters. The value is in host byte order.
std::uint32_t word(std::uint8_t const* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The copy matters here because the 64-bit field is read at byte 4 of the block, which is not a
// multiple of eight.
std::uint64_t dword(std::uint8_t const* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

TEST(UnicastChips, switchModulesTakeTheOffsetsBelowFabricOffsetAndAFifthStops) {
  ChipWorld w;
  for (unsigned m = 0; m < 4; ++m) w.insert(10 + m);
  for (unsigned m = 0; m < 4; ++m) EXPECT_EQ(w.agent->modOffset(10 + m), m);
  EXPECT_EQ(w.agent->modOffsetBitmap(), 0xfu);
  // This trace comes from the third insertion: offsets 0, 1 and 2 are then taken, and 1 + 2 + 4
  // gives 0x7. The number before "added" is the offset, not the module id 12.
  EXPECT_TRUE(hasTrace(w.traces(), "ModOffset: 2 added, modOffset bitmap: 0x7"));
  auto const fifth = w.module(20);
  // Offsets 0 to 3 are taken, so a fifth switch module would reach 4, where the fabric range
  // starts. The assertion stops it from taking a fabric module's slot.
  EXPECT_QIT_ASSERT(w.agent->preHandleModuleInsertion(fifth, w.cop(20)), "offset < fabricOffset()");

  // A freed offset is the next one given, and an offset held back in `offsetMask` is passed over.
  w.remove(11);
  // Module 11 held offset 1, so 0xf loses bit 1 and becomes 0xd. The other modules keep their
  // offsets; nothing is packed down.
  EXPECT_EQ(w.agent->modOffsetBitmap(), 0xdu);
  EXPECT_TRUE(hasTrace(w.traces(), "ModOffset 1 deleted, modOffset bitmap: 0xd"));
  w.insert(21);
  EXPECT_EQ(w.agent->modOffset(21), 1u);
  // A false second argument gives the offset back. Offsets 1 and 3 are freed here, which leaves 0
  // and 2 in use (0x5) before the mask is applied.
  w.agent->updateModOffset(21, false, false);
  w.agent->updateModOffset(13, false, false);
  w.agent->offsetMaskIs(0x2);
  w.agent->updateModOffset(21, true, false);
  // 0x5 plus bit 3 gives 0xd. The masked offset 1 does not show up as used, so the bitmap holds
  // only offsets that modules really have.
  EXPECT_EQ(w.agent->modOffsetBitmap(), 0xdu);
  EXPECT_EQ(w.agent->modOffset(21), 3u) << "offset 1 is masked, offset 3 is the lowest free one";
  // A module given an offset twice breaks the invariant.
  EXPECT_QIT_ASSERT(w.agent->updateModOffset(21, true, false),
                    "!modOffsetIteratorConst().isMemberOf( module )");
}

TEST(UnicastChips, fabricModulesTakeTheOffsetsFromFabricOffsetUpToTheMaximum) {
  ChipWorld w;
  // Chip attributes are looked up by model and name together, and they are set before the
  // insertions because admission reads them at that point.
  KeldaCentral::keldaAttributes()->chipIs(KeldaCentral::ChipInfo(8, "chip30"))->vxlanSupportedIs(true);
  KeldaCentral::keldaAttributes()->chipIs(KeldaCentral::ChipInfo(8, "chip31"))->vxlanSupportedIs(true);
  KeldaCentral::keldaAttributes()->chipIs(KeldaCentral::ChipInfo(8, "chip32"))->vxlanSupportedIs(true);
  w.insert(30, true);
  w.insert(31, true);
  EXPECT_EQ(w.agent->modOffset(30), 4u);
  EXPECT_EQ(w.agent->modOffset(31), 5u);
  auto const third = w.module(32, true);
  // Offsets 4 and 5 are taken, so the next would be 6, which is past the last one allowed. Fabric
  // modules do not fall back to the switch offsets 0 to 3, although all of those are free here.
  EXPECT_QIT_ASSERT(w.agent->preHandleModuleInsertion(third, w.cop(32)), "offset < maxSwitchChips()");
}

TEST(UnicastChips, theInfoBlockRecordsEveryAdmittedModuleInDmaMemory) {
  ChipWorld w;
  w.insert(3);
  w.insert(9);
  // Mapping the segment by name must give the same address the ring manager uses, so the checks
  // below read the manager's own memory and not a copy.
  auto const* info = static_cast<std::uint8_t const*>(dmamem_map("KeldaL2HwShadowInfo", 1, 0, 0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info, w.agent->cmdRingManager()->shadowInfo());
  // Layout checked below: a fixed word at byte 0, the 64-bit module bitmap at byte 4, 64
  // generation ids of four bytes from byte 16, and 64 module offsets from byte 272 (16 + 4 * 64).
  EXPECT_EQ(word(info), 0xf1caf1cau);
  // Both modules' bits stay: the block is the one persistent record of the modules laid out.
  EXPECT_EQ(dword(info + 4), (1ull << 3) | (1ull << 9));
  EXPECT_EQ(word(info + 16 + 4 * 3), 10u);  // generation ids (7 + module)
  EXPECT_EQ(word(info + 16 + 4 * 9), 16u);
  // Module 3 was inserted first and has offset 0, the same value an empty entry holds. Only the
  // module's bit in the bitmap tells the two apart.
  EXPECT_EQ(word(info + 272 + 4 * 3), 0u);  // module offsets
  EXPECT_EQ(word(info + 272 + 4 * 9), 1u);
  // Every other slot must still be zero, which would catch an entry written under the wrong index,
  // for example by offset instead of by module id.
  for (unsigned n = 0; n < 64; ++n) {
    if (n == 3 || n == 9) continue;
    EXPECT_EQ(word(info + 16 + 4 * n), 0u) << n;
    EXPECT_EQ(word(info + 272 + 4 * n), 0u) << n;
  }
  // Removal clears the module's bit and entries.
  w.remove(9);
  EXPECT_EQ(dword(info + 4), 1ull << 3);
  EXPECT_EQ(word(info + 16 + 4 * 9), 0u);
  EXPECT_EQ(word(info + 272 + 4 * 9), 0u);
  // The agent goes on reporting the last inserted chip after that chip is removed; removal does
  // not go back to the chip before it.
  EXPECT_EQ(w.agent->chipInfo(), KeldaCentral::ChipInfo(8, "chip9"));
}

TEST(UnicastChips, removingAModuleWithoutAnOffsetChangesNothing) {
  ChipWorld w;
  // VXLAN on the system, not on chip 5, no VLAN translation: chip 5 is not admitted; chip 2 is.
  KeldaCentral::keldaAttributes()->aggrChip()->vlanXlateSupportedIs(false);
  KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(true);
  KeldaCentral::keldaAttributes()->chipIs(KeldaCentral::ChipInfo(8, "chip2"))->vxlanSupportedIs(true);
  w.insert(2);
  w.insert(5);
  EXPECT_EQ(w.agent->modOffset(2), 0u);
  EXPECT_FALSE(w.agent->modOffsetIteratorConst().isMemberOf(5));
  auto const* info = w.agent->cmdRingManager()->shadowInfo();
  // 528 bytes is the whole block: the offset table starts at 272 and has 64 entries of four bytes.
  // Comparing all of it shows that the removal writes to no field.
  std::vector<std::uint8_t> const before(info, info + 528);
  // Cleared so that the later comparison sees only calls caused by removals, not those from the
  // insertions above.
  w.calls.clear();
  w.remove(5);
  // Module 2 holds offset 0. If a missing offset were treated as 0, removing module 5 would free
  // the offset of a module that is still in use, and this bit would be gone.
  EXPECT_EQ(w.agent->modOffsetBitmap(), 0x1u);
  EXPECT_EQ(w.agent->modOffset(2), 0u);
  EXPECT_TRUE(w.agent->cmdRingManager()->modOffsetIteratorConst().isMemberOf(2));
  EXPECT_EQ(std::vector<std::uint8_t>(info, info + 528), before);
  EXPECT_EQ(w.calls, UnicastTest::Calls{}) << "no table manager hears of it";
  // The module that holds offset 0 gives it back as usual.
  w.remove(2);
  EXPECT_EQ(w.agent->modOffsetBitmap(), 0u);
  EXPECT_EQ(w.calls, (UnicastTest::Calls{"vlanXlate remove 2", "egrVlanXlate remove 2"}));
}

TEST(UnicastChips, admissionFollowsTheFabricAndCapabilityFlags) {
  struct Case {
    char const* what;
    bool fabric, ignoreFabric, systemVxlan, chipVxlan, vlanXlate;
    bool admitted;
    char const* trace;  // expected, "" for none
  };
  // VLAN translation alone admits a switch module (fifth row) but not a fabric module (second
  // row). Once the system has VXLAN, a chip without it is refused (fourth row). That refused row
  // still expects the "Module inserted" trace, so the trace is no proof of admission.
  Case const cases[] = {
      {"ignored fabric module", true, true, true, true, true, false, "Fabric module. Ignore it"},
      {"fabric module without VXLAN", true, false, false, false, true, false, ""},
      {"admitted fabric module", true, false, true, true, false, true,
       "Module inserted, non restarting case"},
      {"VXLAN system, chip without it", false, false, true, false, false, false,
       "Module inserted, non restarting case"},
      {"VLAN translation only", false, false, false, false, true, true, ""},
      {"neither flag", false, false, false, false, false, false, ""},
  };
  for (auto const& c : cases) {
    // Each row needs its own world, since managers live on after an admission. The fourth row
    // expects clear globals straight after the third row has set them, so it also relies on the
    // earlier world leaving none behind.
    ChipWorld w;
    auto* attrs = KeldaCentral::keldaAttributes();
    attrs->aggrChip()->vxlanSupportedIs(c.systemVxlan);
    attrs->aggrChip()->vlanXlateSupportedIs(c.vlanXlate);
    attrs->chipIs(KeldaCentral::ChipInfo(8, "chip1"))->vxlanSupportedIs(c.chipVxlan);
    w.agent->ignoreFabricChipIs(c.ignoreFabric);
    auto const info = w.module(1, c.fabric);
    w.agent->preHandleModuleInsertion(info, w.cop(1));
    EXPECT_EQ(bool(w.agent->cmdRingManager()), c.admitted) << c.what;
    EXPECT_EQ(w.agent->modOffsetIteratorConst().isMemberOf(1), c.admitted) << c.what;
    EXPECT_EQ(w.agent->areGlobalsReset(), !c.admitted) << c.what;
    if (*c.trace) {
      EXPECT_TRUE(hasTrace(w.traces(), c.trace)) << c.what;
    }
    // This trace is expected for refused modules too. The generation id is 7 + module, so module 1
    // gives 8.
    EXPECT_TRUE(hasTrace(w.traces(), "UnicastAgent::preHandleModuleInsertion, module: 1, genId: 8, fabric: " +
                                         std::string(c.fabric ? "1" : "0")))
        << c.what;
  }
}

TEST(UnicastChips, theFirstAdmittedChipMakesTheManagersWithTheirSizes) {
  struct Case {
    bool vxlan, vfiForwarding, ignoreFabric;
    KeldaCentral::KeldaModel model;
    // An empty list means that the manager's factory was never called; otherwise the list holds
    // the numbers it was called with.
    std::vector<Qit::U32> vfi, svp, egr;
    Qit::U16 moduleMax;
  };
  // With neither VXLAN nor VFI forwarding, no VFI or SVP manager is made. Either flag brings both,
  // with an SVP size of 16384 under VXLAN and 8192 under VFI forwarding. The module maximum is 6,
  // or 4 when fabric chips are ignored, because the offsets from 4 up are then not needed.
  Case const cases[] = {
      {false, false, false, 2, {}, {}, {16384, 1}, 6},
      {true, false, false, 5, {8192}, {16384}, {16384, 0}, 6},
      {false, true, true, 10, {8192}, {8192}, {16384, 1}, 4},
  };
  for (auto const& c : cases) {
    ChipWorld w(c.model);
    auto* attrs = KeldaCentral::keldaAttributes();
    attrs->aggrChip()->vxlanSupportedIs(c.vxlan);
    attrs->aggrChip()->vfiForwardingIs(c.vfiForwarding);
    // The value set here must come out as the ring manager's `schanHdrVer()` below.
    attrs->chipIs(KeldaCentral::ChipInfo(c.model, "chip0"))->hverIs(3);
    w.agent->ignoreFabricChipIs(c.ignoreFabric);
    w.insert(0);
    EXPECT_EQ(w.args.vfi, c.vfi) << c.model;
    EXPECT_EQ(w.args.svp, c.svp) << c.model;
    EXPECT_EQ(w.args.vlanXlate, std::vector<Qit::U32>{16384}) << c.model;
    EXPECT_EQ(w.args.egrVlanXlate, c.egr) << c.model;
    EXPECT_EQ(w.args.vtap, (std::vector<Qit::U32>{64, 64})) << c.model;
    EXPECT_EQ(w.agent->vfiForwarding(), c.vfiForwarding);
    auto const& mgr = *w.agent->cmdRingManager();
    EXPECT_EQ(mgr.moduleMax(), c.moduleMax);
    EXPECT_EQ(mgr.fabricOffset(), 4u);
    EXPECT_EQ(mgr.schanHdrVer(), 3u);
    // Each process-wide pointer holds the agent's manager.
    EXPECT_EQ(KeldaL2::cmdRingManager, w.agent->cmdRingManager());
    EXPECT_EQ(KeldaL2::vlanXlateManager, w.agent->vlanXlateManager());
    EXPECT_EQ(KeldaL2::egrVlanXlateManager, w.agent->egrVlanXlateManager());
    EXPECT_EQ(KeldaL2::vtapManager, w.agent->vtapManager());
    EXPECT_EQ(KeldaL2::vfiManager, w.agent->vfiManager());
    EXPECT_EQ(bool(KeldaL2::svpManager), !c.svp.empty());
    // A later chip of another model makes nothing again and leaves the managers as the first made them.
    w.module(1, false, 2);
    w.agent->preHandleModuleInsertion(w.host.sysStatus()->modInfo(KeldaCentral::ModId(1)), w.cop(1));
    // The list still has one entry, so the factory was not called a second time.
    EXPECT_EQ(w.args.vlanXlate.size(), 1u);
    // The ring manager keeps the first chip's model while the agent's own value moves on to 2. The
    // rows with models 5 and 10 are the ones where the two differ.
    EXPECT_EQ(w.agent->cmdRingManager()->fapType(), c.model);
    EXPECT_EQ(w.agent->fapType(), 2u);
  }
}

TEST(UnicastChips, aChipModelWithoutKeyShiftStopsTheAgentAfterTheIngressManager) {
  ChipWorld w(6);
  auto const info = w.module(0);
  EXPECT_QIT_ASSERT(w.agent->preHandleModuleInsertion(info, w.cop(0)), "0");
  EXPECT_TRUE(hasTrace(w.traces(), "preHandleModuleInsertionChipType not supported for Vxlan"));
  // The managers are made in a fixed order, ring and ingress before egress. The stop comes between
  // the last two and does not undo the earlier ones, so their globals stay set.
  EXPECT_TRUE(KeldaL2::cmdRingManager);
  EXPECT_TRUE(KeldaL2::vlanXlateManager);
  EXPECT_FALSE(KeldaL2::egrVlanXlateManager);
}

TEST(UnicastChips, managersMadeAfterTheEndOfStartUpAreToldTheHardwareIsReady) {
  ChipWorld w;
  // Both completion flags are set while no manager exists yet, so the ready calls below can only
  // come from the code that makes the managers.
  w.agent->l2xStagingCompleteIs(true);
  w.agent->modulesCompleteIs(true);
  w.calls.clear();
  auto const info = w.module(0);
  w.agent->preHandleModuleInsertion(info, w.cop(0));
  EXPECT_EQ(w.calls, (UnicastTest::Calls{"vlanXlate hwReady", "egrVlanXlate hwReady"}));
}

TEST(UnicastChips, cleanUpClearsEveryPointerBeforeItsManagerGoes) {
  // A manager that checks, as it goes, that no global names it any more.
  struct Watch : KeldaL2::VtapManagerIf {
    bool* sawNull;
    explicit Watch(bool* s) : sawNull(s) {}
    // Reads the global while the manager is being destroyed. It sees null only if the pointer was
    // cleared before the last reference was released.
    ~Watch() override { *sawNull = !KeldaL2::vtapManager; }
    void handleModule(KeldaCentral::ModuleInfo const&, bool) override {}
  };
  bool sawNull = false;
  {
    ChipWorld w;
    // Starts from the factories in force and replaces only the vtap one. This must be installed
    // before the insertion, because the first admitted module is what makes the managers.
    auto f = KeldaL2::unicastManagerFactories();
    f.vtap = [&](KeldaL2::UnicastAgent const&, KeldaL2::VtapManagerArgs const&) {
      return Qit::Ptr<KeldaL2::VtapManagerIf>(new Watch(&sawNull));
    };
    KeldaL2::unicastManagerFactoriesIs(f);
    EXPECT_TRUE(w.agent->areGlobalsReset());
    w.insert(0);
    EXPECT_FALSE(w.agent->areGlobalsReset());
    // If the agent kept its own reference, clearing the global would not destroy the manager
    // during the cleanup, and `sawNull` would still be false when it is checked.
    w.agent->vtapManagerIs(nullptr);  // the global now holds the last reference
    w.agent->doUnicastAgentCleanup();
    EXPECT_TRUE(w.agent->areGlobalsReset());
    EXPECT_TRUE(sawNull);
    EXPECT_TRUE(hasTrace(w.traces(), "UnicastAgent::doUnicastAgentCleanup"));
    w.agent->resetGlobals();  // already clear: nothing happens
    EXPECT_TRUE(w.agent->areGlobalsReset());
  }
}

TEST(UnicastChips, onlyTheShutdownStageOfItsClassIsTaken) {
  ChipWorld w;
  // The class is checked before the stage name: a valid stage under the wrong class stops at the
  // class assertion, and an unknown stage under the right class reaches the second one.
  EXPECT_QIT_ASSERT(w.agent->doStage("boot", "DmaDriverShutdown"), "stageClass == \"shutdown\"");
  EXPECT_QIT_ASSERT(w.agent->doStage("shutdown", "Other"), "0");
  w.agent->doStage("shutdown", "DmaDriverShutdown");  // no shutdown machine before the mounts: nothing
  EXPECT_TRUE(hasTrace(w.traces(),
                       "virtual void KeldaL2::UnicastAgent::doStage(Qit::String, Qit::String), "
                       "stageClass: shutdown, stage: DmaDriverShutdown"));
}

TEST(UnicastChips, aPortChannelTransitionIsTracedAndHandedToTheMacHelper) {
  ChipWorld w;
  w.agent->handleLagTransition(Nexo::IntfId("Port-Channel1"), 3, {}, -1, {});  // no helper: traced only
  EXPECT_TRUE(hasTrace(w.traces(), "handleLagTransition intf Port-Channel1 oldLag 3 newlag -1"));
  w.withHelper();
  w.agent->handleLagTransition(Nexo::IntfId("Ethernet1"), -1, {}, -1, {});
  EXPECT_TRUE(hasTrace(w.traces(), "handleLagTransition intf Ethernet1 oldLag -1 newlag -1"));
}

// What `write` puts on a pipe, read back whole.
template <class Write>
std::string written(Write write) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // The writer finishes before anything is read, on the same thread, so its output must fit in the
  // pipe's buffer; a larger one would block here for good.
  write(static_cast<Qit::U32>(fds[1]));
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  // End of file arrives only once every write end is closed, which is why the write end is closed
  // before this loop. A read error ends the loop as well.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  return out;
}

TEST(UnicastChips, theStatusBlockIsWrittenByteForByte) {
  ChipWorld w;
  auto& helper = w.withHelper();
  std::string const dashes(70, '-');
  // The arguments carry the padding as well as the digit, so the column alignment is checked along
  // with the count.
  auto status = [&](bool detail, char const* macTable, char const* updateList) {
    // The helper's part is captured from the helper itself, so this test fixes only the agent's
    // own text and where the helper's block sits in it. `detail` changes nothing in the agent's
    // lines and only has to reach the helper.
    std::string const helperBlock = written([&](Qit::U32 fd) { helper.showL2Status(fd, detail); });
    EXPECT_EQ(written([&](Qit::U32 fd) { w.agent->showL2Status(fd, detail); }),
              "\n" + dashes + "\n                    KeldaL2 Mac Agent Status\n" + dashes + "\nMac table" +
                  macTable + "\nMac update list" + updateList + "\n" + helperBlock + "\n");
  };
  // No MAC table mounted and no MAC address machine built yet.
  for (bool detail : {false, true})
    status(detail, "                                0", "                          0");
  // The forwarding library's MAC table and its MAC address machine's update list are counted.
  Qit::Ptr<OzoTypes::MacTable> const table = new OzoTypes::MacTable(Qit::Name("macTable"));
  // Three different addresses in one VLAN give three separate keys, so the table counts three
  // entries.
  for (std::uint64_t n = 1; n <= 3; ++n) {
    Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(0x001c73000000 + n), Bridging::VlanId(10));
    table->macEntryIs(OzoTypes::MacAddressTableEntry(key, Nexo::IntfId("Ethernet1"), Bridging::EntryType(0)));
  }
  w.agent->macTableIs(table);
  Qit::Ptr<Ozo::MacAddrSm> const sm = Ozo::MacAddrSm::MacAddrSmIs(Ozo::MacAddrSm::Inputs{});
  // Two entries against three in the table, so a status block that swapped the two counts would
  // fail.
  for (std::uint64_t n = 1; n <= 2; ++n)
    sm->updateListEnq(
        Bridging::MacVlanPair(Nexo::EthAddr::fromU64(0x001c73000000 + n), Bridging::VlanId(10)));
  w.agent->macAddrSmIs(sm);
  for (bool detail : {false, true})
    status(detail, "                                3", "                          2");
}

}  // namespace
