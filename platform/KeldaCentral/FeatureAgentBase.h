// The central chip library's feature agent base: the base of every chip feature agent (the layer-2
// agent and its sub-agents), a framework entity the host creates by type name.
//
// Life cycle, driven on the event loop once the host (or a parent agent) sets `initialized`:
//   1. doInit(group): the agent declares its mounts in `doAgentInit(group)`; the base commits the group;
//   2. when the group completes: doMountsComplete(status, em): on success the base takes the port-channel
//      hardware configuration the agent mounted at "hardware/lag/config" (`hwLagConfig`, null when the
//      agent mounted none); then `doAgentMountsComplete(status, em)` and, on success,
//      `agentMountsCompleteIs(true)`;
//   3. once the system status is initialised: `doAgentActive()`, then `running` is set and
//      `doUpdateWarm()` asks the agent to decide its warm state (the host asks again whenever it wants the
//      decision renewed).
// Each step runs on its own pass of the loop, never inside the change that caused it, so a broken
// invariant in a hook reaches the loop's caller.
//
// Chips: `moduleSmIs(agent, sysStatus)` builds the module state machine over the system status; while
// `modNotification` is on it turns each module that appears in the status into
// `preHandleModuleInsertion`, `handleModule(info, cop, true)` and `postHandleModuleInsertion`, each module
// that goes into `preHandleModuleDeletion`, `handleModule(info, cop, false)` and
// `postHandleModuleDeletion`, and the status's `modulesComplete` into `processModuleComplete()`. Module
// notifications switched on later deliver the modules already present.
//
// Parity: once the agent's mounts are complete and `parityNotification` is on, the base's parity event
// machine hands the key of every parity event the common data (`fcsd`) holds, and of each one filed or
// changed there later, to the agent's `handleParityEvent(key)`; a removed event is not handed on.
//
// Port-channels: the chip layer reports a port-channel's change of form (its trunk id or its member ports)
// with `reportLagTransition`; every feature agent of the process (`agentDir`) whose `lagNotification` is on
// hears it in `handleLagTransition`, the others not at all.
//
// Attributes the agents read: `sysStatus`, `miscConfig`, `fcsd` (shared by all agents of the process:
// taken at construction from the central chip state), `hwLagConfig`, `agentDir` (where sub-agents are
// created), `startedAsStandby`, `modNotification`, `parityNotification`, `lagNotification`,
// `agentMountsComplete`, `running`, the module offsets (`modOffset`) and the shared entities
// (`sharedEntityIs(name, type)`).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "AgentBase/CAgent.h"
#include "Hivedb/MountGroup.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/FeatureAgentLagHelper.h"
#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/SystemStatus.h"
#include "Ozo/OzoParityEvent.h"
#include "Qit/Clock.h"
#include "Qit/Dir.h"
#include "Records/HardwareLag.h"
#include "Records/Nexo.h"
#include "SchanAccel/Coprocessor.h"

namespace KeldaCentral {

class FeatureAgentBase;

// The process-wide state of the central chip library that every feature agent shares. The host sets it
// up before it creates agents; the test host gives each test a fresh one.
struct CentralChipState {
  Qit::Ptr<SCSystemStatus> sysStatus;
  Qit::Ptr<KeldaMiscConfig> miscConfig;
  Qit::Ptr<FeatureAgentCommonSmData> fcsd;
  Qit::Ptr<SCLagStatusDir> scls;
  Qit::Ptr<Qit::Dir> agentDir;
  Qit::Ptr<Qit::Dir> sharedEntities;
};
CentralChipState& centralChipState();
// The chip layer's report that port-channel `intf` went from trunk `oldLag` with `oldPorts` to trunk `lag`
// with `ports`: handed to `handleLagTransition` of each agent of `agentDir` whose `lagNotification` is on,
// in the directory's order.
void reportLagTransition(Nexo::IntfId const& intf, KeldaLag oldLag, KeldaPortList const& oldPorts,
                         KeldaLag lag, KeldaPortList const& ports);
// Fresh, empty records.
void centralChipStateReset();

// Turns the system status's modules into an agent's chip hooks (see FeatureAgentBase).
class ModuleSm : public Qit::PtrInterface {
 public:
  QIT_DECLARE(ModuleSm, Qit::PtrInterface, "KeldaCentral::ModuleSm", QIT_NO_ATTRS)
  ModuleSm(FeatureAgentBase* agent, Qit::Ptr<SCSystemStatus const> const& sysStatus);
  ~ModuleSm() override;

  bool isModulePresent(ModId modId) const { return present_.count(modId) != 0; }
  // Looks at the status again on a later pass (the agent's notifications were switched on).
  void scheduleReview();

 private:
  class QitSysStatus;
  class ReviewTimer : public Qit::Clock::NotifieeConst {
   public:
    explicit ReviewTimer(ModuleSm* owner);
    void onTime() override { owner_->handleReview(); }

   private:
    ModuleSm* owner_;
  };
  void handleReview();

  FeatureAgentBase* agent_;
  Qit::Ptr<SCSystemStatus const> sysStatus_;
  Qit::Ptr<QitSysStatus> reactor_;
  ReviewTimer timer_;
  std::map<ModId, std::pair<ModuleInfo, SchanAccel::Coprocessor>> present_;
  bool completeReported_ = false;
};

class FeatureAgentBase : public AgentBase::CAgent {
 public:
#define KELDA_FEATURE_AGENT_BASE_ATTRS(A)                                           \
  A(SCALAR, sysStatus, SysStatus, ::Qit::Ptr<::KeldaCentral::SCSystemStatus const>) \
  A(SCALAR, miscConfig, MiscConfig, ::Qit::Ptr<::KeldaCentral::KeldaMiscConfig>)    \
  A(SCALAR, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)       \
  A(SCALAR, scls, Scls, ::Qit::Ptr<::KeldaCentral::SCLagStatusDir const>)           \
  A(SCALAR, hwLagConfig, HwLagConfig, ::Qit::Ptr<::Hardware::Lag::Config const>)    \
  A(SCALAR, startedAsStandby, StartedAsStandby, bool, false)                        \
  A(SCALAR, parityNotification, ParityNotification, bool, false)                    \
  A(SCALAR, lagNotification, LagNotification, bool, false)                          \
  A(SCALAR, running, Running, bool, false)                                          \
  A(CHILD, moduleSm, ModuleSm, ::KeldaCentral::ModuleSm)                            \
  A(COLL, modOffsetMap, ModOffsetMap, ::Qit::HashMap, ::Qit::U16, ::Qit::U16)
  QIT_DECLARE(FeatureAgentBase, AgentBase::CAgent, "KeldaCentral::FeatureAgentBase",
              KELDA_FEATURE_AGENT_BASE_ATTRS)
#undef KELDA_FEATURE_AGENT_BASE_ATTRS

  ~FeatureAgentBase() override;

  // ---- hooks the host calls (the agent overrides them) ----
  virtual void doInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) { doAgentInit(mountGroup); }
  virtual void doMountsComplete(Hivedb::MountStatus status, Qit::Ptr<Hivedb::EntityManager> const& em);
  virtual void doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) { (void)mountGroup; }
  virtual void doAgentMountsComplete(Hivedb::MountStatus status, Qit::Ptr<Hivedb::EntityManager> const& em) {
    (void)status;
    (void)em;
  }
  virtual void doAgentActive() {}
  virtual void doAgentStandby() {}
  virtual void preHandleModuleInsertion(ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop) {
    (void)modInfo;
    (void)cop;
  }
  virtual void postHandleModuleInsertion(ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop) {
    (void)modInfo;
    (void)cop;
  }
  virtual void preHandleModuleDeletion(ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop) {
    (void)modInfo;
    (void)cop;
  }
  virtual void postHandleModuleDeletion(ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop) {
    (void)modInfo;
    (void)cop;
  }
  virtual void handleModule(ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop, bool inserted) {
    (void)modInfo;
    (void)cop;
    (void)inserted;
  }
  virtual void processModuleComplete() {}
  virtual void handleLagTransition(Nexo::IntfId intf, KeldaLag oldLag, KeldaPortList const& oldPortList,
                                   KeldaLag lag, KeldaPortList const& portList) {
    (void)intf;
    (void)oldLag;
    (void)oldPortList;
    (void)lag;
    (void)portList;
  }
  virtual void handleParityEvent(Ozo::ParityEvent::Key const& key) { (void)key; }
  // The agent's port-channel hardware helper; none by default.
  virtual Qit::Ptr<OzoHelperLagHwSm> lagHelper() const { return {}; }

  // ---- what the agents call ----
  // The port-channel status directory under its other name.
  Qit::Ptr<SCLagStatusDir const> const& kcls() const { return scls(); }
  // The directory in which agents are created (the process's; not held, since it holds the agents).
  Qit::Ptr<Qit::Dir> agentDir() const { return centralChipState().agentDir; }
  bool agentMountsComplete() const { return agentMountsComplete_; }
  virtual void agentMountsCompleteIs(bool value);
  bool modNotification() const { return modNotification_; }
  void modNotificationIs(bool value);
  // The base's parity event handling starts once the agent's mounts are complete and parity
  // notifications are on (both call it); from then on it stays on for the agent's life.
  void maybeInitParityEventSm();
  bool parityEventSmInitialized() const { return parityEventSmInitialized_; }
  // Whether the chip module is in: by the agent's module machine, or for a sub-agent (which has none) by
  // the system status.
  bool isModulePresent(unsigned int modId) const;

  // Module offsets: module id to offset; a module without one reads 0.
  Qit::U16 modOffset(Qit::U16 module) const { return modOffsetMap(module); }
  virtual void modOffsetIs(Qit::U16 module, Qit::U16 offset) { modOffsetMapIs(module, offset); }
  virtual void modOffsetDel(Qit::U16 module) { modOffsetMapDel(module); }
  ModOffsetMapIteratorConst modOffsetIteratorConst() const { return modOffsetMapIteratorConst(); }

  // Shared entities: kept by name for every agent of the process; `sharedEntityIs` makes one of a type
  // (or returns the one of that name, or raises the name-in-use error when that one is of another type).
  Qit::Ptr<Qit::Entity> sharedEntityIs(Qit::Name const& name, Qit::String8 const& typeName);
  Qit::Ptr<Qit::Entity> sharedEntity(Qit::Name const& name) const;

  // Where the life cycle stands.
  enum class Phase { idle, mounting, waitingForSystem, active };
  Phase phase() const { return phase_; }
  // Runs `doAgentActive` when the system status is initialised (the host's activation step); the life
  // cycle calls it after the mounts completed.
  void maybeActivate();

 protected:
  explicit FeatureAgentBase(Qit::Name const& name);

 private:
  class QitAgentSelf;
  class QitSysStatus;
  class QitParitySelf;
  class QitParityEvents;
  // Queues one event key for the next loop pass (once, however often it changes before then).
  void queueParityEvent(Ozo::ParityEvent::Key const& key);
  // Hands each queued key on whose event the common data still holds.
  void deliverParityEvents();
  class StepTimer : public Qit::Clock::NotifieeConst {
   public:
    StepTimer(FeatureAgentBase* owner, void (FeatureAgentBase::*step)());
    void onTime() override { (owner_->*step_)(); }

   private:
    FeatureAgentBase* owner_;
    void (FeatureAgentBase::*step_)();
  };
  void handleInitialized();
  void handleStep();
  void scheduleStep() { stepTimer_.timeMinIs(Qit::now()); }

  bool agentMountsComplete_ = false;
  bool modNotification_ = false;
  bool parityEventSmInitialized_ = false;
  Phase phase_ = Phase::idle;
  Qit::Ptr<Hivedb::MountGroup> mountGroup_;
  bool mountsDone_ = false;
  Qit::Ptr<QitAgentSelf> selfReactor_;
  Qit::Ptr<QitParitySelf> paritySelfReactor_;
  Qit::Ptr<QitParityEvents> parityEventsReactor_;
  Qit::Ptr<QitSysStatus> sysStatusReactor_;
  Qit::Ptr<Qit::PtrInterface::NotifieeConst> mountGroupReactor_;
  StepTimer stepTimer_;
  StepTimer parityTimer_;
  std::vector<Ozo::ParityEvent::Key> pendingParityEvents_;
};

}  // namespace KeldaCentral
