// Ozo::EventQueueSm: the forwarding library's event queue machine, and its queue.
//
// The machine through which a chip family's event source (for this system the L2 modification FIFO)
// reaches the event loop. The chip family derives from it and supplies the hardware hooks: `hwInit()`
// runs once when the machine becomes initialized (initializedIs(true)), `hwCleanup()` once when it stops
// being initialized again (or goes while initialized). Events the chip family queues on `eventQueue`
// (OzoEventQueue) are handed, oldest first, to `handleOneEvent` by `processEvents()` while the machine is
// running and enabled; each counts in `eventCounter`.
//
// Holds counted references to what it is given: the common data of the state machines (`acsd`), the event
// queue, the port status directory and the MAC table; it reads none of them but the queue.
#pragma once

#include <cstdint>
#include <deque>

#include "Ozo/OzoEvent.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

namespace Ozo {

class OzoEventQueue : public Qit::PtrInterface {
 public:
  // A queue carries the name its owner gives it.
  explicit OzoEventQueue(Qit::Name const& name) : name_(name) {}
  Qit::Name const& name() const { return name_; }

  void eventEnq(OzoEvent const& e) { events_.push_back(e); }
  // The oldest event; false when empty.
  bool eventDeq(OzoEvent& out);
  std::size_t eventCount() const { return events_.size(); }

 private:
  Qit::Name name_;
  std::deque<OzoEvent> events_;
};

class EventQueueSm : public Qit::PtrInterface {
 public:
  // A framework type of its own (no attributes by name), so that a chip family's machine names it as its
  // base.
  QIT_DECLARE(EventQueueSm, Qit::PtrInterface, "Ozo::EventQueueSm", QIT_NO_ATTRS)
  QIT_PLAIN_TYPE_RECORD()
  ~EventQueueSm() override;

  Qit::Ptr<Qit::PtrInterface const> const& acsd() const { return acsd_; }
  Qit::Ptr<OzoEventQueue> const& eventQueue() const { return eventQueue_; }
  virtual void eventQueueIs(Qit::Ptr<OzoEventQueue> const& q) { eventQueue_ = q; }
  virtual void eventQueueDel() { eventQueue_ = nullptr; }
  Qit::Ptr<Qit::PtrInterface const> const& portStatusDir() const { return portStatusDir_; }
  virtual void portStatusDirIs(Qit::Ptr<Qit::PtrInterface const> const& d) { portStatusDir_ = d; }
  virtual void portStatusDirDel() { portStatusDir_ = nullptr; }
  Qit::Ptr<Qit::PtrInterface> const& macTable() const { return macTable_; }
  virtual void macTableIs(Qit::Ptr<Qit::PtrInterface> const& t) { macTable_ = t; }

  bool initialized() const { return initialized_; }
  virtual void initializedIs(bool v);
  bool running() const { return running_; }
  virtual void runningIs(bool v) { running_ = v; }
  bool enabled() const { return enabled_; }
  virtual void enabledIs(bool v) { enabled_ = v; }
  bool apiRunning() const { return apiRunning_; }
  virtual void apiRunningIs(bool v) { apiRunning_ = v; }
  std::uint64_t eventCounter() const { return eventCounter_; }
  virtual void eventCounterIs(std::uint64_t v) { eventCounter_ = v; }
  virtual void eventCounterInc(std::uint64_t n = 1) { eventCounter_ += n; }

  // Hands the queued events to handleOneEvent while running and enabled; returns how many.
  std::uint64_t processEvents();

  virtual void handleInitialized();
  virtual void handleOneEvent(OzoEvent const& event) { (void)event; }
  virtual void hwInit() {}
  virtual void hwCleanup() {}

 protected:
  EventQueueSm(Qit::Ptr<Qit::PtrInterface const> const& acsd, Qit::Ptr<OzoEventQueue> const& eventQueue,
               Qit::Ptr<Qit::PtrInterface const> const& portStatusDir)
      : acsd_(acsd), eventQueue_(eventQueue), portStatusDir_(portStatusDir) {}
  // The derived machine's destructor calls this while its hooks still exist.
  void hwStop();

 private:
  Qit::Ptr<Qit::PtrInterface const> acsd_;
  Qit::Ptr<OzoEventQueue> eventQueue_;
  Qit::Ptr<Qit::PtrInterface const> portStatusDir_;
  Qit::Ptr<Qit::PtrInterface> macTable_;
  bool initialized_ = false;
  bool hwUp_ = false;
  bool running_ = false;
  bool enabled_ = true;
  bool apiRunning_ = false;
  std::uint64_t eventCounter_ = 0;
};

}  // namespace Ozo
