// The records of a scenario shared by its start and its steps (and its expectations): the chips, static
// MACs, groups, LAGs, VLAN mappings, MLAG, VXLAN, sub-interface, flow and counter configuration, as the
// scenario reader (ScenarioRead.h) makes them and the harness plays them; the tables a scenario compares
// and counts by name; and the place of a value in a scenario file, with the refusal that names it.
#pragma once

#include <cstdint>
#include <optional>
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

// "<file>:<line>:<column>: <path>" (the parts that are known), as a refusal starts.
std::string placeText(std::string const& file, Place const& place);

}  // namespace KeldaHost
