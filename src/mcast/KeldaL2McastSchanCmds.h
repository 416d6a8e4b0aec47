// The S-channel commands that write, clear and read one entry of a chip module's L2 multicast (L2MC) table.
//
// Role: the non-unicast engine turns each L2MC request into one of these commands (write: valid entry with
// the group's port bitmap on this chip; clear: an all-zero entry; read: the entry's port bitmap into the
// requester's `RawUnitBitmap`) and queues it in the request's batch on the module's command ring. The ring
// asks each command for its sizes and FAP mask, has it write its request, and hands back its answer or,
// for the read, the failed address of an S-channel error.
//
// A command owns nothing but counted references to the bitmaps it carries (the write's `bmap`, the read's
// `rawBmp`, which it fills). Every message takes the L2MC catalogue record of its chip model (access type,
// block, entry width, address of entry 0); a chip model without an L2MC table stops the agent
// ("memParamInfo") when a command is asked for its words, so the engine must not build one for it.
//
// Invariants: fixed after construction but for the read's `cmdSkipped`; a skipped read leaves `rawBmp`
// as it was.
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ReadMemSchanCmd.h"
#include "Qit/Ptr.h"
#include "SchanAccel/Fapmask.h"
#include "SchanAccel/SchanCmd.h"
#include "chip/KeldaL2MemRegParams.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

// The opcodes of the single-entry L2MC messages.
enum KeldaMcastSchanOpcode : std::uint8_t {
  keldaSchanReadMem = 7,
  keldaSchanWriteMem = 9,
};

// The L2MC record of a chip model; stops the agent ("memParamInfo") for a model without an L2MC table.
L2MemRegParam const& mcastMemParamInfo(std::uint32_t chipModel);

// The common part of the write and the clear: group index, FAP mask, chip model.
class MulticastSchanCmd : public SchanAccel::SchanCmd {
 public:
  MulticastSchanCmd(std::uint32_t hver, std::uint16_t mcIndex, SchanAccel::Fapmask const& cmdMask,
                    std::uint32_t chipModel);

  std::uint16_t mcIndex() const { return mcIndex_; }
  std::uint32_t chipModel() const { return chipModel_; }

  // Header, address and the entry: entryWords + 2.
  std::uint32_t dwc_write() const override;
  SchanAccel::Fapmask fapmask() const override { return cmdMask_; }
  // The bare base writes an entry with nothing set (as the clear does).
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  // The chip failed the write (an S-channel error at its address, or no answer): remembered, so that the
  // request completes `failed`.
  void handleError(SchanAccel::AccelErrorState const& error,
                   Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;
  bool cmdFailed() const { return cmdFailed_; }

 protected:
  // Zeroes the request, writes the write header and address, and returns the entry view over word 2 on.
  void fillEntry(std::uint8_t* buf, Kest::PerUnitBitmap const* bitmap) const;

 private:
  std::uint16_t mcIndex_;
  SchanAccel::Fapmask cmdMask_;
  std::uint32_t chipModel_;
  bool cmdFailed_ = false;
};

// Clears one entry: writes it all zero.
class MulticastDestroySchanCmd : public MulticastSchanCmd {
 public:
  using MulticastSchanCmd::MulticastSchanCmd;
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
};

// Writes one entry: the group's port bitmap on this chip, valid.
class MulticastEgressSetSchanCmd : public MulticastSchanCmd {
 public:
  MulticastEgressSetSchanCmd(std::uint32_t hver, std::uint16_t mcIndex, SchanAccel::Fapmask const& cmdMask,
                             std::uint32_t chipModel, Qit::Ptr<SingleChipBitmap const> bmap);
  Qit::Ptr<SingleChipBitmap const> const& bmap() const { return bmap_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;

 private:
  Qit::Ptr<SingleChipBitmap const> bmap_;
};

// Reads one entry and stores its port bitmap in the requester's `rawBmp`.
class MulticastEgressGetSchanCmd : public KeldaCentral::ReadMemSchanCmd {
 public:
  MulticastEgressGetSchanCmd(std::uint32_t hver, std::uint16_t mcIndex, SchanAccel::Fapmask const& cmdMask,
                             std::uint32_t chipModel, Qit::Ptr<RawUnitBitmap> rawBmp,
                             KeldaCentral::ModId modId);

  std::uint16_t mcIndex() const { return mcIndex_; }
  bool cmdSkipped() const { return cmdSkipped_; }

  // Header and address: 2; the answer: header and the entry, entryWords + 1.
  std::uint32_t dwc_write() const override { return 2; }
  std::uint32_t dwc_read() const override;
  SchanAccel::Fapmask fapmask() const override { return cmdMask_; }
  void fillCmdIntoBuf(std::uint8_t* buf) const override;
  void readRespFromBuf(std::uint8_t const* buf) override;
  // True when the failed address is this command's own.
  bool isFailedAddrValid(std::uint32_t failedAddr) const override;
  // The access failed: the answer is not decoded.
  void handleCmdError(std::uint32_t failedAddr) override;
  void cmdSkippedIs(bool skipped) override { cmdSkipped_ = skipped; }

 private:
  std::uint16_t mcIndex_;
  SchanAccel::Fapmask cmdMask_;
  std::uint32_t chipModel_;
  Qit::Ptr<RawUnitBitmap> rawBmp_;
  KeldaCentral::ModId modId_;
  bool cmdSkipped_ = false;
};

Qit::Ptr<MulticastSchanCmd> multicastSchanCmdFactory(std::uint32_t hver, std::uint16_t mcIndex,
                                                     SchanAccel::Fapmask const& cmdMask,
                                                     std::uint32_t chipModel);
Qit::Ptr<MulticastDestroySchanCmd> multicastDestroySchanCmdFactory(std::uint32_t hver, std::uint16_t mcIndex,
                                                                   SchanAccel::Fapmask const& cmdMask,
                                                                   std::uint32_t chipModel);
Qit::Ptr<MulticastEgressSetSchanCmd> multicastEgressSetSchanCmdFactory(std::uint32_t hver,
                                                                       std::uint16_t mcIndex,
                                                                       SchanAccel::Fapmask const& cmdMask,
                                                                       std::uint32_t chipModel,
                                                                       Qit::Ptr<SingleChipBitmap const> bmap);
Qit::Ptr<MulticastEgressGetSchanCmd> multicastEgressGetSchanCmdFactory(
    std::uint32_t hver, std::uint16_t mcIndex, SchanAccel::Fapmask const& cmdMask, std::uint32_t chipModel,
    Qit::Ptr<RawUnitBitmap> rawBmp, KeldaCentral::ModId modId);

}  // namespace KeldaL2
