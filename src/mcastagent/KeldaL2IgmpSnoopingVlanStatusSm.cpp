/*
 * Mirrors the status record's VLAN collection as a map of per-VLAN reactors and derives one
 * switch-wide flag from how many are counted. Changes come in through the status reactor, for one
 * VLAN or for the whole collection, and end in vlanStatusIs or vlanStatusDel. A new reactor counts
 * itself in handleInitialized; a removed one is retired, which leads back through the machine to
 * doVlanStatusCleanup. Counting starts only once the machine is initialized. The reactors point
 * back to the machine with plain pointers, so teardown must retire them first and clear those
 * pointers afterwards.
 */
#include "mcastagent/KeldaL2IgmpSnoopingVlanStatusSm.h"

#include "Qit/Exception.h"
#include "Qit/Trace.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::IgmpSnoopingVlanStatusSm, "KeldaL2::IgmpSnoopingVlanStatusSm",
                      "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::IgmpSnoopingVlanStatusSm::QitVlanStatus,
                      "KeldaL2::IgmpSnoopingVlanStatusSm::QitVlanStatus",
                      "Bridging::IgmpSnooping::VlanStatus::NotifieeConst")

namespace KeldaL2 {

namespace {
Qit::TraceHandle& trace() {
  static Qit::TraceHandle& h = Qit::TraceHandle::handle("KeldaL2IgmpSnoopingVlanStatusSm");
  return h;
}
}  // namespace

// ---- the machine ----

Qit::Ptr<IgmpSnoopingVlanStatusSm> IgmpSnoopingVlanStatusSm::IgmpSnoopingVlanStatusSmIs(
    Qit::Ptr<Status const> const& status, Qit::Ptr<KeldaCentral::KeldaL2Config> const& config) {
  Qit::Ptr<IgmpSnoopingVlanStatusSm> sm(new IgmpSnoopingVlanStatusSm(status, config));
  // Notifications are switched on only after the constructor has built and counted the reactors,
  // and while `sm` already owns the machine.
  sm->hasNotificationActiveIs(true);
  return sm;
}

// The order matters. The status reactor comes first because handleAllVlanStatus gets the status
// from it, and the configuration must be in place before the first flag write. Reactors made by
// that pass are not counted yet, since the machine is not initialized; handleInitialized counts
// them at the end.
IgmpSnoopingVlanStatusSm::IgmpSnoopingVlanStatusSm(Qit::Ptr<Status const> const& status,
                                                   Qit::Ptr<KeldaCentral::KeldaL2Config> const& config) {
  if (status) statusReactor_ = new QitIgmpSnoopingStatus(status, this);
  keldaL2ConfigIs(config);
  if (status) handleAllVlanStatus();
  handleInitialized();
}

// Retirement comes first because uncounting needs both the back pointers and the configuration,
// and the last VLAN uncounted writes the flag false. The back pointers are cleared next, since a
// reactor held elsewhere by a counted pointer can outlive the machine. The configuration is
// released only after that.
IgmpSnoopingVlanStatusSm::~IgmpSnoopingVlanStatusSm() {
  qitDoZombieReactors(true);
  if (statusReactor_) {
    statusReactor_->igmpSnoopingVlanStatusSmIs(nullptr);
    statusReactor_->notifierIs(Qit::Ptr<Status const>());
  }
  for (auto& [vlan, reactor] : vlanStatus_) reactor->igmpSnoopingVlanStatusSmIs(nullptr);
  vlanStatus_.clear();
  keldaL2ConfigIs(nullptr);
  statusReactor_ = nullptr;
}

Qit::Ptr<IgmpSnoopingVlanStatusSm::Status const> IgmpSnoopingVlanStatusSm::igmpSnoopingStatus() const {
  return statusReactor_ ? statusReactor_->status() : Qit::Ptr<Status const>();
}

void IgmpSnoopingVlanStatusSm::handleInitialized() {
  QTRACE(trace(), 8, "handleInitialized");
  // Must be set before the walk: a reactor refuses to count itself while the machine is not
  // initialized.
  initializedIs(true);
  for (auto const& [vlan, reactor] : vlanStatus_) reactor->handleInitialized();
  // Needed for an empty collection, where no reactor has written anything: the count is 0 and the
  // flag becomes false. A repeated call leaves the count alone, because counted reactors return
  // early.
  writeFlag(vlansEnabledCount() != 0);
}

void IgmpSnoopingVlanStatusSm::writeFlag(bool on) {
  if (keldaL2Config()) keldaL2Config()->enableSnoopingOnSwitchIs(on);
}

Qit::Ptr<IgmpSnoopingVlanStatusSm::VlanStatus const> IgmpSnoopingVlanStatusSm::vlanStatus(
    Bridging::VlanId vlanId) const {
  auto const it = vlanStatus_.find(vlanId.value());
  return it == vlanStatus_.end() ? Qit::Ptr<VlanStatus const>() : it->second->vlanStatus();
}

IgmpSnoopingVlanStatusSm::QitVlanStatus* IgmpSnoopingVlanStatusSm::qitVlanStatus(
    Bridging::VlanId vlanId) const {
  auto const it = vlanStatus_.find(vlanId.value());
  return it == vlanStatus_.end() ? nullptr : it->second.ptr();
}

Qit::Ptr<Qit::GenericIf> IgmpSnoopingVlanStatusSm::byNameQitVlanStatus(Bridging::VlanId vlanId) const {
  return Qit::Reflect::objectIf(Qit::Ptr<QitVlanStatus>(qitVlanStatus(vlanId)));
}

void IgmpSnoopingVlanStatusSm::vlanStatusIs(Qit::Ptr<VlanStatus const> const& record) {
  if (!record) {
    Qit::throwRangeException(
        "null _vlanStatus parameter to mutator for KeldaL2::IgmpSnoopingVlanStatusSm::vlanStatus not "
        "allowed\"");
  }
  auto const it = vlanStatus_.find(record->vlanId().value());
  if (it != vlanStatus_.end()) {
    // The existing reactor is kept and only watches the new record, so the count and the flag do
    // not change.
    if (it->second->vlanStatus() != record) it->second->vlanStatusIs(record);
    return;
  }
  Qit::Ptr<QitVlanStatus> reactor = new QitVlanStatus(record, this);
  vlanStatus_.emplace(record->vlanId().value(), reactor);
  // Does nothing while the machine is still being constructed; afterwards it counts the VLAN at
  // once.
  reactor->handleInitialized();
}

void IgmpSnoopingVlanStatusSm::vlanStatusIs(Bridging::VlanId vlanId,
                                            Qit::Ptr<VlanStatus const> const& record) {
  // A null record skips the key check and gets its range error from the overload called below.
  if (record && record->vlanId() != vlanId) {
    Qit::throwRangeException("vlanStatus key " + vlanId.stringValue() + " does not match the record's VLAN " +
                             record->vlanId().stringValue());
  }
  vlanStatusIs(record);
}

Qit::Ptr<IgmpSnoopingVlanStatusSm::VlanStatus const> IgmpSnoopingVlanStatusSm::vlanStatusDel(
    Bridging::VlanId vlanId) {
  auto const it = vlanStatus_.find(vlanId.value());
  if (it == vlanStatus_.end()) return nullptr;
  // This counted pointer keeps the reactor alive once the map entry is erased; the steps below and
  // the returned record depend on it.
  Qit::Ptr<QitVlanStatus> const reactor = it->second;
  vlanStatus_.erase(it);
  // Must come before the back pointer is cleared, because the cleanup returns early without a
  // machine and the VLAN would stay counted.
  reactor->qitDoZombieReactors(true);
  reactor->igmpSnoopingVlanStatusSmIs(nullptr);
  reactor->hasNotificationActiveIs(false);
  return reactor->vlanStatus();
}

void IgmpSnoopingVlanStatusSm::qit_handleVlanStatus(Qit::Ptr<QitVlanStatus> const& reactor) {
  if (reactor) reactor->doVlanStatusCleanup();
}

// The status reactor is silenced first, so that no notification adds a VLAN during the retirement.
// The per-VLAN reactors stay in the map, uncounted, until they are deleted or the machine is
// destroyed.
void IgmpSnoopingVlanStatusSm::qitDoZombieReactors(bool zombie) {
  if (zombie) {
    if (statusReactor_) statusReactor_->hasNotificationActiveIs(false);
    // Copies: a retirement may not change the collection, but the walk must not depend on it.
    auto const reactors = vlanStatus_;
    for (auto const& [vlan, reactor] : reactors) reactor->qitDoZombieReactors(true);
  }
  Qit::PtrInterface::qitDoZombieReactors(zombie);
}

void IgmpSnoopingVlanStatusSm::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (statusReactor_) statusReactor_->hasNotificationActiveIs(active);
  for (auto const& [vlan, reactor] : vlanStatus_) reactor->hasNotificationActiveIs(active);
}

// The notification carries only the VLAN, so the record is looked up afresh and its presence
// decides. Additions, replacements and removals all take this path, and a repeated notification
// changes nothing.
void IgmpSnoopingVlanStatusSm::handleVlanStatus(Bridging::VlanId vlanId) {
  Qit::Ptr<Status const> const status = igmpSnoopingStatus();
  if (!status) return;
  if (Qit::Ptr<VlanStatus const> const record = status->vlanStatus(vlanId)) {
    vlanStatusIs(record);
  } else {
    vlanStatusDel(vlanId);
  }
}

void IgmpSnoopingVlanStatusSm::handleAllVlanStatus() {
  Qit::Ptr<Status const> const status = igmpSnoopingStatus();
  if (!status) return;
  // Additions are made before removals so that the count does not touch zero on the way. When the
  // collection goes from VLAN 10 to VLAN 20, the count runs 1, 2, 1 and the flag stays true; the
  // other order would write false and then true.
  for (auto it = status->vlanStatusIteratorConst(); it; ++it) {
    if (it.value()) vlanStatusIs(it.value());
  }
  // The VLANs are gathered first because vlanStatusDel erases from the map that this loop walks.
  std::vector<Bridging::VlanId> gone;
  for (auto const& [vlan, reactor] : vlanStatus_) {
    if (!status->vlanStatus(reactor->vlanId())) gone.push_back(reactor->vlanId());
  }
  for (auto const vlan : gone) vlanStatusDel(vlan);
}

// ---- the status reactor ----

IgmpSnoopingVlanStatusSm::QitIgmpSnoopingStatus::QitIgmpSnoopingStatus(Qit::Ptr<Status const> const& status,
                                                                       IgmpSnoopingVlanStatusSm* sm)
    : NotifieeConst(sm), status_(status), sm_(sm) {
  // Calls the base directly. The override below would find `status_` already equal to `status` and
  // return before passing the record to the base.
  Status::NotifieeConst::notifierIs(status);
}

void IgmpSnoopingVlanStatusSm::QitIgmpSnoopingStatus::notifierIs(
    Qit::Ptr<Qit::PtrInterface const> const& status) {
  // A record of another type becomes null here and is treated like a null one: the existing
  // reactors and their count are kept.
  Qit::Ptr<Status const> const next(dynamic_cast<Status const*>(status.ptr()));
  if (next == status_) return;
  // Assigned before the pass, which reads the status back through this reactor.
  status_ = next;
  if (next && sm_) sm_->handleAllVlanStatus();
  Status::NotifieeConst::notifierIs(status);
}

void IgmpSnoopingVlanStatusSm::QitIgmpSnoopingStatus::onVlanStatus(Bridging::VlanId vlanId) {
  // The machine pointer is null once the machine has been destroyed, and a late notification is
  // then ignored.
  if (!status_ || !sm_) return;
  sm_->handleVlanStatus(vlanId);
}

void IgmpSnoopingVlanStatusSm::QitIgmpSnoopingStatus::onVlanStatusqitImmediate() {
  if (!status_ || !sm_) return;
  sm_->handleAllVlanStatus();
}

// ---- the per-VLAN reactor ----

IgmpSnoopingVlanStatusSm::QitVlanStatus::QitVlanStatus(Qit::Ptr<VlanStatus const> const& record,
                                                       IgmpSnoopingVlanStatusSm* sm)
    : VlanStatus::NotifieeConst(sm), record_(record), sm_(sm) {
  notifierIs(record);
}

Qit::Ptr<Qit::GenericIf> IgmpSnoopingVlanStatusSm::QitVlanStatus::byNameIgmpSnoopingVlanStatusSm() const {
  return Qit::Reflect::objectIf(Qit::Ptr<IgmpSnoopingVlanStatusSm>(sm_));
}

void IgmpSnoopingVlanStatusSm::QitVlanStatus::vlanStatusIs(Qit::Ptr<VlanStatus const> const& record) {
  if (record == record_) return;
  record_ = record;
  notifierIs(record);
}

Bridging::VlanId IgmpSnoopingVlanStatusSm::QitVlanStatus::vlanId() const {
  return record_ ? record_->vlanId() : Bridging::VlanId::unchecked(1);
}

void IgmpSnoopingVlanStatusSm::QitVlanStatus::handleInitialized() {
  // Two flags are tested: the machine's says whether counting has begun, this reactor's own says
  // whether its VLAN is already counted.
  if (!sm_ || !sm_->initialized() || initialized_) return;
  initialized_ = true;
  // True can be written before the count is raised, because counting this VLAN makes it at least 1
  // whatever it was.
  sm_->writeFlag(true);
  sm_->vlansEnabledCountInc(1);
}

// The VLAN is no longer counted once uncounted, so that a second cleanup (by name, then the retirement)
// never uncounts it twice; counting it again is `handleInitialized`'s.
void IgmpSnoopingVlanStatusSm::QitVlanStatus::doVlanStatusCleanup() {
  // Only a counted VLAN gets past this test, which keeps the unsigned count from wrapping below
  // zero.
  if (!sm_ || !sm_->initialized() || !initialized_) return;
  initialized_ = false;
  sm_->vlansEnabledCountDec(1);
  // Tested after the decrement: with two VLANs counted, the first cleanup goes from 2 to 1 and
  // writes nothing, and the second reaches 0 and writes false.
  if (sm_->vlansEnabledCount() == 0) sm_->writeFlag(false);
}

void IgmpSnoopingVlanStatusSm::QitVlanStatus::qitDoZombieReactors(bool zombie) {
  if (zombie && !retired_) {
    if (record_) hasNotificationActiveIs(false);
    // Set before the call into the machine, so that retiring again, even from within that call,
    // does not repeat the cleanup.
    retired_ = true;
    // Wraps `this` in a temporary counted pointer, so the reactor must already be owned by another
    // one; vlanStatusDel and the machine's walk both hold one.
    if (sm_) sm_->qit_handleVlanStatus(Qit::Ptr<QitVlanStatus>(this));
  }
  VlanStatus::NotifieeConst::qitDoZombieReactors(zombie);
}

}  // namespace KeldaL2
