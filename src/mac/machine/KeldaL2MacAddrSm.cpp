// The MAC address state machine: construction, chip modules coming and going.
#include "mac/machine/KeldaL2MacAddrSm.h"

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "mac/program/KeldaL2Hx4MacAddrHelper.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::MacAddrSm, "KeldaL2::MacAddrSm", "KeldaL2::KeldaL2MacAddrSmHelper")

MacAddrSm::MacAddrSm(Qit::Name const& name, Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                     Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd, std::uint32_t uftMode,
                     Qit::Ptr<L2xStagingConfig> const& l2xStagingConfig,
                     Qit::Ptr<L2StagingStatus const> const& l2StagingStatus,
                     Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig,
                     Qit::Ptr<Bridging::Config const> const& bridgingConfig)
    : KeldaL2MacAddrSmHelper(name, timerWheel, fcsd, uftMode, l2xStagingConfig, l2StagingStatus),
      miscConfig_(miscConfig),
      bridgingConfig_(bridgingConfig) {}

MacAddrSm::~MacAddrSm() {
  // The timer loses its owner pointer before the reference is dropped, so a timer still held
  // elsewhere cannot reach this object during destruction.
  if (deferredAddTimer_) deferredAddTimer_->ownerIs(nullptr);
  deferredAddTimer_ = nullptr;
  deferredAdds_.clear();
  // The programmers reach this object's operations through the helper's adapter: they stop and go while
  // this object is still whole.
  for (auto it = macProgrammerIteratorConst(); it; ++it) it.value()->cleanup();
  // A separate step after the loop: no programmer is released until all of them have been cleaned
  // up.
  macProgrammerDelAll();
}

Qit::Ptr<MacAddrSm> keldaL2MacAddrSmHelperFactory(
    Qit::Name const& name, Qit::Ptr<Kest::TimerWheel> const& timerWheel,
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd, std::uint32_t uftMode,
    Qit::Ptr<L2xStagingConfig> const& l2xStagingConfig,
    Qit::Ptr<L2StagingStatus const> const& l2StagingStatus,
    Qit::Ptr<KeldaCentral::KeldaMiscConfig> const& miscConfig,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig) {
  return new MacAddrSm(name, timerWheel, fcsd, uftMode, l2xStagingConfig, l2StagingStatus, miscConfig,
                       bridgingConfig);
}

Qit::Ptr<MacAddrSm> MacAddrSm::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "KeldaL2MacAddrSmHelper", 8);
  return keldaL2MacAddrSmHelperFactory(
      a.at<Qit::Name>(0, "name"), a.at<Qit::Ptr<Kest::TimerWheel>>(1, "timerWheel"),
      a.at<Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>>(2, "fcsd"), a.at<Qit::U32>(3, "uftMode"),
      a.at<Qit::Ptr<L2xStagingConfig>>(4, "l2xStagingConfig"),
      a.at<Qit::Ptr<L2StagingStatus const>>(5, "l2StagingStatus"),
      a.at<Qit::Ptr<KeldaCentral::KeldaMiscConfig>>(6, "miscConfig"),
      a.at<Qit::Ptr<Bridging::Config const>>(7, "bridgingConfig"));
}

// ---- Chip modules ----

void MacAddrSm::handleModule(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop,
                             bool inserted) {
  KeldaCentral::ModId const modId = modInfo.modId();
  KeldaCentral::KeldaModel const model = modInfo.chipInfo.chipModel;
  char const* const what = inserted ? " inserted" : " removed";
  QTRACE(macTrace(), 5, "handleModule modId " << modId << " chipModel " << model << what);
  BLINKLOG(5, "handleModule modId %u%s", static_cast<unsigned>(modId.value()), what);
  // Fabric modules leave before the shadow table and programmer steps, so they neither choose the
  // table's chip model nor get a programmer.
  if (modInfo.isFabric()) {
    QTRACE(macTrace(), 5, "handleModule ignoring fabric module " << modId);
    return;
  }
  // The first non-fabric module reported fixes the shadow's chip model. Removal below does not
  // drop the table, so a module inserted after all others have gone finds the old one and skips
  // this step.
  if (macProgrammerSize() == 0 && !macTblShadow()) {
    QTRACE(macTrace(), 5, "handleModule instantiating shadow table with chipModel " << model);
    QIT_ASSERT_TEXT(macAddrTblShadow(), "macAddrTblShadow()");
    macTblShadowIs(model, macAddrTblShadow());
  }

  if (!inserted) {
    // This counted reference keeps the programmer alive through cleanup and past its deletion from
    // the collection. It is null when the module has no programmer; the other steps still run.
    Qit::Ptr<KeldaSchanMacProgrammer> const programmer = macProgrammer(modId);
    macQueueMgr()->handleModule(modId, false);
    macTblShadow()->handleModule(modInfo, false);
    if (programmer) programmer->cleanup();
    macProgrammerDel(modId);
    // Runs once the programmer is out of the collection, so removals started by the walk no longer
    // find one for this module.
    handleModuleDeletion(modId.value());
    // A read in progress on the module is abandoned at once; the next request starts 10 ms later.
    if (l2TableReadSm()) l2TableReadSm()->handleL2TableReadReq();
    // Stores zeroed counters, so a later module under the same id starts from nothing.
    l2ModFifoIntake()->l2modCountersIs(modId, L2ModCounters());
    l2xStagingConfig()->stagedModIdIs(StagedModId(modId, StagedModId::uninitialized));
    return;
  }

  ProgrammerFactory const factory = macProgrammerFactory(model, simulation());
  if (factory == nullptr) {
    QTRACE(macTrace(), 0, "handleModule unsupported chipModel " << model);
    QIT_ASSERT_TEXT(false, "unsupported chipModel");
  }
  Qit::Ptr<KeldaSchanMacProgrammer> const programmer =
      factory(timerWheel(), modInfo, cop, fcsd(), macTblShadow().ptr(), &ifs());
  QIT_ASSERT_TEXT(programmer, "programmer");
  // Registered first and initialized last: by hwInit the programmer can be looked up by module id,
  // and the shadow, the queue manager and the staging state have been told of the module.
  macProgrammerIs(programmer);
  macTblShadow()->handleModule(modInfo, true);
  macQueueMgr()->handleModule(modId, true);
  l2xStagingConfig()->stagedModIdIs(StagedModId(modId, StagedModId::unknown));
  programmer->hwInit();
}

void MacAddrSm::handleModuleDeletion(std::uint64_t modId) {
  QTRACE(macTrace(), 3, "handleModuleDeletion modId " << modId);
  // The mask below has 64 bits, one per module, and shifting by 64 or more is undefined, so a
  // larger id ends here.
  if (!macTblShadow() || modId > 63) return;
  Qit::Ptr<MacAddrTblShadow> const tbl = macTblShadow()->tbl();
  std::uint64_t const bit = std::uint64_t(1) << modId;
  // Removals change the collection only when their commands complete, later; the walk sees every key.
  for (auto it = tbl->macEntryIteratorConst(); it; ++it) {
    MacEntry entry = it.value();
    if (entry.valid() == 0) {
      QTRACE(macTrace(), 3, "handleModuleDeletion entry invalid");
      continue;
    }
    QTRACE(macTrace(), 3, "handleModuleDeletion " << entry.key());
    // Edits a copy, which macEntryIs writes back. For module 3 the bit is 0x8 and a bitmap of 0xB
    // becomes 0x3. This comes before the test for configured entries, so those lose the module's
    // bits too, although they stay.
    entry.bitmapIs(entry.bitmap() & ~bit);
    entry.learningBitmapIs(entry.learningBitmap() & ~bit);
    tbl->macEntryIs(entry);
    // A configured entry stays, also one a learn has since given a dynamic entry type: the learn keeps the
    // static flag, and the operator's entry must outlive the module it was configured on.
    if (entry.entryType() == Bridging::configuredStaticMac || entry.staticEntry() != 0) continue;
    QTRACE(macTrace(), 3,
           "handleModuleDeletion modId " << static_cast<unsigned>(entry.modId()) << " " << entry);
    bool const multicast = entry.key().macAddr().isMulticast();
    // A unicast entry without a trunk goes with the module it was learned on: when module 3
    // leaves, this branch takes an entry with modId 3 but not one with modId 5.
    if (!multicast && entry.trunkPort() == 0 && entry.modId() == modId) {
      QTRACE(macTrace(), 3, "handleModuleDeletion learned on failed module: " << modId << ". So deleting it");
      removeHost(entry.key(), entry.entryType());
    } else if (!multicast && entry.trunkPort() != 0 && entry.learningBitmap() == 0) {
      QTRACE(macTrace(), 3,
             "handleModuleDeletion lag entry: " << entry.key()
                                                << " learned on all failed modules. So deleting it");
      // The learning bitmap has already lost this module's bit. A VLAN-keyed trunk entry learned
      // on modules 2 and 3 (0xC) keeps 0x4 when 3 goes and stays; it is removed once 2 goes as
      // well.
      removeHost(entry.key(), entry.entryType());
    } else if (entry.keyType() == vfiKeyType && (entry.bitmap() == 0 || entry.learningBitmap() == 0)) {
      QTRACE(macTrace(), 3, "handleModuleDeletion deleting vxlan mac entry: " << entry.key());
      // Reached by VFI-keyed entries, multicast ones included, that the branches above did not
      // take; one empty bitmap is enough. The type passed is fixed, whatever type the entry holds.
      removeHost(entry.key(), Bridging::learnedRemoteMac);
    }
  }
}

}  // namespace KeldaL2
