/*
 * Runs a repeating capacity refresh on a timer that is given one deadline at a time.
 * Initialization, a changed interval, a new clock and each firing go through arm(), which decides
 * whether a next deadline is set. Derived machines supply the refresh and report through the two
 * writers, which store nothing without a capacity entity.
 */
#include "Ozo/CapacityHelperSm.h"

#include "Qit/Trace.h"

QIT_DEFINE_PLAIN_TYPE(Hardware::Capacity::CapacityHelperSm, "Hardware::Capacity::CapacityHelperSm",
                      "Qit::PtrInterface")

namespace Hardware::Capacity {

namespace {
Qit::TraceHandle& th() { return Qit::TraceHandle::handle("CapacityHelperSm"); }
}  // namespace

CapacityHelperSm::CapacityHelperSm(Qit::Ptr<OzoCapacity::TableCapacity> const& capacityStatus,
                                   Qit::Ptr<Qit::Clock const> const& clock)
    : capacityStatus_(capacityStatus), clock_(clock) {
  if (clock_) timer_ = std::make_unique<Timer>(clock_.ptr(), this);
}

CapacityHelperSm::~CapacityHelperSm() = default;

void CapacityHelperSm::updateCapacityEntry(OzoCapacity::TableKey const& key, Qit::U32 used, Qit::U32 free,
                                           Qit::U32 committed, Qit::U32 maxLimit) {
  if (!capacityStatus_) return;
  capacityStatus_->entryIs(key, OzoCapacity::TableEntry(used, free, committed, maxLimit));
}

void CapacityHelperSm::initCapacityTableFeature(Qit::String8 const& feature, Qit::String8 const& text,
                                                Qit::String8 const& table) {
  QTRACE(th(), 6, "feature \"" << feature << "\" of table " << table);
  if (!capacityStatus_) return;
  capacityStatus_->featureIs(OzoCapacity::TableKey(table, feature, Qit::String8()), text);
}

void CapacityHelperSm::handleClock() {
  if (zombie_) return;
  updateCapacityTable();
  arm();
}

void CapacityHelperSm::handleInitialized() {
  initCapacityTableFeatureMaps();
  // Must precede arm(), which does nothing while the flag is false.
  initializedIs(true);
  arm();
}

void CapacityHelperSm::pollingIntervalIs(double seconds) {
  if (seconds <= 0 || seconds == pollingInterval_) return;
  pollingInterval_ = seconds;
  // Restarts the wait from now: a change from 30 to 10 seconds, made 25 seconds into a wait, sets
  // the deadline 10 seconds from here.
  arm();
}

void CapacityHelperSm::initializedIs(bool initialized) { initialized_ = initialized; }

void CapacityHelperSm::qitDoZombieReactors(bool zombie) {
  zombie_ = zombie;
  // Pushes the pending deadline out to infinity; handleClock and arm() check the flag as well.
  if (zombie && timer_) timer_->timeMinIs(Qit::infinity);
  Qit::PtrInterface::qitDoZombieReactors(zombie);
}

void CapacityHelperSm::clockDel() {
  // The timer was built on the raw clock pointer, so it goes before the counted reference is
  // dropped.
  timer_.reset();
  clock_ = nullptr;
}

void CapacityHelperSm::clockIs(Qit::Ptr<Qit::Clock const> const& clock) {
  if (clock == clock_) return;
  clockDel();
  clock_ = clock;
  if (clock_) timer_ = std::make_unique<Timer>(clock_.ptr(), this);
  arm();
}

void CapacityHelperSm::arm() {
  if (!timer_ || !initialized_ || zombie_) return;
  timer_->timeMinIs(clock_->now() + pollingInterval_);
}

}  // namespace Hardware::Capacity
