#include "Qit/BlockAlloc.h"

#include <cstdint>
#include <limits>

namespace Qit {

namespace {

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

// The classes with blocks at rest to give back later (the latest to join first), and the earliest time
// one is due, in RestClock ticks. Never destroyed: a block may come to rest while the process ends.
std::atomic<detail::RestingClass*> restingClasses{nullptr};
std::atomic<std::int64_t> restingDue{kNone};

void dueNoLaterThan(std::int64_t t) noexcept {
  std::int64_t seen = restingDue.load(std::memory_order_relaxed);
  while (t < seen && !restingDue.compare_exchange_weak(seen, t, std::memory_order_relaxed)) {
  }
}

RestClock::time_point timeOf(std::int64_t t) noexcept {
  return t == kNone ? RestClock::time_point::max() : RestClock::time_point(RestClock::duration(t));
}

}  // namespace

namespace detail {

void restingClassIs(RestingClass& c) noexcept {
  if (c.listed.exchange(true, std::memory_order_relaxed)) return;
  RestingClass* head = restingClasses.load(std::memory_order_relaxed);
  do {
    c.next = head;
  } while (
      !restingClasses.compare_exchange_weak(head, &c, std::memory_order_release, std::memory_order_relaxed));
}

void restingBlockDue(RestClock::time_point due) noexcept { dueNoLaterThan(due.time_since_epoch().count()); }

}  // namespace detail

RestClock::time_point giveBackRestedBlocks(RestClock::time_point now) noexcept {
  std::int64_t const due = restingDue.load(std::memory_order_relaxed);
  if (now.time_since_epoch().count() < due) return timeOf(due);
  restingDue.store(kNone, std::memory_order_relaxed);
  // Each class notes its next due time as it goes (restingBlockDue), beside any noted meanwhile.
  for (detail::RestingClass* c = restingClasses.load(std::memory_order_acquire); c != nullptr; c = c->next)
    c->giveBackRested(now);
  return timeOf(restingDue.load(std::memory_order_relaxed));
}

}  // namespace Qit
