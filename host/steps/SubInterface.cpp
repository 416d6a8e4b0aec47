#include "steps/SubInterface.h"

#include "ScenarioRead.h"

namespace KeldaHost {

SubInterfaceStep SubInterfaceStep::read(Checker const& c, json const& v, std::string const& path) {
  return SubInterfaceStep{parseSubInterface(c, v, path, Record::step)};
}

RemoveSubInterfaceStep RemoveSubInterfaceStep::read(Checker const& c, json const& v,
                                                    std::string const& path) {
  return RemoveSubInterfaceStep{parseSubInterface(c, v, path, Record::removal)};
}

}  // namespace KeldaHost
