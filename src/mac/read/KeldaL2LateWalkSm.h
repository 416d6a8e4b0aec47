// KeldaL2::LateWalkSm: hears one late read's walk of a module's table.
//
// Role on the MAC road: at a warm start while no module was read back, the L2 table reader has a withdrawn
// module's chip report the MACs learned on its ports through the modification FIFO (a bulk walk that
// changes nothing, one pass, or two with the trunk entries: KeldaSchanMacProgrammer::
// reportEntriesLearnedHere). Each pass travels in a batch whose completion this machine receives
// (`handleCmdsResult`, as a register read's waiting machine does); once every pass is heard it tells the
// reader whether the chip took them all (L2TableReadSm::handleLateWalkResult), so that a walk not taken
// is made again.
//
// Owned by the reader while the walk is in flight (and by the walk's batches); it reaches the reader
// through a plain pointer that the reader clears as it lets the walk go (`readerDel`).
#pragma once

#include <cstdint>

#include "KeldaCentral/ModId.h"
#include "Qit/Clock.h"
#include "schan/KeldaL2SchanCmds.h"

namespace KeldaL2 {

class L2TableReadSm;

class LateWalkSm : public KeldaL2BaseSm {
  KELDA_SCHAN_REFLECT(KeldaL2BaseSm, "KeldaL2::LateWalkSm", "modId", "trunks", "passesDue", "sentAt")
  QIT_PLAIN_TYPE_RECORD()

 public:
  LateWalkSm(L2TableReadSm* reader, KeldaCentral::ModId modId, bool trunks);
  ~LateWalkSm() override;

  KeldaCentral::ModId modId() const { return modId_; }
  // Whether the walk also reports the trunk entries.
  bool trunks() const { return trunks_; }
  // Passes still to be heard.
  std::uint32_t passesDue() const { return passesDue_; }
  // When the walk was sent.
  Qit::Seconds sentAt() const { return sentAt_; }

  // The walk was sent in `passes` passes.
  void sentIs(std::uint32_t passes);
  void handleCmdsResult(KeldaCentral::ModId modId, bool taken) override;
  // The reader lets the walk go: nothing more is told.
  void readerDel() { reader_ = nullptr; }

 private:
  L2TableReadSm* reader_;
  KeldaCentral::ModId const modId_;
  bool const trunks_;
  std::uint32_t passesDue_ = 0;
  bool taken_ = true;
  Qit::Seconds sentAt_ = 0.0;
};

}  // namespace KeldaL2
