/*
 * Ties the parts of MAC table handling together: it creates, replaces and drops the FIFO intake,
 * event reader, aging machine, queue manager and table shadow, and announces changes to its
 * reactors. Construction builds the intake and then the readers and the queue manager, while the
 * shadow waits until macTblShadowIs is given a chip model and a record. Until then, requests that
 * need the shadow return early or give a neutral answer. The children reach back through one
 * shared adapter, ifs_, which therefore has to outlive them. Setters store the new value before
 * they notify, so a reactor that reads back sees the new state.
 */
#include "mac/machine/KeldaL2MacAddrSmHelper.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Format.h"
#include "Qit/Trace.h"
#include "common/KeldaL2FdWrite.h"
#include "common/KeldaL2HwLogMessages.h"
#include "types/KeldaL2MacTrace.h"

namespace KeldaL2 {

QIT_DEFINE_PLAIN_TYPE(KeldaL2::KeldaL2MacAddrSmHelper, "KeldaL2::KeldaL2MacAddrSmHelper",
                      "OzoHelper::OzoHelperMacAddrSm")

// The state machine's two own messages, built after the seven of the hardware message set above.
namespace {

// The arguments are the MAC address as text and then the VLAN as a number. The recovery message
// below takes the same two in the same order.
Qit::LogHandle vxlanRoutingResourceFull(
    "KELDA_VXLAN_ROUTING_RESOURCE_FULL", 4,
    "Unable to program router MAC address %s in VLAN %d due to hardware resource exhaustion. Vxlan routing "
    "may "
    "not work as expected in this VLAN.",
    "The specified MAC address could not be programmed into the switching ASIC due to hardware resource "
    "exhaustion. This MAC address is pointing to an internal recirculation port and is used for Vxlan "
    "routing. "
    "Hence, Vxlan routing may not work as expected while the system is in this state.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

Qit::LogHandle vxlanRoutingResourceNormal(
    "KELDA_VXLAN_ROUTING_RESOURCE_NORMAL", 4,
    "Router MAC address %s in VLAN %d was successfully programmed in hardware.",
    "The specified MAC address was successfully programmed into the switching ASIC. Normal vxlan routing "
    "should resume in this VLAN.",
    Qit::NoActionRequired, 0.0, 1.0, 0);

// Writes `text` to the descriptor; write errors are the requester's to notice.
void writeFd(std::uint32_t fd, std::string const& text) { writeAllFd(static_cast<int>(fd), text); }

}  // namespace

// The handles have internal linkage, so code in other sources reaches them through these two
// accessors.
Qit::LogHandle& keldaVxlanRoutingResourceFull() { return vxlanRoutingResourceFull; }
Qit::LogHandle& keldaVxlanRoutingResourceNormal() { return vxlanRoutingResourceNormal; }

// Builds the whole table as one string and hands it to writeFd once. Numbers are padded to ten
// places so that the two columns stay aligned; a longer value would push its row to the right.
void printL2modCounters(std::uint32_t fd, L2ModCounters c) {
  std::string out;
  out += Qit::format("L2mod total events           %10u\n", c.totalEvents());
  out += Qit::format("L2mod learn events           %10u", c.learnEvents());
  out += "         ";
  out += Qit::format("L2mod relearn events         %10u\n", c.relearnEvents());
  out += Qit::format("L2mod age events             %10u", c.ageEvents());
  out += "         ";
  out += Qit::format("L2mod flush events           %10u\n", c.flushEvents());
  out += Qit::format("L2mod non-lag events         %10u", c.nonLagEvents());
  out += "         ";
  out += Qit::format("L2mod sw-lag events          %10u\n", c.swLagEvents());
  out += Qit::format("L2mod lag events             %10u", c.lagEvents());
  out += "         ";
  out += Qit::format("L2mod multicast events       %10u\n", c.mcEvents());
  out += Qit::format("L2mod discarded events       %10u", c.discardEvents());
  out += "         ";
  out += Qit::format("L2mod unexpected events      %10u\n", c.unexpectedEvents());
  writeFd(fd, out);
}

// The FIFO state lives in the intake; the helper's reactors hear its changes under the helper's names.
class KeldaL2MacAddrSmHelper::FifoStateRelay : public L2ModFifoIntake::NotifieeConst {
 public:
  // Attaching comes last, in the body, so that helper_ is already set should a callback arrive as
  // soon as the relay listens.
  FifoStateRelay(Qit::Ptr<L2ModFifoIntake const> const& intake, KeldaL2MacAddrSmHelper* helper)
      : NotifieeConst(helper), helper_(helper) {
    notifierIs(intake);
  }
  // Detaches while the overrides and helper_ still exist, so no change of the intake can reach a
  // half-destroyed relay.
  ~FifoStateRelay() override { notifierIs(nullptr); }
  void onDisableL2ModRead() override { helper_->disableL2ModReadRelay(); }
  void onModToModelMap(Qit::U32 slot) override { helper_->modToModelMapRelay(slot); }
  void onL2modNumReads() override { helper_->l2modNumReadsRelay(); }
  void onL2modSpuriousReads() override { helper_->l2modSpuriousReadsRelay(); }
  void onL2modTotalEvents() override { helper_->l2modTotalEventsRelay(); }
  void onL2modInvalidTblIndexEvents() override { helper_->l2modInvalidTblIndexEventsRelay(); }
  void onL2modTotalVxlanEvents() override { helper_->l2modTotalVxlanEventsRelay(); }
  void onL2modCounters(Qit::Arg<KeldaCentral::ModId> modId) override { helper_->l2modCountersRelay(modId); }

 private:
  // Plain pointer without ownership. It stays valid because the helper drops its relay in its own
  // destructor.
  KeldaL2MacAddrSmHelper* helper_;
};

L2ModCounters KeldaL2MacAddrSmHelper::l2modCountersDel(KeldaCentral::ModId modId) {
  return l2ModFifoIntake_->l2modCountersDel(modId);
}

// The slot is set to 0 rather than removed, so the old value has to be read first to be returned.
std::int32_t KeldaL2MacAddrSmHelper::modToModelMapDel(Qit::U32 slot) {
  std::int32_t const old = l2ModFifoIntake_->modToModelMap(slot);
  l2ModFifoIntake_->modToModelMapIs(slot, 0);
  return old;
}

// The order matters: the adapter is made in the initializer list, the intake needs the adapter,
// and the relay needs the intake. handleInitialized comes last because the children it builds take
// the adapter and the timer wheel.
KeldaL2MacAddrSmHelper::KeldaL2MacAddrSmHelper(Qit::Name const& name,
                                               Qit::Ptr<Kest::TimerWheel> const& timerWheel,
                                               Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                                               std::uint32_t uftMode,
                                               Qit::Ptr<L2xStagingConfig> const& l2xStagingConfig,
                                               Qit::Ptr<L2StagingStatus const> const& l2StagingStatus)
    : OzoHelper::OzoHelperMacAddrSm(name),
      timerWheel_(timerWheel),
      fcsd_(fcsd),
      uftMode_(uftMode),
      l2xStagingConfig_(l2xStagingConfig),
      l2StagingStatus_(l2StagingStatus),
      ifs_(new Ifs(this)) {
  l2ModFifoIntake_ = new L2ModFifoIntake(ifs_, fcsd_);
  fifoStateRelay_ = new FifoStateRelay(l2ModFifoIntake_, this);
  handleInitialized();
}

// Clears the children one by one instead of leaving it to member destruction, because the adapter
// is a raw pointer deleted in this body while members would go only afterwards.
KeldaL2MacAddrSmHelper::~KeldaL2MacAddrSmHelper() {
  // The children go before the adapter they point to: shadow, queue manager, programmers, reader children.
  agingSm_ = nullptr;
  l2ModEventSm_ = nullptr;
  // The relay listens to the intake, so it detaches before the helper lets the intake go.
  fifoStateRelay_ = nullptr;
  l2ModFifoIntake_ = nullptr;
  macTblShadow_ = nullptr;
  macProgrammerDelAll();
  macQueueMgr_ = nullptr;
  // A register read still in flight holds the staging status machine: it must not reach this helper.
  if (l2StagingStatusSm()) l2StagingStatusSm()->macHelperDel();
  l2StagingStatusSmIs(nullptr);
  l2TableReadSmIs(nullptr);
  // By now the helper has given up its references to the children that were handed this pointer.
  delete ifs_;
}

// Builds the children that need no chip model. The initialized flag is set at the end, so whoever
// sees it set finds the readers and the queue manager in place.
void KeldaL2MacAddrSmHelper::handleInitialized() {
  QTRACE(macTrace(), 8, "KeldaL2MacAddrSmHelper::handleInitialized init " << (initialized() ? 1 : 0));
  l2TableReadSmIs();
  l2StagingStatusSmIs();
  l2ModEventSmIs();
  macQueueMgrIs(timerWheel_);
  // The presence of the variable decides, not its value: SIMULATION_MODEL=0 turns simulation on
  // too.
  if (std::getenv("SIMULATION_MODEL") != nullptr) simulationIs(true);
  initializedIs(true);
}

// Creates the reader on first use and returns the existing one afterwards. The overload with an
// argument does the storing, and the destructor uses that one to clear it.
Qit::Ptr<L2TableReadSm> KeldaL2MacAddrSmHelper::l2TableReadSmIs() {
  if (!l2TableReadSm()) l2TableReadSmIs(L2TableReadSm::L2TableReadSmIs(&ifs(), timerWheel_));
  return l2TableReadSm();
}

// Works like l2TableReadSmIs, but the machine is also given the staging status record that came in
// through the constructor.
Qit::Ptr<L2StagingStatusSm> KeldaL2MacAddrSmHelper::l2StagingStatusSmIs() {
  if (!l2StagingStatusSm())
    l2StagingStatusSmIs(L2StagingStatusSm::L2StagingStatusSmIs(&ifs(), l2StagingStatus_));
  return l2StagingStatusSm();
}

// The caller gets a borrowed pointer; ownership stays with the helper.
L2ModFifoIntakeIf* KeldaL2MacAddrSmHelper::fifoIntake() const { return l2ModFifoIntake_.ptr(); }

// A repeated call returns the present machine and sends no notification, so reactors hear of real
// changes.
Qit::Ptr<L2ModEventSm> KeldaL2MacAddrSmHelper::l2ModEventSmIs() {
  if (l2ModEventSm_) return l2ModEventSm_;
  l2ModEventSm_ = L2ModEventSm::L2ModEventSmIs(ifs_, timerWheel_);
  qitChanged();
  QIT_NOTIFY_(l2ModEventSm, onL2ModEventSm());
  return l2ModEventSm_;
}

// Relies on the move leaving the field null, so that reactors find no machine when they look. The
// local reference keeps the object alive through the notification and passes to the caller.
Qit::Ptr<L2ModEventSm> KeldaL2MacAddrSmHelper::l2ModEventSmDel() {
  Qit::Ptr<L2ModEventSm> old = std::move(l2ModEventSm_);
  if (old) {
    qitChanged();
    QIT_NOTIFY_(l2ModEventSm, onL2ModEventSm());
  }
  return old;
}

// The new machine has no period yet. Reactors to onAgingSm run inside this call, before
// handleAgingConfig hands the machine its aging time.
Qit::Ptr<AgingSm> KeldaL2MacAddrSmHelper::agingSmIs() {
  if (agingSm_) return agingSm_;
  agingSm_ = AgingSm::AgingSmIs(ifs_, timerWheel_);
  qitChanged();
  QIT_NOTIFY_(agingSm, onAgingSm());
  return agingSm_;
}

// Without a machine this returns null and notifies nobody, so handleAgingConfig can call it freely
// while aging is off.
Qit::Ptr<AgingSm> KeldaL2MacAddrSmHelper::agingSmDel() {
  Qit::Ptr<AgingSm> old = std::move(agingSm_);
  if (old) {
    qitChanged();
    QIT_NOTIFY_(agingSm, onAgingSm());
  }
  return old;
}

Qit::Ptr<KeldaL2MacQueueMgr> KeldaL2MacAddrSmHelper::macQueueMgrIs(Qit::Ptr<Kest::TimerWheel> const& wheel) {
  // The manager is tied to the wheel it was built with. The same wheel keeps the manager and
  // whatever it has queued; a different one replaces it.
  if (macQueueMgr_ && macQueueMgrWheel_ == wheel) return macQueueMgr_;
  macQueueMgrWheel_ = wheel;
  macQueueMgr_ = KeldaL2MacQueueMgr::KeldaL2MacQueueMgrIs(wheel, ifs_);
  qitChanged();
  QIT_NOTIFY_(macQueueMgr, onMacQueueMgr());
  return macQueueMgr_;
}

Qit::Ptr<MacTblShadow> KeldaL2MacAddrSmHelper::macTblShadowIs(KeldaCentral::KeldaModel model,
                                                              Qit::Ptr<MacAddrTblShadow> const& record) {
  // The shadow stays only if both model and record match. A change of either one builds a new
  // shadow, which starts from a clean state.
  if (macTblShadow_ && macTblShadowModel_ == model && macTblShadowRecord_ == record) return macTblShadow_;
  Qit::Ptr<MacTblShadow> old = macTblShadow_;
  macTblShadow_ = new MacTblShadow(uftMode_, fcsd_, ifs_, model, record);
  macTblShadowModel_ = model;
  macTblShadowRecord_ = record;
  // The helper's hold on the previous shadow ends here, after the fields describe the new one and
  // before the new one is reset and announced.
  old = nullptr;
  qitChanged();
  // Runs before the notification so that reactors meet a shadow already reset, with its restart
  // counted and its aging set up.
  handleMacTblShadowInit();
  QIT_NOTIFY_(macTblShadow, onMacTblShadow());
  return macTblShadow_;
}

Qit::Ptr<MacTblShadow> KeldaL2MacAddrSmHelper::macTblShadowDel() {
  Qit::Ptr<MacTblShadow> old = std::move(macTblShadow_);
  // Nothing to remove means no change mark and no notification.
  if (!old) return old;
  macTblShadowRecord_ = nullptr;
  macTblShadowModel_ = 0;
  qitChanged();
  handleMacTblShadowInit();
  QIT_NOTIFY_(macTblShadow, onMacTblShadow());
  return old;
}

// Brings a new shadow to its starting state; with no shadow there is nothing to do. The restart
// count is raised after the reset, from the value the reset leaves.
void KeldaL2MacAddrSmHelper::handleMacTblShadowInit() {
  if (!macTblShadow_) return;
  QTRACE(macTrace(), 8, "KeldaL2MacAddrSmHelper::handleMacTblShadowInit");
  macTblShadow_->resetToCleanState();
  macTblShadow_->restartCountIs(macTblShadow_->restartCount() + 1);
  // An aging time set before the shadow existed could not start a machine. If 300 seconds were
  // configured earlier, this call is what starts aging with 300.
  handleAgingConfig();
}

// The programmer is filed under its own module id, which has to be read from it, so null is
// refused with an exception before that read.
void KeldaL2MacAddrSmHelper::macProgrammerIs(Qit::Ptr<KeldaSchanMacProgrammer> const& programmer) {
  if (!programmer)
    Qit::throwRangeException(
        "null _macProgrammer parameter to mutator for KeldaL2::KeldaL2MacAddrSmHelper::macProgrammer not "
        "allowed");
  macProgrammerIs(programmer->modId(), programmer);
}

// ---- aging ----

void KeldaL2MacAddrSmHelper::configureAgingTime(int agingTime) {
  QTRACE(macTrace(), 8, "configureAgingTime aging time: " << agingTime << " seconds");
  BLINKLOG(8, "configureAgingTime aging time: %d seconds", agingTime);
  if (agingTime < 0) {
    // A negative period would have the aging clock sweep in a tight loop.
    QTRACE(macTrace(), 0, "configureAgingTime refused negative aging time " << agingTime);
    return;
  }
  // Zero passes the check above and switches aging off in handleAgingConfig.
  agingTimeIs(agingTime);
}

void KeldaL2MacAddrSmHelper::agingTimeIs(int agingTime) {
  // Setting the same period again is a no-op, so a repeated configuration neither touches the
  // aging machine nor notifies.
  if (agingTime_ == agingTime) return;
  agingTime_ = agingTime;
  qitChanged();
  // The field must be stored first, because handleAgingConfig takes the period from it and not
  // from an argument.
  handleAgingConfig();
  QIT_NOTIFY_(agingTime, onAgingTime());
}

// Called when the aging time changes and when a shadow is set up, because aging needs both: a
// shadow to sweep and a period other than 0. If either is lacking, the machine is dropped.
void KeldaL2MacAddrSmHelper::handleAgingConfig() {
  if (!macTblShadow_ || agingTime_ == 0) {
    agingSmDel();
    return;
  }
  QTRACE(macTrace(), 8, "handleAgingConfig aging time: " << agingTime_ << " seconds");
  BLINKLOG(8, "handleAgingConfig aging time: %d seconds", agingTime_);
  // agingSmIs returns the running machine if there is one, so going from 300 to 600 seconds
  // changes its period in place instead of creating another.
  agingSmIs()->configureAgingTime(agingTime_);
}

// ---- remote hosts ----

OzoTypes::TableAddStatus KeldaL2MacAddrSmHelper::addRemoteHost(Bridging::MacVlanPair const& key,
                                                               Nexo::IntfId const& intf,
                                                               std::uint32_t nextHopId,
                                                               std::uint16_t tunnelId, bool movedToRemote,
                                                               Bridging::EntryType entryType, bool isUpdate) {
  // Files a remote host as a host entry on its tunnel interface. The next hop matters just for the
  // special value tested below; it, the moved flag and the update flag otherwise appear in the
  // trace alone.
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::addRemoteHost(Bridging::MacVlanPair, Nexo::IntfId, U32, U16, bool, "
         "Bridging::EntryType, bool) Key:"
             << key << " Intf:" << intf.stringValue() << " NextHop:" << nextHopId << " TunnelId:" << tunnelId
             << " Moved?" << movedToRemote << " Entry Type: " << static_cast<unsigned>(entryType)
             << " isUpdate: " << isUpdate);
  QIT_ASSERT_TEXT(Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(intf),
                  "Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId( intf )");
  // The parameter is unsigned, so -3 arrives as 4294967293 and the cast brings it back. Such a
  // host is not added, and the caller gets status 0.
  if (static_cast<std::int32_t>(nextHopId) == -3) return OzoTypes::TableAddStatus(0);
  return addHost(key, intf, tunnelId, false, entryType);
}

void KeldaL2MacAddrSmHelper::verifyRemoteHost(Bridging::MacVlanPair const& key, std::uint32_t nextHopId) {
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::verifyRemoteHost(Bridging::MacVlanPair, U32) " << key << " " << nextHopId);
}

void KeldaL2MacAddrSmHelper::verifyNumRemoteHost(std::uint16_t numRemoteHost) {
  QTRACE(macTrace(), 8, "KeldaL2MacAddrSmHelper::verifyNumRemoteHost(U16) " << numRemoteHost);
}

std::uint32_t KeldaL2MacAddrSmHelper::getMaxRemoteMacs() {
  QTRACE(macTrace(), 8, "KeldaL2MacAddrSmHelper::getMaxRemoteMacs() max size " << maxRemoteMacs);
  return maxRemoteMacs;
}

// ---- learning ----

void KeldaL2MacAddrSmHelper::enableLearning(Nexo::IntfId const& intf, bool enable) {
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::enableLearning intf: " << intf.stringValue() << " learning: " << enable);
  BLINKLOG(8, "enableLearning intf: %s learning %d", intf.stringValue(), enable ? 1 : 0);
  // Without the status object there is nowhere to record the setting, so the request is traced and
  // dropped.
  if (!portLearnStatus()) {
    QTRACE(macTrace(), 0, "enableLearning without the port learn status, intf " << intf.stringValue());
    return;
  }
  // Status 0 stands for learning on, 1 for off; learningEnabled relies on this when it compares
  // with 0.
  portLearnStatus()->learnStatusIs(intf,
                                   enable ? KeldaCentral::LearnStatus(0) : KeldaCentral::LearnStatus(1));
}

bool KeldaL2MacAddrSmHelper::learningEnabled(Nexo::IntfId const& intf) const {
  // A missing status object reads as 0, so ports count as learning until one is present.
  auto statusOf = [this](Nexo::IntfId const& i) {
    return portLearnStatus() ? static_cast<std::uint32_t>(portLearnStatus()->learnStatus(i)) : 0u;
  };
  Kelda::KeldaPortLearnStatus const* const status = portLearnStatus().ptr();
  // The change counters are taken before the answer is worked out and are stored with it. A later
  // change of the port status or of the port-channel data then no longer matches the memo.
  std::uint64_t const statusChanges = status ? status->changeCount() : 0;
  std::uint64_t const fcsdChanges = fcsd_ ? fcsd_->changeCount() : 0;
  // The memo holds one interface, which pays off when events for the same interface follow each
  // other. It is written although the method is const.
  LearningMemo& memo = learningMemo_;
  bool allowed;
  if (learningMemoHolds(intf)) {
    allowed = memo.allowed;
  } else if (Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(intf)) {
    // Tunnels learn whatever the port status says. This answer skips the memo, so the entry of
    // another interface stays usable.
    allowed = true;
  } else {
    // A port-channel is judged by its first member in interface order (the member list of `lagToPort`),
    // so the answer does not depend on the order in which its members came.
    Nexo::IntfId first;
    bool member = false;
    if (fcsd_) {
      Ozo::OzoPortList const members = fcsd_->lagToPort(intf);
      if (!members.entries().empty()) {
        first = members.entries().begin()->first;
        member = true;
      }
    }
    // An interface without members is either a plain port, judged by its own status, or an empty
    // port-channel, for which learning is off. With members, the first one decides: if its status
    // is 1, the whole port-channel does not learn.
    if (!member)
      allowed = !Nexo::PortChannelIntfId::isPortChannelIntfId(intf) && statusOf(intf) == 0;
    else
      allowed = statusOf(first) == 0;
    memo.intf = intf;
    memo.status = status;
    memo.statusChanges = statusChanges;
    memo.fcsdChanges = fcsdChanges;
    memo.allowed = allowed;
    memo.valid = true;
  }
  QTRACE(macTrace(), 5,
         "KeldaL2MacAddrSmHelper::learningEnabled intf " << intf.stringValue() << " learning "
                                                         << (allowed ? "enabled" : "disabled"));
  return allowed;
}

// ---- port-channels ----

void KeldaL2MacAddrSmHelper::removeLag(Nexo::IntfId const& lag) {
  // Flushes the port-channel in all VLANs through the -1 wildcard. Call it while the interface
  // still exists and resolves to a chip port, as MacAddrSm::flushVlanLag otherwise returns without
  // queuing a command.
  QTRACE(macTrace(), 8, "removeLag lag: " << lag.stringValue());
  BLINKLOG(8, "removeLag lag: %s", lag.stringValue());
  flushVlanLag(-1, lag);
}

void KeldaL2MacAddrSmHelper::handleLagTransition(Nexo::IntfId const& intf, KeldaCentral::KeldaLag oldLag,
                                                 KeldaCentral::KeldaPortList const& oldPortList,
                                                 KeldaCentral::KeldaLag lag,
                                                 KeldaCentral::KeldaPortList const& portList) {
  QTRACE(macTrace(), 3,
         "KeldaL2MacAddrSmHelper::handleLagTransition intf "
             << intf.stringValue() << " oldLag " << static_cast<std::int32_t>(oldLag) << " newlag "
             << static_cast<std::int32_t>(lag));
  BLINKLOG(3, "handleLagTransition intf : %s oldLag %d newlag %d", intf.stringValue(),
           static_cast<std::int32_t>(oldLag), static_cast<std::int32_t>(lag));
  // Two kinds of change count: a new LAG id, such as 5 to 7, and a new port list while there is no
  // LAG id before or after. A member change inside LAG 5 leaves the id equal and is ignored here.
  bool const matters = static_cast<std::int32_t>(oldLag) != static_cast<std::int32_t>(lag) ||
                       (oldLag.isNull() && lag.isNull() && !(oldPortList == portList));
  if (!matters) return;
  // A null LAG skips the range test, since it means that the interface has no id and the
  // transition must still reach the shadow.
  if (!lag.isNull() && (static_cast<std::int32_t>(lag) < 0 || static_cast<std::int32_t>(lag) > maxLagId)) {
    // The host's LAG id goes into the entries' trunk id field, which holds 0 to 1023.
    QTRACE(macTrace(), 0,
           "handleLagTransition refused intf " << intf.stringValue() << " lag "
                                               << static_cast<std::int32_t>(lag));
    return;
  }
  if (!macTblShadow_) {
    // Nothing is programmed before the first module: the shadow starts from the current LAG state.
    QTRACE(macTrace(), 0, "handleLagTransition before the MAC table shadow, intf " << intf.stringValue());
    return;
  }
  // The shadow gets the old and the new state together, as the interface's present state alone
  // would not tell what its entries pointed to before.
  macTblShadow_->handleLagTransition(intf, oldLag, oldPortList, lag, portList);
}

// ---- flush virtual-port list ----

Qit::Ptr<VxlanSvpList> KeldaL2MacAddrSmHelper::getFlushSvpList(std::int32_t vlanId,
                                                               Nexo::IntfId const& intf) const {
  QTRACE(macTrace(), 8,
         "KeldaL2MacAddrSmHelper::getFlushSvpList vlan " << vlanId << " intf " << intf.stringValue());
  BLINKLOG(8, "getFlushSvpList vlan: %d intf: %s", vlanId, intf.stringValue());
  // The list exists before any exit, so the early returns hand back an empty list and the flush
  // goes on without virtual ports.
  Qit::Ptr<VxlanSvpList> list = vxlanSvpListFactory();
  VxlanL2StateIf const* state = vxlanL2State().ptr();
  if (state == nullptr) return list;
  // For a tunnel the VLAN plays no part: the virtual ports of all remote VTEPs are listed, even
  // when one VLAN was asked for.
  if (Nexo::VxlanTunnelIntfId::isVxlanTunnelIntfId(intf)) {
    for (std::uint16_t svp : state->remoteVtepSvps()) list->svpListIs(svp, true);
  } else if (vlanId == -1) {
    // The wildcard is handled before the range test below, which would refuse it: -1 cast to 16
    // bits is 65535.
    for (std::uint16_t svp : state->edgeSvpsOfIntf(intf)) list->svpListIs(svp, true);
  } else {
    std::uint16_t const vlan = static_cast<std::uint16_t>(vlanId);
    // The test comes before the VlanId is built. VLAN 0 and VLAN 4095 are both refused and leave
    // the list empty, whereas 1 and 4094 pass.
    if (vlan < Bridging::VlanId::min() || vlan > Bridging::VlanId::max()) {
      QTRACE(
          macTrace(), 0,
          "getFlushSvpList refused vlan " << vlanId << " intf " << intf.stringValue() << ": not 1 to 4094");
      return list;
    }
    std::uint16_t const svp = state->edgeSvp(intf, Bridging::VlanId(vlan));
    // 0xffff means that the interface has no virtual port in this VLAN, so it must not enter the
    // list as if it were one.
    if (svp != 0xffff) list->svpListIs(svp, true);
  }
  QTRACE(macTrace(), 8,
         "getFlushSvpList vlan " << vlanId << " intf " << intf.stringValue()
                                 << " flushSvpList count: " << list->svpListSize());
  return list;
}

// ---- router MAC test ----

bool KeldaL2MacAddrSmHelper::isVxlanStaticRouterMac(Nexo::EthAddr const& mac, std::uint32_t vlan,
                                                    Nexo::IntfId const& intf) const {
  // VLAN 0 gets a plain no without a trace, unlike a VLAN above the range, which is traced at
  // level 0.
  if (vlan == 0) return false;
  VxlanL3ConfigIf const* config = vxlanL3Config().ptr();
  if (config == nullptr) return false;
  if (vlan > Bridging::VlanId::max()) {
    // A completion of any MAC command asks this; a VLAN beyond the range names no mapped VLAN.
    QTRACE(macTrace(), 0, "isVxlanStaticRouterMac vlan " << vlan << " out of range");
    return false;
  }
  // The VLAN must have a VXLAN mapping. The range tests above have to come first, because a VlanId
  // is built from the number here.
  if (!config->vlanMapping(Bridging::VlanId(vlan))) return false;
  KeldaL3::RoutingStatus const* routing = routingStatus().ptr();
  if (routing == nullptr) return false;
  // Either of the two router addresses will do, the switch's own or the virtual one; a MAC equal
  // to neither ends the test.
  if (!(mac == routing->routerMac()) && !(mac == routing->virtualRouterMac())) return false;
  // The address alone is not enough: the entry must also point to a recirculation port-channel or
  // a fabric interface. The router MAC of a mapped VLAN on an ordinary port therefore gives false.
  return Nexo::PortChannelIntfId::isRecirc(intf) || Nexo::FabricIntfId::isFabricIntfId(intf);
}

// ---- debug forwarders ----

void KeldaL2MacAddrSmHelper::showMacTableCount(std::uint32_t fd) const {
  // Without a shadow nothing is written to the descriptor, not even a zero count; the two
  // forwarders below behave likewise.
  if (macTblShadow_) macTblShadow_->showMacTableCount(fd);
}

void KeldaL2MacAddrSmHelper::showMacTableAll(std::uint32_t fd) const {
  if (macTblShadow_) macTblShadow_->showMacTableAll(fd);
}

void KeldaL2MacAddrSmHelper::showMacTableHw(std::uint32_t fd, std::uint32_t modId,
                                            Qit::Ptr<KeldaL2McastHelper> const& mcastHelper) const {
  if (macTblShadow_) macTblShadow_->showMacTableHw(fd, modId, mcastHelper);
}

// ---- the adapter's aging answers ----

std::uint32_t KeldaL2MacAddrSmHelper::Ifs::lastAgingRuntime() const {
  // Zero stands in while there is no shadow to hold the figure.
  return h_->macTblShadow() ? h_->macTblShadow()->lastAgingRuntime() : 0;
}

void KeldaL2MacAddrSmHelper::Ifs::lastAgingRuntimeIs(std::uint32_t seconds) {
  // The run time lives in the shadow, so a value reported while none exists is dropped and a later
  // read gives 0.
  if (h_->macTblShadow()) h_->macTblShadow()->lastAgingRuntimeIs(seconds);
}

// Packs the modules that have a programmer into a bit mask, with the module id as bit number:
// modules 1 and 3 give binary 1010, which is 10.
std::uint64_t KeldaL2MacAddrSmHelper::Ifs::macProgrammerModules() const {
  std::uint64_t bits = 0;
  // Ids of 64 and above are left out, since shifting a 64-bit value that far is undefined. The 1
  // is widened first for the same reason: as a plain int it could not reach the upper bits.
  for (auto it = h_->macProgrammerIteratorConst(); it; ++it)
    if (it.key().value() < 64) bits |= std::uint64_t(1) << it.key().value();
  return bits;
}

void KeldaL2MacAddrSmHelper::Ifs::markAndSweepMacEntries(KeldaCentral::ModId modId) {
  // A module may have lost its programmer since the mask was read; the sweep then does nothing.
  if (auto p = h_->macProgrammer(modId)) p->markAndSweepMacEntries();
}

// ---- the adapter's VXLAN answers ----

std::uint16_t KeldaL2MacAddrSmHelper::Ifs::edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const {
  VxlanL2StateIf const* state = h_->vxlanL2State().ptr();
  // Without VXLAN state the answer is 0xffff, the same value getFlushSvpList takes as no virtual
  // port, so callers need one test for both cases.
  return state ? state->edgeSvp(intf, vlan) : 0xffff;
}

bool KeldaL2MacAddrSmHelper::Ifs::isRemoteVtepSvp(std::uint16_t vp) const {
  VxlanL2StateIf const* state = h_->vxlanL2State().ptr();
  return state && state->isRemoteVtepSvp(vp);
}

Nexo::IntfId KeldaL2MacAddrSmHelper::Ifs::edgeSvpPort(std::uint16_t vp) const {
  VxlanL2StateIf const* state = h_->vxlanL2State().ptr();
  // An empty interface id is the answer when there is no state to look the virtual port up in.
  return state ? state->edgePortOfSvp(vp) : Nexo::IntfId();
}

bool KeldaL2MacAddrSmHelper::Ifs::vlanHasVxlanMapping(Bridging::VlanId vlan) const {
  VxlanL3ConfigIf const* config = h_->vxlanL3Config().ptr();
  // No configuration counts as no mapping, the same outcome as in isVxlanStaticRouterMac.
  return config && config->vlanMapping(vlan);
}

// Prefetch hints that change no state; either key may be null, for instance near the end of a
// batch. With events A, B and C, the call at A fetches the slots of C and the members of B, whose
// slots were fetched one call earlier.
void KeldaL2MacAddrSmHelper::macEventsAhead(Ozo::MacEntryKey const* next,
                                            Ozo::MacEntryKey const* afterNext) const {
  // The queue's key-map slot of the command a learn queues: the batcher's key of the event, which is the
  // command's key unless the learn turns out otherwise (then the hint was only a wasted fetch).
  if (afterNext != nullptr && macQueueMgr_) macQueueMgr_->addrOpPrefetch(*afterNext);
  // The shadow's look-up and filing of a learned key: its slots two events ahead, the member its bucket
  // chain starts with one event ahead (that slot fetched by the call before). The shadow's key is the
  // batcher's key's pair, copied as one word.
  if (MacTblShadow const* const shadow = macTblShadow_.ptr()) {
    if (next != nullptr) shadow->prefetchLearnMembers(next->macVlanPair());
    if (afterNext != nullptr) shadow->prefetchLearnSlots(afterNext->macVlanPair());
  }
}

// Lets the shadow make room before a burst of events instead of growing during it. Without a
// shadow the hint is dropped.
void KeldaL2MacAddrSmHelper::macEventsComing(std::uint64_t events) {
  // The shadow bounds the room by its chip table's size.
  if (MacTblShadow* const shadow = macTblShadow_.ptr())
    shadow->reserveEntries(
        std::size_t(std::min<std::uint64_t>(events, std::numeric_limits<std::size_t>::max())));
}

}  // namespace KeldaL2
