/*
 * Supplies the trace handle shared by the VFI code and turns a failed state comparison into one
 * line of text, sent to standard error and then to one further place.
 */
#include "vfi/KeldaL2VfiTrace.h"

#include <cstdio>
#include <cstdlib>

#include "Ozo/OzoVerify.h"
#include "Qit/Exception.h"

namespace KeldaL2 {

Qit::TraceHandle& vfiTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2Vfi");
  return handle;
}

void reportVerifyFailure(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                         char const* signature, std::string const& check, std::string const& a,
                         std::string const& b) {
  std::string const message = check + ", ( " + a + " != " + b + " )";
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  // Flushed before the possible throw below, so the line is out even if the exception ends the
  // process.
  std::fflush(stderr);
  if (std::getenv("SIMULATION_VMID") != nullptr) Qit::throwInternalException("verifyState");
  if (fcsd && fcsd->verifyData()) fcsd->verifyData()->updateCliVerifyOutput(signature, message);
}

}  // namespace KeldaL2
