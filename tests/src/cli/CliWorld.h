// The debug command dispatcher's world: a top agent (made, not started) with its staging status, the MAC
// helper with the state machine's half recorded (HelperTest::TestHelper) and a real MAC table shadow, and
// sub-agent doubles whose show targets record each call as one line of `calls` (and write a word of their
// own to the descriptor). The unicast double hands out a real command-ring manager of the running chip
// model with modules 0 and 3 admitted (offsets 0 and 1); its VLAN translation tables are the hardware table
// shadows, which also record each display request they are given (`shown`). A command runs over a socket
// pair (or a memory file, for answers larger than a socket holds); the result tells what was written and
// whether the dispatcher left the descriptor open.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AgentBase/AgentCommand.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "agent/KeldaL2Agent.h"
#include "agent/KeldaL2CliCallback.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "cmdring/KeldaL2HwTables.h"
#include "cmdring/KeldaL2ShadowShow.h"
#include "common/KeldaL2Helper.h"
#include "src/mac/machine/helper/HelperWorld.h"
#include "support/TestHost.h"

namespace CliTest {

inline std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}
inline void record(Qit::U32 socket, std::string const& what) {
  calls().push_back(what);
  std::string const word = what.substr(0, what.find(' ')) + ";";
  (void)!write(static_cast<int>(socket), word.data(), word.size());
}

struct Mcast : KeldaL2::McastGroupShowIf {
  KeldaL2::KeldaL2McastHelper* mcastHelper() override { return nullptr; }
  void showMcastGroupTable(Qit::U32 s) override { record(s, "mcastTable"); }
  void showMcastGroupTableCount(Qit::U32 s) override { record(s, "mcastCount"); }
  void showHardwareMcastGroupTable(Qit::U32 s, bool diff, bool all, Qit::U32 group) override {
    record(s, "mcastHw diff " + std::to_string(diff) + " all " + std::to_string(all) + " group " +
                  std::to_string(group));
  }
  void clearShadowMcastGroupTable(Qit::U32 s) override { record(s, "mcastClear"); }
};
struct Flex : KeldaL2::FlexCounterShowIf {
  void showVtepDecapFlexCountersSummary(Qit::U32 s) override { record(s, "decapSummary"); }
  void showVtepDecapFlexCountersValues(Qit::U32 s) override { record(s, "decapValues"); }
  void showVniFlexCountersValues(Qit::U32 s, Qit::U32 f) override {
    record(s, "vniValues " + std::to_string(f));
  }
  void showVniIngressFlexCountersSummary(Qit::U32 s) override { record(s, "vniIngressSummary"); }
  void showVniEgressFlexCountersSummary(Qit::U32 s) override { record(s, "vniEgressSummary"); }
};
struct Targets : KeldaL2::VlanXlateShowIf,
                 KeldaL2::EgrVlanXlateShowIf,
                 KeldaL2::EgrMaskShowIf,
                 KeldaL2::VxlanVniShowIf,
                 KeldaL2::SvpShowIf,
                 KeldaL2::VxlanL2ShowIf {
  void showVlanXlate(Qit::U32 s) override { record(s, "vlanXlate"); }
  void showEgrVlanXlate(Qit::U32 s) override { record(s, "egrVlanXlate"); }
  void showEgrMaskStatus(Qit::U32 s) override { record(s, "egrMask"); }
  void showVxlanVlans(Qit::U32 s, bool detail) override { record(s, "vxlanVlans " + std::to_string(detail)); }
  void showVxlanRoutingInfo(Qit::U32 s) override { record(s, "vxlanRouting"); }
  void showVirtualPorts(Qit::U32 s, bool detail) override { record(s, "svp " + std::to_string(detail)); }
  void showSoftwareVxlanDebugInfo(Qit::U32 s) override { record(s, "vxlanDebug"); }
};

// One display request a shadow table was given: the table's name and what the dispatcher set.
struct Shown {
  std::string table;
  bool raw = false;
  bool allEntries = false;
  bool entryIdSet = false;
  Qit::U32 startEntryId = 0;
  Qit::U32 endEntryId = 0;
  Qit::U32 moduleId = 0;
  friend bool operator==(Shown const&, Shown const&) = default;
};
inline std::vector<Shown>& shown() {
  static std::vector<Shown> s;
  return s;
}
// A hardware table shadow that records the request before it shows the table.
template <class Table>
class RecordingTable : public Table {
 public:
  using Table::Table;
  void show(Qit::U32 fd, Qit::Ptr<KeldaL2::ShadowShow> const& r) const override {
    shown().push_back({this->name(), r->raw(), r->allEntries(), r->entryIdSet(), r->startEntryId(),
                       r->endEntryId(), r->moduleId()});
    Table::show(fd, r);
  }
};

template <class Base>
class SubAgent : public Base {
 public:
  explicit SubAgent(Qit::Name const& name) : Base(name) {}
  void l2AgentIs(KeldaL2::KeldaL2Agent*) override {}
  void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const&) override {}
  void vfiMcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void mlagStatusIs(Qit::Ptr<Mlag::Status const> const&) override {}
  void intfVlanIdDataIs(Qit::Ptr<Ozo::OzoIntfVlanIdData> const&) override {}
  void showL2Status(Qit::U32 s, bool detail) const override {
    record(s, std::string(this->name()) + "Status " + std::to_string(detail));
  }
  bool targets = true;  // hands out its show targets
};

class Unicast : public SubAgent<KeldaL2::UnicastAgentBase> {
 public:
  using SubAgent::SubAgent;
  void trunkMapTblMgrIs(Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const&) override {}
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void l2xStagingCompleteIs(bool) override {}
  void macAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> const&) override {}
  KeldaCentral::ChipInfo const& chipInfo() const override { return chip; }
  KeldaL2::FlexCounterShowIf* flexCounterShow() const override { return targets ? &flex : nullptr; }
  KeldaL2::VlanXlateShowIf* vlanXlateShow() const override { return targets ? &t : nullptr; }
  KeldaL2::EgrVlanXlateShowIf* egrVlanXlateShow() const override { return targets ? &t : nullptr; }
  KeldaL2::VxlanVniShowIf* vxlanVniShow() const override { return targets ? &t : nullptr; }
  KeldaL2::SvpShowIf* svpShow() const override { return targets ? &t : nullptr; }
  KeldaL2::VxlanL2ShowIf* vxlanL2Show() const override { return targets ? &t : nullptr; }
  KeldaL2::L2CmdRingManager* cmdRingShow() const override { return targets ? ring.ptr() : nullptr; }

  KeldaCentral::ChipInfo chip{2, "chip2"};
  mutable Flex flex;
  mutable Targets t;
  Qit::Ptr<KeldaL2::L2CmdRingManager> ring;
};

class Multicast : public SubAgent<KeldaL2::MulticastAgentBase> {
 public:
  using SubAgent::SubAgent;
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus> const&) override {}
  void timerWheelIs(Qit::Ptr<Kest::TimerWheel const> const&) override {}
  void l2mcStagingConfigIs(Qit::Ptr<KeldaL2::L2mcStagingConfig> const&) override {}
  void l2StagingStatusIs(Qit::Ptr<KeldaL2::L2StagingStatus const> const&) override {}
  void l2mcStagingCompleteIs(bool) override {}
  KeldaL2::McastGroupShowIf* mcastGroupShow() const override { return hasMcast ? mcast : nullptr; }
  KeldaL2::EgrMaskShowIf* egrMaskShow() const override { return targets ? &t : nullptr; }

  bool hasMcast = true;
  KeldaL2::McastGroupShowIf* mcast = &ownMcast;
  Mcast ownMcast;
  mutable Targets t;
};

// What one command did.
struct Outcome {
  std::string written;
  bool leftOpen = false;
};

class CliWorld : public ::testing::Test {
 protected:
  static constexpr Qit::U32 groupLimit = 4096;

  CliWorld() {
    unsetenv("SIMULATION_MODEL");
    calls().clear();
    KeldaTest::clearMulticastGroupLimit();
    KeldaL2::MaxL2MulticastGroupsAllIs(groupLimit);
    KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(true);
    KeldaCentral::keldaAttributes()->chipIs(unicast->chip)->vxlanSupportedIs(true);
    agent->l2StagingStatusIs();
    agent->l2StagingStatus()->l2xStagingCompleteIs(true);
    agent->l2StagingStatus()->l2mcStagingCompleteIs(true);
    timerWheel =
        Kest::TimerWheel::TimerWheelIs(nullptr, Qit::activityManager()->clock(), 10, 655350, true, 1024);
    helper =
        new HelperTest::TestHelper(Qit::Name("macHelper"), timerWheel, host.fcsd(), 0,
                                   KeldaL2::l2xStagingConfigFactory(), KeldaL2::l2StagingStatusFactory());
    helper->macTblShadowIs(2, shadowRecord);
    agent->keldaMacAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>(helper.ptr()));
    agent->unicastAgentIs(Qit::Ptr<KeldaL2::UnicastAgentBase>(unicast.ptr()));
    agent->multicastAgentIs(Qit::Ptr<KeldaL2::MulticastAgentBase>(multicast.ptr()));
    agent->cliCallbackIs(Qit::Name("keldaL2Cli"), Qit::String8("keldaL2"), agent.ptr());
    // Modules 0 and 3 are present on the unicast side.
    unicast->modNotificationIs(true);
    unicast->moduleSmIs(unicast.ptr(), Qit::Ptr<KeldaCentral::SCSystemStatus const>(host.sysStatus()));
    host.insertModule(0, 2);
    host.insertModule(3, 2);
    host.runUntilIdle();
    // The command ring of the running chip model, its VLAN translation tables recording their displays.
    KeldaL2::CmdRingShadowTableFactories f = defaultTables;
    f.vlanXlate = [](Qit::String8 const& n) -> Qit::Ptr<KeldaL2::VlanXlateShadowTable> {
      return new RecordingTable<KeldaL2::VlanXlateHwTable>(n);
    };
    f.egrVlanXlate = [](Qit::String8 const& n) -> Qit::Ptr<KeldaL2::EgrVlanXlateShadowTable> {
      return new RecordingTable<KeldaL2::EgrVlanXlateHwTable>(n);
    };
    KeldaL2::cmdRingShadowTableFactoriesIs(f);
    KeldaL2::attachedFapmaskIs(0);
    unicast->ring = KeldaL2::l2CmdRingManagerFactory(unicast->chip, 4, 0, 1);
    KeldaL2::cmdRingManager = unicast->ring;  // as the unicast agent keeps it
    for (auto const& [m, offset] : {std::pair{0u, 0}, std::pair{3u, 1}}) {
      unicast->ring->handleModule(
          KeldaCentral::ModuleInfo(KeldaCentral::ModId(m), unicast->chip, 1, m + 1),
          SchanAccel::Coprocessor("cop", 100 + m, SchanAccel::Fapmask(std::uint64_t(1) << m)), true,
          static_cast<Qit::U16>(offset));
    }
    shown().clear();
    Qit::TraceHandle::levelIs("KeldaL2Agent", 8, true);
    Qit::traceSinkIs(&traces);
  }
  ~CliWorld() override {
    Qit::traceSinkIs(nullptr);
    Qit::TraceHandle::levelIs("KeldaL2Agent", 8, false);
    agent->cliCallbackDel();
    agent->keldaMacAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>());
    unicast->moduleSmDel();
    KeldaL2::cmdRingManager = nullptr;
    unicast->ring = nullptr;
    KeldaL2::cmdRingShadowTableFactoriesIs(defaultTables);
    KeldaL2::attachedFapmaskIs(0);
    helper = nullptr;
    KeldaCentral::keldaAttributes()->reset();
    KeldaTest::clearMulticastGroupLimit();
  }

  // Runs one command into a memory file, which holds an answer of any size.
  Outcome runToFile(std::string const& command) {
    int const fd = memfd_create("cli-answer", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    int const reader = dup(fd);
    agent->cliCallback()->handleCommand(static_cast<unsigned>(fd), command);
    Outcome out;
    out.leftOpen = fcntl(fd, F_GETFD) != -1;
    if (out.leftOpen) close(fd);
    lseek(reader, 0, SEEK_SET);
    char buf[65536];
    ssize_t n;
    while ((n = read(reader, buf, sizeof buf)) > 0) out.written.append(buf, static_cast<std::size_t>(n));
    close(reader);
    return out;
  }
  // Runs one command over a socket pair; the requester's side reads what was written.
  Outcome run(std::string const& command) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    agent->cliCallback()->handleCommand(static_cast<unsigned>(fds[0]), command);
    Outcome out;
    out.leftOpen = fcntl(fds[0], F_GETFD) != -1;
    if (out.leftOpen) close(fds[0]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[1], buf, sizeof buf)) > 0) out.written.append(buf, static_cast<std::size_t>(n));
    close(fds[1]);
    return out;
  }
  // The messages of the dispatcher's traces, in order.
  std::vector<std::string> traced() const {
    std::vector<std::string> out;
    for (auto const& r : traces.records)
      if (r.facility == "KeldaL2Agent") out.push_back(r.message);
    return out;
  }

  KeldaTest::TestHost host;
  KeldaL2::CmdRingShadowTableFactories const defaultTables = KeldaL2::cmdRingShadowTableFactories();
  Qit::CapturingTraceSink traces;
  Qit::Ptr<KeldaL2::KeldaL2Agent> agent = KeldaL2::keldaL2AgentFactory(Qit::Name("KeldaL2"));
  Qit::Ptr<Unicast> unicast = new Unicast(Qit::Name("unicast"));
  Qit::Ptr<Multicast> multicast = new Multicast(Qit::Name("multicast"));
  Qit::Ptr<Kest::TimerWheel> timerWheel;
  Qit::Ptr<KeldaL2::MacAddrTblShadow> shadowRecord =
      KeldaL2::macAddrTblShadowFactory(Qit::Name("macAddrTblShadow"));
  Qit::Ptr<HelperTest::TestHelper> helper;
};

}  // namespace CliTest
