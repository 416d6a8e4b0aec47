// Ozo::StormControlDropSm: the forwarding library's storm-control drop machine, which the top agent builds
// over the storm-control status per slice, the status it writes for all slices and the storm-control
// configuration.
//
// Stand-in: what the library does with them (drop counters of the storm-control policers) lies outside this
// system and no part of it is here; the stand-in keeps its three inputs, readable by name, so that the agent
// builds it as the host's library is built.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Dir.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"

namespace Ozo {

class StormControlDropSm : public Qit::PtrInterface {
 public:
#define OZO_STORM_CONTROL_DROP_SM_ATTRS(A)                                                                 \
  A(SCALAR, stormControlStatusDir, StormControlStatusDir, ::Qit::Ptr<::Qit::Dir>)                          \
  A(SCALAR, stormControlAllStatus, StormControlAllStatus, ::Qit::Ptr<::Bridging::StormControl::AllStatus>) \
  A(SCALAR, stormControlConfig, StormControlConfig, ::Qit::Ptr<::Bridging::StormControl::Config const>)
  QIT_DECLARE(StormControlDropSm, Qit::PtrInterface, "Ozo::StormControlDropSm",
              OZO_STORM_CONTROL_DROP_SM_ATTRS)
#undef OZO_STORM_CONTROL_DROP_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  StormControlDropSm(Qit::Ptr<Qit::Dir> const& statusDir,
                     Qit::Ptr<Bridging::StormControl::AllStatus> const& allStatus,
                     Qit::Ptr<Bridging::StormControl::Config const> const& config) {
    stormControlStatusDirIs(statusDir);
    stormControlAllStatusIs(allStatus);
    stormControlConfigIs(config);
  }
  static Qit::Ptr<StormControlDropSm> StormControlDropSmIs(
      Qit::Ptr<Qit::Dir> const& statusDir, Qit::Ptr<Bridging::StormControl::AllStatus> const& allStatus,
      Qit::Ptr<Bridging::StormControl::Config const> const& config) {
    return new StormControlDropSm(statusDir, allStatus, config);
  }
};

}  // namespace Ozo
