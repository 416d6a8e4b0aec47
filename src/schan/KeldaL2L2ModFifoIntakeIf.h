// KeldaL2::L2ModFifoIntakeIf: what the chip event queue needs of the L2 modification FIFO intake.
//
// The MAC address state machine keeps the FIFO's state (the descriptor, the simulation flag, the module to
// chip model table, the read counters) and the FIFO routines work on it; the chip event queue calls them
// through this interface, which the state machine derives from:
//   - `l2modSimulationIs(true)` when "SIMULATION_VMID" is set: the FIFO is the simulation socket;
//   - `l2FileDesc()`: the FIFO descriptor number, opened on first use (l2ModFifoOpen) and cached;
//   - `clearModuleInfo()` and `handleModuleInfo(modInfo, inserted)`: the chip model of every module id
//     becomes unknown; a module's is recorded on insertion and forgotten on removal;
//   - `readMacEvents()`: one read of one FIFO buffer (l2ModFifoRead), decoded and handed on;
//   - `ownerIf(isConst)`: the state machine that holds the intake, by name: what a by-name read of a
//     holder's reference answers (the reference names the state machine, whose FIFO intake it reaches).
// The state machine is an L2ModFifoIntakeOwnerIf: a by-name set of a holder's reference takes an interface
// bound to it and keeps its intake. The event queue and its reactor name the intake through its completion
// anchor: they never keep it alive, and nothing is called on it after it has gone.
#pragma once

#include "KeldaCentral/ModuleInfo.h"
#include "Qit/GenericIf.h"
#include "schan/KeldaL2CompletionAnchor.h"

namespace KeldaL2 {

class L2ModFifoIntakeIf : public CompletionTarget<L2ModFifoIntakeIf> {
 public:
  virtual ~L2ModFifoIntakeIf() = default;

  virtual void l2modSimulationIs(bool simulation) = 0;
  virtual int l2FileDesc() = 0;
  virtual void clearModuleInfo() = 0;
  virtual void handleModuleInfo(KeldaCentral::ModuleInfo const& modInfo, bool inserted) = 0;
  virtual void readMacEvents() = 0;
  virtual Qit::Ptr<Qit::GenericIf> ownerIf(bool isConst) = 0;

 protected:
  L2ModFifoIntakeIf() = default;
};

// What holds a FIFO intake (the MAC address state machine): its intake.
class L2ModFifoIntakeOwnerIf {
 public:
  virtual L2ModFifoIntakeIf* fifoIntake() const = 0;

 protected:
  L2ModFifoIntakeOwnerIf() = default;
  virtual ~L2ModFifoIntakeOwnerIf() = default;
};

}  // namespace KeldaL2
