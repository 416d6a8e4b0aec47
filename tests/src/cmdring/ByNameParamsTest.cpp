// The shadow tables' and the command-ring manager's operations by name name their parameters: no argument,
// a mistyped one and a missing later one are each the type error naming that parameter; one argument too
// many is the unexpected-argument error naming the operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "cmdring/KeldaL2HwTables.h"
#include "cmdring/KeldaL2ShadowShow.h"
#include "src/cmdring/helpers/CmdRingWorld.h"
#include "support/ByNameCall.h"

namespace {

using Args = std::vector<Qit::Ptr<Qit::GenericIf>>;

// One operation: its parameter names in order and, where the row checks a missing later parameter, the
// valid arguments before it.
struct Row {
  // A plain pointer, not a copy: the characters must outlive the row, which string literals do and
  // built names do only if their owner stays alive and unmoved.
  char const* op;
  std::vector<char const*> params;
  // Its size picks the parameter that expectNamed expects to be reported missing, so it must be
  // shorter than params. Empty skips that check.
  Args prefix;
};

// Runs one row against an object: the name must resolve to an attribute, the shared refusal checks
// run over all its parameter names, and a non-empty prefix adds the call that stops short of a
// later parameter.
void expectNamed(Qit::Ptr<Qit::GenericIf> const& on, Row const& r) {
  SCOPED_TRACE(r.op);
  // The assertion returns from this helper only, so an unknown operation is reported and the
  // caller's loop goes on to the next row.
  ASSERT_GE(on->attributeId(r.op), 0);
  TestSupport::expectRefusalsByName(on, r.op, r.params);
  if (!r.prefix.empty()) {
    // The first parameter after the prefix is the one the error must name. For showEntry the
    // prefix holds two values, so params[2] is picked and the expected text is "type mismatch:
    // entryId".
    EXPECT_EQ(TestSupport::callByName(on, r.op, r.prefix),
              std::string("type mismatch: ") + r.params[r.prefix.size()]);
  }
}

// The parentheses choose the count constructor: n pointers to one shared boxed zero, not a list of
// two elements.
Args u32(std::size_t n) { return Args(n, Qit::genericIfValue(Qit::U32(0))); }

TEST(HwTablesByName, everyOperationNamesItsParameters) {
  // The null carries a pointer type so that it is boxed as a std::uint8_t* and matches the buffer
  // parameters; a bare nullptr would have a type of its own.
  std::uint8_t* const none = nullptr;
  // Three valid values for the four parameters of init, so the call is refused for chipModel and
  // the null buffers serve only as well-typed arguments.
  Args const initPrefix{Qit::genericIfValue(none), Qit::genericIfValue(none),
                        Qit::genericIfValue(Qit::U32(0))};
  // Serves two rows: show takes only the first value, which leaves req missing, and showEntry
  // takes both, which leaves entryId missing.
  Args const showPrefix{Qit::genericIfValue(Qit::U32(1)), Qit::genericIfValue(KeldaL2::shadowShowFactory())};
  // Every table: the frame's operations and the display.
  std::vector<Row> const common = {
      {"init", {"dataBuf", "hdrBufV", "phyAddrV", "chipModel"}, initPrefix},
      {"hwEntryId", {"param"}, {}},
      {"updateEntry", {"param"}, {}},
      {"entryIs", {"entryId", "param"}, u32(1)},
      {"verify", {"param"}, {}},
      {"verifyShadow", {"entryId", "param"}, u32(1)},
      {"getParam", {"entryId"}, {}},
      {"show", {"socket", "req"}, {showPrefix[0]}},
      {"showEntry", {"socket", "req", "entryId"}, showPrefix},
  };
  std::vector<Row> const vlanXlate = {
      {"updateVxlanDipEntry", {"param"}, {}}, {"vxlanDipEntryIs", {"entryId", "param"}, u32(1)},
      {"verifyVxlanDip", {"param"}, {}},      {"verifyVxlanDipShadow", {"entryId", "param"}, u32(1)},
      {"getVxlanDipParam", {"entryId"}, {}},  {"vlanXlateEntryType", {"entryId"}, {}},
  };
  std::vector<Row> const egrVlanXlate = {
      {"updateVxlanDvpEntry", {"param"}, {}},
      {"updateVxlanVfiEntry", {"param"}, {}},
      {"updateEgrVlanXlateDvpVfiEntry", {"param"}, {}},
      {"vxlanDvpEntryIs", {"entryId", "param"}, u32(1)},
      {"vxlanVfiEntryIs", {"entryId", "param"}, u32(1)},
      {"egrVlanXlateDvpVfiEntryIs", {"entryId", "param"}, u32(1)},
      {"verifyVxlanDvp", {"param"}, {}},
      {"verifyVxlanVfi", {"param"}, {}},
      {"verifyEgrVlanXlateDvpVfi", {"param"}, {}},
      {"verifyVxlanDvpShadow", {"entryId", "param"}, u32(1)},
      {"verifyVxlanVfiShadow", {"entryId", "param"}, u32(1)},
      {"verifyEgrVlanXlateDvpVfiShadow", {"entryId", "param"}, u32(1)},
      {"getVxlanDvpParam", {"entryId"}, {}},
      {"getVxlanVfiParam", {"entryId"}, {}},
      {"getEgrVlanXlateDvpVfiParam", {"entryId"}, {}},
      {"isEntryEgrVlanXlateVfi", {"entryId"}, {}},
  };
  // A table type by name, with the rows it has beyond the common ones; a null own means there are
  // none. The pointer refers to the vectors above, which live until the test ends.
  struct Table {
    char const* type;
    std::vector<Row> const* own;
  };
  Table const tables[] = {
      {"KeldaL2::SourceVpHwTable", nullptr},
      {"KeldaL2::VfiHwTable", nullptr},
      {"KeldaL2::EgrVfiHwTable", nullptr},
      {"KeldaL2::IngVlanTagActionProfileHwTable", nullptr},
      {"KeldaL2::EgrVlanTagActionProfileHwTable", nullptr},
      {"KeldaL2::VlanXlateHwTable", &vlanXlate},
      {"KeldaL2::VlanXlateEccHwTable", &vlanXlate},
      {"KeldaL2::EgrVlanXlateHwTable", &egrVlanXlate},
  };
  for (Table const& t : tables) {
    SCOPED_TRACE(t.type);
    // The instance is made through the type registry from its name and one string argument, so
    // this also needs each type to be registered and constructible by name.
    auto const g =
        Qit::QitType::newInstance(t.type, Qit::GenericIf::List({Qit::genericIfValue(Qit::String8("t"))}));
    for (Row const& r : common) expectNamed(g, r);
    if (t.own)
      for (Row const& r : *t.own) expectNamed(g, r);
  }
}

TEST(CmdRingManagerByName, everyOperationWithArgumentsNamesThem) {
  CmdRingTest::World w(2, 1);
  auto const g = Qit::genericIf(w.mgr);
  // Not const, because the generated post and verify rows are appended below.
  std::vector<Row> rows = {
      {"vlanXlateTable", {"moduleId"}, {}},     {"egrVlanXlateTable", {"moduleId"}, {}},
      {"vlanXlateEccTable", {"moduleId"}, {}},  {"showSummary", {"socket"}, {}},
      {"updateStatus", {"statusResponse"}, {}},
  };
  // Static and complete before a row refers to it: the rows keep c_str() pointers, and a growing
  // vector could move its strings and leave those pointers dangling. The eleven forms give 22
  // names; "Vfi" gives postVfiCommand and verifyVfi.
  static std::vector<std::string> const posts = [] {
    std::vector<std::string> out;
    for (char const* form :
         {"Vfi", "EgrVfi", "SourceVp", "VlanXlate", "VlanXlateVxlanDip", "EgrVlanXlate", "EgrVlanXlateDvp",
          "EgrVlanXlateVxlanVfi", "EgrVlanXlateDvpVfi", "Ivtap", "Evtap"}) {
      out.push_back(std::string("post") + form + "Command");
      out.push_back(std::string("verify") + form);
    }
    return out;
  }();
  for (std::string const& op : posts) rows.push_back({op.c_str(), {"param"}, {}});
  for (Row const& r : rows) expectNamed(g, r);
}

TEST(CmdRingCommandsByName, theBufferOperationsNameTheirBuffer) {
  for (char const* type : {"KeldaL2::WriteMemSingleChipSchanCmd", "KeldaL2::WriteMemBulkSchanCmd"}) {
    SCOPED_TRACE(type);
    auto const cmd = Qit::QitType::newInstance(
        type, Qit::GenericIf::List(
                  {Qit::genericIfValue(Qit::U32(3)), Qit::genericIfValue(KeldaL2::SchanCmdParam())}));
    for (char const* op : {"fillCmdIntoBuf", "readRespFromBuf"}) expectNamed(cmd, {op, {"buf"}, {}});
  }
}

// The status machine is reached by name: its accelerator, and its completion handlers with their named
// arguments; a count given by name is counted as a compiled call counts it.
TEST(CmdRingStatusSmByName, theHandlersNameTheirArguments) {
  CmdRingTest::World w(2, 1);
  w.chip(0);
  w.insert(0, 0);
  w.run();
  // The accelerator hands the machine out under another type, so the cast gives null if it is not
  // this class, and the assertion below then ends the test before it is used.
  Qit::Ptr<KeldaL2::CmdRingStatusSm> const sm(
      dynamic_cast<KeldaL2::CmdRingStatusSm*>(w.accel().cmdRingStatusSm().ptr()));
  ASSERT_TRUE(sm);
  auto const g = Qit::genericIf(sm);
  EXPECT_EQ(Qit::QitType::type("KeldaL2::CmdRingStatusSm")->baseName(), "KeldaCentral::CmdRingStatusSmBase");
  EXPECT_EQ(Qit::QitType::type("KeldaL2::SchanAccelSm")->baseName(), "KeldaCentral::SchanAccelSmBaseBcast");
  // Compares addresses: the attribute must lead to the very accelerator the world holds, not to an
  // equal one.
  EXPECT_EQ(
      g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("schanAccelSm"), 0), nullptr, nullptr)->obj(),
      &w.accel());
  std::vector<Row> const rows = {
      {"cmdRingStatusResponse", {"cmds"}, {}},
      {"handleCmdRingMultiChipStatusResponse", {"cmds"}, {}},
      {"handleCmdRingSingleChipStatusResponse", {"cmds"}, {}},
      {"handleCmdRingBulkStatusResponse", {"cmds"}, {}},
      {"updateCmdRingStats", {"cmdsType", "result"}, u32(1)},
  };
  for (Row const& r : rows) expectNamed(g, r);
  auto const stats = w.mgr->perCmdsStats(KeldaCentral::cmdsTypeVfi);
  // Taken after the refusal rows, so the differences below cover just the two valid calls. The
  // three counters are summed because the test checks that a result is counted, not which counter
  // takes it.
  auto const before = stats->success() + stats->retry() + stats->ignore();
  EXPECT_EQ(TestSupport::callByName(g, "updateCmdRingStats",
                                    {Qit::genericIfValue(Qit::U32(KeldaCentral::cmdsTypeVfi)),
                                     Qit::genericIfValue(KeldaCentral::EntryHdrResultType(0))}),
            "done");
  auto const byName = stats->success() + stats->retry() + stats->ignore() - before;
  sm->updateCmdRingStats(KeldaCentral::cmdsTypeVfi, 0);
  // The difference still starts from the first reading, so it covers both calls: one by name plus
  // one compiled gives 2.
  EXPECT_EQ(stats->success() + stats->retry() + stats->ignore() - before, 2 * byName);
  // Needed beside the line above, which would also hold if neither call counted anything, as 0
  // equals 2 * 0.
  EXPECT_EQ(byName, 1u);
}

// The accelerator's operations with arguments name them, the first mistyped one in order.
TEST(CmdRingAccelByName, theWritePathsNameTheirArguments) {
  CmdRingTest::World w(2, 1);
  auto const g = Qit::genericIf(Qit::Ptr<KeldaL2::SchanAccelSm>(&w.accel()));
  // A prefix of two zeros fills moduleId and entryId, so the refusal must name cmdsType; for
  // bulkDownload a single zero leaves tbl as the missing one.
  std::vector<Row> const rows = {
      {"handleAttachedCoprocessor", {"copName"}, {}},
      {"bulkDownload", {"moduleId", "tbl"}, u32(1)},
      {"cmdForTableMultiChip", {"mask", "tbl", "entryId", "cmdsType", "traceLvl"}, {}},
      {"cmdForTableSingleChip", {"tbl", "entryId", "cmdsType", "traceLvl"}, {}},
      {"programSingleChipTable", {"tbl", "entryId"}, {}},
      {"programReg32", {"param"}, {}},
      {"programVfi", {"entryId"}, {}},
      {"programEgrVfi", {"entryId"}, {}},
      {"programSourceVp", {"entryId"}, {}},
      {"programVlanXlate", {"moduleId", "entryId", "cmdsType"}, u32(2)},
      {"programEgrVlanXlate", {"moduleId", "entryId", "cmdsType"}, u32(2)},
      {"programIvtap", {"entryId"}, {}},
      {"programEvtap", {"entryId"}, {}},
  };
  for (Row const& r : rows) expectNamed(g, r);
}

// A statistics record by name: its name is read and refused a set; the counters and `bulk` are set.
TEST(CmdRingCmdsStatsByName, theNameIsReadOnlyAndTheCountsAreSet) {
  using Op = Qit::GenericIf::AttributeOp;
  auto const stats = KeldaL2::l2CmdRingCmdsStatsFactory(Qit::Name("Vfi"));
  auto const g = Qit::genericIf(stats);
  auto const name = g->attributeId("name");
  // The id is used in the operations below, so the test ends here if the name does not resolve.
  ASSERT_GE(name, 0);
  EXPECT_EQ(g->attributeOp(Op(name, Op::read), nullptr, nullptr)->valueAs<Qit::Name>(), Qit::Name("Vfi"));
  EXPECT_THROW(g->attributeOp(Op(name, Op::set), nullptr, Qit::genericIfValue(Qit::Name("x"))),
               Qit::Exception);
  // Read through the compiled accessor to show that the refused set left the name as it was.
  EXPECT_EQ(stats->name(), Qit::Name("Vfi"));
  g->attributeOp(Op(g->attributeId("success"), Op::set), nullptr, Qit::genericIfValue(Qit::U64(5)));
  g->attributeOp(Op(g->attributeId("bulk"), Op::set), nullptr, Qit::genericIfValue(true));
  // The sets went through the generic interface and the reads go through the compiled accessors,
  // which shows that both work on the same record.
  EXPECT_EQ(stats->success(), 5u);
  EXPECT_TRUE(stats->bulk());
}

}  // namespace
