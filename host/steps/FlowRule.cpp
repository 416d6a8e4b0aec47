#include "steps/FlowRule.h"

#include "ScenarioRead.h"

namespace KeldaHost {

FlowRuleStep readFlowRule(Checker const& c, json const& v, std::string const& path) {
  return FlowRuleStep{parseFlowRule(c, v, path, Record::step)};
}

RemoveFlowRuleStep readRemoveFlowRule(Checker const& c, json const& v, std::string const& path) {
  return RemoveFlowRuleStep{parseFlowRule(c, v, path, Record::removal)};
}

}  // namespace KeldaHost
