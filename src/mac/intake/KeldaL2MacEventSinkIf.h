// KeldaL2::MacEventSinkIf: what the L2 modification FIFO intake needs of the MAC address state machine.
//
// The FIFO intake (reader and event filter, L2ModFifoIntake) and the per-module event batcher
// (L2ModEventSm) are the front of the learn and age road; the MAC address state machine is the rest of it.
// They reach the state machine only through this interface, which the state machine derives from:
//   - the filter's output: `newMacEventIs(unit, event)` queues an accepted event on the state machine's
//     batcher (the state machine keeps the batcher and forwards). `macEventBatcher()` names that batcher to
//     a caller that queues the events of one FIFO read on it directly (the unit's batch looked up once per
//     read, L2ModEventSm::l2modEventsOf, then L2ModEventSm::newMacEventIs(batch, event) per event): the
//     same queueing. Null (the default) when there is none or `newMacEventIs` does more than forward;
//   - the filter's clean-up: `removeHost(key, entryType)` removes a host from the software table and the
//     chips, `macProgrammerIf(unit)` is the module's MAC table programmer (null when the module has none),
//     whose `clearL2xEntries` writes zeros into chip entries that must not exist;
//   - what the filter reads: the MAC table shadow (`macTblShadow()`, its `macTblSize` bounds the table
//     indexes; while there is none no index is in range and every event is dropped) and the VXLAN state
//     (`vxlanL2State()`, null when VXLAN is not running: no virtual port is a remote tunnel endpoint and
//     none names an edge port);
//   - the batcher's dispatch: `handleLearningEvent` and `handleAgingEvent`, one call per batched event;
//   - the batcher's look-ahead: before each event it hands on that has a successor in its batch,
//     `macEventsAhead(next, afterNext)` shows the keys of the two that follow it, as the batcher keys them
//     (`afterNext` null when only one does), so that the state machine can start the loads their handling
//     will wait on. A hint only: it changes nothing, and by default does nothing;
//   - the batcher's word before a drain: `macEventsComing(events)` tells how many events are batched over
//     all modules, so that the state machine can make room at once for the entries their handling may add
//     (a burst of first learns grows the shadow's table once, not once per doubling). A hint only, too;
//   - the state machine itself by name (`ownerIf`): what a by-name read of a reference to the intake's
//     holder answers.
// The names and forms follow the state machine's other interface (KeldaL2MacAddrSmHelperIf), so that one
// override serves both. Every call runs on the host's loop; the intake and the batcher keep no reference
// to what they are given.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Qit/GenericIf.h"
#include "Qit/Ptr.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "types/KeldaL2MacEvent.h"

namespace KeldaL2 {

class KeldaSchanMacProgrammerIf;
class L2ModEventSm;
class MacTblShadowIf;
class VxlanL2StateIf;

class MacEventSinkIf {
 public:
  virtual ~MacEventSinkIf() = default;

  virtual void newMacEventIs(KeldaCentral::ModId unit, MacEvent const& event) = 0;
  virtual L2ModEventSm* macEventBatcher() const { return nullptr; }
  virtual void removeHost(Bridging::MacVlanPair const& key, Bridging::EntryType entryType) = 0;
  virtual KeldaSchanMacProgrammerIf* macProgrammerIf(KeldaCentral::ModId modId) const = 0;
  virtual Qit::Ptr<MacTblShadowIf> macTblShadow() const = 0;
  virtual VxlanL2StateIf const* vxlanL2State() const = 0;

  virtual void handleLearningEvent(MacEvent const& event) = 0;
  virtual void handleAgingEvent(MacEvent const& event) = 0;
  virtual void macEventsAhead(Ozo::MacEntryKey const* next, Ozo::MacEntryKey const* afterNext) const {
    (void)next;
    (void)afterNext;
  }
  virtual void macEventsComing(std::uint64_t events) { (void)events; }
  // The state machine behind the sink, by name (none for a sink that stands alone).
  virtual Qit::Ptr<Qit::GenericIf> ownerIf(bool isConst) const {
    (void)isConst;
    return nullptr;
  }

 protected:
  MacEventSinkIf() = default;
};

}  // namespace KeldaL2
