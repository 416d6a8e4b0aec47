// The "flowPortGroup" and "removeFlowPortGroup" steps: a flow's port group in a configuration slice, and a
// flow leaving its slice.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct FlowPortGroupStep : FlowPortGroupSpec {
  static constexpr char const* kKind = "flowPortGroup";
  static FlowPortGroupStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveFlowPortGroupStep : FlowPortGroupSpec {
  static constexpr char const* kKind = "removeFlowPortGroup";
  static RemoveFlowPortGroupStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, FlowPortGroupStep const& step);
void play(HarnessCall const& c, RemoveFlowPortGroupStep const& step);

}  // namespace KeldaHost
