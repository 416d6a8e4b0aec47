// The chip library's base of commands that read chip memory and must hear of a failed access.
//
// When the ring reports an error on the command (the chip failed at an S-channel address, or the chip
// had no attached coprocessor, reported at the command's own address), `handleError` asks the command
// whether the address is one of its own (`isFailedAddrValid`) and, if so, lets it deal with the failure
// (`handleCmdError`, typically marking itself skipped so that its answer is not decoded). The ring still
// hands the command its answer afterwards. The base's hooks accept no address and do nothing.
#pragma once

#include <cstdint>

#include "KeldaCentral/SchanCmd.h"

namespace KeldaCentral {

class ReadMemSchanCmd : public SchanCmd {
 public:
  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;
  virtual bool isFailedAddrValid(std::uint32_t failedAddr) const {
    (void)failedAddr;
    return false;
  }
  virtual void handleCmdError(std::uint32_t failedAddr) { (void)failedAddr; }
  virtual void cmdSkippedIs(bool skipped) { (void)skipped; }

 protected:
  using SchanCmd::SchanCmd;
};

}  // namespace KeldaCentral
