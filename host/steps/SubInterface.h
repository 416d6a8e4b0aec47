// The "subInterface" and "removeSubInterface" steps: a sub-interface "<parent>.<tag>" configured with its
// internal VLAN through the sub-interface machine (with what the machine must report, if given), and a
// sub-interface gone.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct SubInterfaceStep : SubInterfaceSpec {
  static constexpr char const* kKind = "subInterface";
  static SubInterfaceStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveSubInterfaceStep : SubInterfaceSpec {
  static constexpr char const* kKind = "removeSubInterface";
  static RemoveSubInterfaceStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, SubInterfaceStep const& step);
void play(HarnessCall const& c, RemoveSubInterfaceStep const& step);

}  // namespace KeldaHost
