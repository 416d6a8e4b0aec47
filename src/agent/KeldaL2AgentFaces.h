// The faces a host that drives the agent from outside (a harness playing the forwarding library, the
// interface manager and the operator around simulated chips) reaches the running agent through, in place
// of its classes: what it reads of the agent's state to compare it with the chips, and the machines and
// records of the forwarding library's side that it drives.
//
// `agentFaces(agent)` gives the faces of a top agent (null for any other feature agent). Each face is
// there only while the part of the agent behind it is (a sub-agent started, a machine made, a record
// mounted): its accessor answers null otherwise, so that a host names what is missing. A face pointer is
// valid while the top agent lives; what a face hands out is the agent's own (counted records and machines,
// or values copied out).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KeldaCentral/FeatureAgentBase.h"
#include "Kest/PerUnitBitmap.h"
#include "Ozo/IndirectAccessMacCmd.h"
#include "Records/Bridging.h"
#include "Records/KeldaL2Mcast.h"
#include "types/KeldaL2MacEntry.h"

namespace Bridging {
class VlanStatusDir;
}
namespace KeldaCentral {
class HwTableBase;
}
namespace Ozo {
class VlanMappingSm;
namespace VXLAN {
class RemoteMacInfoDir;
}
}  // namespace Ozo
namespace OzoHelper {
class OzoHelperMacAddrSm;
class OzoHelperVni;
class OzoHelperVtep;
}  // namespace OzoHelper
namespace VlanPhyIntfStatusLib {
class VlanPhyIntfStatusDir;
}
namespace Vxlan {
class VxlanHwStatusDir;
}

namespace KeldaL2 {

// The software MAC table and how far its entries are programmed on the chips; read only.
class MacTableFace {
 public:
  // Software's entry of `key`; the default entry (whose key is all zero) when there is none.
  virtual MacEntry macEntry(Bridging::MacVlanPair const& key) const = 0;
  virtual std::size_t macEntryCount() const = 0;
  // Every entry, in the table's own order.
  virtual void forEachMacEntry(std::function<void(MacEntry const&)> const& visit) const = 0;
  // The modules software programs its entries on (bit n: module n); none while the MAC address state
  // machine has no MAC table shadow.
  virtual std::optional<std::uint64_t> programmedModules() const = 0;
  // The state of the command in progress for the entry of `key` on `module` (any of its hardware key
  // types); none when no command asks that module.
  virtual std::optional<Ozo::MacProgramStatus> commandStatus(Bridging::MacVlanPair const& key,
                                                             std::uint32_t module) const = 0;
  // Per module, the entries whose add command waits after the module refused it, and how many of those
  // found its table full.
  struct NotTaken {
    std::uint32_t entries = 0;
    std::uint32_t tableFull = 0;
  };
  virtual std::map<std::uint32_t, NotTaken> entriesNotTaken() const = 0;

 protected:
  ~MacTableFace() = default;
};

// The multicast group manager: the groups it programs and its image of each chip's L2MC table; read only.
class McastGroupFace {
 public:
  // The process-wide number of group ids.
  virtual std::uint32_t groupIds() const = 0;
  // The groups waiting to be programmed, in the manager's order.
  virtual std::vector<std::uint32_t> pendingGroups() const = 0;
  // Whether the manager has a programmer for the chip of `module`.
  virtual bool programsModule(std::uint32_t module) const = 0;
  // The members the manager means the chip's L2MC entry `id` to hold (none: empty): what its shadow of the
  // chip holds, or, for a group whose write to the chip it gave up, the group's members there.
  virtual Kest::PerUnitBitmap l2mcMeant(std::uint32_t module, std::uint32_t id) const = 0;
  // Whether group `id` has a hardware group entry.
  virtual bool groupProgrammed(std::uint32_t id) const = 0;
  // Whether group `id` was freed and waits for reuse (its chip entries and shadow are left as they were).
  virtual bool groupFreed(std::uint32_t id) const = 0;
  // The L2MC writes the manager has sent.
  virtual std::uint64_t schanWrites() const = 0;
  // The published multicast MAC table's entry of `key` (the default value when it has none); none while
  // the table is not mounted.
  virtual std::optional<McastMacAddrInfo> publishedMcastMac(Bridging::MacVlanPair const& key) const = 0;

 protected:
  ~McastGroupFace() = default;
};

// The command ring's shadows of the tables it writes; read only.
class CmdRingFace {
 public:
  // The shadow of `table` ("vlanXlate", "egrVlanXlate", "sourceVp", "vfi", "egrVfi", "ingVtap", "egrVtap")
  // for `module`, or null. A model whose ingress VLAN translation shadow is the table's ECC view keeps one
  // for all modules: `eccView` is set when that is the one given.
  virtual KeldaCentral::HwTableBase const* tableShadow(std::string const& table, std::uint32_t module,
                                                       bool* eccView) const = 0;

 protected:
  ~CmdRingFace() = default;
};

// The MLAG helper's software copy of the chips' egress masks; read only.
class EgrMaskFace {
 public:
  // The chip model the helper programs, and the modules of another model it leaves unprogrammed (module
  // -> its model).
  virtual std::uint32_t chipModel() const = 0;
  virtual std::map<std::uint32_t, std::uint32_t> unprogrammedModules() const = 0;
  // The mask software holds for entry `index` of the chip of `module` (none: empty).
  virtual Kest::PerUnitBitmap egrMask(std::uint32_t module, std::uint32_t index) const = 0;

 protected:
  ~EgrMaskFace() = default;
};

// The unicast side's machines and records that the forwarding library and the interface manager drive:
// a host playing them hands its work here. Null where the unicast agent has none.
class LibraryFace {
 public:
  // The MAC address state machine.
  virtual OzoHelper::OzoHelperMacAddrSm* macAddrSm() const = 0;
  // The switchport VLAN mapping machine (chips with VLAN translation).
  virtual Ozo::VlanMappingSm* vlanMappingSm() const = 0;
  // The VLAN status and the VLAN physical-interface status the agent reads its VLAN membership from.
  virtual Bridging::VlanStatusDir* vlanStatusDir() const = 0;
  virtual VlanPhyIntfStatusLib::VlanPhyIntfStatusDir* vlanPhyIntfStatusDir() const = 0;
  // What the VLAN translation manager keeps for an ingress mapping of `vlan` on `intf`: whether it is
  // programmed and the virtual port it carries (65535: none to give); none without the status record.
  struct PortVlanXlate {
    bool programmed = false;
    std::uint32_t svp = 0;
  };
  virtual std::optional<PortVlanXlate> portVlanXlate(Nexo::IntfId const& intf, std::uint16_t vlan) const = 0;
  // The VXLAN side (chips that bridge into VNIs, once VXLAN has started): the VNI helper, the VTEP
  // helper, the remote MAC information (its VLAN<->VNI map) and the tunnel's hardware status.
  virtual OzoHelper::OzoHelperVni* vniHelper() const = 0;
  virtual OzoHelper::OzoHelperVtep* vtepHelper() const = 0;
  virtual Ozo::VXLAN::RemoteMacInfoDir* remoteMacInfoDir() const = 0;
  virtual Vxlan::VxlanHwStatusDir* vxlanHwStatusDir() const = 0;
  // Whether the sub-interface machine and the flow VLAN translation machine run.
  virtual bool subIntfMachine() const = 0;
  virtual bool flowVlanXlateMachine() const = 0;

 protected:
  ~LibraryFace() = default;
};

// The faces of a top agent, and what it tells of its own: its staging records and its flow machine.
class AgentFaces {
 public:
  virtual ~AgentFaces() = default;

  // Null unless the unicast agent runs with its MAC table mounted.
  virtual MacTableFace const* macTable() const = 0;
  // Null unless the unicast agent runs.
  virtual LibraryFace const* library() const = 0;
  // Null unless the unicast agent has its command-ring manager.
  virtual CmdRingFace const* cmdRing() const = 0;
  // Null unless the multicast agent has its group manager.
  virtual McastGroupFace const* mcastGroups() const = 0;
  // Null unless the multicast agent has its MLAG helper.
  virtual EgrMaskFace const* egrMasks() const = 0;

  // The staging stage of each module of the L2X and the L2MC staging records (module -> stage number).
  virtual std::map<std::uint32_t, std::uint32_t> l2xStaged() const = 0;
  virtual std::map<std::uint32_t, std::uint32_t> l2mcStaged() const = 0;
  // The chip elected as the reference of the L2X recovery, if any.
  virtual std::optional<std::uint32_t> l2xReference() const = 0;
  // Whether the flow port-group machine runs.
  virtual bool flowPortGroupMachine() const = 0;
};

// The faces of `agent` when it is a top agent of this plug-in, else null.
AgentFaces* agentFaces(KeldaCentral::FeatureAgentBase* agent);

// Clears what an activation sets once per process (the number of multicast group ids), so that a host
// restarting the agent in one process plays a new process; a simulated run only ("SIMULATION_VMID" in the
// environment). Nothing set: nothing to clear.
void processStateClear();

}  // namespace KeldaL2
