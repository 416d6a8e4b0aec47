/*
 * Keeps a table's DMA headers in step with the process-side record of which entries are valid and
 * which still wait for a chip. A write enters through a subclass's updateValidEntry, which draws a
 * new transaction id and marks the entry pending; the outcome returns through processResp or
 * batchDoneIs, which compare that id before calling the subclass's ackIs. The write and answer
 * paths change the pending state and its header bit together. maxEntriesIs has to size the vectors
 * before an entry is used, and initTbl writes headers only into regions already bound.
 */
#include "KeldaCentral/HwTableBase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"

namespace KeldaCentral {

namespace {

Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("KeldaCentralHwTable"); }

// Copies bytes rather than storing through a cast pointer, so p needs no particular alignment; the
// word lands in host byte order.
void putWord(std::uint8_t* p, std::uint32_t w) { std::memcpy(p, &w, 4); }

}  // namespace

// Resizing forgets all recorded transaction ids and command types, so earlier answers no longer
// match their entries.
void HwTableBase::maxEntriesIs(std::uint32_t v) {
  maxEntries_ = v;
  transactionIds_.assign(v, 0);
  cmdsTypes_.assign(v, CmdsType(0));
}

void HwTableBase::checkEntryId(std::uint32_t entryId) const {
  if (entryId >= maxEntries_) {
    Qit::throwRangeException("entry id " + std::to_string(entryId) + " of table " + name() +
                             " is not below " + std::to_string(maxEntries_));
  }
}

std::uint8_t* HwTableBase::entry(std::uint32_t entryId) const {
  checkEntryId(entryId);
  QIT_ASSERT(buf_ != nullptr);
  // With a 16-byte header and 4-word entries, entry 3 starts at 16 + 3 * 4 * 4 = 64. The id is
  // widened first so that the product is not computed in 32 bits.
  return buf_ + tableHdrSizeBytes_ + static_cast<std::size_t>(entryId) * entrySzWords_ * 4;
}

std::uint8_t* HwTableBase::entryHdr(std::uint32_t entryId) const {
  checkEntryId(entryId);
  QIT_ASSERT(hdrBuf_ != nullptr);
  return hdrBuf_ + perTableHdrBytes + entryId;
}

CmdsType HwTableBase::entryCmdsType(std::uint32_t entryId) const {
  checkEntryId(entryId);
  return cmdsTypes_[entryId];
}

// Does no range check of its own: both updateValidEntry methods have already called checkEntryId.
void HwTableBase::entryCmdsTypeIs(std::uint32_t entryId, CmdsType cmdsType) {
  cmdsTypes_[entryId] = cmdsType;
}

std::uint64_t HwTableBase::transactionId(std::uint32_t entryId) const {
  checkEntryId(entryId);
  return transactionIds_[entryId];
}

void HwTableBase::initTbl(std::uint32_t traceLvl) {
  QTRACE(trace(), traceLvl, "HwTableBase::initTbl " << name() << " entries " << maxEntries_);
  if (buf_ != nullptr) {
    putWord(buf_, magic_);
    putWord(buf_ + 4, maxEntries_);
    putWord(buf_ + 8, 0);
    putWord(buf_ + 12, tableId_);
  }
  if (hdrBuf_ != nullptr) {
    putWord(hdrBuf_, magic_);
    putWord(hdrBuf_ + 4, maxEntries_);
    putWord(hdrBuf_ + 8, 0);
    putWord(hdrBuf_ + 12, tableId_);
    std::memset(hdrBuf_ + perTableHdrBytes, 0, maxEntries_);
  }
  numEntries_ = 0;
  // lastTransactionId_ is deliberately not restarted here: ids drawn before the reset are not
  // drawn again, so a late answer to an old write cannot match a new one.
  transactionIds_.assign(maxEntries_, 0);
  cmdsTypes_.assign(maxEntries_, CmdsType(0));
  copWritingBulk_.clear();
  resetPending();
}

bool HwTableBase::isEntryValid(std::uint32_t entryId) const { return (*entryHdr(entryId) & hdrValid) != 0; }

// Gives an empty list when no header region is bound, where isEntryValid would assert.
std::vector<std::uint32_t> HwTableBase::validEntries() const {
  std::vector<std::uint32_t> ids;
  if (hdrBuf_ == nullptr) return ids;
  for (std::uint32_t i = 0; i < maxEntries_; ++i) {
    if ((hdrBuf_[perTableHdrBytes + i] & hdrValid) != 0) ids.push_back(i);
  }
  return ids;
}

void HwTableBase::validIs(std::uint32_t entryId, bool valid) {
  std::uint8_t* h = entryHdr(entryId);
  bool const was = (*h & hdrValid) != 0;
  // Leaving early on an unchanged state keeps numEntries_ exact: rewriting a valid entry does not
  // count it twice, and deleting an invalid one cannot wrap the unsigned count below zero.
  if (was == valid) return;
  *h = static_cast<std::uint8_t>(valid ? (*h | hdrValid) : (*h & ~hdrValid));
  numEntries_ = valid ? numEntries_ + 1 : numEntries_ - 1;
  // Both headers carry the valid count at byte 8, so they are updated together.
  putWord(hdrBuf_ + 8, numEntries_);
  if (buf_ != nullptr) putWord(buf_ + 8, numEntries_);
}

void HwTableBase::pendingBitIs(std::uint32_t entryId, bool pending) {
  std::uint8_t* h = entryHdr(entryId);
  *h = static_cast<std::uint8_t>(pending ? (*h | hdrPending) : (*h & ~hdrPending));
}

std::uint64_t HwTableBase::nextTransactionId(std::uint32_t entryId) {
  checkEntryId(entryId);
  // Incrementing before use makes 1 the first id, which leaves 0 for an entry not written since
  // the last reset. The counter serves the whole table, so two entries do not share an id.
  transactionIds_[entryId] = ++lastTransactionId_;
  return lastTransactionId_;
}

// Draws no transaction id, as nothing is sent to a chip; validIs rebuilds the valid count one
// entry at a time.
void HwTableBase::updateValidEntryOnRestart(std::uint32_t entryId, std::uint32_t) {
  validIs(entryId, true);
  pendingBitIs(entryId, false);
}

void HwTableBase::verifyTable(std::uint32_t entryId, std::uint32_t, bool deletion) const {
  checkEntryId(entryId);
  QIT_ASSERT(buf_ != nullptr);
  std::uint32_t m;
  std::memcpy(&m, buf_, 4);
  QIT_ASSERT_TEXT(m == magic_, "tableHdr->magic == magic()");
  QIT_ASSERT_TEXT(isEntryValid(entryId) == !deletion, "isEntryValid( entryId ) == !deletion");
}

void HwTableBase::verifyShadowHdr(std::uint32_t entryId, bool deletion) const {
  std::uint32_t m;
  std::memcpy(&m, hdrBuf_, 4);
  QIT_ASSERT_TEXT(m == magic_, "entryHdrTbl->magic == magic()");
  QIT_ASSERT_TEXT(((*entryHdr(entryId) & hdrValid) != 0) == !deletion, "entryHdr->valid == !deletion");
}

EntryHdrResultType HwTableBase::processResp(TableId tableId, std::uint32_t entryId, bool error,
                                            SchanAccel::Fapmask const& mask, std::uint64_t transactionId,
                                            std::uint32_t traceLvl) {
  EntryHdrResultType result = 2;
  // The range test must precede the id comparison, which indexes transactionIds_ with a value
  // taken from the answer.
  if (tableId != tableId_ || entryId >= maxEntries_ || transactionId != transactionIds_[entryId]) {
    result = 2;  // an answer for another table or for an older write of the entry
  } else if (error) {
    result = 1;  // the entry stays pending; it is written again under the same transaction id
  } else {
    // A repeated answer still carries the current id, but the first one cleared the mark, so ackIs
    // returns false and the repeat yields 2.
    result = ackIs(entryId, mask) ? 0 : 2;
  }
  QTRACE(trace(), traceLvl,
         "HwTableBase::processResp " << name() << " entry " << entryId << " transactionId " << transactionId
                                     << " error " << error << " result " << result);
  return result;
}

std::uint32_t HwTableBase::copWritingBulk(std::uint32_t module) const {
  auto it = copWritingBulk_.find(module);
  return it == copWritingBulk_.end() ? 0 : it->second;
}

void HwTableBase::copWritingBulkIs(std::uint32_t module, std::uint32_t count) {
  if (count == 0) {
    // Erasing at zero keeps only modules with a running download in the map; copWritingBulk reads
    // an absent module as 0.
    copWritingBulk_.erase(module);
  } else {
    copWritingBulk_[module] = count;
  }
}

std::uint32_t HwTableBase::downloadingBulk() const {
  std::uint32_t n = 0;
  for (auto const& [module, count] : copWritingBulk_) n += count;
  return n;
}

void HwTableBase::batchDoneIs(SchanAccel::SchanCmds const& batch) {
  // Most batches write no shadow table (the MAC commands' among them): one load per command tells, and
  // nothing is type-tested, made or allocated for them.
  SchanAccel::SchanCmd* c = batch.cmdHead();
  while (c != nullptr && c->table() == nullptr) c = c->nextCmd();
  if (c == nullptr) return;
  // (table, module) of the downloads the batch carries: true while every command of it reached the chip.
  std::map<std::pair<HwTableBase*, std::uint32_t>, bool> bulkDone;
  for (; c != nullptr; c = c->nextCmd()) {
    SchanAccel::HwTableBase* const named = c->table().ptr();
    if (named == nullptr) continue;
    auto* cmd = dynamic_cast<SchanCmd*>(c);
    if (cmd == nullptr) continue;
    auto* table = dynamic_cast<HwTableBase*>(named);
    if (table == nullptr) continue;
    SchanCmd::TableWrite const w = cmd->tableWrite();
    SchanAccel::Fapmask const mask = cmd->fapmask();
    // Only writes that read nothing back are settled here; those with a read count are left to
    // processResp.
    if (w.kind == SchanCmd::TableWrite::entry && cmd->dwc_read() == 0) {
      // The chips the write reached took it; an error that names no chip leaves every chip waiting.
      if (cmd->error() && w.failed.empty()) continue;
      SchanAccel::Fapmask took;
      for (auto f = mask.nextFapId(SchanAccel::FapId()); !f.isNull(); f = mask.nextFapId(f)) {
        if (!w.failed.fapId(f)) took.fapIdIs(f, true);
      }
      // The same guard as in processResp: an entry rewritten since this command was built has a
      // newer id and keeps waiting for its own write.
      if (!took.empty() && w.entryId < table->maxEntries_ &&
          table->transactionIds_[w.entryId] == w.transactionId) {
        table->ackIs(w.entryId, took);
      }
    } else if (w.kind == SchanCmd::TableWrite::bulk) {
      for (auto f = mask.nextFapId(SchanAccel::FapId()); !f.isNull(); f = mask.nextFapId(f)) {
        bool const failed = w.failed.fapId(f) || (cmd->error() && w.failed.empty());
        // The insert succeeds only for the first command of a table and module; later ones can
        // turn the flag to false but not back to true. If the first command is taken and the
        // second fails, the pair ends as false.
        auto const [at, fresh] = bulkDone.insert({{table, f.value()}, !failed});
        if (!fresh && failed) at->second = false;
      }
    }
  }
  // A download is one batch: it ends once, however many commands it took; only one the chip took whole
  // releases the entries that wait for it.
  for (auto const& [key, took] : bulkDone) {
    auto const [table, module] = key;
    std::uint32_t const n = table->copWritingBulk(module);
    // The zero test keeps the unsigned count from wrapping when no download was recorded for the
    // module. A failed download lowers the count too, but releases no entry.
    if (n > 0) table->copWritingBulkIs(module, n - 1);
    if (took) table->bulkDownloadDone(module);
  }
}

// ---- multi-chip ----

void HwTableBaseMultiChip::maxEntriesIs(std::uint32_t v) {
  HwTableBase::maxEntriesIs(v);
  pending_.assign(v, 0);
}

void HwTableBaseMultiChip::initTbl(std::uint32_t traceLvl) {
  HwTableBase::initTbl(traceLvl);
  initialized_ = false;
}

void HwTableBaseMultiChip::resetPending() {
  pending_.assign(maxEntries(), 0);
  forDownload_.clear();
}

void HwTableBaseMultiChip::entryForDownloadIs(std::uint32_t entryId) {
  forDownload_[entryId] = transactionId(entryId);
}

void HwTableBaseMultiChip::bulkDownloadDone(std::uint32_t module) {
  // Shifting a 64-bit value by 64 or more is undefined, so a module outside the mask gets an empty
  // bit and clears nothing.
  std::uint64_t const chip = module < 64 ? std::uint64_t(1) << module : 0;
  for (auto it = forDownload_.begin(); it != forDownload_.end();) {
    std::uint32_t const entryId = it->first;
    // An entry recorded under id 7 and since rewritten under id 8 fails this test, so its newer
    // pending mask stays untouched and the record is dropped below. If the id still matches and
    // the mask is 0b101, the end on module 0 leaves 0b100 and keeps the record until module 2
    // finishes.
    if (transactionId(entryId) == it->second && (pending_[entryId] & chip) != 0) {
      pending_[entryId] &= ~chip;
      pendingBitIs(entryId, pending_[entryId] != 0);
    }
    // A record is kept while its write still waits for the download to another chip.
    bool const done = transactionId(entryId) != it->second || pending_[entryId] == 0;
    it = done ? forDownload_.erase(it) : std::next(it);
  }
}

int HwTableBaseMultiChip::updateValidEntry(std::uint32_t entryId, std::uint32_t paramEntryId,
                                           CmdsType cmdsType, bool deletion, std::uint64_t const& mask,
                                           std::uint32_t traceLvl) {
  checkEntryId(entryId);
  validIs(entryId, !deletion);
  entryCmdsTypeIs(entryId, cmdsType);
  std::uint64_t const txn = nextTransactionId(entryId);
  // The mask replaces the old one instead of adding to it: answers to the previous write carry an
  // outdated id and could no longer clear its chips. A zero mask leaves the entry not pending.
  pending_[entryId] = mask;
  pendingBitIs(entryId, mask != 0);
  QTRACE(trace(), traceLvl,
         "HwTableBaseMultiChip::updateValidEntry "
             << name() << " entry " << entryId << " param " << paramEntryId << " cmdsType " << cmdsType
             << " deletion " << deletion << " mask 0x" << std::hex << mask << std::dec << " transactionId "
             << txn);
  return 0;
}

bool HwTableBaseMultiChip::ackIs(std::uint32_t entryId, SchanAccel::Fapmask const& mask) {
  // Joins the two mask words into one 64-bit mask, so bit 3 of word(1) becomes bit 35. Widening
  // before the shift keeps the upper word.
  std::uint64_t const m = static_cast<std::uint64_t>(mask.word(1)) << 32 | mask.word(0);
  bool const was = (pending_[entryId] & m) != 0;
  pending_[entryId] &= ~m;
  pendingBitIs(entryId, pending_[entryId] != 0);
  return was;
}

void HwTableBaseMultiChip::entryPendingFapmaskResetAll(SchanAccel::Fapmask const& f, std::uint32_t traceLvl) {
  std::uint64_t const m = static_cast<std::uint64_t>(f.word(1)) << 32 | f.word(0);
  QTRACE(trace(), traceLvl, "HwTableBaseMultiChip::entryPendingFapmaskResetAll " << name() << " " << f);
  for (std::uint32_t i = 0; i < pending_.size(); ++i) {
    // Entries not waiting for these chips are skipped, so their header bytes are not touched.
    if ((pending_[i] & m) == 0) continue;
    pending_[i] &= ~m;
    pendingBitIs(i, pending_[i] != 0);
  }
}

void HwTableBaseMultiChip::entryPendingFapmaskReset(std::uint32_t entryId) {
  checkEntryId(entryId);
  pending_[entryId] = 0;
  pendingBitIs(entryId, false);
  // Dropping the record keeps a later download from being tied to this entry. The transaction id
  // stays, so a late answer still matches it but finds nothing pending.
  forDownload_.erase(entryId);
}

std::uint64_t HwTableBaseMultiChip::pendingFapmask(std::uint32_t entryId) const {
  checkEntryId(entryId);
  return pending_[entryId];
}

std::uint32_t HwTableBaseMultiChip::pendingFapmaskCount() const {
  std::uint32_t n = 0;
  for (std::uint64_t p : pending_) n += p != 0 ? 1 : 0;
  return n;
}

void HwTableBaseMultiChip::verifyPending(std::uint32_t entryId, std::uint64_t const& mask,
                                         std::uint64_t const& expected, bool) const {
  // With pending 0b0111, mask 0b0001 and expected 0b0010, bit 0b0100 remains and the assertion
  // fails. An expected chip that is not pending passes.
  QIT_ASSERT_TEXT((pendingFapmask(entryId) & ~mask & ~expected) == 0,
                  "( pendingFapmask( entryId ) & ~fapmask ) == expected");
}

// ---- single-chip ----

void HwTableBaseSingleChip::resetPending() {
  // Zeroes the words but keeps their number, so a table that is reset and refilled need not grow
  // again.
  std::fill(pending_.begin(), pending_.end(), 0);
  pendingCount_ = 0;
  forDownload_.clear();
}

int HwTableBaseSingleChip::updateValidEntry(std::uint32_t entryId, std::uint32_t paramEntryId,
                                            CmdsType cmdsType, bool deletion, std::uint32_t traceLvl) {
  checkEntryId(entryId);
  validIs(entryId, !deletion);
  entryCmdsTypeIs(entryId, cmdsType);
  std::uint64_t const txn = nextTransactionId(entryId);
  std::size_t const w = entryId / 64;
  std::uint64_t const bit = std::uint64_t(1) << (entryId % 64);
  // Entry 130 lives in word 2, bit 2, so a shorter vector grows to three words. pending() reads
  // ids past the end as not pending.
  if (w >= pending_.size()) pending_.resize(w + 1, 0);
  // Counting only the change from clear to set keeps pendingCount_ right when an entry is
  // rewritten before its answer arrives.
  if ((pending_[w] & bit) == 0) {
    pending_[w] |= bit;
    ++pendingCount_;
  }
  pendingBitIs(entryId, true);
  QTRACE(trace(), traceLvl,
         "HwTableBaseSingleChip::updateValidEntry " << name() << " fapId " << fapId_ << " entry " << entryId
                                                    << " param " << paramEntryId << " cmdsType " << cmdsType
                                                    << " deletion " << deletion << " transactionId " << txn);
  return 0;
}

bool HwTableBaseSingleChip::ackIs(std::uint32_t entryId, SchanAccel::Fapmask const&) {
  bool const was = pending(entryId);
  // The test guards the word access as well as the count: pending() is false for ids beyond the
  // grown words, so neither the index nor the unsigned count can go out of range.
  if (was) {
    pending_[entryId / 64] &= ~(std::uint64_t(1) << (entryId % 64));
    --pendingCount_;
  }
  pendingBitIs(entryId, false);
  return was;
}

void HwTableBaseSingleChip::entryForDownloadIs(std::uint32_t entryId) {
  // Call this after updateValidEntry, since it records the id current at this moment; a later
  // write makes the record stale.
  forDownload_[entryId] = transactionId(entryId);
}

// One finished download serves the table's only chip, so all records go, stale ones included. A
// failed download does not get here, and its records wait for the next one.
void HwTableBaseSingleChip::bulkDownloadDone(std::uint32_t) {
  for (auto const& [entryId, txn] : forDownload_) {
    if (transactionId(entryId) == txn) ackIs(entryId, SchanAccel::Fapmask());
  }
  forDownload_.clear();
}

void HwTableBaseSingleChip::entryPendingFapmaskResetAll(bool moduleCleanup, std::uint32_t traceLvl) {
  QTRACE(trace(), traceLvl,
         "HwTableBaseSingleChip::entryPendingFapmaskResetAll " << name() << " cleanup " << moduleCleanup);
  // In ascending id order.
  for (std::size_t w = 0; w < pending_.size(); ++w) {
    // bits &= bits - 1 drops the lowest set bit each round: 0b1010 in word 1 visits entries 65 and
    // 67. The header bits must be cleared before resetPending zeroes the words that tell which
    // entries to visit.
    for (std::uint64_t bits = pending_[w]; bits != 0; bits &= bits - 1)
      pendingBitIs(static_cast<std::uint32_t>(w * 64 + std::countr_zero(bits)), false);
  }
  resetPending();
}

}  // namespace KeldaCentral
