/*
 * Runs the life of one command ring and keeps the set of attached coprocessors in step with it.
 * Device registry events and registration changes both end in review(), which works out one
 * coprocessor's state afresh, updates attachedCoprocessor_ and then calls the hook. The
 * initialized_ flag gates this: until initializeCmdRing() sets it, registration changes are
 * ignored and no coprocessor counts as attached.
 */
#include "KeldaCentral/SchanAccelSmCore.h"

#include <vector>

#include "KeldaCentral/SchanAccelSmBaseBcast.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaCentral {

namespace {
Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("KeldaCentralSchan"); }
}  // namespace

SchanAccelSmCore::SchanAccelSmCore(Qit::Name name, AccelIndex accelIndex)
    : name_(std::move(name)),
      accelIndex_(accelIndex),
      coprocessorStatus_(SchanAccel::CoprocessorStatus::coprocessorStatusIs(name_ + "-cops")),
      attachedCoprocessor_(SchanAccel::CoprocessorStatus::coprocessorStatusIs(name_ + "-attached")) {
  coprocessorStatus_->watcherIs(this);
}

SchanAccelSmCore::~SchanAccelSmCore() {
  // Both event sources are cut off before the ring stops, so neither can call into an object that
  // is being destroyed.
  coprocessorStatus_->watcherIs(nullptr);
  if (observing_) SchanAccel::SchanDeviceRegistry::instance().observerDel(this);
  if (cmdRing_) cmdRing_->cleanup();
  if (cmdRingStatus_) cmdRingStatus_->watcherIs(nullptr);
}

Qit::Ptr<SchanErrorHelper> SchanAccelSmCore::getSchanErrorHelper() const { return schanErrorHelperFactory(); }

void SchanAccelSmCore::handleAttachedCoprocessor(Qit::String8 const& copName) {
  QTRACE(trace(), 5,
         "SchanAccelSmCore::handleAttachedCoprocessor " << name_ << " cop " << copName << " attached "
                                                        << attachedCoprocessor_->hasCoprocessor(copName));
}

void SchanAccelSmCore::initializeCmdRing() {
  QTRACE(trace(), 5, "SchanAccelSmCore::initializeCmdRing " << name_ << " size " << cmdRingSize());
  if (cmdRing_) cmdRing_->cleanup();
  cmdRingConfig_ = SchanAccel::CmdRingConfig::cmdRingConfigIs(name_, cmdRingSize());
  cmdRingStatus_ = SchanAccel::CmdRingStatus::cmdRingStatusIs(name_);
  cmdRing_ = SchanAccel::CmdRing::cmdRingIs(cmdRingConfig_, cmdRingStatus_, getSchanErrorHelper());
  // The new status record has to exist by now: cmdRingStatusSmIs() connects the machine only to a
  // record it finds.
  cmdRingStatusSmIs(createCmdRingStatusSm());
  // Must precede the reviews below, because review() takes every coprocessor as unattached while
  // this is false.
  initialized_ = true;
  if (!observing_) {
    SchanAccel::SchanDeviceRegistry::instance().observerIs(this);
    observing_ = true;
  }
  // Names are collected first because review() can call a virtual hook, which might change the map
  // during the walk.
  std::vector<Qit::String8> names;
  for (auto const& [n, cop] : coprocessorStatus_->coprocessorMap()) names.push_back(n);
  for (auto const& n : names) review(n);
}

void SchanAccelSmCore::cmdRingStatusSmIs(Qit::Ptr<CmdRingStatusSmBase> const& sm) {
  if (sm == cmdRingStatusSm_) return;
  // Clears the watcher only if it is still the outgoing machine, so a different watcher stays in
  // place.
  if (cmdRingStatus_ && cmdRingStatus_->watcher() == cmdRingStatusSm_.ptr())
    cmdRingStatus_->watcherIs(nullptr);
  cmdRingStatusSm_ = sm;
  if (sm && cmdRingStatus_) {
    sm->cmdRingStatusIs(cmdRingStatus_);
    cmdRingStatus_->watcherIs(sm.ptr());
  }
}

void SchanAccelSmCore::cmdBatchEnqIs(Qit::Ptr<SchanAccel::SchanCmds> const& batch) {
  // The temporary holds its own reference and selects the rvalue overload, so the caller's pointer
  // is left untouched.
  cmdBatchEnqIs(Qit::Ptr<SchanAccel::SchanCmds>(batch));
}

void SchanAccelSmCore::cmdBatchEnqIs(BatchDropped) const {
  QTRACE(trace(), 3, "SchanAccelSmCore::cmdBatchEnqIs " << name_ << " ring not running, batch dropped");
}

void SchanAccelSmCore::cleanup() {
  QTRACE(trace(), 5, "SchanAccelSmCore::cleanup " << name_);
  // Cleared before the ring stops, so a batch queued from then on is dropped.
  initialized_ = false;
  if (observing_) {
    SchanAccel::SchanDeviceRegistry::instance().observerDel(this);
    observing_ = false;
  }
  if (cmdRing_) cmdRing_->cleanup();
  cmdRingStatusSmIs(nullptr);
}

void SchanAccelSmCore::onCoprocessorAttached(std::uint32_t fapId, bool) {
  std::vector<Qit::String8> names;
  for (auto const& [n, cop] : coprocessorStatus_->coprocessorMap()) {
    if (cop.fapmask().fapId(SchanAccel::FapId(fapId))) names.push_back(n);
  }
  // A coprocessor that is attached but no longer registered is reviewed as well, so that it leaves
  // the set. review() edits this very map, hence the copied names.
  for (auto const& [n, cop] : attachedCoprocessor_->coprocessorMap()) {
    if (!coprocessorStatus_->hasCoprocessor(n)) names.push_back(n);
  }
  for (auto const& n : names) review(n);
}

void SchanAccelSmCore::onCoprocessor(Qit::String8 const& name) {
  if (initialized_) review(name);
}

void SchanAccelSmCore::review(Qit::String8 const& name) {
  auto& registry = SchanAccel::SchanDeviceRegistry::instance();
  bool attached = initialized_ && coprocessorStatus_->hasCoprocessor(name);
  SchanAccel::Coprocessor const cop = coprocessorStatus_->coprocessor(name);
  if (attached) {
    SchanAccel::Fapmask const& m = cop.fapmask();
    // An empty mask never counts as attached, and one missing chip is enough to fail: for chips 0
    // and 2 with only 0 attached, the flag goes true, true, false.
    attached = !m.empty();
    for (SchanAccel::FapId f = m.nextFapId(SchanAccel::FapId()); !f.isNull(); f = m.nextFapId(f)) {
      attached = attached && registry.attached(f.value());
    }
  }
  bool const was = attachedCoprocessor_->hasCoprocessor(name);
  // An attached coprocessor whose record changed, such as its mask, passes this test and is
  // replaced below, but without a hook call since attached equals was.
  if (attached == was && (!attached || attachedCoprocessor_->coprocessor(name) == cop)) return;
  if (attached) {
    attachedCoprocessor_->coprocessorIs(cop);
  } else {
    attachedCoprocessor_->coprocessorDel(name);
  }
  if (attached != was) handleAttachedCoprocessor(name);
}

void SchanAccelSmBaseBcast::cleanup(std::uint32_t modId) {
  QTRACE(trace(), 5, "SchanAccelSmBaseBcast::cleanup " << name() << " module " << modId);
}

}  // namespace KeldaCentral
