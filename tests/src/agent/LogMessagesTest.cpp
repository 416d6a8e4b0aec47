// The shared message sets: each including component builds its own handles with the texts given.
#include <gtest/gtest.h>

#include "Qit/LogHandle.h"
#include "common/KeldaL2HwLogMessages.h"
#include "common/KeldaL2IntfLogMessages.h"

TEST(LogMessages, aCorrectedParityErrorIsLoggedAsOneFilledText) {
  Qit::CapturingLogSink logs;
  KeldaL2::logParityCorrected("chip0", 5, 17);
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "HARDWARE_PERR_CORRECTED");
  EXPECT_EQ(logs.records[0].severity, 6);
  EXPECT_EQ(
      logs.records[0].text,
      "Parity error detected in a Kelda switching ASIC (chip: chip0, table: 5, index: 17) is corrected.");
}

TEST(LogMessages, everyHandleOfBothSetsExistsWithTheFrameworkRateValues) {
  for (char const* name :
       {"HARDWARE_DISRUPTIVE_RESTART", "HARDWARE_PERR_FATAL", "HARDWARE_PERR_CORRECTABLE",
        "HARDWARE_PERR_CORRECTED", "HARDWARE_VERIFY_AGENT_FAILED", "HARDWARE_VERIFY_AGENT_RETRY_NEEDED",
        "HARDWARE_EXCESSIVE_MULTIPLE_BIT_ERRORS", "LINEPROTO_UPDOWN", "INTF_MAX_MTU_EXCEEDED"}) {
    auto handles = Qit::LogHandle::instances(name);
    ASSERT_FALSE(handles.empty()) << name;
    EXPECT_EQ(handles.back()->minimumInterval(), 0.0) << name;
    EXPECT_EQ(handles.back()->rateInterval(), 1.0) << name;
    EXPECT_EQ(handles.back()->flags(), 0u) << name;
  }
  EXPECT_EQ(KeldaL2::HARDWARE_EXCESSIVE_MULTIPLE_BIT_ERRORS.recommendedAction(), Qit::ContactSupport);
  EXPECT_EQ(KeldaL2::HARDWARE_VERIFY_AGENT_FAILED.explanation(), "%s Agent will restart");
  EXPECT_NE(KeldaL2::LINEPROTO_UPDOWN.explanation().find("come up or down.  If it"), std::string::npos);
}
