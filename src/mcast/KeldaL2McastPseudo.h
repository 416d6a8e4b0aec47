// The simulated twins of the per-chip multicast programming that a test harness builds by type name to run
// the multicast side without chips: the group-table size (`PseudoL2McInitializer`) and a module programmer
// over a private L2MC shadow (`PseudoMcastChipProgrammer`).
//
// Role: nothing in the agent makes them; a test makes them by name (or through their factories) and drives
// them through their attributes. `PseudoL2McInitializer` sets (a size) or clears (size 0) the process-wide
// group-id count once, at its construction. `PseudoMcastChipProgrammer` applies the real shadow rules of
// `McastChipProgrammer::writeL2mcEntryToHwShadow` to its own shadow one step at a time (each new `opId`)
// and lets the test probe the entries.
//
// Owns: the initializer its size and flag; the simulated programmer what its base owns plus the operation's
// inputs and the test's kept bitmaps. Borrows the named DMA buffer "PseudoL2mcHwShadow<copId>" (never freed).
//
// Invariants: an initializer acts only from its constructor or a direct `handleInitialized()` while
// `initialized` is false; the simulated shadow holds `size` entries and no generation id, it is zeroed
// whenever it is attached, and a shadow operation or probe stays below `size` (a broken invariant otherwise).
#pragma once

#include <cstdint>

#include "KeldaCentral/ModuleInfo.h"
#include "Kest/PerUnitBitmap.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Qit/Trigger.h"
#include "Qit/Types.h"
#include "SchanAccel/Coprocessor.h"
#include "mcast/KeldaL2McastChipProgrammer.h"
#include "mcast/KeldaL2McastTypes.h"

namespace KeldaL2 {

class PseudoL2McInitializer : public Qit::Entity {
 public:
#define KELDAL2_PSEUDO_L2MC_INITIALIZER_ATTRS(A)   \
  A(OPERATION, l2McSize, L2McSize)                 \
  A(SCALAR, initialized, Initialized, bool, false) \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(PseudoL2McInitializer, Qit::Entity, "KeldaL2::PseudoL2McInitializer",
              KELDAL2_PSEUDO_L2MC_INITIALIZER_ATTRS)
#undef KELDAL2_PSEUDO_L2MC_INITIALIZER_ATTRS
  QIT_TYPE_RECORD()
  // Built from a list of `name` and `l2McSize`.
  static Qit::Ptr<PseudoL2McInitializer> qitConstruct(Qit::GenericIf::List const& args);

  // Sets (or, for 0, clears) the group-id count before it returns.
  PseudoL2McInitializer(Qit::Name const& name, Qit::U32 l2McSize);
  Qit::U32 l2McSize() const { return l2McSize_; }
  // Acts once while `initialized` is false: sets the count to `l2McSize` (clears it for 0).
  void handleInitialized();

 private:
  Qit::U32 const l2McSize_;
};

Qit::Ptr<PseudoL2McInitializer> pseudoL2McInitializerFactory(Qit::Name const& name, unsigned int l2McSize);

class PseudoMcastChipProgrammer : public McastChipProgrammer {
 public:
#define KELDAL2_PSEUDO_MCAST_CHIP_PROGRAMMER_ATTRS(A)                                        \
  A(OPERATION, size, Size)                                                                   \
  A(OPERATION, bufU64, BufU64)                                                               \
  A(COLL, pendingScBmp, PendingScBmp, ::Qit::HashMap, ::Qit::U32,                            \
    ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>)                                           \
  A(TRIGGER, opId, OpId, ::Qit::U64, 0)                                                      \
  A(OPERATION, handleOpId, HandleOpId)                                                       \
  A(SCALAR, mcastId, McastId, ::KeldaL2::McastId)                                            \
  A(SCALAR, scBmp, ScBmp, ::Qit::Ptr<::KeldaL2::SingleChipBitmap const>)                     \
  A(SCALAR, completed, Completed, bool, false)                                               \
  A(NAMED_OP, isHwShadowEntryValid, IsHwShadowEntryValid, ("mcastId"), ::KeldaL2::McastId)   \
  A(NAMED_OP, getShadowedUnitBitmap, GetShadowedUnitBitmap, ("mcastId"), ::KeldaL2::McastId) \
  A(SCALAR, initialized, Initialized, bool, false)                                           \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(PseudoMcastChipProgrammer, McastChipProgrammer, "PseudoMcastChipProgrammer",
              KELDAL2_PSEUDO_MCAST_CHIP_PROGRAMMER_ATTRS)
#undef KELDAL2_PSEUDO_MCAST_CHIP_PROGRAMMER_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from a list of `modInfo`, `cop` and `size`.
  static Qit::Ptr<PseudoMcastChipProgrammer> qitConstruct(Qit::GenericIf::List const& args);

  // The shadow is attached and zeroed before the constructor returns.
  PseudoMcastChipProgrammer(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                            Qit::U32 size);
  ~PseudoMcastChipProgrammer() override;

  Qit::U32 size() const { return size_; }
  // The mapped address of the shadow as a number.
  Qit::U64 bufU64() const;
  // One shadow operation: `writeL2mcEntryToHwShadow(mcastId, scBmp, completed)`, its answer dropped.
  void handleOpId();
  bool isHwShadowEntryValid(McastId const& mcastId) const;
  Kest::PerUnitBitmap getShadowedUnitBitmap(McastId const& mcastId) const;
  // While `initialized` is false: maps "PseudoL2mcHwShadow<copId>" of `size` entries, zeroes it, sets
  // `initialized`.
  void handleInitialized();

 private:
  Qit::U32 const size_;
};

Qit::Ptr<PseudoMcastChipProgrammer> pseudoMcastChipProgrammerFactory(KeldaCentral::ModuleInfo const& modInfo,
                                                                     SchanAccel::Coprocessor const& cop,
                                                                     Qit::U32 size);

}  // namespace KeldaL2
