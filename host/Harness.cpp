#include "Harness.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "ChipFaults.h"
#include "DmaMem/DmaMem.h"
#include "HarnessRun.h"
#include "HarnessVxlan.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Ozo/OzoEvent.h"
#include "Ozo/OzoHelperMacAddrSm.h"
#include "Ozo/OzoMacEvents.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "Qit/LogHandle.h"
#include "Qit/QitType.h"
#include "Records/BridgingConfig.h"
#include "Records/BridgingVlanStatus.h"
#include "Records/IgmpSnooping.h"
#include "Records/KeldaPortLearnStatus.h"
#include "Topology/TopologyLibrary.h"
#include "chipsim/CatalogueLayout.h"

namespace KeldaHost {

namespace {

// The boot stages the host's stage manager runs, in order.
char const* const kBootStages[] = {"HardwareAgent", "FeatureAgent", "L2MacAddrSmReconcile",
                                   "L2McastSmReconcile"};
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
// caller's settings come back when the run is over. A cold start removes the trace files (".blg") an
// earlier run left there (once the run holds its DMA namespace); the DMA namespace is emptied by the run
// itself. The folder must be private to its user: the agent refuses to open its FIFO socket in any other.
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
  // Makes the folder when missing (mode 0700) and refuses one that is not a folder of this user that no
  // one else may reach (mode 0700 or less).
  bool enter(std::string const& dir, std::string* why) {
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
    if (st.st_uid != geteuid()) {
      *why = "belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(geteuid()) +
             "; choose a folder of your own";
      return false;
    }
    if ((st.st_mode & 077) != 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      *why = std::string("has mode ") + mode + "; it must be private to its user (mode 0700)";
      return false;
    }
    entered_ = true;
    dir_ = dir;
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
  // The trace files an earlier run left in the folder.
  void removeTraceFiles() {
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(dir_, ec)) {
      if (entry.path().extension() == ".blg" && entry.is_regular_file(ec)) std::filesystem::remove(entry, ec);
    }
  }

 private:
  bool entered_ = false;
  std::string dir_;
  std::string previousDir_;
  bool hadTraceDir_ = false;
  std::string previousTraceDir_;
  bool hadFifoDir_ = false;
  std::string previousFifoDir_;
};

// A span of real time as the run's lines give it ("30 s", "0.52 s").
std::string seconds(double s) {
  std::ostringstream o;
  if (s == std::floor(s) && s < 1e15)
    o << static_cast<long long>(s);
  else
    o << std::fixed << std::setprecision(2) << s;
  o << " s";
  return o.str();
}

// The run's claim of its run folder, apart from the DMA namespace: the folder's FIFO socket and trace file
// serve one process, whatever namespace it runs in, so a second process on the folder is refused even with
// another namespace. An exclusive lock on "keldal2-host.lock" in the folder, naming its holder; the system
// releases it too when the process ends.
class FolderClaim {
 public:
  FolderClaim() = default;
  FolderClaim(FolderClaim const&) = delete;
  FolderClaim& operator=(FolderClaim const&) = delete;
  ~FolderClaim() {
    if (fd_ < 0) return;
    // Removed while still held, so that a process that opens it next makes a new one and takes that.
    ::unlink(name_.c_str());
    ::close(fd_);
  }
  bool held() const { return fd_ >= 0; }
  bool take(std::string const& dir, std::string* why) {
    if (fd_ >= 0) return true;
    std::string const name = dir + "/keldal2-host.lock";
    for (int attempt = 0; attempt < 4; ++attempt) {
      int const fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) {
        *why = "run folder " + dir + ": its lock cannot be opened: " + std::strerror(errno);
        return false;
      }
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int const err = errno;
        char text[24] = {};
        ssize_t const n = pread(fd, text, sizeof text - 1, 0);
        long const holder = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        ::close(fd);
        *why = "run folder " + dir +
               (err == EWOULDBLOCK
                    ? " is in use by another process" +
                          (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string())
                    : ": its lock cannot be taken: " + std::string(std::strerror(err)));
        return false;
      }
      // A holder that ended may have removed the file just before: the lock must be on the file the name
      // still finds, or a third process could take another.
      struct stat heldStat, namedStat;
      bool const same = fstat(fd, &heldStat) == 0 && ::stat(name.c_str(), &namedStat) == 0 &&
                        heldStat.st_dev == namedStat.st_dev && heldStat.st_ino == namedStat.st_ino;
      if (!same) {
        ::close(fd);
        continue;
      }
      std::string const pid = std::to_string(static_cast<long>(getpid())) + "\n";
      if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        std::fprintf(stderr, "keldal2-host: the lock of run folder %s does not name its holder: %s\n",
                     dir.c_str(), std::strerror(errno));
      fd_ = fd;
      name_ = name;
      return true;
    }
    *why = "run folder " + dir + ": its lock keeps changing hands";
    return false;
  }

 private:
  int fd_ = -1;
  std::string name_;
};

// The run's claim of its DMA namespace (in its folder) and of its run folder, held while the run lasts; the
// system releases them too when the process ends. A namespace this process held before the run stays held.
class NamespaceClaim {
 public:
  NamespaceClaim() = default;
  NamespaceClaim(NamespaceClaim const&) = delete;
  NamespaceClaim& operator=(NamespaceClaim const&) = delete;
  ~NamespaceClaim() {
    if (taken_) DmaMem::releaseNamespace();
  }
  // Tries again every 20 ms for up to `wait` seconds of real time while another process holds either;
  // `waiting` hears the first refusal's reason when it waits. The namespace is claimed first: a second
  // process on the same namespace is refused naming it, as before there was a folder's claim.
  bool take(std::string const& runDir, std::string* why, double wait,
            std::function<void(std::string const&)> const& waiting) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
    for (bool first = true;; first = false) {
      if (!DmaMem::namespaceClaimed()) taken_ = DmaMem::claimNamespace(why);
      bool const both = DmaMem::namespaceClaimed() && (runDir.empty() || folder_.take(runDir, why));
      if (both || std::chrono::steady_clock::now() >= deadline) return both;
      if (first) waiting(*why);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  bool taken_ = false;
  FolderClaim folder_;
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

// The host process ignores SIGPIPE, as a daemon does: a debug command's client that went away before its
// answer was written makes the write fail (EPIPE), instead of ending the process without a word.
class IgnorePipeScope {
 public:
  IgnorePipeScope() { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  ~IgnorePipeScope() { std::signal(SIGPIPE, previous_); }
  IgnorePipeScope(IgnorePipeScope const&) = delete;
  IgnorePipeScope& operator=(IgnorePipeScope const&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

// Counts every log message written during the run by name, and hands it on to the sink that was there.
class LogCount : public Qit::LogSink {
 public:
  explicit LogCount(std::map<std::string, std::uint64_t>& counts)
      : counts_(counts), previous_(Qit::logSink()) {
    Qit::logSinkIs(this);
  }
  ~LogCount() override { Qit::logSinkIs(previous_); }
  LogCount(LogCount const&) = delete;
  LogCount& operator=(LogCount const&) = delete;
  void write(Qit::LogRecord const& record) override {
    ++counts_[record.name];
    if (previous_ != nullptr) {
      previous_->write(record);
    } else if (record.suppressed != 0) {  // as the default sink writes it
      std::fprintf(stderr, "%%%s-%d: %s (%llu similar messages suppressed)\n", record.name.c_str(),
                   record.severity, record.text.c_str(), static_cast<unsigned long long>(record.suppressed));
    } else {
      std::fprintf(stderr, "%%%s-%d: %s\n", record.name.c_str(), record.severity, record.text.c_str());
    }
  }

 private:
  std::map<std::string, std::uint64_t>& counts_;
  Qit::LogSink* previous_;
};

// The plug-in's process-wide state goes with the host process. A restart in the same process plays a new
// process, so the state an activation sets once per process is cleared again (the plug-in allows that only
// in a simulated run, which this is for the moment of the call).
void resetPluginProcessState() {
  bool wasSimulated = std::getenv("SIMULATION_VMID") != nullptr;
  if (!wasSimulated) setenv("SIMULATION_VMID", "keldal2-host", 1);
  KeldaL2::processStateClear();
  if (!wasSimulated) unsetenv("SIMULATION_VMID");
}

std::string chipText(ChipSpec const& c) {
  KeldaCentral::ChipModelRow const& row = *KeldaCentral::chipModelRow(c.model);
  return "model " + std::to_string(c.model) + " (chip type " + std::to_string(row.chipType) + ", " +
         row.family + "), header version " + std::to_string(c.hver) + ", generation " +
         std::to_string(c.genId);
}

}  // namespace

std::string macText(std::uint64_t mac) { return Nexo::EthAddr::fromU64(mac).stringValue(); }

KeldaL2::AgentFaces* facesOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  return KeldaL2::agentFaces(agent.ptr());
}

KeldaL2::MacTableFace const* macTableOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  KeldaL2::AgentFaces const* faces = facesOf(agent);
  return faces ? faces->macTable() : nullptr;
}

KeldaL2::LibraryFace const* libraryOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  KeldaL2::AgentFaces const* faces = facesOf(agent);
  return faces ? faces->library() : nullptr;
}

KeldaL2::McastGroupFace const* mcastGroupsOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  KeldaL2::AgentFaces const* faces = facesOf(agent);
  return faces ? faces->mcastGroups() : nullptr;
}

OzoHelper::OzoHelperMacAddrSm* macHelperOf(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent) {
  KeldaL2::LibraryFace const* library = libraryOf(agent);
  return library ? library->macAddrSm() : nullptr;
}

std::uint32_t l2mcEntries(std::uint32_t model) {
  for (auto const& m : ChipSim::catalogueLayout(model).memories) {
    if (m.name == "l2Mc") return m.entries;
  }
  return 0;
}

// A static MAC of the operator as its VLAN's forwarding database in the bridging configuration holds it.
void configureHost(Bridging::Config& config, MacSpec const& mac) {
  Bridging::ConfiguredHost host;
  host.macAddrIs(Nexo::EthAddr::fromU64(mac.mac));
  host.intfIs(Nexo::IntfId(mac.interface));
  config.newFdbConfig(mac.vlan)->configuredHostIs(host);
}

void publishConfiguredHost(Harness::Run& r, MacSpec const& mac) {
  if (!r.bridgingStatus) return;
  Bridging::LearnedHost host;
  host.macAddrIs(Nexo::EthAddr::fromU64(mac.mac));
  host.intfIs(Nexo::IntfId(mac.interface));
  host.entryTypeIs(Bridging::configuredStaticMac);
  r.bridgingStatus->newFdbStatus(static_cast<Qit::U16>(mac.vlan))->learnedHostIs(host);
}

void withdrawConfiguredHost(Harness::Run& r, MacSpec const& mac) {
  if (!r.bridgingStatus) return;
  if (auto fdb = r.bridgingStatus->fdbStatus(static_cast<Qit::U16>(mac.vlan)))
    fdb->learnedHostDel(Nexo::EthAddr::fromU64(mac.mac));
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
  // The bridging status is the bridging library's, in the state database, with every configured static.
  r.bridgingStatus = new Bridging::Status(Qit::Name("status"));
  r.world->entityManager()->hivedbBridgingIs(true);
  r.world->entityManager()->entityIs("bridging/status", r.bridgingStatus);
  for (auto vlan = r.bridgingConfig->fdbConfigIteratorConst(); vlan; ++vlan) {
    if (!vlan.value()) continue;
    for (auto host = vlan.value()->configuredHostIteratorConst(); host; ++host)
      publishConfiguredHost(r, MacSpec{vlan.key(), host.key().toU64(), host.value().intf().stringValue()});
  }
  r.world->entityManager()->entityIs(kIgmpSnoopingStatusPath, r.igmpStatus);
  r.world->entityManager()->entityIs("mlag/status", r.mlagStatus);
  publishVxlanRecords(r);
  publishSourceTrunkMap(Call{*this, r, SIZE_MAX});
  publishHostFeatureRecords(r);
  publishCounterRecords(r);
  announceMlagInterfaces(r);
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
  // The system translates VLANs when every chip of the scenario has the tables and all are of one chip
  // type: every translation table and its shadow is laid out for one chip type.
  std::set<std::uint32_t> chipTypes;
  std::map<std::uint32_t, std::uint32_t> modelOf;  // by module, for the reason below
  std::set<std::uint32_t> notVxlan;                // models that are not VXLAN capable
  bool tables = true;
  bool vxlan = true;
  auto admit = [&](ChipSpec const& chip) {
    KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chip.model);
    tables = tables && row && row->vlanXlateTables;
    vxlan = vxlan && row && row->vxlan;
    if (!row || !row->vxlan) notVxlan.insert(chip.model);
    chipTypes.insert(KeldaCentral::getChipType(chip.model));
    modelOf[chip.module] = chip.model;
  };
  std::set<std::uint32_t> modules;
  for (auto const& chip : r.scenario.chips) {
    admit(chip);
    modules.insert(chip.module);
  }
  for (auto const& step : r.scenario.steps) {
    auto const* chip = std::get_if<InsertChipStep>(&step.body);
    if (!chip) continue;
    admit(*chip);
    modules.insert(chip->module);
  }
  // One line card of every switch chip the scenario has: each takes one table offset of the agent's.
  r.world->sysStatus()->numLinecardsIs(1);
  r.world->sysStatus()->switchChipsPerLinecardIs(
      static_cast<std::uint8_t>(std::max<std::size_t>(1, modules.size())));
  KeldaCentral::keldaAttributes()->aggrChip()->vlanXlateSupportedIs(tables && chipTypes.size() == 1);
  // Likewise VXLAN bridging, when every chip is VXLAN capable; what holds it back is said where a VXLAN
  // record finds no VXLAN.
  KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(vxlan && chipTypes.size() == 1);
  r.vxlanOff.clear();
  auto listed = [](std::set<std::uint32_t> const& models) {
    std::string text;
    std::size_t i = 0;
    for (std::uint32_t m : models)
      text += (i++ == 0 ? "" : i == models.size() ? " and " : ", ") + std::to_string(m);
    return text;
  };
  if (!notVxlan.empty()) {
    r.vxlanOff = "the chip layer reports no VXLAN: chip model" +
                 (notVxlan.size() == 1 ? " " + listed(notVxlan) + " is" : "s " + listed(notVxlan) + " are") +
                 " not VXLAN capable";
  } else if (chipTypes.size() > 1) {
    std::set<std::uint32_t> models;
    for (auto const& [module, model] : modelOf) models.insert(model);
    std::size_t const n = models.size();
    r.vxlanOff = "the chip layer reports no VXLAN: chips of " +
                 (n == 2 ? std::string("two") : std::to_string(n)) + " models of different chip types (" +
                 listed(models) + "), and VXLAN bridges chips of one type";
  }
  // Sub-interfaces are mapped through the VLAN translation tables: the system has them when it translates.
  KeldaCentral::keldaAttributes()->aggrChip()->subIntfSupportedIs(tables && chipTypes.size() == 1);
  // Every simulated chip has the flex counter fields the agent programs (its VXLAN counters also need the
  // system's VXLAN attribute).
  KeldaCentral::keldaAttributes()->aggrChip()->flexCounterSupportedIs(true);
  // Whether the chips forward through VFIs is the chip layer's to say; the scenario tells the harness.
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(r.scenario.vfiForwarding);
  r.world->sysStatus()->multichipIs(r.scenario.chips.size() > 1);
  // The chip layer's port-channels, before any chip: a recovery finds the trunks its entries name.
  for (auto const& [name, lag] : r.lags) announceLag(r, lag);
  // And the virtual ports it gave the edge interfaces.
  std::size_t vps = 0;
  for (VirtualPortSpec const& vp : r.scenario.virtualPorts) {
    r.world->virtualPortsIs(Nexo::IntfId(vp.interface), vp.native, vp.tagged);
    vps += (vp.native != 0xffff) + (vp.tagged != 0xffff);
  }
  if (r.scenario.vfiForwarding)
    line(r, "ok",
         "chip layer: the chips forward through VFIs; " + std::to_string(vps) + " virtual port(s) of " +
             std::to_string(r.scenario.virtualPorts.size()) + " edge interface(s)");
  r.stageNext = 0;
  r.stageStarted = false;
}

void Harness::configureStaticMacs(Run& r) {
  if (!r.bridgingConfig || !agentRunning(r)) return;
  OzoHelper::OzoHelperMacAddrSm* helper = macHelperOf(r.agent);
  if (!helper) return;
  // Every static MAC of the bridging configuration, in VLAN order, that software does not already hold
  // as a static entry on every module, or is not writing as one: a warm start keeps what its
  // reconciliation found on the chips, and its reconciliation programs the statics the bridging status
  // holds that the chips lack (configured while no agent ran).
  KeldaL2::MacTableFace const* shadow = macTableOf(r.agent);
  std::uint64_t const modules = shadow ? shadow->programmedModules().value_or(0) : 0;
  auto held = [&](Bridging::MacVlanPair const& key) {
    if (!shadow) return false;
    KeldaL2::MacEntry const e = shadow->macEntry(key);
    return e.key() == key && e.valid() && e.staticEntry() && !e.markedForDeletion() &&
           (e.pending() || (e.bitmap() & modules) == modules);
  };
  // The reconciliation programs the statics the chips lack before the VXLAN configuration is handed over,
  // so in a VLAN bridged by then it programmed them keyed by the VLAN. On chips that do not forward
  // through VFIs such a static belongs at its edge's virtual port: each the agent reported it added at
  // this start is handed again, and one the agent is not ready for (its interface is no edge of the VLAN)
  // leaves the chips and waits in the retry list, as one configured by a step would. One on an edge is
  // at its virtual port by then and stays as it is; one the chips held at the start is kept, as a warm
  // start keeps what it finds.
  auto bridged = [&](std::uint16_t vlan) {
    return r.vxlan && r.vxlanOff.empty() && !r.scenario.vfiForwarding && r.vxlan->vnis.count(vlan) != 0;
  };
  struct Due {
    Bridging::MacVlanPair key;
    Nexo::IntfId intf;
    bool held;
  };
  std::vector<Due> statics;
  std::size_t handed = 0;
  for (auto vlan = r.bridgingConfig->fdbConfigIteratorConst(); vlan; ++vlan) {
    if (!vlan.value()) continue;
    for (auto host = vlan.value()->configuredHostIteratorConst(); host; ++host) {
      Bridging::MacVlanPair const key(host.key(), Bridging::VlanId::unchecked(vlan.key()));
      bool const isHeld = held(key);
      if (!isHeld) ++handed;
      bool const programmedAtStart = r.staticsAddedAtStart.count({vlan.key(), host.key().toU64()}) != 0;
      if (!isHeld || (programmedAtStart && bridged(vlan.key())))
        statics.push_back({key, host.value().intf(), isHeld});
    }
  }
  if (statics.empty()) return;
  std::string notReady, withdrawn;
  guarded(r, "the configured static MACs were handed to the MAC address state machine", [&] {
    for (Due const& d : statics) {
      if (handStatic(r, *helper, d.key, d.intf.stringValue()) != OzoTypes::TableAddStatus::tableAddNotReady)
        continue;
      std::string const what =
          staticText(d.key.vlanId().value(), d.key.macAddr().toU64(), d.intf.stringValue());
      if (!d.held) {
        notReady += (notReady.empty() ? "" : ", ") + what;
        continue;
      }
      // The form the chips hold is the VLAN's: it goes, and the static stays configured.
      helper->removeHost(d.key, Bridging::configuredStaticMac);
      withdrawn += (withdrawn.empty() ? "" : ", ") + what;
    }
    Qit::activityManager()->runUntilIdle();
  });
  if (handed != 0)
    line(r, "ok",
         std::to_string(handed) + " configured static MAC(s) handed to the MAC address state machine" +
             (notReady.empty() ? std::string()
                               : "; not ready: the agent answered 4 for " + notReady +
                                     " (handed again after each step until it is taken)"));
  if (!withdrawn.empty())
    line(r, "ok",
         "handed again once the VXLAN configuration was: not ready: the agent answered 4 for " + withdrawn +
             " (no edge of its bridged VLAN: taken off the chips, where it was keyed by the VLAN, and handed "
             "again after each step until it is taken)");
}

namespace {

// The running agent's VLAN status, or null.
Bridging::VlanStatusDir* runningVlanStatus(Harness::Call const& c) {
  KeldaL2::LibraryFace const* const library = c.agentRunning() ? libraryOf(c.r.agent) : nullptr;
  return library ? library->vlanStatusDir() : nullptr;
}

}  // namespace

void ruleMemberIs(Harness::Call const& c, std::uint32_t vlan, std::string const& intf) {
  if (vlan < Bridging::VlanId::min() || vlan > Bridging::VlanId::max() || intf.empty()) return;
  LagSpec const* const lag = lagOfPort(c.r, intf);
  std::pair<std::uint16_t, std::string> const member(static_cast<std::uint16_t>(vlan),
                                                     lag ? lag->interface : intf);
  if (std::find(c.r.ruleMembers.begin(), c.r.ruleMembers.end(), member) != c.r.ruleMembers.end()) return;
  c.r.ruleMembers.push_back(member);
  Bridging::VlanStatusDir* const vlans = runningVlanStatus(c);
  if (!vlans) return;
  auto const status = vlans->newVlanStatus(Bridging::VlanId(member.first));
  if (!status->vlanPortStatus(Nexo::IntfId(member.second)).member())
    status->vlanPortStatusIs(Nexo::IntfId(member.second), Bridging::VlanPortStatus(Bridging::vlanPortTagged));
}

void ruleMembersOfLag(Harness::Call const& c, LagSpec const& lag) {
  Bridging::VlanStatusDir* const vlans = runningVlanStatus(c);
  for (auto it = c.r.ruleMembers.begin(); it != c.r.ruleMembers.end();) {
    if (std::find(lag.members.begin(), lag.members.end(), it->second) == lag.members.end()) {
      ++it;
      continue;
    }
    // The reader lets no LAG member port be configured a member of a VLAN: the membership is the rule's.
    if (auto const status = vlans ? vlans->vlanStatus(Bridging::VlanId(it->first)) : nullptr)
      status->vlanPortStatusDel(Nexo::IntfId(it->second));
    it = c.r.ruleMembers.erase(it);
  }
}

namespace {

// The VLAN membership the host's VLAN status library publishes, as the harness's switch has it: every
// front-panel port carries every VLAN tagged, so each interface the run's static MACs and traffic have
// named in a VLAN so far is a tagged member of that VLAN. Written into the unicast agent's VLAN status
// directory, where a learn keyed by a VFI finds its interface's membership. The number of memberships
// written.
std::size_t publishVlanMembership(Harness::Run const& r, Bridging::VlanStatusDir& dir) {
  std::size_t published = 0;
  for (auto const& [vlan, intf] : r.ruleMembers) {
    auto const status = dir.newVlanStatus(Bridging::VlanId(vlan));
    if (status->vlanPortStatus(Nexo::IntfId(intf)).member()) continue;
    status->vlanPortStatusIs(Nexo::IntfId(intf), Bridging::VlanPortStatus(Bridging::vlanPortTagged));
    ++published;
  }
  return published;
}

}  // namespace

// The configured VLAN memberships as the host's bridging libraries derive them: each member in the VLAN
// status (tagged or untagged, in place of what the rule above made it) and each member port in the VLAN's
// physical-interface status: a front-panel port through itself, a LAG's member ports (as the run has them
// now) through their port-channel, carrying the VLAN as the LAG does. A port that is no longer a member of
// a LAG the VLAN names leaves that status. The number of VLANs published.
std::size_t publishVlanMembers(Harness::Run const& r, Bridging::VlanStatusDir& vlans,
                               VlanPhyIntfStatusLib::VlanPhyIntfStatusDir& phy) {
  for (VlanMembersSpec const& m : r.vlanMembers) {
    Bridging::VlanId const vlan(m.vlan);
    auto const status = vlans.newVlanStatus(vlan);
    Qit::Ptr<VlanPhyIntfStatusLib::VlanPhyIntfStatus> ports = phy.status(vlan);
    bool const fresh = !ports;
    if (fresh) ports = new VlanPhyIntfStatusLib::VlanPhyIntfStatus(vlan);
    std::set<Nexo::IntfId> through;
    for (bool const tagged : {true, false}) {
      for (std::string const& name : tagged ? m.tagged : m.untagged) {
        Nexo::IntfId const intf(name);
        status->vlanPortStatusIs(
            intf, Bridging::VlanPortStatus(tagged ? Bridging::vlanPortTagged : Bridging::vlanPortUntagged));
        auto const lag = r.lags.find(name);
        std::vector<std::string> const members =
            lag == r.lags.end() ? std::vector<std::string>{name} : lag->second.members;
        for (std::string const& port : members) {
          VlanPhyIntfStatusLib::VlanPhyIntf member;
          member.bridgingIntfIs(intf);
          member.taggingIs(tagged ? VlanPhyIntfStatusLib::VlanPhyIntf::taggedTagging : 1);
          ports->intfIs(Nexo::IntfId(port), member);
          through.insert(Nexo::IntfId(port));
        }
      }
    }
    std::vector<Nexo::IntfId> gone;
    for (auto it = ports->intfIteratorConst(); it; ++it)
      if (!through.count(it.key())) gone.push_back(it.key());
    for (Nexo::IntfId const& port : gone) ports->intfDel(port);
    if (fresh) phy.statusIs(vlan, ports);
  }
  return r.vlanMembers.size();
}

void Harness::startAgent(Run& r) {
  r.noteStaticAdds = true;
  r.staticsAddedAtStart.clear();
  r.writesAtStart.clear();
  r.tableWritesAtStart.clear();
  for (auto const& [module, held] : chips_.chips()) {
    for (ChipWriteKind const& k : kChipWriteKinds)
      r.writesAtStart[module][k.opcode] = held.chip->messagesOf(k.opcode);
    for (AgreeTable const& t : kAgreeTables)
      r.tableWritesAtStart[module][t.name] = held.chip->memoryWrites(t.memory);
    for (char const* memory : kL2Memories)
      r.tableWritesAtStart[module][kL2Writes].single += held.chip->memoryWrites(memory).single;
  }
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
  // The ports the operator turned learning off on, before any chip forwards a frame.
  if (agentRunning(r)) replayPortLearning(Call{*this, r, SIZE_MAX});
  KeldaL2::LibraryFace const* library = agentRunning(r) ? libraryOf(r.agent) : nullptr;
  Bridging::VlanStatusDir* const vlans = library ? library->vlanStatusDir() : nullptr;
  if (vlans) {
    std::size_t const n = publishVlanMembership(r, *vlans);
    line(r, "ok",
         "VLAN membership: " + std::to_string(n) + " tagged member interface(s) in " +
             std::to_string(vlans->vlanStatusSize()) +
             " VLAN(s) published into the unicast agent's VLAN status");
  }
  if (vlans && library->vlanPhyIntfStatusDir() && !r.vlanMembers.empty()) {
    std::size_t const n = publishVlanMembers(r, *vlans, *library->vlanPhyIntfStatusDir());
    line(r, "ok",
         "configured VLAN membership: " + std::to_string(n) +
             " VLAN(s) published into the unicast agent's VLAN status and physical-interface status");
  }
}

void Harness::stopAgent(Run& r) {
  if (r.agent) readStaging(r);
  r.result.agent = agentState(r);
  if (r.world) r.result.stagesComplete = r.world->stagesCompleted("boot", kAgentName);
  r.agent = nullptr;
  // The next agent is handed every configured static at its start, whatever this one answered.
  r.staticsNotReady.clear();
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
  // The agent is up (its warm restart reconciled): the configured static MACs follow.
  if (r.staticsDue) {
    r.staticsDue = false;
    r.noteStaticAdds = false;
    // The VXLAN configuration first: a static on an edge of a bridged VLAN is then made at the edge's
    // virtual port at once.
    replayVlanMappings(Call{*this, r, SIZE_MAX});
    replayVxlan(Call{*this, r, SIZE_MAX});
    configureStaticMacs(r);
    checkSourceTrunkMap(Call{*this, r, SIZE_MAX});
  }
}

void Harness::readStaging(Run& r) {
  r.result.l2xStaged.clear();
  r.result.l2mcStaged.clear();
  r.result.l2xReference.reset();
  KeldaL2::AgentFaces const* faces = facesOf(r.agent);
  if (!faces) return;
  for (auto const& [module, stage] : faces->l2xStaged()) r.result.l2xStaged[module] = stageName(stage);
  for (auto const& [module, stage] : faces->l2mcStaged()) r.result.l2mcStaged[module] = stageName(stage);
  r.result.l2xReference = faces->l2xReference();
}

void Harness::line(Run& r, std::string const& outcome, std::string const& text, std::size_t index,
                   Place const* place) {
  StepRecord rec;
  rec.index = index;
  bool const ofStep = index < r.scenario.steps.size();
  rec.kind = ofStep ? stepKindName(r.scenario.steps[index]) : "host";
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

ChipRecord Harness::chipRecord(Run const& r, std::uint32_t module, bool restored) const {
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
  c.counts = chipCounts(r, module);
  return c;
}

std::map<std::string, std::uint64_t> Harness::chipCounts(Run const& r, std::uint32_t module) const {
  auto const& held = chips_.chips().at(module);
  auto const& t = held.traffic->counters();
  auto const since = r.tableWritesAtStart.find(module);
  std::map<std::string, std::uint64_t> counts =
      tableCounts(*held.chip, since == r.tableWritesAtStart.end() ? nullptr : &since->second);
  std::uint64_t l2Writes = 0;
  for (char const* memory : kL2Memories) l2Writes += held.chip->memoryWrites(memory).single;
  if (since != r.tableWritesAtStart.end()) {
    auto const at = since->second.find(kL2Writes);
    if (at != since->second.end()) l2Writes -= at->second.single;
  }
  counts.insert({{"l2Entries", held.l2Table->count()},
                 {kL2Writes, l2Writes},
                 {"frames", t.frames},
                 {"learned", t.learned},
                 {"moved", t.moved},
                 {"tableFull", t.tableFull},
                 {"notLearned", t.notLearned},
                 {"records", t.records},
                 {"l2Inserts", held.chip->messagesOf(ChipSim::opL2Insert)},
                 {"l2Deletes", held.chip->messagesOf(ChipSim::opL2Delete)},
                 {"schanMessages", held.chip->messages()},
                 {"schanErrors", held.chip->errors()}});
  return counts;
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
      // What the recovery must keep: the entries every chip found so held (one a delete of the earlier
      // agent had reached on some chips only was on its way out).
      ChipBank::Held const& held = chips_.chips().at(spec.module);
      // On chips that do not forward through VFIs the recovery's read-back clears every entry keyed by VFI
      // (hosts behind VXLAN edges and remote VTEPs): those are not for it to keep, and are counted apart.
      std::set<std::pair<std::uint16_t, std::uint64_t>> here;
      std::size_t cleared = 0;
      for (auto const& [key, mac] : chipMacs(held)) {
        if (mac.vfiKey && !r.scenario.vfiForwarding) {
          ++cleared;
          continue;
        }
        if (r.restored.size() == 1 || r.foundMacs.count(key)) here.insert(key);
      }
      r.foundMacs = std::move(here);
      r.foundVfiKeyed = std::max(r.foundVfiKeyed, cleared);
      how = "found as an earlier process left it (" + std::to_string(held.l2Table->count()) +
            " L2 entries), inserted";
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
  // The chip's own faults are armed before the agent hears of it.
  if (spec.faults) armFaults(r, spec.module, *spec.faults, index);
  announceChip(r, inserted, index);
}

void Harness::armFaults(Run& r, std::uint32_t module, FaultSpec const& spec, std::size_t index) {
  // A parity error named by the VLAN and MAC of an entry hits the slot where the chip holds it.
  FaultSpec faults = spec;
  for (FaultSpec::Parity& p : faults.parity) {
    if (!p.mac) continue;
    auto const held = chips_.chips().find(module);
    if (held == chips_.chips().end()) break;  // armFaults names the missing chip
    auto const macs = chipMacs(held->second);
    auto const at = macs.find({p.mac->vlan, p.mac->mac});
    if (at == macs.end()) {
      line(r, "failed",
           "faults not armed: chip " + std::to_string(module) + " holds no VLAN " +
               std::to_string(p.mac->vlan) + " MAC " + macText(p.mac->mac),
           index);
      return;
    }
    p.index = at->second.slot;
  }
  std::string const why = KeldaHost::armFaults(chips_, module, faults);
  if (!why.empty()) {
    line(r, "failed", "faults not armed: " + why, index);
    return;
  }
  // The host's parity machinery hands an L2 table's event to the MAC address state machine's hook (and
  // every event to the feature agents, through the common data, on the loop).
  std::vector<Ozo::ParityEvent::Key> reported;
  reported.swap(r.parityReported);
  guarded(
      r, "faults were armed",
      [&] {
        for (Ozo::ParityEvent::Key const& key : reported) {
          if (OzoHelper::OzoHelperMacAddrSm* helper = agentRunning(r) ? macHelperOf(r.agent) : nullptr)
            helper->handleParityEvent(key);
        }
        Qit::activityManager()->runUntilIdle();
      },
      index);
  line(r, "ok", "faults armed on " + faultsText(module, faults), index);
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
        // What the chip layer reports the chip can do, from its model's row.
        KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(spec.model);
        KeldaCentral::ChipAttributes* attrs = HostWorld::chipAttributes(spec.module, spec.model);
        attrs->vlanXlateTableIs(row && row->vlanXlateTables);
        attrs->vlanXlateEccViewIs(row && row->vlanXlateEccView);
        attrs->vxlanSupportedIs(row && row->vxlan);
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
  line(r, "ok",
       "chip " + std::to_string(module) + (atEnd ? " left in DMA memory for a later process" : " removed"),
       index);
}

void Harness::advance(Run& r, double secs, std::size_t index) {
  guarded(
      r, "time advanced",
      [&] {
        double const end = Qit::now() + secs;
        // While the boot stages are under way, time goes from timer to timer and the stages are reviewed
        // after each, as the host's stage manager hears of an agent's part at once: a stage the agent
        // completes within the advance completes then, and the configured static MACs and the rest of the
        // operator's configuration follow at once, not when the step ends.
        constexpr std::size_t stages = sizeof kBootStages / sizeof kBootStages[0];
        Qit::Clock const* clock = Qit::activityManager()->clock();
        while (clock->manual() && (r.stageNext < stages || r.staticsDue) && agentRunning(r)) {
          Qit::Seconds const next = clock->nextTimeMin();
          if (next > end) break;
          Qit::activityManager()->advanceTo(std::max(next, Qit::now()));
          reviewStages(r);
        }
        secs = end - Qit::now();
        // Long advances go in slices, so that a person sees the run move.
        constexpr int kSlices = 20;
        if (secs > 60 && report_) {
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
  // The chip layer knows every chip's front-panel ports before it reports any module: an interface of one
  // chip is resolved while another is being admitted (the MLAG ports, for one).
  for (auto const& [module, held] : chips_.chips()) {
    for (std::uint32_t port = 1; port <= held.spec.ports; ++port)
      r.world->portIs(portInterface(module, port), module, port);
  }
  for (auto const& [module, held] : chips_.chips()) announceChip(r, held.spec, index);
  r.staticsDue = true;
  bootChips(r);
}

void Harness::finish(Run& r) {
  std::string why;
  if (!chips_.save(&why)) line(r, "failed", "the chips could not be saved for a later process: " + why);
  for (auto const& [module, held] : chips_.chips()) {
    (void)held;
    r.result.chips.push_back(chipRecord(r, module, r.restored.count(module) != 0));
  }
  // The agent's state as the scenario left it, before the chips go.
  if (KeldaL2::MacTableFace const* macs = agentRunning(r) ? macTableOf(r.agent) : nullptr)
    r.result.softwareMacs = macs->macEntryCount();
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

namespace {

// The forwarding library hears of each MAC the agent adds, configures or removes: the run notes the
// configured static MACs added while its agent starts.
struct StaticAddsScope {
  explicit StaticAddsScope(Harness::Run& r) {
    OzoHelper::macEventListenerIs([&r](Ozo::OzoEvent const& e) {
      if (r.noteStaticAdds && static_cast<std::uint32_t>(e.eventType()) == kConfiguredMacEvent)
        r.staticsAddedAtStart.emplace(e.host().vlanId().value(), e.host().macAddr().toU64());
    });
  }
  ~StaticAddsScope() { OzoHelper::macEventListenerIs(nullptr); }
  StaticAddsScope(StaticAddsScope const&) = delete;
  StaticAddsScope& operator=(StaticAddsScope const&) = delete;
  // The event type of a configured MAC that was added.
  static constexpr std::uint32_t kConfiguredMacEvent = 6;
};

}  // namespace

// What a run holds while it is open: the process settings it changed for the run (given back as they
// were when it closes), the run's state, its folder and its claim of the DMA namespace, and its count of
// log messages.
struct Harness::Open {
  explicit Open(Scenario const& scenario)
      : r{scenario,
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
          false,
          {},
          {},
          {},
          {},
          {},
          {},
          {},
          {},
          {},
          {},
          {},
          {}} {}
  AssertHandlerScope asserts;
  IgnorePipeScope pipes;
  SimulationScope simulation;
  Run r;
  StaticAddsScope staticAdds{r};
  RunFolderScope folder;
  NamespaceClaim claim;
  std::optional<LogCount> logCount;
  bool ended = false;  // the run ended before its steps: its result is complete
};

Harness::Harness(HarnessOptions options, Report* report) : options_(std::move(options)), report_(report) {}

Harness::~Harness() = default;

RunResult Harness::run(Scenario const& scenario) {
  open(scenario);
  return close();
}

bool Harness::isOpen() const { return open_ != nullptr; }

RunResult const& Harness::openResult() const { return open_->r.result; }

Qit::Ptr<KeldaCentral::FeatureAgentBase> Harness::openAgent() const {
  return open_ != nullptr ? open_->r.agent : nullptr;
}

void Harness::playSteps(std::size_t from) {
  QIT_ASSERT(open_ != nullptr);
  Open& o = *open_;
  if (o.ended) return;
  for (std::size_t i = from; i < o.r.scenario.steps.size(); ++i) runStep(o.r, o.r.scenario.steps[i], i);
}

void Harness::open(Scenario const& scenario) {
  QIT_ASSERT(open_ == nullptr);
  open_ = std::make_unique<Open>(scenario);
  Open& o = *open_;
  Run& r = o.r;
  SimulationScope& simulation = o.simulation;
  RunFolderScope& folder = o.folder;
  NamespaceClaim& claim = o.claim;
  r.mlagStatus = new Mlag::Status(Qit::Name("status"));
  r.mlagStatus->mlagStateIs(scenario.mlag.state);
  r.mlagStatus->peerLinkIntfIs(Nexo::IntfId(scenario.mlag.peerLink));
  for (MlagInterfaceSpec const& m : scenario.mlagInterfaces) r.mlagInterfaces[m.interface] = m.ports;
  r.vxlan = vxlanRunOf(scenario);
  makeHostFeatureRecords(r);
  makeCounterRecords(r);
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
      if (auto const* a = std::get_if<AdvanceStep>(&step.body)) latest += a->seconds;
    }
    report_->timeSpanIs(latest);
    report_->heading("keldal2-host: scenario " + scenario.name + " (" + scenario.file + ")" +
                     (scenario.about.empty() ? "" : ": " + scenario.about));
  }

  // 1. The run folder and the DMA memory. The namespace is claimed before anything of an earlier run is
  // removed: a second process on it (and its folder) is refused and touches nothing of the first's.
  if (options_.runDir.empty()) simulation.privateFifoFolder();
  if (!options_.runDir.empty()) {
    std::string why;
    if (!folder.enter(options_.runDir, &why)) {
      line(r, "failed", "run folder " + options_.runDir + ": " + why);
      if (report_) report_->summary(r.result);
      o.ended = true;
      return;
    }
  }
  if (!options_.dmaNamespace.empty() && !DmaMem::namespaceIs(options_.dmaNamespace)) {
    line(r, "failed", "DMA namespace \"" + options_.dmaNamespace + "\" is not a valid name");
    if (report_) report_->summary(r.result);
    o.ended = true;
    return;
  }
  double const wait = options_.namespaceWait >= 0 ? options_.namespaceWait
                      : options_.warm             ? HarnessOptions::warmNamespaceWait
                                                  : 0;
  auto const asked = std::chrono::steady_clock::now();
  bool waited = false;
  auto waiting = [&](std::string const& held) {
    waited = true;
    line(r, "ok", held + "; waiting up to " + seconds(wait) + " for it to end");
    if (report_) report_->flush();
  };
  if (std::string why; !claim.take(options_.runDir, &why, wait, waiting)) {
    line(r, "failed",
         why + (waited ? "; after waiting " + seconds(wait) + " this run" : "; this run") +
             " was refused and changed nothing");
    if (report_) report_->summary(r.result);
    o.ended = true;
    return;
  }
  if (waited) {
    std::chrono::duration<double> const took = std::chrono::steady_clock::now() - asked;
    line(r, "ok", "DMA namespace " + DmaMem::currentNamespace() + " claimed after " + seconds(took.count()));
  }
  // 2. The plug-in, before anything of an earlier run is removed or changed: a plug-in the host cannot run
  // leaves the run folder and the DMA memory as they were.
  auto refused = [&] {
    r.result.started = false;
    if (report_) report_->summary(r.result);
    o.ended = true;
  };
  if (!plugin_.load(options_.pluginPath)) {
    line(r, "failed", "the plug-in could not be loaded: " + plugin_.error());
    refused();
    return;
  }
  r.result.started = true;
  r.result.plugin = plugin_.runs();
  r.result.typesListed = plugin_.typeNames().size();
  r.result.typesUnregistered = plugin_.unregistered();
  std::string const platform = Plugin::platformLibrary();
  line(r, "ok",
       "plug-in " + plugin_.runs() + (platform.empty() ? "" : " (platform library " + platform + ")") +
           " loaded: " + std::to_string(plugin_.typeNames().size()) + " type(s) listed in .qit.type, " +
           std::to_string(plugin_.typeNames().size() - plugin_.unregistered().size()) + " registered");
  for (auto const& t : plugin_.unregistered())
    line(r, "failed", "type " + t + " is listed but has no type record");

  // The host makes the agent by the plug-in's type name, and the top agent its sub-agents by theirs: a
  // plug-in that lacks either cannot run, and the run ends here, before the world starts.
  {
    bool usable = true;
    if (!plugin_.canMake(agentTypeName)) {
      usable = false;
      line(r, "failed",
           "the plug-in " + plugin_.runs() + (plugin_.listsType(agentTypeName) ? " registers" : " lists") +
               " no type " + agentTypeName + ": the host cannot make its agent");
    }
    std::string missing;
    for (auto const& type : subAgentTypeNames()) {
      if (!Qit::QitType::type(type)) missing += (missing.empty() ? "" : " and ") + type;
    }
    if (!missing.empty()) {
      usable = false;
      line(r, "failed",
           "the plug-in " + plugin_.runs() + " registers no type " + missing +
               ": the top agent cannot make its sub-agents");
    }
    if (!usable) {
      line(r, "ok", "the run folder and the DMA memory were left as they were");
      refused();
      return;
    }
  }

  if (!options_.runDir.empty()) {
    if (!options_.warm) folder.removeTraceFiles();
    r.result.runDir = options_.runDir;
    line(r, "ok",
         "run folder " + options_.runDir + ": the trace file and the DMA memory of this run are kept here" +
             (options_.warm ? "" : "; the previous run's were removed"));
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

  // Every log message of the run is counted by name for the "logged" expectation, and written as before.
  o.logCount.emplace(r.logged);
  // A chip's parity errors reach the agent as the host's parity machinery files them: an event in the
  // feature agents' common data, which the agent's parity machine hands on.
  chips_.parityReporterIs([&r](Ozo::ParityEvent::Key const& key) {
    if (!r.world) return;
    Ozo::ParityEvent e = r.world->fcsd()->parityEvent(key);
    e.key = key;
    e.description = "parity error";
    ++e.count;
    e.time = Qit::now();
    e.logCorrection = true;
    r.world->fcsd()->parityEventIs(key, e);
    r.parityReported.push_back(key);
  });

  // 3. The clock; 4. the host's world and the agent.
  setUpSubAgents(r);
  r.clock = std::make_unique<Qit::ManualClockScope>(scenario.start);
  // The log handles live as long as the process: a run starts with their rate limits fresh, as a new
  // process would, so an earlier run's window on the same clock times holds back none of this run's lines.
  Qit::LogHandle::resetRateLimits();
  for (MacSpec const& m : scenario.staticMacs) configureHost(*r.bridgingConfig, m);
  // The configured VLAN memberships: each VLAN's member interfaces, true for those carrying it tagged.
  for (VlanMembersSpec const& m : scenario.vlanMembers) {
    Qit::Ptr<Bridging::VlanConfig> const config = new Bridging::VlanConfig(Bridging::VlanId(m.vlan));
    for (std::string const& port : m.tagged) config->intfIs(Nexo::IntfId(port), true);
    for (std::string const& port : m.untagged) config->intfIs(Nexo::IntfId(port), false);
    r.bridgingConfig->vlanConfigIs(Bridging::VlanId(m.vlan), config);
  }
  publishSwitchIntfConfigs(Call{*this, r, SIZE_MAX});
  publishStartSnooping(r);
  for (LagSpec const& lag : scenario.lags) r.lags[lag.interface] = lag;
  for (MacSpec const& m : scenario.staticMacs) ruleMemberIs(Call{*this, r, SIZE_MAX}, m.vlan, m.interface);
  r.vlanMembers = scenario.vlanMembers;
  for (PortLearningStep const& l : scenario.portLearning)
    if (!l.enabled) r.learningOff.insert(l.interface);
  for (VlanMappingSpec const& m : scenario.vlanMappings) {
    if (m.ingress) r.vlanMappings[{m.interface, false, m.vlan}] = {m.to, m.tunnel};
    if (m.egress)
      r.vlanMappings[{m.interface, true, m.ingress ? m.to : m.vlan}] = {m.ingress ? m.vlan : m.to, m.tunnel};
  }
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
  // The chip layer knows every chip's front-panel ports before it reports any module (as at a warm restart).
  if (r.world) {
    for (auto const& chip : scenario.chips) {
      for (std::uint32_t port = 1; port <= chip.ports; ++port)
        r.world->portIs(portInterface(chip.module, port), chip.module, port);
    }
  }
  for (auto const& chip : scenario.chips) insertChip(r, chip, options_.warm);
  // At every start, once the boot stages are complete, the configured static MACs are handed over.
  r.staticsDue = true;
  bootChips(r);

  // 6. The steps.
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    if (report_ && scenario.steps.size() > 20) {
      report_->progress("step " + std::to_string(i + 1) + " of " + std::to_string(scenario.steps.size()));
    }
    runStep(r, scenario.steps[i], i);
  }
}

RunResult Harness::close() {
  QIT_ASSERT(open_ != nullptr);
  Open& o = *open_;
  Run& r = o.r;
  if (!o.ended) {
    // 7. The end.
    finish(r);
    chips_.learnFilterIs(nullptr);
    chips_.parityReporterIs(nullptr);
    chips_.clear();
    r.clock.reset();
    if (report_) report_->summary(r.result);
  }
  RunResult result = std::move(r.result);
  open_.reset();
  return result;
}

}  // namespace KeldaHost
