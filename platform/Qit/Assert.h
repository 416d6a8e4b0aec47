// Broken invariants.
//
// The system stops on a broken invariant (an unsupported chip model, a field a chip type lacks, a buffer
// too short for a field, ...). Every such check goes through QIT_ASSERT or QIT_ASSERT_TEXT, which hand
// the failed expression's text, the source file, the line and the function to the installed handler.
// The agent's default handler traces, logs and aborts the process. Tests install
// Qit::throwingAssertHandler, which throws Qit::AssertionFailure carrying the exact text, so a test can
// check that "len_ >= 14" was the invariant that broke.
#pragma once

#include <exception>
#include <string>

namespace Qit {

class AssertionFailure : public std::exception {
 public:
  AssertionFailure(std::string expression, std::string file, int line, std::string function);
  char const* what() const noexcept override { return expression_.c_str(); }
  std::string const& expression() const { return expression_; }
  std::string const& file() const { return file_; }
  int line() const { return line_; }
  std::string const& function() const { return function_; }

 private:
  std::string expression_;
  std::string file_;
  int line_;
  std::string function_;
};

using AssertHandler = void (*)(char const* expression, char const* file, int line, char const* function);

AssertHandler assertHandler();
// Installs a handler; nullptr restores the default one, which traces, logs and aborts.
void assertHandlerIs(AssertHandler handler);
// The handler tests install: throws AssertionFailure.
void throwingAssertHandler(char const* expression, char const* file, int line, char const* function);

// Reports a broken invariant to the handler. Never returns: a handler that returns is followed by abort().
[[noreturn]] void assertFailed(char const* expression, char const* file, int line, char const* function);
[[noreturn]] void assertFailed(std::string const& expression, char const* file, int line,
                               char const* function);

}  // namespace Qit

// QIT_ASSERT(cond): the failure text is the expression as written.
#define QIT_ASSERT(cond) \
  ((cond) ? (void)0 : ::Qit::assertFailed(#cond, __FILE__, __LINE__, __PRETTY_FUNCTION__))

// QIT_ASSERT_TEXT(cond, text): the failure text is `text` (a char const* or std::string, evaluated only on
// failure), for invariants whose message is not the expression, e.g. "unsupported chip type" or
// "len_ >= 14" built from the field's length.
#define QIT_ASSERT_TEXT(cond, text) \
  ((cond) ? (void)0 : ::Qit::assertFailed((text), __FILE__, __LINE__, __PRETTY_FUNCTION__))

// QIT_ASSERT_AT(cond, text, file): as QIT_ASSERT_TEXT with a named source file (the entry views report
// their failures under one component name).
#define QIT_ASSERT_AT(cond, text, file) \
  ((cond) ? (void)0 : ::Qit::assertFailed((text), (file), __LINE__, __PRETTY_FUNCTION__))
