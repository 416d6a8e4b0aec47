// KeldaL2::KeldaSchanMacProgrammer: the MAC table programmer of one chip module.
//
// Role on the MAC road: the MAC command queue manager (KeldaL2MacQueueMgr) hands every started address
// command to `writeToHw` of each requested module's programmer. The programmer turns an add into one L2
// insert and a delete into one L2 delete, each in a batch of its own under the command's transaction id,
// appends the batch to the module's command queue (`cmdEnqIs`) and answers 5 (in progress). The queue timer
// (`handleCmd`, 0.001 s after an enqueue, 0.01 s while work remains) hands ordinary batches to the module's
// S-channel accelerator in queue order; a bulk-engine batch holds the head of the queue until the chip
// reports it complete (L2_BULK_CONTROL polled every 0.01 s) or `cmdTimeout` (15 s) runs out. The chip's
// answer to each command comes back through the command's decoding to `handleCmdResponse`, which passes
// the module's result to the queue manager. At start-up (the constructor) it builds its accelerator, ring
// and timers; `hwInit` switches hardware aging off and the modification FIFO on and, unless the agent is
// restarting, reads the module's unconfirmed entries and asks the helper to download the software table.
//
// Chip families derive from it (KeldaL2T2MacAddrHelper.h, KeldaL2Hx4MacAddrHelper.h): they set the L2
// entry format version and clear the chip's source-hit bits; the simulated families answer every batch of
// the queue from the software table `pseudoMacTable` instead of a chip (`pseudoHandleCmd`).
//
// Owns: its accelerator machine (and with it the module's command ring), the batches of its command queue,
// the flush commands waiting for the bulk engine, its two timers and register holders, the simulated
// table. Holds counted: the common chip data and the MAC table shadow. Borrows (plain pointers): the
// helper, which owns the programmer.
//
// Invariants: start-up runs once, from the constructor, with the base initialised; `hwInit` runs once,
// while `hwState` is uninitialized. At most one bulk-engine batch is in flight and nothing behind it is
// sent. A batch that timed out lets go of its commands' programmer, so a late chip answer is dropped by
// the command path and never reaches the queue manager. Teardown clears the timers' back pointers first.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/Reg.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoMacProgrammer.h"
#include "Qit/Attributes.h"
#include "Qit/Enum.h"
#include "Qit/LinkQueue.h"
#include "Qit/Ptr.h"
#include "Qit/RingQueue.h"
#include "SchanAccel/Coprocessor.h"
#include "chip/KeldaL2L2Entry.h"
#include "common/KeldaL2TypeRecord.h"
#include "mac/program/KeldaL2HwInitWriteSm.h"
#include "schan/KeldaL2MacAddrCmd.h"
#include "schan/KeldaL2MacSchanCmd.h"
#include "schan/KeldaL2SchanAccel.h"
#include "schan/KeldaL2SchanCmds.h"
#include "schan/KeldaL2SchanMacProgrammerIf.h"
#include "schan/KeldaL2SchanMsg.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

class KeldaL2MacAddrSmHelperIf;
class MacTblShadowIf;

// Where a module's table stands.
#define KELDA_HW_STATES(E) \
  E(uninitialized, 0)      \
  E(hwInitialized, 1)      \
  E(reading, 2)            \
  E(readComplete, 3)       \
  E(downloading, 4)        \
  E(downloadComplete, 5)
QIT_ENUM(HwState, std::uint32_t, "HwState", KELDA_HW_STATES)
#undef KELDA_HW_STATES

// The nine values of a simulated programmer's table entry, by name, in the constructor's order.
struct PseudoMacTableFields {
  Ozo::MacEntryKey key;
  Nexo::IntfId intf;
  Bridging::EntryType entryType;
  std::int64_t groupIndex;
  std::uint32_t tblIndex;
  std::uint32_t classId;
  PortType portType;
  KeldaCentral::KeldaPortId sp;
  KeldaCentral::KeldaLag lag;
};

// One entry of a simulated programmer's software table; every attribute is fixed when it is made.
class PseudoMacTableEntry : public Qit::PtrInterface {
 public:
  // By name every attribute is read only: the nine given at construction and the two of the key.
#define KELDAL2_PSEUDO_MAC_TABLE_ENTRY_ATTRS(A) \
  A(OPERATION, key, Key)                        \
  A(OPERATION, intf, Intf)                      \
  A(OPERATION, entryType, EntryType)            \
  A(OPERATION, groupIndex, GroupIndex)          \
  A(OPERATION, tblIndex, TblIndex)              \
  A(OPERATION, classId, ClassId)                \
  A(OPERATION, portType, PortType)              \
  A(OPERATION, sp, Sp)                          \
  A(OPERATION, lag, Lag)                        \
  A(OPERATION, macaddr, Macaddr)                \
  A(OPERATION, vlanId, VlanId)
  QIT_DECLARE(PseudoMacTableEntry, Qit::PtrInterface, "KeldaL2::PseudoMacTableEntry",
              KELDAL2_PSEUDO_MAC_TABLE_ENTRY_ATTRS)
#undef KELDAL2_PSEUDO_MAC_TABLE_ENTRY_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  PseudoMacTableEntry(Ozo::MacEntryKey const& key, Nexo::IntfId intf, Bridging::EntryType entryType,
                      std::int64_t groupIndex, std::uint32_t tblIndex, std::uint32_t classId,
                      PortType portType, KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag)
      : PseudoMacTableEntry(PseudoMacTableFields{key, std::move(intf), entryType, groupIndex, tblIndex,
                                                 classId, portType, sp, lag}) {}
  explicit PseudoMacTableEntry(PseudoMacTableFields const& f)
      : key_(f.key),
        intf_(f.intf),
        entryType_(f.entryType),
        groupIndex_(f.groupIndex),
        tblIndex_(f.tblIndex),
        classId_(f.classId),
        portType_(f.portType),
        sp_(f.sp),
        lag_(f.lag) {}

  Ozo::MacEntryKey const& key() const { return key_; }
  Nexo::EthAddr macaddr() const { return key_.mac(); }
  std::uint32_t vlanId() const { return key_.vlanId().value(); }
  Nexo::IntfId const& intf() const { return intf_; }
  Bridging::EntryType entryType() const { return entryType_; }
  std::int64_t groupIndex() const { return groupIndex_; }
  std::uint32_t tblIndex() const { return tblIndex_; }
  std::uint32_t classId() const { return classId_; }
  PortType portType() const { return portType_; }
  KeldaCentral::KeldaPortId const& sp() const { return sp_; }
  KeldaCentral::KeldaLag lag() const { return lag_; }

 private:
  Ozo::MacEntryKey const key_;
  Nexo::IntfId const intf_;
  Bridging::EntryType const entryType_;
  std::int64_t const groupIndex_;
  std::uint32_t const tblIndex_;
  std::uint32_t const classId_;
  PortType const portType_;
  KeldaCentral::KeldaPortId const sp_;
  KeldaCentral::KeldaLag const lag_;
};

// The match data and mask images of a flush command (MAC command types 3 to 8): valid entries of key type
// 0, neither static nor pending, of the command's VLAN (types 3, 5, 6) and port or trunk (types 3, 4, 6,
// 7). `version` is not used.
void populateFlushDataMask(int version, int chipModel, Qit::Ptr<Ozo::IndirectAccessMacCmd> const& cmd,
                           L2Entry* mask, L2Entry* data);

// The simulated result of an add for one draw of rand() (0 to 2147483647): about 80 % success and 5 % for
// each failure kind.
Ozo::MacProgramStatus pseudoRandomResult(long draw);

class KeldaSchanMacProgrammer : public Ozo::OzoMacProgrammer, public KeldaSchanMacProgrammerIf {
  KELDA_SCHAN_REFLECT(Ozo::OzoMacProgrammer, "KeldaL2::KeldaSchanMacProgrammer", "chipName", "modId",
                      "chipModel", "hwState", "l2xVersion", "cmdTimeout", "suspendCmdQueue", "simulation",
                      "resyncScheduled", "keldaInitialized", "macTblResyncDelay", "cmdQueueSize",
                      "handleCmdResponse", "writeToHw", "writeToHwShadow", "readModFifoControlReg",
                      "isModFifoEnabled", "addHost", "removeHost", "flush", "disableHardwareAging",
                      "enableFifoEvents", "getMacAddSchanCmd", "getMacDelSchanCmd", "hwInit", "cleanup",
                      "markAndSweepMacEntries", "clearHitSABits", "readNewMacEntries", "abortBulkOperation",
                      "isBulkOperationComplete", "readBulkControlReg", "handleBulkCmdResponse", "cmdEnqIs",
                      "handleCmd", "correctL2EntryParityError", "forceMacTblResync", "clearL2xEntries",
                      "pseudoHandleCmd", "scheduleMacTblResync", "pseudoMacTable", "handleReplacedEntry",
                      "setEntryCommonFields", "doBulkOperation")
  KELDA_L2_PLAIN_TYPE_RECORD()

 public:
  using CmdsPtr = Qit::Ptr<KeldaL2SchanCmds>;
  using MacCmdPtr = Qit::Ptr<Ozo::IndirectAccessMacCmd>;
  // A table download queues a batch per entry of its slice (the queue base's `inFlightMax` started commands)
  // before the queue timer first runs, and every learned MAC queues one: the batches are held in place in a
  // ring (appending and taking the head touch one place).
  using CmdQueue = Qit::RingQueue<CmdsPtr>;
  using FlushCmdQueue = Qit::LinkQueue<MacCmdPtr>;
  using PseudoMacTable =
      std::unordered_map<Ozo::MacEntryKey, Qit::Ptr<PseudoMacTableEntry>, Ozo::MacEntryKeyHash>;
  class QitCmdQueueTimer;
  class QitForceMacTblResyncTimer;

  static constexpr double defaultCmdTimeout = 15.0;
  static constexpr double cmdEnqDelay = 0.001;
  static constexpr double cmdPollInterval = 0.01;
  static constexpr double macTblResyncDelayValue = 1.0;

  // Builds, runs start-up and switches notification on.
  // The list constructor: (timerWheel, modInfo, cop, fcsd, macTblShadow, macHelper) through the family's
  // factory; the helper comes as the MAC address state machine itself, so it is defined on its side.
  static Qit::Ptr<KeldaSchanMacProgrammer> qitConstruct(Qit::GenericIf::List const& args);
  static Qit::Ptr<KeldaSchanMacProgrammer> KeldaSchanMacProgrammerIs(
      Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
      SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
      Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);

  KeldaSchanMacProgrammer(Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                          KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                          Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                          Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);
  ~KeldaSchanMacProgrammer() override;

  // ---- inputs and derived ----
  KeldaCentral::ModuleInfo const& modInfo() const { return modInfo_; }
  KeldaCentral::ChipInfo const& chipInfo() const override { return modInfo_.chipInfo; }
  std::uint32_t schanHver() const override { return hverReader_.hver(); }
  SchanAccel::Coprocessor const& cop() const { return cop_; }
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd() const { return fcsd_; }
  Qit::Ptr<MacTblShadowIf> const& macTblShadow() const { return macTblShadow_; }
  KeldaL2MacAddrSmHelperIf* macHelper() const { return macHelper_; }
  KeldaCentral::ModId modId() const { return modInfo_.modId(); }
  std::uint32_t chipModel() const { return modInfo_.chipInfo.chipModel; }
  std::string const& chipName() const { return modInfo_.chipInfo.name; }
  double macTblResyncDelay() const { return macTblResyncDelayValue; }

  // ---- start-up and life ----
  void handleKeldaInitialized();
  virtual void hwInit();
  virtual void cleanup();
  // The module's coprocessor attached or went: a module whose hwInit reached no chip (its coprocessor was
  // not attached then) is initialised afresh on attach.
  void handleAttach(bool attached);
  Qit::Ptr<KeldaL2SchanAccelSm> const& schanAccelSm() const { return schanAccelSm_; }
  // Whether a coprocessor serves the module's chip now.
  bool coprocessorAttached() const;
  // The machine that makes the start-up write `w` again until the chip takes it (made on first use).
  Qit::Ptr<HwInitWriteSm> const& hwInitWriteSm(HwInitWriteSm::Write w);
  virtual Qit::Ptr<KeldaL2SchanAccelSm> schanAccelSmIs(KeldaCentral::ModuleInfo const& modInfo,
                                                       SchanAccel::Coprocessor const& cop,
                                                       KeldaCentral::AccelIndex accelIdx,
                                                       Qit::String8 const& prefix,
                                                       Qit::Ptr<MacTblShadowIf> const& macTblShadow);
  virtual Qit::Ptr<KeldaL2SchanAccelSm> schanAccelSmDel();

  // ---- state ----
  HwState hwState() const { return hwState_; }
  virtual void hwStateIs(HwState s) { hwState_ = s; }
  std::uint8_t l2xVersion() const { return l2xVersion_; }
  virtual void l2xVersionIs(std::uint8_t v) { l2xVersion_ = v; }
  Qit::Ptr<KeldaCentral::Reg> const& l2BulkCtrlReg32() const { return l2BulkCtrlReg32_; }
  virtual void l2BulkCtrlReg32Is(Qit::Ptr<KeldaCentral::Reg> const& r) {
    if (r != l2BulkCtrlReg32_) l2BulkCtrlReg32_ = r;
  }
  Qit::Ptr<KeldaCentral::Reg> const& modFifoCtrlReg32() const { return modFifoCtrlReg32_; }
  virtual void modFifoCtrlReg32Is(Qit::Ptr<KeldaCentral::Reg> const& r) {
    if (r != modFifoCtrlReg32_) modFifoCtrlReg32_ = r;
  }
  double cmdTimeout() const { return cmdTimeout_; }
  virtual void cmdTimeoutIs(double t) { cmdTimeout_ = t; }
  bool suspendCmdQueue() const { return suspendCmdQueue_; }
  virtual void suspendCmdQueueIs(bool v) { suspendCmdQueue_ = v; }
  bool simulation() const { return simulation_; }
  virtual void simulationIs(bool v) { simulation_ = v; }
  bool resyncScheduled() const { return resyncScheduled_; }
  virtual void resyncScheduledIs(bool v) { resyncScheduled_ = v; }
  bool keldaInitialized() const { return keldaInitialized_; }
  virtual void keldaInitializedIs(bool v) { keldaInitialized_ = v; }

  // ---- command queue ----
  CmdQueue const& cmdQueue() const { return cmdQueue_; }
  CmdsPtr cmdQueue(std::uint32_t index) const;
  // The queue's own enqueue, dequeue and notification (final: the drain and the enqueue of every batch call
  // them without the vtable).
  virtual void cmdQueueEnq(CmdsPtr const& cmds) final;
  void cmdQueueEnq(CmdsPtr&& cmds);
  virtual CmdsPtr cmdQueueDeq() final;
  virtual void cmdQueueIs(std::uint32_t index, CmdsPtr const& cmds);
  virtual CmdsPtr cmdQueueDel(std::uint32_t index);
  void cmdQueueDelAll() { cmdQueue_.clear(); }
  virtual void cmdQueueNotify(std::uint32_t) final {}
  std::size_t cmdQueueSize() const { return cmdQueue_.size(); }
  Qit::LinkQueueMetadata cmdQueueMetadata() const { return cmdQueue_.metadata(); }
  void cmdQueueMetadataIs(Qit::LinkQueueMetadata m) { cmdQueue_.metadataIs(m); }

  FlushCmdQueue const& flushCmd() const { return flushCmd_; }
  MacCmdPtr flushCmd(std::uint32_t index) const;
  virtual void flushCmdEnq(MacCmdPtr const& cmd);
  virtual MacCmdPtr flushCmdDeq();
  virtual void flushCmdIs(std::uint32_t index, MacCmdPtr const& cmd);
  virtual MacCmdPtr flushCmdDel(std::uint32_t index);
  virtual void flushCmdNotify(std::uint32_t) {}
  std::size_t flushCmdSize() const { return flushCmd_.size(); }

  QitCmdQueueTimer* cmdQueueTimer() const { return cmdQueueTimer_.ptr(); }
  virtual void cmdQueueTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel);
  virtual Qit::Ptr<Kest::TimerWheel const> cmdQueueTimerDel();
  QitForceMacTblResyncTimer* forceMacTblResyncTimer() const { return forceMacTblResyncTimer_.ptr(); }
  virtual void forceMacTblResyncTimerIs(Qit::Ptr<Kest::TimerWheel> const& wheel);
  virtual Qit::Ptr<Kest::TimerWheel const> forceMacTblResyncTimerDel();

  // Appends a batch and arms the queue timer 0.001 s ahead.
  void cmdEnqIs(CmdsPtr const& cmds);
  // The same with the caller's reference handed to the queue.
  void cmdEnqIs(CmdsPtr&& cmds);
  // The queue timer's handler.
  virtual void handleCmd();

  // ---- commands ----
  Ozo::MacProgramStatus writeToHw(MacCmdPtr const& cmd) override;
  void writeToHwShadow(MacCmdPtr const& cmd) override;
  void handleCmdResponse(std::uint64_t const& transactionId, std::uint32_t tblIndex,
                         Ozo::MacProgramStatus status) override;
  virtual Ozo::MacProgramStatus addHost(MacCmdPtr const& cmd);
  virtual Ozo::MacProgramStatus removeHost(MacCmdPtr const& cmd);
  virtual Qit::Ptr<KeldaMacAddSchanCmd> getMacAddSchanCmd(Qit::Ptr<KeldaMacAddrCmd> const& cmd,
                                                          SchanAccel::Fapmask const& fapmask);
  Qit::Ptr<KeldaMacDelSchanCmd> getMacDelSchanCmd(Qit::Ptr<KeldaMacAddrCmd> const& cmd,
                                                  SchanAccel::Fapmask const& fapmask);
  void handleReplacedEntry(int tblIndex, MacEntry const& entry) override;
  bool readsReplacedEntry() const override;

  // The entry encoder and decoder with this module's chip and format.
  void populateL2Entry(int chipModel, int version, void* entry, int entryBytes,
                       L2EntryFields const& fields) const override;
  void setEntryCommonFields(int version, std::uint8_t* entry, int len, PortType portType,
                            KeldaCentral::KeldaPortId const& sp, KeldaCentral::KeldaLag lag) const override;
  void fillL2Entry(int chipModel, int version, std::uint8_t* entry, int entryBytes, int dataBytes,
                   L2EntryFields const& fields) const override;
  L2EntryOwnBits insertOwnBits(L2EntryFields const& fields) const override;
  MacEntry populateMacEntry(std::uint8_t* entry, int len) const override;

  // ---- hardware aging, the modification FIFO and the bulk engine's register ----
  virtual void disableHardwareAging();
  void enableFifoEvents();
  void readModFifoControlReg(Qit::Ptr<KeldaL2BaseSm> const& sm);
  bool isModFifoEnabled() const;
  virtual void readBulkControlReg(std::uint64_t const& transactionId);
  virtual bool isBulkOperationComplete();
  virtual void abortBulkOperation();
  void handleBulkCmdResponse(std::uint64_t const& transactionId, Ozo::MacProgramStatus status);

  // ---- flushes through the L2 bulk engine ----
  virtual Ozo::MacProgramStatus flush(MacCmdPtr const& cmd);
  // Queues one bulk-engine batch: the match images (the mask into the match mask memory, the data into the
  // match data memory), the replace images likewise when `replaceMask` is given, and the L2_BULK_CONTROL
  // value with `start` and the walk's size.
  virtual void doBulkOperation(std::uint32_t reg, std::uint8_t const* matchMask,
                               std::uint8_t const* matchData, std::uint8_t const* replaceMask,
                               std::uint8_t const* replaceData, SchanAccel::Fapmask const& fapmask,
                               std::uint64_t const& transactionId, MacCmdPtr const& macCmd);
  // The commands of one bulk-engine pass, as doBulkOperation queues them, appended to `batch`.
  void appendBulkOperation(CmdsPtr const& batch, std::uint32_t reg, std::uint8_t const* matchMask,
                           std::uint8_t const* matchData, std::uint8_t const* replaceMask,
                           std::uint8_t const* replaceData, SchanAccel::Fapmask const& fapmask);

  // By name the caller holds no buffer: an entry image is a list of byte values (U8, or U32 up to 255) of
  // the module's entry length. setEntryCommonFields(version, l2x, len, portType, sp, lag) answers the image
  // with the fields set, in the same form; doBulkOperation(reg, matchData, matchMask, replaceData,
  // replaceMask, fapmask, transactionId, macCmd) takes its images so, an empty replaceData (and
  // replaceMask) meaning no replace images.
  Qit::Ptr<Qit::GenericIf> byNameSetEntryCommonFields(Qit::GenericIf::AttributeOp const& op,
                                                      Qit::GenericIf const* index,
                                                      Qit::GenericIf const* value) const;
  Qit::Ptr<Qit::GenericIf> byNameDoBulkOperation(Qit::GenericIf::AttributeOp const& op,
                                                 Qit::GenericIf const* index, Qit::GenericIf const* value,
                                                 bool isConst);

  // ---- the aging sweep and the read of unconfirmed entries ----
  // One software aging pass: three or four bulk match-and-replace phases, then clearHitSABits().
  virtual void markAndSweepMacEntries();
  virtual void clearHitSABits();
  // The bulk read of every valid entry not confirmed yet; hwState becomes reading.
  virtual void readNewMacEntries();
  // Has the chip report, through the modification FIFO, every dynamic unicast entry of its table that was
  // learned on one of its own ports (a bulk walk that changes nothing): software learns them as the
  // module's learns. With `trunks`, a second pass reports every dynamic unicast entry on a trunk as well,
  // whatever its module field (a LAG's entries are on every chip: one module reports them). For a module
  // whose table was never read back at a start while no other was either. Each pass's batch tells `sm`
  // whether the chip took it (handleCmdsResult); the result is the number of passes queued.
  std::uint32_t reportEntriesLearnedHere(bool trunks, Qit::Ptr<KeldaL2BaseSm> const& sm);

  // ---- parity repair and the forced resync ----
  // Zeroes the damaged entry (both halves of a double-wide pair) and schedules the module's resync.
  void correctL2EntryParityError(std::uint32_t hashIndex, std::uint32_t memInfo);
  // Arms the download of the software table to this module 1.0 s ahead, unless one is pending.
  void scheduleMacTblResync();
  // Runs a pending resync (the resync timer's handler).
  void forceMacTblResync();
  void clearL2xEntries(std::uint32_t memId, std::uint32_t hashIndex, std::uint32_t numEntries,
                       bool bypassCmdEnq) override;

  // ---- the simulated table ----
  PseudoMacTable const& pseudoMacTable() const { return pseudoMacTable_; }
  Qit::Ptr<PseudoMacTableEntry> pseudoMacTable(Ozo::MacEntryKey const& key) const;
  virtual Qit::Ptr<PseudoMacTableEntry> pseudoMacTableIs(PseudoMacTableFields const& fields);
  // The same with the values in order: one call onto the record.
  Qit::Ptr<PseudoMacTableEntry> pseudoMacTableIs(Ozo::MacEntryKey const& key, Nexo::IntfId const& intf,
                                                 Bridging::EntryType entryType,
                                                 std::int64_t const& groupIndex, std::uint32_t tblIndex,
                                                 std::uint32_t classId, PortType portType,
                                                 KeldaCentral::KeldaPortId const& sp,
                                                 KeldaCentral::KeldaLag lag) {
    return pseudoMacTableIs(
        PseudoMacTableFields{key, intf, entryType, groupIndex, tblIndex, classId, portType, sp, lag});
  }
  Qit::Ptr<PseudoMacTableEntry> newPseudoMacTable(PseudoMacTableFields const& fields);
  virtual Qit::Ptr<PseudoMacTableEntry> pseudoMacTableDel(Ozo::MacEntryKey const& key);
  virtual void pseudoMacTableNotify(Ozo::MacEntryKey const&) {}
  void pseudoMacTableDelAll();
  // Serves the whole command queue from the software table (the simulated families' handleCmd).
  void pseudoHandleCmd();

  // ---- framework switches ----
  void hasNotificationActiveIs(bool on) override;
  void qitDoZombieReactors(bool zombie) override;

 protected:
  // The chip's S-channel header version.
  std::uint32_t hver() const;
  ChipType_ chipType() const;
  // A batch whose start or poll failed: its commands let go of this programmer.
  void releaseCommands(CmdsPtr const& cmds);

 private:
  // The bits of an insert's entry that setEntryCommonFields sets for this module: a CPU port entry's module
  // id, or the local-SA bit of an entry on one of the module's ports, a LAG with a member on it, or a VXLAN
  // port.
  L2EntryOwnBits ownBits(PortType portType, KeldaCentral::KeldaPortId const& sp,
                         KeldaCentral::KeldaLag lag) const;

  // The module's answer of a bulk batch with a MAC command that timed out, unless it answered already.
  void answerTimedOut(CmdsPtr const& cmds);

  KeldaCentral::ModuleInfo const modInfo_;
  KeldaSchanHverReader const hverReader_{modInfo_.chipInfo};
  SchanAccel::Coprocessor const cop_;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const fcsd_;
  Qit::Ptr<MacTblShadowIf> const macTblShadow_;
  KeldaL2MacAddrSmHelperIf* const macHelper_;
  Qit::Ptr<KeldaL2SchanAccelSm> schanAccelSm_;
  // The start-up writes' machines, by HwInitWriteSm::Write (null until first used).
  Qit::Ptr<HwInitWriteSm> hwInitWriteSm_[2];
  Qit::Ptr<MacTblShadowIf> schanAccelShadow_;
  HwState hwState_ = uninitialized;
  std::uint8_t l2xVersion_ = 0;
  Qit::Ptr<KeldaCentral::Reg> l2BulkCtrlReg32_;
  Qit::Ptr<KeldaCentral::Reg> modFifoCtrlReg32_;
  CmdQueue cmdQueue_;
  FlushCmdQueue flushCmd_;
  Qit::Ptr<QitCmdQueueTimer> cmdQueueTimer_;
  double cmdTimeout_ = defaultCmdTimeout;
  bool suspendCmdQueue_ = false;
  bool simulation_ = false;
  bool resyncScheduled_ = false;
  Qit::Ptr<QitForceMacTblResyncTimer> forceMacTblResyncTimer_;
  bool keldaInitialized_ = false;
  // hwInit ran while the module's coprocessor was not attached: its writes reached no chip, so it runs
  // again when the coprocessor attaches.
  bool hwInitOnAttach_ = false;
  PseudoMacTable pseudoMacTable_;
};

class KeldaSchanMacProgrammer::QitCmdQueueTimer : public Kest::TimerWheel::NotifieeConst {
 public:
  QitCmdQueueTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, KeldaSchanMacProgrammer* owner)
      : NotifieeConst(wheel, owner), owner_(owner) {}
  void onTime() override {
    if (owner_ != nullptr) owner_->handleCmd();
  }
  KeldaSchanMacProgrammer* owner() const { return owner_; }
  void ownerIs(KeldaSchanMacProgrammer* o) { owner_ = o; }

 private:
  KeldaSchanMacProgrammer* owner_;
};

class KeldaSchanMacProgrammer::QitForceMacTblResyncTimer : public Kest::TimerWheel::NotifieeConst {
 public:
  QitForceMacTblResyncTimer(Qit::Ptr<Kest::TimerWheel const> const& wheel, KeldaSchanMacProgrammer* owner)
      : NotifieeConst(wheel, owner), owner_(owner) {}
  void onTime() override {
    if (owner_ != nullptr) owner_->forceMacTblResync();
  }
  void ownerIs(KeldaSchanMacProgrammer* o) { owner_ = o; }

 private:
  KeldaSchanMacProgrammer* owner_;
};

Qit::Ptr<KeldaSchanMacProgrammer> keldaSchanMacProgrammerFactory(
    Qit::Ptr<Kest::TimerWheel> const& timerWheel, KeldaCentral::ModuleInfo const& modInfo,
    SchanAccel::Coprocessor const& cop, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<MacTblShadowIf> const& macTblShadow, KeldaL2MacAddrSmHelperIf* macHelper);

}  // namespace KeldaL2
