// Arbitrary debug command texts through the whole dispatcher, as a command-line client sends them: the
// request machine, the dispatcher "keldaL2Cli" with every readiness check passed, the MAC address state
// machine with its MAC table shadow and programmers on two simulated chips, the command ring of those
// chips (its hardware table shadows are what "ShadowShow" displays), and sub-agents whose other show
// targets answer at once or, for the multicast hardware reads, later. Every command must leave no
// socket open once its answer is complete and an unmatched text must get "Invalid Command\n"; a display
// of an entry outside its table would stop the run with the tables' range error.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AgentBase/AgentCommand.h"
#include "ChipBank.h"
#include "DebugKeywords.h"
#include "DmaMem/DmaMem.h"
#include "HostWorld.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/ActivityManager.h"
#include "Qit/Clock.h"
#include "agent/KeldaL2Agent.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "common/KeldaL2Helper.h"
#include "mac/machine/KeldaL2MacAddrSm.h"
#include "types/KeldaL2MacAddrTblShadow.h"

namespace {

constexpr std::uint32_t kUftMode = 3;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void say(Qit::U32 socket, char const* what) {
  (void)!write(static_cast<int>(socket), what, std::strlen(what));
}

// Answers the multicast hardware reads a second later, the rest at once.
struct Mcast : KeldaL2::McastGroupShowIf {
  struct Late : Qit::Clock::NotifieeConst {
    Late() : NotifieeConst(Qit::activityManager()->clock()) {}
    void onTime() override {
      say(static_cast<Qit::U32>(fd), "groups\n");
      close(fd);
      fd = -1;
    }
    int fd = -1;
  } late;
  KeldaL2::KeldaL2McastHelper* mcastHelper() override { return nullptr; }
  void showMcastGroupTable(Qit::U32 s) override { say(s, "table\n"); }
  void showMcastGroupTableCount(Qit::U32 s) override {
    say(s, "count\n");
    close(static_cast<int>(s));
  }
  void showHardwareMcastGroupTable(Qit::U32 s, bool, bool, Qit::U32 group) override {
    check(group < KeldaL2::MaxL2MulticastGroupsAll());
    if (late.fd >= 0) {  // one read at a time: refused at once
      close(static_cast<int>(s));
      return;
    }
    check(Agent::takeCommandSocket(s));
    late.fd = static_cast<int>(s);
    late.timeMinIs(Qit::now() + 1.0);
  }
  void clearShadowMcastGroupTable(Qit::U32 s) override { say(s, "cleared\n"); }
};

struct Targets : KeldaL2::FlexCounterShowIf,
                 KeldaL2::VlanXlateShowIf,
                 KeldaL2::EgrVlanXlateShowIf,
                 KeldaL2::EgrMaskShowIf,
                 KeldaL2::VxlanVniShowIf,
                 KeldaL2::SvpShowIf,
                 KeldaL2::VxlanL2ShowIf {
  void showVtepDecapFlexCountersSummary(Qit::U32 s) override { say(s, "x\n"); }
  void showVtepDecapFlexCountersValues(Qit::U32 s) override { say(s, "x\n"); }
  void showVniFlexCountersValues(Qit::U32 s, Qit::U32 f) override {
    check(f == vniIngressFeature || f == vniEgressFeature);
    say(s, "x\n");
  }
  void showVniIngressFlexCountersSummary(Qit::U32 s) override { say(s, "x\n"); }
  void showVniEgressFlexCountersSummary(Qit::U32 s) override { say(s, "x\n"); }
  void showVlanXlate(Qit::U32 s) override { say(s, "x\n"); }
  void showEgrVlanXlate(Qit::U32 s) override { say(s, "x\n"); }
  void showEgrMaskStatus(Qit::U32 s) override { say(s, "x\n"); }
  void showVxlanVlans(Qit::U32 s, bool) override { say(s, "x\n"); }
  void showVxlanRoutingInfo(Qit::U32 s) override { say(s, "x\n"); }
  void showVirtualPorts(Qit::U32 s, bool) override { say(s, "x\n"); }
  void showSoftwareVxlanDebugInfo(Qit::U32 s) override { say(s, "x\n"); }
};

class Unicast : public KeldaL2::UnicastAgentBase {
 public:
  explicit Unicast(Qit::Name const& name) : UnicastAgentBase(name) {}
  void l2AgentIs(KeldaL2::KeldaL2Agent*) override {}
  void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const&) override {}
  void vfiMcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void mlagStatusIs(Qit::Ptr<Mlag::Status const> const&) override {}
  void intfVlanIdDataIs(Qit::Ptr<Ozo::OzoIntfVlanIdData> const&) override {}
  void trunkMapTblMgrIs(Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const&) override {}
  void macAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> const&) override {}
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void l2xStagingCompleteIs(bool) override {}
  void showL2Status(Qit::U32 s, bool) const override { say(s, "unicast\n"); }
  KeldaCentral::ChipInfo const& chipInfo() const override { return chip; }
  KeldaL2::FlexCounterShowIf* flexCounterShow() const override { return &t; }
  KeldaL2::VlanXlateShowIf* vlanXlateShow() const override { return &t; }
  KeldaL2::EgrVlanXlateShowIf* egrVlanXlateShow() const override { return &t; }
  KeldaL2::VxlanVniShowIf* vxlanVniShow() const override { return &t; }
  KeldaL2::SvpShowIf* svpShow() const override { return &t; }
  KeldaL2::VxlanL2ShowIf* vxlanL2Show() const override { return &t; }
  KeldaL2::L2CmdRingManager* cmdRingShow() const override { return ring.ptr(); }
  KeldaCentral::ChipInfo chip{5, "chip0"};
  mutable Targets t;
  Qit::Ptr<KeldaL2::L2CmdRingManager> ring;
};

class Multicast : public KeldaL2::MulticastAgentBase {
 public:
  explicit Multicast(Qit::Name const& name) : MulticastAgentBase(name) {}
  void l2AgentIs(KeldaL2::KeldaL2Agent*) override {}
  void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const&) override {}
  void vfiMcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void mlagStatusIs(Qit::Ptr<Mlag::Status const> const&) override {}
  void intfVlanIdDataIs(Qit::Ptr<Ozo::OzoIntfVlanIdData> const&) override {}
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus> const&) override {}
  void timerWheelIs(Qit::Ptr<Kest::TimerWheel const> const&) override {}
  void l2mcStagingConfigIs(Qit::Ptr<KeldaL2::L2mcStagingConfig> const&) override {}
  void l2StagingStatusIs(Qit::Ptr<KeldaL2::L2StagingStatus const> const&) override {}
  void l2mcStagingCompleteIs(bool) override {}
  void showL2Status(Qit::U32 s, bool) const override { say(s, "multicast\n"); }
  KeldaL2::McastGroupShowIf* mcastGroupShow() const override { return &mcast; }
  KeldaL2::EgrMaskShowIf* egrMaskShow() const override { return &t; }
  mutable Mcast mcast;
  mutable Targets t;
};

// The sockets this process holds: a command's connection must be closed once its answer is complete.
// Only sockets are counted: libFuzzer's symbolizer keeps pipes open once it has printed a new function.
std::size_t openSockets() {
  std::size_t n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    char target[64] = {};
    std::string const link = std::string("/proc/self/fd/") + e->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::strncmp(target, "socket:", 7) == 0) ++n;
  }
  closedir(d);
  return n;
}

struct World {
  World() {
    setenv("BLINKLOG_DISABLE", "1", 1);
    Qit::activityManager()->clock()->manualTimeIs(1000.0);
    host = new KeldaHost::HostWorld;
    KeldaL2::MaxL2MulticastGroupsAllIs(4096);
    KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(true);
    KeldaCentral::keldaAttributes()->chipIs(unicast->chip)->vxlanSupportedIs(true);

    // The MAC address state machine on two simulated chips.
    std::vector<KeldaCentral::ModuleInfo> modules;
    timerWheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    // UFT mode 3 gives the MAC table an eighth of the shared hash banks: the table commands read and
    // compare 69,632 entries per chip instead of 557,056, and a run gets through many more inputs.
    helper = KeldaL2::keldaL2MacAddrSmHelperFactory(
        Qit::Name("macHelper"), timerWheel, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>(host->fcsd()),
        kUftMode, agent->l2xStagingConfigIs(), agent->l2StagingStatusIs(), nullptr, nullptr);
    helper->macAddrTblShadowIs(KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow")));
    unicast->modNotificationIs(true);
    unicast->moduleSmIs(unicast.ptr(), Qit::Ptr<KeldaCentral::SCSystemStatus const>(host->sysStatus()));
    for (auto const& [module, model] : {std::pair{0u, 5u}, std::pair{1u, 8u}}) {
      KeldaHost::ChipSpec spec;
      spec.module = module;
      spec.model = model;
      spec.hver = 4;
      chips.insert(spec);
      KeldaCentral::keldaAttributes()
          ->chipIs(KeldaCentral::ChipInfo(model, "chip" + std::to_string(module)))
          ->hverIs(4);
      KeldaCentral::ModuleInfo const info = host->insertModule(module, model);
      modules.push_back(info);
      helper->handleModule(info, host->sysStatus()->coprocessor(info.modId()), true);
    }
    host->runUntilIdle();
    check(helper->macTblShadow() != nullptr);

    // The command ring of the running chip model with both modules, as the unicast agent keeps it.
    KeldaL2::attachedFapmaskIs(0);
    unicast->ring = KeldaL2::l2CmdRingManagerFactory(unicast->chip, 2, 0, 4);
    KeldaL2::cmdRingManager = unicast->ring;
    for (std::size_t offset = 0; offset < modules.size(); ++offset) {
      KeldaCentral::ModuleInfo const& info = modules[offset];
      unicast->ring->handleModule(info, host->sysStatus()->coprocessor(info.modId()), true,
                                  static_cast<Qit::U16>(offset));
    }
    host->runUntilIdle();

    agent->l2StagingStatus()->l2xStagingCompleteIs(true);
    agent->l2StagingStatus()->l2mcStagingCompleteIs(true);
    agent->keldaMacAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>(helper.ptr()));
    agent->unicastAgentIs(Qit::Ptr<KeldaL2::UnicastAgentBase>(unicast.ptr()));
    agent->multicastAgentIs(Qit::Ptr<KeldaL2::MulticastAgentBase>(multicast.ptr()));
    agent->cliCallbackIs(Qit::Name("keldaL2Cli"), Qit::String8("keldaL2"), agent.ptr());

    // The request machine, as the agent's activation makes it.
    Qit::Ptr<Qit::Dir> dir = new Qit::Dir("keldaL2");
    host->entityManager()->entityIs(host->cellPath() + "/agent/commandRequest/config/keldaL2", dir);
    requests = Agent::AgentCommandRequestDirSm::AgentCommandRequestDirSmIs(nullptr, dir);
    requests->agentCommandCallbackIs(agent->cliCallback());
    host->runUntilIdle();
    baseline = openSockets();
  }

  KeldaHost::HostWorld* host;
  KeldaHost::ChipBank chips;
  Qit::Ptr<KeldaL2::KeldaL2Agent> agent = KeldaL2::keldaL2AgentFactory(Qit::Name("KeldaL2"));
  Qit::Ptr<Unicast> unicast = new Unicast(Qit::Name("unicast"));
  Qit::Ptr<Multicast> multicast = new Multicast(Qit::Name("multicast"));
  Qit::Ptr<Kest::TimerWheel> timerWheel;
  Qit::Ptr<KeldaL2::MacAddrSm> helper;
  Qit::Ptr<Agent::AgentCommandRequestDirSm> requests;
  std::size_t baseline = 0;
};

World* world = nullptr;

}  // namespace

// The run's DMA memory lives in a namespace of its own, dropped when the run ends, so a run neither meets
// another process's blocks nor leaves any behind.
std::string const& dmaNamespace() {
  static std::string const ns = "fuzz-cli-" + std::to_string(getpid());
  return ns;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DmaMem::namespaceIs(dmaNamespace());
  std::atexit([] { DmaMem::dropNamespace(dmaNamespace()); });
  world = new World;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const command(reinterpret_cast<char const*>(data), size);
  std::string const answer = world->host->command("keldaL2", command);
  check(world->host->commandDelivered());
  // Late answers are complete: the client read until the agent closed.
  world->host->runUntilIdle();
  check(world->multicast->mcast.late.fd < 0);
  check(openSockets() == world->baseline);
  if (!FuzzPlay::startsWithADebugKeyword(command)) check(answer == "Invalid Command\n");
  return 0;
}
