// KeldaL2::L2AgentLagHelper: the unicast agent's port-channel hardware helper.
//
// Role: the feature agent base reaches the agent's port-channel helper through `lagHelper()`; the unicast
// agent builds this one over the port-channel status directory, the common data and itself when its mounts
// complete, as its child `l2LagHelper`. The unicast side programs the MAC entries of every interface, so it
// manages every interface's port-channel changes: `isIntfManaged` is true for all.
//
// Borrows the status directory and the common data (counted) and the agent (plain: the agent owns the
// helper). No state of its own.
#pragma once

#include "KeldaCentral/FeatureAgentLagHelper.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class L2AgentLagHelper : public KeldaCentral::FeatureAgentLagHelper {
 public:
  // By name: `isIntfManaged(intfName)`.
#define KELDA_L2_AGENT_LAG_HELPER_ATTRS(A) \
  A(NAMED_OP, isIntfManaged, IsIntfManaged, ("intfName"), ::Nexo::IntfId)
  QIT_DECLARE(L2AgentLagHelper, KeldaCentral::FeatureAgentLagHelper, "KeldaL2::L2AgentLagHelper",
              KELDA_L2_AGENT_LAG_HELPER_ATTRS)
#undef KELDA_L2_AGENT_LAG_HELPER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  L2AgentLagHelper(Qit::Ptr<KeldaCentral::SCLagStatusDir const> const& kcls,
                   Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                   KeldaCentral::FeatureAgentBase* agent)
      : KeldaCentral::FeatureAgentLagHelper(kcls, fcsd, agent) {}

  bool isIntfManaged(Nexo::IntfId) const override { return true; }
};

}  // namespace KeldaL2
