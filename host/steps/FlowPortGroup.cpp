#include "steps/FlowPortGroup.h"

#include "ScenarioRead.h"

namespace KeldaHost {

FlowPortGroupStep FlowPortGroupStep::read(Checker const& c, json const& v, std::string const& path) {
  return FlowPortGroupStep{parseFlowPortGroup(c, v, path, Record::step)};
}

RemoveFlowPortGroupStep RemoveFlowPortGroupStep::read(Checker const& c, json const& v,
                                                      std::string const& path) {
  return RemoveFlowPortGroupStep{parseFlowPortGroup(c, v, path, Record::removal)};
}

}  // namespace KeldaHost
