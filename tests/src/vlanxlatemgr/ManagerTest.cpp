// The ingress VLAN translation manager over the command ring and simulated chips: a port translation placed
// where the hash service chose and found there by the chip, the placement cases, the destination-IP key, the
// restart walk, the dump, and the mended faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Blinklog/Blinklog.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2VlanXlateEntry.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/L2Table.h"
#include "chipsim/L2Traffic.h"
#include "cmdring/KeldaL2FapType.h"
#include "src/vlanxlatemgr/helpers/ManagerWorld.h"

namespace {

using VlanXlateTest::key;
using VlanXlateTest::World;

// Collects the stream until read returns 0 or an error. On a pipe the 0 comes once every write end
// is closed, so a caller must close its own write end first or this waits for ever.
std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  // Signed, because read reports an error as -1; an unsigned count would turn that into a huge
  // length and the loop would go on.
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

// Catches the manager's dump through a pipe, since showVlanXlate takes a descriptor number. The
// whole text is written before the first byte is read, so the dumped state has to stay small
// enough for the pipe's buffer, or the write would block.
std::string dump(KeldaL2::VlanXlateManager& mgr) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  mgr.showVlanXlate(static_cast<Qit::U32>(fds[1]));
  ::close(fds[1]);
  // The write end is closed by now, which is what lets readAll reach the end of the stream.
  std::string const text = readAll(fds[0]);
  ::close(fds[0]);
  return text;
}

// A chip model and the key field expected in its entry for module 3, port 5, VLAN 100. The same
// pair gives a different key word on each model.
struct ModelCase {
  std::uint32_t model;
  std::uint64_t keyField;
};
// Carries nothing but the parameter; the test builds its own World from it, so no chip or table
// state passes from one model to the next.
class PortTranslation : public ::testing::TestWithParam<ModelCase> {};

// Places the same pair twice, before and after the hardware is ready, then compares the hash
// service, the shadow, the chip and the decoded fields, and finally sends a frame to see that the
// chip's own lookup reaches the entry.
TEST_P(PortTranslation, isWrittenAtTheHashChosenIdInShadowAndChipAndTheChipLearnsInTheNewVlan) {
  World w(GetParam().model, {3});
  auto const k = key("Ethernet3/5", 100);
  // Before the hardware is ready only the shadow changes.
  w.translate("Ethernet3/5", 100, 200);
  // Running the ring gives anything posted the chance to reach the chip, so the zero words
  // expected below mean that nothing was sent, not that it was still waiting.
  w.ring.run();
  std::uint32_t const early = w.idOf(k, 3);
  // Stops here when the key has no id, because the id is used as a table index right after.
  ASSERT_NE(early, KeldaCentral::noEntryId);
  EXPECT_TRUE(w.shadow(3).isEntryValid(early));
  EXPECT_EQ(w.ring.chip(3).entry("vlanXlate", early),
            std::vector<std::uint32_t>(w.shadow(3).entrySzWords(), 0));

  w.mgr->subIntfHwReadyIs(true);
  // The pair is withdrawn and configured again, so that a whole addition takes place with the
  // hardware ready. The id is looked up anew afterwards, as nothing here promises that the second
  // placement lands where the first did.
  w.config->portVlanXlateConfigDel(k);
  w.translate("Ethernet3/5", 100, 200);
  w.ring.run();
  std::uint32_t const id = w.idOf(k, 3);
  // A round trip through the hash service: the table gives the key stored at the id, and the
  // status for that key must give the same id back.
  KeldaCentral::HashEntryKey const hk = w.mgr->hashTable(KeldaCentral::ModId(3))->hashTableEntry(id);
  EXPECT_EQ(KeldaCentral::EntryId(w.mgr->hashEntryStatus(KeldaCentral::ModId(3))->status(hk)), id);
  auto shadowWords = CmdRingTest::World::shadowEntry(w.shadow(3), id);
  EXPECT_EQ(w.ring.chip(3).entry("vlanXlate", id), shadowWords);
  // The decoder takes a byte pointer and a length in bytes, hence the cast and the four bytes for
  // each 32-bit word. The words come from the shadow, which the line before has shown equal to the
  // chip's.
  KeldaL2::VlanXlateEntry const e(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(shadowWords.data()),
                                  static_cast<std::uint16_t>(4 * shadowWords.size()), true, 0);
  EXPECT_EQ(e.valid(), 1u);
  // Key type 4 is what an outer-VLAN entry carries; the inner entries in the recirculation test
  // carry 5.
  EXPECT_EQ(e.keyType(), 4u);
  EXPECT_EQ(e.sourceType(), 1u);
  EXPECT_EQ(e.portNum(), 5u);
  EXPECT_EQ(e.moduleId(), 3u);
  EXPECT_EQ(e.ovid(), 100u);
  EXPECT_EQ(e.key(), GetParam().keyField);
  EXPECT_EQ(e.newOvid(), 200u);
  EXPECT_EQ(e.vlanActionValid(), 1u);
  // Profile 1 goes with a plain translation. The same call with the tunnel flag set gives 2, and
  // an entry without a new VLAN gives 0, as the SvpDecisions test shows.
  EXPECT_EQ(e.tagActionProfilePtr(), 1u);
  EXPECT_TRUE(w.status->portVlanXlateStatus(k).hwProgramStatus());

  ChipSim::L2Table table(w.ring.chip(3));
  ChipSim::L2SourceHits hits(w.ring.chip(3));
  ChipSim::L2Traffic traffic(w.ring.chip(3), table, hits, nullptr);
  // The frame enters on port 5 in VLAN 100, which is the pair the entry was made for. Were the
  // entry at an id the chip's lookup does not visit, the source address would not be learned in
  // VLAN 200.
  ChipSim::L2Traffic::Frames f;
  f.port = 5;
  f.vlan = 100;
  f.srcMac = 0x001c73000100ull;
  f.dstMac = 0x001c7300ffffull;
  traffic.offer(f);
  // The lookup key holds the new VLAN, 200, and the frame's source address; the arriving VLAN 100
  // would not match what is learned after the rewrite.
  ChipSim::L2Table::Key learned;
  learned.vlanOrVfi = 200;
  learned.mac = f.srcMac;
  EXPECT_TRUE(table.find(learned));
}

INSTANTIATE_TEST_SUITE_P(Models, PortTranslation,
                         ::testing::Values(ModelCase{2, 0x3200c2a4u}, ModelCase{8, 0x640182a4u}),
                         [](auto const& i) { return "model" + std::to_string(i.param.model); });

// Each block has its own World, so a table forced full or an interface removed in one block cannot
// affect the next.
TEST(Placement, casesOverModulesMovesAndAFullTable) {
  // A front-panel pair goes to its own module only; a port-channel pair to every module, one id each.
  {
    World w(2, {1, 2, 3});
    w.translate("Ethernet2/5", 10, 20);
    // The second number of the interface name's slot, 2 in Ethernet2/5, picks the module, so
    // modules 1 and 3 must stay empty.
    EXPECT_EQ(w.validEntries(1) + w.validEntries(3), 0u);
    EXPECT_EQ(w.validEntries(2), 1u);
    w.translate("Port-Channel1", 10, 30);
    auto const k = key("Port-Channel1", 10);
    for (std::uint32_t m : {1u, 2u, 3u}) {
      // Ids are chosen by each module's own table, so the id has to be asked for per module and
      // must not be carried over from the previous one.
      std::uint32_t const id = w.idOf(k, m);
      ASSERT_NE(id, KeldaCentral::noEntryId) << m;
      KeldaL2::VlanXlateParam const p = w.shadow(m).getParam(id);
      EXPECT_TRUE(p.lag());
      EXPECT_EQ(p.tgid(), 7u);
      EXPECT_EQ(p.outVlanId(), 30u);
    }
    // The directory for a key holds one id per module that took it, here 1, 2 and 3.
    EXPECT_EQ(w.mgr->svpEntryIdDir(k)->entryIdSize(), 3u);
  }
  // A key the service moves is deleted at its old id before it is written at the new one.
  {
    World w(2, {3});
    w.translate("Ethernet3/5", 10, 20);
    auto const k = key("Ethernet3/5", 10);
    std::uint32_t const before = w.idOf(k, 3);
    auto const table = w.mgr->hashTable(KeldaCentral::ModId(3));
    // Makes the service choose a new id for a key it already holds; noEntryId would mean that it
    // found no other place.
    std::uint32_t const after = table->forceMove(table->hashTableEntry(before));
    ASSERT_NE(after, KeldaCentral::noEntryId);
    EXPECT_EQ(w.idOf(k, 3), after);
    EXPECT_FALSE(w.shadow(3).isEntryValid(before));
    EXPECT_TRUE(w.shadow(3).isEntryValid(after));
    // Together with the two checks above, a count of one shows that the move left no second copy
    // behind.
    EXPECT_EQ(w.validEntries(3), 1u);
  }
  // One full module among three: the log names the pair, that module keeps nothing, the others hold it.
  {
    World w(2, {1, 2, 3});
    // Only module 2 refuses, and it is set up before the log sink exists, so the sink sees just
    // what the translation itself causes.
    w.mgr->hashTable(KeldaCentral::ModId(2))->forceFullIs(true);
    Qit::CapturingLogSink logs;
    w.translate("Port-Channel1", 10, 30);
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].name, "KELDA_VLANXLATE_RESOURCE_FULL");
    EXPECT_EQ(logs.records[0].text,
              "Hardware resources are insufficient to add vlan xlate Port-Channel1 vlan: 10, svp: 0 ");
    auto const k = key("Port-Channel1", 10);
    // The status speaks for the pair as a whole: two of the three modules hold the entry, yet one
    // refusal is enough to make it false.
    EXPECT_FALSE(w.status->portVlanXlateStatus(k).hwProgramStatus());
    EXPECT_EQ(w.validEntries(2), 0u);
    EXPECT_EQ(w.validEntries(1), 1u);
    EXPECT_EQ(w.validEntries(3), 1u);
    // The refused request is withdrawn from module 2's hash configuration as well, so the service
    // is not left with a key that has no entry. The parameters kept are the two for modules 1 and
    // 3.
    EXPECT_EQ(w.mgr->hashEntryConfig(KeldaCentral::ModId(2))->configSize(), 0u);
    EXPECT_EQ(w.mgr->vlanXlateHashParamSize(), 2u);
  }
  // An interface that no longer resolves: status false, its earlier entry stays programmed.
  {
    World w(2, {3});
    w.translate("Ethernet3/5", 10, 20);
    w.fcsd->keldaIntfToPortIdDel(Nexo::IntfId("Ethernet3/5"));
    // The new VLAN, 21, differs from the programmed 20, so the checks can tell the request from
    // the entry: the status reports 21 as asked for while the shadow still translates to 20.
    w.translate("Ethernet3/5", 10, 21);
    auto const st = w.status->portVlanXlateStatus(key("Ethernet3/5", 10));
    EXPECT_FALSE(st.hwProgramStatus());
    EXPECT_EQ(st.outVlanId(), 21u);
    EXPECT_EQ(w.shadow(3).getParam(w.idOf(key("Ethernet3/5", 10), 3)).outVlanId(), 20u);
  }
}

TEST(Placement, recirculationKeysCarryTheWholeSourceFieldPerChipType) {
  struct Case {
    std::uint32_t model;
    // All ones over the field's full width: 16 bits on model 2 (0xffff) and 17 bits on model 8
    // (0x1ffff). A 16-bit mask on model 8 would leave the top bit clear and fail here.
    std::uint32_t sourceField;
  } const cases[] = {{2, 0xffff}, {8, 0x1ffff}};
  for (Case const& c : cases) {
    // Module 1 acts as the fabric and module 2 as the linecard, which is why the expectations
    // below differ between them.
    World w(c.model, {1, 2}, 1, true);
    KeldaCentral::keldaAttributes()->recircSupportedIs(true);
    // The configuration names just a VLAN and an SVP. The manager itself forms the port-VLAN key
    // on the T2Recirc interface, which is the key looked up next.
    w.vlanSvpConfig->vlanSvpConfigIs(KeldaL2::VlanSvpConfig(Bridging::VlanId(50), 900));
    auto const k = key("T2Recirc", 50);
    // The ivid flag selects which of two entries under the same port-VLAN key is meant, outer
    // (false) or inner (true). A failed ASSERT leaves only this lambda, so the remaining calls
    // still run and report.
    auto check = [&](std::uint32_t m, bool ivid, std::uint32_t keyType, std::uint32_t profile,
                     bool actionValid) {
      std::uint32_t const id = w.idOf(k, m, ivid);
      ASSERT_NE(id, KeldaCentral::noEntryId) << m << " " << ivid;
      auto words = CmdRingTest::World::shadowEntry(w.shadow(m), id);
      KeldaL2::VlanXlateEntry const e(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                      static_cast<std::uint16_t>(4 * words.size()), true, 0);
      EXPECT_EQ(e.keyType(), keyType);
      EXPECT_EQ(e.sourceType(), 0u);
      EXPECT_EQ(e.sourceField(), c.sourceField);
      EXPECT_EQ(e.sourceVp(), 900u);
      EXPECT_EQ(e.tagActionProfilePtr(), profile);
      EXPECT_EQ(e.vlanActionValid(), actionValid ? 1u : 0u) << m << " " << ivid;
    };
    // The outer entry on both modules, its action valid only on the linecard; the inner one on the fabric.
    check(1, false, 4, 3, false);
    check(2, false, 4, 3, true);
    check(1, true, 5, 4, true);
    // The linecard has no inner entry, so three entries exist in all: two outer and one inner.
    EXPECT_EQ(w.idOf(k, 2, true), KeldaCentral::noEntryId);
    EXPECT_TRUE(w.vlanSvpStatus->vlanSvpStatus(Bridging::VlanId(50)).status());
    // One removal has to clear all three entries, the fabric's inner one included, and the status
    // row with them.
    w.vlanSvpConfig->vlanSvpConfigDel(Bridging::VlanId(50));
    EXPECT_EQ(w.validEntries(1) + w.validEntries(2), 0u);
    EXPECT_EQ(w.vlanSvpStatus->vlanSvpStatusSize(), 0u);
  }
}

// By name the placement and posting operations take their named arguments; what the compiled callers never
// pass (the Cpu interface, a module without a table) is refused with a range error and posts nothing.
TEST(ByName, placesAndPostsAndRefusesWhatNoWriterPasses) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  World w(2, {3});
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  // Turns a thrown exception into its text and a normal return into "ok", so accepted and refused
  // calls can be compared as strings in one table.
  auto call = [&](char const* op, Items args) {
    try {
      g->attributeOp(Op(g->attributeId(op), Op::read), nullptr, new Qit::GenericIf::List(std::move(args)));
    } catch (Qit::Exception const& e) {
      return std::string(e.what());
    }
    return std::string("ok");
  };
  // Wraps a value with its exact C++ type, and that type counts: a U16 where svpIndex expects a
  // U32 is refused with "type mismatch: svpIndex".
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  // Arguments are matched by position, so their order must follow the operation's parameters: the
  // key comes first, the SVP index third and the new VLAN fifth.
  Items const add = {v(key("Ethernet3/5", 100)), v(false),      v(Qit::U32(0)), v(true),
                     v(Qit::U16(200)),           v(Qit::U8(1)), v(false)};
  EXPECT_EQ(call("addOrUpdateVlanXlate", add), "ok");
  EXPECT_EQ(w.validEntries(3), 1u);
  Nexo::IpAddr const dip = Nexo::IpAddr::fromHostOrder(0x0a010203);
  // Two kinds of refusal are mixed here: values of the right type but out of range (Cpu, module
  // 9), and lists that are wrong in shape. A missing trailing argument is reported like a wrong
  // type, under its own name, as with the four-argument post that lacks "deletion".
  struct Case {
    char const* op;
    Items args;
    std::string error;
  } const cases[] = {
      {"addOrUpdateVlanXlate",
       {v(key("Cpu", 100)), v(false), v(Qit::U32(0)), v(true), v(Qit::U16(200)), v(Qit::U8(1)), v(false)},
       "addOrUpdateVlanXlate: the Cpu interface"},
      {"deleteVlanXlate", {v(key("Cpu", 100))}, "deleteVlanXlate: the Cpu interface"},
      {"postVlanXlateVxlanDipCommand",
       {v(KeldaCentral::EntryId(5)), v(KeldaL2::vxlanDip_), v(Qit::U32(9)), v(dip), v(false)},
       "postVlanXlateVxlanDipCommand: module 9 has no VLAN_XLATE table"},
      {"postVlanXlateCommand",
       {v(KeldaCentral::EntryId(5)), v(KeldaL2::vlanXlate_), v(Qit::U32(9)), v(false), v(Qit::U32(0)),
        v(Qit::U32(5)), v(key("Ethernet3/5", 100)), v(false), v(Qit::U32(0)), v(true), v(Qit::U16(200)),
        v(Qit::U8(1)), v(false), v(Qit::U32(0)), v(false), v(false), v(false)},
       "postVlanXlateCommand: module 9 has no VLAN_XLATE table"},
      {"postVlanXlateVxlanDipCommand",
       {v(KeldaCentral::EntryId(5)), v(KeldaL2::vxlanDip_), v(Qit::U32(3)), v(dip)},
       "type mismatch: deletion"},
      {"addOrUpdateVlanXlate",
       {v(key("Ethernet3/5", 100)), v(false), v(Qit::U16(0))},
       "type mismatch: svpIndex"},
  };
  for (Case const& c : cases) EXPECT_EQ(call(c.op, c.args), c.error) << c.op;
  // Still the single entry from the accepted call: none of the refused ones added or removed
  // anything.
  EXPECT_EQ(w.validEntries(3), 1u);
  EXPECT_EQ(call("deleteVlanXlate", {v(key("Ethernet3/5", 100))}), "ok");
  EXPECT_EQ(w.validEntries(3), 0u);
}

// By name the module hook takes the module's record ("modId") and the flag: a fabric module is taken from
// the record, an insertion of a module the command ring keeps no table for is refused, a removal of one
// the manager never had changes nothing.
TEST(ByName, theModuleHookTakesTheModuleRecord) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  World w(2, {3});
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  auto call = [&](Items args) {
    try {
      g->attributeOp(Op(g->attributeId("handleModule"), Op::read), nullptr,
                     new Qit::GenericIf::List(std::move(args)));
    } catch (Qit::Exception const& e) {
      return std::string(e.what());
    }
    return std::string("ok");
  };
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  // A copy of module 3's own record with the switch id set to 0. Once it is inserted, the manager
  // must count module 3 as a fabric module.
  KeldaCentral::ModuleInfo fabric = w.ring.module(3);
  fabric.switchId = 0;
  // Copied from the record above and renumbered to 9, a module this World was not built with.
  KeldaCentral::ModuleInfo unknown = fabric;
  unknown.modIdIs(KeldaCentral::ModId(9));
  struct Case {
    Items args;
    std::string answer;
  } const cases[] = {
      {{v(Qit::U32(3)), v(true)}, "type mismatch: modId"},
      {{v(fabric)}, "type mismatch: inserted"},
      {{v(unknown), v(true)}, "handleModule: module 9 has no VLAN_XLATE table"},
      {{v(unknown), v(false)}, "ok"},
      {{v(fabric), v(true)}, "ok"},
  };
  // The cases run in order against one manager. The last one inserts module 3 again with the
  // changed record, and the fabric check below depends on it.
  for (Case const& c : cases) EXPECT_EQ(call(c.args), c.answer) << c.args.size();
  EXPECT_TRUE(w.mgr->fabricMod(KeldaCentral::ModId(3)));
  EXPECT_FALSE(w.mgr->hashTable(KeldaCentral::ModId(9)));
  EXPECT_EQ(call({v(fabric), v(false)}), "ok");
  // Removal takes the module's hash table away altogether, so the lookup comes back empty, just as
  // it does for module 9, which was refused.
  EXPECT_FALSE(w.mgr->hashTable(KeldaCentral::ModId(3)));
}

// By name the fill takes sixteen arguments and the port post seventeen; each lands in its own field. The
// bools run through three cases so that no two of them share a value in all three.
TEST(ByName, theFillAndThePortPostReadEachArgumentIntoItsOwnField) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  World w(2, {3});
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  // Exceptions are not caught here, so an argument of the wrong type or in the wrong place ends
  // the test instead of being compared as text.
  auto call = [&](char const* op, Items args) {
    return g->attributeOp(Op(g->attributeId(op), Op::read), nullptr,
                          new Qit::GenericIf::List(std::move(args)));
  };
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  struct Case {
    bool lag, vlanSvp, vlanActionValid, ividType, deletion;
    // Start of the numbers for a case: with 10, tgid is 11, port 12, SVP 13, new VLAN 14, tag
    // pointer 15 and source field 16. All differ, so two swapped numeric arguments show up.
    Qit::U32 base;
  } const cases[] = {{true, false, true, false, true, 10},
                     {false, true, true, false, false, 20},
                     {false, false, false, true, true, 30}};
  for (Case const& c : cases) {
    auto const k = key("Ethernet3/5", static_cast<std::uint16_t>(100 + c.base));
    // svpValid stays true in each case because the fill stores SVP 0 when it is false, which would
    // hide whether the SVP argument arrived.
    Items const fill = {v(KeldaL2::vlanXlate_),
                        v(Qit::U32(3)),
                        v(c.lag),
                        v(Qit::U32(c.base + 1)),  // tgid
                        v(Qit::U32(c.base + 2)),  // port
                        v(k),
                        v(true),                  // svpValid
                        v(Qit::U32(c.base + 3)),  // svp
                        v(true),                  // outVlanValid
                        v(Qit::U16(c.base + 4)),  // outVlanId
                        v(Qit::U8(c.base + 5)),   // tapPtr
                        v(c.vlanSvp),
                        v(Qit::U32(c.base + 6)),  // sourceField
                        v(c.vlanActionValid),
                        v(c.ividType),
                        v(c.deletion)};
    auto const p = call("fillVlanXlateCommand", fill)->valueAs<KeldaL2::VlanXlateParam>();
    EXPECT_EQ(p.entryType(), KeldaL2::vlanXlate_);
    EXPECT_EQ(p.moduleId(), 3u);
    EXPECT_EQ(p.lag(), c.lag);
    EXPECT_EQ(p.tgid(), c.base + 1);
    EXPECT_EQ(p.port(), c.base + 2);
    EXPECT_EQ(p.pvKey(), k);
    // The record's VLAN is no argument of its own; it comes from the key, so a base of 10 gives
    // 110.
    EXPECT_EQ(p.vlanId(), k.vlanId());
    EXPECT_TRUE(p.svpValid());
    EXPECT_EQ(p.svp(), c.base + 3);
    EXPECT_TRUE(p.outVlanValid());
    EXPECT_EQ(p.outVlanId(), c.base + 4);
    EXPECT_EQ(p.tagActionProfilePtr(), c.base + 5);
    EXPECT_EQ(p.vlanSvp(), c.vlanSvp);
    EXPECT_EQ(p.sourceField(), c.base + 6);
    EXPECT_EQ(p.vlanActionValid(), c.vlanActionValid);
    EXPECT_EQ(p.ividType(), c.ividType);
    EXPECT_EQ(p.deletion(), c.deletion);
    // None of the sixteen arguments sets programHw, so a freshly filled record leaves it false.
    EXPECT_FALSE(p.programHw());
  }
  // The post writes its record at the id it is given; its deletion clears that id.
  auto post = [&](bool deletion) {
    // The entry id comes first, followed by the fill's sixteen arguments in the same order. Adding
    // an argument to the fill means keeping this list in step.
    Items args = {v(KeldaCentral::EntryId(9)),
                  v(KeldaL2::vlanXlate_),
                  v(Qit::U32(3)),
                  v(false),                    // lag
                  v(Qit::U32(0)),              // tgid
                  v(Qit::U32(5)),              // port
                  v(key("Ethernet3/5", 100)),  // pvKey
                  v(true),                     // svpValid
                  v(Qit::U32(900)),            // svp
                  v(true),                     // outVlanValid
                  v(Qit::U16(200)),            // outVlanId
                  v(Qit::U8(4)),               // tapPtr
                  v(false),                    // vlanSvp
                  v(Qit::U32(0)),              // sourceField
                  v(true),                     // vlanActionValid
                  v(false),                    // ividType
                  v(deletion)};
    call("postVlanXlateCommand", std::move(args));
    w.ring.run();
  };
  post(false);
  ASSERT_TRUE(w.shadow(3).isEntryValid(9));
  // The id is dictated by the caller here and not chosen by the hash service, so a count of one
  // shows that nothing but id 9 was written.
  EXPECT_EQ(w.validEntries(3), 1u);
  auto words = CmdRingTest::World::shadowEntry(w.shadow(3), 9);
  KeldaL2::VlanXlateEntry const e(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                  static_cast<std::uint16_t>(4 * words.size()), true, 0);
  EXPECT_EQ(e.moduleId(), 3u);
  EXPECT_EQ(e.portNum(), 5u);
  EXPECT_EQ(e.ovid(), 100u);
  EXPECT_EQ(e.newOvid(), 200u);
  EXPECT_EQ(e.sourceVp(), 900u);
  EXPECT_EQ(e.tagActionProfilePtr(), 4u);
  EXPECT_EQ(e.vlanActionValid(), 1u);
  post(true);
  EXPECT_EQ(w.validEntries(3), 0u);
}

TEST(DestinationIp, keyBytesPerChipTypeAndOneEntryPerModule) {
  // Models 2 and 5 share one key layout, models 8 and 10 another, so each layout is checked on two
  // models.
  struct Case {
    std::uint32_t model;
    std::vector<std::uint8_t> bytes;
  } const cases[] = {{2, {0x24, 0x03, 0x02, 0x01, 0x0a, 0, 0, 0}},
                     {5, {0x24, 0x03, 0x02, 0x01, 0x0a, 0, 0, 0}},
                     {8, {0x92, 0x01, 0x81, 0x00, 0x05, 0, 0, 0}},
                     {10, {0x92, 0x01, 0x81, 0x00, 0x05, 0, 0, 0}}};
  Nexo::IpAddr const dip = Nexo::IpAddr::fromHostOrder(0x0a010203);
  for (Case const& c : cases) {
    World w(c.model, {1, 2});
    // Zeroed first, so bytes the function leaves alone compare as 0.
    std::array<std::uint8_t, 16> buf{};
    std::uint8_t bits = 0;
    // No chip is passed in: the layout follows the model of the World built just above, so a World
    // has to exist before this call.
    KeldaL2::getVlanXlateDipHash(buf.data(), bits, dip);
    EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.begin() + 8), c.bytes) << c.model;
    // 72 bits are 9 bytes and 88 bits are 11, both longer than the 8 bytes compared above; the
    // count tells how much of the 16-byte buffer the hash covers.
    EXPECT_EQ(bits, c.model == 8 || c.model == 10 ? 88 : 72);
    w.dipConfig->vlanXlateDipConfigIs(dip, true);
    EXPECT_EQ(w.validEntries(1), 1u);
    EXPECT_EQ(w.validEntries(2), 1u);
    EXPECT_TRUE(w.dipStatus->vlanXlateDipStatus(dip));
    // Setting the value to false withdraws the address: the entry goes from both modules, and the
    // status row disappears instead of turning false.
    w.dipConfig->vlanXlateDipConfigIs(dip, false);
    EXPECT_EQ(w.validEntries(1) + w.validEntries(2), 0u);
    EXPECT_EQ(w.dipStatus->vlanXlateDipStatusSize(), 0u);
  }
}

// The fill's ring-buffer record shows the arguments as given (an SVP of 77 with svpValid false), while the
// record itself carries SVP 0; the destination-IP hash traces its 8 key bytes at level 2, as the port key's
// hash traces its buffer.
TEST(Traces, theFillsRingRecordShowsItsArgumentsAndTheDipHashItsKeyBytes) {
  World w(2, {1});
  // mkdtemp overwrites the six X characters in place, so the template must be a writable array and
  // not a pointer to a literal.
  char dirTemplate[] = "/tmp/keldal2-filltest-XXXXXX";
  std::string const dir = mkdtemp(dirTemplate);
  ASSERT_TRUE(
      Blinklog::initialize("fill.blg", Blinklog::SizeSpec{4, 4, 4, 4, 4, 8, 4, 4, 4, 4}, dir.c_str(), 0, 24));
  // Fields not named keep their defaults. The SVP of 77 is given with svpValid false on purpose,
  // so that the logged argument and the stored value differ.
  KeldaL2::VlanXlateParam const p = w.mgr->fillVlanXlateCommand({.entryType = KeldaL2::vlanXlate_,
                                                                 .moduleId = 1,
                                                                 .port = 3,
                                                                 .pvKey = key("Ethernet1/3", 100),
                                                                 .svpValid = false,
                                                                 .svp = 77});
  std::vector<std::string> ring;
  // The records are copied into strings while the log is open and its file exists; closing it and
  // removing the directory must come after this.
  for (auto const& r : Blinklog::readFile(Blinklog::fileName())) ring.push_back(r.text);
  Blinklog::close();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(p.svp(), 0u);
  EXPECT_EQ(
      ring,
      (std::vector<std::string>{"fillVlanXlateCommand Mod: 1, Port: 3, vlan: 100, SVP: 77, deletion: 0"}));

  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2VlanXlate", 2, true);
  std::array<std::uint8_t, 16> buf{};
  std::uint8_t bits = 0;
  KeldaL2::getVlanXlateDipHash(buf.data(), bits, Nexo::IpAddr::fromHostOrder(0x0a010203));
  // Tracing is switched off again at once, since the level belongs to the handle and not to this
  // World, and would otherwise stay on for later tests.
  Qit::TraceHandle::levelIs("KeldaL2VlanXlate", 2, false);
  // Bytes are printed in hex without leading zeros and each is followed by a space, the last one
  // too.
  EXPECT_EQ(sink.messages("KeldaL2VlanXlate"), (std::vector<std::string>{"24 3 2 1 a 0 0 0 "}));
}

TEST(Dump, anEmptyManagerWritesFourLinesAndRecordsShowTheirColumns) {
  World w(2, {3});
  EXPECT_EQ(dump(*w.mgr),
            "Number of Vxlan DIP entries : 0\n\nNumber of Vlan SVP entries : 0\nNumber of port-vlan/svp "
            "entries : 0\n");
  // An SVP without a translation, which makes an entry that has no new VLAN to show.
  w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(key("Ethernet3/5", 10), 77, 0));
  std::string const text = dump(*w.mgr);
  // Each column is padded to 15 characters: the arriving VLAN 10, a dash for the absent new VLAN,
  // then SVP 77.
  EXPECT_NE(text.find("10             -              77             \n"), std::string::npos) << text;
  EXPECT_NE(text.find("Number of port-vlan/svp entries : 1\n"), std::string::npos);
}

TEST(Restart, theWalkDeletesEveryValidShadowEntryOfTheModulesInAscendingOrder) {
  World w(2, {3});
  w.translate("Ethernet3/5", 10, 20);
  w.translate("Ethernet3/5", 11, 21);
  ASSERT_EQ(w.validEntries(3), 2u);
  // The configuration is left in place, so a count of zero afterwards also shows that the walk
  // itself does not put the two entries back.
  w.mgr->reconstructFromShadow();
  EXPECT_EQ(w.validEntries(3), 0u);
}

TEST(Mends, aRepeatedModuleInsertionDropsTheModulesOldIdsFirst) {
  World w(2, {3});
  w.translate("Ethernet3/5", 10, 20);
  auto const k = key("Ethernet3/5", 10);
  w.mgr->handleModule(w.ring.module(3), true);  // again, without a removal: the replay places the key anew
  std::uint32_t const id = w.idOf(k, 3);
  ASSERT_NE(id, KeldaCentral::noEntryId);
  // The id found through the directory must be known to the table made by the second insertion; a
  // leftover id from the first would not lead to a key there.
  EXPECT_EQ(w.mgr->hashTable(KeldaCentral::ModId(3))->hashTableEntry(id).modId(), KeldaCentral::ModId(3));
  w.config->portVlanXlateConfigDel(k);  // withdrawing it reaches the new table's key, no assertion
  EXPECT_EQ(w.mgr->svpEntryIdDir(k), nullptr);
}

TEST(Mends, anInterfaceWithoutItsVirtualPortIsNotPlacedOnVfiForwardingChips) {
  World w(2, {3});
  // With VFI forwarding on, an entry needs the interface's virtual port as its SVP, and none is
  // mapped for Ethernet3/5 yet.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  w.translate("Ethernet3/5", 10, 20);
  EXPECT_EQ(w.validEntries(3), 0u);
  EXPECT_FALSE(w.status->portVlanXlateStatus(key("Ethernet3/5", 10)).hwProgramStatus());
  w.fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId("Ethernet3/5"), KeldaCentral::VirtualPort(40));
  // Asks for 21 instead of 20, so this is a changed configuration and not a repeat. The native
  // virtual port mapped just before, 40, now becomes the entry's SVP.
  w.translate("Ethernet3/5", 10, 21);
  EXPECT_EQ(w.shadow(3).getParam(w.idOf(key("Ethernet3/5", 10), 3)).svp(), 40u);
}

TEST(Mends, aVlanChangeGoesOnPastAFlagWhoseInterfaceIsNotAMember) {
  World w(2, {3});
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  w.fcsd->keldaIntfToPortIdIs(Nexo::IntfId("Ethernet3/6"), KeldaCentral::KeldaPortId(3, 6));
  for (char const* intf : {"Ethernet3/5", "Ethernet3/6"}) {
    // Character 10 is the port digit in "Ethernet3/5", so Ethernet3/5 gets native port 50 and
    // tagged port 51, and Ethernet3/6 gets 60 and 61.
    w.fcsd->keldaIntfToVirtualPortNativeIs(Nexo::IntfId(intf),
                                           KeldaCentral::VirtualPort(intf[10] == '5' ? 50 : 60));
    w.fcsd->keldaIntfToVirtualPortTaggedIs(Nexo::IntfId(intf),
                                           KeldaCentral::VirtualPort(intf[10] == '5' ? 51 : 61));
    w.fcsd->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(intf[10] == '5' ? 50 : 60),
                                     Nexo::IntfId(intf));
    // VLAN 20 has no status yet, so both entries start with their native ports, 50 and 60.
    w.translate(intf, 10, 20);
  }
  // VLAN 20 appears with only the second interface a tagged member: its entry moves to its tagged port,
  // whatever the order of the flags.
  Qit::Ptr<Bridging::VlanStatus> vs = new Bridging::VlanStatus(Bridging::VlanId(20));
  // The membership is filled in before the VLAN is published below, so the manager already finds
  // Ethernet3/6 tagged when it hears of VLAN 20.
  vs->vlanPortStatusIs(Nexo::IntfId("Ethernet3/6"), Bridging::VlanPortStatus(Bridging::vlanPortTagged));
  w.vlans->vlanStatusIs(Bridging::VlanId(20), vs);
  EXPECT_EQ(w.shadow(3).getParam(w.idOf(key("Ethernet3/6", 10), 3)).svp(), 61u);
  EXPECT_EQ(w.shadow(3).getParam(w.idOf(key("Ethernet3/5", 10), 3)).svp(), 50u);
  // The SVP-and-VLAN status moves along with the entry. Its VLAN is the arriving one, 10, not the
  // translated 20, and the old row for port 60 must be gone.
  EXPECT_TRUE(w.svpVlanStatus->vlanXlateSvpVlanStatus(KeldaL2::VpVlanKey(61, Bridging::VlanId(10))));
  EXPECT_FALSE(w.svpVlanStatus->vlanXlateSvpVlanStatus(KeldaL2::VpVlanKey(60, Bridging::VlanId(10))));
}

TEST(SvpDecisions, aTranslatedVlanTakesTheSvpOfItsTargetAndAnUntranslatedOneItsOwn) {
  World w(2, {3});
  auto const src = key("Ethernet3/5", 10);
  // Two SVPs on the same interface, 700 for the target VLAN and 800 for the arriving one, so the
  // entry's SVP tells which of them was looked up.
  w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(key("Ethernet3/5", 20), 700, 0));
  w.svpConfig->vlanXlateSvpConfigIs(KeldaL2::VlanXlateSvpConfig(src, 800, 0));
  w.translate("Ethernet3/5", 10, 20, true);
  KeldaL2::VlanXlateParam p = w.shadow(3).getParam(w.idOf(src, 3));
  EXPECT_EQ(p.svp(), 700u);  // the translated VLAN's, never the arriving VLAN's own
  EXPECT_EQ(p.outVlanId(), 20u);
  EXPECT_EQ(p.tagActionProfilePtr(), 2u);  // dot1q tunnel
  // Only the translation goes. The key still has an SVP of its own, so its entry is rewritten and
  // not deleted.
  w.config->portVlanXlateConfigDel(src);
  p = w.shadow(3).getParam(w.idOf(src, 3));
  EXPECT_EQ(p.svp(), 800u);  // now an SVP-only entry
  EXPECT_FALSE(p.outVlanValid());
  EXPECT_EQ(p.tagActionProfilePtr(), 0u);
  w.svpConfig->vlanXlateSvpConfigDel(src);
  // With neither a translation nor an SVP left for the key, its last entry and its id directory
  // are gone.
  EXPECT_EQ(w.mgr->svpEntryIdDir(src), nullptr);
  EXPECT_EQ(w.status->portVlanXlateStatusSize(), 1u);  // the (Ethernet3/5, 20) SVP-only entry
}

}  // namespace
