// The trace facility "KeldaL2Vfi" of the VFI and source virtual-port managers, and the report of a failed
// comparison of their state verifications.
#pragma once

#include <string>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Ptr.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

Qit::TraceHandle& vfiTrace();

// One failed comparison of a state verification: "<check>, ( <a> != <b> )" and a newline on standard
// error; then, with "SIMULATION_VMID" set (even empty), the internal error "verifyState"; otherwise the line
// goes to the verification record of `fcsd` (when there is one) under `signature`.
void reportVerifyFailure(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                         char const* signature, std::string const& check, std::string const& a,
                         std::string const& b);

}  // namespace KeldaL2
