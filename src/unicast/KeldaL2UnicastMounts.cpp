// The unicast agent's init hook: the 63 state-database mounts of the unicast features, in their fixed order,
// then the flex-counter owner, made by its create-or-keep accessor, and its own mounts.
#include "AgentBase/Cell.h"
#include "Hivedb/MountGroup.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "unicast/KeldaL2UnicastAgent.h"
#include "unicast/KeldaL2UnicastKeepOrMake.h"

namespace KeldaL2 {

namespace {

// One row of a mount table. The members are plain pointers to string literals, which lets the
// tables be constexpr and keeps the text valid for the whole run; a row built from a temporary
// string would dangle.
struct MountRow {
  char const* path;
  char const* type;
  // Handed to Hivedb::Mount exactly as written; nothing here checks or interprets it, so a
  // mistyped mode or type still compiles.
  char const* mode;
};

// Mounts 1 to 53, declared as they stand.
constexpr MountRow kFirstMounts[] = {
    {"interface/config/eth/phy/all", "Interface::AllEthPhyIntfConfigDir", "r"},
    {"interface/status/eth/phy/all", "Interface::AllEthPhyIntfStatusDir", "r"},
    {"hardware/lag/config", "Hardware::Lag::Config", "r"},
    {"interface/status/eth/intf", "Interface::EthIntfStatusDir", "r"},
    {"bridging/vlanxlate/status", "Bridging::VlanXlateStatusDir", "w"},
    {"bridging/flush", "Bridging::HostTableFlushRequestDir", "w"},
    {"bridging/topology/config", "Bridging::Topology::Config", "r"},
    {"mlag/hostTable", "Mlag::HostTable", "r"},
    {"hardware/kelda/centralStatus/feature/l2/portLearnStatus", "Kelda::KeldaPortLearnStatus", "w"},
    {"fastserverfailover/status", "FastServerFailover::Status", "r"},
    {"fastserverfailover/hardware/status", "FastServerFailover::Hardware::Status", "w"},
    {"hardware/kelda/vfi/l3Status", "KeldaCentral::VfiL3Status", "r"},
    {"hardware/kelda/vfi/l2Status/virtualPortList", "KeldaCentral::VirtualPortListDir", "w"},
    {"hardware/kelda/vfi/l2Status/mcIndex", "KeldaCentral::McIndexDir", "w"},
    {"vxlan/config", "Vxlan::VxlanConfigDir", "r"},
    {"vxlan/status", "Vxlan::VxlanStatusDir", "r"},
    {"interface/status/eth/vxlan", "Vxlan::VtiStatusDir", "r"},
    {"vxlan/hardware/status", "Vxlan::VxlanHwStatusDir", "w"},
    {"vxlan/input/macaddr/IpRib", "Bridging::RemoteMacTable", "rc"},
    {"hardware/kelda/tunnel/configDir", "Ozo::OzoTunnelConfigDir", "w"},
    {"hardware/kelda/svp/shimconfig", "KeldaCentral::SvpShimConfig", "r"},
    {"hardware/kelda/svp/shimstatus", "KeldaCentral::SvpShimStatus", "w"},
    {"hardware/kelda/tunnel/statusDir", "Ozo::OzoTunnelStatusDir", "r"},
    {"hardware/kelda/tunnel/vxlan/l3Config/vlanMapping", "KeldaCentral::VlanMappingDir", "w"},
    {"hardware/kelda/tunnel/vxlan/l3Config/vlanSvp", "KeldaCentral::VlanSvpDir", "w"},
    {"hardware/kelda/tunnel/vxlan/l3Status/vxlanL3StatusEntry", "KeldaCentral::VxlanL3StatusEntryDir", "r"},
    {"hardware/kelda/tunnel/vxlan/l3Status/vlanSvp", "KeldaCentral::VlanSvpDir", "r"},
    {"hardware/kelda/tunnel/vxlan/ozoVtepGroupConfigDir", "Ozo::VXLAN::OzoVtepGroupConfigDir", "w"},
    {"hardware/kelda/tunnel/vxlan/ozoVtepGroupStatusDir", "Ozo::VXLAN::OzoVtepGroupStatusDir", "r"},
    {"hardware/kelda/tunnel/vxlan/sliceConfig", "KeldaCentral::VxlanSliceConfig", "w"},
    {"hardware/kelda/tunnel/vxlan/sliceStatus", "KeldaCentral::VxlanSliceStatus", "r"},
    {"hardware/kelda/tunnel/vxlan/herVtepStatus", "Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir", "r"},
    {"vxlancontroller/version2/vni", "Qit::Dir", "ri"},
    {"vxlancontroller/version2/orraState", "Qit::Dir", "ri"},
    {"vxlan/version2/orraStateClientView", "VxlanController::OrraStateClientViewV2", "w"},
    {"vxlancontroller/config", "VxlanController::Config", "r"},
    {"hardware/kelda/centralStatus/feature/l3/vlanRoutingStatus", "KeldaL3::VlanRoutingStatus", "r"},
    {"mlag/vxlan/status", "Mlag::VxlanStatus", "r"},
    {"interface/config/subintf", "Interface::SubIntfConfigDir", "r"},
    {"pseudowire/status", "Pseudowire::Status", "r"},
    {"hardware/ozo/pw/status", "OzoPw::PwHwStatus", "w"},
    {"interface/status/subintf", "Interface::SubIntfStatusDir", "r"},
    {"interface/hardware/status/subintf", "Interface::Hardware::SubIntfStatusDir", "w"},
    {"hardware/kelda/xlate/vtportstatus", "KeldaCentral::KeldaVTPortStatus", "w"},
    {"hardware/kelda/feature/vlanxlate/egrPortToPgId", "Kelda::KeldaPortToPgId", "w"},
    {"wup/debug/config", "Wup::DebugConfig", "r"},
    {"dot1x/hostTable", "Dot1x::HostTable", "r"},
    {"dot1x/status", "Dot1x::Status", "r"},
    {"hardware/ozo/nonAging/status", "Ozo::NonAgingStatus", "r"},
    {"hardware/kelda/centralStatus/feature/l3/routingStatus", "KeldaL3::RoutingStatus", "r"},
    {"lag/recirc/status", "Lag::Recirc::RecircFeatureStatus", "r"},
    {"qos/hardware/kelda/trust/status/slice", "Qit::Dir", "ri"},
    {"hardware/kelda/centralStatus/feature/vlanTopo/vlanToTopo", "KeldaVlanTopo::VlanToTopoDir", "r"},
};
// Stops the build when a row is added or dropped without the count being updated. The numbering
// below hangs on it: 53 rows here, then mount 54 done by hand in doAgentInit, so the next table
// starts at 55.
static_assert(std::size(kFirstMounts) == 53);

// Mounts 55 to 60.
constexpr MountRow kLaterMounts[] = {
    {"interface/status/fabric", "Interface::FabricIntfStatusDir", "r"},
    {"bridging/l2Rib/inputDir", "Qit::Dir", "w"},
    {"bridging/l2Rib/floodOutput", "L2Rib::FloodSetOutput", "r"},
    {"interface/status/eth/vlan", "Interface::VlanIntfStatusDir", "r"},
    {"hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateConfig", "KeldaL2::FxL2VlanXlateConfig", "r"},
    {"hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateStatus", "KeldaL2::FxL2VlanXlateStatus", "w"},
};
// Six rows after mount 54 make 55 to 60, which is why the stage records begin at 61; changing this
// count shifts them and the total of 63.
static_assert(std::size(kLaterMounts) == 6);

// Mounts 61 to 63: the "shutdown" stage records, relative to this process's cell.
constexpr MountRow kStageMounts[] = {
    {"stage/shutdown/config/inputDir/KeldaL2", "Stage::AgentConfig", "wcf"},
    {"stage/shutdown/progress", "Stage::ProgressDir", "r"},
    {"stage/shutdown/status", "Stage::Status", "r"},
};

// The path of mount 54, assigned by the init hook and read by the mounts-complete hook.
Qit::String8& vfiModeStatusPathString() {
  // Created on the first call and never deleted, so a reference handed out by vfiModeStatusPath
  // stays valid even during static destruction. It starts out empty.
  static Qit::String8* path = new Qit::String8;
  return *path;
}

}  // namespace

// The string is shared by the whole process, not kept per agent. It reads as empty until
// doAgentInit has assigned it, and since a reference is returned, a caller that took it earlier
// sees the later value.
Qit::String8 const& UnicastAgent::vfiModeStatusPath() { return vfiModeStatusPathString(); }

// Requests every mount on the caller's group by walking the three tables in turn, with mount 54
// placed between the first two. A new mount belongs in the table that matches its position, with
// the asserted count and the numbering comments adjusted together.
void UnicastAgent::doAgentInit(Qit::Ptr<Hivedb::MountGroup> const& mountGroup) {
  QTRACE(unicastAgentTrace(), 5, "doAgentInit");
  // Checked before the first mount is requested, so an agent does not start on process-wide state
  // that an earlier one has left behind.
  QIT_ASSERT(areGlobalsReset());
  for (auto const& m : kFirstMounts) mountGroup->doMount(Hivedb::Mount(m.path, m.type, m.mode));
  // Must come before the next statement, which reads the path back through vfiModeStatusPath(); in
  // the opposite order mount 54 would be requested with an empty path.
  vfiModeStatusPathString() = "hardware/kelda/vfiModeStatus";
  mountGroup->doMount(Hivedb::Mount(vfiModeStatusPath(), "KeldaCentral::VfiModeVfpPortStatus", "r"));
  for (auto const& m : kLaterMounts) mountGroup->doMount(Hivedb::Mount(m.path, m.type, m.mode));
  // These rows need a loop of their own because their paths are relative: each goes through
  // Cell::path first, while the other tables pass m.path on untouched.
  for (auto const& m : kStageMounts)
    mountGroup->doMount(Hivedb::Mount(Cell::path(m.path, 0), m.type, m.mode));
  // The flex counter owner's thirteen mounts follow on the same group.
  flexCounterIs(this)->doMounts(mountGroup);
}

// Kept while it works for that agent; a new one is made for it otherwise.
Qit::Ptr<KeldaL2FlexCounter> UnicastAgent::flexCounterIs(UnicastAgent* agent) {
  // The held owner, the wanted agent and three callbacks go to the shared rule: one decides
  // whether to keep, one makes, one stores. The storing callback passes a Ptr, not an agent, so
  // its flexCounterIs call selects the attribute's setter and does not re-enter this function.
  return KeepOrMake::keepOrMake(
      flexCounter(), agent,
      [this](KeldaL2FlexCounter const* held, UnicastAgent* a) {
        // With nothing held the answer is false and an owner is made. The cast converts the agent
        // to the interface type before comparing, so both sides are addresses of the same base
        // part. For example, an owner made for agent A is kept when asked for A again, but asking
        // for B yields false and leads to a new one.
        if (!held || held->unicastAgent() != static_cast<FlexCounterAgentIf*>(a)) return false;
        // Reached only after the match, so the count covers owners that were kept and not those
        // newly made.
        keptCounted();
        return true;
      },
      [this, agent] { return newFlexCounter(agent); },
      [this](Qit::Ptr<KeldaL2FlexCounter> const& made) { flexCounterIs(made); }, false);
}

// Only constructs the owner and does not store it in the attribute; flexCounterIs does that
// through its storing callback. A direct caller gets a separate object that the agent does not
// know of.
Qit::Ptr<KeldaL2FlexCounter> UnicastAgent::newFlexCounter(UnicastAgent* agent) {
  return new KeldaL2FlexCounter(agent);
}

// Clears the attribute through its setter and hands the owner that was held to the caller. Unlike
// the deleters written by KELDA_UNICAST_KEEP_OR_MAKE, there is no made-from record to reset,
// because flexCounterIs asks the held owner itself which agent it works for.
Qit::Ptr<KeldaL2FlexCounter> UnicastAgent::flexCounterDel() {
  return KeepOrMake::takeOut(
      flexCounter(), [this](Qit::Ptr<KeldaL2FlexCounter> const& none) { flexCounterIs(none); }, false);
}

}  // namespace KeldaL2
