// What keldal2-host writes for people and scripts: aligned step lines whatever the times, and no sentinel
// in the JSON summary.
#include <gtest/gtest.h>

#include <sstream>

#include "Report.h"
#include "RunResult.h"

namespace {

using KeldaHost::Report;

TEST(Report, stepLinesAndAnswersAlignWhenTimesOutgrowTheColumn) {
  std::ostringstream out, err;
  Report report(Report::Mode::normal, out, err);
  // The largest time is told before the first step, since a line already written cannot be widened
  // when a later time needs more digits.
  report.timeSpanIs(2e7);
  report.step(0, "ok", "first");
  report.step(12.5, "failed", "second");
  report.step(2e7, "ok", "last");
  report.answer("one\ntwo");
  std::istringstream lines(out.str());
  std::vector<std::size_t> textAt;
  for (std::string line; std::getline(lines, line);) {
    for (char const* text : {"first", "second", "last", "| one", "| two"}) {
      if (line.find(text) != std::string::npos) textAt.push_back(line.find(text));
    }
  }
  // Three steps and two answer lines; without this count a text missing from the output would pass
  // the comparison below unnoticed.
  ASSERT_EQ(textAt.size(), 5u) << out.str();
  for (auto at : textAt) EXPECT_EQ(at, textAt[0]) << out.str();
  EXPECT_NE(out.str().find("+20000000.000  last"), std::string::npos) << out.str();
  EXPECT_TRUE(err.str().empty());
}

TEST(Report, theJsonSummaryHasNullWhereThereIsNoneAndCountsTheScenariosSteps) {
  KeldaHost::RunResult r;
  r.started = true;
  r.scenarioSteps = 2;
  // SIZE_MAX as the step index marks a line that belongs to no scenario step, and it has to come
  // out as null.
  r.steps.push_back({SIZE_MAX, "host", 0, "ok", "plug-in loaded", "", ""});
  r.steps.push_back({0, "advance", 1, "ok", "advanced 1 s", "t.json:1:2: steps[0].advance", ""});
  r.steps.push_back({1, "expect", 1, "ok", "holds: agent active", "t.json:2:2: steps[1].expect.agent", ""});
  r.steps.push_back({1, "expect", 1, "failed", "expected chip 0 present, found no chip",
                     "t.json:2:9: steps[1].expect.chips", ""});
  auto j = r.toJson();
  EXPECT_TRUE(j["staging"]["l2xReference"].is_null());
  EXPECT_TRUE(j["steps"][0]["step"].is_null());
  EXPECT_EQ(j["steps"][1]["step"], 1);
  EXPECT_EQ(j["steps"][3]["where"], "t.json:2:9: steps[1].expect.chips");
  EXPECT_FALSE(j["steps"][2].contains("where"));
  // Four records but two scenario steps: the host line and the advance, though both ok, are not
  // counted as held.
  EXPECT_EQ(j["stepCounts"], (nlohmann::json{{"steps", 2}, {"held", 1}, {"failed", 1}, {"notRun", 0}}));
  // Once set, the same field gives its number, so the null above stands for the unset value alone.
  r.l2xReference = 3;
  EXPECT_EQ(r.toJson()["staging"]["l2xReference"], 3);
}

}  // namespace
