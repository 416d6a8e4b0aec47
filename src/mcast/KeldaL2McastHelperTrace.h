// The group manager's trace line and formatted text, shared by its source files.
//
// MTRACE(level, format, args...): one line on the facility "KeldaL2McastHelper", the printf-style format
// filled from the arguments (Qit::format), and the same statement as a ring-buffer record: the format's
// words are the record's message, the arguments its values, so that a ring opened with short string
// arguments keeps both. An argument is a number, a flag or a text (a name, a MAC or bitmap in text form);
// an object is passed as its number or its text, chosen where it is traced. The arguments are evaluated
// once. formatText: printf-style formatting into a string (the debug answers' lines).
#pragma once

#include <string>
#include <type_traits>

#include "Blinklog/Blinklog.h"
#include "Qit/Format.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

Qit::TraceHandle& mcastHelperTrace();

std::string formatText(char const* format, ...) __attribute__((format(printf, 1, 2)));

// Whether T may be an MTRACE argument: a number other than a character (a stream writes a character
// where a record stores a number), a flag, or a text.
template <class T>
constexpr bool mtraceArgFits() {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, bool>)
    return true;
  else if constexpr (std::is_integral_v<D>)
    return sizeof(D) > 1;
  else if constexpr (std::is_floating_point_v<D>)
    return true;
  else
    return std::is_convertible_v<D, char const*> || std::is_base_of_v<std::string, D>;
}

}  // namespace KeldaL2

#define MTRACE(level, fmt, ...)                                                                          \
  do {                                                                                                   \
    ::Qit::TraceHandle& mtraceHandle_ = ::KeldaL2::mcastHelperTrace();                                   \
    if (mtraceHandle_.formats(level) || ::Blinklog::isOpen()) {                                          \
      char const* const mtraceFunc_ = __func__;                                                          \
      [&](auto const&... mtraceArgs_) {                                                                  \
        static_assert((::KeldaL2::mtraceArgFits<decltype(mtraceArgs_)>() && ...),                        \
                      "an MTRACE argument is a number, a flag or a text");                               \
        if (mtraceHandle_.formats(level))                                                                \
          ::Qit::traceHelper(mtraceHandle_.component(), "<unknown>", ::Qit::format(fmt, mtraceArgs_...), \
                             (level), mtraceHandle_.enabled(level), __FILE__, __LINE__, mtraceFunc_);    \
        BLINKLOG(level, fmt, mtraceArgs_...);                                                            \
      }(__VA_ARGS__);                                                                                    \
    }                                                                                                    \
  } while (0)
