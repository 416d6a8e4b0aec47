// KeldaL2::KeldaL2VtepDecapFlexCounterControlSm: this chip family's half of the forwarding library's VTEP
// counter control machine, for the tunnel-endpoint decapsulation counters (own feature 24).
//
// Role on the road: the flex counter owner builds it once its mounts are complete, on chips with flex
// counters and VXLAN. The base makes its child VTEP counter machine while the own feature is enabled and
// drops it otherwise; this class adds the default VTEP 0.0.0.0 (`unlearntVtepsIpAddr`, the endpoints not
// learnt): counted whenever the child exists after the own feature was handled enabled or at start,
// withdrawn before the child goes, by `cleanupUnlearntVtepsIpAddr` and when the machine is destroyed.
//
// Holds (through the base, counted): its eleven inputs and the child. Trace facility "KeldaL2FlexCounter".
#pragma once

#include "Ozo/OzoFlexCounter.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaL2 {

class KeldaL2VtepDecapFlexCounterControlSm : public Ozo::FlexCounter::VtepFlexCounterControlSm {
 public:
  using Base = Ozo::FlexCounter::VtepFlexCounterControlSm;
#define KELDA_VTEP_DECAP_FLEX_COUNTER_CONTROL_SM_ATTRS(A)                                         \
  A(RO, unlearntVtepsIpAddr, UnlearntVtepsIpAddr, ::Nexo::IpAddr, ::Nexo::IpAddr())               \
  A(NAMED_OP, handleFeatureConfig, HandleFeatureConfig, ("featureId"), ::FlexCounters::FeatureId) \
  A(OPERATION, handleInitialized, HandleInitialized)                                              \
  A(OPERATION, cleanupUnlearntVtepsIpAddr, CleanupUnlearntVtepsIpAddr)
  QIT_DECLARE(KeldaL2VtepDecapFlexCounterControlSm, Ozo::FlexCounter::VtepFlexCounterControlSm,
              "KeldaL2::KeldaL2VtepDecapFlexCounterControlSm", KELDA_VTEP_DECAP_FLEX_COUNTER_CONTROL_SM_ATTRS)
#undef KELDA_VTEP_DECAP_FLEX_COUNTER_CONTROL_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Builds the machine, then switches its notifications on.
  static Qit::Ptr<KeldaL2VtepDecapFlexCounterControlSm> KeldaL2VtepDecapFlexCounterControlSmIs(
      Qit::Ptr<Ozo::FlexCounter::Config const> const& config,
      Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,
      Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,
      Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,
      Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,
      Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,
      Qit::Ptr<Hivedb::EntityManager> const& entityManager,
      Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus> const& vtepFlexCounterStatus,
      Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
      Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir,
      Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter);
  ~KeldaL2VtepDecapFlexCounterControlSm() override;

  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  void handleFeatureConfig(FlexCounters::FeatureId featureId) override;
  void handleInitialized() override;
  void cleanupUnlearntVtepsIpAddr();

 private:
  using Base::Base;
  bool zombie_ = false;
};

}  // namespace KeldaL2
