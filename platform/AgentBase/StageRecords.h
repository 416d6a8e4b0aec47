// The boot-stage library's records. The host runs its start-up and shut-down in classes of named stages
// ("boot": "HardwareAgent", "FeatureAgent", "L2MacAddrSmReconcile", ...; "shutdown": "DmaDriverShutdown").
// Per stage class an agent mounts three records:
//   Stage::AgentConfig  written by the agent: the stages it takes part in (`waitForStage`) and the stages
//                       whose part it has done (`stageComplete`);
//   Stage::ProgressDir  written by the host's stage manager: how far each stage has come (`progress`);
//   Stage::Status       written by the host's stage manager: the stages that are complete for every agent.
// `Stage::FatalError` is the record through which an agent asks the host for a reboot, with a reason.
// AgentBase::StagesHelper keeps an agent's side of the protocol; the test host plays the stage manager.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"

namespace Stage {

#define STAGE_PROGRESS(E) E(notStarted, 0) E(inProgress, 1) E(complete, 2)
QIT_ENUM(Progress, Qit::U32, "Progress", STAGE_PROGRESS)
#undef STAGE_PROGRESS

class AgentConfig : public Qit::Entity {
 public:
#define STAGE_AGENT_CONFIG_ATTRS(A)                                         \
  A(COLL, waitForStage, WaitForStage, ::Qit::HashMap, ::Qit::String8, bool) \
  A(COLL, stageComplete, StageComplete, ::Qit::HashMap, ::Qit::String8, bool)
  QIT_DECLARE(AgentConfig, Qit::Entity, "Stage::AgentConfig", STAGE_AGENT_CONFIG_ATTRS)
#undef STAGE_AGENT_CONFIG_ATTRS
  explicit AgentConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class ProgressDir : public Qit::Entity {
 public:
#define STAGE_PROGRESS_DIR_ATTRS(A) \
  A(COLL, progress, Progress, ::Qit::HashMap, ::Qit::String8, ::Stage::Progress)
  QIT_DECLARE(ProgressDir, Qit::Entity, "Stage::ProgressDir", STAGE_PROGRESS_DIR_ATTRS)
#undef STAGE_PROGRESS_DIR_ATTRS
  explicit ProgressDir(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class Status : public Qit::Entity {
 public:
#define STAGE_STATUS_ATTRS(A) A(COLL, stageComplete, StageComplete, ::Qit::HashMap, ::Qit::String8, bool)
  QIT_DECLARE(Status, Qit::Entity, "Stage::Status", STAGE_STATUS_ATTRS)
#undef STAGE_STATUS_ATTRS
  explicit Status(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class FatalError : public Qit::Entity {
 public:
#define STAGE_RESET_MODES(E) E(resetNone, 0) E(resetSystem, 1) E(resetAgent, 2)
  QIT_NESTED_ENUM(ResetMode, Qit::U32, "FatalError::ResetMode", STAGE_RESET_MODES)
#undef STAGE_RESET_MODES
#define STAGE_FATAL_ERROR_ATTRS(A)                      \
  A(SCALAR, rebootReason, RebootReason, ::Qit::String8) \
  A(SCALAR, requestReboot, RequestReboot, ResetMode, resetNone)
  QIT_DECLARE(FatalError, Qit::Entity, "Stage::FatalError", STAGE_FATAL_ERROR_ATTRS)
#undef STAGE_FATAL_ERROR_ATTRS
  explicit FatalError(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

}  // namespace Stage
