// What the multicast agent needs of the MLAG egress-mask helper (`KeldaL2::MlagHelper`): the narrow face it
// drives. The helper keeps each chip's egress mask table so that traffic entering on the MLAG peer link is
// not sent out of MLAG interfaces; the agent gives it the common chip data, hands it every chip module, the
// chip model and ports per module of the first switch chip, and ends its start-up phase. It is the
// forwarding library's MLAG helper (`OzoHelper::MlagHelper`), so the agent builds the library's MLAG
// status machine on it and hands it the parity events of its table; `egrMaskShow()` is its face for the
// debug command "EGR_MASK_STATUS".
//
// The helper is made through the factory its subsystem installs (`mlagHelperFactoryIs`); without one the
// agent makes none and the calls above are not made.
#pragma once

#include <cstdint>
#include <functional>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoHelperMlag.h"
#include "SchanAccel/Coprocessor.h"
#include "common/KeldaL2CliTargets.h"

namespace KeldaL2 {

// The egress mask table's number in the host's parity events.
inline constexpr std::uint32_t egrMaskParityTableId = 1011;

class MlagHelperIf : public OzoHelper::MlagHelper {
 public:
  explicit MlagHelperIf(Qit::Name const& name) : OzoHelper::MlagHelper(name) {}
  virtual void fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) = 0;
  // A fabric module (switch flag clear) is ignored.
  virtual void handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                            bool inserted) = 0;
  virtual void chipModelIs(KeldaCentral::KeldaModel model) = 0;
  virtual void maxPortsPerModuleIs(Qit::U32 ports) = 0;
  // Ends the start-up phase and queues every egress mask entry to each module.
  virtual void processModuleComplete() = 0;
  // The status dump of the egress masks; null when the helper has none.
  virtual EgrMaskShowIf* egrMaskShow() { return nullptr; }
};

using MlagHelperFactory = std::function<Qit::Ptr<MlagHelperIf>(Qit::Ptr<Kest::TimerWheel const> const&)>;
// Installs (or with an empty function removes) the factory of the MLAG helper.
void mlagHelperFactoryIs(MlagHelperFactory factory);
MlagHelperFactory const& mlagHelperFactory();

}  // namespace KeldaL2
