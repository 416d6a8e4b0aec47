#include "Kest/CodefBase.h"

#include <exception>

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace Kest {

CodefBase::CodefBase(Qit::Ptr<Qit::Clock const> const& clock)
    : clock_(clock ? clock : Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock())),
      clockNotifiee_(clock_.ptr(), this) {}

void CodefBase::qitDoZombieReactors(bool zombie) {
  zombie_ = zombie;
  Qit::PtrInterface::qitDoZombieReactors(zombie);
}

void CodefBase::runSlice() {
  // A slice may drop the last reference to the worker: hold one for the call when it is counted.
  if (zombie_) return;
  Qit::Ptr<CodefBase> hold = references() > 0 ? this : nullptr;
  Qit::Seconds const start = clock_->now();
  dispatchCountInc();
  Qit::U64 done = 0;
  try {
    done = processBacklog(start);
  } catch (Qit::AssertionFailure const&) {
    throw;
  } catch (std::exception const& e) {
    timeUsedIs(timeUsed() + (clock_->now() - start));
    QTRACE(Qit::TraceHandle::handle("KestCodefBase"), 0, "slice failed: " << e.what());
    return;
  } catch (...) {
    // A slice may throw anything; only a broken invariant goes on to stop the agent.
    timeUsedIs(timeUsed() + (clock_->now() - start));
    QTRACE(Qit::TraceHandle::handle("KestCodefBase"), 0,
           "slice failed: an exception that is no std::exception");
    return;
  }
  updatesProcessedInc(done);
  timeUsedIs(timeUsed() + (clock_->now() - start));
  if (backlogSize() != 0) {
    yieldBeforeFinishingCountInc();
    // The next slice on the next turn of the loop.
    clockNotifiee_.timeMinIs(0.0);
  }
}

}  // namespace Kest
