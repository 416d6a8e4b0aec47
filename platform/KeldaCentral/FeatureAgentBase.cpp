#include "KeldaCentral/FeatureAgentBase.h"

#include <vector>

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

CentralChipState& centralChipState() {
  static CentralChipState state = freshCentralChipState();
  return state;
}

void centralChipStateReset() { centralChipState() = freshCentralChipState(); }

// ---- ModuleSm ----

class ModuleSm::QitSysStatus : public SCSystemStatus::NotifieeConst {
 public:
  QitSysStatus(Qit::Ptr<SCSystemStatus const> const& s, ModuleSm* owner)
      : NotifieeConst(owner), owner_(owner) {
    notifierIs(s);
  }
  void onModInfo(ModId) override { owner_->scheduleReview(); }
  void onCoprocessor(ModId) override { owner_->scheduleReview(); }
  void onModulesComplete() override { owner_->scheduleReview(); }

 private:
  ModuleSm* owner_;
};

ModuleSm::ReviewTimer::ReviewTimer(ModuleSm* owner)
    : NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}

ModuleSm::ModuleSm(FeatureAgentBase* agent, Qit::Ptr<SCSystemStatus const> const& sysStatus)
    : agent_(agent), sysStatus_(sysStatus), timer_(this) {
  if (sysStatus_) reactor_ = new QitSysStatus(sysStatus_, this);
  scheduleReview();
}

ModuleSm::~ModuleSm() {
  if (reactor_) reactor_->notifierIs(nullptr);
}

void ModuleSm::scheduleReview() { timer_.timeMinIs(Qit::now()); }

void ModuleSm::handleReview() {
  if (!agent_ || !sysStatus_ || !agent_->modNotification()) return;
  Qit::Ptr<ModuleSm> self(this);
  // Modules that went, or whose information changed: their removal first.
  std::vector<ModId> gone;
  for (auto const& [modId, known] : present_) {
    ModuleInfo now = sysStatus_->modInfo(modId);
    if (!(now == known.first) || !(sysStatus_->coprocessor(modId) == known.second)) gone.push_back(modId);
  }
  for (ModId modId : gone) {
    auto it = present_.find(modId);
    auto [info, cop] = it->second;
    present_.erase(it);
    QTRACE(th(), 5, agent_->name() << " module " << modId << " removed");
    agent_->preHandleModuleDeletion(info, cop);
    agent_->handleModule(info, cop, false);
    agent_->postHandleModuleDeletion(info, cop);
  }
  // Modules that came, in the order the status lists them.
  std::vector<ModuleInfo> came;
  for (auto it = sysStatus_->modInfoIteratorConst(); it; ++it) {
    if (!present_.count(it.key())) came.push_back(it.value());
  }
  for (ModuleInfo const& info : came) {
    SchanAccel::Coprocessor cop = sysStatus_->coprocessor(info.modId());
    present_[info.modId()] = {info, cop};
    QTRACE(th(), 5, agent_->name() << " module " << info.modId() << " inserted");
    agent_->preHandleModuleInsertion(info, cop);
    agent_->handleModule(info, cop, true);
    agent_->postHandleModuleInsertion(info, cop);
  }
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

FeatureAgentBase::StepTimer::StepTimer(FeatureAgentBase* owner)
    : NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}

FeatureAgentBase::FeatureAgentBase(Qit::Name const& name) : AgentBase::CAgent(name), stepTimer_(this) {
  CentralChipState& central = centralChipState();
  sysStatusIs(central.sysStatus);
  miscConfigIs(central.miscConfig);
  fcsdIs(central.fcsd);
  sclsIs(central.scls);
  cellPathIs("cell/" + std::to_string(1));
  selfReactor_ = new QitAgentSelf(this);
}

FeatureAgentBase::~FeatureAgentBase() {
  if (selfReactor_) selfReactor_->notifierIs(nullptr);
  if (sysStatusReactor_) sysStatusReactor_->notifierIs(nullptr);
  if (mountGroupReactor_) mountGroupReactor_->notifierIs(nullptr);
}

void FeatureAgentBase::doMountsComplete(Hivedb::MountStatus status,
                                        Qit::Ptr<Hivedb::EntityManager> const& em) {
  doAgentMountsComplete(status, em);
  if (status == Hivedb::mountSuccess_) agentMountsCompleteIs(true);
}

void FeatureAgentBase::agentMountsCompleteIs(bool value) {
  if (agentMountsComplete_ == value) return;
  agentMountsComplete_ = value;
  changeCountInc();
}

void FeatureAgentBase::modNotificationIs(bool value) {
  if (modNotification_ == value) return;
  modNotification_ = value;
  changeCountInc();
  if (value && moduleSm()) moduleSm()->scheduleReview();
}

void FeatureAgentBase::maybeInitParityEventSm() {
  if (parityEventSmInitialized_ || !agentMountsComplete_) return;
  parityEventSmInitialized_ = true;
  QTRACE(th(), 5, name() << " parity event handling started");
}

bool FeatureAgentBase::isModulePresent(unsigned int modId) const {
  if (modId > ModId::max() || !moduleSm()) return false;
  return moduleSm()->isModulePresent(ModId(modId));
}

Qit::Ptr<Qit::Entity> FeatureAgentBase::sharedEntityIs(Qit::Name const& name, Qit::String8 const& typeName) {
  return centralChipState().sharedEntities->entityIs(name, typeName);
}

Qit::Ptr<Qit::Entity> FeatureAgentBase::sharedEntity(Qit::Name const& name) const {
  return centralChipState().sharedEntities->entityRef(name);
}

void FeatureAgentBase::handleStep() {
  Qit::Ptr<FeatureAgentBase> self(this);
  switch (phase_) {
    case Phase::idle: {
      if (!initialized()) return;
      QIT_ASSERT(entityManager());
      phase_ = Phase::mounting;
      mountGroup_ = Hivedb::MountGroup::mountGroupIs(entityManager());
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

void FeatureAgentBase::maybeActivate() {
  if (phase_ != Phase::waitingForSystem || !agentMountsComplete_) return;
  if (!sysStatus() || !sysStatus()->initialized()) return;
  phase_ = Phase::active;
  QTRACE(th(), 5, name() << " doAgentActive");
  doAgentActive();
  runningIs(true);
  doUpdateWarm();
}

}  // namespace KeldaCentral
