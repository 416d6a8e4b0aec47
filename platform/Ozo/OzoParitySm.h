// Ozo::OzoParitySm: the forwarding library's parity machine, which the top agent builds over the feature
// agents' common data and the parity event status per slice ("hardware/ozo/parity/slice").
//
// Stand-in: the library's parity bookkeeping lies outside this system and no part of it is here (the agent's
// own parity events reach it through the feature agent base); the stand-in keeps its two inputs, readable by
// name, so that the agent builds it as the host's library is built.
#pragma once

#include "Ozo/OzoCommonSmData.h"
#include "Qit/Attributes.h"
#include "Qit/Dir.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace Ozo {

class OzoParitySm : public Qit::PtrInterface {
 public:
#define OZO_PARITY_SM_ATTRS(A)                              \
  A(SCALAR, fcsd, Fcsd, ::Qit::Ptr<::Ozo::OzoCommonSmData>) \
  A(SCALAR, parityEventStatusDir, ParityEventStatusDir, ::Qit::Ptr<::Qit::Dir>)
  QIT_DECLARE(OzoParitySm, Qit::PtrInterface, "Ozo::OzoParitySm", OZO_PARITY_SM_ATTRS)
#undef OZO_PARITY_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  OzoParitySm(Qit::Ptr<OzoCommonSmData> const& commonData, Qit::Ptr<Qit::Dir> const& statusDir) {
    fcsdIs(commonData);
    parityEventStatusDirIs(statusDir);
  }
  static Qit::Ptr<OzoParitySm> OzoParitySmIs(Qit::Ptr<OzoCommonSmData> const& commonData,
                                             Qit::Ptr<Qit::Dir> const& statusDir) {
    return new OzoParitySm(commonData, statusDir);
  }
};

}  // namespace Ozo
