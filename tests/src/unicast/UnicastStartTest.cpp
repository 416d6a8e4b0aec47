// The unicast agent's start sequence: the completion of a chip insertion, all modules complete with its two
// gates, the MAC state machine start with the layer-2 RIB source, and the VXLAN table downloads, on
// simulated chips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Ozo/OzoTunnel.h"
#include "Qit/Exception.h"
#include "Quill/QitQuillMount.h"
#include "Records/VxlanHwStatus.h"
#include "src/unicast/helpers/UnicastAgentIf.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "support/ByNameCall.h"
#include "support/ExpectAssert.h"

namespace {

using UnicastTest::Calls;
using UnicastTest::ChipWorld;

// A substring match over every line passed in, so a hit shows that the text was traced at some
// point, not when or how often. Checks of order, or of nothing having happened, use the recorded
// calls or the number of traces instead.
bool hasTrace(std::vector<std::string> const& lines, std::string const& text) {
  for (auto const& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

// The memories a chip was written, in order, each run of writes to one memory once, with its count.
struct Writes {
  // The two vectors run in parallel: counts[i] is the length of the run named by memories[i]. A
  // memory written again after another one gets a second entry: vfi, vfi, egrVfi, vfi gives {vfi,
  // egrVfi, vfi} with counts {2, 1, 1}.
  std::vector<std::string> memories;
  std::vector<std::uint32_t> counts;
  void add(std::string const& m) {
    if (memories.empty() || memories.back() != m) {
      memories.push_back(m);
      counts.push_back(0);
    }
    // Reached for a new run and for a continued one: a new run has just been given a 0, so its
    // first write makes it 1. This also means counts is not empty here.
    ++counts.back();
  }
};

// VXLAN on the system and on the chips, with a MAC helper and the agent's entity manager.
struct VxlanWorld : ChipWorld {
  // The attributes of chips 0 to 3 are in place before a test can insert a module, so both an
  // early and a late insertion find a chip that supports VXLAN. Tests that want other chip
  // attributes change them after construction and before the insertion.
  VxlanWorld() {
    KeldaCentral::keldaAttributes()->aggrChip()->vxlanSupportedIs(true);
    for (unsigned m = 0; m < 4; ++m) {
      KeldaCentral::keldaAttributes()
          ->chipIs(KeldaCentral::ChipInfo(8, "chip" + std::to_string(m)))
          ->vxlanSupportedIs(true);
    }
    agent->entityManagerIs(host.entityManager());
    agent->l2AgentIs(nullptr);
    withHelper();
  }
  // The observer holds the bare pointer, so the Writes must live as long as the chip may be
  // written under this observer. Chip m has to exist first: call module(m) or insert(m) before
  // watching it.
  void watch(unsigned m, Writes* w) {
    chips.at(m)->writeObserverIs([w](ChipSim::MemoryRegion const& r, std::uint32_t) { w->add(r.name); });
  }
  // Opens both start-up gates, module report first, then runs the host until it is idle so that
  // queued work is finished before a test looks at the results. The test of the two gates calls
  // the setters itself, because it checks the state between them.
  void modulesAndStagingComplete() {
    agent->processModuleComplete();
    agent->l2xStagingCompleteIs(true);
    host.runUntilIdle();
  }
};

TEST(UnicastStart, aModuleInsertedLateGetsTheFiveVxlanTablesInOrder) {
  // Module 0 alone carries the start-up, so by the time module 1 comes in both readiness flags are
  // set and its tables can only come from its own insertion.
  VxlanWorld w;
  w.insert(0);
  w.modulesAndStagingComplete();
  ASSERT_TRUE(w.agent->readyToInitL2xSms());
  ASSERT_TRUE(w.agent->readyToInitVxlanSms());
  Writes late, early;
  // The chip is created apart from its insertion so that the observer is attached before insert(1)
  // writes anything. With insert(1) alone the download would be over before it could be watched.
  w.module(1);
  w.watch(1, &late);
  w.watch(0, &early);
  w.insert(1);
  EXPECT_TRUE(hasTrace(w.traces(), "UnicastAgent::postHandleModuleInsertion bulk download 1"));
  EXPECT_EQ(late.memories, (std::vector<std::string>{"vfi", "egrVfi", "sourceVp", "ingVtap", "egrVtap"}));
  auto const& chip = *w.chips.at(1);
  // The expected counts are built from the memories in the order they were seen, which makes this
  // list line up with late.counts. A table written short, or twice in a row, would differ from its
  // number of entries.
  std::vector<std::uint32_t> whole;
  for (auto const& m : late.memories) whole.push_back(chip.memory(m)->entries);
  EXPECT_EQ(late.counts, whole) << "every entry of each table";
  EXPECT_TRUE(early.memories.empty()) << "no other module is written";
  // Just the last driver call is compared, since the insertion of module 0 has left calls of its
  // own in the same list.
  EXPECT_EQ(KeldaCommon::L2ModDmaDrv::calls().back(), (KeldaCommon::L2ModDmaDrv::Call{1, true, true}));
}

TEST(UnicastStart, theVxlanStartDownloadsTheTablesToEveryAttachedSwitchModuleOnce) {
  VxlanWorld w;
  w.insert(0);
  w.insert(2);
  w.module(3);  // reported by the chip layer, never taken by the command ring
  // Module 3 has a simulated chip that can be watched but was not inserted, so an empty m3 shows
  // that the download goes by attachment and not by the existence of a chip.
  Writes m0, m2, m3;
  w.watch(0, &m0);
  w.watch(2, &m2);
  w.watch(3, &m3);
  w.modulesAndStagingComplete();
  EXPECT_TRUE(hasTrace(w.traces(), "UnicastAgent::doInitVxlanSms bulk download all modules"));
  // The same start may also write the VLAN translation memories, which are taken out here. Runs
  // were already merged before this filter, so a table interrupted by such a write would show up
  // twice: vfi, vlanXlate, vfi becomes vfi, vfi and fails the comparison.
  auto tables = [](Writes const& w) {
    std::vector<std::string> out;
    for (auto const& m : w.memories) {
      if (m != "vlanXlate" && m != "vlanXlateEcc" && m != "egrVlanXlate") out.push_back(m);
    }
    return out;
  };
  std::vector<std::string> const five{"vfi", "egrVfi", "sourceVp", "ingVtap", "egrVtap"};
  // Five names also prove a single pass, because a second download would append the same five
  // names again.
  EXPECT_EQ(tables(m0), five);
  EXPECT_EQ(tables(m2), five);
  EXPECT_TRUE(m3.memories.empty());
  EXPECT_TRUE(hasTrace(w.traces(), "no bulk download to module 3: not an attached switch module"));
  // A second start changes nothing and downloads nothing.
  Writes again;
  w.watch(0, &again);
  // The gate is already true at this point, so setting it again must not reach the download step.
  w.agent->readyToInitVxlanSmsIs(true);
  w.host.runUntilIdle();
  EXPECT_TRUE(again.memories.empty());
}

TEST(UnicastStart, theSecondOfTheTwoGatesRunsTheWorkOnce) {
  // Both orders of the gates are run against the same expectations, each in a fresh world. The
  // first gate may only trace, and the second does the work whichever it is.
  for (bool stagingFirst : {false, true}) {
    VxlanWorld w;
    w.insert(0);
    // The insertion has recorded calls of its own, such as the MAC helper's insert. They are
    // dropped so that the list holds what the gates cause.
    w.calls.clear();
    if (stagingFirst) {
      w.agent->l2xStagingCompleteIs(true);
      EXPECT_TRUE(hasTrace(w.traces(),
                           "UnicastAgent::handleModulesComplete modulesComplete: 0 l2xStagingComplete: 1"));
    } else {
      w.agent->processModuleComplete();
      EXPECT_TRUE(hasTrace(w.traces(),
                           "UnicastAgent::handleModulesComplete modulesComplete: 1 l2xStagingComplete: 0"));
      // The module report has effects of its own that do not wait for staging: the staging side
      // learns that the early modules are in, and the offset mask is cleared.
      EXPECT_TRUE(w.staging->allPreInitModulesRcvd());
      EXPECT_EQ(w.agent->offsetMask(), 0u);
    }
    EXPECT_TRUE(w.calls.empty());
    EXPECT_FALSE(w.agent->dot1xHelper());
    if (stagingFirst) {
      w.agent->processModuleComplete();
    } else {
      w.agent->l2xStagingCompleteIs(true);
    }
    // The MAC state machine start reconciles first; the VLAN translation managers are told last.
    EXPECT_EQ(w.calls, (Calls{"mac mlagHostTable", "mac reconcile", "mac processModuleComplete"}));
    EXPECT_TRUE(w.agent->dot1xHelper());
    EXPECT_TRUE(w.agent->mcastMacAddrSm());
    EXPECT_TRUE(w.helper->l2ModEventSm()->initialized());
    EXPECT_TRUE(w.staging->l2mcIdAllRecoveredFromL2x());
    EXPECT_TRUE(w.staging->stagingComplete());
    EXPECT_TRUE(w.agent->readyToInitVxlanSms());
    EXPECT_TRUE(
        hasTrace(w.traces(), "UnicastAgent::doInitL2xSms intaintiating macAddrSm and mcastMacAddrSm"));
    // A repeated report traces and clears the offset mask again, nothing more.
    w.calls.clear();
    // A nonzero mask is put in first, because the mask is already 0 from the first report and a 0
    // afterwards would otherwise prove nothing.
    w.agent->offsetMaskIs(0x30);
    w.agent->processModuleComplete();
    EXPECT_EQ(w.agent->offsetMask(), 0u);
    EXPECT_TRUE(w.calls.empty());
  }
}

// By name the four start-up gates are read and set through their setters: a change runs the gate's step
// once, and setting a gate to the value it has runs nothing (modulesComplete set again does not run
// handleModulesComplete); a value of another type, or none, is the type error naming the gate.
TEST(UnicastStart, theGatesAreSetByNameAndTheValueAGateHasRunsNothing) {
  VxlanWorld w;
  w.insert(0);
  using Op = Qit::GenericIf::AttributeOp;
  Qit::Ptr<Qit::GenericIf> const g = UnicastTest::agentIf(w.agent);
  // Returns the outcome as text, "done" or "type mismatch: " and the gate's name, so that accepted
  // and refused values are compared in the same way.
  auto set = [&](char const* gate, Qit::Ptr<Qit::GenericIf> const& value) {
    return TestSupport::setByName(g, gate, value);
  };
  auto read = [&](char const* gate) {
    return g->attributeOp(Op(g->attributeId(gate), Op::read), nullptr, nullptr)->valueAs<bool>();
  };
  auto const yes = Qit::genericIfValue(true);
  w.calls.clear();
  EXPECT_EQ(set("l2xStagingComplete", yes), "done");
  EXPECT_TRUE(
      hasTrace(w.traces(), "UnicastAgent::handleModulesComplete modulesComplete: 0 l2xStagingComplete: 1"));
  // One gate is open and the other still closed, so the trace above is the whole effect.
  EXPECT_TRUE(w.calls.empty());
  EXPECT_EQ(set("modulesComplete", yes), "done");
  EXPECT_FALSE(w.calls.empty()) << "the second gate runs the start-up work";
  EXPECT_TRUE(w.agent->readyToInitL2xSms());
  EXPECT_TRUE(w.agent->readyToInitVxlanSms());
  w.calls.clear();
  // Taken after start-up has settled. The loop below makes four sets per gate that must leave both
  // this number and the empty call list unchanged, which covers steps that only trace as well as
  // those that call a manager.
  std::size_t const traced = w.traces().size();
  for (char const* gate :
       {"l2xStagingComplete", "modulesComplete", "readyToInitL2xSms", "readyToInitVxlanSms"}) {
    EXPECT_TRUE(read(gate)) << gate;
    EXPECT_EQ(set(gate, yes), "done") << gate;
    // A U32 of 1 is not converted to true. The refused value and the null after it must also leave
    // the gate as it was, which the read at the end of the loop checks.
    EXPECT_EQ(set(gate, Qit::genericIfValue(Qit::U32(1))), std::string("type mismatch: ") + gate);
    EXPECT_EQ(set(gate, nullptr), std::string("type mismatch: ") + gate);
    EXPECT_TRUE(read(gate)) << gate;
  }
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(w.calls.empty()) << w.calls.front();
  EXPECT_EQ(w.traces().size(), traced) << "a gate set to its value runs no step";
}

TEST(UnicastStart, withoutAModuleTheMacMachinesWaitAndTheChipStepsAreSkipped) {
  VxlanWorld w;
  w.modulesAndStagingComplete();
  // Both gates are open, yet the MAC machines need a module as well. The 802.1X helper does not
  // depend on one and is already there, so start-up has run and has left out just the steps that
  // need a chip.
  EXPECT_FALSE(w.agent->readyToInitL2xSms());
  EXPECT_TRUE(w.agent->dot1xHelper());
  EXPECT_TRUE(hasTrace(w.traces(), "UnicastAgent::handleModulesComplete fapType: 0"));
  EXPECT_FALSE(w.agent->readyToInitVxlanSms());
  // The first module in starts the MAC state machines, and, VXLAN supported and a chip recorded, the VXLAN
  // machines.
  w.insert(0);
  // No gate is touched again: the insertion itself picks up the start that was left waiting.
  EXPECT_TRUE(w.agent->readyToInitL2xSms());
  EXPECT_TRUE(w.agent->readyToInitVxlanSms());
}

TEST(UnicastStart, theVlanTranslationTablesAreDownloadedWhenTheChipHasThem) {
  VxlanWorld w;
  // Set before the insertion, on the record found by model 8 and name "chip0". The flag belongs to
  // the chip and is separate from the aggregate vlanXlateSupported used for the feature machines.
  KeldaCentral::keldaAttributes()->chipIs(KeldaCentral::ChipInfo(8, "chip0"))->vlanXlateTableIs(true);
  w.insert(0);
  Writes m0;
  w.watch(0, &m0);
  w.calls.clear();
  w.modulesAndStagingComplete();
  EXPECT_EQ(w.calls, (Calls{"mac mlagHostTable", "mac reconcile", "mac processModuleComplete",
                            "vlanXlate hwReady", "egrVlanXlate hwReady"}));
  // Guards the two index reads below. Only the first two memories are compared, because the VXLAN
  // tables are written by the same start and come after them.
  ASSERT_GE(m0.memories.size(), 2u);
  EXPECT_EQ(m0.memories[0], "vlanXlate");
  EXPECT_EQ(m0.memories[1], "egrVlanXlate");
}

TEST(UnicastStart, theEndOfStartUpMakesTheFeatureMachinesTheChipAttributesAskFor) {
  struct Case {
    bool vfiForwarding, vlanXlate, subIntf;
    Calls made;  // by the end of start-up
    Calls late;  // by a module inserted afterwards
  };
  // The entries ending in 0 and 1 show that a machine is made uninitialized and is switched on in
  // a separate step. The sub-interface machine differs: its helper updates the hardware status
  // between its making and its initialization.
  Calls const switchIntf{"switchIntf made", "switchIntf initialized 0", "switchIntf initialized 1"};
  Calls const vlanXlate{"vlanMapping made",   "vlanMapping initialized 0",   "vlanMapping initialized 1",
                        "flowVlanXlate made", "flowVlanXlate initialized 0", "flowVlanXlate initialized 1"};
  Calls const subIntf{"subIntfPortVT made", "subIntfHelper made", "subIntf made",
                      "subIntfHelper updateHwStatus 1", "subIntf initialized 1"};
  // Concatenates in the order given. With all three features on, the expected list is 3 + 6 + 5 =
  // 14 calls, which states that the features are set up one after another and not interleaved.
  auto join = [](std::initializer_list<Calls> parts) {
    Calls out;
    for (auto const& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // A late module does not repeat the making, it only initializes again or reports the module. In
  // the last row the late list is written out because it is no plain concatenation: the
  // sub-interface call falls between the two switchIntf calls, and vlanMapping comes last.
  Case const cases[] = {
      {false, false, false, {}, {}},
      {true, false, false, switchIntf, {"switchIntf initialized 1", "switchIntf initialized 1"}},
      {false, true, false, vlanXlate, {"vlanMapping initialized 1"}},
      {false, false, true, subIntf, {"subIntf module 1"}},
      {true,
       true,
       true,
       join({switchIntf, vlanXlate, subIntf}),
       {"switchIntf initialized 1", "subIntf module 1", "switchIntf initialized 1",
        "vlanMapping initialized 1"}},
  };
  for (auto const& c : cases) {
    // Prints the three flags as digits, for example 101 for VFI forwarding and sub-interfaces, so
    // that a failure names its row.
    SCOPED_TRACE(testing::Message() << c.vfiForwarding << c.vlanXlate << c.subIntf);
    VxlanWorld w;
    auto* aggr = KeldaCentral::keldaAttributes()->aggrChip();
    // All three flags are assigned in every row, false ones too, so a row does not lean on what an
    // earlier one set.
    aggr->vfiForwardingIs(c.vfiForwarding);
    aggr->vlanXlateSupportedIs(c.vlanXlate);
    aggr->subIntfSupportedIs(c.subIntf);
    w.insert(0);
    // Inserting a module before start-up makes no feature machine; they wait for the gates.
    EXPECT_TRUE(w.machineCalls.empty());
    w.modulesAndStagingComplete();
    // The VXLAN start follows, from its VTEP helper on.
    Calls const made(w.machineCalls.begin(),
                     std::find(w.machineCalls.begin(), w.machineCalls.end(), "vtepHelper"));
    EXPECT_EQ(made, c.made);
    w.machineCalls.clear();
    w.insert(1);
    EXPECT_EQ(w.machineCalls, c.late);

    // In every case: the layer-3 interface table and machine and the QoS trust machine.
    auto const& table = w.agent->ozoL3IntfTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->name(), "ozoL3IntfTable");
    EXPECT_TRUE(table->flag());
    auto const& l3 = w.agent->ozoL3IntfSm();
    ASSERT_TRUE(l3);
    EXPECT_EQ(l3->table(), table);
    EXPECT_EQ(l3->bridgingConfig(), w.agent->bridgingConfig());
    EXPECT_EQ(l3->vlanIntfStatusDir(), w.agent->vlanIntfStatusDir());
    EXPECT_FALSE(l3->l3IndexDir());
    EXPECT_FALSE(l3->qitFwkActivity());
    EXPECT_TRUE(l3->internalVlanNeeded());
    ASSERT_TRUE(w.agent->qosTrustStatusSm());
    EXPECT_EQ(w.agent->qosTrustStatusSm()->trustStatus(), w.agent->qosTrustStatusAllLocal());
    // The machine has to exist exactly when its attribute is set, so the false rows check that it
    // is absent.
    EXPECT_EQ(static_cast<bool>(w.agent->switchIntfSm()), c.vfiForwarding);
    if (c.vfiForwarding) {
      EXPECT_EQ(w.switchIntfArgs.first, Qit::activityManager()->clock());
    }
    EXPECT_EQ(static_cast<bool>(w.agent->hwIntVlanToTagStatusDir()), c.subIntf);
    if (c.subIntf) {
      auto const& dir = w.agent->hwIntVlanToTagStatusDir();
      EXPECT_EQ(dir->name(), "hwIntVlanMapStatus");
      EXPECT_EQ(dir->parent(), w.agent.ptr());
      EXPECT_EQ(w.subIntfHelperArgs.name, "subIntfHelper");
      EXPECT_EQ(w.subIntfHelperArgs.subIntfPortVTSm, w.agent->subIntfPortVTSm());
      EXPECT_EQ(w.subIntfArgs.hwIntVlanToTagStatusDir.ptr(), dir.ptr());
      EXPECT_EQ(w.subIntfArgs.ozoL3IntfTable.ptr(), table.ptr());
      EXPECT_EQ(w.subIntfArgs.subIntfOzoHelper, w.agent->subIntfOzoHelper());
      EXPECT_EQ(w.subIntfArgs.fcsd.ptr(), w.host.fcsd());
      // The removers by name: each hands its child back detached, then nothing.
      using Op = Qit::GenericIf::AttributeOp;
      // Reaches a remover through the same read operation as a gate, but with an empty argument
      // list in place of null. A null result becomes the text "null", so the second removal can be
      // compared like the first.
      auto del = [&](char const* member) -> std::string {
        Qit::Ptr<Qit::GenericIf> const g = UnicastTest::agentIf(w.agent);
        Qit::Ptr<Qit::GenericIf> const got =
            g->attributeOp(Op(g->attributeId(member), Op::read), nullptr,
                           new Qit::GenericIf::List(std::vector<Qit::Ptr<Qit::GenericIf>>()));
        return got ? std::string(got->strRep()) : std::string("null");
      };
      // A pointer of the test's own keeps the directory alive after the agent has let go of it, so
      // that its cleared parent can still be read below.
      Qit::Ptr<Ozo::SubIntfIntVlanToTagMapStatusDir> const held = dir;
      EXPECT_NE(del("subIntfOzoHelperDel"), "null");
      EXPECT_FALSE(w.agent->subIntfOzoHelper());
      EXPECT_EQ(del("subIntfOzoHelperDel"), "null");
      EXPECT_NE(del("hwIntVlanToTagStatusDirDel"), "null");
      EXPECT_FALSE(w.agent->hwIntVlanToTagStatusDir());
      EXPECT_EQ(held->parent(), nullptr);
      EXPECT_EQ(del("hwIntVlanToTagStatusDirDel"), "null");
    }
  }
}

TEST(UnicastStart, theLayerThreeAndQosMachinesAreKeptForTheSameInputs) {
  VxlanWorld w;
  Qit::Ptr<OzoL3Intf::Table> table = new OzoL3Intf::Table("t", true);
  // Made without an activity configuration, so finding one in it after the next call shows that
  // the kept machine was updated in place.
  auto first = w.agent->ozoL3IntfSmIs(nullptr, nullptr, nullptr, nullptr, table, true);
  // Another activity configuration is handed to the kept machine.
  Qit::Ptr<Qit::ActivityConfig> activity = new Qit::ActivityConfig(Qit::activityManager()->clock());
  EXPECT_EQ(w.agent->ozoL3IntfSmIs(activity, nullptr, nullptr, nullptr, table, true), first);
  EXPECT_EQ(first->qitFwkActivity(), activity);
  // The table is the one input that differs from the call before, and it alone is enough for a new
  // machine. The old one is still held by first, which lets the next check see that its
  // notifications were left on.
  auto second =
      w.agent->ozoL3IntfSmIs(activity, nullptr, nullptr, nullptr, new OzoL3Intf::Table("u", true), true);
  EXPECT_NE(second, first);
  EXPECT_TRUE(first->hasNotificationActive()) << "released, not switched off";

  Qit::Ptr<Qit::Dir const> dir = new Qit::Dir("slice");
  auto trust = w.agent->qosTrustStatusSmIs(dir, nullptr);
  // Same directory and same empty status give the same machine back. Below, the directory stays
  // and only the status changes, which is enough to replace it.
  EXPECT_EQ(w.agent->qosTrustStatusSmIs(dir, nullptr), trust);
  Qit::Ptr<Qit::Entity> status = new Qit::Dir("allLocal");
  EXPECT_NE(w.agent->qosTrustStatusSmIs(dir, status), trust);
}

TEST(UnicastStart, theMacStartBuildsTheMacAddressMachineOverTheAgentsInputs) {
  VxlanWorld w;
  // Both inputs must be bound before the gates open, since the start is what builds the machine
  // and hands them over.
  w.agent->l2RibInputDirIs(new Qit::Dir("inputDir"));
  w.agent->nonAgingMacStatusIs(new Ozo::NonAgingStatus(Qit::Name("nonAging")));
  w.insert(0);
  w.modulesAndStagingComplete();
  auto const& tunnels = w.agent->swTunnelGroupIdManager();
  ASSERT_TRUE(tunnels);
  EXPECT_EQ(tunnels->fcsd().ptr(), w.host.fcsd());
  auto const& sm = w.agent->macAddrSm();
  ASSERT_TRUE(sm);
  EXPECT_TRUE(sm->initialized());
  using In = Ozo::MacAddrSm;
  // Most expected values are read back from the agent, so a pair checks that machine and agent
  // hold the same object. The multicast data is expected to be empty.
  std::pair<In::Input, Ozo::MachineInput> const inputs[] = {
      {In::fcsd, w.agent->fcsd()},
      {In::multicastData, nullptr},
      {In::bridgingStatus, w.agent->bridgingStatus()},
      {In::macAddrSmHelper, w.agent->macAddrSmHelper()},
      {In::localDynamicHostTable, w.agent->localDynamicHostTable()},
      {In::l2RibOutput, w.agent->l2RibOutput()},
      {In::swTunnelGroupIdManager, tunnels},
  };
  for (auto const& [which, expected] : inputs) EXPECT_EQ(sm->input(which), expected) << which;
  // Two empty inputs compare equal, as the multicast pair shows, so this check is needed to rule
  // out that the host table matched merely because neither side had one.
  EXPECT_TRUE(w.agent->localDynamicHostTable());
  EXPECT_EQ(sm->nonAgingMacStatus(), w.agent->nonAgingMacStatus());
  EXPECT_EQ(sm->dot1xHelper(), w.agent->dot1xHelper());
}

TEST(UnicastStart, theVxlanStartBuildsItsHelpersAndMachinesInOrder) {
  for (bool vfiForwarding : {false, true}) {
    SCOPED_TRACE(vfiForwarding ? "VFI forwarding" : "no VFI forwarding");
    VxlanWorld w;
    // Has to precede the start: the flag reaches the VNI helper as 1 or 0 and decides whether the
    // VTEP group machine is made.
    KeldaCentral::keldaAttributes()->aggrChip()->vfiForwardingIs(vfiForwarding);
    // Tunnel records of type 1 only.
    Qit::Ptr<Ozo::OzoTunnelConfigDir> configs = new Ozo::OzoTunnelConfigDir("configDir");
    // With a type-1 configuration and no other record, the lookups that find nothing are tested
    // too: the status of type 1 and both inputs of type 8 must come out empty.
    Qit::Ptr<Ozo::OzoTunnelConfig> vtepConfig = new Ozo::OzoTunnelConfig("1");
    configs->tunnelConfigIs(1, vtepConfig);
    w.agent->tunnelConfigDirIs(configs);
    auto const remoteMacs = w.agent->remoteMacInfoDirIs(Qit::Name("remoteMacInfoDir"));
    remoteMacs->vniInfoIs(Qit::Name("vniInfo"));
    remoteMacs->tunnelLearnEventIs(Qit::Name("tunnelLearnEvent"));
    auto const vxlanInfo = w.agent->vxlanInfoIs(Qit::Name("vxlanInfo"));
    auto const vtepConfigs = w.agent->vtepConfigDirIs(Qit::Name("vtepConfigDir"));
    Qit::Ptr<Vxlan::VxlanHwStatusDir> const hwStatus = new Vxlan::VxlanHwStatusDir(Qit::Name("status"));
    w.agent->vxlanHwStatusDirIs(hwStatus);
    w.insert(0);
    w.machineCalls.clear();
    w.modulesAndStagingComplete();
    ASSERT_TRUE(w.agent->readyToInitVxlanSms());
    Calls vxlan;
    for (auto const& c : w.machineCalls) {
      // rfind with position 0 matches at the start of the text only. "vxlanSwitchIntf made"
      // therefore stays in the list, while "subIntfHelper made" falls under the subIntf prefix and
      // is dropped.
      bool const endOfStartUp = c.rfind("switchIntf", 0) == 0 || c.rfind("vlanMapping", 0) == 0 ||
                                c.rfind("flowVlanXlate", 0) == 0 || c.rfind("subIntf", 0) == 0;
      if (!endOfStartUp) vxlan.push_back(c);
    }
    // The order follows what the later machines take in: the VNI helper, whose config and status
    // are checked below, precedes vxlanHelperVni, and the L2 control machine comes last because it
    // is given both the VTI status machine and the VXLAN VNI machine.
    EXPECT_EQ(vxlan, (Calls{"vtepHelper", "helperVtep made", "helperVni made", "nativeVlanList made",
                            "vxlanSwitchIntf made", "vxlanSwitchIntf initialized 1", "vxlanHelperVni made",
                            "vxlanVtiStatusSm", "vxlanVtiStatus made", "vxlanVtiStatus state",
                            "vxlanVtiStatus initialized 1", "vxlanL2 made", "vxlanL2 state"}));
    auto const& a = w.vxlanHelperVniArgs;
    EXPECT_EQ(a.config, w.agent->helperVni()->config());
    EXPECT_EQ(a.status, w.agent->helperVni()->status());
    EXPECT_EQ(a.vfiForwarding, vfiForwarding ? 1u : 0u);
    EXPECT_EQ(a.nativeVlanList, w.agent->nativeVlanList());
    EXPECT_EQ(w.agent->helperVtep()->vxlanL2State(), w.agent->vxlanL2State());
    // The recorder keeps plain addresses, so both sides are compared as void pointers: this is a
    // check of identity, not of contents.
    EXPECT_EQ(w.vxlanL2Args.first, static_cast<void const*>(w.agent->vxlanVtiStatusSm().ptr()));
    EXPECT_EQ(w.vxlanL2Args.second, static_cast<void const*>(w.agent->vxlanHelperVniSm().ptr()));

    // The forwarding library's machines: which ones are initialized, and the VTEP group machine only
    // without VFI forwarding.
    auto const& central = w.agent->ozoVxlanCentralSm();
    ASSERT_TRUE(central && w.agent->ozoVniSm() && w.agent->ozoVxlanMacAddrSm() && w.agent->ozoVtepSm());
    ASSERT_TRUE(w.agent->ozoVxlanBumStatusSm() && w.agent->ozoVxlanControllerMacAddrSm());
    EXPECT_TRUE(central->initialized());
    EXPECT_TRUE(w.agent->ozoVniSm()->initialized());
    EXPECT_TRUE(w.agent->ozoVxlanMacAddrSm()->initialized());
    EXPECT_TRUE(w.agent->ozoVtepSm()->initialized());
    // The flood machine is made with the others but is the one left uninitialized by the start.
    EXPECT_FALSE(w.agent->ozoVxlanBumStatusSm()->initialized());
    EXPECT_TRUE(w.agent->ozoVxlanControllerMacAddrSm()->initialized());
    // The central machine is told the same decision that governs the group machine, so the two
    // must agree: supported and present, or unsupported and absent.
    EXPECT_EQ(central->vtepGroupSupported(), !vfiForwarding);
    EXPECT_EQ(static_cast<bool>(w.agent->ozoVtepGroupSm()), !vfiForwarding);
    if (!vfiForwarding) {
      EXPECT_TRUE(w.agent->ozoVtepGroupSm()->initialized());
      // No tunnel records of type 8: both inputs empty.
      EXPECT_FALSE(w.agent->ozoVtepGroupSm()->inputs().at(5));
      EXPECT_FALSE(w.agent->ozoVtepGroupSm()->inputs().at(6));
    }
    // The VTEP machine takes the type-1 tunnel configuration (no status of that type: empty), the VTEP
    // helper and the software tunnel group ids.
    auto const& vtep = w.agent->ozoVtepSm()->inputs();
    // Guards the fixed positions read below, the highest being 10.
    ASSERT_EQ(vtep.size(), 11u);
    EXPECT_EQ(vtep[1], Ozo::MachineInput(vxlanInfo));
    EXPECT_EQ(vtep[3], Ozo::MachineInput(vtepConfigs));
    EXPECT_EQ(vtep[6], Ozo::MachineInput(remoteMacs->tunnelLearnEvent()));
    EXPECT_EQ(vtep[7], Ozo::MachineInput(vtepConfig));
    EXPECT_FALSE(vtep[8]);
    EXPECT_EQ(vtep[9], Ozo::MachineInput(w.agent->helperVtep()));
    EXPECT_EQ(vtep[10], Ozo::MachineInput(w.agent->swTunnelGroupIdManager()));
    // The flood machine and the central machine share the hardware status's flood status: a remote VTEP
    // added to it is seen through both.
    ASSERT_TRUE(hwStatus->bumStatus());
    // The cast gives null if that input is of another type, which the assertion below turns into a
    // failure before either pointer is used.
    auto const* floodSeen =
        dynamic_cast<Vxlan::BumStatus const*>(w.agent->ozoVxlanBumStatusSm()->inputs().at(5).ptr());
    auto const* centralSeen = dynamic_cast<Vxlan::BumStatus const*>(central->inputs().at(4).ptr());
    ASSERT_TRUE(floodSeen && centralSeen);
    EXPECT_EQ(central->inputs().at(3), Ozo::MachineInput(hwStatus));
    auto const vtepAddr = Nexo::IpAddr::fromString("192.0.2.7");
    // Written through the hardware status and read through each machine's input. A machine holding
    // a copy made at start-up would not see the new VTEP.
    hwStatus->bumStatus()->floodVtepIs(vtepAddr, true);
    EXPECT_TRUE(floodSeen->floodVtep(vtepAddr));
    EXPECT_TRUE(centralSeen->floodVtep(vtepAddr));
    // The VNI machine reads the remote MAC directory's VNI information.
    ASSERT_TRUE(remoteMacs->vniInfo());
    EXPECT_EQ(w.agent->ozoVniSm()->inputs().at(2), Ozo::MachineInput(remoteMacs->vniInfo()));
    // The QoS trust machine of the end of start-up is kept.
    EXPECT_TRUE(w.agent->qosTrustStatusSm());
  }
}

// A control machine its factory does not make (an input it needs is missing) is traced and left out; the
// start-up goes on with the forwarding library's machines.
TEST(UnicastStart, theVxlanStartGoesOnWithoutAnL2ControlMachineItsFactoryDidNotMake) {
  VxlanWorld w;
  // Starts from the factories in force and replaces one entry, so the other machines are made as
  // usual. It must be installed before the gates open, when the factories are asked.
  KeldaL2::UnicastMachineFactories f = KeldaL2::unicastMachineFactories();
  std::size_t asked = 0;
  f.vxlanL2 = [&asked](KeldaL2::UnicastAgent&, KeldaL2::VxlanVtiStatusSmIf*, OzoHelper::OzoHelperVniSm*) {
    ++asked;
    return Qit::Ptr<KeldaL2::VxlanL2SmIf>();
  };
  KeldaL2::unicastMachineFactoriesIs(f);
  w.insert(0);
  w.modulesAndStagingComplete();
  ASSERT_TRUE(w.agent->readyToInitVxlanSms());
  // The factory was asked once and its empty answer accepted: the start does not try again.
  EXPECT_EQ(asked, 1u);
  EXPECT_FALSE(w.agent->vxlanL2Sm());
  EXPECT_TRUE(hasTrace(w.traces(), "no VXLAN L2 control machine: an input it needs is missing"));
  EXPECT_TRUE(w.agent->ozoVtepSm() && w.agent->ozoVtepSm()->initialized());
}

TEST(UnicastStart, aSwitchModuleNeedsTheMacTableShadowOnceTheHelperTookIt) {
  VxlanWorld w;
  // Leaves the helper without a shadow table. The two insertion steps are then called directly, so
  // that the first runs normally and the assertion is pinned to the second.
  w.helper->makeShadow = false;
  auto const info = w.module(0);
  w.agent->preHandleModuleInsertion(info, w.cop(0));
  EXPECT_QIT_ASSERT(w.agent->postHandleModuleInsertion(info, w.cop(0)), "macAddrSmHelper()->macTblShadow()");
}

TEST(UnicastStart, standbyMarksTheDmaDeviceDownAndUpBeforeTheCommandRingTakesTheModule) {
  for (bool standby : {false, true}) {
    VxlanWorld w;
    w.agent->startedAsStandbyIs(standby);
    // The driver's call list is shared rather than owned by the world, so it is emptied before the
    // insertion that is measured.
    KeldaCommon::L2ModDmaDrv::reset();
    w.insert(0);
    using Call = KeldaCommon::L2ModDmaDrv::Call;
    // The second field is the up or down mark. A standby start gives up, down, up for module 0, an
    // ordinary start a single up.
    auto const expected = standby ? std::vector<Call>{{0, true, true}, {0, false, true}, {0, true, true}}
                                  : std::vector<Call>{{0, true, true}};
    EXPECT_EQ(KeldaCommon::L2ModDmaDrv::calls(), expected) << standby;
    // The managers see the same insertion calls in the same order in both cases; standby changes
    // the driver calls alone.
    EXPECT_EQ(w.calls,
              (Calls{"mac insert 0", "vlanXlate insert 0", "egrVlanXlate insert 0", "vtap insert 0"}));
  }
}

TEST(UnicastStart, theMacStartRegistersTheLocalDynamicSourceWithTheLayerTwoRib) {
  VxlanWorld w;
  // The layer-2 RIB's input directory, as the mounts bind it.
  w.agent->l2RibInputDirIs(new Qit::Dir("inputDir"));
  w.insert(0);
  w.modulesAndStagingComplete();
  EXPECT_TRUE(hasTrace(w.traces(), "doInitL2Rib"));
  auto const& sde = w.agent->localDynamicSde();
  ASSERT_TRUE(sde);
  ASSERT_TRUE(w.agent->l2RibInputDir());
  // The directory entry and the agent's own pointer must be the same object, so what the agent
  // sets on the source is what a reader of the directory sees.
  EXPECT_EQ(w.agent->l2RibInputDir()->entityRef("localDynamic"), sde);
  EXPECT_EQ(sde->hostTableQuillPath(), "bridging/l2Rib/localDynamic/hostInput");
  EXPECT_EQ(sde->hostTableLen(), 65536u);
  EXPECT_EQ(sde->source(), 8u);
  EXPECT_TRUE(sde->initialized());
  // One collection name, two capacities: the table this agent writes and the one it reads.
  ASSERT_TRUE(w.agent->localDynamicHostTable());
  ASSERT_TRUE(w.agent->l2RibOutput());
  EXPECT_EQ(w.agent->localDynamicHostTable()->hostCapacity(), 65536u);
  EXPECT_EQ(w.agent->l2RibOutput()->hostCapacity(), 16384u);
  auto const& mounts = QitQuill::tableStore(w.host.entityManager())->mounts;
  std::vector<std::tuple<std::string, Qit::U32, Qit::U32>> l2Rib;
  // Collects path, mode and first collection size in mount order, limited to the layer-2 RIB
  // paths. Each size must agree with the capacity checked above: 65536 for the table written,
  // 16384 for the one read.
  for (auto const& m : mounts) {
    if (m.path.rfind("bridging/l2Rib/", 0) == 0)
      l2Rib.emplace_back(m.path, m.info.mode(), m.info.collectionInfo().at(0).size);
  }
  EXPECT_EQ(l2Rib, (std::vector<std::tuple<std::string, Qit::U32, Qit::U32>>{
                       {"bridging/l2Rib/localDynamic/hostInput", 0, 65536},
                       {"bridging/l2Rib/hostOutput", 3, 16384}}));
}

TEST(UnicastStart, withoutTheLayerTwoRibInputDirectoryTheSourceIsLeftUnregistered) {
  VxlanWorld w;
  // States the precondition: a world that came with the directory would make the rest of the test
  // meaningless.
  ASSERT_FALSE(w.agent->l2RibInputDir());
  w.insert(0);
  w.modulesAndStagingComplete();
  EXPECT_TRUE(hasTrace(w.traces(), "no layer-2 RIB source entry \"localDynamic\": source not registered"));
  EXPECT_FALSE(w.agent->localDynamicSde());
  // Only the registration is skipped. Both host tables are still set up, and the start-up runs to
  // its end.
  EXPECT_TRUE(w.agent->localDynamicHostTable());
  EXPECT_TRUE(w.agent->l2RibOutput());
}

}  // namespace
