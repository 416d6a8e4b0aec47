// The command ring engine: runs queued batches against the chips, in order, on the loop.
//
// Batches come in through the configuration record's `doCmdBatchEnq` and wait in the ring's queue. A pass
// of the loop (never the call that queued) takes the batches that were queued before it began, front to
// back; for each command it asks the sizes and the chip mask, has the command fill its request, sends the
// request to the S-channel device of every chip of the mask (SchanDeviceRegistry), hands a failed message
// to the error interpreter and the error it reports to the command (`handleError`), and each chip's answer
// to `readRespFromBuf`. Then the batch is reported finished to the status record, once. A batch queued by
// that work runs on a later pass. Before a request is sent, the attached chips of the pass's next command
// (the next of the batch, else the head of the next batch of the pass) are shown that command's look-ahead
// hint (`fillAheadIntoBuf` to `SchanDevice::schanAhead`), so that they can fetch what it touches while the
// current one runs; a hint changes nothing. Where the command can write its whole request then
// (`fillCmdAheadIntoBuf`), that request is the hint, and when the command runs next it is sent as it is,
// if the command says it still holds (`filledAheadStill`), instead of being written again; its sizes and
// chips are then those it had when it was written, not asked again.
//
// A chip whose completion is lost leaves its batch in flight: the rest of the batch is not run and the
// batch keeps its share of the ring until its completion time-out (`completionTimeout()`, per ring, from
// the process-wide setting `defaultCompletionTimeout()`, 60 s unless changed: well above the 15 s a MAC
// programmer waits for its own commands, so that the programmer's time-out answers first). When it
// expires, the batch is reported failed: the command whose completion was lost gets `handleError` with
// the kind `completionTimedOut` for that chip and every chip after it in its mask, each later command of
// the batch (never run) the same for every chip of its mask, each then handed an empty (zeroed) answer as
// after any other error when it reads one (so a command that reports its result from its answer reports
// the failure and is not left waiting), and the batch is then reported finished,
// once, and its share of the ring freed. While lost batches fill the ring, nothing more is admitted. A
// batch larger than the whole ring is admitted into an empty ring. `cleanup()` drops every queued and
// in-flight batch, unhooks the ring from its records and stops it: nothing it held completes.
//
// Owns its queue (counted references to the batches) and counted references to its two records; the
// error interpreter is shared. Callbacks may clean up or release the ring from inside a pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Qit/Clock.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "SchanAccel/CmdRingConfig.h"
#include "SchanAccel/CmdRingStatus.h"
#include "SchanAccel/SchanCmds.h"
#include "SchanAccel/SchanDevice.h"

namespace SchanAccel {

// Turns what a chip reported into the error handed to a command.
class SchanErrorInterpreter : public Qit::PtrInterface {
 public:
  // true, with *error filled, when the report is an error the command must see. The ring asks only about
  // failed messages.
  virtual bool errorState(FapId fapId, SchanResult const& result, AccelErrorState* error) const;
};

class CmdRing : public Qit::PtrInterface, private Qit::Clock::NotifieeConst {
 public:
  static Qit::Ptr<CmdRing> cmdRingIs(Qit::Ptr<CmdRingConfig> const& config,
                                     Qit::Ptr<CmdRingStatus> const& status,
                                     Qit::Ptr<SchanErrorInterpreter> const& interpreter);
  ~CmdRing() override;

  Qit::Ptr<CmdRingConfig> const& config() const { return config_; }
  Qit::Ptr<CmdRingStatus> const& status() const { return status_; }
  void interpreterIs(Qit::Ptr<SchanErrorInterpreter> const& interpreter) { interpreter_ = interpreter; }

  std::uint32_t queuedBatches() const { return static_cast<std::uint32_t>(queue_.size()); }
  std::uint32_t inFlightBatches() const { return static_cast<std::uint32_t>(lost_.size()); }
  // Seconds a batch whose completion was lost stays in flight before it is reported failed.
  Qit::Seconds completionTimeout() const { return completionTimeout_; }
  void completionTimeoutIs(Qit::Seconds seconds);
  // The time-out new rings start with (60 s); not below 0.
  static Qit::Seconds defaultCompletionTimeout();
  static void defaultCompletionTimeoutIs(Qit::Seconds seconds);
  std::uint32_t inFlightWords() const { return inFlightWords_; }
  bool stopped() const { return stopped_; }

  void cleanup();

 private:
  friend class CmdRingConfig;
  CmdRing(Qit::Ptr<CmdRingConfig> const& config, Qit::Ptr<CmdRingStatus> const& status,
          Qit::Ptr<SchanErrorInterpreter> const& interpreter);
  inline bool enqueue(Qit::Ptr<SchanCmds>&& batch);
  // The rest of enqueue: makes room in the queue where there is none, and makes the pass due.
  void enqueueAndArm(Qit::Ptr<SchanCmds>&& batch);
  // The commands of the batches still queued.
  std::uint64_t queuedCmds() const;
  void onTime() override;
  // Where a batch's completion was lost: the command and the chip.
  struct LostAt {
    SchanCmd* cmd = nullptr;
    FapId fap;
    std::uint32_t words = 0;  // of the commands run, and on a loss of those never run
  };
  // Runs a batch; false when a completion was lost (where, and the batch's words: *lost) or the ring was
  // stopped meanwhile. moreInPass: the batch at the queue's front runs next in this pass.
  bool run(Qit::Ptr<SchanCmds> const& batch, LostAt* lost, bool moreInPass);
  // Shows the attached chips of a command's mask its look-ahead hint, if it has one.
  [[gnu::always_inline]] inline void ahead(SchanCmd const& cmd);
  // Reports the lost batches whose time-out has passed; re-arms for the next.
  void expireLost();
  void armExpiry();

  struct Lost {
    Qit::Ptr<SchanCmds> batch;
    Qit::Ptr<SchanCmd> cmd;  // the command whose completion was lost
    FapId fap;
    std::uint32_t words = 0;
    Qit::Seconds deadline = 0;
  };
  class ExpiryTimer : public Qit::Clock::NotifieeConst {
   public:
    explicit ExpiryTimer(CmdRing* ring);
    void onTime() override { ring_->expireLost(); }

   private:
    CmdRing* ring_;
  };

  // The queued batches, oldest first: an array and the places of its head and tail, so that appending at the
  // tail and taking the head make no allocation once the array has grown to the deepest queue (a double-ended
  // queue allocates and frees a chunk every few dozen batches that pass), and a push, a take and the tests
  // of the pass are a few pointer steps. Each place holds the batch's counted reference as a plain pointer,
  // handed over whole on the way in and out: the places taken are left as they are.
  class BatchQueue {
   public:
    BatchQueue() = default;
    BatchQueue(BatchQueue const&) = delete;
    BatchQueue& operator=(BatchQueue const&) = delete;
    ~BatchQueue() {
      for (SchanCmds* b : *this) b->deleteRef();
    }
    bool empty() const { return head_ == tail_; }
    std::size_t size() const { return static_cast<std::size_t>(tail_ - head_); }
    SchanCmds* front() const { return *head_; }
    SchanCmds* const* begin() const { return head_; }
    SchanCmds* const* end() const { return tail_; }
    // No room at the tail: push_back makes some first (makeRoom).
    bool full() const { return tail_ == last_; }
    // Appends a batch (there is room), the caller's reference becoming the queue's.
    void pushWithRoom(Qit::Ptr<SchanCmds>&& batch) { *tail_++ = batch.release(); }
    void push_back(Qit::Ptr<SchanCmds>&& batch) {
      if (full()) [[unlikely]]
        makeRoom();
      pushWithRoom(std::move(batch));
    }
    // Takes the head batch off (the queue is not empty), its reference handed to the caller; an emptied queue
    // starts again at the array's first place.
    Qit::Ptr<SchanCmds> takeFront() {
      SchanCmds* const front = *head_++;
      if (head_ == tail_) head_ = tail_ = items_.get();
      return Qit::Ptr<SchanCmds>::adopt(front);
    }
    // Every queued batch, oldest first; the queue is left empty.
    std::vector<Qit::Ptr<SchanCmds>> takeAll() {
      std::vector<Qit::Ptr<SchanCmds>> all;
      all.reserve(size());
      for (SchanCmds* b : *this) all.push_back(Qit::Ptr<SchanCmds>::adopt(b));
      head_ = tail_ = items_.get();
      return all;
    }
    // Room for one more at the tail: the queued batches move to the front once the places taken are half the
    // array (each batch is moved at most once more), else to an array twice as large.
    void makeRoom();

   private:
    std::unique_ptr<SchanCmds*[]> items_;
    SchanCmds** head_ = nullptr;
    SchanCmds** tail_ = nullptr;
    SchanCmds** last_ = nullptr;  // past the array's last place
  };

  Qit::Ptr<CmdRingConfig> config_;
  Qit::Ptr<CmdRingStatus> status_;
  Qit::Ptr<SchanErrorInterpreter> interpreter_;
  BatchQueue queue_;
  std::vector<Lost> lost_;  // in the order they were lost
  std::uint32_t inFlightWords_ = 0;
  Qit::Seconds completionTimeout_;
  ExpiryTimer expiry_;
  bool stopped_ = false;
  SchanDeviceRegistry const& registry_;  // the process's, asked for once
  std::vector<std::uint32_t> req_;
  std::vector<std::uint32_t> resp_;
  static constexpr std::uint32_t kAheadWords = 16;  // header, address and the widest L2 entry (7 words)
  // What is fetched of a command two batches ahead: the MAC insert, the most frequent command, whole.
  static constexpr std::size_t kCmdAheadBytes = 192;
  // What is fetched of a batch three ahead: the MAC command's batch, the most frequent, whole (its report
  // and release read its second line).
  static constexpr std::size_t kBatchAheadBytes = 112;
  // Two slots the hints take in turn: a request written ahead is sent from its slot while the next command's
  // hint is written into the other.
  std::array<std::array<std::uint32_t, kAheadWords>, 2> ahead_{};
  std::uint32_t aheadSlot_ = 0;  // the slot the next hint takes
  // The command whose whole request a slot holds (fillCmdAheadIntoBuf, filledAheadWords_ words at
  // filledAheadReq_), with its answer's size and its chips as they were then, until it runs or the pass
  // ends; never dereferenced.
  SchanCmd const* filledAhead_ = nullptr;
  std::uint32_t const* filledAheadReq_ = nullptr;
  // Its chips, as the mask walk takes them (0 to 63, 64 to 127): two words apart, stored one by one from the
  // registers the mask comes back in (side by side, the compiler stores them as one 16-byte piece read back
  // from the two 8-byte halves just written, which stalls until they reach the cache).
  std::uint64_t filledAheadLow_ = 0;
  std::uint32_t filledAheadWords_ = 0;
  std::uint32_t filledAheadRead_ = 0;
  std::uint64_t filledAheadHigh_ = 0;
};

// Inline: a burst of MAC commands queues one batch per command.
inline bool CmdRingConfig::doCmdBatchEnq(Qit::Ptr<SchanCmds>&& batch) {
  if (!batch || ring_ == nullptr) return false;
  return ring_->enqueue(std::move(batch));
}

inline bool CmdRing::enqueue(Qit::Ptr<SchanCmds>&& batch) {
  if (stopped_) return false;
  // With room in the queue and the pass already due (every batch of a burst but its first), a batch is a
  // store at the queue's tail.
  if (!queue_.full() && timeMin() != Qit::infinity) [[likely]] {
    queue_.pushWithRoom(std::move(batch));
    return true;
  }
  enqueueAndArm(std::move(batch));
  return true;
}

}  // namespace SchanAccel
