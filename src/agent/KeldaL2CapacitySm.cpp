/*
 * Turns the MAC table shadow into capacity figures for each staged module with cached information.
 * Construction lets the base declare the table's features; a later refresh reaches the shadow
 * through the agent's MAC helper and takes chip names from the common data. The agent pointer and
 * the common data arrive only after construction, so a refresh files nothing while either is
 * absent. Notification and zombie changes go to the base and to the reactor, which keeps the two
 * in step.
 */
#include "agent/KeldaL2CapacitySm.h"

#include "Qit/Trace.h"
#include "agent/KeldaL2Agent.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "types/KeldaL2MacAddrTblShadow.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2CapacitySm, "KeldaL2CapacitySm", "Hardware::Capacity::CapacityHelperSm")

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle handle(KeldaL2CapacitySm::component, false);
  return handle;
}

}  // namespace

KeldaL2CapacitySm::QitFcsd::QitFcsd(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                                    KeldaL2CapacitySm* sm)
    : NotifieeConst(sm), owner_(sm), sm_(sm) {
  KeldaCentral::FeatureAgentCommonSmData::NotifieeConst::notifierIs(fcsd);
  // Takes over the machine's present zombie state, so a reactor made while the machine is a zombie
  // starts with a null back pointer.
  qitDoZombieReactors(sm->zombie());
}

void KeldaL2CapacitySm::QitFcsd::qitDoZombieReactors(bool zombie) {
  KeldaCentral::FeatureAgentCommonSmData::NotifieeConst::qitDoZombieReactors(zombie);
  // `owner_` keeps the machine's address while `sm_` is null, so that leaving the zombie state can
  // restore it.
  sm_ = zombie ? nullptr : owner_;
}

KeldaL2CapacitySm::KeldaL2CapacitySm(Qit::Ptr<OzoCapacity::TableCapacity> const& capacityStatus,
                                     Qit::Ptr<Qit::Clock const> const& clock)
    : Hardware::Capacity::CapacityHelperSm(capacityStatus, clock) {
  // `agent` and `fcsd` are set by the owner right after construction; the base declares the features
  // here and refreshes only on its clock.
  Hardware::Capacity::CapacityHelperSm::handleInitialized();
}

KeldaL2CapacitySm::~KeldaL2CapacitySm() {
  // Runs while the reactor still exists: its back pointer is cleared before the reactor itself is
  // dropped.
  qitDoZombieReactors(true);
  if (fcsdReactor()) fcsdReactor()->keldaL2CapacitySmIs(nullptr);
  fcsdDel();
}

Qit::Ptr<KeldaL2CapacitySm> KeldaL2CapacitySm::KeldaL2CapacitySmIs(
    Qit::Ptr<OzoCapacity::TableCapacity> const& capacityStatus, Qit::Ptr<Qit::Clock const> const& clock) {
  return new KeldaL2CapacitySm(capacityStatus, clock);
}

void KeldaL2CapacitySm::initCapacityTableFeatureMaps() {
  QTRACE(_defaultTraceHandle(), 6, "initCapacityTableFeatureMaps");
  initCapacityTableFeature(Qit::String8(), component, tableName);
  initCapacityTableFeature(featureName, component, tableName);
}

void KeldaL2CapacitySm::updateCapacityTable() {
  QTRACE(_defaultTraceHandle(), 6, "updateCapacityTable");
  KeldaL2MacAddrSmHelper const* const helper = agent() ? agent()->keldaMacAddrSmHelper().ptr() : nullptr;
  if (!helper) {
    QTRACE(_defaultTraceHandle(), 8, "KeldaL2CapacitySm::updateCapacityTable : no macAddrSmHelper");
    return;
  }
  Qit::Ptr<L2xStagingConfig> const staging = helper->l2xStagingConfig();
  if (!staging) return;
  Qit::Ptr<MacTblShadow> shadow;
  Qit::U32 size = 0;
  for (auto it = staging->stagedModIdIteratorConst(); it; ++it) {
    KeldaCentral::ModId const module = it.key();
    if (!fcsd()) return;
    KeldaCentral::ModuleInfo const info = fcsd()->modInfoCache(module);
    if (info.modId().isNull()) continue;
    if (!shadow) {
      // Fetched once, at the first module with cached information, so all modules of one refresh
      // are measured against the same shadow and size.
      shadow = helper->macTblShadow();
      if (!shadow || !shadow->tbl()) return;
      size = shadow->macTblSize();
    }
    Qit::U32 used = 0;
    for (auto e = shadow->tbl()->macEntryIteratorConst(); e; ++e) {
      MacEntry const& entry = e.value();
      // Bit 0 of the flag marks a valid entry. With size 100, 10 valid entries of module 0 and 20
      // of module 3, module 3 gets used 30 and room 70; a module 4 with 5 entries gets 15 and 85,
      // the 10 shared ones counted again.
      if ((entry.flag() & 1u) && (entry.modId() == 0 || entry.modId() == module.value())) ++used;
    }
    // Entries of module 0 count for every module, so the count can pass the size: no room then.
    Qit::U32 const room = used < size ? size - used : 0;
    updateCapacityEntry(OzoCapacity::TableKey(tableName, featureName, info.chipInfo.name), used, room, 0,
                        size);
    updateCapacityEntry(OzoCapacity::TableKey(tableName, Qit::String8(), info.chipInfo.name), used, room, 0,
                        size);
  }
}

void KeldaL2CapacitySm::hasNotificationActiveIs(bool active) {
  Hardware::Capacity::CapacityHelperSm::hasNotificationActiveIs(active);
  if (fcsdReactor()) fcsdReactor()->hasNotificationActiveIs(active);
}

void KeldaL2CapacitySm::qitDoZombieReactors(bool zombie) {
  if (fcsdReactor()) fcsdReactor()->qitDoZombieReactors(zombie);
  Hardware::Capacity::CapacityHelperSm::qitDoZombieReactors(zombie);
}

}  // namespace KeldaL2
