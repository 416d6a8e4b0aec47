// The MAC S-channel accelerator of one chip module, and the status machine of its command ring.
//
// Every module's MAC table programmer sends its batches (MAC inserts and deletes, bulk-engine operations,
// register reads) over one command ring of the S-channel accelerator, and the L2 table reader queues its
// table-read batches on the same ring. The ring machinery is the chip library's (SchanAccelSmBase: the
// coprocessor, the ring, queueing, completion); this is the chip family's side of it:
//
//   KeldaL2SchanAccelSm     answers the base's questions: the ring's size (always 32768), the machine that
//                           handles finished batches (a new KeldaL2CmdRingStatusSm per call) and the
//                           S-channel error helper (the chip library's, anew per call). The programmer
//                           builds it with accelerator index 2 and the name prefix "KeldaL2-mact".
//   KeldaL2CmdRingStatusSm  hands every finished batch to the batch's own handleCmdsResult(); every batch
//                           on these rings is a KeldaL2SchanCmdsBase. A plain MAC command batch (no
//                           spawned or parent batch, no shadow table) is handed over without the chip
//                           library's batch report around it.
//
// Lifetime: the accelerator goes with its programmer. Its clean-up (or destruction) stops the ring and
// drops every batch still queued or in flight there, so nothing of a gone module is ever completed; a
// batch handed over after the clean-up is dropped with a trace.
//
// Owns (counted) the MAC table shadow it is given, which no operation here reads.
#pragma once

#include <cstdint>
#include <functional>

#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SchanAccelSmBase.h"
#include "KeldaCentral/SchanErrorHelper.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "SchanAccel/Coprocessor.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

// The MAC rings: accelerator index, name prefix and size in entries.
inline constexpr KeldaCentral::AccelIndex macAccelIndex = 2;
inline constexpr char const* macAccelPrefix = "KeldaL2-mact";
inline constexpr std::uint32_t macCmdRingSize = 32768;

class KeldaL2SchanCmds;

class KeldaL2CmdRingStatusSm final : public KeldaCentral::CmdRingStatusSmBase {
  KELDA_SCHAN_REFLECT(KeldaCentral::CmdRingStatusSmBase, "KeldaL2::KeldaL2CmdRingStatusSm",
                      "cmdRingStatusResponse")

 public:
  KeldaL2CmdRingStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& cmdRingConfig,
                         Qit::Ptr<SchanAccel::CmdRingStatus> const& cmdRingStatus);
  ~KeldaL2CmdRingStatusSm() override;

  void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) override;
  // A MAC command batch (exact type) that waits for no spawned batch, has no parent to tell and names no
  // shadow table goes straight to cmdRingStatusResponse: its hook does nothing, so nothing can release this
  // machine or the batch meanwhile. Any other batch takes the chip library's report.
  void onCmdBatchDone(Qit::Ptr<SchanAccel::SchanCmds> const& batch) override;

  QIT_TYPE_RECORD()

 private:
  // The report of a MAC command batch of the exact type.
  void cmdRingStatusResponse(KeldaL2SchanCmds& macBatch);
};

class KeldaL2SchanAccelSm : public KeldaCentral::SchanAccelSmBase {
  KELDA_SCHAN_REFLECT(KeldaCentral::SchanAccelSmBase, "KeldaL2::KeldaL2SchanAccelSm", "macTblShadow",
                      "createCmdRingStatusSm", "cmdRingSize", "getSchanErrorHelper")

 public:
  KeldaL2SchanAccelSm(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                      KeldaCentral::AccelIndex accelIdx, Qit::String8 const& prefix,
                      Qit::Ptr<Qit::PtrInterface> const& macTblShadow);
  ~KeldaL2SchanAccelSm() override;

  Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> createCmdRingStatusSm() override;
  std::uint32_t cmdRingSize() const override { return macCmdRingSize; }
  Qit::Ptr<KeldaCentral::SchanErrorHelper> getSchanErrorHelper() const override;

  Qit::Ptr<Qit::PtrInterface> const& macTblShadow() const { return macTblShadow_; }

  // Told when the module's coprocessor attaches (true) or goes (false); none by default. The programmer
  // sets it to start the chip afresh when a coprocessor that was not attached at its start attaches.
  using AttachHook = std::function<void(bool attached)>;
  void attachHookIs(AttachHook hook) { attachHook_ = std::move(hook); }
  void handleAttachedCoprocessor(Qit::String8 const& copName) override;

  QIT_TYPE_RECORD()

 private:
  Qit::Ptr<Qit::PtrInterface> const macTblShadow_;
  AttachHook attachHook_;
};

Qit::Ptr<KeldaL2SchanAccelSm> KeldaL2SchanAccelSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                                    SchanAccel::Coprocessor const& cop,
                                                    KeldaCentral::AccelIndex accelIdx,
                                                    Qit::String8 const& prefix,
                                                    Qit::Ptr<Qit::PtrInterface> const& macTblShadow);
Qit::Ptr<KeldaL2CmdRingStatusSm> KeldaL2CmdRingStatusSmIs(
    Qit::Ptr<SchanAccel::CmdRingConfig> const& cmdRingConfig,
    Qit::Ptr<SchanAccel::CmdRingStatus> const& cmdRingStatus);

}  // namespace KeldaL2
