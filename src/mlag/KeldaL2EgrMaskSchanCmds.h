// What travels on a module's command ring when its egress mask table is written, and the ring's status
// machine that turns each finished batch into a completed request.
//
//   EgrMaskSchanCmd           one entry, an S-channel write-memory message (opcode 9). The mask is chosen
//                             when the ring fills the message, from the MLAG helper's state at that moment
//                             (a queued write always carries the latest value); the answer decides success
//                             ((W & 0xFC000040) == 0x28000000) and on success records the mask in the
//                             module's software copy.
//   EgrMaskBulkWriteSchanCmd  a run of up to 2048 consecutive entries the chip fetches by DMA from the
//                             module's shadow (opcode 6, five words, no answer); an error the ring reports
//                             on a run fails the batch.
//   EgrMaskSchanCmds          the batch of one request, tagged with the low 32 bits of its transaction id.
//   EgrMaskCmdRingStatusSm    per finished batch: finds the request, fails it when no processor is
//                             attached or (a bulk write) when a run failed, settles a bulk write and
//                             makes the software copy what it wrote (its entries, zero elsewhere), and
//                             reports the request into the module's completed-request box.
//
// Borrowed, never owned: the MLAG helper (commands) and the request machine (status machine). The batch
// owns its commands; the request machine owns the status machine.
//
// By name (registered under "KeldaL2::<class>"): each is made from its factory's arguments, by their
// names; a command's attributes read (constructor values), its sizes and chip mask called without
// arguments, a single write's `bitmap` read and set; the batch's `transactionId` read; the status
// machine's `egrMaskSchanSm` read and `cmdRingStatusResponse(cmds)` called. The ring's buffer operations
// (fillCmdIntoBuf, readRespFromBuf) take raw memory and are left to the ring.
#pragma once

#include <cstdint>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/ModId.h"
#include "Kest/PerUnitBitmap.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "SchanAccel/Fapmask.h"
#include "SchanAccel/SchanCmd.h"
#include "SchanAccel/SchanCmds.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

class MlagHelper;
class EgrMaskSchanSm;

class L2MemRegParam;

// The catalogue's record of the egress mask table on a chip model; none stops the agent ("memParamInfo").
L2MemRegParam const& egressMaskRecord(KeldaCentral::KeldaModel chipModel);

// Entries one bulk write command moves.
inline constexpr std::uint32_t egrMaskBulkRun = 2048;

// The command's by-name members and list constructor arguments (schan/KeldaL2SchanReflect.h): the header
// version and the constructor members, into the record its qitConstruct fills.
#define KELDA_EGR_MASK_SCHAN_CMD_FIELDS(X)                       \
  X(argument, hver, std::uint32_t, hver)                         \
  X(computed, dwc_write, std::uint32_t)                          \
  X(computed, dwc_read, std::uint32_t)                           \
  X(computed, fapmask, SchanAccel::Fapmask)                      \
  X(constructor, chipModel, KeldaCentral::KeldaModel, chipModel) \
  X(constructor, modId, KeldaCentral::ModId, modId)              \
  X(constructor, transactionId, std::uint32_t, transactionId)    \
  X(constructor, index, std::uint32_t, index)                    \
  X(constructor, cmdmask, SchanAccel::Fapmask, cmdmask)          \
  X(constructor, mlagHelper, MlagHelper*, mlagHelper)            \
  X(readWrite, bitmap, Kest::PerUnitBitmap)

class EgrMaskSchanCmd : public SchanAccel::SchanCmd {
  KELDA_SCHAN_FIELDS(SchanAccel::SchanCmd, "KeldaL2::EgrMaskSchanCmd", KELDA_EGR_MASK_SCHAN_CMD_FIELDS)

 public:
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<EgrMaskSchanCmd> qitConstruct(Qit::GenericIf::List const& list);
  EgrMaskSchanCmd(std::uint32_t hver, KeldaCentral::KeldaModel chipModel, KeldaCentral::ModId modId,
                  std::uint32_t transactionId, std::uint32_t index, SchanAccel::Fapmask const& cmdmask,
                  MlagHelper* mlagHelper);

  KeldaCentral::KeldaModel chipModel() const { return chipModel_; }
  KeldaCentral::ModId modId() const { return modId_; }
  std::uint32_t transactionId() const { return transactionId_; }
  std::uint32_t index() const { return index_; }
  SchanAccel::Fapmask const& cmdmask() const { return cmdmask_; }
  MlagHelper* mlagHelper() const { return mlagHelper_; }
  // The mask last placed in a message.
  Kest::PerUnitBitmap const& bitmap() const { return bitmap_; }
  void bitmapIs(Kest::PerUnitBitmap const& bitmap) const { bitmap_ = bitmap; }

  std::uint32_t dwc_write() const override;
  std::uint32_t dwc_read() const override;
  SchanAccel::Fapmask fapmask() const override;
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  void readRespFromBuf(std::uint8_t const* buf) override;

 private:
  KeldaCentral::KeldaModel const chipModel_;
  KeldaCentral::ModId const modId_;
  std::uint32_t const transactionId_;
  std::uint32_t const index_;
  SchanAccel::Fapmask const cmdmask_;
  MlagHelper* const mlagHelper_;
  mutable Kest::PerUnitBitmap bitmap_;
};

// The bulk write's by-name members and list constructor arguments: the header version and the constructor
// members, into the record its qitConstruct fills.
#define KELDA_EGR_MASK_BULK_WRITE_SCHAN_CMD_FIELDS(X)            \
  X(argument, hver, std::uint32_t, hver)                         \
  X(computed, dwc_write, std::uint32_t)                          \
  X(computed, dwc_read, std::uint32_t)                           \
  X(computed, fapmask, SchanAccel::Fapmask)                      \
  X(constructor, chipModel, KeldaCentral::KeldaModel, chipModel) \
  X(constructor, cmdmask, SchanAccel::Fapmask, cmdmask)          \
  X(constructor, pos, std::uint32_t, pos)                        \
  X(constructor, dmaAddr, std::uint32_t, dmaAddr)                \
  X(constructor, count, std::uint32_t, count)

class EgrMaskBulkWriteSchanCmd : public SchanAccel::SchanCmd {
  KELDA_SCHAN_FIELDS(SchanAccel::SchanCmd, "KeldaL2::EgrMaskBulkWriteSchanCmd",
                     KELDA_EGR_MASK_BULK_WRITE_SCHAN_CMD_FIELDS)

 public:
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<EgrMaskBulkWriteSchanCmd> qitConstruct(Qit::GenericIf::List const& list);
  EgrMaskBulkWriteSchanCmd(std::uint32_t hver, KeldaCentral::KeldaModel chipModel,
                           SchanAccel::Fapmask const& cmdmask, std::uint32_t pos, std::uint32_t dmaAddr,
                           std::uint32_t count);

  KeldaCentral::KeldaModel chipModel() const { return chipModel_; }
  SchanAccel::Fapmask const& cmdmask() const { return cmdmask_; }
  std::uint32_t pos() const { return pos_; }
  std::uint32_t dmaAddr() const { return dmaAddr_; }
  std::uint32_t count() const { return count_; }

  std::uint32_t dwc_write() const override { return 5; }
  std::uint32_t dwc_read() const override { return 0; }
  SchanAccel::Fapmask fapmask() const override { return cmdmask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  // The chip failed the run (or its completion was lost): the batch's bulk write failed.
  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;

 private:
  KeldaCentral::KeldaModel const chipModel_;
  SchanAccel::Fapmask const cmdmask_;
  std::uint32_t const pos_;
  std::uint32_t const dmaAddr_;
  std::uint32_t const count_;
};

class EgrMaskSchanCmds : public SchanAccel::SchanCmds {
  KELDA_SCHAN_REFLECT(SchanAccel::SchanCmds, "KeldaL2::EgrMaskSchanCmds", "transactionId")

 public:
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<EgrMaskSchanCmds> qitConstruct(Qit::GenericIf::List const& list);
  explicit EgrMaskSchanCmds(std::uint32_t transactionId) : transactionId_(transactionId) {}
  std::uint32_t transactionId() const { return transactionId_; }
  // A command of the batch met an error the ring reported (a bulk write's runs have no answer of their own).
  bool failed() const { return failed_; }
  void failedIs(bool failed) { failed_ = failed; }

 private:
  std::uint32_t const transactionId_;
  bool failed_ = false;
};

class EgrMaskCmdRingStatusSm : public KeldaCentral::CmdRingStatusSmBase {
  KELDA_SCHAN_REFLECT(KeldaCentral::CmdRingStatusSmBase, "KeldaL2::EgrMaskCmdRingStatusSm", "egrMaskSchanSm",
                      "cmdRingStatusResponse")

 public:
  QIT_PLAIN_TYPE_RECORD()
  static Qit::Ptr<EgrMaskCmdRingStatusSm> qitConstruct(Qit::GenericIf::List const& list);
  static Qit::Ptr<EgrMaskCmdRingStatusSm> EgrMaskCmdRingStatusSmIs(
      Qit::Ptr<SchanAccel::CmdRingConfig> const& config, Qit::Ptr<SchanAccel::CmdRingStatus> const& status,
      EgrMaskSchanSm* egrMaskSchanSm);

  EgrMaskSchanSm* egrMaskSchanSm() const { return egrMaskSchanSm_; }
  void egrMaskSchanSmIs(EgrMaskSchanSm* sm) { egrMaskSchanSm_ = sm; }

  void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) override;

 private:
  EgrMaskCmdRingStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& config,
                         Qit::Ptr<SchanAccel::CmdRingStatus> const& status, EgrMaskSchanSm* egrMaskSchanSm)
      : CmdRingStatusSmBase(config, status), egrMaskSchanSm_(egrMaskSchanSm) {}

  EgrMaskSchanSm* egrMaskSchanSm_;
};

Qit::Ptr<EgrMaskSchanCmd> egrMaskSchanCmdFactory(std::uint32_t hver, KeldaCentral::KeldaModel chipModel,
                                                 KeldaCentral::ModId modId, std::uint32_t transactionId,
                                                 std::uint32_t index, SchanAccel::Fapmask const& cmdmask,
                                                 MlagHelper* mlagHelper);
Qit::Ptr<EgrMaskBulkWriteSchanCmd> egrMaskBulkWriteSchanCmdFactory(std::uint32_t hver,
                                                                   KeldaCentral::KeldaModel chipModel,
                                                                   SchanAccel::Fapmask const& cmdmask,
                                                                   std::uint32_t pos, std::uint32_t dmaAddr,
                                                                   std::uint32_t count);
Qit::Ptr<EgrMaskSchanCmds> egrMaskSchanCmdsFactory(std::uint32_t transactionId);

}  // namespace KeldaL2
