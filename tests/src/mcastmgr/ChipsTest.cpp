// The group manager on simulated chips, driven by the multicast reactor: a group pending until every module
// acknowledged and then published, a re-inserted module rewritten and a repeated set-up written only where
// its shadow differs, removal of a module releasing its groups, the status
// lines per module, a warm restart whose surviving shadows give a recreated group its id back without a
// write, parity repair of one module, the hardware read-back and its difference mode, the shadow clear, and
// the mends: a write that keeps failing is given up, nothing is sent to a module while its table is
// bulk-read; and a fabric module: set up without a bitmap index, its share of every group and the flood
// group's fabric ports, parity repair beyond the groups, the warm-restart check of its entries, the
// read-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChipsWorld.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "src/mac/shadow/ShadowWorld.h"
#include "support/ExpectAssert.h"

namespace mcastmgr {
namespace {

class Chips : public ChipsWorld {
 protected:
  // A group on modules 0 and 1: ports 1 and 2 of module 0, port 3 of module 1.
  OzoTypes::Bitmap twoModuleBitmap() const {
    return ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 1},
                  {*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 2},
                  {*mapper->unitIdToBmpIndex(KeldaCentral::ModId(1)), 3}});
  }
  static Kest::PerUnitBitmap unitOf(std::initializer_list<Qit::U32> list) {
    Kest::PerUnitBitmap b;
    for (Qit::U32 p : list) b.bitSet(p);
    return b;
  }
  Qit::U32 writes() const { return helper->totalNumSchanWriteCmds(); }
  // The agent restarts: a new group manager and reactor over the same DMA memory; the modules' shadows
  // survived (the modules are inserted again by the caller).
  void restart() {
    for (auto& [m, mod] : modules)
      helper->mcastChipProgrammer(KeldaCentral::ModId(m))->mcastSchanSm()->cleanup();
    freshShadows = false;
    reactor = nullptr;
    helper =
        keldaL2McastHelperFactory("keldaL2McastHelper", mapper, new Ozo::MulticastPlatformHelper, nullptr);
    helper->attachToL2mcIndexHwShadow();
    helper->acsdIs(fcsd);
    helper->mcastMacAddrStatusIs(table);
    helper->pruningSmIs(new KeldaCommon::KeldaPruningSm);
    attachStaging();
    reactor = multicastHelperSmFactory(nullptr, helper, wheel);
  }
  // What a hardware read-back writes to its socket once the loop has run.
  std::string readBack(bool diff) {
    return answer([&](Qit::U32 s) {
      helper->showHardwareMcastGroupTable(s, diff, true, 0);
      pump();
    });
  }
  // An L2MC parity event for entry `index` of module `m`, then the loop run.
  void parityEvent(std::uint16_t m, std::uint32_t index) {
    Ozo::ParityEvent::Key key;
    key.modId = m;
    key.tableId = 3806;
    key.entryIndex = index;
    helper->handleParityEvent(key);
    pump();
  }
  static Kest::PerUnitBitmap fabricUnit() { return unitOf({60, 61, 62, 63}); }
};

TEST_F(Chips, groupIsPendingUntilBothModulesAcknowledgeThenItsMacAppears) {
  insert(0);
  insert(1);
  auto g = group(twoModuleBitmap());
  McastId const id(g->groupIndex());
  helper->writeGroupToHardware(g);
  ASSERT_TRUE(helper->pendingMcastGroup(id));
  EXPECT_EQ(helper->pendingMcastGroup(id)->pendingOperationSize(), 2u);
  helper->updateMacTableEntry(entry(1, macKey(1), g));
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);
  EXPECT_FALSE(helper->l2mcIndexIsInHwShadow(id));

  pump();
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  EXPECT_EQ(helper->hwMcastGrpEntry(id), g);
  EXPECT_EQ(table->mcastMacAddr(macKey(1)).mcastId(), id.value());
  EXPECT_TRUE(helper->l2mcIndexIsInHwShadow(id));
  EXPECT_EQ(chipEntry(0, id.value()), unitOf({1, 2}));
  EXPECT_EQ(chipEntry(1, id.value()), unitOf({3}));
  EXPECT_EQ(writes(), 2u);

  helper->writeGroupToHardware(g);  // nothing differs: stays programmed, nothing sent
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  pump();
  EXPECT_EQ(writes(), 2u);
}

TEST_F(Chips, aReinsertedModuleIsRewrittenAndARepeatedSetUpOnlyWhereTheShadowDiffers) {
  insert(0);
  insert(1);
  auto a = group(twoModuleBitmap());
  auto b = group(ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 5}}));
  helper->writeGroupToHardware(a);
  helper->writeGroupToHardware(b);
  pump();
  Qit::U32 const before = writes();
  freshShadows = false;
  // Module 1 leaves (its shadow is zeroed) and comes back: both groups are written to it again.
  remove(1);
  insert(1);
  pump();
  EXPECT_EQ(writes(), before + 2);
  // A repeated set-up of the present module keeps its shadow: only the damaged entry is written again.
  helper->mcastChipProgrammer(KeldaCentral::ModId(1))
      ->invalidateL2mcEntryInHwShadow(McastId(a->groupIndex()));
  reactor->handleMcastChipProgrammer(KeldaCentral::ModId(1));
  pump();
  EXPECT_EQ(writes(), before + 3);
  EXPECT_EQ(helper->mcastChipProgrammer(KeldaCentral::ModId(1))->unsyncedGroupSize(), 0u);
}

TEST_F(Chips, removingAModuleReleasesGroupsWaitingOnlyForIt) {
  insert(0);
  insert(1);
  auto g = group(twoModuleBitmap());
  McastId const id(g->groupIndex());
  modules[1].chip->faults().loseCompletionsIs(1);
  helper->writeGroupToHardware(g);
  pump();
  ASSERT_TRUE(helper->pendingMcastGroup(id));  // module 1's completion was lost
  remove(1);
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  EXPECT_TRUE(helper->hwMcastGrpEntry(id));
}

TEST_F(Chips, statusDetailHasOneSectionPerModule) {
  insert(0);
  insert(3);
  helper->writeGroupToHardware(group(ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 1}})));
  pump();
  std::string const out = answer([&](Qit::U32 s) { helper->showL2Status(s, true); }, false);
  std::string const module3 = "\n" + std::string(70, '-') + "\n                   Mcast Module 3\n" +
                              std::string(70, '-') + "\n" +
                              "Number of unsynced groups                           0\n"
                              "Number of write-cmds                                1\n"  // its empty share

                              "Number of write-cmds for reserved groups            0\n"
                              "Number of read-cmds                                 0\n"
                              "Number of clear-cmds                                0\n"
                              "Number of bulk-read-cmds                            0\n";
  EXPECT_NE(out.find("Mcast Module 0\n"), std::string::npos);
  EXPECT_LT(out.find("Mcast Module 0\n"), out.find("Mcast Module 3\n"));
  EXPECT_EQ(out.substr(out.size() - module3.size()), module3);
  EXPECT_EQ(out.substr(0, 60).find("Number of groups                                     1\n"), 0u);
}

TEST_F(Chips, warmRestartReclaimsTheGroupIdWithoutWrites) {
  insert(0);
  insert(1);
  auto flood = group(OzoTypes::Bitmap());
  Ozo::MulticastOverflow::instance().floodBitmapIs(flood);
  auto g = group(twoModuleBitmap());
  auto stale = group(ports({{0, 7}}));
  helper->writeGroupToHardware(g);
  helper->writeGroupToHardware(stale);
  pump();
  long long const id = g->groupIndex();
  // Module 1's shadow entry of `stale` no longer matches what software would write: not recoverable.
  helper->mcastChipProgrammer(KeldaCentral::ModId(1))
      ->invalidateL2mcEntryInHwShadow(McastId(stale->groupIndex()));

  restart();
  insert(0);
  insert(1);
  pump();
  Qit::U32 const bulkWrites = writes();
  EXPECT_EQ(bulkWrites, 0u);
  helper->recoverMcastGroupFromHwShadow();
  EXPECT_EQ(helper->recoveredMcastGroup(twoModuleBitmap()).value(), id);
  EXPECT_TRUE(helper->recycledMcastIdIteratorConst().isMemberOf(stale->groupIndex()));

  auto again = group(twoModuleBitmap());
  EXPECT_EQ(again->groupIndex(), id);
  helper->writeGroupToHardware(again);
  pump();
  EXPECT_EQ(writes(), bulkWrites);
  EXPECT_TRUE(helper->hwMcastGrpEntry(McastId(id)));
}

// The group manager's module and group operations by name, each argument its own value: what the call did,
// or the error naming the first bad argument; a module without a programmer and a null group or entry are
// refused before anything runs.
TEST_F(Chips, moduleAndGroupOperationsAreReachedByName) {
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  insert(0);
  insert(1);
  auto gi = Qit::genericIf(helper);
  Qit::Ptr<Qit::GenericIf> result;
  auto call = [&](char const* op, Items args) -> std::string {
    try {
      result = gi->attributeOp({gi->attributeId(op), 0}, nullptr, new Qit::GenericIf::List(args));
      return "ok";
    } catch (Qit::Exception const& e) {
      return e.message();
    }
  };
  auto v = [](auto const& x) { return Qit::genericIfValue(x); };
  auto mod = [](std::uint16_t m) { return Qit::genericIfValue(KeldaCentral::ModId(m)); };
  auto tid = [&](std::uint16_t m) {
    return v(helper->engineOf(KeldaCentral::ModId(m))->createTransactionId());
  };
  using GroupPtr = Qit::Ptr<Ozo::HardwareL2MulticastBitmap const>;
  using EntryPtr = Qit::Ptr<Ozo::HardwareL2MulticastEntry>;
  auto g = group(twoModuleBitmap());
  McastId const id(g->groupIndex());
  long long const index = id.value();

  // A group written by name is pending on both modules, then programmed.
  EXPECT_EQ(call("writeGroupToHardware", {v(GroupPtr(g))}), "ok");
  ASSERT_TRUE(helper->pendingMcastGroup(id));
  EXPECT_EQ(helper->pendingMcastGroup(id)->pendingOperationSize(), 2u);
  pump();
  EXPECT_EQ(helper->hwMcastGrpEntry(id), g);
  EXPECT_EQ(call("writeGroupToHardware", {v(GroupPtr())}), "type mismatch: group");
  EXPECT_EQ(call("writeGroupToHardware", {}), "type mismatch: group");

  EXPECT_EQ(call("createSingleChipBitmapForModule", {mod(1), v(GroupPtr(g))}), "ok");
  auto const* share = dynamic_cast<SingleChipBitmap const*>(result->obj());
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->bmp(), unitOf({3}));
  EXPECT_EQ(call("createSingleChipBitmapForModule", {mod(1)}), "type mismatch: group");
  EXPECT_EQ(call("createSingleChipBitmapForModule", {mod(1), v(GroupPtr())}), "type mismatch: group");
  EXPECT_EQ(call("createSingleChipBitmapForModule", {v(id), v(GroupPtr(g))}), "type mismatch: modId");

  // Resynchronising module 1 after its shadow entry was lost writes the group to it once more.
  Qit::Ptr<McastChipProgrammer> const p1 = helper->mcastChipProgrammer(KeldaCentral::ModId(1));
  Qit::U32 before = writes();
  p1->invalidateL2mcEntryInHwShadow(id);
  EXPECT_EQ(call("syncProgrammedGroupToModule", {mod(1), v(id)}), "ok");
  EXPECT_EQ(p1->unsyncedGroupSize(), 1u);
  pump();
  EXPECT_EQ(writes(), before + 1);
  EXPECT_EQ(p1->unsyncedGroupSize(), 0u);
  p1->invalidateL2mcEntryInHwShadow(id);
  EXPECT_EQ(call("syncAllGroupsToModule", {mod(1)}), "ok");
  pump();
  EXPECT_EQ(writes(), before + 2);
  EXPECT_EQ(call("syncPendingGroupsToModule", {mod(1)}), "ok");  // nothing pending: nothing written
  pump();
  EXPECT_EQ(writes(), before + 2);
  EXPECT_EQ(call("syncProgrammedGroupToModule", {mod(5), v(id)}), "no multicast programmer for modId 5");
  EXPECT_EQ(call("syncProgrammedGroupToModule", {mod(1), v(McastId(77))}),
            "no programmed multicast group 77");
  EXPECT_EQ(call("syncProgrammedGroupToModule", {mod(1)}), "type mismatch: mcastId");
  EXPECT_EQ(call("syncAllGroupsToModule", {mod(9)}), "no multicast programmer for modId 9");
  EXPECT_EQ(call("syncPendingGroupsToModule", {mod(9)}), "no multicast programmer for modId 9");
  EXPECT_EQ(writes(), before + 2);

  // The four requests to one module's engine.
  EXPECT_EQ(call("addPendingOperation",
                 {mod(0), tid(0), v(McastId(50)),
                  v(Qit::Ptr<SingleChipBitmap const>(singleChipBitmapFactory(unitOf({4}))))}),
            "ok");
  pump();
  EXPECT_EQ(chipEntry(0, 50), unitOf({4}));
  EXPECT_EQ(call("addClearPendingOperation", {mod(0), tid(0), v(50LL)}), "ok");
  pump();
  EXPECT_EQ(chipEntry(0, 50), unitOf({}));
  Qit::Ptr<RawUnitBitmap> const raw = rawUnitBitmapFactory(KeldaCentral::ModId(0), 72);
  EXPECT_EQ(call("addReadPendingOperation", {mod(0), tid(0), v(id), v(raw)}), "ok");
  pump();
  EXPECT_EQ(raw->data(), unitOf({1, 2}));
  EXPECT_EQ(call("addBulkReadPendingOperation", {mod(1), tid(1), v(McastId(0)), v(Qit::U32(1024))}), "ok");
  EXPECT_TRUE(p1->bulkReadInProgress());
  pump();
  EXPECT_FALSE(p1->bulkReadInProgress());
  EXPECT_EQ(p1->readL2mcEntryFromHwShadow(id)->bmp(), unitOf({3}));  // the table read back into the shadow
  EXPECT_EQ(call("addPendingOperation", {mod(0), tid(0), v(McastId(50))}), "type mismatch: bmp");
  EXPECT_EQ(call("addPendingOperation",
                 {mod(7), v(Qit::U64(1)), v(McastId(50)), v(Qit::Ptr<SingleChipBitmap const>())}),
            "no multicast programmer for modId 7");
  EXPECT_EQ(call("addReadPendingOperation", {mod(0), v(Qit::U32(1)), v(id), v(raw)}),
            "type mismatch: transactionId");
  EXPECT_EQ(call("addBulkReadPendingOperation", {mod(7), v(Qit::U64(1)), v(McastId(0)), v(Qit::U32(1))}),
            "no multicast programmer for modId 7");
  EXPECT_EQ(call("addClearPendingOperation", {mod(0), v(Qit::U64(1)), v(id)}), "type mismatch: index");

  // Parity repair by event and by entry.
  before = writes();
  modules[1].chip->entryIs("l2Mc", static_cast<std::uint32_t>(index), {0, 0, 0, 0});
  EXPECT_EQ(call("correctL2mcParityError", {v(Qit::U32(3806)), mod(1), v(index), v(true)}), "ok");
  pump();
  EXPECT_EQ(writes(), before + 1);
  EXPECT_EQ(chipEntry(1, index), unitOf({3}));
  modules[0].chip->entryIs("l2Mc", static_cast<std::uint32_t>(index), {0, 0, 0, 0});
  Ozo::ParityEvent::Key key;
  key.modId = 0;
  key.tableId = 3806;
  key.entryIndex = static_cast<std::uint32_t>(index);
  EXPECT_EQ(call("handleParityEvent", {v(key)}), "ok");
  pump();
  EXPECT_EQ(chipEntry(0, index), unitOf({1, 2}));
  EXPECT_EQ(call("handleParityEvent", {v(Qit::U32(3806))}), "type mismatch: key");
  EXPECT_EQ(call("correctL2mcParityError", {v(Qit::U32(3806)), mod(1), v(Qit::U32(1)), v(true)}),
            "type mismatch: index");
  EXPECT_EQ(call("correctL2mcParityError", {v(Qit::U32(3806)), mod(1), v(index)}),
            "type mismatch: shouldLog");

  // MLAG ports and multicast MAC entries.
  EXPECT_EQ(call("addOrRemoveMlagIntfPort", {v(Nexo::IntfId("Ethernet1")), v(true)}), "ok");
  EXPECT_TRUE(helper->mlagIntfBitmap().bit({*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 1, false}));
  EXPECT_EQ(call("addOrRemoveMlagIntfPort", {v(Nexo::IntfId("Ethernet1"))}), "type mismatch: add");
  EXPECT_EQ(call("updateMacTableEntry", {v(EntryPtr(entry(1, macKey(1), g)))}), "ok");
  EXPECT_FALSE(result->valueAs<bool>());
  EXPECT_EQ(table->mcastMacAddr(macKey(1)).mcastId(), index);
  EXPECT_EQ(call("deleteMacTableEntry", {v(EntryPtr(entry(1, macKey(1), g)))}), "ok");
  EXPECT_TRUE(result->valueAs<bool>());
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);
  EXPECT_EQ(call("updateMacTableEntry", {v(EntryPtr())}), "type mismatch: entry");
  EXPECT_EQ(call("deleteMacTableEntry", {v(GroupPtr(g))}), "type mismatch: entry");

  // The hardware read-back's entry line and the two request clean-ups, which close the request's socket.
  EXPECT_EQ(answer([&](Qit::U32 s) {
              helper->mcastGroupHwCliRequestIs(McastGroupHwCliRequest(s, false));
              EXPECT_EQ(call("showHardwareMcastGroupEntry", {v(McastId(77))}), "ok");
              EXPECT_EQ(call("mcastGroupHwCliRequestCleanup", {}), "ok");
            }),
            "mcId=77:\n");
  EXPECT_TRUE(helper->mcastGroupHwCliRequest().empty());
  EXPECT_EQ(answer([&](Qit::U32 s) {
              helper->mcastGroupShadowCliRequestIs(McastGroupShadowCliRequest(s));
              EXPECT_EQ(call("mcastGroupShadowCliRequestCleanup", {}), "ok");
            }),
            "");
  EXPECT_TRUE(helper->mcastGroupShadowCliRequest().empty());
  EXPECT_EQ(call("showHardwareMcastGroupEntry", {}), "type mismatch: mcastId");

  // A module removed by name loses its programmer; its leftovers go with doModuleCleanup.
  EXPECT_EQ(call("handleModule", {v(modules[1].info), v(modules[1].cop), v(false)}), "ok");
  EXPECT_FALSE(helper->mcastChipProgrammer(KeldaCentral::ModId(1)));
  EXPECT_EQ(call("doModuleCleanup", {mod(1)}), "ok");
  EXPECT_EQ(call("handleModule", {v(modules[1].info), v(false)}), "type mismatch: cop");
  EXPECT_EQ(call("doModuleCleanup", {v(Qit::U32(1))}), "type mismatch: modId");
  modules.erase(1);
}

TEST_F(Chips, parityEventRewritesOnlyTheDamagedModule) {
  insert(0);
  insert(1);
  auto g = group(twoModuleBitmap());
  helper->writeGroupToHardware(g);
  pump();
  Qit::U32 const before = writes();
  modules[1].chip->entryIs("l2Mc", static_cast<std::uint32_t>(g->groupIndex()), {0, 0, 0, 0});
  parityEvent(1, static_cast<std::uint32_t>(g->groupIndex()));
  EXPECT_EQ(writes(), before + 1);
  EXPECT_EQ(chipEntry(1, g->groupIndex()), unitOf({3}));
}

struct ParityCase {
  std::uint32_t index;
  bool clears;
};

TEST_F(Chips, parityIndexesBeyondTheGroupsByPartition) {
  helper->l2McTablePartitionSizeL2Is(1024);
  helper->l2McTablePartitionSizeL3Is(1024);
  insert(0);
  // 2048 is the partition boundary (cleared), 2000 lies beyond the groups on a switch module (ignored), 77 is
  // an id nobody uses (cleared on that module).
  for (ParityCase c : {ParityCase{2048, true}, ParityCase{2000, false}, ParityCase{77, true}}) {
    Qit::U32 const clears = helper->totalNumSchanClearCmds();
    parityEvent(0, c.index);
    EXPECT_EQ(helper->totalNumSchanClearCmds() - clears, c.clears ? 1u : 0u) << c.index;
  }
  Ozo::ParityEvent::Key other;
  other.modId = 0;
  other.tableId = 3807;
  helper->handleParityEvent(other);
  EXPECT_EQ(helper->totalNumSchanClearCmds(), 2u);
}

TEST_F(Chips, hardwareDiffPrintsOnlyTheModulesThatDiffer) {
  insert(0);
  insert(1);
  auto g = group(twoModuleBitmap());
  helper->writeGroupToHardware(g);
  pump();
  modules[1].chip->entryIs("l2Mc", static_cast<std::uint32_t>(g->groupIndex()), {0x10, 0, 0, 1});
  std::string const out = readBack(true);
  EXPECT_EQ(out.find("modId =  0"), std::string::npos) << out;
  EXPECT_NE(out.find("modId =  1:     swbmp = "), std::string::npos) << out;
  EXPECT_EQ(out.find("mcId=" + std::to_string(g->groupIndex()) + ":\n"), 0u) << out;
  EXPECT_TRUE(helper->mcastGroupHwCliRequest().empty());
}

// The MAC table's module listing names a multicast entry's members from the module's L2MC shadow entry:
// the CPU, then the front-panel ports, a port-channel member with its port-channel.
TEST_F(Chips, theModuleListingOfTheMacTableNamesAGroupsMembersFromTheL2mcShadow) {
  Qit::Ptr<McastChipProgrammer> const p = insert(0);
  McastId const id(6);
  auto const members = singleChipBitmapFactory(unitOf({0, 1, 2, 80}));  // 80 lies beyond the chip's 72 ports
  p->writeL2mcEntryToHwShadow(id, members, false);
  p->writeL2mcEntryToHwShadow(id, members, true);
  fcsd->modInfoCacheIs(KeldaCentral::ModId(0), modules[0].info);
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(0, 1), Nexo::IntfId("Ethernet1"));
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(0, 2), Nexo::IntfId("Ethernet2"));
  fcsd->keldaPortIdToLagIs(KeldaCentral::KeldaModPort(0, 2), Nexo::IntfId("Port-Channel9"));
  ShadowTest::HelperDouble macHelper;
  Qit::Ptr<MacTblShadow> const shadow =
      new MacTblShadow(0, fcsd, &macHelper, chipModel, macAddrTblShadowFactory("macAddrTblShadow"));
  auto put = [&](std::uint64_t n, long long group) {
    MacEntry e(macKey(n));
    e.validIs(1);
    e.mcIdIs(static_cast<std::uint16_t>(group));
    e.bitmapIs(1);
    shadow->macEntryIs(e);
  };
  put(1, id.value());
  put(2, 7);  // no valid shadow entry: no members
  std::string const out = answer([&](Qit::U32 s) { shadow->showMacTableHw(s, 0, helper); }, false);
  EXPECT_NE(out.find("         Switch chip0 Mac Table\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   10  01:00:5e:00:00:01   DYNAMIC   Cpu Ethernet1 Ethernet2(Port-Channel9)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   10  01:00:5e:00:00:02   DYNAMIC                  \n"), std::string::npos) << out;
}

TEST_F(Chips, readBackWithNothingToReadEndsAtOnce) {
  std::string const out = answer([&](Qit::U32 s) { helper->showHardwareMcastGroupTable(s, false, true, 0); });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(helper->mcastGroupHwCliRequest().empty());
}

TEST_F(Chips, shadowClearRewritesEveryProgrammedGroupKeepingTheGenerationId) {
  insert(0);
  auto g = group(ports({{0, 4}}));
  helper->writeGroupToHardware(g);
  pump();
  auto p = helper->mcastChipProgrammer(KeldaCentral::ModId(0));
  Qit::U32 const genId = p->hwShadowGenId();
  std::string const out = answer([&](Qit::U32 s) { helper->clearShadowMcastGroupTable(s); }, false);
  EXPECT_EQ(out, "Hardware shadow state got cleared.\nResync'ing hardware state from the software ...\n");
  EXPECT_TRUE(helper->pendingMcastGroup(McastId(g->groupIndex())));
  EXPECT_EQ(p->hwShadowGenId(), genId);
  EXPECT_EQ(answer([&](Qit::U32 s) { helper->clearShadowMcastGroupTable(s); }),
            "Re-programming in progress, please try again\n");
}

TEST_F(Chips, aWriteThatKeepsFailingIsGivenUpAfterThreeRetries) {
  Qit::CapturingLogSink logs;
  insert(0);
  insert(1);
  auto g = group(twoModuleBitmap());
  McastId const id(g->groupIndex());
  std::uint32_t const addr =
      modules[1].chip->memory("l2Mc")->startAddr + static_cast<std::uint32_t>(id.value());
  modules[1].chip->faults().errorAtIs(addr);
  helper->writeGroupToHardware(g);
  pump();
  EXPECT_EQ(helper->mcastChipProgrammer(KeldaCentral::ModId(1))->numSchanWriteCmds(), 4u);  // 1 + 3 retries
  EXPECT_FALSE(helper->pendingMcastGroup(id));  // no longer keeps the group pending
  EXPECT_TRUE(helper->hwMcastGrpEntry(id));
  EXPECT_FALSE(helper->mcastChipProgrammer(KeldaCentral::ModId(1))->readL2mcEntryFromHwShadow(id));
  std::size_t gaveUp = 0;
  for (auto const& r : logs.records) gaveUp += r.name == "KELDAL2_MCAST_WRITE_FAILED";
  EXPECT_EQ(gaveUp, 1u);
}

TEST_F(Chips, nothingIsSentToAModuleWhileItsTableIsBulkRead) {
  insert(0);
  auto p1 = insert(1, true);  // the bulk read is outstanding until pumped
  auto g = group(twoModuleBitmap());
  McastId const id(g->groupIndex());
  helper->writeGroupToHardware(g);
  EXPECT_TRUE(helper->pendingMcastGroup(id)->pendingOperation(KeldaCentral::ModId(1)).transactionId() ==
              SchanMcastGroupPendingOperation::notSent);
  Ozo::ParityEvent::Key key;
  key.modId = 1;
  key.tableId = 3806;
  key.entryIndex = 900;  // no group: a clear, which waits for the read
  helper->handleParityEvent(key);
  EXPECT_EQ(p1->numSchanClearCmds(), 0u);
  pump();
  EXPECT_FALSE(p1->bulkReadInProgress());
  EXPECT_EQ(p1->numSchanClearCmds(), 1u);
  EXPECT_FALSE(helper->pendingMcastGroup(id));
  EXPECT_EQ(chipEntry(1, id.value()), unitOf({3}));
}

// A read-back waits for a module whose table is being bulk-read into its shadow and prints it with the
// others once its read is in.
TEST_F(Chips, aReadBackWaitsForAModuleBeingBulkReadAndPrintsIt) {
  insert(0);
  auto g = group(ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 4}}));
  helper->writeGroupToHardware(g);
  pump();
  insert(1, true);
  std::string const id = std::to_string(g->groupIndex());
  EXPECT_EQ(readBack(false), "mcId=" + id +
                                 ":\n"
                                 "          modId =  0:     hwbmp = 00000000 00000000 00000010\n"
                                 "          modId =  1:     hwbmp = 00000000 00000000 00000000\n");
  EXPECT_TRUE(helper->mcastGroupHwCliRequest().empty());
}

// A module removed while a read-back waits for its bulk read no longer holds the read-back up: the group is
// printed without it, the request ends, and the next read-back is answered.
TEST_F(Chips, removingAModuleWhoseReadWaitsEndsTheReadBack) {
  insert(0);
  auto g = group(ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 4}}));
  helper->writeGroupToHardware(g);
  pump();
  remove(0);
  insert(0, true);
  std::string const id = std::to_string(g->groupIndex());
  EXPECT_EQ(answer([&](Qit::U32 s) {
              helper->showHardwareMcastGroupTable(s, false, true, 0);
              remove(0);
              pump();
            }),
            "mcId=" + id + ":\n");
  EXPECT_TRUE(helper->mcastGroupHwCliRequest().empty());
  EXPECT_EQ(helper->readsOutstanding(), 0u);
  insert(0);
  pump();
  EXPECT_EQ(readBack(false).find("mcId=" + id + ":\n          modId =  0:"), 0u);
}

// A module that goes while a write to it is being retried takes its count of failed writes with it: back
// again, a write that keeps failing is retried three times before it is given up.
TEST_F(Chips, aModuleThatGoesTakesItsFailedWritesWithIt) {
  insert(0);
  insert(1);
  auto g = group(twoModuleBitmap());
  McastId const id(g->groupIndex());
  modules[1].chip->faults().loseCompletionsIs(1);
  helper->writeGroupToHardware(g);
  pump();
  Qit::Ptr<SingleChipBitmap const> const bmp =
      helper->pendingMcastGroup(id)->pendingOperation(KeldaCentral::ModId(1)).singleChipBmp();
  modules[1].chip->faults().loseCompletionsIs(2);
  EXPECT_TRUE(helper->handleFailedWrite(KeldaCentral::ModId(1), id, bmp));  // two failures counted
  EXPECT_TRUE(helper->handleFailedWrite(KeldaCentral::ModId(1), id, bmp));
  pump();
  remove(1);
  insert(1);
  modules[1].chip->faults().errorAtIs(modules[1].chip->memory("l2Mc")->startAddr +
                                      static_cast<std::uint32_t>(id.value()));
  pump();
  EXPECT_EQ(helper->mcastChipProgrammer(KeldaCentral::ModId(1))->numSchanWriteCmds(), 4u);  // 1 + 3 retries
}

// ---- a fabric module ----

TEST_F(Chips, aFabricModuleHasNoBitmapIndexAndTakesPartInEveryGroupWithItsShare) {
  insert(0);
  insert(1);
  Qit::Ptr<McastChipProgrammer> const f = insertFabric(2);
  KeldaCentral::ModId const fm(2);
  EXPECT_TRUE(helper->fabricModId(fm));
  EXPECT_FALSE(helper->switchModId(fm));
  EXPECT_FALSE(mapper->unitIdToBmpIndex(fm));
  EXPECT_TRUE(f->fabric());
  EXPECT_EQ(f->fabricPortBmp()->bmp(), fabricUnit());

  // The flood group reaches a fabric chip as its fabric ports.
  auto flood = group(OzoTypes::Bitmap());
  Ozo::MulticastOverflow::instance().floodBitmapIs(flood);
  helper->writeGroupToHardware(flood);
  pump();
  EXPECT_EQ(chipEntry(2, flood->groupIndex()), fabricUnit());

  // An ordinary group waits for the fabric module too; with one stage of chips its share is empty, written
  // as a valid entry.
  auto g = group(twoModuleBitmap());
  McastId const id(g->groupIndex());
  helper->writeGroupToHardware(g);
  ASSERT_TRUE(helper->pendingMcastGroup(id));
  EXPECT_EQ(helper->pendingMcastGroup(id)->pendingOperationSize(), 3u);
  EXPECT_TRUE(helper->pendingMcastGroup(id)->pendingOperation(fm).singleChipBmp()->bmp().empty());
  pump();
  EXPECT_EQ(helper->hwMcastGrpEntry(id), g);
  ASSERT_TRUE(f->readL2mcEntryFromHwShadow(id));
  EXPECT_TRUE(f->readL2mcEntryFromHwShadow(id)->bmp().empty());
  EXPECT_EQ(f->numSchanWriteCmds(), 2u);  // the flood group and this one

  // Removed, it leaves the fabric list; the groups stay programmed on the switch modules.
  remove(2);
  EXPECT_FALSE(helper->fabricModId(fm));
  EXPECT_FALSE(helper->mcastChipProgrammer(fm));
  EXPECT_TRUE(helper->hwMcastGrpEntry(id));
  EXPECT_TRUE(helper->switchModId(KeldaCentral::ModId(0)));
}

struct FabricParityCase {
  std::uint32_t index;
  Qit::U32 writes;
  Qit::U32 clears;
};

TEST_F(Chips, parityOnAFabricModuleBeyondTheGroupsWritesItsFabricPorts) {
  helper->l2McTablePartitionSizeL2Is(1024);
  helper->l2McTablePartitionSizeL3Is(1024);
  insert(0);
  Qit::Ptr<McastChipProgrammer> const f = insertFabric(2);
  auto g = group(ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 1}}));
  helper->writeGroupToHardware(g);
  pump();
  std::uint32_t const id = static_cast<std::uint32_t>(g->groupIndex());
  modules[2].chip->entryIs("l2Mc", 2000, {0, 0, 0, 0});
  // 2000 lies beyond the groups: a fabric module gets its fabric ports there (a switch module ignores it);
  // 2048 is the partition boundary (cleared); a group's own id is rewritten from the group (its share).
  for (FabricParityCase c :
       {FabricParityCase{2000, 1, 0}, FabricParityCase{2048, 0, 1}, FabricParityCase{id, 1, 0}}) {
    Qit::U32 const writes = f->numSchanWriteCmds();
    Qit::U32 const clears = f->numSchanClearCmds();
    parityEvent(2, c.index);
    EXPECT_EQ(f->numSchanWriteCmds() - writes, c.writes) << c.index;
    EXPECT_EQ(f->numSchanClearCmds() - clears, c.clears) << c.index;
  }
  EXPECT_EQ(chipEntry(2, 2000), fabricUnit());
  EXPECT_FALSE(helper->pendingMcastGroup(McastId(id)));
  EXPECT_EQ(f->schanReqCompletion()->operationSize(), 0u);
}

TEST_F(Chips, warmRestartChecksTheFabricModulesEntryOfEveryRecoveredGroup) {
  insert(0);
  insert(1);
  insertFabric(2);
  auto flood = group(OzoTypes::Bitmap());
  Ozo::MulticastOverflow::instance().floodBitmapIs(flood);
  auto kept = group(twoModuleBitmap());
  auto lost = group(ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 6}}));
  for (auto const& g : {flood, kept, lost}) helper->writeGroupToHardware(g);
  pump();
  // The fabric module's entry of `lost` is no longer valid: the group cannot be recovered.
  helper->mcastChipProgrammer(KeldaCentral::ModId(2))
      ->invalidateL2mcEntryInHwShadow(McastId(lost->groupIndex()));

  restart();
  insert(0);
  insert(1);
  insertFabric(2);
  pump();
  EXPECT_EQ(writes(), 0u);
  EXPECT_TRUE(helper->fabricModId(KeldaCentral::ModId(2)));
  helper->recoverMcastGroupFromHwShadow();
  EXPECT_EQ(helper->recoveredMcastGroup(twoModuleBitmap()).value(), kept->groupIndex());
  EXPECT_TRUE(helper->recycledMcastIdIteratorConst().isMemberOf(lost->groupIndex()));
  std::string const invalid = "mcastId " + std::to_string(lost->groupIndex()) +
                              " not recoverable due to invalid hwShadowEntry in fabric modId 2";
  EXPECT_TRUE(traced(invalid));
}

TEST_F(Chips, hardwareDiffComparesAFabricModuleWithItsShare) {
  insert(0);
  insertFabric(2);
  auto g = group(ports({{*mapper->unitIdToBmpIndex(KeldaCentral::ModId(0)), 1}}));
  helper->writeGroupToHardware(g);
  pump();
  EXPECT_EQ(readBack(true).find("modId ="), std::string::npos);
  modules[2].chip->entryIs("l2Mc", static_cast<std::uint32_t>(g->groupIndex()), {0x20, 0, 0, 1});
  std::string const out = readBack(true);
  EXPECT_EQ(out.find("modId =  0"), std::string::npos) << out;
  EXPECT_NE(out.find("modId =  2:     swbmp = "), std::string::npos) << out;
}

TEST_F(Chips, noProgrammerUnderVfiForwarding) {
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  KeldaCentral::ModuleInfo info(KeldaCentral::ModId(4), KeldaCentral::ChipInfo(chipModel, "chip4"), 1, 5);
  helper->handleModule(info, SchanAccel::Coprocessor("cop4", 4, SchanAccel::Fapmask(16)), true);
  EXPECT_EQ(helper->mcastChipProgrammerSize(), 0u);
}

}  // namespace
}  // namespace mcastmgr
