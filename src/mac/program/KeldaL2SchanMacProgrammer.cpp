/*
 * Turns MAC add, delete and flush commands for one module into batches of schan commands, and runs
 * the chip's bulk engine for flushes, table reads and stale marking. Most batches go through
 * cmdQueue_, which handleCmd drains: an ordinary batch passes straight to schanAccelSm_, while a
 * bulk batch stays at the head until the control register reports it complete, holding back what
 * is queued behind it. Transaction ids tie answers to commands on their way to the queue manager;
 * id 0 marks the programmer's own work. hwState_ follows start-up from uninitialized through
 * hwInitialized and reading to readComplete. pseudoHandleCmd drains the same queue against an
 * in-memory table instead of the chip.
 */
#include "mac/program/KeldaL2SchanMacProgrammer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/RegSchanCmds.h"
#include "KeldaCentral/WriteMemSchanCmds.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/Prefetch.h"
#include "chip/KeldaL2L2BulkControlReg.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEnableReg.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mac/program/KeldaL2MacAddrSmHelperIf.h"
#include "mac/program/KeldaL2MacQueueMgr.h"
#include "mac/read/KeldaL2L2TableReadSm.h"
#include "mac/shadow/KeldaL2MacTblShadowIf.h"
#include "schan/KeldaL2ColdTrace.h"
#include "schan/KeldaL2SchanMsg.h"
#include "types/KeldaL2MacTrace.h"
#include "types/KeldaL2xConversionUtil.h"

namespace KeldaL2 {

namespace {

// The mask keeps the shift below 64, where C++ defines it. Module 3 gives 0x8; ids that are equal
// modulo 64 share a bit.
std::uint64_t bit(KeldaCentral::ModId m) { return std::uint64_t(1) << (m.value() & 63); }

// The simulated result of one add: the environment's choice, else one draw of rand().
Ozo::MacProgramStatus pseudoAddResult() {
  // Taken as the decimal number of a status, and read again for each add. Text that does not start
  // with a number counts as 0, and a number that is no known status reaches the default case of
  // pseudoHandleCmd, which leaves the table alone.
  if (char const* env = std::getenv("SIMULATION_MAC_ADDR_CMD_STATUS"))
    return static_cast<Ozo::MacProgramStatus>(std::strtol(env, nullptr, 10));
  return pseudoRandomResult(std::rand());
}

}  // namespace

// Tests the limits from the top down, so each test needs only a lower bound. If rand() goes up to
// 0x7FFFFFFF, the limits lie about 5% of the range apart: roughly 80% of draws succeed and each of
// the four failures gets about 5%. For example, 0x10000000 is not above 0x13333332 but is above
// 0x0CCCCCCC, so it gives macProgramBusy.
Ozo::MacProgramStatus pseudoRandomResult(long r) {
  if (r > 0x19999999) return Ozo::macProgramSuccess;
  if (r > 0x13333332) return Ozo::macProgramTableFull;
  if (r > 0x0CCCCCCC) return Ozo::macProgramBusy;
  if (r > 0x06666666) return Ozo::macProgramParityError;
  return Ozo::macProgramFailed;
}

// ---- creation
// ----------------------------------------------------------------------------------------------

Qit::Ptr<KeldaSchanMacProgrammer> KeldaSchanMacProgrammer::KeldaSchanMacProgrammerIs(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  Qit::Ptr<KeldaSchanMacProgrammer> p =
      new KeldaSchanMacProgrammer(timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper);
  // Done after construction, when the accelerator and both timers exist, because the override
  // hands the flag on to whichever of them it finds.
  p->hasNotificationActiveIs(true);
  return p;
}

Qit::Ptr<KeldaSchanMacProgrammer> keldaSchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper) {
  return KeldaSchanMacProgrammer::KeldaSchanMacProgrammerIs(timerWheel, modInfo, cop, fcsd, macTblShadow,
                                                            macHelper);
}

KeldaSchanMacProgrammer::KeldaSchanMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                                                 KeldaCentral::ModuleInfo const& modInfo,
                                                 SchanAccel::Coprocessor const& cop,
                                                 Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                                                 Qit::Ptr<MacTblShadowIf> const& macTblShadow,
                                                 KeldaL2MacAddrSmHelperIf* macHelper)
    : Ozo::OzoMacProgrammer(timerWheel),
      modInfo_(modInfo),
      cop_(cop),
      fcsd_(fcsd),
      macTblShadow_(macTblShadow),
      macHelper_(macHelper) {
  // The chip, header version reader and module are const: the commands' fills read them without a call.
  fillKeptIs({&modInfo_.chipInfo, &hverReader_, modId().value()});
  // Comes last because it builds the timers, registers and accelerator from the members set above.
  // Virtual calls made from here reach this class's versions, not a derived class's, as
  // construction is still under way.
  handleKeldaInitialized();
}

// The order matters: both timers give up their pointer to this object, and the accelerator its
// hook, before the tables and queues go. Whichever of them is kept alive by another reference then
// no longer reaches back here.
KeldaSchanMacProgrammer::~KeldaSchanMacProgrammer() {
  qitDoZombieReactors(true);
  if (cmdQueueTimer_) cmdQueueTimer_->ownerIs(nullptr);
  if (forceMacTblResyncTimer_) forceMacTblResyncTimer_->ownerIs(nullptr);
  schanAccelSmDel();
  // Each write machine was made with a pointer to this object and may outlive it through another
  // reference, so it is told that the programmer is going.
  for (Qit::Ptr<HwInitWriteSm> const& w : hwInitWriteSm_)
    if (w) w->programmerDel();
  pseudoMacTableDelAll();
  forceMacTblResyncTimerDel();
  cmdQueueTimerDel();
  flushCmd_.clear();
  cmdQueue_.clear();
}

// Runs once, from the constructor: keldaInitialized() must be false on entry and is set as the
// last step. It leaves hwState at uninitialized, which hwInit asserts, and queues neither the
// aging nor the FIFO write itself.
void KeldaSchanMacProgrammer::handleKeldaInitialized() {
  QTRACE(macTrace(), 8, "KeldaSchanMacProgrammer::handleInitialized : mod: " << modId());
  QIT_ASSERT(initialized());
  QIT_ASSERT(!keldaInitialized());
  cmdQueueTimerIs(timerWheel());
  forceMacTblResyncTimerIs(timerWheel());
  l2BulkCtrlReg32Is(KeldaCentral::regFactory());
  modFifoCtrlReg32Is(KeldaCentral::regFactory());
  schanAccelSmIs(modInfo_, cop_, macAccelIndex, macAccelPrefix, macTblShadow_);
  schanAccelSm_->initializeCmdRing();
  hwStateIs(uninitialized);
  // The variable's presence is enough, whatever its value. In simulation handleCmd fills in the
  // bulk control register itself instead of waiting for a read to be answered.
  if (std::getenv("SIMULATION_VMID") != nullptr) simulationIs(true);
  keldaInitializedIs(true);
}

// Returns the present machine when all five parameters match it, so repeating a call changes
// nothing. Otherwise a new machine takes its place. The shadow is compared through
// schanAccelShadow_, which has to be updated together with schanAccelSm_.
Qit::Ptr<KeldaL2SchanAccelSm> KeldaSchanMacProgrammer::schanAccelSmIs(
    KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
    KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix, Qit::Ptr<MacTblShadowIf> const& shadow) {
  if (schanAccelSm_ && schanAccelSm_->moduleInfo() == modInfo && schanAccelSm_->cop() == cop &&
      schanAccelSm_->accelIndex() == accelIdx && schanAccelSm_->prefix() == prefix &&
      schanAccelShadow_ == shadow)
    return schanAccelSm_;
  // The replaced machine may live on through another reference. Without this, its attach changes
  // would still be taken for those of the new one.
  if (schanAccelSm_) schanAccelSm_->attachHookIs(nullptr);
  schanAccelSm_ = KeldaL2SchanAccelSmIs(modInfo, cop, accelIdx, prefix, shadow);
  schanAccelShadow_ = shadow;
  // The hook captures a bare `this`, so it must be taken off before this object goes;
  // schanAccelSmDel and cleanup both do that.
  schanAccelSm_->attachHookIs([this](bool attached) { handleAttach(attached); });
  schanAccelSm_->hasNotificationActiveIs(true);
  return schanAccelSm_;
}

// The members are cleared before the machine is switched off, so code reached from those calls
// sees no accelerator. Returns the old machine, or null if there was none; dropping the result
// gives up the reference held here.
Qit::Ptr<KeldaL2SchanAccelSm> KeldaSchanMacProgrammer::schanAccelSmDel() {
  Qit::Ptr<KeldaL2SchanAccelSm> old = schanAccelSm_;
  schanAccelSm_ = nullptr;
  schanAccelShadow_ = nullptr;
  if (old) {
    old->attachHookIs(nullptr);
    old->hasNotificationActiveIs(false);
  }
  return old;
}

// Queues aging off, then FIFO on, then the first table read, and asserts that the state is
// uninitialized. To run it again, the state has to be set back first, as handleAttach does. During
// a helper restart it stops after the two register writes.
void KeldaSchanMacProgrammer::hwInit() {
  QTRACE(macTrace(), 5,
         "KeldaSchanMacProgrammer::"
             << "hwInit"
             << " modId: " << modId());
  QIT_ASSERT_TEXT(hwState() == uninitialized, "hwState() == uninitialized_");
  // A coprocessor that is not attached takes none of the writes below: the module is initialised again
  // when it attaches (handleAttach).
  hwInitOnAttach_ = !schanAccelSm_ || !schanAccelSm_->coprocessorAttached();
  if (hwInitOnAttach_) {
    QTRACE(macTrace(), 3,
           "KeldaSchanMacProgrammer::"
               << "hwInit"
               << " modId: " << modId() << " coprocessor not attached: initialised again when it attaches");
  }
  // Each write is made again until the chip takes it (HwInitWriteSm); a new start forgets the last one's
  // failures.
  for (Qit::Ptr<HwInitWriteSm> const& w : hwInitWriteSm_)
    if (w) w->restart();
  disableHardwareAging();
  // Must be queued ahead of readNewMacEntries below: that pass asks for its matches to be recorded
  // in the mod FIFO.
  enableFifoEvents();
  // Says that the two writes are queued, not that the chip took them; their HwInitWriteSm machines
  // follow that up.
  hwStateIs(hwInitialized);
  if (macHelper_ != nullptr && macHelper_->restarting()) {
    QTRACE(macTrace(), 5,
           "KeldaSchanMacProgrammer::"
               << "hwInit"
               << " modId: " << modId() << " restarting");
    // The state stays at hwInitialized here: neither the read pass nor the table sync is started
    // for a module whose helper is restarting.
    return;
  }
  QTRACE(macTrace(), 5,
         "KeldaSchanMacProgrammer::"
             << "hwInit"
             << " modId: " << modId() << " has been initialized. Reading new entries");
  readNewMacEntries();
  if (macHelper_ != nullptr) macHelper_->syncMacTbl(bit(modId()), false);
}

// Reached through the accelerator's attach hook. A detach is only traced. An attach either repeats
// the whole start-up or retries single writes, depending on whether the last hwInit ran without a
// coprocessor.
void KeldaSchanMacProgrammer::handleAttach(bool attached) {
  QTRACE(macTrace(), 5,
         "KeldaSchanMacProgrammer::"
             << "handleAttach"
             << " modId: " << modId() << " attached: " << (attached ? 1 : 0)
             << " hwInit again: " << (hwInitOnAttach_ ? 1 : 0));
  if (!attached) return;
  // The state test keeps an attach that comes before the first hwInit from starting the module
  // early; that first call then finds out for itself whether the coprocessor is there.
  if (hwInitOnAttach_ && hwState() != uninitialized) {
    // hwInit's aging, FIFO and table writes were sent while no coprocessor served the chip: the chip
    // starts afresh now, as it would have at insertion (a warm start that is still restarting only
    // switches aging off and the FIFO on again).
    hwStateIs(uninitialized);
    // hwInit works out hwInitOnAttach_ afresh, so the next attach repeats the start-up only if
    // this run again found no coprocessor.
    hwInit();
  } else {
    // A start-up write refused while the coprocessor was away is made again.
    for (Qit::Ptr<HwInitWriteSm> const& w : hwInitWriteSm_)
      if (w) w->handleAttached();
  }
  // A late read of the module that waited for its coprocessor goes now, behind the writes above.
  if (macHelper_ != nullptr && hwState() != uninitialized) {
    if (L2TableReadSm* const reader = macHelper_->l2TableReadSmIs()) reader->handleModuleAttached(modId());
  }
}

bool KeldaSchanMacProgrammer::coprocessorAttached() const {
  return schanAccelSm_ && schanAccelSm_->coprocessorAttached();
}

// Makes the machine for one kind of write on first use and then keeps it, so repeated starts of
// the module share one machine and its retry state. The result refers to the array slot itself.
Qit::Ptr<HwInitWriteSm> const& KeldaSchanMacProgrammer::hwInitWriteSm(HwInitWriteSm::Write w) {
  Qit::Ptr<HwInitWriteSm>& sm = hwInitWriteSm_[w];
  if (!sm) sm = new HwInitWriteSm(this, w);
  return sm;
}

// Takes the hook off first, so an attach change during the accelerator's own cleanup does not come
// back here. Unlike schanAccelSmDel, it keeps the accelerator in its member.
void KeldaSchanMacProgrammer::cleanup() {
  if (schanAccelSm_) {
    schanAccelSm_->attachHookIs(nullptr);
    schanAccelSm_->cleanup();
  }
}

// ---- framework switches
// ------------------------------------------------------------------------------------

void KeldaSchanMacProgrammer::hasNotificationActiveIs(bool on) {
  // Returns early on an unchanged flag, so a timer made after the switch does not receive the flag
  // by repeating the call with the same value.
  if (on == hasNotificationActive()) return;
  Ozo::OzoMacProgrammer::hasNotificationActiveIs(on);
  if (schanAccelSm_) schanAccelSm_->hasNotificationActiveIs(on);
  if (cmdQueueTimer_) cmdQueueTimer_->hasNotificationActiveIs(on);
  if (forceMacTblResyncTimer_) forceMacTblResyncTimer_->hasNotificationActiveIs(on);
}

void KeldaSchanMacProgrammer::qitDoZombieReactors(bool zombie) {
  if (cmdQueueTimer_) cmdQueueTimer_->qitDoZombieReactors(zombie);
  if (forceMacTblResyncTimer_) forceMacTblResyncTimer_->qitDoZombieReactors(zombie);
  Ozo::OzoMacProgrammer::qitDoZombieReactors(zombie);
}

// ---- helpers
// -----------------------------------------------------------------------------------------------

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
[[gnu::hot]] std::uint32_t KeldaSchanMacProgrammer::hver() const { return hverReader_.hver(); }

ChipType_ KeldaSchanMacProgrammer::chipType() const { return KeldaCentral::getChipType(chipModel()); }

// Cuts the back pointer that addHost and removeHost set, so a result that arrives late finds no
// programmer to report to. Register and memory commands in the batch fail the cast and are passed
// over.
void KeldaSchanMacProgrammer::releaseCommands(CmdsPtr const& cmds) {
  for (std::uint32_t i = 0; i < cmds->cmdCount(); ++i) {
    if (auto* c = dynamic_cast<KeldaMacSchanCmd*>(cmds->cmd(i).ptr())) c->programmerIs(nullptr);
  }
}

// ---- queues
// ------------------------------------------------------------------------------------------------

KeldaSchanMacProgrammer::CmdsPtr KeldaSchanMacProgrammer::cmdQueue(std::uint32_t index) const {
  // An index that is not queued gives a null pointer, not an assertion.
  CmdsPtr const* v = cmdQueue_.findValue(index);
  return v ? *v : CmdsPtr();
}
void KeldaSchanMacProgrammer::cmdQueueEnq(CmdsPtr const& cmds) {
  // The queue picks the key. The notification carries it and goes out once the batch is in place,
  // so an observer can look it up.
  std::uint32_t const index = cmdQueue_.enqueue(cmds)->key();
  cmdQueueNotify(index);
}
// Moves the caller's reference into the queue, which spares the add and delete path a reference
// count up and down per batch.
[[gnu::hot]] void KeldaSchanMacProgrammer::cmdQueueEnq(CmdsPtr&& cmds) {
  std::uint32_t const index = cmdQueue_.enqueue(std::move(cmds))->key();
  cmdQueueNotify(index);
}
[[gnu::hot]] KeldaSchanMacProgrammer::CmdsPtr KeldaSchanMacProgrammer::cmdQueueDeq() {
  CmdsPtr out;
  cmdQueue_.dequeue(out);
  return out;
}
// A null batch means deletion. Unlike cmdQueueEnq, neither branch calls cmdQueueNotify.
void KeldaSchanMacProgrammer::cmdQueueIs(std::uint32_t index, CmdsPtr const& cmds) {
  if (!cmds) {
    cmdQueueDel(index);
    return;
  }
  cmdQueue_.set(index, cmds);
}
KeldaSchanMacProgrammer::CmdsPtr KeldaSchanMacProgrammer::cmdQueueDel(std::uint32_t index) {
  CmdsPtr out;
  cmdQueue_.take(index, out);
  return out;
}

KeldaSchanMacProgrammer::MacCmdPtr KeldaSchanMacProgrammer::flushCmd(std::uint32_t index) const {
  MacCmdPtr const* v = flushCmd_.findValue(index);
  return v ? *v : MacCmdPtr();
}
// flush() adds a command here after queueing its batches, and searches this list for an older
// identical flush before it starts a new one.
void KeldaSchanMacProgrammer::flushCmdEnq(MacCmdPtr const& cmd) {
  std::uint32_t const index = flushCmd_.enqueue(cmd)->key();
  flushCmdNotify(index);
}
KeldaSchanMacProgrammer::MacCmdPtr KeldaSchanMacProgrammer::flushCmdDeq() {
  MacCmdPtr out;
  flushCmd_.dequeue(out);
  return out;
}
void KeldaSchanMacProgrammer::flushCmdIs(std::uint32_t index, MacCmdPtr const& cmd) {
  if (!cmd) {
    flushCmdDel(index);
    return;
  }
  flushCmd_.set(index, cmd);
}
KeldaSchanMacProgrammer::MacCmdPtr KeldaSchanMacProgrammer::flushCmdDel(std::uint32_t index) {
  MacCmdPtr out;
  flushCmd_.take(index, out);
  return out;
}

// Makes, moves or drops the timer. The first wheel creates it, another wheel rebinds the same
// timer object, the same wheel changes nothing, and a null wheel deletes the timer if there is
// one.
void KeldaSchanMacProgrammer::cmdQueueTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel) {
  if (!cmdQueueTimer_) {
    if (wheel) cmdQueueTimer_ = new QitCmdQueueTimer(wheel, this);
    return;
  }
  if (!wheel) {
    cmdQueueTimerDel();
    return;
  }
  if (cmdQueueTimer_->notifier().ptr() != wheel.ptr()) cmdQueueTimer_->notifierIs(wheel);
}
// Returns the wheel the timer was on, or null if there was no timer, so the caller can set the
// timer up again on it.
Qit::Ptr<Kest::TimerWheel const> KeldaSchanMacProgrammer::cmdQueueTimerDel() {
  if (!cmdQueueTimer_) return nullptr;
  // Fetched before notifierIs(nullptr) below makes the timer forget it.
  Qit::Ptr<Kest::TimerWheel const> wheel = cmdQueueTimer_->notifier();
  cmdQueueTimer_->ownerIs(nullptr);
  cmdQueueTimer_->notifierIs(nullptr);
  cmdQueueTimer_ = nullptr;
  return wheel;
}
// Treats a first, changed, equal or null wheel as cmdQueueTimerIs does, for the resync timer.
void KeldaSchanMacProgrammer::forceMacTblResyncTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel) {
  if (!forceMacTblResyncTimer_) {
    if (wheel) forceMacTblResyncTimer_ = new QitForceMacTblResyncTimer(wheel, this);
    return;
  }
  if (!wheel) {
    forceMacTblResyncTimerDel();
    return;
  }
  if (forceMacTblResyncTimer_->notifier().ptr() != wheel.ptr()) forceMacTblResyncTimer_->notifierIs(wheel);
}
Qit::Ptr<Kest::TimerWheel const> KeldaSchanMacProgrammer::forceMacTblResyncTimerDel() {
  if (!forceMacTblResyncTimer_) return nullptr;
  Qit::Ptr<Kest::TimerWheel const> wheel = forceMacTblResyncTimer_->notifier();
  forceMacTblResyncTimer_->ownerIs(nullptr);
  forceMacTblResyncTimer_->notifierIs(nullptr);
  forceMacTblResyncTimer_ = nullptr;
  return wheel;
}

// Leaves the sending to a drain cmdEnqDelay from now. Without a timer the batch simply stays in
// the queue.
void KeldaSchanMacProgrammer::cmdEnqIs(CmdsPtr const& cmds) {
  cmdQueueEnq(cmds);
  if (cmdQueueTimer_) cmdQueueTimer_->timeMinIs(Qit::now() + cmdEnqDelay);
}
[[gnu::hot]] void KeldaSchanMacProgrammer::cmdEnqIs(CmdsPtr&& cmds) {
  cmdQueueEnq(std::move(cmds));
  if (cmdQueueTimer_) cmdQueueTimer_->timeMinIs(Qit::now() + cmdEnqDelay);
}

void KeldaSchanMacProgrammer::answerTimedOut(CmdsPtr const& cmds) {
  // The chip may have answered the batch's command already: then the module is no longer outstanding and
  // a busy answer would count it twice.
  if (auto const* c = dynamic_cast<KeldaMacAddrCmd const*>(cmds->macCmd().ptr())) {
    // For module 3 the bit is 0x8. A reqBitmap of 0x18 with 0x8 clear in both result bitmaps means
    // the module is still outstanding and gets the busy answer. A reqBitmap of 0x10, or 0x8 set in
    // either result bitmap, means it has answered already.
    std::uint64_t const b = bit(modId());
    if ((c->reqBitmap() & b) == 0 || (c->failureBitmap() & b) != 0 || (c->successBitmap() & b) != 0) {
      QTRACE(macTrace(), 0,
             "handleCmd"
                 << " txnId: " << cmds->transactionId() << " module " << modId()
                 << " answered already; no busy answer");
      return;
    }
  }
  // A batch without a MAC command comes straight here. With id 0 the busy status is ignored
  // further on, so a read pass that times out leaves hwState_ at reading.
  handleBulkCmdResponse(cmds->transactionId(), Ozo::macProgramBusy);
}

// Works through the queue until it is empty, suspended, or has a bulk batch at its head that must
// wait. A `continue` takes the next batch, a `break` leaves for the poll timer at the end, and
// each early return sets the timer itself. A bulk batch that completes needs at least two runs:
// one sends it and asks for the control register, a later one looks at the answer.
[[gnu::hot]] void KeldaSchanMacProgrammer::handleCmd() {
  // Each run is timed in the ring-buffer trace.
  BLINKLOG_BLOCK_TIMER(9, "handleCmd");
  for (;;) {
    // Nothing to do until cmdEnqIs sets the timer again.
    if (cmdQueue_.empty()) {
      cmdQueueTimer_->timeMinIs(Qit::infinity);
      return;
    }
    // While suspended, nothing leaves the queue, and the timer is set to run again at once so that
    // the end of the suspension is noticed.
    if (suspendCmdQueue_) {
      cmdQueueTimer_->timeMinIs(Qit::now());
      return;
    }
    // The queue drains in a tight loop over batches made long ago: the batch 8 places on is fetched now,
    // so that it is not a cache miss when its turn comes (a turn is shorter than a miss).
    if (auto const* ahead = cmdQueue_.nth(8)) Qit::prefetchObject(ahead->value().ptr());
    // An ordinary batch leaves the queue for the accelerator, which takes the queue's reference over (it
    // only queues the batch).
    if (!cmdQueue_.first()->value()->bulkOp()) {
      schanAccelSm_->cmdBatchEnqIs(cmdQueueDeq());
      continue;
    }
    // Holds its own reference, because the batch is still used after cmdQueueDeq has dropped the
    // queue's.
    CmdsPtr const b = cmdQueue_.first()->value();
    if (!b->awaitingResp()) {
      // The command was invalidated before its batch was sent, as flush() does to an older
      // identical flush. The batch is dropped without an answer; a flush of two passes loses both
      // this way, since they share the command.
      if (b->macCmd() && !b->macCmd()->valid()) {
        cmdQueueDeq();
        continue;
      }
      b->awaitingRespIs(true);
      // The timeout counts from sending, not from queueing, so time spent waiting behind other
      // batches does not use up cmdTimeout_.
      b->scheduledTimeIs(Qit::now());
      // The accelerator gets the batch, but the batch also stays at the head of cmdQueue_. That is
      // what keeps later batches from being sent while the bulk operation runs.
      schanAccelSm_->cmdBatchEnqIs(b);
      QTRACE(macTrace(), 0,
             "handleCmd"
                 << " L2_BULK_CONTROL operation"
                 << " txnId: " << b->transactionId() << " started on module " << modId());
      // Asked for after the batch has been handed over, so the register is read behind the write
      // that starts the operation.
      readBulkControlReg(b->transactionId());
      flushCmdDeq();
      break;
    }
    // A command invalidated while its operation is running ends the same way as one that has run
    // out of time: the engine is stopped and the batch leaves the queue.
    if (Qit::now() - b->scheduledTime() > cmdTimeout_ || (b->macCmd() && !b->macCmd()->valid())) {
      QTRACE(macTrace(), 0,
             "handleCmd"
                 << " command with txn id " << b->transactionId() << " timed out on module " << modId()
                 << " or has been invalidated");
      // The stop write goes straight to the accelerator; through cmdQueue_ it would wait behind
      // the very batch it is to stop.
      abortBulkOperation();
      // What the chip still reports for the batch is dropped: only this answer counts.
      releaseCommands(b);
      answerTimedOut(b);
      cmdQueueDeq();
      // The command's later passes go with it: it has had its one answer.
      while (b->transactionId() != 0 && !cmdQueue_.empty() && cmdQueue_.first()->value()->bulkOp() &&
             cmdQueue_.first()->value()->transactionId() == b->transactionId())
        cmdQueueDeq();
      continue;
    }
    // In simulation the register copy is filled in and marked as read here, so the checks below go
    // on without an answer from a chip.
    if (simulation_) {
      l2BulkCtrlReg32_->regLoIs(l2BulkCtrlReg32_->regLo() | 0x10);
      l2BulkCtrlReg32_->readStatusIs(true);
    }
    // The read asked for earlier is not back yet. Wait for the next run instead of asking again.
    if (!l2BulkCtrlReg32_->readStatus()) break;
    if (isBulkOperationComplete()) {
      QTRACE(macTrace(), 0,
             "handleCmd"
                 << " L2_BULK_CONTROL operation"
                 << " txnId: " << b->transactionId() << " completed on module " << modId());
      cmdQueueDeq();
      // A command of several passes answers after its last one.
      bool const morePasses = b->transactionId() != 0 && !cmdQueue_.empty() &&
                              cmdQueue_.first()->value()->bulkOp() &&
                              cmdQueue_.first()->value()->transactionId() == b->transactionId();
      // A VLAN flush queues two batches under one id: when the first completes, the second is at
      // the head with the same id, so no answer goes out until that one completes too. Id 0 is
      // left out of the test because separate passes of the programmer's own share it without
      // being one command.
      if (!morePasses) handleBulkCmdResponse(b->transactionId(), Ozo::macProgramSuccess);
      continue;
    }
    // The chip answered but is still working, so ask again. The register copy is cleared first,
    // which keeps this answer from being taken for the next one.
    readBulkControlReg(b->transactionId());
    break;
  }
  // Each break above leaves a bulk batch at the head, so the timer comes back after
  // cmdPollInterval to look at it again.
  cmdQueueTimer_->timeMinIs(cmdQueue_.empty() ? Qit::infinity : Qit::now() + cmdPollInterval);
}

// ---- commands
// ----------------------------------------------------------------------------------------------

[[gnu::hot]] Ozo::MacProgramStatus KeldaSchanMacProgrammer::writeToHw(MacCmdPtr const& cmd) {
  KELDA_QTRACE(macTrace(), 8,
               "writeToHw"
                   << " modId: " << modId());
  // macProgramInProgress means that the real answer comes later under the transaction id. A flush
  // can also return macProgramSuccess at once, when its port is on another module and there is
  // nothing to do here.
  switch (cmd->op()) {
    case Ozo::macCmdAddUnicast:
    case Ozo::macCmdAddMulticast:
      return addHost(cmd);
    case Ozo::macCmdDelete:
      return removeHost(cmd);
    case Ozo::macCmdFlushVlanPort:
    case Ozo::macCmdFlushPort:
    case Ozo::macCmdFlushVlan:
    case Ozo::macCmdFlushVlanLag:
    case Ozo::macCmdFlushLag:
    case Ozo::macCmdFlushAll:
      return flush(cmd);
  }
  return Ozo::macProgramInProgress;
}

// Not an operation of this programmer: a call trips the assertion.
void KeldaSchanMacProgrammer::writeToHwShadow(MacCmdPtr const&) {
  Qit::assertFailed("0", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

[[gnu::hot]] void KeldaSchanMacProgrammer::handleCmdResponse(std::uint64_t const& transactionId,
                                                             std::uint32_t tblIndex,
                                                             Ozo::MacProgramStatus status) {
  // Looked up for each answer, because there may be no helper or the helper may have no manager.
  // The answer is then only traced.
  KeldaL2MacQueueMgr* mgr = macHelper_ != nullptr ? macHelper_->macQueueMgr() : nullptr;
  if (mgr == nullptr) {
    KELDA_QTRACE(macTrace(), 0,
                 "handleCmdResponse"
                     << " modId: " << modId() << " txnId: " << transactionId
                     << ": no queue manager, answer dropped");
    return;
  }
  // The transaction id names the command and modId() the module that answers, since one command
  // can be outstanding on several modules at once (see its reqBitmap).
  mgr->handleModCmdResponse(transactionId, modId(), tblIndex, status);
}

// The batch is made with its MAC command, the one reference it keeps.
[[gnu::hot]] Ozo::MacProgramStatus KeldaSchanMacProgrammer::addHost(MacCmdPtr const& macCmd) {
  // The cast is unchecked: callers must pass a KeldaMacAddrCmd, and the reference taken here keeps
  // it alive while the batch is built.
  Qit::Ptr<KeldaMacAddrCmd> const cmd = static_cast<KeldaMacAddrCmd*>(macCmd.ptr());
  KELDA_QTRACE(macTrace(), 8,
               "KeldaSchanMacProgrammer::"
                   << "addHost"
                   << " modId: " << modId() << " macAddr: " << cmd->key().mac().stringValue()
                   << " vlanId: " << cmd->key().vlanId().value() << " intf: " << cmd->intf()
                   << " entryType: " << cmd->entryType() << " groupIndex: " << cmd->groupIndex()
                   << " classId: " << cmd->classId());
  Qit::Ptr<KeldaMacAddSchanCmd> add = getMacAddSchanCmd(cmd, cop_.fapmask());
  // The schan command carries the id, the programmer and the module itself, so its result can be
  // tied to the MAC command. The programmer pointer is the one that releaseCommands cuts.
  add->transactionIdIs(cmd->transactionId());
  add->programmerIs(this);
  add->modIdIs(modId().value());
  CmdsPtr batch = keldaL2SchanCmdsFactory(cmd->transactionId(), macCmd);
  // The add must be the batch's first command: pseudoHandleCmd casts cmdHead() to this type.
  batch->cmdEnq(std::move(add));
  cmdEnqIs(std::move(batch));
  return Ozo::macProgramInProgress;
}

[[gnu::hot]] Ozo::MacProgramStatus KeldaSchanMacProgrammer::removeHost(MacCmdPtr const& macCmd) {
  Qit::Ptr<KeldaMacAddrCmd> const cmd = static_cast<KeldaMacAddrCmd*>(macCmd.ptr());
  KELDA_QTRACE(macTrace(), 8,
               "KeldaSchanMacProgrammer::"
                   << "removeHost"
                   << " modId: " << modId() << " macAddr: " << cmd->key().mac().stringValue()
                   << " vlanId: " << cmd->key().vlanId().value() << " entryType: " << cmd->entryType());
  Qit::Ptr<KeldaMacDelSchanCmd> del = getMacDelSchanCmd(cmd, cop_.fapmask());
  del->transactionIdIs(cmd->transactionId());
  del->programmerIs(this);
  del->modIdIs(modId().value());
  CmdsPtr batch = keldaL2SchanCmdsFactory(cmd->transactionId(), macCmd);
  batch->cmdEnq(std::move(del));
  cmdEnqIs(std::move(batch));
  return Ozo::macProgramInProgress;
}

[[gnu::hot]] Qit::Ptr<KeldaMacAddSchanCmd> KeldaSchanMacProgrammer::getMacAddSchanCmd(
    Qit::Ptr<KeldaMacAddrCmd> const& cmd, SchanAccel::Fapmask const& fapmask) {
  return keldaMacAddSchanCmdFactory(hver(), cmd->entryFields(), fapmask, l2Entry);
}

[[gnu::hot]] Qit::Ptr<KeldaMacDelSchanCmd> KeldaSchanMacProgrammer::getMacDelSchanCmd(
    Qit::Ptr<KeldaMacAddrCmd> const& cmd, SchanAccel::Fapmask const& fapmask) {
  // A delete names its entry by MAC, VLAN, entry type and vxlInfo. Unlike an add, it carries no
  // destination and no class id.
  return keldaMacDelSchanCmdFactory(hver(), cmd->key().mac(), cmd->key().vlanId().value(), cmd->entryType(),
                                    fapmask, l2Entry, cmd->vxlInfo());
}

void KeldaSchanMacProgrammer::handleReplacedEntry(int tblIndex, MacEntry const& entry) {
  if (macTblShadow_) macTblShadow_->entryReplaced(modId(), tblIndex, entry);
}

// The decode writes trace lines and trace-file records of its own (an entry it cannot read), so it is
// skipped only while those are off and the shadow would not read its result.
bool KeldaSchanMacProgrammer::readsReplacedEntry() const {
  return (macTblShadow_ && macTblShadow_->readsReplacedEntry()) ||
         !Qit::TraceHandle::quietAt(Qit::TraceHandle::anyLevel, xConversionTrace) || Blinklog::isOpen();
}

void KeldaSchanMacProgrammer::populateL2Entry(int chipModel, int version, void* entry, int entryBytes,
                                              L2EntryFields const& fields) const {
  // The qualified name is needed: unqualified, the call would find this member function and
  // recurse.
  KeldaL2::populateL2Entry(chipModel, version, entry, entryBytes, fields);
}

// Inline into both of its callers: the insert fill asks it per command.
[[gnu::always_inline]] inline L2EntryOwnBits KeldaSchanMacProgrammer::ownBits(
    PortType portType, KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag) const {
  std::uint16_t const me = modId().value();
  // A port names its own module, so the common data is consulted only for trunks, whose members
  // can sit on several modules.
  if (portType != PortType::trunkPort) return moduleOwnBits(me, portType, sp);
  // The LAG's member ports (the common data keys them by trunk id).
  if (fcsd_) {
    for (auto const& member : fcsd_->keldaLagToPortId(lag).port) {
      if (member.module == me) return L2EntryOwnBits::localSaBit();
    }
  }
  // Reached when no member port of the LAG is on this module, or when there is no common data to
  // ask. The entry then gets neither bit.
  return L2EntryOwnBits();
}

void KeldaSchanMacProgrammer::setEntryCommonFields(int version, std::uint8_t* entry, int len,
                                                   PortType portType, KeldaCentral::KeldaPortId const& sp,
                                                   KeldaCentral::KeldaLag lag) const {
  // Per command: the fixed view of the entry's layout while the views trace nothing.
  withView<L2Entry>(chipType(), entry, static_cast<std::uint16_t>(len), false,
                    static_cast<std::uint8_t>(version), [&](auto& e) KELDA_VIEW_LAMBDA {
                      L2EntryOwnBits const own = ownBits(portType, sp, lag);
                      if (own.cpuModule() >= 0) {
                        // Destination type 0 is a port. For other types the module field is left
                        // as it was packed.
                        if (e.destType() == 0)
                          e.moduleIdIs(static_cast<std::uint8_t>(own.cpuModule() & 0xff));
                      } else if (own.localSa()) {
                        e.localSaIs(1);
                        // A VXLAN port's entry always has the bit: only the module's own ports are traced.
                        if (portType != PortType::vxlanPort)
                          QTRACE(macTrace(), 8,
                                 "KeldaMacAddSchanCmd::"
                                     << "setEntryCommonFields"
                                     << " set localSA for module " << modId().value());
                      }
                    });
}

void KeldaSchanMacProgrammer::fillL2Entry(int chipModel, int version, std::uint8_t* entry, int entryBytes,
                                          int dataBytes, L2EntryFields const& fields) const {
  // One pass while setEntryCommonFields would trace nothing and reads the image's own length: its choices
  // made first (they read nothing the pack writes but the destination type, which the encoder tests).
  if (Qit::TraceHandle::quietAt(Qit::TraceHandle::anyLevel, macTrace) && dataBytes == entryBytes &&
      KeldaL2::populateInsertEntry(chipModel, version, entry, entryBytes, fields,
                                   ownBits(fields.portType, fields.sp, fields.lag)))
    return;
  // The step-by-step fill, for when tracing is on, the two lengths differ, or the one-pass encoder
  // declines the entry.
  KeldaSchanMacProgrammerIf::fillL2Entry(chipModel, version, entry, entryBytes, dataBytes, fields);
}

// As fillL2Entry's one pass chooses them; not for a trunk destination (its LAG's members are read).
L2EntryOwnBits KeldaSchanMacProgrammer::insertOwnBits(L2EntryFields const& fields) const {
  // Unknown rather than empty: an empty result would state that the entry needs none of these
  // bits.
  if (!Qit::TraceHandle::quietAt(Qit::TraceHandle::anyLevel, macTrace) ||
      fields.portType == PortType::trunkPort)
    return L2EntryOwnBits::unknown();
  return ownBits(fields.portType, fields.sp, fields.lag);
}

MacEntry KeldaSchanMacProgrammer::populateMacEntry(std::uint8_t* entry, int len) const {
  return KeldaL2::populateMacEntry(fcsd_, macHelper_ != nullptr ? macHelper_->vxlanL2State() : nullptr,
                                   chipModel(), l2xVersion_, entry, len);
}

// ---- registers
// ---------------------------------------------------------------------------------------------

void KeldaSchanMacProgrammer::disableHardwareAging() {
  QTRACE(macTrace(), 8, "disableHardwareAging");
  L2MemRegParam::PtrConst const p = L2MemRegInfo::memRegParam(chipModel(), l2HwAgingReg);
  // A chip model without this register has nothing to switch off, so the step is skipped. The FIFO
  // register, by contrast, is asserted to exist in enableFifoEvents.
  if (!p) {
    QTRACE(macTrace(), 8,
           "disableHardwareAging"
               << ": skipping disabling hw aging ");
    return;
  }
  // Its completion tells the write's machine whether the chip took it.
  Qit::Ptr<KeldaL2SchanRegReadCmds> const batch = keldaL2SchanRegReadCmdsFactory();
  batch->modIdIs(modId());
  batch->cmdsRespHandlingSmIs(hwInitWriteSm(HwInitWriteSm::agingOff));
  // Writes 0 over the full 32 bits without reading first, so every field of the register is
  // cleared.
  batch->cmdEnq(KeldaCentral::writeRegSchanCmdFactory(hver(), 0, KeldaCentral::hwRegWidth32, p->accType(),
                                                      p->dstBlk(), p->startAddr(), cop_.fapmask()));
  cmdEnqIs(batch);
}

void KeldaSchanMacProgrammer::enableFifoEvents() {
  QTRACE(macTrace(), 8, "enableFifoEvents");
  L2MemRegParam::PtrConst const memParam = L2MemRegInfo::memRegParam(chipModel(), l2FifoEnableReg);
  QIT_ASSERT(memParam);
  Qit::Ptr<KeldaL2SchanRegReadCmds> const batch = keldaL2SchanRegReadCmdsFactory();
  batch->modIdIs(modId());
  batch->cmdsRespHandlingSmIs(hwInitWriteSm(HwInitWriteSm::fifoOn));
  std::uint32_t value = 0;
  // A view over `value`: the setters below change `value` itself, which has to be complete before
  // it is passed to the write. Fields the chip type lacks are skipped, and fields not set here are
  // written as 0.
  L2ModFifoEnableReg r(chipType(), reinterpret_cast<std::uint8_t*>(&value), 4, false, 0);
  if (r.isL2LearnValid()) r.l2LearnIs(1);
  if (r.isL2ModFifoEnableLearnValid()) r.l2ModFifoEnableLearnIs(1);
  if (r.isInternalL2EntryValid()) r.internalL2EntryIs(1);
  batch->cmdEnq(KeldaCentral::writeRegSchanCmdFactory(hver(), value, KeldaCentral::hwRegWidth32,
                                                      memParam->accType(), memParam->dstBlk(),
                                                      memParam->startAddr(), cop_.fapmask()));
  cmdEnqIs(batch);
}

// Starts a read whose result lands in modFifoCtrlReg32_. The batch names `sm` as its response
// handler, so isModFifoEnabled gives the new state only once that answer is in.
void KeldaSchanMacProgrammer::readModFifoControlReg(Qit::Ptr<KeldaL2BaseSm> const& sm) {
  L2MemRegParam::PtrConst const memParamInfo = L2MemRegInfo::memRegParam(chipModel(), l2FifoEnableReg);
  QIT_ASSERT(memParamInfo);
  // Forgets the earlier value, so isModFifoEnabled does not report an old state as the result of
  // this read.
  modFifoCtrlReg32_->clear();
  Qit::Ptr<KeldaL2SchanRegReadCmds> const batch = keldaL2SchanRegReadCmdsFactory();
  batch->cmdsRespHandlingSmIs(sm);
  batch->modIdIs(modId());
  batch->cmdEnq(KeldaCentral::readRegSchanCmdFactory(hver(), modFifoCtrlReg32_, KeldaCentral::hwRegWidth32,
                                                     memParamInfo->accType(), memParamInfo->dstBlk(),
                                                     memParamInfo->startAddr(), cop_.fapmask()));
  // Sent past cmdQueue_, so the read does not have to wait for a bulk operation at its head.
  schanAccelSm_->cmdBatchEnqIs(batch);
}

bool KeldaSchanMacProgrammer::isModFifoEnabled() const {
  if (!modFifoCtrlReg32_) return false;
  // The view works on a local copy, so the register object stays untouched. The low word is the
  // whole register here.
  std::uint32_t value = modFifoCtrlReg32_->regLo();
  L2ModFifoEnableReg r(chipType(), reinterpret_cast<std::uint8_t*>(&value), 4, true, 0);
  bool enabled = false;
  if (r.isL2LearnValid()) enabled = r.l2Learn() != 0;
  // On a chip type with both fields this one decides: l2Learn 1 with l2ModFifoEnableLearn 0 gives
  // false.
  if (r.isL2ModFifoEnableLearnValid()) enabled = r.l2ModFifoEnableLearn() != 0;
  return enabled;
}

// Asks the chip how far the bulk operation is. The answer arrives in l2BulkCtrlReg32_, which
// handleCmd checks on a later run.
void KeldaSchanMacProgrammer::readBulkControlReg(std::uint64_t const& transactionId) {
  L2MemRegParam::PtrConst const memParamInfo = L2MemRegInfo::memRegParam(chipModel(), l2BulkControlReg);
  QIT_ASSERT(memParamInfo);
  // Without this, a completion seen for the previous operation could be taken for this one's.
  l2BulkCtrlReg32_->clear();
  CmdsPtr const batch = keldaL2SchanCmdsFactory(transactionId);
  batch->cmdEnq(KeldaCentral::readRegSchanCmdFactory(hver(), l2BulkCtrlReg32_, KeldaCentral::hwRegWidth32,
                                                     memParamInfo->accType(), memParamInfo->dstBlk(),
                                                     memParamInfo->startAddr(), cop_.fapmask()));
  // Must bypass cmdQueue_: the bulk batch being watched still holds its head, and a read queued
  // behind it would wait for the completion it is meant to detect.
  schanAccelSm_->cmdBatchEnqIs(batch);
}

bool KeldaSchanMacProgrammer::isBulkOperationComplete() {
  std::uint32_t value = l2BulkCtrlReg32_->regLo();
  L2BulkControlReg r(chipType(), reinterpret_cast<std::uint8_t*>(&value), 4, true, 0);
  return r.complete() == 1;
}

void KeldaSchanMacProgrammer::abortBulkOperation() {
  L2MemRegParam::PtrConst const bulkControlRegParam =
      L2MemRegInfo::memRegParam(chipModel(), l2BulkControlReg);
  QIT_ASSERT(bulkControlRegParam);
  std::uint32_t value = 0;
  L2BulkControlReg r(chipType(), reinterpret_cast<std::uint8_t*>(&value), 4, false, 0);
  // The word written has just the stop field set, so it carries no start and no action.
  r.stopIs(1);
  // Id 0, because no MAC command waits for the outcome of the stop write.
  CmdsPtr const batch = keldaL2SchanCmdsFactory(0);
  batch->cmdEnq(KeldaCentral::writeRegSchanCmdFactory(
      hver(), value, KeldaCentral::hwRegWidth32, bulkControlRegParam->accType(),
      bulkControlRegParam->dstBlk(), bulkControlRegParam->startAddr(), cop_.fapmask()));
  schanAccelSm_->cmdBatchEnqIs(batch);
}

void KeldaSchanMacProgrammer::handleBulkCmdResponse(std::uint64_t const& transactionId,
                                                    Ozo::MacProgramStatus status) {
  if (transactionId != 0) {
    handleCmdResponse(transactionId, 0, status);
    return;
  }
  // Id 0 is the programmer's own work. It matters only in the reading state, where success means
  // that the first table read is done. Other passes, and failures, end here without effect.
  if (hwState_ != reading || status != Ozo::macProgramSuccess) return;
  QTRACE(macTrace(), 5,
         "handleBulkCmdResponse"
             << " reading complete for module " << modId());
  // Set before the shadow is told, so that whatever the shadow calls back into finds the module at
  // readComplete.
  hwStateIs(readComplete);
  if (macTblShadow_) macTblShadow_->handleModuleInitialized(modId());
}

// ---- bulk-engine work
// --------------------------------------------------------------------------------------

namespace {

// Size of the match and replace images, seven 32-bit words. appendBulkOperation reads 4 *
// entryWords() bytes from each image, so an entry of the bulk memories may have at most seven
// words.
constexpr std::uint32_t bulkImageBytes = 28;

// A model that is missing from the chip table counts as unsupported, like one whose row is not
// fifoDecodable.
bool isFlushModel(std::uint32_t chipModel) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  return row != nullptr && row->fifoDecodable;
}

void requireFlushModel(std::uint32_t chipModel) {
  if (!isFlushModel(chipModel))
    Qit::assertFailed("0 && \"unsupported chip type\"", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

// All ones over a field's width.
std::uint32_t fullMask(std::uint16_t bits) { return bits >= 32 ? ~0u : (1u << bits) - 1; }

}  // namespace

// Fills the pair of images that selects the entries to flush. A bit set in the mask is compared
// with the same bit in the data, and a clear mask bit matches anything; a mask bit set over a data
// bit of 0 therefore demands 0. The function only sets fields and clears none, so the images must
// start zeroed, and a second call on the same images keeps what the caller added in between.
void populateFlushDataMask(int, int chipModel, Qit::Ptr<Ozo::IndirectAccessMacCmd> const& c, L2Entry* mask,
                           L2Entry* data) {
  auto const* cmd = static_cast<KeldaMacAddrCmd const*>(c.ptr());
  Ozo::IndirectAccessMacCmdType const op = cmd->op();
  QTRACE(macTrace(), 8,
         "populateFlushDataMask"
             << " op: " << op);
  data->validIs(1);
  mask->validIs(1);
  requireFlushModel(static_cast<std::uint32_t>(chipModel));
  // With all four key type bits compared, only entries of key type 0 match.
  data->keyTypeIs(0);
  mask->keyTypeIs(0xf);
  // For a flush of VLAN 100 the data holds 100 and the mask compares all 12 bits. The other
  // operations leave the VLAN mask at 0, so every VLAN matches.
  if (op == Ozo::macCmdFlushVlanPort || op == Ozo::macCmdFlushVlan || op == Ozo::macCmdFlushVlanLag) {
    data->vlanIdIs(cmd->key().vlanId().value());
    mask->vlanIdIs(0xfff);
  }
  bool const portOrLag = op == Ozo::macCmdFlushVlanPort || op == Ozo::macCmdFlushPort ||
                         op == Ozo::macCmdFlushVlanLag || op == Ozo::macCmdFlushLag;
  if (portOrLag && cmd->portType() == PortType::fpPort) {
    QTRACE(macTrace(), 8, "flush port " << cmd->sp().port << " mod " << cmd->sp().module);
    data->portNumIs(static_cast<std::uint8_t>(cmd->sp().port));
    data->moduleIdIs(static_cast<std::uint8_t>(cmd->sp().module));
    // The whole port field: on an 8-bit field a 7-bit mask would also match port + 128.
    mask->portNumIs(static_cast<std::uint8_t>(fullMask(mask->portNumLen())));
    mask->moduleIdIs(0xff);
    // Only the mask is set. The data stays 0, which demands a port destination and keeps trunk
    // entries out.
    if (mask->isTValid())
      mask->tIs(1);
    else
      mask->destTypeIs(static_cast<std::uint8_t>(fullMask(mask->destTypeLen())));
  } else if (portOrLag) {
    QTRACE(macTrace(), 8, "flush lag " << static_cast<std::int32_t>(cmd->lag()));
    data->tgidIs(static_cast<std::uint16_t>(static_cast<std::int32_t>(cmd->lag()) & 0xffff));
    mask->tgidIs(0x3ff);
    // The trunk mark is compared as well as the tgid, so a port entry whose bits happen to equal
    // the tgid does not match.
    if (mask->isTValid()) {
      data->tIs(1);
      mask->tIs(1);
    } else {
      data->destTypeIs(1);
      mask->destTypeIs(3);
    }
  }
  // Compared while the data stays 0, so static and pending entries survive a flush.
  mask->staticBitIs(1);
  mask->pendingIs(1);
  QTRACE(macTrace(), 8,
         "populateFlushDataMask"
             << " Flushing port: " << static_cast<char>(data->portNum()) << " intf: " << cmd->intf()
             << " vlan: " << cmd->key().vlanId().value() << " op: " << op);
}

// A port or LAG flush takes one bulk pass, a flush of one VLAN or of everything takes two. The
// command joins flushCmd_ only after its batches are queued, so the search for an older identical
// flush never finds the command itself.
Ozo::MacProgramStatus KeldaSchanMacProgrammer::flush(MacCmdPtr const& cmd) {
  QTRACE(macTrace(), 8,
         "KeldaSchanMacProgrammer::"
             << "flush"
             << " modId: " << modId());
  QIT_ASSERT(cmd);
  // An identical flush still waiting is superseded: its batches are dropped unsent when they come up.
  for (auto it = flushCmd_.iteratorConst(); it;) {
    MacCmdPtr const old = it.value();
    std::uint32_t const index = it.key();
    // Moves on first, because flushCmdDel below removes the entry the iterator stood on.
    ++it;
    if (old->op() == cmd->op() && old->key().vlanId() == cmd->key().vlanId() && old->intf() == cmd->intf()) {
      // This is the flag handleCmd tests before it sends a batch; the old batches themselves stay
      // queued until then.
      old->validIs(false);
      // Counts as done, since the new flush selects the same entries.
      old->statusIs(Ozo::macProgramSuccess);
      flushCmdDel(index);
    }
  }
  // Starts as all zeros: fields that are not set stay out of the comparison.
  std::uint8_t dataBuf[bulkImageBytes] = {};
  std::uint8_t maskBuf[bulkImageBytes] = {};
  requireFlushModel(chipModel());
  // The two views write into dataBuf and maskBuf, the bytes that doBulkOperation is given further
  // down.
  L2Entry data(chipType(), dataBuf, bulkImageBytes, false, l2xVersion_);
  L2Entry mask(chipType(), maskBuf, bulkImageBytes, false, l2xVersion_);
  auto deleteControl = [&] {
    std::uint32_t reg = 0;
    L2BulkControlReg r(chipType(), reinterpret_cast<std::uint8_t*>(&reg), 4, false, 0);
    // The matches are recorded in the mod FIFO as well as deleted.
    r.l2ModFifoRecordIs(1);
    r.deleteActionIs(1);
    return reg;
  };
  if (cmd->op() != Ozo::macCmdFlushVlan && cmd->op() != Ozo::macCmdFlushAll) {
    populateFlushDataMask(l2xVersion_, static_cast<int>(chipModel()), cmd, &mask, &data);
    // Reads back what populateFlushDataMask chose: T 0, or on chips without that bit a destination
    // type other than 1, stands for a port.
    bool const portDest = data.isTValid() ? data.t() == 0 : data.destType() != 1;
    // On the programmer of module 5, a flush of a port on module 3 has nothing to delete, so it
    // succeeds at once with no batch queued. Only the low 8 bits are compared because the entry's
    // module field was filled from 8 bits. A LAG flush is not filtered here and runs on each
    // module that gets it.
    if (portDest && data.moduleId() != (modId().value() & 0xff)) return Ozo::macProgramSuccess;
    doBulkOperation(deleteControl(), maskBuf, dataBuf, nullptr, nullptr, cop_.fapmask(), cmd->transactionId(),
                    cmd);
    flushCmdEnq(cmd);
    return Ozo::macProgramInProgress;
  }
  // One VLAN or everything: this module's port destinations, then trunk destinations on any module. Both
  // passes carry the command's transaction id; only the last one answers (handleCmd).
  populateFlushDataMask(l2xVersion_, static_cast<int>(chipModel()), cmd, &mask, &data);
  // Flushing VLAN 100 on module 3, this pass matches VLAN 100, module 3 and a T bit or destination
  // type of 0. The second pass matches VLAN 100 with a trunk destination, whatever the module.
  data.moduleIdIs(static_cast<std::uint8_t>(modId().value() & 0xff));
  mask.moduleIdIs(0xff);
  if (mask.isTValid())
    mask.tIs(1);
  else
    mask.destTypeIs(3);
  doBulkOperation(deleteControl(), maskBuf, dataBuf, nullptr, nullptr, cop_.fapmask(), cmd->transactionId(),
                  cmd);
  populateFlushDataMask(l2xVersion_, static_cast<int>(chipModel()), cmd, &mask, &data);
  // The images still hold the first pass's module id. Both data and mask are cleared, since trunk
  // entries are to match with any module number.
  data.moduleIdIs(0);
  mask.moduleIdIs(0);
  if (mask.isTValid()) {
    data.tIs(1);
    mask.tIs(1);
  } else {
    data.destTypeIs(1);
    mask.destTypeIs(3);
  }
  doBulkOperation(deleteControl(), maskBuf, dataBuf, nullptr, nullptr, cop_.fapmask(), cmd->transactionId(),
                  cmd);
  // Entered once, although two batches carry the command.
  flushCmdEnq(cmd);
  return Ozo::macProgramInProgress;
}

void KeldaSchanMacProgrammer::doBulkOperation(std::uint32_t reg, std::uint8_t const* matchMask,
                                              std::uint8_t const* matchData, std::uint8_t const* replaceMask,
                                              std::uint8_t const* replaceData,
                                              SchanAccel::Fapmask const& fapmask,
                                              std::uint64_t const& transactionId, MacCmdPtr const& macCmd) {
  QTRACE(macTrace(), 8, "doBulkOperation");
  CmdsPtr const batch = keldaL2SchanCmdsFactory(transactionId);
  // This mark makes handleCmd hold the batch at the queue's head until completion. The MAC command
  // set next lets it notice an invalidated flush; the programmer's own passes give none, and use
  // id 0.
  batch->bulkOpIs(true);
  batch->macCmdIs(macCmd);
  appendBulkOperation(batch, reg, matchMask, matchData, replaceMask, replaceData, fapmask);
  cmdEnqIs(batch);
}

// Adds the writes of one bulk operation in the order the chip needs them: the match images, then
// the replace images if there are any, and last the control register, whose start bit sets the
// engine going on those images. replaceMask alone decides about the replace images, so replaceData
// must be given with it.
void KeldaSchanMacProgrammer::appendBulkOperation(
    CmdsPtr const& batch, std::uint32_t reg, std::uint8_t const* matchMask, std::uint8_t const* matchData,
    std::uint8_t const* replaceMask, std::uint8_t const* replaceData, SchanAccel::Fapmask const& fapmask) {
  std::uint32_t const h = hver();
  KeldaCentral::SchanCmdParam const param(fapmask, 0);
  auto imageWrite = [&](L2MemRegId id, std::uint8_t const* bytes, std::uint32_t n) {
    L2MemRegParam::PtrConst const bulkMatchParam = L2MemRegInfo::memRegParam(chipModel(), id);
    QIT_ASSERT(bulkMatchParam);
    auto w = KeldaCentral::writeMemSchanCmdFactory(h, param, bulkMatchParam->accType(),
                                                   bulkMatchParam->dstBlk(), bulkMatchParam->startAddr());
    for (std::uint32_t i = 0; i < n; ++i) w->dataIs(static_cast<std::uint8_t>(i), bytes[i]);
    batch->cmdEnq(w);
  };
  L2MemRegParam::PtrConst const bulkMatchParam = L2MemRegInfo::memRegParam(chipModel(), l2BulkMatchMask);
  QIT_ASSERT(bulkMatchParam);
  // The match mask's entry size serves for all the images. With 4 words per entry, the first 16
  // bytes of each image are sent.
  std::uint32_t const n = 4u * bulkMatchParam->entryWords();
  imageWrite(l2BulkMatchMask, matchMask, n);
  imageWrite(l2BulkMatchData, matchData, n);
  if (replaceMask != nullptr) {
    imageWrite(l2BulkReplaceMask, replaceMask, n);
    imageWrite(l2BulkReplaceData, replaceData, n);
  }
  // Edits this function's own copy of `reg`, so a caller can pass the same value again for its
  // next pass.
  L2BulkControlReg r(chipType(), reinterpret_cast<std::uint8_t*>(&reg), 4, false, 0);
  r.startIs(1);
  // On chips that have the field, the number of entries to go through is the table size the shadow
  // gives, or 0 without a shadow.
  if (r.isNumEntriesValid()) r.numEntriesIs(macTblShadow_ ? macTblShadow_->macTblSize() : 0);
  if (r.isBurstEntriesValid()) r.burstEntriesIs(5);
  L2MemRegParam::PtrConst const bulkControlReg = L2MemRegInfo::memRegParam(chipModel(), l2BulkControlReg);
  QIT_ASSERT(bulkControlReg);
  batch->cmdEnq(KeldaCentral::writeRegSchanCmdFactory(h, reg, KeldaCentral::hwRegWidth32,
                                                      bulkControlReg->accType(), bulkControlReg->dstBlk(),
                                                      bulkControlReg->startAddr(), fapmask));
}

// Queues its passes in order, all with id 0, so no MAC command is answered for them. Phases 1 to 3
// mark entries stale; phase 4 takes the mark off those that have been hit. The function ends in
// clearHitSABits, which a derived class has to supply.
void KeldaSchanMacProgrammer::markAndSweepMacEntries() {
  QTRACE(macTrace(), 8,
         "KeldaSchanMacProgrammer::"
             << "markAndSweepMacEntries"
             << " modId: " << modId());
  std::uint8_t matchData[bulkImageBytes] = {}, matchMask[bulkImageBytes] = {};
  std::uint8_t replaceData[bulkImageBytes] = {}, replaceMask[bulkImageBytes] = {};
  ChipType_ const type = chipType();
  L2Entry md(type, matchData, bulkImageBytes, false, l2xVersion_);
  L2Entry mm(type, matchMask, bulkImageBytes, false, l2xVersion_);
  L2Entry rd(type, replaceData, bulkImageBytes, false, l2xVersion_);
  L2Entry rm(type, replaceMask, bulkImageBytes, false, l2xVersion_);
  auto control = [&] {
    std::uint32_t reg = 0;
    L2BulkControlReg r(type, reinterpret_cast<std::uint8_t*>(&reg), 4, false, 0);
    r.l2ModFifoRecordIs(1);
    // Matches are rewritten in place, not deleted, and each is recorded in the mod FIFO.
    r.replaceActionIs(1);
    return reg;
  };
  auto match = [](L2Entry& data, L2Entry& mask, auto setData, auto setMask) {
    setData(data);
    setMask(mask);
  };
  auto common = [&] {
    // Valid, neither static nor pending, local SA 0, not stale yet.
    match(
        md, mm, [](L2Entry& e) { e.validIs(1); },
        [](L2Entry& e) {
          e.validIs(1);
          e.staticBitIs(1);
          e.pendingIs(1);
          e.localSaIs(1);
          e.staleIs(1);
        });
    // The replace mask picks the bits to change and the replace data gives their new value: stale
    // becomes 1 and the rest of the entry is kept.
    rd.staleIs(1);
    rm.staleIs(1);
  };
  auto run = [&] {
    // appendBulkOperation copies the image bytes into the batch's commands during this call, so
    // the buffers can be changed for the next phase while the batch is still queued.
    doBulkOperation(control(), matchMask, matchData, replaceMask, replaceData, cop_.fapmask(), 0, {});
  };
  std::uint8_t const destTypeMask = static_cast<std::uint8_t>(fullMask(mm.destTypeLen()));

  // Phase 1: this module's port entries.
  common();
  md.keyTypeIs(0);
  mm.keyTypeIs(0xf);
  md.moduleIdIs(static_cast<std::uint8_t>(modId().value() & 0xff));
  mm.moduleIdIs(0xff);
  if (mm.isTValid())
    mm.tIs(1);
  else
    mm.destTypeIs(destTypeMask);
  run();
  // Phase 2: trunk entries of any module.
  md.moduleIdIs(0);
  mm.moduleIdIs(0);
  // Builds on phase 1's images: the flag and key type tests stay, and the mask already compares
  // the T bit or destination type, so only the data has to change from port to trunk.
  if (mm.isTValid()) {
    md.tIs(1);
  } else {
    md.destTypeIs(1);
  }
  run();
  auto fresh = [&] {
    // The four views look at these same bytes, so clearing the buffers clears their fields. Needed
    // because common() only sets fields and would leave the last phase's module or trunk test in
    // place.
    std::memset(matchData, 0, sizeof matchData);
    std::memset(matchMask, 0, sizeof matchMask);
    std::memset(replaceData, 0, sizeof replaceData);
    std::memset(replaceMask, 0, sizeof replaceMask);
  };
  // Phase 3: VFI-keyed entries, on the chips that have the VFI key.
  if (chipModel() != 7) {
    requireFlushModel(chipModel());
    fresh();
    common();
    // With the key type set to 3, neither module nor destination is tested, so these entries are
    // marked whichever port or trunk they point to.
    md.keyTypeIs(3);
    mm.keyTypeIs(0xf);
    run();
  }
  // Phase 4: stale entries hit since: fresh again and unconfirmed.
  fresh();
  md.validIs(1);
  mm.validIs(1);
  mm.staticBitIs(1);
  mm.pendingIs(1);
  // The opposite of common(), which demands local SA 0: here the bit has to be 1, on an entry that
  // is already stale.
  md.localSaIs(1);
  mm.localSaIs(1);
  md.staleIs(1);
  mm.staleIs(1);
  // The replace data stays 0 after fresh(), so both bits named in the replace mask are cleared.
  rm.staleIs(1);
  rm.confirmedIs(1);
  run();
  clearHitSABits();
}

// A derived class has to override this; the version here only trips the assertion.
// markAndSweepMacEntries calls it right after queueing its last pass.
void KeldaSchanMacProgrammer::clearHitSABits() {
  Qit::assertFailed("0 && \"unimplemented overridable function\"", __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

void KeldaSchanMacProgrammer::readNewMacEntries() {
  if (hwState_ == downloading || hwState_ == downloadComplete) {
    QTRACE(macTrace(), 5,
           "readNewMacEntries"
               << " Already performed readNewMacEntries for module " << modId());
    return;
  }
  QTRACE(macTrace(), 8,
         "KeldaSchanMacProgrammer::"
             << "readNewMacEntries"
             << " modId: " << modId());
  std::uint8_t matchData[bulkImageBytes] = {}, matchMask[bulkImageBytes] = {};
  L2Entry md(chipType(), matchData, bulkImageBytes, false, l2xVersion_);
  L2Entry mm(chipType(), matchMask, bulkImageBytes, false, l2xVersion_);
  md.validIs(1);
  mm.validIs(1);
  // Only the mask is set, so the confirmed bit must be 0: the pass picks valid entries that are
  // not confirmed yet.
  mm.confirmedIs(1);
  std::uint32_t reg = 0;
  L2BulkControlReg r(chipType(), reinterpret_cast<std::uint8_t*>(&reg), 4, false, 0);
  // Neither the delete nor the replace action is set, so the matching entries stay as they are and
  // are only recorded in the mod FIFO.
  r.l2ModFifoRecordIs(1);
  doBulkOperation(reg, matchMask, matchData, nullptr, nullptr, cop_.fapmask(), 0, {});
  // The pass is only queued so far. Its completion is handled in a later drain of the queue, and
  // handleBulkCmdResponse accepts it only in this state.
  hwStateIs(reading);
}

// Queues one bulk pass for this module's ports and, if `trunks` is set, a second one for trunks.
// Returns the number of passes, 1 or 2, which is also the number of batches that name `sm` as
// their response handler.
std::uint32_t KeldaSchanMacProgrammer::reportEntriesLearnedHere(bool trunks,
                                                                Qit::Ptr<KeldaL2BaseSm> const& sm) {
  QTRACE(macTrace(), 2,
         "KeldaSchanMacProgrammer::"
             << "reportEntriesLearnedHere"
             << " modId: " << modId() << " trunks: " << (trunks ? 1 : 0));
  std::uint32_t reg = 0;
  L2BulkControlReg r(chipType(), reinterpret_cast<std::uint8_t*>(&reg), 4, false, 0);
  r.l2ModFifoRecordIs(1);
  // One pass: valid, not static, a unicast MAC (the group bit clear), on a port (`trunk` false) or on a
  // trunk; its batch tells `sm` whether the chip took it.
  auto pass = [&](bool trunk) {
    std::uint8_t matchData[bulkImageBytes] = {}, matchMask[bulkImageBytes] = {};
    L2Entry md(chipType(), matchData, bulkImageBytes, false, l2xVersion_);
    L2Entry mm(chipType(), matchMask, bulkImageBytes, false, l2xVersion_);
    md.validIs(1);
    mm.validIs(1);
    if (mm.isStaticBitValid()) mm.staticBitIs(1);
    // Set in the mask alone, so only the lowest bit of the first octet is compared, and it must be
    // 0: 02:00:00:00:00:01 matches, 01:00:5e:00:00:01 does not.
    mm.macAddrIs(Nexo::EthAddr(1, 0, 0, 0, 0, 0));
    if (mm.isTValid()) {
      mm.tIs(1);
      if (trunk) md.tIs(1);
    } else {
      // Chip types without the trunk bit tell a trunk by its destination type (1; 0 for a port).
      mm.destTypeIs(static_cast<std::uint8_t>(trunk ? 3 : fullMask(mm.destTypeLen())));
      if (trunk) md.destTypeIs(1);
    }
    if (!trunk) {
      // On this module's ports.
      mm.moduleIdIs(0xff);
      md.moduleIdIs(static_cast<std::uint8_t>(modId().value()));
    }
    // doBulkOperation is not used here, because its batches have no machine to report to; this
    // kind of batch carries the module and `sm`.
    Qit::Ptr<KeldaL2SchanRegReadCmds> const batch = keldaL2SchanRegReadCmdsFactory();
    // Without this mark handleCmd would pass the batch on at once, and the second pass could
    // overwrite the match images while the first is still running.
    batch->bulkOpIs(true);
    batch->modIdIs(modId());
    batch->cmdsRespHandlingSmIs(sm);
    appendBulkOperation(batch, reg, matchMask, matchData, nullptr, nullptr, cop_.fapmask());
    cmdEnqIs(batch);
  };
  pass(false);
  if (!trunks) return 1;
  pass(true);
  return 2;
}

// Zeroes the damaged entry, with its partner where the chip has double-wide entries, and schedules
// a resync of the module's table. `memInfo` names the memory and must exist on the chip model,
// apart from l2EntryEccOnly, which has a fallback.
void KeldaSchanMacProgrammer::correctL2EntryParityError(std::uint32_t hashIndex, std::uint32_t memInfo) {
  L2MemRegParam::PtrConst memParam = L2MemRegInfo::memRegParam(chipModel(), L2MemRegIdInstance(memInfo));
  if (!memParam && memInfo == l2EntryEccOnly) {
    // Chip types without an ECC-only view of the L2 table: its entries are the L2 table's own, one for
    // one, so the damaged entry is zeroed through the table itself rather than stopping the agent.
    QTRACE(macTrace(), 0,
           "KeldaSchanMacProgrammer::"
               << "correctL2EntryParityError"
               << " no l2EntryEccOnly on chip model " << chipModel() << ": repaired through l2Entry");
    memInfo = l2Entry;
    memParam = L2MemRegInfo::memRegParam(chipModel(), l2Entry);
  }
  QIT_ASSERT(memParam);
  QTRACE(macTrace(), 8,
         "KeldaSchanMacProgrammer::"
             << "correctL2EntryParityError"
             << " hashIndex: " << hashIndex);
  std::uint32_t index = hashIndex;
  std::uint32_t count = 1;
  if (L2MemRegInfo::memRegParam(chipModel(), l2EntryDwide)) {
    // Both halves of the double-wide pair the entry may belong to.
    index &= ~1u;
    // Index 7 becomes 6, and entries 6 and 7 are cleared; index 6 stays 6 and gives the same pair.
    count = 2;
    QTRACE(macTrace(), 8,
           "KeldaSchanMacProgrammer::"
               << "correctL2EntryParityError"
               << " dwide adjusted hashIndex: " << index << " numCmds: " << count);
  }
  // `false` sends the clear through cmdQueue_, so it takes its turn behind batches already waiting
  // there.
  clearL2xEntries(memInfo, index, count, false);
  // The clear may have removed live entries from the chip, so a table sync has to follow.
  scheduleMacTblResync();
}

// Gathers a burst of errors into one resync: the first call sets the flag and the timer, and later
// calls return until the resync has run, without pushing its time back.
void KeldaSchanMacProgrammer::scheduleMacTblResync() {
  if (resyncScheduled_) return;
  QTRACE(macTrace(), 8, "scheduleMacTblResync");
  resyncScheduledIs(true);
  if (forceMacTblResyncTimer_) forceMacTblResyncTimer_->timeMinIs(Qit::now() + macTblResyncDelay());
}

void KeldaSchanMacProgrammer::forceMacTblResync() {
  // Does nothing unless scheduleMacTblResync asked for it, so a stray run causes no sync.
  if (!resyncScheduled_) return;
  QTRACE(macTrace(), 8, "forceMacTblResync");
  // Cleared before the sync starts, so an error found during it can schedule another one.
  resyncScheduledIs(false);
  if (macHelper_ != nullptr) macHelper_->syncMacTbl(std::uint64_t(1) << (modId().value() & 63), true);
}

void KeldaSchanMacProgrammer::clearL2xEntries(std::uint32_t memId, std::uint32_t hashIndex,
                                              std::uint32_t numEntries, bool bypassCmdEnq) {
  QTRACE(macTrace(), 8,
         "clearL2xEntries"
             << " memId: " << memId << " hashIndex: " << hashIndex << " numEntries: " << numEntries);
  BLINKLOG(8, "clearL2xEntries memId: %u hashIndex: %u numEntries: %u", memId, hashIndex, numEntries);
  L2MemRegParam::PtrConst const memParam = L2MemRegInfo::memRegParam(chipModel(), L2MemRegIdInstance(memId));
  if (!memParam) {
    QTRACE(macTrace(), 0,
           "clearL2xEntries memId: " << memId << " is no memory of chip model " << chipModel());
    return;
  }
  // Written as a subtraction because hashIndex + numEntries could wrap around; the first test
  // makes sure the subtraction does not go below 0. With 32768 entries, index 32767 and a count of
  // 2, one entry is left, 2 > 1, and the request is refused as a whole.
  if (hashIndex >= memParam->maxEntries() || numEntries > memParam->maxEntries() - hashIndex) {
    // An index from a chip report or a FIFO record past the memory's end would address the memory
    // that follows it.
    QTRACE(macTrace(), 0,
           "clearL2xEntries memId: " << memId << " hashIndex: " << hashIndex << " numEntries: " << numEntries
                                     << " beyond the memory's " << memParam->maxEntries() << " entries");
    return;
  }
  CmdsPtr const batch = keldaL2SchanCmdsFactory(0);
  KeldaCentral::SchanCmdParam const param(cop_.fapmask(), 0);
  std::uint32_t const bytes = 4u * memParam->entryWords();
  for (std::uint32_t i = 0; i < numEntries; ++i) {
    // One write per entry, at consecutive addresses, all in one batch.
    auto w = KeldaCentral::writeMemSchanCmdFactory(hver(), param, memParam->accType(), memParam->dstBlk(),
                                                   memParam->startAddr() + hashIndex + i);
    for (std::uint32_t b = 0; b < bytes; ++b) w->dataIs(static_cast<std::uint8_t>(b), 0);
    batch->cmdEnq(w);
  }
  // The bypass overtakes whatever waits in cmdQueue_, including batches held back by a running
  // bulk operation. The other way keeps the queue's order.
  if (bypassCmdEnq)
    schanAccelSm_->cmdBatchEnqIs(batch);
  else
    cmdEnqIs(batch);
  // Counts entries when their clearing is handed over, not when the chip has done it; requests
  // refused above are not counted.
  if (macHelper_ != nullptr) macHelper_->numClearMacEntriesInc(numEntries);
}

// ---- the simulated table
// -----------------------------------------------------------------------------------

Qit::Ptr<PseudoMacTableEntry> KeldaSchanMacProgrammer::pseudoMacTable(Ozo::MacEntryKey const& key) const {
  auto it = pseudoMacTable_.find(key);
  return it == pseudoMacTable_.end() ? nullptr : it->second;
}

Qit::Ptr<PseudoMacTableEntry> KeldaSchanMacProgrammer::newPseudoMacTable(PseudoMacTableFields const& fields) {
  Qit::Ptr<PseudoMacTableEntry> e = new PseudoMacTableEntry(fields);
  // Replaces an entry already stored under the key. pseudoMacTableIs comes here only when there is
  // none.
  pseudoMacTable_[fields.key] = e;
  pseudoMacTableNotify(fields.key);
  return e;
}

namespace {
// Returns silently when the two values are equal, otherwise throws with both printed. T therefore
// needs both == and an output operator.
template <class T>
void differs(char const* attr, T const& now, T const& stored) {
  if (now == stored) return;
  std::ostringstream a, b;
  a << now;
  b << stored;
  Qit::throwNameInUseException(
      Qit::String8("Reinstantiating the pointer interface where constructor parameter "
                   "attribute _") +
      attr + " has a different value of " + a.str() + " than the current value of " + b.str() +
      " not allowed");
}
}  // namespace

// Finds or creates: an unknown key gets a new entry, and a known key returns the stored one if
// every attribute agrees. A differing attribute throws, so changing an entry takes a
// pseudoMacTableDel first, as pseudoHandleCmd does.
Qit::Ptr<PseudoMacTableEntry> KeldaSchanMacProgrammer::pseudoMacTableIs(PseudoMacTableFields const& f) {
  Qit::Ptr<PseudoMacTableEntry> const e = pseudoMacTable(f.key);
  if (!e) return newPseudoMacTable(f);
  differs("intf", f.intf, e->intf());
  differs("entryType", f.entryType, e->entryType());
  differs("groupIndex", f.groupIndex, e->groupIndex());
  differs("tblIndex", f.tblIndex, e->tblIndex());
  differs("classId", f.classId, e->classId());
  differs("portType", f.portType, e->portType());
  differs("sp", f.sp, e->sp());
  differs("lag", static_cast<std::int32_t>(f.lag), static_cast<std::int32_t>(e->lag()));
  return e;
}

Qit::Ptr<PseudoMacTableEntry> KeldaSchanMacProgrammer::pseudoMacTableDel(Ozo::MacEntryKey const& key) {
  auto it = pseudoMacTable_.find(key);
  if (it == pseudoMacTable_.end()) return nullptr;
  Qit::Ptr<PseudoMacTableEntry> e = std::move(it->second);
  pseudoMacTable_.erase(it);
  pseudoMacTableNotify(key);
  return e;
}

void KeldaSchanMacProgrammer::pseudoMacTableDelAll() {
  while (!pseudoMacTable_.empty()) pseudoMacTableDel(pseudoMacTable_.begin()->first);
}

// Drains the whole queue in one call and answers each batch on the spot, sending nothing to the
// accelerator.
void KeldaSchanMacProgrammer::pseudoHandleCmd() {
  QTRACE(macTrace(), 8, "pseudoHandleCmd");
  while (!cmdQueue_.empty()) {
    CmdsPtr const batch = cmdQueueDeq();
    // Register writes and the programmer's own bulk passes have no MAC command and count as
    // successful. The pass of readNewMacEntries has id 0, so this answer takes the module from
    // reading to readComplete.
    if (!batch->macCmd()) {
      QTRACE(macTrace(), 8,
             "pseudoHandleCmd"
                 << " skip a commmand");
      handleBulkCmdResponse(batch->transactionId(), Ozo::macProgramSuccess);
      continue;
    }
    auto* const cmd = static_cast<KeldaMacAddrCmd*>(batch->macCmd().ptr());
    Ozo::MacEntryKey const& key = cmd->key();
    switch (cmd->op()) {
      case Ozo::macCmdDelete:
        if (pseudoMacTableDel(key))
          QTRACE(macTrace(), 8,
                 "pseudoHandleCmd"
                     << " del entry " << key);
        // Answers success whether or not the entry was there, so deleting twice is no failure.
        handleCmdResponse(cmd->transactionId(), 0, Ozo::macProgramSuccess);
        continue;
      case Ozo::macCmdAddUnicast:
      case Ozo::macCmdAddMulticast:
        break;
      // Only adds and deletes are simulated. A flush also carries its MAC command and so ends
      // here.
      default:
        Qit::assertFailed("0", __FILE__, __LINE__, __PRETTY_FUNCTION__);
    }
    Qit::Ptr<MacAddrTblShadow> const tbl = macTblShadow_ ? macTblShadow_->tbl() : nullptr;
    // An add can succeed only if the shadow already holds this MAC and VLAN pair. A missing table,
    // or a lookup that returns an entry with another key, is answered as a full table.
    if (!tbl || !(tbl->macEntry(key.macVlanPair()).key() == key.macVlanPair())) {
      cmd->statusIs(Ozo::macProgramTableFull);
      handleCmdResponse(cmd->transactionId(), 0, Ozo::macProgramTableFull);
      continue;
    }
    // Relies on addHost having put the add command first in the batch.
    auto* const add = static_cast<KeldaMacAddSchanCmd*>(batch->cmdHead());
    Ozo::MacProgramStatus const result = pseudoAddResult();
    switch (result) {
      case Ozo::macProgramSuccess:
        // Removes the old entry first, because pseudoMacTableIs throws if the key is stored with
        // other attributes, for instance after a host has moved to another interface.
        pseudoMacTableDel(key);
        pseudoMacTableIs(PseudoMacTableFields{.key = key,
                                              .intf = cmd->intf(),
                                              .entryType = cmd->entryType(),
                                              .groupIndex = cmd->groupIndex(),
                                              .tblIndex = 0,
                                              .classId = add->classId(),
                                              .portType = add->portType(),
                                              .sp = add->sp(),
                                              .lag = add->lag()});
        QTRACE(macTrace(), 8,
               "pseudoHandleCmd"
                   << " add entry " << key);
        break;
      case Ozo::macProgramTableFull:
        QTRACE(macTrace(), 8,
               "pseudoHandleCmd"
                   << " add entry " << key << " failed due to table full");
        break;
      case Ozo::macProgramBusy:
        QTRACE(macTrace(), 8,
               "pseudoHandleCmd"
                   << " add entry " << key << " failed due to ASIC busy");
        break;
      case Ozo::macProgramParityError:
        QTRACE(macTrace(), 8,
               "pseudoHandleCmd"
                   << " add entry " << key << " failed due to parity error");
        break;
      case Ozo::macProgramFailed:
        QTRACE(macTrace(), 8,
               "pseudoHandleCmd"
                   << " add entry " << key << " failed due to unknown reason");
        break;
      default:
        break;
    }
    // Set before the answer goes out, so code run by the answer sees the final status in the
    // command.
    cmd->statusIs(result);
    handleCmdResponse(add->transactionId(), 0, result);
    // Follows the same repair path as a real parity error. The clear batch it may queue has no MAC
    // command and is taken off by this same loop.
    if (result == Ozo::macProgramParityError) correctL2EntryParityError(0, 0);
  }
}

}  // namespace KeldaL2
