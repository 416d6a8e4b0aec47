// The simulated chip's forwarding of offered frames: hardware learning, station moves and hit bits.
//
// Role on the learn road: this is where it starts. A test or a scenario offers frames to one chip (its
// module is the ingress module) on an ingress port and VLAN, with a source and a destination MAC, a count
// and a rate. For each frame, as the chip's ingress pipeline does:
//
//   source unknown, learning on       a learned entry (valid, VLAN key, MAC, this module and port, or the
//   for the port                      trunk of a port that is a trunk member; hitsa and localSa set) goes
//                                     into the chip's L2 table through its hash and bucket
//                                     (ChipSim::L2Table); a full bucket is counted and the frame is not
//                                     learned; a learn record (L2MOD_OP_LEARN) goes to the modification
//                                     FIFO when the chip's FIFO enable register has its learn bit set
//   source known on another module    a station move (learning on): the entry is rewritten for this module
//   or port (for a trunk entry: on a  and port (or trunk) and a learn record written likewise; a trunk's
//   port not of its trunk), not       source arriving on any member of the trunk stays
//   static
//   any frame whose source is in the  the source is seen on this module: the entry's hitsa and localSa and
//   table                             its source-hit word are set (ChipSim::L2SourceHits), which the aging
//                                     pass matches
//   destination in the table          the destination is hit: the chip's destination-hit bit of that slot
//   destination unknown               the frame is flooded (counted)
//
// Learning per port follows a filter the owner installs (all ports learn without one): the harness reads
// the chip layer's port learn status there. A frame on VLAN 0 or with a multicast source learns nothing.
// Frames of one offer cycle through `sources` consecutive source MACs from `srcMac`. Before any of it the
// chip's ingress (ChipSim::VlanXlateLookup) classifies the frames of a pass: its VLAN translation may give
// them another VLAN, in which they are then forwarded and learned (VLAN-keyed, bridge entries, key type 0);
// an entry carrying a source virtual port puts them into their VLAN's VFI with that port. Such frames are
// learned in the VFI form: key type 3, the VFI in the key's VLAN bits, the source virtual port as the
// destination (`vpg`, destination type 2), with the learn record in that form; whether a new source is
// learned, and whether a known one from another virtual port moves to this one, is the SOURCE_VP entry's
// CML bits' (the port's learn filter is not asked); their destination is looked up by VFI, and a hit on an
// entry at a virtual port (a remote host behind its VTEP) is counted apart. With a rate the frames go on
// the loop's clock in steps of stepSeconds, each step forwarding those due by then (the first 1/rate after
// the offer reached the head of the queue); without one they all go at once. Offers run in order: one made
// while another is under way waits for it. A tallied offer keeps its own counts beside the chip's.
//
// Borrows the chip, its table, its source hits and the FIFO (which may be null: no records), all of which
// must outlive it. Owns its queue of offers and the destination-hit bits.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Qit/Clock.h"
#include "chipsim/Chip.h"
#include "chipsim/L2Table.h"
#include "chipsim/VlanXlateLookup.h"

namespace ChipSim {

class L2ModFifo;
class L2SourceHits;

class L2Traffic : private Qit::Clock::NotifieeConst {
 public:
  static constexpr double stepSeconds = 0.001;

  struct Frames {
    std::uint32_t port = 0;   // the ingress port on this chip
    std::uint16_t vlan = 1;   // as the frames arrive; the chip's VLAN translation may give them another
    std::int32_t trunk = -1;  // the trunk the port is a member of (-1: none), 0 to 1023
    std::uint64_t srcMac = 0;
    std::uint64_t dstMac = 0;
    std::uint64_t count = 1;    // frames
    std::uint32_t sources = 1;  // frame i comes from srcMac + i % sources
    double rate = 0;            // frames per second; 0: all at once
    bool tallied = false;       // keep the offer's own counts (tally) until the owner forgets them
  };

  struct Counters {
    std::uint64_t frames = 0;
    std::uint64_t learned = 0;     // new sources placed in the table
    std::uint64_t moved = 0;       // station moves
    std::uint64_t tableFull = 0;   // new sources not learned: their bucket was full
    std::uint64_t notLearned = 0;  // new or moved sources on a port that does not learn
    std::uint64_t records = 0;     // learn records given to the FIFO
    std::uint64_t sourceHits = 0;  // frames whose source was in the table
    std::uint64_t destinationHits = 0;
    std::uint64_t toVirtualPort = 0;  // of them, to an entry at a virtual port (a host behind a VTEP)
    std::uint64_t flooded = 0;        // destination unknown
    std::uint64_t vfiFrames = 0;      // frames classified into a VFI
  };

  L2Traffic(Chip& chip, L2Table& table, L2SourceHits& hits, L2ModFifo* fifo);
  // Whether every frame offered has been forwarded.
  bool idle() const { return offers_.empty(); }
  ~L2Traffic() override;
  L2Traffic(L2Traffic const&) = delete;
  L2Traffic& operator=(L2Traffic const&) = delete;

  // Whether a port learns; null: every port does.
  using LearnFilter = std::function<bool(std::uint32_t port)>;
  void learnFilterIs(LearnFilter filter) { learnFilter_ = std::move(filter); }

  // Queues the frames (an offer behind another waits for it) and answers the offer's number, by which a
  // tallied offer's own counts are read (0: nothing was offered).
  std::uint64_t offer(Frames const& frames);
  // Frames offered and not forwarded yet.
  std::uint64_t queued() const;
  // What a tallied offer did so far, counted on the chip's counters while its frames were forwarded, and
  // whether all of them are; null for an offer not tallied or forgotten.
  struct Tally {
    Counters counts;
    bool done = false;
  };
  Tally const* tally(std::uint64_t offer) const;
  void forgetTally(std::uint64_t offer);
  // Forwards everything queued at once.
  void finish();

  Counters const& counters() const { return counters_; }
  // The destination-hit bit of an L2 table slot (set by a frame to that entry's MAC).
  bool destinationHit(std::uint32_t slot) const { return slot < dstHit_.size() && dstHit_[slot]; }
  // Whether the chip's FIFO enable register lets it report learns.
  bool fifoLearnEnabled() const;

 private:
  void onTime() override;
  void forward(std::uint64_t frames);
  // An entry image of the table, the widest single-wide layout's words.
  using Entry = std::array<std::uint32_t, 8>;
  // What the frames of an offer forwarded together share: the learn filter's answer and whether the FIFO
  // enable register lets the chip report learns (nothing runs between them that could change either), and
  // the bucket of their destination.
  struct Pass {
    VlanXlateLookup::Ingress in;  // the frames' classification
    std::uint8_t keyType = 0;     // of their keys: 0 (by VLAN) or 3 (by VFI)
    std::optional<bool> portLearns;
    std::optional<bool> portMoves;
    std::optional<bool> fifoLearns;
    std::uint32_t dstBucket = 0;
    // The destination's slot, once looked up: it stays until a source of the destination's MAC address
    // is learned (the pass's other changes keep every key where it is) or the learn filter is asked.
    std::optional<std::optional<std::uint32_t>> dstAt;
    // The entry a source of the offer's VLAN and port is learned as, with a MAC address of zero; made when
    // the first source is learned.
    std::optional<Entry> learned;
    // Where the sources' buckets and their source-hit words are, fetched ahead (Chip::Ahead).
    Chip::Ahead table;
    std::array<Chip::Ahead, 3> hitWords;
  };
  // A frame of an offer from source MAC address `src` (frame i of the offer comes from srcMac plus i modulo
  // its sources, within 48 bits), whose bucket the pass has hashed.
  void frame(Frames const& f, std::uint64_t src, Pass& pass, std::uint32_t srcBucket);
  // A pass hashes the sources' buckets this many frames ahead and has the processor fetch them and their
  // source-hit words meanwhile: far enough (a microsecond or so of frames) for a fetch that also misses the
  // address translation cache, as most do in a large table of small pages.
  static constexpr std::uint32_t kAhead = 16;
  static L2Table::Key keyOf(std::uint8_t keyType, std::uint16_t vlanOrVfi, std::uint64_t mac);
  // The entry a source learned on `port` (a member of `trunk`, or -1) becomes: the port's, or the trunk's;
  // for frames of a VFI, the VFI-keyed entry at their source virtual port.
  Entry learnedEntry(Pass const& pass, std::uint16_t vlan, std::uint64_t mac, std::uint32_t port,
                     std::int32_t trunk) const;
  // The same for a new source of a pass: the pass's entry with the source's MAC address.
  Entry learnedEntry(Frames const& f, std::uint64_t mac, Pass& pass) const;
  // A known source's entry at `slot`: moves it to this port where it may move.
  void known(Frames const& f, std::uint64_t src, std::uint32_t slot, bool learnable, bool moves, Pass& pass);
  void record(std::uint32_t slot, Entry const& entry, Pass& pass);
  // Whether the entry at a slot forwards to a virtual port group.
  bool atVirtualPort(std::uint32_t slot) const;

  Chip& chip_;
  VlanXlateLookup xlate_;
  L2Table& table_;
  L2SourceHits& hits_;
  L2ModFifo* fifo_;
  std::uint32_t chipType_;
  std::uint8_t variant_ = 0;
  MemoryRegion const* l2_;
  Chip::Storage l2Storage_;
  RegisterDef const* fifoEnable_;  // the FIFO enable register, where the chip has one
  std::uint32_t recordBytes_;      // of the chip model's FIFO records (0: none)
  LearnFilter learnFilter_;
  struct Offer {
    Frames frames;
    std::uint64_t done = 0;
    double start = 0;  // when it reached the head of the queue
    std::uint64_t id = 0;
  };
  std::deque<Offer> offers_;
  std::uint64_t lastOffer_ = 0;
  std::map<std::uint64_t, Tally> tallies_;  // of the tallied offers not forgotten, by number
  std::vector<bool> dstHit_;
  Counters counters_;
};

}  // namespace ChipSim
