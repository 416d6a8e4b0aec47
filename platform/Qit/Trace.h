// Leveled trace facilities.
//
// Each source component has one TraceHandle, made on first use and registered by its component name,
// with levels 0 to 9 that are switched on or off at run time (by name, or from the environment variable
// "QITTRACE", e.g. "KeldaL2MetaInfo/0-9,KeldaL2CmdRing/8"). A trace statement is formatted only when
// its level is on: QTRACE tests one bit before it builds any text. Formatted lines go through
// Qit::traceHelper to the installed sink (stderr-free by default: lines are kept in the process trace
// ring; tests install a capturing sink).
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Qit {

class TraceHandle {
 public:
  // `coverage` mirrors the host's constructor; coverage tracing is not kept apart here.
  explicit TraceHandle(char const* component, bool coverage = false);
  TraceHandle(TraceHandle const&) = delete;
  TraceHandle& operator=(TraceHandle const&) = delete;

  char const* component() const { return component_.c_str(); }
  bool enabled(int level) const { return level >= 0 && level < 10 && (mask_ & (1u << level)) != 0; }
  std::uint32_t mask() const { return mask_; }
  void levelIs(int level, bool on);
  void maskIs(std::uint32_t mask) { mask_ = mask & 0x3ffu; }

  // The handle of a component, made on first use.
  static TraceHandle& handle(char const* component);
  // Sets the levels of a component by name (made if it does not exist yet).
  static void levelIs(char const* component, int level, bool on);
  static void maskIs(char const* component, std::uint32_t mask);

 private:
  std::string component_;
  std::uint32_t mask_ = 0;
};

struct TraceRecord {
  std::string facility;
  int level;
  std::string text;
  std::string file;
  int line;
  std::string function;
};

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void write(TraceRecord const& record) = 0;
};

// Installs the sink that receives every formatted line; nullptr restores the default (no output).
void traceSinkIs(TraceSink* sink);
TraceSink* traceSink();

// A sink that keeps every line, for tests.
class CapturingTraceSink : public TraceSink {
 public:
  CapturingTraceSink();   // installs itself
  ~CapturingTraceSink();  // restores the previous sink
  void write(TraceRecord const& record) override { records.push_back(record); }
  std::vector<TraceRecord> records;

 private:
  TraceSink* previous_;
};

// Delivers one trace line. The text that reaches the sink begins with the function name.
void traceHelper(char const* facility, char const* unknown, std::string const& text, int level, bool levelOn,
                 char const* file, int line, char const* function);

}  // namespace Qit

// QTRACE(handle, level, a << b << c): formats and delivers the line only when `level` is on.
#define QTRACE(handle, level, expr)                                                                  \
  do {                                                                                               \
    ::Qit::TraceHandle& qitTraceHandle_ = (handle);                                                  \
    if (qitTraceHandle_.enabled(level)) {                                                            \
      std::ostringstream qitTraceStream_;                                                            \
      qitTraceStream_ << expr;                                                                       \
      ::Qit::traceHelper(qitTraceHandle_.component(), "<unknown>", qitTraceStream_.str(), (level), true, \
                         __FILE__, __LINE__, __func__);                                              \
    }                                                                                                \
  } while (0)
