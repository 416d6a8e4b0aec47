/*
 * Pairs hardware start with stop as the initialized flag changes, and drains queued events on
 * request.
 */
#include "Ozo/EventQueueSm.h"

QIT_DEFINE_PLAIN_TYPE(Ozo::EventQueueSm, "Ozo::EventQueueSm", "Qit::PtrInterface")

namespace Ozo {

bool OzoEventQueue::eventDeq(OzoEvent& out) {
  if (events_.empty()) return false;
  out = events_.front();
  events_.pop_front();
  return true;
}

EventQueueSm::~EventQueueSm() = default;

void EventQueueSm::initializedIs(bool v) {
  if (v == initialized_) return;
  initialized_ = v;
  handleInitialized();
}

void EventQueueSm::handleInitialized() {
  if (initialized_ && !hwUp_) {
    hwUp_ = true;
    hwInit();
  } else if (!initialized_) {
    hwStop();
  }
}

void EventQueueSm::hwStop() {
  if (!hwUp_) return;
  // Cleared before the hook runs, so a repeated stop returns early.
  hwUp_ = false;
  hwCleanup();
}

std::uint64_t EventQueueSm::processEvents() {
  std::uint64_t n = 0;
  OzoEvent e;
  // The conditions are reread for each event, so a handler can end the drain; the rest stay
  // queued.
  while (running_ && enabled_ && eventQueue_ && eventQueue_->eventDeq(e)) {
    eventCounterInc();
    ++n;
    handleOneEvent(e);
  }
  return n;
}

}  // namespace Ozo
