#include "mac/shadow/KeldaL2VfiModeFlushSm.h"

#include "Ozo/OzoHelperMacAddrSm.h"
#include "Qit/Trace.h"
#include "Records/BridgingStatus.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2VfiModeFlushSm");
  return handle;
}

// Configured static hosts: entry types 4 and 6.
bool staticHostType(Bridging::EntryType t) { return (std::uint32_t(t) & ~2u) == 4; }

}  // namespace

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::VfiModeFlushSm, "KeldaL2::VfiModeFlushSm")

Qit::Ptr<VfiModeFlushSm> VfiModeFlushSm::VfiModeFlushSmIs(
    Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
    MacShadowHelperIf* macAddrSmHelper) {
  Qit::Ptr<VfiModeFlushSm> sm = new VfiModeFlushSm(vfiModeVfpPortStatus, macAddrSmHelper);
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<VfiModeFlushSm> vfiModeFlushSmFactory(
    Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
    MacShadowHelperIf* macAddrSmHelper) {
  return VfiModeFlushSm::VfiModeFlushSmIs(vfiModeVfpPortStatus, macAddrSmHelper);
}

VfiModeFlushSm::VfiModeFlushSm(Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
                               MacShadowHelperIf* macAddrSmHelper)
    : macAddrSmHelper_(macAddrSmHelper) {
  // Attaching runs no pass: the reactor is built on the record directly.
  if (vfiModeVfpPortStatus) {
    vfiModeVfpPortStatus_ = vfiModeVfpPortStatus;
    vfiModeVfpPortStatusReactor_ = new QitVfiModeVfpPortStatus(vfiModeVfpPortStatus, this);
  }
}

Qit::Ptr<Qit::GenericIf> VfiModeFlushSm::byNameMacAddrSmHelper() const {
  return Qit::Reflect::objectIf(
      Qit::Ptr<OzoHelper::OzoHelperMacAddrSm>(macAddrSmHelper_ ? macAddrSmHelper_->owner() : nullptr));
}

VfiModeFlushSm::~VfiModeFlushSm() {
  qitDoZombieReactors(true);
  if (vfiModeVfpPortStatusReactor_) vfiModeVfpPortStatusReactor_->vfiModeFlushSmIs(nullptr);
}

void VfiModeFlushSm::handleVfiModeVfpPortStatus(Nexo::IntfId const& intf) {
  if (!vfiModeVfpPortStatus()) return;
  KeldaCentral::VfiModeVfpPortStatusEntry entry = vfiModeVfpPortStatus()->status(intf);
  QTRACE(_defaultTraceHandle(), 0,
         "handleVfiModeVfpPortStatus"
             << " entry: " << entry.qitStrep());
  // A VLAN number above 4094 is refused by the VLAN id type; the error leaves the handler.
  if (entry.vlanId1() != 0) rewriteMacs(entry.intfId(), Bridging::VlanId(entry.vlanId1()));
  if (entry.vlanId2() != 0) rewriteMacs(entry.intfId(), Bridging::VlanId(entry.vlanId2()));
}

void VfiModeFlushSm::handleVfiModeVfpPortStatus() {
  QTRACE(_defaultTraceHandle(), 0, "handleVfiModeVfpPortStatus");
  if (!vfiModeVfpPortStatus()) return;
  for (auto it = vfiModeVfpPortStatus()->statusIteratorConst(); it; ++it)
    handleVfiModeVfpPortStatus(it.key());
}

void VfiModeFlushSm::rewriteMacs(Nexo::IntfId const& intfId, Bridging::VlanId vlanId) {
  QTRACE(_defaultTraceHandle(), 0,
         "rewriteMacs"
             << " intfId: " << intfId.stringValue() << " vlanId: " << vlanId.value());
  if (!macAddrSmHelper_) return;
  Nexo::IntfId intf = intfId;
  if (fcsd_) {
    Nexo::IntfId lag = fcsd_->portToLag(intfId);
    if (!lag.empty()) {
      QTRACE(_defaultTraceHandle(), 8,
             "rewriteMacs"
                 << " " << intfId.stringValue() << " is member of " << lag.stringValue());
      intf = lag;
    }
  }
  macAddrSmHelper_->flushVlanPort(std::int32_t(vlanId.value()), intf);
  Qit::Ptr<Bridging::Status const> status = macAddrSmHelper_->bridgingStatus();
  if (!status) return;
  Qit::Ptr<Bridging::FdbStatus> fdb = status->fdbStatus(vlanId.value());
  if (!fdb) return;
  for (auto it = fdb->learnedHostIteratorConst(); it; ++it) {
    Bridging::LearnedHost const host = it.value();
    if (!(host.intf() == intf) || !staticHostType(host.entryType())) continue;
    Bridging::MacVlanPair key(host.macAddr(), vlanId);
    QTRACE(_defaultTraceHandle(), 8,
           "rewriteMacs"
               << " rewriting mac: " << key.stringValue() << " " << intf.stringValue());
    macAddrSmHelper_->addHost(key, intf, 0, false, host.entryType());
  }
}

VfiModeFlushSm::QitVfiModeVfpPortStatus::QitVfiModeVfpPortStatus(
    Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& record, VfiModeFlushSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  KeldaCentral::VfiModeVfpPortStatus::NotifieeConst::notifierIs(record);
}

void VfiModeFlushSm::QitVfiModeVfpPortStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) {
  if (record.ptr() == qitNotifier()) return;
  KeldaCentral::VfiModeVfpPortStatus::NotifieeConst::notifierIs(record);
  if (notifier() && !qitZombie() && sm_) sm_->handleVfiModeVfpPortStatus();
  isRegisteredNotifieeIs(true);
}

void VfiModeFlushSm::QitVfiModeVfpPortStatus::onStatus(Nexo::IntfId const& intf) {
  if (qitZombie() || !sm_) return;
  sm_->handleVfiModeVfpPortStatus(intf);
}

void VfiModeFlushSm::QitVfiModeVfpPortStatus::onStatusqitImmediate() {
  if (qitZombie() || !sm_) return;
  sm_->handleVfiModeVfpPortStatus();
}

}  // namespace KeldaL2
