/*
 * Keeps one extra endpoint, the default VTEP address, counted in the child machine that the base
 * creates and drops. Enabling runs the base first and then adds the address, because the child
 * must exist; disabling removes the address first and then runs the base, because the child may be
 * gone afterwards. The factory adds the address to a child that already exists at start, before
 * notifications go on, and the destructor withdraws it before the reactors are made zombies. The
 * address is touched only through a child that is present.
 */
#include "vxlan/KeldaL2VtepDecapFlexCounterControlSm.h"

#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2FlexCounterTypes.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2VtepDecapFlexCounterControlSm,
                      "KeldaL2::KeldaL2VtepDecapFlexCounterControlSm",
                      "Ozo::FlexCounter::VtepFlexCounterControlSm")

namespace KeldaL2 {

Qit::Ptr<KeldaL2VtepDecapFlexCounterControlSm>
KeldaL2VtepDecapFlexCounterControlSm::KeldaL2VtepDecapFlexCounterControlSmIs(
    Qit::Ptr<Ozo::FlexCounter::Config const> const& config,
    Qit::Ptr<Ozo::FlexCounterAgent::ConfigDir> const& agentConfigDir,
    Qit::Ptr<Ozo::FlexCounterAgent::StatusDir const> const& agentStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir const> const& featureConfigDir,
    Qit::Ptr<Ozo::FlexCounter::FeatureStatusDir> const& featureStatusDir,
    Qit::Ptr<Ozo::FlexCounter::FlexCounterFeatureHelper> const& helper,
    Qit::Ptr<Hivedb::EntityManager> const& entityManager,
    Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus> const& vtepFlexCounterStatus,
    Qit::Ptr<Qit::Entity const> const& vxlanHwStatusDir,
    Qit::Ptr<Qit::Entity const> const& ozoVxlanHwHerVtepStatusDir,
    Qit::Ptr<Vxlan::VxlanHwCounter const> const& vxlanHwCounter) {
  Qit::Ptr<KeldaL2VtepDecapFlexCounterControlSm> sm = new KeldaL2VtepDecapFlexCounterControlSm(
      Qit::Name("vtepDecapFlexCounterControlSm"), config, agentConfigDir, agentStatusDir, featureConfigDir,
      featureStatusDir, helper, entityManager, vtepFlexCounterStatus, vxlanHwStatusDir,
      ozoVxlanHwHerVtepStatusDir, vxlanHwCounter);
  // What the constructor of the chip family's half runs once the base is built.
  sm->handleInitialized();
  // Switched on after handleInitialized, so the default address is already in an existing child
  // when notifications start.
  sm->hasNotificationActiveIs(true);
  return sm;
}

KeldaL2VtepDecapFlexCounterControlSm::~KeldaL2VtepDecapFlexCounterControlSm() {
  // Must precede the zombie call and the base destructor: the child is reached through the base,
  // which is still whole while this body runs.
  cleanupUnlearntVtepsIpAddr();
  qitDoZombieReactors(true);
}

void KeldaL2VtepDecapFlexCounterControlSm::hasNotificationActiveIs(bool active) {
  if (hasNotificationActive() == active) return;
  Base::hasNotificationActiveIs(active);
}

void KeldaL2VtepDecapFlexCounterControlSm::qitDoZombieReactors(bool zombie) {
  // The flag lets an explicit call and the later one from the destructor both happen, with the
  // base told once.
  if (zombie_ == zombie) return;
  Base::qitDoZombieReactors(zombie);
  zombie_ = zombie;
}

void KeldaL2VtepDecapFlexCounterControlSm::handleFeatureConfig(FlexCounters::FeatureId featureId) {
  QTRACE(flexCounterTrace(), 2,
         "handleFeatureConfig"
             << " FeatureId: " << featureId);
  // Other features are dropped here and are not passed to the base either.
  if (featureId != this->featureId()) return;
  Ozo::FlexCounter::ConfigState const featureState = this->featureState(featureId);
  if (featureState != 0) {
    // Two states are expected, 0 and `enabled_`; another value is a broken precondition and not a
    // third mode.
    QIT_ASSERT_TEXT(featureState == Ozo::FlexCounter::enabled_, "featureState == Ozo::FlexCounter::enabled_");
    QTRACE(flexCounterTrace(), 2, "Adding default vtep");
    Base::handleFeatureConfig(featureId);
    // The child is looked up after the base call, since that call may have just made it; if there
    // is still none, nothing is added.
    if (vtepFlexCounterSm()) vtepFlexCounterSm()->addVtepFlexCounter(unlearntVtepsIpAddr());
    return;
  }
  if (vtepFlexCounterSm()) {
    QTRACE(flexCounterTrace(), 2, "remove the default vtep");
    vtepFlexCounterSm()->removeVtepFlexCounter(unlearntVtepsIpAddr());
  }
  // Runs after the removal above, while the child could still be told to give up the address.
  Base::handleFeatureConfig(featureId);
}

void KeldaL2VtepDecapFlexCounterControlSm::handleInitialized() {
  QTRACE(flexCounterTrace(), 2, "handleInitialized");
  // Covers a child that the base made before this call; without one, the add waits until the
  // feature is handled as enabled.
  if (vtepFlexCounterSm()) vtepFlexCounterSm()->addVtepFlexCounter(unlearntVtepsIpAddr());
}

void KeldaL2VtepDecapFlexCounterControlSm::cleanupUnlearntVtepsIpAddr() {
  QTRACE(flexCounterTrace(), 2, "cleanupUnlearntVtepsIpAddr");
  if (vtepFlexCounterSm()) vtepFlexCounterSm()->removeVtepFlexCounter(unlearntVtepsIpAddr());
}

}  // namespace KeldaL2
