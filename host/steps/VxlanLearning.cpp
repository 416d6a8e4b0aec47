#include "steps/VxlanLearning.h"

#include "ScenarioRead.h"

namespace KeldaHost {

VxlanLearningStep VxlanLearningStep::read(Checker const& c, json const& v, std::string const& path) {
  if (!v.is_boolean()) c.fail(v, path, "found " + typeName(v), "true or false");
  return VxlanLearningStep{v.get<bool>()};
}

}  // namespace KeldaHost
