// The host's agent base: a framework entity that runs under a name in the state database, mounts its state
// through the entity manager, lives in a cell and takes part in the host's stages.
//
// Attributes: `agentHivedbName` (the agent's name in the state database), `entityManager`, `cellPath` (the
// path under which the agent's own request and stage records live, "cell/<id>"), `initialized` (the host
// drives the agent's life cycle once it is set) and `warm` (the agent's state survived a restart and it
// runs on it). Hooks: `doStage(stageClass, stage)` when a stage the agent waits for starts,
// `doUpdateWarm()` when the warm state must be decided again. KeldaCentral::FeatureAgentBase builds the
// chip agents' life cycle on this.
#pragma once

#include "Hivedb/EntityManager.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"

namespace AgentBase {

class CAgent : public Qit::Entity {
 public:
#define AGENTBASE_CAGENT_ATTRS(A)                                              \
  A(SCALAR, agentHivedbName, AgentHivedbName, ::Qit::String8)                  \
  A(SCALAR, entityManager, EntityManager, ::Qit::Ptr<::Hivedb::EntityManager>) \
  A(SCALAR, cellPath, CellPath, ::Qit::String8)                                \
  A(SCALAR, initialized, Initialized, bool, false)                             \
  A(SCALAR, warm, Warm, bool, false)
  QIT_DECLARE(CAgent, Qit::Entity, "AgentBase::CAgent", AGENTBASE_CAGENT_ATTRS)
#undef AGENTBASE_CAGENT_ATTRS

  virtual void doStage(Qit::String8 stageClass, Qit::String8 stage) {
    (void)stageClass;
    (void)stage;
  }
  virtual void doUpdateWarm() {}

 protected:
  explicit CAgent(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace AgentBase
