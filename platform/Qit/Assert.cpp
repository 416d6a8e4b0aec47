#include "Qit/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "Qit/Trace.h"

namespace Qit {

AssertionFailure::AssertionFailure(std::string expression, std::string file, int line, std::string function)
    : expression_(std::move(expression)), file_(std::move(file)), line_(line), function_(std::move(function)) {}

namespace {

void defaultAssertHandler(char const* expression, char const* file, int line, char const* function) {
  std::string text = std::string("assertion failed: ") + expression;
  traceHelper("Qit", "<unknown>", text, 0, true, file, line, function);
  std::fprintf(stderr, "%s:%d: %s: assertion failed: %s\n", file, line, function, expression);
  std::fflush(stderr);
  std::abort();
}

AssertHandler currentHandler = defaultAssertHandler;

}  // namespace

AssertHandler assertHandler() { return currentHandler; }

void assertHandlerIs(AssertHandler handler) { currentHandler = handler ? handler : defaultAssertHandler; }

void throwingAssertHandler(char const* expression, char const* file, int line, char const* function) {
  throw AssertionFailure(expression, file, line, function);
}

void assertFailed(char const* expression, char const* file, int line, char const* function) {
  currentHandler(expression, file, line, function);
  std::abort();
}

void assertFailed(std::string const& expression, char const* file, int line, char const* function) {
  assertFailed(expression.c_str(), file, line, function);
}

}  // namespace Qit
