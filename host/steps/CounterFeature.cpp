#include "steps/CounterFeature.h"

#include "ScenarioRead.h"

namespace KeldaHost {

CounterFeatureStep CounterFeatureStep::read(Checker const& c, json const& v, std::string const& path) {
  return CounterFeatureStep{parseCounterFeature(c, v, path)};
}

}  // namespace KeldaHost
