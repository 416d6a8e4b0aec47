/*
 * Publishes an MLAG state number and peer link into the run's MLAG status and lets the activities
 * settle.
 */
#include "steps/Mlag.h"

#include "HarnessRun.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"

namespace KeldaHost {

MlagStep MlagStep::read(Checker const& c, json const& v, std::string const& path) {
  return MlagStep{parseMlag(c, v, path)};
}

void play(HarnessCall const& c, MlagStep const& m) {
  std::string const what = "MLAG status: state " + std::to_string(m.state) + ", peer link " +
                           (m.peerLink.empty() ? std::string("none") : m.peerLink);
  c.guarded(what + " published", [&] {
    c.r.mlagStatus->mlagStateIs(m.state);
    // An empty peer link is written too, as an interface id of empty text, so it replaces an
    // earlier one.
    c.r.mlagStatus->peerLinkIntfIs(Nexo::IntfId(m.peerLink));
    Qit::activityManager()->runUntilIdle();
  });
  c.line("ok", what);
}

}  // namespace KeldaHost
