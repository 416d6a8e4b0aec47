// The "addMcastMember" and "removeMcastMember" steps: one member {"vlan", "mac", "interface"} joins or
// leaves a snooped group.
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct AddMcastMemberStep : McastGroupSpec {
  static constexpr char const* kKind = "addMcastMember";
  static AddMcastMemberStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};
struct RemoveMcastMemberStep : McastGroupSpec {
  static constexpr char const* kKind = "removeMcastMember";
  static RemoveMcastMemberStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, AddMcastMemberStep const& step);
void play(HarnessCall const& c, RemoveMcastMemberStep const& step);

}  // namespace KeldaHost
