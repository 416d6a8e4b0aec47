#include "KeldaCentral/CmdRingStatusSmBase.h"

#include "KeldaCentral/HwTableBase.h"
#include "KeldaCentral/SchanCmds.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaCentral {

namespace {
Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("KeldaCentralSchan"); }
Qit::Ptr<SchanCmds> const noParent;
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

SchanCmds::SchanCmds() : SchanAccel::SchanCmds(true) {}

SchanCmds::Family& SchanCmds::family() {
  if (family_ == nullptr) family_ = new Family;
  return *family_;
}

void SchanCmds::familyDel() noexcept {
  Family* const family = family_;
  family_ = nullptr;
  delete family;
}

Qit::Ptr<SchanCmds> const& SchanCmds::parentCmdBatch() const {
  return family_ != nullptr ? family_->parent : noParent;
}

void SchanCmds::parentCmdBatchIs(Qit::Ptr<SchanCmds> const& parent) {
  if (family_ != nullptr || parent) family().parent = parent;
}

void SchanCmds::numChildCmdBatchInc(std::uint32_t n) {
  if (family_ != nullptr || n != 0) family().numChild += n;
}

void SchanCmds::numChildCmdBatchDec(std::uint32_t n) {
  if (family_ == nullptr) return;
  family_->numChild = n > family_->numChild ? 0 : family_->numChild - n;
}

void SchanCmds::numChildCmdBatchIs(std::uint32_t n) {
  if (family_ != nullptr || n != 0) family().numChild = n;
}

void SchanCmds::cmdRingStatusResponse(Qit::Ptr<CmdRingStatusSmBase> const& sm) {
  QIT_ASSERT(sm);
  if (numChildCmdBatch() > 0) {
    family_->waitingSm = sm;  // reported when the last child has reported
    return;
  }
  // Held as the type the report takes, so that passing it makes no second counted copy.
  Qit::Ptr<SchanAccel::SchanCmds> const self(this);
  sm->cmdRingStatusResponse(self);
  if (family_ != nullptr && family_->parent) {
    Qit::Ptr<SchanCmds> const parent = std::move(family_->parent);
    parent->childReported();
  }
}

void SchanCmds::childReported() {
  numChildCmdBatchDec(1);
  if (numChildCmdBatch() == 0 && reportWaiting()) {
    Qit::Ptr<CmdRingStatusSmBase> sm = std::move(family_->waitingSm);
    cmdRingStatusResponse(sm);
  }
}

namespace {
class PlainSchanCmds : public SchanCmds {};
}  // namespace

Qit::Ptr<SchanCmds> schanCmdsFactory() { return new PlainSchanCmds; }

}  // namespace KeldaCentral
