#include "TestSubAgents.h"

namespace KeldaTest {

std::vector<std::string> subAgentCalls;

void TestUnicastAgent::l2xStagingCompleteIs(bool complete) {
  log(std::string("l2xStagingCompleteIs ") + (complete ? "1" : "0"));
  ++l2xStagingCompleteCalls;
  if (!reconcile || !l2Agent) return;
  l2Agent->l2xStagingConfig()->l2mcIdAllRecoveredFromL2xIs(true);
  l2Agent->l2xStagingConfig()->stagingCompleteIs(true);
}

void TestUnicastAgent::processModuleComplete() {
  log("processModuleComplete");
  if (l2Agent && l2Agent->l2xStagingConfig()) l2Agent->l2xStagingConfig()->allPreInitModulesRcvdIs(true);
}

void TestMulticastAgent::l2mcStagingCompleteIs(bool complete) {
  log(std::string("l2mcStagingCompleteIs ") + (complete ? "1" : "0"));
  ++l2mcStagingCompleteCalls;
  if (!reconcile || !l2mcStagingConfig) return;
  l2mcStagingConfig->stagingCompleteIs(true);
}

void TestMulticastAgent::processModuleComplete() {
  log("processModuleComplete");
  if (l2mcStagingConfig) l2mcStagingConfig->allPreInitModulesRcvdIs(true);
}

}  // namespace KeldaTest

QIT_DEFINE_TYPE(KeldaTest::TestUnicastAgent, "KeldaL2::UnicastAgent")
QIT_DEFINE_NEW_ENTITY(KeldaTest::TestUnicastAgent)
QIT_DEFINE_TYPE(KeldaTest::TestMulticastAgent, "KeldaL2::MulticastAgent")
QIT_DEFINE_NEW_ENTITY(KeldaTest::TestMulticastAgent)
