#include "mac/KeldaL2McastMacAddrSm.h"

#include <vector>

#include "KeldaCentral/KeldaAttributes.h"
#include "Quill/Kimbo.h"
#include "mac/KeldaL2MacAddrSmHelper.h"
#include "mac/KeldaL2MacTrace.h"

namespace KeldaL2 {

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::McastMacAddrSm, "KeldaL2::McastMacAddrSm")

namespace {

bool vfiForwarding() { return KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding(); }

void reportCorruption(McastMacAddrStatus const* table, Kimbo::CorruptionDetectedException const& e) {
  // Reporting is the table's side channel; the reader itself changes nothing of it.
  const_cast<McastMacAddrStatus*>(table)->corruptionDetected(e.msg());
}

// The keys a table holds, in its order; a corrupt walk ends where it was found.
std::vector<Bridging::MacVlanPair> keysOf(McastMacAddrStatus const* table) {
  std::vector<Bridging::MacVlanPair> keys;
  if (table == nullptr) return keys;
  try {
    for (auto it = table->mcastMacAddrIteratorConst(); it; ++it) keys.push_back(it.key());
  } catch (Kimbo::CorruptionDetectedException const& e) {
    reportCorruption(table, e);
  }
  return keys;
}

}  // namespace

Qit::Ptr<McastMacAddrSm> McastMacAddrSm::McastMacAddrSmIs(
    Qit::Ptr<KeldaL2MacAddrSmHelper> const& helper, Qit::Ptr<McastMacAddrStatus const> const& vlanTable,
    Qit::Ptr<McastMacAddrStatus const> const& vfiTable) {
  Qit::Ptr<McastMacAddrSm> sm = new McastMacAddrSm(helper, vlanTable, vfiTable);
  sm->hasNotificationActiveIs(true);
  return sm;
}

McastMacAddrSm::McastMacAddrSm(Qit::Ptr<KeldaL2MacAddrSmHelper> const& helper,
                               Qit::Ptr<McastMacAddrStatus const> const& vlanTable,
                               Qit::Ptr<McastMacAddrStatus const> const& vfiTable) {
  macAddrSmHelperIs(helper);
  if (vlanTable) mcastMacAddrStatusIs(vlanTable);
  if (vfiTable) vfiMcastMacAddrStatusIs(vfiTable);
  handleInitialized();
}

McastMacAddrSm::~McastMacAddrSm() {
  Qit::PtrInterface::qitDoZombieReactors(true);
  if (auto const& r = mcastMacAddrStatusReactor()) {
    r->qitDoZombieReactors(true);
    r->mcastMacAddrSmIs(nullptr);
  }
  if (auto const& r = vfiMcastMacAddrStatusReactor()) {
    r->qitDoZombieReactors(true);
    r->mcastMacAddrSmIs(nullptr);
  }
}

void McastMacAddrSm::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (auto const& r = mcastMacAddrStatusReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = vfiMcastMacAddrStatusReactor()) r->hasNotificationActiveIs(active);
}

void McastMacAddrSm::qitDoZombieReactors(bool zombie) {
  if (auto const& r = mcastMacAddrStatusReactor()) r->qitDoZombieReactors(zombie);
  if (auto const& r = vfiMcastMacAddrStatusReactor()) r->qitDoZombieReactors(zombie);
  Qit::PtrInterface::qitDoZombieReactors(zombie);
}

void McastMacAddrSm::handleInitialized() {
  QTRACE(macTrace(), 8, "McastMacAddrSm::handleInitialized");
  initializedIs(true);
  handleMcastMacAddr();
  handleVfiMcastMacAddr();
}

bool McastMacAddrSm::helperReady(bool needShadow) const {
  KeldaL2MacAddrSmHelper const* h = macAddrSmHelper().ptr();
  return initialized() && h != nullptr && h->initialized() && (!needShadow || h->macTblShadow());
}

void McastMacAddrSm::handleKey(McastMacAddrStatus const* table, Bridging::MacVlanPair const& key,
                               char const* name) {
  QTRACE(macTrace(), 8, "McastMacAddrSm::" << name << ": " << key);
  McastMacAddrInfo info;
  try {
    info = table->mcastMacAddr(key);
  } catch (Kimbo::CorruptionDetectedException const& e) {
    reportCorruption(table, e);
    info = McastMacAddrInfo();
  }
  KeldaL2MacAddrSmHelper* h = macAddrSmHelper().ptr();
  if (info == McastMacAddrInfo())
    h->removeHost(key, Bridging::EntryType(0));
  else
    h->addMcastHost(key, info.mcastId(), info.classId());
}

void McastMacAddrSm::handleMcastMacAddr(Bridging::MacVlanPair const& key) {
  bool const vfi = vfiForwarding();
  if (!helperReady(true) || vfi || !mcastMacAddrStatus()) {
    QTRACE(macTrace(), 8,
           "McastMacAddrSm::handleMcastMacAddr initialized: "
               << initialized() << " macAddrSmHelper()->initialized(): "
               << (macAddrSmHelper() ? macAddrSmHelper()->initialized() : false)
               << " vfiForwarding: " << vfi);
    return;
  }
  handleKey(mcastMacAddrStatus().ptr(), key, "handleMcastMacAddr");
}

void McastMacAddrSm::handleMcastMacAddr() {
  QTRACE(macTrace(), 8, "McastMacAddrSm::handleMcastMacAddr");
  if (!helperReady(false) || vfiForwarding()) return;
  for (auto const& key : keysOf(mcastMacAddrStatus().ptr())) handleMcastMacAddr(key);
}

void McastMacAddrSm::handleVfiMcastMacAddr(Bridging::MacVlanPair const& key) {
  QTRACE(macTrace(), 8, "McastMacAddrSm::handleVfiMcastMacAddr");
  if (!helperReady(true) || !vfiMcastMacAddrStatus()) {
    QTRACE(macTrace(), 8, "McastMacAddrSm::handleVfiMcastMacAddr ignoring, still initializing.");
    return;
  }
  handleKey(vfiMcastMacAddrStatus().ptr(), key, "handleVfiMcastMacAddr");
}

void McastMacAddrSm::handleVfiMcastMacAddr() {
  QTRACE(macTrace(), 8, "McastMacAddrSm::handleVfiMcastMacAddr");
  if (!helperReady(false)) {
    QTRACE(macTrace(), 8, "McastMacAddrSm::handleVfiMcastMacAddr ignoring, still initializing.");
    return;
  }
  for (auto const& key : keysOf(vfiMcastMacAddrStatus().ptr())) handleVfiMcastMacAddr(key);
}

// ---- reactors ----

McastMacAddrSm::QitMcastMacAddrStatus::QitMcastMacAddrStatus(Qit::Ptr<McastMacAddrStatus const> const& table,
                                                             McastMacAddrSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  McastMacAddrStatus::NotifieeConst::notifierIs(table);
}

void McastMacAddrSm::QitMcastMacAddrStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& table) {
  if (table.ptr() == qitNotifier()) return;
  McastMacAddrStatus::NotifieeConst::notifierIs(table);
  if (table && !qitZombie() && sm_) sm_->handleMcastMacAddr();
}

void McastMacAddrSm::QitMcastMacAddrStatus::onMcastMacAddr(Bridging::MacVlanPair const& key) {
  if (!qitZombie() && sm_) sm_->handleMcastMacAddr(key);
}

void McastMacAddrSm::QitMcastMacAddrStatus::onMcastMacAddrqitImmediate() {
  if (!qitZombie() && sm_) sm_->handleMcastMacAddr();
}

McastMacAddrSm::QitVfiMcastMacAddrStatus::QitVfiMcastMacAddrStatus(
    Qit::Ptr<McastMacAddrStatus const> const& table, McastMacAddrSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  McastMacAddrStatus::NotifieeConst::notifierIs(table);
}

void McastMacAddrSm::QitVfiMcastMacAddrStatus::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& table) {
  if (table.ptr() == qitNotifier()) return;
  McastMacAddrStatus::NotifieeConst::notifierIs(table);
  if (table && !qitZombie() && sm_) sm_->handleVfiMcastMacAddr();
}

void McastMacAddrSm::QitVfiMcastMacAddrStatus::onMcastMacAddr(Bridging::MacVlanPair const& key) {
  if (!qitZombie() && sm_) sm_->handleVfiMcastMacAddr(key);
}

void McastMacAddrSm::QitVfiMcastMacAddrStatus::onMcastMacAddrqitImmediate() {
  if (!qitZombie() && sm_) sm_->handleVfiMcastMacAddr();
}

}  // namespace KeldaL2
