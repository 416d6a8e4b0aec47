// Re-evaluation before programming, view switching, the flush test of one entry, LAG rewrites, recovery
// after a restart and the software table dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "ShadowWorld.h"

namespace ShadowTest {
namespace {

// Fixture for tests that write table entries straight into the shadow with macEntryIs and then
// call one operation on them. Building an entry and storing it are separate steps: entry() only
// returns a value, so a test can copy it, change one field and store the variant under the same
// key, which replaces the earlier one.
class ShadowRoads : public ShadowWorld {
 protected:
  // The base class is set up before start(), and both run for each test, so the tests below find
  // the shadow and its helper doubles ready.
  void SetUp() override {
    ShadowWorld::SetUp();
    start();
  }
  // A valid entry programmed on `bitmap`, in the given form.
  MacEntry entry(Bridging::MacVlanPair const& k, std::uint8_t mod, std::uint8_t port,
                 std::uint64_t bitmap = 0x1) {
    MacEntry e(k);
    e.validIs(1);
    e.modIdIs(mod);
    e.portIs(port);
    e.bitmapIs(bitmap);
    // The learning bitmap starts equal to the programmed bitmap. After a reset the two differ,
    // which lets the tests prove that only the programmed one was cleared.
    e.learningBitmapIs(bitmap);
    return e;
  }
};

// Each case stores an entry, asks whether a request for the same key needs programming, and checks
// both the answer and the stored bitmaps. The two results are separate: an entry programmed
// nowhere, or one whose requested interface is gone, answers true without a reset.
TEST_F(ShadowRoads, ReevaluateEntryDecidesWhetherToProgramAgain) {
  Nexo::EthAddr mcast(1, 0, 0x5e, 0, 0, 9);
  struct Case {
    char const* what;
    MacEntry stored;
    std::uint32_t entryType;
    char const* intf;
    // -1 stands for no multicast group. The field is wider than the entry's group id so that -1
    // and 0xffff stay different values.
    std::int64_t mcId;
    std::uint32_t classId;
    std::uint8_t hwKeyType;
    bool reprogram;
    bool reset;  // bitmap reset to 0 and stored
  };
  MacEntry base = entry(key(1), 0, 1, 0x3);
  MacEntry stat = base;
  stat.staticEntryIs(1);
  MacEntry staleStatic = stat;
  // A stale or marked static entry no longer blocks a learned address, whereas the plain static
  // entry above does. These two variants differ from it in one flag each.
  staleStatic.staleIs(1);
  MacEntry markedStatic = stat;
  markedStatic.markedForDeletionIs(1);
  MacEntry unprogrammed = base;
  // Only the programmed bitmap is cleared; the learning bitmap stays 0x3. The request equals the
  // stored entry, so the answer true comes from the zero bitmap alone, and there is nothing left
  // to reset.
  unprogrammed.bitmapIs(0);
  MacEntry lagEntry = base;
  lagEntry.trunkPortIs(1);
  lagEntry.trunkIdIs(7);
  MacEntry mc(Bridging::MacVlanPair(mcast, Bridging::VlanId(10)));
  mc.validIs(1);
  // 0xffff is what -1 becomes when cut to 16 bits. The table asks with -1 and expects a mismatch,
  // then with 0xffff and expects a match, so the comparison must not be narrowed to 16 bits.
  mc.mcIdIs(0xffff);
  mc.staticEntryIs(1);
  mc.bitmapIs(0x1);
  MacEntry classed = base;
  classed.classIdIs(2);
  Case const cases[] = {
      {"learn over a static entry", stat, 0, "Ethernet1", -1, 0, 0, false, false},
      {"learn over a stale static entry", staleStatic, 0, "Ethernet1", -1, 0, 0, true, true},
      {"learn over a static entry being removed", markedStatic, 0, "Ethernet1", -1, 0, 0, true, true},
      {"static over a learned entry", base, 4, "Ethernet1", -1, 0, 0, true, true},
      {"controller address over a static entry", stat, 10, "Ethernet1", -1, 0, 0, true, true},
      {"same static entry, programmed", stat, 4, "Ethernet1", -1, 0, 0, false, false},
      {"same entry, programmed nowhere", unprogrammed, 0, "Ethernet1", -1, 0, 0, true, false},
      {"moved to another port", base, 0, "Ethernet2", -1, 0, 0, true, true},
      {"moved to a LAG", base, 0, "Port-Channel7", -1, 0, 0, true, true},
      {"same LAG", lagEntry, 0, "Port-Channel7", -1, 0, 0, false, false},
      {"class id changed", classed, 0, "Ethernet1", -1, 0, 0, true, true},
      {"key type changed", base, 0, "Ethernet1", -1, 0, 3, true, true},
      {"interface gone", base, 0, "Ethernet9", -1, 0, 0, true, false},
      {"multicast group -1 against 65535", mc, 4, "", -1, 0, 0, true, true},
      {"multicast group matches", mc, 4, "Ethernet9", 0xffff, 0, 0, false, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Storing again at the start of each case undoes the reset made by the case before it, as all
    // cases but the multicast ones share key(1).
    shadow->macEntryIs(c.stored);
    std::int64_t mcId = c.mcId;
    EXPECT_EQ(shadow->reevaluateEntry(c.stored.key(), Bridging::EntryType(c.entryType), 0,
                                      Nexo::IntfId(c.intf), mcId, c.classId, c.hwKeyType),
              c.reprogram);
    MacEntry after = shadow->macEntry(c.stored.key());
    // For the move from Ethernet1 to Ethernet2, the stored bitmap 0x3 must read 0 afterwards while
    // the learning bitmap is still 0x3. Without a reset both keep their stored values.
    EXPECT_EQ(after.bitmap(), c.reset ? 0u : c.stored.bitmap());
    EXPECT_EQ(after.learningBitmap(), c.stored.learningBitmap());
  }
  std::int64_t none = -1;
  // A key that was never stored needs programming, but asking must not create an entry for it. The
  // table is read directly for the second check.
  EXPECT_TRUE(
      shadow->reevaluateEntry(key(99), Bridging::EntryType(0), 0, Nexo::IntfId("Ethernet1"), none, 0, 0));
  EXPECT_FALSE(tbl->macEntry(key(99)).valid());
}

// A port-form mismatch names the values compared: the virtual port groups held and expected, the VLAN's
// source virtual port, and for a front-panel port the entry's raw port and module beside the chip port's.
TEST_F(ShadowRoads, PortFormMismatchesTraceTheValuesCompared) {
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle& trace = Qit::TraceHandle::handle("KeldaL2MacTblShadow");
  // The mask holds one bit per level: 1 << 5 is 0x20. The last line of the test sets it back to 0
  // because the handle is shared by name and outlives the test.
  trace.maskIs(0x20);  // level 5
  helper.forms["Recirc1"] = {PortType::recircPort, KeldaPortId(), KeldaLag()};
  // The groups the helper resolves for VLAN 10 differ from the 5 held by the stored entry: 9 for
  // the LAG, 12 for Ethernet1, and 33 for the VLAN itself, which the recirculation port is
  // compared with. Distinct numbers show in the trace which source was used.
  helper.edgeSvps[{"Port-Channel7", 10}] = 9;
  helper.edgeSvps[{"Ethernet1", 10}] = 12;
  helper.vlanSvps[10] = 33;
  MacEntry grouped = entry(key(1), 0, 1);
  grouped.keyTypeIs(3);
  grouped.vpgIs(5);
  MacEntry bridged = entry(key(1), 0, 1);  // module 0, port 1
  // This line describes the stored entry and closes the expected trace of each case. The
  // front-panel case without a group appends its port fields to the same line.
  std::string const entryLine =
      "reevaluateEntry " + key(1).macAddr().stringValue() + " vlan 10 entryType learnedDynamicMac static 0";
  // Port and module are traced as raw characters, not digits: port 1 is the byte 0x01 and module 0
  // is a NUL byte. The NUL is appended on its own because a string built from a literal would end
  // at it. The chip port's 5 and 2 appear as ordinary numbers.
  std::string frontPanel = entryLine + " entry.trunkPort() 0 entry.port() \x01 entry.modId() ";
  frontPanel += '\0';
  frontPanel += " sp.port() 5 sp.modId() 2";
  struct Case {
    char const* what;
    MacEntry stored;
    char const* intf;
    std::uint8_t hwKeyType;
    std::vector<std::string> lines;  // after the arguments line
  } const cases[] = {
      {"LAG by group",
       grouped,
       "Port-Channel7",
       3,
       {"reevaluateEntry vxlan lag vpg mismatch  entry vpg: 5 eval vpg:9", entryLine}},
      {"recirculation port",
       grouped,
       "Recirc1",
       3,
       {"reevaluateEntry vxlan recirc/fabric port: Recirc1",
        "reevaluateEntry Vxlan recirc port mismatch vpg: 5 vpIndex: 33", entryLine}},
      {"front-panel port by group",
       grouped,
       "Ethernet1",
       3,
       {"reevaluateEntry vxlan fpPort vpg mismatch  entry vpg: 5 eval vpg:12", entryLine}},
      {"front-panel port",
       bridged,
       "Ethernet2",
       0,
       {"reevaluateEntry front panel port mismatch ", frontPanel}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    shadow->macEntryIs(c.stored);
    // Cleared after the store, so that only what reevaluateEntry traces is compared.
    sink.records.clear();
    std::int64_t mcId = -1;
    EXPECT_TRUE(shadow->reevaluateEntry(key(1), Bridging::EntryType(0), 0, Nexo::IntfId(c.intf), mcId, 0,
                                        c.hwKeyType));
    EXPECT_EQ(shadow->macEntry(key(1)).bitmap(), 0u);
    std::vector<std::string> lines = sink.messages("KeldaL2MacTblShadow");
    // The arguments and the learned entry's kind come first.
    ASSERT_GE(lines.size(), 2u);
    // Erasing two lines is valid only because the assertion above has stopped the test if fewer
    // were captured.
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, c.lines);
  }
  trace.maskIs(0);
}

// An entry with a single discard bit needs a view switch only once the model is 7, and then for
// either interface argument. With both discard bits set, a request without an interface needs
// none, while a request for Ethernet1 does. A key with no entry needs none.
TEST_F(ShadowRoads, ViewSwitchingOnlyOnChipsWithDoubleWideEntries) {
  MacEntry oneDiscard = entry(key(2), 0, 1);
  oneDiscard.dstDiscardIs(1);
  shadow->macEntryIs(oneDiscard);
  EXPECT_FALSE(shadow->isViewSwitchingNeeded(key(2), Nexo::IntfId()));
  // The answer follows the chip model the shadow names now.
  KeldaCentral::KeldaModel const model = shadow->chipModel();
  shadow->chipModelIs(7);
  EXPECT_TRUE(shadow->isViewSwitchingNeeded(key(2), Nexo::IntfId()));
  shadow->chipModelIs(model);
  EXPECT_FALSE(shadow->isViewSwitchingNeeded(key(2), Nexo::IntfId()));
  // The old shadow is released before its successor is built, so the two never exist side by side.
  shadow = nullptr;
  shadow = makeShadow(0, 7);  // chip model 7 keeps drop entries double-wide
  shadow->macEntryIs(oneDiscard);
  EXPECT_TRUE(shadow->isViewSwitchingNeeded(key(2), Nexo::IntfId()));
  EXPECT_TRUE(shadow->isViewSwitchingNeeded(key(2), Nexo::IntfId("Ethernet1")));
  MacEntry drop = oneDiscard;
  // With both bits set the entry is a drop entry, and a request without an interface asks for the
  // same form again, so the answer turns false for that request only.
  drop.srcDiscardIs(1);
  shadow->macEntryIs(drop);
  EXPECT_FALSE(shadow->isViewSwitchingNeeded(key(2), Nexo::IntfId()));
  EXPECT_TRUE(shadow->isViewSwitchingNeeded(key(2), Nexo::IntfId("Ethernet1")));
  EXPECT_FALSE(shadow->isViewSwitchingNeeded(key(3), Nexo::IntfId("Ethernet1")));
}

// Each case pairs one entry with one flush command and checks the returned decision as well as its
// effect, a single removal passed to the helper. Static entries survive even a flush of
// everything.
TEST_F(ShadowRoads, MaybeFlushL2EntryMatchesTheCommand) {
  auto flush = [&](Ozo::IndirectAccessMacCmdType op, std::uint16_t vlan, char const* intf) {
    // A name without a registered form gets a default one; calling at() without the count check
    // would throw for it.
    HelperDouble::Form f = helper.forms.count(intf) ? helper.forms.at(intf) : HelperDouble::Form{};
    // The VLAN is built unchecked because commands that do not select a VLAN pass 0 here.
    return KeldaL2::keldaMacAddrCmdFactory(
        op, Ozo::MacEntryKey(Nexo::EthAddr(), Bridging::VlanId::unchecked(vlan)), Nexo::IntfId(intf),
        Bridging::EntryType(0), -1, 1, 0, f.type, f.sp, f.lag, KeldaL2::VxlanInfo());
  };
  MacEntry port = entry(key(1, 10), 0, 1);
  MacEntry stat = port;
  stat.staticEntryIs(1);
  // The key's VLAN is 30 while the entry's vfi is 10. The flush of VLAN 10 must still hit it,
  // which shows that for this key type the vfi is compared and not the VLAN of the key.
  MacEntry vfi = entry(key(2, 30), 0, 0);
  vfi.keyTypeIs(3);
  vfi.vfiIs(10);
  vfi.vpgIs(44);
  // Group 44 counts as a remote endpoint, so a port flush for Vxlan1 removes the entry although
  // the command names no group.
  helper.remoteVtepSvp[44] = true;
  struct Case {
    char const* what;
    MacEntry e;
    Qit::Ptr<KeldaL2::KeldaMacAddrCmd> c;
    bool flushed;
  } const cases[] = {
      {"port on its VLAN", port, flush(Ozo::macCmdFlushVlanPort, 10, "Ethernet1"), true},
      {"port on another VLAN", port, flush(Ozo::macCmdFlushVlanPort, 20, "Ethernet1"), false},
      {"another port", port, flush(Ozo::macCmdFlushPort, 0, "Ethernet2"), false},
      {"static entry", stat, flush(Ozo::macCmdFlushAll, 0, ""), false},
      {"LAG flush of a port entry", port, flush(Ozo::macCmdFlushLag, 0, "Port-Channel7"), false},
      {"VFI entry by its vfi", vfi, flush(Ozo::macCmdFlushVlan, 10, ""), true},
      {"VFI entry behind a remote endpoint", vfi, flush(Ozo::macCmdFlushPort, 0, "Vxlan1"), true},
      {"VFI entry, port not in the list", vfi, flush(Ozo::macCmdFlushPort, 0, "Ethernet1"), false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    helper.removed.clear();
    // The cases are const, so the call works on a copy.
    MacEntry e = c.e;
    EXPECT_EQ(shadow->maybeFlushL2Entry(e, c.c.ptr()), c.flushed);
    EXPECT_EQ(helper.removed.size(), c.flushed ? 1u : 0u);
  }
}

// Four entries cover the choice made during the transition: one on the first old port, one on the
// second, a static one on the first and one on the first that is marked for deletion. Only the
// first and third are rewritten.
TEST_F(ShadowRoads, ALagTransitionRewritesTheEntriesOfTheOldForm) {
  // With modules 0 and 2 present, the rewritten entries are requested on bitmap (1 << 0) | (1 <<
  // 2) = 0x5, which the queued commands are checked for below.
  shadow->handleModule(module(0, 1), true);
  shadow->handleModule(module(2, 1), true);
  MacEntry onFirst = entry(key(1), 0, 1, 0x1);
  // A non-zero class id is stored so that the zero expected after the rewrite proves it was
  // cleared.
  onFirst.classIdIs(5);
  MacEntry onSecond = entry(key(2), 2, 5, 0x4);
  MacEntry onFirstStatic = entry(key(3), 0, 1, 0x1);
  onFirstStatic.staticEntryIs(1);
  onFirstStatic.learningBitmapIs(0);
  MacEntry onFirstMarked = entry(key(4), 0, 1, 0x1);
  onFirstMarked.markedForDeletionIs(1);
  for (MacEntry const& e : {onFirst, onSecond, onFirstStatic, onFirstMarked}) shadow->macEntryIs(e);

  // Port-Channel7 gets its first trunk; its old members were Ethernet1 (module 0 port 1), then Ethernet2.
  KeldaCentral::KeldaPortList oldPorts;
  oldPorts.port = {KeldaPortId(0, 1), KeldaPortId(2, 5)};
  // mkdtemp replaces the trailing X characters in place, so the template has to be a writable
  // array and not a pointer to a literal.
  char dirTemplate[] = "/tmp/keldal2-lagtest-XXXXXX";
  std::string dir = mkdtemp(dirTemplate);
  ASSERT_TRUE(
      Blinklog::initialize("lag.blg", Blinklog::SizeSpec{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, dir.c_str(), 0, 24));
  shadow->handleLagTransition(Nexo::IntfId("Port-Channel7"), KeldaLag(), oldPorts, KeldaLag(7), oldPorts);
  std::vector<std::string> ring;
  // The ring is read while it is still open and before its directory is deleted; the checks
  // afterwards use the copied text.
  for (auto const& r : Blinklog::readFile(Blinklog::fileName())) ring.push_back(r.text);
  Blinklog::close();
  std::filesystem::remove_all(dir);
  // One record for the transition and one for each of the two rewritten entries. The address
  // searched for below stops before its last digit, so the test does not fix which of the two
  // entries is logged first.
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring[0], "MacTblShadow::handleLagTransition intf : Port-Channel7 oldLag -1 newlag 7");
  EXPECT_NE(ring[1].find("MacTblShadow::maybeConvertLagL2Entry reprogram  macAddr: 00:1c:73:00:00:0"),
            std::string::npos);

  MacEntry e = shadow->macEntry(key(1));
  EXPECT_TRUE(e.trunkPort());
  EXPECT_EQ(e.trunkId(), 7);
  EXPECT_EQ(e.classId(), 0u);
  // The rewritten entry waits for the chip: pending is set and the programmed bitmap drops from
  // 0x1 to 0, while the learning bitmap keeps 0x1. Both the entry and the software index must
  // already name the LAG.
  EXPECT_TRUE(e.pending());
  EXPECT_EQ(e.bitmap(), 0u);
  EXPECT_EQ(e.learningBitmap(), 0x1u);
  EXPECT_EQ(e.intfId(), Nexo::IntfId("Port-Channel7"));
  EXPECT_EQ(shadow->macEntryDb()->macInfo(key(1)).intfId(), Nexo::IntfId("Port-Channel7"));
  EXPECT_TRUE(shadow->macEntry(key(3)).trunkPort());
  EXPECT_TRUE(shadow->macEntry(key(3)).staticEntry());
  EXPECT_FALSE(shadow->macEntry(key(2)).trunkPort());  // only the first old port's entries
  EXPECT_FALSE(shadow->macEntry(key(4)).trunkPort());  // being removed
  ASSERT_EQ(helper.queued.size(), 2u);
  for (auto const& c : helper.queued) {
    EXPECT_EQ(c->op(), Ozo::macCmdAddUnicast);
    EXPECT_EQ(c->classId(), 0u);
    EXPECT_EQ(c->reqBitmap(), 0x5u);
    EXPECT_EQ(c->intf(), Nexo::IntfId("Port-Channel7"));
    EXPECT_EQ(c->lag(), 7);
  }
  int staticAdds = 0;
  // Counting over the whole queue avoids relying on command order. Exactly one add carries type 4,
  // so the static entry stays static and the learned one does not become so.
  for (auto const& c : helper.queued) staticAdds += c->entryType() == Bridging::EntryType(4) ? 1 : 0;
  EXPECT_EQ(staticAdds, 1);

  // No old trunk and no old ports: nothing changes.
  helper.queued.clear();
  shadow->handleLagTransition(Nexo::IntfId("Port-Channel7"), KeldaLag(), KeldaCentral::KeldaPortList(),
                              KeldaLag(7), oldPorts);
  EXPECT_TRUE(helper.queued.empty());
}

// The order of the steps matters: the modules of this run are announced, the recovered entries are
// indexed and marked stale, the wanted ones are validated, and the sweep then deletes what is left
// stale or was learned on a module that changed.
TEST_F(ShadowRoads, RecoveryIndexesRecoveredEntriesAndSweepsModulesThatChanged) {
  // The previous run had modules 0, 2 and 3; this run has 0 as before, 2 with a new generation id, no 3.
  shadow->handleModule(module(0, 10), true);
  shadow->handleModule(module(2, 20), true);
  shadow->handleModule(module(3, 30), true);
  // Replacing the shadow plays the restart. The generation ids written by the first one remain in
  // the table header, which is what the sweep compares with this run's modules.
  shadow = nullptr;
  shadow = makeShadow();
  shadow->resetToCleanState();
  shadow->handleModule(module(0, 10), true);
  shadow->handleModule(module(2, 21), true);
  // Recovered entries hold only module, port or trunk, so these maps are what turns them back into
  // interfaces. Port 9 of module 0 is mapped to a LAG only, and port 0 to the CPU.
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(0, 1), Nexo::IntfId("Ethernet1"));
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(2, 5), Nexo::IntfId("Ethernet2"));
  fcsd->keldaPortIdToLagIs(KeldaCentral::KeldaModPort(0, 9), Nexo::IntfId("Port-Channel7"));
  fcsd->keldaIntfToCpuPortIdIs(Nexo::IntfId("Cpu"), KeldaPortId(0, 0));

  // Entries as the table reader rebuilds them: a hardware form, no interface.
  MacEntry kept = entry(key(1), 0, 1, 0x5);
  MacEntry onChangedModule = entry(key(2), 2, 5, 0x4);
  MacEntry lagMember = entry(key(3), 0, 9, 0x5);
  MacEntry cpu = entry(key(4), 0, 0, 0x1);
  MacEntry mc(Bridging::MacVlanPair(Nexo::EthAddr(1, 0, 0x5e, 0, 0, 1), Bridging::VlanId(10)));
  mc.validIs(1);
  mc.bitmapIs(0x1);
  mc.learningBitmapIs(0x1);
  MacEntry invalid = entry(key(5), 0, 1, 0x1);
  invalid.validIs(0);
  // 0xd is modules 0, 2 and 3. Bits 2 and 3 both have to go, one for a changed id and one for a
  // missing module, which again leaves 0x1.
  MacEntry lagOnRemoved = entry(key(6), 0, 0, 0xd);
  lagOnRemoved.trunkPortIs(1);
  lagOnRemoved.trunkIdIs(7);
  fcsd->keldaLagToIntfIs(KeldaLag(7), Nexo::IntfId("Port-Channel7"));
  for (MacEntry const& e : {kept, onChangedModule, lagMember, cpu, mc, invalid, lagOnRemoved})
    shadow->macEntryIs(e);

  {
    Qit::CapturingTraceSink sink;
    Qit::TraceHandle::handle("KeldaL2MacTblShadow").maskIs(0x20);  // level 5
    shadow->populateMacDbFromShadow();
    Qit::TraceHandle::handle("KeldaL2MacTblShadow").maskIs(0);
    // Each valid entry's line as its stale mark is written, whether it was indexed or not.
    std::vector<std::string> marked;
    // Other lines share the prefix, so the stale-mark lines are picked by having a VLAN and no
    // interface. They must come in the order the entries were stored, with the invalid one left
    // out.
    for (std::string const& text : sink.messages("KeldaL2MacTblShadow"))
      if (text.rfind("populateMacDbFromShadow ", 0) == 0 && text.find(" vlan ") != std::string::npos &&
          text.find(" intf ") == std::string::npos)
        marked.push_back(text);
    std::vector<std::string> expected;
    for (MacEntry const& e : {kept, onChangedModule, lagMember, cpu, mc, lagOnRemoved})
      expected.push_back("populateMacDbFromShadow " + e.key().macAddr().stringValue() +
                         " vlan 10 entryType learnedDynamicMac static 0");
    EXPECT_EQ(marked, expected);
  }
  EXPECT_EQ(shadow->macEntry(key(1)).intfId(), Nexo::IntfId("Ethernet1"));
  EXPECT_EQ(shadow->macEntry(key(3)).intfId(), Nexo::IntfId("Port-Channel7"));
  EXPECT_EQ(shadow->macEntry(key(4)).intfId(), Nexo::IntfId("Cpu"));
  EXPECT_TRUE(shadow->macEntry(mc.key()).stale());
  // The multicast entry is marked stale but not indexed. That leaves five indexed entries out of
  // seven: the invalid one is skipped as well.
  EXPECT_EQ(shadow->macEntryDb()->macInfo(mc.key()).intfId(), Nexo::IntfId());
  EXPECT_FALSE(shadow->macEntry(key(5)).stale());
  EXPECT_EQ(shadow->macEntryDb()->macInfoSize(), 5u);

  // The reconciliation keeps all but the multicast entry.
  for (auto const& k : {key(1), key(2), key(3), key(4), key(6)}) EXPECT_TRUE(shadow->validateEntry(k));
  Qit::CapturingLogSink logs;
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::handle("KeldaL2MacTblShadow").maskIs(0x20);  // level 5
  shadow->sweepStaleMacEntries();
  Qit::TraceHandle::handle("KeldaL2MacTblShadow").maskIs(0);
  // Every key is traced after its bitmaps are written and again after its decision (a removal marks it).
  std::vector<std::string> swept;
  for (std::string const& line : sink.messages("KeldaL2MacTblShadow"))
    if (line.rfind("sweepStaleMacEntries ", 0) == 0) swept.push_back(line);
  auto line = [](MacEntry const& e, int marked) {
    return "sweepStaleMacEntries " + e.key().macAddr().stringValue() + " vlan " +
           std::to_string(e.key().vlanId().value()) + " entryType learnedDynamicMac static 0 markfordelete " +
           std::to_string(marked);
  };
  std::vector<std::string> expected;
  for (MacEntry const& e : {kept, onChangedModule, lagMember, cpu, mc, invalid, lagOnRemoved}) {
    // Two of the seven are deleted, for different reasons: key(2) for its module and the multicast
    // entry for its stale mark. Unlike the indexing pass, the sweep also traces the invalid entry,
    // which makes fourteen lines in all.
    bool const goes = e.key() == key(2) || e.key() == mc.key();
    expected.push_back(line(e, 0));
    expected.push_back(line(e, goes ? 1 : 0));
  }
  EXPECT_EQ(swept, expected);
  std::set<Bridging::MacVlanPair> removed(helper.removed.begin(), helper.removed.end());
  EXPECT_EQ(removed, (std::set<Bridging::MacVlanPair>{key(2), mc.key()}));
  // Module 2 is back with another id, so the chip may still hold what it learned: said, with the count.
  // Module 3 is gone, and the multicast entry went for its stale mark: neither is logged.
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDAL2_MAC_MODULE_REPLACED");
  EXPECT_EQ(logs.records[0].text,
            "Chip module 2 came back with generation id 21 where the MAC table shadow had 20; 1 dynamic MAC "
            "entries learned on it were deleted");
  EXPECT_EQ(shadow->replacedModuleDeletions(), 1u);
  // Removed modules 2 and 3 leave the bitmaps of what stays.
  EXPECT_EQ(shadow->macEntry(key(1)).bitmap(), 0x1u);
  EXPECT_EQ(shadow->macEntry(key(6)).bitmap(), 0x1u);
  EXPECT_EQ(shadow->macEntry(key(6)).learningBitmap(), 0x1u);
  // The header now names exactly this run's modules.
  EXPECT_EQ(shadow->headerGenId(0), 10u);
  EXPECT_EQ(shadow->headerGenId(2), 21u);
  // Module 3 had id 30 in the previous run; its header slot is back to 0 because the module did
  // not return.
  EXPECT_EQ(shadow->headerGenId(3), 0u);
}

TEST_F(ShadowRoads, TheSoftwareTableListsValidEntriesWithTheirColumns) {
  fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(0, 1), Nexo::IntfId("Ethernet1"));
  // Learned through the normal path rather than stored directly, the entry is listed as pending
  // (the P flag) with bitmap 0.
  learn(key(1), "Ethernet1");
  MacEntry drop = entry(key(2), 0, 0, 0);
  drop.srcDiscardIs(1);
  drop.dstDiscardIs(1);
  // Stale and marked for deletion give the flags S and D. The entry is still listed, since it is
  // valid.
  drop.staleIs(1);
  drop.markedForDeletionIs(1);
  shadow->macEntryIs(drop);
  MacEntry invalid = entry(key(3), 0, 1);
  invalid.validIs(0);
  shadow->macEntryIs(invalid);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // All three outputs are written before anything is read, which works because the text is short
  // enough for the pipe's buffer.
  shadow->showMacTableAll(std::uint32_t(fds[1]));
  shadow->showMacTableCount(std::uint32_t(fds[1]));
  shadow->showMacTableRemoteCount(std::uint32_t(fds[1]));
  // The write end has to be closed first, or the read loop below would wait for more data and not
  // reach end of file.
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  close(fds[0]);
  std::string line(96, '-');
  std::string expected =
      line + "\n" +
      "    vlan     mac address   interface   mcastId      type      bitmap      source flags keyType\n" +
      line + "\n" +
      "      10  001c.7300.0001         Et1         -   Dynamic           0           0   -P-       0\n" +
      "      10  001c.7300.0002           -         -      Drop           0           0   S-D       0\n" +
      line + "\n" + "Number of entries : 1\n" + "Number of shadow entries : 1\n" +
      "Number of remote entries : 0\n";
  EXPECT_EQ(out, expected);
}

// The module listing of "MACT_HW_ALL": every entry, valid or not, in the chip's table style, the port text
// decided by the entry's form.
TEST_F(ShadowRoads, TheModuleListingShowsEveryEntryWithThePortsItForwardsTo) {
  using KeldaCentral::KeldaModPort;
  fcsd->modInfoCacheIs(KeldaCentral::ModId(0), module(0, 1));
  fcsd->keldaLogicalPortIdToIntfIs(KeldaModPort(0, 1), Nexo::IntfId("Ethernet1"));
  // Port 3 has both an interface and a LAG. Row 3 expects Port-Channel7, so the LAG name wins for
  // a unicast entry.
  fcsd->keldaLogicalPortIdToIntfIs(KeldaModPort(0, 3), Nexo::IntfId("Ethernet3"));
  fcsd->keldaPortIdToLagIs(KeldaModPort(0, 3), Nexo::IntfId("Port-Channel7"));
  fcsd->keldaLagToIntfIs(KeldaLag(7), Nexo::IntfId("Port-Channel7"));
  // Group 40 is a remote endpoint and is listed as Vxlan1. Group 41 is unknown to the helper and
  // is printed by number.
  helper.remoteVtepSvp[40] = true;
  struct Row {
    std::uint32_t n;
    // Applied to a valid entry on module 0 port 1 just before it is stored, so each row states
    // only what differs from that. Trunk 9 and port 9 have no mapping and leave the port column
    // blank.
    std::function<void(MacEntry&)> form;
    char const* line;
  };
  Bridging::MacVlanPair const group(Nexo::EthAddr::fromU64(0x01005e000001ull), Bridging::VlanId(10));
  std::vector<Row> const rows = {
      {1, [](MacEntry& e) { e.staticEntryIs(1); }, "   10  00:1c:73:00:00:01   STATIC    Ethernet1      "},
      {2, [](MacEntry& e) { e.portIs(0); }, "   10  00:1c:73:00:00:02   DYNAMIC   Cpu            "},
      {3, [](MacEntry& e) { e.portIs(3); }, "   10  00:1c:73:00:00:03   DYNAMIC   Port-Channel7  "},
      {4, [](MacEntry& e) { e.trunkPortIs(1), e.trunkIdIs(7); },
       "   10  00:1c:73:00:00:04   DYNAMIC   Port-Channel7  "},
      {5, [](MacEntry& e) { e.trunkPortIs(1), e.trunkIdIs(9); },
       "   10  00:1c:73:00:00:05   DYNAMIC                  "},
      {6, [](MacEntry& e) { e.portIs(9); }, "   10  00:1c:73:00:00:06   DYNAMIC                  "},
      {7, [](MacEntry& e) { e.dstDiscardIs(1); }, "   10  00:1c:73:00:00:07   DROP                     "},
      {8, [](MacEntry& e) { e.validIs(0); }, "   10  00:1c:73:00:00:08   DYNAMIC   Ethernet1      "},
      {9, [](MacEntry& e) { e.keyTypeIs(3), e.vpgIs(40); },
       "   10  00:1c:73:00:00:09   DYNAMIC   Vxlan1         "},
      {10, [](MacEntry& e) { e.keyTypeIs(3), e.vpgIs(2); },
       "   10  00:1c:73:00:00:0a   DYNAMIC   Cpu            "},
      {11, [](MacEntry& e) { e.keyTypeIs(3), e.vpgIs(41); },
       "   10  00:1c:73:00:00:0b   DYNAMIC   Unknown VP 41  "},
  };
  for (Row const& r : rows) {
    MacEntry e = entry(key(r.n), 0, 1);
    r.form(e);
    shadow->macEntryIs(e);
  }
  // A multicast entry with discard bits is no drop entry; without a group manager it has no members.
  MacEntry m = entry(group, 0, 0);
  m.srcDiscardIs(1);
  m.dstDiscardIs(1);
  m.staticEntryIs(1);
  m.mcIdIs(5);
  shadow->macEntryIs(m);

  // A fresh pipe is used for each call, and its write end is closed before reading so that the
  // loop ends.
  auto listing = [&](std::uint32_t modId) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    shadow->showMacTableHw(std::uint32_t(fds[1]), modId, nullptr);
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
    close(fds[0]);
    return out;
  };
  std::string const out = listing(0);
  std::string const line(45, '-');
  std::string const header = "\n" + line + "\n         Switch chip Mac Table\n" + line + "\n" +
                             " Vlan  Mac Address         Type      Port           \n" +
                             " ----  -----------         ----      ----           \n";
  EXPECT_EQ(out.substr(0, header.size()), header);
  for (Row const& r : rows) EXPECT_NE(out.find(std::string(r.line) + "\n"), std::string::npos) << r.line;
  EXPECT_NE(out.find("   10  01:00:5e:00:00:01   STATIC                   \n"), std::string::npos) << out;
  // The closing rule is 45 dashes plus a newline, 46 characters.
  EXPECT_EQ(out.substr(out.size() - 46), line + "\n");
  // Six newlines in the header, twelve entries (the eleven rows and the multicast entry) and one
  // closing rule. The invalid entry of row 8 is included in the count.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6 + 12 + 1);

  // On chips forwarding through VFIs the members come from the published port bitmaps, the CPU from
  // module 0's record.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  // Eight ports give positions 0 to 7, so position 7 is looked up and finds no interface, while
  // position 9 is out of range.
  KeldaCentral::keldaAttributes()->chipIs(module(2, 1).chipInfo)->portsPerChipIs(8);
  fcsd->modInfoCacheIs(KeldaCentral::ModId(2), module(2, 1));
  fcsd->keldaLogicalPortIdToIntfIs(KeldaModPort(2, 1), Nexo::IntfId("Ethernet201"));
  fcsd->keldaLogicalPortIdToIntfIs(KeldaModPort(2, 2), Nexo::IntfId("Ethernet202"));
  fcsd->keldaPortIdToLagIs(KeldaModPort(2, 2), Nexo::IntfId("Port-Channel8"));
  helper.portBitmaps = new KeldaL2::ModMcIdToPortBitmapDir(Qit::Name("modMcIdToPortBitmapDir"));
  helper.portBitmaps->collectionCapacityIs("modMcIdToPortBitmap", 16);
  // The group id 5 has to equal the one stored in the multicast entry, because module and group
  // together form the lookup key.
  auto publish = [&](unsigned modId, std::initializer_list<Qit::U32> positions) {
    KeldaL2::ModMcId k;
    k.modIdIs(KeldaCentral::ModId(modId));
    k.mcastIdIs(5);
    Kest::PerUnitBitmap b;
    for (Qit::U32 p : positions) b.bitSet(p);
    helper.portBitmaps->modMcIdToPortBitmapIs(k, b);
  };
  // Position 0 in module 0's record is the CPU. It appears in the listing of module 2 although
  // module 2's own record does not contain it.
  publish(0, {0});
  publish(2, {1, 2, 7, 9});  // 7 has no interface; 9 lies beyond the chip's ports
  // A group member that belongs to a LAG is shown as the port with the LAG in brackets, not as the
  // LAG alone as in the unicast rows.
  EXPECT_NE(
      listing(2).find("   10  01:00:5e:00:00:01   STATIC    Cpu Ethernet201 Ethernet202(Port-Channel8)\n"),
      std::string::npos)
      << listing(2);
  // A module missing from the module cache is named by its number and its chip has no port position.
  std::string const absent = listing(5);
  EXPECT_NE(absent.find("         Switch 5 Mac Table\n"), std::string::npos);
  EXPECT_NE(absent.find("   10  01:00:5e:00:00:01   STATIC                   \n"), std::string::npos)
      << absent;
}

}  // namespace
}  // namespace ShadowTest
