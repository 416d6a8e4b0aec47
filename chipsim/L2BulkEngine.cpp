#include "chipsim/L2BulkEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2BulkControlReg.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chipsim/L2ModFifo.h"

namespace ChipSim {

namespace {

Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("ChipSim"); }

constexpr std::uint32_t maxEntryWords = 8;

}  // namespace

L2BulkEngine::L2BulkEngine(Chip& chip, L2ModFifo* fifo)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()),
      chip_(chip),
      fifo_(fifo),
      chipType_(KeldaCentral::getChipType(chip.chipModel())),
      table_(chip.memory("l2Entry")),
      wide_(chip.memory("l2EntryDwide")) {
  QIT_ASSERT(table_ != nullptr && table_->entryWords <= maxEntryWords);
  QIT_ASSERT(wide_ == nullptr || wide_->entryWords <= maxEntryWords);
  imageWords_ = std::max(table_->entryWords, wide_ != nullptr ? wide_->entryWords : 0u);
  tableStorage_ = chip_.storage(*table_);
  if (wide_ != nullptr) wideStorage_ = chip_.storage(*wide_);
  QIT_ASSERT(chip_.registerDef("l2BulkControlReg") != nullptr);
  chip_.regWriteObserverIs([this](RegisterDef const& r, std::uint64_t v) { regWritten(r, v); });
}

L2BulkEngine::~L2BulkEngine() { chip_.regWriteObserverIs(nullptr); }

void L2BulkEngine::stalledIs(bool stalled) {
  stalled_ = stalled;
  if (walking_ && !stalled_) timeMinIs(Qit::now() + stepSeconds);
}

void L2BulkEngine::entriesPerSecondIs(double rate) {
  QIT_ASSERT(rate > 0);
  entriesPerSecond_ = rate;
}

std::vector<std::uint32_t> L2BulkEngine::image(char const* memory) const {
  std::vector<std::uint32_t> words(imageWords_, 0);
  if (MemoryRegion const* m = chip_.memory(memory)) {
    chip_.loadEntry(*m, 0, words.data(), std::min(m->entryWords, imageWords_));
  }
  return words;
}

void L2BulkEngine::regWritten(RegisterDef const& reg, std::uint64_t value) {
  if (reg.name != "l2BulkControlReg") return;
  auto word = static_cast<std::uint32_t>(value);
  KeldaL2::L2BulkControlReg const r(chipType_, reinterpret_cast<std::uint8_t*>(&word), 4, true, 0);
  if (r.start() != 0) {
    start(static_cast<std::uint32_t>(value));
  } else if (r.stop() != 0 && walking_) {
    walking_ = false;
    ++stopped_;
    timeMinIs(Qit::infinity);
    QTRACE(trace(), 5,
           "L2BulkEngine modId " << chip_.modId() << " walk stopped at " << position_ << " of " << end_);
  }
}

void L2BulkEngine::start(std::uint32_t control) {
  if (walking_) {
    QTRACE(trace(), 5, "L2BulkEngine modId " << chip_.modId() << " walk restarted at " << position_);
  }
  control_ = control;
  KeldaL2::L2BulkControlReg const r(chipType_, reinterpret_cast<std::uint8_t*>(&control_), 4, true, 0);
  action_ = r.action();
  fifoRecord_ = r.l2ModFifoRecord() != 0;
  std::uint32_t const slots = table_->entries;
  end_ = r.isNumEntriesValid() ? std::min(r.numEntries(), slots) : slots;
  matchData_ = image("l2BulkMatchData");
  matchMask_ = image("l2BulkMatchMask");
  replaceData_ = image("l2BulkReplaceData");
  replaceMask_ = image("l2BulkReplaceMask");
  position_ = 0;
  credit_ = 0;
  walking_ = true;
  ++started_;
  if (end_ == 0) {
    complete();
    return;
  }
  if (atOnce_ && !stalled_) {
    advance(end_);
    return;
  }
  if (!stalled_) timeMinIs(Qit::now() + stepSeconds);
}

void L2BulkEngine::onTime() {
  if (!walking_ || stalled_) return;
  credit_ += entriesPerSecond_ * stepSeconds;
  auto const n = static_cast<std::uint32_t>(std::min<double>(std::floor(credit_), end_ - position_));
  credit_ -= n;
  advance(n);
  if (walking_) timeMinIs(Qit::now() + stepSeconds);
}

void L2BulkEngine::finish() {
  if (walking_) advance(end_ - position_);
}

void L2BulkEngine::advance(std::uint32_t slots) {
  std::uint32_t const last = position_ + std::min(slots, end_ - position_);
  bool kept = false, keptWide = wide_ == nullptr;
  Chip::Written const written = chip_.writtenFlags(tableStorage_, &kept);
  Chip::Written const wideWritten =
      wide_ != nullptr ? chip_.writtenFlags(wideStorage_, &keptWide) : Chip::Written{};
  if (kept && keptWide) {
    // A slot never written holds no valid entry, nor does a pair never written: the walk passes over eight
    // slots at a time where their flags, and those of the four pairs over them, are all clear. (What the
    // walk writes, it writes to entries already written.)
    std::uint32_t const pairs = wide_ != nullptr ? wide_->entries : 0;
    // Whether any of the four pairs whose even slot lies in the eight slots from `from` was written.
    auto const pairsWritten = [&](std::uint32_t from) {
      std::uint32_t const pair = (from + 1) / 2;
      if (pair >= pairs) return false;
      return wideWritten.run(pair, std::min<std::uint32_t>(4, pairs - pair)) != 0;
    };
    if (wideWritten.flags == nullptr) {
      // No double-wide entry was ever written: the slots' own flags say it all, read fifty-six at a time
      // to pass over slots never written, then eight at a time to meet the written ones in slot order.
      if (written.flags == nullptr) position_ = last;
      while (position_ < last) {
        if (last - position_ >= 56 && written.run(position_, 56) == 0) {
          position_ += 56;
          continue;
        }
        if (last - position_ >= 8) {
          for (std::uint64_t eight = written.run(position_, 8); eight != 0; eight &= eight - 1) {
            std::uint32_t const i = position_ + static_cast<std::uint32_t>(std::countr_zero(eight));
            visit(tableStorage_, i, i, false);
          }
          position_ += 8;
          continue;
        }
        if (written.at(position_)) visit(tableStorage_, position_, position_, false);
        ++position_;
      }
    }
    while (position_ < last) {
      if (last - position_ >= 8) {
        std::uint64_t const eight = written.flags != nullptr ? written.run(position_, 8) : 0;
        if (eight == 0 && !pairsWritten(position_)) {
          position_ += 8;
          continue;
        }
      }
      // A double-wide entry takes the even slot of its pair and the one after it.
      if (position_ % 2 == 0 && position_ / 2 < pairs && wideWritten.at(position_ / 2))
        visit(wideStorage_, position_ / 2, position_, true);
      if (written.flags != nullptr && written.at(position_))
        visit(tableStorage_, position_, position_, false);
      ++position_;
    }
  }
  for (; position_ < last; ++position_) {
    // A double-wide entry takes the even slot of its pair and the one after it.
    if (wide_ != nullptr && position_ % 2 == 0 && position_ / 2 < wide_->entries)
      visit(wideStorage_, position_ / 2, position_, true);
    visit(tableStorage_, position_, position_, false);
  }
  if (position_ >= end_) complete();
}

void L2BulkEngine::visit(Chip::Storage const& memory, std::uint32_t index, std::uint32_t slot, bool wide) {
  std::uint32_t const words = memory.region->entryWords;
  std::uint32_t e[maxEntryWords] = {};
  // The entry is read where the image keeps it (a walk meets every slot of the table), copied once it
  // matches.
  std::uint32_t const* const stored = chip_.entryWords(memory, index, e);
  // Bit 1: the valid bit of the single-wide layouts and of a double-wide entry's first half.
  if (stored == nullptr || (stored[0] & 0x2u) == 0) return;
  for (std::uint32_t w = 0; w < words; ++w)
    if ((stored[w] & matchMask_[w]) != (matchData_[w] & matchMask_[w])) return;
  if (stored != e) std::copy(stored, stored + words, e);
  ++matched_;
  std::uint8_t op = KeldaL2::L2MOD_OP_BULK_NO_ACTION;
  if (action_ == 1) {
    op = KeldaL2::L2MOD_OP_BULK_DELETE;
    std::uint32_t const zeros[maxEntryWords] = {};
    chip_.storeEntry(memory, index, zeros, words);
  } else if (action_ == 2) {
    op = KeldaL2::L2MOD_OP_BULK_REPLACE;
    for (std::uint32_t w = 0; w < words; ++w)
      e[w] = (e[w] & ~replaceMask_[w]) | (replaceData_[w] & replaceMask_[w]);
    chip_.storeEntry(memory, index, e, words);
  }
  if (fifoRecord_ && fifo_ != nullptr && L2ModFifo::recordBytes(chip_.chipModel()) != 0) {
    fifo_->recordIs(chip_.modId(), chip_.chipModel(), op, slot, e, words, wide);
    ++records_;
  }
}

void L2BulkEngine::complete() {
  walking_ = false;
  ++completed_;
  timeMinIs(Qit::infinity);
  std::uint32_t value = control_;
  KeldaL2::L2BulkControlReg r(chipType_, reinterpret_cast<std::uint8_t*>(&value), 4, false, 0);
  r.startIs(0);
  r.completeIs(1);
  chip_.regIs("l2BulkControlReg", value);
  QTRACE(
      trace(), 5,
      "L2BulkEngine modId " << chip_.modId() << " walk complete: " << end_ << " slots, matched " << matched_);
}

}  // namespace ChipSim
