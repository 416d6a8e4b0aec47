// An agent's side of one class of stages ("boot", "shutdown").
//
// Built from the stage class, the class's mounted Stage::Status and Stage::ProgressDir (read) and the
// agent's Stage::AgentConfig (written), and the agent to call back. `waitForStage(stage)` declares that
// the agent takes part in a stage (AgentConfig::waitForStage); when the stage manager marks that stage in
// progress, the helper calls the agent's `doStage(stageClass, stage)`, once per start (also at once when
// the stage is already in progress when the agent declares it). `stageInProgress(stage)` reads the
// progress; `doStageComplete(stage)` reports the agent's part done (AgentConfig::stageComplete). A stage
// start reaches the agent on a later pass of the loop, never inside the change that started it.
//
// Borrows the three records (counted) and the agent (plain pointer: the agent owns the helper). Any of the
// records may be absent (a mount that found nothing): the helper then keeps its declarations to itself and
// hears no stage start.
#pragma once

#include <set>
#include <vector>

#include "AgentBase/CAgent.h"
#include "AgentBase/StageRecords.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/PtrInterface.h"

namespace AgentBase {

class StagesHelperBase : public Qit::PtrInterface {
 public:
  virtual void waitForStage(Qit::String8 const& stage) = 0;
  virtual bool stageInProgress(Qit::String8 const& stage) const = 0;
  virtual void doStageComplete(Qit::String8 const& stage) = 0;
};

class StagesHelper : public StagesHelperBase {
 public:
#define AGENTBASE_STAGES_HELPER_ATTRS(A)                                      \
  A(SCALAR, stageClass, StageClass, ::Qit::String8)                           \
  A(SCALAR, stageStatus, StageStatus, ::Qit::Ptr<::Stage::Status const>)      \
  A(SCALAR, progressDir, ProgressDir, ::Qit::Ptr<::Stage::ProgressDir const>) \
  A(SCALAR, agentConfig, AgentConfig, ::Qit::Ptr<::Stage::AgentConfig>)
  QIT_DECLARE(StagesHelper, StagesHelperBase, "AgentBase::StagesHelper", AGENTBASE_STAGES_HELPER_ATTRS)
#undef AGENTBASE_STAGES_HELPER_ATTRS

  StagesHelper(Qit::String8 const& stageClass, Qit::Ptr<Stage::Status const> const& status,
               Qit::Ptr<Stage::ProgressDir const> const& progressDir,
               Qit::Ptr<Stage::AgentConfig> const& agentConfig, CAgent* agent);
  ~StagesHelper() override;

  CAgent* agent() const { return agent_; }
  void waitForStage(Qit::String8 const& stage) override;
  bool stageInProgress(Qit::String8 const& stage) const override;
  void doStageComplete(Qit::String8 const& stage) override;
  bool waitsForStage(Qit::String8 const& stage) const { return waiting_.count(stage) != 0; }

 private:
  class QitProgressDir;
  class DeliveryTimer : public Qit::Clock::NotifieeConst {
   public:
    explicit DeliveryTimer(StagesHelper* owner);
    void onTime() override { owner_->handleDelivery(); }

   private:
    StagesHelper* owner_;
  };
  void handleProgress(Qit::String8 const& stage);
  void handleDelivery();

  CAgent* agent_;
  std::set<Qit::String8> waiting_;
  std::set<Qit::String8> delivered_;  // stages whose current start the agent has heard (or will)
  std::vector<Qit::String8> due_;     // starts not delivered yet, in order
  DeliveryTimer timer_;
  Qit::Ptr<QitProgressDir> progressReactor_;
};

}  // namespace AgentBase
