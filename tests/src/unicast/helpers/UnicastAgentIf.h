// The unicast agent's by-name interface for the unicast tests. The interface of a type with the agent's
// several hundred members is the largest single piece these tests compile, so it is made in one place
// (UnicastAgentIf.cpp) rather than in every test file that calls the agent by name.
#pragma once

#include "Qit/GenericIf.h"
#include "Qit/Ptr.h"

namespace KeldaL2 {
class UnicastAgent;
}

namespace UnicastTest {

// The agent's interface (null for none), as `Qit::genericIf` binds it.
Qit::Ptr<Qit::GenericIf> agentIf(Qit::Ptr<KeldaL2::UnicastAgent> const& agent);

}  // namespace UnicastTest
