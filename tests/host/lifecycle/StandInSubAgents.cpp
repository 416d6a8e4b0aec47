#include "StandInSubAgents.h"

namespace HostTest {
std::vector<std::string> standInCalls;
}  // namespace HostTest

QIT_DEFINE_TYPE(HostTest::StandInUnicast, "KeldaL2::UnicastAgent")
QIT_DEFINE_NEW_ENTITY(HostTest::StandInUnicast)
QIT_DEFINE_TYPE(HostTest::StandInMulticast, "KeldaL2::MulticastAgent")
QIT_DEFINE_NEW_ENTITY(HostTest::StandInMulticast)
