// Command-ring table programming: the manager, its S-channel accelerator and the status machine of the
// accelerator's command ring.
//
// L2CmdRingManager is the one object per agent process that programs the SOURCE_VP, VFI, EGR_VFI, VLAN
// tag-action profile, VLAN_XLATE and EGR_VLAN_XLATE tables of every chip from DMA-resident shadows. Its
// constructor runs the whole start-up: the three named DMA blocks ("KeldaL2HwShadowTable",
// "KeldaL2HwShadowEntryHdr", "KeldaL2HwShadowInfo"), zeroed and laid out with one region per table (the
// per-module tables once per module offset 0 to moduleMax - 1, named "vlanXlateTable-<offset>"), the
// statistics per command type, and the accelerator "KeldaL2-cop" (index 5) with its command ring. The unicast
// agent makes it for the first chip that calls for these tables and keeps it in `cmdRingManager`; it
// reports modules in and out (`handleModule`); the feature managers post entries (`post...Command`: the
// shadow entry is written, then, unless the record holds the write back, sent); downloads write whole
// tables by DMA (`downloadVlanXlateTable`, `SchanAccelSm::bulkDownload`).
//
// The road of one entry: post -> shadow table updateEntry (entry bits, header, pending on the attached
// chips) -> SchanAccelSm builds one write command from the shadow entry, in a batch of one -> the ring
// runs it on a later pass -> CmdRingStatusSm counts its result per command type and writes the entry
// again from the shadow to each chip that did not take it (a retry answer, an error the ring reported).
//
// Attachment: a module's coprocessor is registered with the accelerator under "KeldaL2-cop<id>"; when the
// accelerator reports it attached, the module joins the attached-chip mask and `attachedModule` and its
// VLAN translation tables' memory-write parity check is switched off (two register writes on every
// attached chip). Single-entry writes and register writes reach only attached chips; a coprocessor that
// attaches again after it went gets every table written whole from the shadows.
//
// Owns: the accelerator, the statistics, the hardware shadow with its tables. Borrows: the DMA blocks,
// which outlive it. Invariants: `initialized` once constructed; a module is in `attachedModule` only while
// its coprocessor is attached; every module in `modOffset` has its per-module tables (chip models but 7).
// Everything runs on the host's event loop.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/CmdRingStatusSmBase.h"
#include "KeldaCentral/CmdsType.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SchanAccelSmBaseBcast.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "SchanAccel/Coprocessor.h"
#include "SchanAccel/HwTableBase.h"
#include "cmdring/KeldaL2CmdRingBatches.h"
#include "cmdring/KeldaL2CmdRingParams.h"
#include "cmdring/KeldaL2CmdRingPrgm.h"
#include "cmdring/KeldaL2CmdRingTables.h"
#include "schan/KeldaL2SchanReflect.h"
#include "status/KeldaL2Status.h"

namespace KeldaL2 {

class L2CmdRingManager;
class SchanAccelSm;

// The counts of one group of commands: successes, retries (result 1) and ignored answers (result 2).
// Records of bulk-download command types are counted but not shown in the summary.
class L2CmdRingCmdsStats : public Qit::PtrInterface {
 public:
#define KELDAL2_CMD_RING_CMDS_STATS_ATTRS(A) \
  A(RO, name, Name, Qit::Name)               \
  A(SCALAR, bulk, Bulk, bool, false)         \
  A(SCALAR, success, Success, Qit::U64, 0)   \
  A(SCALAR, retry, Retry, Qit::U64, 0)       \
  A(SCALAR, ignore, Ignore, Qit::U64, 0)
  QIT_DECLARE(L2CmdRingCmdsStats, Qit::PtrInterface, "KeldaL2::L2CmdRingCmdsStats",
              KELDAL2_CMD_RING_CMDS_STATS_ATTRS)
#undef KELDAL2_CMD_RING_CMDS_STATS_ATTRS
  explicit L2CmdRingCmdsStats(Qit::Name const& name) { nameIs(name); }
  QIT_PLAIN_TYPE_RECORD()
};

Qit::Ptr<L2CmdRingCmdsStats> l2CmdRingCmdsStatsFactory(Qit::Name const& name);

// The flags and transaction ids of one command-ring programming step, as a value (declared for the
// framework; nothing here makes or reads one).
class ProgramCmdRingParam : public Qit::Value {
 public:
#define KELDAL2_PROGRAM_CMD_RING_PARAM_ATTRS(A)          \
  A(SCALAR, downloading, Downloading, bool, false)       \
  A(SCALAR, retry, Retry, bool, false)                   \
  A(SCALAR, transactionId1, TransactionId1, Qit::U64, 0) \
  A(SCALAR, transactionId2, TransactionId2, Qit::U64, 0)
  QIT_VALUE(ProgramCmdRingParam, Qit::Value, "KeldaL2::ProgramCmdRingParam",
            KELDAL2_PROGRAM_CMD_RING_PARAM_ATTRS)
#undef KELDAL2_PROGRAM_CMD_RING_PARAM_ATTRS
  friend bool operator<(ProgramCmdRingParam const& a, ProgramCmdRingParam const& b) {
    return a.qitCompare(b) < 0;
  }
  friend bool operator>(ProgramCmdRingParam const& a, ProgramCmdRingParam const& b) { return b < a; }
  friend bool operator<=(ProgramCmdRingParam const& a, ProgramCmdRingParam const& b) { return !(b < a); }
  friend bool operator>=(ProgramCmdRingParam const& a, ProgramCmdRingParam const& b) { return !(a < b); }
};

// The status machine of the accelerator's command ring: counts every finished batch and posts again every
// write a chip did not take, of every table: a VLAN translation entry the chip answered with a retry, an
// entry of a table shared by all chips on each chip the ring reported an error for (an error answer, no
// coprocessor, a lost completion), and a download a chip did not take whole. The first re-post of a write
// goes out at once; a write the chip keeps refusing is posted again after a delay that doubles from 0.05 s
// up to 60 s (logged once when it starts to wait, "KELDAL2_CMDRING_WRITE_REFUSED"), so a chip that refuses
// every write neither holds the loop nor floods the ring, and the write lands as soon as the chip takes it
// again. A write the chip takes ends its wait; a newer write of the entry carries the wait on. A re-post
// reaches only an attached chip: what a detached chip missed is written when it attaches again
// (SchanAccelSm::handleAttachedCoprocessor).
class CmdRingStatusSm : public KeldaCentral::CmdRingStatusSmBase {
  // By name: `schanAccelSm` and the completion handlers, with their declared argument names.
  KELDA_SCHAN_REFLECT(KeldaCentral::CmdRingStatusSmBase, "KeldaL2::CmdRingStatusSm", "schanAccelSm",
                      "cmdRingStatusResponse", "handleCmdRingMultiChipStatusResponse",
                      "handleCmdRingSingleChipStatusResponse", "handleCmdRingBulkStatusResponse",
                      "updateCmdRingStats")

 public:
  static Qit::Ptr<CmdRingStatusSm> CmdRingStatusSmIs(Qit::Ptr<SchanAccel::CmdRingConfig> const& config,
                                                     Qit::Ptr<SchanAccel::CmdRingStatus> const& status,
                                                     SchanAccelSm* schanAccelSm);
  ~CmdRingStatusSm() override;

  SchanAccelSm* schanAccelSm() const { return schanAccelSm_; }
  void cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) override;
  void handleCmdRingMultiChipStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds);
  // Whether the entry must be written again.
  bool handleCmdRingSingleChipStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds);
  void handleCmdRingBulkStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds);
  void updateCmdRingStats(KeldaCentral::CmdsType cmdsType, KeldaCentral::EntryHdrResultType result);
  // Writes waiting to be posted again (refused more than once in a row).
  std::size_t retriesWaiting() const;
  // Writes a chip did not take (counted per chip and write; a download once), and re-posts sent.
  std::uint64_t failedWrites() const { return failedWrites_; }
  std::uint64_t repostedWrites() const { return repostedWrites_; }
  void repostedWritesInc() { ++repostedWrites_; }
  // The module's coprocessor went: its re-posts are dropped (what it missed is written on re-attach).
  void moduleDetached(std::uint32_t module);

  QIT_TYPE_RECORD()

 private:
  // (chip module, entry id (0 for a download), command type, the table of a download) of a re-posted write.
  using RetryKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, KeldaCentral::HwTableBase const*>;
  struct Retry {
    std::uint32_t refusals = 0;
    Qit::Seconds due = Qit::infinity;
    Qit::Ptr<KeldaCentral::HwTableBase> table;  // of a download
  };
  class RetryTimer : public Qit::Clock::NotifieeConst {
   public:
    explicit RetryTimer(CmdRingStatusSm* owner);
    void onTime() override { owner_->handleRetries(); }

   private:
    CmdRingStatusSm* owner_;
  };
  CmdRingStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& config,
                  Qit::Ptr<SchanAccel::CmdRingStatus> const& status, SchanAccelSm* schanAccelSm);
  L2CmdRingManager* mgr() const;
  // The chip did not take the write: posted again at once the first time, later after the growing delay.
  void refused(RetryKey const& key, Qit::Ptr<KeldaCentral::HwTableBase> const& table = nullptr);
  void post(RetryKey const& key);
  void handleRetries();
  SchanAccelSm* schanAccelSm_;
  std::map<RetryKey, Retry> retries_;
  RetryTimer retryTimer_;
  std::uint64_t failedWrites_ = 0;
  std::uint64_t repostedWrites_ = 0;
};

// "CmdRingStatusSm(<ring status name>)::"
std::ostream& operator<<(std::ostream& os, CmdRingStatusSm const* sm);

class SchanAccelSm : public KeldaCentral::SchanAccelSmBaseBcast {
  // By name: `cmdRingMgr` and the operations, with their declared argument names. `programReg32` by name
  // is programReg32ByName.
  KELDA_SCHAN_REFLECT(KeldaCentral::SchanAccelSmBaseBcast, "KeldaL2::SchanAccelSm", "cmdRingMgr",
                      "createCmdRingStatusSm", "cmdRingSize", "handleAttachedCoprocessor", "bulkDownload",
                      "cmdForTableMultiChip", "cmdForTableSingleChip", "programSingleChipTable",
                      "programReg32", "programVfi", "programEgrVfi", "programSourceVp", "programVlanXlate",
                      "programEgrVlanXlate", "programIvtap", "programEvtap", "doCleanup")

 public:
  static constexpr std::uint32_t ringSize = 0x100000;

  static Qit::Ptr<SchanAccelSm> SchanAccelSmIs(Qit::Name const& name, KeldaCentral::AccelIndex accelIndex,
                                               KeldaCentral::ChipInfo const& chipInfo,
                                               L2CmdRingManager* cmdRingMgr);
  ~SchanAccelSm() override;

  L2CmdRingManager* cmdRingMgr() const { return cmdRingMgr_; }

  Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> createCmdRingStatusSm() override;
  std::uint32_t cmdRingSize() const override { return ringSize; }
  void handleAttachedCoprocessor(Qit::String8 const& copName) override;
  void doCleanup();

  // Entry writes of the tables shared by all chips: to every attached chip.
  void programVfi(std::uint32_t entryId);
  void programEgrVfi(std::uint32_t entryId);
  void programSourceVp(std::uint32_t entryId);
  void programIvtap(std::uint32_t entryId);
  void programEvtap(std::uint32_t entryId);
  // An entry write of a table shared by all chips (command type 43, 44, 45, 53 or 54) to one chip, when it
  // is attached: the re-post of a write that chip did not take.
  void programMultiChipTo(std::uint32_t moduleId, KeldaCentral::CmdsType cmdsType, std::uint32_t entryId);
  // Entry writes of a module's table, as a write of `cmdsType`: to that module only, when it is attached.
  void programVlanXlate(std::uint32_t moduleId, std::uint32_t entryId, KeldaCentral::CmdsType cmdsType);
  void programEgrVlanXlate(std::uint32_t moduleId, std::uint32_t entryId, KeldaCentral::CmdsType cmdsType);
  void programSingleChipTable(Qit::Ptr<KeldaCentral::HwTableBaseSingleChip> const& tbl,
                              std::uint32_t entryId);
  void programSingleChipTable(Qit::Ptr<KeldaCentral::HwTableBaseSingleChip> const& tbl, std::uint32_t entryId,
                              KeldaCentral::CmdsType cmdsType);
  Qit::Ptr<WriteMemSchanCmd> cmdForTableMultiChip(SchanAccel::Fapmask const& mask,
                                                  Qit::Ptr<KeldaCentral::HwTableBaseMultiChip> const& tbl,
                                                  std::uint32_t entryId, KeldaCentral::CmdsType cmdsType,
                                                  std::uint32_t traceLvl);
  Qit::Ptr<WriteMemSingleChipSchanCmd> cmdForTableSingleChip(
      Qit::Ptr<KeldaCentral::HwTableBaseSingleChip> const& tbl, std::uint32_t entryId,
      KeldaCentral::CmdsType cmdsType, std::uint32_t traceLvl);
  // One 32-bit register write on every attached chip, one batch per chip.
  void programReg32(RegWriteParam const& param);
  // The by-name form of programReg32: refuses, with a trace, a register that attach does not program on
  // this chip type (VLAN_XLATE_DBGCTRL_0, EGR_VLAN_XLATE_CONTROL). True when the write was queued.
  bool programReg32ByName(RegWriteParam const& param);
  // The whole table to one module as one batch of bulk writes of at most 2048 entries each.
  void bulkDownload(std::uint32_t moduleId, Qit::Ptr<KeldaCentral::HwTableBase> const& tbl);
  // A module inserted while its coprocessor is not attached: caught up when it attaches, as a module whose
  // coprocessor attaches again is (nothing when it is attached already).
  void moduleInsertedDetached(std::uint32_t module);
  // The table downloads that wait for modules whose coprocessor is not attached: each such module gets
  // every command-ring table whole when it attaches.
  std::size_t catchUpWrites() const;
  // A module leaves: it is forgotten as detached (a module inserted again starts afresh).
  void cleanup(std::uint32_t modId) override;
  using KeldaCentral::SchanAccelSmBaseBcast::cleanup;

  QIT_TYPE_RECORD()

 private:
  SchanAccelSm(Qit::Name name, KeldaCentral::AccelIndex accelIndex, KeldaCentral::ChipInfo chipInfo,
               L2CmdRingManager* cmdRingMgr);
  void programMultiChip(Qit::Ptr<KeldaCentral::HwTableBaseMultiChip> const& tbl, std::uint32_t entryId,
                        SchanAccel::Fapmask const& mask);
  // Every command-ring table written whole to a module whose coprocessor attached again, from the shadows:
  // what it missed while detached (entries written meanwhile, or waiting for it when it went) reaches it.
  void catchUp(std::uint32_t module);
  // The tables catchUp writes to the module, in order: the five shared by all chips, then the module's own.
  std::vector<Qit::Ptr<KeldaCentral::HwTableBase>> catchUpTables(std::uint32_t module) const;
  // The module's coprocessor is not attached (found so at insertion, or gone): remembered (true when it
  // was not already).
  bool moduleWaits(std::uint32_t module);
  std::uint32_t hver() const;
  L2CmdRingManager* const cmdRingMgr_;
  // Modules whose coprocessor is not attached (detached at insertion, or attached and gone), not yet back.
  std::set<std::uint32_t> detached_;
};

// "SchanAccelSm::"
std::ostream& operator<<(std::ostream& os, SchanAccelSm const* accel);

class L2CmdRingManager : public Qit::PtrInterface {
 public:
  static constexpr std::uint32_t shadowHeaderMagic = 0xfabddaaa;
  static constexpr std::uint32_t shadowTrailerMagic = 0xfabddbbb;
  static constexpr std::uint32_t shadowInfoMagic = 0xf1caf1ca;
  static constexpr std::uint32_t shadowInfoBytes = 528;
  static constexpr std::uint32_t perTableHdrBytes = 16;
  static constexpr KeldaCentral::AccelIndex accelIndex = 5;

#define KELDAL2_L2_CMD_RING_MANAGER_ATTRS(A)                                                                 \
  A(OPERATION, chipInfo, ChipInfo)                                                                           \
  A(OPERATION, fapType, FapType)                                                                             \
  A(RO, moduleMax, ModuleMax, Qit::U16, 0)                                                                   \
  A(RO, fabricOffset, FabricOffset, Qit::U16, 0)                                                             \
  A(RO, schanHdrVer, SchanHdrVer, Qit::U32, 0)                                                               \
  A(OPERATION, cmdsStats, CmdsStats)                                                                         \
  A(INDEXED, perCmdsStats, PerCmdsStats, ::KeldaCentral::CmdsType, Qit::Ptr<::KeldaL2::L2CmdRingCmdsStats>)  \
  A(SCALAR, shadowTableDmaName, ShadowTableDmaName, Qit::Name, "KeldaL2HwShadowTable")                       \
  A(SCALAR, shadowEntryHdrDmaName, ShadowEntryHdrDmaName, Qit::Name, "KeldaL2HwShadowEntryHdr")              \
  A(SCALAR, shadowInfoDmaName, ShadowInfoDmaName, Qit::Name, "KeldaL2HwShadowInfo")                          \
  A(OPERATION, shadowTableDmaHeader, ShadowTableDmaHeader)                                                   \
  A(OPERATION, shadowTableDmaTrailer, ShadowTableDmaTrailer)                                                 \
  A(OPERATION, shadowEntryHdrTableDmaHeader, ShadowEntryHdrTableDmaHeader)                                   \
  A(OPERATION, shadowEntryHdrTableDmaTrailer, ShadowEntryHdrTableDmaTrailer)                                 \
  A(OPERATION, shadowInfo, ShadowInfo)                                                                       \
  A(OPERATION, vfiTableName, VfiTableName)                                                                   \
  A(OPERATION, egrVfiTableName, EgrVfiTableName)                                                             \
  A(OPERATION, sourceVpTableName, SourceVpTableName)                                                         \
  A(OPERATION, vlanXlateTableName, VlanXlateTableName)                                                       \
  A(OPERATION, egrVlanXlateTableName, EgrVlanXlateTableName)                                                 \
  A(OPERATION, ivtapTableName, IvtapTableName)                                                               \
  A(OPERATION, evtapTableName, EvtapTableName)                                                               \
  A(OPERATION, hwShadow, HwShadow)                                                                           \
  A(COLL, hwTableCollection, HwTableCollection, Qit::HashMap, Qit::Name,                                     \
    Qit::Ptr<KeldaCentral::HwTableCollectionBase const>)                                                     \
  A(OPERATION, evaluateRestarting, EvaluateRestarting)                                                       \
  A(OPERATION, initHwTables, InitHwTables)                                                                   \
  A(OPERATION, vfiTable, VfiTable)                                                                           \
  A(OPERATION, egrVfiTable, EgrVfiTable)                                                                     \
  A(OPERATION, sourceVpTable, SourceVpTable)                                                                 \
  A(NAMED_OP, vlanXlateTable, VlanXlateTable, ("moduleId"), Qit::U32)                                        \
  A(NAMED_OP, egrVlanXlateTable, EgrVlanXlateTable, ("moduleId"), Qit::U32)                                  \
  A(NAMED_OP, vlanXlateEccTable, VlanXlateEccTable, ("moduleId"), Qit::U32)                                  \
  A(OPERATION, ivtapTable, IvtapTable)                                                                       \
  A(OPERATION, evtapTable, EvtapTable)                                                                       \
  A(OPERATION, verifyDma, VerifyDma)                                                                         \
  A(COLL, modOffset, ModOffset, Qit::HashMap, Qit::U16, Qit::U16)                                            \
  A(COLL, coprocessorId, CoprocessorId, Qit::HashMap, Qit::U32, Qit::U32)                                    \
  A(COLL, attachedModule, AttachedModule, Qit::HashMap, Qit::U32, bool)                                      \
  A(COLL, fabricModule, FabricModule, Qit::HashMap, Qit::U32, bool)                                          \
  A(COLL, copNameToModuleId, CopNameToModuleId, Qit::HashMap, Qit::String8, Qit::U32)                        \
  A(NAMED_OP, updateCopMask, UpdateCopMask, ("f", "attached", "moduleCleanup"), ::SchanAccel::Fapmask, bool, \
    bool)                                                                                                    \
  A(NAMED_OP, handleModule, HandleModule, ("module", "coprocessor", "inserted", "modOffset"),                \
    ::KeldaCentral::ModuleInfo, ::SchanAccel::Coprocessor, bool, Qit::U16)                                   \
  A(OPERATION, schanAccelSm, SchanAccelSm)                                                                   \
  A(NAMED_OP, postVfiCommand, PostVfiCommand, ("param"), ::KeldaL2::VfiParam)                                \
  A(NAMED_OP, verifyVfi, VerifyVfi, ("param"), ::KeldaL2::VfiParam)                                          \
  A(NAMED_OP, postEgrVfiCommand, PostEgrVfiCommand, ("param"), ::KeldaL2::EgrVfiParam)                       \
  A(NAMED_OP, verifyEgrVfi, VerifyEgrVfi, ("param"), ::KeldaL2::EgrVfiParam)                                 \
  A(NAMED_OP, postSourceVpCommand, PostSourceVpCommand, ("param"), ::KeldaL2::SourceVpParam)                 \
  A(NAMED_OP, verifySourceVp, VerifySourceVp, ("param"), ::KeldaL2::SourceVpParam)                           \
  A(NAMED_OP, postVlanXlateCommand, PostVlanXlateCommand, ("param"), ::KeldaL2::VlanXlateParam)              \
  A(NAMED_OP, verifyVlanXlate, VerifyVlanXlate, ("param"), ::KeldaL2::VlanXlateParam)                        \
  A(NAMED_OP, postVlanXlateVxlanDipCommand, PostVlanXlateVxlanDipCommand, ("param"),                         \
    ::KeldaL2::VlanXlateVxlanDipParam)                                                                       \
  A(NAMED_OP, verifyVlanXlateVxlanDip, VerifyVlanXlateVxlanDip, ("param"),                                   \
    ::KeldaL2::VlanXlateVxlanDipParam)                                                                       \
  A(OPERATION, downloadVlanXlateTable, DownloadVlanXlateTable)                                               \
  A(NAMED_OP, postEgrVlanXlateCommand, PostEgrVlanXlateCommand, ("param"), ::KeldaL2::EgrVlanXlateParam)     \
  A(NAMED_OP, verifyEgrVlanXlate, VerifyEgrVlanXlate, ("param"), ::KeldaL2::EgrVlanXlateParam)               \
  A(NAMED_OP, postEgrVlanXlateDvpCommand, PostEgrVlanXlateDvpCommand, ("param"),                             \
    ::KeldaL2::EgrVlanXlateDvpParam)                                                                         \
  A(NAMED_OP, verifyEgrVlanXlateDvp, VerifyEgrVlanXlateDvp, ("param"), ::KeldaL2::EgrVlanXlateDvpParam)      \
  A(NAMED_OP, postEgrVlanXlateVxlanVfiCommand, PostEgrVlanXlateVxlanVfiCommand, ("param"),                   \
    ::KeldaL2::EgrVlanXlateVxlanVfiParam)                                                                    \
  A(NAMED_OP, verifyEgrVlanXlateVxlanVfi, VerifyEgrVlanXlateVxlanVfi, ("param"),                             \
    ::KeldaL2::EgrVlanXlateVxlanVfiParam)                                                                    \
  A(OPERATION, downloadEgrVlanXlateTable, DownloadEgrVlanXlateTable)                                         \
  A(NAMED_OP, postEgrVlanXlateDvpVfiCommand, PostEgrVlanXlateDvpVfiCommand, ("param"),                       \
    ::KeldaL2::EgrVlanXlateDvpVfiParam)                                                                      \
  A(NAMED_OP, verifyEgrVlanXlateDvpVfi, VerifyEgrVlanXlateDvpVfi, ("param"),                                 \
    ::KeldaL2::EgrVlanXlateDvpVfiParam)                                                                      \
  A(NAMED_OP, postIvtapCommand, PostIvtapCommand, ("param"), ::KeldaL2::IvtapParam)                          \
  A(NAMED_OP, verifyIvtap, VerifyIvtap, ("param"), ::KeldaL2::IvtapParam)                                    \
  A(NAMED_OP, postEvtapCommand, PostEvtapCommand, ("param"), ::KeldaL2::EvtapParam)                          \
  A(NAMED_OP, verifyEvtap, VerifyEvtap, ("param"), ::KeldaL2::EvtapParam)                                    \
  A(OPERATION, allocHwShadow, AllocHwShadow)                                                                 \
  A(NAMED_OP, showSummary, ShowSummary, ("socket"), Qit::U32)                                                \
  A(NAMED_OP, updateStatus, UpdateStatus, ("statusResponse"), Qit::Ptr<::KeldaL2::StatusResponse>)           \
  A(OPERATION, handleInitialized, HandleInitialized)                                                         \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(L2CmdRingManager, Qit::PtrInterface, "KeldaL2::L2CmdRingManager",
              KELDAL2_L2_CMD_RING_MANAGER_ATTRS)
#undef KELDAL2_L2_CMD_RING_MANAGER_ATTRS

  // Runs the whole start-up (handleInitialized) before it returns.
  L2CmdRingManager(KeldaCentral::ChipInfo const& chipInfo, Qit::U16 moduleMax, Qit::U16 fabricOffset,
                   Qit::U32 schanHdrVer);
  ~L2CmdRingManager() override;

  KeldaCentral::ChipInfo const& chipInfo() const { return chipInfo_; }
  KeldaCentral::KeldaModel fapType() const { return chipInfo_.chipModel; }

  // Start-up.
  void handleInitialized();
  void evaluateRestarting();
  void allocHwShadow();
  void initHwTables();
  void verifyDma() const;

  // The DMA blocks: head and trailer magics of the table and entry-header blocks, and the info block.
  std::uint8_t* shadowTableDmaHeader() const { return shadowTableDmaHeader_; }
  std::uint8_t* shadowTableDmaTrailer() const { return shadowTableDmaTrailer_; }
  std::uint8_t* shadowEntryHdrTableDmaHeader() const { return shadowEntryHdrTableDmaHeader_; }
  std::uint8_t* shadowEntryHdrTableDmaTrailer() const { return shadowEntryHdrTableDmaTrailer_; }
  std::uint8_t* shadowInfo() const { return shadowInfo_; }
  void shadowTableDmaHeaderIs(std::uint8_t* p) { shadowTableDmaHeader_ = p; }
  void shadowTableDmaTrailerIs(std::uint8_t* p) { shadowTableDmaTrailer_ = p; }
  void shadowEntryHdrTableDmaHeaderIs(std::uint8_t* p) { shadowEntryHdrTableDmaHeader_ = p; }
  void shadowEntryHdrTableDmaTrailerIs(std::uint8_t* p) { shadowEntryHdrTableDmaTrailer_ = p; }
  void shadowInfoIs(std::uint8_t* p) { shadowInfo_ = p; }
  // Allocated sizes of the table block and the entry-header block.
  std::uint32_t shadowTableDmaBytes() const { return shadowTableDmaBytes_; }
  std::uint32_t shadowEntryHdrDmaBytes() const { return shadowEntryHdrDmaBytes_; }

  // The tables, by name ("vfiTable", ...; a per-module table through the module's offset).
  static constexpr char const* vfiTableName() { return "vfiTable"; }
  static constexpr char const* egrVfiTableName() { return "egrVfiTable"; }
  static constexpr char const* sourceVpTableName() { return "sourceVpTable"; }
  static constexpr char const* vlanXlateTableName() { return "vlanXlateTable"; }
  static constexpr char const* egrVlanXlateTableName() { return "egrVlanXlateTable"; }
  static constexpr char const* ivtapTableName() { return "IngVlanTagActionProfileTable"; }
  static constexpr char const* evtapTableName() { return "EgrVlanTagActionProfileTable"; }
  Qit::Ptr<SchanAccel::HwShadow> const& hwShadow() const { return hwShadow_; }
  Qit::Ptr<SchanAccel::HwShadow> hwShadowIs(Qit::Name const& name);
  Qit::Ptr<SchanAccel::HwShadow> hwShadowDel();
  Qit::Ptr<VfiShadowTable> vfiTable() const;
  Qit::Ptr<EgrVfiShadowTable> egrVfiTable() const;
  Qit::Ptr<SourceVpShadowTable> sourceVpTable() const;
  Qit::Ptr<IvtapShadowTable> ivtapTable() const;
  Qit::Ptr<EvtapShadowTable> evtapTable() const;
  Qit::Ptr<VlanXlateShadowTable> vlanXlateTable(std::uint32_t moduleId) const;
  Qit::Ptr<EgrVlanXlateShadowTable> egrVlanXlateTable(std::uint32_t moduleId) const;
  Qit::Ptr<VlanXlateShadowTable> vlanXlateEccTable(std::uint32_t moduleId) const;

  // Statistics: over all command types ("All") and per command type (0 to 163). A slot above 163 reads
  // as empty; storing into one or emptying one is the range error, and the slots stay as they were.
  Qit::Ptr<L2CmdRingCmdsStats> const& cmdsStats() const { return cmdsStats_; }
  Qit::Ptr<L2CmdRingCmdsStats> cmdsStatsIs(Qit::Name const& name);
  Qit::Ptr<L2CmdRingCmdsStats> cmdsStatsDel();
  Qit::Ptr<L2CmdRingCmdsStats> perCmdsStats(KeldaCentral::CmdsType t) const;
  static constexpr std::size_t perCmdsStatsSize() { return KeldaCentral::cmdsTypeMax; }
  void perCmdsStatsIs(KeldaCentral::CmdsType t, Qit::Ptr<L2CmdRingCmdsStats> const& stats);
  Qit::Ptr<L2CmdRingCmdsStats> perCmdsStatsDel(KeldaCentral::CmdsType t);
  void perCmdsStatsDelAll();
  // Writes the statistics table to the descriptor.
  void showSummary(Qit::U32 socket) const;

  // The accelerator: an existing one of the same name, index, chip and manager is kept.
  Qit::Ptr<SchanAccelSm> const& schanAccelSm() const { return schanAccelSm_; }
  Qit::Ptr<SchanAccelSm> schanAccelSmIs(Qit::Name const& name, KeldaCentral::AccelIndex accelIndex,
                                        KeldaCentral::ChipInfo const& chipInfo, L2CmdRingManager* cmdRingMgr);
  Qit::Ptr<SchanAccelSm> schanAccelSmDel();

  // Modules and attachment.
  void handleModule(KeldaCentral::ModuleInfo const& module, SchanAccel::Coprocessor const& coprocessor,
                    bool inserted, Qit::U16 modOffset);
  void updateCopMask(SchanAccel::Fapmask const& f, bool attached, bool moduleCleanup);

  // Posting and verifying entries.
  void postVfiCommand(VfiParam const& param);
  void verifyVfi(VfiParam const& param);
  void postEgrVfiCommand(EgrVfiParam const& param);
  void verifyEgrVfi(EgrVfiParam const& param);
  void postSourceVpCommand(SourceVpParam const& param);
  void verifySourceVp(SourceVpParam const& param);
  void postIvtapCommand(IvtapParam const& param);
  void verifyIvtap(IvtapParam const& param);
  void postEvtapCommand(EvtapParam const& param);
  void verifyEvtap(EvtapParam const& param);
  void postVlanXlateCommand(VlanXlateParam const& param);
  void verifyVlanXlate(VlanXlateParam const& param);
  void postVlanXlateVxlanDipCommand(VlanXlateVxlanDipParam const& param);
  void verifyVlanXlateVxlanDip(VlanXlateVxlanDipParam const& param);
  void postEgrVlanXlateCommand(EgrVlanXlateParam const& param);
  void verifyEgrVlanXlate(EgrVlanXlateParam const& param);
  void postEgrVlanXlateDvpCommand(EgrVlanXlateDvpParam const& param);
  void verifyEgrVlanXlateDvp(EgrVlanXlateDvpParam const& param);
  void postEgrVlanXlateVxlanVfiCommand(EgrVlanXlateVxlanVfiParam const& param);
  void verifyEgrVlanXlateVxlanVfi(EgrVlanXlateVxlanVfiParam const& param);
  void postEgrVlanXlateDvpVfiCommand(EgrVlanXlateDvpVfiParam const& param);
  void verifyEgrVlanXlateDvpVfi(EgrVlanXlateDvpVfiParam const& param);

  // Full-table downloads of the per-module tables to every attached module.
  void downloadVlanXlateTable();
  void downloadEgrVlanXlateTable();

  // Fills the status client's response (every attribute but `id` and `updatedTime`; a new counters child).
  void updateStatus(Qit::Ptr<StatusResponse> const& statusResponse) const;

  QIT_TYPE_RECORD()
  // Made by type name from (chipInfo, moduleMax, fabricOffset, schanHdrVer), through the factory.
  static Qit::Ptr<L2CmdRingManager> qitConstruct(Qit::GenericIf::List const& args);

 private:
  KeldaCentral::ChipInfo const chipInfo_;
  std::uint8_t* shadowTableDmaHeader_ = nullptr;
  std::uint8_t* shadowTableDmaTrailer_ = nullptr;
  std::uint8_t* shadowEntryHdrTableDmaHeader_ = nullptr;
  std::uint8_t* shadowEntryHdrTableDmaTrailer_ = nullptr;
  std::uint8_t* shadowInfo_ = nullptr;
  std::uint32_t shadowTableDmaBytes_ = 0;
  std::uint32_t shadowEntryHdrDmaBytes_ = 0;
  Qit::Ptr<L2CmdRingCmdsStats> cmdsStats_;
  std::array<Qit::Ptr<L2CmdRingCmdsStats>, KeldaCentral::cmdsTypeMax> perCmdsStats_;
  Qit::Ptr<SchanAccel::HwShadow> hwShadow_;
  Qit::Ptr<SchanAccelSm> schanAccelSm_;
};

// The process-wide manager, owned by the unicast agent (empty until the first chip that calls for it).
extern Qit::Ptr<L2CmdRingManager>& cmdRingManager;

Qit::Ptr<L2CmdRingManager> l2CmdRingManagerFactory(KeldaCentral::ChipInfo const& chipInfo, Qit::U16 moduleMax,
                                                   Qit::U16 fabricOffset, Qit::U32 schanHdrVer);

}  // namespace KeldaL2
