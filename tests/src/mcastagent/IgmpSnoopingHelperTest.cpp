// The IGMP snooping hardware helper: the records its operations write, and its self-check, one table of
// rules.
#include <gtest/gtest.h>

#include <cstdlib>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaL2Config.h"
#include "Kest/TimerWheel.h"
#include "Qit/ActivityManager.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "mcastagent/KeldaL2IgmpSnoopingSmHelper.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

using Bridging::VlanId;
using KeldaL2::IgmpSnoopingSmHelper;
using VlanStatus = Bridging::IgmpSnooping::VlanStatus;

namespace {

struct IgmpHelperTest : ::testing::Test {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd = new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  Qit::Ptr<KeldaL2::KeldaL2CommonMulticastData> scmd =
      KeldaL2::keldaL2CommonMulticastDataFactory("mcastCommon", nullptr, KeldaL2::l2mcStagingConfigFactory());
  Qit::Ptr<Bridging::IgmpSnooping::HwConfig> hw = new Bridging::IgmpSnooping::HwConfig("hw");
  Qit::Ptr<KeldaCentral::KeldaL2Config> config = new KeldaCentral::KeldaL2Config("layer2");
  Qit::Ptr<Ozo::VerifyData> verify = new Ozo::VerifyData;
  Qit::Ptr<IgmpSnoopingSmHelper> helper =
      KeldaL2::igmpSnoopingSmHelperFactory("IgmpSnooping Helper", fcsd, scmd, hw, config);

  IgmpHelperTest() {
    fcsd->verifyDataIs(verify);
    verify->verifyRequiredIs(true);
    unsetenv("SIMULATION_VMID");
  }
  ~IgmpHelperTest() override { unsetenv("SIMULATION_VMID"); }

  std::vector<std::string> mrouters() const {
    std::vector<std::string> out;
    for (auto it = scmd->mrouterIntfIteratorConst(); it; ++it) {
      out.push_back(it.key().stringValue() + (it.value() ? "" : "=false"));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> verifyLines() const {
    std::vector<std::string> out;
    for (auto const& l : verify->cliVerifyOutput()) {
      EXPECT_EQ(l.function, IgmpSnoopingSmHelper::handleVerifySignature);
      out.push_back(l.message);
    }
    return out;
  }
};

}  // namespace

TEST_F(IgmpHelperTest, hwInitSetsTheFloodingCapabilitiesAndAsksNoVerification) {
  hw->pimSwFloodingWhenSnoopingDisabledIs(true);
  hw->linkLocalMulticastSwFloodingWhenSnoopingDisabledIs(true);
  helper->hwInit();
  EXPECT_TRUE(hw->igmpSwFloodingWhenSnoopingDisabled());
  EXPECT_FALSE(hw->pimSwFloodingWhenSnoopingDisabled());
  EXPECT_FALSE(hw->linkLocalMulticastSwFloodingWhenSnoopingDisabled());
  EXPECT_EQ(verify->verifyRequests(), 0u);
}

TEST_F(IgmpHelperTest, snoopingOnAndOffForTheSwitchAndPerVlan) {
  helper->enableSnoopingOnSwitch();
  helper->enableSnoopingOnSwitch();
  EXPECT_TRUE(config->enableSnoopingOnSwitch());
  EXPECT_TRUE(scmd->igmpSnoopingEverEnabled());
  EXPECT_EQ(verify->verifyRequests(), 2u);

  helper->hwEnableSnoopingOnVlan(VlanId(10));
  EXPECT_TRUE(config->snoopedVlan(VlanId(10)));
  helper->hwDisableSnoopingOnVlan(VlanId(10));
  helper->hwDisableSnoopingOnVlan(VlanId(20));
  EXPECT_FALSE(config->snoopedVlan(VlanId(10)));
  EXPECT_FALSE(config->snoopedVlan(VlanId(20)));

  // Off for the switch: the router ports go even while the library still names them.
  helper->routerIntfAllVlansIs("Ethernet1", true);
  helper->updateUnknownIpMulticastInVlan(VlanId(10));
  helper->hwEnableSnoopingOnVlan(VlanId(30));
  helper->disableSnoopingOnSwitch();
  EXPECT_FALSE(config->enableSnoopingOnSwitch());
  EXPECT_TRUE(mrouters().empty());
  EXPECT_FALSE(scmd->programUnknownMcastEntries());
  EXPECT_TRUE(scmd->igmpSnoopingEverEnabled());
  EXPECT_TRUE(config->snoopedVlan(VlanId(30)));
  helper->updateUnknownIpMulticastInVlan(VlanId(99));
  EXPECT_EQ(mrouters(), (std::vector<std::string>{"Ethernet1"}));

  // Without a verification record, or with verification not required, nothing is asked.
  verify->verifyRequiredIs(false);
  helper->enableSnoopingOnSwitch();
  fcsd->verifyDataIs(nullptr);
  helper->disableSnoopingOnSwitch();
  EXPECT_EQ(verify->verifyRequests(), 9u);
}

TEST_F(IgmpHelperTest, theRouterPortSetBecomesExactlyTheLibrarysTrueEntries) {
  scmd->mrouterIntfIs("Ethernet1", false);  // true in the library: kept, made true
  scmd->mrouterIntfIs("Ethernet2", true);   // false in the library: removed
  scmd->mrouterIntfIs("Ethernet3", true);   // unknown to the library: removed
  helper->routerIntfAllVlansIs("Ethernet1", true);
  helper->routerIntfAllVlansIs("Ethernet2", false);
  helper->routerIntfAllVlansIs("Ethernet4", true);
  helper->updateUnknownIpMulticastInVlan(VlanId(1));
  EXPECT_EQ(mrouters(), (std::vector<std::string>{"Ethernet1", "Ethernet4"}));
  EXPECT_TRUE(scmd->programUnknownMcastEntries());

  helper->routerIntfAllVlansDelAll();
  scmd->programUnknownMcastEntriesIs(false);
  helper->updateUnknownIpMulticastInVlan(VlanId(2));
  EXPECT_TRUE(mrouters().empty());
  EXPECT_TRUE(scmd->programUnknownMcastEntries());
}

TEST_F(IgmpHelperTest, theSelfCheckReportsEveryBrokenRule) {
  Qit::Ptr<VlanStatus> status = new VlanStatus(VlanId(10));
  struct Case {
    char const* what;
    bool forwarding;
    bool floodset, onSwitch, snooped;
    std::vector<std::pair<char const*, bool>> library, mrouter;
    std::vector<std::string> reports;
  } const cases[] = {
      {"consistent", true, false, true, true, {{"Ethernet1", true}}, {{"Ethernet1", true}}, {}},
      {"one router port missing",
       true,
       false,
       true,
       true,
       {{"Ethernet1", true}},
       {},
       {"Intf Ethernet1 not in Hivedb", "All router intfs not in Kelda Hivedb"}},
      {"three missing before rule 5",
       true,
       false,
       true,
       true,
       {{"Ethernet1", true}, {"Ethernet2", true}, {"Ethernet3", true}},
       {{"Ethernet9", true}},
       {"Intf Ethernet1 not in Hivedb", "Intf Ethernet2 not in Hivedb", "Intf Ethernet3 not in Hivedb",
        "Intf Ethernet9 not in local collection", "All router intfs not in Kelda Hivedb"}},
      {"a false library entry held",
       true,
       false,
       true,
       true,
       {{"Ethernet1", false}},
       {{"Ethernet1", true}},
       {"Intf Ethernet1 not in local collection"}},
      {"the empty interface is no rule-5 report",
       true,
       false,
       true,
       true,
       {},
       {{"", true}},
       {"All router intfs not in Kelda Hivedb"}},
      {"flags wrong with forwarding",
       true,
       true,
       false,
       false,
       {},
       {{"Ethernet1", true}},
       {"We're not supposed to be using VLAN floodset with forwarding disabled",
        "Snooping is enabled on this VLAN, should be on switch",
        "Snooped VLAN collection should contain this VLAN", "Intf Ethernet1 not in local collection",
        "All router intfs not in Kelda Hivedb",
        "mrouterIntf should be empty when Snooping is disabled on switch"}},
      {"no forwarding: port sets not looked at", false, true, true, false, {{"Ethernet1", true}}, {}, {}},
      {"no forwarding, flags wrong",
       false,
       false,
       false,
       true,
       {},
       {},
       {"We're supposed to be using VLAN floodset with forwarding disabled",
        "Snooped VLAN collection should not contain this VLAN"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    status->useVlanFloodsetIs(c.floodset);
    config->enableSnoopingOnSwitchIs(c.onSwitch);
    config->snoopedVlanIs(VlanId(10), c.snooped);
    helper->routerIntfAllVlansDelAll();
    for (auto const& [i, v] : c.library) helper->routerIntfAllVlansIs(i, v);
    scmd->mrouterIntfDelAll();
    for (auto const& [i, v] : c.mrouter) scmd->mrouterIntfIs(i, v);
    verify = new Ozo::VerifyData;
    fcsd->verifyDataIs(verify);
    helper->handleVerify(VlanId(10), c.forwarding, status);
    EXPECT_EQ(verifyLines(), c.reports);
  }
}

TEST_F(IgmpHelperTest, inSimulationTheFirstBrokenRuleIsRecordedAndStopsTheAgent) {
  setenv("SIMULATION_VMID", "1", 1);
  Qit::Ptr<VlanStatus> status = new VlanStatus(VlanId(10));
  EXPECT_QIT_ASSERT(helper->handleVerify(VlanId(10), true, status),
                    "Snooping is enabled on this VLAN, should be on switch");
  ASSERT_EQ(verify->verifyOutput().size(), 1u);
  Ozo::VerifyOutput const& out = verify->verifyOutput()[0];
  EXPECT_EQ(out.message, "Snooping is enabled on this VLAN, should be on switch");
  EXPECT_EQ(out.fileName, "KeldaL2IgmpSnoopingSmHelper.cpp");
  EXPECT_GT(out.line, 0u);
  EXPECT_EQ(out.function, "handleVerify");
  EXPECT_EQ(out.code, 3u);
  EXPECT_TRUE(verify->cliVerifyOutput().empty());
}

TEST_F(IgmpHelperTest, registeredAndMadeByName) {
  auto const* record = Qit::QitType::type("KeldaL2::IgmpSnoopingSmHelper");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->baseName(), "OzoHelper::OzoHelperIgmpSnoopingSm");
  auto g = Qit::genericIf(helper);
  EXPECT_GE(g->attributeId("keldaL2Config"), 0);
  EXPECT_GE(g->attributeId("hwInit"), 0);
  g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("hwInit"), 0), nullptr,
                 new Qit::GenericIf::List());
  EXPECT_TRUE(hw->igmpSwFloodingWhenSnoopingDisabled());
  // The VLAN hooks take their VLAN under its name.
  for (char const* op :
       {"hwEnableSnoopingOnVlan", "hwDisableSnoopingOnVlan", "updateUnknownIpMulticastInVlan"}) {
    EXPECT_EQ(TestSupport::callByName(g, op, {}), "type mismatch: vlanId") << op;
    EXPECT_EQ(TestSupport::callByName(g, op, {Qit::genericIfValue(true)}), "type mismatch: vlanId") << op;
    EXPECT_EQ(
        TestSupport::callByName(
            g, op, {Qit::genericIfValue(Bridging::VlanId(5)), Qit::genericIfValue(Bridging::VlanId(5))}),
        std::string("unexpected argument for ") + op);
  }
  EXPECT_EQ(TestSupport::callByName(g, "hwEnableSnoopingOnVlan", {Qit::genericIfValue(Bridging::VlanId(5))}),
            "done");
  // The verification pass of one VLAN: VLAN, forwarding flag and the VLAN's status record.
  Qit::Ptr<Qit::GenericIf> const vlan = Qit::genericIfValue(Bridging::VlanId(5));
  EXPECT_EQ(TestSupport::callByName(g, "handleVerify", {vlan}), "type mismatch: forwardingEnabled");
  EXPECT_EQ(TestSupport::callByName(g, "handleVerify", {vlan, Qit::genericIfValue(true)}),
            "type mismatch: vlanStatus");
  EXPECT_EQ(TestSupport::callByName(g, "handleVerify", {vlan, vlan}), "type mismatch: forwardingEnabled");
  EXPECT_EQ(TestSupport::callByName(g, "handleVerify", {Qit::genericIfValue(true)}), "type mismatch: vlanId");
  EXPECT_TRUE(config->snoopedVlan(Bridging::VlanId(5)));
}
