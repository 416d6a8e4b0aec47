#include "steps/FlowRule.h"

#include "ScenarioRead.h"

namespace KeldaHost {

FlowRuleStep FlowRuleStep::read(Checker const& c, json const& v, std::string const& path) {
  return FlowRuleStep{parseFlowRule(c, v, path, Record::step)};
}

RemoveFlowRuleStep RemoveFlowRuleStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoveFlowRuleStep{parseFlowRule(c, v, path, Record::removal)};
}

}  // namespace KeldaHost
