/*
 * Sends every failed check through one process-wide handler pointer, which starts at the aborting
 * handler and can be swapped at run time.
 */
#include "Qit/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "Qit/LogHandle.h"
#include "Qit/Trace.h"

namespace Qit {

AssertionFailure::AssertionFailure(std::string expression, std::string file, int line, std::string function)
    : expression_(std::move(expression)),
      file_(std::move(file)),
      line_(line),
      function_(std::move(function)) {}

namespace {

// Built on first use, so a check that fails during another file's static initialisation still
// finds a constructed handle.
LogHandle& assertionLog() {
  static LogHandle handle("QIT_ASSERTION_FAILED", logCritical, "Assertion \"%s\" failed in %s at %s:%d",
                          "The agent found one of its invariants broken and stops; it will be restarted.",
                          ContactSupport, 0.0, 1.0, LogHandle::noRateLimit);
  return handle;
}

void defaultAssertHandler(char const* expression, char const* file, int line, char const* function) {
  std::string text = std::string("assertion failed: ") + expression;
  traceHelper("Qit", "<unknown>", text, 0, true, file, line, function);
  log(assertionLog(), expression, function, file, line);
  // abort() need not flush stdio buffers, so pending stderr text is pushed out first.
  std::fflush(stderr);
  std::abort();
}

// Never null, because assertHandlerIs turns null into the default; assertFailed therefore calls it
// unchecked.
AssertHandler currentHandler = defaultAssertHandler;

}  // namespace

AssertHandler assertHandler() { return currentHandler; }

void assertHandlerIs(AssertHandler handler) { currentHandler = handler ? handler : defaultAssertHandler; }

void throwingAssertHandler(char const* expression, char const* file, int line, char const* function) {
  // Copies the texts into strings, so the exception outlives the caller's std::string behind
  // expression.
  throw AssertionFailure(expression, file, line, function);
}

void assertFailed(char const* expression, char const* file, int line, char const* function) {
  currentHandler(expression, file, line, function);
  // A throwing handler skips this; returning from a [[noreturn]] function would be undefined
  // behaviour.
  std::abort();
}

void assertFailed(std::string const& expression, char const* file, int line, char const* function) {
  assertFailed(expression.c_str(), file, line, function);
}

}  // namespace Qit
