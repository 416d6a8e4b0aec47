// The field tables of the hardware table shadows: per entry form, in the order in which its writer sets
// them, which fields are written, where each stands in the entry check and with which failure text, and which
// are read back. The rows are the tables' own literal rows; the behaviour they stand for is checked in
// HwTablesTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdring/KeldaL2HwTables.h"

namespace {

struct Row {
  char const* field;
  bool written;
  int checkAt;
  char const* text;
  bool returned;
};

struct Form {
  char const* name;
  std::vector<Row> rows;
};

constexpr bool W = true;   // written
constexpr bool R = true;   // read back
constexpr bool n = false;  // not

std::vector<Form> const kForms = {
    {"sourceVp",
     {{"sdTagMode", n, 9, "e.sdTagMode() == 1", n},
      {"vfi", W, 1, "e.vfi() == param.vfi()", R},
      {"entryType", W, 2, "e.entryType() == 1", n},
      {"cmlFlagsNew", W, 3, "e.cmlFlagsNew() == param.cmlFlagsNew()", R},
      {"cmlFlagsMove", W, 4, "e.cmlFlagsMove() == param.cmlFlagsMove()", R},
      {"tpidEnable", W, 5, "e.tpidEnable() == param.tpidEnable()", R},
      {"disableVlanChecks", W, 12, "e.disableVlanChecks() == param.disableVlanChecks()", R},
      {"networkPort", W, 13, "e.networkPort() == param.networkPort()", R},
      {"classId", W, 6, "e.classId() == param.classId()", R},
      {"srcModid", W, 7, "e.srcModid() == param.srcModid()", R},
      {"srcPort", W, 8, "e.srcPort() == param.srcPort()", R},
      {"ipv4L3Enable", W, 10, "e.ipv4L3Enable() == param.ipv4Enabled()", n},
      {"ipmcv4Enable", W, 0, "", R},
      {"ipv6L3Enable", W, 11, "e.ipv6L3Enable() == param.ipv6Enabled()", R},
      {"trustDscpV4", W, 17, "e.trustDscpV4() == param.trustDscp()", R},
      {"trustDscpV6", W, 0, "", n},
      {"trustDscpPtr", W, 18, "e.trustDscpPtr() == param.trustDscpProfile()", R},
      {"trustDot1PPtr", W, 19, "e.trustDot1PPtr() == param.trustCosProfile()", R},
      {"dot1PRemapPointer", W, 20, "e.dot1PRemapPointer() == param.remapProfile()", n},
      {"flexCtrPoolNumber", W, 14, "e.flexCtrPoolNumber() == param.flexCtrPoolId()", R},
      {"flexCtrOffsetMode", W, 15, "e.flexCtrOffsetMode() == param.flexCtrOffsetMode()", R},
      {"flexCtrBaseCounterIdx", W, 16, "e.flexCtrBaseCounterIdx() == param.flexCtrBaseCounterIdx()", R}}},
    {"vfi",
     {{"bcIndex", W, 1, "e.bcIndex() == param.uucIndx()", n},
      {"uucIndex", W, 2, "e.uucIndex() == param.uucIndx()", R},
      {"umcIndex", W, 3, "e.umcIndex() == param.umcIndx()", R},
      {"stg", W, 6, "e.stg() == param.stg()", n},
      {"membershipProfilePtr", W, 7, "e.membershipProfilePtr() == param.membershipProfilePtr()", n},
      {"vfiProfilePtr", W, 8, "e.vfiProfilePtr() == param.vfiProfilePtr()", n},
      {"l3Iif", W, 4, "e.l3Iif() == param.l3Iif()", R},
      {"protocolPktIndex", W, 5, "e.protocolPktIndex() == param.protocolPktIndex()", R},
      {"classId, vfiClassId", n, 9, "!( e.isVfiClassIdValid() && e.isClassIdValid() )", n},
      {"classId", W, 10, "e.classId() == param.vfiClassId()", R},
      {"vfiClassId", W, 11, "e.vfiClassId() == param.vfiClassId()", R},
      {"flexCtrPoolNumber", W, 12, "e.flexCtrPoolNumber() == param.flexCtrPoolId()", R},
      {"flexCtrOffsetMode", W, 13, "e.flexCtrOffsetMode() == param.flexCtrOffsetMode()", R},
      {"flexCtrBaseCounterIdx", W, 14, "e.flexCtrBaseCounterIdx() == param.flexCtrBaseCounterIdx()", R}}},
    {"egrVfi",
     {{"flexCtrPoolNumber", W, 1, "e.flexCtrPoolNumber() == param.flexCtrPoolId()", R},
      {"flexCtrOffsetMode", W, 2, "e.flexCtrOffsetMode() == param.flexCtrOffsetMode()", R},
      {"flexCtrBaseCounterIdx", W, 3, "e.flexCtrBaseCounterIdx() == param.flexCtrBaseCounterIdx()", R},
      {"stg", W, 4, "e.stg() == param.stg()", R},
      {"ovid", W, 6, "e.ovid() == entryId", n},
      {"enEfilter", W, 7, "e.enEfilter() == 1", n},
      {"membershipProfilePtr", W, 5, "e.membershipProfilePtr() == entryId", n}}},
    // The ingress check also compares what the writer puts in place of the outer key VLAN and the trunk or
    // port source (the inner VLAN, the source field) and the action bit set without an outer VLAN.
    {"vlanXlate",
     {{"t", W, 6, "e.t() == param.lag()", R},
      {"tgid", W, 10, "e.tgid() == param.tgid()", R},
      {"sourceField", W, 5, "e.sourceField() == param.sourceField()", n},
      {"portNum", W, 11, "e.portNum() == param.port()", R},
      {"moduleId", W, 12, "e.moduleId() == param.moduleId()", R},
      {"sourceType", W, 0, "", n},
      {"mplsAction", W, 1, "e.mplsAction() == param.svpValid()", R},
      {"disableVlanChecks", W, 0, "", R},
      {"sourceVp", W, 2, "e.sourceVp() == param.svp()", R},
      {"ivid", W, 3, "e.ivid() == param.vlanId().value()", n},
      {"ovid", W, 4, "e.ovid() == param.vlanId().value()", R},
      {"keyType", W, 13, "e.keyType() == 5", n},
      {"keyType", n, 14, "e.keyType() == 4", n},
      {"vlanActionValid", W, 7, "e.vlanActionValid() == param.outVlanValid()", R},
      {"vlanActionValid", n, 8, "e.vlanActionValid() == 1", n},
      {"newOvid", W, 9, "e.newOvid() == param.outVlanId()", R},
      {"tagActionProfilePtr", W, 15, "e.tagActionProfilePtr() == param.tagActionProfilePtr()", R}}},
    {"vlanXlateVxlanDip",
     {{"dip", W, 1, "e.dip() == param.dip().value()", R}, {"keyType", W, 2, "e.keyType() == 0x12", n}}},
    {"egrVlanXlate",
     {{"valid", n, 1, "e.valid() == 1", n},
      {"ovid", W, 2, "e.ovid() == param.vlanId()", n},
      {"ivid", W, 3, "e.ivid() == param.innerVlanId()", n},
      {"portGroupId", W, 4, "e.portGroupId() == param.portGroupId()", n},
      {"newOvid", W, 5, "e.newOvid() == param.outVlanId()", n},
      {"tagActionProfilePtr", W, 6, "e.tagActionProfilePtr() == param.tagActionProfilePtr()", n},
      {"entryType", W, 7, "e.entryType() == 0", n}}},
    {"egrVlanXlateDvp",
     {{"valid", n, 1, "e.valid() == 1", n},
      {"dvp", W, 2, "e.dvp() == param.dvp()", R},
      {"ovid", W, 3, "e.ovid() == param.vlanId()", R},
      {"newOvid", W, 4, "e.newOvid() == param.outVlanId()", R},
      {"newIvid", W, 0, "", n},
      {"tagActionProfilePtr", W, 5, "e.tagActionProfilePtr() == param.tagActionProfilePtr()", R},
      {"entryType", W, 6, "e.entryType() == 1", n}}},
    {"egrVlanXlateVxlanVfi",
     {{"valid", n, 1, "e.valid() == 1", n},
      {"vfi", W, 2, "e.vfi() == param.vfi()", R},
      {"vnId", W, 3, "e.vnId() == param.vni().value()", R},
      {"sdTagActionIfPresent", W, 4, "e.sdTagActionIfPresent() == 0x3", n},
      {"entryType", W, 5, "e.entryType() == 8", n}}},
    {"egrVlanXlateDvpVfi",
     {{"valid", n, 1, "e.valid() == 1", n},
      {"vfi", W, 2, "e.vfi() == param.vfi()", R},
      {"dvp", W, 3, "e.dvp() == param.dvp()", R},
      {"newOvid", W, 4, "e.newOvid() == param.outVlanId()", n},
      {"tagActionProfilePtr", W, 5, "e.tagActionProfilePtr() == param.tagActionProfilePtr()", n},
      {"entryType", W, 6, "e.entryType() == 12", n}}},
    {"ingVtap",
     {{"sotOtagAction", W, 2, "e.sotOtagAction() == param.sotOtagAction()", R},
      {"utOtagAction", W, 1, "e.utOtagAction() == param.utOtagAction()", R},
      {"dtOtagAction", W, 3, "e.dtOtagAction() == param.dtOtagAction()", R},
      {"sotItagAction", W, 4, "e.sotItagAction() == param.sotItagAction()", R},
      {"sotIpriAction", W, 5, "e.sotIpriAction() == param.sotIpriAction()", R},
      {"dtItagAction", W, 0, "", n},
      {"utOpriAction", W, 0, "", n},
      {"utOcfiAction", W, 0, "", n},
      {"sotPotagAction", W, 0, "", n},
      {"sitOtagAction", W, 0, "", n},
      {"sitOpriAction", W, 0, "", n},
      {"sitOcfiAction", W, 0, "", n},
      {"dtPotagAction", W, 0, "", n}}},
    {"egrVtap",
     {{"sotOtagAction", W, 2, "e.sotOtagAction() == param.sotOtagAction()", R},
      {"sotItagAction", W, 0, "", n},
      {"utOtagAction", W, 1, "e.utOtagAction() == param.utOtagAction()", R},
      {"dtOtagAction", W, 3, "e.dtOtagAction() == param.dtOtagAction()", R}}},
};

TEST(HwTableFields, EveryFormHasItsRowsInWriteOrder) {
  for (Form const& form : kForms) {
    SCOPED_TRACE(form.name);
    std::vector<KeldaL2::HwTableField> const got = KeldaL2::hwTableFields(form.name);
    ASSERT_EQ(got.size(), form.rows.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      Row const& want = form.rows[i];
      SCOPED_TRACE(want.field);
      EXPECT_EQ(std::string(got[i].field), want.field);
      EXPECT_EQ(got[i].written, want.written);
      EXPECT_EQ(got[i].checkAt, want.checkAt);
      EXPECT_EQ(std::string(got[i].text), want.text);
      EXPECT_EQ(got[i].returned, want.returned);
      // A field written but not compared or not read back says why.
      if (got[i].written && (got[i].checkAt == 0 || !got[i].returned)) {
        EXPECT_STRNE(got[i].why, "");
      }
    }
  }
  EXPECT_TRUE(KeldaL2::hwTableFields("vlanXlateEcc").empty());
}

}  // namespace
