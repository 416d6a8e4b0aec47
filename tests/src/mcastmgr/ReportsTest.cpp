// The multicast block of "l2 status" and the software group table dumps "MCAST_ALL" / "MCAST_COUNT", in both
// forwarding modes: exact texts, the 80-column wrap, groups without members, the VFI set built from the
// layer-3 side's table (an id out of range skipped, the CPU port printed once).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "McastMgrWorld.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Quill/QuillMap.h"

namespace mcastmgr {
namespace {

// Checks report text by filling the helper's tables and counters by hand and comparing what a
// report writes to a socket with literal strings. The fixture names the ports and assigns the
// modules their bitmap positions, so a test can list members as chip and port pairs and expect
// interface names back. Groups mostly enter through allocated(), which skips the programming path;
// answer() then runs one report and returns its output. The last test fills a separate per-module
// directory instead, which replaces the helper's own group table as the source of the rows.
class Reports : public McastMgrWorld {
 protected:
  Reports() {
    // Port 0 gets no interface name here, yet the reports show it as Cpu. The names are shortened
    // in the output, so Ethernet3 appears as Et3.
    for (std::uint16_t p = 1; p <= 40; ++p)
      fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(0, p),
                                       Nexo::IntfId("Ethernet" + std::to_string(p)));
    fcsd->keldaLogicalPortIdToIntfIs(KeldaCentral::KeldaModPort(1, 2), Nexo::IntfId("Ethernet102"));
    // Module 0 is registered before module 1; the tests rely on positions 0 and 1, so that {1, 2}
    // means port 2 of module 1, printed as Et102.
    mapper->unitIdToBmpIndexIs(KeldaCentral::ModId(0));
    mapper->unitIdToBmpIndexIs(KeldaCentral::ModId(1));
  }
  // The id must agree in three places: the allocated ids, the group's own index and the key of the
  // hardware table.
  void allocated(long long id, Qit::Ptr<TestGroup> const& g) {
    helper->allocatedMcastIdIs(id, McastId(id));
    g->groupIndexIs(id);
    helper->hwMcastGrpEntryIs(McastId(id), g);
  }
};

TEST_F(Reports, statusBlockCountsProgrammedAndPendingGroups) {
  auto a = group(ports({{0, 1}}));
  auto b = group(ports({{0, 2}}));
  programmed(a);
  // Only b is entered as pending, so the report shows 2 groups but 1 pending.
  helper->pendingMcastGroupIs(McastId(b->groupIndex()))->hwBitmapIs(b);
  // Different values, 7 and 2, make swapped counter lines visible.
  helper->totalNumSchanWriteCmdsIs(7);
  helper->totalNumSchanWriteCmdsOnReservedEntriesIs(2);
  std::string const expected =
      "Number of groups                                     2\n"
      "Number of pending groups                             1\n"
      "Number of groups refused for a full table            0\n"
      "Number of write-cmds                                 7\n"
      "Number of write-cmds for reserved groups             2\n"
      "Number of read-cmds                                  0\n"
      "Number of clear-cmds                                 0\n"
      "Number of bulk-read-cmds                             0\n";
  EXPECT_EQ(answer([&](Qit::U32 s) { helper->showL2Status(s, false); }, false), expected);
  EXPECT_EQ(answer([&](Qit::U32 s) { helper->showL2Status(s, true); }, false), expected);  // no module yet
}

TEST_F(Reports, groupTableListsReservedThenAllocatedGroupsAndCloses) {
  // A group without members still gets a row, padded with blanks, and still counts.
  allocated(12, new TestGroup(OzoTypes::Bitmap(), helper.ptr()));
  allocated(20, new TestGroup(ports({{0, 0}, {0, 3}, {1, 2}}), helper.ptr()));
  allocated(30, new TestGroup(ports({{0, 4}}), helper.ptr()));
  // Freeing by hand takes three steps: queue the id for reuse, mark it recycled, then drop its
  // table entry.
  helper->recycledMcastIdQEnq(McastId(30));
  helper->recycledMcastIdIs(30, McastId(30));  // freed: not shown, not counted as allocated in use
  helper->hwMcastGrpEntryDel(McastId(30));
  auto reserved = new TestGroup(ports({{0, 1}}), helper.ptr());
  // Entered without allocated(), so id 2 is in the table but not among the allocated ids. It is
  // listed first although added last, and 2, 12 and 20 make the count of 3.
  helper->hwMcastGrpEntryIs(McastId(2), reserved);
  std::string const out = answer([&](Qit::U32 s) { helper->showMcastGroupTable(s); });
  EXPECT_EQ(out, "index  interfaces\n" + std::string(79, '-') + "\n" +
                     "    2  Et1\n"
                     "   12     \n"
                     "   20  Cpu Et3 Et102\n"
                     "Number of groups: 3\n");
  EXPECT_EQ(answer([&](Qit::U32 s) { helper->showMcastGroupTableCount(s, nullptr); }),
            "Number of groups: 3\n");
}

// The three dumps by name, with the argument names "socket", "vfiMcastIds" and "mcastId": the same text as
// the compiled calls, or the error naming the first bad argument (nothing written then).
TEST_F(Reports, theDumpsAreReachedByNameWithTheirArgumentNames) {
  allocated(20, new TestGroup(ports({{0, 0}, {0, 3}, {1, 2}}), helper.ptr()));
  auto gi = Qit::genericIf(helper);
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  // The argument list is built by a callback because the socket number is known only once answer()
  // runs the call.
  auto byName = [&](char const* op, auto args) {
    return [gi, op, args](Qit::U32 s) {
      Items items = args(s);
      gi->attributeOp({gi->attributeId(op), 0}, nullptr, new Qit::GenericIf::List(items));
    };
  };
  auto socket = [](Qit::U32 s) { return Qit::genericIfValue(s); };
  // A null pointer that still carries its type: it passes the argument check, whereas leaving the
  // argument out is refused.
  Qit::Ptr<McastIds const> const noIds;
  std::string const table = answer([&](Qit::U32 s) { helper->showMcastGroupTable(s); });
  EXPECT_EQ(answer(byName("showMcastGroupTable", [&](Qit::U32 s) { return Items{socket(s)}; })), table);
  EXPECT_EQ(answer(byName("showMcastGroupTableCount",
                          [&](Qit::U32 s) {
                            return Items{socket(s), Qit::genericIfValue(noIds)};
                          })),
            "Number of groups: 1\n");
  EXPECT_EQ(answer(byName("showMcastGroupEntry",
                          [&](Qit::U32 s) {
                            return Items{socket(s), Qit::genericIfValue(McastId(20))};
                          }),
                   false),
            "   20  Cpu Et3 Et102\n");

  struct Refused {
    char const* op;
    std::function<Items(Qit::U32)> args;
    char const* error;
  };
  Refused const refused[] = {
      {"showMcastGroupTable", [](Qit::U32) { return Items{}; }, "type mismatch: socket"},
      {"showMcastGroupTable", [](Qit::U32) { return Items{Qit::genericIfValue(std::string("7"))}; },
       "type mismatch: socket"},
      {"showMcastGroupTableCount", [&](Qit::U32 s) { return Items{socket(s)}; },
       "type mismatch: vfiMcastIds"},
      {"showMcastGroupTableCount",
       [&](Qit::U32 s) {
         return Items{socket(s), Qit::genericIfValue(McastId(20))};
       },
       "type mismatch: vfiMcastIds"},
      {"showMcastGroupTableCount",
       [&](Qit::U32 s) {
         // A surplus argument is refused even though the first two are valid.
         return Items{socket(s), Qit::genericIfValue(noIds), socket(s)};
       },
       "unexpected argument for showMcastGroupTableCount"},
      {"showMcastGroupEntry", [&](Qit::U32 s) { return Items{socket(s)}; }, "type mismatch: mcastId"},
      {"showMcastGroupEntry",
       [&](Qit::U32 s) {
         // Both arguments are present but swapped; the error names socket, the first position that
         // fails.
         return Items{Qit::genericIfValue(McastId(20)), socket(s)};
       },
       "type mismatch: socket"},
      {"showMcastGroupEntry",
       [&](Qit::U32 s) {
         // A plain integer 20 is not converted to a McastId.
         return Items{socket(s), Qit::genericIfValue(20LL)};
       },
       "type mismatch: mcastId"},
  };
  for (Refused const& r : refused) {
    // This start value matches no expected error, so a call that throws nothing fails the
    // comparison.
    std::string error = "(none)";
    std::string const out = answer(
        [&](Qit::U32 s) {
          // Caught inside the callback so that answer() still returns, and the output can be
          // checked to be empty.
          try {
            gi->attributeOp({gi->attributeId(r.op), 0}, nullptr, new Qit::GenericIf::List(r.args(s)));
          } catch (Qit::Exception const& e) {
            error = e.message();
          }
        },
        false);
    EXPECT_EQ(error, r.error) << r.op;
    EXPECT_EQ(out, "") << r.op;
  }
}

TEST_F(Reports, longMemberListsWrapAtColumnSeventyNine) {
  OzoTypes::Bitmap b;
  // Et1 to Et40 with single blanks between them take 190 characters, far more than one 79-column
  // line holds.
  for (std::uint32_t p = 1; p <= 40; ++p) b.bitSet({0, p, false});
  allocated(100, new TestGroup(b, helper.ptr()));
  std::string out = answer([&](Qit::U32 s) { helper->showMcastGroupEntry(s, McastId(100)); }, false);
  std::vector<std::string> lines;
  // Collects only lines ended by a newline; text after the last newline would be dropped.
  for (std::size_t pos = 0, next; (next = out.find('\n', pos)) != std::string::npos; pos = next + 1)
    lines.push_back(out.substr(pos, next - pos));
  // Stops the test here if nothing wrapped, before lines[0] is read.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 79u);
  EXPECT_EQ(lines[0].substr(0, 14), "  100  Et1 Et2");
  // Seven blanks put continued names under the first name, which follows "  100  ".
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 7), "       ") << lines[i];
  EXPECT_NE(out.find(" Et40"), std::string::npos);
}

TEST_F(Reports, vfiForwardingShowsTheLayerThreeGroupsWithTheCpuOnce) {
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  Qit::Ptr<ModMcIdToPortBitmapDir> dir = new ModMcIdToPortBitmapDir(Qit::Name("modMcIdToPortBitmapDir"));
  dir->collectionCapacityIs("modMcIdToPortBitmap", 16);
  // The key joins module and group id, so one group can span several entries, each holding port
  // numbers local to its module.
  auto put = [&](std::uint16_t mod, Qit::U32 id, std::initializer_list<Qit::U32> list) {
    ModMcId key;
    key.modIdIs(KeldaCentral::ModId(mod));
    key.mcastIdIs(id);
    Kest::PerUnitBitmap bmp;
    for (Qit::U32 p : list) bmp.bitSet(p);
    dir->modMcIdToPortBitmapIs(key, bmp);
  };
  // Group 50 has port 0 on both modules; the merged row is Cpu Et1 Et102, with Cpu once.
  put(0, 50, {0, 1});
  put(1, 50, {0, 2});
  // An empty bitmap still makes group 60 exist, giving a blank row and a count of 2.
  put(1, 60, {});
  put(0, 99999, {1});  // beyond the table: skipped
  helper->vfiModMcIdToPortBitmapDirIs(dir);
  std::string const out = answer([&](Qit::U32 s) { helper->showMcastGroupTable(s); });
  EXPECT_EQ(out, "index  interfaces\n" + std::string(79, '-') + "\n" +
                     "   50  Cpu Et1 Et102\n"
                     "   60     \n"
                     "Number of groups: 2\n");
  // With the next read made to fail as torn, the count report must still answer, with 0 instead of
  // the 2 groups just listed.
  Quill::corruptionOnNextReadIs("torn");
  EXPECT_EQ(answer([&](Qit::U32 s) { helper->showMcastGroupTableCount(s, nullptr); }),
            "Number of groups: 0\n");
}

}  // namespace
}  // namespace mcastmgr
