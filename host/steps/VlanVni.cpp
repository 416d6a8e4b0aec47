#include "steps/VlanVni.h"

#include "ScenarioRead.h"

namespace KeldaHost {

VlanVniStep readVlanVni(Checker const& c, json const& v, std::string const& path) {
  return VlanVniStep{parseVlanVni(c, v, path, false)};
}

VlanVniRemoveStep readVlanVniRemove(Checker const& c, json const& v, std::string const& path) {
  return VlanVniRemoveStep{parseVlanVni(c, v, path, true)};
}

}  // namespace KeldaHost
