// KeldaL2::KeldaL2McastHelper: the multicast group manager, one per multicast agent ("keldaL2McastHelper").
//
// Role on the multicast road: the forwarding library's multicast base (`Ozo::MulticastHelper`) decides the
// groups; this chip family's subclass gives each group an L2MC id from its pool, writes the group to every
// chip module, holds it pending until every module acknowledged, publishes the group's multicast MAC entries
// in the shared multicast MAC status table once it is programmed, records the ids in use in the named DMA
// buffer "KeldaL2mcIndexHwShadow" that outlives the agent, rebuilds the groups after a warm restart, repairs
// L2MC parity errors and answers the group-table debug commands.
//
// Owns: the id pool (`allocatedMcastId`, `recycledMcastId` with its queue `recycledMcastIdQ`), the pending,
// read-back and programmed group records, the waiting multicast MAC entries, the warm-restart bookkeeping,
// the MLAG and multicast-router bitmaps, the debug requests and the S-channel command counters. Borrows: the
// mapper, platform helper and data factory it was built with, the staging records, the pruning machine, the
// multicast MAC status table and the layer-3 side's VFI table (set by the multicast agent).
//
// Invariants: ids 0 to 3 never come from the pool; an id is in `recycledMcastId` exactly when it is in the
// reuse queue, and then also in `allocatedMcastId`; a group id is pending or programmed, never both once a
// write pass has ended; a multicast MAC record names a group only when the group has no pending record.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KeldaCommon/KeldaPruningSm.h"
#include "Ozo/OzoMulticast.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/HashMap.h"
#include "Qit/LinkQueue.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Qit/RbTreeMap.h"
#include "Qit/Trigger.h"
#include "Qit/Value.h"
#include "Qit/ValueKinds.h"
#include "Qit/VirtualScalar.h"
#include "Records/Bridging.h"
#include "Records/FlowL2McastStatus.h"
#include "Records/KeldaL2Mcast.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "mcast/KeldaL2McastChipProgrammer.h"
#include "mcast/KeldaL2McastIds.h"
#include "mcast/KeldaL2McastPendingGroup.h"
#include "mcast/KeldaL2McastReadPendingGroup.h"
#include "mcast/KeldaL2McastSchanCountersIf.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

class MulticastSchanSm;

// The outstanding hardware read-back debug request: its socket (0: none) and whether only the modules that
// differ are printed.
class McastGroupHwCliRequest : public Qit::Value {
 public:
#define KELDAL2_MCAST_GROUP_HW_CLI_REQUEST_ATTRS(A) \
  A(SCALAR, socket, Socket, ::Qit::U32, 0)          \
  A(SCALAR, showDiff, ShowDiff, bool, false)
  QIT_VALUE(McastGroupHwCliRequest, Qit::Value, "KeldaL2::McastGroupHwCliRequest",
            KELDAL2_MCAST_GROUP_HW_CLI_REQUEST_ATTRS)
#undef KELDAL2_MCAST_GROUP_HW_CLI_REQUEST_ATTRS
  bool empty() const { return *this == McastGroupHwCliRequest(); }
};

// The outstanding shadow-clear debug request: its socket (0: none). Its text is the socket alone ("7"),
// and reads back from it.
class McastGroupShadowCliRequest : public Qit::Value {
 public:
#define KELDAL2_MCAST_GROUP_SHADOW_CLI_REQUEST_ATTRS(A) A(BARE, socket, Socket, ::Qit::U32, 0)
  QIT_VALUE(McastGroupShadowCliRequest, Qit::Value, "KeldaL2::McastGroupShadowCliRequest",
            KELDAL2_MCAST_GROUP_SHADOW_CLI_REQUEST_ATTRS)
#undef KELDAL2_MCAST_GROUP_SHADOW_CLI_REQUEST_ATTRS
  bool empty() const { return *this == McastGroupShadowCliRequest(); }
};

class KeldaL2McastHelper : public Ozo::MulticastHelper, public McastHelperSchanIf {
 public:
  using RecycledMcastIdQMetadata = Qit::LinkQueueMetadata;
  using HwGroup = Ozo::HardwareL2MulticastBitmap;

#define KELDAL2_MCAST_HELPER_ATTRS(A)                                                                        \
  A(NAMED_OP, handleParityEvent, HandleParityEvent, ("key"), ::Ozo::ParityEvent::Key)                        \
  A(NAMED_OP, addOrRemoveMlagIntfPort, AddOrRemoveMlagIntfPort, ("intf", "add"), ::Nexo::IntfId, bool)       \
  A(VSCALAR, l2mcStagingConfig, L2mcStagingConfig, ::Qit::Ptr<::KeldaL2::L2mcStagingConfig>)                 \
  A(VSCALAR, l2StagingStatus, L2StagingStatus, ::Qit::Ptr<::KeldaL2::L2StagingStatus const>)                 \
  A(VSCALAR, flowL2McastConfig, FlowL2McastConfig, ::Qit::Ptr<::KeldaL2::FlowL2McastConfig>)                 \
  A(VSCALAR, flowL2McastStatus, FlowL2McastStatus, ::Qit::Ptr<::KeldaL2::FlowL2McastStatus const>)           \
  A(VSCALAR, l2McTablePartitionSizeL2, L2McTablePartitionSizeL2, ::Qit::U32, 0)                              \
  A(VSCALAR, l2McTablePartitionSizeL3, L2McTablePartitionSizeL3, ::Qit::U32, 0)                              \
  A(VCOLL, allocatedMcastId, AllocatedMcastId, ::Qit::RbTreeMap, long long, ::KeldaL2::McastId)              \
  A(VCOLL_TRIGGER, recycledMcastId, RecycledMcastId, ::Qit::HashMap, long long, ::KeldaL2::McastId)          \
  A(QUEUE, recycledMcastIdQ, RecycledMcastIdQ, ::KeldaL2::McastId)                                           \
  A(NAMED_OP, handleRecycledMcastId, HandleRecycledMcastId, ("key"), long long)                              \
  A(VCOLL, switchModId, SwitchModId, ::Qit::HashMap, ::KeldaCentral::ModId, bool)                            \
  A(VCOLL, fabricModId, FabricModId, ::Qit::HashMap, ::KeldaCentral::ModId, bool)                            \
  A(OPERATION, recoverMcastGroupFromHwShadow, RecoverMcastGroupFromHwShadow)                                 \
  A(VCOLL, recoveredMcastGroup, RecoveredMcastGroup, ::Qit::HashMap, ::OzoTypes::Bitmap, ::KeldaL2::McastId) \
  A(VSCALAR, multicastSmIsStarting, MulticastSmIsStarting, bool, false)                                      \
  A(VCOLL, startingMcastEntry, StartingMcastEntry, ::Qit::HashMap, long long,                                \
    ::Qit::Ptr<::Ozo::HardwareL2MulticastEntry>)                                                             \
  A(VCOLL, initialMcastMacAddr, InitialMcastMacAddr, ::Qit::HashMap, ::Bridging::MacVlanPair, bool)          \
  A(OPERATION, maybeClearRecoveredMcastGroups, MaybeClearRecoveredMcastGroups)                               \
  A(VSCALAR, mcIndexHwShadowSize, McIndexHwShadowSize, ::Qit::U32, 0)                                        \
  A(OPERATION, mcIndexHwShadowPtr, McIndexHwShadowPtr)                                                       \
  A(OPERATION, numMcIndicesInHwShadowPtr, NumMcIndicesInHwShadowPtr)                                         \
  A(OPERATION, numMcIndicesInHwShadow, NumMcIndicesInHwShadow)                                               \
  A(OPERATION, attachToL2mcIndexHwShadow, AttachToL2mcIndexHwShadow)                                         \
  A(NAMED_OP, setL2mcIndexInHwShadow, SetL2mcIndexInHwShadow, ("id"), ::KeldaL2::McastId)                    \
  A(NAMED_OP, clearL2mcIndexInHwShadow, ClearL2mcIndexInHwShadow, ("id"), ::KeldaL2::McastId)                \
  A(NAMED_OP, l2mcIndexIsInHwShadow, L2mcIndexIsInHwShadow, ("id"), ::KeldaL2::McastId)                      \
  A(NAMED_OP, correctL2mcParityError, CorrectL2mcParityError, ("tableId", "modId", "index", "shouldLog"),    \
    ::Qit::U32, ::KeldaCentral::ModId, long long, bool)                                                      \
  A(NAMED_OP, handleModule, HandleModule, ("modInfo", "cop", "inserted"), ::KeldaCentral::ModuleInfo,        \
    ::SchanAccel::Coprocessor, bool)                                                                         \
  A(NAMED_OP, doModuleCleanup, DoModuleCleanup, ("modId"), ::KeldaCentral::ModId)                            \
  A(VSCALAR, pruningSm, PruningSm, ::Qit::Ptr<::KeldaCommon::KeldaPruningSm>)                                \
  A(VCOLL, mcastChipProgrammer, McastChipProgrammer, ::Qit::RbTreeMap, ::KeldaCentral::ModId,                \
    ::Qit::Ptr<::KeldaL2::McastChipProgrammer>)                                                              \
  A(VGSCALAR, requestTimeout, RequestTimeout, double, 10.0)                                                  \
  A(VCOLL, pendingMcastGroup, PendingMcastGroup, ::Qit::HashMap, ::KeldaL2::McastId,                         \
    ::Qit::Ptr<::KeldaL2::PendingMcastGroup>)                                                                \
  A(VCOLL, readPendingMcastGroup, ReadPendingMcastGroup, ::Qit::HashMap, ::KeldaL2::McastId,                 \
    ::Qit::Ptr<::KeldaL2::ReadPendingMcastGroup>)                                                            \
  A(VCOLL, hwMcastGrpEntry, HwMcastGrpEntry, ::Qit::HashMap, ::KeldaL2::McastId,                             \
    ::Qit::Ptr<::Ozo::HardwareL2MulticastBitmap const>)                                                      \
  A(VSCALAR, mcastGroupHwCliRequest, McastGroupHwCliRequest, ::KeldaL2::McastGroupHwCliRequest)              \
  A(VCOUNTER, mcastGroupHwCliReqId, McastGroupHwCliReqId, ::Qit::U32, 0)                                     \
  A(OPERATION, mcastGroupHwCliRequestCleanup, McastGroupHwCliRequestCleanup)                                 \
  A(VSCALAR, mcastGroupShadowCliRequest, McastGroupShadowCliRequest, ::KeldaL2::McastGroupShadowCliRequest)  \
  A(OPERATION, mcastGroupShadowCliRequestCleanup, McastGroupShadowCliRequestCleanup)                         \
  A(NAMED_OP, addPendingOperation, AddPendingOperation, ("modId", "transactionId", "mcastId", "bmp"),        \
    ::KeldaCentral::ModId, ::Qit::U64, ::KeldaL2::McastId, ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>)    \
  A(NAMED_OP, addReadPendingOperation, AddReadPendingOperation,                                              \
    ("modId", "transactionId", "mcastId", "rawBmp"), ::KeldaCentral::ModId, ::Qit::U64, ::KeldaL2::McastId,  \
    ::Qit::Ptr<::KeldaL2::RawUnitBitmap>)                                                                    \
  A(NAMED_OP, addBulkReadPendingOperation, AddBulkReadPendingOperation,                                      \
    ("modId", "transactionId", "mcastId", "bulkSize"), ::KeldaCentral::ModId, ::Qit::U64,                    \
    ::KeldaL2::McastId, ::Qit::U32)                                                                          \
  A(NAMED_OP, addClearPendingOperation, AddClearPendingOperation, ("modId", "transactionId", "index"),       \
    ::KeldaCentral::ModId, ::Qit::U64, long long)                                                            \
  A(NAMED_OP, createSingleChipBitmapForModule, CreateSingleChipBitmapForModule, ("modId", "group"),          \
    ::KeldaCentral::ModId, ::Qit::Ptr<::Ozo::HardwareL2MulticastBitmap const>)                               \
  A(NAMED_OP, syncAllGroupsToModule, SyncAllGroupsToModule, ("modId"), ::KeldaCentral::ModId)                \
  A(NAMED_OP, syncProgrammedGroupToModule, SyncProgrammedGroupToModule, ("modId", "mcastId"),                \
    ::KeldaCentral::ModId, ::KeldaL2::McastId)                                                               \
  A(NAMED_OP, syncPendingGroupsToModule, SyncPendingGroupsToModule, ("modId"), ::KeldaCentral::ModId)        \
  A(VCOLL, mcastMacAddrPendingQueue, McastMacAddrPendingQueue, ::Qit::HashMap, ::KeldaL2::McastId,           \
    ::Qit::Ptr<::KeldaL2::McastMacAddrPendingQueue>)                                                         \
  A(VCOLL, pendingMcastMacAddr, PendingMcastMacAddr, ::Qit::HashMap, ::Bridging::MacVlanPair,                \
    ::Qit::Ptr<::KeldaL2::McastMacAddr const>)                                                               \
  A(NAMED_OP, programMcastMacAddrInHardware, ProgramMcastMacAddrInHardware, ("id"), ::KeldaL2::McastId)      \
  A(NAMED_OP, deletePendingMcastMacAddr, DeletePendingMcastMacAddr, ("key"), ::Bridging::MacVlanPair)        \
  A(VSCALAR, mcastMacAddrStatus, McastMacAddrStatus, ::Qit::Ptr<::KeldaL2::McastMacAddrStatus>)              \
  A(NAMED_OP, writeGroupToHardware, WriteGroupToHardware, ("group"),                                         \
    ::Qit::Ptr<::Ozo::HardwareL2MulticastBitmap const>)                                                      \
  A(NAMED_OP, destroyGroupInHardware, DestroyGroupInHardware, ("id"), ::KeldaL2::McastId)                    \
  A(NAMED_OP, updateMacTableEntry, UpdateMacTableEntry, ("entry"),                                           \
    ::Qit::Ptr<::Ozo::HardwareL2MulticastEntry>)                                                             \
  A(NAMED_OP, deleteMacTableEntry, DeleteMacTableEntry, ("entry"),                                           \
    ::Qit::Ptr<::Ozo::HardwareL2MulticastEntry>)                                                             \
  A(OPERATION, reconcileMcastEntries, ReconcileMcastEntries)                                                 \
  A(OPERATION, handleU32BitsetToPositionInit, HandleU32BitsetToPositionInit)                                 \
  A(VCOLL, u32BitsetToPosition, U32BitsetToPosition, ::Qit::HashMap, ::Qit::U32, ::Qit::U32)                 \
  A(NAMED_OP, showMcastGroupTable, ShowMcastGroupTable, ("socket"), ::Qit::U32)                              \
  A(NAMED_OP, showMcastGroupTableCount, ShowMcastGroupTableCount, ("socket", "vfiMcastIds"), ::Qit::U32,     \
    ::Qit::Ptr<::KeldaL2::McastIds const>)                                                                   \
  A(NAMED_OP, showMcastGroupEntry, ShowMcastGroupEntry, ("socket", "mcastId"), ::Qit::U32,                   \
    ::KeldaL2::McastId)                                                                                      \
  A(NAMED_OP, showHardwareMcastGroupTable, ShowHardwareMcastGroupTable,                                      \
    ("socket", "showDiff", "all", "mcIdx"), ::Qit::U32, bool, bool, ::Qit::U32)                              \
  A(NAMED_OP, showHardwareMcastGroupEntry, ShowHardwareMcastGroupEntry, ("mcastId"), ::KeldaL2::McastId)     \
  A(NAMED_OP, clearShadowMcastGroupTable, ClearShadowMcastGroupTable, ("socket"), ::Qit::U32)                \
  A(VSCALAR, mlagIntfBitmap, MlagIntfBitmap, ::OzoTypes::Bitmap)                                             \
  A(VSCALAR, mrouterIntfBitmap, MrouterIntfBitmap, ::OzoTypes::Bitmap)                                       \
  A(VSCALAR, vfiModMcIdToPortBitmapDir, VfiModMcIdToPortBitmapDir,                                           \
    ::Qit::Ptr<::KeldaL2::ModMcIdToPortBitmapDir const>)                                                     \
  A(VCOUNTER, totalNumSchanWriteCmds, TotalNumSchanWriteCmds, ::Qit::U32, 0)                                 \
  A(VCOUNTER, totalNumSchanWriteCmdsOnReservedEntries, TotalNumSchanWriteCmdsOnReservedEntries, ::Qit::U32,  \
    0)                                                                                                       \
  A(VCOUNTER, totalNumSchanReadCmds, TotalNumSchanReadCmds, ::Qit::U32, 0)                                   \
  A(VCOUNTER, totalNumSchanClearCmds, TotalNumSchanClearCmds, ::Qit::U32, 0)                                 \
  A(VCOUNTER, totalNumSchanBulkReadCmds, TotalNumSchanBulkReadCmds, ::Qit::U32, 0)                           \
  A(NAMED_OP, showL2Status, ShowL2Status, ("socket", "detail"), ::Qit::U32, bool)
// The generated counter and pointer accessors implement the engine's counter interface; they cannot carry
// `override`.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  QIT_DECLARE(KeldaL2McastHelper, Ozo::MulticastHelper, "KeldaL2::KeldaL2McastHelper",
              KELDAL2_MCAST_HELPER_ATTRS)
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#undef KELDAL2_MCAST_HELPER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built through `keldaL2McastHelperFactory` from a list of `name`, `intfToBitmapPosition`,
  // `platformHelper` and `dataFactory`.
  static Qit::Ptr<KeldaL2McastHelper> qitConstruct(Qit::GenericIf::List const& args);

  // Builds the base with the same arguments, the attributes at their defaults, then the one-hot table
  // (`handleU32BitsetToPositionInit`). Registers, mounts and attaches nothing.
  KeldaL2McastHelper(Qit::Name const& name, Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
                     Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
                     Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory);
  ~KeldaL2McastHelper() override;

  void handleU32BitsetToPositionInit();

  // ---- the id pool ----
  // The id for a new hardware group of `bitmap`: the id recovered after a warm restart for this bitmap
  // (exactly, else for its part on the modules with an L2MC table), else the next id from the top of the
  // id space (limit - allocated - 1 while limit exceeds allocated + 4; limit 20 with
  // "KELDAL2_SMALLMCASTTABLES_ENABLE" set), else the id freed longest ago; -1 when none is left ("L2Mcast
  // table is full"; logged and counted).
  long long takeMcastId(OzoTypes::Bitmap const& bitmap);
  // The part of `bitmap` that the warm-restart recovery can rebuild: the units of the switch modules
  // (those with an L2MC table) and the CPU's bit.
  OzoTypes::Bitmap recoverableBitmap(OzoTypes::Bitmap const& bitmap) const;
  // Frees the group that holds `mcastId`: the id joins the reuse queue and set (its index bit cleared), the
  // pending and programmed records go. Writes nothing to any chip. An id freed twice stops the agent.
  void destroyGroupInHardware(McastId const& mcastId);
  // Run by every insert into and removal from `recycledMcastId` (by name too), before its notification: an
  // id that entered the set loses its bit in the index shadow.
  void handleRecycledMcastId(long long const& key);
  // Returns an id to the pool: queued unless already free, then made a member of the set (which clears its
  // index bit).
  void recycleMcastId(McastId const& mcastId);

  // ---- the L2MC index DMA shadow ----
  static Qit::U32 l2mcIndexHwShadowSize(Qit::U32 maxGroups) { return ((maxGroups + 31) / 32) * 4 + 4; }
  void attachToL2mcIndexHwShadow();
  void setL2mcIndexInHwShadow(McastId const& mcastId);
  void clearL2mcIndexInHwShadow(McastId const& mcastId);
  bool l2mcIndexIsInHwShadow(McastId const& mcastId) const;
  Qit::U8* mcIndexHwShadowPtr() const { return mcIndexHwShadowPtr_; }
  Qit::U8* numMcIndicesInHwShadowPtr() const { return numMcIndicesInHwShadowPtr_; }
  virtual void mcIndexHwShadowPtrIs(Qit::U8* p) { mcIndexHwShadowPtr_ = p; }
  virtual void numMcIndicesInHwShadowPtrIs(Qit::U8* p) { numMcIndicesInHwShadowPtr_ = p; }
  // The count word of the DMA index shadow, read and written through its pointer; notifies nobody.
  Qit::U32 numMcIndicesInHwShadow() const;
  virtual void numMcIndicesInHwShadowIs(Qit::U32 count);

  // ---- group records ----
  // The group's pending record, made empty (and announced) when the group is not pending.
  Qit::Ptr<PendingMcastGroup> pendingMcastGroupIs(McastId const& mcastId) {
    return newPendingMcastGroup(mcastId);
  }
  Qit::Ptr<ReadPendingMcastGroup> readPendingMcastGroupIs(McastId const& mcastId) {
    return newReadPendingMcastGroup(mcastId);
  }

  // ---- multicast MAC entries ----
  // Queues the entry's MAC and VLAN for its group and publishes the group's queue when the group is not
  // pending. An entry whose group got no id (-1, table full) is refused with the trace "L2Mcast table is
  // full" and changes nothing. Always false.
  bool updateMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry);
  // Withdraws the entry's MAC and VLAN: from the waiting queues and from the table. Always true.
  bool deleteMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry);
  void programMcastMacAddrInHardware(McastId const& mcastId);
  void deletePendingMcastMacAddr(Bridging::MacVlanPair const& key);
  // Files a waiting entry under its key; a null entry is the framework's range error.
  void pendingMcastMacAddrIs(Qit::Ptr<McastMacAddr const> const& addr);
  // Files a start-up entry under its virtual group; a null entry is the framework's range error.
  void startingMcastEntryIs(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry);

  // ---- warm restart ----
  void reconcileMcastEntries();
  void maybeClearRecoveredMcastGroups();

  // ---- port bitmaps ----
  void addOrRemoveMlagIntfPort(Nexo::IntfId const& intf, bool add) override;

  // ---- reports ----
  // The multicast block of "l2 status": group counts and command counters, per module with `detail`.
  void showL2Status(Qit::U32 socket, bool detail) const;
  // "MCAST_ALL": one line per group with its member interfaces, then the count; closes the socket.
  void showMcastGroupTable(Qit::U32 socket) const;
  // "MCAST_COUNT": the number of groups; closes the socket. A null set is built afresh under VFI forwarding.
  void showMcastGroupTableCount(Qit::U32 socket, Qit::Ptr<McastIds const> const& vfiMcastIds) const;
  void showMcastGroupEntry(Qit::U32 socket, McastId const& mcastId) const;

  // ---- writing groups to the chip modules ----
  // One module's share of `group`: the pruning machine's unit bitmap for the module.
  Qit::Ptr<SingleChipBitmap const> createSingleChipBitmapForModule(
      KeldaCentral::ModId modId, Qit::Ptr<HwGroup const> const& group) const;
  // Writes `group` to every module whose shadow differs; the group stays pending until every module
  // acknowledged (a module being resynchronised or bulk-read gets a deferred write instead).
  void writeGroupToHardware(Qit::Ptr<HwGroup const> const& group);

  // The four request builders: one operation to the module's engine each. The caller has drawn the
  // transaction id from that engine and recorded what matches the completion.
  virtual void addPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                   McastId const& mcastId, Qit::Ptr<SingleChipBitmap const> const& bmp);
  virtual void addReadPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                       McastId const& mcastId, Qit::Ptr<RawUnitBitmap> const& rawBmp);
  virtual void addBulkReadPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                           McastId const& mcastId, Qit::U32 bulkSize);
  virtual void addClearPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                        long long const& index);

  // ---- modules ----
  // Makes (inserted) or drops the module's programmer; nothing under VFI forwarding, and no programmer for a
  // chip model without an L2MC table.
  void handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                    bool inserted);
  // The module's programmer, made and announced when there is none; the same module with other values is
  // the name-in-use error.
  Qit::Ptr<McastChipProgrammer> mcastChipProgrammerIs(KeldaCentral::ModuleInfo const& modInfo,
                                                      SchanAccel::Coprocessor const& cop);
  // Withdraws the module's writes (outstanding or deferred) from every pending group and its reads from the
  // outstanding read-back, and forgets its failed writes.
  void doModuleCleanup(KeldaCentral::ModId modId);

  // ---- resynchronising a module ----
  void syncAllGroupsToModule(KeldaCentral::ModId modId);
  void syncProgrammedGroupToModule(KeldaCentral::ModId modId, McastId const& mcastId);
  void syncPendingGroupsToModule(KeldaCentral::ModId modId);

  // Work for a module whose bulk read is in progress, run when its resync starts (after the read).
  void whenBulkReadDone(KeldaCentral::ModId modId, std::function<void()> work);

  // A write of `mcastId` to `modId` (a group write or a resync write) that completed `failed`: written again
  // with a new transaction id up to `maxWriteRetries` times (true); then the module's operation or resync
  // record is removed, its shadow entry left invalid, the group remembered as given up on the module and the
  // give-up logged (false), so that the group does not stay pending for ever. A given-up group is written
  // again when the group next changes, when the module's coprocessor attaches (`moduleAttached`), and, so
  // that a chip that takes writes again gets it though nothing changes, the longest re-post delay after
  // the give-up (`retryGivenUpWrites`). `writeSucceeded` forgets the count and the give-up.
  static constexpr int maxWriteRetries = 3;
  bool handleFailedWrite(KeldaCentral::ModId modId, McastId const& mcastId,
                         Qit::Ptr<SingleChipBitmap const> const& bmp);
  void writeSucceeded(KeldaCentral::ModId modId, McastId const& mcastId);
  // Whether the group's write to the module was given up and not made since.
  bool writeGivenUp(KeldaCentral::ModId modId, McastId const& mcastId) const;
  // The module's coprocessor attached after its engine started: a module whose table's read-back was given
  // up is read back again (its resync follows the read), else the groups given up on it are written (the
  // module is resynchronised as after its table's read-back; entries that hold what software means are left).
  void moduleAttached(std::uint32_t module) override;
  // Each module with groups given up on it is resynchronised as on its coprocessor's attach: the groups
  // given up are written again, the others left as they are; a module whose table is being read back or
  // resynchronised is looked at again after the same delay.
  void retryGivenUpWrites();
  // The read-back of the module's table was given up: its shadow does not know what the chip holds.
  void bulkReadGivenUpIs(KeldaCentral::ModId modId) { bulkReadGivenUp_.insert(modId.value()); }
  void bulkReadGivenUpDel(KeldaCentral::ModId modId) { bulkReadGivenUp_.erase(modId.value()); }
  bool bulkReadGivenUp(KeldaCentral::ModId modId) const { return bulkReadGivenUp_.count(modId.value()) != 0; }
  // The members software means the module's L2MC entry `mcastId` to hold: the group's members on the module
  // for a group whose write was given up there, else what the module's shadow holds (null: none).
  Qit::Ptr<SingleChipBitmap const> meantL2mcEntry(KeldaCentral::ModId modId, McastId const& mcastId) const;

  // ---- warm restart ----
  // Rebuilds the groups whose index bit is set from the modules' shadows (ids below the flood group down to
  // Max - count), keeping those every module agrees on in `recoveredMcastGroup` and freeing the others.
  void recoverMcastGroupFromHwShadow();

  // ---- parity ----
  void handleParityEvent(Ozo::ParityEvent::Key const& key) override;
  void correctL2mcParityError(Qit::U32 tableId, KeldaCentral::ModId modId, long long const& index,
                              bool shouldLog);

  // ---- hardware group table debug commands ----
  void showHardwareMcastGroupTable(Qit::U32 socket, bool showDiff, bool all, Qit::U32 mcIdx);
  void showHardwareMcastGroupEntry(McastId const& mcastId);
  void mcastGroupHwCliRequestCleanup();
  void clearShadowMcastGroupTable(Qit::U32 socket);
  void mcastGroupShadowCliRequestCleanup();
  // Reads of the outstanding read-back not answered yet (those waiting for a module's bulk read included).
  std::size_t readsOutstanding() const;

  // The module's engine (its programmer and engine must exist).
  Qit::Ptr<MulticastSchanSm> engineOf(KeldaCentral::ModId modId) const;

  // ---- by name ----
  // The operations that need a module's programmer or a group refuse, by name, a module without one (the
  // range error "no multicast programmer for modId <m>") and a null group or entry (the type error naming
  // it) instead of stopping the agent; then they run as compiled callers call them.
  void byNameAddPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                 McastId const& mcastId, Qit::Ptr<SingleChipBitmap const> const& bmp);
  void byNameAddReadPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                     McastId const& mcastId, Qit::Ptr<RawUnitBitmap> const& rawBmp);
  void byNameAddBulkReadPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                         McastId const& mcastId, Qit::U32 bulkSize);
  void byNameAddClearPendingOperation(KeldaCentral::ModId modId, Qit::U64 const& transactionId,
                                      long long const& index);
  Qit::Ptr<SingleChipBitmap const> byNameCreateSingleChipBitmapForModule(
      KeldaCentral::ModId modId, Qit::Ptr<HwGroup const> const& group);
  void byNameSyncAllGroupsToModule(KeldaCentral::ModId modId);
  void byNameSyncProgrammedGroupToModule(KeldaCentral::ModId modId, McastId const& mcastId);
  void byNameSyncPendingGroupsToModule(KeldaCentral::ModId modId);
  void byNameWriteGroupToHardware(Qit::Ptr<HwGroup const> const& group);
  bool byNameUpdateMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry);
  bool byNameDeleteMacTableEntry(Qit::Ptr<Ozo::HardwareL2MulticastEntry> const& entry);

  // The hardware group that the write path and the dumps use for `mcastId`: the programmed one, else the
  // one a pending record waits for; null when neither.
  Qit::Ptr<HwGroup const> groupOf(McastId const& mcastId) const;

 private:
  Qit::Ptr<SingleChipBitmap const> moduleBitmap(Qit::Ptr<McastChipProgrammer> const& p,
                                                McastId const& mcastId,
                                                Qit::Ptr<HwGroup const> const& group) const;
  bool moduleDefersWrites(Qit::Ptr<McastChipProgrammer> const& p) const;
  void runBulkReadWaiters(KeldaCentral::ModId modId);
  std::string moduleStatusLines() const;

  std::map<std::uint16_t, std::vector<std::function<void()>>> bulkReadWaiters_;
  std::map<std::pair<std::uint16_t, long long>, int> writeFailures_;
  // (module, group) of the writes given up and not made since.
  std::set<std::pair<std::uint16_t, long long>> givenUp_;
  // Armed at a give-up for the longest re-post delay later: runs retryGivenUpWrites.
  struct GivenUpRetry : Qit::Clock::NotifieeConst {
    explicit GivenUpRetry(KeldaL2McastHelper* owner);
    void onTime() override { owner->retryGivenUpWrites(); }
    KeldaL2McastHelper* owner;
  };
  std::unique_ptr<GivenUpRetry> givenUpRetry_;
  // The modules whose table's read-back was given up, not read since: each is read again a minute later,
  // or when its coprocessor attaches.
  std::set<std::uint16_t> bulkReadGivenUp_;
  Qit::U8* mcIndexHwShadowPtr_ = nullptr;
  Qit::U8* numMcIndicesInHwShadowPtr_ = nullptr;
  // New groups that found the table full and got no id (shown in "l2 status").
  Qit::U32 groupsRefusedTableFull_ = 0;
};

Qit::Ptr<KeldaL2McastHelper> keldaL2McastHelperFactory(
    Qit::Name const& name, Qit::Ptr<OzoTypes::IntfToBitmapPosition> const& mapper,
    Qit::Ptr<Ozo::MulticastPlatformHelper> const& platformHelper,
    Qit::Ptr<Ozo::MulticastDataFactory> const& dataFactory);

// Issues the reads of one group on every module for the outstanding read-back request.
void readHardwareMcastGroupEntry(Qit::Ptr<KeldaL2McastHelper> const& helper, McastId const& mcastId);

// The set of multicast ids of the layer-3 side's VFI table of `helper` ("mcastIdsFromKeldaL3"); an id out of
// range is skipped with a trace, a corrupt table ends the walk (reported to the table).
Qit::Ptr<McastIds> getVfiMcastIds(Qit::Ptr<KeldaL2McastHelper const> const& helper);

}  // namespace KeldaL2
