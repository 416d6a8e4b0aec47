#include "steps/RemoteVtep.h"

#include "ScenarioRead.h"

namespace KeldaHost {

RemoteVtepStep RemoteVtepStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoteVtepStep{parseRemoteVtep(c, v, path)};
}

}  // namespace KeldaHost
