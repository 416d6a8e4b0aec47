// What the sub-interface and flow steps (steps/SubInterface, FlowRule, FlowPortGroup) and the run's start
// share (HarnessSubIntf.cpp): the host's records they write, and the writing of them around the agent.
#pragma once

#include <string>

#include "HarnessRun.h"

namespace KeldaHost {

// The sub-interface in the host's configuration and status, with its internal VLAN.
void configureSubInterface(Harness::Run& r, SubInterfaceSpec const& s);
// The flow feature's egress VLAN rewrite rule.
void publishFlowRule(Harness::Run& r, FlowRuleSpec const& f);
// The flow's entry in its slice (the slice made when it is new): its port group, whether it asks for a
// class id, and last its cookie.
void publishFlowPortGroup(Harness::Run& r, FlowPortGroupSpec const& f);

// Writes the host's record (`write`) under the running agent's guard, or at once when none runs; false
// when the agent stopped while taking it in.
template <class F>
bool written(HarnessCall const& c, std::string const& what, F write) {
  if (!c.agentRunning()) {
    write();
    return true;
  }
  return c.guarded(what, write);
}

// The running agent's unicast side, or null.
inline KeldaL2::LibraryFace const* runningUnicast(HarnessCall const& c) {
  return c.agentRunning() ? libraryOf(c.r.agent) : nullptr;
}

// The record at `path` of the world's state database, or null.
template <class T>
Qit::Ptr<T> worldRecord(HarnessCall const& c, char const* path) {
  return c.r.world ? c.r.world->entityManager()->getEntity<T>(path) : Qit::Ptr<T>();
}

}  // namespace KeldaHost
