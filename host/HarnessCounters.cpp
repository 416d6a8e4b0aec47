// The host's flex counter service as the agent's VXLAN counters see it: the operator's counter features
// ("flexCounter/featureConfigDir") and the flex-counter agent, which answers each counter configuration a
// feature files with it ("flexCounter/agent/configDir") by giving the feature a counter pool
// ("flexCounter/agent/poolResponseCollectionDir") and takes the pool back when the configuration goes. The
// step that turns a feature on or off is steps/CounterFeature.
#include "HarnessCounters.h"

#include "Qit/ActivityManager.h"

namespace KeldaHost {

namespace {

constexpr char const* kCounterFeaturesPath = "flexCounter/featureConfigDir";
constexpr char const* kCounterRequestsPath = "flexCounter/agent/configDir";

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

}  // namespace KeldaHost
