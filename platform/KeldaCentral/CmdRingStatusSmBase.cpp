#include "KeldaCentral/CmdRingStatusSmBase.h"

#include "KeldaCentral/HwTableBase.h"
#include "KeldaCentral/SchanCmds.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaCentral {

namespace {
Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("KeldaCentralSchan"); }
}  // namespace

CmdRingStatusSmBase::CmdRingStatusSmBase(Qit::Ptr<SchanAccel::CmdRingConfig> const& config,
                                         Qit::Ptr<SchanAccel::CmdRingStatus> const& status)
    : config_(config), status_(status) {}

CmdRingStatusSmBase::~CmdRingStatusSmBase() {
  if (status_ && status_->watcher() == this) status_->watcherIs(nullptr);
}

void CmdRingStatusSmBase::cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  QTRACE(trace(), 8, "CmdRingStatusSmBase::cmdRingStatusResponse batch " << cmds.ptr());
}

void CmdRingStatusSmBase::cmdRingStatusIs(Qit::Ptr<SchanAccel::CmdRingStatus> const& status) {
  if (status == status_) return;
  bool const watching = status_ && status_->watcher() == this;
  if (watching) status_->watcherIs(nullptr);
  status_ = status;
  if (watching && status_) status_->watcherIs(this);
}

void CmdRingStatusSmBase::onCmdBatchDone(Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  Qit::Ptr<CmdRingStatusSmBase> self(this);
  // The tables follow only a batch with a command that names one (most name none): asked here, no call.
  if (namesTable(*batch)) HwTableBase::batchDoneIs(*batch);
  if (batch->chipLibraryBatch()) {
    static_cast<SchanCmds*>(batch.ptr())->cmdRingStatusResponse(self);
  } else {
    cmdRingStatusResponse(batch);
  }
}

void SchanCmds::cmdRingStatusResponse(Qit::Ptr<CmdRingStatusSmBase> const& sm) {
  QIT_ASSERT(sm);
  if (numChild_ > 0) {
    waitingSm_ = sm;  // reported when the last child has reported
    return;
  }
  // Held as the type the report takes, so that passing it makes no second counted copy.
  Qit::Ptr<SchanAccel::SchanCmds> const self(this);
  sm->cmdRingStatusResponse(self);
  if (parent_) {
    Qit::Ptr<SchanCmds> const parent = std::move(parent_);
    parent->childReported();
  }
}

void SchanCmds::numChildCmdBatchDec(std::uint32_t n) { numChild_ = n > numChild_ ? 0 : numChild_ - n; }

void SchanCmds::childReported() {
  numChildCmdBatchDec(1);
  if (numChild_ == 0 && waitingSm_) {
    Qit::Ptr<CmdRingStatusSmBase> sm = std::move(waitingSm_);
    cmdRingStatusResponse(sm);
  }
}

namespace {
class PlainSchanCmds : public SchanCmds {};
}  // namespace

Qit::Ptr<SchanCmds> schanCmdsFactory() { return new PlainSchanCmds; }

}  // namespace KeldaCentral
