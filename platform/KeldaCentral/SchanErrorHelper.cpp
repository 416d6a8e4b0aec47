/*
 * Leaves the verdict on a chip's report to the base interpreter and adds a trace when that verdict
 * is an error.
 */
#include "KeldaCentral/SchanErrorHelper.h"

#include "Qit/Trace.h"

namespace KeldaCentral {

bool SchanErrorHelper::errorState(SchanAccel::FapId fapId, SchanAccel::SchanResult const& result,
                                  SchanAccel::AccelErrorState* error) const {
  if (!SchanAccel::SchanErrorInterpreter::errorState(fapId, result, error)) return false;
  // The switch back to decimal matters because std::hex is sticky and would otherwise apply to the
  // code too.
  QTRACE(Qit::TraceHandle::handle("KeldaCentralSchan"), 3,
         "SchanErrorHelper::errorState chip " << fapId.value() << " failedAddr 0x" << std::hex
                                              << result.failedAddr << std::dec << " code "
                                              << unsigned(result.errorCode));
  return true;
}

Qit::Ptr<SchanErrorHelper> schanErrorHelperFactory() { return new SchanErrorHelper; }

}  // namespace KeldaCentral
