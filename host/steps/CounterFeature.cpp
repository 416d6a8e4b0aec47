/*
 * Switches one counter feature in the flex counter configuration, then reports which features the
 * harness's counter pools hold responses for. The change itself is the lambda turn, run directly
 * when no agent is up and through guarded when one is.
 */
#include "steps/CounterFeature.h"

#include "HarnessCounters.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"

namespace KeldaHost {

CounterFeatureStep CounterFeatureStep::read(Checker const& c, json const& v, std::string const& path) {
  return CounterFeatureStep{parseCounterFeature(c, v, path)};
}

void play(HarnessCall const& c, CounterFeatureStep const& f) {
  std::string const what = "counter feature " + f.feature + (f.enabled ? " on" : " off");
  auto turn = [&] {
    c.r.counterFeatures->featureConfigIs(
        f.id, f.enabled ? Ozo::FlexCounter::enabled_ : Ozo::FlexCounter::disabled_);
    // The agent has to settle before the pools are read below, or the report could miss its
    // reaction to this change.
    if (c.agentRunning()) Qit::activityManager()->runUntilIdle();
  };
  if (!c.agentRunning()) {
    turn();
    c.line("ok", what + " (configured; there is no running agent to count)");
    return;
  }
  if (!c.guarded(what, turn)) return;
  std::string pools;
  if (c.r.world) {
    auto const dir =
        c.r.world->entityManager()->getEntity<KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir>(
            kCounterPoolsPath);
    for (CounterPool const& p : kCounterPools) {
      // Without the directory entity dir is null, the list stays empty and the line reads "none".
      if (dir && dir->poolResponse(p.feature).size() != 0)
        pools += (pools.empty() ? "" : ", ") + std::to_string(p.feature) + " (" + p.name + ")";
    }
  }
  c.line("ok",
         what + "; the counter pool serves feature(s) " + (pools.empty() ? std::string("none") : pools));
}

}  // namespace KeldaHost
