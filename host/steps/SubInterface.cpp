#include "steps/SubInterface.h"

#include "ScenarioRead.h"

namespace KeldaHost {

SubInterfaceStep readSubInterface(Checker const& c, json const& v, std::string const& path) {
  return SubInterfaceStep{parseSubInterface(c, v, path, Record::step)};
}

RemoveSubInterfaceStep readRemoveSubInterface(Checker const& c, json const& v, std::string const& path) {
  return RemoveSubInterfaceStep{parseSubInterface(c, v, path, Record::removal)};
}

}  // namespace KeldaHost
