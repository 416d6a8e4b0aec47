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
  char const* op;
  std::vector<char const*> params;
  Args prefix;
};

void expectNamed(Qit::Ptr<Qit::GenericIf> const& on, Row const& r) {
  SCOPED_TRACE(r.op);
  ASSERT_GE(on->attributeId(r.op), 0);
  TestSupport::expectRefusalsByName(on, r.op, r.params);
  if (!r.prefix.empty()) {
    EXPECT_EQ(TestSupport::callByName(on, r.op, r.prefix),
              std::string("type mismatch: ") + r.params[r.prefix.size()]);
  }
}

Args u32(std::size_t n) { return Args(n, Qit::genericIfValue(Qit::U32(0))); }

TEST(HwTablesByName, everyOperationNamesItsParameters) {
  std::uint8_t* const none = nullptr;
  Args const initPrefix{Qit::genericIfValue(none), Qit::genericIfValue(none),
                        Qit::genericIfValue(Qit::U32(0))};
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
  std::vector<Row> rows = {
      {"vlanXlateTable", {"moduleId"}, {}},     {"egrVlanXlateTable", {"moduleId"}, {}},
      {"vlanXlateEccTable", {"moduleId"}, {}},  {"showSummary", {"socket"}, {}},
      {"updateStatus", {"statusResponse"}, {}},
  };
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

}  // namespace
