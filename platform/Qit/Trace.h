// Leveled trace facilities.
//
// Each source component has one TraceHandle, named after the component and made on first use (the
// component's private accessor holds `static Qit::TraceHandle h("Comp", false)`, or calls
// TraceHandle::handle("Comp")), with levels 0 to 9 that are switched on or off at run time: by name
// (TraceHandle::levelIs / maskIs, which reach every handle of that name, also ones made later) or from
// the environment variable "QITTRACE", e.g. "KeldaL2MetaInfo/0-9,KeldaL2CmdRing/8,*/0".
//
// A trace statement is formatted only when its level is on (or the handle's coverage is on): QTRACE
// tests one bit before it builds any text, and while every handle of the process is off, one word shared
// by all of them, before it names its handle. Formatted lines go through Qit::traceHelper to the installed
// sink; the text that reaches the sink begins with the function's name. The default sink writes the
// lines to standard error (all levels are off unless switched on); tests install CapturingTraceSink.
// With coverage on and the level off, the statement is formatted and counted, not written.
//
// Usage:
//   QTRACE(Qit::TraceHandle::handle("KeldaL2CmdRing"), 8, "ring " << id << " full");
//   Qit::TraceHandle::levelIs("KeldaL2CmdRing", 8, true);
//   Qit::CapturingTraceSink sink;   // sink.records[i].text == "<function> ring 3 full"
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Qit {

class TraceHandle {
 public:
  explicit TraceHandle(char const* component, bool coverage = false);
  TraceHandle(TraceHandle const&) = delete;
  TraceHandle& operator=(TraceHandle const&) = delete;
  ~TraceHandle();

  char const* component() const { return component_.c_str(); }
  bool enabled(int level) const { return level >= 0 && level < 10 && (state_ & (1u << level)) != 0; }
  // Whether a statement at `level` must be formatted: its level is on, or coverage is.
  bool formats(int level) const { return coverage() || enabled(level); }
  std::uint32_t mask() const { return state_ & kLevels; }
  void levelIs(int level, bool on);
  void maskIs(std::uint32_t mask) { stateIs((state_ & kCoverage) | (mask & kLevels)); }
  bool coverage() const { return (state_ & kCoverage) != 0; }
  void coverageIs(bool on) { stateIs(on ? (state_ | kCoverage) : (state_ & ~kCoverage)); }
  // The levels and the coverage flag in one word, zero exactly when every level and coverage are off: the
  // hottest callers keep its address and test it with one load.
  std::uint32_t const& stateWord() const { return state_; }
  // Whether a handle of the process may format a statement: the state words of every live handle and the
  // levels set by name (a handle made later takes them) in one word, zero exactly when all of them are off
  // and the environment variable sets no levels (a handle made later would read it). QTRACE tests it first,
  // with one load, and names its handle only when it is not zero.
  static bool anyFormats() { return processState_ != 0; }
  // For quietAt: every level of the handle, and its coverage.
  static constexpr int anyLevel = -1;
  // Whether no statement of this handle at `level` (anyLevel: at any level) can be formatted: the process
  // word first (anyFormats, one load), then the handle's level and coverage bits. The test the hot roads
  // make before they skip a road whose only difference is its trace lines.
  [[gnu::always_inline]] bool quietAt(int level) const {
    return quietAt(level, [this]() -> TraceHandle const& { return *this; });
  }
  // The same for the handle that `handleOf()` returns, called only when the process word is not zero (so a
  // handle bound on first use is not looked up while every handle is off):
  //   if (Qit::TraceHandle::quietAt(5, macTrace)) ...
  template <class HandleOf>
  [[gnu::always_inline]] static bool quietAt(int level, HandleOf const& handleOf) {
    return !anyFormats() || (handleOf().state_ & levelBits(level)) == 0;
  }

  // The registered handle of a component, made on first use.
  static TraceHandle& handle(char const* component);
  // Sets the levels of every handle of a component, and of those made later.
  static void levelIs(char const* component, int level, bool on);
  static void maskIs(char const* component, std::uint32_t mask);

 private:
  static constexpr std::uint32_t kLevels = 0x3ffu;
  static constexpr std::uint32_t kCoverage = 1u << 31;
  // The bits of state_ of which one set makes a statement at `level` formatted (see formats).
  static constexpr std::uint32_t levelBits(int level) {
    return level == anyLevel ? ~0u : (level >= 0 && level < 10 ? 1u << level : 0u) | kCoverage;
  }

  // Sets state_ and brings processState_ up to date.
  void stateIs(std::uint32_t state);
  static void processStateRecount();

  std::string component_;
  // Bits 0..9: the levels that are on; bit 31: coverage.
  std::uint32_t state_ = 0;
  // Every live handle's state_ and every component's levels set by name OR-ed, and bit 30 while "QITTRACE"
  // is set; never zero before the first count, so a statement traced while the libraries are still being
  // set up takes the handle's own test.
  static std::uint32_t processState_;
  static bool const processStateCounted_;
};

// A component's registered handle (TraceHandle::handle(Facility::name)), bound on first use: afterwards one
// load of a pointer private to the shared object, where a function's static reference tests its guard and
// reads the reference through the global offset table. For the accessors the hot roads call per item:
//   struct MacFacility { static constexpr char name[] = "KeldaL2MacAddrSmHelper"; };
//   inline Qit::TraceHandle& macTrace() { return Qit::BoundTraceHandle<MacFacility>::handle(); }
template <class Facility>
class BoundTraceHandle {
 public:
  [[gnu::always_inline]] static TraceHandle& handle() {
    TraceHandle* const h = handle_;
    if (__builtin_expect(h == nullptr, 0)) return bind();
    return *h;
  }

 private:
  [[gnu::cold, gnu::noinline]] static TraceHandle& bind() {
    handle_ = &TraceHandle::handle(Facility::name);
    return *handle_;
  }
  [[gnu::visibility("hidden")]] static inline TraceHandle* handle_ = nullptr;
};

struct TraceRecord {
  std::string facility;
  int level;
  // The line as written: the function's name, a blank, then the statement's text.
  std::string text;
  std::string file;
  int line;
  std::string function;
  // The statement's own text, without the function's name.
  std::string message;
};

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void write(TraceRecord const& record) = 0;
};

// Installs the sink that receives every formatted line; nullptr restores the default (standard error).
void traceSinkIs(TraceSink* sink);
TraceSink* traceSink();

// A sink that keeps every line, for tests.
class CapturingTraceSink : public TraceSink {
 public:
  CapturingTraceSink();   // installs itself
  ~CapturingTraceSink();  // restores the previous sink
  CapturingTraceSink(CapturingTraceSink const&) = delete;
  CapturingTraceSink& operator=(CapturingTraceSink const&) = delete;
  void write(TraceRecord const& record) override { records.push_back(record); }
  // The statements' own texts (TraceRecord::message) of one facility, in order.
  std::vector<std::string> messages(char const* facility) const;
  std::vector<TraceRecord> records;

 private:
  TraceSink* previous_;
};

// Does nothing. Called first on a formatting path of QTRACE: a call of a cold function marks that path
// as rarely taken (see QTRACE).
[[gnu::cold, gnu::noinline]] void traceColdPath() noexcept;
// Delivers one trace line. `levelOn` false (a coverage-only statement) counts it without writing it.
void traceHelper(char const* facility, char const* unknown, std::string const& text, int level, bool levelOn,
                 char const* file, int line, char const* function);

// Statements formatted for coverage alone so far.
std::uint64_t traceCoverageCount();

}  // namespace Qit

// QTRACE(handle, level, a << b << c): formats and delivers the line only when `level` (or coverage) is on.
// While no handle of the process formats anything (TraceHandle::anyFormats), the statement is one load and
// a branch: the handle expression is not evaluated. The rest starts with a call of the cold
// `traceColdPath`, so that the compiler moves it to the function's cold part, away from the hot code,
// which stays compact and saves fewer registers.
#define QTRACE(handle, level, expr)                                                                  \
  do {                                                                                               \
    if (__builtin_expect(::Qit::TraceHandle::anyFormats(), 0)) {                                     \
      ::Qit::traceColdPath();                                                                        \
      ::Qit::TraceHandle& qitTraceHandle_ = (handle);                                                \
      if (qitTraceHandle_.formats(level)) {                                                          \
        std::ostringstream qitTraceStream_;                                                          \
        qitTraceStream_ << expr;                                                                     \
        ::Qit::traceHelper(qitTraceHandle_.component(), "<unknown>", qitTraceStream_.str(), (level), \
                           qitTraceHandle_.enabled(level), __FILE__, __LINE__, __func__);            \
      }                                                                                              \
    }                                                                                                \
  } while (0)
