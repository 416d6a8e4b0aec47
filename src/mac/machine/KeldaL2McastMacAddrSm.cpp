#include "mac/machine/KeldaL2McastMacAddrSm.h"

#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Quill/Kimbo.h"
#include "chip/KeldaL2L2Entry.h"
#include "common/KeldaL2ChipMode.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

KELDA_L2_DEFINE_PLAIN_TYPE(KeldaL2::McastMacAddrSm, "KeldaL2::McastMacAddrSm")

namespace {

void reportCorruption(McastMacAddrStatus const* table, Kimbo::CorruptionDetectedException const& e) {
  // Reporting is the table's side channel; the reader itself changes nothing of it.
  const_cast<McastMacAddrStatus*>(table)->corruptionDetected(e.msg());
}

// Whether the record's group and class id fit the L2 entry fields of the chips (a record is another
// agent's data: a value too wide would stop the agent in the entry view).
bool fitsL2Entry(KeldaCentral::KeldaModel model, McastMacAddrInfo const& info) {
  std::uint8_t buf[64] = {};
  L2Entry const view(KeldaCentral::getChipType(model), buf, sizeof buf, false, 0);
  std::int64_t const maxGroup = (std::int64_t(1) << view.l2McPtrLen()) - 1;
  std::uint32_t const maxClass = (std::uint32_t(1) << view.classIdLen()) - 1;
  return info.mcastId() >= 0 && info.mcastId() <= maxGroup && info.classId() <= maxClass;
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
  if (info == McastMacAddrInfo()) {
    h->removeHost(key, Bridging::EntryType(0));
  } else if (!fitsL2Entry(h->macTblShadow()->chipModel(), info)) {
    QTRACE(macTrace(), 0,
           "McastMacAddrSm::" << name << ": " << key << " refused: group " << info.mcastId() << " class "
                              << info.classId() << " do not fit the L2 entry");
  } else {
    h->addMcastHost(key, info.mcastId(), info.classId());
  }
}

void McastMacAddrSm::handleMcastMacAddr(Bridging::MacVlanPair const& key) {
  bool const vfi = vfiForwardingNow();
  if (!helperReady(true) || vfi || !mcastMacAddrStatus()) {
    QTRACE(macTrace(), 8,
           "McastMacAddrSm::handleMcastMacAddr initialized: "
               << initialized() << " macAddrSmHelper()->initialized(): "
               << (macAddrSmHelper() ? macAddrSmHelper()->initialized() : false)
               << " vfiForwarding: " << vfi);
    return;
  }
  BLINKLOG(8, "McastMacAddrSm::handleMcastMacAddr macAddr: %s vlanId: %u", key.macAddr().stringValue(),
           unsigned(key.vlanId().value()));
  handleKey(mcastMacAddrStatus().ptr(), key, "handleMcastMacAddr");
}

void McastMacAddrSm::handleMcastMacAddr() {
  QTRACE(macTrace(), 8, "McastMacAddrSm::handleMcastMacAddr");
  if (!helperReady(false) || vfiForwardingNow()) return;
  for (auto const& key : keysOf(mcastMacAddrStatus().ptr())) handleMcastMacAddr(key);
}

void McastMacAddrSm::handleVfiMcastMacAddr(Bridging::MacVlanPair const& key) {
  QTRACE(macTrace(), 8, "McastMacAddrSm::handleVfiMcastMacAddr");
  if (!helperReady(true) || !vfiMcastMacAddrStatus()) {
    QTRACE(macTrace(), 8, "McastMacAddrSm::handleVfiMcastMacAddr ignoring, still initializing.");
    return;
  }
  BLINKLOG(8, "McastMacAddrSm::handleVfiMcastMacAddr macAddr: %s vlanId: %u", key.macAddr().stringValue(),
           unsigned(key.vlanId().value()));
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
