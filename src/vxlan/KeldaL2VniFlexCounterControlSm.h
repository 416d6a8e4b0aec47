// KeldaL2::KeldaL2VniFlexCounterControlSm: this chip family's half of the forwarding library's VNI counter
// control machine, one for the VNI ingress counters (own feature 21) and one for the VNI egress counters
// (own feature 22).
//
// Role on the road: the flex counter owner builds both once its mounts are complete, on chips with flex
// counters and VXLAN. The base watches the feature configuration and calls `handleFeatureConfig` for every
// feature whose entry changed. The VNI counters follow two other features: the ingress machine keeps its
// child VNI counter machine while feature 19 (VXLAN encapsulation) or 20 (VXLAN decapsulation) is on, the
// egress machine while feature 19 is `enabled_`; each writes the published state of the feature handled.
// A feature handled on while the other is enabled resets the baseline of the ingress counters that belong
// to it (`clearVniIngressOffsets`: live values copied into the snapshot table). At start, with no entry for
// the features it follows, a machine removes a leftover agent configuration of its own feature.
//
// Holds (through the base, counted): its ten inputs and the child. Trace facility "KeldaL2FlexCounter".
#pragma once

#include "Ozo/OzoFlexCounter.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class KeldaL2VniFlexCounterControlSm : public Ozo::FlexCounter::VniFlexCounterControlSm {
 public:
  using Base = Ozo::FlexCounter::VniFlexCounterControlSm;
#define KELDA_VNI_FLEX_COUNTER_CONTROL_SM_ATTRS(A)                                                \
  A(RO, vniEncapBumOffset, VniEncapBumOffset, ::Qit::U32, 3)                                      \
  A(NAMED_OP, handleFeatureConfig, HandleFeatureConfig, ("featureId"), ::FlexCounters::FeatureId) \
  A(OPERATION, handleInitialized, HandleInitialized)                                              \
  A(NAMED_OP, clearVniIngressOffsets, ClearVniIngressOffsets, ("encamBumOffsetOnly"), bool)
  QIT_DECLARE(KeldaL2VniFlexCounterControlSm, Ozo::FlexCounter::VniFlexCounterControlSm,
              "KeldaL2::KeldaL2VniFlexCounterControlSm", KELDA_VNI_FLEX_COUNTER_CONTROL_SM_ATTRS)
#undef KELDA_VNI_FLEX_COUNTER_CONTROL_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Builds the machine, then switches its notifications on.
  static Qit::Ptr<KeldaL2VniFlexCounterControlSm> KeldaL2VniFlexCounterControlSmIs(
      Qit::Ptr<Ozo::FlexCounter::Config const> const& config,
      Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,
      Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,
      Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,
      Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,
      Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,
      Qit::Ptr<Hivedb::EntityManager> const& entityManager,
      Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus> const& vniFlexCounterStatus,
      Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const& vniInfo,
      Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter);
  ~KeldaL2VniFlexCounterControlSm() override;

  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  void handleFeatureConfig(FlexCounters::FeatureId featureId) override;
  void handleInitialized() override;
  // Copies live counter values of every VNI into the snapshot table: offset 3 (`vniEncapBUM`) alone, or
  // every other offset.
  void clearVniIngressOffsets(bool encapBumOffsetOnly);

 private:
  using Base::Base;
  void handleIngress(FlexCounters::FeatureId featureId);
  void handleEgress(FlexCounters::FeatureId featureId);
  // The published state of a feature (made when missing).
  void featureStatusStateIs(FlexCounters::FeatureId featureId, bool state);
  void makeChild();
  bool zombie_ = false;
};

}  // namespace KeldaL2
