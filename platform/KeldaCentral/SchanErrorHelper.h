// The chip library's interpreter of S-channel errors: what a chip's error report means for a command.
//
// An accelerator asks its system for one (`getSchanErrorHelper`) when it sets its ring up; the ring asks
// it, for every report a chip gives, whether the command must hear of an error and with which failed
// address and code. The helper traces every error it passes on.
#pragma once

#include "Qit/Ptr.h"
#include "SchanAccel/CmdRing.h"

namespace KeldaCentral {

class SchanErrorHelper : public SchanAccel::SchanErrorInterpreter {
 public:
  bool errorState(SchanAccel::FapId fapId, SchanAccel::SchanResult const& result,
                  SchanAccel::AccelErrorState* error) const override;
};

Qit::Ptr<SchanErrorHelper> schanErrorHelperFactory();

}  // namespace KeldaCentral
