#include "Kest/CodefBase.h"

#include <exception>

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace Kest {

CodefBase::CodefBase(Qit::Clock* clock)
    : clock_(clock ? clock : Qit::activityManager()->clock()), clockNotifiee_(clock_, this) {}

void CodefBase::runSlice() {
  Qit::Seconds const start = clock_->now();
  ++dispatchCount_;
  std::uint64_t done = 0;
  try {
    done = processBacklog(start);
  } catch (Qit::AssertionFailure const&) {
    throw;
  } catch (std::exception const& e) {
    timeUsed_ += clock_->now() - start;
    QTRACE(Qit::TraceHandle::handle("KestCodefBase"), 0, "slice failed: " << e.what());
    return;
  }
  updatesProcessed_ += done;
  timeUsed_ += clock_->now() - start;
  if (backlogSize() != 0) {
    ++yieldBeforeFinishingCount_;
    // The next slice on the next turn of the loop.
    clockNotifiee_.timeMinIs(0.0);
  }
}

}  // namespace Kest
