// The agent writes no ring-buffer trace file in the host tests that play scenarios in this process.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct NoTraceFile : ::testing::Environment {
  void SetUp() override { setenv("BLINKLOG_DISABLE", "1", 1); }
};
[[maybe_unused]] auto* const noTraceFile = ::testing::AddGlobalTestEnvironment(new NoTraceFile);

}  // namespace
