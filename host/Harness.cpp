#include "Harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/IgmpSnooping.h"
#include "Records/KeldaPortLearnStatus.h"
#include "agent/KeldaL2Agent.h"
#include "agent/KeldaL2Helper.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2McEntry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcastagent/KeldaL2MulticastAgent.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaHost {

namespace {

std::string seconds(double s) {
  std::ostringstream o;
  o.precision(12);
  o << s << " s";
  return o.str();
}

// The boot stages the host's stage manager runs, in order.
char const* const kBootStages[] = {"HardwareAgent", "FeatureAgent", "L2MacAddrSmReconcile",
                                   "L2McastSmReconcile"};
constexpr char const* kAgentName = "KeldaL2";
constexpr char const* kPortLearnStatusPath = "hardware/kelda/centralStatus/feature/l2/portLearnStatus";
constexpr char const* kIgmpSnoopingStatusPath = "bridging/igmpsnooping/forwarding/status";

// The top agent's sub-agent types, unicast first.
std::vector<std::string> subAgentTypeNames() { return {"KeldaL2::UnicastAgent", "KeldaL2::MulticastAgent"}; }

std::string stageName(std::uint32_t stage) {
  switch (stage) {
    case 0:
      return "uninitialized";
    case 1:
      return "initialized";
    case 2:
      return "unknown";
    default:
      return "stage " + std::to_string(stage);
  }
}

// A run's folder: while the run lasts, the DMA memory's files, the agent's ring-buffer trace file
// ("BLINKLOGDIR") and the modification FIFO's simulation socket ("KELDA_L2MOD_FIFO_DIR") go there; the
// caller's settings come back when the run is over. A cold start removes the
// trace files (".blg") an earlier run left there; the DMA namespace is emptied by the run itself.
class RunFolderScope {
 public:
  RunFolderScope() = default;
  RunFolderScope(RunFolderScope const&) = delete;
  RunFolderScope& operator=(RunFolderScope const&) = delete;
  ~RunFolderScope() {
    if (!entered_) return;
    DmaMem::directoryIs(previousDir_);
    restore("BLINKLOGDIR", hadTraceDir_, previousTraceDir_);
    restore("KELDA_L2MOD_FIFO_DIR", hadFifoDir_, previousFifoDir_);
  }
  static void restore(char const* name, bool had, std::string const& value) {
    if (had) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Makes the folder when missing (mode 0700) and refuses one that is not a folder of this user that
  // only this user may write to.
  bool enter(std::string const& dir, bool cold, std::string* why) {
    std::error_code ec;
    std::filesystem::path const path(dir);
    if (!std::filesystem::exists(path, ec)) {
      std::filesystem::create_directories(path, ec);
      if (ec || chmod(dir.c_str(), 0700) != 0) {
        *why = "cannot be made: " + (ec ? ec.message() : std::string(std::strerror(errno)));
        return false;
      }
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      *why = "is not a folder";
      return false;
    }
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      *why = "belongs to another user or others may write to it; choose a private folder";
      return false;
    }
    if (cold) {
      for (auto const& entry : std::filesystem::directory_iterator(path, ec)) {
        if (entry.path().extension() == ".blg" && entry.is_regular_file(ec))
          std::filesystem::remove(entry, ec);
      }
    }
    entered_ = true;
    previousDir_ = DmaMem::directory();
    char const* trace = std::getenv("BLINKLOGDIR");
    hadTraceDir_ = trace != nullptr;
    if (trace) previousTraceDir_ = trace;
    char const* fifo = std::getenv("KELDA_L2MOD_FIFO_DIR");
    hadFifoDir_ = fifo != nullptr;
    if (fifo) previousFifoDir_ = fifo;
    DmaMem::directoryIs(dir);
    setenv("BLINKLOGDIR", dir.c_str(), 1);
    setenv("KELDA_L2MOD_FIFO_DIR", dir.c_str(), 1);
    return true;
  }

 private:
  bool entered_ = false;
  std::string previousDir_;
  bool hadTraceDir_ = false;
  std::string previousTraceDir_;
  bool hadFifoDir_ = false;
  std::string previousFifoDir_;
};

// While the run lasts the agent is told it runs on simulated chips ("SIMULATION_VMID", unless the caller set
// it), so that it reads the chips' L2 modification FIFO from the simulation socket, never from a device. A
// run without a run folder gets a private folder of its own for that socket, removed when the run is over,
// so that runs side by side never share one.
class SimulationScope {
 public:
  SimulationScope() : had_(std::getenv("SIMULATION_VMID") != nullptr) {
    if (!had_) setenv("SIMULATION_VMID", "keldal2-host", 1);
  }
  ~SimulationScope() {
    if (!had_) unsetenv("SIMULATION_VMID");
    if (fifoDir_.empty()) return;
    RunFolderScope::restore("KELDA_L2MOD_FIFO_DIR", hadFifoDir_, previousFifoDir_);
    std::error_code ec;
    std::filesystem::remove_all(fifoDir_, ec);
  }
  SimulationScope(SimulationScope const&) = delete;
  SimulationScope& operator=(SimulationScope const&) = delete;

  void privateFifoFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keldal2-fifo-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    fifoDir_ = pattern;
    char const* fifo = std::getenv("KELDA_L2MOD_FIFO_DIR");
    hadFifoDir_ = fifo != nullptr;
    if (fifo) previousFifoDir_ = fifo;
    setenv("KELDA_L2MOD_FIFO_DIR", fifoDir_.c_str(), 1);
  }

 private:
  bool had_;
  std::string fifoDir_;
  bool hadFifoDir_ = false;
  std::string previousFifoDir_;
};

// Restores the assertion handler the caller had when the run is over.
class AssertHandlerScope {
 public:
  AssertHandlerScope() : previous_(Qit::assertHandler()) { Qit::assertHandlerIs(Qit::throwingAssertHandler); }
  ~AssertHandlerScope() { Qit::assertHandlerIs(previous_); }

 private:
  Qit::AssertHandler previous_;
};

// The plug-in's process-wide state goes with the host process. A restart in the same process plays a new
// process, so the state an activation sets once per process is cleared again (the plug-in allows that only
// in a simulated run, which this is for the moment of the call).
void resetPluginProcessState() {
  bool wasSimulated = std::getenv("SIMULATION_VMID") != nullptr;
  if (!wasSimulated) setenv("SIMULATION_VMID", "keldal2-host", 1);
  try {
    if (KeldaL2::MaxL2MulticastGroupsAll()) KeldaL2::MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set: no activation ran
  }
  if (!wasSimulated) unsetenv("SIMULATION_VMID");
}

std::string macText(std::uint64_t mac) { return Nexo::EthAddr::fromU64(mac).stringValue(); }

// The unicast agent of a running top agent, or null.
KeldaL2::UnicastAgent* unicastOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  auto* top = dynamic_cast<KeldaL2::KeldaL2Agent*>(agent.ptr());
  if (!top || !top->unicastAgent()) return nullptr;
  return dynamic_cast<KeldaL2::UnicastAgent*>(top->unicastAgent().ptr());
}

// The MAC address state machine as the forwarding library sees it, or null.
OzoHelper::OzoHelperMacAddrSm* macHelperOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  KeldaL2::UnicastAgent* unicast = unicastOf(agent);
  if (!unicast || !unicast->macAddrSmHelper()) return nullptr;
  return dynamic_cast<OzoHelper::OzoHelperMacAddrSm*>(unicast->macAddrSmHelper().ptr());
}

std::string entryTypeText(Bridging::EntryType type) {
  switch (static_cast<std::uint32_t>(type)) {
    case 0:
      return "DYNAMIC";
    case 4:
      return "STATIC";
    case 5:
      return "PEER";
    case 6:
      return "SECURE";
    case 7:
      return "PEERSTATIC";
    default:
      return "TYPE" + std::to_string(static_cast<std::uint32_t>(type));
  }
}

// One L2 entry of a chip, as the comparison reads it.
struct ChipMac {
  std::uint32_t module = 0;  // where the entry sends
  std::uint32_t port = 0;
  bool trunk = false;
  std::uint32_t tgid = 0;
  bool plainPort = true;      // a unicast entry to a port or trunk (not a drop or multicast entry)
  std::uint32_t l2McPtr = 0;  // a multicast entry's L2MC group
};

// Every valid entry of a chip's L2 table by (VLAN or VFI, MAC).
std::map<std::pair<std::uint16_t, std::uint64_t>, ChipMac> chipMacs(ChipBank::Held const& held) {
  std::map<std::pair<std::uint16_t, std::uint64_t>, ChipMac> out;
  ChipSim::L2Table const& table = *held.l2Table;
  std::uint32_t const chipType = KeldaCentral::getChipType(held.spec.model);
  auto read = [&](std::vector<std::uint32_t> w, bool wide) {
    if (w.empty()) return;
    KeldaL2::L2MemRegId const id = wide ? KeldaL2::l2EntryDwide : KeldaL2::l2Entry;
    auto const p = KeldaL2::L2MemRegInfo::memRegParam(held.spec.model, id);
    std::uint8_t const variant = p ? static_cast<std::uint8_t>(p->version()) : 0;
    ChipSim::L2Table::Key const key = table.keyOf(w.data(), wide);
    KeldaL2::L2Entry const e(chipType, reinterpret_cast<std::uint8_t*>(w.data()),
                             static_cast<std::uint16_t>(4 * w.size()), true, variant);
    ChipMac m;
    m.module = e.moduleId();
    m.port = e.portNum();
    m.trunk = (e.isTValid() && e.t() != 0) || (!e.isTValid() && e.isDestTypeValid() && e.destType() == 1);
    m.tgid = e.tgid();
    m.l2McPtr = e.l2McPtr();
    m.plainPort = ((key.mac >> 40) & 1u) == 0 && !(e.isSrcDiscardValid() && e.srcDiscard() != 0);
    out[{key.vlanOrVfi, key.mac}] = m;
  };
  for (std::uint32_t slot = 0; slot < table.slots(); ++slot) {
    read(table.entryAt(slot), false);
    if (table.hasWide() && slot % 2 == 0) read(table.entryAt(slot, true), true);
  }
  return out;
}

KeldaL2::KeldaL2McastHelper* mcastHelperOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  auto* top = dynamic_cast<KeldaL2::KeldaL2Agent*>(agent.ptr());
  if (!top) return nullptr;
  auto* multicast = dynamic_cast<KeldaL2::MulticastAgent*>(top->multicastAgent().ptr());
  return multicast ? multicast->mcastHelper() : nullptr;
}

// The number of entries of the chip's L2MC table (0: it has none).
std::uint32_t l2mcEntries(std::uint32_t model) {
  for (auto const& m : ChipSim::catalogueLayout(model).memories) {
    if (m.name == "l2Mc") return m.entries;
  }
  return 0;
}

// The members a chip's L2MC entry (or the software's image of it) holds: its front-panel ports by
// interface name, any other bit as "bit <n>", in bit order.
std::string membersText(Kest::PerUnitBitmap const& bmp, std::uint32_t module, std::uint32_t ports) {
  std::string out;
  for (std::uint32_t bit = 0; bit <= OzoTypes::BitmapPosition::bitPosMax; ++bit) {
    if (!bmp.bit(bit)) continue;
    out += (out.empty() ? "" : " ") +
           (bit >= 1 && bit <= ports ? portInterface(module, bit) : "bit " + std::to_string(bit));
  }
  return out.empty() ? "no port" : out;
}

// Entry `id` of the chip's L2MC table (a chip without one: empty).
Kest::PerUnitBitmap chipL2mcBitmap(ChipBank::Held const& held, std::uint32_t id) {
  if (!held.chip->memory("l2Mc") || id >= l2mcEntries(held.spec.model)) return {};
  std::vector<std::uint32_t> words = held.chip->entry("l2Mc", id);
  if (words.empty()) return {};
  KeldaL2::L2McEntry const view(KeldaCentral::getChipType(held.spec.model),
                                reinterpret_cast<std::uint8_t*>(words.data()),
                                static_cast<std::uint16_t>(4 * words.size()), false, 0);
  return view.portBitmap();
}

std::string chipText(ChipSpec const& c) {
  KeldaCentral::ChipModelRow const& row = *KeldaCentral::chipModelRow(c.model);
  return "model " + std::to_string(c.model) + " (chip type " + std::to_string(row.chipType) + ", " +
         row.family + "), header version " + std::to_string(c.hver) + ", generation " +
         std::to_string(c.genId);
}

}  // namespace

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
  std::set<std::uint32_t> restored;  // modules whose chip came from an earlier process's image
  std::set<std::string> portsDown;   // interfaces whose link went down
  double now() const { return Qit::now() - scenario.start; }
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

bool Harness::agentRunning(Run const& r) const { return r.agent && r.stopped.empty(); }

std::string Harness::agentState(Run const& r) const {
  if (!r.agent) return "absent";
  if (!r.stopped.empty()) return "stopped";
  switch (r.agent->phase()) {
    case KeldaCentral::FeatureAgentBase::Phase::idle:
      return "idle";
    case KeldaCentral::FeatureAgentBase::Phase::mounting:
      return "mounting";
    case KeldaCentral::FeatureAgentBase::Phase::waitingForSystem:
      return "waiting for the system";
    case KeldaCentral::FeatureAgentBase::Phase::active:
      return "active";
  }
  return "?";
}

void Harness::setUpSubAgents(Run& r) {
  for (auto const& type : subAgentTypeNames()) {
    SubAgentRecord rec{type, "none"};
    if (plugin_.canMake(type)) {
      rec.madeBy = "plug-in";
    } else if (Qit::QitType::type(type)) {
      rec.madeBy = "host process";
      line(r, "ok", "sub-agent " + type + ": a type the host process registered, not the plug-in");
    }
    r.result.subAgents.push_back(rec);
  }
}

void Harness::startWorld(Run& r) {
  r.world = std::make_unique<HostWorld>(true);  // the run has emptied the DMA namespace itself, or kept it
  r.world->entityManager()->entityIs("bridging/config", r.bridgingConfig);
  r.world->entityManager()->entityIs(kIgmpSnoopingStatusPath, r.igmpStatus);
  // What the chip layer knows of the system before the chips come: the smallest L2 multicast table of the
  // scenario's chips, and whether there is more than one chip. Where no chip of the scenario has one in the
  // catalogue (model 5 has none there), the smallest of any supported model stands in: the system always
  // has a table size, and the agent needs one to size its group ids.
  auto smallestL2Mc = [](auto const& models) {
    std::uint32_t smallest = 0;
    for (std::uint32_t model : models) {
      std::uint32_t const n = l2mcEntries(model);
      if (n && (smallest == 0 || n < smallest)) smallest = n;
    }
    return smallest;
  };
  std::vector<std::uint32_t> models;
  for (auto const& chip : r.scenario.chips) models.push_back(chip.model);
  std::uint32_t l2Mc = smallestL2Mc(models);
  if (l2Mc == 0) {
    models.clear();
    for (auto const& row : KeldaCentral::kChipModels) models.push_back(row.model);
    l2Mc = smallestL2Mc(models);
  }
  r.world->sysStatus()->l2McTableSizeIs(l2Mc);
  r.world->sysStatus()->multichipIs(r.scenario.chips.size() > 1);
  r.stageNext = 0;
  r.stageStarted = false;
}

namespace {

// A static MAC of the operator as its VLAN's forwarding database in the bridging configuration holds it.
void configureHost(Bridging::Config& config, MacSpec const& mac) {
  Bridging::ConfiguredHost host;
  host.macAddrIs(Nexo::EthAddr::fromU64(mac.mac));
  host.intfIs(Nexo::IntfId(mac.interface));
  config.newFdbConfig(mac.vlan)->configuredHostIs(host);
}

}  // namespace

void Harness::configureStaticMacs(Run& r) {
  std::vector<MacSpec> const& statics = r.scenario.staticMacs;
  if (statics.empty() || !agentRunning(r)) return;
  OzoHelper::OzoHelperMacAddrSm* helper = macHelperOf(r.agent);
  if (!helper) return;
  guarded(r, "the configured static MACs were handed to the MAC address state machine", [&] {
    for (MacSpec const& m : statics) {
      helper->addHost(Bridging::MacVlanPair(Nexo::EthAddr::fromU64(m.mac), Bridging::VlanId(m.vlan)),
                      Nexo::IntfId(m.interface), 0, false, Bridging::EntryType(4));
    }
    Qit::activityManager()->runUntilIdle();
  });
  line(r, "ok",
       std::to_string(statics.size()) + " configured static MAC(s) handed to the MAC address state machine");
}

namespace {

// The VLAN membership the host's VLAN status library publishes, as the harness's switch has it: every
// front-panel port carries every VLAN tagged, so each interface the scenario's traffic and static MACs name
// in a VLAN is a tagged member of that VLAN. Written into the unicast agent's VLAN status directory, where a
// learn keyed by a VFI finds its interface's membership. The number of memberships written.
std::size_t publishVlanMembership(Scenario const& s, Bridging::VlanStatusDir& dir) {
  std::size_t published = 0;
  auto member = [&](std::uint32_t vlan, std::string const& intf) {
    if (vlan < Bridging::VlanId::min() || vlan > Bridging::VlanId::max() || intf.empty()) return;
    auto const status = dir.newVlanStatus(Bridging::VlanId(vlan));
    if (status->vlanPortStatus(Nexo::IntfId(intf)).member()) return;
    status->vlanPortStatusIs(Nexo::IntfId(intf), Bridging::VlanPortStatus(Bridging::vlanPortTagged));
    ++published;
  };
  for (MacSpec const& m : s.staticMacs) member(m.vlan, m.interface);
  for (Step const& step : s.steps) {
    if (step.kind == StepKind::traffic) {
      member(step.traffic.vlan, portInterface(step.traffic.module, step.traffic.port));
    } else if (step.kind == StepKind::staticMac) {
      member(step.mac.vlan, step.mac.interface);
    }
  }
  return published;
}

}  // namespace

void Harness::startAgent(Run& r) {
  r.agent = nullptr;
  r.stopped.clear();
  if (!plugin_.canMake(agentTypeName)) {
    r.absent = std::string("the plug-in lists no type ") + agentTypeName;
    line(r, "not run",
         "agent: " + r.absent + "; its life cycle, chip hooks, boot stages and debug commands cannot run");
    return;
  }
  Qit::Ptr<KeldaCentral::FeatureAgentBase> agent;
  if (!guarded(r, "being created", [&] { agent = r.world->createAgent(agentTypeName, kAgentName); })) return;
  if (!agent) {
    r.absent = std::string(agentTypeName) + " is not a feature agent";
    line(r, "failed", "agent: " + r.absent);
    return;
  }
  r.agent = agent;
  line(r, "ok", std::string("agent ") + kAgentName + " created by type name " + agentTypeName);
  if (!guarded(r, "starting (doAgentInit, mounts, doAgentActive)", [&] { r.world->startAgent(agent); }))
    return;
  line(r, agentState(r) == "active" ? "ok" : "failed",
       "agent " + std::string(kAgentName) + " " + agentState(r));
  KeldaL2::UnicastAgent* unicast = agentRunning(r) ? unicastOf(r.agent) : nullptr;
  if (unicast && unicast->vlanStatusDir()) {
    std::size_t const n = publishVlanMembership(r.scenario, *unicast->vlanStatusDir());
    line(r, "ok",
         "VLAN membership: " + std::to_string(n) + " tagged member interface(s) in " +
             std::to_string(unicast->vlanStatusDir()->vlanStatusSize()) +
             " VLAN(s) published into the unicast agent's VLAN status");
  }
}

void Harness::stopAgent(Run& r) {
  if (r.agent) readStaging(r);
  r.result.agent = agentState(r);
  if (r.world) r.result.stagesComplete = r.world->stagesCompleted("boot", kAgentName);
  r.agent = nullptr;
  // The host process's records go with it; the DMA memory and the chips stay.
  guarded(r, "stopping", [&] { r.world.reset(); });
  resetPluginProcessState();
}

void Harness::reviewStages(Run& r) {
  if (!agentRunning(r) || !r.world) return;
  constexpr std::size_t count = sizeof kBootStages / sizeof kBootStages[0];
  while (r.stageNext < count) {
    std::string stage = kBootStages[r.stageNext];
    if (!r.stageStarted) {
      r.stageStarted = true;
      line(r, "ok", "boot stage " + stage + " started");
      if (!guarded(r, "boot stage " + stage + " ran", [&] { r.world->stageStart("boot", stage); })) return;
    }
    bool awaited = r.world->stageAwaited("boot", stage, kAgentName);
    if (awaited && !r.world->stageCompleted("boot", stage, kAgentName))
      return;  // the agent has its part to do
    if (!guarded(r, "boot stage " + stage + " completed", [&] { r.world->stageCompleteIs("boot", stage); }))
      return;
    line(r, "ok", "boot stage " + stage + " complete" + (awaited ? " (the agent reported its part)" : ""));
    ++r.stageNext;
    r.stageStarted = false;
  }
}

void Harness::readStaging(Run& r) {
  r.result.l2xStaged.clear();
  r.result.l2mcStaged.clear();
  r.result.l2xReference.reset();
  auto* agent = dynamic_cast<KeldaL2::KeldaL2Agent*>(r.agent.ptr());
  if (!agent) return;
  if (auto l2x = agent->l2xStagingConfig()) {
    for (auto it = l2x->stagedModIdIteratorConst(); it; ++it)
      r.result.l2xStaged[it.key().value()] = stageName(static_cast<std::uint32_t>(it.value().stage()));
  }
  if (auto l2mc = agent->l2mcStagingConfig()) {
    for (auto it = l2mc->stagedModIdIteratorConst(); it; ++it)
      r.result.l2mcStaged[it.key().value()] = stageName(static_cast<std::uint32_t>(it.value().stage()));
  }
  if (auto status = agent->l2StagingStatus()) {
    auto const ref = status->l2xReferenceModId();
    if (!ref.isNull()) r.result.l2xReference = ref.value();
  }
}

Harness::Harness(HarnessOptions options, Report* report) : options_(std::move(options)), report_(report) {}

Harness::~Harness() = default;

void Harness::line(Run& r, std::string const& outcome, std::string const& text, std::size_t index,
                   Place const* place) {
  StepRecord rec;
  rec.index = index;
  bool const ofStep = index < r.scenario.steps.size();
  rec.kind = ofStep ? stepKindName(r.scenario.steps[index].kind) : "host";
  rec.time = r.clock ? r.now() : 0;
  rec.outcome = outcome;
  rec.text = text;
  // A step's problem is named where the scenario says what went wrong, as a refusal is.
  if (ofStep) rec.where = placeText(r.scenario.file, place ? *place : r.scenario.steps[index].valuePlace);
  std::string const named = rec.where.empty() ? text : rec.where + ": " + text;
  if (outcome == "failed") r.result.failures.push_back(named);
  if (outcome == "not run") r.result.notRun.push_back(named);
  if (report_) report_->step(rec.time, outcome, text);
  r.result.steps.push_back(std::move(rec));
}

ChipRecord Harness::chipRecord(std::uint32_t module, bool restored) const {
  ChipRecord c;
  ChipSim::Chip const* chip = chips_.chip(module);
  ChipSpec const* spec = chips_.spec(module);
  c.module = module;
  c.model = spec->model;
  KeldaCentral::ChipModelRow const& row = *KeldaCentral::chipModelRow(spec->model);
  c.chipType = row.chipType;
  c.family = row.family;
  c.hver = spec->hver;
  c.genId = spec->genId;
  c.restored = restored;
  c.messages = chip->messages();
  c.errors = chip->errors();
  c.entries = ChipBank::entriesPerMemory(*chip);
  c.counts = chipCounts(module);
  return c;
}

std::map<std::string, std::uint64_t> Harness::chipCounts(std::uint32_t module) const {
  auto const& held = chips_.chips().at(module);
  auto const& t = held.traffic->counters();
  return {{"l2Entries", held.l2Table->count()},
          {"frames", t.frames},
          {"learned", t.learned},
          {"moved", t.moved},
          {"tableFull", t.tableFull},
          {"notLearned", t.notLearned},
          {"records", t.records},
          {"l2Inserts", held.chip->messagesOf(ChipSim::opL2Insert)},
          {"l2Deletes", held.chip->messagesOf(ChipSim::opL2Delete)}};
}

void Harness::insertChip(Run& r, ChipSpec const& spec, bool fromImage, std::size_t index) {
  if (chips_.chip(spec.module)) {
    line(r, "failed", "chip " + std::to_string(spec.module) + " is already in", index);
    return;
  }
  ChipSpec inserted = spec;
  std::string how = "inserted";
  if (fromImage) {
    std::string why;
    if (auto saved = chips_.restore(spec.module, &why)) {
      inserted = *saved;
      r.restored.insert(spec.module);
      std::uint64_t n = 0;
      for (auto const& [mem, count] : ChipBank::entriesPerMemory(*chips_.chip(spec.module))) n += count;
      how = "found as an earlier process left it (" + std::to_string(n) + " entries), inserted";
      if (saved->model != spec.model) {
        line(r, "failed",
             "chip " + std::to_string(spec.module) + " was a model " + std::to_string(saved->model) +
                 " in the earlier process; the scenario says model " + std::to_string(spec.model),
             index);
      }
    } else {
      if (!why.empty()) line(r, "failed", why, index);
      chips_.insert(spec);
      how = "not found in DMA memory, inserted empty";
    }
  } else {
    chips_.insert(spec);
  }
  line(r, "ok", "chip " + std::to_string(spec.module) + " " + how + ": " + chipText(inserted), index);
  announceChip(r, inserted, index);
}

void Harness::announceChip(Run& r, ChipSpec const& spec, std::size_t index) {
  // The chip layer reports the module in the system status; the agent's chip hooks run on the loop.
  if (!r.world) return;
  for (std::uint32_t port = 1; port <= spec.ports; ++port)
    r.world->portIs(portInterface(spec.module, port), spec.module, port);
  guarded(
      r, "chip " + std::to_string(spec.module) + " was inserted",
      [&] {
        // The chip's port bitmaps (L2MC entries, the group manager's read-back) have a position for the
        // CPU port 0 and for each front-panel port.
        r.world->insertModule(spec.module, spec.model, spec.genId, false,
                              static_cast<std::uint8_t>(spec.hver), spec.ports + 1);
      },
      index);
}

void Harness::removeChip(Run& r, std::uint32_t module, std::size_t index, bool atEnd) {
  if (!chips_.chip(module)) {
    line(r, "failed", "chip " + std::to_string(module) + " is not in", index);
    return;
  }
  // The agent hears of the removal first, while the chip still answers.
  if (r.world) {
    guarded(
        r, "chip " + std::to_string(module) + " was removed", [&] { r.world->removeModule(module); }, index);
  }
  // At the end of the run the chip stays where it is (for a later --warm process); only this process lets
  // go of it.
  if (atEnd) {
    chips_.release(module);
  } else {
    chips_.remove(module);
  }
  r.restored.erase(module);
  line(r, "ok", "chip " + std::to_string(module) + (atEnd ? " let go of" : " removed"), index);
}

void Harness::advance(Run& r, double secs, std::size_t index) {
  guarded(
      r, "time advanced",
      [&] {
        // Long advances go in slices, so that a person sees the run move.
        constexpr int kSlices = 20;
        if (secs > 60 && report_) {
          double end = Qit::now() + secs;
          for (int i = 1; i <= kSlices; ++i) {
            double to = i == kSlices ? end : Qit::now() + secs / kSlices;
            Qit::activityManager()->advanceTo(to);
            char text[96];
            std::snprintf(text, sizeof text, "advancing %g s: %d%% (t=%+.3f)", secs, i * 100 / kSlices,
                          r.now());
            report_->progress(text);
          }
        } else {
          Qit::activityManager()->runFor(secs);
        }
      },
      index);
}

void Harness::command(Run& r, Step const& step, std::size_t index) {
  std::string what = "command \"" + step.commandText + "\"";
  if (!agentRunning(r)) {
    line(r, "not run",
         what + ": there is no running agent to answer it (" + (r.agent ? r.stopped : r.absent) + ")", index);
    return;
  }
  std::string answer;
  bool delivered = false;
  if (!guarded(
          r, what + " was sent",
          [&] {
            answer = r.world->command(step.commandType, step.commandText);
            delivered = r.world->commandDelivered();
          },
          index)) {
    return;
  }
  std::vector<std::string> missing;
  for (auto const& want : step.answerHolds) {
    // Quoted as in the scenario file, so that a text of several lines reads on one.
    if (answer.find(want) == std::string::npos) missing.push_back(nlohmann::json(want).dump());
  }
  std::string text = what + " (" + step.commandType + ")";
  if (!delivered) {
    line(r, "failed",
         text + ": expected an answer, found none: the agent took no request of this command type", index);
  } else if (answer.empty()) {
    line(r, "failed", text + ": expected an answer, found none: the agent took the request and wrote nothing",
         index);
  } else if (!missing.empty()) {
    std::string list;
    for (auto const& m : missing) list += (list.empty() ? "" : ", ") + m;
    line(r, "failed",
         text + ": expected an answer holding " + list + ", found " + std::to_string(answer.size()) +
             " bytes without " + (missing.size() > 1 ? "them" : "it"),
         index);
  } else {
    line(r, "ok", text + ": answered, " + std::to_string(answer.size()) + " bytes", index);
  }
  r.result.steps.back().answer = answer;
  if (report_ && !answer.empty()) report_->answer(answer);
}

void Harness::bootChips(Run& r) {
  if (!r.world) return;
  guarded(r, "all chips were reported", [&] { r.world->modulesComplete(); });
  reviewStages(r);
}

void Harness::warmRestart(Run& r, std::size_t index) {
  line(r, "ok", "warm restart: the agent stops; a new one starts on the same DMA memory and chips", index);
  stopAgent(r);
  startWorld(r);
  startAgent(r);
  for (auto const& [module, held] : chips_.chips()) announceChip(r, held.spec, index);
  bootChips(r);
}

void Harness::expect(Run& r, Step const& step, std::size_t index) {
  auto list = [](auto const& items, char const* sep, std::string const& none) {
    std::string out;
    for (auto const& item : items) {
      std::ostringstream o;
      o << item;
      out += (out.empty() ? "" : sep) + o.str();
    }
    return out.empty() ? none : out;
  };
  std::vector<std::string> held;
  auto check = [&](Expectation const& e, bool ok, std::string const& what, std::string const& found) {
    if (ok) {
      held.push_back(what);
    } else {
      line(r, "failed", "expected " + what + ", found " + found, index, &e.place);
    }
  };
  for (Expectation const& e : step.expectations) {
    switch (e.kind) {
      case Expectation::Kind::agent: {
        std::string have = agentState(r);
        check(e, have == e.text, "agent " + e.text, "agent " + have);
        break;
      }
      case Expectation::Kind::chips: {
        std::vector<std::uint32_t> have;
        for (auto const& [m, chip] : chips_.chips()) have.push_back(m);
        auto chipsText = [&](std::vector<std::uint32_t> const& m) {
          return m.empty() ? std::string("no chip") : (m.size() == 1 ? "chip " : "chips ") + list(m, " ", "");
        };
        check(e, have == e.modules, chipsText(e.modules) + " present", chipsText(have));
        break;
      }
      case Expectation::Kind::dmaBlock: {
        auto names = DmaMem::blockNames();
        check(e, std::find(names.begin(), names.end(), e.text) != names.end(), "DMA block " + e.text,
              "no such block");
        break;
      }
      case Expectation::Kind::chipEntries: {
        std::string what =
            "chip " + std::to_string(e.module) + " " + e.text + " holds " + std::to_string(e.count);
        ChipSim::Chip const* chip = chips_.chip(e.module);
        if (!chip) {
          check(e, false, what, "no chip " + std::to_string(e.module));
        } else if (!chip->memory(e.text)) {
          check(e, false, what, "no memory " + e.text + " on chip " + std::to_string(e.module));
        } else {
          auto entries = ChipBank::entriesPerMemory(*chip);
          std::uint64_t have = entries.count(e.text) ? entries[e.text] : 0;
          check(e, have == e.count, what, std::to_string(have));
        }
        break;
      }
      case Expectation::Kind::macTablesAgree:
      case Expectation::Kind::l2mcTablesAgree: {
        bool const mac = e.kind == Expectation::Kind::macTablesAgree;
        std::string why;
        auto diffs = mac ? macDifferences(r, &why) : l2mcDifferences(r, &why);
        std::string const what = mac ? "software and every chip hold the same MACs"
                                     : "every chip's L2MC table holds what software holds";
        if (!why.empty()) {
          line(r, "not run", what + ": not checked, " + why, index, &e.place);
          break;
        }
        std::string found;
        for (std::size_t i = 0; i < diffs.size() && i < 10; ++i) found += (i ? "; " : "") + diffs[i];
        if (diffs.size() > 10) found += "; and " + std::to_string(diffs.size() - 10) + " more";
        check(e, diffs.empty(), what, std::to_string(diffs.size()) + " difference(s): " + found);
        break;
      }
      case Expectation::Kind::macPresent: {
        std::string const what = "VLAN " + std::to_string(e.mac.vlan) + " MAC " + macText(e.mac.mac) +
                                 (e.mac.interface.empty() ? "" : " on " + e.mac.interface) +
                                 " in software and on every chip";
        KeldaL2::UnicastAgent* unicast = agentRunning(r) ? unicastOf(r.agent) : nullptr;
        if (!unicast || !unicast->macAddrTblShadow()) {
          line(r, "not run", what + ": not checked, the agent has no software MAC table", index, &e.place);
          break;
        }
        Bridging::MacVlanPair const k(Nexo::EthAddr::fromU64(e.mac.mac),
                                      Bridging::VlanId::unchecked(e.mac.vlan));
        KeldaL2::MacEntry const entry = unicast->macAddrTblShadow()->macEntry(k);
        std::string found;
        if (!(entry.key() == k)) {
          found = "not in software";
        } else if (!e.mac.interface.empty() && entry.intfId().stringValue() != e.mac.interface) {
          found = "in software on " + entry.intfId().stringValue();
        }
        for (auto const& [module, held] : chips_.chips()) {
          if (!found.empty()) break;
          if (!chipMacs(held).count({e.mac.vlan, e.mac.mac})) found = "not on chip " + std::to_string(module);
        }
        check(e, found.empty(), what, found);
        break;
      }
      case Expectation::Kind::softwareMacs: {
        std::string const what = std::to_string(e.count) + " MAC(s) in the software table";
        KeldaL2::UnicastAgent* unicast = agentRunning(r) ? unicastOf(r.agent) : nullptr;
        if (!unicast || !unicast->macAddrTblShadow()) {
          line(r, "not run", what + ": not checked, the agent has no software MAC table", index, &e.place);
          break;
        }
        std::uint64_t const have = unicast->macAddrTblShadow()->macEntrySize();
        check(e, have == e.count, what, std::to_string(have));
        break;
      }
      case Expectation::Kind::mcastGroup: {
        McastGroupSpec const& g = e.group;
        std::string members;
        for (auto const& m : g.interfaces) members += (members.empty() ? "" : " ") + m;
        std::string const what = "multicast group VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac) +
                                 (g.id ? " (group " + std::to_string(*g.id) + ")" : "") + " with " +
                                 (members.empty() ? "no member" : members) + " in software and on every chip";
        std::string why;
        std::string const fault = mcastGroupFault(r, g, &why);
        if (!why.empty()) {
          line(r, "not run", what + ": not checked, " + why, index, &e.place);
          break;
        }
        check(e, fault.empty(), what, fault);
        break;
      }
      case Expectation::Kind::mcastSchanWrites: {
        std::string const what = std::to_string(e.count) + " L2MC write(s) sent by the group manager";
        KeldaL2::KeldaL2McastHelper const* helper = agentRunning(r) ? mcastHelperOf(r.agent) : nullptr;
        if (!helper) {
          line(r, "not run", what + ": not checked, the agent has no multicast group manager", index,
               &e.place);
          break;
        }
        std::uint64_t const have = helper->totalNumSchanWriteCmds();
        check(e, have == e.count, what, std::to_string(have));
        break;
      }
      case Expectation::Kind::chipCount: {
        std::string const what =
            "chip " + std::to_string(e.module) + " " + e.text + " " + std::to_string(e.count);
        auto it = chips_.chips().find(e.module);
        if (it == chips_.chips().end()) {
          check(e, false, what, "no chip " + std::to_string(e.module));
          break;
        }
        std::uint64_t const have = chipCounts(e.module).at(e.text);
        check(e, have == e.count, what, std::to_string(have));
        break;
      }
      case Expectation::Kind::stageComplete:
      case Expectation::Kind::staging:
      case Expectation::Kind::l2xReference: {
        std::string what;
        if (e.kind == Expectation::Kind::stageComplete) {
          what = "boot stage " + e.text + " complete";
        } else if (e.kind == Expectation::Kind::staging) {
          what = e.table + " staging of chip " + std::to_string(e.module) + " " + e.text;
        } else {
          what = e.modId ? "L2X reference chip " + std::to_string(*e.modId) : "no L2X reference";
        }
        if (!agentRunning(r)) {
          line(r, "not run",
               what + ": not checked, there is no running agent to report it (" +
                   (r.agent ? r.stopped : r.absent) + ")",
               index, &e.place);
          break;
        }
        if (e.kind == Expectation::Kind::stageComplete) {
          auto done = r.world->stagesCompleted("boot", kAgentName);
          check(e, std::find(done.begin(), done.end(), e.text) != done.end(), what,
                list(done, ", ", "no stage") + " complete");
          break;
        }
        readStaging(r);
        if (e.kind == Expectation::Kind::staging) {
          auto const& staged = e.table == "l2x" ? r.result.l2xStaged : r.result.l2mcStaged;
          std::string have = staged.count(e.module) ? staged.at(e.module) : "absent";
          check(e, have == e.text, what, have);
        } else {
          auto const& have = r.result.l2xReference;
          check(e, have == e.modId, what, have ? "chip " + std::to_string(*have) : "none");
        }
        break;
      }
    }
  }
  if (!held.empty()) line(r, "ok", "holds: " + list(held, "; ", ""), index);
}

void Harness::traffic(Run& r, Step const& step, std::size_t index) {
  TrafficSpec const& t = step.traffic;
  std::string what = std::to_string(t.count) + " frame(s) on chip " + std::to_string(t.module) + " port " +
                     std::to_string(t.port) + " VLAN " + std::to_string(t.vlan) + " from " + macText(t.src) +
                     (t.sources > 1 ? " (" + std::to_string(t.sources) + " sources)" : "");
  ChipSim::L2Traffic* traffic = chips_.traffic(t.module);
  if (!traffic) {
    line(r, "failed", what + ": there is no chip " + std::to_string(t.module), index);
    return;
  }
  if (r.portsDown.count(portInterface(t.module, t.port))) {
    line(r, "ok", what + ": the link is down, the frames are dropped", index);
    return;
  }
  auto const before = traffic->counters();
  ChipSim::L2Traffic::Frames f;
  f.port = t.port;
  f.vlan = t.vlan;
  f.srcMac = t.src;
  f.dstMac = t.dst;
  f.count = t.count;
  f.sources = t.sources;
  f.rate = t.rate;
  guarded(
      r, what + " were offered", [&] { traffic->offer(f); }, index);
  if (t.rate > 0) {
    line(r, "ok", what + ": offered at " + std::to_string(static_cast<std::uint64_t>(t.rate)) + " per second",
         index);
    return;
  }
  auto const& c = traffic->counters();
  line(r, "ok",
       what + ": " + std::to_string(c.learned - before.learned) + " learned, " +
           std::to_string(c.moved - before.moved) + " moved, " +
           std::to_string(c.tableFull - before.tableFull) + " not learned (bucket full), " +
           std::to_string(c.records - before.records) + " learn record(s)",
       index);
}

void Harness::macConfig(Run& r, Step const& step, std::size_t index) {
  std::string what;
  switch (step.kind) {
    case StepKind::staticMac:
      what = "static MAC " + macText(step.mac.mac) + " VLAN " + std::to_string(step.mac.vlan) + " on " +
             step.mac.interface;
      break;
    case StepKind::removeStaticMac:
      what = "static MAC " + macText(step.mac.mac) + " VLAN " + std::to_string(step.mac.vlan) + " removed";
      break;
    case StepKind::agingTime:
      what = "aging time " + std::to_string(step.agingTime) + " s";
      break;
    case StepKind::flush:
      what = step.flush.all
                 ? std::string("flush of every MAC")
                 : "flush of " +
                       (step.flush.vlan ? "VLAN " + std::to_string(*step.flush.vlan) : "every VLAN") +
                       (step.flush.interface.empty() ? "" : " on " + step.flush.interface);
      break;
    case StepKind::portDown:
      what = "link down on " + step.interface;
      break;
    default:
      return;
  }
  if (step.kind == StepKind::portDown) r.portsDown.insert(step.interface);
  if (!agentRunning(r)) {
    line(r, "not run", what + ": there is no running agent (" + (r.agent ? r.stopped : r.absent) + ")",
         index);
    return;
  }
  OzoHelper::OzoHelperMacAddrSm* helper = macHelperOf(r.agent);
  if (!helper) {
    line(r, "not run", what + ": the unicast agent has no MAC address state machine to hand it to", index);
    return;
  }
  Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(step.mac.mac), Bridging::VlanId(step.mac.vlan));
  bool const ok = guarded(
      r, what,
      [&] {
        // As the forwarding library hands the operator's configuration and the link state to the state
        // machine.
        switch (step.kind) {
          case StepKind::staticMac:
            configureHost(*r.bridgingConfig, step.mac);
            helper->addHost(key, Nexo::IntfId(step.mac.interface), 0, false, Bridging::EntryType(4));
            break;
          case StepKind::removeStaticMac:
            if (auto fdb = r.bridgingConfig->fdbConfig(step.mac.vlan)) fdb->configuredHostDel(key.macAddr());
            helper->removeHost(key, Bridging::EntryType(4));
            break;
          case StepKind::agingTime:
            helper->configureAgingTime(step.agingTime);
            break;
          case StepKind::flush: {
            FlushSpec const& f = step.flush;
            std::int32_t const vlan = f.vlan ? *f.vlan : -1;
            Nexo::IntfId const intf(f.interface);
            if (f.all) {
              helper->flushAll();
            } else if (f.interface.empty()) {
              helper->flushVlan(*f.vlan);
            } else if (Nexo::PortChannelIntfId::isPortChannelIntfId(intf)) {
              helper->flushVlanLag(vlan, intf);
            } else {
              helper->flushVlanPort(vlan, intf);
            }
            break;
          }
          case StepKind::portDown:
            helper->flushVlanPort(-1, Nexo::IntfId(step.interface));
            break;
          default:
            break;
        }
        Qit::activityManager()->runUntilIdle();
      },
      index);
  if (ok) line(r, "ok", what, index);
}

void Harness::showMac(Run& r, std::size_t index) {
  KeldaL2::UnicastAgent* unicast = agentRunning(r) ? unicastOf(r.agent) : nullptr;
  if (!unicast || !unicast->macAddrTblShadow()) {
    line(r, "not run", "show mac: the agent has no software MAC table", index);
    return;
  }
  std::vector<KeldaL2::MacEntry> entries;
  for (auto it = unicast->macAddrTblShadow()->macEntryIteratorConst(); it; ++it)
    entries.push_back(it.value());
  std::sort(entries.begin(), entries.end(), [](KeldaL2::MacEntry const& a, KeldaL2::MacEntry const& b) {
    auto ka = std::make_pair(a.key().macAddr().toU64(), a.key().vlanId().value());
    auto kb = std::make_pair(b.key().macAddr().toU64(), b.key().vlanId().value());
    return ka < kb;
  });
  std::ostringstream o;
  o << "          Mac Address Table\n"
    << "------------------------------------------------------------------\n\n"
    << "Vlan    Mac Address       Type        Interface         Modules\n"
    << "----    -----------       ----        ---------         -------\n";
  for (auto const& e : entries) {
    std::string modules;
    for (std::uint32_t m = 0; m < 64; ++m) {
      if (e.bitmap() >> m & 1u) modules += (modules.empty() ? "" : ",") + std::to_string(m);
    }
    char row[160];
    std::snprintf(row, sizeof row, "%4u    %-17s %-11s %-17s %s\n",
                  static_cast<unsigned>(e.key().vlanId().value()), e.key().macAddr().stringValue().c_str(),
                  entryTypeText(e.entryType()).c_str(), e.intfId().stringValue().c_str(),
                  modules.empty() ? "none" : modules.c_str());
    o << row;
  }
  o << "Total Mac Addresses for this criterion: " << entries.size() << "\n";
  line(r, "ok", "show mac: " + std::to_string(entries.size()) + " MAC(s)", index);
  r.result.steps.back().answer = o.str();
  if (report_) report_->answer(o.str());
}

std::vector<std::string> Harness::macDifferences(Run const& r, std::string* why) const {
  std::vector<std::string> out;
  KeldaL2::UnicastAgent* unicast = agentRunning(r) ? unicastOf(r.agent) : nullptr;
  if (!unicast || !unicast->macAddrTblShadow()) {
    *why = "the agent has no software MAC table";
    return out;
  }
  auto const& shadow = *unicast->macAddrTblShadow();
  auto name = [](std::uint16_t vlan, std::uint64_t mac) {
    return "VLAN " + std::to_string(vlan) + " MAC " + macText(mac);
  };
  for (auto it = shadow.macEntryIteratorConst(); it; ++it) {
    KeldaL2::MacEntry const& e = it.value();
    std::uint16_t const vlan = e.key().vlanId().value();
    std::uint64_t const mac = e.key().macAddr().toU64();
    if (e.pending()) out.push_back("software: " + name(vlan, mac) + " is pending");
    if (e.stale()) out.push_back("software: " + name(vlan, mac) + " is stale");
  }
  for (auto const& [module, held] : chips_.chips()) {
    auto const onChip = chipMacs(held);
    std::string const at = "module " + std::to_string(module) + ": ";
    for (auto const& [key, m] : onChip) {
      Bridging::MacVlanPair const k(Nexo::EthAddr::fromU64(key.second),
                                    Bridging::VlanId::unchecked(key.first));
      KeldaL2::MacEntry const found = shadow.macEntry(k);
      KeldaL2::MacEntry const* e = found.key() == k ? &found : nullptr;
      if (!e || !(e->bitmap() >> module & 1u)) {
        out.push_back(at + name(key.first, key.second) + " is on the chip, not in software" +
                      (e ? " for this module" : ""));
        continue;
      }
      if (!m.plainPort || e->srcDiscard() || e->key().macAddr().isMulticast()) continue;
      bool const same = m.trunk ? (e->trunkPort() && e->trunkId() == m.tgid)
                                : (!e->trunkPort() && e->modId() == m.module && e->port() == m.port);
      if (!same) {
        out.push_back(at + name(key.first, key.second) + " goes to " +
                      (m.trunk ? "trunk " + std::to_string(m.tgid)
                               : "module " + std::to_string(m.module) + " port " + std::to_string(m.port)) +
                      " on the chip, to " + e->intfId().stringValue() + " in software");
      }
    }
    for (auto it = shadow.macEntryIteratorConst(); it; ++it) {
      KeldaL2::MacEntry const& e = it.value();
      if (!(e.bitmap() >> module & 1u)) continue;
      std::uint16_t const vlan = e.key().vlanId().value();
      std::uint64_t const mac = e.key().macAddr().toU64();
      if (!onChip.count({vlan, mac}))
        out.push_back(at + name(vlan, mac) + " is in software, not on the chip");
    }
  }
  return out;
}

void Harness::publishSnooping(Run& r, std::uint16_t vlan) {
  Bridging::VlanId const vlanId(vlan);
  auto const it = r.snooping.find(vlan);
  if (it == r.snooping.end()) {
    r.igmpStatus->vlanStatusDel(vlanId);
    return;
  }
  // A new record for every change: the readers follow the replaced pointer.
  Qit::Ptr<Bridging::IgmpSnooping::VlanStatus> const status = new Bridging::IgmpSnooping::VlanStatus(vlanId);
  for (auto const& [mac, members] : it->second) {
    Nexo::EthAddr const addr = Nexo::EthAddr::fromU64(mac);
    Qit::Ptr<Bridging::IgmpSnooping::EthGroupStatus> const group =
        new Bridging::IgmpSnooping::EthGroupStatus(addr);
    for (auto const& m : members) group->intfIs(Nexo::IntfId(m), true);
    status->ethGroupIs(addr, group);
  }
  r.igmpStatus->vlanStatusIs(vlanId, status);
}

void Harness::mcastConfig(Run& r, Step const& step, std::size_t index) {
  McastGroupSpec const& g = step.group;
  std::string const group = "multicast group VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac);
  auto members = [](std::set<std::string> const& m) {
    std::string out;
    for (auto const& i : m) out += (out.empty() ? "" : " ") + i;
    return out.empty() ? std::string("no member") : out;
  };
  auto const vlan = r.snooping.find(g.vlan);
  std::set<std::string>* known = nullptr;
  if (vlan != r.snooping.end()) {
    auto const it = vlan->second.find(g.mac);
    if (it != vlan->second.end()) known = &it->second;
  }
  std::string text;
  switch (step.kind) {
    case StepKind::igmpSnooping:
      if (step.enabled) {
        r.snooping[g.vlan];
        text = "IGMP snooping on in VLAN " + std::to_string(g.vlan);
      } else {
        std::size_t const dropped = vlan == r.snooping.end() ? 0 : vlan->second.size();
        r.snooping.erase(g.vlan);
        text = "IGMP snooping off in VLAN " + std::to_string(g.vlan) +
               (dropped ? ", its " + std::to_string(dropped) + " group(s) gone" : "");
      }
      break;
    case StepKind::mcastGroup: {
      std::set<std::string>& m = r.snooping[g.vlan][g.mac];
      m = std::set<std::string>(g.interfaces.begin(), g.interfaces.end());
      text = group + " snooped with " + members(m);
      break;
    }
    case StepKind::addMcastMember:
    case StepKind::removeMcastMember: {
      bool const add = step.kind == StepKind::addMcastMember;
      std::string const& intf = g.interfaces.front();
      if (!known) {
        line(r, "failed", "no " + group + " to " + (add ? "add " + intf + " to" : "remove " + intf + " from"),
             index);
        return;
      }
      if (add ? !known->insert(intf).second : known->erase(intf) == 0) {
        line(r, "failed", group + (add ? " already has " : " has no member ") + intf, index);
        return;
      }
      text = group + ": " + intf + (add ? " joined" : " left") + ", members " + members(*known);
      break;
    }
    case StepKind::removeMcastGroup:
      if (!known) {
        line(r, "failed", "no " + group + " to remove", index);
        return;
      }
      vlan->second.erase(g.mac);
      text = group + " gone";
      break;
    default:
      return;
  }
  if (!agentRunning(r)) {
    publishSnooping(r, g.vlan);
    line(r, "ok", text + " (published; there is no running agent to program it)", index);
    return;
  }
  if (guarded(
          r, "the IGMP snooping status changed",
          [&] {
            publishSnooping(r, g.vlan);
            Qit::activityManager()->runUntilIdle();
          },
          index)) {
    line(r, "ok", text, index);
  }
}

std::vector<std::string> Harness::l2mcDifferences(Run const& r, std::string* why) const {
  std::vector<std::string> out;
  KeldaL2::KeldaL2McastHelper* const helper = agentRunning(r) ? mcastHelperOf(r.agent) : nullptr;
  if (!helper) {
    *why = "the agent has no multicast group manager";
    return out;
  }
  for (auto it = helper->pendingMcastGroupIteratorConst(); it; ++it)
    out.push_back("software: group " + std::to_string(it.key().value()) + " is pending");
  for (auto const& [module, held] : chips_.chips()) {
    if (!held.chip->memory("l2Mc")) continue;  // nothing to compare on a chip without an L2MC table
    std::string const at = "module " + std::to_string(module) + ": ";
    Qit::Ptr<KeldaL2::McastChipProgrammer> const p = helper->mcastChipProgrammer(KeldaCentral::ModId(module));
    if (!p) {
      out.push_back(at + "the group manager has no programmer for the chip");
      continue;
    }
    std::uint32_t const entries = l2mcEntries(held.spec.model);
    for (std::uint32_t id = 0; id < entries && id < KeldaL2::MaxL2MulticastGroupsAll(); ++id) {
      Kest::PerUnitBitmap const chip = chipL2mcBitmap(held, id);
      Qit::Ptr<KeldaL2::SingleChipBitmap const> const shadow =
          p->readL2mcEntryFromHwShadow(KeldaL2::McastId(id));
      Kest::PerUnitBitmap const software = shadow ? shadow->bmp() : Kest::PerUnitBitmap();
      if (chip == software) continue;
      out.push_back(at + "group " + std::to_string(id) + " holds " +
                    membersText(chip, module, held.spec.ports) + " on the chip, " +
                    membersText(software, module, held.spec.ports) + " in software");
    }
  }
  return out;
}

std::string Harness::mcastGroupFault(Run const& r, McastGroupSpec const& g, std::string* why) const {
  KeldaL2::KeldaL2McastHelper* const helper = agentRunning(r) ? mcastHelperOf(r.agent) : nullptr;
  auto* top = agentRunning(r) ? dynamic_cast<KeldaL2::KeldaL2Agent*>(r.agent.ptr()) : nullptr;
  if (!helper || !top || !top->mcastMacAddrStatus()) {
    *why = "the agent has no multicast group manager";
    return "";
  }
  std::string const name = "VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac);
  Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(g.mac), Bridging::VlanId::unchecked(g.vlan));
  KeldaL2::McastMacAddrInfo const info = top->mcastMacAddrStatus()->mcastMacAddr(key);
  if (info == KeldaL2::McastMacAddrInfo()) return "no entry for " + name + " published";
  std::int64_t const id = info.mcastId();
  std::string const group = "group " + std::to_string(id) + " (" + name + ")";
  if (g.id && *g.id != id) return name + " published with group " + std::to_string(id);
  if (id < 0 || !helper->hwMcastGrpEntry(KeldaL2::McastId(id))) return group + " is not programmed";
  std::string faults;
  auto fault = [&](std::string const& f) { faults += (faults.empty() ? "" : "; ") + f; };
  for (auto const& [module, held] : chips_.chips()) {
    std::string const at = "module " + std::to_string(module) + ": ";
    auto const macs = chipMacs(held);
    auto const mac = macs.find({g.vlan, g.mac});
    if (mac == macs.end()) {
      fault(at + name + " is not in the chip's L2 table");
    } else if (mac->second.l2McPtr != id) {
      fault(at + name + " points at group " + std::to_string(mac->second.l2McPtr) + " on the chip");
    }
    if (!held.chip->memory("l2Mc")) continue;  // a model without an L2MC table in the catalogue
    Kest::PerUnitBitmap want;
    for (auto const& intf : g.interfaces) {
      for (std::uint32_t port = 1; port <= held.spec.ports; ++port) {
        if (intf == portInterface(module, port)) want.bitSet(port);
      }
    }
    Kest::PerUnitBitmap const have = chipL2mcBitmap(held, static_cast<std::uint32_t>(id));
    if (!(have == want)) {
      fault(at + group + " holds " + membersText(have, module, held.spec.ports) + " on the chip, expected " +
            membersText(want, module, held.spec.ports));
    }
  }
  return faults;
}

void Harness::runStep(Run& r, Step const& step, std::size_t index) {
  if (step.at >= 0 && r.now() < step.at) advance(r, step.at - r.now(), index);
  if (!step.note.empty() && report_) report_->step(r.now(), "ok", "# " + step.note);
  switch (step.kind) {
    case StepKind::advance:
      advance(r, step.seconds, index);
      line(r, "ok", "advanced " + seconds(step.seconds), index);
      break;
    case StepKind::insertChip:
      insertChip(r, step.chip, false, index);
      break;
    case StepKind::removeChip:
      removeChip(r, step.module, index);
      break;
    case StepKind::command:
      command(r, step, index);
      break;
    case StepKind::warmRestart:
      warmRestart(r, index);
      break;
    case StepKind::expect:
      expect(r, step, index);
      break;
    case StepKind::traffic:
      traffic(r, step, index);
      break;
    case StepKind::staticMac:
    case StepKind::removeStaticMac:
    case StepKind::agingTime:
    case StepKind::flush:
    case StepKind::portDown:
      macConfig(r, step, index);
      break;
    case StepKind::showMac:
      showMac(r, index);
      break;
    case StepKind::igmpSnooping:
    case StepKind::mcastGroup:
    case StepKind::addMcastMember:
    case StepKind::removeMcastMember:
    case StepKind::removeMcastGroup:
      mcastConfig(r, step, index);
      break;
  }
  reviewStages(r);
}

void Harness::finish(Run& r) {
  std::string why;
  if (!chips_.save(&why)) line(r, "failed", "the chips could not be saved for a later process: " + why);
  for (auto const& [module, held] : chips_.chips()) {
    (void)held;
    r.result.chips.push_back(chipRecord(module, r.restored.count(module) != 0));
  }
  // The agent's state as the scenario left it, before the chips go.
  if (KeldaL2::UnicastAgent* unicast = agentRunning(r) ? unicastOf(r.agent) : nullptr) {
    if (unicast->macAddrTblShadow()) r.result.softwareMacs = unicast->macAddrTblShadow()->macEntrySize();
  }
  if (r.agent) readStaging(r);
  r.result.agent = agentState(r);
  if (r.world) r.result.stagesComplete = r.world->stagesCompleted("boot", kAgentName);
  std::vector<std::uint32_t> modules;
  for (auto const& [module, held] : chips_.chips()) modules.push_back(module);
  for (auto module : modules) removeChip(r, module, SIZE_MAX, true);
  std::string agentAtEnd = r.result.agent;
  auto staged = std::make_tuple(r.result.l2xStaged, r.result.l2mcStaged, r.result.l2xReference,
                                r.result.stagesComplete);
  stopAgent(r);
  // The summary shows the agent as the scenario left it, not as the removals made it.
  r.result.agent = agentAtEnd;
  std::tie(r.result.l2xStaged, r.result.l2mcStaged, r.result.l2xReference, r.result.stagesComplete) = staged;
  if (r.laterFaults) {
    line(r, "failed",
         std::to_string(r.laterFaults) + " more exception(s) reached the host after the agent had stopped");
  }
  line(r, "ok", "stopped");
}

RunResult Harness::run(Scenario const& scenario) {
  AssertHandlerScope asserts;
  SimulationScope simulation;
  Run r{scenario,
        {},
        nullptr,
        nullptr,
        new Bridging::Config(Qit::Name("config")),
        new Bridging::IgmpSnooping::Status(Qit::Name("status")),
        {},
        nullptr,
        {},
        {},
        0,
        0,
        false,
        {},
        {}};
  r.result.scenario = scenario.name;
  r.result.scenarioSteps = scenario.steps.size();
  r.result.file = scenario.file;
  r.result.plugin = options_.pluginPath;
  r.result.warm = options_.warm;
  r.result.agent = "absent";
  if (report_) {
    double latest = 0;
    for (auto const& step : scenario.steps) {
      latest = std::max(latest, step.at);
      if (step.kind == StepKind::advance) latest += step.seconds;
    }
    report_->timeSpanIs(latest);
    report_->heading("keldal2-host: scenario " + scenario.name + " (" + scenario.file + ")" +
                     (scenario.about.empty() ? "" : ": " + scenario.about));
  }

  // 1. The run folder and the DMA memory.
  RunFolderScope folder;
  if (options_.runDir.empty()) simulation.privateFifoFolder();
  if (!options_.runDir.empty()) {
    std::string why;
    if (!folder.enter(options_.runDir, !options_.warm, &why)) {
      line(r, "failed", "run folder " + options_.runDir + ": " + why);
      if (report_) report_->summary(r.result);
      return r.result;
    }
    r.result.runDir = options_.runDir;
    line(r, "ok",
         "run folder " + options_.runDir + ": the trace file and the DMA memory of this run are kept here" +
             (options_.warm ? "" : "; the previous run's were removed"));
  }
  if (!options_.dmaNamespace.empty() && !DmaMem::namespaceIs(options_.dmaNamespace)) {
    line(r, "failed", "DMA namespace \"" + options_.dmaNamespace + "\" is not a valid name");
    if (report_) report_->summary(r.result);
    return r.result;
  }
  r.result.dmaNamespace = DmaMem::currentNamespace();
  if (!options_.warm) DmaMem::dropNamespace(r.result.dmaNamespace);
  r.result.dmaFound = DmaMem::blockNames();
  {
    std::string text = "DMA namespace " + r.result.dmaNamespace + ": ";
    if (options_.warm) {
      text +=
          "warm start, " + std::to_string(r.result.dmaFound.size()) + " block(s) left by an earlier process";
      for (std::size_t i = 0; i < r.result.dmaFound.size() && i < 8; ++i)
        text += (i ? ", " : ": ") + r.result.dmaFound[i];
      if (r.result.dmaFound.size() > 8) text += ", ...";
    } else {
      text += "cold start, emptied";
    }
    line(r, "ok", text);
  }

  // 2. The plug-in.
  if (!plugin_.load(options_.pluginPath)) {
    line(r, "failed", "the plug-in could not be loaded: " + plugin_.error());
    if (report_) report_->summary(r.result);
    return r.result;
  }
  r.result.started = true;
  r.result.typesListed = plugin_.typeNames().size();
  r.result.typesUnregistered = plugin_.unregistered();
  line(r, "ok",
       "plug-in " + options_.pluginPath + " loaded: " + std::to_string(plugin_.typeNames().size()) +
           " type(s) listed in .qit.type, " +
           std::to_string(plugin_.typeNames().size() - plugin_.unregistered().size()) + " registered");
  for (auto const& t : plugin_.unregistered())
    line(r, "failed", "type " + t + " is listed but has no type record");

  // The top agent makes its sub-agents by type name: a plug-in that registers none of them cannot run.
  {
    std::string missing;
    for (auto const& type : subAgentTypeNames()) {
      if (!Qit::QitType::type(type)) missing += (missing.empty() ? "" : " and ") + type;
    }
    if (!missing.empty()) {
      line(r, "failed",
           "the plug-in " + options_.pluginPath + " registers no type " + missing +
               ": the top agent cannot make its sub-agents");
      r.result.started = false;
      if (report_) report_->summary(r.result);
      return r.result;
    }
  }

  // 3. The clock; 4. the host's world and the agent.
  setUpSubAgents(r);
  r.clock = std::make_unique<Qit::ManualClockScope>(scenario.start);
  for (MacSpec const& m : scenario.staticMacs) configureHost(*r.bridgingConfig, m);
  startWorld(r);
  startAgent(r);

  // 5. The chips, then the boot stages. A chip learns on a port unless the chip layer's port learn status
  // of its interface says otherwise.
  chips_.learnFilterIs([&r](std::uint32_t module, std::uint32_t port) {
    if (!r.world) return true;
    auto status = r.world->entityManager()->getEntity<Kelda::KeldaPortLearnStatus>(kPortLearnStatusPath);
    if (!status) return true;
    return status->learnStatus(Nexo::IntfId(portInterface(module, port))) == KeldaCentral::learnStatusEnabled;
  });
  for (auto const& chip : scenario.chips) insertChip(r, chip, options_.warm);
  bootChips(r);
  // A warm start keeps what the agent reconciled; a cold one gets the configured static MACs.
  if (!options_.warm) configureStaticMacs(r);

  // 6. The steps.
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    if (report_ && scenario.steps.size() > 20) {
      report_->progress("step " + std::to_string(i + 1) + " of " + std::to_string(scenario.steps.size()));
    }
    runStep(r, scenario.steps[i], i);
  }

  // 7. The end.
  finish(r);
  chips_.learnFilterIs(nullptr);
  chips_.clear();
  r.clock.reset();
  if (report_) report_->summary(r.result);
  return r.result;
}

}  // namespace KeldaHost
