#include "steps/Lag.h"

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

LagStep readLag(Checker const& c, json const& v, std::string const& path) {
  return LagStep{parseLag(c, v, path)};
}

// The chip layer makes a port-channel, or gives it other members: the common data holds it from then on
// (and in every later world of the run).
void play(HarnessCall const& c, LagStep const& l) {
  bool const had = c.r.lags.count(l.interface) != 0;
  c.r.lags[l.interface] = l;
  std::string members;
  for (std::string const& m : l.members) members += (members.empty() ? "" : " ") + m;
  std::string const what = "LAG " + l.interface + " (trunk " + std::to_string(l.trunk) + ") " +
                           (had ? "now has the members " : "made of ") + members;
  if (!c.r.world) {
    c.line("ok", what + " (recorded; there is no world to hold it)");
    return;
  }
  if (c.guarded(what, [&] { announceLag(c.r, l); })) c.line("ok", what);
}

}  // namespace KeldaHost
