// The harness's own: the state of a run under way, what a record's player or check works with, and the
// helpers the record families share (Harness.cpp runs the life cycle; steps/ and expectations/ are the
// record families, HarnessSteps.cpp what the steps share, HarnessComparisons.cpp the comparisons of software
// and chips the expectations use).
//
// A step kind is a file pair of steps/ (its record, which names its kind and its reader, and its player) and
// two lines of Scenario.h: its pair's include, among the step headers in name order, and its alternative of
// StepBody, whose order is the kinds' order: the step kinds' table and the kind list of refusals are made
// from StepBody. An expectation kind is likewise a file pair of expectations/ (its record, naming its key and
// its reader, and its check) and two lines of expectations/Expectations.h: its include, among the others in
// name order, and its alternative of ExpectationBody. A new record is its pair and those two lines, and
// nothing else grows (but the format's description, in Scenario.h's header and docs/scenarios.md).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Harness.h"
#include "Ozo/OzoFlexCounter.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Ozo/OzoParityEvent.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/Dir.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingStatus.h"
#include "Records/FlowL2McastStatus.h"
#include "Records/FxL2VlanXlate.h"
#include "Records/IgmpSnooping.h"
#include "Records/Mlag.h"
#include "Records/SubIntf.h"
#include "agent/KeldaL2AgentFaces.h"
#include "chipsim/L2Traffic.h"
#include "chipsim/SchanHeader.h"

namespace OzoHelper {
class OzoHelperMacAddrSm;
}

namespace KeldaHost {

struct VxlanRun;

constexpr char const* kAgentName = "KeldaL2";

// The S-channel messages that write to a chip, every kind (memories, registers, bulk writes of whole
// tables, L2 inserts and deletes), with the words a report names them by.
// `key` is the kind's name in a scenario's `chipWrites` by module.
struct ChipWriteKind {
  std::uint8_t opcode;
  char const* key;
  char const* name;
};
// The chips' L2 table memories, whose single-entry writes `chipCounts` counts as "l2Writes" (the L2 inserts
// and deletes are messages of their own, counted apart).
inline constexpr char const* kL2Memories[] = {"l2Entry", "l2EntryDwide"};
inline constexpr char const* kL2Writes = "l2Writes";

inline constexpr ChipWriteKind kChipWriteKinds[] = {{ChipSim::opWriteMem, "memory", "memory write"},
                                                    {ChipSim::opWriteReg, "register", "register write"},
                                                    {ChipSim::opBulkWriteFromDma, "bulk", "bulk write"},
                                                    {ChipSim::opL2Insert, "l2Insert", "L2 insert"},
                                                    {ChipSim::opL2Delete, "l2Delete", "L2 delete"}};

// The state of the run under way.
struct Harness::Run {
  Scenario const& scenario;
  RunResult result;
  std::unique_ptr<Qit::ManualClockScope> clock;
  std::unique_ptr<HostWorld> world;
  // The forwarding library's bridging configuration ("bridging/config"): the operator's static MACs, which
  // a warm restart's reconciliation keeps. It outlives a world, as another agent's record outlives ours.
  Qit::Ptr<Bridging::Config> bridgingConfig;
  // The bridging library's IGMP snooping forwarding status ("bridging/igmpsnooping/forwarding/status"),
  // which outlives a world too, and the snooping state it is published from: VLAN, group MAC, members.
  Qit::Ptr<Bridging::IgmpSnooping::Status> igmpStatus;
  std::map<std::uint16_t, std::map<std::uint64_t, std::set<std::string>>> snooping;
  Qit::Ptr<KeldaCentral::FeatureAgentBase> agent;
  std::string absent;           // why there is no agent
  std::string stopped;          // why the agent stopped
  std::size_t laterFaults = 0;  // exceptions that reached the host after the agent had stopped
  std::size_t stageNext = 0;    // the boot stage under way (or next)
  bool stageStarted = false;
  bool staticsDue = false;  // the configured static MACs go to the agent once its boot stages complete
  // The configured static MACs the running agent answered 4 (not ready) to, by VLAN and MAC, with their
  // interface: the forwarding library hands each again after every step until the agent takes it.
  std::map<std::pair<std::uint16_t, std::uint64_t>, std::string> staticsNotReady;
  std::set<std::uint32_t> restored;  // modules whose chip came from an earlier process's image
  // The (VLAN or VFI, MAC) of every L2 entry that all of those chips held when this process found them.
  std::set<std::pair<std::uint16_t, std::uint64_t>> foundMacs;
  std::set<std::string> portsDown;  // interfaces whose link went down
  // The front-panel ports the operator turned learning off on: the scenario's at start, then its
  // portLearning records'. They outlive a world: the forwarding library hands them to each new agent.
  std::set<std::string> learningOff;
  // Why the chip layer reports no VXLAN for the run's chips ("": it reports VXLAN).
  std::string vxlanOff;
  // The host MLAG library's status ("mlag/status") and the ports of each MLAG interface (the common data's
  // MLAG interface ports): they outlive a world, and each new one gets them.
  Qit::Ptr<Mlag::Status> mlagStatus;
  std::map<std::string, std::vector<std::string>> mlagInterfaces;
  // The operator's switchport VLAN mappings, by interface, direction (true: egress) and the VLAN they key
  // on: the VLAN they map to and whether it tunnels. The forwarding library keeps them in its configuration
  // and hands every one to the VLAN mapping machine of each agent that starts.
  std::map<std::tuple<std::string, bool, std::uint16_t>, std::pair<std::uint16_t, bool>> vlanMappings;
  // The port-channels the chip layer has, by interface: the scenario's at start, then its LAG records'.
  // They outlive a world: each new one gets them in its common data.
  std::map<std::string, LagSpec> lags;
  // The tagged memberships the harness's rule has made so far (every front-panel port carries every VLAN
  // tagged): each (VLAN, interface) a static MAC or traffic named when it was configured or offered, a
  // LAG's member port as its LAG then, in that order, each once. A port that joins a LAG leaves them.
  std::vector<std::pair<std::uint16_t, std::string>> ruleMembers{};
  // Traffic offered and not yet all forwarded (a flow with a rate, or frames waiting behind one): its chip,
  // its text and the chip's number of the offer, whose own counts are reported once its frames are all
  // forwarded.
  struct Offered {
    std::uint32_t module;
    std::string what;
    std::uint64_t offer;
  };
  std::vector<Offered> offered;
  std::map<std::string, std::uint64_t> logged{};  // log messages written in the run, by name
  // The most entries keyed by VFI one of the chips found held, on chips that do not forward through VFIs
  // (left out of foundMacs: the recovery's read-back clears them).
  std::size_t foundVfiKeyed{};
  std::vector<Ozo::ParityEvent::Key> parityReported{};  // chips' parity events not yet handed on
  // Each chip's writes by kind (S-channel opcode) when the running agent started (a chip inserted later:
  // none), so that an expectation counts the writes since.
  std::map<std::uint32_t, std::map<std::uint8_t, std::uint64_t>> writesAtStart{};
  // Likewise each chip's writes to the memory of each agree table (kAgreeTables), by table name, and to its
  // L2 table (both widths) under kL2Writes.
  std::map<std::uint32_t, std::map<std::string, ChipSim::Chip::MemoryWrites>> tableWritesAtStart{};
  // The VXLAN configuration and the host records it is published in (HarnessVxlan.cpp); they outlive a
  // world.
  std::shared_ptr<VxlanRun> vxlan{};
  // The host's sub-interface configuration and status (each sub-interface's internal VLAN), the flow
  // feature's egress VLAN rewrite rules and its directory of port-group slices: the scenario's at start,
  // then its records'. They outlive a world, and each new one gets them before its agent mounts them.
  Qit::Ptr<Interface::SubIntfConfigDir> subIntfConfig{};
  Qit::Ptr<Interface::SubIntfStatusDir> subIntfStatus{};
  Qit::Ptr<KeldaL2::FxL2VlanXlateConfig> flowRules{};
  Qit::Ptr<Qit::Dir> flowSlices{};
  // The operator's counter features (they outlive a world), and the counter pool of the world's flex
  // counter service (HarnessCounters.cpp), which answers what the world's agent files with it.
  Qit::Ptr<Ozo::FlexCounter::FeatureConfigDir> counterFeatures{};
  Qit::Ptr<Qit::PtrInterface> counterPool{};
  // The bridging library's status of the forwarding databases ("bridging/status") of the world's state
  // database: the configured static MACs as that library publishes them (entry type 4), where the agent
  // finds the statics it reformats when an interface becomes an edge of a bridged VLAN or stops being one.
  // Each world has its own, made with the world.
  Qit::Ptr<Bridging::Status> bridgingStatus{};
  // The chip layer's writer of the world's source trunk map requests into the chips.
  Qit::Ptr<Qit::PtrInterface> sourceTrunkMapWriter{};
  // The VLANs' configured members (switchport membership): the scenario's at start, then with the members
  // its vlanMember records add. They outlive a world: each new agent is given them.
  std::vector<VlanMembersSpec> vlanMembers{};
  // The static MACs (VLAN, MAC) the agent reported it added (a configured MAC's event) from its start
  // until the configured statics are handed over: those its reconciliation programmed because the chips
  // lacked them, not those it found on the chips.
  bool noteStaticAdds{};
  std::set<std::pair<std::uint16_t, std::uint64_t>> staticsAddedAtStart{};
  double now() const { return Qit::now() - scenario.start; }
};

// What a record's handler works with: the harness, the run under way and the place of the step in the
// scenario (SIZE_MAX: none).
struct HarnessCall {
  Harness& h;
  Harness::Run& r;
  std::size_t index;

  void line(std::string const& outcome, std::string const& text, Place const* place = nullptr) const {
    h.line(r, outcome, text, index, place);
  }
  template <class F>
  bool guarded(std::string const& what, F f) const {
    return h.guarded(r, what, f, index);
  }
  bool agentRunning() const { return h.agentRunning(r); }
  std::string agentState() const { return h.agentState(r); }
  // Why no agent runs: why it stopped, or why there is none.
  std::string const& noAgent() const { return r.agent ? r.stopped : r.absent; }
  ChipBank& chips() const { return h.chips_; }
  Report* report() const { return h.report_; }
  std::map<std::string, std::uint64_t> chipCounts(std::uint32_t module) const {
    return h.chipCounts(r, module);
  }
  void advance(double seconds) const { h.advance(r, seconds, index); }
  void insertChip(ChipSpec const& spec) const { h.insertChip(r, spec, false, index); }
  void removeChip(std::uint32_t module) const { h.removeChip(r, module, index); }
  void warmRestart() const { h.warmRestart(r, index); }
  void readStaging() const { h.readStaging(r); }
  // Arms faults on the chip of `module`; the step's line says what, or what the chip lacks.
  void armFaults(std::uint32_t module, FaultSpec const& faults) const {
    h.armFaults(r, module, faults, index);
  }
};

template <class F>
bool Harness::guarded(Run& r, std::string const& what, F f, std::size_t index) {
  std::string fault;
  try {
    f();
    return true;
  } catch (Qit::AssertionFailure const& e) {
    fault = "broken invariant \"" + e.expression() + "\" in " + e.function();
  } catch (std::exception const& e) {
    fault = std::string("exception: ") + e.what();
    // A type the agent makes by name that the plug-in does not define (yet): say so.
    std::string text = e.what();
    if (text.rfind("unknown type ", 0) == 0 && !plugin_.listsType(text.substr(13))) {
      fault += " (the plug-in defines no type " + text.substr(13) + ")";
    }
  }
  if (!r.stopped.empty()) {
    ++r.laterFaults;
    return false;
  }
  r.stopped = what + ": " + fault;
  r.result.agentStopped = r.stopped;
  line(r, "failed", "agent stopped while " + what + ": " + fault, index);
  return false;
}

// "00:1c:73:00:00:01".
std::string macText(std::uint64_t mac);
// The faces of a top agent, or null; and those of its faces the harness reaches most, each null while the
// agent has no such part: its software MAC table, its unicast side's machines and records the forwarding
// library drives, and its multicast group manager.
KeldaL2::AgentFaces* facesOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent);
KeldaL2::MacTableFace const* macTableOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent);
KeldaL2::LibraryFace const* libraryOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent);
KeldaL2::McastGroupFace const* mcastGroupsOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent);
// The MAC address state machine as the forwarding library sees it, or null.
OzoHelper::OzoHelperMacAddrSm* macHelperOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent);
// The number of entries of the chip's L2MC table (0: it has none).
std::uint32_t l2mcEntries(std::uint32_t model);
// A static MAC of the operator as its VLAN's forwarding database in the bridging configuration holds it.
void configureHost(Bridging::Config& config, MacSpec const& mac);
// A configured static MAC in the bridging status, as the bridging library publishes it, or withdrawn.
void publishConfiguredHost(Harness::Run& r, MacSpec const& mac);
void withdrawConfiguredHost(Harness::Run& r, MacSpec const& mac);

// The expectations of an "expect" step, each checked in order by its kind (expectations/): the ones that
// hold are reported together on one line, each that fails (or cannot be checked) on a line of its own at
// the place of its value.
void checkExpectations(Harness::Call const& c, std::vector<Expectation> const& expectations);

// The comparisons of software and chips.
// One L2 entry of a chip, as the comparisons read it.
struct ChipMac {
  std::uint32_t module = 0;  // where the entry sends
  std::uint32_t port = 0;
  bool trunk = false;
  std::uint32_t tgid = 0;
  bool plainPort = true;      // a unicast entry to a port or trunk (not a drop or multicast entry)
  std::uint32_t l2McPtr = 0;  // a multicast entry's L2MC group
  std::uint16_t vpg = 0;      // a VFI entry's virtual port (a remote VTEP's, or a local edge's)
  bool vfiKey = false;        // keyed by VFI (key type 3), sending to its virtual port group
  std::uint32_t slot = 0;     // where it lies: its index in the L2 table ("l2Entry")
};
// Every valid entry of a chip's L2 table by (VLAN or VFI, MAC).
std::map<std::pair<std::uint16_t, std::uint64_t>, ChipMac> chipMacs(ChipBank::Held const& held);
// Where software and the chips present disagree, one line each ("module 0: VLAN 10 MAC ...: ..."); `why`
// says why there is no software table to compare with.
std::vector<std::string> macDifferences(Harness::Call const& c, std::string* why);
// Where each chip's L2MC table and the group manager's shadow of it differ ("module 1: group 4093 holds
// Ethernet1/2 on the chip, Ethernet1/2 Ethernet1/3 in software"); `why` says why nothing could be compared.
// A freed group's entry at which no chip's MAC entry points is no difference (the manager keeps a freed
// group's entries, and a shadow clear writes live groups only): it goes to `kept` ("module 0: group
// 16381"), when given.
std::vector<std::string> l2mcDifferences(Harness::Call const& c, std::string* why,
                                         std::vector<std::string>* kept = nullptr);
// What one expected group lacks ("" when it holds); `why` says why nothing could be compared.
std::string mcastGroupFault(Harness::Call const& c, McastGroupSpec const& g, std::string* why);

// Where each chip present and software disagree on the tables named (kAgreeTables): per entry of the chip's
// memory, the command ring's shadow of it (or the MLAG helper's software copy of the egress masks), one line
// each naming module, table, index and the fields that differ ("module 1: vlanXlate 4711 newOvid 20 on the
// chip, 30 in software"), and every entry still pending in software. A table the chip's model lacks is not
// compared; `why` says why nothing could be. A SOURCE_VP entry the chip keeps after software withdrew it is
// no difference: it goes to `kept` ("module 1: sourceVp 5"), when given.
std::vector<std::string> tableDifferences(Harness::Call const& c, std::vector<std::string> const& tables,
                                          std::string* why, std::vector<std::string>* kept = nullptr);
// Per table of kAgreeTables, the chip's entries that are not all zero ("<table>Entries") and the single and
// bulk writes it took ("<table>Writes", "<table>BulkWrites") beyond those of `since` (by table name; none:
// all of this process's); 0 for a table it lacks.
std::map<std::string, std::uint64_t> tableCounts(
    ChipSim::Chip const& chip, std::map<std::string, ChipSim::Chip::MemoryWrites> const* since);

// One switchport VLAN mapping handed to the running agent's VLAN mapping machine (ingress, or `egress`:
// frames of `from` leave `interface` as `to`), with the machine's answer; null when it could not be handed
// (the line says why) or the agent stopped.
std::optional<std::uint32_t> playVlanMapping(Harness::Call const& c, std::string const& interface,
                                             bool egress, std::uint16_t from, std::uint16_t to, bool tunnel);
// The ports of every MLAG interface written into the world's common data, as the MLAG library keeps them.
void announceMlagInterfaces(Harness::Run& r);
// The configured VLAN mappings handed to a newly started agent.
void replayVlanMappings(Harness::Call const& c);

// The edge interfaces' switchport configuration on chips that forward through VFIs (HarnessSwitchIntf.cpp):
// published into the bridging configuration when the run starts, and the source trunk map requests the
// agent's switch-interface machine makes from it checked after every start. The chip layer's source trunk
// map request directory, which the agent writes those requests into, is placed in each new world.
void publishSwitchIntfConfigs(Harness::Call const& c);
void publishSourceTrunkMap(Harness::Call const& c);
void checkSourceTrunkMap(Harness::Call const& c);

// The VXLAN records (HarnessVxlan.cpp, with what their steps share in HarnessVxlan.h): the run's VXLAN state
// from the scenario's start configuration; its
// host records published into a new world; the forwarding library's side played into a newly started
// agent.
std::shared_ptr<VxlanRun> vxlanRunOf(Scenario const& s);
// The VNI the run has bridged a VLAN into, if any.
std::optional<std::uint32_t> vniOfVlan(Harness::Run const& r, std::uint16_t vlan);
void publishVxlanRecords(Harness::Run& r);
void replayVxlan(Harness::Call const& c);
// The host's sub-interface and flow records (HarnessSubIntf.cpp, with what their steps share in
// HarnessSubIntf.h): made from the scenario's start and placed in each new world's state database.
void makeHostFeatureRecords(Harness::Run& r);
void publishHostFeatureRecords(Harness::Run& r);

// The host's flex counter service (HarnessCounters.cpp, with what its step shares in HarnessCounters.h): the
// operator's counter features made from the scenario's start, the service placed in each new world's state
// database.
void makeCounterRecords(Harness::Run& r);
void publishCounterRecords(Harness::Run& r);

// What a chip's traffic did since `before`, under the names of its counters.
std::string trafficText(ChipSim::L2Traffic::Counters const& before, ChipSim::L2Traffic::Counters const& n);
// The operator's configuration and the link state, handed to the MAC address state machine as the
// forwarding library hands them: `hand` runs on the state machine, then the loop until it is idle; the
// step's line is `what` and what `said` (when given) adds once it ran.
void toMacStateMachine(Harness::Call const& c, std::string const& what,
                       std::function<void(OzoHelper::OzoHelperMacAddrSm&)> const& hand,
                       std::function<std::string()> const& said = {});

// The IGMP snooping records: the scenario's snooping state changes, then the VLAN's status is published
// anew, or the one group that changed is published in the VLAN's record.
// The VLAN's snooping status changed (`text` says how; `changedGroup`: only that group's MAC changed):
// published, and programmed by a running agent.
void snoopingChanged(Harness::Call const& c, std::uint16_t vlan, std::string const& text,
                     std::optional<std::uint64_t> changedGroup = std::nullopt);
// "multicast group VLAN 10 MAC 01:00:5e:00:00:01".
std::string groupText(McastGroupSpec const& g);
// The members, one space apart ("no member": none).
std::string memberList(std::set<std::string> const& m);
// The members of a snooped group, or null when the scenario has not snooped it.
std::set<std::string>* snoopedMembers(Harness::Run& r, McastGroupSpec const& g);

// Hands a configured static MAC to the MAC address state machine and returns its answer; an answer of 4
// (not ready) files it in `staticsNotReady`, any other takes it out.
OzoTypes::TableAddStatus handStatic(Harness::Run& r, OzoHelper::OzoHelperMacAddrSm& helper,
                                    Bridging::MacVlanPair const& key, std::string const& intf);
// "static MAC 00:1c:73:ff:00:01 VLAN 10 on Ethernet1/4".
std::string staticText(std::uint16_t vlan, std::uint64_t mac, std::string const& intf);

// The LAG a front-panel port is a member of, or null.
LagSpec const* lagOfPort(Harness::Run const& r, std::string const& intf);
// The native VLAN of a front-panel port: the VLAN it, or the LAG it is a member of as the run has it now,
// is an untagged member of (`vlanMembers`); 0 when none.
std::uint16_t nativeVlanOf(Harness::Run const& r, std::string const& port);
// The VLAN rule of the harness's switch, whose every front-panel port carries every VLAN tagged: a static
// MAC or traffic in `vlan` on `intf` (a port, or a LAG) makes the interface a tagged member of the VLAN
// from then on (`ruleMembers`), a member port of a LAG its LAG as the run has it now; a running agent finds
// it in its VLAN status at once. Nothing for VLAN 0 (untagged frames) or a VLAN out of range.
void ruleMemberIs(Harness::Call const& c, std::uint32_t vlan, std::string const& intf);
// A port that joined a LAG carries the LAG's VLANs from then on: its own rule memberships go, from the
// running agent's VLAN status too.
void ruleMembersOfLag(Harness::Call const& c, LagSpec const& lag);
// The port-channel in the world's common data, as the chip layer writes it.
void announceLag(Harness::Run& r, LagSpec const& lag);
// The configured VLAN memberships (`vlanMembers`) in the VLAN status and the VLAN physical-interface status
// (a LAG by its member ports as the run has them now, each through the port-channel); the VLANs published.
std::size_t publishVlanMembers(Harness::Run const& r, Bridging::VlanStatusDir& vlans,
                               VlanPhyIntfStatusLib::VlanPhyIntfStatusDir& phy);

// The scenario's start-time IGMP snooping groups taken into the run's snooping state and published, as the
// bridging library's status holds them before the agent starts.
void publishStartSnooping(Harness::Run& r);

}  // namespace KeldaHost
