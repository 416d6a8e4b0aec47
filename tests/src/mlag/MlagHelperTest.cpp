// The MLAG helper end to end on two simulated chips: start-up bulk writes, single writes afterwards,
// retries, time-outs, parity repair, the checks and the status dump.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MlagWorld.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/LogHandle.h"
#include "Qit/Trace.h"
#include "chipsim/EgressMask.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace mlag {
namespace {

constexpr std::uint32_t kPorts = 128;

// What a file descriptor receives from the status dump.
std::string dump(MlagHelper& helper) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  helper.showEgrMaskStatus(static_cast<Qit::U32>(fds[1]));
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

bool endsWith(std::string const& s, std::string const& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class MlagHelperTest : public MlagWorld {};

TEST_F(MlagHelperTest, peerLinkMasksTheOtherModulesMlagPortsAfterStartUp) {
  chipIs(2, kPorts);
  insert(0);
  insert(1);
  // During start-up the hooks change the helper's values and write nothing.
  helper->joinPeerLink(intf(1, 7));
  helper->setMlagIntfDropOnPort(intf(0, 3));
  pump();
  EXPECT_EQ(programmer(0)->updateListSize(), 0u);
  EXPECT_TRUE(chipEntry(0, 1 * kPorts + 7).empty());
  EXPECT_FALSE(helper->verify());

  helper->processModuleComplete();
  pump();
  Qit::U32 const index = 1 * kPorts + 7;
  EXPECT_EQ(chipEntry(0, index), ports({3}));
  EXPECT_TRUE(chipEntry(1, index).empty());
  // The reserved last index belongs to module 63: every present module holds its own bitmap there.
  EXPECT_EQ(chipEntry(0, 8191), ports({3}));
  for (std::uint16_t m : {0, 1}) {
    for (std::uint32_t i = 0; i < 8192; ++i) ASSERT_EQ(chipEntry(m, i), copyEntry(m, i)) << m << " " << i;
  }
  EXPECT_TRUE(endsWith(dump(*helper), "Stable : True\n"));

  // A flood of VLAN ports 1 to 4 entering on the peer link (port 7 of module 1) leaves module 0 by all of
  // them but the MLAG port; one entering on another port of module 1 by all four.
  ChipSim::EgressMask egress(*modules[0].chip);
  EXPECT_EQ(egress.egress(1, 7, ports({1, 2, 3, 4})), ports({1, 2, 4}));
  EXPECT_EQ(egress.dropped(), 1u);
  EXPECT_EQ(egress.egress(1, 6, ports({1, 2, 3, 4})), ports({1, 2, 3, 4}));
  EXPECT_EQ(egress.dropped(), 1u);

  // Running: a change is one single write of the entry, with the value at write time.
  helper->setMlagIntfDropOnPort(intf(0, 5));
  helper->clearMlagIntfDropOnPort(intf(0, 3));
  pump();
  EXPECT_EQ(chipEntry(0, index), ports({5}));
  EXPECT_EQ(copyEntry(0, index), ports({5}));
  EXPECT_TRUE(helper->verify());

  // Leaving the peer link clears the entry; removing module 1 drops its indexes from the peer link.
  helper->leavePeerLink(intf(1, 7));
  pump();
  EXPECT_TRUE(chipEntry(0, index).empty());
  EXPECT_TRUE(helper->verify());
}

// A programmer's completion reactor moved to another box handles every operation that box already holds,
// as the immediate notification does; one moved back to the box it watches does nothing.
TEST_F(MlagHelperTest, aCompletionReactorMovedToAnotherBoxHandlesTheOperationsItHolds) {
  chipIs(2, kPorts);
  insert(0);
  helper->processModuleComplete();
  pump();
  Qit::Ptr<EgrMaskProgrammerSm> const p = programmer(0);
  Qit::Ptr<SchanCompletedReq> const box = schanCompletedReqFactory();
  for (Qit::U64 id : {77u, 78u}) {
    Qit::Ptr<SchanEgrMaskOperation> const op = schanEgrMaskOperationFactory(id);
    op->indexIs(static_cast<Qit::U32>(id - 70));
    op->statusIs(egrMaskCmdSuccess);
    box->operationIs(op);
  }
  p->schanCompletedReqIs(box);
  EXPECT_EQ(box->operationSize(), 0u);
  Qit::Ptr<SchanEgrMaskOperation> const late = schanEgrMaskOperationFactory(79);
  late->indexIs(9);
  late->statusIs(egrMaskCmdSuccess);
  box->operationIs(late);  // handled at once by the reactor now on this box
  EXPECT_EQ(box->operationSize(), 0u);
  EXPECT_TRUE(helper->verify());
}

TEST_F(MlagHelperTest, aModuleInsertedAfterStartUpIsBulkWrittenAtOnce) {
  chipIs(2, kPorts);
  insert(0);
  helper->processModuleComplete();
  helper->joinPeerLink(intf(0, 2));
  pump();
  fcsd->keldaIntfToPortIdIs(intf(1, 4), KeldaCentral::KeldaPortId(1, 4));
  helper->setMlagIntfDropOnPort(intf(1, 4));  // before its chip arrives: kept
  insert(1);
  Qit::Ptr<SchanAccel::CmdRingConfig> const ring = programmer(1)->egrMaskSchanSm()->cmdRingConfig();
  // The whole table of 8192 entries in one batch of 2048-entry runs.
  EXPECT_EQ(ring->totalCmds(), 4u);
  EXPECT_EQ(ring->doorbells(), 1u);
  pump();
  EXPECT_EQ(chipEntry(1, 2), ports({4}));
  EXPECT_EQ(chipEntry(1, 8191), ports({4}));  // the last run reached the table's end
  EXPECT_TRUE(helper->verify());

  // Removal: module 0's peer-link index goes, module 1's entry is rewritten empty.
  helper->handleModule(modules[0].info, modules[0].cop, false);
  pump();
  EXPECT_FALSE(helper->peerLinkPortIndex(2));
  EXPECT_TRUE(chipEntry(1, 2).empty());
  EXPECT_FALSE(helper->egrMaskProgrammer(KeldaCentral::ModId(0)));
  EXPECT_TRUE(helper->mlagPbmp(KeldaCentral::ModId(0)).empty());
}

// A chip of another model keeps the agent up without egress masks, but is seen: the check false and the
// dump naming it, until the module goes; logged once, naming the module and both models, once MLAG is
// configured (without MLAG no mask is needed: a switch of two models is no fault).
TEST_F(MlagHelperTest, aChipOfAnotherModelIsLeftWithoutEgressMasksAndSaysSo) {
  Qit::CapturingLogSink logs;
  chipIs(5, kPorts);
  insert(0);
  chipModel = 8;
  insert(1);
  EXPECT_TRUE(logs.records.empty()) << "logged without MLAG: " << logs.records[0].text;
  helper->joinPeerLink(intf(0, 2));
  insert(1);  // inserted again: logged once
  helper->setMlagIntfDropOnPort(intf(0, 3));
  EXPECT_TRUE(programmer(0));
  EXPECT_FALSE(programmer(1));
  EXPECT_FALSE(helper->hwEgrMaskEntryList(KeldaCentral::ModId(1)));
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDAL2_MLAG_EGRESS_MASKS_NOT_PROGRAMMED");
  EXPECT_EQ(logs.records[0].severity, 3);
  EXPECT_EQ(logs.records[0].text,
            "MLAG egress masks of chip module 1 (chip model 8) are not programmed: they are kept for chip "
            "model 5");
  helper->processModuleComplete();
  pump();
  EXPECT_FALSE(helper->verify());
  std::string const shown = dump(*helper);
  EXPECT_NE(shown.find(" module 1  not programmed: chip model 8 is not the helper's chip model 5\n"),
            std::string::npos)
      << shown;
  EXPECT_TRUE(endsWith(shown, "Stable : False\n")) << shown;

  helper->handleModule(modules[1].info, modules[1].cop, false);
  EXPECT_TRUE(programmer(0));
  EXPECT_TRUE(helper->verify());
  EXPECT_EQ(dump(*helper).find("not programmed"), std::string::npos);
}

TEST_F(MlagHelperTest, aBulkWriteOfAnOddSizedTableEndsInAShortRun) {
  chipIs(2, kPorts);
  helper->egrMaskTableSizeIs(4097);
  insert(0);
  helper->processModuleComplete();
  EXPECT_EQ(programmer(0)->egrMaskSchanSm()->cmdRingConfig()->totalCmds(), 3u);
}

TEST_F(MlagHelperTest, failedSingleWritesAreRetriedAndUnansweredOnesTimedOut) {
  chipIs(2, kPorts);
  insert(0);
  insert(1);
  helper->processModuleComplete();
  pump();
  helper->joinPeerLink(intf(1, 7));
  pump();
  Qit::U32 const index = 1 * kPorts + 7;
  Qit::CapturingTraceSink traces;
  Qit::TraceHandle::levelIs("KeldaL2MlagHelper", 3, true);
  Qit::TraceHandle::levelIs("KeldaL2MlagHelper", 5, true);

  // An error answer: the index is written again with its count raised to 1.
  modules[0].chip->faults().errorNextIs(1, ChipSim::errParity);
  helper->setMlagIntfDropOnPort(intf(0, 3));
  pump();
  EXPECT_EQ(chipEntry(0, index), ports({3}));
  std::vector<std::string> sent;
  for (std::string const& line : traces.messages("KeldaL2MlagHelper")) {
    if (line.rfind("EgrMaskSchanSm::addPendingOperation modId 0 index 135 retriedCount", 0) == 0)
      sent.push_back(line.substr(0, line.find(" transactionId")));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "EgrMaskSchanSm::addPendingOperation modId 0 index 135 retriedCount 0",
                      "EgrMaskSchanSm::addPendingOperation modId 0 index 135 retriedCount 1"}));
  Qit::TraceHandle::levelIs("KeldaL2MlagHelper", 3, false);
  Qit::TraceHandle::levelIs("KeldaL2MlagHelper", 5, false);
  EXPECT_TRUE(helper->verify());

  // An answer of the wrong kind is a failure too: the write is sent again.
  modules[0].chip->faults().wrongAckNextIs(1);
  helper->clearMlagIntfDropOnPort(intf(0, 3));
  pump();
  EXPECT_TRUE(chipEntry(0, index).empty());
  EXPECT_EQ(modules[0].chip->faults().wrongAckNext(), 0u);
  EXPECT_TRUE(helper->verify());
  helper->setMlagIntfDropOnPort(intf(0, 3));
  pump();

  // A lost completion: outstanding just before 15 s, timed out at the review at 15 s and written again.
  modules[0].chip->faults().loseCompletionsIs(1);
  helper->setMlagIntfDropOnPort(intf(0, 4));
  pump();
  Qit::Ptr<EgrMaskSchanSm> const sm = programmer(0)->egrMaskSchanSm();
  ASSERT_EQ(sm->requestSize(), 1u);
  Qit::U64 const lost = sm->requests().begin()->first;
  Qit::activityManager()->runFor(14.9);
  EXPECT_TRUE(sm->request(lost));
  EXPECT_EQ(copyEntry(0, index), ports({3}));
  Qit::activityManager()->runFor(0.2);
  EXPECT_FALSE(sm->request(lost));
  Qit::activityManager()->runFor(60.0);
  EXPECT_EQ(copyEntry(0, index), ports({3, 4}));
  EXPECT_TRUE(helper->verify());
}

// A failed bulk write is posted again, rebuilt from the helper's state: at once the first time, then after
// 0.05 s, 0.1 s ... (logged at the second failure in a row), and at once when the coprocessor is back, with
// the writes parked for want of it; the check fails while anything waits.
TEST_F(MlagHelperTest, aFailedBulkWriteIsPostedAgainLessAndLessOftenAndAtOnceWhenTheCoprocessorIsBack) {
  Qit::CapturingLogSink logs;
  chipIs(2, kPorts);
  insert(0);
  insert(1);
  helper->joinPeerLink(intf(1, 7));
  helper->setMlagIntfDropOnPort(intf(0, 3));
  Qit::U32 const index = 1 * kPorts + 7;
  // The chip refuses the first run of the first bulk write: written again at once, not logged.
  modules[0].chip->faults().errorNextIs(1);
  helper->processModuleComplete();
  pump();
  EXPECT_EQ(chipEntry(0, index), ports({3}));
  EXPECT_EQ(copyEntry(0, index), ports({3}));
  EXPECT_TRUE(helper->verify());
  EXPECT_TRUE(logs.records.empty());

  Qit::CapturingTraceSink traces;
  Qit::TraceHandle::levelIs("KeldaL2MlagHelper", 0, true);
  auto failures = [&] {
    std::vector<std::string> const lines = traces.messages("KeldaL2MlagHelper");
    return std::count(lines.begin(), lines.end(), "EgrMask bulk write operation failed");
  };
  modules[0].chip->detachedIs(true);
  helper->syncAllEgrMasksToModule(KeldaCentral::ModId(0));
  helper->setMlagIntfDropOnPort(intf(0, 4));  // parked: no processor
  pump();
  EXPECT_EQ(failures(), 2);
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "KELDAL2_CMDRING_WRITE_REFUSED");
  EXPECT_EQ(logs.records[0].text,
            "Chip module 0 keeps refusing the download of the whole EGR_MASK table; it is made again after a "
            "growing delay");
  EXPECT_TRUE(programmer(0)->bulkRetryWaiting());
  EXPECT_TRUE(programmer(0)->blockedListHas(index));
  EXPECT_FALSE(helper->verify());
  Qit::activityManager()->runFor(0.04);
  EXPECT_EQ(failures(), 2);
  Qit::activityManager()->runFor(0.02);
  EXPECT_EQ(failures(), 3);
  Qit::activityManager()->runFor(0.1);
  EXPECT_EQ(failures(), 4);
  EXPECT_EQ(logs.records.size(), 1u);

  modules[0].chip->detachedIs(false);
  pump();
  Qit::TraceHandle::levelIs("KeldaL2MlagHelper", 0, false);
  EXPECT_EQ(failures(), 4);
  EXPECT_FALSE(programmer(0)->bulkRetryWaiting());
  EXPECT_EQ(chipEntry(0, index), ports({3, 4}));
  EXPECT_EQ(copyEntry(0, index), ports({3, 4}));
  EXPECT_TRUE(helper->verify());
}

TEST_F(MlagHelperTest, aParityErrorMarksTheEntryQueuesItsRewriteAndLogsOnce) {
  chipIs(2, 106);
  insert(2);
  helper->processModuleComplete();
  pump();
  Ozo::ParityEvent::Key const key{2, 1011, 300};
  Ozo::ParityEvent event;
  event.key = key;
  event.logCorrection = true;
  fcsd->parityEventIs(key, event);
  Qit::CapturingLogSink logs;
  helper->handleParityEvent(key);
  Kest::PerUnitBitmap const marker = copyEntry(2, 300);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(marker.word(w), 0xdeadbeefu) << w;
  EXPECT_EQ(marker.word(4), 0u);
  EXPECT_TRUE(programmer(2)->updateListHas(300));
  ASSERT_EQ(logs.records.size(), 1u);
  EXPECT_EQ(logs.records[0].name, "HARDWARE_PERR_CORRECTED");
  EXPECT_EQ(logs.records[0].severity, 6);
  EXPECT_EQ(logs.records[0].text,
            "Parity error detected in a Kelda switching ASIC (chip: Kelda-2, table: 1011, index: 300) is "
            "corrected.");
  pump();
  EXPECT_TRUE(copyEntry(2, 300).empty());
  EXPECT_EQ(logs.records.size(), 1u);
  EXPECT_TRUE(helper->verify());

  // Other tables, and indexes past the table, change nothing.
  helper->handleParityEvent({2, 1012, 301});
  helper->handleParityEvent({2, 1011, 8192});
  EXPECT_FALSE(programmer(2)->updateListHas(301));
  EXPECT_EQ(logs.records.size(), 1u);
}

// A download rewrites the whole table, so afterwards the software copy holds what it wrote everywhere: the
// marker of a parity event met during start-up is gone, at an index the download clears and at a peer-link
// index alike.
TEST_F(MlagHelperTest, theDownloadLeavesTheCopyHoldingWhatItWroteEverywhere) {
  chipIs(2, kPorts);
  insert(0);
  insert(1);
  helper->joinPeerLink(intf(1, 7));
  helper->setMlagIntfDropOnPort(intf(0, 3));
  Qit::U32 const peerLink = 1 * kPorts + 7;
  for (Qit::U32 const index : {Qit::U32(5), peerLink}) {
    Ozo::ParityEvent::Key const key{0, 1011, index};
    helper->handleParityEvent(key);
    EXPECT_EQ(copyEntry(0, index).word(0), 0xdeadbeefu) << index;
  }
  helper->processModuleComplete();
  pump();
  EXPECT_TRUE(chipEntry(0, 5).empty());
  EXPECT_TRUE(copyEntry(0, 5).empty());
  EXPECT_EQ(chipEntry(0, peerLink), ports({3}));
  EXPECT_EQ(copyEntry(0, peerLink), ports({3}));
  EXPECT_TRUE(helper->verify());
}

// The helper's per-module operations and a module's write machine by name, each argument under its own
// name: a missing or mistyped one names it, one too many the operation.
TEST_F(MlagHelperTest, operationsByNameTakeTheirNamedArguments) {
  chipIs(2, kPorts);
  insert(0);
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const h = Qit::genericIf(helper);
  auto const programmer = helper->egrMaskProgrammer(KeldaCentral::ModId(0));
  ASSERT_TRUE(programmer && programmer->egrMaskSchanSm());
  Qit::Ptr<Qit::GenericIf> const s = Qit::genericIf(programmer->egrMaskSchanSm());
  Qit::Ptr<Qit::GenericIf> const p = Qit::genericIf(programmer);
  KeldaCentral::ModId const m0(0);
  struct Case {
    Qit::Ptr<Qit::GenericIf> on;
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  };
  Case const cases[] = {
      {h, "doUpdateEgrMaskTable", {}, "type mismatch: modId"},
      {h, "hwEgrMaskEntry", {v(m0)}, "type mismatch: index"},
      {h, "hwEgrMaskEntry", {v(Qit::U32(0)), v(m0)}, "type mismatch: modId"},
      {h, "handleEgrMaskProgrammer", {v(Qit::U32(0))}, "type mismatch: modId"},
      {h, "updateEgrMask", {v(m0), v(Qit::U32(0))}, "type mismatch: index"},
      {h, "updateEgrMask", {v(Qit::U32(0))}, "type mismatch: modId"},
      {h, "syncAllEgrMasksToModule", {v(true)}, "type mismatch: modId"},
      {h, "doModuleCleanup", {}, "type mismatch: modId"},
      {h, "handleModule", {v(modules[0].info), v(modules[0].cop)}, "type mismatch: inserted"},
      {h, "handleModule", {v(modules[0].info), v(true)}, "type mismatch: cop"},
      {h, "handleModule", {v(true)}, "type mismatch: modInfo"},
      {h,
       "handleModule",
       {v(modules[0].info), v(modules[0].cop), v(true), v(true)},
       "unexpected argument for handleModule"},
      {h, "handleModule", {v(modules[0].info), v(modules[0].cop), v(true)}, "done"},
      {h, "showEgrMaskStatus", {}, "type mismatch: socket"},
      {h, "showEgrMaskStatus", {v(Qit::U32(1)), v(true)}, "unexpected argument for showEgrMaskStatus"},
      {p, "scheduleHandleUpdateList", {v(true)}, "type mismatch: index"},
      {p,
       "scheduleHandleUpdateList",
       {v(Qit::U32(1)), v(true)},
       "unexpected argument for scheduleHandleUpdateList"},
      {p, "scheduleHandleUpdateList", {}, "done"},
      {p, "maybeUnblock", {}, "type mismatch: index"},
      {p, "maybeUnblock", {v(m0)}, "type mismatch: index"},
      {s, "handleRequest", {}, "type mismatch: transactionId"},
      {s, "handleRequest", {v(Qit::U32(1))}, "type mismatch: transactionId"},
      {s, "addPendingOperation", {v(Qit::U32(1))}, "type mismatch: retriedCount"},
      {s, "addPendingOperation", {v(true), v(Qit::U32(1))}, "type mismatch: index"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(TestSupport::callByName(c.on, c.op, c.args), c.want) << c.op << " of " << c.args.size();
}

TEST_F(MlagHelperTest, theStatusDumpSplitsIndexesByPortsPerModule) {
  EXPECT_EQ(dump(*helper), "no switch asic seen yet\n");
  chipIs(2, 4);
  fcsd->keldaIntfToPortIdIs(intf(2, 1), KeldaCentral::KeldaPortId(2, 1));
  fcsd->keldaIntfToPortIdIs(intf(0, 0), KeldaCentral::KeldaPortId(0, 0));
  fcsd->keldaIntfToPortIdIs(intf(0, 33), KeldaCentral::KeldaPortId(0, 33));
  helper->joinPeerLink(intf(2, 1));
  helper->setMlagIntfDropOnPort(intf(0, 0));
  helper->setMlagIntfDropOnPort(intf(0, 33));
  std::string const out = dump(*helper);
  EXPECT_NE(out.find(" module 0  [ 00000000 00000000 00000002 00000001 ] \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" module 2  port 1   index 9   \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" module 2047 port 3   index 8191\n"), std::string::npos) << out;
  EXPECT_TRUE(endsWith(out, "Stable : False\n"));  // still starting
}

TEST_F(MlagHelperTest, badInputIsRefusedAndChangesNothing) {
  chipIs(2, kPorts);
  insert(0);
  fcsd->keldaIntfToPortIdIs(intf(0, 160), KeldaCentral::KeldaPortId(0, 160));
  EXPECT_THROW(helper->setMlagIntfDropOnPort(intf(0, 160)), Qit::RangeException);
  EXPECT_TRUE(helper->mlagPbmp(KeldaCentral::ModId(0)).empty());
  EXPECT_EQ(helper->mlagPortSize(), 0u);

  // The same module again with another coprocessor.
  SchanAccel::Coprocessor const other("copX", 9, SchanAccel::Fapmask(1));
  try {
    helper->handleModule(modules[0].info, other, true);
    ADD_FAILURE() << "no error";
  } catch (Qit::Exception const& e) {
    EXPECT_NE(std::string(e.what()).find("Reinstantiating the pointer interface where constructor parameter "
                                         "attribute _cop has a different "
                                         "value of "),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(programmer(0)->cop(), modules[0].cop);

  // An unknown interface only traces; the hooks need a chip model.
  helper->joinPeerLink(Nexo::IntfId("Ethernet999"));
  EXPECT_EQ(helper->peerLinkPortIndexSize(), 1u);
  Qit::Ptr<MlagHelper> fresh = mlagHelperFactory(wheel);
  EXPECT_QIT_ASSERT(fresh->egrMaskTableSize(), "!!chipModel() && \"unknown chip model\"");
}

TEST_F(MlagHelperTest, verifyIntfComparesTheLibrarysViewWithTheHelpers) {
  chipIs(2, kPorts);
  helper->joinPeerLink(intf(1, 7));
  fcsd->keldaIntfToPortIdIs(intf(1, 7), KeldaCentral::KeldaPortId(1, 7));
  fcsd->keldaIntfToPortIdIs(intf(0, 3), KeldaCentral::KeldaPortId(0, 3));
  helper->joinPeerLink(intf(1, 7));
  helper->setMlagIntfDropOnPort(intf(0, 3));
  helper->verifyIntf(intf(1, 7), true, false);
  helper->verifyIntf(intf(0, 3), false, true);
  helper->verifyIntf(Nexo::IntfId("Ethernet999"), true, true);  // unknown: traced only
  EXPECT_QIT_ASSERT(helper->verifyIntf(intf(1, 7), false, false),
                    "peerLinkPortIndexIteratorConst().isMemberOf( index ) == inPeerLink");
  EXPECT_QIT_ASSERT(helper->verifyIntf(intf(0, 3), false, false),
                    "mlagPortIteratorConst().isMemberOf( sp ) == isMlagIntf");
}

}  // namespace
}  // namespace mlag
