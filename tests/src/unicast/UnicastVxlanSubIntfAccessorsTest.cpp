// The unicast agent's accessors of the VXLAN L2 control machine, of the forwarding library's VXLAN machines
// and of the layer-3 interface, sub-interface and flex-counter helpers, and the same accessors by name.
#include "src/unicast/helpers/UnicastAccessors.h"

namespace {

// ---- the VXLAN L2 control machine ----

using KeldaL2::VxlanL2SmArgs;

// Stands in for the real L2 machine and logs the L2 states it is handed, in order, so the test can
// tell a state given once from one given twice, or not at all.
struct L2SmDouble : KeldaL2::VxlanL2SmIf {
  std::vector<Qit::Ptr<KeldaL2::VxlanL2State>> states;
  void vxlanL2StateIs(Qit::Ptr<KeldaL2::VxlanL2State> const& state) override { states.push_back(state); }
};

// Runs in stages over one agent: the keep-or-make rule, delivery of the L2 state, the by-name
// calls, and last the accessors with no factory installed. Later stages rely on what earlier ones
// left held, so their order matters.
TEST(UnicastVxlanHelperAccessors, theL2ControlMachineIsKeptForTheSameTwoPointersAndGivenTheL2StateWhenMade) {
  ChipWorld w;
  // The factory appends one entry per machine it makes, so the size counts builds and back() shows
  // the arguments of the latest one.
  std::vector<VxlanL2SmArgs> made;
  auto install = [&made] {
    KeldaL2::UnicastMachineFactories f;
    f.vxlanL2 = [&made](UnicastAgent&, KeldaL2::VxlanVtiStatusSmIf* vti, OzoHelper::OzoHelperVniSm* vni) {
      made.push_back({vti, vni});
      Qit::Ptr<KeldaL2::VxlanL2SmIf> const sm = new L2SmDouble();
      // The double is handed over switched off, so if it is found active later, that was done
      // after the factory returned it.
      sm->hasNotificationActiveIs(false);
      return sm;
    };
    KeldaL2::unicastMachineFactoriesIs(f);
  };
  install();
  UnicastAgent& agent = *w.agent;
  Qit::Ptr<KeldaL2::VxlanL2State> const state = KeldaL2::vxlanL2StateFactory();
  // Set before any machine is made, because the checks below expect a new machine to receive
  // exactly this state.
  agent.vxlanL2StateIs(state);
  Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf> const vti = new VtiStatusDouble();
  Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf> const otherVti = new VtiStatusDouble();
  // Null configuration and status are enough here: the double never calls the helper, and only the
  // helper's address is compared.
  Qit::Ptr<OzoHelper::OzoHelperVniSm> const vni = new OzoHelper::OzoHelperVniSm(nullptr, nullptr);
  Qit::Ptr<OzoHelper::OzoHelperVniSm> const otherVni = new OzoHelper::OzoHelperVniSm(nullptr, nullptr);
  // The record holds plain pointers, so the four local references above are what keep the objects
  // alive while the agent's machine points at them.
  VxlanL2SmArgs const base{vti.ptr(), vni.ptr()};
  auto is = [&](VxlanL2SmArgs const& a) { return agent.vxlanL2SmIs(a.vxlanVtiStatusSm, a.vxlanHelperVniSm); };
  // Each change replaces one pointer and leaves the other as in base, so a rebuild can be put down
  // to that one input.
  expectKeepOrMake<KeldaL2::VxlanL2SmIf>(
      agent, base, made, is, [&] { return agent.vxlanL2SmDel(); },
      {
          {"vxlanVtiStatusSm", [&](auto& a) { a.vxlanVtiStatusSm = otherVti.ptr(); }},
          {"vxlanHelperVniSm", [&](auto& a) { a.vxlanHelperVniSm = otherVni.ptr(); }},
      },
      true);
  using States = std::vector<Qit::Ptr<KeldaL2::VxlanL2State>>;
  // The cast is to a reference, so a machine that is not the double throws instead of being
  // misread. The list is returned as a copy, a snapshot of the moment of the call.
  auto statesOf = [](Qit::Ptr<KeldaL2::VxlanL2SmIf> const& sm) {
    return dynamic_cast<L2SmDouble const&>(*sm).states;
  };
  // Made, it is given the L2 state once; kept, not again; a new VTI status machine makes a new one, given
  // the L2 state again.
  auto const held = is(base);
  // Same two pointers, same machine. This second call matters for the next check: had it passed
  // the state on again, the list would hold two entries instead of one.
  EXPECT_EQ(is(base), held);
  EXPECT_EQ(statesOf(held), States{state});
  auto const again = agent.vxlanL2SmIs(otherVti.ptr(), vni.ptr());
  EXPECT_NE(again, held);
  EXPECT_EQ(statesOf(again), States{state});
  // The builder hands over the L2 state just as the accessor does, although the machine it returns
  // is not the one the agent holds.
  auto const built = agent.newVxlanL2Sm(vti.ptr(), vni.ptr());
  EXPECT_EQ(statesOf(built), States{state});
  EXPECT_EQ(agent.vxlanL2Sm(), again) << "a builder stores nothing";
  // The builder's call was the last to reach the factory, with vti and vni, so the newest entry
  // equals base and not the otherVti pair made before it.
  EXPECT_EQ(made.back(), base);

  // By name only the machines the agent holds (or none) are taken: the machine keeps their addresses.
  agent.vxlanVtiStatusSmIs(vti);
  agent.vxlanHelperVniSmIs(vni);
  Items const items = {v(vti), v(vni)};
  struct Row {
    char const* member;
    Items args;
    std::string result;
    std::size_t builds;
  };
  // A machine returned by name has the same text whichever one it is, so the text alone cannot
  // tell a kept machine from a new one. The build counts in the rows do that.
  std::string const machine = "Qit::PtrInterface";
  // The rows run in order on one agent. The first builds, since the held machine was made over
  // otherVti; the second finds the same pair and keeps it. Refused calls build nothing. A null
  // helper is accepted and, being a different input, builds again. Of the two removals the first
  // returns the machine and the second finds none.
  Row const rows[] = {
      {"vxlanL2SmIs", items, machine, 1},
      {"vxlanL2SmIs", items, machine, 0},
      {"vxlanL2SmIs", {v(vti)}, "type mismatch: vxlanHelperVniSm", 0},
      {"vxlanL2SmIs", {v(vni), v(vni)}, "type mismatch: vxlanVtiStatusSm", 0},
      {"vxlanL2SmIs", oneMore(items), "unexpected argument for vxlanL2SmIs", 0},
      {"vxlanL2SmIs", {v(otherVti), v(vni)}, "vxlanVtiStatusSm: not the agent's VTI status machine", 0},
      {"vxlanL2SmIs", {v(vti), v(Qit::Ptr<OzoHelper::OzoHelperVniSm>())}, machine, 1},
      {"newVxlanL2Sm", items, machine, 1},
      {"newVxlanL2Sm", {v(vti), v(otherVni)}, "vxlanHelperVniSm: not the agent's VNI bridging helper", 0},
      {"newVxlanL2Sm", {}, "type mismatch: vxlanVtiStatusSm", 0},
      {"vxlanL2SmDel", {}, machine, 0},
      {"vxlanL2SmDel", {}, "null", 0},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    // Taken before the call, so that builds is the difference made by this row alone and not a
    // running total.
    std::size_t const before = made.size();
    EXPECT_EQ(byName(&agent, r.member, r.args), r.result);
    EXPECT_EQ(made.size(), before + r.builds);
  }
  // The last row that built was newVxlanL2Sm with vti and vni. The null-helper build came before
  // it, and the refused calls and removals after it left no entry.
  EXPECT_EQ(made.back(), base);

  // Without a factory there is nothing to make: the builder gives null, the accessor the range error, and
  // the attribute keeps what it held.
  agent.vxlanL2SmIs(vti.ptr(), vni.ptr());
  auto const kept = agent.vxlanL2Sm();
  KeldaL2::unicastMachineFactoriesIs({});
  EXPECT_FALSE(agent.newVxlanL2Sm(otherVti.ptr(), vni.ptr()));
  // It has to be called with otherVti: with the held pair the accessor would return the machine it
  // keeps and never need a factory, so nothing would be thrown.
  EXPECT_THROW(agent.vxlanL2SmIs(otherVti.ptr(), vni.ptr()), Qit::RangeException);
  EXPECT_EQ(agent.vxlanL2Sm(), kept);
}

// ---- the forwarding library's VXLAN machines ----

using Machine = Ozo::VXLAN::VxlanMachine;
using MachineInputs = std::vector<Ozo::MachineInput>;

// Turns a pointer to any of the three machine types into one to their common base, so that their
// accessors fit the same function signatures in OzoMachine. A null pointer stays null, which the
// checks after a removal depend on.
template <class M>
Qit::Ptr<Machine> machineOf(Qit::Ptr<M> const& sm) {
  return Qit::Ptr<Machine>(sm.ptr());
}

// What the central, VTEP and VTEP group machines are made from.
struct OzoArgs {
  // The central machine takes only this directory and the two VTEP machines only the tunnel pair.
  // A change to a field that a machine does not take would leave it kept.
  KeldaL2::HostRecordConst vxlanStatusDir;
  Qit::Ptr<Ozo::OzoTunnelConfig> tunnelConfig;
  Qit::Ptr<Ozo::OzoTunnelStatus const> tunnelStatus;
};

// One of the three machines: its accessors, and where its arguments stand among the inputs it keeps.
struct OzoMachine {
  std::function<Qit::Ptr<Machine>(OzoArgs const&)> is;
  std::function<Qit::Ptr<Machine>(OzoArgs const&)> build;
  std::function<Qit::Ptr<Machine>()> del;
  std::function<Qit::Ptr<Machine>()> held;
  // Positions in the machine's inputs() of the arguments given by the caller. The other positions
  // are not compared with the caller's arguments.
  std::vector<std::size_t> at;
  // Gives the expected values in the same order as the positions in at, so the two lists can be
  // compared directly.
  std::function<MachineInputs(OzoArgs const&)> args;
};

// The functions capture the agent by reference, so the record must not be used after the agent is
// gone. The same holds for the two makers below.
OzoMachine centralOf(UnicastAgent& agent) {
  return {[&agent](OzoArgs const& a) { return machineOf(agent.ozoVxlanCentralSmIs(a.vxlanStatusDir)); },
          [&agent](OzoArgs const& a) { return machineOf(agent.newOzoVxlanCentralSm(a.vxlanStatusDir)); },
          [&agent] { return machineOf(agent.ozoVxlanCentralSmDel()); },
          [&agent] { return machineOf(agent.ozoVxlanCentralSm()); },
          {5},
          [](OzoArgs const& a) { return MachineInputs{a.vxlanStatusDir}; }};
}
// The configuration is expected at position 7 and the status at 8. The group machine below takes
// the same pair but keeps it at 5 and 6, so the positions cannot be shared.
OzoMachine vtepOf(UnicastAgent& agent) {
  return {
      [&agent](OzoArgs const& a) { return machineOf(agent.ozoVtepSmIs(a.tunnelConfig, a.tunnelStatus)); },
      [&agent](OzoArgs const& a) { return machineOf(agent.newOzoVtepSm(a.tunnelConfig, a.tunnelStatus)); },
      [&agent] { return machineOf(agent.ozoVtepSmDel()); },
      [&agent] { return machineOf(agent.ozoVtepSm()); },
      {7, 8},
      [](OzoArgs const& a) {
        return MachineInputs{a.tunnelConfig, a.tunnelStatus};
      }};
}
OzoMachine vtepGroupOf(UnicastAgent& agent) {
  return {[&agent](OzoArgs const& a) {
            return machineOf(agent.ozoVtepGroupSmIs(a.tunnelConfig, a.tunnelStatus));
          },
          [&agent](OzoArgs const& a) {
            return machineOf(agent.newOzoVtepGroupSm(a.tunnelConfig, a.tunnelStatus));
          },
          [&agent] { return machineOf(agent.ozoVtepGroupSmDel()); },
          [&agent] { return machineOf(agent.ozoVtepGroupSm()); },
          {5, 6},
          [](OzoArgs const& a) {
            return MachineInputs{a.tunnelConfig, a.tunnelStatus};
          }};
}

// Keeps the order of at: for {7, 8} it returns input 7 and then input 8, which is how
// OzoMachine::args lists the configuration and the status.
MachineInputs inputsAt(Machine const& sm, std::vector<std::size_t> const& at) {
  MachineInputs got;
  for (std::size_t i : at) got.push_back(sm.inputs().at(i));
  return got;
}

// Each row takes one machine through a full cycle: made, kept, replaced after one change, built
// without being stored, and removed. The rows share one agent, and each leaves its attribute empty
// at the end.
TEST(UnicastVxlanMachineAccessors,
     theCentralVtepAndVtepGroupMachinesAreKeptForTheSameObjectsAndMadeAnewOtherwise) {
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
  Qit::Ptr<Ozo::OzoTunnelStatus const> const status = new Ozo::OzoTunnelStatus("1");
  // The VTEP machines are first made with a tunnel configuration and no status.
  OzoArgs const base{fresh<Qit::Dir>("vxlanStatusDir"), new Ozo::OzoTunnelConfig("1"), nullptr};
  struct Row {
    char const* what;
    OzoMachine sm;
    std::function<void(OzoArgs&)> change;
  };
  // Each change touches an argument that the row's own machine takes. Null counts as a value like
  // any other: going from a directory to null, or from no status to one, has to make a new
  // machine, and a machine is made even when the argument is null.
  Row const rows[] = {
      {"central: another status directory", centralOf(agent),
       [](auto& a) { a.vxlanStatusDir = fresh<Qit::Dir>("other"); }},
      {"central: no status directory", centralOf(agent), [](auto& a) { a.vxlanStatusDir = nullptr; }},
      {"vtep: a status entry where there was none", vtepOf(agent), [&](auto& a) { a.tunnelStatus = status; }},
      {"vtep: another configuration", vtepOf(agent),
       [](auto& a) { a.tunnelConfig = new Ozo::OzoTunnelConfig("other"); }},
      {"vtep: no configuration", vtepOf(agent), [](auto& a) { a.tunnelConfig = nullptr; }},
      {"vtep group: a status entry where there was none", vtepGroupOf(agent),
       [&](auto& a) { a.tunnelStatus = status; }},
      {"vtep group: another configuration", vtepGroupOf(agent),
       [](auto& a) { a.tunnelConfig = new Ozo::OzoTunnelConfig("other"); }},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.what);
    // Drops a machine that may already be held, so that the next call has to make one from base.
    // The result is not checked because there may have been nothing to drop.
    r.sm.del();
    Qit::Ptr<Machine> const held = r.sm.is(base);
    ASSERT_TRUE(held);
    EXPECT_EQ(r.sm.held(), held);
    EXPECT_TRUE(held->hasNotificationActive());
    EXPECT_EQ(inputsAt(*held, r.sm.at), r.sm.args(base));
    // The agent's own inputs are read when a machine is made, not compared: a new VTI status directory
    // keeps the held machine.
    agent.vtiStatusDirIs(new Vxlan::VtiStatusDir("vti"));
    // Read after vtiStatusDirIs, so that whatever the setter counted is not mixed into the
    // difference checked below.
    std::uint64_t const changes = agent.changeCount();
    EXPECT_EQ(r.sm.is(base), held) << "kept";
    // The accessor counts one change even when it keeps the machine: a count of n before the call
    // is n + 1 after it.
    EXPECT_EQ(agent.changeCount(), changes + 1);
    OzoArgs changed = base;
    r.change(changed);
    Qit::Ptr<Machine> const replaced = r.sm.is(changed);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, held);
    EXPECT_EQ(r.sm.held(), replaced);
    EXPECT_EQ(inputsAt(*replaced, r.sm.at), r.sm.args(changed));
    // Position 2 holds the agent's own VTI status directory. The replacement was made after the
    // directory was swapped above, so it must carry the new one, although the swap by itself did
    // not cause a rebuild.
    EXPECT_EQ(replaced->inputs().at(2), Ozo::MachineInput(agent.vtiStatusDir()));
    // This can be checked only because the local reference keeps the old machine alive after the
    // agent has let it go.
    EXPECT_TRUE(held->hasNotificationActive()) << "the old one is released, not switched off";
    EXPECT_TRUE(replaced->hasNotificationActive());
    // The comparison is now with the changed arguments: the agent compares with what the held
    // machine was made from, not with the first arguments it ever saw.
    EXPECT_EQ(r.sm.is(changed), replaced);
    // Built from base while the held machine stands on the changed arguments, so the two differ in
    // inputs and a builder that stored its result would show in the next check.
    Qit::Ptr<Machine> const built = r.sm.build(base);
    EXPECT_EQ(inputsAt(*built, r.sm.at), r.sm.args(base));
    EXPECT_EQ(r.sm.held(), replaced) << "a builder stores nothing";
    EXPECT_EQ(r.sm.del(), replaced);
    // Removal switches the machine off, unlike replacement, which left the old one active.
    EXPECT_FALSE(replaced->hasNotificationActive());
    EXPECT_FALSE(r.sm.held());
    EXPECT_FALSE(r.sm.del());
  }
  // The controller MAC machine is initialized by its builder; the others are left to the VXLAN start-up.
  EXPECT_TRUE(agent.newOzoVxlanControllerMacAddrSm()->initialized());
  EXPECT_FALSE(agent.newOzoVniSm()->initialized());
  // Both arguments may be null; the builder still returns a machine, which is dereferenced here.
  EXPECT_FALSE(agent.newOzoVtepSm(nullptr, nullptr)->initialized());
}

// Pairs the text returned by each call with a check of what the agent holds afterwards, so a
// refused call is also shown to have left the held machine's arguments alone.
TEST(UnicastVxlanMachineAccessors, theMachinesWithArgumentsAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  UnicastAgent* agent = w.agent.ptr();
  KeldaL2::HostRecordConst const statusDir = fresh<Qit::Dir>("vxlanStatusDir");
  Qit::Ptr<Ozo::OzoTunnelConfig> const config = new Ozo::OzoTunnelConfig("1");
  Qit::Ptr<Ozo::OzoTunnelStatus const> const status = new Ozo::OzoTunnelStatus("1");
  Items const central = {v(statusDir)};
  Items const tunnel = {v(config), v(status)};
  // The arguments the held machine was made from; none when nothing is held.
  auto heldArgs = [](auto const& sm, std::vector<std::size_t> const& at) {
    // An empty list means no machine. It differs from a machine made from null arguments, which
    // would give a list of null entries.
    return sm ? inputsAt(*sm, at) : MachineInputs{};
  };
  // Returns a check to be run after the row's call. The expected inputs are copied into it,
  // because the list passed in is often a temporary that is gone by then; the agent and heldArgs
  // are locals of the test and are captured by reference.
  auto centralHolds = [&](MachineInputs const& a) {
    return [&, a] { return heldArgs(agent->ozoVxlanCentralSm(), {5}) == a; };
  };
  auto vtepHolds = [&](MachineInputs const& a) {
    return [&, a] { return heldArgs(agent->ozoVtepSm(), {7, 8}) == a; };
  };
  auto groupHolds = [&](MachineInputs const& a) {
    return [&, a] { return heldArgs(agent->ozoVtepGroupSm(), {5, 6}) == a; };
  };
  MachineInputs const none;
  // Configuration first, then status, to match the positions {7, 8} and {5, 6} used by the two
  // checks above.
  MachineInputs const tunnelInputs = {config, status};
  struct Row {
    char const* member;
    Items args;
    std::string result;  // empty: a machine
    std::function<bool()> after;
  };
  // The order counts: a refused call or a builder expects the machine from the earlier row still
  // in place, and the second removal of each machine expects null because the first emptied the
  // attribute. A missing argument is reported as a type mismatch under the name of the first one
  // not supplied: without its last item, the tunnel pair fails on tunnelStatus.
  Row const rows[] = {
      {"ozoVxlanCentralSmIs", central, "", centralHolds({statusDir})},
      {"ozoVxlanCentralSmIs", {}, "type mismatch: vxlanStatusDir", centralHolds({statusDir})},
      {"ozoVxlanCentralSmIs",
       {v(config), v(status)},
       "unexpected argument for ozoVxlanCentralSmIs",
       centralHolds({statusDir})},
      {"newOzoVxlanCentralSm", {v(Qit::U32(1))}, "type mismatch: vxlanStatusDir", centralHolds({statusDir})},
      {"newOzoVxlanCentralSm", central, "", centralHolds({statusDir})},
      {"ozoVxlanCentralSmDel", {}, "", centralHolds(none)},
      {"ozoVxlanCentralSmDel", {}, "null", centralHolds(none)},
      {"ozoVtepSmIs", tunnel, "", vtepHolds(tunnelInputs)},
      {"ozoVtepSmIs", dropLast(tunnel), "type mismatch: tunnelStatus", vtepHolds(tunnelInputs)},
      {"ozoVtepSmIs", replaced(tunnel, 0, v(status)), "type mismatch: tunnelConfig", vtepHolds(tunnelInputs)},
      {"ozoVtepSmIs", oneMore(tunnel), "unexpected argument for ozoVtepSmIs", vtepHolds(tunnelInputs)},
      {"newOzoVtepSm", tunnel, "", vtepHolds(tunnelInputs)},
      {"ozoVtepSmDel", {}, "", vtepHolds(none)},
      {"ozoVtepSmDel", {}, "null", vtepHolds(none)},
      {"ozoVtepGroupSmIs", tunnel, "", groupHolds(tunnelInputs)},
      {"ozoVtepGroupSmIs", replaced(tunnel, 1, v(config)), "type mismatch: tunnelStatus",
       groupHolds(tunnelInputs)},
      {"newOzoVtepGroupSm", {}, "type mismatch: tunnelConfig", groupHolds(tunnelInputs)},
      {"ozoVtepGroupSmDel", {}, "", groupHolds(none)},
      {"ozoVtepGroupSmDel", {}, "null", groupHolds(none)},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    std::string const got = byName(agent, r.member, r.args);
    expectResult(got, r.result);
    // Run only after the call, since it reads the machine the agent holds at that moment.
    EXPECT_TRUE(r.after());
  }
}

// ---- the layer-3 interface, sub-interface and flex-counter accessors ----

// The layer-3 interface machine's six inputs, as the machine keeps them.
struct L3Inputs {
  Qit::Ptr<Qit::ActivityConfig> activity;
  Qit::Ptr<Bridging::Config const> bridgingConfig;
  Qit::Ptr<Interface::VlanIntfStatusDir const> vlanIntfStatusDir;
  Ozo::MachineInput l3IndexDir;
  Qit::Ptr<OzoL3Intf::Table> table;
  // Passed to the machine as its last argument and read back as internalVlanNeeded().
  bool flag;
};

// Compares which objects the machine holds, not what is in them: another table with the same name
// and setting would not pass.
void expectBuiltFrom(OzoL3Intf::ConfigSm const& sm, L3Inputs const& in) {
  EXPECT_EQ(sm.qitFwkActivity(), in.activity);
  EXPECT_EQ(sm.bridgingConfig().ptr(), in.bridgingConfig.ptr());
  EXPECT_EQ(sm.vlanIntfStatusDir().ptr(), in.vlanIntfStatusDir.ptr());
  EXPECT_EQ(sm.l3IndexDir(), in.l3IndexDir);
  EXPECT_EQ(sm.table(), in.table);
  EXPECT_EQ(sm.internalVlanNeeded(), in.flag);
}

// The activity configuration is the one input that does not decide whether the machine is kept. It
// is handed to the held machine on each call, and the other five are compared.
TEST(UnicastSubIntfAccessors, theLayerThreeMachineTakesEachActivityAndIsKeptOverItsOtherFiveInputs) {
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
  // Each call returns a new object over the same clock, so two results differ only in identity.
  auto activity = [] {
    return Qit::Ptr<Qit::ActivityConfig>(new Qit::ActivityConfig(Qit::activityManager()->clock()));
  };
  L3Inputs const base{activity(),
                      fresh<Bridging::Config>("bridgingConfig"),
                      fresh<Interface::VlanIntfStatusDir>("vlanIntfStatusDir"),
                      Ozo::MachineInput(fresh<Qit::Dir>("l3IndexDir").ptr()),
                      new OzoL3Intf::Table("ozoL3IntfTable", true),
                      true};
  auto is = [&](L3Inputs const& in) {
    return agent.ozoL3IntfSmIs(in.activity, in.bridgingConfig, in.vlanIntfStatusDir, in.l3IndexDir, in.table,
                               in.flag);
  };
  // The activity is left out because changing it alone must not make a new machine; that is
  // checked inside the loop. The replacement table has the same name and setting as the first, so
  // the rebuild shows that tables are compared by identity.
  std::vector<Change<L3Inputs>> const changes = {
      {"bridgingConfig", [](auto& a) { a.bridgingConfig = fresh<Bridging::Config>("other"); }},
      {"vlanIntfStatusDir", [](auto& a) { a.vlanIntfStatusDir = nullptr; }},
      {"l3IndexDir", [](auto& a) { a.l3IndexDir = nullptr; }},
      {"table", [](auto& a) { a.table = new OzoL3Intf::Table("ozoL3IntfTable", true); }},
      {"flag", [](auto& a) { a.flag = false; }},
  };
  for (auto const& c : changes) {
    SCOPED_TRACE(c.input);
    // Clears the machine left by the row before, which was made from changed inputs, so that each
    // row starts from one made from base.
    agent.ozoL3IntfSmDel();
    Qit::Ptr<OzoL3Intf::ConfigSm> const held = is(base);
    ASSERT_TRUE(held);
    expectBuiltFrom(*held, base);
    EXPECT_TRUE(held->hasNotificationActive());
    // Another activity configuration alone: the same machine, which now has it; one change counted.
    L3Inputs sameFive = base;
    sameFive.activity = activity();
    std::uint64_t const changesBefore = agent.changeCount();
    EXPECT_EQ(is(sameFive), held);
    // Handing over the new activity and keeping the machine count as one change together, not two.
    EXPECT_EQ(agent.changeCount(), changesBefore + 1);
    EXPECT_EQ(held->qitFwkActivity(), sameFive.activity);
    // One of the five differs: a new machine over exactly the six given; the old one is handed the activity
    // first, then released without being switched off.
    L3Inputs changed = base;
    c.change(changed);
    Qit::Ptr<OzoL3Intf::ConfigSm> const replaced = is(changed);
    EXPECT_NE(replaced, held);
    EXPECT_EQ(agent.ozoL3IntfSm(), replaced);
    expectBuiltFrom(*replaced, changed);
    // Shows that the activity is handed over before the replacement. The old machine was made with
    // base's activity and then given sameFive's; the call that replaced it carried base's again,
    // and the old machine has it.
    EXPECT_EQ(held->qitFwkActivity(), base.activity);
    EXPECT_TRUE(held->hasNotificationActive()) << "released, not switched off";
    EXPECT_TRUE(replaced->hasNotificationActive());
  }
  // The builder makes without storing; the remover hands the machine back switched off, then nothing.
  Qit::Ptr<OzoL3Intf::ConfigSm> const held = agent.ozoL3IntfSm();
  Qit::Ptr<OzoL3Intf::ConfigSm> const built = agent.newOzoL3IntfSm(
      base.activity, base.bridgingConfig, base.vlanIntfStatusDir, base.l3IndexDir, base.table, base.flag);
  expectBuiltFrom(*built, base);
  // The held machine is the one from the last row, made with the flag false, while the built one
  // has base's true, so they cannot be confused.
  EXPECT_EQ(agent.ozoL3IntfSm(), held);
  EXPECT_EQ(agent.ozoL3IntfSmDel(), held);
  EXPECT_FALSE(held->hasNotificationActive());
  EXPECT_FALSE(agent.ozoL3IntfSm());
  EXPECT_FALSE(agent.ozoL3IntfSmDel());
}

using KeldaL2::SubIntfSmArgs;

// The VT port machine's one input.
struct PortVTArgs {
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> status;
  // Lets recorded arguments be checked with EXPECT_EQ. The member is a pointer, so equal means the
  // same status object.
  bool operator==(PortVTArgs const&) const = default;
};

// One entry per factory call, in call order: the sizes count the machines made and back() gives
// the latest arguments.
struct MadeSubIntf {
  std::vector<PortVTArgs> portVT;
  std::vector<SubIntfSmArgs> subIntf;
};

struct SubIntfDouble : KeldaL2::SubIntfSmIf {
  void initializedIs(bool) override {}
  void handleModule(KeldaCentral::ModuleInfo const&) override {}
};
struct SubIntfHelperDouble : KeldaL2::SubIntfOzoHelperIf {
  void updateHwStatusIs(bool) override {}
};

// The installed functions keep a reference to made, so it has to outlive any call that can reach
// them. Only these two factories are filled in; the rest of the set stays as default-constructed.
void installRecording(MadeSubIntf& made) {
  KeldaL2::UnicastMachineFactories f;
  f.subIntfPortVT = [&made](UnicastAgent&, Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status) {
    made.portVT.push_back({status});
    Qit::Ptr<KeldaL2::UnicastFeatureSmIf> const sm = new FeatureDouble();
    sm->hasNotificationActiveIs(false);
    return sm;
  };
  f.subIntf = [&made](UnicastAgent&, SubIntfSmArgs const& a) {
    made.subIntf.push_back(a);
    Qit::Ptr<KeldaL2::SubIntfSmIf> const sm = new SubIntfDouble();
    sm->hasNotificationActiveIs(false);
    return sm;
  };
  KeldaL2::unicastMachineFactoriesIs(f);
}

// The sub-interface machine's eleven inputs, all distinct objects.
SubIntfSmArgs subIntfInputs() {
  // One object serves as both commonData and fcsd, seen through a plain and a const pointer. The
  // tests still tell the two inputs apart, because each change row replaces one of them and leaves
  // the other.
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const fcsd =
      fresh<KeldaCentral::FeatureAgentCommonSmData>("fcsd");
  // The values are matched to the record's fields by position, so they must stay in field order.
  // The clock is the activity manager's own, so two calls return the same clock but new objects
  // elsewhere.
  return {Qit::Ptr<Qit::PtrInterface>(fcsd.ptr()),
          fresh<Interface::SubIntfStatusDir>("subIntfStatusDir"),
          fresh<Interface::SubIntfConfigDir>("subIntfConfigDir"),
          fresh<Pseudowire::Status>("localConnectorInfoTable"),
          fresh<OzoPw::PwHwStatus>("pwHwStatus"),
          fresh<Interface::Hardware::SubIntfStatusDir>("subIntfHwStatusDir"),
          fresh<Ozo::SubIntfIntVlanToTagMapStatusDir>("hwIntVlanMapStatus"),
          new OzoL3Intf::Table("ozoL3IntfTable", true),
          new SubIntfHelperDouble(),
          Qit::activityManager()->clock(),
          Qit::Ptr<Qit::PtrInterface const>(fcsd.ptr())};
}

// The typed arguments back from the record the factory was given.
template <class T, class P>
Qit::Ptr<T> as(Qit::Ptr<P> const& p) {
  // The record keeps some arguments under a general type while the accessor wants the specific
  // one. An object that is not a T comes back as null rather than as an error, and null stays
  // null.
  return Qit::Ptr<T>(dynamic_cast<T*>(p.ptr()));
}
// Spreads the record over the accessor's eleven parameters, so that a test can change one field
// and pass the rest on untouched.
Qit::Ptr<KeldaL2::SubIntfSmIf> subIntfSmIs(UnicastAgent& agent, SubIntfSmArgs const& a) {
  return agent.subIntfSmIs(as<Ozo::OzoCommonSmData>(a.commonData), a.subIntfStatusDir, a.subIntfConfigDir,
                           a.localConnectorInfoTable, a.pwHwStatus, a.subIntfHwStatusDir,
                           a.hwIntVlanToTagStatusDir, a.ozoL3IntfTable, a.subIntfOzoHelper, a.clock,
                           as<KeldaCentral::FeatureAgentCommonSmData const>(a.fcsd));
}

TEST(UnicastSubIntfAccessors, eachDifferingInputMakesANewSubInterfaceMachineAndTheSameInputsKeepIt) {
  ChipWorld w;
  MadeSubIntf made;
  installRecording(made);
  UnicastAgent& agent = *w.agent;
  expectKeepOrMake<KeldaL2::UnicastFeatureSmIf>(
      agent, PortVTArgs{fresh<KeldaCentral::KeldaVTPortStatus>("vtPortStatus")}, made.portVT,
      [&](PortVTArgs const& a) { return agent.subIntfPortVTSmIs(a.status); },
      [&] { return agent.subIntfPortVTSmDel(); },
      {{"status", [](auto& a) { a.status = fresh<KeldaCentral::KeldaVTPortStatus>("other"); }}}, true);
  // One row for each of the eleven inputs. The clock row passes null, which must count as a
  // different input just as a new object does.
  expectKeepOrMake<KeldaL2::SubIntfSmIf>(
      agent, subIntfInputs(), made.subIntf, [&](SubIntfSmArgs const& a) { return subIntfSmIs(agent, a); },
      [&] { return agent.subIntfSmDel(); },
      {
          {"commonData",
           [](auto& a) {
             // Only commonData moves to another object here; fcsd keeps pointing at the original
             // one, and the fcsd row does the reverse. That way neither input can hide behind the
             // other.
             a.commonData =
                 Qit::Ptr<Qit::PtrInterface>(fresh<KeldaCentral::FeatureAgentCommonSmData>("other").ptr());
           }},
          {"subIntfStatusDir",
           [](auto& a) { a.subIntfStatusDir = fresh<Interface::SubIntfStatusDir>("other"); }},
          {"subIntfConfigDir",
           [](auto& a) { a.subIntfConfigDir = fresh<Interface::SubIntfConfigDir>("other"); }},
          {"localConnectorInfoTable",
           [](auto& a) { a.localConnectorInfoTable = fresh<Pseudowire::Status>("other"); }},
          {"pwHwStatus", [](auto& a) { a.pwHwStatus = fresh<OzoPw::PwHwStatus>("other"); }},
          {"subIntfHwStatusDir",
           [](auto& a) { a.subIntfHwStatusDir = fresh<Interface::Hardware::SubIntfStatusDir>("other"); }},
          {"hwIntVlanToTagStatusDir",
           [](auto& a) { a.hwIntVlanToTagStatusDir = fresh<Ozo::SubIntfIntVlanToTagMapStatusDir>("other"); }},
          {"ozoL3IntfTable",
           [](auto& a) { a.ozoL3IntfTable = new OzoL3Intf::Table("ozoL3IntfTable", true); }},
          {"subIntfOzoHelper", [](auto& a) { a.subIntfOzoHelper = new SubIntfHelperDouble(); }},
          {"clock", [](auto& a) { a.clock = nullptr; }},
          {"fcsd",
           [](auto& a) {
             a.fcsd = Qit::Ptr<Qit::PtrInterface const>(
                 fresh<KeldaCentral::FeatureAgentCommonSmData>("other").ptr());
           }},
      },
      true);
  // The builders store nothing; without an installed factory they make nothing and the accessors raise the
  // range error, the attribute keeping what it held.
  PortVTArgs const vt{fresh<KeldaCentral::KeldaVTPortStatus>("vtPortStatus")};
  auto const port = agent.subIntfPortVTSmIs(vt.status);
  SubIntfSmArgs const in = subIntfInputs();
  auto const sub = subIntfSmIs(agent, in);
  // The arguments are those of the held machine, yet the result is a different one: a builder does
  // not look at what is held.
  EXPECT_NE(agent.newSubIntfPortVTSm(vt.status), port);
  EXPECT_EQ(made.portVT.back(), vt);
  EXPECT_NE(
      agent.newSubIntfSm(as<Ozo::OzoCommonSmData>(in.commonData), in.subIntfStatusDir, in.subIntfConfigDir,
                         in.localConnectorInfoTable, in.pwHwStatus, in.subIntfHwStatusDir,
                         in.hwIntVlanToTagStatusDir, in.ozoL3IntfTable, in.subIntfOzoHelper, in.clock,
                         as<KeldaCentral::FeatureAgentCommonSmData const>(in.fcsd)),
      sub);
  EXPECT_EQ(made.subIntf.back(), in);
  EXPECT_EQ(agent.subIntfPortVTSm(), port);
  EXPECT_EQ(agent.subIntfSm(), sub);
  KeldaL2::unicastMachineFactoriesIs({});
  EXPECT_FALSE(agent.newSubIntfPortVTSm(vt.status));
  // A new status object is needed to get the error: with the held machine's own status the
  // accessor would keep it and never ask for a factory. The next line passes a new set of inputs
  // for the same reason.
  EXPECT_THROW(agent.subIntfPortVTSmIs(fresh<KeldaCentral::KeldaVTPortStatus>("other")), Qit::Exception);
  EXPECT_THROW(subIntfSmIs(agent, subIntfInputs()), Qit::Exception);
  EXPECT_EQ(agent.subIntfPortVTSm(), port);
  EXPECT_EQ(agent.subIntfSm(), sub);
}

TEST(UnicastSubIntfAccessors, theFlexCounterOwnerIsKeptForTheSameAgentAndNeverSwitched) {
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
  // Kept in a local reference because the accessor is given only a plain pointer to it.
  Qit::Ptr<UnicastAgent> const other = KeldaL2::unicastAgentFactory("other");
  agent.flexCounterDel();
  auto const owner = agent.flexCounterIs(&agent);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->unicastAgent(), &agent);
  // Notifications are left as the owner has them.
  owner->hasNotificationActiveIs(false);
  std::uint64_t const changes = agent.changeCount();
  EXPECT_EQ(agent.flexCounterIs(&agent), owner);
  EXPECT_EQ(agent.changeCount(), changes + 1);
  auto const forOther = agent.flexCounterIs(other.ptr());
  EXPECT_NE(forOther, owner);
  EXPECT_EQ(forOther->unicastAgent(), other.ptr());
  EXPECT_EQ(agent.flexCounter(), forOther);
  EXPECT_FALSE(owner->hasNotificationActive());
  auto const built = agent.newFlexCounter(&agent);
  EXPECT_EQ(built->unicastAgent(), &agent);
  EXPECT_EQ(agent.flexCounter(), forOther) << "a builder stores nothing";
  forOther->hasNotificationActiveIs(false);
  EXPECT_EQ(agent.flexCounterDel(), forOther);
  EXPECT_FALSE(forOther->hasNotificationActive());
  EXPECT_FALSE(agent.flexCounter());
  EXPECT_FALSE(agent.flexCounterDel());
  // Takes the second agent's address out of the owner before the locals of the test go away.
  forOther->unicastAgentIs(nullptr);
}

// Checks the texts and refusals of the by-name calls for four accessor groups in one ordered run,
// and at the end compares what reached the factories with what was passed in.
TEST(UnicastSubIntfAccessors, theAccessorsAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  MadeSubIntf made;
  installRecording(made);
  UnicastAgent* agent = w.agent.ptr();
  Qit::Ptr<Qit::ActivityConfig> const activity = new Qit::ActivityConfig(Qit::activityManager()->clock());
  Qit::Ptr<Bridging::Config const> const bridging = fresh<Bridging::Config>("bridgingConfig");
  Qit::Ptr<Interface::VlanIntfStatusDir const> const vlanIntf =
      fresh<Interface::VlanIntfStatusDir>("vlanIntf");
  Ozo::MachineInput const l3Index(fresh<Qit::Dir>("l3IndexDir").ptr());
  Qit::Ptr<OzoL3Intf::Table> const table = new OzoL3Intf::Table("ozoL3IntfTable", true);
  // In the accessor's argument order, since the rows pick arguments by position: 0 is the
  // activity, 1 the bridging configuration, 2 the VLAN interface directory and 5 the flag.
  Items const l3 = {v(activity), v(bridging), v(vlanIntf), v(l3Index), v(table), v(true)};
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const vtStatus = fresh<KeldaCentral::KeldaVTPortStatus>("vt");
  SubIntfSmArgs const in = subIntfInputs();
  // The eleven arguments in accessor order, with the two generally typed ones cast back to what
  // the accessor expects. The rows use position 0 for commonData and 8 for the helper; the last,
  // 10, is fcsd.
  Items const sub = {v(as<Ozo::OzoCommonSmData>(in.commonData)),
                     v(in.subIntfStatusDir),
                     v(in.subIntfConfigDir),
                     v(in.localConnectorInfoTable),
                     v(in.pwHwStatus),
                     v(in.subIntfHwStatusDir),
                     v(in.hwIntVlanToTagStatusDir),
                     v(in.ozoL3IntfTable),
                     v(in.subIntfOzoHelper),
                     v(in.clock),
                     v(as<KeldaCentral::FeatureAgentCommonSmData const>(in.fcsd))};
  // Empties the four attributes, so that the first accessor row of each group has to make its
  // machine and the build counts start from a known state.
  agent->ozoL3IntfSmDel();
  agent->subIntfPortVTSmDel();
  agent->subIntfSmDel();
  agent->flexCounterDel();
  // The expected text is taken from an owner built only for this, so it must not depend on which
  // owner object is printed, only on what owners of this agent have in common.
  std::string const owner = Qit::genericIf(agent->newFlexCounter(agent))->strRep();
  // Results: "l3" the layer-3 machine now held, "owner" a flex-counter owner, "machine" a machine made by a
  // factory (handed on as the object it is), or the text expected.
  struct Row {
    char const* member;
    Items args;
    std::string result;
    std::size_t builds;  // sub-interface machines made by the call
  };
  std::string const machine = "Qit::PtrInterface";
  // Each group goes from making to removing, so the rows depend on their order. The layer-3 rows
  // count no builds even when a machine is made, because it does not come from the recording
  // factories. In the sub-interface rows three calls build: subIntfPortVTSmIs, newSubIntfPortVTSm
  // and subIntfSmIs; the repeated calls keep what is held.
  Row const rows[] = {
      {"ozoL3IntfSmIs", l3, "l3", 0},
      {"ozoL3IntfSmIs", replaced(l3, 5, v(false)), "l3", 0},
      {"ozoL3IntfSmIs", replaced(l3, 0, v(table)), "type mismatch: activity", 0},
      {"ozoL3IntfSmIs", replaced(l3, 1, v(vlanIntf)), "type mismatch: bridgingConfig", 0},
      {"ozoL3IntfSmIs", dropLast(l3), "type mismatch: flag", 0},
      {"ozoL3IntfSmIs", oneMore(l3), "unexpected argument for ozoL3IntfSmIs", 0},
      {"newOzoL3IntfSm", without(l3, 2), "type mismatch: vlanIntfStatusDir", 0},
      {"ozoL3IntfSmDel", {}, "removed", 0},
      {"ozoL3IntfSmDel", {}, "null", 0},
      {"subIntfPortVTSmIs", {v(vtStatus)}, machine, 1},
      {"subIntfPortVTSmIs", {v(vtStatus)}, machine, 0},
      {"subIntfPortVTSmIs", {v(table)}, "type mismatch: status", 0},
      {"newSubIntfPortVTSm", {v(vtStatus)}, machine, 1},
      {"subIntfPortVTSmDel", {}, machine, 0},
      {"subIntfPortVTSmDel", {}, "null", 0},
      {"subIntfSmIs", sub, machine, 1},
      {"subIntfSmIs", sub, machine, 0},
      {"subIntfSmIs", replaced(sub, 8, v(table)), "type mismatch: subIntfOzoHelper", 0},
      {"subIntfSmIs", dropLast(sub), "type mismatch: fcsd", 0},
      {"newSubIntfSm", replaced(sub, 0, v(in.clock)), "type mismatch: commonData", 0},
      {"subIntfSmDel", {}, machine, 0},
      {"subIntfSmDel", {}, "null", 0},
      {"flexCounterIs", {v(agent)}, owner, 0},
      {"flexCounterIs", {v(agent)}, owner, 0},
      {"flexCounterIs", {v(true)}, "type mismatch: agent", 0},
      {"newFlexCounter", {}, "type mismatch: agent", 0},
      {"flexCounterDel", {}, owner, 0},
      {"flexCounterDel", {}, "null", 0},
  };
  // Remembers the latest layer-3 machine across rows, because once it is removed the agent no
  // longer has it to compare with.
  Qit::Ptr<OzoL3Intf::ConfigSm> l3Held;
  for (Row const& r : rows) {
    // The argument count is added because several rows call the same member and differ only in
    // their arguments.
    SCOPED_TRACE(testing::Message() << r.member << " " << r.args.size());
    std::size_t const before = made.portVT.size() + made.subIntf.size();
    std::string const got = byName(agent, r.member, r.args);
    if (r.result == "l3") {
      ASSERT_TRUE(agent->ozoL3IntfSm());
      EXPECT_EQ(got, Qit::Reflect::objectIf(agent->ozoL3IntfSm())->strRep());
      l3Held = agent->ozoL3IntfSm();
    } else if (r.result == "removed") {
      // The refused calls before this row did not update l3Held, so a match with its text fits the
      // machine of the last accepted call still having been held until now.
      EXPECT_EQ(got, Qit::Reflect::objectIf(l3Held)->strRep());
      EXPECT_FALSE(agent->ozoL3IntfSm());
      EXPECT_FALSE(l3Held->hasNotificationActive());
    } else {
      EXPECT_EQ(got, r.result);
    }
    EXPECT_EQ(made.portVT.size() + made.subIntf.size(), before + r.builds);
  }
  // The flag alone made a second machine, over the arguments as given.
  ASSERT_TRUE(l3Held);
  // The last accepted layer-3 call was the one with the flag replaced by false, so the remembered
  // machine is the second one made and not the first.
  EXPECT_FALSE(l3Held->internalVlanNeeded());
  EXPECT_EQ(l3Held->table(), table);
  // One entry only: the repeated call kept the machine, and newSubIntfSm was refused for its first
  // argument before it reached the factory.
  ASSERT_EQ(made.subIntf.size(), 1u);
  EXPECT_EQ(made.subIntf[0], in);
  // One from the accessor and one from the builder, which makes a machine even though the same
  // status is already held.
  ASSERT_EQ(made.portVT.size(), 2u);
  EXPECT_EQ(made.portVT[0].status, vtStatus);
  EXPECT_FALSE(agent->flexCounter());
}

}  // namespace
