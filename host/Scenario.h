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
//   "mlag", "mlagInterfaces"  the MLAG status and the MLAG interfaces (as an mlag step's value and an array
//   of
//             mlagInterface steps' values) when the scenario starts (on a --warm run, what the switch kept)
//   "subInterfaces", "flowRules", "flowPortGroups"  arrays of the values of subInterface, flowRule and
//             flowPortGroup steps (no expected outcome): the sub-interfaces, flow rewrite rules and flow
//             port groups the host has when the scenario starts (on a --warm run, those the switch kept)
//   "counterFeatures"  array of counterFeature steps' values: the counter features configured at the start
//   "vlanMembers"  array of {"vlan", "tagged": [front-panel ports], "untagged": [front-panel ports]}: the
//             VLANs' member ports as the operator configured them (switchport membership), in the bridging
//             configuration and the VLAN and physical-interface status the bridging libraries derive from it
//   "vfiForwarding"  true: the chip layer reports that the chips forward through VFIs (default false)
//   "virtualPorts"  array of {"interface" (a port of a chip or a LAG), "native", "tagged" (virtual port
//             numbers 1 to 8191, each optional)}: on chips that forward through VFIs, the virtual ports the
//             chip layer gave each edge interface for frames arriving untagged and tagged; an interface left
//             out has none
//   "steps"   array of steps, played in order; each is an object with exactly one record kind among its
//             keys (see StepKind) and optionally "at" (seconds after the start: the clock advances to it
//             first; it may not lie before the time the steps before it have reached) and "note" (text
//             printed with the step).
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
//                  0: all at once)}; the chip learns from them (ChipSim::L2Traffic)
//   staticMac     {"vlan", "mac", "interface"}: the operator configures a static MAC
//   removeStaticMac {"vlan", "mac"}: the operator removes it
//   agingTime     seconds (0: no aging)
//   flush         "all", or {"vlan": a VLAN, "interface": a port or a LAG's "Port-Channel..."} with one
//                  or both
//   portDown      a front-panel port: the link goes down (its MACs are flushed; frames on it are dropped)
//   portLearning  {"interface": a front-panel port, "enabled"}: the operator turns learning on the port on or
//                  off (the MAC address state machine writes its learn status)
//   lag           a LAG as in "lags": the chip layer makes the port-channel, or gives it these members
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
// a chip the scenario has by then or (not for a link) a LAG it has made by then; a LAG keeps its trunk id,
// no two LAGs share one, and a port is a member of one LAG at most; the steps' "at" times never go backwards;
// arrays and objects are nested at most kMaxNesting deep (a deeper file is refused before it is parsed, at
// the place where it goes too deep). docs/scenarios.md describes the format for people.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace KeldaHost {

// Where in a scenario file a value stands.
struct Place {
  std::string path;  // "steps[2].advance"; empty for the whole document
  int line = 0;      // 1-based; 0 when unknown
  int column = 0;    // 1-based
};

// A refused scenario: "<file>:<line>:<column>: <path>: <what>; expected <expected>".
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(std::string file, Place place, std::string what, std::string expected);
  std::string const& file() const { return file_; }
  Place const& place() const { return place_; }
  std::string const& problem() const { return problem_; }
  std::string const& expected() const { return expected_; }

 private:
  std::string file_;
  Place place_;
  std::string problem_;
  std::string expected_;
};

struct MacSpec {
  std::uint16_t vlan = 1;
  std::uint64_t mac = 0;
  std::string interface;  // staticMac only
};

// Faults armed on one simulated chip (ChipSim::FaultPlan, ChipSim::L2Parity, the chip's image and its
// coprocessor), by a "faults" step or a chip's "faults" key. `clear` lifts every fault first.
struct FaultSpec {
  // S-channel error answers at an address, or on entries of a memory of the chip's layout: entry `index`
  // on (default 0) for `entries` entries (default: one when an index is given, else the whole table).
  struct Errors {
    std::string memory;  // empty: `reg` names a register of the chip's layout, or else `address` the
                         // S-channel address
    std::string reg;
    std::uint32_t address = 0;
    std::optional<std::uint32_t> index;
    std::optional<std::uint32_t> entries;
    std::uint8_t code = 2;  // the chip's parity/ECC error code
    bool writesOnly = false;
  };
  // A parity error in entry `index` of an L2 table memory ("l2Entry" or "l2EntryEccOnly"), reported to the
  // host's parity path.
  struct Parity {
    std::string memory = "l2Entry";
    std::uint32_t index = 0;
    std::optional<MacSpec> mac;  // instead of the index: the entry that holds this VLAN and MAC
  };
  // An entry of a memory rewritten behind the agent's back (no S-channel message).
  struct Change {
    std::string memory;
    std::uint32_t index = 0;
    std::vector<std::uint32_t> words;
  };
  std::uint32_t module = 0;  // a "faults" step only
  bool clear = false;
  std::uint32_t errorNext = 0;
  std::uint8_t errorNextCode = 2;
  std::uint32_t lostCompletions = 0;
  std::vector<Errors> errors;
  std::vector<Parity> parity;
  std::vector<Change> changes;
  std::optional<bool> detached;
};

struct ChipSpec {
  std::uint32_t module = 0;
  std::uint32_t model = 0;
  std::uint32_t hver = 0;
  std::uint32_t genId = 1;
  std::uint32_t ports = 8;            // front-panel ports 1..ports, named "Ethernet<module>/<port>"
  std::optional<FaultSpec> faults{};  // armed when the chip is inserted
};

// A front-panel interface of a chip port, as the harness names it.
std::string portInterface(std::uint32_t module, std::uint32_t port);

struct TrafficSpec {
  std::uint32_t module = 0;
  std::uint32_t port = 1;
  std::uint16_t vlan = 1;
  std::uint64_t src = 0;
  std::uint64_t dst = 0;
  std::uint64_t count = 1;
  std::uint32_t sources = 1;
  double rate = 0;
};

// A multicast group of a VLAN, as the IGMP snooping status holds it.
struct McastGroupSpec {
  std::uint16_t vlan = 1;
  std::uint64_t mac = 0;
  std::vector<std::string> interfaces;  // members (add/removeMcastMember: the one member)
  std::optional<std::int64_t> id;       // mcastGroups: the group id it must have
};

// A port-channel (LAG) as the chip layer holds it: its interface, its trunk id on the chips and its member
// front-panel ports.
struct LagSpec {
  std::string interface;  // "Port-Channel<n>"
  std::uint32_t trunk = 0;
  std::vector<std::string> members;
};

// A switchport VLAN mapping of the operator's, as the forwarding library's VLAN mapping machine takes it:
// on `interface`, frames arriving in `vlan` go on in `to` (ingress), and frames leaving in `vlan` leave in
// `to` (egress); "both" is the ingress mapping and the egress mapping back (`to` leaving as `vlan`).
struct VlanMappingSpec {
  std::string interface;
  std::uint16_t vlan = 1;
  std::uint16_t to = 1;  // a removal: only with both directions
  bool ingress = true;
  bool egress = false;
  bool tunnel = false;
  std::optional<std::uint32_t> answer;  // the machine's answer the step expects, each direction's
};

// The MLAG status as the host's MLAG library publishes it: its state number and the peer link (empty: none).
struct MlagSpec {
  std::uint32_t state = 0;
  std::string peerLink;
};
// An MLAG interface and the front-panel ports it has on this switch (none: it goes).
struct MlagInterfaceSpec {
  std::string interface;
  std::vector<std::string> ports;
};

// The operator's VXLAN configuration: VLANs bridged into VNIs, the local and anygate VTEP addresses of the
// VXLAN tunnel interface, its UDP port, the remote VTEPs with the MACs behind them, and whether the data
// path learns behind remote VTEPs. Addresses are IPv4 numbers (0: none).
struct VlanVniSpec {
  std::uint16_t vlan = 1;
  std::uint32_t vni = 1;  // 1 to 16777215
};
struct RemoteVtepSpec {
  std::uint32_t address = 0;
  std::vector<MacSpec> macs;  // VLAN and MAC of each host behind the VTEP
};
struct VxlanSpec {
  std::vector<VlanVniSpec> vlanVnis;
  std::uint32_t localVtep = 0;
  std::uint32_t anygateVtep = 0;
  std::uint16_t udpPort = 0;  // 0: the tunnel interface's default
  std::vector<RemoteVtepSpec> remoteVteps;
  bool learning = true;
};
// "10.0.0.2".
std::string ipv4Text(std::uint32_t address);
// A VLAN's member ports as the operator configures them (switchport membership): those carrying it tagged
// and those carrying it untagged.
struct VlanMembersSpec {
  std::uint16_t vlan = 1;
  std::vector<std::string> tagged;
  std::vector<std::string> untagged;
};

// An edge interface's virtual ports, as the chip layer assigns them on chips that forward through VFIs: one
// for frames arriving untagged (native), one for tagged frames; 65535: none of that kind.
struct VirtualPortSpec {
  std::string interface;
  std::uint16_t native = 0xffff;
  std::uint16_t tagged = 0xffff;
};
// The highest virtual port number: the source virtual-port table holds 8192 entries on chips that forward
// through VFIs.
inline constexpr std::uint16_t kMaxVirtualPort = 8191;

// A sub-interface as the host configures it: a VLAN tag on a parent interface (a front-panel port or a LAG),
// named "<parent>.<tag>", with the internal VLAN the host gave it. The sub-interface machine maps the tag
// arriving on the parent to the internal VLAN and the internal VLAN leaving it back to the tag.
struct SubInterfaceSpec {
  std::string parent;
  std::uint16_t tag = 1;
  std::uint16_t internalVlan = 1;  // a removal: not read
  std::optional<bool> programmed;  // what the step expects the machine to report
  std::string name() const { return parent + "." + std::to_string(tag); }
};

// A flow's egress VLAN rewrite rule, as the flow feature publishes it: frames of `vlan` leave `interface`
// as `newVlan`.
struct FlowRuleSpec {
  std::string name;
  std::string interface;  // a removal: only the name is read
  std::uint16_t vlan = 1;
  std::uint16_t newVlan = 1;
  std::optional<std::uint32_t> status;  // the flow's status code the step expects (1 programmed, 9 error)
};

// A flow's port group in a configuration slice of the flow feature: programmed while its cookie is not 0,
// with one L2 multicast group per distinct port list and, with `classId`, a class id.
struct FlowPortGroupSpec {
  std::string slice;
  std::string flow;
  double cookie = 0;  // a removal: not read
  std::vector<std::string> ports;
  bool classId = false;
};

// A counter feature of the operator's flex counter configuration, turned on or off: "vxlanEncap" and
// "vxlanDecap" (the VNIs' counters of encapsulated and decapsulated traffic), "vtepDecap" (the counters of
// the traffic decapsulated per remote VTEP).
struct CounterFeatureSpec {
  std::string feature;
  std::uint32_t id = 19;  // the feature's id in the flex counter configuration
  bool enabled = true;
};

struct FlushSpec {
  bool all = false;
  std::optional<std::uint16_t> vlan;
  std::string interface;  // empty: every interface
};

enum class StepKind {
  advance,
  insertChip,
  removeChip,
  command,
  warmRestart,
  expect,
  traffic,
  staticMac,
  removeStaticMac,
  agingTime,
  flush,
  portDown,
  portLearning,
  showMac,
  igmpSnooping,
  mcastGroup,
  addMcastMember,
  removeMcastMember,
  removeMcastGroup,
  faults,
  lag,
  vlanMapping,
  removeVlanMapping,
  mlag,
  mlagInterface,
  vlanVni,
  vlanVniRemove,
  localVtep,
  anygateVtep,
  vxlanUdpPort,
  remoteVtep,
  vxlanLearning,
  subInterface,
  removeSubInterface,
  flowRule,
  removeFlowRule,
  flowPortGroup,
  removeFlowPortGroup,
  counterFeature
};
char const* stepKindName(StepKind kind);
// The kinds a step may name, for messages: "advance, insertChip, ...".
std::string stepKindList();

// One expectation of an "expect" step.
struct Expectation {
  enum class Kind {
    agent,
    chips,
    stageComplete,
    staging,
    l2xReference,
    dmaBlock,
    chipEntries,
    macTablesAgree,
    macsKept,
    softwareMacs,
    chipCount,
    macPresent,
    l2mcTablesAgree,
    mcastGroup,
    mcastSchanWrites,
    logged,
    chipWrites,
    tablesAgree
  };
  Kind kind = Kind::agent;
  Place place;  // of the value that states it
  // agent: "active" or "absent"; stageComplete: the boot stage; staging: the stage name ("absent" for a
  // chip the record must not hold); dmaBlock: the block name; chipEntries: the memory name; chipCount: the
  // counter's name; logged: the log message's name.
  std::string text;
  std::string table;                   // staging: "l2x" or "l2mc"
  std::uint32_t module = 0;            // staging, chipEntries, chipCount
  std::optional<std::uint32_t> modId;  // l2xReference: the module, or none
  std::vector<std::uint32_t> modules;  // chips, in increasing order
  std::uint64_t count = 0;             // chipEntries, softwareMacs, chipCount, mcastSchanWrites, chipWrites
  MacSpec mac;                         // macPresent (an empty interface: any)
  McastGroupSpec group;                // mcastGroup
  // chipWrites by module: each module's writes by kind ("memory", "register", "bulk", "l2Insert",
  // "l2Delete"); a kind or a module not named took none. Empty: `count` is the total.
  std::map<std::uint32_t, std::map<std::string, std::uint64_t>> writes;
  std::vector<std::string> tables;  // tablesAgree: names of kAgreeTables, in the order given
};

struct Step {
  StepKind kind = StepKind::advance;
  double at = -1;  // seconds after the start, or -1 for "when the step before is done"
  std::string note;
  Place place;       // of the step object
  Place valuePlace;  // of its kind's value
  // Filled for the kinds that carry them.
  double seconds = 0;                     // advance
  ChipSpec chip;                          // insertChip
  std::uint32_t module = 0;               // removeChip
  std::string commandType;                // command
  std::string commandText;                // command
  std::vector<std::string> answerHolds;   // command
  std::vector<Expectation> expectations;  // expect, in the order they are checked
  TrafficSpec traffic;                    // traffic
  MacSpec mac;                            // staticMac, removeStaticMac
  int agingTime = 0;                      // agingTime
  FlushSpec flush;                        // flush
  std::string interface;                  // portDown, portLearning
  McastGroupSpec group;                   // mcastGroup, addMcastMember, removeMcastMember, removeMcastGroup;
                                          // igmpSnooping: its VLAN
  bool enabled = false;                   // igmpSnooping, portLearning
  FaultSpec faults;                       // faults
  LagSpec lag;                            // lag
  VlanMappingSpec mapping;                // vlanMapping, removeVlanMapping
  MlagSpec mlag;                          // mlag
  MlagInterfaceSpec mlagInterface;        // mlagInterface
  VlanVniSpec vlanVni;                    // vlanVni, vlanVniRemove (its VLAN)
  std::uint32_t address = 0;              // localVtep, anygateVtep
  std::uint16_t udpPort = 0;              // vxlanUdpPort
  RemoteVtepSpec remoteVtep;              // remoteVtep
  bool learning = true;                   // vxlanLearning
  SubInterfaceSpec subInterface;          // subInterface, removeSubInterface
  FlowRuleSpec flowRule;                  // flowRule, removeFlowRule
  FlowPortGroupSpec flowPortGroup;        // flowPortGroup, removeFlowPortGroup
  CounterFeatureSpec counterFeature;      // counterFeature
};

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
  bool vfiForwarding = false;                       // the chips forward through VFIs
  std::vector<VirtualPortSpec> virtualPorts;        // the edge interfaces' virtual ports (VFI forwarding)
  std::vector<Step> steps;
};

// The command-ring and egress-mask tables a scenario compares (`tablesAgree`) and counts (`chipCounts`),
// by the name a scenario gives them, with the memory of the simulated chip that holds each.
struct AgreeTable {
  char const* name;
  char const* memory;
};
inline constexpr AgreeTable kAgreeTables[] = {{"vlanXlate", "vlanXlate"}, {"egrVlanXlate", "egrVlanXlate"},
                                              {"sourceVp", "sourceVp"},   {"vfi", "vfi"},
                                              {"egrVfi", "egrVfi"},       {"ingVtap", "ingVtap"},
                                              {"egrVtap", "egrVtap"},     {"egrMask", "l2EgressMask"}};

// The counters a chip's `chipCounts` may name: the L2 table's, the traffic's, the S-channel's, and each
// agree table's "<table>Entries", "<table>Writes" and "<table>BulkWrites".
std::set<std::string> chipCounterNames();

// How deep arrays and objects may nest; a scenario needs six levels.
inline constexpr int kMaxNesting = 32;

// "<file>:<line>:<column>: <path>" (the parts that are known), as a refusal starts.
std::string placeText(std::string const& file, Place const& place);

Scenario parseScenarioFile(std::string const& path);
// `file` names the text in errors.
Scenario parseScenarioText(std::string const& text, std::string const& file);

}  // namespace KeldaHost
