#include "steps/SubInterface.h"

#include "HarnessSubIntf.h"
#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

constexpr char const* kSubIntfHwStatusPath = "interface/hardware/status/subintf";

std::string subIntfText(SubInterfaceSpec const& s) {
  return "sub-interface " + s.name() + " (tag " + std::to_string(s.tag) + " on " + s.parent + ")";
}

}  // namespace

SubInterfaceStep SubInterfaceStep::read(Checker const& c, json const& v, std::string const& path) {
  return SubInterfaceStep{parseSubInterface(c, v, path, Record::step)};
}

RemoveSubInterfaceStep RemoveSubInterfaceStep::read(Checker const& c, json const& v,
                                                    std::string const& path) {
  return RemoveSubInterfaceStep{parseSubInterface(c, v, path, Record::removal)};
}

void play(HarnessCall const& c, SubInterfaceStep const& s) {
  std::string const what = subIntfText(s) + " with internal VLAN " + std::to_string(s.internalVlan);
  KeldaL2::LibraryFace const* const unicast = runningUnicast(c);
  bool const machine = unicast && unicast->subIntfMachine();
  if (!written(c, what + " was configured", [&] { configureSubInterface(c.r, s); })) return;
  if (!machine) {
    c.line("not run", what + ": configured, but " +
                          (unicast ? std::string("the unicast agent has no sub-interface machine (its chips "
                                                 "have no VLAN translation, or its chips are not all in)")
                                   : "there is no running agent (" + c.noAgent() + ")"));
    return;
  }
  auto const hw = worldRecord<Interface::Hardware::SubIntfStatusDir>(c, kSubIntfHwStatusPath);
  bool const programmed = hw && hw->subIntfStatus(Nexo::IntfId(s.name())).programmed();
  std::string const text =
      what + ": " + (programmed ? "programmed" : "not programmed (the machine keeps it to replay)");
  if (s.programmed && *s.programmed != programmed) {
    c.line("failed", text + ", expected " + (*s.programmed ? "programmed" : "not programmed"));
    return;
  }
  c.line("ok", text);
}

void play(HarnessCall const& c, RemoveSubInterfaceStep const& s) {
  Nexo::IntfId const name(s.name());
  if (c.r.subIntfConfig->subIntfConfig(name).intfId() != name) {
    c.line("failed", "no " + subIntfText(s) + " to remove");
    return;
  }
  std::string const what = subIntfText(s) + " removed";
  if (!written(c, what, [&] {
        c.r.subIntfConfig->subIntfConfigDel(name);
        c.r.subIntfStatus->subIntfStatusDel(name);
      })) {
    return;
  }
  c.line("ok", what);
}

}  // namespace KeldaHost
