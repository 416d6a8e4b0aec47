// Log messages.
//
// Role: every message the system may write to the operator's log is one LogHandle, a static object of
// the component that raises it, built at load time from a name (the message's key), a severity, a
// printf-style format, an explanation and a recommended action, and three rate-limit values.
// Qit::log(handle, args...) fills the format from the arguments (each made text, numbers formatted as
// the placeholder asks: Qit::format), then decides by the handle's rate limit whether to write it, and
// writes it to the installed log sink (standard error by default; tests install CapturingLogSink).
//
// Rate limit, on the loop's clock (Qit::now()): a handle writes at most burstLimit() messages in each
// window of `rateInterval` seconds and never two within `minimumInterval` seconds; the messages it
// holds back are counted, and the next message written carries that count (LogRecord::suppressed).
// A rateInterval of 0 switches the limit off. The system builds every handle with 0.0, 1.0 and 0.
// LogHandle::resetRateLimits() gives every live handle the rate-limit state of a new process (no window,
// nothing written yet, nothing held back); a host that plays several runs in one process calls it as each
// run starts, so one run's window cannot hold back the next run's first messages.
//
// Owns: its texts and its rate-limit state. Every live handle is listed by name (several components
// may each build their own handle of one name), so a test can see that a component's handles exist.
//
// Usage:
//   static Qit::LogHandle HARDWARE_PERR_CORRECTED("HARDWARE_PERR_CORRECTED", 6, "%s", "Software ...",
//                                                 Qit::NoActionRequired, 0.0, 1.0, 0);
//   Qit::log(HARDWARE_PERR_CORRECTED, text);
//   // test:
//   Qit::CapturingLogSink logs;  ... logs.records[0].text
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Qit/Clock.h"
#include "Qit/Format.h"

namespace Qit {

// Severities, most severe first (the system uses 3 to 7).
enum LogSeverity : int {
  logEmergency = 0,
  logAlert = 1,
  logCritical = 2,
  logError = 3,
  logWarning = 4,
  logNotice = 5,
  logInfo = 6,
  logDebug = 7,
};

// The standard recommended actions.
extern char const* const NoActionRequired;
extern char const* const ContactSupport;

class LogHandle {
 public:
  // Flags.
  static constexpr std::uint32_t noRateLimit = 1;

  LogHandle(std::string name, int severity, std::string format, std::string explanation,
            std::string recommendedAction, Seconds minimumInterval = 0.0, Seconds rateInterval = 1.0,
            std::uint32_t flags = 0);
  LogHandle(LogHandle const&) = delete;
  LogHandle& operator=(LogHandle const&) = delete;
  ~LogHandle();

  std::string const& name() const { return name_; }
  int severity() const { return severity_; }
  std::string const& format() const { return format_; }
  std::string const& explanation() const { return explanation_; }
  std::string const& recommendedAction() const { return recommendedAction_; }
  Seconds minimumInterval() const { return minimumInterval_; }
  Seconds rateInterval() const { return rateInterval_; }
  std::uint32_t flags() const { return flags_; }

  std::uint32_t burstLimit() const { return burstLimit_; }
  void burstLimitIs(std::uint32_t limit) { burstLimit_ = limit; }
  std::uint64_t written() const { return written_; }
  std::uint64_t suppressed() const { return suppressedTotal_; }

  // Rate-limits and writes one message whose text is already filled in.
  void raise(std::string const& text);

  // The live handles of a name, in construction order.
  static std::vector<LogHandle const*> instances(std::string_view name);

  // Every live handle's rate limit starts afresh, as in a new process: no window open, no message
  // written or held back yet. The totals (written(), suppressed()) and the burst limits are kept.
  static void resetRateLimits();

 private:
  std::string name_;
  int severity_;
  std::string format_;
  std::string explanation_;
  std::string recommendedAction_;
  Seconds minimumInterval_;
  Seconds rateInterval_;
  std::uint32_t flags_;
  std::uint32_t burstLimit_ = 10;
  Seconds windowStart_ = -infinity;
  std::uint32_t inWindow_ = 0;
  Seconds lastWritten_ = -infinity;
  std::uint64_t written_ = 0;
  std::uint64_t suppressedSinceWrite_ = 0;
  std::uint64_t suppressedTotal_ = 0;
};

struct LogRecord {
  std::string name;
  int severity;
  std::string text;
  Seconds time;
  // Messages of this handle held back by the rate limit since its previous written message.
  std::uint64_t suppressed;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogRecord const& record) = 0;
};

// Installs the sink of written messages; nullptr restores the default (standard error).
void logSinkIs(LogSink* sink);
LogSink* logSink();

// A sink that keeps every written message, for tests; installs itself, restores the previous sink.
class CapturingLogSink : public LogSink {
 public:
  CapturingLogSink();
  ~CapturingLogSink();
  CapturingLogSink(CapturingLogSink const&) = delete;
  CapturingLogSink& operator=(CapturingLogSink const&) = delete;
  void write(LogRecord const& record) override { records.push_back(record); }
  std::vector<LogRecord> records;

 private:
  LogSink* previous_;
};

// Raises a message: the handle's format filled from the arguments in order.
template <class... Args>
void log(LogHandle& handle, Args const&... args) {
  handle.raise(Qit::format(handle.format(), args...));
}

}  // namespace Qit
