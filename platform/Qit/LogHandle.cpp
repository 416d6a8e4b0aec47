/*
 * Keeps a process-wide list of live handles and passes their messages to one sink. A handle joins
 * the list when constructed and leaves it when destroyed; lookup by name and the rate-limit reset
 * walk that list. A raised message first passes the handle's own window and spacing checks, then
 * goes as a record to the installed sink, or to standard error if none is installed.
 */
#include "Qit/LogHandle.h"

#include <algorithm>
#include <cstdio>

#include "Qit/Trace.h"

namespace Qit {

char const* const NoActionRequired = "No action is required.";
char const* const ContactSupport = "Contact technical support with the output of the agent's debug commands.";

namespace {

// Never destroyed: handles in static objects of any library may go after it.
std::vector<LogHandle*>& registry() {
  // Built on first use, so a static handle can register whatever the order in which source files
  // are initialized.
  static auto* handles = new std::vector<LogHandle*>();
  return *handles;
}

class StderrLogSink : public LogSink {
 public:
  void write(LogRecord const& r) override {
    if (r.suppressed)
      std::fprintf(stderr, "%%%s-%d: %s (%llu similar messages suppressed)\n", r.name.c_str(), r.severity,
                   r.text.c_str(), static_cast<unsigned long long>(r.suppressed));
    else
      std::fprintf(stderr, "%%%s-%d: %s\n", r.name.c_str(), r.severity, r.text.c_str());
  }
};

LogSink*& currentSink() {
  static LogSink* sink = nullptr;
  return sink;
}

LogSink& effectiveSink() {
  static StderrLogSink standardError;
  return currentSink() ? *currentSink() : standardError;
}

}  // namespace

LogHandle::LogHandle(std::string name, int severity, std::string format, std::string explanation,
                     std::string recommendedAction, Seconds minimumInterval, Seconds rateInterval,
                     std::uint32_t flags)
    : name_(std::move(name)),
      severity_(severity),
      format_(std::move(format)),
      explanation_(std::move(explanation)),
      recommendedAction_(std::move(recommendedAction)),
      minimumInterval_(minimumInterval),
      rateInterval_(rateInterval),
      flags_(flags) {
  registry().push_back(this);
}

LogHandle::~LogHandle() {
  auto& handles = registry();
  // Keeps the remaining handles in construction order, which instances() relies on.
  handles.erase(std::remove(handles.begin(), handles.end(), this), handles.end());
}

std::vector<LogHandle const*> LogHandle::instances(std::string_view name) {
  std::vector<LogHandle const*> found;
  for (LogHandle const* h : registry())
    if (h->name_ == name) found.push_back(h);
  return found;
}

void LogHandle::resetRateLimits() {
  for (LogHandle* h : registry()) {
    // Minus infinity makes any elapsed time infinite, so the next message opens a window and
    // passes the spacing check.
    h->windowStart_ = -infinity;
    h->inWindow_ = 0;
    h->lastWritten_ = -infinity;
    h->suppressedSinceWrite_ = 0;
  }
}

void LogHandle::raise(std::string const& text) {
  Seconds const t = now();
  bool const limited = !(flags_ & noRateLimit) && rateInterval_ > 0.0;
  if (limited) {
    // With an interval of 1.0 and a burst limit of 10, a window opened at 5.0 lets ten messages
    // through; an eleventh at 5.9 is held back, and one at 6.0 opens a new window. The second test
    // reopens the window if the clock has gone backwards.
    if (t - windowStart_ >= rateInterval_ || t < windowStart_) {
      windowStart_ = t;
      inWindow_ = 0;
    }
    bool const tooSoon = minimumInterval_ > 0.0 && t - lastWritten_ < minimumInterval_;
    if (tooSoon || inWindow_ >= burstLimit_) {
      ++suppressedSinceWrite_;
      ++suppressedTotal_;
      QTRACE(TraceHandle::handle("QitLog"), 8, name_ << " held back: " << text);
      return;
    }
    ++inWindow_;
  }
  lastWritten_ = t;
  ++written_;
  // Takes the held-back count before it is cleared below.
  LogRecord record{name_, severity_, text, t, suppressedSinceWrite_};
  suppressedSinceWrite_ = 0;
  effectiveSink().write(record);
}

void logSinkIs(LogSink* sink) { currentSink() = sink; }

// Null while the standard error default is in use.
LogSink* logSink() { return currentSink(); }

CapturingLogSink::CapturingLogSink() : previous_(currentSink()) { currentSink() = this; }

// Nested captures must end in reverse order of construction, or a sink already destroyed could be
// reinstalled.
CapturingLogSink::~CapturingLogSink() { currentSink() = previous_; }

}  // namespace Qit
