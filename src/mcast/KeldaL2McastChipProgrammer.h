// KeldaL2::McastChipProgrammer: the multicast side's object for one switch chip module, with the module's
// L2MC DMA shadow.
//
// Role on the multicast road: the group manager keeps one per inserted module (keyed by module id) and drops
// it when the module goes; the multicast reactor builds its port bitmaps, attaches its shadow, installs the
// module's completion box (`schanReqCompletion`) and engine and watches both; the engine counts the
// commands it issues for the module.
// Before a group is written, the group manager compares the group's bitmap for this module with the
// module's shadow entry (`writeL2mcEntryToHwShadow(.., false)`): only a module whose entry differs gets a
// write; the reactor confirms the acknowledged write (`.., true`), which makes the entry valid.
//
// Owns: the copies of the module information and coprocessor, the two port bitmaps (replaced, never
// changed), the resync records (`unsyncedGroup`) and the counters. Borrows: the named DMA buffer
// "KeldaL2mcHwShadow<modId>", which outlives the object and the process (neither freed nor unmapped here).
//
// The shadow: one L2MC entry per group id in the chip's own layout (entry i at i x W x 4 bytes, W the
// catalogue's `entryWords` of `l2Mc`), then the 32-bit generation id; N x W x 4 + 4 bytes for N group ids.
//
// Invariants: `fabric` and `chipInitialized` are final once the constructor returns; the flood bitmap holds
// every bit of the fabric-port bitmap; `attachToL2mcHwShadow()` runs before any other shadow operation; an
// entry becomes valid only through a confirmed write; a buffer reopened with another size than the layout
// needs is zeroed (its contents belong to another layout).
#pragma once

#include <cstdint>

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Kest/PerUnitBitmap.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/OptionalArg.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Reference.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "SchanAccel/Coprocessor.h"
#include "mcast/KeldaL2McastSchanSm.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

// A bitmap pointer inside a value's text form: a reference to the live bitmap object (Qit/Reference.h).
inline Qit::String8 valueToStrep(Qit::Ptr<SingleChipBitmap const> const& p) {
  return Qit::referenceToStrep(p);
}
inline Qit::Ptr<SingleChipBitmap const> sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end,
                                                        Qit::Ptr<SingleChipBitmap const>*) {
  return Qit::readReference<SingleChipBitmap const>(it, end);
}
inline Qit::String8 valueToStrep(Qit::Ptr<RawUnitBitmap> const& p) { return Qit::referenceToStrep(p); }
inline Qit::Ptr<RawUnitBitmap> sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end,
                                               Qit::Ptr<RawUnitBitmap>*) {
  return Qit::readReference<RawUnitBitmap>(it, end);
}

// A group being re-written to a module that has just (re)joined: the request's transaction id and the
// one-chip bitmap it writes. Compared attribute by attribute, the bitmap by identity. Its list constructor
// takes the group id alone or with the transaction id, the rest keeping their defaults.
class UnsyncedGroup : public Qit::Value {
 public:
#define KELDAL2_UNSYNCED_GROUP_ATTRS(A)                  \
  A(SCALAR, mcastId, McastId, ::KeldaL2::McastId)        \
  A(OPTARG, transactionId, TransactionId, ::Qit::U64, 0) \
  A(OPTARG, singleChipBmp, SingleChipBmp, ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>)
  QIT_VALUE(UnsyncedGroup, Qit::Value, "KeldaL2::UnsyncedGroup", KELDAL2_UNSYNCED_GROUP_ATTRS)
#undef KELDAL2_UNSYNCED_GROUP_ATTRS
};

class McastChipProgrammer : public Qit::PtrInterface, public McastChipProgrammerSchanIf {
 public:
#define KELDAL2_MCAST_CHIP_PROGRAMMER_ATTRS(A)                                                               \
  A(OPERATION, modInfo, ModInfo)                                                                             \
  A(OPERATION, cop, Cop)                                                                                     \
  A(OPERATION, modId, ModId)                                                                                 \
  A(OPERATION, runningGenId, RunningGenId)                                                                   \
  A(OPERATION, chipModel, ChipModel)                                                                         \
  A(OPERATION, chipName, ChipName)                                                                           \
  A(OPERATION, chipInfo, ChipInfo)                                                                           \
  A(VSCALAR, bulkReadInProgress, BulkReadInProgress, bool, false)                                            \
  A(VSCALAR, bulkReadTransactionId, BulkReadTransactionId, ::Qit::U64, 0)                                    \
  A(VCOLL_V, unsyncedGroup, UnsyncedGroup, ::Qit::HashMap, ::KeldaL2::McastId, ::KeldaL2::UnsyncedGroup,     \
    mcastId)                                                                                                 \
  A(VSCALAR, fabricPortBmp, FabricPortBmp, ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>)                    \
  A(VSCALAR, floodBmp, FloodBmp, ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>)                              \
  A(OPERATION, createPerChipBmp, CreatePerChipBmp)                                                           \
  A(VSCALAR, hwShadowSize, HwShadowSize, ::Qit::U32, 0)                                                      \
  A(VSCALAR, hwShadowPtr, HwShadowPtr, ::std::uint8_t*, nullptr)                                             \
  A(VSCALAR, dmaBaseAddr, DmaBaseAddr, ::Qit::U32, 0)                                                        \
  A(VSCALAR, hwShadowGenIdPtr, HwShadowGenIdPtr, ::std::uint8_t*, nullptr)                                   \
  A(OPERATION, hwShadowGenId, HwShadowGenId)                                                                 \
  A(OPERATION, attachToL2mcHwShadow, AttachToL2mcHwShadow)                                                   \
  A(OPERATION, resetL2mcHwShadow, ResetL2mcHwShadow)                                                         \
  A(NAMED_OP, writeL2mcEntryToHwShadow, WriteL2mcEntryToHwShadow, ("mcastId", "scBmp", "completed"),         \
    ::KeldaL2::McastId, ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>, bool)                                 \
  A(NAMED_OP, readL2mcEntryFromHwShadow, ReadL2mcEntryFromHwShadow, ("mcastId"), ::KeldaL2::McastId)         \
  A(NAMED_OP, invalidateL2mcEntryInHwShadow, InvalidateL2mcEntryInHwShadow, ("mcastId"), ::KeldaL2::McastId) \
  A(VSCALAR, schanReqCompletion, SchanReqCompletion, ::Qit::Ptr<::KeldaL2::SchanReqCompletion>)              \
  A(VSCALAR, mcastSchanSm, McastSchanSm, ::Qit::Ptr<::KeldaL2::MulticastSchanSm>)                            \
  A(VSCALAR, fabric, Fabric, bool, false)                                                                    \
  A(OPERATION, handleChipInitialized, HandleChipInitialized)                                                 \
  A(VSCALAR, chipInitialized, ChipInitialized, bool, false)                                                  \
  A(VCOUNTER, numSchanWriteCmds, NumSchanWriteCmds, ::Qit::U32, 0)                                           \
  A(VCOUNTER, numSchanWriteCmdsOnReservedEntries, NumSchanWriteCmdsOnReservedEntries, ::Qit::U32, 0)         \
  A(VCOUNTER, numSchanReadCmds, NumSchanReadCmds, ::Qit::U32, 0)                                             \
  A(VCOUNTER, numSchanClearCmds, NumSchanClearCmds, ::Qit::U32, 0)                                           \
  A(VCOUNTER, numSchanBulkReadCmds, NumSchanBulkReadCmds, ::Qit::U32, 0)
// The generated `hwShadowPtr()` reader implements the engine's interface; the device cannot mark it.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  QIT_DECLARE(McastChipProgrammer, Qit::PtrInterface, "KeldaL2::McastChipProgrammer",
              KELDAL2_MCAST_CHIP_PROGRAMMER_ATTRS)
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#undef KELDAL2_MCAST_CHIP_PROGRAMMER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `modInfo` and `cop`, through `mcastChipProgrammerFactory`.
  static Qit::Ptr<McastChipProgrammer> qitConstruct(Qit::GenericIf::List const& args);

  McastChipProgrammer(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop);
  ~McastChipProgrammer() override;

  KeldaCentral::ModuleInfo const& modInfo() const { return modInfo_; }
  SchanAccel::Coprocessor const& cop() const { return cop_; }
  KeldaCentral::ModId modId() const { return modInfo_.modId(); }
  // The key in the group manager's collection.
  KeldaCentral::ModId fwkKey() const { return modId(); }
  Qit::U32 runningGenId() const { return modInfo_.runningGenId; }
  KeldaCentral::KeldaModel chipModel() const { return modInfo_.chipInfo.chipModel; }
  std::string const& chipName() const { return modInfo_.chipName; }
  KeldaCentral::ChipInfo const& chipInfo() const { return modInfo_.chipInfo; }

  // Builds `fabricPortBmp` from the module's fabric interfaces and `floodBmp` from those and its front-panel
  // interfaces. A port of 160 or more raises the bitmap's word-index range error.
  void createPerChipBmp();
  // `fabric` when the module has no front-panel interface; then `chipInitialized`.
  void handleChipInitialized();

  // The generation-id word of the shadow; writing it notifies nothing.
  Qit::U32 hwShadowGenId() const;
  virtual void hwShadowGenIdIs(Qit::U32 genId);

  // Allocates (or finds) and maps "KeldaL2mcHwShadow<modId>" and records its geometry; keeps the contents,
  // unless the buffer found has another size than N x W x 4 + 4, which is zeroed with a log message.
  void attachToL2mcHwShadow();
  // Zeroes the whole buffer: every entry invalid with an empty bitmap, generation id 0.
  void resetL2mcHwShadow();
  // `completed` false: whether the group must be written to the module (the entry then holds the new
  // bitmap, invalid); `completed` true: confirms an acknowledged write of `scBmp` (the entry becomes valid)
  // or answers `hwStatusIncorrect` when the entry holds another bitmap.
  L2McEntryStatus writeL2mcEntryToHwShadow(McastId const& mcastId,
                                           Qit::Ptr<SingleChipBitmap const> const& scBmp, bool completed);
  // The entry's bitmap when the entry is valid, else null.
  Qit::Ptr<SingleChipBitmap const> readL2mcEntryFromHwShadow(McastId const& mcastId) const;
  // Clears the entry's valid bit; the bitmap stays.
  void invalidateL2mcEntryInHwShadow(McastId const& mcastId);

  // The catalogue's words per L2MC entry of this module's chip model (stops on "memParamInfo" without one).
  Qit::U32 l2mcEntryWords() const;

 protected:
  // Builds the base part without running `handleChipInitialized()` (for a derived type's own start-up).
  struct NoInit {};
  McastChipProgrammer(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop, NoInit);

 private:
  KeldaCentral::ModuleInfo const modInfo_;
  SchanAccel::Coprocessor const cop_;
};

// A new programmer built from copies of `modInfo` and `cop`.
Qit::Ptr<McastChipProgrammer> mcastChipProgrammerFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                         SchanAccel::Coprocessor const& cop);

// The owner name of the multicast side's named DMA buffers: "AGENT_PROCESS_NAME", else "@KeldaL2McastHelper".
char const* mcastDmaOwner();

}  // namespace KeldaL2
