// A "portLearning" step: the operator turns learning on a front-panel port on or off (the MAC address state
// machine writes its learn status). The ports with learning off are part of the operator's configuration:
// the forwarding library keeps them and hands them to every agent that starts, the scenario's
// "portLearning" start key holding those of the switch's configuration when the run starts.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct PortLearningStep {
  static constexpr char const* kKind = "portLearning";
  static PortLearningStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::string interface;
  bool enabled = false;
};

void play(HarnessCall const& c, PortLearningStep const& step);
// The configured ports with learning off handed to a newly started agent's MAC address state machine.
void replayPortLearning(HarnessCall const& c);

}  // namespace KeldaHost
