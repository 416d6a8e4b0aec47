#include "SchanAccel/CmdRing.h"

#include <algorithm>

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace SchanAccel {

namespace {
Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("SchanAccel"); }
}  // namespace

bool SchanErrorInterpreter::errorState(FapId fapId, SchanResult const& result, AccelErrorState* error) const {
  if (!result.failed) return false;
  error->fapId = fapId;
  error->kind = AccelErrorState::schanError;
  error->failedAddr = result.failedAddr;
  error->errorCode = result.errorCode;
  return true;
}

Qit::Ptr<CmdRingConfig> CmdRingConfig::cmdRingConfigIs(Qit::Name const& name, std::uint32_t size) {
  return new CmdRingConfig(name, size);
}

bool CmdRingConfig::doCmdBatchEnq(Qit::Ptr<SchanCmds> const& batch) {
  if (!batch || ring_ == nullptr) return false;
  if (!ring_->enqueue(batch)) return false;
  totalCmds_ += batch->cmdCount();
  return true;
}

Qit::Ptr<CmdRingStatus> CmdRingStatus::cmdRingStatusIs(Qit::Name const& name) {
  return new CmdRingStatus(name);
}

void CmdRingStatus::cmdBatchDoneIs(Qit::Ptr<SchanCmds> const& batch) {
  totalCmds_ += batch->cmdCount();
  ++totalBatches_;
  if (watcher_ != nullptr) watcher_->onCmdBatchDone(batch);
}

Qit::Ptr<CmdRing> CmdRing::cmdRingIs(Qit::Ptr<CmdRingConfig> const& config,
                                     Qit::Ptr<CmdRingStatus> const& status,
                                     Qit::Ptr<SchanErrorInterpreter> const& interpreter) {
  return new CmdRing(config, status, interpreter);
}

CmdRing::CmdRing(Qit::Ptr<CmdRingConfig> const& config, Qit::Ptr<CmdRingStatus> const& status,
                 Qit::Ptr<SchanErrorInterpreter> const& interpreter)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()),
      config_(config),
      status_(status),
      interpreter_(interpreter) {
  QIT_ASSERT(config_);
  QIT_ASSERT(status_);
  QIT_ASSERT(config_->ring_ == nullptr);
  config_->ring_ = this;
}

CmdRing::~CmdRing() { cleanup(); }

void CmdRing::cleanup() {
  stopped_ = true;
  timeMinIs(Qit::infinity);
  if (config_ && config_->ring_ == this) config_->ring_ = nullptr;
  // Release outside the containers: a batch's destructor may run code that looks at the ring.
  std::deque<Qit::Ptr<SchanCmds>> queued;
  queued.swap(queue_);
  std::vector<Qit::Ptr<SchanCmds>> lost;
  lost.swap(lost_);
  inFlightWords_ = 0;
}

bool CmdRing::enqueue(Qit::Ptr<SchanCmds> const& batch) {
  if (stopped_) return false;
  queue_.push_back(batch);
  if (timeMin() == Qit::infinity) timeMinIs(Qit::now());
  return true;
}

void CmdRing::onTime() {
  Qit::Ptr<CmdRing> self(this);  // a completion may release the accelerator that holds the ring
  std::size_t todo = queue_.size();
  while (todo > 0 && !stopped_ && !queue_.empty()) {
    Qit::Ptr<SchanCmds> batch = queue_.front();
    std::uint32_t const words = batch->sizeInCmdRing();
    if (inFlightWords_ != 0 && static_cast<std::uint64_t>(inFlightWords_) + words > config_->size()) {
      QTRACE(trace(), 3,
             "CmdRing::onTime " << config_->name() << " full: " << inFlightWords_ << " words in flight");
      return;  // lost completions hold the ring; nothing more is admitted
    }
    queue_.pop_front();
    --todo;
    if (run(batch)) {
      status_->cmdBatchDoneIs(batch);
    } else if (!stopped_) {
      lost_.push_back(batch);
      inFlightWords_ += words;
    }
  }
  if (!stopped_ && !queue_.empty()) timeMinIs(Qit::now());
}

bool CmdRing::run(Qit::Ptr<SchanCmds> const& batch) {
  auto& registry = SchanDeviceRegistry::instance();
  Qit::Ptr<SchanCmd> cmd = batch->cmdHead();
  while (cmd) {
    std::uint32_t const w = cmd->dwc_write();
    std::uint32_t const r = cmd->dwc_read();
    req_.assign(std::max<std::uint32_t>(w, 2), 0);
    cmd->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(req_.data()));
    Fapmask const mask = cmd->fapmask();
    for (FapId f = mask.nextFapId(FapId()); !f.isNull(); f = mask.nextFapId(f)) {
      resp_.assign(std::max<std::uint32_t>(r, 1), 0);
      if (!registry.attached(f.value())) {
        AccelErrorState error;
        error.fapId = f;
        error.kind = AccelErrorState::noCoprocessor;
        error.failedAddr = w > 1 ? req_[1] : 0;
        QTRACE(trace(), 3,
               "CmdRing::run " << config_->name() << " no attached coprocessor for chip " << f.value());
        cmd->handleError(error, batch);
      } else {
        SchanResult const result = registry.device(f.value())->schanExecute(req_.data(), w, resp_.data(), r);
        if (!result.completed) {
          QTRACE(trace(), 3, "CmdRing::run " << config_->name() << " completion lost on chip " << f.value());
          return false;
        }
        AccelErrorState error;
        if (interpreter_ && interpreter_->errorState(f, result, &error)) cmd->handleError(error, batch);
      }
      if (stopped_) return false;
      if (r > 0) cmd->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(resp_.data()));
      if (stopped_) return false;
    }
    cmd = cmd->nextCmd();
  }
  return true;
}

}  // namespace SchanAccel
