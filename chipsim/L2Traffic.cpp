#include "chipsim/L2Traffic.h"

#include <algorithm>
#include <cmath>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/ChipClock.h"
#include "chipsim/L2ModFifo.h"
#include "chipsim/L2SourceHits.h"
#include "chipsim/L2Table.h"

namespace ChipSim {

namespace {

Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("ChipSim"); }

constexpr std::uint32_t maxEntryWords = 8;
constexpr std::uint64_t macMask = 0xffffffffffffull;
// The key type of an entry keyed by VFI, and the destination type of a virtual port group.
constexpr std::uint8_t vfiKeyType = 3;
constexpr std::uint8_t vpDestType = 2;

}  // namespace

L2Traffic::L2Traffic(Chip& chip, L2Table& table, L2SourceHits& hits, L2ModFifo* fifo)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()),
      chip_(chip),
      xlate_(chip),
      table_(table),
      hits_(hits),
      fifo_(fifo),
      chipType_(KeldaCentral::getChipType(chip.chipModel())),
      l2_(chip.memory("l2Entry")),
      fifoEnable_(chip.registerDef("l2FifoEnableReg")),
      recordBytes_(L2ModFifo::recordBytes(chip.chipModel())) {
  QIT_ASSERT(l2_ != nullptr && l2_->entryWords <= maxEntryWords);
  l2Storage_ = chip.storage(*l2_);
  if (auto p = KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2Entry)) {
    variant_ = static_cast<std::uint8_t>(p->version());
  }
}

L2Traffic::~L2Traffic() = default;

bool L2Traffic::fifoLearnEnabled() const {
  // Bit 1 of the FIFO enable register is the learn bit on every chip type.
  return fifoEnable_ != nullptr &&
         (chip_.image().reg(ChipImage::key(fifoEnable_->dstBlk, fifoEnable_->accType, fifoEnable_->addr)) &
          0x2u) != 0;
}

std::uint64_t L2Traffic::queued() const {
  std::uint64_t n = 0;
  for (Offer const& o : offers_) n += o.frames.count - o.done;
  return n;
}

namespace {

// What the counters gained from `before` to `now`, added to `to`.
void addSince(L2Traffic::Counters& to, L2Traffic::Counters const& now, L2Traffic::Counters const& before) {
  to.frames += now.frames - before.frames;
  to.learned += now.learned - before.learned;
  to.moved += now.moved - before.moved;
  to.tableFull += now.tableFull - before.tableFull;
  to.notLearned += now.notLearned - before.notLearned;
  to.records += now.records - before.records;
  to.sourceHits += now.sourceHits - before.sourceHits;
  to.destinationHits += now.destinationHits - before.destinationHits;
  to.toVirtualPort += now.toVirtualPort - before.toVirtualPort;
  to.flooded += now.flooded - before.flooded;
  to.vfiFrames += now.vfiFrames - before.vfiFrames;
}

}  // namespace

std::uint64_t L2Traffic::offer(Frames const& frames) {
  if (frames.count == 0) return 0;
  Frames f = frames;
  if (f.sources == 0) f.sources = 1;
  bool const idle = offers_.empty();
  std::uint64_t const id = ++lastOffer_;
  offers_.push_back({f, 0, 0, id});
  if (f.tallied) tallies_[id] = Tally{};
  if (!idle) return id;
  if (f.rate <= 0) {
    forward(f.count);
  } else {
    offers_.front().start = Qit::now();
    timeMinIs(Qit::now() + stepSeconds);
  }
  return id;
}

L2Traffic::Tally const* L2Traffic::tally(std::uint64_t offer) const {
  auto const it = tallies_.find(offer);
  return it == tallies_.end() ? nullptr : &it->second;
}

void L2Traffic::forgetTally(std::uint64_t offer) { tallies_.erase(offer); }

void L2Traffic::finish() {
  while (!offers_.empty()) forward(offers_.front().frames.count - offers_.front().done);
  timeMinIs(Qit::infinity);
}

void L2Traffic::onTime() {
  if (offers_.empty()) return;
  // The frames due by now at the offer's rate, from when it began.
  Offer const& o = offers_.front();
  double const due = std::floor((Qit::now() - o.start) * o.frames.rate + 1e-6);
  std::uint64_t const total = std::min<std::uint64_t>(o.frames.count, static_cast<std::uint64_t>(due));
  forward(total > o.done ? total - o.done : 0);
  if (!offers_.empty()) timeMinIs(Qit::now() + stepSeconds);
}

// Forwards up to `frames` frames of the offer at the head; an offer done makes way for the next, which
// runs at once when it has no rate.
void L2Traffic::forward(std::uint64_t frames) {
  ChipClock::Scope const chipTime;
  while (frames > 0 && !offers_.empty()) {
    Offer& o = offers_.front();
    Counters const before = counters_;
    std::uint64_t const n = std::min(frames, o.frames.count - o.done);
    // The pass's frames as the ingress classifies them: their VLAN, or their VFI.
    Frames f = o.frames;
    Pass pass;
    pass.in = xlate_.ingress(f.port, f.trunk, f.vlan);
    f.vlan = pass.in.vlan;
    pass.keyType = pass.in.vfi ? vfiKeyType : 0;
    pass.dstBucket = table_.bucketOf(keyOf(pass.keyType, f.vlan, f.dstMac));
    // The sources and their buckets, kAhead frames ahead of the frame forwarded. The frames are hashed in
    // order: the source's index among the offer's sources is counted on, not divided out per frame.
    std::uint64_t sources[kAhead];
    std::uint32_t ahead[kAhead];
    // A pass of at least as many frames as the table has words of 64 slots has the source-hit words set
    // once it ends (L2SourceHits::burstIs), in order: each frame then reaches no word of them (their look
    // at the end costs less than a frame's reach of them at random).
    bool const burst = n >= l2_->entries / 64 && hits_.burstIs(true);
    std::size_t const copies = burst ? 0 : std::min(hits_.hitSaStorage().size(), pass.hitWords.size());
    std::uint64_t nextSource = o.done % o.frames.sources;
    auto const hashed = [&](std::uint64_t i) {
      std::uint64_t const src = (o.frames.srcMac + nextSource) & macMask;
      if (++nextSource == o.frames.sources) nextSource = 0;
      sources[i % kAhead] = src;
      std::uint32_t const b = table_.bucketOf(keyOf(pass.keyType, f.vlan, src));
      std::uint32_t const first = b * L2Table::bucketSlots;
      // Taken again while empty: the pass's first learn may make the blocks.
      if (pass.table.flags == nullptr) pass.table = chip_.ahead(l2Storage_);
      pass.table.fetch(first, L2Table::bucketSlots * 4 * l2_->entryWords);
      // A source-hit word covers four slots: two of them cover the bucket.
      for (std::size_t c = 0; c < copies; ++c) {
        if (pass.hitWords[c].flags == nullptr) pass.hitWords[c] = chip_.ahead(hits_.hitSaStorage()[c]);
        pass.hitWords[c].fetch(first / 4, 8);
      }
      return b;
    };
    // Each source of the pass is learned or moves at most once, each into a slot of its own: room for that
    // many records up front, so that a burst of learning does not keep moving the FIFO's pending ones.
    if (fifo_ != nullptr && recordBytes_ != 0) {
      pass.fifoLearns = fifoLearnEnabled();
      if (*pass.fifoLearns)
        fifo_->roomFor(chip_.modId(), chip_.chipModel(),
                       std::min<std::uint64_t>({n, o.frames.sources, l2_->entries}));
    }
    for (std::uint64_t i = 0; i < n && i < kAhead; ++i) ahead[i] = hashed(i);
    for (std::uint64_t i = 0; i < n; ++i) {
      std::uint64_t const src = sources[i % kAhead];
      std::uint32_t const bucket = ahead[i % kAhead];
      if (i + kAhead < n) ahead[i % kAhead] = hashed(i + kAhead);
      frame(f, src, pass, bucket);
    }
    if (burst) hits_.burstIs(false);
    o.done += n;
    frames -= n;
    if (o.frames.tallied) {
      if (auto const t = tallies_.find(o.id); t != tallies_.end()) {
        addSince(t->second.counts, counters_, before);
        t->second.done = o.done >= o.frames.count;
      }
    }
    if (o.done < o.frames.count) break;
    offers_.pop_front();
    if (offers_.empty()) break;
    offers_.front().start = Qit::now();
    if (offers_.front().frames.rate <= 0) frames = offers_.front().frames.count;
  }
}

L2Traffic::Entry L2Traffic::learnedEntry(Pass const& pass, std::uint16_t vlan, std::uint64_t mac,
                                         std::uint32_t port, std::int32_t trunk) const {
  Entry w{};
  KeldaL2::withView<KeldaL2::L2Entry>(chipType_, reinterpret_cast<std::uint8_t*>(w.data()),
                                      static_cast<std::uint16_t>(4 * l2_->entryWords), false, variant_,
                                      [&](auto& e) KELDA_VIEW_LAMBDA {
                                        if (e.isValidValid()) {
                                          e.validIs(1);
                                          e.keyTypeIs(pass.keyType);
                                        } else {
                                          e.valid0Is(1);
                                          e.keyType0Is(pass.keyType);
                                        }
                                        e.macAddrIs(Nexo::EthAddr::fromU64(mac));
                                        if (pass.in.vfi) {
                                          // The VFI in the key's VLAN bits, the source virtual port as
                                          // the destination.
                                          e.vfiIs(vlan);
                                          e.destTypeIs(vpDestType);
                                          e.vpgIs(pass.in.svp);
                                        } else if (trunk >= 0) {
                                          e.vlanIdIs(vlan);
                                          // A member of a trunk learns the source on the trunk.
                                          if (e.isTValid()) {
                                            e.tIs(1);
                                          } else {
                                            e.destTypeIs(1);
                                          }
                                          e.tgidIs(static_cast<std::uint16_t>(trunk));
                                        } else {
                                          e.vlanIdIs(vlan);
                                          e.moduleIdIs(static_cast<std::uint8_t>(chip_.modId()));
                                          e.portNumIs(static_cast<std::uint8_t>(port));
                                        }
                                        e.hitsaIs(1);
                                        e.localSaIs(1);
                                      });
  return w;
}

[[gnu::always_inline]] inline L2Traffic::Entry L2Traffic::learnedEntry(Frames const& f, std::uint64_t mac,
                                                                       Pass& pass) const {
  if (!pass.learned) pass.learned = learnedEntry(pass, f.vlan, 0, f.port, f.trunk);
  Entry w = *pass.learned;
  table_.macIs(w.data(), mac);
  return w;
}

[[gnu::always_inline]] inline void L2Traffic::record(std::uint32_t slot, Entry const& entry, Pass& pass) {
  if (fifo_ == nullptr || recordBytes_ == 0) return;
  if (!pass.fifoLearns) pass.fifoLearns = fifoLearnEnabled();
  if (!*pass.fifoLearns) return;
  fifo_->recordIs(chip_.modId(), chip_.chipModel(), KeldaL2::L2MOD_OP_LEARN, slot, entry.data(),
                  l2_->entryWords);
  ++counters_.records;
}

void L2Traffic::known(Frames const& f, std::uint64_t src, std::uint32_t slot, bool learnable, bool moves,
                      Pass& pass) {
  Entry w{};
  chip_.loadEntry(l2Storage_, slot, w.data(), l2_->entryWords);
  bool const stays = KeldaL2::withView<KeldaL2::L2Entry>(
      chipType_, reinterpret_cast<std::uint8_t*>(w.data()), static_cast<std::uint16_t>(4 * l2_->entryWords),
      true, variant_, [&](auto const& e) KELDA_VIEW_LAMBDA {
        bool const fixed = (e.isStaticBitValid() ? e.staticBit() : e.staticBit0()) != 0 ||
                           (e.isSrcDiscardValid() && e.srcDiscard() != 0);
        if (pass.in.vfi) {
          // A VFI's source stays while it arrives from the virtual port it was learned at.
          bool const here = e.isVpgValid() && e.destType() == vpDestType && e.vpg() == pass.in.svp;
          return fixed || here;
        }
        // A source stays where it is while it arrives there: on the same port of this module, or on any
        // member of the trunk it was learned on.
        bool const trunk = (e.isTValid() && e.t() != 0) || (!e.isTValid() && e.destType() == 1);
        bool const elsewhere = trunk ? static_cast<std::int32_t>(e.tgid()) != f.trunk
                                     : f.trunk >= 0 || e.moduleId() != chip_.modId() || e.portNum() != f.port;
        return fixed || !elsewhere;
      });
  if (stays || !learnable) return;
  if (!moves) {
    ++counters_.notLearned;
    return;
  }
  Entry const moved = learnedEntry(pass, f.vlan, src, f.port, f.trunk);
  chip_.storeEntry(l2Storage_, slot, moved.data(), l2_->entryWords);
  ++counters_.moved;
  QTRACE(trace(), 5,
         "L2Traffic modId " << chip_.modId() << " station move of " << std::hex << src << std::dec
                            << (pass.in.vfi ? " vfi " : " vlan ") << f.vlan << " to port " << f.port
                            << " (trunk " << f.trunk << ", virtual port " << pass.in.svp << ") slot "
                            << slot);
  record(slot, moved, pass);
}

L2Table::Key L2Traffic::keyOf(std::uint8_t keyType, std::uint16_t vlanOrVfi, std::uint64_t mac) {
  L2Table::Key key;
  key.keyType = keyType;
  key.vlanOrVfi = vlanOrVfi;
  key.mac = mac & macMask;
  return key;
}

void L2Traffic::frame(Frames const& f, std::uint64_t src, Pass& pass, std::uint32_t srcBucket) {
  ++counters_.frames;
  if (pass.in.vfi) ++counters_.vfiFrames;
  // A switch chip learns no multicast source (the group bit, bit 40 of the address) and no all-zero one.
  bool const learnable = f.vlan != 0 && ((src >> 40) & 1u) == 0 && src != 0 && f.port <= 0x7f;
  if (learnable && !pass.portLearns) {
    if (pass.in.vfi) {
      // A virtual port's learning is its SOURCE_VP entry's, not the port's.
      pass.portLearns = pass.in.learnsNew();
      pass.portMoves = pass.in.learnsMove();
    } else {
      pass.portLearns = !learnFilter_ || learnFilter_(f.port);
      pass.portMoves = pass.portLearns;
    }
    pass.dstAt.reset();
  }
  bool const learns = learnable && *pass.portLearns;
  bool const moves = learnable && *pass.portMoves;
  // One scan of the source's bucket finds it, or where it would be learned.
  L2Table::Probe const p = table_.probe(keyOf(pass.keyType, f.vlan, src), srcBucket);
  if (p.found()) {
    ++counters_.sourceHits;
    known(f, src, p.at, learnable, moves, pass);
    hits_.validSourceSeenIs(p.at);
  } else if (learnable) {
    if (!learns) {
      ++counters_.notLearned;
    } else if (!p.hasFree()) {
      ++counters_.tableFull;
      QTRACE(trace(), 5,
             "L2Traffic modId " << chip_.modId() << " bucket full, " << std::hex << src << std::dec
                                << (pass.in.vfi ? " vfi " : " vlan ") << f.vlan << " not learned");
    } else {
      Entry const entry = learnedEntry(f, src, pass);
      table_.storeAt(p.free, entry.data(), false);
      ++counters_.learned;
      record(p.free, entry, pass);
      hits_.learnedSourceSeenIs(p.free);
      if (src == (f.dstMac & macMask)) pass.dstAt.reset();
    }
  }
  if (!pass.dstAt) {
    L2Table::Probe const d = table_.probe(keyOf(pass.keyType, f.vlan, f.dstMac), pass.dstBucket);
    pass.dstAt = d.found() ? std::optional<std::uint32_t>(d.at) : std::nullopt;
  }
  if (std::optional<std::uint32_t> const at = *pass.dstAt) {
    if (dstHit_.size() < l2_->entries) dstHit_.resize(l2_->entries, false);
    dstHit_[*at] = true;
    ++counters_.destinationHits;
    if (pass.in.vfi && atVirtualPort(*at)) ++counters_.toVirtualPort;
  } else {
    ++counters_.flooded;
  }
}

bool L2Traffic::atVirtualPort(std::uint32_t slot) const {
  Entry w{};
  chip_.loadEntry(l2Storage_, slot, w.data(), l2_->entryWords);
  return KeldaL2::withView<KeldaL2::L2Entry>(
      chipType_, reinterpret_cast<std::uint8_t*>(w.data()), static_cast<std::uint16_t>(4 * l2_->entryWords),
      true, variant_, [&](auto const& e) KELDA_VIEW_LAMBDA {
        return e.isVpgValid() && e.destType() == vpDestType && !e.macAddr().isMulticast();
      });
}

}  // namespace ChipSim
