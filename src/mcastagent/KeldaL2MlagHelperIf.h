// What the multicast agent needs of the MLAG egress-mask helper (`KeldaL2::MlagHelper`): the narrow face it
// drives. The helper keeps each chip's egress mask table so that traffic entering on the MLAG peer link is
// not sent out of MLAG interfaces; the agent gives it the common chip data, hands it every chip module, the
// chip model and ports per module of the first switch chip, and ends its start-up phase.
//
// The helper is made through the factory its subsystem installs (`mlagHelperFactoryIs`); without one the
// agent makes none and the calls above are not made.
#pragma once

#include <functional>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Kest/TimerWheel.h"
#include "Qit/PtrInterface.h"
#include "SchanAccel/Coprocessor.h"

namespace KeldaL2 {

class MlagHelperIf : public Qit::PtrInterface {
 public:
  virtual void fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) = 0;
  // A fabric module (switch flag clear) is ignored.
  virtual void handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                            bool inserted) = 0;
  virtual void chipModelIs(KeldaCentral::KeldaModel model) = 0;
  virtual void maxPortsPerModuleIs(Qit::U32 ports) = 0;
  // Ends the start-up phase and queues every egress mask entry to each module.
  virtual void processModuleComplete() = 0;
};

using MlagHelperFactory = std::function<Qit::Ptr<MlagHelperIf>(Qit::Ptr<Kest::TimerWheel const> const&)>;
// Installs (or with an empty function removes) the factory of the MLAG helper.
void mlagHelperFactoryIs(MlagHelperFactory factory);
MlagHelperFactory const& mlagHelperFactory();

}  // namespace KeldaL2
