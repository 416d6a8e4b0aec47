// The command batches of L2MC requests, and the bulk read of the L2MC table into a module's DMA shadow.
//
// Role on the multicast road: the engine builds one batch per request, under the request's transaction id:
//
//   NonUcastSchanCmds          a write, read or clear: exactly one single-entry command
//   MulticastTblReadSchanCmds  a bulk read: one MulticastBulkReadSchanCmd per slice of at most 2048 entries
//
// When the ring has finished the batch, `handleCmdsResult` reports the transaction id to the engine,
// telling it whether the chip failed a write or clear of the batch (an S-channel error at its address, or
// no answer); a bulk read whose one failed entry was re-read around reports no failure, one with a second
// failed entry, or that the chip did not run, reports its table unread (TableReadOutcome). The re-read
// batches a failed slice spawns are plain `KeldaL2SchanCmdsBase` batches that report to nobody.
//
// A batch owns its commands; it reaches its engine through the engine's completion anchor, so a batch that
// finishes after the engine went reports to nobody. A bulk-read command names the module's programmer
// (not owned, only handed on to its re-reads), its DMA image and its accelerator without owning them.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/SchanAccelSmBase.h"
#include "Qit/Ptr.h"
#include "SchanAccel/Fapmask.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mcast/KeldaL2McastSchanCountersIf.h"
#include "schan/KeldaL2CompletionAnchor.h"
#include "schan/KeldaL2ReadMemBulkSchanCmd.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

class NonUnicastSchanSm;

// The most entries one L2MC bulk read covers.
inline constexpr std::uint32_t mcastBulkReadChunk = 2048;

// The batch of one single-entry L2MC request.
class NonUcastSchanCmds : public KeldaL2SchanCmdsBase {
  KELDA_SCHAN_REFLECT(KeldaL2SchanCmdsBase, "KeldaL2::NonUcastSchanCmds", "transactionId", "nonUcastSchanSm")
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<NonUcastSchanCmds> qitConstruct(Qit::GenericIf::List const& args);

 public:
  NonUcastSchanCmds(std::uint64_t const& transactionId, NonUnicastSchanSm* nonUcastSchanSm);

  void handleCmdsResult() override;

  std::uint64_t transactionId() const { return transactionId_; }
  // The engine, or null when it has gone.
  NonUnicastSchanSm* nonUcastSchanSm() const { return engine_ ? engine_->target() : nullptr; }
  // True once the chip failed a write or clear of this batch, or a read of it was skipped.
  bool cmdFailed() const;

 private:
  std::uint64_t const transactionId_;
  Qit::Ptr<CompletionAnchor<NonUnicastSchanSm>> const engine_;
};

// The batch of one bulk read.
class MulticastTblReadSchanCmds : public KeldaL2SchanCmdsBase, public TableReadOutcome {
  KELDA_SCHAN_REFLECT(KeldaL2SchanCmdsBase, "KeldaL2::MulticastTblReadSchanCmds", "transactionId",
                      "nonUcastSchanSm")
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<MulticastTblReadSchanCmds> qitConstruct(Qit::GenericIf::List const& args);

 public:
  MulticastTblReadSchanCmds(std::uint64_t const& transactionId, NonUnicastSchanSm* nonUcastSchanSm);

  void handleCmdsResult() override;

  std::uint64_t transactionId() const { return transactionId_; }
  NonUnicastSchanSm* nonUcastSchanSm() const { return engine_ ? engine_->target() : nullptr; }

 private:
  std::uint64_t const transactionId_;
  Qit::Ptr<CompletionAnchor<NonUnicastSchanSm>> const engine_;
};

// One slice of a bulk read of the L2MC table. The first failed entry of the read is not rewritten in the
// chip: it stays zero in the shadow and the entries around it are read again; a second leaves the table
// unread.
// Its by-name member and list constructor arguments (schan/KeldaL2SchanReflect.h): the header version, the
// bulk read's, the programmer.
#define KELDA_MULTICAST_BULK_READ_SCHAN_CMD_FIELDS(X) \
  X(argument, hver, std::uint32_t, hver)              \
  X(parentArguments, fields)                          \
  X(constructor, programmer, McastChipProgrammerSchanIf*, programmer)

class MulticastBulkReadSchanCmd : public ReadMemBulkSchanCmd {
  KELDA_SCHAN_FIELDS(ReadMemBulkSchanCmd, "KeldaL2::MulticastBulkReadSchanCmd",
                     KELDA_MULTICAST_BULK_READ_SCHAN_CMD_FIELDS)
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<MulticastBulkReadSchanCmd> qitConstruct(Qit::GenericIf::List const& args);

 public:
  MulticastBulkReadSchanCmd(std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr,
                            std::uint32_t pos, std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId,
                            KeldaCentral::ModId modId, std::uint8_t* dmabuf,
                            KeldaCentral::SchanAccelSmBase* schanAccelSm,
                            McastChipProgrammerSchanIf* programmer)
      : MulticastBulkReadSchanCmd(
            hver, BulkReadFields{cmdmask, dmaAddr, pos, count, chipModel, memId, modId, dmabuf, schanAccelSm},
            programmer) {}
  // The same with the bulk read's fields at once.
  MulticastBulkReadSchanCmd(std::uint32_t hver, BulkReadFields const& fields,
                            McastChipProgrammerSchanIf* programmer);

  Qit::Ptr<ReadMemBulkSchanCmd> getReadMemBulkSchanCmd(std::uint32_t dmaAddr, std::uint32_t pos,
                                                       std::uint32_t count) const override;

  McastChipProgrammerSchanIf* programmer() const { return programmer_; }

 private:
  McastChipProgrammerSchanIf* const programmer_;
};

Qit::Ptr<NonUcastSchanCmds> nonUcastSchanCmdsFactory(std::uint64_t const& transactionId,
                                                     NonUnicastSchanSm* nonUcastSchanSm);
Qit::Ptr<MulticastTblReadSchanCmds> multicastTblReadSchanCmdsFactory(std::uint64_t const& transactionId,
                                                                     NonUnicastSchanSm* nonUcastSchanSm);
Qit::Ptr<MulticastBulkReadSchanCmd> multicastBulkReadSchanCmdFactory(
    std::uint32_t hver, SchanAccel::Fapmask const& cmdmask, std::uint32_t dmaAddr, std::uint32_t pos,
    std::uint32_t count, std::uint32_t chipModel, L2MemRegId memId, KeldaCentral::ModId modId,
    std::uint8_t* dmabuf, KeldaCentral::SchanAccelSmBase* schanAccelSm,
    McastChipProgrammerSchanIf* programmer);
// The same with the bulk read's fields at once.
Qit::Ptr<MulticastBulkReadSchanCmd> multicastBulkReadSchanCmdFactory(std::uint32_t hver,
                                                                     BulkReadFields const& fields,
                                                                     McastChipProgrammerSchanIf* programmer);

}  // namespace KeldaL2
