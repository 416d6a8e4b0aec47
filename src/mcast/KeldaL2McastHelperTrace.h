// The group manager's trace line and formatted text, shared by its source files.
//
// MTRACE(level, a << b): one line on the facility "KeldaL2McastHelper", formatted once and also written to
// the ring-buffer trace. formatText: printf-style formatting into a string (the debug answers' lines).
#pragma once

#include <sstream>
#include <string>

#include "Blinklog/Blinklog.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

Qit::TraceHandle& mcastHelperTrace();

std::string formatText(char const* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace KeldaL2

#define MTRACE(level, expr)                                                              \
  do {                                                                                   \
    ::Qit::TraceHandle& mtraceHandle_ = ::KeldaL2::mcastHelperTrace();                   \
    if (mtraceHandle_.formats(level) || ::Blinklog::isOpen()) {                          \
      std::ostringstream mtraceStream_;                                                  \
      mtraceStream_ << expr;                                                             \
      std::string const mtraceText_ = mtraceStream_.str();                               \
      if (mtraceHandle_.formats(level))                                                  \
        ::Qit::traceHelper(mtraceHandle_.component(), "<unknown>", mtraceText_, (level), \
                           mtraceHandle_.enabled(level), __FILE__, __LINE__, __func__);  \
      BLINKLOG(level, "%s", mtraceText_.c_str());                                        \
    }                                                                                    \
  } while (0)
