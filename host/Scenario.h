// A host scenario: what keldal2-host plays on simulated chips, read from a JSON file and checked whole
// before anything runs.
//
// Role: `parseScenarioFile` / `parseScenarioText` turn the file into a Scenario or raise ScenarioError,
// which names the file, the place (line, column and the path of the value, as in "steps[2].advance") and
// what was expected there. The harness (Harness.h) plays a Scenario; nothing of a refused file runs.
//
// The file is one object:
//   "name"    text, the scenario's name (default: the file name)
//   "about"   text, one line on what the scenario shows
//   "start"   number, the clock's start time in seconds (default 1000)
//   "chips"   array of chips inserted at start: {"module": 0-63, "model": a supported chip model
//   (KeldaCentral/KeldaChipModels.h),
//             "hver": S-channel header version (default 0), "genId": generation id (default 1)}
//   "staticMacs"  array of {"vlan", "mac", "interface"}: the static MACs the operator has configured when
//             the scenario starts (in the bridging configuration before the agent starts; on a --warm run,
//             the configuration the switch kept)
//   "mcastGroups"  array of {"vlan", "mac", "interfaces"}: the groups the bridging library's IGMP snooping
//             holds when the scenario starts (snooping on in their VLANs; on a --warm run, what the switch
//             kept), published before the agent starts
//   "lags"    array of {"interface": "Port-Channel<n>", "trunk": 0-1023, "members": [front-panel ports]}:
//             the port-channels the chip layer has when the scenario starts (on a --warm run, those the
//             switch kept)
//   "vlanMappings"  array of switchport VLAN mappings as a vlanMapping step's value (no "answer"): those the
//             operator has configured when the scenario starts (on a --warm run, those the switch kept),
//             handed to every agent's VLAN mapping machine once it is up, as the vlanMapping steps' are
//   "vxlan"   the VXLAN configuration when the scenario starts (on a --warm run, what the switch kept):
//             {"vlanVnis": [vlanVni values], "localVtep", "anygateVtep" (addresses), "udpPort",
//             "remoteVteps": [remoteVtep values], "learning": true or false}
//   "portLearning"  array of portLearning steps' values: the ports and LAGs the operator has turned
//             learning on or off on when the scenario starts (on a --warm run, what the switch kept), handed
//             to every agent's MAC address state machine once it is up, as the portLearning steps' are
//   "mlag", "mlagInterfaces"  the MLAG status and the MLAG interfaces (as an mlag step's value and an array
//   of
//             mlagInterface steps' values) when the scenario starts (on a --warm run, what the switch kept)
//   "subInterfaces", "flowRules", "flowPortGroups"  arrays of the values of subInterface, flowRule and
//             flowPortGroup steps (no expected outcome): the sub-interfaces, flow rewrite rules and flow
//             port groups the host has when the scenario starts (on a --warm run, those the switch kept)
//   "counterFeatures"  array of counterFeature steps' values: the counter features configured at the start
//   "vlanMembers"  array of {"vlan", "tagged": [front-panel ports], "untagged": [front-panel ports]}: the
//             VLANs' member ports as the operator configured them (switchport membership), in the bridging
//             configuration and the VLAN and physical-interface status the bridging libraries derive from it;
//             a port is untagged in one VLAN at most (its native VLAN)
//   "vfiForwarding"  true: the chip layer reports that the chips forward through VFIs (default false)
//   "virtualPorts"  array of {"interface" (a port of a chip or a LAG), "native", "tagged" (virtual port
//             numbers 1 to 8191, each optional)}: on chips that forward through VFIs, the virtual ports the
//             chip layer gave each edge interface for frames arriving untagged and tagged; an interface left
//             out has none. Each interface named gets its switchport configuration in the bridging
//             configuration (native VLAN and mode, from vlanMembers and the VLAN mappings)
//   "steps"   array of steps, played in order; each is an object with exactly one record kind among its
//             keys (see StepBody: each kind is a file pair under steps/) and optionally "at" (seconds
//             after the start: the clock advances to it first; it may not lie before the time the steps
//             before it have reached) and "note" (text printed with the step).
// Record kinds and their values:
//   advance       seconds to let pass (a number, 0 to 1e6); the loop runs through them
//   insertChip    a chip as in "chips"
//   removeChip    a module id
//   command       {"text": debug command, "type": command type (default "keldaL2"),
//                  "expect": text or array of texts the answer must hold}; a plain text is {"text": it}
//   warmRestart   true: stop the agent and start a new one in this process on the same DMA memory and chips
//   traffic       frames offered to a chip: {"module", "port" (the ingress port, 1-127), "vlan" (0-4095),
//                  "src", "dst" (MAC texts "00:1c:73:00:00:01"), "count" (frames, default 1), "sources"
//                  (consecutive source MACs from "src", default 1), "rate" (frames per second; default
//                  0: all at once; the first frame comes 1/rate after the step)}; the chip learns from
//                  them (ChipSim::L2Traffic), each offer tallied as its own; frames offered while a flow
//                  runs on the chip wait behind it
//   staticMac     {"vlan", "mac", "interface"}: the operator configures a static MAC
//   removeStaticMac {"vlan", "mac"}: the operator removes it
//   agingTime     seconds (0: no aging)
//   flush         "all", or {"vlan": a VLAN, "interface": a port or a LAG's "Port-Channel..."} with one
//                  or both
//   portDown      a front-panel port: the link goes down (its MACs are flushed; frames on it are dropped)
//   portLearning  {"interface": a front-panel port of no LAG or a LAG, "enabled"}: the operator turns
//                  learning on the port (each member port of the LAG) on or off (the MAC address state
//                  machine writes its learn status)
//   lag           a LAG as in "lags": the chip layer makes the port-channel, or gives it these members or
//                  another trunk (reported to the agents as a port-channel transition)
//   vlanMember    {"vlan", "interface" (a front-panel port of no LAG)}: the operator makes the port a tagged
//                  member of the VLAN, as a member of "vlanMembers" is
//   showMac       true: prints the software MAC table as "show mac" does
//   igmpSnooping  {"vlan", "enabled"}: the bridging library's IGMP snooping forwarding status gains a status
//                  for the VLAN (true) or loses it with its groups (false)
//   mcastGroup    {"vlan", "mac" (a multicast MAC), "interfaces": [member interfaces]}: the group is
//                  snooped in the VLAN with exactly these members (snooping turns on in the VLAN)
//   addMcastMember, removeMcastMember  {"vlan", "mac", "interface"}: one member joins or leaves the group
//   removeMcastGroup  {"vlan", "mac"}: the group goes
//   vlanMapping   {"interface" (a port of a chip or a LAG), "vlan", "to" (1-4094), "direction" ("ingress"
//                  (default), "egress" or "both"), "tunnel" (default false), "answer" (0-4, optional: the
//                  machine's answer the step expects)}: played through the VLAN mapping machine
//   removeVlanMapping {"interface", "vlan", "direction", "to" (with "both": the VLAN the egress mapping back
//                  is keyed by)}: the mapping goes
//   mlag          {"state" (the MLAG library's state number, 0-15), "peerLink" (an interface; "" or absent:
//                  none)}: the MLAG status the library publishes
//   mlagInterface {"interface" (text), "ports": [front-panel ports]}: the MLAG interface's ports on this
//                  switch (an empty list: the interface goes)
//   vlanVni       {"vlan", "vni" (1-16777215)}: the VLAN is bridged into the VNI; vlanVniRemove {"vlan"}
//   localVtep, anygateVtep  {"address": an IPv4 address, "0.0.0.0": none}: the VXLAN tunnel interface's
//                  source and anygate VTEP addresses
//   vxlanUdpPort  the VXLAN tunnel interface's UDP port (1-65535)
//   remoteVtep    {"address" (a unicast IPv4 address), "macs": [{"vlan", "mac"}] (the hosts behind it; an
//                  empty list: the VTEP goes)}
//   vxlanLearning true or false: the data path learns behind remote VTEPs
//   subInterface  {"parent" (a port of a chip or a LAG), "tag" (1-4094), "internalVlan" (1-4094),
//                  "programmed" (optional: what the machine must report)}: the sub-interface "<parent>.<tag>"
//                  is configured and gets its internal VLAN, through the sub-interface machine
//   removeSubInterface {"parent", "tag"}: the sub-interface goes
//   flowRule      {"name", "interface" (a port of a chip or a LAG), "vlan", "newVlan", "status" (optional: 1
//                  or 9, the code the flow must get)}: the flow feature's egress VLAN rewrite rule
//   removeFlowRule {"name"}: the rule goes
//   flowPortGroup {"slice", "flow", "cookie" (0: not to be programmed), "ports" ([ports of a chip]),
//                  "classId" (default false)}: a flow's port group in a configuration slice
//   removeFlowPortGroup {"slice", "flow"}: the flow leaves its slice
//   counterFeature {"feature" ("vxlanEncap", "vxlanDecap" or "vtepDecap"), "enabled" (default true)}: the
//   flex
//                  counter configuration; the harness's counter pool answers what the agent files for it
//   faults        {"module", and what to arm on its chip (as a chip's "faults" key, which is armed when the
//                  chip is inserted): "clear" (true: lift every fault first), "errorNext" (the next n
//                  messages fail), "errorCode", "lostCompletions" (n), "errors" ([{"memory", "index",
//                  "entries", "code", "writesOnly"} or {"address", "code", "writesOnly"}]), "parity"
//                  ([{"memory", "index"} or {"vlan", "mac"}]), "changeEntries" ([{"memory", "index",
//                  "words"}]), "detached"
//                  (true or false)}
//   expect        {"agent": "active"|"absent", "chips": [module ids present],
//                  "stagesComplete": [boot stages the agent has reported complete],
//                  "staging": {"l2x": {"<module>": stage name}, "l2mc": {...},
//                              "l2xReference": module, or null for none},
//                  "dmaBlocks": [names of DMA blocks that must exist],
//                  "chipEntries": {"<module>": {"<memory>": entries stored}},
//                  "macTablesAgree": true (software and every chip hold the same MACs, nothing
//                                    pending or stale),
//                  "softwareMacs": entries in the software MAC table,
//                  "macsPresent": [{"vlan", "mac", "interface" (optional)}]: each in software (on that
//                                 interface) and on every chip present,
//                  "chipCounts": {"<module>": {"<counter>": value}}: the chip's L2 entries ("l2Entries")
//                                or traffic counters ("learned", "moved", "tableFull", "notLearned",
//                                "records", "frames"), and per table of kAgreeTables its entries
//                                ("<table>Entries") and the single and bulk writes it took since the
//                                running agent started ("<table>Writes", "<table>BulkWrites"),
//                  "l2mcTablesAgree": true (every chip's L2MC table holds what the group manager's shadow
//                                     of it holds; no group pending),
//                  "mcastGroups": [{"vlan", "mac", "interfaces", "id" (optional)}]: each group published
//                                 (with that id), its MAC on every chip pointing at it and every chip's
//                                 L2MC entry holding that chip's members,
//                  "mcastSchanWrites": the L2MC writes the agent's group manager has sent since it
//                                      started,
//                  "logged": [names of log messages the run has raised],
//                  "tablesAgree": [names of kAgreeTables]: every chip present holds what its command-ring
//                                 shadow (the egress-mask software copy for "egrMask") holds of each,
//                                 entry by entry, none pending (a SOURCE_VP entry software withdrew and
//                                 the chip keeps is listed apart, no difference),
//                  "chipWrites": the writes of every kind (memory, register and bulk writes, L2 inserts
//                                and deletes) the chips took since the running agent started: a number
//                                (all of them), or {"<module>": {"<kind>": writes}} (a kind or a module
//                                not named: none)}
//                 each read into an Expectation that keeps the place of its value, so that a failure at
//                 run time names the file, line and column as a refusal does.
// Invariants of a parsed Scenario: modules of "chips" are distinct; every step has a known kind and a value
// of the shape its kind wants; traffic on a module's chip (from "chips" or the last insertChip before it)
// names one of that chip's ports; an interface of a static MAC, a flush or a link going down is a port of
// a chip the scenario has by then or (not for a link) a LAG it has made by then; a record that configures
// an interface (all but a LAG's members, a link, a VLAN mapping and a flow's port list) names no member port
// of a LAG made by then, and one that wants a front-panel port names no LAG; no two LAGs share a trunk
// id at a time, a port is a member of one LAG at most, and the peer-link LAG has no MLAG interface's port;
// the steps' "at" times never go backwards;
// arrays and objects are nested at most kMaxNesting deep (a deeper file is refused before it is parsed, at
// the place where it goes too deep). docs/scenarios.md describes the format for people.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ScenarioRecords.h"
#include "expectations/Expectations.h"
#include "steps/Advance.h"
#include "steps/AgingTime.h"
#include "steps/Chip.h"
#include "steps/Command.h"
#include "steps/CounterFeature.h"
#include "steps/Expect.h"
#include "steps/Faults.h"
#include "steps/FlowPortGroup.h"
#include "steps/FlowRule.h"
#include "steps/Flush.h"
#include "steps/IgmpSnooping.h"
#include "steps/Lag.h"
#include "steps/McastGroup.h"
#include "steps/McastMember.h"
#include "steps/Mlag.h"
#include "steps/MlagInterface.h"
#include "steps/PortDown.h"
#include "steps/PortLearning.h"
#include "steps/RemoteVtep.h"
#include "steps/ShowMac.h"
#include "steps/StaticMac.h"
#include "steps/SubInterface.h"
#include "steps/Traffic.h"
#include "steps/VlanMapping.h"
#include "steps/VlanMember.h"
#include "steps/VlanVni.h"
#include "steps/VtepAddress.h"
#include "steps/VxlanLearning.h"
#include "steps/VxlanUdpPort.h"
#include "steps/WarmRestart.h"

namespace KeldaHost {

// What a step's record may be: one kind each (steps/*.h, whose record names its kind and its reader). The
// step kinds' table (Scenario.cpp) is made from this list, in its order, which refusals list the kinds in.
using StepBody =
    std::variant<AdvanceStep, InsertChipStep, RemoveChipStep, CommandStep, WarmRestartStep, ExpectStep,
                 TrafficStep, StaticMacStep, RemoveStaticMacStep, AgingTimeStep, FlushStep, PortDownStep,
                 PortLearningStep, ShowMacStep, IgmpSnoopingStep, McastGroupStep, AddMcastMemberStep,
                 RemoveMcastMemberStep, RemoveMcastGroupStep, FaultsStep, LagStep, VlanMappingStep,
                 RemoveVlanMappingStep, MlagStep, MlagInterfaceStep, VlanVniStep, VlanVniRemoveStep,
                 LocalVtepStep, AnygateVtepStep, VxlanUdpPortStep, RemoteVtepStep, VxlanLearningStep,
                 SubInterfaceStep, RemoveSubInterfaceStep, FlowRuleStep, RemoveFlowRuleStep,
                 FlowPortGroupStep, RemoveFlowPortGroupStep, CounterFeatureStep, VlanMemberStep>;

struct Step {
  double at = -1;  // seconds after the start, or -1 for "when the step before is done"
  std::string note;
  Place place;       // of the step object
  Place valuePlace;  // of its kind's value
  StepBody body;
};
// The name of the step's kind, as the scenario gives it ("advance").
char const* stepKindName(Step const& step);
// The kinds a step may name, for messages: "advance, insertChip, ...".
std::string stepKindList();

struct Scenario {
  std::string file;
  std::string name;
  std::string about;
  double start = 1000.0;
  std::vector<ChipSpec> chips;
  std::vector<MacSpec> staticMacs;
  std::vector<McastGroupSpec> mcastGroups;    // snooped when the run starts
  std::vector<LagSpec> lags;                  // the port-channels the chip layer has when the run starts
  std::vector<VlanMappingSpec> vlanMappings;  // the switchport VLAN mappings configured when the run starts
  MlagSpec mlag;                              // the MLAG status when the run starts
  std::vector<MlagInterfaceSpec> mlagInterfaces;    // the MLAG interfaces when the run starts
  VxlanSpec vxlan;                                  // the VXLAN configuration when the run starts
  std::vector<SubInterfaceSpec> subInterfaces;      // the sub-interfaces configured when the run starts
  std::vector<FlowRuleSpec> flowRules;              // the flow rewrite rules published when the run starts
  std::vector<FlowPortGroupSpec> flowPortGroups;    // the flows' port groups published when the run starts
  std::vector<CounterFeatureSpec> counterFeatures;  // the counter features configured when the run starts
  std::vector<VlanMembersSpec> vlanMembers;         // the configured VLAN memberships
  std::vector<PortLearningStep> portLearning;       // learning on or off per port when the run starts
  bool vfiForwarding = false;                       // the chips forward through VFIs
  std::vector<VirtualPortSpec> virtualPorts;        // the edge interfaces' virtual ports (VFI forwarding)
  std::vector<Step> steps;
};

// How deep arrays and objects may nest; a scenario needs six levels.
inline constexpr int kMaxNesting = 32;

Scenario parseScenarioFile(std::string const& path);
// `file` names the text in errors.
Scenario parseScenarioText(std::string const& text, std::string const& file);

}  // namespace KeldaHost
