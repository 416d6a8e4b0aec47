/*
 * Builds the multicast side of the layer-2 agent, tears it down and serves its debug commands.
 * doAgentInit requests mounts; doAgentMountsComplete stores the mounted records as attributes and
 * runs the builders, which read their inputs back from those attributes, so a step moved earlier
 * can pick up a null reference. The builders share one pattern: return the object in place if it
 * fits, otherwise make one, store it and return it. The machines meet in shared objects: the
 * private-VLAN state, the agent's own IGMP snooping status, the layer-3 interface table and the
 * common multicast data.
 */
#include "mcastagent/KeldaL2MulticastAgent.h"

#include <string>

#include "Hivedb/EntityManager.h"
#include "Hivedb/MountGroup.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/SystemStatus.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "Quill/QitQuillMount.h"
#include "common/KeldaL2FdWrite.h"
#include "mcast/KeldaL2McastCopyUpdater.h"
#include "mcast/KeldaL2McastDataFactory.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastIntfToBitmap.h"
#include "mcast/KeldaL2McastPlatformHelper.h"

// Ties the type name to the C++ class, so the agent can be created by name through newEntity
// below. The string must stay equal to the one in the class's QIT_DECLARE.
QIT_DEFINE_TYPE_OF(KeldaL2::MulticastAgent, "KeldaL2::MulticastAgent", "KeldaCentral::FeatureAgentBase")
Qit::Ptr<Qit::Entity> KeldaL2::MulticastAgent::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  return KeldaL2::multicastAgentFactory(name);
}

namespace KeldaL2 {

Qit::TraceHandle& multicastAgentTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MulticastAgent");
  return handle;
}

#define KELDA_MCAST_AGENT_TRACE(text) QTRACE(multicastAgentTrace(), 5, text)

namespace {

// The slot is a function-local static, constructed on first use, so a factory can be installed
// during another file's static initialisation whatever the order. There is one slot per process,
// and a later install replaces the earlier one.
MlagHelperFactory& mlagHelperFactorySlot() {
  static MlagHelperFactory factory;
  return factory;
}

}  // namespace

// Takes effect only for helpers made afterwards: mlagHelperIs() reads the slot when it builds, and
// a helper already stored in an agent stays.
void mlagHelperFactoryIs(MlagHelperFactory factory) { mlagHelperFactorySlot() = std::move(factory); }
MlagHelperFactory const& mlagHelperFactory() { return mlagHelperFactorySlot(); }

// ---- the private-VLAN library monitor ----

PrivateVlanLibSmStateMonitor::PrivateVlanLibSmStateMonitor(
    Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState,
    Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig)
    : KeldaCommon::PrivateVlanLibSmStateMonitor(codefState), l2mcStagingConfig_(l2mcStagingConfig) {}

Qit::Ptr<PrivateVlanLibSmStateMonitor> PrivateVlanLibSmStateMonitor::PrivateVlanLibSmStateMonitorIs(
    Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState,
    Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig) {
  Qit::Ptr<PrivateVlanLibSmStateMonitor> monitor =
      new PrivateVlanLibSmStateMonitor(codefState, l2mcStagingConfig);
  // Switched on only after the constructor has returned, because a virtual call made while the
  // base is being constructed would not reach doHandleIdleCodefState below.
  monitor->initializedIs(true);
  return monitor;
}

void PrivateVlanLibSmStateMonitor::doHandleIdleCodefState() {
  KELDA_MCAST_AGENT_TRACE("doHandleIdleCodefState");
  // The staging input is fixed at construction, so a monitor built with a null one never marks
  // anything, even if the agent receives its staging input later.
  if (l2mcStagingConfig_) l2mcStagingConfig_->privateVlanLibSmInitDoneIs(true);
}

// ---- the group face of the debug commands ----

class MulticastAgent::GroupShow : public McastGroupShowIf {
 public:
  // The back pointer is plain because the agent owns this object through groupShow_; a counted one
  // would keep the agent alive for ever.
  explicit GroupShow(MulticastAgent const* agent) : agent_(agent) {}
  KeldaL2McastHelper* mcastHelper() override { return agent_->mcastHelper(); }
  // This and the calls below use the group manager without a null check. Callers must come through
  // mcastGroupShow(), which hands out this face only while a manager exists.
  void showMcastGroupTable(Qit::U32 socket) override { mcastHelper()->showMcastGroupTable(socket); }
  void showMcastGroupTableCount(Qit::U32 socket) override {
    mcastHelper()->showMcastGroupTableCount(socket, Qit::Ptr<McastIds const>());
  }
  void showHardwareMcastGroupTable(Qit::U32 socket, bool showDiff, bool allGroups, Qit::U32 group) override {
    mcastHelper()->showHardwareMcastGroupTable(socket, showDiff, allGroups, group);
  }
  void clearShadowMcastGroupTable(Qit::U32 socket) override {
    mcastHelper()->clearShadowMcastGroupTable(socket);
  }

 private:
  MulticastAgent const* const agent_;
};

McastGroupShowIf* MulticastAgent::mcastGroupShow() const {
  // Decided anew on every call, so a command issued before the data stack is built gets null, and
  // the same command later gets the face.
  return mcastHelper() ? groupShow_.get() : nullptr;
}

// ---- the object ----

Qit::Ptr<MulticastAgent> multicastAgentFactory(Qit::Name const& name) { return new MulticastAgent(name); }

// Passing `this` from the initialiser list is fine here because GroupShow only stores the pointer
// and calls nothing on the unfinished agent.
MulticastAgent::MulticastAgent(Qit::Name const& name)
    : MulticastAgentBase(name), groupShow_(std::make_unique<GroupShow>(this)) {}

MulticastAgent::~MulticastAgent() {
  // The owned children and machines first, in declaration order, then every reference in reverse order.
  ozoL3IntfTableDel();
  // The empty pointers of the machines are typed because the setters share their names with
  // builders. For example, a bare nullptr to mlagStatusSmIs would fit both the setter and the
  // builder that takes an MLAG helper.
  ozoL3IntfSmIs(Qit::Ptr<OzoL3Intf::ConfigSm>());
  scmdDel();
  privateVlanLibStateDel();
  privateVlanLibSmIs(Qit::Ptr<PrivateVlanLib::LibSm>());
  privateVlanLibSmStateMonitorIs(Qit::Ptr<KeldaL2::PrivateVlanLibSmStateMonitor>());
  igmpSnoopingReflectorSmIs(Qit::Ptr<Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm>());
  ozoHelperIgmpSnoopingDel();
  multicastSmIs(Qit::Ptr<Ozo::MulticastSm>());
  igmpSnoopingVlanStatusSmDel();
  mlagHelperIs(Qit::Ptr<MlagHelperIf>());
  pruningSmIs(Qit::Ptr<KeldaCommon::KeldaPruningSm>());
  mlagStatusSmIs(Qit::Ptr<Ozo::MlagStatusSm>());
  igmpSnoopingStatusIs(nullptr);
  intfVlanIdDataIs(nullptr);
  vlanIntfStatusDirIs(nullptr);
  fabricStatusDirIs(nullptr);
  l2StagingStatusIs(nullptr);
  l2mcStagingConfigIs(nullptr);
  timerWheelIs(nullptr);
  mlagStatusIs(nullptr);
  vfiMcastMacAddrStatusIs(nullptr);
  mcastMacAddrStatusIs(nullptr);
  ip6StatusIs(nullptr);
  igmpSnoopingStatusInIs(nullptr);
  igmpSnoopingHwConfigIs(nullptr);
  bridgingConfigIs(nullptr);
  l2ConfigIs(nullptr);
}

// ---- builders ----

Qit::Ptr<OzoL3Intf::ConfigSm> MulticastAgent::ozoL3IntfSmIs(Qit::Ptr<Qit::ActivityConfig> const& activity,
                                                            Ozo::MachineInput const& bridging,
                                                            Ozo::MachineInput const& vlanIntfStatus,
                                                            Ozo::MachineInput const& l3IndexDir,
                                                            Qit::Ptr<OzoL3Intf::Table> const& table,
                                                            bool flag) {
  // The machine in place when built on the same five inputs; the activity configuration is passed on to it.
  if (Qit::Ptr<OzoL3Intf::ConfigSm> const sm = ozoL3IntfSm()) {
    // All four of these must match for reuse; the same table with another vlanIntfStatus gives a
    // new machine. `flag` is not compared, so it matters only when a machine is built.
    if (sm->bridgingConfig() == bridging && sm->vlanIntfStatusDir() == vlanIntfStatus &&
        sm->l3IndexDir() == l3IndexDir && sm->table() == table) {
      sm->qitFwkActivityIs(activity);
      return sm;
    }
  }
  Qit::Ptr<OzoL3Intf::ConfigSm> sm =
      OzoL3Intf::ConfigSm::ConfigSmIs(activity, bridging, vlanIntfStatus, l3IndexDir, table, flag);
  sm->hasNotificationActiveIs(true);
  // This one-argument overload is the plain setter; it replaces the agent's reference to any
  // earlier machine.
  ozoL3IntfSmIs(sm);
  return sm;
}

Qit::Ptr<PrivateVlanLib::LibSm> MulticastAgent::privateVlanLibSmIs() {
  // No input is compared, so a bridgingConfig set after the first call does not reach this machine
  // through the builder. The attribute must be cleared first to get a new one.
  if (privateVlanLibSm()) return privateVlanLibSm();
  Qit::Ptr<PrivateVlanLib::LibSm> sm =
      PrivateVlanLib::LibSm::LibSmIs(bridgingConfig(), privateVlanLibState());
  sm->hasNotificationActiveIs(true);
  privateVlanLibSmIs(sm);
  return sm;
}

Qit::Ptr<KeldaL2::PrivateVlanLibSmStateMonitor> MulticastAgent::privateVlanLibSmStateMonitorIs(
    Qit::Ptr<PrivateVlanLib::CodefState const> const& codefState) {
  // Only the watched state decides reuse; the monitor in place keeps the staging input it was
  // built with.
  if (privateVlanLibSmStateMonitor() && privateVlanLibSmStateMonitor()->codefState() == codefState) {
    return privateVlanLibSmStateMonitor();
  }
  Qit::Ptr<KeldaL2::PrivateVlanLibSmStateMonitor> monitor =
      KeldaL2::PrivateVlanLibSmStateMonitor::PrivateVlanLibSmStateMonitorIs(codefState, l2mcStagingConfig());
  privateVlanLibSmStateMonitorIs(monitor);
  return monitor;
}

Qit::Ptr<Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm> MulticastAgent::igmpSnoopingReflectorSmIs() {
  if (igmpSnoopingReflectorSm()) return igmpSnoopingReflectorSm();
  // Takes the mounted snooping status read-only and the agent's own status as writable. The
  // multicast machine and the VLAN status machine are given the agent's own one, not the mounted
  // one.
  auto sm = Ozo::IgmpSnoopingPrivateVlanReflectorLib::LibSm::LibSmIs(
      privateVlanLibState(), igmpSnoopingStatusIn(), igmpSnoopingStatus());
  sm->hasNotificationActiveIs(true);
  igmpSnoopingReflectorSmIs(sm);
  return sm;
}

Qit::Ptr<Ozo::MulticastSm> MulticastAgent::multicastSmIs(Qit::Ptr<OzoL3Intf::Table> const& table) {
  if (multicastSm() && multicastSm()->l3IntfTable() == table) return multicastSm();
  Qit::Ptr<Ozo::MulticastSm> sm = Ozo::MulticastSm::MulticastSmIs(
      Qit::Ptr<Qit::Entity>(fcsd()), Qit::Ptr<Qit::Entity>(scmd()), bridgingConfig(),
      Qit::Ptr<Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status const>(igmpSnoopingStatus()),
      Qit::Ptr<OzoHelper::OzoHelperIgmpSnoopingSm>(ozoHelperIgmpSnooping()), ip6Status(), table);
  // Left uninitialised on purpose: the machine is started only at the end of the warm restart,
  // once the modules are reported and staging is complete.
  sm->initializedIs(false);
  sm->hasNotificationActiveIs(true);
  multicastSmIs(sm);
  return sm;
}

Qit::Ptr<IgmpSnoopingVlanStatusSm> MulticastAgent::igmpSnoopingVlanStatusSmIs() {
  if (igmpSnoopingVlanStatusSm()) return igmpSnoopingVlanStatusSm();
  Qit::Ptr<IgmpSnoopingVlanStatusSm> sm = IgmpSnoopingVlanStatusSm::IgmpSnoopingVlanStatusSmIs(
      Qit::Ptr<Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status const>(igmpSnoopingStatus()), l2Config());
  igmpSnoopingVlanStatusSmIs(sm);
  return sm;
}

Qit::Ptr<IgmpSnoopingVlanStatusSm> MulticastAgent::igmpSnoopingVlanStatusSmDel() {
  // The local reference keeps the machine alive while the attribute is cleared, so the caller
  // receives a usable object, or null if there was none.
  Qit::Ptr<IgmpSnoopingVlanStatusSm> const sm = igmpSnoopingVlanStatusSm();
  igmpSnoopingVlanStatusSmIs(Qit::Ptr<IgmpSnoopingVlanStatusSm>());
  return sm;
}

Qit::Ptr<MlagHelperIf> MulticastAgent::mlagHelperIs() {
  if (mlagHelper()) return mlagHelper();
  MlagHelperFactory const& factory = mlagHelperFactory();
  if (!factory) {
    KELDA_MCAST_AGENT_TRACE("mlagHelperIs: no MLAG helper in this library");
    // Nothing is stored on this path, so a later call tries again and succeeds if a factory has
    // been installed by then.
    return nullptr;
  }
  Qit::Ptr<MlagHelperIf> helper = factory(timerWheel());
  // The chip data is set before the helper is stored, so nobody can fetch it from the attribute
  // without that data. A factory may also return null, which is then stored and means no helper.
  if (helper) helper->fcsdIs(fcsd());
  mlagHelperIs(helper);
  return helper;
}

Qit::Ptr<KeldaCommon::KeldaPruningSm> MulticastAgent::pruningSmIs() {
  if (pruningSm()) return pruningSm();
  // The pruning machine would prune by the fabric's status; this host has one stage of chips.
  Qit::Ptr<KeldaCommon::KeldaPruningSm> sm = new KeldaCommon::KeldaPruningSm;
  pruningSmIs(sm);
  return sm;
}

Qit::Ptr<Ozo::MlagStatusSm> MulticastAgent::mlagStatusSmIs(Qit::Ptr<MlagHelperIf> const& helper) {
  // The helper is converted to the library's base type for the comparison. A different helper
  // leads to a new machine, since the old one stays bound to its own.
  if (mlagStatusSm() && mlagStatusSm()->mlagHelper() == Qit::Ptr<OzoHelper::MlagHelper>(helper))
    return mlagStatusSm();
  Qit::Ptr<Ozo::MlagStatusSm> sm = Ozo::MlagStatusSm::MlagStatusSmIs(
      mlagStatus(), Qit::Ptr<Ozo::OzoCommonSmData const>(fcsd()), Qit::Ptr<OzoHelper::MlagHelper>(helper));
  sm->hasNotificationActiveIs(true);
  mlagStatusSmIs(sm);
  return sm;
}

// ---- life cycle ----

void MulticastAgent::doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) {
  KELDA_MCAST_AGENT_TRACE("doAgentInit");
  // Each path here is fetched again under the same string in doAgentMountsComplete, so change both
  // together. Records mounted "w" are fetched as non-const there, the others as const.
  mountGroup->doMount(
      Hivedb::Mount("hardware/kelda/globalConfig/layer2", "KeldaCentral::KeldaL2Config", "w"));
  mountGroup->doMount(
      Hivedb::Mount("bridging/igmpsnooping/forwarding/status", "Bridging::IgmpSnooping::Status", "r"));
  mountGroup->doMount(
      Hivedb::Mount("bridging/igmpsnooping/hardware/config", "Bridging::IgmpSnooping::HwConfig", "w"));
  mountGroup->doMount(Hivedb::Mount("ip6/status", "Ip6::Status", "r"));
  mountGroup->doMount(Hivedb::Mount(Kelda::hwFabricStatusDirBaseName(), "Qit::Dir", "ri"));
  mountGroup->doMount(Hivedb::Mount("interface/status/eth/vlan", "Interface::VlanIntfStatusDir", "r"));
}

void MulticastAgent::doAgentMountsComplete(Hivedb::MountStatus mountStatus,
                                           Qit::Ptr<Hivedb::EntityManager> const& entityManager) {
  KELDA_MCAST_AGENT_TRACE("doAgentMountsComplete");
  // Everything below assumes that all mounts succeeded; there is no path for a partial set.
  QIT_ASSERT(mountStatus == Hivedb::mountSuccess_);
  Hivedb::EntityManager const& em = *entityManager;
  QitQuill::Mount quill(entityManager);
  quill.handleInitialized();

  l2ConfigIs(em.getEntity<KeldaCentral::KeldaL2Config>("hardware/kelda/globalConfig/layer2"));
  igmpSnoopingStatusInIs(
      em.getEntity<Bridging::IgmpSnooping::Status const>("bridging/igmpsnooping/forwarding/status"));
  igmpSnoopingHwConfigIs(
      em.getEntity<Bridging::IgmpSnooping::HwConfig>("bridging/igmpsnooping/hardware/config"));
  // Created here rather than mounted, and needed by the reflector, the VLAN status machine and the
  // multicast machine built further down.
  igmpSnoopingStatusIs(new Ozo::IgmpSnoopingPrivateVlanReflectorLib::Status("igmpstatus"));
  vlanIntfStatusDirIs(em.getEntity<Interface::VlanIntfStatusDir const>("interface/status/eth/vlan"));
  ip6StatusIs(em.getEntity<Ip6::Status const>("ip6/status"));
  fabricStatusDirIs(em.getEntity<Qit::Dir const>(Kelda::hwFabricStatusDirBaseName()));

  // The state comes before the library machine, which is built on it, and the monitor comes last
  // because it watches that machine's codefState.
  privateVlanLibStateIs(Qit::Name("PVlanLibMcast"));
  privateVlanLibSmIs();
  privateVlanLibSmStateMonitorIs(Qit::Ptr<PrivateVlanLib::CodefState const>(
      privateVlanLibSm() ? privateVlanLibSm()->codefState() : nullptr));

  // The interface VLAN ids: a table of this agent's, and the data's machine over it.
  if (intfVlanIdData()) {
    intfVlanIdData()->tableIs(new IntfVlanId::Table("intfVlanIdTbl"));
    // The table must be set first because it is read back here as an argument. The private-VLAN
    // state must exist by now too.
    intfVlanIdData()->intfVlanIdSmIs(nullptr, bridgingConfig(), privateVlanLibState(),
                                     intfVlanIdData()->table());
  }

  // The table is made first because the configuration machine is built on it; multicastSmIs later
  // receives the same table.
  ozoL3IntfTableIs(Qit::Name("ozoL3IntfTable"), true);
  ozoL3IntfSmIs(nullptr, bridgingConfig(), vlanIntfStatusDir(), Ozo::MachineInput(), ozoL3IntfTable(), true);

  scmdIs(Qit::Name("mcastCommon"), timerWheel(), l2mcStagingConfig());

  // This chip family's plug-ins of the multicast base; the objects the common data builds hold them.
  Qit::Ptr<IntfToBitmapPosition> const mapper = intfToBitmapPositionFactory("KeldaIntfToBitmap", fcsd());
  Qit::Ptr<MulticastPlatformHelper> const platformHelper =
      MulticastPlatformHelper::MulticastPlatformHelperIs("MPH", fcsd());
  Qit::Ptr<MulticastCopyUpdater> const copyUpdater = MulticastCopyUpdater::MulticastCopyUpdaterIs();
  copyUpdater->initializedIs(true);
  // The factory needs the common data's pointer, while the common data needs the factory. That is
  // why scmd is created first and receives its plug-ins in a second step, commonDataInit.
  Qit::Ptr<MulticastDataFactory> const dataFactory =
      multicastDataFactoryFactory("Multicast Data Factory", scmd().ptr());

  Qit::Ptr<ModMcIdToPortBitmapDir const> const vfiModMcIdToPortBitmapDir(
      quill.getEntity<ModMcIdToPortBitmapDir>("vfi/modMcIdToPortBitmapDir"));

  scmd()->commonDataInit(fcsd(), mapper, platformHelper, copyUpdater, dataFactory);
  KeldaL2McastHelper* const helper = mcastHelper();
  QIT_ASSERT(helper);
  helper->l2mcStagingConfigIs(l2mcStagingConfig());
  helper->l2StagingStatusIs(l2StagingStatus());
  helper->mcastMacAddrStatusIs(mcastMacAddrStatus());
  // Sizes pass through unscaled: an l2McTableSize of 4096 gives an L2 partition size of 4096.
  // Without a system status both sizes are 0.
  helper->l2McTablePartitionSizeL2Is(sysStatus() ? sysStatus()->l2McTableSize() : 0);
  helper->l2McTablePartitionSizeL3Is(sysStatus() ? sysStatus()->l3McTableSize() : 0);

  // Must run before the next line, which would otherwise hand the group manager a null pruning
  // machine.
  pruningSmIs();
  helper->pruningSmIs(pruningSm());
  helper->vfiModMcIdToPortBitmapDirIs(vfiModMcIdToPortBitmapDir);

  ozoHelperIgmpSnoopingIs(Qit::Name("IgmpSnooping Helper"), fcsd(), scmd(), igmpSnoopingHwConfig(),
                          l2Config());
  igmpSnoopingReflectorSmIs();
  // On other chips the attribute stays null, so users of igmpSnoopingVlanStatusSm() must allow for
  // that.
  if (KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding()) igmpSnoopingVlanStatusSmIs();
  // Needs the snooping helper and the common data from the steps above, as both are passed to the
  // machine's constructor function.
  multicastSmIs(ozoL3IntfTable());
  mlagHelperIs();

  // The top agent's flow port-group machine, made here when the top agent is active already.
  if (l2Agent()) topAgentIf(l2Agent())->flowdexL2McastHelperSmIs(scmd().ptr());
  // Reported last, so the top agent sees the flag only when the whole stack stands. Without a top
  // agent this step is skipped.
  if (l2Agent()) topAgentIf(l2Agent())->multicastAgentMountsCompleteIs(true);
}

// ---- report ----

void MulticastAgent::showL2Status(Qit::U32 fd, bool detail) const {
  KeldaL2McastHelper const* const helper = mcastHelper();
  // Returns before the banner, so a report without a group manager prints no empty heading.
  if (!helper) return;
  std::string const dashes(70, '-');
  writeAllFd(static_cast<int>(fd),
             "\n" + dashes + "\n                    KeldaL2 Mcast Agent Status\n" + dashes + "\n");
  helper->showL2Status(fd, detail);
  writeAllFd(static_cast<int>(fd), "\n");
}

}  // namespace KeldaL2
