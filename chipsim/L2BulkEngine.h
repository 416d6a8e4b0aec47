// The simulated chip's L2 bulk engine: a pass over the L2 table that matches every entry against an
// image under a mask and deletes, rewrites or just reports the entries that match.
//
// The engine reads its images from the chip's memories "l2BulkMatchData", "l2BulkMatchMask",
// "l2BulkReplaceData" and "l2BulkReplaceMask" (one-entry memories on chip types 0 and 4, the entries of
// the bulk memory on chip types 1 to 3) and is driven through the register "l2BulkControlReg", read and
// written through the L2_BULK_CONTROL view of the chip's type:
//
//   a write with start      takes the images as they are then and starts a walk of the L2 table's first
//                           numEntries slots (all of them where the register has no such field); start
//                           while a walk runs restarts it with the new images
//   a write of stop         ends the walk under way where it is (the register keeps the written value,
//                           so it reads back with its complete bit set)
//   end of the walk         the register reads back with complete set and start clear
//
// An entry matches when it is valid (bit 1, the valid bit of every single-wide layout and of a double-wide
// entry's first half) and (entry & matchMask) == (matchData & matchMask). On a chip with double-wide
// entries ("l2EntryDwide", chip type 3), the walk meets each one at the even slot of its pair and matches
// all its words against the images (as wide as it); its FIFO record is a wide one at that slot. The
// register's action decides what happens to it: none (reported as BULK_NO_ACTION), delete (the slot is
// zeroed; BULK_DELETE with the image it held) or replace (entry = entry & ~replaceMask | replaceData &
// replaceMask; BULK_REPLACE with the new image). With l2ModFifoRecord set, every entry acted on gives one
// record to the modification FIFO, if the engine was given one.
//
// A walk is not instantaneous: it advances on the loop's clock, entriesPerSecond() slots per second in
// steps of stepSeconds, so that the programmer's polling, its time-out and its abort meet a walk under
// way. stalledIs(true) freezes the walk where it is (a chip whose engine hangs). walksAtOnceIs(true) makes
// it the chip an agent told it runs on simulated chips expects (its programmers take a started walk as
// complete at their first poll): every walk runs to its end within the write that starts it.
//
// Installed on one chip (its register-write observer), which it borrows and must outlive it, as the FIFO.
#pragma once

#include <cstdint>
#include <vector>

#include "Qit/Clock.h"
#include "chipsim/Chip.h"

namespace ChipSim {

class L2ModFifo;

class L2BulkEngine : private Qit::Clock::NotifieeConst {
 public:
  static constexpr double stepSeconds = 0.001;
  static constexpr double defaultEntriesPerSecond = 4.0e6;

  explicit L2BulkEngine(Chip& chip, L2ModFifo* fifo = nullptr);
  ~L2BulkEngine() override;
  L2BulkEngine(L2BulkEngine const&) = delete;
  L2BulkEngine& operator=(L2BulkEngine const&) = delete;

  bool walking() const { return walking_; }
  // Slots examined by the walk under way (or the last one), and the slots it covers.
  std::uint32_t position() const { return position_; }
  std::uint32_t walkEnd() const { return end_; }

  bool stalled() const { return stalled_; }
  void stalledIs(bool stalled);
  double entriesPerSecond() const { return entriesPerSecond_; }
  void entriesPerSecondIs(double rate);
  bool walksAtOnce() const { return atOnce_; }
  void walksAtOnceIs(bool atOnce) { atOnce_ = atOnce; }

  // Walks started, completed and stopped; entries matched and FIFO records given.
  std::uint64_t started() const { return started_; }
  std::uint64_t completed() const { return completed_; }
  std::uint64_t stopped() const { return stopped_; }
  std::uint64_t matched() const { return matched_; }
  std::uint64_t records() const { return records_; }

  // Runs the walk under way to its end at once (for benchmarks and scenarios that do not time it).
  void finish();

 private:
  void onTime() override;
  void regWritten(RegisterDef const& reg, std::uint64_t value);
  void start(std::uint32_t control);
  void advance(std::uint32_t slots);
  // Matches and acts on one entry: `index` of a memory (the table's, or the double-wide one), at table
  // slot `slot`.
  void visit(Chip::Storage const& memory, std::uint32_t index, std::uint32_t slot, bool wide);
  void complete();
  std::vector<std::uint32_t> image(char const* memory) const;

  Chip& chip_;
  L2ModFifo* fifo_;
  std::uint32_t chipType_;
  MemoryRegion const* table_;
  MemoryRegion const* wide_;  // "l2EntryDwide", on chips with double-wide entries
  Chip::Storage tableStorage_, wideStorage_;
  std::uint32_t imageWords_;  // the images' width: the widest entry
  std::vector<std::uint32_t> matchData_, matchMask_, replaceData_, replaceMask_;
  std::uint32_t control_ = 0;
  std::uint8_t action_ = 0;
  bool fifoRecord_ = false;
  bool walking_ = false;
  bool stalled_ = false;
  bool atOnce_ = false;
  double entriesPerSecond_ = defaultEntriesPerSecond;
  double credit_ = 0;  // slots earned by the clock and not walked yet
  std::uint32_t position_ = 0;
  std::uint32_t end_ = 0;
  std::uint64_t started_ = 0, completed_ = 0, stopped_ = 0, matched_ = 0, records_ = 0;
};

}  // namespace ChipSim
