#include "support/TestHost.h"

#include "Qit/ActivityManager.h"

namespace KeldaTest {

TestHost::TestHost(Qit::Seconds startTime, bool keepDma) : clock_(startTime), world_(keepDma) {}

TestHost::~TestHost() = default;

void TestHost::runUntilIdle() { Qit::activityManager()->runUntilIdle(); }
void TestHost::advance(Qit::Seconds by) { Qit::activityManager()->runFor(by); }
Qit::Seconds TestHost::now() const { return Qit::now(); }

}  // namespace KeldaTest
