#include "steps/VlanVni.h"

#include "ScenarioRead.h"

namespace KeldaHost {

VlanVniStep VlanVniStep::read(Checker const& c, json const& v, std::string const& path) {
  return VlanVniStep{parseVlanVni(c, v, path, false)};
}

VlanVniRemoveStep VlanVniRemoveStep::read(Checker const& c, json const& v, std::string const& path) {
  return VlanVniRemoveStep{parseVlanVni(c, v, path, true)};
}

}  // namespace KeldaHost
