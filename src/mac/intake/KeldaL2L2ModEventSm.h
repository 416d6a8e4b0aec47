// KeldaL2::L2ModEventSm: the per-module MAC event batcher.
//
// Road: every FIFO event that the filter accepts is queued here (newMacEventIs) under its chip module (the
// event's `unit`, the module whose FIFO reported it) and its MAC entry key (MAC, VLAN and the hardware
// type: 1 for an entry behind a remote tunnel endpoint, else 0). A later event with the same key replaces
// the stored one in place, so a burst about one address reaches the MAC address state machine as one
// decision. Queueing arms the timer for now; on a later loop pass the drain hands each batched event to
// the state machine: learns (event type 1) to `handleLearningEvent`, ages and bulk deletes (2 and 5) to
// `handleAgingEvent`; types 0, 3, 4 and 10 up are dropped silently; 6 to 9 are never queued by the filter
// and stop the agent.
//
// The drain is bounded: one timer firing hands on at most `drainSlice()` events and, when more are left,
// re-arms the timer for now, so that a full-table read or an aging pass (hundreds of thousands of
// records) never holds the loop for more than one slice. Batches are drained oldest first, and a slice
// resumes with the module where the previous one stopped, so nothing is lost or reordered. An event is
// taken out of its batch before its handler runs: an event that the handler queues for the same key is a
// new one and is handed on later.
//
// Owns its module batches (created with a module's first event, kept, empty, between drains) and its
// timer reactor; holds the timer wheel by counted pointer and the state machine by plain pointer (the
// state machine owns the batcher). While `initialized` is false events are held and nothing is handed
// on. Destruction retires the timer first and frees the batches without handing anything on.
#pragma once

#include <cstdint>
#include <utility>

#include "KeldaCentral/ModId.h"
#include "Kest/TimerWheel.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "common/KeldaL2TypeRecord.h"
#include "mac/intake/KeldaL2MacBridgingType.h"
#include "types/KeldaL2MacEvent.h"

namespace KeldaL2 {

class MacEventSinkIf;

// The key under which the batcher keeps an event.
inline Ozo::MacEntryKey macEventKey(MacEvent const& event) {
  std::uint8_t const hwType =
      getMacBridgingType(event) == Bridging::learnedRemoteMac ? Ozo::macHwKeyVfi() : Ozo::macHwKeyBridge();
  return Ozo::MacEntryKey(event.host(), hwType);
}

// A module's batch: its entries come from blocks, so that a burst of a table's worth of new addresses (a
// first learn, an aging pass) asks the heap once per block rather than once per event.
template <class K, class V>
using MacEventBatchMap = Qit::HashMap<K, V, Qit::Hasher, Qit::BlockCells>;

class L2ModEventSm : public Qit::PtrInterface {
 public:
  class L2ModEvents;
  class QitMacEventTimer;

  // Events handed on per timer firing, at most.
  static constexpr std::uint32_t defaultDrainSlice = 4096;

#define KELDA_L2_MOD_EVENT_SM_ATTRS(A) \
  A(COLL, l2modEvents, L2modEvents, ::Qit::HashMap, ::KeldaCentral::ModId, ::Qit::Ptr<L2ModEvents>)
  QIT_DECLARE(L2ModEventSm, Qit::PtrInterface, "KeldaL2::L2ModEventSm", KELDA_L2_MOD_EVENT_SM_ATTRS)
#undef KELDA_L2_MOD_EVENT_SM_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  static Qit::Ptr<L2ModEventSm> L2ModEventSmIs(MacEventSinkIf* macHelper,
                                               Qit::Ptr<Kest::TimerWheel> const& timerWheel);
  L2ModEventSm(MacEventSinkIf* macHelper, Qit::Ptr<Kest::TimerWheel> const& timerWheel);
  ~L2ModEventSm() override;

  MacEventSinkIf* macHelper() const { return macHelper_; }
  Qit::Ptr<Kest::TimerWheel> const& timerWheel() const { return timerWheel_; }
  Qit::Ptr<QitMacEventTimer> const& macEventTimer() const { return macEventTimer_; }
  // Creates the timer on `wheel`, re-binds it to another wheel, or drops it for null.
  void macEventTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel);
  void macEventTimerDel() { macEventTimerIs(nullptr); }

  bool initialized() const { return initialized_; }
  // On a change, runs handleInitialized.
  void initializedIs(bool initialized);
  // When initialized: drains.
  void handleInitialized();

  std::uint32_t drainSlice() const { return drainSlice_; }
  void drainSliceIs(std::uint32_t events) { drainSlice_ = events == 0 ? 1 : events; }

  // Queues one event under its unit and key, and arms the timer for now.
  void newMacEventIs(MacEvent const& event);
  // The batch of `unit`: the module's, or a new empty one inserted under it when it has none.
  L2ModEvents& l2modEventsOf(KeldaCentral::ModId unit);
  // As newMacEventIs(event), with the batch of the event's unit in hand (l2modEventsOf): a caller that
  // queues many events of one unit (the FIFO intake, for one read) looks the module up once.
  inline void newMacEventIs(L2ModEvents& batch, MacEvent const& event);
  // Hands on at most one slice of the batched events; re-arms the timer when some are left.
  void handleMacEvent();

  // Events batched over all modules.
  std::uint64_t pendingEvents() const;

 private:
  void dispatch(MacEvent const& event);

  MacEventSinkIf* macHelper_;
  Qit::Ptr<Kest::TimerWheel> timerWheel_;
  Qit::Ptr<QitMacEventTimer> macEventTimer_;
  bool initialized_ = false;
  std::uint32_t drainSlice_ = defaultDrainSlice;
  // The module whose batch the next slice starts with.
  KeldaCentral::ModId resume_;
};

// The batch of one module: the newest event per key, oldest key first.
class L2ModEventSm::L2ModEvents : public Qit::PtrInterface {
 public:
#define KELDA_L2_MOD_EVENTS_ATTRS(A) \
  A(COLL, macEvents, MacEvents, ::KeldaL2::MacEventBatchMap, ::Ozo::MacEntryKey, ::KeldaL2::MacEvent)
  QIT_DECLARE(L2ModEvents, Qit::PtrInterface, "KeldaL2::L2ModEventSm::L2ModEvents", KELDA_L2_MOD_EVENTS_ATTRS)
#undef KELDA_L2_MOD_EVENTS_ATTRS

  L2ModEvents() = default;
  // Stores the event under its key: in place when the key is there, else at the end.
  void newMacEventIs(MacEvent const& event) { macEventsIs(macEventKey(event), event); }
  // A hint for a caller that will store an event under `key` shortly: starts the load of the key's bucket
  // slot. Changes nothing.
  [[gnu::always_inline]] void macEventsPrefetch(Ozo::MacEntryKey const& key) const {
    macEvents_.prefetchSlot(key);
  }
  // Before the oldest event is handed on: starts the load of the fourth oldest event's entry and of the
  // third one's bucket slot, so that they are in the cache by the time the drain reaches them (a burst's
  // entries are written long before they are drained, and their cells are recycled in any order), and
  // shows the second's and third's keys to `sink` (MacEventSinkIf::macEventsAhead). A hint only: nothing
  // changes.
  void macEventsAhead(MacEventSinkIf const& sink) const;
  // Takes the oldest event out of the batch, telling the reactors as macEventsDel does, and hands it to
  // `use`; false when the batch is empty. The event is no longer in the batch while `use` runs (an event
  // queued meanwhile under its key is a new one), but it stays where it was stored: nothing is copied or
  // moved, and its entry goes when `use` returns or throws. (The entry's own hash finds it: the key is not
  // hashed again.)
  template <class Use>
  bool macEventsTakeFirst(Use const& use) {
    QitMacEvents* const entry = macEvents_.first();
    if (entry == nullptr) return false;
    struct Hold {
      QitMacEvents* e;
      ~Hold() { QitMacEvents::release(e); }
    } const hold{entry};
    entry->newRef();
    macEvents_.remove(entry);
    this->qitChanged();
    macEventsNotify(entry->key());
    use(entry->value());
    return true;
  }
};

class L2ModEventSm::QitMacEventTimer : public Kest::TimerWheel::NotifieeConst {
 public:
  QitMacEventTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, L2ModEventSm* owner);

  L2ModEventSm* l2ModEventSm() const { return l2ModEventSm_; }
  void l2ModEventSmIs(L2ModEventSm* sm) { l2ModEventSm_ = sm; }

  using Kest::TimerWheel::NotifieeConst::notifierIs;
  // Bound to another wheel, the batcher drains once.
  void notifierIs(Qit::Ptr<Kest::TimerWheel const> const& wheel) override;
  void onTime() override;

 private:
  L2ModEventSm* l2ModEventSm_;
};

inline void L2ModEventSm::newMacEventIs(L2ModEvents& batch, MacEvent const& event) {
  batch.newMacEventIs(event);
  // Armed for now; a timer already due by now stays as it is (it fires on a later pass all the same).
  if (macEventTimer_) {
    Qit::Seconds const now = Qit::now();
    if (macEventTimer_->timeMin() > now) macEventTimer_->timeMinIs(now);
  }
}

}  // namespace KeldaL2
