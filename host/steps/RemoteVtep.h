// A "remoteVtep" step: a remote VTEP's unicast address and the hosts {"vlan", "mac"} behind it (none: the
// VTEP goes).
#pragma once

#include "steps/StepBase.h"

namespace KeldaHost {

struct RemoteVtepStep : RemoteVtepSpec {
  static constexpr char const* kKind = "remoteVtep";
  static RemoteVtepStep read(Checker const& c, nlohmann::json const& v, std::string const& path);
};

void play(HarnessCall const& c, RemoteVtepStep const& step);

}  // namespace KeldaHost
