/*
 * Turns changes of hardware tables and registers into batches of commands on a ring, and settles
 * each finished batch when the ring reports on it. SchanAccelSm builds commands from the tables
 * its L2CmdRingManager holds and queues them. CmdRingStatusSm takes the finished batches, counts
 * their results, and calls back into SchanAccelSm to make a refused write again, at once the first
 * time and after a wait from then on. Writes to a module whose coprocessor is away are dropped
 * rather than queued; the module is remembered, and when it attaches its tables are downloaded
 * whole. That order matters: a module has to be marked attached before single-chip writes and
 * retries are let through to it.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "KeldaCentral/Reg.h"
#include "KeldaCentral/RegSchanCmds.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Entity.h"
#include "Qit/LogHandle.h"
#include "chip/KeldaL2EgrVlanXlateCtrl.h"
#include "chip/KeldaL2VlanXlateDbgCtrl0.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "common/KeldaL2RetryDelay.h"

namespace KeldaL2 {

namespace {

// The host address of an entry image as the 64-bit field of a command's parameters (a 32-bit address is
// sign-extended).
std::uint64_t dmaAddrOf(void const* p) {
  // Going through the signed type is what extends the sign: on a 32-bit host 0x80000000 becomes
  // 0xffffffff80000000, while a 64-bit address comes out unchanged.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p)));
}

// The mask of one chip; a FAP id above the null id 128 is the range error of FapId.
SchanAccel::Fapmask oneChip(std::uint32_t fapId) {
  SchanAccel::Fapmask m;
  m.fapIdIs(SchanAccel::FapId(fapId), true);
  return m;
}

// The two registers that attach programs: where each lies on the chip type, and its value with the
// memory-write parity check switched off.
struct AttachRegister {
  char const* name;
  bool present;
  std::uint32_t addr;
  std::uint8_t accType;
  std::uint8_t dstBlk;
  std::uint32_t value;
};

// The view lays the register out for the chip type over a local image that starts at zero, so the
// value is built without reading the chip. A chip type without the parity field gets a value of 0.
template <class View>
AttachRegister attachRegister(char const* name, ChipType_ chipType) {
  AttachRegister r{name, false, 0, 0, 0, 0};
  std::uint32_t image = 0;
  View view(chipType, reinterpret_cast<U8*>(&image), 4, false, 0);
  if (view.isDisableSbusMemwrParityCheckValid()) view.disableSbusMemwrParityCheckIs(1);
  r.value = image;
  // The address, access type and destination block are filled in by this call. They mean something
  // only when it returns true, so callers test present before using them.
  r.present = View::getSchanAddress(chipType, 0, r.addr, r.accType, r.dstBlk, 0, 0, 0);
  return r;
}

}  // namespace

// Gives trace lines their prefix. The pointer is not followed, so a null one prints the same text.
std::ostream& operator<<(std::ostream& os, SchanAccelSm const*) { return os << "SchanAccelSm::"; }

// The manager is held as a plain pointer and used without a test, so it must be non-null and
// outlive this object.
SchanAccelSm::SchanAccelSm(Qit::Name name, KeldaCentral::AccelIndex accelIndex,
                           KeldaCentral::ChipInfo chipInfo, L2CmdRingManager* cmdRingMgr)
    : SchanAccelSmBaseBcast(std::move(name), accelIndex, std::move(chipInfo)), cmdRingMgr_(cmdRingMgr) {}

SchanAccelSm::~SchanAccelSm() {
  qitDoZombieReactors(true);
  cleanup();
}

// Objects are to be made here rather than with the constructor: notifications are switched on only
// once construction has finished, so no reaction meets a half-built object.
Qit::Ptr<SchanAccelSm> SchanAccelSm::SchanAccelSmIs(Qit::Name const& name,
                                                    KeldaCentral::AccelIndex accelIndex,
                                                    KeldaCentral::ChipInfo const& chipInfo,
                                                    L2CmdRingManager* cmdRingMgr) {
  Qit::Ptr<SchanAccelSm> accel = new SchanAccelSm(name, accelIndex, chipInfo, cmdRingMgr);
  accel->hasNotificationActiveIs(true);
  return accel;
}

// The status object receives a plain pointer back to this one and calls through it to repeat
// writes, so it must not be used after this object is gone; doCleanup() drops the reference held
// here.
Qit::Ptr<KeldaCentral::CmdRingStatusSmBase> SchanAccelSm::createCmdRingStatusSm() {
  return CmdRingStatusSm::CmdRingStatusSmIs(cmdRingConfig(), cmdRingStatus(), this).ptr();
}

void SchanAccelSm::doCleanup() { cmdRingStatusSmIs(nullptr); }

// Only the low eight bits of the manager's header version go into a command: 0x102 is sent as
// 0x02.
std::uint32_t SchanAccelSm::hver() const { return cmdRingMgr_->schanHdrVer() & 0xff; }

// ---- entry writes ----

void SchanAccelSm::programMultiChip(Qit::Ptr<KeldaCentral::HwTableBaseMultiChip> const& tbl,
                                    std::uint32_t entryId, SchanAccel::Fapmask const& mask) {
  // One batch with one command serves every chip of the mask. The batch carries the table's
  // command type because cmdRingStatusResponse() picks the handler by it when the batch comes
  // back.
  auto batch = schanCmdsFactory(tbl->cmdsType(), entryId);
  auto cmd = cmdForTableMultiChip(mask, tbl, entryId, tbl->cmdsType(), tbl->traceLvl());
  batch->cmdEnq(cmd.ptr());
  cmdBatchEnqIs(batch.ptr());
}

// The mask is read at the time of the call, so a chip that attaches later gets nothing from this
// write. With no coprocessor attached the call is dropped; a module that waits in detached_
// receives the entry from the table when catchUp() downloads it. The sibling methods for the other
// shared tables work the same way.
void SchanAccelSm::programVfi(std::uint32_t entryId) {
  if (!coprocessorAttached()) return;
  programMultiChip(cmdRingMgr_->vfiTable().ptr(), entryId, SchanAccel::Fapmask(attachedFapmask()));
}

void SchanAccelSm::programEgrVfi(std::uint32_t entryId) {
  if (!coprocessorAttached()) return;
  programMultiChip(cmdRingMgr_->egrVfiTable().ptr(), entryId, SchanAccel::Fapmask(attachedFapmask()));
}

void SchanAccelSm::programSourceVp(std::uint32_t entryId) {
  if (!coprocessorAttached()) return;
  programMultiChip(cmdRingMgr_->sourceVpTable().ptr(), entryId, SchanAccel::Fapmask(attachedFapmask()));
}

void SchanAccelSm::programIvtap(std::uint32_t entryId) {
  if (!coprocessorAttached()) return;
  programMultiChip(cmdRingMgr_->ivtapTable().ptr(), entryId, SchanAccel::Fapmask(attachedFapmask()));
}

void SchanAccelSm::programEvtap(std::uint32_t entryId) {
  QTRACE(cmdRingTrace(), 1,
         this << "programEvtap"
              << "entryId: " << entryId);
  if (!coprocessorAttached()) return;
  programMultiChip(cmdRingMgr_->evtapTable().ptr(), entryId, SchanAccel::Fapmask(attachedFapmask()));
}

namespace {
// The shared table a single-entry write of the command type writes.
Qit::Ptr<KeldaCentral::HwTableBaseMultiChip> multiChipTable(L2CmdRingManager const& mgr,
                                                            KeldaCentral::CmdsType cmdsType) {
  // A new shared table needs a case here as well as in cmdRingStatusResponse() and tableOf(), or
  // retries of its entries end in the assertion.
  switch (cmdsType) {
    case KeldaCentral::cmdsTypeSourceVp:
      return mgr.sourceVpTable().ptr();
    case KeldaCentral::cmdsTypeVfi:
      return mgr.vfiTable().ptr();
    case KeldaCentral::cmdsTypeEgrVfi:
      return mgr.egrVfiTable().ptr();
    case KeldaCentral::cmdsTypeIvtap:
      return mgr.ivtapTable().ptr();
    case KeldaCentral::cmdsTypeEvtap:
      return mgr.evtapTable().ptr();
    default:
      QIT_ASSERT_TEXT(false, "a command type of a table shared by all chips");
      return nullptr;
  }
}
}  // namespace

void SchanAccelSm::programMultiChipTo(std::uint32_t moduleId, KeldaCentral::CmdsType cmdsType,
                                      std::uint32_t entryId) {
  // The bound is tested before the shift, because shifting a 64-bit mask by 64 or more is
  // undefined. With mask 5 (chips 0 and 2), module 2 gives 5 >> 2 & 1 = 1 and is written; module 1
  // gives 0 and is left out.
  if (!coprocessorAttached() || moduleId >= 64 || (attachedFapmask() >> moduleId & 1u) == 0) return;
  // Only the chip that refused is addressed, so a retry does not write the entry again to chips
  // that already took it.
  programMultiChip(multiChipTable(*cmdRingMgr_, cmdsType), entryId, oneChip(moduleId));
}

Qit::Ptr<WriteMemSchanCmd> SchanAccelSm::cmdForTableMultiChip(
    SchanAccel::Fapmask const& mask, Qit::Ptr<KeldaCentral::HwTableBaseMultiChip> const& tbl,
    std::uint32_t entryId, KeldaCentral::CmdsType cmdsType, std::uint32_t traceLvl) {
  // The transaction id is stamped on the command so that the completion can tell whether the table
  // has had a newer write of this entry since.
  std::uint64_t const txn = tbl->transactionId(entryId);
  std::uint8_t* const image = tbl->entry(entryId);
  QTRACE(cmdRingTrace(), traceLvl,
         this << "cmdForTableMultiChip"
              << " entry " << entryId << " cmdsType " << cmdsType << ", tableId " << tbl->tableId()
              << ", transactionId " << txn);
  // Entries are addressed by index, not by byte: with a table base of 0x1000, entry 5 is written
  // at 0x1005. The host address points at the entry's image in the table itself.
  SchanCmdParam const p(mask, txn, cmdsType, tbl->tableId(), entryId, tbl->baseAddr() + entryId,
                        dmaAddrOf(image), tbl->srcBlk(), tbl->dstBlk(), tbl->entrySzWords(), traceLvl);
  auto cmd = writeMemSchanCmdFactory(hver(), p);
  cmd->fillData();
  // The completion handler looks the table up through the command. Without this it could not
  // compare transaction ids, and would treat a failed write as outdated and not repeat it.
  cmd->tableIs(tbl.ptr());
  return cmd;
}

// The command type comes from the caller because one table is written under several types, and a
// retry has to go out under the type of the write that failed. The module must be one the manager
// holds tables for, since the table is fetched before the attached test in
// programSingleChipTable().
void SchanAccelSm::programVlanXlate(std::uint32_t moduleId, std::uint32_t entryId,
                                    KeldaCentral::CmdsType cmdsType) {
  if (!coprocessorAttached()) return;
  programSingleChipTable(cmdRingMgr_->vlanXlateTable(moduleId).ptr(), entryId, cmdsType);
}

void SchanAccelSm::programEgrVlanXlate(std::uint32_t moduleId, std::uint32_t entryId,
                                       KeldaCentral::CmdsType cmdsType) {
  if (!coprocessorAttached()) return;
  programSingleChipTable(cmdRingMgr_->egrVlanXlateTable(moduleId).ptr(), entryId, cmdsType);
}

void SchanAccelSm::programSingleChipTable(Qit::Ptr<KeldaCentral::HwTableBaseSingleChip> const& tbl,
                                          std::uint32_t entryId) {
  programSingleChipTable(tbl, entryId, tbl->cmdsType());
}

void SchanAccelSm::programSingleChipTable(Qit::Ptr<KeldaCentral::HwTableBaseSingleChip> const& tbl,
                                          std::uint32_t entryId, KeldaCentral::CmdsType cmdsType) {
  std::uint32_t const module = tbl->fapId();
  // This tests the one module, where the callers only test that some coprocessor is attached. The
  // dropped write is not lost for a waiting module: catchUp() finds the entry still pending in the
  // table and lets the download carry it.
  if (!cmdRingMgr_->attachedModule(module)) {
    QTRACE(cmdRingTrace(), tbl->traceLvl(),
           this << "programSingleChipTable"
                << " module " << module << " not attached "
                << " for cmdsType " << cmdsType << " tbl " << tbl->name());
    return;
  }
  auto cmd = cmdForTableSingleChip(tbl, entryId, cmdsType, tbl->traceLvl());
  // The single-chip batch records module and entry itself, so cmdRingStatusResponse() can still
  // form the retry key after the commands have been taken out of the batch.
  auto batch = singleChipSchanCmdsFactory(cmdsType, entryId, module);
  batch->cmdEnq(cmd.ptr());
  cmdBatchEnqIs(batch.ptr());
}

Qit::Ptr<WriteMemSingleChipSchanCmd> SchanAccelSm::cmdForTableSingleChip(
    Qit::Ptr<KeldaCentral::HwTableBaseSingleChip> const& tbl, std::uint32_t entryId,
    KeldaCentral::CmdsType cmdsType, std::uint32_t traceLvl) {
  std::uint64_t const txn = tbl->transactionId(entryId);
  std::uint8_t* const image = tbl->entry(entryId);
  // The chip comes from the table, not from a parameter, so an entry of one module's table cannot
  // be sent to another module.
  SchanAccel::Fapmask const mask = oneChip(tbl->fapId());
  SchanCmdParam const p(mask, txn, cmdsType, tbl->tableId(), entryId, tbl->baseAddr() + entryId,
                        dmaAddrOf(image), tbl->srcBlk(), tbl->dstBlk(), tbl->entrySzWords(), traceLvl);
  auto cmd = writeMemSingleChipSchanCmdFactory(hver(), p);
  QTRACE(cmdRingTrace(), traceLvl,
         this << "cmdForTableSingleChip"
              << " entry " << entryId << " cmdsType " << cmdsType << ", tableId " << tbl->tableId()
              << ", transactionId " << txn << ", fapmask " << mask << ", cmd "
              << static_cast<void const*>(cmd.ptr()));
  cmd->fillData();
  cmd->tableIs(tbl.ptr());
  return cmd;
}

// ---- registers ----

void SchanAccelSm::programReg32(RegWriteParam const& param) {
  if (!coprocessorAttached()) return;
  SchanAccel::Fapmask const attached(attachedFapmask());
  // A null id starts the walk at the first attached chip, and a null result ends it. Each chip
  // gets a command and a batch of its own: chips 0 and 3 attached means two batches.
  for (SchanAccel::FapId f = attached.nextFapId(SchanAccel::FapId()); !f.isNull();
       f = attached.nextFapId(f)) {
    SchanAccel::Fapmask mask;
    mask.fapIdIs(f, true);
    auto batch = schanCmdsFactory(KeldaCentral::cmdsTypeRegisterWrite, 0);
    auto cmd = KeldaCentral::writeRegSchanCmdFactory(hver(), std::uint64_t(param.regVal()),
                                                     KeldaCentral::hwRegWidth32, param.srcBlk(),
                                                     param.dstBlk(), param.regAddr() + param.offset(), mask);
    cmd->offsetIs(param.offset());
    batch->cmdEnq(cmd.ptr());
    cmdBatchEnqIs(batch.ptr());
  }
}

// Lets through only the two registers written at attach. True means the register was recognised,
// not that a write was queued: programReg32() still returns quietly when no coprocessor is
// attached.
bool SchanAccelSm::programReg32ByName(RegWriteParam const& param) {
  ChipType_ const chipType = KeldaCentral::getChipType(chipInfo().chipModel);
  // The match is on the final address, so base 0x100 with offset 4 is accepted for a register at
  // 0x104.
  std::uint32_t const addr = param.regAddr() + param.offset();
  for (AttachRegister const& r : {attachRegister<VlanXlateDbgCtrl0>("VLAN_XLATE_DBGCTRL_0", chipType),
                                  attachRegister<EgrVlanXlateCtrl>("EGR_VLAN_XLATE_CONTROL", chipType)}) {
    // The access type is compared with srcBlk because that is the parameter it is passed in when
    // handleAttachedCoprocessor() builds a RegWriteParam.
    if (r.present && r.addr == addr && r.accType == param.srcBlk() && r.dstBlk == param.dstBlk()) {
      programReg32(param);
      return true;
    }
  }
  QTRACE(cmdRingTrace(), 0,
         this << "programReg32"
              << " refused: " << param << " names no register this chip type programs");
  return false;
}

// ---- attach ----

void SchanAccelSm::handleAttachedCoprocessor(Qit::String8 const& copName) {
  // The present state is read here, so the same handler serves both the arrival and the loss of a
  // coprocessor.
  bool const attached = attachedCoprocessor()->hasCoprocessor(copName);
  if (!cmdRingMgr_->copNameToModuleIdIteratorConst().isMemberOf(copName)) {
    // Not a coprocessor of a module this manager knows (or its module is gone): nothing to attach or detach.
    QTRACE(cmdRingTrace(), 0,
           this << "handleAttachedCoprocessor"
                << ", cop: " << copName << " has no module, ignored"
                << " attached: " << (attached ? 1 : 0));
    return;
  }
  std::uint32_t const module = cmdRingMgr_->copNameToModuleId(copName);
  QTRACE(cmdRingTrace(), 0,
         "handleAttachedCoprocessor"
             << ", cop: " << copName << ", module: " << module << " attached: " << (attached ? 1 : 0));
  KeldaCentral::ModId const modId(module);  // a module above 64 is the range error of ModId
  SchanAccel::Fapmask const mask = oneChip(module);
  if (!attached) {
    // This has to come before attachedModuleDel(), which removes the membership tested here. Only
    // a module that was attached starts to wait; a detach notice for one that was not leaves
    // detached_ as it is.
    if (cmdRingMgr_->attachedModuleIteratorConst().isMemberOf(module)) moduleWaits(module);
    cmdRingMgr_->attachedModuleDel(module);
    cmdRingMgr_->updateCopMask(mask, false, false);
    // Retries still waiting for the module are dropped, since the whole download at the next
    // attach covers the same entries. Without a status object the cast gives null and there is
    // nothing to drop.
    if (auto* sm = dynamic_cast<CmdRingStatusSm*>(cmdRingStatusSm().ptr())) sm->moduleDetached(module);
    return;
  }
  cmdRingMgr_->updateCopMask(mask, true, false);
  ChipType_ const chipType = KeldaCentral::getChipType(chipInfo().chipModel);
  for (AttachRegister const& r : {attachRegister<VlanXlateDbgCtrl0>("VLAN_XLATE_DBGCTRL_0", chipType),
                                  attachRegister<EgrVlanXlateCtrl>("EGR_VLAN_XLATE_CONTROL", chipType)}) {
    QIT_ASSERT_TEXT(r.present, "populated");
    programReg32(RegWriteParam(Qit::Name(r.name), modId, r.accType, r.dstBlk, r.addr, 0, r.value));
  }
  // From here programSingleChipTable() and post() accept the module. It is set after the register
  // writes are queued and before catchUp(), so the registers go ahead of the table downloads.
  cmdRingMgr_->attachedModuleIs(module, true);
  // erase() returns 1 only for a module that was waiting, so an attach that missed nothing causes
  // no downloads, and a repeated notice does not download twice.
  if (detached_.erase(module) != 0) catchUp(module);
}

namespace {

// The handle is built on the first call and kept until the program ends. Its format takes two %d,
// so callers must pass the module first and the table count second, both as int.
Qit::LogHandle& insertedDetachedLog() {
  static Qit::LogHandle handle(
      "KELDAL2_CMDRING_MODULE_DETACHED", 4,
      "Chip module %d was inserted without its coprocessor attached: its %d command-ring tables are written "
      "whole to it when it attaches",
      "The coprocessor through which the agent writes a chip module's VLAN translation, VFI, source "
      "virtual-port and VLAN tag-action tables was not attached when the module was inserted. Nothing is "
      "written to those tables of the module meanwhile; when the coprocessor attaches, every one of them is "
      "written whole from software's copy.",
      Qit::NoActionRequired, 0.0, 1.0, 0);
  return handle;
}

Qit::LogHandle& caughtUpLog() {
  static Qit::LogHandle handle(
      "KELDAL2_CMDRING_MODULE_CAUGHT_UP", 5,
      "Chip module %d attached to the command ring after it was not: its %d command-ring tables are written "
      "whole to it",
      "The coprocessor of a chip module attached after the module was inserted without it, or after it went "
      "away. The writes the module missed meanwhile are made now: every VLAN translation, VFI, source "
      "virtual-port and VLAN tag-action table is written whole to it from software's copy.",
      Qit::NoActionRequired, 0.0, 1.0, 0);
  return handle;
}

}  // namespace

// Logs once per spell of waiting: an attached module is skipped, and moduleWaits() returns false
// for one already recorded.
void SchanAccelSm::moduleInsertedDetached(std::uint32_t module) {
  if (cmdRingMgr_->attachedModuleIteratorConst().isMemberOf(module)) return;
  if (!moduleWaits(module)) return;
  Qit::log(insertedDetachedLog(), static_cast<int>(module), static_cast<int>(catchUpTables(module).size()));
}

bool SchanAccelSm::moduleWaits(std::uint32_t module) {
  if (!detached_.insert(module).second) return false;
  QTRACE(cmdRingTrace(), 0,
         this << "moduleWaits"
              << " module " << module
              << ": every command-ring table is written whole to it when it attaches");
  return true;
}

// Counts downloads, one per table and module, not entries. A waiting module with 8 tables and
// another with only the 5 shared ones give 13.
std::size_t SchanAccelSm::catchUpWrites() const {
  std::size_t n = 0;
  for (std::uint32_t const module : detached_) n += catchUpTables(module).size();
  return n;
}

std::vector<Qit::Ptr<KeldaCentral::HwTableBase>> SchanAccelSm::catchUpTables(std::uint32_t module) const {
  std::vector<Qit::Ptr<KeldaCentral::HwTableBase>> out = {
      cmdRingMgr_->sourceVpTable().ptr(), cmdRingMgr_->vfiTable().ptr(), cmdRingMgr_->egrVfiTable().ptr(),
      cmdRingMgr_->ivtapTable().ptr(), cmdRingMgr_->evtapTable().ptr()};
  // The manager holds no tables of its own for an unknown module, so only the 5 shared ones are
  // returned. A known module adds two, or three where the chip has the ECC view, for a total of 7
  // or 8.
  if (!cmdRingMgr_->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(module))) return out;
  if (KeldaCentral::keldaAttributes()->chip(chipInfo())->vlanXlateEccView()) {
    out.push_back(cmdRingMgr_->vlanXlateEccTable(module).ptr());
  }
  out.push_back(cmdRingMgr_->vlanXlateTable(module).ptr());
  out.push_back(cmdRingMgr_->egrVlanXlateTable(module).ptr());
  return out;
}

void SchanAccelSm::catchUp(std::uint32_t module) {
  QTRACE(cmdRingTrace(), 0,
         this << "catchUp"
              << " module " << module << ": every command-ring table written whole again");
  auto* sm = dynamic_cast<CmdRingStatusSm*>(cmdRingStatusSm().ptr());
  std::vector<Qit::Ptr<KeldaCentral::HwTableBase>> const tables = catchUpTables(module);
  Qit::log(caughtUpLog(), static_cast<int>(module), static_cast<int>(tables.size()));
  for (Qit::Ptr<KeldaCentral::HwTableBase> const& tbl : tables) {
    // The entries of a module's own table that wait for this chip were either written while it was
    // detached (never sent) or sent after it went: the download carries them, and its end releases them.
    if (auto* single = dynamic_cast<KeldaCentral::HwTableBaseSingleChip*>(tbl.ptr())) {
      // Every entry is looked at, and only pending ones are handed over. This runs before the
      // download is queued, so that its completion finds them already tied to it.
      for (std::uint32_t e = 0; e < single->maxEntries(); ++e) {
        if (single->pending(e)) single->entryForDownloadIs(e);
      }
    }
    bulkDownload(module, tbl);
    // Raised once per table, the same unit catchUpWrites() counts in.
    if (sm) sm->repostedWritesInc();
  }
}

void SchanAccelSm::cleanup(std::uint32_t modId) {
  // A module that goes away for good must leave the set, or catchUpWrites() would go on counting
  // downloads for it and a later module with the same number would be taken as one that waits.
  detached_.erase(modId);
  SchanAccelSmBaseBcast::cleanup(modId);
}

// ---- bulk download ----

void SchanAccelSm::bulkDownload(std::uint32_t moduleId, Qit::Ptr<KeldaCentral::HwTableBase> const& tbl) {
  QIT_ASSERT_TEXT(tbl, "tbl");
  std::uint32_t const n = tbl->maxEntries();
  std::uint32_t const phyAddr = tbl->phyAddr();
  std::uint32_t const words = tbl->entrySzWords();
  QTRACE(cmdRingTrace(), tbl->traceLvl(),
         this << "bulkDownload"
              << " module " << moduleId << " cmdsType " << tbl->bulkCmdsType() << ", tableId "
              << tbl->tableId() << ", maxEntries " << n << ", numEntries " << n << ", firstEntry " << 0);
  // All chunks go into one batch, so the completion sees the download as a whole and can settle it
  // with a single retry record.
  auto batch = bulkTableWriteCmdsFactory(tbl->bulkCmdsType(), 0, n, moduleId, tbl->tableId());
  constexpr std::uint32_t chunk = 2048;
  for (std::uint32_t first = 0; first < n; first += chunk) {
    // The last chunk takes what is left: a table of 5000 entries is sent as 2048 from entry 0,
    // 2048 from entry 2048 and 904 from entry 4096.
    std::uint32_t const count = first + chunk <= n ? chunk : n - first;
    // The offset is in bytes, at four per word: with 3-word entries the chunk that starts at entry
    // 2048 lies 2048 * 12 = 24576 bytes into the table.
    std::uint32_t const dma = phyAddr + words * 4 * first;
    // The transaction id is 0 because a download belongs to no single entry write; its completion
    // is matched by module and table instead.
    SchanCmdParam const p(oneChip(moduleId & 0xff), 0, tbl->bulkCmdsType(), tbl->tableId(), first,
                          tbl->baseAddr() + first, dmaAddrOf(tbl->entry(first)), tbl->srcBlk(), tbl->dstBlk(),
                          words, tbl->traceLvl());
    auto cmd = writeMemBulkSchanCmdFactory(hver(), p);
    cmd->tableIs(tbl.ptr());
    cmd->countIs(count);
    QIT_ASSERT_TEXT(dma % 4 == 0, "_isFourByteAligned( phyAddr )");
    cmd->phyAddrIs(dma);
    batch->cmdEnq(cmd.ptr());
  }
  cmdBatchEnqIs(batch.ptr());
  // A count rather than a flag, so a second download of the same table to the same module, queued
  // while the first is still out, raises it from 1 to 2.
  tbl->copWritingBulkIs(moduleId, tbl->copWritingBulk(moduleId) + 1);
}

// ---- completion ----

std::ostream& operator<<(std::ostream& os, CmdRingStatusSm const* sm) {
  // A null object or one without a status still prints, as an empty pair of brackets.
  os << "CmdRingStatusSm(";
  if (sm != nullptr && sm->cmdRingStatus()) os << sm->cmdRingStatus()->name();
  return os << ")::";
}

CmdRingStatusSm::CmdRingStatusSm(Qit::Ptr<SchanAccel::CmdRingConfig> const& config,
                                 Qit::Ptr<SchanAccel::CmdRingStatus> const& status,
                                 SchanAccelSm* schanAccelSm)
    : CmdRingStatusSmBase(config, status), schanAccelSm_(schanAccelSm), retryTimer_(this) {}

namespace {

Qit::LogHandle& entryRefusedLog() {
  static Qit::LogHandle handle(
      kWriteRefusedLogName, 4, kWriteRefusedLogFormat,
      "A chip module did not take a write of a command-ring table (an entry of a VLAN translation, VFI, "
      "source virtual-port or VLAN tag-action table, or a download of such a table), more than once in a "
      "row: it answered with an error or a request to write it again, or its answer was lost. The write is "
      "made again, less and less often, until the chip takes it; until then traffic that the entry serves "
      "may not be forwarded as configured on that module.",
      Qit::NoActionRequired, 0.0, 1.0, 0);
  return handle;
}

// Relies on the download types being numbered without a gap between these two; a new one must be
// placed inside the range, which cmdRingStatusResponse() tests too.
bool isBulk(std::uint32_t type) {
  return type >= KeldaCentral::cmdsTypeSourceVpBulk && type <= KeldaCentral::cmdsTypeEvtapBulk;
}

// The chip table a write of the command type (an entry's or a download's) writes, as the log names it.
char const* tableOf(std::uint32_t type) {
  switch (type) {
    case KeldaCentral::cmdsTypeSourceVp:
    case KeldaCentral::cmdsTypeSourceVpBulk:
      return "SOURCE_VP";
    case KeldaCentral::cmdsTypeVfi:
    case KeldaCentral::cmdsTypeVfiBulk:
      return "VFI";
    case KeldaCentral::cmdsTypeEgrVfi:
    case KeldaCentral::cmdsTypeEgrVfiBulk:
      return "EGR_VFI";
    case KeldaCentral::cmdsTypeIvtap:
    case KeldaCentral::cmdsTypeIvtapBulk:
      return "ING_VLAN_TAG_ACTION_PROFILE";
    case KeldaCentral::cmdsTypeEvtap:
    case KeldaCentral::cmdsTypeEvtapBulk:
      return "EGR_VLAN_TAG_ACTION_PROFILE";
    case KeldaCentral::cmdsTypeVlanXlate:
    case KeldaCentral::cmdsTypeVlanXlateVxlanDip:
    case KeldaCentral::cmdsTypeVlanXlateBulk:
      return "VLAN_XLATE";
    // Everything not listed above is named as the egress VLAN translation table, so a type of
    // another table needs its own case or the log will name the wrong one.
    default:
      return "EGR_VLAN_XLATE";
  }
}

}  // namespace

CmdRingStatusSm::RetryTimer::RetryTimer(CmdRingStatusSm* owner)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}

// A record whose due time is infinity has been sent again and awaits its answer; only those with a
// finite time are waiting.
std::size_t CmdRingStatusSm::retriesWaiting() const {
  std::size_t n = 0;
  for (auto const& [key, r] : retries_) n += r.due != Qit::infinity;
  return n;
}

// The module is the first field of the key. erase() returns the next element, which keeps the walk
// valid while records are removed.
void CmdRingStatusSm::moduleDetached(std::uint32_t module) {
  for (auto it = retries_.begin(); it != retries_.end();) {
    it = std::get<0>(it->first) == module ? retries_.erase(it) : std::next(it);
  }
}

// Repeats one write from the table's present contents, so a retry carries the newest image of the
// entry and not the one that was refused. It may erase the key's record, so callers must hold no
// reference into retries_ afterwards.
void CmdRingStatusSm::post(RetryKey const& key) {
  auto const [module, entry, type, table] = key;
  // A module that went, or whose coprocessor went, takes nothing now: what it missed is written when it
  // attaches again.
  if (!mgr() || !mgr()->attachedModule(module)) {
    retries_.erase(key);
    return;
  }
  auto const t = static_cast<KeldaCentral::CmdsType>(type);
  ++repostedWrites_;
  switch (t) {
    case KeldaCentral::cmdsTypeVlanXlate:
    case KeldaCentral::cmdsTypeVlanXlateVxlanDip:
      schanAccelSm_->programVlanXlate(module, entry, t);
      return;
    case KeldaCentral::cmdsTypeEgrVlanXlate:
    case KeldaCentral::cmdsTypeEgrVlanXlateVxlanDvp:
    case KeldaCentral::cmdsTypeEgrVlanXlateDvpVfi:
    case KeldaCentral::cmdsTypeEgrVlanXlateVxlanVfi:
      schanAccelSm_->programEgrVlanXlate(module, entry, t);
      return;
    default:
      break;
  }
  if (isBulk(type)) {
    // The table comes from the retry record, which holds a counted reference; the key carries only
    // a bare pointer. The record therefore has to exist before post() is called for a download.
    auto const it = retries_.find(key);
    if (it != retries_.end() && it->second.table) schanAccelSm_->bulkDownload(module, it->second.table);
    return;
  }
  schanAccelSm_->programMultiChipTo(module, t, entry);
}

// The first refusal is answered at once, the second starts a wait and is logged, and later ones
// wait without a further log. The count lives in the record, so a write the chip takes, which
// erases the record, starts the sequence over.
void CmdRingStatusSm::refused(RetryKey const& key, Qit::Ptr<KeldaCentral::HwTableBase> const& table) {
  Retry& r = retries_[key];
  if (table) r.table = table;
  ++r.refusals;
  if (r.refusals == 1) {
    // Returns straight after the call because post() may have erased the record that r refers to.
    post(key);
    return;
  }
  // Already waiting (a second failure reported before the wait ended) keeps its time.
  if (r.due != Qit::infinity) return;
  // The delay is derived from the number of refusals in a row, which is why the record is kept
  // while a repeated write is out.
  r.due = Qit::now() + retryDelay(r.refusals);
  if (r.refusals == 2) {
    auto const [module, entry, type, tbl] = key;
    std::string const what =
        isBulk(type) ? std::string("the download of the whole ") + tableOf(type) + " table"
                     : std::string("the write of ") + tableOf(type) + " entry " + std::to_string(entry);
    Qit::log(entryRefusedLog(), static_cast<int>(module), what);
  }
  // The timer is only ever moved earlier here: set for 10, it stays for a retry due at 14 and
  // moves for one due at 7. handleRetries() sets it again for those left over.
  if (r.due < retryTimer_.timeMin()) retryTimer_.timeMinIs(r.due);
}

void CmdRingStatusSm::handleRetries() {
  // Holds a reference so that this object lives to the end of the loop even if a call made from it
  // drops the last other one.
  Qit::Ptr<CmdRingStatusSm> const self(this);
  Qit::Seconds const now = Qit::now();
  // The due keys are gathered first and posted after the walk, because post() can erase from
  // retries_ and would invalidate the iteration.
  std::vector<RetryKey> due;
  Qit::Seconds next = Qit::infinity;
  for (auto& [key, r] : retries_) {
    if (r.due == Qit::infinity) continue;
    if (r.due <= now) {
      due.push_back(key);
      // Marks the record as sent but unanswered. Left finite, the time would make refused() take
      // the next failure as one already waiting, and no new wait would be set.
      r.due = Qit::infinity;
    } else if (r.due < next) {
      next = r.due;
    }
  }
  // One timer serves all records, so it is set to the earliest time still ahead. At 20, with
  // records due at 18, 20 and 25, the first two are posted and the timer is set to 25.
  if (next != Qit::infinity) retryTimer_.timeMinIs(next);
  for (RetryKey const& key : due) {
    // A module that went meanwhile keeps no entry to write.
    if (!mgr() || !mgr()->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(std::get<0>(key)))) {
      retries_.erase(key);
      continue;
    }
    post(key);
  }
}

CmdRingStatusSm::~CmdRingStatusSm() { qitDoZombieReactors(true); }

Qit::Ptr<CmdRingStatusSm> CmdRingStatusSm::CmdRingStatusSmIs(
    Qit::Ptr<SchanAccel::CmdRingConfig> const& config, Qit::Ptr<SchanAccel::CmdRingStatus> const& status,
    SchanAccelSm* schanAccelSm) {
  Qit::Ptr<CmdRingStatusSm> sm = new CmdRingStatusSm(config, status, schanAccelSm);
  sm->hasNotificationActiveIs(true);
  return sm;
}

L2CmdRingManager* CmdRingStatusSm::mgr() const { return schanAccelSm_->cmdRingMgr(); }

// Sorts finished batches by command type. Shared tables and downloads settle their retry records
// in their own handlers; for single-chip writes the handler only reports whether to repeat, and
// the record is settled here.
void CmdRingStatusSm::cmdRingStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  auto* batch = dynamic_cast<SchanCmds*>(cmds.ptr());
  QIT_ASSERT_TEXT(batch != nullptr, "cmds");
  KeldaCentral::CmdsType const t = batch->cmdsType();
  switch (t) {
    case KeldaCentral::cmdsTypeSourceVp:
    case KeldaCentral::cmdsTypeVfi:
    case KeldaCentral::cmdsTypeEgrVfi:
    case KeldaCentral::cmdsTypeIvtap:
    case KeldaCentral::cmdsTypeEvtap:
      handleCmdRingMultiChipStatusResponse(cmds);
      return;
    case KeldaCentral::cmdsTypeVlanXlate:
    case KeldaCentral::cmdsTypeVlanXlateVxlanDip:
    case KeldaCentral::cmdsTypeEgrVlanXlate:
    case KeldaCentral::cmdsTypeEgrVlanXlateVxlanDvp:
    case KeldaCentral::cmdsTypeEgrVlanXlateDvpVfi:
    case KeldaCentral::cmdsTypeEgrVlanXlateVxlanVfi:
    case KeldaCentral::cmdsTypeVlanXlateEcc:
    case KeldaCentral::cmdsTypeEgrVlanXlateEcc: {
      auto* single = dynamic_cast<SingleChipSchanCmds*>(batch);
      bool const again = handleCmdRingSingleChipStatusResponse(cmds);
      // Batches of the ECC types are counted in the statistics but keep no retry record.
      if (!single || t == KeldaCentral::cmdsTypeVlanXlateEcc || t == KeldaCentral::cmdsTypeEgrVlanXlateEcc)
        return;
      // The table field stays null for entry writes, as module and command type already identify
      // the table. Only downloads fill it in.
      RetryKey const key(single->moduleId(), single->entryId(), static_cast<std::uint32_t>(t), nullptr);
      if (again) {
        ++failedWrites_;
        refused(key);
      } else {
        retries_.erase(key);  // the chip took it (or the module went)
      }
      return;
    }
    case KeldaCentral::cmdsTypeRegisterWrite:
      return;
    default:
      break;
  }
  if (t >= KeldaCentral::cmdsTypeSourceVpBulk && t <= KeldaCentral::cmdsTypeEvtapBulk) {
    handleCmdRingBulkStatusResponse(cmds);
    return;
  }
  QIT_ASSERT_TEXT(false, "unexpected command type of a finished batch");
}

void CmdRingStatusSm::handleCmdRingMultiChipStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  auto* batch = static_cast<SchanCmds*>(cmds.ptr());
  while (batch->cmdCount() > 0) {
    Qit::Ptr<SchanAccel::SchanCmd> c = batch->cmdDeq();
    auto* cmd = dynamic_cast<WriteMemSchanCmd*>(c.ptr());
    if (cmd == nullptr) {
      updateCmdRingStats(batch->cmdsType(), 0);
      continue;
    }
    // The chips the ring reported an error for did not take the write; an error that names no chip is
    // taken as the whole mask's.
    SchanAccel::Fapmask const mask = cmd->fapmask();
    // With a mask of chips 1, 3 and 5 and an error that names 3, only chip 3 is written again; the
    // records of 1 and 5 are cleared.
    SchanAccel::Fapmask const failed = cmd->error() && cmd->failedChips().empty() ? mask : cmd->failedChips();
    // One command counts once in the statistics, however many chips refused it, while
    // failedWrites_ below rises for each chip.
    updateCmdRingStats(batch->cmdsType(), failed.empty() ? 0 : 1);
    SchanCmdParam const& p = cmd->cmdParam();
    QTRACE(cmdRingTrace(), p.traceLvl(),
           this << "handleCmdRingMultiChipStatusResponse"
                << " " << batch->cmdsType() << "," << p.tableId() << "," << p.entryId() << ","
                << p.transactionId() << "," << cmd->entryHdrResult());
    if (!failed.empty()) {
      QTRACE(cmdRingTrace(), 0,
             this << "handleCmdRingMultiChipStatusResponse"
                  << " " << batch->cmdsType() << " entry " << p.entryId() << " not taken by " << failed);
    }
    // A failure of a write the entry has had a newer one since is that newer write's to settle.
    auto* tbl = dynamic_cast<KeldaCentral::HwTableBase*>(cmd->table().ptr());
    // The entry number is checked before it is used to look up the transaction id. If the failed
    // command carries id 7 and the table already has 8 for the entry, the failure is counted but
    // not repeated, since command 8 brings the newer image.
    bool const current = tbl != nullptr && p.entryId() < tbl->maxEntries() &&
                         tbl->transactionId(p.entryId()) == p.transactionId();
    for (auto f = mask.nextFapId(SchanAccel::FapId()); !f.isNull(); f = mask.nextFapId(f)) {
      RetryKey const key(f.value(), p.entryId(), static_cast<std::uint32_t>(batch->cmdsType()), nullptr);
      if (!failed.fapId(f)) {
        retries_.erase(key);
        continue;
      }
      ++failedWrites_;
      if (current) refused(key);
    }
  }
}

// Returns true when at least one command of the batch has to be written again. A batch for a
// module the manager no longer knows returns false before its commands are read, which makes the
// caller drop the record.
bool CmdRingStatusSm::handleCmdRingSingleChipStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  auto* batch = dynamic_cast<SingleChipSchanCmds*>(cmds.ptr());
  if (batch == nullptr) return false;
  if (!mgr()->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(batch->moduleId()))) return false;
  bool repost = false;
  while (batch->cmdCount() > 0) {
    Qit::Ptr<SchanAccel::SchanCmd> c = batch->cmdDeq();
    auto* cmd = dynamic_cast<WriteMemSingleChipSchanCmd*>(c.ptr());
    if (cmd == nullptr) continue;
    updateCmdRingStats(batch->cmdsType(), cmd->entryHdrResult());
    // Result 1 is the request to write again, the same value updateCmdRingStats() counts as a
    // retry.
    if (cmd->entryHdrResult() == 1) repost = true;
    SchanCmdParam const& p = cmd->cmdParam();
    QTRACE(cmdRingTrace(), p.traceLvl(),
           this << "handleCmdRingSingleChipStatusResponse"
                << " " << batch->cmdsType() << "," << p.tableId() << "," << p.entryId() << ","
                << p.transactionId() << "," << cmd->entryHdrResult());
  }
  return repost;
}

void CmdRingStatusSm::handleCmdRingBulkStatusResponse(Qit::Ptr<SchanAccel::SchanCmds> const& cmds) {
  auto* batch = static_cast<SchanCmds*>(cmds.ptr());
  // (module, table) of each download the batch carries, and whether the chip did not take all of it.
  std::map<std::pair<std::uint32_t, KeldaCentral::HwTableBase*>, bool> downloads;
  while (batch->cmdCount() > 0) {
    Qit::Ptr<SchanAccel::SchanCmd> c = batch->cmdDeq();
    auto* cmd = dynamic_cast<WriteMemBulkSchanCmd*>(c.ptr());
    QIT_ASSERT_TEXT(cmd != nullptr, "schanCmd");
    std::uint32_t const module = moduleId(cmd->fapmask());
    SchanCmdParam const& p = cmd->cmdParam();
    QTRACE(cmdRingTrace(), p.traceLvl(),
           this << "handleCmdRingBulkStatusResponse"
                << " " << module << " " << batch->cmdsType() << "," << p.tableId() << "," << p.entryId()
                << "," << p.transactionId());
    if (auto const& all = mgr()->cmdsStats()) all->successInc(1);
    if (auto s = mgr()->perCmdsStats(batch->cmdsType())) s->successInc(1);
    auto* tbl = dynamic_cast<KeldaCentral::HwTableBase*>(cmd->table().ptr());
    if (tbl == nullptr) continue;
    // An error that names chips counts against this module only if it is among them; one that
    // names none counts against it as well.
    bool const failed = cmd->error() && (cmd->failedChips().empty() || cmd->failedChips().fapId(module));
    // The chunks of one download fold into one flag. insert() leaves an existing element alone and
    // returns its position, and the flag only goes from false to true: taken, failed, taken ends
    // as failed.
    auto const [at, fresh] = downloads.insert({{module, tbl}, failed});
    if (!fresh && failed) at->second = true;
  }
  // A download a chip did not take whole is made again, whole.
  for (auto const& [key, failed] : downloads) {
    auto const [module, tbl] = key;
    // Entry 0 stands for the whole table. The table pointer is part of the key, so downloads of
    // different tables under one command type keep separate records.
    RetryKey const retryKey(module, 0, static_cast<std::uint32_t>(batch->cmdsType()), tbl);
    if (!failed) {
      retries_.erase(retryKey);
      continue;
    }
    ++failedWrites_;
    // The counted reference goes into the record, where post() looks for the table when it repeats
    // the download.
    refused(retryKey, Qit::Ptr<KeldaCentral::HwTableBase>(tbl));
  }
}

// Nothing is counted without the overall statistics, even if the command type has its own. Results
// other than 0, 1 and 2 are left uncounted.
void CmdRingStatusSm::updateCmdRingStats(KeldaCentral::CmdsType cmdsType,
                                         KeldaCentral::EntryHdrResultType result) {
  auto const& all = mgr()->cmdsStats();
  if (!all) return;
  auto const per = mgr()->perCmdsStats(cmdsType);
  switch (result) {
    case 0:
      all->successInc(1);
      if (per) per->successInc(1);
      break;
    case 1:
      all->retryInc(1);
      if (per) per->retryInc(1);
      break;
    case 2:
      all->ignoreInc(1);
      if (per) per->ignoreInc(1);
      break;
    default:
      break;
  }
}

}  // namespace KeldaL2

QIT_DEFINE_TYPE_OF(KeldaL2::SchanAccelSm, "KeldaL2::SchanAccelSm", "KeldaCentral::SchanAccelSmBaseBcast")
QIT_DEFINE_TYPE_OF(KeldaL2::CmdRingStatusSm, "KeldaL2::CmdRingStatusSm", "KeldaCentral::CmdRingStatusSmBase")
Qit::Ptr<Qit::Entity> KeldaL2::SchanAccelSm::_Type::newEntity(Qit::Name const& name, Qit::Dir* dir) const {
  // Creation by name and directory goes to the base type, as these two values do not include what
  // the constructors need; working objects come from SchanAccelSmIs() and CmdRingStatusSmIs().
  return QitType::newEntity(name, dir);
}
Qit::Ptr<Qit::Entity> KeldaL2::CmdRingStatusSm::_Type::newEntity(Qit::Name const& name, Qit::Dir* dir) const {
  return QitType::newEntity(name, dir);
}
