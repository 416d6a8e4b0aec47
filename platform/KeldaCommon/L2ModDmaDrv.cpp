/*
 * Records device status requests in one process-wide state that the static methods share, until a
 * reset empties it.
 */
#include "KeldaCommon/L2ModDmaDrv.h"

#include "Qit/Trace.h"

namespace KeldaCommon {
namespace {

struct State {
  std::vector<L2ModDmaDrv::Call> calls;
  std::map<int, bool> status;
};
State& state() {
  // Built on first use, so a call made during static initialisation still finds it ready.
  static State s;
  return s;
}

}  // namespace

void L2ModDmaDrv::setDevOperStatus(int device, bool operational, bool flag) {
  QTRACE(Qit::TraceHandle::handle("L2ModDmaDrv"), 5,
         "setDevOperStatus device " << device << " operational " << operational << " flag " << flag);
  state().calls.push_back({device, operational, flag});
  state().status[device] = operational;
}

std::vector<L2ModDmaDrv::Call> const& L2ModDmaDrv::calls() { return state().calls; }

bool L2ModDmaDrv::operational(int device) {
  // Uses find, not operator[], so that asking about an unknown device adds no entry.
  auto it = state().status.find(device);
  return it != state().status.end() && it->second;
}

void L2ModDmaDrv::reset() {
  state().calls.clear();
  state().status.clear();
}

}  // namespace KeldaCommon
