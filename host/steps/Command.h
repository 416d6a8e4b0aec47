// A "command" step: a debug command sent to the running agent, {"text", "type" (default "keldaL2"),
// "expect": a text or texts its answer must hold}, or its text alone.
#pragma once

#include <vector>

#include "steps/StepBase.h"

namespace KeldaHost {

struct CommandStep {
  static constexpr char const* kKind = "command";
  static CommandStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
  std::string type = "keldaL2";
  std::string text;
  std::vector<std::string> answerHolds;
};

void play(HarnessCall const& c, CommandStep const& step);

}  // namespace KeldaHost
