// The host's flex counter service as the agent's VXLAN counters see it: the operator's counter features
// ("flexCounter/featureConfigDir") and the flex-counter agent, which answers each counter configuration a
// feature files with it ("flexCounter/agent/configDir") by giving the feature a counter pool
// ("flexCounter/agent/poolResponseCollectionDir") and takes the pool back when the configuration goes.
#include <iterator>

#include "HarnessRun.h"
#include "Qit/ActivityManager.h"

namespace KeldaHost {

namespace {

constexpr char const* kCounterFeaturesPath = "flexCounter/featureConfigDir";
constexpr char const* kCounterRequestsPath = "flexCounter/agent/configDir";
constexpr char const* kCounterPoolsPath = "flexCounter/agent/poolResponseCollectionDir";

// The pool the service gives each counted feature (the VNI ingress and egress counters, the VTEP
// decapsulation counters): pool id, offset mode, first counter and number of counters.
struct CounterPool {
  FlexCounters::FeatureId feature;
  std::uint8_t poolId;
  std::uint8_t offsetMode;
  std::uint16_t baseCounterIdx;
  std::uint32_t size;
};
constexpr CounterPool kCounterPools[] = {
    {FlexCounters::VniIngress_, 1, 1, 0, 4096},
    {FlexCounters::VniEgress_, 2, 1, 0, 4096},
    {FlexCounters::VtepDecap_, 3, 0, 0, 1024},
};

CounterPool const* poolOf(FlexCounters::FeatureId feature) {
  for (CounterPool const& p : kCounterPools)
    if (p.feature == feature) return &p;
  return nullptr;
}

}  // namespace

// Answers the counter configurations filed with the flex-counter agent: a pool for a feature it counts,
// none for another, and the pool taken back when the configuration goes.
class CounterPoolService : public Ozo::FlexCounterAgent::ConfigDir::NotifieeConst {
 public:
  CounterPoolService(Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir const> const& requests,
                     Qit::Ptr<KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir> pools)
      : pools_(std::move(pools)) {
    notifierIs(requests);
    for (auto it = requests->configIteratorConst(); it; ++it) onConfig(it.key());
  }
  void onConfig(FlexCounters::FeatureId feature) override {
    auto const* requests = static_cast<Ozo::FlexCounterAgent::ConfigDir const*>(notifier().ptr());
    CounterPool const* const pool = poolOf(feature);
    if (requests && requests->config(feature) && pool) {
      pools_->poolResponseIs(feature, KeldaCommon::FlexCounterAgent::KeldaPoolResponse(
                                          pool->poolId, pool->offsetMode, pool->baseCounterIdx, pool->size));
    } else {
      pools_->poolResponseDel(feature);
    }
  }

 private:
  Qit::Ptr<KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir> pools_;
};

void makeCounterRecords(Harness::Run& r) {
  r.counterFeatures = new Ozo::FlexCounter::FeatureConfigDir(Qit::Name("featureConfigDir"));
  for (CounterFeatureSpec const& f : r.scenario.counterFeatures)
    r.counterFeatures->featureConfigIs(f.id,
                                       f.enabled ? Ozo::FlexCounter::enabled_ : Ozo::FlexCounter::disabled_);
}

void publishCounterRecords(Harness::Run& r) {
  Hivedb::EntityManager& em = *r.world->entityManager();
  em.entityIs(kCounterFeaturesPath, r.counterFeatures);
  // The flex-counter agent's directories belong to the host: each world's state database has its own, and
  // the service answers what the agent of that world files.
  Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const requests =
      new Ozo::FlexCounterAgent::ConfigDir(Qit::Name("configDir"));
  Qit::Ptr<KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir> const pools =
      new KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir(
          Qit::Name("poolResponseCollectionDir"));
  em.entityIs(kCounterRequestsPath, requests);
  em.entityIs(kCounterPoolsPath, pools);
  r.counterPool = new CounterPoolService(requests, pools);
}

void play(Harness::Call const& c, CounterFeatureStep const& f) {
  std::string const what = "counter feature " + f.feature + (f.enabled ? " on" : " off");
  auto turn = [&] {
    c.r.counterFeatures->featureConfigIs(
        f.id, f.enabled ? Ozo::FlexCounter::enabled_ : Ozo::FlexCounter::disabled_);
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
      if (dir && dir->poolResponse(p.feature).size() != 0)
        pools += (pools.empty() ? "" : ", ") + std::to_string(p.feature);
    }
  }
  c.line("ok",
         what + "; the counter pool serves feature(s) " + (pools.empty() ? std::string("none") : pools));
}

}  // namespace KeldaHost
