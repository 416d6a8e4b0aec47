#include "mac/intake/KeldaL2L2ModEventSm.h"

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Prefetch.h"
#include "Qit/Trace.h"
#include "mac/intake/KeldaL2MacBridgingType.h"
#include "mac/intake/KeldaL2MacEventSinkIf.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::L2ModEventSm, "KeldaL2::L2ModEventSm")

Qit::Ptr<L2ModEventSm> L2ModEventSm::L2ModEventSmIs(MacEventSinkIf* macHelper,
                                                    Qit::Ptr<Kest::TimerWheel> const& timerWheel) {
  return new L2ModEventSm(macHelper, timerWheel);
}

L2ModEventSm::L2ModEventSm(MacEventSinkIf* macHelper, Qit::Ptr<Kest::TimerWheel> const& timerWheel)
    : macHelper_(macHelper), timerWheel_(timerWheel) {
  macEventTimerIs(timerWheel);
}

L2ModEventSm::~L2ModEventSm() {
  // The timer first: no drain runs while the batches go.
  if (macEventTimer_) {
    macEventTimer_->qitDoZombieReactors(true);
    macEventTimer_->l2ModEventSmIs(nullptr);
    macEventTimer_->notifierIs(nullptr);
    macEventTimer_ = nullptr;
  }
  l2modEvents_.clear();
}

void L2ModEventSm::macEventTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel) {
  if (!wheel) {
    if (!macEventTimer_) return;
    macEventTimer_->qitDoZombieReactors(true);
    macEventTimer_->l2ModEventSmIs(nullptr);
    macEventTimer_->notifierIs(nullptr);
    macEventTimer_ = nullptr;
    return;
  }
  if (!macEventTimer_) {
    macEventTimer_ = new QitMacEventTimer(wheel, this);
    return;
  }
  macEventTimer_->notifierIs(Qit::Ptr<Kest::TimerWheel const>(wheel));
}

void L2ModEventSm::initializedIs(bool initialized) {
  if (initialized == initialized_) return;
  initialized_ = initialized;
  handleInitialized();
}

void L2ModEventSm::handleInitialized() {
  if (!initialized_) return;
  QTRACE(macTrace(), 8, "L2ModEventSm::handleInitialized");
  handleMacEvent();
}

void L2ModEventSm::newMacEventIs(MacEvent const& event) { newMacEventIs(l2modEventsOf(event.unit()), event); }

L2ModEventSm::L2ModEvents& L2ModEventSm::l2modEventsOf(KeldaCentral::ModId unit) {
  // The batch in place (no counted copy): the collection keeps it.
  if (Qit::Ptr<L2ModEvents> const* const kept = l2modEvents_.findValue(unit); kept != nullptr && *kept)
    return **kept;
  Qit::Ptr<L2ModEvents> const made = new L2ModEvents;
  l2modEventsIs(unit, made);
  return *made;
}

std::uint64_t L2ModEventSm::pendingEvents() const {
  std::uint64_t n = 0;
  for (auto it = l2modEventsIteratorConst(); it; ++it) n += it.value()->macEventsSize();
  return n;
}

void L2ModEventSm::dispatch(MacEvent const& event) {
  switch (event.eventType()) {
    case Ozo::OzoEvent::ozoEventMacLearn:
      macHelper_->handleLearningEvent(event);
      return;
    case Ozo::OzoEvent::ozoEventMacAge:
    case Ozo::OzoEvent::ozoEventMacDelete:
      macHelper_->handleAgingEvent(event);
      return;
    default:
      break;
  }
  std::uint32_t const type = event.eventType();
  // Types 6 to 9 name no MAC event: the filter never queues them.
  QIT_ASSERT_TEXT(type < 6 || type > 9, "unexpected MAC event type");
}

void L2ModEventSm::handleMacEvent() {
  if (!initialized_) return;
  // Room first for what the whole batch may add (later slices of the same burst find it made).
  if (std::uint64_t const pending = pendingEvents(); pending != 0) macHelper_->macEventsComing(pending);
  std::uint32_t budget = drainSlice_;
  std::size_t modules = l2modEventsSize();
  // Start with the module the previous slice stopped in, then the ones after it, then the ones before.
  auto start = l2modEventsIterator();
  while (start && start.key() != resume_) ++start;
  if (!start) start = l2modEventsIterator();
  for (auto it = start; modules > 0 && it; --modules) {
    KeldaCentral::ModId const unit = it.key();
    Qit::Ptr<L2ModEvents> batch = it.value();
    while (batch->macEventsSize() > 0) {
      if (budget == 0) {
        resume_ = unit;
        if (macEventTimer_) macEventTimer_->timeMinIs(Qit::now());
        return;
      }
      --budget;
      batch->macEventsAhead(*macHelper_);
      batch->macEventsTakeFirst([this](MacEvent const& event) { dispatch(event); });
    }
    ++it;
    if (!it) it = l2modEventsIterator();
  }
  resume_ = KeldaCentral::ModId();
}

void L2ModEventSm::L2ModEvents::macEventsAhead(MacEventSinkIf const& sink) const {
  // Members in the order stay linked until they are removed: the second and third entries were fetched by
  // the two calls before this one.
  QitMacEvents const* const first = macEvents_.first();
  QitMacEvents const* const next = first != nullptr ? first->next_ : nullptr;
  if (next == nullptr) return;
  QitMacEvents const* const afterNext = next->next_;
  if (afterNext != nullptr) {
    // Its removal walks its bucket from the slot.
    macEvents_.prefetchSlotOf(afterNext);
    if (afterNext->next_ != nullptr) Qit::prefetchObject(afterNext->next_);
  }
  // The keys as stored: the entries' first lines, not their events' (nothing is keyed again).
  sink.macEventsAhead(&next->key(), afterNext != nullptr ? &afterNext->key() : nullptr);
}

L2ModEventSm::QitMacEventTimer::QitMacEventTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel,
                                                 L2ModEventSm* owner)
    : Kest::TimerWheel::NotifieeConst(wheel, owner), l2ModEventSm_(owner) {}

void L2ModEventSm::QitMacEventTimer::notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) {
  bool const other = wheel && wheel != notifier();
  Kest::TimerWheel::NotifieeConst::notifierIs(wheel);
  if (other && l2ModEventSm_ != nullptr && !qitZombie()) l2ModEventSm_->handleMacEvent();
}

void L2ModEventSm::QitMacEventTimer::onTime() {
  if (l2ModEventSm_ == nullptr || qitZombie()) return;
  l2ModEventSm_->handleMacEvent();
}

}  // namespace KeldaL2
