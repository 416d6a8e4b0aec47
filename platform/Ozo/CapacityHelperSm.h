// Hardware::Capacity::CapacityHelperSm: the forwarding library's capacity machine, the common half of a
// table's capacity report (the chip-specific half derives from it).
//
// It is given the capacity entity it writes and a clock. At `handleInitialized` it asks the derived
// machine for the table's features (`initCapacityTableFeatureMaps`, which calls `initCapacityTableFeature`
// once per feature) and arms its timer; each time the timer fires (`handleClock`) it asks for one refresh
// (`updateCapacityTable`, which reports with `updateCapacityEntry`) and arms the timer again after
// `pollingInterval` seconds. It never refreshes from within `handleInitialized`. `updateCapacityEntry`
// files the four figures under their key; an entry is never removed by the machine.
//
// Owns its timer; holds the capacity entity and the clock by counted pointer. Runs on the loop only.
#pragma once

#include <memory>

#include "Ozo/OzoCapacity.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace Hardware::Capacity {

class CapacityHelperSm : public Qit::PtrInterface {
 public:
  QIT_DECLARE(CapacityHelperSm, Qit::PtrInterface, "Hardware::Capacity::CapacityHelperSm", QIT_NO_ATTRS)
  QIT_PLAIN_TYPE_RECORD()
  static constexpr double defaultPollingInterval = 30.0;

  CapacityHelperSm(Qit::Ptr<OzoCapacity::TableCapacity> const& capacityStatus,
                   Qit::Ptr<Qit::Clock const> const& clock);
  ~CapacityHelperSm() override;

  Qit::Ptr<OzoCapacity::TableCapacity> const& capacityStatus() const { return capacityStatus_; }
  Qit::Ptr<Qit::Clock const> const& clock() const { return clock_; }
  double pollingInterval() const { return pollingInterval_; }
  bool initialized() const { return initialized_; }
  // Muted: `qitDoZombieReactors(true)` ran (and no revival since).
  bool zombie() const { return zombie_; }
  // The activity the machine and its reactors run in: the loop of its clock.
  Qit::Clock const* activity() const { return clock_.ptr(); }

  // In slot order.
  virtual void updateCapacityEntry(OzoCapacity::TableKey const& key, Qit::U32 used, Qit::U32 free,
                                   Qit::U32 committed, Qit::U32 maxLimit);
  virtual void initCapacityTableFeature(Qit::String8 const& feature, Qit::String8 const& text,
                                        Qit::String8 const& table);
  virtual void initCapacityTableFeatureMaps() {}
  virtual void updateCapacityTable() {}
  virtual void handleClock();
  virtual void handleInitialized();
  virtual void pollingIntervalIs(double seconds);
  virtual void initializedIs(bool initialized);
  void qitDoZombieReactors(bool zombie) override;
  virtual void clockDel();
  virtual void clockIs(Qit::Ptr<Qit::Clock const> const& clock);

 private:
  class Timer : public Qit::Clock::NotifieeConst {
   public:
    Timer(Qit::Clock const* clock, CapacityHelperSm* owner) : NotifieeConst(clock), owner_(owner) {}
    void onTime() override { owner_->handleClock(); }

   private:
    CapacityHelperSm* owner_;
  };
  void arm();

  Qit::Ptr<OzoCapacity::TableCapacity> capacityStatus_;
  Qit::Ptr<Qit::Clock const> clock_;
  double pollingInterval_ = defaultPollingInterval;
  bool initialized_ = false;
  bool zombie_ = false;
  std::unique_ptr<Timer> timer_;
};

}  // namespace Hardware::Capacity
