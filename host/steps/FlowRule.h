// The "flowRule" and "removeFlowRule" steps: the flow feature's egress VLAN rewrite rule of a flow (with the
// status code the flow must get, if given), and a rule gone by its name.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct FlowRuleStep : FlowRuleSpec {
  static constexpr char const* kKind = "flowRule";
  static FlowRuleStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveFlowRuleStep : FlowRuleSpec {
  static constexpr char const* kKind = "removeFlowRule";
  static RemoveFlowRuleStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, FlowRuleStep const& step);
void play(HarnessCall const& c, RemoveFlowRuleStep const& step);

}  // namespace KeldaHost
