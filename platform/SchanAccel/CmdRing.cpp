#include "SchanAccel/CmdRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Prefetch.h"
#include "Qit/Trace.h"

// The pass calls the command's hooks as they are: GCC, seeing only their defaults here, would test for each
// default before every call, though the MAC commands that fill the pass override them all.
#if defined(__GNUC__) && !defined(__clang__)
#define KELDA_RING_CALLS_STRAIGHT __attribute__((optimize("no-devirtualize-speculatively")))
#else
#define KELDA_RING_CALLS_STRAIGHT
#endif

namespace SchanAccel {

namespace {
Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("SchanAccel"); }
Qit::Seconds defaultTimeout = 60.0;

// The words the request and answer buffers hold from the start; they only grow.
constexpr std::uint32_t kSmall = 16;

// The first `words` words of the buffer, zeroed in place: a message of up to 16 words, which the buffer
// always holds, is cleared by a fixed 64-byte store, with no test of the buffer's size and no call.
inline std::uint32_t* zeroed(std::vector<std::uint32_t>& buf, std::uint32_t words) {
  if (words > kSmall) [[unlikely]] {
    if (buf.size() < words) buf.resize(words);
    std::memset(buf.data(), 0, std::size_t(words) * sizeof(std::uint32_t));
    return buf.data();
  }
  std::memset(buf.data(), 0, kSmall * sizeof(std::uint32_t));
  return buf.data();
}

// The chips of a mask in id order: its set bits, two words at a time (chips 0 to 63, then 64 to 127), walked
// in registers.
class MaskChips {
 public:
  // A mask's bits as the walk takes them (kept so for a request written ahead).
  struct Bits {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
  };
  static Bits bitsOf(Fapmask const& mask) {
    static_assert(Fapmask::words == 4);
    return {mask.word(0) | std::uint64_t{mask.word(1)} << 32,
            mask.word(2) | std::uint64_t{mask.word(3)} << 32};
  }
  explicit MaskChips(Bits const& bits) : bits_(bits.low), high_(bits.high) {}
  // The next chip's id (below 128) into *id; false after the last.
  bool next(std::uint32_t* id) {
    if (bits_ == 0) {
      if (high_ == 0) return false;
      bits_ = high_;
      high_ = 0;
      base_ = 64;
    }
    *id = base_ + static_cast<std::uint32_t>(std::countr_zero(bits_));
    bits_ &= bits_ - 1;
    return true;
  }

 private:
  std::uint64_t bits_;
  std::uint64_t high_;
  std::uint32_t base_ = 0;
};
}  // namespace

Qit::Seconds CmdRing::defaultCompletionTimeout() { return defaultTimeout; }
void CmdRing::defaultCompletionTimeoutIs(Qit::Seconds seconds) { defaultTimeout = seconds > 0 ? seconds : 0; }

void CmdRing::completionTimeoutIs(Qit::Seconds seconds) {
  completionTimeout_ = seconds > 0 ? seconds : 0;
  // Batches already in flight keep the deadline they were given.
}

CmdRing::ExpiryTimer::ExpiryTimer(CmdRing* ring)
    : NotifieeConst(Qit::activityManager()->clock()), ring_(ring) {}

bool SchanErrorInterpreter::errorState(FapId fapId, SchanResult const& result, AccelErrorState* error) const {
  if (!result.failed) return false;
  error->fapId = fapId;
  error->kind = AccelErrorState::schanError;
  error->failedAddr = result.failedAddr;
  error->errorCode = result.errorCode;
  return true;
}

Qit::Ptr<CmdRingConfig> CmdRingConfig::cmdRingConfigIs(Qit::Name const& name, std::uint32_t size) {
  return new CmdRingConfig(name, size);
}

bool CmdRingConfig::doCmdBatchEnq(Qit::Ptr<SchanCmds> const& batch) {
  return doCmdBatchEnq(Qit::Ptr<SchanCmds>(batch));
}

std::uint64_t CmdRingConfig::totalCmds() const {
  return totalCmds_ + (ring_ != nullptr ? ring_->queuedCmds() : 0);
}

Qit::Ptr<CmdRingStatus> CmdRingStatus::cmdRingStatusIs(Qit::Name const& name) {
  return new CmdRingStatus(name);
}

// [[gnu::hot]]: the MAC command road's per-command functions (docs/architecture.md, Conventions).
[[gnu::hot]] void CmdRingStatus::cmdBatchDoneIs(Qit::Ptr<SchanCmds> const& batch) {
  totalCmds_ += batch->cmdCount();
  ++totalBatches_;
  if (watcher_ != nullptr) watcher_->onCmdBatchDone(batch);
}

Qit::Ptr<CmdRing> CmdRing::cmdRingIs(Qit::Ptr<CmdRingConfig> const& config,
                                     Qit::Ptr<CmdRingStatus> const& status,
                                     Qit::Ptr<SchanErrorInterpreter> const& interpreter) {
  return new CmdRing(config, status, interpreter);
}

CmdRing::CmdRing(Qit::Ptr<CmdRingConfig> const& config, Qit::Ptr<CmdRingStatus> const& status,
                 Qit::Ptr<SchanErrorInterpreter> const& interpreter)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()),
      config_(config),
      status_(status),
      interpreter_(interpreter),
      completionTimeout_(defaultTimeout),
      expiry_(this),
      registry_(SchanDeviceRegistry::instance()),
      req_(kSmall),
      resp_(kSmall) {
  QIT_ASSERT(config_);
  QIT_ASSERT(status_);
  QIT_ASSERT(config_->ring_ == nullptr);
  config_->ring_ = this;
}

CmdRing::~CmdRing() { cleanup(); }

void CmdRing::cleanup() {
  stopped_ = true;
  timeMinIs(Qit::infinity);
  expiry_.timeMinIs(Qit::infinity);
  if (config_ && config_->ring_ == this) config_->ring_ = nullptr;
  // Release outside the containers: a batch's destructor may run code that looks at the ring.
  std::vector<Qit::Ptr<SchanCmds>> const queued = queue_.takeAll();
  // The dropped batches were handed to the ring: their commands stay counted.
  if (config_) {
    for (Qit::Ptr<SchanCmds> const& b : queued) config_->totalCmds_ += b->cmdCount();
  }
  std::vector<Lost> lost;
  lost.swap(lost_);
  inFlightWords_ = 0;
}

void CmdRing::enqueueAndArm(Qit::Ptr<SchanCmds>&& batch) {
  queue_.push_back(std::move(batch));
  if (timeMin() == Qit::infinity) timeMinIs(Qit::now());
}

void CmdRing::BatchQueue::makeRoom() {
  std::size_t const places = static_cast<std::size_t>(last_ - items_.get());
  std::size_t const queued = size();
  if (places != 0 && static_cast<std::size_t>(head_ - items_.get()) * 2 >= places) {
    std::copy(head_, tail_, items_.get());
  } else {
    std::size_t const grownPlaces = std::max<std::size_t>(places * 2, 64);
    std::unique_ptr<SchanCmds*[]> grown(new SchanCmds*[grownPlaces]);
    std::copy(head_, tail_, grown.get());
    last_ = grown.get() + grownPlaces;
    items_ = std::move(grown);
  }
  head_ = items_.get();
  tail_ = head_ + queued;
}

std::uint64_t CmdRing::queuedCmds() const {
  std::uint64_t cmds = 0;
  for (SchanCmds const* b : queue_) cmds += b->cmdCount();
  return cmds;
}

[[gnu::hot, gnu::flatten]] KELDA_RING_CALLS_STRAIGHT void CmdRing::onTime() {
  Qit::Ptr<CmdRing> self(this);  // a completion may release the accelerator that holds the ring
  filledAhead_ = nullptr;        // a request written ahead is sent only in the pass that wrote it
  std::size_t todo = queue_.size();
  while (todo > 0 && !stopped_ && !queue_.empty()) {
    // A batch is sized before it runs only while lost batches hold a share of the ring (admission); a
    // batch that is lost itself takes the words its commands asked for while it ran.
    std::uint32_t words = 0;
    if (inFlightWords_ != 0) {
      words = queue_.front()->sizeInCmdRing();
      if (static_cast<std::uint64_t>(inFlightWords_) + words > config_->size()) {
        QTRACE(trace(), 3,
               "CmdRing::onTime " << config_->name() << " full: " << inFlightWords_ << " words in flight");
        return;  // lost completions hold the ring until they time out; nothing more is admitted
      }
    }
    Qit::Ptr<SchanCmds> const batch = queue_.takeFront();
    --todo;
    config_->totalCmds_ += batch->cmdCount();
    // The next batch's command gets its look-ahead hint while this one runs; the two batches after it are
    // fetched now (the first's head command, the second's object), so that the hint finds them warm. Walked
    // by iterator: the queue's index arithmetic costs more than the two steps.
    if (auto ahead = queue_.begin(); ahead != queue_.end() && ++ahead != queue_.end()) {
      if (SchanCmd const* const head = (*ahead)->cmdHead()) Qit::prefetchBytes(head, kCmdAheadBytes);
      if (++ahead != queue_.end()) Qit::prefetchBytes(*ahead, kBatchAheadBytes);
    }
    LostAt at;
    if (run(batch, &at, todo > 0)) {
      status_->cmdBatchDoneIs(batch);
    } else if (!stopped_) {
      if (inFlightWords_ == 0) words = at.words;
      lost_.push_back({batch, Qit::Ptr<SchanCmd>(at.cmd), at.fap, words, Qit::now() + completionTimeout_});
      inFlightWords_ += words;
      armExpiry();
    }
  }
  if (!stopped_ && !queue_.empty()) timeMinIs(Qit::now());
}

void CmdRing::armExpiry() { expiry_.timeMinIs(lost_.empty() ? Qit::infinity : lost_.front().deadline); }

void CmdRing::expireLost() {
  Qit::Ptr<CmdRing> self(this);  // a report may release the accelerator that holds the ring
  Qit::Seconds const now = Qit::now();
  while (!stopped_ && !lost_.empty() && lost_.front().deadline <= now) {
    Lost lost = std::move(lost_.front());
    lost_.erase(lost_.begin());
    inFlightWords_ -= std::min(inFlightWords_, lost.words);
    QTRACE(trace(), 1,
           "CmdRing::expireLost " << config_->name() << " completion time-out on chip " << lost.fap.value()
                                  << ": batch reported failed");
    // The lost command for its chip and the chips after it, then every command that never ran.
    AccelErrorState error;
    error.kind = AccelErrorState::completionTimedOut;
    for (SchanCmd* cmd = lost.cmd.ptr(); cmd != nullptr && !stopped_; cmd = cmd->nextCmd()) {
      std::uint32_t* const req = zeroed(req_, std::max<std::uint32_t>(cmd->dwc_write(), 2));
      cmd->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(req));
      error.failedAddr = cmd->dwc_write() > 1 ? req[1] : 0;
      Fapmask const mask = cmd->fapmask();
      FapId f = cmd == lost.cmd.ptr() ? lost.fap : mask.nextFapId(FapId());
      std::uint32_t const r = cmd->dwc_read();
      for (; !f.isNull() && !stopped_; f = mask.nextFapId(f)) {
        error.fapId = f;
        cmd->handleError(error, lost.batch);
        // As after any other error, the command is handed its (empty) answer, so that one that waits for
        // an answer to report its result is not left waiting.
        if (r > 0 && !stopped_)
          cmd->readRespFromBuf(
              reinterpret_cast<std::uint8_t const*>(zeroed(resp_, std::max<std::uint32_t>(r, 1))));
      }
    }
    if (stopped_) return;
    status_->cmdBatchDoneIs(lost.batch);
  }
  if (stopped_) return;
  armExpiry();
  if (!queue_.empty() && timeMin() == Qit::infinity) timeMinIs(Qit::now());  // the freed share admits more
}

void CmdRing::ahead(SchanCmd const& cmd) {
  std::uint32_t words = 0;
  MaskChips::Bits const mask = MaskChips::bitsOf(cmd.fapmask());
  // Kept at once (the command running now took its own chips before this), so that the mask is not held
  // across the calls below; it counts only where the whole request is written.
  filledAheadLow_ = mask.low;
  filledAheadHigh_ = mask.high;
  // The slot the command before wrote ahead may be the request running now: this hint takes the other.
  std::uint32_t* const slot = ahead_[aheadSlot_].data();
  std::uint32_t id;
  for (MaskChips chips(mask); chips.next(&id);) {
    SchanDevice* const device = registry_.attachedDevice(id);
    if (device == nullptr) continue;
    if (words == 0) {  // the hint is written once, for the first chip that can take it
      std::memset(slot, 0, kAheadWords * sizeof(std::uint32_t));
      aheadSlot_ ^= 1;
      // The whole request where the command can write it now (then not written again when it runs),
      // else the command's own hint.
      AheadRequest const written =
          cmd.fillCmdAheadIntoBuf(reinterpret_cast<std::uint8_t*>(slot), kAheadWords);
      words = written.words;
      if (words != 0) {
        filledAhead_ = &cmd;
        filledAheadReq_ = slot;
        filledAheadWords_ = words;
        filledAheadRead_ = written.readWords;
      } else {
        words = cmd.fillAheadIntoBuf(reinterpret_cast<std::uint8_t*>(slot), kAheadWords);
        if (words == 0) return;
      }
    }
    device->schanAhead(slot, words);
  }
}

bool CmdRing::run(Qit::Ptr<SchanCmds> const& batch, LostAt* lost, bool moreInPass) {
  std::uint32_t words = 0;  // of the commands run so far: the batch's share of the ring should one be lost
  for (SchanCmd* cmd = batch->cmdHead(); cmd != nullptr; cmd = cmd->nextCmd()) {  // the batch holds them
    std::uint32_t w;
    std::uint32_t r;
    MaskChips::Bits chips;
    std::uint32_t const* req;
    // The request the command wrote ahead while the one before it ran, where it still holds, with the sizes
    // and chips it had then, sent from the hint's slot (zeroed beyond it, as the request's is); else asked
    // and written now.
    bool const filled = cmd == filledAhead_ && cmd->filledAheadStill();
    if (filled) {
      w = filledAheadWords_;
      r = filledAheadRead_;
      chips = {filledAheadLow_, filledAheadHigh_};
      req = filledAheadReq_;
    } else {
      w = cmd->dwc_write();
      r = cmd->dwc_read();
      std::uint32_t* const buf = zeroed(req_, std::max<std::uint32_t>(w, 2));
      cmd->fillCmdIntoBuf(reinterpret_cast<std::uint8_t*>(buf));
      req = buf;
    }
    words += w + r;
    filledAhead_ = nullptr;
    // The next command of this pass (of the batch, else the head of the next batch) is shown to its chips
    // now, so that they can fetch what it touches while this one runs and answers.
    SchanCmd const* const next = cmd->nextCmd() != nullptr       ? cmd->nextCmd()
                                 : moreInPass && !queue_.empty() ? queue_.front()->cmdHead()
                                                                 : nullptr;
    if (next != nullptr) ahead(*next);
    // The mask's chips in id order (below 128: the checked chip id is made only where a report names one).
    if (!filled) chips = MaskChips::bitsOf(cmd->fapmask());
    std::uint32_t id;
    for (MaskChips walk(chips); walk.next(&id);) {
      std::uint32_t* const resp = zeroed(resp_, std::max<std::uint32_t>(r, 1));
      SchanDevice* const device = registry_.attachedDevice(id);
      if (device == nullptr) {
        FapId const f(id);
        AccelErrorState error;
        error.fapId = f;
        error.kind = AccelErrorState::noCoprocessor;
        error.failedAddr = w > 1 ? req[1] : 0;
        QTRACE(trace(), 3,
               "CmdRing::run " << config_->name() << " no attached coprocessor for chip " << f.value());
        cmd->handleError(error, batch);
      } else {
        SchanResult const result = device->schanExecute(req, w, resp, r);
        if (!result.completed) {
          QTRACE(trace(), 3, "CmdRing::run " << config_->name() << " completion lost on chip " << id);
          lost->cmd = cmd;
          lost->fap = FapId(id);
          // The commands after it never ran: their words are still the batch's.
          for (SchanCmd* rest = cmd->nextCmd(); rest != nullptr; rest = rest->nextCmd())
            words += rest->dwc_write() + rest->dwc_read();
          lost->words = words;
          return false;
        }
        // Only a failed message is an error to interpret.
        if (result.failed && interpreter_) {
          AccelErrorState error;
          if (interpreter_->errorState(FapId(id), result, &error)) cmd->handleError(error, batch);
        }
      }
      if (stopped_) return false;
      if (r > 0) cmd->readRespFromBuf(reinterpret_cast<std::uint8_t const*>(resp));
      if (stopped_) return false;
    }
  }
  return true;
}

}  // namespace SchanAccel
