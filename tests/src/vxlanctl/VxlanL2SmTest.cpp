// The VXLAN L2 control machine and the VTEP helper: the request/answer handshakes on the helper, the
// remote-VTEP requests posted again on learning changes, waiting for late inputs, a rebind to a helper
// that already answered, and the two verifications.
#include <gtest/gtest.h>

#include <cstdlib>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "src/vfi/helpers/VxlanTableWorld.h"
#include "src/vxlan/helpers/VniWorld.h"
#include "support/ByNameCall.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"
#include "vxlanctl/KeldaL2VxlanL2Sm.h"
#include "vxlanctl/KeldaL2VxlanVtiStatusSm.h"

namespace {

using KeldaCentral::RemoteVtepKey;
using KeldaL2::RemoteVtepConfigEntry;

// Requests, results and the L2 state's lists are all looked up by this key, so each test builds it
// here from the address text.
RemoteVtepKey vtepKey(char const* ip) { return RemoteVtepKey::single(Nexo::IpAddr::fromString(ip)); }

// The VNI world with a real VTEP helper and VTI status machine in it, all sharing one set of SVP,
// slice and state records. `vni` comes first because the helper's initializer below reads its
// records; `sm` comes last, so the machine is released before what it works on.
struct L2World {
  vxlantest::VniWorld vni;
  Qit::Ptr<KeldaL2::VxlanHelperVtep> helper =
      new KeldaL2::VxlanHelperVtep("vtepHelper", vni.svpConfig, vni.svpStatus, vni.fcsd);
  Qit::Ptr<KeldaCentral::VxlanSliceStatus> sliceStatus = new KeldaCentral::VxlanSliceStatus("sliceStatus");
  Qit::Ptr<Vxlan::VtiStatusDir> vtiDir = new Vxlan::VtiStatusDir("vti");
  Qit::Ptr<KeldaL2::VlanXlateDipConfigDir> dips = new KeldaL2::VlanXlateDipConfigDir("dip");
  Qit::Ptr<KeldaL2::VxlanVtiStatusSm> vti;
  Qit::Ptr<KeldaL2::VxlanL2Sm> sm;

  L2World() {
    // This has to precede `vni.make()`, which passes the current `vtep` on; afterwards the VNI
    // helper would keep the plain one from the VNI world.
    vni.vtep = helper;
    vni.make();
    // The helper and the VTI machine get the same L2 state object as the VNI helper, so a change
    // made through one of them is visible to the others.
    helper->vxlanL2StateIs(vni.state);
    vti = KeldaL2::VxlanVtiStatusSm::VxlanVtiStatusSmIs("vxlanVtiStatusSm", vtiDir, dips, vni.slice,
                                                        vni.svpConfig, vni.svpStatus);
    vti->vxlanL2StateIs(vni.state);
  }
  // The machine as the agent makes it; `wired` false leaves the L2 state and the SVP configuration out.
  KeldaL2::VxlanL2Sm& make(bool wired = true) {
    // `make` is separate from the constructor so that a test can place requests, profiles or SVP
    // entries first and see how the machine treats what it finds when it starts.
    sm = KeldaL2::VxlanL2Sm::VxlanL2SmIs(helper, vni.slice, sliceStatus, vni.mlag, vti.ptr(), vni.h.ptr());
    sm->fcsdIs(vni.fcsd);
    if (wired) {
      sm->vxlanL2StateIs(vni.state);
      sm->svpConfigIs(vni.svpConfig);
    }
    return *sm;
  }
  // Looks the request up afresh on each call, so a test sees what the machine posted last and not
  // an earlier copy.
  RemoteVtepConfigEntry request(char const* ip) const { return vni.svpConfig->remoteVtepConfig(vtepKey(ip)); }
};

// Requests and answers are counters: a request is open while its counter is above the status, and
// the answer copies the request's value into the status.
TEST(VxlanL2Sm, InitAndCleanupAnswerEachRequestAndWriteTheSlice) {
  L2World w;
  w.make();
  // Nothing asked at construction: nothing written.
  EXPECT_FALSE(w.vni.slice->vxlanEnabled());
  // Config and status are both 0, so there is nothing to answer, and the slice stays off.
  EXPECT_EQ(w.helper->hwInitStatus(), 0u);

  w.helper->hwInitConfigIs(1);
  EXPECT_TRUE(w.vni.slice->vxlanEnabled());
  EXPECT_EQ(w.helper->hwInitStatus(), 1u);
  w.helper->hwInitConfigIs(2);
  EXPECT_EQ(w.helper->hwInitStatus(), 2u);
  // A lowered request writes nothing.
  w.helper->hwInitConfigIs(0);
  // With the request at 0 and the status at 2 nothing is open, so the status is not pulled back
  // down.
  EXPECT_EQ(w.helper->hwInitStatus(), 2u);

  // Learning is set to disabled by hand in both the state and the slice, so that the cleanup has
  // something to clear in each; otherwise the two checks below would pass without it doing
  // anything.
  w.vni.state->dataPathLearningDisabledIs(true);
  w.vni.slice->dataPathLearningDisabledIs(true);
  w.helper->hwCleanupConfigIs(1);
  EXPECT_FALSE(w.vni.slice->vxlanEnabled());
  EXPECT_FALSE(w.vni.slice->dataPathLearningDisabled());
  EXPECT_FALSE(w.vni.state->dataPathLearningDisabled());
  EXPECT_EQ(w.helper->hwCleanupStatus(), 1u);
  // The cleanup has its own pair of counters and leaves the init pair at 2.
  EXPECT_EQ(w.helper->hwInitStatus(), 2u);

  // The controller client's layer-3 mode follows the helper.
  w.helper->controllerClientL3ModeIs(true);
  EXPECT_TRUE(w.vni.slice->controllerClientL3Mode());
  w.helper->controllerClientL3ModeIs(false);
  EXPECT_FALSE(w.vni.slice->controllerClientL3Mode());
}

// The machine rewrites the existing SVP requests when learning is switched, with the learning
// flag, class id and trust profiles as they are now.
TEST(VxlanL2Sm, LearningChangesPostEveryRemoteVtepRequestAgain) {
  L2World w;
  // The two profiles differ from each other and from the 1 and 1 in the old requests, so a stale
  // or swapped value would show up.
  w.vni.trust->dscpTableProfileIs(3);
  w.vni.trust->defDscpProfileIs(5);
  // Three requests with other class ids and profiles.
  for (char const* ip : {"10.0.0.2", "10.0.0.3", "10.0.0.4"})
    w.vni.svpConfig->remoteVtepConfigIs(RemoteVtepConfigEntry(vtepKey(ip), KeldaL2::cmlHwLearn, 7, 1, 1));
  // The requests exist before the machine does, so it has to walk the SVP configuration itself to
  // find them.
  w.make();

  w.helper->dataPathLearningDisableConfigIs(1);
  EXPECT_EQ(w.helper->dataPathLearningDisableStatus(), 1u);
  EXPECT_TRUE(w.vni.state->dataPathLearningDisabled());
  EXPECT_TRUE(w.vni.slice->dataPathLearningDisabled());
  // Each old entry (hardware learning, 7, 1, 1) must have become (none, 2, 3, 5): class id 2, then
  // the DSCP table profile 3 and the default DSCP profile 5. Three addresses are used so that a
  // walk that stops early is noticed.
  for (char const* ip : {"10.0.0.2", "10.0.0.3", "10.0.0.4"})
    EXPECT_EQ(w.request(ip), RemoteVtepConfigEntry(vtepKey(ip), KeldaL2::cmlNone, 2, 3, 5)) << ip;

  w.helper->dataPathLearningEnableConfigIs(1);
  EXPECT_EQ(w.helper->dataPathLearningEnableStatus(), 1u);
  EXPECT_FALSE(w.vni.state->dataPathLearningDisabled());
  for (char const* ip : {"10.0.0.2", "10.0.0.3", "10.0.0.4"})
    EXPECT_EQ(w.request(ip), RemoteVtepConfigEntry(vtepKey(ip), KeldaL2::cmlHwLearn, 2, 3, 5)) << ip;
  // Posting again overwrites the entry under its own key, so the count stays at three.
  EXPECT_EQ(w.vni.svpConfig->remoteVtepConfigSize(), 3u);
}

// On a rebind the machine compares each counter pair of the new helper and acts on the open ones
// only.
TEST(VxlanL2Sm, ANewHelperIsReplayedAndAnAnsweredCleanupSkipped) {
  L2World w;
  w.vni.svpConfig->remoteVtepConfigIs(RemoteVtepConfigEntry(vtepKey("10.0.0.2"), KeldaL2::cmlNone, 2, 0, 0));
  w.make();
  // Another helper whose cleanup was answered already, with both learning requests raised.
  Qit::Ptr<KeldaL2::VxlanHelperVtep> other =
      new KeldaL2::VxlanHelperVtep("other", w.vni.svpConfig, w.vni.svpStatus, w.vni.fcsd);
  // The new helper is prepared before the machine knows it: init is open (4 against 0), cleanup is
  // closed (2 against 2), and both learning requests are open (1 against 0).
  other->hwInitConfigIs(4);
  other->hwCleanupConfigIs(2);
  other->hwCleanupStatusIs(2);
  other->dataPathLearningDisableConfigIs(1);
  other->dataPathLearningEnableConfigIs(1);
  // The slice is switched off so that finding it on afterwards proves the init was replayed.
  w.vni.slice->vxlanEnabledIs(false);
  // The sink has to exist and the trace level be raised before the rebind, since the message
  // checked below is written during it.
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("L2VxlanSm", 5, true);
  EXPECT_NO_THROW(w.sm->helperVtepIs(other));
  Qit::TraceHandle::levelIs("L2VxlanSm", 5, false);
  // One pass answers the whole gap: the status goes from 0 straight to 4.
  EXPECT_EQ(other->hwInitStatus(), 4u);
  EXPECT_TRUE(w.vni.slice->vxlanEnabled());  // the skipped cleanup switched nothing off
  EXPECT_EQ(other->hwCleanupStatus(), 2u);
  // Disable ran before enable: learning ends enabled.
  EXPECT_EQ(w.request("10.0.0.2").cmlFlags(), KeldaL2::cmlHwLearn);
  // The order matters because both requests are open at once: had enable run first, the disable
  // after it would have left the flag set and the request at `cmlNone`.
  EXPECT_FALSE(w.vni.state->dataPathLearningDisabled());
  bool skipped = false;
  for (auto const& m : sink.messages("L2VxlanSm")) skipped |= m.find("already answered") != std::string::npos;
  EXPECT_TRUE(skipped);
}

// Requests raised before the machine has its inputs are held back, their status unchanged, and run
// when the missing input is set.
TEST(VxlanL2Sm, ARequestWaitsForTheL2StateAndTheSvpConfiguration) {
  L2World w;
  w.vni.svpConfig->remoteVtepConfigIs(
      RemoteVtepConfigEntry(vtepKey("10.0.0.2"), KeldaL2::cmlHwLearn, 2, 0, 0));
  w.make(false);
  // Both requests are raised while the state and the SVP configuration are missing, so both
  // statuses must stay at 0 and not be answered with the work undone.
  w.helper->dataPathLearningDisableConfigIs(1);
  w.helper->hwCleanupConfigIs(1);
  EXPECT_EQ(w.helper->dataPathLearningDisableStatus(), 0u);
  EXPECT_EQ(w.helper->hwCleanupStatus(), 0u);
  w.sm->vxlanL2StateIs(w.vni.state);
  // The cleanup needs only the state; learning also waits for the SVP configuration.
  EXPECT_EQ(w.helper->hwCleanupStatus(), 1u);
  EXPECT_EQ(w.helper->dataPathLearningDisableStatus(), 0u);
  // The last input arrives and the waiting request runs inside this call, with no need to raise
  // the counter again.
  w.sm->svpConfigIs(w.vni.svpConfig);
  EXPECT_EQ(w.helper->dataPathLearningDisableStatus(), 1u);
  EXPECT_EQ(w.request("10.0.0.2").cmlFlags(), KeldaL2::cmlNone);
}

// A mismatch is handled in two ways: outside simulation it is reported and the checks go on, while
// in simulation it throws at once.
TEST(VxlanL2Sm, VerificationReportsUnequalInitCountersAndRunsTheOthers) {
  L2World w;
  w.make();
  // The reports are also collected in this object, which is what the count of `cliVerifyOutput`
  // reads below.
  w.vni.fcsd->verifyDataIs(new Ozo::VerifyData());
  // The variable may be set in the environment the tests run in; it must be absent here or the
  // first mismatch would throw.
  unsetenv("SIMULATION_VMID");
  // The status is written directly, without a request, to make the pair unequal: 3 against 0.
  w.helper->hwInitStatusIs(3);  // status 3, request 0
  testing::internal::CaptureStderr();
  w.sm->verifyL2VxlanState();
  std::string const out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Verifying Vxlan L2 state\n"
                     "Failed(helperVtep()->hwInitStatus() != helperVtep()->hwInitConfig() ), ( 3 != 0 )\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Verifying Vni Helper Sm state"), std::string::npos);
  EXPECT_NE(out.find("Completed Vxlan L2 state verification\n"), std::string::npos);
  // One mismatch gives one collected entry, though the run printed several heading lines.
  EXPECT_EQ(w.vni.fcsd->verifyData()->cliVerifyOutput().size(), 1u);

  // From here the same mismatch throws, because the variable is set.
  setenv("SIMULATION_VMID", "", 1);
  testing::internal::CaptureStderr();
  EXPECT_THROW(w.sm->verifyL2VxlanState(), Qit::InternalException);
  std::string const sim = testing::internal::GetCapturedStderr();
  // The environment belongs to the whole process, so the variable is removed again before the
  // tests that follow.
  unsetenv("SIMULATION_VMID");
  // The exception leaves before the VNI helper's checks and the closing line, so neither text may
  // appear.
  EXPECT_EQ(sim.find("Completed"), std::string::npos);
  EXPECT_EQ(sim.find("Verifying Vni Helper Sm state"), std::string::npos);

  // The debug command writes its heading on standard error only.
  testing::internal::CaptureStderr();
  // The call goes through the show interface. The argument 99 is no open descriptor of the test's,
  // and the text is still expected on standard error.
  static_cast<KeldaL2::VxlanL2ShowIf&>(*w.sm).showSoftwareVxlanDebugInfo(99);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vxlan L2 Debug Info\n");
}

// The helper's hooks and the machine's dump by name, each argument under its own name.
TEST(VxlanHelperVtep, HooksAndTheDumpTakeTheirNamedArguments) {
  L2World w;
  w.make();
  Qit::Ptr<Qit::GenericIf> const h = Qit::genericIf(w.helper);
  Qit::Ptr<Qit::GenericIf> const m = Qit::genericIf(w.sm);
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const vti = v(Nexo::IntfId("Vxlan1"));
  Qit::Ptr<Qit::GenericIf> const ip = v(Nexo::IpAddr::fromString("10.0.0.1"));
  // One call by name: the target, the operation, its arguments in order, and the text expected
  // back, which is either "done" or the error.
  struct Call {
    Qit::Ptr<Qit::GenericIf> on;
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string result;
  } const calls[] = {
      {h, "verifyUdpPort", {vti}, "type mismatch: udpPort"},
      {h, "verifyUdpPort", {ip, v(Nexo::UdpPort(4789))}, "type mismatch: vtiIntfId"},
      {h, "verifyLocalVtepSrcIp", {vti, vti}, "type mismatch: localVtepSrcIp"},
      {h, "verifyAnygateVtepSrcIp", {vti}, "type mismatch: anygateVtepSrcIp"},
      {h, "verifyVccMode", {}, "type mismatch: enable"},
      {h, "verifyVccMode", {vti}, "type mismatch: enable"},
      {h, "updateLocalVtepSrcIp", {}, "type mismatch: vtiIntfId"},
      {h, "updateLocalVtepSrcIp", {vti, ip, ip}, "unexpected argument for updateLocalVtepSrcIp"},
      {h, "updateAnygateVtepSrcIp", {vti, v(true)}, "type mismatch: anygateVtepSrcIp"},
      {h, "updateAnygateVtepSrcIp", {vti, ip}, "done"},
      {m, "showSoftwareVxlanDebugInfo", {}, "type mismatch: socket"},
      {m, "showSoftwareVxlanDebugInfo", {v(true)}, "type mismatch: socket"},
      {m,
       "showSoftwareVxlanDebugInfo",
       {v(Qit::U32(1)), v(true)},
       "unexpected argument for showSoftwareVxlanDebugInfo"},
  };
  // Arguments are checked from the left and the first bad one is named: `verifyUdpPort(ip, port)`
  // complains of `vtiIntfId`. A missing argument is reported like one of the wrong type, and a
  // surplus one gets the "unexpected argument" text.
  for (Call const& c : calls)
    EXPECT_EQ(TestSupport::callByName(c.on, c.op, c.args), c.result) << c.op << " of " << c.args.size();
  // The two machines it was made with read as themselves and are not replaced.
  using Op = Qit::GenericIf::AttributeOp;
  // The comparison is of pointers: the attribute must give the very object passed at construction,
  // not an equal copy.
  EXPECT_EQ(m->attributeOp(Op(m->attributeId("vtiStatusSm"), Op::read), nullptr, nullptr)->obj(),
            w.vti.ptr());
  EXPECT_EQ(m->attributeOp(Op(m->attributeId("vxlanHelperVniSm"), Op::read), nullptr, nullptr)->obj(),
            w.vni.h.ptr());
  for (char const* name : {"vtiStatusSm", "vxlanHelperVniSm"}) {
    try {
      // The same value is offered to both attributes, and both must refuse it with an exception.
      // Reaching the next line means the set went through, which is why it records a failure.
      m->attributeOp(Op(m->attributeId(name), Op::set), nullptr, Qit::genericIf(w.vti));
      ADD_FAILURE() << name;
    } catch (Qit::Exception const& e) {
      EXPECT_EQ(std::string(e.what()), std::string("operation 128 not supported by attribute ") + name);
    }
  }
}

// The number of remote VTEP requests is compared with the other records kept per VTEP, and then
// each result's SVP is looked up in the L2 state.
TEST(VxlanHelperVtep, VerificationComparesTheRemoteVtepBookkeeping) {
  L2World w;
  w.vni.fcsd->verifyDataIs(new Ozo::VerifyData());
  unsetenv("SIMULATION_VMID");
  auto verify = [&] {
    testing::internal::CaptureStderr();
    w.helper->verifyL2VxlanState();
    return testing::internal::GetCapturedStderr();
  };
  // With everything empty all the counts are 0 and agree, so only the heading is printed.
  EXPECT_EQ(verify(), "Verifying Vtep Helper state\n");
  EXPECT_EQ(w.helper->getMaxRemoteVteps(), 4096u);
  EXPECT_TRUE(w.helper->useUniqGenId());

  // Three requests, three next-hop maps, two results known to the L2 state: only the state's count differs.
  char const* ips[] = {"10.0.0.2", "10.0.0.3", "10.0.0.4"};
  // This yields three requests and the maps 1 to 100, 2 to 101 and 3 to 102, so these two counts
  // agree.
  for (unsigned i = 0; i < 3; ++i) {
    w.vni.svpConfig->remoteVtepConfigIs(RemoteVtepConfigEntry(vtepKey(ips[i]), KeldaL2::cmlHwLearn, 2, 0, 0));
    w.helper->nextHopIdToTunnelIdMapIs(i + 1, i + 100);
  }
  // Only the first two addresses get a result, with SVPs 20 and 21, and the same two go into the
  // state. Each result is therefore known to the state, and the one report is about the count, 2
  // against 3.
  for (unsigned i = 0; i < 2; ++i) {
    w.vni.svpStatus->remoteVtepStatusIs(
        KeldaCentral::RemoteVtepStatusEntry(vtepKey(ips[i]), KeldaCentral::VirtualPort(Qit::U16(20 + i))));
    w.vni.state->remoteVtepSvpListIs(Qit::U16(20 + i), vtepKey(ips[i]));
  }
  EXPECT_EQ(verify(),
            "Verifying Vtep Helper state\n"
            "Failed(vxlanL2State()->remoteVtepSvpLists() != vtepCount ), ( 2 != 3 )\n");
  EXPECT_EQ(w.vni.fcsd->verifyData()->cliVerifyOutput().size(), 1u);

  // Two results whose SVPs the state does not know: two reports; in simulation the first one throws.
  w.vni.state->remoteVtepSvpListDelAll();
  // SVPs 1, 2 and 3 bring the state's count back to 3, so the count check passes. The results
  // still hold 20 and 21, which are not among them, so each gives one line.
  w.vni.state->remoteVtepSvpListIs(1, vtepKey("10.0.0.9"));
  w.vni.state->remoteVtepSvpListIs(2, vtepKey("10.0.0.8"));
  w.vni.state->remoteVtepSvpListIs(3, vtepKey("10.0.0.7"));
  std::string const two = verify();
  std::string const line = "Failed(remoteVtepSvpListIter.isMemberOf( svp ) != true ), ( 0 != 1 )\n";
  EXPECT_EQ(two, "Verifying Vtep Helper state\n" + line + line);
  setenv("SIMULATION_VMID", "1", 1);
  testing::internal::CaptureStderr();
  EXPECT_THROW(w.helper->verifyL2VxlanState(), Qit::InternalException);
  // The exception comes at SVP 20 or 21, whichever is visited first, so the line appears once and
  // not twice.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Verifying Vtep Helper state\n" + line);
  unsetenv("SIMULATION_VMID");
}

// Follows one request the whole way: the VTEP helper's counter, the machine, the SVP request, the
// real SVP manager, and the source VP table with its copy in the chip.
TEST(VxlanL2Sm, ARemoteVtepsSourceVpEntryFollowsLearningOnAModelTwoChip) {
  VxlanTableTest::ChipWorld chip(2);
  L2World w;
  Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus> counters =
      new Ozo::FlexCounter::VtepFlexCounterStatus(Qit::Name("vtepCounters"));
  // The manager shares the world's SVP records, so it answers requests the machine posts there. It
  // gets the chip world's `fcsd`, not the one the L2 machine uses.
  Qit::Ptr<KeldaL2::SvpManager> mgr = KeldaL2::SvpManager::SvpManagerIs(
      16384, w.vni.svpConfig, w.vni.svpStatus, w.vni.shimStatus, w.vni.trust, counters, chip.fcsd);
  w.make();
  RemoteVtepKey const k = vtepKey("10.0.0.2");
  w.vni.svpConfig->remoteVtepConfigIs(RemoteVtepConfigEntry(k, KeldaL2::cmlHwLearn, 2, 0, 0));
  // The result is read straight after the request, because the manager answers inside that write.
  Qit::U16 const svp = w.vni.svpStatus->remoteVtepStatus(k).virtualPort().vpIndex();
  // 65535 stands for no virtual port. The test must stop here in that case, since the value is
  // used as a table index below.
  ASSERT_NE(svp, 65535);
  auto& table = *KeldaL2::cmdRingManager->sourceVpTable();
  struct Step {
    char const* what;
    void (KeldaL2::VxlanHelperVtep::*ask)(Qit::U32);  // the request raised first (none for the first step)
    std::uint8_t cml;
  };
  // The learning flag goes 8, 0, 8. The last step goes back to the first value, so an entry that
  // can only be cleared, and not set again, is caught.
  Step const steps[] = {
      {"request", nullptr, 8},
      {"learning disabled", &KeldaL2::VxlanHelperVtep::dataPathLearningDisableConfigInc<Qit::U32>, 0},
      {"learning enabled", &KeldaL2::VxlanHelperVtep::dataPathLearningEnableConfigInc<Qit::U32>, 8}};
  for (Step const& step : steps) {
    // Raising the counter by one opens a request, and the machine, the manager and the table write
    // all run before it returns.
    if (step.ask) (w.helper.ptr()->*step.ask)(1);
    EXPECT_EQ(w.request("10.0.0.2").cmlFlags(), step.cml) << step.what;
    KeldaL2::SourceVpParam const e = table.getParam(svp);
    // The remaining fields must keep their values in every step: a learning change rewrites the
    // entry, and a rewrite that built it from defaults would lose them.
    EXPECT_TRUE(e.networkPort()) << step.what;
    EXPECT_EQ(e.tpidEnable(), 8) << step.what;
    EXPECT_EQ(e.classId(), 2) << step.what;
    EXPECT_EQ(e.cmlFlagsNew(), step.cml) << step.what;
    chip.expectChipHoldsShadow("sourceVp", table, svp);
  }
  // The manager goes while the chip and the records it was given still stand. If the assertion
  // above ends the test early, the reverse order of declaration has the same effect.
  mgr = nullptr;
}

// The peer-link mark on the port-channel's SVP request needs both an interface and an active MLAG
// state.
TEST(VxlanL2Sm, TheMlagStatusMovesThePeerLinkOnAVfiChip) {
  // The attributes are shared by the whole process, so they are reset before and after. The inner
  // block makes sure the world is gone before the second reset.
  KeldaCentral::keldaAttributes()->reset();
  KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(true);
  Nexo::IntfId const lag("Port-Channel1");
  {
    vxlantest::VniWorld w;
    w.fcsd->keldaIntfToLagIs(lag, KeldaCentral::KeldaLag(7));
    w.fcsd->keldaIntfToVirtualPortNativeIs(lag, KeldaCentral::VirtualPort(20));
    w.fcsd->keldaIntfToVirtualPortTaggedIs(lag, KeldaCentral::VirtualPort(21));
    Qit::Ptr<KeldaL2::VxlanHelperVtep> helper =
        new KeldaL2::VxlanHelperVtep("vtepHelper", w.svpConfig, w.svpStatus, w.fcsd);
    w.vtep = helper;
    // The 1 has to agree with the `vfiForwarding` attribute set above; the helper is told
    // separately.
    w.make(1);
    Qit::Ptr<KeldaL2::VxlanL2Sm> sm = KeldaL2::VxlanL2Sm::VxlanL2SmIs(
        helper, w.slice, new KeldaCentral::VxlanSliceStatus("sliceStatus"), w.mlag, nullptr, w.h.ptr());
    sm->fcsdIs(w.fcsd);
    sm->vxlanL2StateIs(w.state);
    sm->svpConfigIs(w.svpConfig);
    // Reads the tagged request of the port-channel anew each time. The native and tagged ports
    // have different virtual ports, 20 and 21, so the two cannot be confused.
    auto peerLink = [&] {
      return w.svpConfig->vfiEdgeVportConfig(KeldaL2::PortTagKey(lag, true)).peerLinkSvp();
    };
    w.mlag->peerLinkIntfIs(lag);
    // The interface alone is not enough: the MLAG state has not been set to active yet.
    EXPECT_FALSE(peerLink());
    w.mlag->mlagStateIs(3);
    EXPECT_TRUE(peerLink());
    EXPECT_EQ(sm->currentPeerLinkIntfId(), lag);
    w.mlag->mlagStateIs(0);
    EXPECT_FALSE(peerLink());
    // The MLAG status still names Port-Channel1, yet the machine reports no current peer link, so
    // its value depends on the state as well as on the configured interface.
    EXPECT_EQ(sm->currentPeerLinkIntfId(), Nexo::IntfId());
  }
  KeldaCentral::keldaAttributes()->reset();
}

}  // namespace
