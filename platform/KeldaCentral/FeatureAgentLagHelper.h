// The central chip library's port-channel helpers of a feature agent.
//
// KeldaCentral::SCLagStatusDir is the chip layer's port-channel status directory (`scls`, also read as
// `kcls`), shared by the feature agents. KeldaCentral::OzoHelperLagHwSm is the port-channel hardware helper
// the feature agent base reaches through the agent's `lagHelper()`; KeldaCentral::FeatureAgentLagHelper is
// the one a feature agent builds over the status directory, the common data and itself. Its
// `isIntfManaged(intf)` says whether the agent manages an interface's port-channel programming: by default,
// an interface the common data knows as a port-channel; agents that manage every interface replace it.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

class FeatureAgentBase;

// One port-channel's status: its interface, its chip LAG id, its member ports and the port-channels that
// share its transmit path (`sharedTxIntf`, a set).
class LagStatus : public Qit::PtrInterface {
 public:
#define KELDA_LAG_STATUS_ATTRS(A)                               \
  A(RO, intf, Intf, ::Nexo::IntfId)                             \
  A(SCALAR, lagId, LagId, ::Qit::U32, 0)                        \
  A(COLL, member, Member, ::Qit::HashMap, ::Nexo::IntfId, bool) \
  A(COLL, sharedTxIntf, SharedTxIntf, ::Qit::HashMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(LagStatus, Qit::PtrInterface, "KeldaCentral::LagStatus", KELDA_LAG_STATUS_ATTRS)
#undef KELDA_LAG_STATUS_ATTRS
  explicit LagStatus(Nexo::IntfId const& intf) { intfIs(intf); }
  QIT_PLAIN_TYPE_RECORD()
};

// The port-channel statuses, one per port-channel (`status`; an absent one reads as null).
class SCLagStatusDir : public Qit::Entity {
 public:
#define KELDA_SC_LAG_STATUS_DIR_ATTRS(A) \
  A(COLL, status, Status, ::Qit::HashMap, ::Nexo::IntfId, ::Qit::Ptr<::KeldaCentral::LagStatus>)
  QIT_DECLARE(SCLagStatusDir, Qit::Entity, "KeldaCentral::SCLagStatusDir", KELDA_SC_LAG_STATUS_DIR_ATTRS)
#undef KELDA_SC_LAG_STATUS_DIR_ATTRS
  explicit SCLagStatusDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};
using KCLagStatusDir = SCLagStatusDir;

class OzoHelperLagHwSm : public Qit::Entity {
 public:
  QIT_DECLARE(OzoHelperLagHwSm, Qit::Entity, "KeldaCentral::OzoHelperLagHwSm", QIT_NO_ATTRS)
  virtual void hwInit() {}
  virtual void lacpEnabledIs(bool enabled) { (void)enabled; }
  virtual bool isIntfManaged(Nexo::IntfId intfName) const = 0;

 protected:
  explicit OzoHelperLagHwSm(Qit::Name const& name) : Qit::Entity(name) {}
};

class FeatureAgentLagHelper : public OzoHelperLagHwSm {
 public:
#define KELDA_FEATURE_AGENT_LAG_HELPER_ATTRS(A)                           \
  A(SCALAR, scls, Scls, ::Qit::Ptr<::KeldaCentral::SCLagStatusDir const>) \
  A(SCALAR, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)
  QIT_DECLARE(FeatureAgentLagHelper, OzoHelperLagHwSm, "KeldaCentral::FeatureAgentLagHelper",
              KELDA_FEATURE_AGENT_LAG_HELPER_ATTRS)
#undef KELDA_FEATURE_AGENT_LAG_HELPER_ATTRS

  FeatureAgentLagHelper(Qit::Ptr<SCLagStatusDir const> const& scls,
                        Qit::Ptr<FeatureAgentCommonSmData> const& fcsd, FeatureAgentBase* agent);
  FeatureAgentBase* agent() const { return agent_; }
  bool isIntfManaged(Nexo::IntfId intfName) const override;

 private:
  FeatureAgentBase* agent_;
};

}  // namespace KeldaCentral
