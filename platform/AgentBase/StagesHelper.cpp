/*
 * Turns stage progress into calls of the agent's doStage. Both a progress change and a new
 * declaration lead to handleProgress, which queues a start if the stage is in progress, waited for
 * and not yet delivered. A timer then drains the queue on a later pass. Reporting a stage complete
 * takes no part in this and only writes the agent's record.
 */
#include "AgentBase/StagesHelper.h"

#include "Qit/ActivityManager.h"
#include "Qit/Trace.h"

namespace AgentBase {
namespace {
Qit::TraceHandle& th() { return Qit::TraceHandle::handle("StagesHelper"); }
}  // namespace

class StagesHelper::QitProgressDir : public Stage::ProgressDir::NotifieeConst {
 public:
  QitProgressDir(Qit::Ptr<Stage::ProgressDir const> const& dir, StagesHelper* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(dir);
  }
  void onProgress(Qit::String8 const& stage) override { owner_->handleProgress(stage); }

 private:
  StagesHelper* owner_;
};

StagesHelper::StagesHelper(Qit::String8 const& stageClass, Qit::Ptr<Stage::Status const> const& status,
                           Qit::Ptr<Stage::ProgressDir const> const& progressDir,
                           Qit::Ptr<Stage::AgentConfig> const& agentConfig, CAgent* agent)
    : agent_(agent), timer_(this) {
  stageClassIs(stageClass);
  stageStatusIs(status);
  progressDirIs(progressDir);
  agentConfigIs(agentConfig);
  if (progressDir) progressReactor_ = new QitProgressDir(progressDir, this);
}

StagesHelper::~StagesHelper() {
  // The reactor keeps a plain pointer to the helper, so it is detached before the helper goes.
  if (progressReactor_) progressReactor_->notifierIs(nullptr);
}

void StagesHelper::waitForStage(Qit::String8 const& stage) {
  QTRACE(th(), 5, "waitForStage " << stageClass() << "/" << stage);
  // Must precede handleProgress, which ignores stages not in this set. That call is what catches a
  // stage already in progress.
  waiting_.insert(stage);
  if (agentConfig()) agentConfig()->waitForStageIs(stage, true);
  handleProgress(stage);
}

bool StagesHelper::stageInProgress(Qit::String8 const& stage) const {
  return progressDir() && progressDir()->progress(stage) == Stage::inProgress;
}

void StagesHelper::doStageComplete(Qit::String8 const& stage) {
  QTRACE(th(), 5, "doStageComplete " << stageClass() << "/" << stage);
  if (agentConfig()) agentConfig()->stageCompleteIs(stage, true);
}

void StagesHelper::handleProgress(Qit::String8 const& stage) {
  if (!stageInProgress(stage)) {
    delivered_.erase(stage);  // a later start of the stage is a new start
    return;
  }
  if (!waiting_.count(stage) || delivered_.count(stage) || !agent_) return;
  // Marked when queued and not when delivered, so a second notice before the timer fires does not
  // queue the same start again.
  delivered_.insert(stage);
  due_.push_back(stage);
  timer_.timeMinIs(Qit::now());
}

void StagesHelper::handleDelivery() {
  // Keeps the helper alive if the agent drops its reference inside doStage.
  Qit::Ptr<StagesHelper> self(this);
  std::vector<Qit::String8> due;
  // Starts queued during doStage go into the emptied list and wait for their own timer pass.
  due.swap(due_);
  for (auto const& stage : due) {
    QTRACE(th(), 5, "stage " << stageClass() << "/" << stage << " started");
    agent_->doStage(stageClass(), stage);
  }
}

StagesHelper::DeliveryTimer::DeliveryTimer(StagesHelper* owner)
    : NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}

}  // namespace AgentBase
