// Ozo::OzoMacProgrammer: the forwarding library's MAC programming queue, the base of a chip family's MAC
// command queue manager and of its per-module MAC programmers.
//
// Role on the MAC road: the MAC state machine hands address commands to `handleAddrOp` and flush commands
// to `handleFlushOp`; both wait in the pending queue (`pendingMacOp`, arrival order; `pendingAddrOp` by
// key) until the pending clock (`updatePendingAddressClock`, on the timer wheel) fires. Each run starts up
// to `updateQuantum` pending commands in arrival order:
//
//   - a command marked not valid (superseded by a newer one on its key) is dropped unstarted;
//   - an address command is entered in `inProgMacOp` (by transaction id) and `inProgAddrOp` (by key)
//     before the family's `writeToHw` runs, so an answer given inside that call finds it; a command that
//     `writeToHw` settles at once (status 0) leaves both again;
//   - at most `inFlightMax` of the address commands it started are in flight at once (started, and not yet
//     answered by every module): at the bound the queue holds, and it starts the next ones once half of
//     those have settled (left progress or failed). A queue handed a whole table at once (a download) so
//     sends it in slices: each slice's chip messages are made, sent, answered and freed before the next
//     slice's are made, and their memory is reused while it is still in the cache;
//   - a flush command is offered to `writeToHw`; while that answers busy (2) the flush holds the queue:
//     nothing behind it starts, and it is offered again whenever the clock runs (the family arms it when
//     its flush has finished), until it answers anything else.
//
// The family completes address commands itself (removing them from the in-progress collections on
// success). A command it leaves in progress with a failure status (1 to 4) is retried by the poll clock
// (`pollReqClock`, every `pollReqFreq` seconds while such commands exist): a valid one is offered to
// `writeToHw` again, a not valid one is dropped from the in-progress collections (its key's entry only
// when the entry is still its own). A table that is full frees room only as entries age or are flushed:
// a command found "table full" again waits twice as many poll runs before each next retry (1, 2, 4, ...
// up to 2^maxTableFullDoublings); any other failure is retried at every run and starts that count over.
//
// Owns the commands in its collections (counted) and its two clock timers; holds the timer wheel
// (counted). No threads: everything runs from the loop, the clocks firing on later passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "Kest/TimerWheel.h"
#include "Ozo/InProgMacOpMap.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Ozo/PendingMacOpQueue.h"
#include "Qit/FlatHashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace Ozo {

// The key's 64 bits (MAC above, VLAN and hardware type below) multiplied by the golden-ratio constant and
// folded: the standard unordered map takes the hash modulo its bucket count, and the unmixed key (the MAC
// shifted by 16) filled a fraction of the buckets of some counts with long chains.
struct MacEntryKeyHash {
  std::size_t operator()(MacEntryKey const& k) const noexcept {
    std::uint64_t const h =
        ((k.mac().toU64() << 16) ^ (std::uint64_t(k.vlanId().value()) << 2) ^ k.macHwType()) *
        0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};
// The key map's hash: the key's MAC/VLAN pair read as the one word it is held in (no reordering of the
// address's bytes), the hardware type above the VLAN, multiplied and folded as above. The map mixes it
// again before it picks a slot.
struct MacEntryKeyWordHash {
  std::size_t operator()(MacEntryKey const& k) const noexcept {
    std::uint64_t word;
    std::memcpy(&word, static_cast<void const*>(&k.macVlanPair()), sizeof word);
    std::uint64_t const h = (word ^ (std::uint64_t(k.macHwType()) << 60)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};
struct MacEntryKeyLess {
  bool operator()(MacEntryKey const& a, MacEntryKey const& b) const noexcept {
    if (a.mac().toU64() != b.mac().toU64()) return a.mac().toU64() < b.mac().toU64();
    if (a.vlanId().value() != b.vlanId().value()) return a.vlanId().value() < b.vlanId().value();
    return a.macHwType() < b.macHwType();
  }
};

class OzoMacProgrammer : public Qit::PtrInterface {
 public:
  using CmdPtr = Qit::Ptr<IndirectAccessMacCmd>;
  using PendingMacOp = Ozo::PendingMacOpQueue;
  // A key's pending and in-progress commands share one member of an open-addressing map, which lives while
  // either is set. A command finds its key by a look-up when it is queued and keeps the member's handle:
  // its start and its completion reach the member through it (members are made in queue order, so these
  // walk the map's nodes in order), and its completion probes the index only to remove the key.
  struct AddrOps {
    CmdPtr pending;
    CmdPtr inProg;
  };
  using AddrOpMap = Qit::FlatHashMap<MacEntryKey, AddrOps, MacEntryKeyWordHash>;
  using OverflowAddrOpMap = std::map<MacEntryKey, CmdPtr, MacEntryKeyLess>;
  using InProgMacOpMap = Ozo::InProgMacOpMap;

  explicit OzoMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel);
  ~OzoMacProgrammer() override;

  Qit::Ptr<Kest::TimerWheel> const& timerWheel() const { return timerWheel_; }

  // ---- the operations a family overrides ----
  // Queues a flush command behind the pending commands.
  virtual void handleFlushOp(CmdPtr const& cmd);
  // Queues an address command; the key maps to it in `pendingAddrOp` (no merging in the base).
  virtual void handleAddrOp(CmdPtr const& cmd);
  // A module's answer; the base does nothing with it.
  virtual void handleCmdResponse(std::uint64_t const& transactionId, std::uint32_t tblIndex,
                                 MacProgramStatus status);
  // Starts a command on the chips; the base has none and answers failed.
  virtual MacProgramStatus writeToHw(CmdPtr const& cmd);
  // Applies a completed command to the family's shadow; the base has none.
  virtual void writeToHwShadow(CmdPtr const& cmd);
  virtual bool initialized() const { return initialized_; }
  virtual void handleInitialized() {}

  // ---- collections ----
  PendingMacOp const& pendingMacOp() const { return pendingMacOp_; }
  std::uint32_t pendingMacOpEnq(CmdPtr const& cmd) { return pendingMacOp_.enqueue(cmd); }
  CmdPtr pendingMacOpDeq();

  CmdPtr pendingAddrOp(MacEntryKey const& key) const { return addrOp(key, &AddrOps::pending); }
  // Stores the command under its own key, replacing any other.
  void pendingAddrOpIs(CmdPtr const& cmd) { addrOpIs(cmd, &AddrOps::pending); }
  CmdPtr pendingAddrOpDel(MacEntryKey const& key) { return addrOpDel(key, &AddrOps::pending); }
  std::size_t pendingAddrOpSize() const { return pendingAddrOps_; }
  // What `pendingAddrOpReplace` took from the key; either may be null.
  struct DisplacedAddrOps {
    CmdPtr inProg;
    CmdPtr pending;
  };
  // Stores the command under its own key as the pending one and removes the key's in-progress command, in
  // one look-up of the key; returns the two commands it displaced. Inline: a table download queues one
  // command per entry, and the map's look-up is inline at the caller too.
  [[gnu::always_inline]] DisplacedAddrOps pendingAddrOpReplace(CmdPtr const& cmd) {
    auto const [h, ops] = addrOps_.insertValue(cmd->key());
    cmd->addrOpHandle_ = h;
    DisplacedAddrOps out{std::move(ops->inProg), std::move(ops->pending)};
    if (out.inProg) --inProgAddrOps_;
    if (!out.pending) ++pendingAddrOps_;
    ops->pending = cmd;
    return out;
  }

  // Room for `n` more address commands than are queued now (keys, pending and in-progress places), made
  // at once: a caller about to queue a known number (a table download) so spares the collections' growth.
  void addrOpReserve(std::size_t n);
  // Starts the load of the key map's memory for `key`, for a caller that knows the key of the command it
  // queues next: the cache miss of a large map overlaps the work on the command before it.
  void addrOpPrefetch(MacEntryKey const& key) const { addrOps_.prefetch(key); }

  OverflowAddrOpMap const& overflowAddrOp() const { return overflowAddrOp_; }
  CmdPtr overflowAddrOp(MacEntryKey const& key) const { return find(overflowAddrOp_, key); }
  void overflowAddrOpIs(CmdPtr const& cmd) { overflowAddrOp_[cmd->key()] = cmd; }
  CmdPtr overflowAddrOpDel(MacEntryKey const& key) { return take(overflowAddrOp_, key); }
  // Removes the member at `it`; returns the position after it.
  OverflowAddrOpMap::iterator overflowAddrOpDel(OverflowAddrOpMap::iterator it) {
    return overflowAddrOp_.erase(it);
  }
  OverflowAddrOpMap& overflowAddrOpRef() { return overflowAddrOp_; }

  InProgMacOpMap const& inProgMacOp() const { return inProgMacOp_; }
  CmdPtr inProgMacOp(std::uint64_t transactionId) const { return inProgMacOp_.find(transactionId); }
  // The same, for a caller that handles answers in id order: it also starts the loads of the next
  // commands' places, of their first `bytes` and of a next command's key member. Uncounted: the command
  // stays the collection's, and a caller that may complete it (removing it from progress) holds it first.
  IndirectAccessMacCmd* inProgMacOpInOrder(std::uint64_t transactionId, std::size_t bytes) const {
    IndirectAccessMacCmd const* near = nullptr;
    IndirectAccessMacCmd* const c = inProgMacOp_.findInOrder(transactionId, bytes, &near);
    if (near) addrOps_.prefetchAt(near->addrOpHandle_);
    return c;
  }
  void inProgMacOpIs(CmdPtr const& cmd) { placeInProgress(cmd); }
  CmdPtr inProgMacOpDel(std::uint64_t transactionId) {
    inFlightSettledOne();
    return inProgMacOp_.take(transactionId);
  }
  // The same for a caller that holds the command and wants nothing back.
  [[gnu::always_inline]] void inProgMacOpDrop(std::uint64_t transactionId) {
    inFlightSettledOne();
    inProgMacOp_.drop(transactionId);
  }

  CmdPtr inProgAddrOp(MacEntryKey const& key) const { return addrOp(key, &AddrOps::inProg); }
  void inProgAddrOpIs(CmdPtr const& cmd) { addrOpIs(cmd, &AddrOps::inProg); }
  CmdPtr inProgAddrOpDel(MacEntryKey const& key) { return addrOpDel(key, &AddrOps::inProg); }
  // Removes the in-progress command of `cmd`'s key (whichever it is), as the key's overload does, reaching
  // the key through the handle the command keeps when it is still the key's.
  CmdPtr inProgAddrOpDel(CmdPtr const& cmd);
  // The same for a caller that holds the command and wants nothing back (inline: a completion's every
  // command comes through it).
  void inProgAddrOpDrop(IndirectAccessMacCmd& cmd) {
    AddrOps* const ops = addrOpsOf(cmd);
    if (ops == nullptr) return;
    if (ops->inProg) {
      --inProgAddrOps_;
      ops->inProg = nullptr;
    }
    if (!ops->pending) addrOps_.eraseClearedAt(cmd.addrOpHandle_);
  }
  std::size_t inProgAddrOpSize() const { return inProgAddrOps_; }

  // The flush that holds the pending queue while its worker is busy, if any.
  CmdPtr const& flushInProgress() const { return flushInProgress_; }

  // ---- the bound on address commands in flight ----
  // 0: no bound. Commands retried by the poll clock, and flushes, are not held by it.
  std::uint32_t inFlightMax() const { return inFlightMax_; }
  void inFlightMaxIs(std::uint32_t n);
  // The address commands started and not yet seen to have settled (their transaction ids, in start
  // order; each is looked up again when the bound is reached).
  std::size_t inFlightSize() const { return inFlight_.size(); }
  // Whether the bound holds the pending queue.
  bool inFlightHeld() const { return inFlightHeld_; }
  // How long a held queue waits for the settles it counts before it looks at its commands anyway (a
  // command that settles by a way the base does not see).
  static constexpr double inFlightRecheck = 1.0;

  // ---- clocks and tunables ----
  class PendingClock;
  class PollClock;
  // The pending clock: arming it for a time makes the base start pending commands then.
  PendingClock* updatePendingAddressClock() const { return updatePendingAddressClock_.ptr(); }
  std::uint32_t updateQuantum() const { return updateQuantum_; }
  void updateQuantumIs(std::uint32_t n) { updateQuantum_ = n == 0 ? 1 : n; }
  // The table-full back-off's bound: a retry at least every 2^maxTableFullDoublings poll runs.
  static constexpr std::uint8_t maxTableFullDoublings = 6;
  double pollReqFreq() const { return pollReqFreq_; }
  void pollReqFreqIs(double s) { pollReqFreq_ = s; }
  bool suspendPending() const { return suspendPending_; }
  // Holds (or releases, arming the clock) the start of pending commands.
  void suspendPendingIs(bool v);
  void initializedIs(bool v) { initialized_ = v; }

  // One run of the pending clock (also callable directly).
  void processPendingOps();
  // One run of the poll clock: retries the failed commands that are due (see the back-off above).
  void pollInProgressOps();

  void hasNotificationActiveIs(bool on) override;

 protected:
  // Arms the poll clock when a failed command waits in progress. The family calls it when a command it
  // completed failed: that command no longer counts as in flight.
  void armPollClock() {
    inFlightSettledOne();
    pollClockArm();
  }
  // The size of the family's commands (the base's by default), which a run fetches ahead of their turn.
  void cmdBytesIs(std::size_t n) { cmdBytes_ = n; }

 private:
  template <class M, class K>
  static CmdPtr find(M const& m, K const& k) {
    auto it = m.find(k);
    return it == m.end() ? CmdPtr() : it->second;
  }
  template <class M, class K>
  static CmdPtr take(M& m, K const& k) {
    auto it = m.find(k);
    if (it == m.end()) return CmdPtr();
    CmdPtr c = std::move(it->second);
    m.erase(it);
    return c;
  }
  using AddrOpSlot = CmdPtr AddrOps::*;
  std::size_t& addrOpCount(AddrOpSlot slot) {
    return slot == &AddrOps::pending ? pendingAddrOps_ : inProgAddrOps_;
  }
  CmdPtr addrOp(MacEntryKey const& key, AddrOpSlot slot) const;
  void addrOpIs(CmdPtr const& cmd, AddrOpSlot slot);
  CmdPtr addrOpDel(MacEntryKey const& key, AddrOpSlot slot) {
    return addrOpTake(addrOps_.handleOf(key), slot);
  }
  // Takes the command out of member `h`'s slot (none for `noHandle`), dropping the member when it is empty.
  CmdPtr addrOpTake(AddrOpMap::Handle h, AddrOpSlot slot);
  // The member of the command's key, made when the key has none, and kept as the command's handle.
  AddrOpMap::Handle addrOpMade(IndirectAccessMacCmd& cmd);
  // Clears the key's slot when it holds `cmd`, and drops the key when nothing is left under it.
  void addrOpDelIfOwn(AddrOpSlot slot, CmdPtr const& cmd);
  // The member of the command's key, through the command's handle when that is still the key's, else by a
  // look-up (which renews the handle, so that the command's handle is the member's after); null when the
  // key has none.
  AddrOps* addrOpsOf(IndirectAccessMacCmd& cmd) {
    if (AddrOps* const ops = addrOps_.valueIf(cmd.addrOpHandle_, cmd.key())) [[likely]]
      return ops;
    return addrOpsLookUp(cmd);
  }
  AddrOps* addrOpsLookUp(IndirectAccessMacCmd& cmd);
  // Drops the key's member `h` when nothing is left under it.
  void addrOpPrune(AddrOpMap::Handle h);
  void startAddrOp(CmdPtr const& cmd);
  // Stores the command in `inProgMacOp` under its transaction id, noting whether it comes with a failure
  // status (see armPollClock).
  void placeInProgress(CmdPtr const& cmd) {
    inProgMacOp_.set(cmd->transactionId(), cmd);
    if (failed(cmd->status())) failedPlaced_ = true;
  }
  static bool failed(MacProgramStatus s) { return s != macProgramSuccess && s != macProgramInProgress; }
  // Drops a finished or abandoned command from both in-progress collections (the key only when its own).
  void leaveInProgress(CmdPtr const& cmd);
  void pollClockArm();
  // Whether the queue may start another address command under the in-flight bound. At the bound it drops
  // the settled commands from `inFlight_`; it holds while more than half the bound are still in flight.
  bool inFlightRoom() {
    if (inFlightMax_ == 0 || (!inFlightHeld_ && inFlight_.size() < inFlightMax_)) return true;
    return inFlightRoomAtBound();
  }
  // inFlightRoom at the bound, or while it holds.
  bool inFlightRoomAtBound();
  // A command settled (it left progress, or failed): a held queue wakes once enough have.
  void inFlightSettledOne() {
    if (inFlightHeld_ && ++inFlightSettled_ == inFlightWake_ && updatePendingAddressClock_)
      updatePendingAddressClockNow();
  }
  void updatePendingAddressClockNow();

  Qit::Ptr<Kest::TimerWheel> timerWheel_;
  PendingMacOp pendingMacOp_;
  AddrOpMap addrOps_;
  std::size_t pendingAddrOps_ = 0;
  std::size_t inProgAddrOps_ = 0;
  OverflowAddrOpMap overflowAddrOp_;
  InProgMacOpMap inProgMacOp_;
  CmdPtr flushInProgress_;
  Qit::Ptr<PendingClock> updatePendingAddressClock_;
  Qit::Ptr<PollClock> pollReqClock_;
  // Runs the pending queue once a held bound has waited `inFlightRecheck` (the settles it counts wake it
  // sooner through the pending clock).
  Qit::Ptr<PendingClock> inFlightClock_;
  std::uint32_t updateQuantum_ = 4096;
  double pollReqFreq_ = 1.0;
  bool suspendPending_ = false;
  bool initialized_ = true;
  std::size_t cmdBytes_ = sizeof(IndirectAccessMacCmd);
  // The bound, the started commands not yet seen settled, and while the bound holds: how many settles
  // it has counted, how many wake it, and when it looks again without them.
  std::uint32_t inFlightMax_ = 4096;
  std::vector<std::uint64_t> inFlight_;
  bool inFlightHeld_ = false;
  std::size_t inFlightSettled_ = 0;
  std::size_t inFlightWake_ = 0;
  double inFlightLookAgain_ = 0.0;
  // The count of failure statuses stored when armPollClock last found no failed command, and whether a
  // command placed in progress since then already had a failure status.
  std::uint64_t cleanWalkStores_ = 0;
  bool failedPlaced_ = false;
};

class OzoMacProgrammer::PendingClock : public Kest::TimerWheel::NotifieeConst {
 public:
  PendingClock(Qit::Ptr<Kest::TimerWheel const> const& wheel, OzoMacProgrammer* owner)
      : NotifieeConst(wheel, owner), owner_(owner) {}
  void onTime() override {
    if (owner_ != nullptr) owner_->processPendingOps();
  }
  void ownerIs(OzoMacProgrammer* o) { owner_ = o; }

 private:
  OzoMacProgrammer* owner_;
};

class OzoMacProgrammer::PollClock : public Kest::TimerWheel::NotifieeConst {
 public:
  PollClock(Qit::Ptr<Kest::TimerWheel const> const& wheel, OzoMacProgrammer* owner)
      : NotifieeConst(wheel, owner), owner_(owner) {}
  void onTime() override {
    if (owner_ != nullptr) owner_->pollInProgressOps();
  }
  void ownerIs(OzoMacProgrammer* o) { owner_ = o; }

 private:
  OzoMacProgrammer* owner_;
};

}  // namespace Ozo
