// The agent command library's cost per request beside the requests around it: one request written,
// handled and deleted again in a directory where 1,000 handled requests wait, and the same in one where
// 4,000 wait, interleaved in the same run; and the same with no request waiting after 20,000 requests
// have come and gone.
//
// Reported: microseconds per request of each side, and the ratio of the 4,000 side to the 1,000 side
// ("ratio_4000_to_1000", near 1 when the cost does not grow with the requests waiting) and of the
// after-20,000 side to a fresh one ("ratio_after_20000").
#include "AgentBase/AgentCommand.h"

#include <benchmark/benchmark.h>

#include <string>

#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "bench/BenchSupport.h"

namespace {

using KeldaBench::timeNs;

// Takes every request and answers nothing (its requester never listens).
class NullCallback : public Agent::AgentCommandCallback {
 public:
  QIT_DECLARE(NullCallback, Agent::AgentCommandCallback, "Bench::NullCallback", QIT_NO_ATTRS)
  NullCallback() : AgentCommandCallback("bench", "keldaL2") {}
  void handleCommand(unsigned int, Qit::String8) override {}
};

// One request directory with its machine and `waiting` requests already handled.
struct Side {
  explicit Side(int waiting) {
    sm->statusIs(new Agent::AgentCommandRequestStatus("keldaL2"));
    sm->agentCommandCallbackIs(new NullCallback);
    for (int i = 0; i < waiting; ++i) add("waiting" + std::to_string(i));
    Qit::activityManager()->runUntilIdle();
  }
  void add(std::string const& name) {
    Qit::Ptr<Agent::AgentCommandRequest> r = new Agent::AgentCommandRequest(name);
    r->commandTypeIs("keldaL2");
    r->commandIs("MACT_COUNT");
    r->socketPathIs("@kelda-bench-nobody-listens");
    dir->entityIs(r->name(), Qit::Ptr<Qit::Entity>(r));
  }
  // One request as a client makes it: written, handled on the loop, deleted again.
  void oneRequest() {
    add("client");
    Qit::activityManager()->runUntilIdle();
    dir->entityDel("client");
    Qit::activityManager()->runUntilIdle();
  }
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir("keldaL2");
  Qit::Ptr<Agent::AgentCommandRequestDirSm> sm =
      Agent::AgentCommandRequestDirSm::AgentCommandRequestDirSmIs(nullptr, dir);
};

void BM_RequestBesideWaitingRequests(benchmark::State& state) {
  Qit::ManualClockScope clock;
  Side few(1000), many(4000);
  double fewNs = 0, manyNs = 0;
  for (auto _ : state) {
    fewNs += timeNs([&] { few.oneRequest(); });
    manyNs += timeNs([&] { many.oneRequest(); });
  }
  double const n = double(state.iterations());
  state.counters["us_per_request_1000_waiting"] = fewNs / n / 1e3;
  state.counters["us_per_request_4000_waiting"] = manyNs / n / 1e3;
  state.counters["ratio_4000_to_1000"] = manyNs / fewNs;
}
BENCHMARK(BM_RequestBesideWaitingRequests)->Unit(benchmark::kMicrosecond);

void BM_RequestAfterManyRequests(benchmark::State& state) {
  Qit::ManualClockScope clock;
  Side fresh(0), used(0);
  for (int i = 0; i < 20000; ++i) used.oneRequest();
  double freshNs = 0, usedNs = 0;
  for (auto _ : state) {
    freshNs += timeNs([&] { fresh.oneRequest(); });
    usedNs += timeNs([&] { used.oneRequest(); });
  }
  double const n = double(state.iterations());
  state.counters["us_per_request_fresh"] = freshNs / n / 1e3;
  state.counters["us_per_request_after_20000"] = usedNs / n / 1e3;
  state.counters["ratio_after_20000"] = usedNs / freshNs;
  state.counters["requests_remembered"] = double(used.sm->requestsHandled());
}
BENCHMARK(BM_RequestAfterManyRequests)->Unit(benchmark::kMicrosecond);

}  // namespace
