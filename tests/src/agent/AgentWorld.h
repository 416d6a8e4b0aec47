// The world of the top agent's tests: a test host (manual clock, state database, central chip records) with
// the ring-buffer trace file switched off, the sub-agent stand-ins' call log cleared, and the process-wide
// multicast group limit cleared again afterwards (activation sets it once per process).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "Qit/Assert.h"
#include "TestSubAgents.h"
#include "agent/KeldaL2Agent.h"
#include "common/KeldaL2Helper.h"
#include "support/TestHost.h"

namespace KeldaTest {

struct AgentWorld {
  AgentWorld() {
    setenv("BLINKLOG_DISABLE", "1", 1);
    subAgentCalls.clear();
    clearMulticastGroupLimit();
  }
  ~AgentWorld() {
    unsetenv("BLINKLOG_DISABLE");
    clearMulticastGroupLimit();
  }

  // A top agent made by type name in the agent directory, not started.
  Qit::Ptr<KeldaL2::KeldaL2Agent> createAgent() {
    auto agent = host.createAgent("KeldaL2::KeldaL2Agent", "KeldaL2");
    return Qit::Ptr<KeldaL2::KeldaL2Agent>(dynamic_cast<KeldaL2::KeldaL2Agent*>(agent.ptr()));
  }
  // A top agent started by the host: init, mounts and activation have run, and the sub-agents' own hooks.
  Qit::Ptr<KeldaL2::KeldaL2Agent> startAgent() {
    auto agent = createAgent();
    host.startAgent(agent);
    return agent;
  }
  TestUnicastAgent* unicast(KeldaL2::KeldaL2Agent const& a) const {
    return dynamic_cast<TestUnicastAgent*>(a.unicastAgent().ptr());
  }
  TestMulticastAgent* multicast(KeldaL2::KeldaL2Agent const& a) const {
    return dynamic_cast<TestMulticastAgent*>(a.multicastAgent().ptr());
  }

  TestHost host;
};

}  // namespace KeldaTest
