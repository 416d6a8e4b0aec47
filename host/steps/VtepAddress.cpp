/*
 * Turns two address steps into one shared operation. Both parse the same object with a single
 * "address" key, then call vtepAddressIs, whose flag tells the local address (true) from the
 * anygate one (false).
 */
#include "steps/VtepAddress.h"

#include "HarnessVxlan.h"
#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

std::uint32_t parseVtepAddress(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"address"});
  // The field's own path goes along with the value, so it is the address that is identified and
  // not the whole step.
  return parseIpv4(c, c.required(v, path, "address"), Checker::sub(path, "address"), false);
}

}  // namespace

LocalVtepStep LocalVtepStep::read(Checker const& c, json const& v, std::string const& path) {
  return LocalVtepStep{parseVtepAddress(c, v, path)};
}

AnygateVtepStep AnygateVtepStep::read(Checker const& c, json const& v, std::string const& path) {
  return AnygateVtepStep{parseVtepAddress(c, v, path)};
}

void play(HarnessCall const& c, LocalVtepStep const& step) { vtepAddressIs(c, true, step.address); }

void play(HarnessCall const& c, AnygateVtepStep const& step) { vtepAddressIs(c, false, step.address); }

}  // namespace KeldaHost
