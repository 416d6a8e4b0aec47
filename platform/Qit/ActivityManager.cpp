#include "Qit/ActivityManager.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "Qit/Assert.h"
#include "Qit/BlockAlloc.h"
#include "Qit/FileDescriptor.h"
#include "Qit/Trace.h"

namespace Qit {

namespace {

TraceHandle& trace() { return TraceHandle::handle("QitActivityManager"); }

}  // namespace

ActivityManager::ActivityManager() : clock_(new Clock()), config_(new ActivityConfig(clock_)) {
  detail::loopClock = clock_.ptr();
}

ActivityManager* activityManager() {
  // Never destroyed: descriptor objects and timers in other static objects may outlive any order of
  // static destruction.
  static ActivityManager* manager = new ActivityManager();
  return manager;
}

int ActivityManager::epollFd() {
  if (epollFd_ < 0) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    QIT_ASSERT_TEXT(epollFd_ >= 0, std::string("epoll_create1: ") + std::strerror(errno));
  }
  return epollFd_;
}

std::uint64_t ActivityManager::pollIs(FileDescriptor* fd, std::uint64_t id, int descriptor,
                                      std::uint32_t events) {
  if (id == 0) id = nextPollId_++;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = id;
  bool const known = polled_.count(id) != 0;
  int rc = epoll_ctl(epollFd(), known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, descriptor, &ev);
  if (rc < 0 && known && errno == ENOENT) rc = epoll_ctl(epollFd(), EPOLL_CTL_ADD, descriptor, &ev);
  // A number that cannot be polled (closed, or a regular file) is a broken invariant of the caller.
  QIT_ASSERT_TEXT(rc == 0, std::string("epoll_ctl of ") + fd->name() + ": " + std::strerror(errno));
  polled_[id] = fd;
  return id;
}

void ActivityManager::pollDel(std::uint64_t id, int descriptor) {
  // The number may have been closed already, which removed it from the set: nothing to report.
  if (epollFd_ >= 0 && descriptor >= 0) epoll_ctl(epollFd_, EPOLL_CTL_DEL, descriptor, nullptr);
  polled_.erase(id);
}

bool ActivityManager::runOnce(bool wait, Seconds maxWait) {
  ++passes_;
  std::uint64_t const passStart = passStart_ = nextArming_;
  bool ran = false;

  if (!polled_.empty() || wait) {
    epoll_event events[64];
    int n = 0;
    if (wait) {
      Seconds until = clock_->nextTimeMin() - clock_->now();
      if (until > maxWait) until = maxWait;
      Seconds const end = clock_->now() + until;
      for (;;) {
        // About to wait: the pools' blocks that have rested long enough go back to the system now, off
        // the work that emptied them; the wait is broken off when the next is due, to give that one back
        // too, and then goes on.
        bool early = false;
        if (until > 0 && !clock_->manual()) {
          RestClock::time_point const restNow = RestClock::now();
          RestClock::time_point const due = giveBackRestedBlocks(restNow);
          if (due != RestClock::time_point::max()) {
            Seconds const d = std::chrono::duration<double>(due - restNow).count();
            if (d < until) {
              until = d;
              early = true;
            }
          }
        }
        n = epoll_wait(epollFd(), events, 64, until <= 0 ? 0 : static_cast<int>(std::ceil(until * 1000.0)));
        if (n != 0 || !early) break;
        until = end - clock_->now();
      }
    } else {
      n = epoll_wait(epollFd(), events, 64, 0);
    }
    if (n < 0 && errno != EINTR) QIT_ASSERT_TEXT(false, std::string("epoll_wait: ") + std::strerror(errno));
    for (int i = 0; i < n; ++i) {
      // Looked up by id on each event: an earlier handler of this pass may have destroyed the object. The
      // id is copied out first: the system's event record is packed, so its data field may be misaligned.
      std::uint64_t const id = events[i].data.u64;
      auto it = polled_.find(id);
      if (it == polled_.end()) continue;
      ran = true;
      it->second->handleEvents(events[i].events);
    }
  }

  if (clock_->fireDue(passStart) != 0) ran = true;
  return ran;
}

std::uint64_t ActivityManager::runUntilIdle(std::uint64_t maxPasses) {
  std::uint64_t busy = 0;
  while (runOnce()) {
    ++busy;
    if (busy >= maxPasses) {
      QTRACE(trace(), 0, "the loop is not idle after " << busy << " passes");
      QIT_ASSERT_TEXT(false, "the loop did not become idle");
    }
  }
  return busy;
}

void ActivityManager::runFor(Seconds duration) {
  QIT_ASSERT(duration >= 0 && std::isfinite(duration));
  Seconds const end = clock_->now() + duration;
  if (clock_->manual()) {
    for (;;) {
      runUntilIdle();
      Seconds next = clock_->nextTimeMin();
      if (next > end) break;
      if (next > clock_->now()) clock_->timeIs(next);
    }
    clock_->timeIs(end);
    runUntilIdle();
    return;
  }
  stopped_ = false;
  while (!stopped_ && clock_->now() < end) runOnce(true, end - clock_->now());
}

void ActivityManager::advanceTo(Seconds t) {
  Seconds const d = t - clock_->now();
  runFor(d > 0 ? d : 0.0);
}

void ActivityManager::run() {
  stopped_ = false;
  while (!stopped_) {
    if (clock_->manual()) {
      // Nothing moves manual time but its owner: run what is ready and return.
      runUntilIdle();
      return;
    }
    runOnce(true);
  }
}

}  // namespace Qit
