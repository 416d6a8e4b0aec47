/*
 * Takes each feature agent from initialisation through mounting and system readiness to
 * activation, and turns changes in the shared chip records into calls of the agent's hooks.
 * Reactors on the agent, its mount group and the system status arm a clock timer, and handleStep
 * then moves phase_ forward on a pass of its own. ModuleSm keeps its own record of the modules it
 * has reported, compares it with the system status and delivers the difference, removals before
 * insertions. Parity event keys gather in a list that a second timer empties. Reactors and timers
 * hold raw owner pointers, so the destructors detach the reactors first.
 */
#include "KeldaCentral/FeatureAgentBase.h"

#include <algorithm>

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaCentral {
namespace {
Qit::TraceHandle& th() { return Qit::TraceHandle::handle("FeatureAgentBase"); }
}  // namespace

// The central chip library's records, as a newly started host has them.
static CentralChipState freshCentralChipState() {
  CentralChipState s;
  s.sysStatus = new SCSystemStatus("sysStatus");
  s.miscConfig = new KeldaMiscConfig("miscConfig");
  s.fcsd = new FeatureAgentCommonSmData("fcsd");
  s.scls = new SCLagStatusDir("scls");
  s.agentDir = new Qit::Dir("agents");
  s.sharedEntities = new Qit::Dir("sharedEntities");
  return s;
}

// The state is built on the first call and handed out by mutable reference, so a pointer replaced
// in it is seen by later callers.
CentralChipState& centralChipState() {
  static CentralChipState state = freshCentralChipState();
  return state;
}

// Agents built earlier keep the sysStatus, miscConfig, fcsd and scls they took at construction,
// while agentDir and the shared entities are looked up on each call and so change for them at
// once.
void centralChipStateReset() { centralChipState() = freshCentralChipState(); }

void reportLagTransition(Nexo::IntfId const& intf, KeldaLag oldLag, KeldaPortList const& oldPorts,
                         KeldaLag lag, KeldaPortList const& ports) {
  Qit::Ptr<Qit::Dir> const dir = centralChipState().agentDir;
  if (!dir) return;
  // A snapshot: an agent's hook may make or drop agents.
  std::vector<Qit::Ptr<FeatureAgentBase>> agents;
  for (auto it = dir->entityIteratorConst(); it; ++it)
    if (auto* agent = dynamic_cast<FeatureAgentBase*>(it.value().ptr())) agents.emplace_back(agent);
  // The snapshot's references keep an agent alive, and still called, even if an earlier hook drops
  // it from the directory. lagNotification is read just before each call, so a hook can still
  // silence a later agent.
  for (Qit::Ptr<FeatureAgentBase> const& agent : agents)
    if (agent->lagNotification()) agent->handleLagTransition(intf, oldLag, oldPorts, lag, ports);
}

// ---- ModuleSm ----

class ModuleSm::QitSysStatus : public SCSystemStatus::NotifieeConst {
 public:
  QitSysStatus(Qit::Ptr<SCSystemStatus const> const& s, ModuleSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(s);
  }
  // The module id is not needed, since a review compares the whole status with present_.
  void onModInfo(ModId) override { owner_->scheduleReview(); }
  void onCoprocessor(ModId) override { owner_->scheduleReview(); }
  void onModulesComplete() override { owner_->scheduleReview(); }

 private:
  ModuleSm* owner_;
};

ModuleSm::ReviewTimer::ReviewTimer(ModuleSm* owner)
    : NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}

// The first review is scheduled without waiting for a change, so modules already in the status are
// found. With a null status there is no reactor and the review returns at once.
ModuleSm::ModuleSm(FeatureAgentBase* agent, Qit::Ptr<SCSystemStatus const> const& sysStatus)
    : agent_(agent), sysStatus_(sysStatus), timer_(this) {
  if (sysStatus_) reactor_ = new QitSysStatus(sysStatus_, this);
  scheduleReview();
}

// The reactor is reference-counted and may outlive this object; without a notifier it can no
// longer call through owner_.
ModuleSm::~ModuleSm() {
  if (reactor_) reactor_->notifierIs(nullptr);
}

void ModuleSm::scheduleReview() { timer_.timeMinIs(Qit::now()); }

// While notifications are off, present_ stays untouched, so the differences wait for the first
// review after they are switched on. A changed module is reported twice: if module 3 gets new
// information, it is removed with the old record, then found missing from present_ and inserted
// with the new one.
void ModuleSm::handleReview() {
  if (!agent_ || !sysStatus_ || !agent_->modNotification()) return;
  // Keeps the machine alive if a hook drops the last other reference to it.
  Qit::Ptr<ModuleSm> self(this);
  // Modules that went, or whose information changed: their removal first.
  std::vector<ModId> gone;
  for (auto const& [modId, known] : present_) {
    ModuleInfo now = sysStatus_->modInfo(modId);
    if (!(now == known.first) || !(sysStatus_->coprocessor(modId) == known.second)) gone.push_back(modId);
  }
  // Erasing inside the loop above would invalidate its iterator, hence the separate list. Each id
  // is in it once and present_ is written in this method alone, so the find below succeeds.
  for (ModId modId : gone) {
    auto it = present_.find(modId);
    // This copies the pair; the hooks need the old values after the map entry is erased.
    auto [info, cop] = it->second;
    // Erased before the hooks run, so isModulePresent already answers false inside them.
    present_.erase(it);
    QTRACE(th(), 5, agent_->name() << " module " << modId << " removed");
    agent_->preHandleModuleDeletion(info, cop);
    agent_->handleModule(info, cop, false);
    agent_->postHandleModuleDeletion(info, cop);
  }
  // Modules that came, in the order the status lists them.
  std::vector<ModuleInfo> came;
  // Collected first, because a hook may change the status while it is being iterated.
  for (auto it = sysStatus_->modInfoIteratorConst(); it; ++it) {
    if (!present_.count(it.key())) came.push_back(it.value());
  }
  for (ModuleInfo const& info : came) {
    SchanAccel::Coprocessor cop = sysStatus_->coprocessor(info.modId());
    // Recorded before the hooks, so isModulePresent is true inside them. The check above uses the
    // status's key and this line the id in the information, so the two must agree.
    present_[info.modId()] = {info, cop};
    QTRACE(th(), 5, agent_->name() << " module " << info.modId() << " inserted");
    agent_->preHandleModuleInsertion(info, cop);
    agent_->handleModule(info, cop, true);
    agent_->postHandleModuleInsertion(info, cop);
  }
  // Tested after the insertions, so the agent has heard of the modules first. The flag limits this
  // to one report per completion and is cleared when a review finds the status incomplete again.
  if (sysStatus_->modulesComplete() && !completeReported_) {
    completeReported_ = true;
    agent_->processModuleComplete();
  } else if (!sysStatus_->modulesComplete()) {
    completeReported_ = false;
  }
}

// ---- FeatureAgentBase ----

class FeatureAgentBase::QitAgentSelf : public AgentBase::CAgent::NotifieeConst {
 public:
  explicit QitAgentSelf(FeatureAgentBase* owner) : NotifieeConst(owner), owner_(owner) {
    isWeakReferenceIs(true);  // the agent owns this reactor
    notifierIs(static_cast<AgentBase::CAgent const*>(owner));
  }
  void onInitialized() override { owner_->scheduleStep(); }

 private:
  FeatureAgentBase* owner_;
};

class FeatureAgentBase::QitParitySelf : public FeatureAgentBase::NotifieeConst {
 public:
  explicit QitParitySelf(FeatureAgentBase* owner) : NotifieeConst(owner), owner_(owner) {
    isWeakReferenceIs(true);  // the agent owns this reactor
    notifierIs(static_cast<FeatureAgentBase const*>(owner));
  }
  // Runs when the attribute is switched off too; maybeInitParityEventSm then does nothing.
  void onParityNotification() override { owner_->maybeInitParityEventSm(); }

 private:
  FeatureAgentBase* owner_;
};

class FeatureAgentBase::QitParityEvents : public FeatureAgentCommonSmData::NotifieeConst {
 public:
  QitParityEvents(Qit::Ptr<FeatureAgentCommonSmData const> const& fcsd, FeatureAgentBase* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(fcsd);
  }
  void onParityEvent(Qit::Arg<Ozo::ParityEvent::Key> key) override { owner_->queueParityEvent(key); }

 private:
  FeatureAgentBase* owner_;
};

class FeatureAgentBase::QitSysStatus : public SCSystemStatus::NotifieeConst {
 public:
  QitSysStatus(Qit::Ptr<SCSystemStatus const> const& s, FeatureAgentBase* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(s);
  }
  void onInitialized() override { owner_->scheduleStep(); }

 private:
  FeatureAgentBase* owner_;
};

// Calls done_ on any status change, in-progress ones included; handleStep sorts those out.
class QitMountGroupDone : public Hivedb::MountGroup::NotifieeConst {
 public:
  QitMountGroupDone(Qit::Ptr<Hivedb::MountGroup> const& g, std::function<void()> done)
      : done_(std::move(done)) {
    notifierIs(g);
  }
  void onStatus() override { done_(); }

 private:
  std::function<void()> done_;
};

// The member function pointer lets one timer class serve both the life cycle and parity delivery.
FeatureAgentBase::StepTimer::StepTimer(FeatureAgentBase* owner, void (FeatureAgentBase::*step)())
    : NotifieeConst(Qit::activityManager()->clock()), owner_(owner), step_(step) {}

FeatureAgentBase::FeatureAgentBase(Qit::Name const& name)
    : AgentBase::CAgent(name),
      stepTimer_(this, &FeatureAgentBase::handleStep),
      parityTimer_(this, &FeatureAgentBase::deliverParityEvents) {
  CentralChipState& central = centralChipState();
  sysStatusIs(central.sysStatus);
  miscConfigIs(central.miscConfig);
  fcsdIs(central.fcsd);
  sclsIs(central.scls);
  // Gives the path "cell/1".
  cellPathIs("cell/" + std::to_string(1));
  // The derived agent is not constructed yet, so its overrides cannot run here. The reactor merely
  // arms the timer, which leaves the hooks to a later pass.
  selfReactor_ = new QitAgentSelf(this);
  paritySelfReactor_ = new QitParitySelf(this);
}

FeatureAgentBase::~FeatureAgentBase() {
  if (selfReactor_) selfReactor_->notifierIs(nullptr);
  if (paritySelfReactor_) paritySelfReactor_->notifierIs(nullptr);
  if (parityEventsReactor_) parityEventsReactor_->notifierIs(nullptr);
  if (sysStatusReactor_) sysStatusReactor_->notifierIs(nullptr);
  if (mountGroupReactor_) mountGroupReactor_->notifierIs(nullptr);
}

// hwLagConfig is set before the agent's hook so that the hook can read it, and the completion flag
// after it, so parity handling starts once the hook has returned. After a failed mount the flag is
// not set here, which holds back activation.
void FeatureAgentBase::doMountsComplete(Hivedb::MountStatus status,
                                        Qit::Ptr<Hivedb::EntityManager> const& em) {
  if (status == Hivedb::mountSuccess_ && em && mountGroup_) {
    // Only an agent that mounted the configuration holds it.
    char const* const path = "hardware/lag/config";
    auto const& mounts = mountGroup_->mounts();
    bool const mounted = std::any_of(mounts.begin(), mounts.end(),
                                     [path](Hivedb::Mount const& m) { return m.path() == path; });
    if (mounted) hwLagConfigIs(em->getEntity<Hardware::Lag::Config const>(path));
  }
  doAgentMountsComplete(status, em);
  if (status == Hivedb::mountSuccess_) agentMountsCompleteIs(true);
}

void FeatureAgentBase::agentMountsCompleteIs(bool value) {
  if (agentMountsComplete_ == value) return;
  agentMountsComplete_ = value;
  changeCountInc();
  maybeInitParityEventSm();
}

void FeatureAgentBase::modNotificationIs(bool value) {
  if (modNotification_ == value) return;
  modNotification_ = value;
  changeCountInc();
  if (value && moduleSm()) moduleSm()->scheduleReview();
}

void FeatureAgentBase::maybeInitParityEventSm() {
  if (parityEventSmInitialized_ || !agentMountsComplete_ || !parityNotification()) return;
  parityEventSmInitialized_ = true;
  QTRACE(th(), 5, name() << " parity event handling started");
  if (!fcsd()) return;
  // The events filed before the start go first, then each one as it is filed; the agent is called from a
  // loop pass, never inside the change.
  for (auto it = fcsd()->parityEventIteratorConst(); it; ++it) queueParityEvent(it.key());
  parityEventsReactor_ = new QitParityEvents(fcsd(), this);
}

// With A pending, further reports of A and B leave A, B. A repeated key needs no new timer, as
// queuing it the first time armed one.
void FeatureAgentBase::queueParityEvent(Ozo::ParityEvent::Key const& key) {
  for (auto const& k : pendingParityEvents_) {
    if (k == key) return;
  }
  pendingParityEvents_.push_back(key);
  parityTimer_.timeMinIs(Qit::now());
}

void FeatureAgentBase::deliverParityEvents() {
  std::vector<Ozo::ParityEvent::Key> keys;
  // The swap leaves an empty list, so keys queued by a handler wait for the next pass and do not
  // disturb this loop.
  keys.swap(pendingParityEvents_);
  for (auto const& key : keys) {
    // A removed event is not handed on.
    if (!fcsd() || fcsd()->parityEvent(key) == Ozo::ParityEvent()) continue;
    QTRACE(th(), 5, name() << " parity event " << key);
    handleParityEvent(key);
  }
}

bool FeatureAgentBase::isModulePresent(unsigned int modId) const {
  if (modId > ModId::max()) return false;
  // The machine's answer follows the hooks already delivered: a module new in the status is absent
  // until the review reports it.
  if (moduleSm()) return moduleSm()->isModulePresent(ModId(modId));
  // A sub-agent has no module machine of its own (its parent calls its chip hooks): a module is present
  // while the system status holds it.
  return sysStatus() && sysStatus()->modInfoIteratorConst().isMemberOf(ModId(modId));
}

Qit::Ptr<Qit::Entity> FeatureAgentBase::sharedEntityIs(Qit::Name const& name, Qit::String8 const& typeName) {
  return centralChipState().sharedEntities->entityIs(name, typeName);
}

Qit::Ptr<Qit::Entity> FeatureAgentBase::sharedEntity(Qit::Name const& name) const {
  return centralChipState().sharedEntities->entityRef(name);
}

// Each phase tests its condition again, because the timer may fire before that condition holds.
void FeatureAgentBase::handleStep() {
  Qit::Ptr<FeatureAgentBase> self(this);
  switch (phase_) {
    case Phase::idle: {
      if (!initialized()) return;
      QIT_ASSERT(entityManager());
      // Advanced before the hook, so a step scheduled from within doInit cannot start the mounting
      // again.
      phase_ = Phase::mounting;
      mountGroup_ = Hivedb::MountGroup::mountGroupIs(entityManager());
      // Attached before the commit, so a completion during doCommit is not missed.
      mountGroupReactor_ = new QitMountGroupDone(mountGroup_, [this] { scheduleStep(); });
      QTRACE(th(), 5, name() << " doInit");
      doInit(mountGroup_);
      mountGroup_->doCommit();
      return;
    }
    case Phase::mounting: {
      if (!mountGroup_ || mountGroup_->status() == Hivedb::mountInProgress_) return;
      phase_ = Phase::waitingForSystem;
      QTRACE(th(), 5, name() << " doMountsComplete " << mountGroup_->status());
      doMountsComplete(mountGroup_->status(), entityManager());
      // Subscribed before the attempt below: if the status is not initialised yet, its later
      // initialisation schedules another step.
      if (!sysStatusReactor_ && sysStatus()) sysStatusReactor_ = new QitSysStatus(sysStatus(), this);
      maybeActivate();
      return;
    }
    case Phase::waitingForSystem:
      maybeActivate();
      return;
    case Phase::active:
      return;
  }
}

// Callable at any time: outside waitingForSystem it returns. As phase_ changes before
// doAgentActive, a nested call cannot activate twice.
void FeatureAgentBase::maybeActivate() {
  if (phase_ != Phase::waitingForSystem || !agentMountsComplete_) return;
  if (!sysStatus() || !sysStatus()->initialized()) return;
  phase_ = Phase::active;
  QTRACE(th(), 5, name() << " doAgentActive");
  doAgentActive();
  // Set after the hook, so whoever watches running finds the agent already active.
  runningIs(true);
  doUpdateWarm();
}

}  // namespace KeldaCentral
