/*
 * Registers the port-channel status types with the Qit type system and builds the lag helper,
 * whose managed-interface answer comes from the common data alone.
 */
#include "KeldaCentral/FeatureAgentLagHelper.h"

QIT_DEFINE_PLAIN_TYPE(KeldaCentral::LagStatus, "KeldaCentral::LagStatus", "Qit::PtrInterface")
QIT_DEFINE_TYPE(KeldaCentral::SCLagStatusDir, "KeldaCentral::SCLagStatusDir")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::SCLagStatusDir)

namespace KeldaCentral {

FeatureAgentLagHelper::FeatureAgentLagHelper(Qit::Ptr<SCLagStatusDir const> const& scls,
                                             Qit::Ptr<FeatureAgentCommonSmData> const& fcsd,
                                             FeatureAgentBase* agent)
    : OzoHelperLagHwSm("lagHelper"), agent_(agent) {
  sclsIs(scls);
  fcsdIs(fcsd);
}

bool FeatureAgentLagHelper::isIntfManaged(Nexo::IntfId intfName) const {
  // Without common data no interface is managed; the null test runs first because the lookup
  // dereferences that pointer.
  return fcsd() && !fcsd()->keldaIntfToLag(intfName).isNull();
}

}  // namespace KeldaCentral
