/*
 * Keeps a process-wide registry of trace components by name, and delivers formatted lines to the
 * current sink. A handle enters itself under its component when constructed, taking the levels set
 * by name or, failing those, the ones in QITTRACE, and leaves on destruction. Each change of a
 * handle's state or of a named mask is followed by a recount of the shared process word, which
 * QTRACE tests first; without the recount, a level just switched on could stay silent.
 */
#include "Qit/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace Qit {

namespace {

// Per component: the levels set by name (if any) and every live handle of that name.
struct Component {
  bool maskSet = false;
  std::uint32_t mask = 0;
  std::unique_ptr<TraceHandle> registered;
  std::vector<TraceHandle*> handles;
};

// Kept until exit and never destroyed: handles in static objects of any library may go after it.
std::map<std::string, Component, std::less<>>& registry() {
  // Map entries do not move on insertion and none is erased here, so a Component reference stays
  // valid while other components are added. std::less<> allows lookup by string_view without
  // building a string.
  static auto* components = new std::map<std::string, Component, std::less<>>();
  return *components;
}

// Returns the pointer by reference so that installers can assign through it; null stands for
// standard error.
TraceSink*& currentSink() {
  static TraceSink* sink = nullptr;
  return sink;
}

class StderrTraceSink : public TraceSink {
 public:
  void write(TraceRecord const& r) override {
    std::fprintf(stderr, "%s/%d %s:%d %s\n", r.facility.c_str(), r.level, r.file.c_str(), r.line,
                 r.text.c_str());
  }
};

std::uint64_t coverageCount = 0;

// Parses "comp/0-9,comp/8,*/0" from QITTRACE for one component; returns its mask.
std::uint32_t environmentMask(std::string const& component) {
  char const* env = std::getenv("QITTRACE");
  if (!env) return 0;
  std::uint32_t mask = 0;
  std::string spec(env);
  std::size_t pos = 0;
  while (pos <= spec.size()) {
    std::size_t comma = spec.find(',', pos);
    std::string item = spec.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    std::size_t slash = item.find('/');
    std::string name = item.substr(0, slash);
    if (name == component || name == "*") {
      std::string levels = slash == std::string::npos ? "0-9" : item.substr(slash + 1);
      int lo = 0, hi = 9;
      int got = std::sscanf(levels.c_str(), "%d-%d", &lo, &hi);
      if (got == 1) hi = lo;
      // Levels that do not start with a number set nothing; a range is cut to 0..9 so that the
      // shift stays within the level bits.
      if (got >= 1)
        for (int l = std::max(lo, 0); l <= hi && l < 10; ++l) mask |= 1u << l;
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return mask;
}

Component& componentNamed(std::string_view name) {
  auto& components = registry();
  auto it = components.find(name);
  if (it == components.end()) it = components.emplace(std::string(name), Component{}).first;
  return it->second;
}

// The process's state word's bit for "QITTRACE" set.
constexpr std::uint32_t kEnvironmentSet = 1u << 30;

}  // namespace

// A constant initial value, in place before any dynamic initializer runs, so early statements do
// not see zero.
std::uint32_t TraceHandle::processState_ = kEnvironmentSet;
// The first count, as the library is set up (before it, every statement tests its own handle).
bool const TraceHandle::processStateCounted_ = (processStateRecount(), true);

void TraceHandle::processStateRecount() {
  char const* env = std::getenv("QITTRACE");
  // Bit 30 lies apart from the level bits 0 to 9 and the coverage bit 31. It is set for a
  // non-empty variable whether or not its items match a component, since a later handle may match.
  std::uint32_t any = env != nullptr && *env != '\0' ? kEnvironmentSet : 0;
  for (auto const& [name, c] : registry()) {
    if (c.maskSet) any |= c.mask;  // the levels a handle made later takes
    for (TraceHandle const* h : c.handles) any |= h->state_;
  }
  processState_ = any;
}

void TraceHandle::stateIs(std::uint32_t state) {
  state_ = state;
  processStateRecount();
}

TraceHandle::TraceHandle(char const* name, bool coverage) : component_(name) {
  Component& c = componentNamed(component_);
  c.handles.push_back(this);
  // Levels set by name replace the environment's; the two are not merged.
  state_ = (c.maskSet ? c.mask : environmentMask(component_)) | (coverage ? kCoverage : 0);
  processStateRecount();
}

TraceHandle::~TraceHandle() {
  auto& components = registry();
  auto it = components.find(component_);
  if (it == components.end()) return;
  auto& hs = it->second.handles;
  // Only the handle goes; the component and its named levels stay for handles made later.
  hs.erase(std::remove(hs.begin(), hs.end(), this), hs.end());
  processStateRecount();
}

void TraceHandle::levelIs(int level, bool on) {
  if (level < 0 || level > 9) return;
  maskIs(on ? (mask() | (1u << level)) : (mask() & ~(1u << level)));
}

TraceHandle& TraceHandle::handle(char const* name) {
  Component& c = componentNamed(name);
  // The constructor looks up the same component again and finds the entry made above, so `c` stays
  // good. The component owns this handle and is never destroyed, which lets callers keep the
  // reference.
  if (!c.registered) c.registered = std::make_unique<TraceHandle>(name);
  return *c.registered;
}

void TraceHandle::levelIs(char const* name, int level, bool on) {
  if (level < 0 || level > 9) return;
  Component& c = componentNamed(name);
  // Starts from the levels in force by name, so switching one keeps the others: with "X/0" in the
  // environment, turning on level 3 gives 0x1 | 0x8 = 0x9. Levels set on a single handle are not
  // consulted and get overwritten.
  std::uint32_t mask = c.maskSet ? c.mask : environmentMask(name);
  mask = on ? (mask | (1u << level)) : (mask & ~(1u << level));
  maskIs(name, mask);
}

void TraceHandle::maskIs(char const* name, std::uint32_t mask) {
  Component& c = componentNamed(name);
  c.maskSet = true;
  c.mask = mask & 0x3ffu;
  for (TraceHandle* h : c.handles) h->maskIs(mask);
  // Needed even though each handle's maskIs recounts: a component without live handles would
  // otherwise leave its new mask out of the process word.
  processStateRecount();
}

void traceSinkIs(TraceSink* sink) { currentSink() = sink; }

TraceSink* traceSink() { return currentSink(); }

CapturingTraceSink::CapturingTraceSink() : previous_(currentSink()) { currentSink() = this; }

// Puts back the sink found at construction, so nested captures must end in reverse order.
CapturingTraceSink::~CapturingTraceSink() { currentSink() = previous_; }

std::vector<std::string> CapturingTraceSink::messages(char const* facility) const {
  std::vector<std::string> out;
  for (auto const& r : records)
    if (r.facility == facility) out.push_back(r.message);
  return out;
}

void traceColdPath() noexcept {}

void traceHelper(char const* facility, char const*, std::string const& text, int level, bool levelOn,
                 char const* file, int line, char const* function) {
  // The statement was formatted for coverage alone, so it is counted and no sink sees it.
  if (!levelOn) {
    ++coverageCount;
    return;
  }
  static StderrTraceSink standardError;
  TraceSink* sink = currentSink() ? currentSink() : &standardError;
  sink->write(TraceRecord{facility, level, std::string(function) + " " + text, file, line, function, text});
}

std::uint64_t traceCoverageCount() { return coverageCount; }

}  // namespace Qit
