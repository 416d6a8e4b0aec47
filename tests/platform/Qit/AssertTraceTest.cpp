#include <gtest/gtest.h>

#include <cstdlib>

#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "support/ExpectAssert.h"

namespace {

int formatted = 0;
struct Counted {};
std::ostream& operator<<(std::ostream& os, Counted) {
  ++formatted;
  return os << "counted";
}

}  // namespace

TEST(Assert, aBrokenInvariantCarriesItsExactText) {
  EXPECT_QIT_ASSERT(QIT_ASSERT(1 + 1 == 3), "1 + 1 == 3");
  EXPECT_QIT_ASSERT(QIT_ASSERT_TEXT(false, std::string("len_ >= ") + std::to_string(14)), "len_ >= 14");
  EXPECT_NO_THROW(QIT_ASSERT(true));
}

TEST(Trace, aStatementAtALevelThatIsOffFormatsNothing) {
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle& h = Qit::TraceHandle::handle("TestComponent");
  h.maskIs(0);
  formatted = 0;
  QTRACE(h, 8, "value " << Counted{});
  EXPECT_EQ(formatted, 0);
  EXPECT_TRUE(sink.records.empty());

  h.levelIs(8, true);
  QTRACE(h, 8, "value " << Counted{});
  EXPECT_EQ(formatted, 1);
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0].facility, "TestComponent");
  EXPECT_EQ(sink.records[0].level, 8);
  // The line begins with the function that traced.
  EXPECT_EQ(sink.records[0].text.rfind("TestBody value counted", 0), 0u);
  EXPECT_EQ(&Qit::TraceHandle::handle("TestComponent"), &h);
  h.levelIs(8, false);
}

// The process-wide word QTRACE tests first: while it is zero the handle expression is not evaluated; levels
// set by name before the handle is made, coverage, and a handle's end all keep it in step.
TEST(Trace, theProcessWordGatesTheHandleAndFollowsEveryWayALevelIsSet) {
  Qit::CapturingTraceSink sink;
  int named = 0;
  auto handleOf = [&](char const* name) -> Qit::TraceHandle& {
    ++named;
    return Qit::TraceHandle::handle(name);
  };
  ASSERT_FALSE(Qit::TraceHandle::anyFormats());
  QTRACE(handleOf("TestGateLater"), 3, "off");
  EXPECT_EQ(named, 0);

  // Levels set by name reach a handle made afterwards, through the word.
  Qit::TraceHandle::levelIs("TestGateLater", 3, true);
  EXPECT_TRUE(Qit::TraceHandle::anyFormats());
  QTRACE(handleOf("TestGateLater"), 3, "on " << 1);
  QTRACE(handleOf("TestGateLater"), 4, "level off");
  EXPECT_EQ(named, 2);
  ASSERT_EQ(sink.messages("TestGateLater"), std::vector<std::string>{"on 1"});
  Qit::TraceHandle::levelIs("TestGateLater", 3, false);
  EXPECT_FALSE(Qit::TraceHandle::anyFormats());

  {
    Qit::TraceHandle covered("TestGateCovered", true);
    EXPECT_TRUE(Qit::TraceHandle::anyFormats());
    covered.coverageIs(false);
    EXPECT_FALSE(Qit::TraceHandle::anyFormats());
    covered.levelIs(9, true);
    EXPECT_TRUE(Qit::TraceHandle::anyFormats());
  }
  EXPECT_FALSE(Qit::TraceHandle::anyFormats());

  setenv("QITTRACE", "TestGateEnv/5", 1);
  Qit::TraceHandle::maskIs("TestGateOther", 0);  // any change counts again
  EXPECT_TRUE(Qit::TraceHandle::anyFormats());
  QTRACE(handleOf("TestGateEnv"), 5, "from the environment");
  EXPECT_EQ(sink.messages("TestGateEnv"), std::vector<std::string>{"from the environment"});
  unsetenv("QITTRACE");
  Qit::TraceHandle::maskIs("TestGateEnv", 0);
  EXPECT_FALSE(Qit::TraceHandle::anyFormats());
}

// quietAt answers what QTRACE would do at a level: quiet exactly when a statement there is not formatted.
// The accessor form names its handle only while the process word is not zero.
TEST(Trace, quietAtIsTheProcessWordThenTheLevelOrCoverage) {
  int named = 0;
  auto handleOf = [&]() -> Qit::TraceHandle& {
    ++named;
    return Qit::TraceHandle::handle("TestQuiet");
  };
  ASSERT_FALSE(Qit::TraceHandle::anyFormats());
  EXPECT_TRUE(Qit::TraceHandle::quietAt(5, handleOf));
  EXPECT_TRUE(Qit::TraceHandle::quietAt(Qit::TraceHandle::anyLevel, handleOf));
  EXPECT_EQ(named, 0);

  Qit::TraceHandle& h = handleOf();
  struct Case {
    std::uint32_t mask;
    bool coverage;
    int level;
    bool quiet;
  };
  Case const cases[] = {
      {0, false, 5, true},
      {0, false, Qit::TraceHandle::anyLevel, true},
      {1u << 5, false, 5, false},
      {1u << 5, false, 4, true},
      {1u << 5, false, Qit::TraceHandle::anyLevel, false},
      {1u << 9, false, 9, false},
      {0, true, 5, false},  // coverage formats every level
      {0, true, Qit::TraceHandle::anyLevel, false},
      {0, true, 12, false},  // out of range: only coverage formats it
      {1u << 9, false, 12, true},
  };
  for (Case const& c : cases) {
    h.maskIs(c.mask);
    h.coverageIs(c.coverage);
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " coverage " << c.coverage << " level "
                                    << c.level);
    EXPECT_EQ(h.quietAt(c.level), c.quiet);
    EXPECT_EQ(Qit::TraceHandle::quietAt(c.level, handleOf), c.quiet);
    if (c.level != Qit::TraceHandle::anyLevel) {
      EXPECT_EQ(c.quiet, !h.formats(c.level));  // QTRACE's own test
    }
  }
  h.maskIs(0);
  h.coverageIs(false);
  EXPECT_FALSE(Qit::TraceHandle::anyFormats());
}
