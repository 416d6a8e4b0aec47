#include <gtest/gtest.h>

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
}
