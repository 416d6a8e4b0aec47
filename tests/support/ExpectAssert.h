// EXPECT_QIT_ASSERT(statement, "text"): the statement breaks the invariant whose failure text is "text".
#pragma once

#include <gtest/gtest.h>

#include "Qit/Assert.h"

// Runs the statement once and compares the caught failure's expression with the text for exact
// equality, so a substring does not match. A statement that throws nothing fails the flag check at
// the end, while any other exception type passes through uncaught. Both checks are non-fatal, so
// the test continues after a mismatch. A comma outside parentheses in the statement would split
// the macro's arguments.
#define EXPECT_QIT_ASSERT(statement, text)                                               \
  do {                                                                                   \
    bool qitAsserted_ = false;                                                           \
    try {                                                                                \
      statement;                                                                         \
    } catch (::Qit::AssertionFailure const& failure) {                                   \
      qitAsserted_ = true;                                                               \
      EXPECT_EQ(std::string(failure.expression()), std::string(text));                   \
    }                                                                                    \
    EXPECT_TRUE(qitAsserted_) << "expected the invariant \"" << (text) << "\" to break"; \
  } while (0)
