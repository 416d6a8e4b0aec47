// The chip event queue: where a learned MAC address enters the system.
//
// KeldaL2EventQueueSm is the unicast agent's chip half of the forwarding library's event queue machine.
// When the machine becomes initialized (hwInit) it
//   1. switches the FIFO intake to the simulation socket when "SIMULATION_VMID" is set (any value);
//   2. makes the loop's descriptor object "KeldaL2Callback" (fileDesc), gives it the FIFO descriptor
//      number that the intake opens or has cached, and switches on its readability reporting;
//   3. builds the reactor machine L2CallbackSm over it;
//   4. has the intake forget the chip model of every module: until a module is reported inserted
//      (handleModule), its FIFO buffers are dropped.
// When the intake has no descriptor to give (the simulation socket could not be made: the FIFO open
// logged why), the machine asks again every l2ModFifoOpenRetrySeconds until it gets one, and the
// descriptor object is then given it.
// handleModule records a non-fabric module's chip model on insertion and forgets it on removal; fabric
// modules are left out. hwCleanup leaves everything in place.
//
// L2CallbackSm carries the reactor on the descriptor object: on each readable report of a loop pass it
// has the intake read one FIFO buffer (readMacEvents), exactly once, with no loop here; the level-
// triggered loop reports again on the next pass while data is left. A reactor marked for deletion reads
// nothing.
//
// Owns the descriptor object and the reactor machine (never the descriptor number, which the intake
// keeps); names the intake through its completion anchor, so nothing is read for an intake that has gone.
// Traces on "KeldaL2EventSm".
#pragma once

#include "KeldaCentral/ModuleInfo.h"
#include "Ozo/EventQueueSm.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/FileDescriptor.h"
#include "Qit/HandOn.h"
#include "Qit/NamedOperation.h"
#include "Qit/ObjectRef.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "SchanAccel/Coprocessor.h"
#include "schan/KeldaL2L2ModFifoIntakeIf.h"
#include "types/KeldaL2VxlanL2StateIf.h"

namespace KeldaL2 {

class L2CallbackSm : public Qit::PtrInterface {
 public:
  class QitFileDesc;

  L2CallbackSm(Qit::Ptr<Qit::FileDescriptor> const& fileDesc, L2ModFifoIntakeIf* macAddrSmHelper);
  ~L2CallbackSm() override;

  // Has the intake read one FIFO buffer.
  void handleReadable();

  L2ModFifoIntakeIf* macAddrSmHelper() const { return helper_ ? helper_->target() : nullptr; }
  // By name the reference is the MAC address state machine that holds the intake (none once it has gone).
  Qit::Ptr<Qit::GenericIf> byNameMacAddrSmHelper() const;
  // The watched descriptor object (null when none).
  Qit::Ptr<Qit::FileDescriptor> fileDesc() const;
  Qit::Ptr<QitFileDesc> const& fileDescReactor() const { return reactor_; }
  // A reactor on `fd` owned by this machine, not stored.
  Qit::Ptr<QitFileDesc> newFileDesc(Qit::Ptr<Qit::FileDescriptor> const& fd);
  // Watch `fd`: nothing when it is the watched one; a new non-empty one is read once at once; empty drops
  // the reactor.
  void fileDescIs(Qit::Ptr<Qit::FileDescriptor> const& fd);
  // Marks the reactor for deletion and drops it; returns what it watched.
  Qit::Ptr<Qit::FileDescriptor> fileDescDel();

  // By name: the watched descriptor object (read, and set as fileDescIs does), the intake (read) and the
  // readable handler.
#define KELDAL2_L2_CALLBACK_SM_ATTRS(A)                              \
  A(PROPERTY, fileDesc, FileDesc, ::Qit::Ptr<::Qit::FileDescriptor>) \
  A(OPERATION, macAddrSmHelper, MacAddrSmHelper)                     \
  A(OPERATION, handleReadable, HandleReadable)
  QIT_DECLARE(L2CallbackSm, Qit::PtrInterface, "KeldaL2::L2CallbackSm", KELDAL2_L2_CALLBACK_SM_ATTRS)
#undef KELDAL2_L2_CALLBACK_SM_ATTRS
  QIT_TYPE_RECORD()

 private:
  Qit::Ptr<L2ModFifoIntakeIf::Anchor> helper_;
  Qit::Ptr<QitFileDesc> reactor_;
};

class L2CallbackSm::QitFileDesc : public Qit::FileDescriptor::Notifiee {
 public:
  QitFileDesc(Qit::Ptr<Qit::FileDescriptor> const& fd, L2CallbackSm* owner);
  void onReadableCount() override;
  void l2CallbackSmIs(L2CallbackSm* sm) { l2CallbackSm_ = sm; }
  L2CallbackSm* l2CallbackSm() const { return l2CallbackSm_; }

 private:
  L2CallbackSm* l2CallbackSm_;
};

class KeldaL2EventQueueSm : public Ozo::EventQueueSm {
 public:
  KeldaL2EventQueueSm(Qit::Ptr<Qit::PtrInterface const> const& acsd,
                      Qit::Ptr<Ozo::OzoEventQueue> const& eventQueue,
                      Qit::Ptr<Qit::PtrInterface const> const& portStatusDir);
  ~KeldaL2EventQueueSm() override;

  void hwInit() override;
  void hwCleanup() override;
  void handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                    bool inserted);

  L2ModFifoIntakeIf* macAddrSmHelper() const { return helper_ ? helper_->target() : nullptr; }
  void macAddrSmHelperIs(L2ModFifoIntakeIf* helper) {
    helper_ = helper != nullptr ? helper->completionAnchor() : nullptr;
  }
  // By name the reference is the MAC address state machine that holds the intake: a read answers it (none
  // once the intake has gone), a set takes an interface bound to such a machine (L2ModFifoIntakeOwnerIf)
  // and keeps its intake; anything else is the type error naming "macAddrSmHelper".
  Qit::Ptr<Qit::GenericIf> byNameMacAddrSmHelper() const;
  void byNameMacAddrSmHelperIs(Qit::GenericIf const* value);
  // The VXLAN L2 state record, held by its interface.
  Qit::Ptr<VxlanL2StateIf const> const& vxlanL2State() const { return vxlanL2State_; }
  void vxlanL2StateIs(Qit::Ptr<VxlanL2StateIf const> const& s) {
    if (s != vxlanL2State_) vxlanL2State_ = s;
  }
  // By name the state is the record: a read answers it (read only; none when unset), a set takes an
  // interface bound to a record or its counted pointer (a null pointer: none).
  Qit::Ptr<Qit::GenericIf> byNameVxlanL2State() const;
  void byNameVxlanL2StateIs(Qit::GenericIf const* value);
  Qit::Ptr<Qit::FileDescriptor> const& fileDesc() const { return fileDesc_; }
  // A detached descriptor object of that name.
  Qit::Ptr<Qit::FileDescriptor> newFileDesc(Qit::Name const& name) const;
  // Makes and stores the descriptor object; one already stored is the name-in-use error for "fileDesc".
  Qit::Ptr<Qit::FileDescriptor> fileDescNew(Qit::Name const& name);
  // The stored object when it has that name, else a new one in its place.
  Qit::Ptr<Qit::FileDescriptor> fileDescIs(Qit::Name const& name);
  Qit::Ptr<Qit::FileDescriptor> fileDescDel();
  Qit::Ptr<L2CallbackSm> const& callbackSm() const { return callbackSm_; }
  void callbackSmIs(Qit::Ptr<L2CallbackSm> const& sm) {
    if (sm != callbackSm_) callbackSm_ = sm;
  }

  // Whether a machine of the process watches the FIFO descriptor of this intake: from its hwInit until its
  // descriptor object is removed (fileDescDel, its destruction). The loop takes one watcher a descriptor.
  static bool fifoWatched(L2ModFifoIntakeIf const* helper);

  // Asks the intake for the FIFO descriptor again (the retry timer's handler).
  void handleFifoOpenRetry();
  bool fifoOpenRetryArmed() const { return fifoOpenRetry_.timeMin() != Qit::infinity; }

  // By name: the intake, the VXLAN L2 state and the reactor machine (read as the objects themselves, and
  // replaced), the descriptor object (read; it is made by name through fileDescNew / fileDescIs), the two
  // hardware hooks and the module handler with its argument names.
#define KELDAL2_EVENT_QUEUE_SM_ATTRS(A)                                                               \
  A(OBJECT_REF, macAddrSmHelper, MacAddrSmHelper)                                                     \
  A(OBJECT_REF, vxlanL2State, VxlanL2State)                                                           \
  A(OPERATION, fileDesc, FileDesc)                                                                    \
  A(PROPERTY, callbackSm, CallbackSm, ::Qit::Ptr<::KeldaL2::L2CallbackSm>)                            \
  A(OPERATION, hwInit, HwInit)                                                                        \
  A(OPERATION, hwCleanup, HwCleanup)                                                                  \
  A(NAMED_OP, handleModule, HandleModule, ("modInfo", "cop", "inserted"), ::KeldaCentral::ModuleInfo, \
    ::SchanAccel::Coprocessor, bool)
  QIT_DECLARE(KeldaL2EventQueueSm, Ozo::EventQueueSm, "KeldaL2::KeldaL2EventQueueSm",
              KELDAL2_EVENT_QUEUE_SM_ATTRS)
#undef KELDAL2_EVENT_QUEUE_SM_ATTRS
  QIT_TYPE_RECORD()

 private:
  struct FifoOpenRetry : Qit::Clock::NotifieeConst {
    explicit FifoOpenRetry(KeldaL2EventQueueSm* o);
    void onTime() override { owner->handleFifoOpenRetry(); }
    KeldaL2EventQueueSm* owner;
  };
  // Gives the descriptor object the intake's descriptor, or arms the retry when it has none.
  void attachFifo(L2ModFifoIntakeIf* helper);

  Qit::Ptr<L2ModFifoIntakeIf::Anchor> helper_;
  // The intake (its anchor) whose descriptor this machine watches, in the process's one record of them.
  L2ModFifoIntakeIf::Anchor const* watched_ = nullptr;
  FifoOpenRetry fifoOpenRetry_{this};
  Qit::Ptr<VxlanL2StateIf const> vxlanL2State_;
  Qit::Ptr<Qit::FileDescriptor> fileDesc_;
  Qit::Ptr<L2CallbackSm> callbackSm_;
};

Qit::Ptr<KeldaL2EventQueueSm> KeldaL2EventQueueSmIs(Qit::Ptr<Qit::PtrInterface const> const& acsd,
                                                    Qit::Ptr<Ozo::OzoEventQueue> const& eventQueue,
                                                    Qit::Ptr<Qit::PtrInterface const> const& portStatusDir);
Qit::Ptr<L2CallbackSm> L2CallbackSmIs(Qit::Ptr<Qit::FileDescriptor> const& fileDesc,
                                      L2ModFifoIntakeIf* macAddrSmHelper);

}  // namespace KeldaL2
