// A "portLearning" step: the operator turns learning on a front-panel port or a LAG on or off (the MAC
// address state machine writes the learn status of the port, or of each member port of the LAG as the run
// has them). The interfaces with learning off are part of the operator's configuration: the forwarding
// library keeps them and hands them to every agent that starts, the scenario's "portLearning" start key
// holding those of the switch's configuration when the run starts; a port that joins or leaves a LAG with
// learning off is handed its new setting.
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
// A LAG got other members (`before`: its members until now): each port that joined or left it and whose
// learning differs between the LAG and the port's own configuration is handed the setting it has now.
void reviewLagLearning(HarnessCall const& c, LagSpec const& lag, std::vector<std::string> const& before);

}  // namespace KeldaHost
