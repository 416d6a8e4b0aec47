// Entry point of every test program: a broken invariant throws Qit::AssertionFailure instead of aborting,
// so tests can check which invariant broke.
#include <gtest/gtest.h>

#include "Qit/Assert.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Qit::assertHandlerIs(Qit::throwingAssertHandler);
  return RUN_ALL_TESTS();
}
