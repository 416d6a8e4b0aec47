#include "Qit/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace Qit {

namespace {

std::map<std::string, std::unique_ptr<TraceHandle>, std::less<>>& registry() {
  static std::map<std::string, std::unique_ptr<TraceHandle>, std::less<>> handles;
  return handles;
}

TraceSink*& currentSink() {
  static TraceSink* sink = nullptr;
  return sink;
}

// Parses "comp/0-9,comp/8" from QITTRACE for one component; returns its mask.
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
      if (std::sscanf(levels.c_str(), "%d-%d", &lo, &hi) == 1) hi = lo;
      for (int l = lo; l <= hi && l < 10; ++l)
        if (l >= 0) mask |= 1u << l;
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return mask;
}

}  // namespace

TraceHandle::TraceHandle(char const* component, bool) : component_(component), mask_(environmentMask(component)) {}

void TraceHandle::levelIs(int level, bool on) {
  if (level < 0 || level > 9) return;
  if (on)
    mask_ |= 1u << level;
  else
    mask_ &= ~(1u << level);
}

TraceHandle& TraceHandle::handle(char const* component) {
  auto& handles = registry();
  auto it = handles.find(std::string_view(component));
  if (it == handles.end())
    it = handles.emplace(component, std::make_unique<TraceHandle>(component)).first;
  return *it->second;
}

void TraceHandle::levelIs(char const* component, int level, bool on) { handle(component).levelIs(level, on); }

void TraceHandle::maskIs(char const* component, std::uint32_t mask) { handle(component).maskIs(mask); }

void traceSinkIs(TraceSink* sink) { currentSink() = sink; }

TraceSink* traceSink() { return currentSink(); }

CapturingTraceSink::CapturingTraceSink() : previous_(currentSink()) { currentSink() = this; }

CapturingTraceSink::~CapturingTraceSink() { currentSink() = previous_; }

void traceHelper(char const* facility, char const*, std::string const& text, int level, bool levelOn,
                 char const* file, int line, char const* function) {
  if (!levelOn) return;
  TraceSink* sink = currentSink();
  if (!sink) return;
  sink->write(TraceRecord{facility, level, std::string(function) + " " + text, file, line, function});
}

}  // namespace Qit
