#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CliWorld.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"

namespace CliTest {
namespace {

char const* const invalid = "Invalid Command\n";

struct Row {
  std::string command;
  std::vector<std::string> calls;  // the show operations reached, in order
  std::string written;             // exactly, or (with `contains`) a part of the answer
  bool closed;                     // when the command returns (by the dispatcher, or by the owner it reached)
  bool contains = false;
};

// The whole command language: every keyword, its arguments and who closes the descriptor (the dispatcher
// only after "l2 status", a refused group index and an unmatched command; the MAC comparisons are closed by
// the MAC state machine, which has no table reader to hand them to here).
TEST_F(CliWorld, EveryCommandReachesItsOwnerWithItsArgumentsAndOnlyThreeCasesCloseInTheDispatcher) {
  std::string const limit = std::to_string(groupLimit);
  std::string const outside = "Entry outside of l2 partition (max:" + std::to_string(groupLimit - 1) + ") \n";
  // The rows pin where matching is strict and where it is not. Text after "MACT_COUNT" is ignored,
  // but "MACT_DIFFERENT" is refused. A module list may follow a space or a colon, and takes 64 but
  // not 65. A group index needs its closing plus; -1 and 99999999999999999999, which does not fit
  // 64 bits, are answered as outside the partition, while "abc" is an invalid command. With a
  // limit of 4096 the last index accepted is 4095.
  std::vector<Row> const rows = {
      {"MACT_ALL", {}, "Number of entries : 0\n", false, true},
      {"MACT_COUNT and more letters", {}, "Number of shadow entries : 0\n", false},
      // The comparisons reach the MAC state machine, which answers at once without a table reader.
      {"MACT_DIFF 2,5", {}, "No MAC table to read for modules: 2,5\n", true},
      {"MACT_DIFF", {}, "No MAC table to read for modules: \n", true},
      {"MACT_DIFF ", {}, "No MAC table to read for modules: \n", true},
      {"MACT_DIFF:3", {}, "No MAC table to read for modules: 3\n", true},
      {"MACT_MISSING 1, 64", {}, "No MAC table to read for modules: 1, 64\n", true},
      {"MACT_HW_ALL 0", {}, "No MAC table to read for modules: 0\n", true},
      {"FCVDS anything", {"decapSummary"}, "decapSummary;", false},
      {"FCVDV", {"decapValues"}, "decapValues;", false},
      {"VniIngressFlexCountersValues", {"vniValues 21"}, "vniValues;", false},
      {"VniEgressFlexCountersValues", {"vniValues 22"}, "vniValues;", false},
      {"VniIngressFlexCountersSummary", {"vniIngressSummary"}, "vniIngressSummary;", false},
      {"VniEgressFlexCountersSummary", {"vniEgressSummary"}, "vniEgressSummary;", false},
      {"l2 status", {"unicastStatus 0", "multicastStatus 0"}, "unicastStatus;multicastStatus;", true},
      {"l2 status detail", {"unicastStatus 1", "multicastStatus 1"}, "unicastStatus;multicastStatus;", true},
      {"MCAST_ALL", {"mcastTable"}, "mcastTable;", false},
      {"MCAST_COUNT", {"mcastCount"}, "mcastCount;", false},
      {"HW_MCAST_ALL", {"mcastHw diff 0 all 1 group 0"}, "mcastHw;", false},
      {"HW_MCAST_MCIDX+7+", {"mcastHw diff 0 all 0 group 7"}, "mcastHw;", false},
      {"HW_MCAST_MCIDX+" + std::to_string(groupLimit - 1) + "+",
       {"mcastHw diff 0 all 0 group 4095"},
       "mcastHw;",
       false},
      {"HW_MCAST_MCIDX+" + limit + "+", {}, outside, true},
      {"HW_MCAST_MCIDX+-1+", {}, outside, true},
      {"HW_MCAST_MCIDX+99999999999999999999+", {}, outside, true},
      {"HW_MCAST_MCIDX+7", {}, invalid, true},
      {"HW_MCAST_DIFF", {"mcastHw diff 1 all 1 group 0"}, "mcastHw;", false},
      {"HW_MCAST_CLEAR", {"mcastClear"}, "mcastClear;", false},
      {"VLAN_XLATE_STATUS", {"vlanXlate"}, "vlanXlate;", false},
      {"EGR_VLAN_XLATE_STATUS", {"egrVlanXlate"}, "egrVlanXlate;", false},
      {"EGR_MASK_STATUS", {"egrMask"}, "egrMask;", false},
      {"VXLAN_VLAN detail", {"vxlanVlans 1"}, "vxlanVlans;", false},
      {"VXLAN_VLAN", {"vxlanVlans 0"}, "vxlanVlans;", false},
      {"VXLAN_ROUTING_INFO", {"vxlanRouting"}, "vxlanRouting;", false},
      {"VXLAN_SVP_USAGE detail", {"svp 0"}, "svp;", false},
      {"VXLAN_DEBUG_STATE", {"vxlanDebug"}, "vxlanDebug;", false},
      {"REMOTE_MAC_COUNT", {}, "Number of remote entries : 0\n", false},
      // Unmatched: the keyword must begin the command, in its own case.
      {"mact_all", {}, invalid, true},
      {" MACT_ALL", {}, invalid, true},
      {"FCVD", {}, invalid, true},
      {"detail l2 status", {}, invalid, true},
      {"", {}, invalid, true},
      {"\x01\xff junk", {}, invalid, true},
      // Malformed arguments are unmatched too.
      {"HW_MCAST_MCIDX+abc+", {}, invalid, true},
      {"HW_MCAST_MCIDX++", {}, invalid, true},
      {"HW_MCAST_MCIDX+ 7x+", {}, invalid, true},
      {"MACT_DIFF 65", {}, invalid, true},
      {"MACT_DIFF 1,,2", {}, invalid, true},
      {"MACT_DIFFERENT", {}, invalid, true},
      {"MACT_MISSING 1,", {}, invalid, true},
      {"MACT_ALL" + std::string(KeldaL2::CliCallback::maxCommandBytes, 'x'), {}, invalid, true},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE("command \"" + row.command + "\"");
    calls().clear();
    Outcome const out = run(row.command);
    EXPECT_EQ(calls(), row.calls);
    // The MAC table's answer has heading lines before the count, so that row looks for a part; the
    // others are compared whole.
    if (row.contains) {
      EXPECT_NE(out.written.find(row.written), std::string::npos) << out.written;
    } else {
      EXPECT_EQ(out.written, row.written);
    }
    EXPECT_EQ(out.leftOpen, !row.closed);
  }
}

TEST_F(CliWorld, NothingIsAnsweredBeforeTheAgentIsReady) {
  struct Case {
    char const* what;
    std::function<void()> breakIt;
    char const* trace;
  };
  // Each case breaks one thing more, each earlier in the order of the tests: the first that fails is traced.
  std::vector<Case> const cases = {
      {"no multicast group manager", [&] { multicast->hasMcast = false; },
       "KeldaL2Agent::CliCallback : no mcastHelper"},
      {"no multicast agent", [&] { agent->multicastAgentIs(nullptr); },
       "KeldaL2Agent::CliCallback : no mcastHelper"},
      {"no MAC table shadow", [&] { helper->macTblShadowDel(); },
       "KeldaL2Agent::CliCallback : no macTblShadow"},
      {"no MAC state machine",
       [&] { agent->keldaMacAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper>()); },
       "KeldaL2Agent::CliCallback : no macAddrSmHelp"},
      {"L2MC staging incomplete", [&] { agent->l2StagingStatus()->l2mcStagingCompleteIs(false); },
       "KeldaL2Agent::CliCallback : l2 agent not ready"},
      {"L2X staging incomplete too", [&] { agent->l2StagingStatus()->l2xStagingCompleteIs(false); },
       "KeldaL2Agent::CliCallback : l2 agent not ready"},
      {"no agent", [&] { agent->cliCallback()->l2AgentIs(nullptr); },
       "KeldaL2Agent::CliCallback : no l2 agent"},
  };

  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt();
    // The misspelt command shows that readiness is tested before matching: it gets no "Invalid
    // Command" answer. The descriptor is not closed either, so that is left to the caller.
    for (char const* command : {"MACT_ALL", "l2 status", "misspelt"}) {
      traces.records.clear();
      calls().clear();
      Outcome const out = run(command);
      EXPECT_EQ(out.written, "");
      EXPECT_TRUE(out.leftOpen);
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(traced(), std::vector<std::string>{c.trace});
    }
  }
}

TEST_F(CliWorld, ACommandWhoseTargetIsMissingIsTracedOrSilentAndLeftOpen) {
  // Takes away objects that the commands act on while the agent itself stays ready, so that the
  // dispatcher gets past its readiness checks and finds the target missing.
  unicast->targets = false;
  multicast->targets = false;
  struct Case {
    char const* command;
    std::vector<std::string> traces;
  };
  std::vector<Case> const cases = {
      {"FCVDS", {"KeldaL2Agent::CliCallback : no flex counters"}},
      {"VniEgressFlexCountersSummary", {"KeldaL2Agent::CliCallback : no flex counters"}},
      {"VLAN_XLATE_STATUS", {}},
      {"EGR_VLAN_XLATE_STATUS", {}},
      {"EGR_MASK_STATUS", {}},
      {"VXLAN_VLAN", {"KeldaL2Agent::CliCallback : no vxlan Sm"}},
      {"VXLAN_ROUTING_INFO", {"KeldaL2Agent::CliCallback : no vxlan Sm"}},
      {"VXLAN_SVP_USAGE", {"KeldaL2Agent::CliCallback : no svp mgr"}},
      {"VXLAN_DEBUG_STATE", {"KeldaL2Agent::CliCallback : no vxlanL2 Sm"}},
      {"l2 status", {}},  // the sub-agents' own reports still run
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.command);
    traces.records.clear();
    calls().clear();
    Outcome const out = run(c.command);
    EXPECT_EQ(traced(), c.traces);
    EXPECT_EQ(out.leftOpen, std::string(c.command) != "l2 status");
  }
  // The list is emptied at the start of each pass, so this sees the last case alone; "l2 status"
  // has to stay at the end.
  EXPECT_EQ(calls(), (std::vector<std::string>{"unicastStatus 0", "multicastStatus 0"}));
}

TEST_F(CliWorld, ShadowShowParsesItsTokensChecksThemAndShowsOnlyAPresentModule) {
  // The command ring's tables of a module are named by its offset: module 0 at 0, module 3 at 1.
  struct Case {
    std::string command;
    std::vector<Shown> shown;  // the one display request, if any
    std::string answerStart;   // of the table's own answer
    bool closed = false;
  };
  // Builds the one expected request; the entry number goes into both entry fields, as a request
  // for a single entry has it. Cases that name no entry pass 0 and a false `set`.
  auto req = [](char const* table, bool raw, bool all, bool set, Qit::U32 entry, Qit::U32 module) {
    return std::vector<Shown>{{table, raw, all, set, entry, entry, module}};
  };
  char const* const heading = "Entry SrcType Valid";
  // The entry and module may come before or after the table. A last token needs its closing plus:
  // "VLAN_XLATE+CHIP+3" shows module 0, and with a plus after the 3, module 3. ALLENTRIES leaves
  // the entry unset. Of 16384 indexes the last is 16383, and 16384 is refused. A bad number is
  // answered as an invalid command and closed; an absent module or no table token gives no answer
  // and leaves the descriptor open.
  std::vector<Case> const cases = {
      {"ShadowShow+VAL+12+CHIP+3+VLAN_XLATE+", req("vlanXlateTable-1", false, false, true, 12, 3), heading},
      {"ShadowShow+RAW+ALLENTRIES+CHIP+0+VLAN_XLATE+", req("vlanXlateTable-0", true, true, false, 0, 0),
       "\nmaxEntries: 16384, numEntries: 0\nVLAN_XLATE Address: "},
      {"ShadowShow+CHIP+3+EGR_XLATE+VLAN_XLATE+", req("egrVlanXlateTable-1", false, false, false, 0, 3),
       "Entry Valid"},
      {"ShadowShow+VLAN_XLATE+CHIP+3", req("vlanXlateTable-0", false, false, false, 0, 0), heading},
      {"ShadowShow+VAL+16383+CHIP+0+VLAN_XLATE+", req("vlanXlateTable-0", false, false, true, 16383, 0),
       heading},
      {"ShadowShow+VAL+5+VLAN_XLATE+CHIP+3+", req("vlanXlateTable-1", false, false, true, 5, 3), heading},
      {"ShadowShow+EGR_XLATE+", {}, ""},                          // module 64: never present
      {"ShadowShow+CHIP+5+EGR_XLATE+VLAN_XLATE+", {}, ""},        // the egress table wins, absent or not
      {"ShadowShow+CHIP+3+", {}, ""},                             // no table token
      {"ShadowShow+CHIP+65+VLAN_XLATE+", {}, "", true},           // no such module
      {"ShadowShow+CHIP+x+VLAN_XLATE+", {}, "", true},            // junk
      {"ShadowShow+CHIP++VLAN_XLATE+", {}, "", true},             // empty
      {"ShadowShow+VAL+16384+CHIP+3+VLAN_XLATE+", {}, "", true},  // past the table
      {"ShadowShow+VAL+-1+CHIP+3+VLAN_XLATE+", {}, "", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.command);
    shown().clear();
    Outcome const out = runToFile(c.command);
    EXPECT_EQ(shown(), c.shown);
    // Any string starts with an empty one, so an empty `answerStart` proves nothing here; the
    // check below asks for an empty answer in those cases.
    EXPECT_TRUE(out.written.starts_with(c.closed ? invalid : c.answerStart)) << out.written.substr(0, 200);
    if (c.answerStart.empty() && !c.closed) {
      EXPECT_EQ(out.written, "");
    }
    EXPECT_EQ(out.leftOpen, !c.closed);
  }
  // The whole table: every index of the running chip type, as raw lines.
  Outcome const all = runToFile("ShadowShow+RAW+ALLENTRIES+CHIP+0+VLAN_XLATE+");
  // The bracket marks an entry line, so the heading "VLAN_XLATE Address: " is not counted. Each
  // search begins one past the last hit, or it would find the same line for ever.
  std::size_t lines = 0;
  for (std::size_t at = all.written.find("VLAN_XLATE["); at != std::string::npos;
       at = all.written.find("VLAN_XLATE[", at + 1))
    ++lines;
  EXPECT_EQ(lines, 16384u);

  // A written entry of module 3's table, shown by the table over a socket as the requester reads it.
  KeldaL2::VlanXlateVxlanDipParam dip;
  // The ring is asked for its table by module number, 3, and not by the offset 1 that the table's
  // name carries.
  dip.moduleIdIs(3);
  dip.entryIdIs(7);
  dip.dipIs(Nexo::IpAddr::fromString("10.1.2.3"));
  unicast->ring->vlanXlateTable(3)->updateVxlanDipEntry(dip);
  Outcome const one = run("ShadowShow+VAL+7+CHIP+3+VLAN_XLATE+");
  EXPECT_NE(one.written.find("10.1.2.3"), std::string::npos) << one.written;
  EXPECT_TRUE(one.leftOpen);

  // A present module the command ring never admitted has no tables: nothing is written.
  host.insertModule(5, 2);
  // Module 5 goes in only now, because the cases above need it absent. It is then present but
  // without tables in the ring, so the request gets as far as looking for them and leaves a trace.
  host.runUntilIdle();
  traces.records.clear();
  EXPECT_EQ(run("ShadowShow+CHIP+5+VLAN_XLATE+").written, "");
  EXPECT_EQ(traced().back(), "KeldaL2Agent::CliCallback : module 5 has no command-ring tables");
  unicast->targets = false;
  EXPECT_EQ(run("ShadowShow+CHIP+3+VLAN_XLATE+").written, "");
  EXPECT_EQ(traced().back(), "KeldaL2Agent::CliCallback : no cmdRingManager");
  unicast->targets = true;

  // The traces of one request, and the refusals before any parsing.
  traces.records.clear();
  run("ShadowShow+VAL+12+CHIP+3+VLAN_XLATE+");
  EXPECT_EQ(traced(),
            (std::vector<std::string>{"Raw: 0", "All: 0", "EntryId set: 1, value: 12", "Module: 3"}));
  traces.records.clear();
  run("ShadowShow+CHIP+3+");
  EXPECT_EQ(traced(), (std::vector<std::string>{"Raw: 0", "All: 0", "EntryId set: 0, value: 0", "Module: 3",
                                                "Unknown command!"}));
  calls().clear();
  // The refusals build on one another: first the running chip lacks the capability, then there is
  // no running chip, then `aggrChip()` lacks it too, and only this last one leaves a trace.
  KeldaCentral::keldaAttributes()->chipIs(unicast->chip)->vxlanSupportedIs(false);
  traces.records.clear();
  EXPECT_TRUE(run("ShadowShow+CHIP+3+VLAN_XLATE+").leftOpen);
  EXPECT_TRUE(traced().empty()) << "the running chip without the capability: silence";
  unicast->chip = KeldaCentral::ChipInfo();
  EXPECT_TRUE(run("ShadowShow+CHIP+3+VLAN_XLATE+").leftOpen);
  EXPECT_TRUE(traced().empty()) << "no chip yet: silence";
  KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(false);
  // Module 65 would be answered as an invalid command if the tokens were read; the open descriptor
  // and the single trace show that the request is refused before that.
  EXPECT_TRUE(run("ShadowShow+CHIP+65+VLAN_XLATE+").leftOpen);
  EXPECT_EQ(traced(), std::vector<std::string>{"handleCommandvxlan is not supported"});
  EXPECT_TRUE(calls().empty());
}

// Lists the process's descriptors through the /proc file system. The one that `opendir` itself
// holds is counted in each call, so it cancels out when two results are compared; "." and ".." are
// skipped.
std::size_t openDescriptors() {
  std::size_t n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// A group manager that answers the hardware reads later, as the chips' answer comes in.
struct LateMcast : Mcast {
  // The pending answer is a timer on the activity manager's clock: when it fires, it writes to the
  // descriptor and closes it. It keeps one descriptor, so it serves one request at a time.
  struct Answer : Qit::Clock::NotifieeConst {
    Answer() : NotifieeConst(Qit::activityManager()->clock()) {}
    void onTime() override {
      dprintf(fd, "groups read\n");
      close(fd);
    }
    int fd = -1;
  } answer;
  void showHardwareMcastGroupTable(Qit::U32 s, bool, bool, Qit::U32) override {
    // Taking the socket moves the duty to close it from the request machine to this manager, which
    // needs it open for a second more; a socket not taken is closed once the dispatcher returns.
    EXPECT_TRUE(Agent::takeCommandSocket(s));
    answer.fd = static_cast<int>(s);
    answer.timeMinIs(Qit::now() + 1.0);
  }
};

TEST_F(CliWorld, OverTheRequestMachineNoCommandLeavesADescriptorOpen) {
  LateMcast late;
  multicast->mcast = &late;
  // The machine is made over a directory that stands at the agent's request path, so the directory
  // is put in place first; `sm` then holds the machine for the commands below.
  Qit::String8 const dirPath = host.cellPath() + "/agent/commandRequest/config/keldaL2";
  Qit::Ptr<Qit::Dir> dir = new Qit::Dir("keldaL2");
  host.entityManager()->entityIs(dirPath, dir);
  auto sm = Agent::AgentCommandRequestDirSm::AgentCommandRequestDirSmIs(nullptr, dir);
  sm->agentCommandCallbackIs(agent->cliCallback());
  host.runUntilIdle();

  // Counted after the machine has settled, so that whatever descriptors it holds for itself are in
  // the baseline and only those left by commands would show at the end.
  std::size_t const before = openDescriptors();
  Qit::Seconds const start = host.now();
  EXPECT_NE(host.command("keldaL2", "MACT_COUNT").find("Number of shadow entries"), std::string::npos);
  EXPECT_EQ(host.now(), start) << "closed once the dispatcher returned, not after the client's wait";
  EXPECT_EQ(host.command("keldaL2", "HW_MCAST_ALL"), "groups read\n");
  EXPECT_EQ(host.now(), start + 1.0) << "the group manager's late answer";
  EXPECT_EQ(host.command("keldaL2", "junk"), invalid);
  EXPECT_EQ(host.command("keldaL2", "l2 status"), "unicastStatus;multicastStatus;");
  EXPECT_EQ(host.command("keldaL2", "MACT_DIFF 9"), "No MAC table to read for modules: 9\n");
  agent->l2StagingStatus()->l2xStagingCompleteIs(false);
  EXPECT_EQ(host.command("keldaL2", "MACT_ALL"), "") << "refused before staging completes";
  // An empty answer alone could also mean that the command never arrived, so delivery is checked
  // apart.
  EXPECT_TRUE(host.world().commandDelivered());
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(CliWorld, TheDispatcherIsAFrameworkTypeMadeFromAList) {
  Qit::QitType const* type = Qit::QitType::type("KeldaL2::CliCallback");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->baseName(), "Agent::AgentCommandCallback");
  auto const& cb = agent->cliCallback();
  EXPECT_EQ(cb->name(), "keldaL2Cli");
  EXPECT_EQ(cb->commandType(), "keldaL2");
  EXPECT_EQ(cb->l2Agent(), agent.ptr());
  EXPECT_EQ(cb->attributeString(KeldaL2::CliCallback::AttrId::l2Agent), "l2Agent");
  EXPECT_EQ(cb->attributeString(Agent::AgentCommandCallback::AttrId::commandType), "commandType");
  // The list gives the arguments in order: the name, the command type and, as a third that may be
  // left out, the agent.
  auto made = type->newInstance(Qit::GenericIf::List(
      {Qit::genericIfValue(Qit::Name("other")), Qit::genericIfValue(Qit::String8("x"))}));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->attributeId("l2Agent"), KeldaL2::CliCallback::AttrId::l2Agent);
  // The agent is given as a by-name caller has it, its interface; it reads back as the agent.
  Qit::Ptr<Qit::GenericIf> const agentIf = Qit::genericIf(agent);
  auto const withAgent = type->newInstance(Qit::GenericIf::List(
      {Qit::genericIfValue(Qit::Name("third")), Qit::genericIfValue(Qit::String8("y")), agentIf}));
  ASSERT_TRUE(withAgent);
  EXPECT_EQ(dynamic_cast<KeldaL2::CliCallback*>(withAgent->obj())->l2Agent(), agent.ptr());
  Qit::Ptr<Qit::GenericIf> const back = withAgent->attributeOp(
      Qit::GenericIf::AttributeOp(withAgent->attributeId("l2Agent"), 0), nullptr, nullptr);
  ASSERT_TRUE(back);
  // Both sides are compared as pointers to the same base, so this is a test of identity: the
  // attribute gives back the very agent that was passed.
  EXPECT_EQ(back->obj(), static_cast<Qit::PtrInterface*>(agent.ptr()));
  EXPECT_EQ(back->typeName(), "KeldaL2::KeldaL2Agent");
  // A generic interface to the wrong kind of object, here the dispatcher itself, has to be refused
  // when the instance is made; `ADD_FAILURE` is reached only if nothing is thrown.
  try {
    type->newInstance(Qit::GenericIf::List({Qit::genericIfValue(Qit::Name("fourth")),
                                            Qit::genericIfValue(Qit::String8("z")), Qit::genericIf(cb)}));
    ADD_FAILURE() << "another object taken for the agent";
  } catch (Qit::Exception const& e) {
    EXPECT_STREQ(e.what(), "type mismatch: l2Agent");
  }
  // Through its generic interface: the operation "handleCommand" with the socket and the command.
  int fds[2];
  // The command sent below matches nothing, so the dispatcher answers and closes `fds[0]`, and the
  // test closes only its own end. The 16 bytes stay readable after that.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Qit::Ptr<Qit::GenericIf> generic = Qit::genericIf(agent->cliCallback());
  Qit::Ptr<Qit::GenericIf::List> args = new Qit::GenericIf::List;
  args->itemIs(Qit::genericIfValue(static_cast<unsigned>(fds[0])));
  args->itemIs(Qit::genericIfValue(Qit::String8("nonsense")));
  generic->attributeOp(Qit::GenericIf::AttributeOp(generic->attributeId("handleCommand"), 0), nullptr,
                       Qit::Ptr<Qit::GenericIf>(args.ptr()));
  char buf[64] = {};
  EXPECT_EQ(read(fds[1], buf, sizeof buf - 1), 16);
  EXPECT_STREQ(buf, invalid);
  close(fds[1]);
  // Each argument by its own name: a missing or mistyped one names it, one too many the operation.
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  // `fds[0]` serves as a mere number here, its descriptor being closed by now; each case is to
  // fail on its arguments before the handler runs. Arguments are checked in order: with two
  // strings the first is named, though the second is right.
  struct Case {
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  } const cases[] = {
      {{}, "type mismatch: socket"},
      {{v(Qit::String8("nonsense")), v(Qit::String8("nonsense"))}, "type mismatch: socket"},
      {{v(static_cast<unsigned>(fds[0]))}, "type mismatch: command"},
      {{v(static_cast<unsigned>(fds[0])), v(true)}, "type mismatch: command"},
      {{v(static_cast<unsigned>(fds[0])), v(Qit::String8("nonsense")), v(true)},
       "unexpected argument for handleCommand"},
  };
  for (Case const& c : cases) {
    // Stays "done" if the call does not throw, which matches no `want` and so fails the case.
    std::string got = "done";
    try {
      generic->attributeOp(Qit::GenericIf::AttributeOp(generic->attributeId("handleCommand"), 0), nullptr,
                           new Qit::GenericIf::List(c.args));
    } catch (Qit::Exception const& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.want) << c.args.size() << " arguments";
  }
}

}  // namespace
}  // namespace CliTest
