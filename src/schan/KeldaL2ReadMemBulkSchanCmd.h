// Bulk reads of a catalogued chip memory into DMA memory, and their recovery from a failed entry.
//
// One five-word message (opcode 5) has the module's chip copy `count` consecutive entries of memory
// `memId`, from entry `pos` on, into host DMA memory at bus address `dmaAddr`; nothing comes back in the
// answer. The L2 table reader reads a whole L2 table with one KeldaMacTblReadSchanCmd per 2048 entries in
// one table-read batch.
//
//   word 0  header: opcode 5, block and access type in the layout of `hver`, no data bytes
//   word 1  startAddr + pos     word 2  dmaAddr     word 3  bytes per entry     word 4  count
//
// When the chip fails to read an entry (a parity or ECC error) the chip library's handling of the bulk
// read calls, in order: `isFailedAddrValid` (the address lies in this command's range), `handleCmdError`
// (zero the image from `pos` through the failed entry, which the first re-read writes again, then clear
// the failed entry in hardware through `clearReadMemBulkError`), `maybeSpawnCmdBatch` (a batch of at most
// two re-reads, around the failed entry, which is never read again) and `enqueueSpawnedCmds` (the batch to
// the module's accelerator). The failed entry stays zero in the image. A re-read has the same recovery.
//
// Invariants the creator keeps: entry i of the memory lies at dmabuf + i * B (B = entry words * 4);
// dmaAddr is the bus address of entry pos of that image; pos .. pos + count - 1 lies in the memory; count
// is at least 1. A command is immutable. It names its image (`dmabuf`), its accelerator and, for the L2
// table, its programmer (through the programmer's completion anchor) without owning any of them.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ReadMemBulkSchanCmd.h"
#include "KeldaCentral/SchanAccelSmBase.h"
#include "Qit/Ptr.h"
#include "SchanAccel/Fapmask.h"
#include "chip/KeldaL2MemRegParams.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

// What one bulk read reads, by name, in the constructor's order: the chips, the bus address its entries go
// to, the first entry and how many, the chip model and memory, the module, the host address of the image and
// the accelerator that runs it. Callers fill it with designated initializers.
struct BulkReadFields {
  SchanAccel::Fapmask cmdmask;
  std::uint32_t dmaAddr = 0;
  std::uint32_t pos = 0;
  std::uint32_t count = 0;
  std::uint32_t chipModel = 0;
  L2MemRegId memId = L2MemRegId(0);
  KeldaCentral::ModId modId;
  std::uint8_t* dmabuf = nullptr;
  KeldaCentral::SchanAccelSmBase* schanAccelSm = nullptr;
};

class ReadMemBulkSchanCmd;

// The bulk read's by-name members and list constructor arguments (schan/KeldaL2SchanReflect.h): the
// constructor members, into a BulkReadFields.
#define KELDA_READ_MEM_BULK_SCHAN_CMD_FIELDS(X)                                                          \
  X(computed, dwc_write, std::uint32_t)                                                                  \
  X(computed, dwc_read, std::uint32_t)                                                                   \
  X(computed, fapmask, SchanAccel::Fapmask)                                                              \
  X(operation, fillCmdIntoBuf, void(std::uint8_t*) const, "buf")                                         \
  X(operation, isFailedAddrValid, bool(std::uint32_t) const, "failedAddr")                               \
  X(operation, handleCmdError, void(std::uint32_t), "failedAddr")                                        \
  X(operation, maybeSpawnCmdBatch, Qit::Ptr<KeldaCentral::SchanCmds>(std::uint32_t) const, "failedAddr") \
  X(operation, enqueueSpawnedCmds, void(Qit::Ptr<KeldaCentral::SchanCmds>), "spawnedCmds")               \
  X(constructor, cmdmask, SchanAccel::Fapmask, cmdmask)                                                  \
  X(constructor, dmaAddr, std::uint32_t, dmaAddr)                                                        \
  X(constructor, pos, std::uint32_t, pos)                                                                \
  X(constructor, count, std::uint32_t, count)                                                            \
  X(constructor, chipModel, std::uint32_t, chipModel)                                                    \
  X(constructor, memId, L2MemRegId, memId)                                                               \
  X(constructor, modId, KeldaCentral::ModId, modId)                                                      \
  X(constructor, dmabuf, std::uint8_t*, dmabuf)                                                          \
  X(constructor, schanAccelSm, KeldaCentral::SchanAccelSmBase*, schanAccelSm)                            \
  X(operation, clearReadMemBulkError, void(std::uint32_t), "failedIndex")                                \
  X(operation, getReadMemBulkSchanCmd,                                                                   \
    Qit::Ptr<ReadMemBulkSchanCmd>(std::uint32_t, std::uint32_t, std::uint32_t) const, "dmaAddr", "pos",  \
    "count")

class ReadMemBulkSchanCmd : public KeldaCentral::ReadMemBulkSchanCmd {
  KELDA_SCHAN_FIELDS(KeldaCentral::ReadMemBulkSchanCmd, "KeldaL2::ReadMemBulkSchanCmd",
                     KELDA_READ_MEM_BULK_SCHAN_CMD_FIELDS)
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<ReadMemBulkSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 public:
  ReadMemBulkSchanCmd(SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr, std::uint32_t pos,
                      std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId,
                      KeldaCentral::ModId modId, std::uint8_t* dmabuf,
                      KeldaCentral::SchanAccelSmBase* schanAccelSm)
      : ReadMemBulkSchanCmd(
            BulkReadFields{cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf, schanAccelSm}) {}
  explicit ReadMemBulkSchanCmd(BulkReadFields const& f);

  std::uint32_t dwc_write() const override { return 5; }
  std::uint32_t dwc_read() const override { return 0; }
  SchanAccel::Fapmask fapmask() const override { return cmdmask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;

  // The chip library's recovery of an entry that failed, and, where the read ran no entry (its completion
  // lost, no coprocessor, an error outside its range), the mark on the table-read batch it belongs to
  // (through the batches a re-read was spawned from) that the table is not read.
  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;
  bool isFailedAddrValid(std::uint32_t failedAddr) const override;
  void handleCmdError(std::uint32_t failedAddr) override;
  Qit::Ptr<KeldaCentral::SchanCmds> maybeSpawnCmdBatch(std::uint32_t failedAddr) const override;
  void enqueueSpawnedCmds(Qit::Ptr<KeldaCentral::SchanCmds> const& spawned) override;

  // Clears a failed entry in hardware; nothing here.
  virtual void clearReadMemBulkError(std::uint32_t failedIndex) { (void)failedIndex; }
  // A re-read of part of this command's range; a class whose recovery spawns re-reads must supply it.
  virtual Qit::Ptr<ReadMemBulkSchanCmd> getReadMemBulkSchanCmd(std::uint32_t dmaAddr, std::uint32_t pos,
                                                               std::uint32_t count) const;

  SchanAccel::Fapmask const& cmdmask() const { return cmdmask_; }
  std::uint32_t dmaAddr() const { return dmaAddr_; }
  std::uint32_t pos() const { return pos_; }
  std::uint32_t count() const { return count_; }
  std::uint32_t chipModel() const { return chipModel_; }
  L2MemRegId memId() const { return memId_; }
  KeldaCentral::ModId modId() const { return modId_; }
  std::uint8_t* dmabuf() const { return dmabuf_; }
  KeldaCentral::SchanAccelSmBase* schanAccelSm() const { return schanAccelSm_; }

 protected:
  // The catalogue record of the command's memory; none is a broken invariant ("memParamInfo").
  L2MemRegParam::PtrConst memParamInfo() const;

 private:
  SchanAccel::Fapmask const cmdmask_;
  std::uint32_t const dmaAddr_;
  std::uint32_t const pos_;
  std::uint32_t const count_;
  std::uint32_t const chipModel_;
  L2MemRegId const memId_;
  KeldaCentral::ModId const modId_;
  std::uint8_t* const dmabuf_;
  KeldaCentral::SchanAccelSmBase* const schanAccelSm_;
};

// The L2 table's bulk read: clears a failed entry through the module's MAC table programmer.
// Its by-name member and list constructor arguments: the header version, the bulk read's, the programmer.
#define KELDA_MAC_TBL_READ_SCHAN_CMD_FIELDS(X) \
  X(argument, hver, std::uint32_t, hver)       \
  X(parentArguments, fields)                   \
  X(constructor, programmer, KeldaSchanMacProgrammerIf*, programmer)

class KeldaMacTblReadSchanCmd : public ReadMemBulkSchanCmd {
  KELDA_SCHAN_FIELDS(ReadMemBulkSchanCmd, "KeldaL2::KeldaMacTblReadSchanCmd",
                     KELDA_MAC_TBL_READ_SCHAN_CMD_FIELDS)
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<KeldaMacTblReadSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 public:
  KeldaMacTblReadSchanCmd(std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr,
                          std::uint32_t pos, std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId,
                          KeldaCentral::ModId modId, std::uint8_t* dmabuf,
                          KeldaCentral::SchanAccelSmBase* schanAccelSm, KeldaSchanMacProgrammerIf* programmer)
      : KeldaMacTblReadSchanCmd(
            hver, BulkReadFields{cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf, schanAccelSm},
            programmer) {}
  KeldaMacTblReadSchanCmd(std::uint32_t hver, BulkReadFields const& fields,
                          KeldaSchanMacProgrammerIf* programmer);

  void clearReadMemBulkError(std::uint32_t failedIndex) override;
  Qit::Ptr<ReadMemBulkSchanCmd> getReadMemBulkSchanCmd(std::uint32_t dmaAddr, std::uint32_t pos,
                                                       std::uint32_t count) const override;

  // The programmer, or null when it has gone.
  KeldaSchanMacProgrammerIf* programmer() const { return programmer_ ? programmer_->target() : nullptr; }

 private:
  Qit::Ptr<KeldaSchanMacProgrammerIf::Anchor> programmer_;
};

// The most entries one L2 table bulk read covers.
inline constexpr std::uint32_t l2TableReadChunk = 2048;

// A whole L2 table's read, by name: the S-channel header version, the chips, the bus address of the image,
// the number of entries, the chip model, the module, the host address of the image, the accelerator and the
// module's programmer.
struct L2TableReadFields {
  std::uint32_t hver = 0;
  SchanAccel::Fapmask cmdmask;
  std::uint32_t dmaBase = 0;
  std::uint32_t count = 0;
  std::uint32_t chipModel = 0;
  KeldaCentral::ModId modId;
  std::uint8_t* dmabuf = nullptr;
  KeldaCentral::SchanAccelSmBase* schanAccelSm = nullptr;
  KeldaSchanMacProgrammerIf* programmer = nullptr;
};
// Appends to `batch` the reads of entries 0 .. count - 1 of the L2 table (`l2Entry`) of `chipModel` into
// the image at host address `dmabuf`, bus address `dmaBase`: one KeldaMacTblReadSchanCmd per 2048
// entries, the last one shorter.
void appendL2TableReads(KeldaCentral::SchanCmds& batch, L2TableReadFields const& read);
// The same with the values in order: one call onto the record.
inline void appendL2TableReads(KeldaCentral::SchanCmds& batch, std::uint32_t hver,
                               SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaBase, std::uint32_t count,
                               std::uint32_t chipModel, KeldaCentral::ModId modId, std::uint8_t* dmabuf,
                               KeldaCentral::SchanAccelSmBase* schanAccelSm,
                               KeldaSchanMacProgrammerIf* programmer) {
  appendL2TableReads(batch, L2TableReadFields{hver, cmdmask, dmaBase, count, chipModel, modId, dmabuf,
                                              schanAccelSm, programmer});
}

Qit::Ptr<ReadMemBulkSchanCmd> readMemBulkSchanCmdFactory(BulkReadFields const& fields);
Qit::Ptr<KeldaMacTblReadSchanCmd> keldaMacTblReadSchanCmdFactory(std::uint32_t hver,
                                                                 BulkReadFields const& fields,
                                                                 KeldaSchanMacProgrammerIf* programmer);
// The same with the values in order: one call onto the record.
Qit::Ptr<ReadMemBulkSchanCmd> readMemBulkSchanCmdFactory(SchanAccel::Fapmask const& cmdmask,
                                                         std::uint32_t dmaAddr, std::uint32_t pos,
                                                         std::uint32_t count, std::uint32_t chipModel,
                                                         L2MemRegId memId, KeldaCentral::ModId modId,
                                                         std::uint8_t* dmabuf,
                                                         KeldaCentral::SchanAccelSmBase* schanAccelSm);
Qit::Ptr<KeldaMacTblReadSchanCmd> keldaMacTblReadSchanCmdFactory(
    std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr, std::uint32_t pos,
    std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId, KeldaCentral::ModId modId,
    std::uint8_t* dmabuf, KeldaCentral::SchanAccelSmBase* schanAccelSm,
    KeldaSchanMacProgrammerIf* programmer);

}  // namespace KeldaL2
