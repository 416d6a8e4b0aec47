#include "unicast/KeldaL2UnicastAgent.h"

#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "AgentBase/Cell.h"
#include "AgentBase/StageRecords.h"
#include "Hivedb/EntityManager.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/SystemStatus.h"
#include "KeldaCommon/QosTrust.h"
#include "Ozo/OzoMacTable.h"
#include "Ozo/OzoVlanMachines.h"
#include "Qit/Assert.h"
#include "Qit/Format.h"
#include "Qit/Trace.h"
#include "Quill/QitQuillMount.h"
#include "Records/FastServerFailover.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "common/KeldaL2FdWrite.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "unicast/KeldaL2UnicastKeepOrMake.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"

QIT_DEFINE_TYPE_OF(KeldaL2::UnicastAgent, "KeldaL2::UnicastAgent", "KeldaCentral::FeatureAgentBase")
Qit::Ptr<Qit::Entity> KeldaL2::UnicastAgent::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  return KeldaL2::unicastAgentFactory(name);
}

namespace KeldaL2 {

Qit::TraceHandle& unicastAgentTrace() {
  static Qit::TraceHandle handle("KeldaL2UnicastAgent");
  return handle;
}

#define KELDA_UNICAST_TRACE(level, text) QTRACE(unicastAgentTrace(), level, text)

Qit::Ptr<UnicastAgent> unicastAgentFactory(Qit::Name const& name) { return new UnicastAgent(name); }

Qit::Ptr<UnicastAgent> UnicastAgent::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "UnicastAgent", 1);
  return unicastAgentFactory(a.at<Qit::Name>(0, "name"));
}

namespace {

// The entity at `path` when it is of the type named `typeName`, else null. The host records nothing here
// reads are held through their entity; the name is what narrows them.
HostRecord fetchRecord(Hivedb::EntityManager const& em, char const* path, char const* typeName) {
  auto entity = em.getEntity<Qit::Entity>(path);
  if (!entity) return {};
  Qit::QitType const* type = entity->fwkType();
  if (!type || type->name() != typeName) return {};
  return entity;
}

HostRecordConst fetchRecordConst(Hivedb::EntityManager const& em, char const* path, char const* typeName) {
  return HostRecordConst(fetchRecord(em, path, typeName));
}

// The collection of both shared-memory tables' mount description.
constexpr char const* kFdbStatusCollection = "quillFdbStatus";
constexpr Qit::U32 kFdbStatusCollectionSize = 589824;

}  // namespace

// The agent hears the chip layer's port-channel transitions from its construction on (they reach the MAC
// table shadow through `handleLagTransition`).
UnicastAgent::UnicastAgent(Qit::Name const& name) : UnicastAgentBase(name) { lagNotificationIs(true); }

namespace {

// The MAC helper as the MAC table shadow's helpers see it.
MacShadowHelperIf* shadowHelperOf(Qit::Ptr<KeldaL2MacAddrSmHelper> const& helper) {
  return helper ? &helper->ifs() : nullptr;
}

// A reactor helper the agent removes stops reacting.
template <class T>
void switchOff(Qit::Ptr<T> const& helper) {
  if (helper) helper->hasNotificationActiveIs(false);
}

}  // namespace

UnicastAgent::~UnicastAgent() {
  // The process-wide pointers go first, so no manager is released while a global still names it; then
  // the owned members in declaration order, each machine's notifications switched off before it is
  // dropped and each named child detached; then the collection is emptied.
  doUnicastAgentCleanup();
  vlanStatusDirDel();
  vlanPhyIntfStatusDirDel();
  switchOff(qosTrustStatusSm());
  qosTrustStatusSmIs(nullptr);
  vxlanL3ConfigIs(nullptr);
  vxlanL3StatusIs(nullptr);
  vxlanInfoDel();
  remoteMacInfoDirDel();
  vtepConfigDirDel();
  vtepStatusDirDel();
  vtepGroupConfigDirDel();
  vtepGroupStatusDirDel();
  vtepEventDel();
  vxlanL2StateIs(nullptr);
  dot1xHelperIs(nullptr);
  writerShimDel();
  // The common data outlives the agent: it no longer names the agent's VLAN helper.
  if (fcsd() && vlanHelper() && fcsd()->vlanHelper().ptr() == vlanHelper().ptr())
    fcsd()->vlanHelperIs(nullptr);
  vlanHelperIs(nullptr);
  shutdownStagesHelperIs(nullptr);
  l2WupShutdownSmIs(nullptr);
  switchOff(switchIntfSm());
  switchIntfSmIs(nullptr);
  switchOff(vlanMappingSm());
  vlanMappingSmIs(nullptr);
  switchOff(flowVlanXlateSm());
  flowVlanXlateSmIs(nullptr);
  topoLibStateDel();
  topoLibSmDel();
  topologyStatusLibSmDel();
  vlanStatusLibSmDel();
  vlanPhyIntfStatusLibSmDel();
  switchOff(vlanPhyIntfSm());
  vlanPhyIntfSmIs(nullptr);
  topoHelperDel();
  stpSmDel();
  portStatusDelAll();
  portStatusDirDel();
  eventQueueSmDel();
  eventQueueIs(nullptr);
  routerMacTableIs(nullptr);
  switchOff(swTunnelGroupIdManager());
  swTunnelGroupIdManagerIs(nullptr);
  switchOff(macAddrSm());
  macAddrSmIs(nullptr);
  switchOff(mcastMacAddrSm());
  mcastMacAddrSmIs(nullptr);
  l2LagHelperDel();
  vfiConfigDirIs(nullptr);
  vfiStatusDirIs(nullptr);
  switchOff(vfiManager());
  vfiManagerIs(nullptr);
  svpConfigIs(nullptr);
  svpStatusIs(nullptr);
  switchOff(svpManager());
  svpManagerIs(nullptr);
  portVlanXlateConfigDirIs(nullptr);
  portVlanXlateStatusDirIs(nullptr);
  portVlanXlateInverseConfigDirIs(nullptr);
  vlanXlateSvpConfigDirIs(nullptr);
  vlanXlateDipConfigDirIs(nullptr);
  vlanXlateDipStatusDirIs(nullptr);
  vlanSvpConfigDirIs(nullptr);
  vlanSvpStatusDirIs(nullptr);
  switchOff(vlanXlateManager());
  vlanXlateManagerIs(nullptr);
  egrVlanXlateVxlanVfiConfigDirIs(nullptr);
  egrVlanXlateVxlanVfiStatusDirIs(nullptr);
  egrPortVlanXlateConfigDirIs(nullptr);
  egrPortVlanXlateStatusDirIs(nullptr);
  egrVxlanVlanXlateStatusDirIs(nullptr);
  vlanXlateSvpVlanStatusDirIs(nullptr);
  egrVlanXlateDvpVlanStatusDirIs(nullptr);
  switchOff(egrVlanXlateManager());
  egrVlanXlateManagerIs(nullptr);
  switchOff(vtapManager());
  vtapManagerIs(nullptr);
  switchOff(cmdRingManager());
  cmdRingManagerIs(nullptr);
  nativeVlanListDel();
  vxlanSwitchIntfSmDel();
  helperVtepDel();
  helperVniDel();
  vxlanL2SmDel();
  vfiModeFlushSmDel();
  vxlanVtiStatusSmDel();
  vxlanHelperVniSmDel();
  ozoVxlanMacAddrSmDel();
  ozoVxlanControllerMacAddrSmDel();
  ozoVxlanBumStatusSmDel();
  ozoVxlanCentralSmDel();
  ozoVniSmDel();
  ozoVtepSmDel();
  ozoVtepGroupSmDel();
  ozoL3IntfSmDel();
  ozoL3IntfTableIs(nullptr);
  subIntfPortVTSmDel();
  subIntfSmDel();
  switchOff(subIntfOzoHelper());
  subIntfOzoHelperDel();
  hwIntVlanToTagStatusDirDel();
  // The flex-counter owner stops reacting as the agent goes, then is taken out.
  switchOff(flexCounter());
  flexCounterDel();
}

namespace {

// Takes the manager out of the global, then drops the global's reference: if it was the last, the manager
// goes while the global already reads null.
template <class T>
void resetGlobal(Qit::Ptr<T>& global) {
  Qit::Ptr<T> held = global;
  global = nullptr;
  held = nullptr;
}

// Writes all of `text` to the descriptor; a write error ends the block (the requester sees it short).
void writeFd(Qit::U32 fd, std::string const& text) { writeAllFd(static_cast<int>(fd), text); }

}  // namespace

void UnicastAgent::resetGlobals() {
  resetGlobal(KeldaL2::cmdRingManager);
  resetGlobal(KeldaL2::vfiManager);
  resetGlobal(KeldaL2::vlanXlateManager);
  resetGlobal(KeldaL2::egrVlanXlateManager);
  resetGlobal(KeldaL2::svpManager);
  resetGlobal(KeldaL2::vtapManager);
}

bool UnicastAgent::areGlobalsReset() const {
  return !KeldaL2::cmdRingManager && !KeldaL2::vfiManager && !KeldaL2::vlanXlateManager &&
         !KeldaL2::egrVlanXlateManager && !KeldaL2::svpManager && !KeldaL2::vtapManager;
}

void UnicastAgent::doUnicastAgentCleanup() {
  KELDA_UNICAST_TRACE(8, "UnicastAgent::"
                             << "doUnicastAgentCleanup");
  resetGlobals();
}

Qit::Ptr<WriterFdbStatusSm> UnicastAgent::writerShimIs(Qit::Ptr<Bridging::Status const> const& status,
                                                       Qit::Ptr<Quill::Bridging::Status> const& quillStatus) {
  Qit::Ptr<WriterFdbStatusSm> held = writerShim();
  if (held && held->status() == status && held->quillStatus() == quillStatus) {
    keptCounted();
    return held;
  }
  // The new writer is built while the old one still exists; the old one is released, not stopped.
  Qit::Ptr<WriterFdbStatusSm> made = newWriterShim(status, quillStatus);
  writerShimIs(made);
  made->hasNotificationActiveIs(true);
  return made;
}

Qit::Ptr<WriterFdbStatusSm> UnicastAgent::newWriterShim(
    Qit::Ptr<Bridging::Status const> const& status, Qit::Ptr<Quill::Bridging::Status> const& quillStatus) {
  return WriterFdbStatusSm::WriterFdbStatusSmIs(status, quillStatus);
}

Qit::Ptr<WriterFdbStatusSm> UnicastAgent::writerShimDel() {
  Qit::Ptr<WriterFdbStatusSm> held = writerShim();
  writerShimIs(Qit::Ptr<WriterFdbStatusSm>());
  if (held) held->hasNotificationActiveIs(false);
  return held;
}

namespace {

// A new child entity of the agent under `name`.
template <class T>
Qit::Ptr<T> newChild(UnicastAgent* agent, Qit::Name const& name) {
  Qit::Ptr<T> const made = new T(name);
  Qit::AttrOps::setParent(made.ptr(), agent);
  return made;
}

// A child the agent no longer holds has no parent.
template <class T>
void detachChild(Qit::Ptr<T> const& child) {
  if (child) Qit::AttrOps::setParent(child.ptr(), nullptr);
}

// A named child's create-or-keep rule: the held child when it has the requested name; otherwise the held
// one is detached and a new one from `build` is stored with `store`.
template <class T, class Build, class Store>
Qit::Ptr<T> keepOrReplaceChild(Qit::Ptr<T> const& held, Qit::Name const& name, Build build, Store store) {
  if (held && held->name() == name) return held;
  detachChild(held);
  Qit::Ptr<T> const made = build(name);
  store(made);
  return made;
}

// A named child's remover: the attribute is cleared, then the child it held (taken by value, as the
// attribute's own reference goes) detached.
template <class T, class Store>
Qit::Ptr<T> removeChild(Qit::Ptr<T> const held, Store store) {
  store(Qit::Ptr<T>());
  detachChild(held);
  return held;
}

}  // namespace

// The builders, create-or-keep accessors and removers of the named children, all by the rules above.
#define KELDA_UNICAST_NAMED_CHILD(T, x, X)                                                    \
  Qit::Ptr<T> UnicastAgent::new##X(Qit::Name const& name) { return newChild<T>(this, name); } \
  Qit::Ptr<T> UnicastAgent::x##Is(Qit::Name const& name) {                                    \
    return keepOrReplaceChild(                                                                \
        x(), name, [this](Qit::Name const& n) { return new##X(n); },                          \
        [this](Qit::Ptr<T> const& made) { x##Is(made); });                                    \
  }                                                                                           \
  Qit::Ptr<T> UnicastAgent::x##Del() {                                                        \
    return removeChild(x(), [this](Qit::Ptr<T> const& none) { x##Is(none); });                \
  }

KELDA_UNICAST_NAMED_CHILD(Bridging::VlanStatusDir, vlanStatusDir, VlanStatusDir)
KELDA_UNICAST_NAMED_CHILD(VlanPhyIntfStatusLib::VlanPhyIntfStatusDir, vlanPhyIntfStatusDir,
                          VlanPhyIntfStatusDir)
KELDA_UNICAST_NAMED_CHILD(Ozo::VXLAN::OzoVxlanInfo, vxlanInfo, VxlanInfo)
KELDA_UNICAST_NAMED_CHILD(Ozo::VXLAN::RemoteMacInfoDir, remoteMacInfoDir, RemoteMacInfoDir)
KELDA_UNICAST_NAMED_CHILD(Ozo::VXLAN::VtepConfigDir, vtepConfigDir, VtepConfigDir)
KELDA_UNICAST_NAMED_CHILD(Ozo::VXLAN::VtepStatusDir, vtepStatusDir, VtepStatusDir)
KELDA_UNICAST_NAMED_CHILD(Ozo::VXLAN::VtepGroupConfigDir, vtepGroupConfigDir, VtepGroupConfigDir)
KELDA_UNICAST_NAMED_CHILD(Ozo::VXLAN::VtepGroupStatusDir, vtepGroupStatusDir, VtepGroupStatusDir)
KELDA_UNICAST_NAMED_CHILD(Ozo::VXLAN::VtepEvent, vtepEvent, VtepEvent)
#undef KELDA_UNICAST_NAMED_CHILD

Qit::Ptr<Topology::Library::LibState> UnicastAgent::newTopoLibState() {
  return newChild<Topology::Library::LibState>(this, Qit::Name("topoLibState"));
}

Qit::Ptr<Topology::Library::LibState> UnicastAgent::topoLibStateIs() {
  if (topoLibState()) return topoLibState();
  Qit::Ptr<Topology::Library::LibState> const made = newTopoLibState();
  topoLibStateIs(made);
  return made;
}

Qit::Ptr<Topology::Library::LibState> UnicastAgent::topoLibStateDel() {
  return removeChild(topoLibState(),
                     [this](Qit::Ptr<Topology::Library::LibState> const& none) { topoLibStateIs(none); });
}

Qit::Ptr<Topology::Library::LibSm> UnicastAgent::newTopoLibSm(Topology::Library::LibSmMode mode,
                                                              bool ignoreInternalVlan, bool deferProcessing,
                                                              Qit::U64 const& validIntfPtr) {
  // The library machine is given no topology status: it keeps its own.
  return Topology::Library::LibSm::LibSmIs(
      Qit::Name("topoLibSm"), brTopoConfig(), Qit::Ptr<Bridging::Topology::Status>(), brTopoInstStatus(),
      bridgingConfig(), topoLibState(), mode, ignoreInternalVlan, deferProcessing, validIntfPtr);
}

Qit::Ptr<Topology::Library::LibSm> UnicastAgent::topoLibSmIs(Topology::Library::LibSmMode mode,
                                                             bool ignoreInternalVlan, bool deferProcessing,
                                                             Qit::U64 const& validIntfPtr) {
  Qit::Ptr<Topology::Library::LibSm> const held = topoLibSm();
  if (held) {
    held->validIntfPtrIs(validIntfPtr);
    if (held->mode() == mode && held->ignoreInternalVlan() == ignoreInternalVlan &&
        held->deferProcessing() == deferProcessing)
      return held;
  }
  Qit::Ptr<Topology::Library::LibSm> const made =
      newTopoLibSm(mode, ignoreInternalVlan, deferProcessing, validIntfPtr);
  topoLibSmIs(made);
  made->hasNotificationActiveIs(true);
  return made;
}

Qit::Ptr<Topology::Library::LibSm> UnicastAgent::topoLibSmDel() {
  Qit::Ptr<Topology::Library::LibSm> const held = topoLibSm();
  topoLibSmIs(Qit::Ptr<Topology::Library::LibSm>());
  switchOff(held);
  return held;
}

Qit::Ptr<Topology::Library::TopologyStatusLibSm> UnicastAgent::makeTopologyStatusLibSm(
    TopologyStatusLibSmArgs const& args) {
  // No status-machine factory: the library uses its own.
  return Topology::Library::TopologyStatusLibSm::TopologyStatusLibSmIs(
      args.brTopoInstStatus, args.topoLibState, args.brTopoConfig, args.ethIntfStatusDir,
      Topology::Library::LibInput());
}
KELDA_UNICAST_KEEP_OR_MAKE(Topology::Library::TopologyStatusLibSm, topologyStatusLibSm, TopologyStatusLibSm,
                           TopologyStatusLibSmArgs, true)

// Kept while the topology records, the library state and the interface status it was made over are still the
// agent's; made anew over the current ones otherwise.
Qit::Ptr<Topology::Library::TopologyStatusLibSm> UnicastAgent::topologyStatusLibSmIs() {
  return keepOrMakeTopologyStatusLibSm(topologyStatusLibSmInputs());
}
Qit::Ptr<Topology::Library::TopologyStatusLibSm> UnicastAgent::newTopologyStatusLibSm() {
  return makeTopologyStatusLibSm(topologyStatusLibSmInputs());
}

Qit::Ptr<VlanStatusLib::LibSm> UnicastAgent::newVlanStatusLibSm(bool excludeBlockedPorts) {
  return VlanStatusLib::LibSm::LibSmIs(Qit::Name("vlanStatusLibSm"), topoLibState(), vlanStatusDir(),
                                       excludeBlockedPorts);
}

Qit::Ptr<VlanStatusLib::LibSm> UnicastAgent::vlanStatusLibSmIs(bool excludeBlockedPorts) {
  Qit::Ptr<VlanStatusLib::LibSm> const held = vlanStatusLibSm();
  if (held && held->excludeBlockedPorts() == excludeBlockedPorts) return held;
  Qit::Ptr<VlanStatusLib::LibSm> const made = newVlanStatusLibSm(excludeBlockedPorts);
  vlanStatusLibSmIs(made);
  made->hasNotificationActiveIs(true);
  return made;
}

Qit::Ptr<VlanStatusLib::LibSm> UnicastAgent::vlanStatusLibSmDel() {
  Qit::Ptr<VlanStatusLib::LibSm> const held = vlanStatusLibSm();
  vlanStatusLibSmIs(Qit::Ptr<VlanStatusLib::LibSm>());
  switchOff(held);
  return held;
}

Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> UnicastAgent::newVlanPhyIntfStatusLibSm(
    Qit::Ptr<Qit::ActivityConfig> const& qitFwkActivity) {
  return VlanPhyIntfStatusLib::LibHwLagSm::LibHwLagSmIs(qitFwkActivity, Qit::Name("vlanPhyIntfStatusSm"),
                                                        vlanStatusDir(), vlanPhyIntfStatusDir(),
                                                        hwLagConfig());
}

Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> UnicastAgent::vlanPhyIntfStatusLibSmIs(
    Qit::Ptr<Qit::ActivityConfig> const& qitFwkActivity) {
  if (Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> const held = vlanPhyIntfStatusLibSm()) {
    held->qitFwkActivityIs(qitFwkActivity);
    return held;
  }
  Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> const made = newVlanPhyIntfStatusLibSm(qitFwkActivity);
  vlanPhyIntfStatusLibSmIs(made);
  made->hasNotificationActiveIs(true);
  return made;
}

Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> UnicastAgent::vlanPhyIntfStatusLibSmDel() {
  Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm> const held = vlanPhyIntfStatusLibSm();
  vlanPhyIntfStatusLibSmIs(Qit::Ptr<VlanPhyIntfStatusLib::LibHwLagSm>());
  switchOff(held);
  return held;
}

// Kept while it works for the MAC helper given (the change counted); otherwise a new child is made while the
// old one is still the agent's, and the old one is detached as the new one takes its place.
Qit::Ptr<TopoHelper> UnicastAgent::topoHelperIs(Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper) {
  return KeepOrMake::keepOrMake(
      topoHelper(), macAddrSmHelper,
      [this](TopoHelper const* held, Qit::Ptr<KeldaL2MacAddrSmHelper> const& h) {
        if (!held || held->macHelper() != shadowHelperOf(h)) return false;
        keptCounted();
        return true;
      },
      [this, &macAddrSmHelper] { return newTopoHelper(macAddrSmHelper); },
      [this](Qit::Ptr<TopoHelper> const& made) {
        Qit::Ptr<TopoHelper> const old = topoHelper();
        if (old) Qit::AttrOps::setParent(old.ptr(), nullptr);
        topoHelperIs(made);
      },
      false);
}

Qit::Ptr<SubIntfOzoHelperIf> UnicastAgent::subIntfOzoHelperIs(
    KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS)) {
  SubIntfOzoHelperArgs const args{KELDAL2_INPUT_NAMES(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS)};
  return keepOrMakeRemembered(
      subIntfOzoHelper(), subIntfOzoHelperMadeFrom_, args,
      [&] {
        // A replaced child is detached before its successor is built.
        if (auto* const child = dynamic_cast<Qit::Entity*>(subIntfOzoHelper().ptr()))
          Qit::AttrOps::setParent(child, nullptr);
        return newSubIntfOzoHelper(KELDAL2_INPUT_NAMES(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS));
      },
      [this](Qit::Ptr<SubIntfOzoHelperIf> const& made) { subIntfOzoHelperIs(made); }, false);
}

// Made through the installed factory (null while none is installed), which adds the common data and the
// agent.
Qit::Ptr<SubIntfOzoHelperIf> UnicastAgent::newSubIntfOzoHelper(
    KELDAL2_INPUT_PARAMS(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS)) {
  UnicastMachineFactories const& f = unicastMachineFactories();
  if (!f.subIntfOzoHelper) return nullptr;
  return f.subIntfOzoHelper(*this, {KELDAL2_INPUT_NAMES(KELDAL2_SUB_INTF_OZO_HELPER_INPUTS)});
}

Qit::Ptr<SubIntfOzoHelperIf> UnicastAgent::subIntfOzoHelperDel() {
  subIntfOzoHelperMadeFrom_ = {};
  Qit::Ptr<SubIntfOzoHelperIf> const held = subIntfOzoHelper();
  subIntfOzoHelperIs(Qit::Ptr<SubIntfOzoHelperIf>());
  // The subsystem's helper is a child entity of the agent where its factory made one.
  if (auto* const child = dynamic_cast<Qit::Entity*>(held.ptr())) Qit::AttrOps::setParent(child, nullptr);
  return held;
}

Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> UnicastAgent::hwIntVlanToTagStatusDirDel() {
  Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> const held = hwIntVlanToTagStatusDir();
  hwIntVlanToTagStatusDirIs(Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir>());
  if (held) Qit::AttrOps::setParent(held.ptr(), nullptr);
  return held;
}

Qit::Ptr<TopoHelper> UnicastAgent::newTopoHelper(Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper) {
  // A child of the agent under its attribute's name, on the common data.
  Qit::Ptr<TopoHelper> const made = new TopoHelper(shadowHelperOf(macAddrSmHelper));
  Qit::AttrOps::setParent(made.ptr(), this);
  made->acsdIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd().ptr()));
  return made;
}

Qit::Ptr<L2AgentLagHelper> UnicastAgent::l2LagHelperIs() {
  return KeepOrMake::keepOrMake(
      l2LagHelper(), nullptr, [](L2AgentLagHelper const* held, std::nullptr_t) { return held != nullptr; },
      [this] { return newL2LagHelper(); },
      [this](Qit::Ptr<L2AgentLagHelper> const& made) { l2LagHelperIs(made); }, false);
}

Qit::Ptr<L2AgentLagHelper> UnicastAgent::newL2LagHelper() {
  // A child of the agent, over the port-channel status and the common data, managing for the agent.
  Qit::Ptr<L2AgentLagHelper> const made = new L2AgentLagHelper(scls(), fcsd(), this);
  Qit::AttrOps::setParent(made.ptr(), this);
  return made;
}

Qit::Ptr<L2AgentLagHelper> UnicastAgent::l2LagHelperDel() {
  Qit::Ptr<L2AgentLagHelper> const held = l2LagHelper();
  l2LagHelperIs(Qit::Ptr<L2AgentLagHelper>());
  if (held) Qit::AttrOps::setParent(held.ptr(), nullptr);
  return held;
}

Qit::Ptr<TopoHelper> UnicastAgent::topoHelperDel() {
  Qit::Ptr<TopoHelper> const held = topoHelper();
  topoHelperIs(Qit::Ptr<TopoHelper>());
  if (held) Qit::AttrOps::setParent(held.ptr(), nullptr);
  return held;
}

Qit::Ptr<StpSm> UnicastAgent::newStpSm() {
  Qit::Ptr<StpSm> const made =
      StpSm::StpSmIs(Qit::Ptr<Ozo::OzoCommonSmData>(fcsd().ptr()), brTopoConfig(), brTopoStatus(),
                     brTopoInstStatus(), Qit::Ptr<Ozo::TopoHelper>(topoHelper().ptr()));
  made->initializedIs(true);
  return made;
}

Qit::Ptr<StpSm> UnicastAgent::stpSmIs() {
  if (stpSm()) {
    keptCounted();
    return stpSm();
  }
  Qit::Ptr<StpSm> const made = newStpSm();
  stpSmIs(made);
  made->hasNotificationActiveIs(true);
  return made;
}

Qit::Ptr<StpSm> UnicastAgent::stpSmDel() {
  Qit::Ptr<StpSm> const held = stpSm();
  stpSmIs(Qit::Ptr<StpSm>());
  if (held) held->hasNotificationActiveIs(false);
  return held;
}

Qit::Ptr<VfiModeFlushSm> UnicastAgent::vfiModeFlushSmIs(
    Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
    Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper) {
  // The held machine is kept while it watches the same record for the same MAC helper; otherwise a new
  // one replaces it (the old one is released).
  MacShadowHelperIf* const helper = shadowHelperOf(macAddrSmHelper);
  Qit::Ptr<VfiModeFlushSm> const held = vfiModeFlushSm();
  if (held && held->vfiModeVfpPortStatus() == vfiModeVfpPortStatus && held->macAddrSmHelper() == helper) {
    keptCounted();
    return held;
  }
  Qit::Ptr<VfiModeFlushSm> const made = newVfiModeFlushSm(vfiModeVfpPortStatus, macAddrSmHelper);
  vfiModeFlushSmIs(made);
  made->hasNotificationActiveIs(true);
  return made;
}

Qit::Ptr<VfiModeFlushSm> UnicastAgent::newVfiModeFlushSm(
    Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
    Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper) {
  Qit::Ptr<VfiModeFlushSm> const made =
      VfiModeFlushSm::VfiModeFlushSmIs(vfiModeVfpPortStatus, shadowHelperOf(macAddrSmHelper));
  made->fcsdIs(fcsd());
  return made;
}

Qit::Ptr<VfiModeFlushSm> UnicastAgent::vfiModeFlushSmDel() {
  Qit::Ptr<VfiModeFlushSm> const held = vfiModeFlushSm();
  vfiModeFlushSmIs(Qit::Ptr<VfiModeFlushSm>());
  if (held) held->hasNotificationActiveIs(false);
  return held;
}

Qit::Ptr<KeldaPortStatus> UnicastAgent::portStatusIs(Nexo::IntfId const& intfName,
                                                     KeldaCentral::KeldaModPort portId) {
  return newPortStatus(portId, intfName);
}

void UnicastAgent::doStage(Qit::String8 stageClass, Qit::String8 stage) {
  KELDA_UNICAST_TRACE(8, "virtual void KeldaL2::UnicastAgent::doStage(Qit::String, Qit::String)"
                             << ", stageClass: " << stageClass << ", stage: " << stage);
  QIT_ASSERT(stageClass == "shutdown");
  QIT_ASSERT_TEXT(stage == "DmaDriverShutdown", "0");
  // The shutdown machine exists once the mounts completed, which is when the stage was registered.
  if (l2WupShutdownSm()) l2WupShutdownSm()->doDmaDriverShutdown();
}

void UnicastAgent::handleLagTransition(Nexo::IntfId intf, KeldaCentral::KeldaLag oldLag,
                                       KeldaCentral::KeldaPortList const& oldPorts,
                                       KeldaCentral::KeldaLag newLag,
                                       KeldaCentral::KeldaPortList const& newPorts) {
  KELDA_UNICAST_TRACE(3, "handleLagTransition"
                             << " intf " << intf << " oldLag " << int(oldLag) << " newlag " << int(newLag));
  if (macAddrSmHelper()) macAddrSmHelper()->handleLagTransition(intf, oldLag, oldPorts, newLag, newPorts);
}

void UnicastAgent::showL2Status(Qit::U32 fd, bool detail) const {
  std::string const dashes(70, '-');
  std::string out = "\n" + dashes + "\n";
  out += "                    KeldaL2 Mac Agent Status\n";
  out += dashes + "\n";
  // The forwarding library's MAC table (the hosts a warm restart's reconciliation hands it) and the
  // update list of its MAC address machine (updates not yet handed to the MAC state machine); 0 while
  // the table is not mounted or the machine not made yet.
  Qit::U32 const macTableEntries = macTable() ? static_cast<Qit::U32>(macTable()->macEntrySize()) : 0;
  Qit::U32 const macUpdateList = macAddrSm() ? static_cast<Qit::U32>(macAddrSm()->updateListSize()) : 0;
  out += Qit::format("Mac table                       %10u\n", macTableEntries);
  out += Qit::format("Mac update list                 %10u\n", macUpdateList);
  writeFd(fd, out);
  if (macAddrSmHelper()) macAddrSmHelper()->showL2Status(fd, detail);
  writeFd(fd, "\n");
  // The command ring's writes that a chip did not take, and those made again (a re-post, or a table
  // written whole to a chip whose coprocessor attached again). Waiting: the re-posts that wait for their
  // delay, and the tables to be written whole to each chip whose coprocessor is not attached.
  Qit::Ptr<L2CmdRingManager> const ring = cmdRingManager();
  auto* const sm = ring && ring->schanAccelSm()
                       ? dynamic_cast<CmdRingStatusSm*>(ring->schanAccelSm()->cmdRingStatusSm().ptr())
                       : nullptr;
  if (sm == nullptr) return;
  std::string ringOut = dashes + "\n";
  ringOut += "                    KeldaL2 Command Ring Status\n";
  ringOut += dashes + "\n";
  ringOut += Qit::format("Number of failed writes                     %10llu\n",
                         static_cast<unsigned long long>(sm->failedWrites()));
  ringOut += Qit::format("Number of re-posted writes                  %10llu\n",
                         static_cast<unsigned long long>(sm->repostedWrites()));
  ringOut += Qit::format(
      "Number of writes waiting to be re-posted    %10llu\n\n",
      static_cast<unsigned long long>(sm->retriesWaiting() + ring->schanAccelSm()->catchUpWrites()));
  writeFd(fd, ringOut);
}

// ---- mounts complete ----

void UnicastAgent::doAgentMountsComplete(Hivedb::MountStatus mountStatus,
                                         Qit::Ptr<Hivedb::EntityManager> const& entityManager) {
  KELDA_UNICAST_TRACE(5, "doAgentMountsComplete");
  QIT_ASSERT(mountStatus == Hivedb::mountSuccess_);
  Hivedb::EntityManager const& em = *entityManager;
  // The chip attributes are read once for the whole hook.
  KeldaCentral::ChipAttributes const aggr = *KeldaCentral::keldaAttributes()->aggrChip();

  bindInterfaceInputs(em);
  bindSharedMemoryTables(entityManager);
  bindBridgingInputs(em);
  makePortStatus();
  bindVxlanAndEventInputs(em, aggr.vxlanSupported());
  if (flexCounter()) flexCounter()->doMountsComplete(entityManager);
  bindVxlanLocalRecords(em, aggr.vxlanSupported());
  bindQosAndVlanXlate(em, aggr.vlanXlateSupported());
  bindFeatureInputs(em, aggr.subIntfSupported());
  bindChipLimits(em);

  if (l2Agent()) topAgentIf(l2Agent())->unicastAgentMountsCompleteIs(true);
  if (shutdownStagesHelper()) shutdownStagesHelper()->waitForStage("DmaDriverShutdown");
}

void UnicastAgent::bindInterfaceInputs(Hivedb::EntityManager const& em) {
  ethPhyIntfConfigDirIs(
      fetchRecordConst(em, "interface/config/eth/phy/all", "Interface::AllEthPhyIntfConfigDir"));
  ethPhyIntfStatusDirIs(fetchRecord(em, "interface/status/eth/phy/all", "Interface::AllEthPhyIntfStatusDir"));
  ethIntfStatusDirIs(fetchRecordConst(em, "interface/status/eth/intf", "Interface::EthIntfStatusDir"));
}

void UnicastAgent::bindSharedMemoryTables(Qit::Ptr<Hivedb::EntityManager> const& em) {
  // The bridging status: the state database's when it keeps one, else a local record.
  Qit::Ptr<Bridging::Status> bridging =
      em->hivedbBridging() ? em->getEntity<Bridging::Status>("bridging/status")
                           : Qit::Ptr<Bridging::Status>(new Bridging::Status("bridging/status"));

  QitQuill::Mount mount(em);
  mount.handleInitialized();
  QitQuill::MountInfo info;
  info.collectionInfoIs(QitQuill::CollectionInfo(kFdbStatusCollection, kFdbStatusCollectionSize));
  mount.doMount("bridging/status", "Quill::Bridging::Status", info);
  auto quillStatus = mount.getEntity<Quill::Bridging::Status>("bridging/status");
  // The bridging library's reader fills the status from the shared-memory copy first (what an earlier run
  // left there), then the writer follows the status into the copy.
  Bridging::readerFdbStatusSmFactory(bridging, quillStatus);
  writerShimIs(bridging, quillStatus);
  bridgingStatusIs(bridging);
  quillBridgingStatusIs(quillStatus);

  // The MAC table shadow, emptied so that nothing an earlier run left in it reaches the MAC helper.
  mount.doMount("keldaL2/macAddrTblShadow", "KeldaL2::MacAddrTblShadow", info);
  macAddrTblShadow_ = mount.getEntity<MacAddrTblShadow>("keldaL2/macAddrTblShadow");
  if (macAddrTblShadow_) {
    macAddrTblShadow_->macEntryDelAll();
  } else {
    KELDA_UNICAST_TRACE(0, "no MAC table shadow at keldaL2/macAddrTblShadow: nothing emptied");
  }
  modMcIdToPortBitmapDir_ = mount.getEntity<ModMcIdToPortBitmapDir>("vfi/modMcIdToPortBitmapDir");
}

void UnicastAgent::bindBridgingInputs(Hivedb::EntityManager const& em) {
  routingStatusIs(
      em.getEntity<KeldaL3::RoutingStatus const>("hardware/kelda/centralStatus/feature/l3/routingStatus"));
  vlanRoutingStatusIs(em.getEntity<KeldaL3::VlanRoutingStatus const>(
      "hardware/kelda/centralStatus/feature/l3/vlanRoutingStatus"));
  vlanXlateStatusDirIs(em.getEntity<Bridging::VlanXlateStatusDir>("bridging/vlanxlate/status"));
  brTopoConfigIs(em.getEntity<Bridging::Topology::Config const>("bridging/topology/config"));
  fsfStatusIs(fetchRecordConst(em, "fastserverfailover/status", "FastServerFailover::Status"));
  // The fast-server-failover hardware status is told that this agent supports the feature; an absent
  // record is skipped with a trace rather than dereferenced.
  if (auto fsfHw = em.getEntity<FastServerFailover::Hardware::Status>("fastserverfailover/hardware/status")) {
    fsfHw->supportedIs(true);
  } else {
    KELDA_UNICAST_TRACE(0, "no fast-server-failover hardware status: support not announced");
  }
  flushRequestDirIs(fetchRecord(em, "bridging/flush", "Bridging::HostTableFlushRequestDir"));
  mlagHostTableIs(em.getEntity<Mlag::HostTable const>("mlag/hostTable"));
  portLearnStatusIs(
      em.getEntity<Kelda::KeldaPortLearnStatus>("hardware/kelda/centralStatus/feature/l2/portLearnStatus"));
  egrPortToPgIdIs(em.getEntity<Kelda::KeldaPortToPgId>("hardware/kelda/feature/vlanxlate/egrPortToPgId"));
}

void UnicastAgent::makePortStatus() {
  brTopoStatusIs(new Bridging::Topology::Status("topoStatus"));
  brTopoInstStatusIs(new Bridging::Topology::Inst::Status("topoInstStatus"));
  vlanStatusDirIs(Qit::Name("vlanStatusDir"));
  vlanPhyIntfStatusDirIs(Qit::Name("vlanPhyIntfStatusDir"));
  topoLibStateIs();
  if (unicastMachineFactories().vlanHelper)
    vlanHelperIs(unicastMachineFactories().vlanHelper(*this, Qit::Name("vlanHelper")));
  // From here on the forwarding library's machines that read the common data use this agent's helper.
  if (fcsd()) fcsd()->vlanHelperIs(vlanHelper());
  topoLibIntfFilterIs(std::make_unique<Topology::Library::LocalIntfFilter>());
  topoLibSmIs(Topology::Library::LibSmMode::libSmModeDefault, false, true,
              static_cast<Qit::U64>(reinterpret_cast<std::uintptr_t>(topoLibIntfFilter())));
  topologyStatusLibSmIs();
  vlanStatusLibSmIs(false);
  vlanPhyIntfStatusLibSmIs(Qit::Ptr<Qit::ActivityConfig>());
  if (Qit::QitType::type("OzoTypes::MacTable")) {
    sharedEntityIs("macTables", "OzoTypes::MacTable");
    auto table = sharedEntity("macTables");
    macTableIs(Qit::Ptr<OzoTypes::MacTable>(dynamic_cast<OzoTypes::MacTable*>(table.ptr())));
  }
  portStatusDirIs(Qit::Name("kelda ports"));
  if (fcsd()) {
    for (auto it = fcsd()->keldaLogicalPortIdToIntfIteratorConst(); it; ++it)
      portStatusIs(it.value(), it.key());
  }
  for (auto it = portStatusIteratorConst(); it; ++it)
    portStatusDir()->portStatusIs(it.key(), portStatus(it.key()));
}

void UnicastAgent::bindVxlanAndEventInputs(Hivedb::EntityManager const& em, bool vxlan) {
  // The VXLAN L2 state and the two layer-3 bundles, made once on every chip so that no VXLAN user holds
  // null; each bundle references the directories mounted for it (one not mounted, or of another type,
  // stays unset).
  if (!routerMacTable()) routerMacTableIs(new OzoTypes::MacTable(Qit::Name("routerMacTable")));
  if (!vxlanL2State()) vxlanL2StateIs(vxlanL2StateFactory());
  if (!vxlanL3Config()) vxlanL3ConfigIs(vxlanL3ConfigFactory());
  vxlanL3Config()->vlanMappingDirIs(
      em.getEntity<KeldaCentral::VlanMappingDir>("hardware/kelda/tunnel/vxlan/l3Config/vlanMapping"));
  vxlanL3Config()->virtualPortListDirIs(
      em.getEntity<KeldaCentral::VirtualPortListDir>("hardware/kelda/vfi/l2Status/virtualPortList"));
  vxlanL3Config()->vlanSvpDirIs(
      em.getEntity<KeldaCentral::VlanSvpDir>("hardware/kelda/tunnel/vxlan/l3Config/vlanSvp"));
  if (!vxlanL3Status()) vxlanL3StatusIs(new VxlanL3Status());
  vxlanL3Status()->vxlanL3StatusEntryDirIs(em.getEntity<KeldaCentral::VxlanL3StatusEntryDir>(
      "hardware/kelda/tunnel/vxlan/l3Status/vxlanL3StatusEntry"));
  vxlanL3Status()->vlanSvpDirIs(
      em.getEntity<KeldaCentral::VlanSvpDir>("hardware/kelda/tunnel/vxlan/l3Status/vlanSvp"));
  nonAgingMacStatusIs(em.getEntity<Ozo::NonAgingStatus>("hardware/ozo/nonAging/status"));
  if (KeldaCentral::keldaAttributes()->recircSupported()) {
    recircFeatureStatusIs(em.getEntity<Lag::Recirc::RecircFeatureStatus const>("lag/recirc/status"));
  }
  l2VirtualPortDirIs(
      em.getEntity<KeldaCentral::VirtualPortListDir>("hardware/kelda/vfi/l2Status/virtualPortList"));
  l2McIndexDirIs(em.getEntity<KeldaCentral::McIndexDir>("hardware/kelda/vfi/l2Status/mcIndex"));
  vfiL3StatusIs(em.getEntity<KeldaCentral::VfiL3Status const>("hardware/kelda/vfi/l3Status"));
  fabricStatusIs(em.getEntity<Interface::FabricIntfStatusDir const>("interface/status/fabric"));
  vlanToTopoDirIs(em.getEntity<KeldaVlanTopo::VlanToTopoDir const>(
      "hardware/kelda/centralStatus/feature/vlanTopo/vlanToTopo"));
  makeEventQueue();
  dot1xHostTableIs(fetchRecordConst(em, "dot1x/hostTable", "Dot1x::HostTable"));
  dot1xStatusIs(fetchRecordConst(em, "dot1x/status", "Dot1x::Status"));
  // The remote MAC directory is made on every chip, so that whatever is built over it later never holds
  // null; only with VXLAN is it handed to the MAC helper.
  {
    Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> const dir = remoteMacInfoDirIs(Qit::Name("remoteMacInfoDir"));
    dir->hostTableIs(Qit::Name("hostTable"));
    dir->hostStatusTableIs(Qit::Name("hostStatusTable"));
    dir->receivedHostTableIs(Qit::Name("receivedHostTable"));
    dir->nextHopIdRefcountTableIs(Qit::Name("nextHopIdRefcountTable"));
    dir->vlanRefcountTableIs(Qit::Name("vlanRefcountTable"));
    dir->tunnelInfoDirIs(Qit::Name("tunnelInfoDir"));
    dir->tunnelLearnEventIs(Qit::Name("tunnelLearnEvent"));
    dir->vniInfoIs(Qit::Name("vniInfo"));
    dir->eventCountsIs(Qit::Name("eventCounts"));
    dir->remoteMacFlushReqTableIs(Qit::Name("remoteMacFlushReqTable"));
  }
  handOverMacHelperInputs(vxlan);
  if (!vxlan) return;
  vxlanConfigDirIs(fetchRecordConst(em, "vxlan/config", "Vxlan::VxlanConfigDir"));
  vxlanStatusDirIs(fetchRecordConst(em, "vxlan/status", "Vxlan::VxlanStatusDir"));
  vtiStatusDirIs(em.getEntity<Vxlan::VtiStatusDir const>("interface/status/eth/vxlan"));
  vxlanHwStatusDirIs(em.getEntity<Vxlan::VxlanHwStatusDir>("vxlan/hardware/status"));
  evpnMacTableIs(fetchRecordConst(em, "vxlan/input/macaddr/IpRib", "Bridging::RemoteMacTable"));
  ozoVxlanHwHerVtepStatusDirIs(em.getEntity<Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir const>(
      "hardware/kelda/tunnel/vxlan/herVtepStatus"));
  tunnelConfigDirIs(em.getEntity<Ozo::OzoTunnelConfigDir>("hardware/kelda/tunnel/configDir"));
  tunnelStatusDirIs(em.getEntity<Ozo::OzoTunnelStatusDir const>("hardware/kelda/tunnel/statusDir"));
  vxlanSliceConfigIs(em.getEntity<KeldaCentral::VxlanSliceConfig>("hardware/kelda/tunnel/vxlan/sliceConfig"));
  vxlanSliceStatusIs(
      em.getEntity<KeldaCentral::VxlanSliceStatus const>("hardware/kelda/tunnel/vxlan/sliceStatus"));
  controllerStatusBaseDirIs(em.getEntity<Qit::Dir const>("vxlancontroller/version2/vni"));
  orraStateBaseDirIs(em.getEntity<Qit::Dir const>("vxlancontroller/version2/orraState"));
  orraStateClientViewIs(
      fetchRecord(em, "vxlan/version2/orraStateClientView", "VxlanController::OrraStateClientViewV2"));
  vxlanCntrlConfigIs(fetchRecordConst(em, "vxlancontroller/config", "VxlanController::Config"));
  mlagVxlanStatusIs(fetchRecordConst(em, "mlag/vxlan/status", "Mlag::VxlanStatus"));
}

void UnicastAgent::makeEventQueue() {
  // The chip event queue machine: the FIFO intake of the MAC helper feeds it from the chips' L2
  // modification FIFO once it is initialized.
  eventQueueIs(new Ozo::OzoEventQueue(Qit::Name("KeldaL2EventQueue")));
  Qit::Ptr<KeldaL2EventQueueSm> const sm = eventQueueSmIs();
  sm->vxlanL2StateIs(vxlanL2State());
  sm->runningIs(true);
}

void UnicastAgent::handOverMacHelperInputs(bool vxlan) {
  // The top agent hands the MAC helper in before it starts this agent.
  QIT_ASSERT_TEXT(macAddrSmHelper(), "macAddrSmHelper()");
  KeldaL2MacAddrSmHelper& helper = *macAddrSmHelper();
  helper.portLearnStatusIs(portLearnStatus());
  helper.bridgingStatusIs(bridgingStatus());
  helper.vxlanL3ConfigIs(vxlanL3ConfigReader(vxlanL3Config()));
  helper.vxlanL3StatusIs(vxlanL3StatusReader(vxlanL3Status()));
  helper.vxlanL2StateIs(vxlanL2State());
  // The shadow record was emptied when it was mounted; the helper builds its MAC table shadow on it with
  // the first module.
  helper.macAddrTblShadowIs(macAddrTblShadow());
  helper.modMcIdToPortBitmapDirIs(modMcIdToPortBitmapDir());
  helper.nonAgingMacStatusIs(nonAgingMacStatus());
  helper.routingStatusIs(routingStatus());
  helper.vlanStatusDirIs(vlanStatusDir());
  if (vxlan) helper.remoteMacInfoDirIs(Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir const>(remoteMacInfoDir()));
}

void UnicastAgent::bindVxlanLocalRecords(Hivedb::EntityManager const& em, bool vxlan) {
  // The VFI and source virtual-port records are made on every chip, empty and unmounted, once for the
  // agent, so that no manager or machine holds null; the shim inputs are bound with VXLAN only. The
  // forwarding library's VXLAN records are made on every chip too, so that the VXLAN machines built later
  // never hold null.
  if (!vfiConfigDir()) vfiConfigDirIs(vfiConfigDirFactory());
  if (!vfiStatusDir()) vfiStatusDirIs(new VfiStatusDir());
  if (!svpConfig()) svpConfigIs(svpConfigFactory());
  if (!svpStatus()) svpStatusIs(svpStatusFactory());
  if (vxlan) {
    svpShimStatusIs(em.getEntity<KeldaCentral::SvpShimStatus>("hardware/kelda/svp/shimstatus"));
    svpShimConfigIs(em.getEntity<KeldaCentral::SvpShimConfig const>("hardware/kelda/svp/shimconfig"));
  }
  vxlanInfoIs(Qit::Name("vxlanInfo"));
  vtepConfigDirIs(Qit::Name("vtepConfigDir"));
  vtepStatusDirIs(Qit::Name("vtepStatusDir"));
  vtepGroupConfigDirIs(Qit::Name("vtepGroupConfigDir"));
  vtepGroupStatusDirIs(Qit::Name("vtepGroupStatusDir"));
}

void UnicastAgent::bindQosAndVlanXlate(Hivedb::EntityManager const& em, bool vlanXlate) {
  qosTrustStatusDirIs(em.getEntity<Qit::Dir>("qos/hardware/kelda/trust/status/slice"));
  // The merged QoS trust status of the local slices, which the trust machine keeps and the source
  // virtual-port manager reads.
  if (!qosTrustStatusAllLocal())
    qosTrustStatusAllLocalIs(KeldaCommon::Qos::trustStatusFactory(Qit::Name("trustStatusLocal")));
  if (!vlanXlate) return;
  // The translation collections, empty and unmounted, once for the agent, in the order their writers
  // and readers are made: the nine ingress ones, then the six egress ones.
  auto once = [](auto const& held, auto make) -> std::remove_cvref_t<decltype(held)> {
    if (held) return held;
    return make();
  };
  portVlanXlateConfigDirIs(
      once(portVlanXlateConfigDir(), [] { return new PortVlanXlateConfigDir("portVlanXlateConfigDir"); }));
  vlanXlateSvpConfigDirIs(
      once(vlanXlateSvpConfigDir(), [] { return new VlanXlateSvpConfigDir("vlanXlateSvpConfigDir"); }));
  portVlanXlateStatusDirIs(
      once(portVlanXlateStatusDir(), [] { return new PortVlanXlateStatusDir("portVlanXlateStatusDir"); }));
  portVlanXlateInverseConfigDirIs(once(portVlanXlateInverseConfigDir(), [] {
    return new PortVlanXlateInverseConfigDir("portVlanXlateInverseConfigDir");
  }));
  vlanXlateSvpVlanStatusDirIs(once(vlanXlateSvpVlanStatusDir(), [] {
    return new VlanXlateSvpVlanStatusDir("vlanXlateSvpVlanStatusDir");
  }));
  vlanXlateDipConfigDirIs(
      once(vlanXlateDipConfigDir(), [] { return new VlanXlateDipConfigDir("vlanXlateDipConfigDir"); }));
  vlanXlateDipStatusDirIs(
      once(vlanXlateDipStatusDir(), [] { return new VlanXlateDipStatusDir("vlanXlateDipStatusDir"); }));
  vlanSvpConfigDirIs(once(vlanSvpConfigDir(), [] { return new VlanSvpConfigDir("vlanSvpConfigDir"); }));
  vlanSvpStatusDirIs(once(vlanSvpStatusDir(), [] { return new VlanSvpStatusDir("vlanSvpStatusDir"); }));
  egrVlanXlateVxlanVfiConfigDirIs(once(egrVlanXlateVxlanVfiConfigDir(), [] {
    return new EgrVlanXlateVxlanVfiConfigDir("egrVlanXlateVxlanVfiConfigDir");
  }));
  egrVlanXlateVxlanVfiStatusDirIs(once(egrVlanXlateVxlanVfiStatusDir(), [] {
    return new EgrVlanXlateVxlanVfiStatusDir("egrVlanXlateVxlanVfiStatusDir");
  }));
  egrPortVlanXlateConfigDirIs(once(egrPortVlanXlateConfigDir(), [] {
    return new EgrPortVlanXlateConfigDir("egrPortVlanXlateConfigDir");
  }));
  egrPortVlanXlateStatusDirIs(once(egrPortVlanXlateStatusDir(), [] {
    return new EgrPortVlanXlateStatusDir("egrPortVlanXlateStatusDir");
  }));
  egrVxlanVlanXlateStatusDirIs(once(egrVxlanVlanXlateStatusDir(), [] {
    return new EgrVxlanVlanXlateStatusDir("egrVxlanVlanXlateStatusDir");
  }));
  egrVlanXlateDvpVlanStatusDirIs(once(egrVlanXlateDvpVlanStatusDir(), [] {
    return new EgrVlanXlateDvpVlanStatusDir("egrVlanXlateDvpVlanStatusDir");
  }));
  fxL2VlanXlateConfigIs(em.getEntity<KeldaL2::FxL2VlanXlateConfig const>(
      "hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateConfig"));
  fxL2VlanXlateStatusIs(em.getEntity<KeldaL2::FxL2VlanXlateStatus>(
      "hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateStatus"));
}

void UnicastAgent::bindFeatureInputs(Hivedb::EntityManager const& em, bool subIntf) {
  vlanPhyIntfSmIs();
  topoHelperIs(macAddrSmHelper());
  stpSmIs();
  l2LagHelperIs();
  if (subIntf) {
    subIntfStatusDirIs(em.getEntity<Interface::SubIntfStatusDir const>("interface/status/subintf"));
    subIntfConfigDirIs(em.getEntity<Interface::SubIntfConfigDir const>("interface/config/subintf"));
    localConnectorInfoTableIs(em.getEntity<Pseudowire::Status const>("pseudowire/status"));
    pwHwStatusIs(em.getEntity<OzoPw::PwHwStatus>("hardware/ozo/pw/status"));
    subIntfHwStatusDirIs(
        em.getEntity<Interface::Hardware::SubIntfStatusDir>("interface/hardware/status/subintf"));
    keldaVTPortStatusIs(em.getEntity<KeldaCentral::KeldaVTPortStatus>("hardware/kelda/xlate/vtportstatus"));
    KELDA_UNICAST_TRACE(2, "doAgentMountsComplete"
                               << " Del all KeldaVTPortStatus collection ");
    // An absent record is skipped with a trace rather than dereferenced.
    if (keldaVTPortStatus()) {
      keldaVTPortStatus()->portListDelAll();
    } else {
      KELDA_UNICAST_TRACE(0, "no VT port status: nothing emptied");
    }
  }
  vlanIntfStatusDirIs(em.getEntity<Interface::VlanIntfStatusDir const>("interface/status/eth/vlan"));
  wupDebugConfigIs(em.getEntity<Wup::DebugConfig const>("wup/debug/config"));

  auto agentConfig =
      em.getEntity<Stage::AgentConfig>(Cell::path("stage/shutdown/config/inputDir/KeldaL2", 0));
  auto progress = em.getEntity<Stage::ProgressDir const>(Cell::path("stage/shutdown/progress", 0));
  auto status = em.getEntity<Stage::Status const>(Cell::path("stage/shutdown/status", 0));
  shutdownStagesHelperIs("shutdown", status, progress, agentConfig, this);

  l2RibInputDirIs(em.getEntity<Qit::Dir>("bridging/l2Rib/inputDir"));
  l2RibFloodSetIs(fetchRecordConst(em, "bridging/l2Rib/floodOutput", "L2Rib::FloodSetOutput"));
  ozoVtepGroupConfigDirIs(fetchRecord(em, "hardware/kelda/tunnel/vxlan/ozoVtepGroupConfigDir",
                                      "Ozo::VXLAN::OzoVtepGroupConfigDir"));
  ozoVtepGroupStatusDirIs(fetchRecordConst(em, "hardware/kelda/tunnel/vxlan/ozoVtepGroupStatusDir",
                                           "Ozo::VXLAN::OzoVtepGroupStatusDir"));
  l2WupShutdownSmIs();
}

void UnicastAgent::bindChipLimits(Hivedb::EntityManager const& em) {
  // The system's chip counts: fabric cards and fabric chips per card, line cards and switch chips per line
  // card. Switch chips take the offsets below `fabricOffset`, fabric chips the rest up to `maxSwitchChips`.
  Qit::U32 fabricCards = 0, fabricChipsPerCard = 0, linecards = 0, switchChipsPerLinecard = 0;
  if (auto const& s = sysStatus()) {
    fabricCards = s->numFabricCards();
    fabricChipsPerCard = s->fabricChipsPerCard();
    linecards = s->numLinecards();
    switchChipsPerLinecard = s->switchChipsPerLinecard();
  }
  maxSwitchChipsIs(linecards * switchChipsPerLinecard + fabricCards * fabricChipsPerCard);
  fabricOffsetIs(static_cast<Qit::U16>(linecards * switchChipsPerLinecard));
  KELDA_UNICAST_TRACE(2, "maxSwitchChips: " << maxSwitchChips() << ", fabricOffset: " << fabricOffset());
  vfiModeVfpPortStatusIs(em.getEntity<KeldaCentral::VfiModeVfpPortStatus const>(vfiModeStatusPath()));
  vfiModeFlushSmIs(vfiModeVfpPortStatus(), macAddrSmHelper());
}

Qit::Ptr<AgentBase::StagesHelper> UnicastAgent::shutdownStagesHelperIs(
    KELDAL2_INPUT_PARAMS(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS)) {
  ShutdownStagesHelperArgs const args{KELDAL2_INPUT_NAMES(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS)};
  return keepOrMakeRemembered(
      shutdownStagesHelper(), shutdownStagesHelperMadeFrom_, args,
      [&] { return newShutdownStagesHelper(KELDAL2_INPUT_NAMES(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS)); },
      [this](Qit::Ptr<AgentBase::StagesHelper> const& made) { shutdownStagesHelperIs(made); }, false);
}

Qit::Ptr<AgentBase::StagesHelper> UnicastAgent::newShutdownStagesHelper(
    KELDAL2_INPUT_PARAMS(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS)) {
  return new AgentBase::StagesHelper(KELDAL2_INPUT_NAMES(KELDAL2_SHUTDOWN_STAGES_HELPER_INPUTS));
}

AgentBase::CAgent* UnicastAgent::thisAgentOrNone(Qit::Ptr<AgentBase::CAgent> const& agent) const {
  if (agent && agent.ptr() != static_cast<AgentBase::CAgent const*>(this))
    Qit::throwRangeException("agent: not this agent");
  return agent.ptr();
}

}  // namespace KeldaL2
