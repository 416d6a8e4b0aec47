/*
 * Builds a library machine whose work state starts idle, and turns changes of such a state into
 * idle or busy hook calls. The monitor's reactor hears each change and calls back into the
 * monitor, which picks the hook.
 */
#include "KeldaCommon/PrivateVlanLib.h"

QIT_DEFINE_TYPE(PrivateVlanLib::LibState, "PrivateVlanLib::LibState")
QIT_DEFINE_NEW_ENTITY(PrivateVlanLib::LibState)
QIT_DEFINE_PLAIN_TYPE(PrivateVlanLib::CodefState, "PrivateVlanLib::CodefState", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(PrivateVlanLib::LibSm, "PrivateVlanLib::LibSm", "Qit::PtrInterface")

namespace PrivateVlanLib {

LibSm::LibSm(Qit::Ptr<Bridging::Config const> const& bridgingConfig, Qit::Ptr<LibState> const& libState) {
  bridgingConfigIs(bridgingConfig);
  libStateIs(libState);
  Qit::Ptr<CodefState> state = new CodefState;
  // Set explicitly because `idle` defaults to false, and before the state is handed to the
  // machine.
  state->idleIs(true);
  codefStateIs(state);
}

}  // namespace PrivateVlanLib

namespace KeldaCommon {

class PrivateVlanLibSmStateMonitor::Reactor : public PrivateVlanLib::CodefState::NotifieeConst {
 public:
  Reactor(Qit::Ptr<PrivateVlanLib::CodefState const> const& state, PrivateVlanLibSmStateMonitor* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(state);
  }
  void onIdle() override {
    if (owner_) owner_->handleState();
  }
  // Cuts the raw back pointer, so a notification reaching a reactor that outlives its monitor does
  // nothing.
  void ownerDel() { owner_ = nullptr; }

 private:
  PrivateVlanLibSmStateMonitor* owner_;
};

PrivateVlanLibSmStateMonitor::PrivateVlanLibSmStateMonitor(
    Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState) {
  // The monitor is still switched off here, so this attaches the reactor without calling a hook
  // before a derived class is constructed.
  codefStateIs(codefState);
}

PrivateVlanLibSmStateMonitor::~PrivateVlanLibSmStateMonitor() {
  if (reactor_) reactor_->ownerDel();
}

void PrivateVlanLibSmStateMonitor::initializedIs(bool initialized) {
  if (initialized == initialized_) return;
  initialized_ = initialized;
  handleState();
}

void PrivateVlanLibSmStateMonitor::codefStateIs(
    Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState) {
  if (codefState == codefState_) return;
  // The old reactor is detached first, so the replaced state can no longer drive this monitor.
  if (reactor_) reactor_->ownerDel();
  reactor_ = nullptr;
  codefState_ = codefState;
  if (codefState_) reactor_ = new Reactor(codefState_, this);
  handleState();
}

void PrivateVlanLibSmStateMonitor::handleState() {
  if (!initialized_ || !codefState_) return;
  if (codefState_->idle()) {
    doHandleIdleCodefState();
  } else {
    doHandleBusyCodefState();
  }
}

}  // namespace KeldaCommon
