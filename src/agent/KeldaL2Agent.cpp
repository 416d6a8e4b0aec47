/*
 * Runs the layer-2 feature agent, which owns the shared records and state machines and delegates
 * module work to a unicast and a multicast sub-agent. Init requests the mounts; activation fetches
 * them, builds the machines in dependency order, then creates and starts the sub-agents with
 * pointers to the shared objects. Module events are forwarded to both sub-agents. Module and
 * parity notifications stay off until the agent and both sub-agents have reported their mounts
 * complete, whichever reports last.
 */
#include "agent/KeldaL2Agent.h"

#include <cstdlib>

#include "AgentBase/Cell.h"
#include "Blinklog/Blinklog.h"
#include "Hivedb/Mount.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/Trace.h"
#include "Quill/QitQuillMount.h"
#include "agent/KeldaL2AgentFaces.h"
#include "common/KeldaL2Helper.h"
#include "mac/machine/KeldaL2MacAddrSm.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  // A function-local static is built on first use, so tracing does not depend on the order of
  // static initialization.
  static Qit::TraceHandle handle("KeldaL2Agent", false);
  return handle;
}

#define KELDA_L2_AGENT_TRACE(level, text) QTRACE(_defaultTraceHandle(), level, text)

Qit::String8 fatalErrorPath() {
  // In cell 1 this gives "cell/1/fatalError/config/request/KeldaL2". The mount table and the fetch
  // in activation both call it, so the two paths cannot drift apart.
  return "cell/" + std::to_string(Cell::cellId()) + "/fatalError/config/request/KeldaL2";
}

}  // namespace

QIT_DEFINE_TYPE_OF(KeldaL2::KeldaL2Agent, "KeldaL2::KeldaL2Agent", "KeldaCentral::FeatureAgentBase")

Qit::Ptr<Qit::Entity> KeldaL2Agent::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  // Creation by type name goes through the same factory as direct creation; the directory argument
  // is not used.
  return keldaL2AgentFactory(name);
}

Qit::Ptr<KeldaL2Agent> keldaL2AgentFactory(Qit::Name name) { return new KeldaL2Agent(name); }

KeldaL2Agent::KeldaL2Agent(Qit::Name const& name) : KeldaCentral::FeatureAgentBase(name) {
  // Starts off; maybeEnableNotifications turns it on once all three mounts-complete flags are
  // true.
  modNotificationIs(false);
}

KeldaL2Agent::~KeldaL2Agent() {
  // The owned children, in declaration order.
  intfVlanIdDataDel();
  l2xStagingConfigDel();
  l2mcStagingConfigDel();
  l2StagingStatusDel();
  timerWheelDel();
  // The typed empty pointer selects the plain setter. The overload taking a name would build a
  // helper instead of dropping one.
  keldaMacAddrSmHelperIs(Qit::Ptr<KeldaL2MacAddrSmHelper>());
  cliRequestDirSmDel();
  stormControlDropSmDel();
  cliCallbackDel();
  // Typed for the same reason: the other overload takes a clock and builds a new machine.
  l2CapacitySmIs(Qit::Ptr<KeldaL2CapacitySm>());
  bootStagesHelperDel();
  ozoParitySmDel();
  l2StagingSmDel();
  flowdexL2McastHelperSmDel();
  // Then the references, from the last declared to the first. The sub-agents are only released: they
  // belong to the agent directory.
  fatalErrorIs(nullptr);
  fxL2McastConfigSliceDirIs(nullptr);
  parityEventStatusDirIs(nullptr);
  l2CapacityStatusIs(nullptr);
  stormControlAllStatusIs(nullptr);
  stormControlStatusDirIs(nullptr);
  stormControlConfigIs(nullptr);
  cliRequestStatusIs(nullptr);
  cliRequestDirIs(nullptr);
  multicastAgentIs(nullptr);
  unicastAgentIs(nullptr);
  flowL2McastStatusIs(nullptr);
  trunkMapTblMgrIs(nullptr);
  mlagStatusIs(nullptr);
  vfiMcastMacAddrStatusIs(nullptr);
  mcastMacAddrStatusIs(nullptr);
  bridgingConfigIs(nullptr);
}

template <class T>
Qit::Ptr<T> KeldaL2Agent::fetch(Qit::String8 const& path) const {
  // Without an entity manager every fetch yields null, so a caller that dereferences the result
  // has to test it first.
  if (!entityManager()) return nullptr;
  return entityManager()->template getEntity<T>(path);
}

// ---- init and mounts ----

void KeldaL2Agent::doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) {
  KELDA_L2_AGENT_TRACE(5, "doAgentInit");

  // Only the variable's presence counts: BLINKLOG_DISABLE set to an empty value or to 0 still
  // turns the log off.
  if (!std::getenv("BLINKLOG_DISABLE")) {
    Qit::String8 name = agentHivedbName();
    // An agent named "L2" logs to "L2-%d.blg" when BLINKLOGDIR is unset, and to "L2.blg" when it
    // is set.
    if (!std::getenv("BLINKLOGDIR")) name += "-%d";
    name += ".blg";
    Blinklog::initialize(name.c_str(), Blinklog::SizeSpec{128, 320, 320, 320, 320, 320, 320, 640, 640, 640},
                         nullptr, 0, 24);
  }

  Qit::ActivityFacility::activityManagerConfig()->useEpollIs(true);

  Qit::String8 const& cell = cellPath();
  struct Row {
    Qit::String8 path;
    char const* type;
    char const* mode;
  };
  // Activation fetches these records by path, so a path changed here must be changed there too.
  // The trunk-map row carries stars after globalStatus and sourceTrunkMap, while its fetch names
  // the same path without them.
  Row const mounts[] = {
      {"hardware/ozo/parity/slice", "Qit::Dir", "ri"},
      {"bridging/config", "Bridging::Config", "r"},
      {cell + "/agent/commandRequest/config/keldaL2", "Qit::Dir", "ri"},
      {cell + "/agent/commandRequest/status/keldaL2", "Agent::AgentCommandRequestStatus", "wi"},
      {"hardware/kelda/centralStatus/feature/l2/fxL2McastConfigSliceDir", "Qit::Dir", "ri"},
      {"hardware/kelda/centralStatus/feature/l2/flowL2McastStatus", "KeldaL2::FlowL2McastStatus", "w"},
      {"mlag/status", "Mlag::Status", "r"},
      {cell + "/stage/boot/config/inputDir/KeldaL2", "Stage::AgentConfig", "wcf"},
      {cell + "/stage/boot/progress", "Stage::ProgressDir", "r"},
      {cell + "/stage/boot/status", "Stage::Status", "r"},
      {"bridging/stormcontrol/status/slice", "Qit::Dir", "ri"},
      {"bridging/stormcontrol/status/all", "Bridging::StormControl::AllStatus", "cw"},
      {"bridging/stormcontrol/config", "Bridging::StormControl::Config", "r"},
      {"hardware/kelda/globalStatus*/keldalag/tableMgrDir/sourceTrunkMap*/KeldaL2",
       "KeldaCentral::PortTabWriteRequestDir", "cw"},
      {fatalErrorPath(), "Stage::FatalError", "fcw"},
      {"hardware/capacity/status/l2", "OzoCapacity::TableCapacity", "w"},
  };
  for (Row const& m : mounts) mountGroup->doMount(Hivedb::Mount(m.path, m.type, m.mode));
}

void KeldaL2Agent::doAgentMountsComplete(Hivedb::MountStatus mountStatus,
                                         Qit::Ptr<Hivedb::EntityManager> const&) {
  KELDA_L2_AGENT_TRACE(5, "doAgentMountsComplete");
  // A failed mount has no recovery path here; any status but success trips the assertion.
  QIT_ASSERT(mountStatus == Hivedb::mountSuccess_);
}

void KeldaL2Agent::agentMountsCompleteIs(bool value) {
  if (value == agentMountsComplete()) return;
  // The base setter runs first because maybeEnableNotifications reads the flag back through
  // agentMountsComplete().
  KeldaCentral::FeatureAgentBase::agentMountsCompleteIs(value);
  maybeInitParityEventSm();
  maybeEnableNotifications();
}

// The conversion to the base needs the complete class, so code that has only a forward declaration
// of the agent can call this instead.
L2TopAgentIf* topAgentIf(KeldaL2Agent* agent) { return agent; }

void KeldaL2Agent::unicastAgentMountsCompleteIs(bool value) {
  if (value == unicastAgentMountsComplete_) return;
  // Stored before the check at the end, which reads the field. The early return above keeps a
  // repeated value from counting as a change or running the check again.
  unicastAgentMountsComplete_ = value;
  changeCountInc();
  maybeEnableNotifications();
}

void KeldaL2Agent::multicastAgentMountsCompleteIs(bool value) {
  if (value == multicastAgentMountsComplete_) return;
  multicastAgentMountsComplete_ = value;
  changeCountInc();
  maybeEnableNotifications();
}

void KeldaL2Agent::maybeEnableNotifications() {
  // The three setters may run in any order, and each ends here. With agent and unicast true and
  // multicast false this returns; the later multicast call passes. A flag that goes back to false
  // also just returns, leaving notifications as they were.
  if (!agentMountsComplete() || !unicastAgentMountsComplete_ || !multicastAgentMountsComplete_) return;
  KELDA_L2_AGENT_TRACE(5, "maybeEnableNotifications Enable mod and parity notifications");
  modNotificationIs(true);
  // Requested here rather than in activation, so this call too waits for the mounts of both
  // sub-agents.
  moduleSmIs(this, sysStatus());
  if (unicastAgent()) unicastAgent()->parityNotificationIs(true);
  if (multicastAgent()) multicastAgent()->parityNotificationIs(true);
}

// ---- activation ----

void KeldaL2Agent::doAgentActive() {
  KELDA_L2_AGENT_TRACE(5, "doAgentActive : Transitioning to state: Active");
  Qit::String8 const& cell = cellPath();

  // The boot-stage bookkeeping.
  auto bootConfig = fetch<Stage::AgentConfig>(cell + "/stage/boot/config/inputDir/KeldaL2");
  auto bootProgress = fetch<Stage::ProgressDir const>(cell + "/stage/boot/progress");
  auto bootStatus = fetch<Stage::Status const>(cell + "/stage/boot/status");
  // The helper is given this agent because doStage handles the two stages waited for at the end of
  // activation.
  bootStagesHelperIs(Qit::String8("boot"), bootStatus, bootProgress, bootConfig, this);

  // The shared-memory multicast MAC tables: the one this agent publishes into, the VFI one it reads, and the
  // module port bitmaps, which the multicast sub-agent binds itself.
  QitQuill::Mount quill(entityManager());
  quill.handleInitialized();
  {
    QitQuill::MountInfo published(0);
    published.collectionInfoIs(QitQuill::CollectionInfo("mcastMacAddr", 32768));
    quill.doMount("keldaL2/mcastMacAddrStatus", "KeldaL2::McastMacAddrStatus", published);
    quill.doMount("vfi/mcastMacAddrStatus", "KeldaL2::McastMacAddrStatus", QitQuill::MountInfo(1));
    quill.doMount("vfi/modMcIdToPortBitmapDir", "KeldaL2::ModMcIdToPortBitmapDir", QitQuill::MountInfo(2));
  }

  // The process-wide L2 multicast group limit, from the system status.
  QIT_ASSERT(sysStatus()->initialized());
  KELDA_L2_AGENT_TRACE(5, "L2Mc size: " << sysStatus()->l2McTableSize());
  // Set before the sub-agents are created, so the limit is already in place when they start.
  MaxL2MulticastGroupsAllIs(sysStatus()->l2McTableSize());

  bridgingConfigIs(fetch<Bridging::Config const>("bridging/config"));
  // The two tables share one record type: the agent's own is held writable, the VFI one as const.
  mcastMacAddrStatusIs(quill.getEntity<McastMacAddrStatus>("keldaL2/mcastMacAddrStatus"));
  vfiMcastMacAddrStatusIs(quill.getEntity<McastMacAddrStatus const>("vfi/mcastMacAddrStatus"));
  mlagStatusIs(fetch<Mlag::Status const>("mlag/status"));

  // Needed before the MAC helper and the multicast sub-agent, which are both handed this wheel.
  timerWheelIs(Qit::Ptr<Qit::ActivityConfig>(), Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()),
               10u, 655350u, true, 1024u);

  // These three must exist before the MAC helper, the staging machine and the multicast start that
  // take them. doStage also asserts that the two configurations are present.
  l2xStagingConfigIs();
  l2mcStagingConfigIs();
  l2StagingStatusIs();

  // The agent starts with no pending source trunk-map write.
  trunkMapTblMgrIs(fetch<KeldaCentral::PortTabWriteRequestDir>(
      "hardware/kelda/globalStatus/keldalag/tableMgrDir/sourceTrunkMap/KeldaL2"));
  if (trunkMapTblMgr()) trunkMapTblMgr()->requestDelAll();

  fxL2McastConfigSliceDirIs(
      fetch<Qit::Dir const>("hardware/kelda/centralStatus/feature/l2/fxL2McastConfigSliceDir"));
  flowL2McastStatusIs(
      fetch<KeldaL2::FlowL2McastStatus>("hardware/kelda/centralStatus/feature/l2/flowL2McastStatus"));

  intfVlanIdDataIs(Qit::Name("ozoIntfVlanIdData"));
  // The table is attached before either start method runs, since both sub-agents receive this same
  // data object.
  intfVlanIdData()->tableIs(new IntfVlanId::Table("intfVlanIdTbl"));

  stormControlConfigIs(fetch<Bridging::StormControl::Config const>("bridging/stormcontrol/config"));
  stormControlStatusDirIs(fetch<Qit::Dir>("bridging/stormcontrol/status/slice"));
  stormControlAllStatusIs(fetch<Bridging::StormControl::AllStatus>("bridging/stormcontrol/status/all"));

  // Both stages are reported complete at once, without waiting for anything. Only the two
  // reconcile stages further down are waited for.
  bootStagesHelper()->doStageComplete("HardwareAgent");
  bootStagesHelper()->doStageComplete("FeatureAgent");

  // The MAC address state machine, before the sub-agents.
  keldaMacAddrSmHelperIs(Qit::Name("macHelper"));

  // The sub-agents, created by type name in the agent directory.
  QIT_ASSERT(agentDir());
  agentDir()->entityIs("unicast", "KeldaL2::UnicastAgent");
  // The directory hands back a generic entity. If it is not of the expected base, the cast gives
  // null and the assertion below catches it.
  unicastAgentIs(
      Qit::Ptr<UnicastAgentBase>(dynamic_cast<UnicastAgentBase*>(agentDir()->entityRef("unicast").ptr())));
  QIT_ASSERT(unicastAgent());
  unicastAgent()->l2AgentIs(this);
  unicastAgent()->trunkMapTblMgrIs(trunkMapTblMgr());

  agentDir()->entityIs("multicast", "KeldaL2::MulticastAgent");
  multicastAgentIs(Qit::Ptr<MulticastAgentBase>(
      dynamic_cast<MulticastAgentBase*>(agentDir()->entityRef("multicast").ptr())));
  QIT_ASSERT(multicastAgent());
  // Set before startMulticast, because the sub-agent's mounts-complete hook can call back into
  // this agent to build the flow port-group machine.
  multicastAgent()->l2AgentIs(this);

  l2StagingSmIs(this, Qit::Ptr<L2xStagingConfig const>(l2xStagingConfig()),
                Qit::Ptr<L2mcStagingConfig const>(l2mcStagingConfig()), l2StagingStatus());

  // The start methods pass on the pointers the agent holds at this moment, so whatever a sub-agent
  // needs must be set above this line. A record fetched later is not handed over.
  startUnicast();
  startMulticast();
  // The flow port-group machine, unless the multicast sub-agent made it from its mounts-complete hook.
  if (multicastAgentMountsComplete_ && !flowdexL2McastHelperSm() && multicastAgent())
    flowdexL2McastHelperSmIs(multicastAgent()->commonMulticastData());

  // Debug-command requests.
  cliRequestDirIs(fetch<Qit::Dir>(cell + "/agent/commandRequest/config/keldaL2"));
  cliRequestStatusIs(fetch<Agent::AgentCommandRequestStatus>(cell + "/agent/commandRequest/status/keldaL2"));
  cliRequestDirSmIs(static_cast<Qit::ActivityConfig*>(nullptr), Qit::Ptr<Qit::Dir const>(cliRequestDir()));
  // Attached before the callback below, so the status record is in place by the time requests can
  // be dispatched.
  cliRequestDirSm()->statusIs(cliRequestStatus());

  stormControlDropSmIs(stormControlStatusDir(), stormControlAllStatus(), stormControlConfig());

  // The debug-command dispatcher: requests reach it from here on.
  cliCallbackIs(Qit::Name("keldaL2Cli"), Qit::String8("keldaL2"), this);
  cliRequestDirSm()->agentCommandCallbackIs(cliCallback());

  parityEventStatusDirIs(fetch<Qit::Dir>("hardware/ozo/parity/slice"));
  ozoParitySmIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd()), parityEventStatusDir());
  fatalErrorIs(fetch<Stage::FatalError>(fatalErrorPath()));
  // Must precede the capacity machine, which receives this pointer when it is built.
  l2CapacityStatusIs(fetch<OzoCapacity::TableCapacity>("hardware/capacity/status/l2"));

  // doStage answers each of these stages by marking the matching staging configuration, l2x for
  // the MAC stage and l2mc for the multicast one.
  bootStagesHelper()->waitForStage("L2MacAddrSmReconcile");
  bootStagesHelper()->waitForStage("L2McastSmReconcile");

  // The capacity machine is the last thing built.
  l2CapacitySmIs(Qit::Ptr<Qit::Clock const>(Qit::activityManager()->clock()));
  // The shared-memory mount goes with this scope; the tables stay mounted.
}

void KeldaL2Agent::flowdexL2McastHelperSmIs(KeldaL2CommonMulticastData* scmd) {
  // Both the multicast sub-agent's hook and activation may ask for this machine. The first call
  // with data builds it; later calls, and calls with null data, do nothing.
  if (flowdexL2McastHelperSm() || !scmd) return;
  KELDA_L2_AGENT_TRACE(5, "flowdexL2McastHelperSmIs");
  // Not a recursion: the argument is a finished machine, so this resolves to the plain setter. The
  // slice directory and flow status must have been fetched before, as they are passed in here.
  flowdexL2McastHelperSmIs(FlowdexL2McastHelperSm::FlowdexL2McastHelperSmIs(
      Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(fcsd()), fcsd(), fxL2McastConfigSliceDir(),
      flowL2McastStatus(), Qit::Ptr<KeldaL2CommonMulticastData>(scmd)));
}

Qit::Ptr<FlowdexL2McastHelperSm> KeldaL2Agent::flowdexL2McastHelperSmDel() {
  // Holding the old machine in a local keeps it alive past the clearing of the member, so the
  // caller decides when it goes.
  Qit::Ptr<FlowdexL2McastHelperSm> old = flowdexL2McastHelperSm();
  flowdexL2McastHelperSmIs(Qit::Ptr<FlowdexL2McastHelperSm>());
  return old;
}

void KeldaL2Agent::keldaMacAddrSmHelperIs(Qit::Name const& name) {
  // An existing helper is kept, even if the name differs.
  if (keldaMacAddrSmHelper()) return;
  Qit::Ptr<KeldaCentral::KeldaMiscConfig> const misc = miscConfig();
  // The miscellaneous configuration may be null, in which case mode 0 is passed. The timer wheel,
  // staging records and bridging configuration are read now, so they must be set first.
  keldaMacAddrSmHelperIs(Qit::Ptr<KeldaL2MacAddrSmHelper>(keldaL2MacAddrSmHelperFactory(
      name, timerWheel(), fcsd(), misc ? misc->uftMode() : 0u, l2xStagingConfig(),
      Qit::Ptr<L2StagingStatus const>(l2StagingStatus()), misc, bridgingConfig())));
}

void KeldaL2Agent::l2CapacitySmIs(Qit::Ptr<Qit::Clock const> const& clock) {
  // Asking again with the same clock keeps the running machine; a different clock builds a new one
  // that replaces it.
  if (l2CapacitySm() && l2CapacitySm()->clock() == clock) return;
  Qit::Ptr<KeldaL2CapacitySm> sm = KeldaL2CapacitySm::KeldaL2CapacitySmIs(l2CapacityStatus(), clock);
  // The common data and the agent are filled in before the machine is installed, so l2CapacitySm()
  // does not expose it half set up.
  sm->fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const>(fcsd()));
  sm->agentIs(this);
  l2CapacitySmIs(sm);
}

void KeldaL2Agent::startUnicast() {
  KELDA_L2_AGENT_TRACE(5, "startUnicast");
  // Dereferenced without a test: activation has already asserted that the sub-agent exists.
  UnicastAgentBase* u = unicastAgent().ptr();
  u->agentHivedbNameIs(agentHivedbName());
  u->entityManagerIs(entityManager());
  u->bridgingConfigIs(bridgingConfig());
  // Unicast gets the multicast MAC table as const, whereas startMulticast passes the same table
  // writable.
  u->mcastMacAddrStatusIs(Qit::Ptr<McastMacAddrStatus const>(mcastMacAddrStatus()));
  u->vfiMcastMacAddrStatusIs(vfiMcastMacAddrStatus());
  u->mlagStatusIs(mlagStatus());
  u->macAddrSmHelperIs(keldaMacAddrSmHelper());
  u->intfVlanIdDataIs(intfVlanIdData());
  u->startedAsStandbyIs(startedAsStandby());
  // Comes last, so that every input above is in place once the sub-agent counts as initialized.
  u->initializedIs(true);
}

void KeldaL2Agent::startMulticast() {
  KELDA_L2_AGENT_TRACE(5, "startMulticast");
  MulticastAgentBase* m = multicastAgent().ptr();
  m->agentHivedbNameIs(agentHivedbName());
  m->entityManagerIs(entityManager());
  m->bridgingConfigIs(bridgingConfig());
  m->mcastMacAddrStatusIs(mcastMacAddrStatus());
  m->vfiMcastMacAddrStatusIs(vfiMcastMacAddrStatus());
  m->mlagStatusIs(mlagStatus());
  // The timer wheel and the multicast staging records go to this sub-agent only; the MAC helper
  // goes only to unicast.
  m->timerWheelIs(timerWheel());
  m->l2mcStagingConfigIs(l2mcStagingConfig());
  m->l2StagingStatusIs(l2StagingStatus());
  m->intfVlanIdDataIs(intfVlanIdData());
  m->startedAsStandbyIs(startedAsStandby());
  // Last for the same reason as in startUnicast.
  m->initializedIs(true);
}

// ---- chips ----

#define KELDA_L2_AGENT_FORWARD(op)                                                                     \
  void KeldaL2Agent::op(KeldaCentral::ModuleInfo const& modInfo, SchanAccel::Coprocessor const& cop) { \
    KELDA_L2_AGENT_TRACE(5, "KeldaL2Agent::" #op " modId " << modInfo.modId());                        \
    if (multicastAgent()) multicastAgent()->op(modInfo, cop);                                          \
    if (unicastAgent()) unicastAgent()->op(modInfo, cop);                                              \
  }
// Each expansion defines one handler that calls multicast first, then unicast, for insertions and
// deletions alike. A sub-agent that does not exist yet is skipped and the event is not kept for
// it.
KELDA_L2_AGENT_FORWARD(preHandleModuleInsertion)
KELDA_L2_AGENT_FORWARD(postHandleModuleInsertion)
KELDA_L2_AGENT_FORWARD(preHandleModuleDeletion)
KELDA_L2_AGENT_FORWARD(postHandleModuleDeletion)
#undef KELDA_L2_AGENT_FORWARD

void KeldaL2Agent::processModuleComplete() {
  KELDA_L2_AGENT_TRACE(5, "KeldaL2Agent::processModuleComplete");
  if (multicastAgent()) multicastAgent()->processModuleComplete();
  if (unicastAgent()) unicastAgent()->processModuleComplete();
}

// ---- warm state, stages, fatal errors ----

void KeldaL2Agent::doUpdateWarm() {
  KELDA_L2_AGENT_TRACE(5, "doUpdateWarm");
  // All three must be running. If multicast is not, say, only this agent's flag is set to false
  // and the sub-agents' flags are left untouched.
  if (running() && unicastAgent() && unicastAgent()->running() && multicastAgent() &&
      multicastAgent()->running()) {
    KELDA_L2_AGENT_TRACE(5, "doUpdateWarm Setting warm to true");
    // The sub-agents are marked first, so both already read as warm when this agent does.
    unicastAgent()->warmIs(true);
    multicastAgent()->warmIs(true);
    warmIs(true);
  } else {
    warmIs(false);
  }
}

void KeldaL2Agent::doStage(Qit::String8 stageClass, Qit::String8 stage) {
  QIT_ASSERT(stageClass == "boot");
  if (stage == "L2MacAddrSmReconcile") {
    QIT_ASSERT(l2xStagingConfig());
    // Records that the stages the MAC staging depends on are done. The object is the one handed to
    // the MAC helper and the staging machine, so both can see the change.
    l2xStagingConfig()->allDepStagesCompleteIs(true);
  } else if (stage == "L2McastSmReconcile") {
    QIT_ASSERT(l2mcStagingConfig());
    l2mcStagingConfig()->allDepStagesCompleteIs(true);
  } else {
    // Only the two stage names that activation waits for are accepted; any other, such as
    // "FeatureAgent", fails here.
    QIT_ASSERT_TEXT(false, "unknown stage");
  }
}

void KeldaL2Agent::issueFatalErrorRebootRequest(Qit::String8 reason) {
  KELDA_L2_AGENT_TRACE(5, "void KeldaL2::KeldaL2Agent::issueFatalErrorRebootRequest(Qit::String)"
                              << " with reason=" << reason);
  // The record is null until activation has fetched it; a request made before then leaves just the
  // trace line.
  if (!fatalError()) return;
  // The reason is written before the request, so whoever reacts to the request finds the reason
  // already there.
  fatalError()->rebootReasonIs(reason);
  fatalError()->requestRebootIs(Stage::FatalError::ResetMode(1));
}

}  // namespace KeldaL2
