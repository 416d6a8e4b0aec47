// The trace lines of the command ring whose wording others rely on (the debug shell, log readers).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Qit/Trace.h"
#include "src/cmdring/helpers/CmdRingWorld.h"

namespace {

using CmdRingTest::World;

// Compares whole lines, so a changed space or word in a trace counts as missing.
bool has(std::vector<std::string> const& lines, std::string const& text) {
  return std::any_of(lines.begin(), lines.end(), [&](std::string const& l) { return l == text; });
}

class CmdRingTraces : public ::testing::Test {
 protected:
  // The levels are switched on before a test builds its World, and off again in the destructor so
  // that later tests don't inherit them.
  CmdRingTraces() {
    for (int l = 0; l < 10; ++l) {
      Qit::TraceHandle::levelIs("KeldaL2CmdRing", l, true);
    }
  }
  ~CmdRingTraces() override {
    for (int l = 0; l < 10; ++l) {
      Qit::TraceHandle::levelIs("KeldaL2CmdRing", l, false);
    }
  }
  Qit::CapturingTraceSink sink;
};

TEST_F(CmdRingTraces, WritePathsAndAttach) {
  World w(2, 4);
  auto& accel = w.accel();
  // Building the World may trace too; clearing here leaves only the lines of the calls below.
  sink.records.clear();
  accel.programVfi(5);  // no coprocessor attached: silent
  EXPECT_TRUE(sink.messages("KeldaL2CmdRing").empty());
  accel.programEvtap(5);
  EXPECT_EQ(sink.messages("KeldaL2CmdRing"),
            (std::vector<std::string>{"SchanAccelSm::programEvtapentryId: 5"}));

  // The chip must exist before the insert, because the coprocessor is attached only while its chip
  // exists. Module 3 gives coprocessor id 100 + 3, hence cop103 in the line. Module 1 gets no chip
  // below, so its insert leaves it unattached.
  w.chip(3);
  sink.records.clear();
  w.insert(3, 2);
  auto const lines = sink.messages("KeldaL2CmdRing");
  EXPECT_TRUE(has(lines, "handleAttachedCoprocessor, cop: KeldaL2-cop103, module: 3 attached: 1"));
  w.insert(1, 0);  // inserted, never attached
  sink.records.clear();
  accel.programEgrVlanXlate(1, 4, KeldaCentral::cmdsTypeEgrVlanXlate);
  EXPECT_EQ(
      sink.messages("KeldaL2CmdRing"),
      (std::vector<std::string>{"SchanAccelSm::programSingleChipTable module 1 not attached  for cmdsType 48 "
                                "tbl egrVlanXlateTable-0"}));
}

}  // namespace
