/*
 * Formats, logs, traces and fails assertions, then compares the text and counters that result. The
 * logging tests put a manual clock and a capturing sink in scope before the first message, so
 * record times and rate-limit windows depend on explicit advances alone. Handles keep running
 * totals beside the held-back count that travels with a record. Trace levels are set by component
 * name or through the environment and read back as bit masks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"

namespace {

struct WithStringValue {
  std::string stringValue() const { return "Value('X')"; }
};
enum class Plain { a = 3 };

// Where the conversion letter and the argument disagree, the argument's type decides: 2.75 under
// %d stays 2.75, "seven" under %d is text, and true under %s is the word. Width still applies, so
// -42 under %5d gets two leading spaces.
TEST(Format, fillsPlaceholdersByTheArgumentsKind) {
  struct Case {
    std::string got, want;
  } const cases[] = {
      {Qit::format("Parity error detected (chip: %s, table: %d, index: %d) is corrected.", "chip0", 5, 17),
       "Parity error detected (chip: chip0, table: 5, index: 17) is corrected."},
      {Qit::format("%5d|%-4u|%08x|%#X|%o", -42, 7u, 0xbeefu, 255, 8), "  -42|7   |0000beef|0XFF|10"},
      {Qit::format("%llu %lld %hhu", std::uint64_t(18446744073709551615ull), std::int64_t(-1),
                   std::uint8_t(200)),
       "18446744073709551615 -1 200"},
      {Qit::format("%.2f %g %d", 1.5, 0.25, 2.75), "1.50 0.25 2.75"},
      {Qit::format("%s %s %s %d", std::string("std"), true, WithStringValue{}, Plain::a),
       "std true Value('X') 3"},
      {Qit::format("%d is text, %5s|%-5s|%.2s", "seven", "ab", "cd", "xyz"), "seven is text,    ab|cd   |xy"},
      {Qit::format("100%% of %s", "it"), "100% of it"},
      // Missing arguments leave the placeholder; extra ones are ignored; a lone '%' stays.
      {Qit::format("%s and %d", "one"), "one and %d"},
      {Qit::format("done", 1, 2), "done"},
      {Qit::format("50%", 1), "50%"},
      {Qit::format("%c%c", 'o', 'k'), "ok"},
  };
  for (auto const& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Log, aMessageIsWrittenWithItsHandlesNameSeverityAndFilledFormat) {
  Qit::ManualClockScope clock(10.0);
  Qit::CapturingLogSink logs;
  Qit::LogHandle h("KELDA_VIRTUALPORT_RESOURCE_FULL", 3,
                   "Hardware resources are insufficient to add virtual port for %s", "explanation",
                   Qit::NoActionRequired, 0.0, 1.0, 0);
  Qit::log(h, "vtep 10.0.0.1");
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDA_VIRTUALPORT_RESOURCE_FULL");
  EXPECT_EQ(logs.records[0].severity, 3);
  EXPECT_EQ(logs.records[0].text,
            "Hardware resources are insufficient to add virtual port for vtep 10.0.0.1");
  EXPECT_DOUBLE_EQ(logs.records[0].time, 10.0);
  EXPECT_EQ(h.recommendedAction(), Qit::NoActionRequired);
}

TEST(Log, theRateLimitHoldsBackABurstAndReportsTheCountWithTheNextMessage) {
  Qit::ManualClockScope clock(0.0);
  Qit::CapturingLogSink logs;
  Qit::LogHandle h("TEST_FLOOD", 4, "event %d", "", Qit::NoActionRequired, 0.0, 1.0, 0);
  // Three messages per window: events 0 to 2 are written and 3 to 9 are held back, the seven
  // counted below.
  h.burstLimitIs(3);
  for (int i = 0; i < 10; ++i) Qit::log(h, i);
  ASSERT_EQ(logs.records.size(), 3u);
  EXPECT_EQ(logs.records[2].text, "event 2");
  EXPECT_EQ(h.suppressed(), 7u);
  // Still within the window: held back.
  Qit::activityManager()->clock()->advance(0.999);
  Qit::log(h, 10);
  EXPECT_EQ(logs.records.size(), 3u);
  // A new window: written, with the count of what was held back.
  Qit::activityManager()->clock()->advance(0.001);
  // The window opened at 0 and lasts one second, so 0.999 + 0.001 lands on its end, which already
  // belongs to the next window. The count is seven plus event 10.
  Qit::log(h, 11);
  ASSERT_EQ(logs.records.size(), 4u);
  EXPECT_EQ(logs.records[3].text, "event 11");
  EXPECT_EQ(logs.records[3].suppressed, 8u);
  Qit::log(h, 12);
  EXPECT_EQ(logs.records[4].suppressed, 0u);
}

TEST(Log, aMinimumIntervalSpacesMessagesAndTheLimitCanBeOff) {
  Qit::ManualClockScope clock(0.0);
  Qit::CapturingLogSink logs;
  // Asks for 2.0 seconds between messages: a goes out at 0, b at 1.5 is held back, and c at
  // exactly 2.0 goes out.
  Qit::LogHandle spaced("TEST_SPACED", 5, "%s", "", Qit::NoActionRequired, 2.0, 1.0, 0);
  Qit::log(spaced, "a");
  Qit::activityManager()->clock()->advance(1.5);
  Qit::log(spaced, "b");
  Qit::activityManager()->clock()->advance(0.5);
  Qit::log(spaced, "c");
  ASSERT_EQ(logs.records.size(), 2u);
  EXPECT_EQ(logs.records[1].text, "c");
  EXPECT_EQ(logs.records[1].suppressed, 1u);

  // A zero where the other handles pass 1.0 turns the limit off, so a hundred messages at one
  // instant are all written.
  Qit::LogHandle unlimited("TEST_UNLIMITED", 5, "%d", "", Qit::NoActionRequired, 0.0, 0.0, 0);
  for (int i = 0; i < 100; ++i) Qit::log(unlimited, i);
  EXPECT_EQ(unlimited.written(), 100u);
}

TEST(Log, aResetGivesEveryHandleTheRateLimitOfANewProcess) {
  Qit::ManualClockScope clock(0.0);
  Qit::CapturingLogSink logs;
  Qit::LogHandle burst("TEST_BURST", 4, "%d", "", Qit::NoActionRequired, 0.0, 1.0, 0);
  Qit::LogHandle spaced("TEST_SPACED_RESET", 4, "%d", "", Qit::NoActionRequired, 5.0, 1.0, 0);
  burst.burstLimitIs(2);
  for (int i = 0; i < 4; ++i) Qit::log(burst, i);
  Qit::log(spaced, 0);
  Qit::log(spaced, 1);
  ASSERT_EQ(logs.records.size(), 3u);
  // Within the same window and minimum interval, as a second run on the same clock would be.
  Qit::LogHandle::resetRateLimits();
  // There is room for two again, so 4 and 5 are written and 6 is held back; spaced writes although
  // its five seconds have not passed. That makes three more records.
  Qit::log(burst, 4);
  Qit::log(burst, 5);
  Qit::log(burst, 6);
  Qit::log(spaced, 2);
  ASSERT_EQ(logs.records.size(), 6u);
  EXPECT_EQ(logs.records[3].text, "4");
  EXPECT_EQ(logs.records[3].suppressed, 0u) << "the held-back count belongs to the earlier run";
  EXPECT_EQ(logs.records[4].text, "5");
  EXPECT_EQ(logs.records[5].name, "TEST_SPACED_RESET");
  EXPECT_EQ(logs.records[5].suppressed, 0u);
  // Totals and the burst limit are kept.
  EXPECT_EQ(burst.written(), 4u);
  // Messages 2 and 3 before the reset and 6 after it: this total runs on, unlike the count
  // attached to a record.
  EXPECT_EQ(burst.suppressed(), 3u);
  EXPECT_EQ(burst.burstLimit(), 2u);
}

TEST(Log, everyLiveHandleIsListedByNameEvenWhenComponentsShareAName) {
  auto before = Qit::LogHandle::instances("TEST_SHARED").size();
  {
    Qit::LogHandle a("TEST_SHARED", 6, "%s", "", Qit::NoActionRequired, 0.0, 1.0, 0);
    Qit::LogHandle b("TEST_SHARED", 6, "%s", "", Qit::NoActionRequired, 0.0, 1.0, 0);
    auto found = Qit::LogHandle::instances("TEST_SHARED");
    ASSERT_EQ(found.size(), before + 2);
    // Handles are listed in the order they were made, so the first new one follows those counted
    // before.
    EXPECT_EQ(found[before], &a);
  }
  EXPECT_EQ(Qit::LogHandle::instances("TEST_SHARED").size(), before);
}

TEST(Trace, levelsSetByNameReachEveryHandleOfTheComponentAndLaterOnes) {
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle own("TestOwnHandle", false);
  Qit::TraceHandle::levelIs("TestOwnHandle", 3, true);
  EXPECT_TRUE(own.enabled(3));
  EXPECT_TRUE(Qit::TraceHandle::handle("TestOwnHandle").enabled(3));
  Qit::TraceHandle later("TestOwnHandle", false);
  EXPECT_EQ(later.mask(), 1u << 3);
  QTRACE(later, 3, "x=" << 1);
  ASSERT_EQ(sink.messages("TestOwnHandle"), std::vector<std::string>{"x=1"});
  // The stored text starts with the function's name, here TestBody, which gtest generates for a
  // test; messages() gave the text without it.
  EXPECT_EQ(sink.records[0].text.rfind("TestBody x=1", 0), 0u);
  Qit::TraceHandle::maskIs("TestOwnHandle", 0);
  EXPECT_FALSE(own.enabled(3));
}

TEST(Trace, theEnvironmentSwitchesLevelsOfHandlesMadeAfterwards) {
  // Component names separated by commas, each with an optional level or range after a slash. 2-4
  // sets bits 2, 3 and 4 (4 + 8 + 16 = 0x1c), and a bare name sets levels 0 to 9 (0x3ff).
  setenv("QITTRACE", "TestEnvA/2-4,TestEnvB/7,TestEnvC", 1);
  // These have to be made while the variable is set; the masks they took outlast its removal.
  Qit::TraceHandle a("TestEnvA"), b("TestEnvB"), c("TestEnvC"), d("TestEnvD");
  unsetenv("QITTRACE");
  EXPECT_EQ(a.mask(), 0x1cu);
  EXPECT_EQ(b.mask(), 1u << 7);
  EXPECT_EQ(c.mask(), 0x3ffu);
  EXPECT_EQ(d.mask(), 0u);
}

TEST(Trace, coverageFormatsAStatementAtAnOffLevelWithoutWritingIt) {
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle h("TestCoverage", true);
  auto before = Qit::traceCoverageCount();
  int formatted = 0;
  auto count = [&] { return ++formatted; };
  QTRACE(h, 9, "n=" << count());
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(Qit::traceCoverageCount(), before + 1);
  EXPECT_TRUE(sink.records.empty());
}

TEST(AssertDefault, theDefaultHandlerTracesLogsAndAborts) {
  EXPECT_DEATH(
      {
        Qit::assertHandlerIs(nullptr);
        QIT_ASSERT(1 == 2);
      },
      "QIT_ASSERTION_FAILED-2: Assertion \"1 == 2\" failed in");
}

}  // namespace
