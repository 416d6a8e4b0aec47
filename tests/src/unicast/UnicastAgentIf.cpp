/*
 * Wraps a unicast agent in the generic interface through which tests reach members by name.
 */
#include "src/unicast/helpers/UnicastAgentIf.h"

#include "unicast/KeldaL2UnicastAgent.h"

namespace UnicastTest {

Qit::Ptr<Qit::GenericIf> agentIf(Qit::Ptr<KeldaL2::UnicastAgent> const& agent) {
  return Qit::genericIf(agent);
}

}  // namespace UnicastTest
