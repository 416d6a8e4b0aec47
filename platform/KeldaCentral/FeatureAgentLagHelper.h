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
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

class FeatureAgentBase;

class SCLagStatusDir : public Qit::Entity {
 public:
  QIT_DECLARE(SCLagStatusDir, Qit::Entity, "KeldaCentral::SCLagStatusDir", QIT_NO_ATTRS)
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
