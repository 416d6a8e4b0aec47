// The MAC address state machine's debug answers: the "l2 status" block byte for byte, and the table
// comparison requests queued on the table reader (module list, closing request, refusals).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "Qit/Format.h"
#include "src/mac/machine/sm/MacSmWorld.h"

using namespace MacSmTest;

namespace {

// A descriptor the code under test writes to (and may close), and what came out of it.
class Requester {
 public:
  Requester() {
    // The reading end is made non-blocking below, so that read() returns when the pipe is empty
    // instead of waiting for a writer.
    EXPECT_EQ(::pipe(fds_), 0);
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~Requester() {
    ::close(fds_[0]);
    // Closing twice could hit a descriptor number that has been reused meanwhile. The flag is set
    // only by read(), so a test whose request gets closed must call read() before this object
    // goes.
    if (!closedByPeer_) ::close(fds_[1]);
  }
  std::uint32_t fd() const { return static_cast<std::uint32_t>(fds_[1]); }
  // Everything written so far; `closed` tells whether the writing end was closed.
  std::string read(bool* closed = nullptr) {
    std::string out;
    char buf[4096];
    for (;;) {
      // A positive count is data and the loop goes on; zero means that the writing end is closed;
      // a negative count here means nothing more to read for now, with the writer still open.
      ssize_t const n = ::read(fds_[0], buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) closedByPeer_ = true;
      break;
    }
    if (closed != nullptr) *closed = closedByPeer_;
    return out;
  }

 private:
  int fds_[2];
  bool closedByPeer_ = false;
};

class StatusWorld : public MacSmWorld {
 protected:
  StatusWorld() { sm = newSm(); }
  Qit::Ptr<KeldaL2::MacAddrSm> newSm() {
    // The old state machine is released before its successor is built on the same timer wheel and
    // fcsd. sm then stays null until the caller assigns the result.
    sm = nullptr;
    auto s =
        KeldaL2::keldaL2MacAddrSmHelperFactory(Qit::Name("macHelper"), timerWheel, fcsd, 0, staging,
                                               KeldaL2::l2StagingStatusFactory(), nullptr, bridgingConfig);
    s->macAddrTblShadowIs(record);
    return s;
  }
  // A module handed in, its start-up run to the end.
  void module(std::uint16_t modId) {
    // The module has a programmer only after this, and queues() and the module lists of the
    // comparison requests need one.
    insert(modId);
    run();
  }
  // Reads the counts at the moment of the call, so it must be compared with output written since
  // the loop last ran. Labels are padded to 29 characters and numbers to 10, with nine spaces
  // between the two columns.
  std::string queues(std::uint16_t modId) {
    auto p = sm->macProgrammer(KeldaCentral::ModId(modId));
    return Qit::format("Command queue                %10u\n", static_cast<std::uint32_t>(p->cmdQueueSize())) +
           Qit::format("CmdRingConfig queue          %10u",
                       static_cast<std::uint32_t>(p->schanAccelSm()->cmdRingConfig()->totalCmds())) +
           "         " +
           Qit::format("CmdRingStatus queue          %10u\n",
                       static_cast<std::uint32_t>(p->schanAccelSm()->cmdRingStatus()->totalCmds()));
  }

  // The requests waiting on the state machine's table reader (the loop is not run: none is served yet).
  std::vector<KeldaL2::L2TableReadReq> queued() const {
    std::vector<KeldaL2::L2TableReadReq> out;
    for (auto it = sm->l2TableReadSm()->l2TableReadReqQueueIteratorConst(); it; ++it)
      out.push_back(it.value());
    return out;
  }
  // Requests stay queued while the loop isn't run, so a test with several cases empties the queue
  // before each one.
  void clearQueue() { sm->l2TableReadSm()->l2TableReadReqQueueDelAll(); }
};

std::string const kDashes(70, '-');

// Only three counters vary; the others are spelled out as zero, so a test using this block must
// leave them at zero in its L2ModCounters.
std::string countersBlock(std::uint32_t total, std::uint32_t learn, std::uint32_t unexpected) {
  return Qit::format("L2mod total events           %10u\n", total) +
         Qit::format("L2mod learn events           %10u", learn) +
         "         L2mod relearn events                  0\n"
         "L2mod age events                      0         L2mod flush events                    0\n"
         "L2mod non-lag events                  0         L2mod sw-lag events                   0\n"
         "L2mod lag events                      0         L2mod multicast events                0\n"
         "L2mod discarded events                0         " +
         Qit::format("L2mod unexpected events      %10u\n", unexpected);
}

std::string const kQueues0 =
    "Command queue                         0\n"
    "CmdRingConfig queue                   0         CmdRingStatus queue                   0\n";

TEST_F(StatusWorld, WithoutDetailTheCountersAndOneSummedModulePartFollowEvenWithoutModules) {
  // The largest 32-bit value fills all ten places and would come out as -1 if it were printed as
  // signed.
  sm->numAddHostsIs(4294967295u);
  sm->numRemoveHostsIs(7);
  sm->l2ModFifoIntake()->l2modInvalidTblIndexEventsIs(12);
  sm->l2ModFifoIntake()->l2modTotalEventsIs(99);  // detail only
  Requester r;
  sm->showL2Status(r.fd(), false);
  // Compared in full, which pins the order, padding and blank lines. With no modules the sums are
  // zeros, yet their part is still printed.
  std::string const expected =
      "Pending Ops                              0\n"
      "In-Progress Ops                          0\n"
      "Overflow Ops                             0\n"
      "Number of addHosts              4294967295\n"
      "Number of addMcastHosts                  0\n"
      "Number of removeHosts                    7\n"
      "Number of syncMacEntries                 0\n"
      "Number of clearMacEntries                0\n"
      "Number of full failures                  0\n"
      "Number of busy failures                  0\n"
      "Number of parity failures                0\n"
      "Number of other failures                 0\n"
      "Number of aging time reconfigs           0\n"
      "Number of aging timer firings            0\n"
      "Number of shadow header resets           0\n"
      "Number of replaced-module MACs           0\n"
      "L2mod number of reads                    0\n"
      "L2mod number of spurious reads           0\n"
      "L2mod number of invalid index reads         12\n"
      "\n" +
      countersBlock(0, 0, 0) + "\n" + kQueues0;
  // Starts as true so that the false expected below has to come from read(): showL2Status leaves
  // the descriptor open.
  bool closed = true;
  EXPECT_EQ(r.read(&closed), expected);
  EXPECT_FALSE(closed);
}

TEST_F(StatusWorld, WithoutDetailTheModulesAreSummed) {
  module(1);
  module(3);
  // The first argument is the total, the second the learn events and the last the unexpected
  // events.
  sm->l2ModFifoIntake()->l2modCountersIs(KeldaCentral::ModId(1),
                                         KeldaL2::L2ModCounters(5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1));
  sm->l2ModFifoIntake()->l2modCountersIs(KeldaCentral::ModId(3),
                                         KeldaL2::L2ModCounters(6, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  sm->l2ModFifoIntake()->l2modCountersIs(KeldaCentral::ModId(9),  // no programmer: not counted
                                         KeldaL2::L2ModCounters(1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  Requester r;
  sm->showL2Status(r.fd(), false);
  std::string const out = r.read();
  auto p1 = sm->macProgrammer(KeldaCentral::ModId(1)), p3 = sm->macProgrammer(KeldaCentral::ModId(3));
  // Applies one getter to both programmers and adds the results. The queue counts depend on the
  // start-up, so they are read rather than written out.
  auto total = [&](auto get) { return static_cast<std::uint32_t>(get(*p1) + get(*p3)); };
  std::string const queueSum =
      Qit::format("Command queue                %10u\n", total([](auto& p) { return p.cmdQueueSize(); })) +
      Qit::format("CmdRingConfig queue          %10u",
                  total([](auto& p) { return p.schanAccelSm()->cmdRingConfig()->totalCmds(); })) +
      "         " +
      Qit::format("CmdRingStatus queue          %10u\n",
                  total([](auto& p) { return p.schanAccelSm()->cmdRingStatus()->totalCmds(); }));
  // 5 + 6 = 11 events in total, 2 + 3 = 5 learned and 1 + 0 = 1 unexpected. Counting module 9
  // would turn the total into 1011.
  std::string const tail = "\n" + countersBlock(11, 5, 1) + "\n" + queueSum;
  // Must hold before the substr below: with a shorter output the unsigned difference would wrap
  // around and substr would throw.
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(out.find("Mac Module"), std::string::npos);
}

TEST_F(StatusWorld, WithDetailEachModuleHasItsBlockInAscendingOrderAndZerosWithoutCounters) {
  // Handed in as 3 and then 1, so ascending output can't simply be the order of insertion.
  module(3);
  module(1);
  // The overall total is a counter of its own: it prints as 99 although the only module counters
  // set below add up to 5.
  sm->l2ModFifoIntake()->l2modTotalEventsIs(99);
  sm->l2ModFifoIntake()->l2modTotalVxlanEventsIs(4294967295u);
  sm->l2ModFifoIntake()->l2modCountersIs(KeldaCentral::ModId(1),
                                         KeldaL2::L2ModCounters(5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1));
  Requester r;
  sm->showL2Status(r.fd(), true);
  std::string const out = r.read();
  std::string const rows =
      "L2mod number of invalid index reads          0\n"
      "L2mod total events                      99\n"
      "L2mod vxlan events              4294967295\n";
  auto block = [this](int modId, std::string const& counters) {
    return "\n" + kDashes + "\n" + "                    Mac Module " + std::to_string(modId) + "\n" +
           kDashes + "\n" + counters + "\n" + queues(modId);
  };
  // Guards the test itself: if the queues were all zero, a block that ignored its module's
  // programmer would still match.
  EXPECT_NE(queues(1), kQueues0);  // the start-up's register writes went through the ring
  std::string const tail = rows + block(1, countersBlock(5, 2, 1)) + block(3, countersBlock(0, 0, 0));
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST(Split, PiecesBetweenDelimiters) {
  struct Case {
    std::string text, delimiter;
    std::vector<std::string> pieces;
  };
  // Empty pieces at the start or in the middle are kept, but one after the last delimiter is
  // dropped: ",5" gives an empty piece and 5, while "5," gives only 5. An empty text gives no
  // piece, and "--" is matched as a whole.
  for (Case const& c : std::vector<Case>{{"0,1", ",", {"0", "1"}},
                                         {"1,,2", ",", {"1", "", "2"}},
                                         {"5,", ",", {"5"}},
                                         {",5", ",", {"", "5"}},
                                         {"", ",", {}},
                                         {"a--b--", "--", {"a", "b"}},
                                         {"abc", ",", {"abc"}}}) {
    // A piece already in the vector shows that split appends and doesn't clear its output.
    std::vector<std::string> pieces{"kept"};
    KeldaL2::split(c.text, c.delimiter, pieces);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(pieces, expected) << c.text;
  }
}

using ReqType = KeldaL2::L2TableReadReq::L2TableReadReqType;

TEST_F(StatusWorld, ZeroCommaOneQueuesBothModulesThenTheClosingRequest) {
  module(0);
  module(1);
  Requester r;
  // A made-up address that must never be dereferenced. It is only compared below, and the loop
  // isn't run, so no request gets to use it.
  auto* mcast = reinterpret_cast<KeldaL2::KeldaL2McastHelper*>(0x1000);
  sm->showMacTableMissingOrDifferent(r.fd(), "0,1", mcast, KeldaL2::L2TableReadReq::showMacTblDiff);
  auto const reqs = queued();
  ASSERT_EQ(reqs.size(), 3u);
  std::vector<std::uint16_t> mods;
  for (std::size_t i = 0; i < 3; ++i) {
    auto const& req = reqs[i];
    mods.push_back(req.modId().value());
    EXPECT_EQ(req.reqType(), KeldaL2::L2TableReadReq::showMacTblDiff);
    EXPECT_EQ(req.socket(), r.fd());
    // Ids start at 1 and rise by one in queue order, closing request included: 1, 2, 3.
    EXPECT_EQ(req.id(), 1 + i);
  }
  // The closing request carries 64, the number after the last module, 63.
  EXPECT_EQ(mods, (std::vector<std::uint16_t>{0, 1, 64}));
  EXPECT_EQ(sm->l2TableReadSm()->mcastHelper(), mcast);
  bool closed = true;
  EXPECT_EQ(r.read(&closed), "");  // the reader answers and closes, later
  EXPECT_FALSE(closed);
}

TEST_F(StatusWorld, TokensNameModulesAsTheNumberTheyStartWith) {
  for (std::uint16_t m : {0, 1, 2, 3, 5}) module(m);
  struct Case {
    std::string text;
    std::vector<std::uint16_t> mods;
  };
  // An empty token reads as 0, so "1,,2" asks for modules 1, 0 and 2, but "5," adds no 0 because
  // split drops the last empty piece. In "64,2" the listed 64 is passed over for want of a
  // programmer, and the one in the result is the closing request.
  for (Case const& c : std::vector<Case>{{"1,,2", {1, 0, 2, 64}},
                                         {"5,", {5, 64}},
                                         {",5", {0, 5, 64}},
                                         {" 3", {3, 64}},
                                         {"3a", {3, 64}},
                                         {"1,7,1", {1, 1, 64}},  // 7 has no programmer; 1 twice
                                         {"64,2", {2, 64}}}) {
    clearQueue();
    Requester r;
    sm->showMacTableMissingOrDifferent(r.fd(), c.text, nullptr, KeldaL2::L2TableReadReq::showMacTblHwAll);
    std::vector<std::uint16_t> mods;
    for (auto const& req : queued()) mods.push_back(req.modId().value());
    EXPECT_EQ(mods, c.mods) << c.text;
    bool closed = true;
    // Called for the flag alone: without it closed would keep its initial true.
    r.read(&closed);
    EXPECT_FALSE(closed) << c.text;
  }
}

TEST_F(StatusWorld, ARequestThatQueuesNothingIsAnsweredAndClosedAtOnce) {
  module(0);
  struct Case {
    std::string text, answer;
  };
  // Two refusals: no listed module has a programmer, or an id is out of range. One bad id refuses
  // the whole list, so "0,70" queues nothing for module 0 either. 65536 would become module 0 if
  // cut to 16 bits, and the twenty nines don't fit in 64 bits, so the range has to be checked on
  // the number before it is narrowed.
  for (Case const& c :
       std::vector<Case>{{"7", "No MAC table to read for modules: 7\n"},
                         {"", "No MAC table to read for modules: \n"},
                         {"70", "Invalid module id: 70\n"},
                         {"0,70", "Invalid module id: 70\n"},
                         {"0,-1", "Invalid module id: -1\n"},
                         {"65536", "Invalid module id: 65536\n"},
                         {"99999999999999999999", "Invalid module id: 99999999999999999999\n"}}) {
    clearQueue();
    Requester r;
    sm->showMacTableMissingOrDifferent(r.fd(), c.text, nullptr, KeldaL2::L2TableReadReq::showMacTblMissing);
    EXPECT_TRUE(queued().empty()) << c.text;
    bool closed = false;
    // Reading to the end also tells Requester that its writing end is gone, so its destructor
    // won't close it again.
    EXPECT_EQ(r.read(&closed), c.answer);
    EXPECT_TRUE(closed) << c.text;
  }
}

}  // namespace
