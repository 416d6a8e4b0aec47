// The forwarding library's verification record, the `verifyData` of the feature agent's common data:
//
//   Ozo::VerifyOutput  one recorded self-check failure: message, source file, line, operation, code
//   Ozo::VerifyData    whether verification is required (`verifyRequired`), the passes asked for
//                      (`doRequestVerify`, counted in `verifyRequests`), the CLI verify output lines
//                      (`updateCliVerifyOutput`) and the recorded failures (`verifyOutputIs`); a change of
//                      `verify` is the library's signal that a pass runs now (its watchers verify)
//
// Stand-in: the library runs its verification passes itself; here the record keeps what it is told, so
// that tests and the harness read it back.
#pragma once

#include <string>
#include <vector>

#include "Qit/Attributes.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

namespace Ozo {

struct VerifyOutput {
  std::string message;
  std::string fileName;
  Qit::U32 line = 0;
  std::string function;
  Qit::U32 code = 0;
  friend bool operator==(VerifyOutput const&, VerifyOutput const&) = default;
};

class VerifyData : public Qit::PtrInterface {
 public:
#define OZO_VERIFY_DATA_ATTRS(A)                           \
  A(SCALAR, verifyRequired, VerifyRequired, bool, false)   \
  A(SCALAR, verifyRequests, VerifyRequests, ::Qit::U32, 0) \
  A(SCALAR, verify, Verify, ::Qit::U32, 0)
  QIT_DECLARE(VerifyData, Qit::PtrInterface, "Ozo::VerifyData", OZO_VERIFY_DATA_ATTRS)
#undef OZO_VERIFY_DATA_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Asks the library for a verification pass.
  void doRequestVerify() { verifyRequestsInc(); }
  // One line of the CLI's verify output: the checking operation and the failure.
  struct CliLine {
    std::string function;
    std::string message;
  };
  void updateCliVerifyOutput(std::string const& function, std::string const& message) {
    cliVerifyOutput_.push_back({function, message});
  }
  std::vector<CliLine> const& cliVerifyOutput() const { return cliVerifyOutput_; }
  void verifyOutputIs(VerifyOutput const& output) { verifyOutput_.push_back(output); }
  std::vector<VerifyOutput> const& verifyOutput() const { return verifyOutput_; }

 private:
  std::vector<CliLine> cliVerifyOutput_;
  std::vector<VerifyOutput> verifyOutput_;
};

}  // namespace Ozo
