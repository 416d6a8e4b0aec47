// The central chip library's shadow-table bases: a table image in DMA memory with its entry headers, and
// the bookkeeping of which entries are valid, which wait for a chip's answer and which bulk downloads run.
//
// A table is bound to two regions by its owner (`bufIs`, `hdrBufIs`, `phyAddrIs`, geometry setters): in the
// table region a 16-byte table header (32-bit words: magic, maximum entries, valid entries, table id), then
// `maxEntries` entries of `entrySzWords` words each; in the entry-header region 16 header bytes, then one
// byte per entry (bit 0 valid, bit 1 pending). `initTbl` writes both headers and clears every entry's state.
// Entry ids at or above `maxEntries` raise a range error in `entry`/`entryHdr` and everything built on them,
// before anything is written.
//
// Every write of an entry (`updateValidEntry` of the two kinds below) marks it valid (or, for a deletion,
// no longer valid), draws a new transaction id for it and marks it pending: a multi-chip table on the chips
// of the given mask, a single-chip table on its one chip (`fapId`). An answer clears the mark when its
// transaction id is the entry's current one: `processResp` for an acknowledged single-chip write (result 0
// success, 1 retry on an error answer, 2 ignore for a stale or unexpected answer), and `batchDoneIs` for the
// writes that read no answer (multi-chip writes once their batch is finished, on the chips the ring reported
// no error for). A bulk download raises `copWritingBulk` of its module; the finished bulk batch lowers it
// again (once per table and module), and releases the entries that wait for the download only when the
// chip took every command of it.
//
// The state outside the DMA image (pending masks, transaction ids, download counts) lives in process
// memory; the valid and pending bits are mirrored in the entry-header bytes.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "KeldaCentral/CmdsType.h"
#include "KeldaCentral/SchanCmd.h"
#include "Qit/Ptr.h"
#include "SchanAccel/Fapmask.h"
#include "SchanAccel/HwTableBase.h"
#include "SchanAccel/SchanCmds.h"

namespace KeldaCentral {

class HwTableBase : public SchanAccel::HwTableBase {
 public:
  static constexpr std::uint32_t perTableHdrBytes = 16;
  static constexpr std::uint8_t hdrValid = 0x1;
  static constexpr std::uint8_t hdrPending = 0x2;

  // Identity.
  TableId tableId() const { return tableId_; }
  virtual void tableIdIs(TableId v) { tableId_ = v; }
  CmdsType cmdsType() const { return cmdsType_; }
  virtual void cmdsTypeIs(CmdsType v) { cmdsType_ = v; }
  CmdsType bulkCmdsType() const { return bulkCmdsType_; }
  virtual void bulkCmdsTypeIs(CmdsType v) { bulkCmdsType_ = v; }
  std::uint32_t traceLvl() const { return traceLvl_; }
  virtual void traceLvlIs(std::uint32_t v) { traceLvl_ = v; }
  std::uint32_t cmdCount() const { return cmdCount_; }
  virtual void cmdCountIs(std::uint32_t v) { cmdCount_ = v; }

  // Memory and geometry.
  std::uint32_t tableHdrSizeBytes() const { return tableHdrSizeBytes_; }
  virtual void tableHdrSizeBytesIs(std::uint32_t v) { tableHdrSizeBytes_ = v; }
  std::uint8_t* buf() const { return buf_; }
  virtual void bufIs(std::uint8_t* v) { buf_ = v; }
  std::uint8_t* hdrBuf() const { return hdrBuf_; }
  virtual void hdrBufIs(std::uint8_t* v) { hdrBuf_ = v; }
  std::uint32_t phyAddr() const { return phyAddr_; }
  virtual void phyAddrIs(std::uint32_t v) { phyAddr_ = v; }
  std::uint32_t maxEntries() const { return maxEntries_; }
  virtual void maxEntriesIs(std::uint32_t v);
  std::uint32_t magic() const { return magic_; }
  virtual void magicIs(std::uint32_t v) { magic_ = v; }
  std::uint32_t srcBlk() const { return srcBlk_; }
  virtual void srcBlkIs(std::uint32_t v) { srcBlk_ = v; }
  std::uint32_t dstBlk() const { return dstBlk_; }
  virtual void dstBlkIs(std::uint32_t v) { dstBlk_ = v; }
  std::uint32_t baseAddr() const { return baseAddr_; }
  virtual void baseAddrIs(std::uint32_t v) { baseAddr_ = v; }
  std::uint32_t entrySzWords() const { return entrySzWords_; }
  virtual void entrySzWordsIs(std::uint32_t v) { entrySzWords_ = v; }

  // The image of an entry and its header byte; an id at or above maxEntries is a range error.
  std::uint8_t* entry(std::uint32_t entryId) const;
  std::uint8_t* entryHdr(std::uint32_t entryId) const;
  std::uint64_t transactionId(std::uint32_t entryId) const;
  // The command type of the entry's last write (a deletion included); 0 before any.
  CmdsType entryCmdsType(std::uint32_t entryId) const;

  // Records the table keeps beside its entries (transaction ids by table id, counters by command type).
  void transactionIdTableIs(TableId id) { transactionIdTables_.insert(id); }
  bool hasTransactionIdTable(TableId id) const { return transactionIdTables_.count(id) != 0; }
  void tableCountersIs(CmdsType t) { tableCounters_.insert(t); }
  bool hasTableCounters(CmdsType t) const { return tableCounters_.count(t) != 0; }

  // Fresh state: both headers written, every entry invalid and not pending, no download running.
  virtual void initTbl(std::uint32_t traceLvl);
  bool isEntryValid(std::uint32_t entryId) const;
  std::uint32_t numEntries() const { return numEntries_; }
  std::vector<std::uint32_t> validEntries() const;
  // After a restart: the entry holds a record again (valid, not pending).
  void updateValidEntryOnRestart(std::uint32_t entryId, std::uint32_t hwEntryId);

  // The table-level and header checks of a verify: a broken invariant when the entry's valid state does
  // not match `deletion`.
  void verifyTable(std::uint32_t entryId, std::uint32_t hwEntryId, bool deletion) const;
  virtual void verifyShadowHdr(std::uint32_t entryId, bool deletion) const;

  // The result of an acknowledged write of an entry (see the header comment).
  EntryHdrResultType processResp(TableId tableId, std::uint32_t entryId, bool error,
                                 SchanAccel::Fapmask const& mask, std::uint64_t transactionId,
                                 std::uint32_t traceLvl);

  // Bulk downloads in progress, per module.
  std::uint32_t copWritingBulk(std::uint32_t module) const;
  void copWritingBulkIs(std::uint32_t module, std::uint32_t count);
  std::map<std::uint32_t, std::uint32_t> const& copWritingBulkMap() const { return copWritingBulk_; }
  std::uint32_t downloadingBulk() const;

  // The ring has finished a batch: the tables its commands write follow it.
  static void batchDoneIs(SchanAccel::SchanCmds const& batch);

 protected:
  explicit HwTableBase(Qit::String8 name) : SchanAccel::HwTableBase(std::move(name)) {}
  void checkEntryId(std::uint32_t entryId) const;
  void validIs(std::uint32_t entryId, bool valid);
  void pendingBitIs(std::uint32_t entryId, bool pending);
  std::uint64_t nextTransactionId(std::uint32_t entryId);
  void entryCmdsTypeIs(std::uint32_t entryId, CmdsType cmdsType);
  // An answer for an entry whose transaction id is current: clear the chips of `mask`; true when the
  // entry was pending on any of them.
  virtual bool ackIs(std::uint32_t entryId, SchanAccel::Fapmask const& mask) = 0;
  virtual void resetPending() = 0;
  // A bulk download of the table to `module` has ended.
  virtual void bulkDownloadDone(std::uint32_t module) { (void)module; }

 private:
  TableId tableId_ = TableId(0);
  CmdsType cmdsType_ = CmdsType(0);
  CmdsType bulkCmdsType_ = CmdsType(0);
  std::uint32_t traceLvl_ = 0;
  std::uint32_t cmdCount_ = 0;
  std::uint32_t tableHdrSizeBytes_ = perTableHdrBytes;
  std::uint8_t* buf_ = nullptr;
  std::uint8_t* hdrBuf_ = nullptr;
  std::uint32_t phyAddr_ = 0;
  std::uint32_t maxEntries_ = 0;
  std::uint32_t magic_ = 0;
  std::uint32_t srcBlk_ = 0;
  std::uint32_t dstBlk_ = 0;
  std::uint32_t baseAddr_ = 0;
  std::uint32_t entrySzWords_ = 0;
  std::uint32_t numEntries_ = 0;
  std::uint64_t lastTransactionId_ = 0;
  std::vector<std::uint64_t> transactionIds_;
  std::vector<CmdsType> cmdsTypes_;
  std::set<std::uint32_t> transactionIdTables_;
  std::set<std::uint32_t> tableCounters_;
  std::map<std::uint32_t, std::uint32_t> copWritingBulk_;
};

// One image written to every attached chip; each entry waits for the chips it was written to.
class HwTableBaseMultiChip : public HwTableBase {
 public:
  void maxEntriesIs(std::uint32_t v) override;
  void initTbl(std::uint32_t traceLvl) override;
  // Writes the entry's state: valid unless `deletion`, a new transaction id, pending on the chips of `mask`.
  int updateValidEntry(std::uint32_t entryId, std::uint32_t paramEntryId, CmdsType cmdsType, bool deletion,
                       std::uint64_t const& mask, std::uint32_t traceLvl);
  // No entry waits for the chips of `f` any longer.
  void entryPendingFapmaskResetAll(SchanAccel::Fapmask const& f, std::uint32_t traceLvl);
  std::uint64_t pendingFapmask(std::uint32_t entryId) const;
  // Entries still waiting for at least one chip.
  std::uint32_t pendingFapmaskCount() const;
  // A broken invariant when the entry waits for a chip outside `mask` other than those of `expected`.
  void verifyPending(std::uint32_t entryId, std::uint64_t const& mask, std::uint64_t const& expected,
                     bool strict) const;
  bool initialized() const { return initialized_; }
  void initializedIs(bool v) { initialized_ = v; }
  // The entry's present contents reach the chips with the table's next download to each, not by a write of
  // its own: the end of a download to a chip clears the entry's mark for that chip, unless the entry has
  // been written again since.
  void entryForDownloadIs(std::uint32_t entryId);
  // The entry waits for no chip: software alone changed it, and the chips keep what they hold.
  void entryPendingFapmaskReset(std::uint32_t entryId);

 protected:
  explicit HwTableBaseMultiChip(Qit::String8 name) : HwTableBase(std::move(name)) {}
  bool ackIs(std::uint32_t entryId, SchanAccel::Fapmask const& mask) override;
  void resetPending() override;
  void bulkDownloadDone(std::uint32_t module) override;

 private:
  std::vector<std::uint64_t> pending_;
  // The entries waiting for downloads, with the transaction id of the write the downloads carry.
  std::map<std::uint32_t, std::uint64_t> forDownload_;
  bool initialized_ = false;
};

// One image per module: the table serves the chip `fapId` (64: none).
class HwTableBaseSingleChip : public HwTableBase {
 public:
  static constexpr std::uint32_t noFapId = 64;
  std::uint32_t fapId() const { return fapId_; }
  virtual void fapIdIs(std::uint32_t v) { fapId_ = v; }
  int updateValidEntry(std::uint32_t entryId, std::uint32_t paramEntryId, CmdsType cmdsType, bool deletion,
                       std::uint32_t traceLvl);
  // No entry waits for the chip any longer.
  void entryPendingFapmaskResetAll(bool moduleCleanup, std::uint32_t traceLvl);
  bool pending(std::uint32_t entryId) const {
    std::size_t const w = entryId / 64;
    return w < pending_.size() && (pending_[w] >> (entryId % 64) & 1u) != 0;
  }
  std::uint32_t pendingEntriesCount() const { return pendingCount_; }
  // The entry's present contents reach the chip with the table's next download, not by a write of its own:
  // the end of that download clears its pending mark, unless the entry has been written again since.
  void entryForDownloadIs(std::uint32_t entryId);

 protected:
  explicit HwTableBaseSingleChip(Qit::String8 name) : HwTableBase(std::move(name)) {}
  ~HwTableBaseSingleChip() override = default;
  bool ackIs(std::uint32_t entryId, SchanAccel::Fapmask const& mask) override;
  void resetPending() override;
  void bulkDownloadDone(std::uint32_t module) override;

 private:
  std::uint32_t fapId_ = noFapId;
  // The entries waiting for the next download, with the transaction id of the write the download carries.
  std::map<std::uint32_t, std::uint64_t> forDownload_;
  // One bit per entry waiting for the chip (words grown to the highest id written): a whole table posted
  // at once sets and clears bits, with no node per entry.
  std::vector<std::uint64_t> pending_;
  std::uint32_t pendingCount_ = 0;
};

// A named set of table collections (no operation of the library gives it a meaning). It prints as its
// type name.
class HwTableCollectionBase : public Qit::PtrInterface {
 public:
  Qit::String8 qitStrep() const { return "KeldaCentral::HwTableCollectionBase"; }
};

}  // namespace KeldaCentral
