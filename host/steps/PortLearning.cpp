/*
 * Turns MAC learning on or off for a port or a LAG and keeps the run's learningOff set. The set
 * holds names as configured, a LAG under its own name, and hand expands a name to member ports at
 * the time of the call. replayPortLearning and reviewLagLearning only read the set, so it must be
 * up to date before they run.
 */
#include "steps/PortLearning.h"

#include <algorithm>

#include "HarnessRun.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "ScenarioRead.h"

namespace KeldaHost {

PortLearningStep PortLearningStep::read(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"interface", "enabled"});
  PortLearningStep step;
  step.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  json const& on = c.required(v, path, "enabled");
  if (!on.is_boolean()) c.fail(on, Checker::sub(path, "enabled"), "found " + typeName(on), "true or false");
  step.enabled = on.get<bool>();
  return step;
}

namespace {

// The ports `intf` stands for: a LAG its member ports as the run has them now, a port itself.
std::vector<std::string> portsOf(HarnessCall const& c, std::string const& intf) {
  auto const lag = c.r.lags.find(intf);
  return lag == c.r.lags.end() ? std::vector<std::string>{intf} : lag->second.members;
}

void hand(HarnessCall const& c, std::string const& interface, bool enabled, std::string const& why) {
  std::vector<std::string> const ports = portsOf(c, interface);
  std::string of;
  // Ports are listed only when the interface does not stand for just itself: a LAG of Et1 and Et2
  // adds " (Et1, Et2)", one without members " (no member port)".
  if (ports.size() != 1 || ports.front() != interface) {
    for (std::string const& p : ports) of += (of.empty() ? "" : ", ") + p;
    of = " (" + (of.empty() ? std::string("no member port") : of) + ")";
  }
  toMacStateMachine(
      c, std::string("learning ") + (enabled ? "enabled" : "disabled") + " on " + interface + of + why,
      [&](OzoHelper::OzoHelperMacAddrSm& helper) {
        for (std::string const& port : ports) helper.enableLearning(Nexo::IntfId(port), enabled);
      });
}

}  // namespace

void play(HarnessCall const& c, PortLearningStep const& step) {
  // The configuration keeps it whether or not an agent runs to take it now.
  if (step.enabled) {
    c.r.learningOff.erase(step.interface);
  } else {
    c.r.learningOff.insert(step.interface);
  }
  hand(c, step.interface, step.enabled, "");
}

void replayPortLearning(HarnessCall const& c) {
  // Only settings that are off are replayed; nothing is sent for interfaces that learn.
  for (std::string const& intf : c.r.learningOff)
    hand(c, intf, false, " (configured, handed to the new agent)");
}

void reviewLagLearning(HarnessCall const& c, LagSpec const& lag, std::vector<std::string> const& before) {
  bool const lagLearns = !c.r.learningOff.count(lag.interface);
  auto const has = [](std::vector<std::string> const& v, std::string const& p) {
    return std::find(v.begin(), v.end(), p) != v.end();
  };
  auto const ownLearns = [&](std::string const& port) { return c.r.learningOff.count(port) == 0; };
  // With learning off on Po1 and on for Et3 itself, Et3 is handed "disabled" when it joins, and
  // the loop below hands it "enabled" when it leaves. Ports in both lists, or with equal settings,
  // need no call.
  for (std::string const& port : lag.members)
    if (!has(before, port) && ownLearns(port) != lagLearns)
      hand(c, port, lagLearns, " (it joined " + lag.interface + ")");
  for (std::string const& port : before)
    if (!has(lag.members, port) && ownLearns(port) != lagLearns)
      hand(c, port, ownLearns(port), " (it left " + lag.interface + ")");
}

}  // namespace KeldaHost
