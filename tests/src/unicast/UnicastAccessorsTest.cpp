// The unicast agent's table-manager and feature-machine accessors: `xIs` keeps the held manager while every
// input is the one it was made with and makes a new one when any input differs (each input its own row),
// `newX` hands the inputs to the installed factory unchanged, `xDel` takes the manager out; and the same
// accessors by name.
#include "src/unicast/helpers/UnicastAccessors.h"

namespace {

using KeldaL2::EgrVlanXlateManagerArgs;
using KeldaL2::SvpManagerArgs;
using KeldaL2::VfiManagerArgs;
using KeldaL2::VlanXlateManagerArgs;
using KeldaL2::VtapManagerArgs;

// Factories that record what each manager was made with and make a plain manager of the interface.
struct Made {
  // A factory call appends one record here, so a vector's size counts the builds of its family and
  // `back()` holds the inputs of the latest build. The tests rely on both: an unchanged size means
  // the accessor kept its manager, and the record shows what reached the factory.
  std::vector<VfiManagerArgs> vfi;
  std::vector<SvpManagerArgs> svp;
  std::vector<VlanXlateManagerArgs> vlanXlate;
  std::vector<EgrVlanXlateManagerArgs> egrVlanXlate;
  std::vector<VtapManagerArgs> vtap;
};

// One double serves the ingress and the egress translation factory, because the egress interface
// converts to the ingress one. The ready flag is fixed at false and its setter drops the value, so
// nothing a test sets through it can be read back.
struct XlateDouble : KeldaL2::EgrVlanXlateManagerIf {
  bool subIntfHwReady() const override { return false; }
  void subIntfHwReadyIs(bool) override {}
  void handleModule(KeldaCentral::ModuleInfo const&, bool) override {}
};
// `VtapManagerIf` leaves `handleModule` to be supplied, so it needs this subclass, while the VFI
// and SVP interfaces are instantiated directly below. The empty body is enough because the tests
// compare object identity and recorded sizes, not table contents.
struct VtapDouble : KeldaL2::VtapManagerIf {
  void handleModule(KeldaCentral::ModuleInfo const&, bool) override {}
};

// The lambdas take `made` by reference and `off` by value: `off` is a local of this function and
// the lambdas live on after it returns, while `made` belongs to the test and must still exist
// whenever an accessor builds. The factories are installed without naming an agent, so a test
// installs its own set before it asks for a manager.
void installRecording(Made& made) {
  KeldaL2::UnicastManagerFactories f;
  // Each is made with its notifications off, so that the agent's switching shows.
  auto off = [](auto const& m) {
    // This is done before the pointer is handed back, so the agent receives a manager that is off.
    // If the flag is on later, something other than the factory turned it on.
    m->hasNotificationActiveIs(false);
    return m;
  };
  f.vfi = [&made, off](UnicastAgent const&, VfiManagerArgs const& a) {
    made.vfi.push_back(a);
    return off(Qit::Ptr<KeldaL2::VfiManagerIf>(new KeldaL2::VfiManagerIf()));
  };
  f.svp = [&made, off](UnicastAgent const&, SvpManagerArgs const& a) {
    made.svp.push_back(a);
    return off(Qit::Ptr<KeldaL2::SvpManagerIf>(new KeldaL2::SvpManagerIf()));
  };
  f.vlanXlate = [&made, off](UnicastAgent const&, VlanXlateManagerArgs const& a) {
    made.vlanXlate.push_back(a);
    // The factory's result type is the ingress interface although the object is the shared double.
    // The explicit `Qit::Ptr` type matters because `off` returns the same type it is given, and
    // that type becomes the lambda's return type.
    return off(Qit::Ptr<KeldaL2::VlanXlateManagerIf>(new XlateDouble()));
  };
  f.egrVlanXlate = [&made, off](UnicastAgent const&, EgrVlanXlateManagerArgs const& a) {
    made.egrVlanXlate.push_back(a);
    return off(Qit::Ptr<KeldaL2::EgrVlanXlateManagerIf>(new XlateDouble()));
  };
  f.vtap = [&made, off](UnicastAgent const&, VtapManagerArgs const& a) {
    made.vtap.push_back(a);
    return off(Qit::Ptr<KeldaL2::VtapManagerIf>(new VtapDouble()));
  };
  KeldaL2::unicastManagerFactoriesIs(f);
}

// Inputs every manager of this family is given, all distinct objects.
VfiManagerArgs vfiInputs() {
  // The values are positional, in the order of the struct's fields. The ingress and egress counter
  // statuses share one type, so swapping them would still compile; giving them two separate
  // objects is what lets a comparison of records reveal it. A second call yields other objects, so
  // a test that wants a manager kept must reuse one result.
  return {8192,
          KeldaL2::vfiConfigDirFactory(),
          fresh<KeldaCentral::VfiL3Status>("vfiL3Status"),
          new KeldaL2::VfiStatusDir(),
          fresh<KeldaCentral::McIndexDir>("mcIndex"),
          fresh<KeldaVlanTopo::VlanToTopoDir>("vlanToTopo"),
          fresh<Ozo::VXLAN::OzoVniInfo>("vniInfo"),
          fresh<Ozo::FlexCounter::VniFlexCounterStatus>("vniIngress"),
          fresh<Ozo::FlexCounter::VniFlexCounterStatus>("vniEgress"),
          fresh<KeldaCentral::FeatureAgentCommonSmData>("fcsd")};
}
SvpManagerArgs svpInputs() {
  // The size of 8192 is chosen to differ from the 16384 that the change row and the by-name row
  // use later. If the two values met, the accessor would rightly keep its manager and those rows
  // would fail.
  return {8192,
          KeldaL2::svpConfigFactory(),
          KeldaL2::svpStatusFactory(),
          fresh<KeldaCentral::SvpShimStatus>("svpShimStatus"),
          fresh<KeldaCommon::Qos::TrustStatus>("trustStatusLocal"),
          fresh<Ozo::FlexCounter::VtepFlexCounterStatus>("vtepDecap"),
          fresh<KeldaCentral::FeatureAgentCommonSmData>("fcsd")};
}
VlanXlateManagerArgs vlanXlateInputs() {
  // The last value is the multichip flag. It starts at false so that the row that sets it to true
  // is a real change; the table size of 16384 likewise differs from the 8192 its row sets.
  return {fresh<KeldaCentral::FeatureAgentCommonSmData>("fcsd"),
          16384,
          fresh<KeldaL2::VlanXlateSvpConfigDir>("vlanXlateSvpConfigDir"),
          fresh<KeldaL2::PortVlanXlateStatusDir>("portVlanXlateStatusDir"),
          fresh<KeldaL2::VlanXlateDipConfigDir>("vlanXlateDipConfigDir"),
          fresh<KeldaL2::VlanXlateDipStatusDir>("vlanXlateDipStatusDir"),
          fresh<KeldaL2::PortVlanXlateConfigDir>("portVlanXlateConfigDir"),
          fresh<KeldaL2::PortVlanXlateInverseConfigDir>("portVlanXlateInverseConfigDir"),
          fresh<KeldaL2::VlanSvpConfigDir>("vlanSvpConfigDir"),
          fresh<KeldaL2::VlanSvpStatusDir>("vlanSvpStatusDir"),
          fresh<Bridging::VlanStatusDir>("vlanStatusDir"),
          fresh<KeldaL2::VlanXlateSvpVlanStatusDir>("vlanXlateSvpVlanStatusDir"),
          false};
}
EgrVlanXlateManagerArgs egrVlanXlateInputs() {
  // Two plain numbers follow the common data: the table size, 16384, and the key shift, 1. They
  // differ from each other, so a mix-up of the two shows in the recorded inputs, and both differ
  // from the values their change rows set, 8192 and 0.
  return {fresh<KeldaCentral::FeatureAgentCommonSmData>("fcsd"),
          16384,
          1,
          fresh<KeldaL2::EgrVlanXlateVxlanVfiConfigDir>("egrVlanXlateVxlanVfiConfigDir"),
          fresh<KeldaL2::EgrVlanXlateVxlanVfiStatusDir>("egrVlanXlateVxlanVfiStatusDir"),
          fresh<KeldaL2::VlanXlateSvpConfigDir>("vlanXlateSvpConfigDir"),
          fresh<KeldaL2::EgrPortVlanXlateConfigDir>("egrPortVlanXlateConfigDir"),
          fresh<KeldaL2::EgrPortVlanXlateStatusDir>("egrPortVlanXlateStatusDir"),
          fresh<KeldaL2::EgrVxlanVlanXlateStatusDir>("egrVxlanVlanXlateStatusDir"),
          fresh<Bridging::VlanStatusDir>("vlanStatusDir"),
          fresh<KeldaL2::EgrVlanXlateDvpVlanStatusDir>("egrVlanXlateDvpVlanStatusDir"),
          fresh<Kelda::KeldaPortToPgId>("egrPortToPgId"),
          fresh<KeldaL2::VlanSvpConfigDir>("vlanSvpConfigDir"),
          fresh<KeldaL2::VlanSvpStatusDir>("vlanSvpStatusDir"),
          false};
}

// Four manager families go through the shared `expectKeepOrMake` check, and the fifth, whose
// managers are not switched on, is checked by hand at the end. An input that an accessor took but
// forgot to compare would show up as a manager kept for the row that alters just that input, which
// is why the rows change one field at a time.
TEST(UnicastManagerAccessors, eachDifferingInputMakesANewManagerAndTheSameInputsKeepIt) {
  ChipWorld w;
  Made made;
  installRecording(made);
  UnicastAgent& agent = *w.agent;

  // The check is handed the base inputs, the record of builds, a call that spreads the struct into
  // the accessor's parameters, the remover, and the table of single changes. When the accessor
  // gains an input, the struct, the input function, the spreading call and the table have to gain
  // it together, or that input goes unchecked.
  expectKeepOrMake<KeldaL2::VfiManagerIf>(
      agent, vfiInputs(), made.vfi,
      [&](VfiManagerArgs const& a) {
        // The argument order here must follow the accessor's parameters. The compiler catches most
        // slips because the pointer types differ, but not a swap of the ingress and egress counter
        // statuses, which have the same type.
        return agent.vfiManagerIs(a.vfiTableSize, a.vfiConfigDir, a.vfiL3Status, a.vfiStatusDir, a.mcIndexDir,
                                  a.vlanToTopoDir, a.vniInfo, a.vniIngressCounterStatus,
                                  a.vniEgressCounterStatus, a.commonSmData);
      },
      [&] { return agent.vfiManagerDel(); },
      {
          {"vfiTableSize", [](auto& a) { a.vfiTableSize = 4096; }},
          {"vfiConfigDir", [](auto& a) { a.vfiConfigDir = KeldaL2::vfiConfigDirFactory(); }},
          {"vfiL3Status", [](auto& a) { a.vfiL3Status = fresh<KeldaCentral::VfiL3Status>("other"); }},
          {"vfiStatusDir", [](auto& a) { a.vfiStatusDir = new KeldaL2::VfiStatusDir(); }},
          {"mcIndexDir", [](auto& a) { a.mcIndexDir = fresh<KeldaCentral::McIndexDir>("other"); }},
          {"vlanToTopoDir", [](auto& a) { a.vlanToTopoDir = fresh<KeldaVlanTopo::VlanToTopoDir>("other"); }},
          {"vniInfo", [](auto& a) { a.vniInfo = fresh<Ozo::VXLAN::OzoVniInfo>("other"); }},
          {"vniIngressCounterStatus",
           [](auto& a) {
             a.vniIngressCounterStatus = fresh<Ozo::FlexCounter::VniFlexCounterStatus>("other");
           }},
          {"vniEgressCounterStatus",
           [](auto& a) {
             a.vniEgressCounterStatus = fresh<Ozo::FlexCounter::VniFlexCounterStatus>("other");
           }},
          {"commonSmData",
           [](auto& a) { a.commonSmData = fresh<KeldaCentral::FeatureAgentCommonSmData>("other"); }},
      },
      true);

  // The SVP family has seven inputs and seven change rows. The config and status rows get their
  // new objects from the same factories that the base inputs use, so the replacement differs as an
  // object and not in its type.
  expectKeepOrMake<KeldaL2::SvpManagerIf>(
      agent, svpInputs(), made.svp,
      [&](SvpManagerArgs const& a) {
        return agent.svpManagerIs(a.svpTableSize, a.svpConfig, a.svpStatus, a.svpShimStatus, a.trustStatus,
                                  a.vtepCounterStatus, a.commonSmData);
      },
      [&] { return agent.svpManagerDel(); },
      {
          // Every pointer the same, only the table size differs.
          {"svpTableSize", [](auto& a) { a.svpTableSize = 16384; }},
          {"svpConfig", [](auto& a) { a.svpConfig = KeldaL2::svpConfigFactory(); }},
          {"svpStatus", [](auto& a) { a.svpStatus = KeldaL2::svpStatusFactory(); }},
          {"svpShimStatus", [](auto& a) { a.svpShimStatus = fresh<KeldaCentral::SvpShimStatus>("other"); }},
          {"trustStatus", [](auto& a) { a.trustStatus = fresh<KeldaCommon::Qos::TrustStatus>("other"); }},
          {"vtepCounterStatus",
           [](auto& a) { a.vtepCounterStatus = fresh<Ozo::FlexCounter::VtepFlexCounterStatus>("other"); }},
          {"commonSmData",
           [](auto& a) { a.commonSmData = fresh<KeldaCentral::FeatureAgentCommonSmData>("other"); }},
      },
      true);

  expectKeepOrMake<KeldaL2::VlanXlateManagerIf>(
      agent, vlanXlateInputs(), made.vlanXlate,
      [&](VlanXlateManagerArgs const& a) {
        // Thirteen arguments are passed and thirteen rows follow, one for each. The two values
        // that are not pointers, the table size and the multichip flag, need their own rows: an
        // accessor that compared just the pointers would pass the other eleven.
        return agent.vlanXlateManagerIs(a.fcsd, a.tblSize, a.vlanXlateSvpConfigDir, a.portVlanXlateStatusDir,
                                        a.vlanXlateDipConfigDir, a.vlanXlateDipStatusDir,
                                        a.portVlanXlateConfigDir, a.portVlanXlateInverseConfigDir,
                                        a.vlanSvpConfigDir, a.vlanSvpStatusDir, a.vlanStatusDir,
                                        a.vlanXlateSvpVlanStatusDir, a.multichip);
      },
      [&] { return agent.vlanXlateManagerDel(); },
      {
          {"fcsd", [](auto& a) { a.fcsd = fresh<KeldaCentral::FeatureAgentCommonSmData>("other"); }},
          {"tblSize", [](auto& a) { a.tblSize = 8192; }},
          {"vlanXlateSvpConfigDir",
           [](auto& a) { a.vlanXlateSvpConfigDir = fresh<KeldaL2::VlanXlateSvpConfigDir>("other"); }},
          {"portVlanXlateStatusDir",
           [](auto& a) { a.portVlanXlateStatusDir = fresh<KeldaL2::PortVlanXlateStatusDir>("other"); }},
          {"vlanXlateDipConfigDir",
           [](auto& a) { a.vlanXlateDipConfigDir = fresh<KeldaL2::VlanXlateDipConfigDir>("other"); }},
          {"vlanXlateDipStatusDir",
           [](auto& a) { a.vlanXlateDipStatusDir = fresh<KeldaL2::VlanXlateDipStatusDir>("other"); }},
          {"portVlanXlateConfigDir",
           [](auto& a) { a.portVlanXlateConfigDir = fresh<KeldaL2::PortVlanXlateConfigDir>("other"); }},
          {"portVlanXlateInverseConfigDir",
           [](auto& a) {
             a.portVlanXlateInverseConfigDir = fresh<KeldaL2::PortVlanXlateInverseConfigDir>("other");
           }},
          {"vlanSvpConfigDir",
           [](auto& a) { a.vlanSvpConfigDir = fresh<KeldaL2::VlanSvpConfigDir>("other"); }},
          {"vlanSvpStatusDir",
           [](auto& a) { a.vlanSvpStatusDir = fresh<KeldaL2::VlanSvpStatusDir>("other"); }},
          {"vlanStatusDir", [](auto& a) { a.vlanStatusDir = fresh<Bridging::VlanStatusDir>("other"); }},
          {"vlanXlateSvpVlanStatusDir",
           [](auto& a) { a.vlanXlateSvpVlanStatusDir = fresh<KeldaL2::VlanXlateSvpVlanStatusDir>("other"); }},
          // Every pointer the same, the opposite multichip flag.
          {"multichip", [](auto& a) { a.multichip = true; }},
      },
      true);

  // Fifteen inputs with fifteen rows. The key shift row goes from 1 to 0, so it also shows that
  // zero counts as a value of its own: a comparison that read 0 as "not given" would keep the old
  // manager here.
  expectKeepOrMake<KeldaL2::EgrVlanXlateManagerIf>(
      agent, egrVlanXlateInputs(), made.egrVlanXlate,
      [&](EgrVlanXlateManagerArgs const& a) {
        return agent.egrVlanXlateManagerIs(
            a.fcsd, a.tblSize, a.keyShift, a.egrVlanXlateVxlanVfiConfigDir, a.egrVlanXlateVxlanVfiStatusDir,
            a.vlanXlateSvpConfigDir, a.egrPortVlanXlateConfigDir, a.egrPortVlanXlateStatusDir,
            a.egrVxlanVlanXlateStatusDir, a.vlanStatusDir, a.egrVlanXlateDvpVlanStatusDir, a.egrPortToPgId,
            a.vlanSvpConfigDir, a.vlanSvpStatusDir, a.multichip);
      },
      [&] { return agent.egrVlanXlateManagerDel(); },
      {
          {"fcsd", [](auto& a) { a.fcsd = fresh<KeldaCentral::FeatureAgentCommonSmData>("other"); }},
          {"tblSize", [](auto& a) { a.tblSize = 8192; }},
          {"keyShift", [](auto& a) { a.keyShift = 0; }},
          {"egrVlanXlateVxlanVfiConfigDir",
           [](auto& a) {
             a.egrVlanXlateVxlanVfiConfigDir = fresh<KeldaL2::EgrVlanXlateVxlanVfiConfigDir>("other");
           }},
          {"egrVlanXlateVxlanVfiStatusDir",
           [](auto& a) {
             a.egrVlanXlateVxlanVfiStatusDir = fresh<KeldaL2::EgrVlanXlateVxlanVfiStatusDir>("other");
           }},
          {"vlanXlateSvpConfigDir",
           [](auto& a) { a.vlanXlateSvpConfigDir = fresh<KeldaL2::VlanXlateSvpConfigDir>("other"); }},
          {"egrPortVlanXlateConfigDir",
           [](auto& a) { a.egrPortVlanXlateConfigDir = fresh<KeldaL2::EgrPortVlanXlateConfigDir>("other"); }},
          {"egrPortVlanXlateStatusDir",
           [](auto& a) { a.egrPortVlanXlateStatusDir = fresh<KeldaL2::EgrPortVlanXlateStatusDir>("other"); }},
          {"egrVxlanVlanXlateStatusDir",
           [](auto& a) {
             a.egrVxlanVlanXlateStatusDir = fresh<KeldaL2::EgrVxlanVlanXlateStatusDir>("other");
           }},
          {"vlanStatusDir", [](auto& a) { a.vlanStatusDir = fresh<Bridging::VlanStatusDir>("other"); }},
          {"egrVlanXlateDvpVlanStatusDir",
           [](auto& a) {
             a.egrVlanXlateDvpVlanStatusDir = fresh<KeldaL2::EgrVlanXlateDvpVlanStatusDir>("other");
           }},
          {"egrPortToPgId", [](auto& a) { a.egrPortToPgId = fresh<Kelda::KeldaPortToPgId>("other"); }},
          {"vlanSvpConfigDir",
           [](auto& a) { a.vlanSvpConfigDir = fresh<KeldaL2::VlanSvpConfigDir>("other"); }},
          {"vlanSvpStatusDir",
           [](auto& a) { a.vlanSvpStatusDir = fresh<KeldaL2::VlanSvpStatusDir>("other"); }},
          {"multichip", [](auto& a) { a.multichip = true; }},
      },
      true);

  // The tag-action profile manager is a plain helper: never switched on or off.
  std::vector<Change<VtapManagerArgs>> const vtapChanges = {
      {"ivtapTableSize", [](auto& a) { a.ivtapTableSize = 32; }},
      {"evtapTableSize", [](auto& a) { a.evtapTableSize = 32; }},
  };
  // In the first row the pair goes from 64, 64 to 32, 64 and in the second to 64, 32. Testing the
  // halves apart matters because the two parameters are both plain sizes; comparing one of them
  // twice would pass one row and fail the other.
  for (auto const& c : vtapChanges) {
    SCOPED_TRACE(c.input);
    // Empties the attribute, so that the next call has to build. The result is not looked at,
    // since whether something was held at this point does not matter to the row.
    agent.vtapManagerDel();
    auto const held = agent.vtapManagerIs(64, 64);
    EXPECT_EQ(agent.vtapManagerIs(64, 64), held);
    // The record alone could not tell a kept manager from one built again with the same sizes. It
    // is the identity check just before that proves the keeping; this line proves that the sizes
    // arrived as given.
    EXPECT_EQ(made.vtap.back(), (VtapManagerArgs{64, 64}));
    VtapManagerArgs changed{64, 64};
    c.change(changed);
    auto const replaced = agent.vtapManagerIs(changed.ivtapTableSize, changed.evtapTableSize);
    EXPECT_NE(replaced, held);
    EXPECT_EQ(made.vtap.back(), changed);
    EXPECT_FALSE(replaced->hasNotificationActive()) << "a plain helper is not switched on";
    // The remover hands back what it took out. Getting `replaced` and not `held` shows that the
    // accessor had stored the new manager as well as returned it.
    EXPECT_EQ(agent.vtapManagerDel(), replaced);
  }
}

// Follows one attribute through its ways of being filled: by the comparing accessor, by the plain
// setter, and not at all when a build fails. The sizes are picked so that keeping and building
// cannot be confused: 64 and 64 for the stored manager, 32 and 32 for the builder, 16 and 16 once
// the factories are gone.
TEST(UnicastManagerAccessors, aManagerStoredByItsPlainSetterIsReplacedAndNoFactoryIsNullValidPtr) {
  ChipWorld w;
  Made made;
  installRecording(made);
  UnicastAgent& agent = *w.agent;
  VtapManagerArgs const sizes{64, 64};
  auto const first = agent.vtapManagerIs(sizes.ivtapTableSize, sizes.evtapTableSize);
  // A manager the accessor did not make is not kept by the comparison, even with the same inputs.
  Qit::Ptr<KeldaL2::VtapManagerIf> const other = new VtapDouble();
  // The one-argument overload stores a ready-made manager and bypasses the factory, so there are
  // no inputs for the accessor to associate with it.
  agent.vtapManagerIs(other);
  // The sizes equal those of the first call, so if the accessor compared nothing but remembered
  // sizes it would return `other`. A difference from `first` shows that the earlier manager is not
  // brought back either: a third one is built.
  auto const again = agent.vtapManagerIs(sizes.ivtapTableSize, sizes.evtapTableSize);
  EXPECT_NE(again, other);
  EXPECT_NE(again, first);
  // `newX` makes without storing.
  auto const unstored = agent.newVtapManager(32, 32);
  ASSERT_TRUE(unstored);
  EXPECT_EQ(agent.vtapManager(), again);
  EXPECT_EQ(made.vtap.back(), (VtapManagerArgs{32, 32}));
  // Without an installed factory nothing is made: the builder gives null, the accessor the range error, and
  // the attribute keeps the manager it held.
  KeldaL2::unicastManagerFactoriesIs({});
  // The builder passes the missing product on as null and leaves it to the caller to test the
  // pointer. The accessor, called next, turns the same situation into an exception.
  EXPECT_FALSE(agent.newVtapManager(16, 16));
  // The call is wrapped by hand because the text of the exception is checked, not just its type.
  // The sizes must differ from the held 64 and 64: with those the accessor would return the held
  // manager without needing a factory, and nothing would be thrown.
  try {
    agent.vtapManagerIs(16, 16);
    ADD_FAILURE() << "no range error";
  } catch (Qit::Exception const& e) {
    EXPECT_STREQ(e.what(), "null ValidPtr");
  }
  EXPECT_EQ(agent.vtapManager(), again);
}

// Positions matter here: the by-name rows pick arguments by index, with 0 the table size, 4 the
// multicast index directory, and 7 and 8 the ingress and egress counters. Inserting or moving an
// entry changes what those rows replace or leave out.
Items vfiItems(VfiManagerArgs const& a) {
  return {v(a.vfiTableSize),
          v(a.vfiConfigDir),
          v(a.vfiL3Status),
          v(a.vfiStatusDir),
          v(a.mcIndexDir),
          v(a.vlanToTopoDir),
          v(a.vniInfo),
          v(a.vniIngressCounterStatus),
          v(a.vniEgressCounterStatus),
          v(a.commonSmData)};
}
Items svpItems(SvpManagerArgs const& a) {
  // The rows replace index 0, the table size, and index 4, the trust status. The common data must
  // stay last, because the row that drops the last argument expects the error to name it.
  return {v(a.svpTableSize), v(a.svpConfig),         v(a.svpStatus),   v(a.svpShimStatus),
          v(a.trustStatus),  v(a.vtepCounterStatus), v(a.commonSmData)};
}
Items vlanXlateItems(VlanXlateManagerArgs const& a) {
  // Index 10 is the VLAN status directory and index 12, the last, is the multichip flag; the rows
  // below address both by number. The flag goes in as a bool and the table size as the type it has
  // in the struct, since the by-name call checks the types.
  return {v(a.fcsd),
          v(a.tblSize),
          v(a.vlanXlateSvpConfigDir),
          v(a.portVlanXlateStatusDir),
          v(a.vlanXlateDipConfigDir),
          v(a.vlanXlateDipStatusDir),
          v(a.portVlanXlateConfigDir),
          v(a.portVlanXlateInverseConfigDir),
          v(a.vlanSvpConfigDir),
          v(a.vlanSvpStatusDir),
          v(a.vlanStatusDir),
          v(a.vlanXlateSvpVlanStatusDir),
          v(a.multichip)};
}
Items egrItems(EgrVlanXlateManagerArgs const& a) {
  // Index 2 is the key shift and index 11 the port to `PgId` map, the two positions replaced
  // below. The multichip flag closes the list, so dropping the last argument leaves that one
  // missing.
  return {v(a.fcsd),
          v(a.tblSize),
          v(a.keyShift),
          v(a.egrVlanXlateVxlanVfiConfigDir),
          v(a.egrVlanXlateVxlanVfiStatusDir),
          v(a.vlanXlateSvpConfigDir),
          v(a.egrPortVlanXlateConfigDir),
          v(a.egrPortVlanXlateStatusDir),
          v(a.egrVxlanVlanXlateStatusDir),
          v(a.vlanStatusDir),
          v(a.egrVlanXlateDvpVlanStatusDir),
          v(a.egrPortToPgId),
          v(a.vlanSvpConfigDir),
          v(a.vlanSvpStatusDir),
          v(a.multichip)};
}
// Calls the accessors through their names with lists of generic values and checks the text of the
// outcome together with the number of builds. The rows share one agent and run in order, so a row
// depends on what the earlier ones left held: "kept" needs the "made" before it, and a second
// removal gives "null" because the first emptied the attribute.
TEST(UnicastManagerAccessors, theAccessorsAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  Made made;
  installRecording(made);
  UnicastAgent* agent = w.agent.ptr();
  // The inputs are made once and held for the whole test. Asking `vfiInputs()` again for the
  // second row would supply new objects, and the accessor would build where the row expects it to
  // keep.
  VfiManagerArgs const vfi = vfiInputs();
  SvpManagerArgs const svp = svpInputs();
  VlanXlateManagerArgs const vx = vlanXlateInputs();
  EgrVlanXlateManagerArgs const egr = egrVlanXlateInputs();
  KeldaCentral::ChipInfo const chip(8, "chip0");
  // The widths are part of the call: the module maximum and the fabric offset are 16 bits wide,
  // the header version 32. A row below passes the same 6 as a 32-bit value and is refused with a
  // mismatch for `moduleMax`, so numbers are not converted to fit.
  Items const ring = {v(chip), v(Qit::U16(6)), v(Qit::U16(4)), v(Qit::U32(1))};
  // The expected text is taken from a ring manager built directly with the same four values, which
  // spares the test from spelling out how such an object prints. The builder does not store it, so
  // the attribute is still empty for the last row.
  std::string const ringText = Qit::genericIf(agent->newCmdRingManager(chip, 6, 4, 1))->strRep();
  // `result` is either one of the words "made", "kept" and "removed", which the loop below
  // interprets, or the exact text that the call must give.
  struct Row {
    char const* member;
    Items args;
    std::string result;
  };
  // A missing argument is reported as a type mismatch of the parameter that lacks a value. Leaving
  // one out of the middle shifts the rest: without index 7, the egress counter lands in the
  // ingress place, where its type fits, and the common data lands in the egress place, so the
  // error names `vniEgressCounterStatus`. The builder rows sit between an accessor and its
  // remover, and the remover still finds the accessor's manager.
  Row const rows[] = {
      {"vfiManagerIs", vfiItems(vfi), "made"},
      {"vfiManagerIs", vfiItems(vfi), "kept"},
      {"vfiManagerIs", dropLast(vfiItems(vfi)), "type mismatch: commonSmData"},
      {"vfiManagerIs", replaced(vfiItems(vfi), 0, v(vfi.vfiConfigDir)), "type mismatch: vfiTableSize"},
      {"vfiManagerIs", replaced(vfiItems(vfi), 4, v(vfi.vlanToTopoDir)), "type mismatch: mcIndexDir"},
      {"vfiManagerIs", oneMore(vfiItems(vfi)), "unexpected argument for vfiManagerIs"},
      {"newVfiManager", replaced(vfiItems(vfi), 0, v(Qit::U32(4096))), "made"},
      {"newVfiManager", without(vfiItems(vfi), 7), "type mismatch: vniEgressCounterStatus"},
      {"vfiManagerDel", {}, "removed"},
      {"vfiManagerDel", {}, "null"},
      {"svpManagerIs", svpItems(svp), "made"},
      {"svpManagerIs", replaced(svpItems(svp), 0, v(Qit::U32(16384))), "made"},
      {"svpManagerIs", replaced(svpItems(svp), 4, v(svp.svpShimStatus)), "type mismatch: trustStatus"},
      {"newSvpManager", dropLast(svpItems(svp)), "type mismatch: commonSmData"},
      {"svpManagerDel", {}, "removed"},
      {"vlanXlateManagerIs", vlanXlateItems(vx), "made"},
      {"vlanXlateManagerIs", replaced(vlanXlateItems(vx), 12, v(true)), "made"},
      {"vlanXlateManagerIs", replaced(vlanXlateItems(vx), 10, v(vx.vlanSvpStatusDir)),
       "type mismatch: vlanStatusDir"},
      {"newVlanXlateManager", dropLast(vlanXlateItems(vx)), "type mismatch: multichip"},
      {"vlanXlateManagerDel", {}, "removed"},
      {"egrVlanXlateManagerIs", egrItems(egr), "made"},
      {"egrVlanXlateManagerIs", replaced(egrItems(egr), 2, v(Qit::U32(0))), "made"},
      {"egrVlanXlateManagerIs", replaced(egrItems(egr), 11, v(egr.vlanStatusDir)),
       "type mismatch: egrPortToPgId"},
      {"newEgrVlanXlateManager", dropLast(egrItems(egr)), "type mismatch: multichip"},
      {"egrVlanXlateManagerDel", {}, "removed"},
      {"vtapManagerIs", {v(Qit::U32(64)), v(Qit::U32(64))}, "made"},
      {"vtapManagerIs", {v(Qit::U32(64)), v(Qit::U32(64))}, "kept"},
      {"vtapManagerIs", {v(Qit::U32(64))}, "type mismatch: evtapTableSize"},
      {"newVtapManager", {v(true), v(Qit::U32(64))}, "type mismatch: ivtapTableSize"},
      {"vtapManagerDel", {}, "removed"},
      {"newCmdRingManager", ring, "made"},
      {"newCmdRingManager", dropLast(ring), "type mismatch: schanHdrVer"},
      {"newCmdRingManager", replaced(ring, 1, v(Qit::U32(6))), "type mismatch: moduleMax"},
      {"cmdRingManagerDel", {}, "null"},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    // The five records are summed, so a build in another family also counts. A refused or kept
    // call that built something elsewhere would therefore be noticed too.
    std::size_t const builds = made.vfi.size() + made.svp.size() + made.vlanXlate.size() +
                               made.egrVlanXlate.size() + made.vtap.size();
    std::string const got = byName(agent, r.member, r.args);
    std::size_t const after = made.vfi.size() + made.svp.size() + made.vlanXlate.size() +
                              made.egrVlanXlate.size() + made.vtap.size();
    // The managers are handed on as the objects they are; these doubles have no type record of their own.
    std::string const handedOn =
        std::string(r.member) == "newCmdRingManager" ? ringText : "Qit::PtrInterface";
    if (r.result == "made") {
      bool const ringRow = std::string(r.member) == "newCmdRingManager";
      // The ring manager is not among the five recorded families, so making one leaves the sum
      // unchanged; the other rows marked "made" must raise it by exactly one.
      EXPECT_EQ(after, builds + (ringRow ? 0 : 1)) << got;
      EXPECT_EQ(got, handedOn);
    } else if (r.result == "kept" || r.result == "removed") {
      EXPECT_EQ(after, builds) << got;
      EXPECT_EQ(got, handedOn);
    } else {
      // Covers "null" and the error texts, which must match exactly. The unchanged count shows
      // that a bad argument is refused before the factory is reached, so a failed call leaves no
      // half-used manager behind.
      EXPECT_EQ(got, r.result);
      EXPECT_EQ(after, builds);
    }
  }
  // What the by-name calls built from: the arguments as given.
  ASSERT_EQ(made.vfi.size(), 2u);
  EXPECT_EQ(made.vfi[0], vfi);
  EXPECT_EQ(made.vfi[1].vfiTableSize, 4096u);
  ASSERT_EQ(made.svp.size(), 2u);
  EXPECT_EQ(made.svp[1].svpTableSize, 16384u);
  // The last translation build is the row that set index 12 to true, since the rows after it were
  // refused or removed something. The egress record works the same way, its last build being the
  // one with a key shift of 0.
  EXPECT_EQ(made.vlanXlate.back().multichip, true);
  EXPECT_EQ(made.egrVlanXlate.back().keyShift, 0u);
  // The remover rows emptied these attributes. That they are empty also shows that the builder and
  // the refused calls put nothing back.
  EXPECT_FALSE(agent->vfiManager());
  EXPECT_FALSE(agent->vtapManager());
}

// The offset and the module maximum have the same width, so the values 6 and 4 are chosen to
// differ and are read back one by one; a swap on the way into the manager would show. No recording
// factories are installed here, as the ring manager is checked as the real object.
TEST(UnicastManagerAccessors, theCommandRingBuilderMakesWithoutStoringAndItsRemoverTakesItOut) {
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
  KeldaCentral::ChipInfo const chip(8, "chip0");
  auto const ring = agent.newCmdRingManager(chip, 6, 4, 1);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->chipInfo(), chip);
  EXPECT_EQ(ring->moduleMax(), 6u);
  EXPECT_EQ(ring->fabricOffset(), 4u);
  EXPECT_EQ(ring->schanHdrVer(), 1u);
  EXPECT_FALSE(agent.cmdRingManager());
  // Storing is a separate step, done through the overload that takes a ready manager. The remover
  // must then return this very object, and a second removal must give null instead of failing.
  agent.cmdRingManagerIs(ring);
  EXPECT_EQ(agent.cmdRingManagerDel(), ring);
  EXPECT_FALSE(agent.cmdRingManager());
  EXPECT_FALSE(agent.cmdRingManagerDel());
}

// ---- the feature machines of the VLAN translation subsystem ----

using KeldaL2::FlowVlanXlateArgs;
using KeldaL2::SwitchIntfSmArgs;
using KeldaL2::VlanMappingSmArgs;

// The three machine factories return the same kind of double, so the product cannot tell which of
// them ran. The vector that grew is what identifies it.
struct MadeMachines {
  std::vector<SwitchIntfSmArgs> switchIntf;
  std::vector<VlanMappingSmArgs> vlanMapping;
  std::vector<FlowVlanXlateArgs> flowVlanXlate;
};

// Overloads the manager version by the record type, so the argument selects which set of factories
// is installed. Just three of the machine factories are filled in here; the start-up helper tests
// further down install a set of their own.
void installRecording(MadeMachines& made) {
  KeldaL2::UnicastMachineFactories f;
  // The trailing underscore is there because `double` is a keyword. The lambda captures nothing
  // and is copied into the factories. It returns the double as the common interface type, so the
  // tests have to cast back to read what was recorded in it.
  auto double_ = [] {
    Qit::Ptr<KeldaL2::UnicastFeatureSmIf> const sm = new FeatureDouble();
    sm->hasNotificationActiveIs(false);
    return sm;
  };
  // This factory takes its two inputs separately while the other two take a struct. Packing them
  // into `SwitchIntfSmArgs` lets the same record comparison serve all three.
  f.switchIntf = [&made, double_](UnicastAgent&, Qit::Ptr<Qit::Clock const> const& clock,
                                  Qit::Ptr<KeldaL2::SvpConfig> const& svpConfig) {
    made.switchIntf.push_back({clock, svpConfig});
    return double_();
  };
  f.vlanMapping = [&made, double_](UnicastAgent&, VlanMappingSmArgs const& a) {
    made.vlanMapping.push_back(a);
    return double_();
  };
  f.flowVlanXlate = [&made, double_](UnicastAgent&, FlowVlanXlateArgs const& a) {
    made.flowVlanXlate.push_back(a);
    return double_();
  };
  KeldaL2::unicastMachineFactoriesIs(f);
}

// The clock is the activity manager's own and not a new object, so two calls share it and differ
// in the config alone. That is why the change rows alter the clock by setting it to null.
SwitchIntfSmArgs switchIntfInputs() { return {Qit::activityManager()->clock(), KeldaL2::svpConfigFactory()}; }
VlanMappingSmArgs vlanMappingInputs() {
  return {Qit::activityManager()->clock(),
          fresh<KeldaL2::PortVlanXlateConfigDir>("portVlanXlateConfigDir"),
          fresh<KeldaL2::EgrPortVlanXlateConfigDir>("egrPortVlanXlateConfigDir"),
          fresh<KeldaL2::PortVlanXlateInverseConfigDir>("portVlanXlateInverseConfigDir"),
          fresh<KeldaL2::PortVlanXlateStatusDir>("portVlanXlateStatusDir"),
          fresh<KeldaL2::EgrPortVlanXlateStatusDir>("egrPortVlanXlateStatusDir")};
}
FlowVlanXlateArgs flowVlanXlateInputs() {
  // The config and status come first, then the egress pair. By name the first two are called
  // `config` and `status`, shorter than the struct's fields, and the error texts in the by-name
  // test use those short names.
  return {fresh<KeldaL2::FxL2VlanXlateConfig>("fxL2VlanXlateConfig"),
          fresh<KeldaL2::FxL2VlanXlateStatus>("fxL2VlanXlateStatus"),
          fresh<KeldaL2::EgrPortVlanXlateConfigDir>("egrPortVlanXlateConfigDir"),
          fresh<KeldaL2::EgrPortVlanXlateStatusDir>("egrPortVlanXlateStatusDir")};
}

// The three accessors return the same interface type, so one alias serves the checks. Setting the
// clock to null counts as a difference like any other: a null input is not refused, and a machine
// is built for it.
TEST(UnicastMachineAccessors, eachDifferingInputMakesANewMachineAndTheSameInputsKeepIt) {
  ChipWorld w;
  MadeMachines made;
  installRecording(made);
  UnicastAgent& agent = *w.agent;
  using Sm = KeldaL2::UnicastFeatureSmIf;
  expectKeepOrMake<Sm>(
      agent, switchIntfInputs(), made.switchIntf,
      [&](SwitchIntfSmArgs const& a) { return agent.switchIntfSmIs(a.clock, a.svpConfig); },
      [&] { return agent.switchIntfSmDel(); },
      {
          {"clock", [](auto& a) { a.clock = nullptr; }},
          {"svpConfig", [](auto& a) { a.svpConfig = KeldaL2::svpConfigFactory(); }},
      },
      true);
  expectKeepOrMake<Sm>(
      agent, vlanMappingInputs(), made.vlanMapping,
      [&](VlanMappingSmArgs const& a) {
        return agent.vlanMappingSmIs(a.clock, a.portVlanXlateConfigDir, a.egrPortVlanXlateConfigDir,
                                     a.portVlanXlateInverseConfigDir, a.portVlanXlateStatusDir,
                                     a.egrPortVlanXlateStatusDir);
      },
      [&] { return agent.vlanMappingSmDel(); },
      {
          {"clock", [](auto& a) { a.clock = nullptr; }},
          {"portVlanXlateConfigDir",
           [](auto& a) { a.portVlanXlateConfigDir = fresh<KeldaL2::PortVlanXlateConfigDir>("other"); }},
          {"egrPortVlanXlateConfigDir",
           [](auto& a) { a.egrPortVlanXlateConfigDir = fresh<KeldaL2::EgrPortVlanXlateConfigDir>("other"); }},
          {"portVlanXlateInverseConfigDir",
           [](auto& a) {
             a.portVlanXlateInverseConfigDir = fresh<KeldaL2::PortVlanXlateInverseConfigDir>("other");
           }},
          {"portVlanXlateStatusDir",
           [](auto& a) { a.portVlanXlateStatusDir = fresh<KeldaL2::PortVlanXlateStatusDir>("other"); }},
          {"egrPortVlanXlateStatusDir",
           [](auto& a) { a.egrPortVlanXlateStatusDir = fresh<KeldaL2::EgrPortVlanXlateStatusDir>("other"); }},
      },
      true);
  // The labels "config" and "status" are the accessor's argument names and not the names of the
  // fields they change. The egress directories have types of their own, so a swap in the spreading
  // call would not compile.
  expectKeepOrMake<Sm>(
      agent, flowVlanXlateInputs(), made.flowVlanXlate,
      [&](FlowVlanXlateArgs const& a) {
        return agent.flowVlanXlateSmIs(a.fxL2VlanXlateConfig, a.fxL2VlanXlateStatus,
                                       a.egrPortVlanXlateConfigDir, a.egrPortVlanXlateStatusDir);
      },
      [&] { return agent.flowVlanXlateSmDel(); },
      {
          {"config", [](auto& a) { a.fxL2VlanXlateConfig = fresh<KeldaL2::FxL2VlanXlateConfig>("other"); }},
          {"status", [](auto& a) { a.fxL2VlanXlateStatus = fresh<KeldaL2::FxL2VlanXlateStatus>("other"); }},
          {"egrPortVlanXlateConfigDir",
           [](auto& a) { a.egrPortVlanXlateConfigDir = fresh<KeldaL2::EgrPortVlanXlateConfigDir>("other"); }},
          {"egrPortVlanXlateStatusDir",
           [](auto& a) { a.egrPortVlanXlateStatusDir = fresh<KeldaL2::EgrPortVlanXlateStatusDir>("other"); }},
      },
      true);
  // A builder leaves the machine uninitialized; the caller starts it.
  auto const sm = agent.newSwitchIntfSm(Qit::activityManager()->clock(), KeldaL2::svpConfigFactory());
  ASSERT_TRUE(sm);
  // The list in the double must hold exactly one entry, false. The reference cast also checks the
  // type, since it throws if the builder returned something other than the factory's double. The
  // attribute being empty afterwards relies on the shared check having left no switch interface
  // machine held.
  EXPECT_EQ(dynamic_cast<FeatureDouble const&>(*sm).initialized, std::vector<bool>{false});
  EXPECT_FALSE(agent.switchIntfSm());
}

// Here the table carries the number of builds next to the expected text. The rows build on one
// another: the second `switchIntfSmIs` is kept because of the first, and the second remover call
// gives "null" although a builder ran in between, which proves that the builder stored nothing.
TEST(UnicastMachineAccessors, theMachineAccessorsAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  MadeMachines made;
  installRecording(made);
  UnicastAgent* agent = w.agent.ptr();
  SwitchIntfSmArgs const sw = switchIntfInputs();
  VlanMappingSmArgs const vm = vlanMappingInputs();
  FlowVlanXlateArgs const fx = flowVlanXlateInputs();
  Items const swItems = {v(sw.clock), v(sw.svpConfig)};
  Items const vmItems = {v(vm.clock),
                         v(vm.portVlanXlateConfigDir),
                         v(vm.egrPortVlanXlateConfigDir),
                         v(vm.portVlanXlateInverseConfigDir),
                         v(vm.portVlanXlateStatusDir),
                         v(vm.egrPortVlanXlateStatusDir)};
  Items const fxItems = {v(fx.fxL2VlanXlateConfig), v(fx.fxL2VlanXlateStatus),
                         v(fx.egrPortVlanXlateConfigDir), v(fx.egrPortVlanXlateStatusDir)};
  struct Row {
    char const* member;
    Items args;
    std::string result;
    std::size_t builds;  // machines made by the call
  };
  // The doubles print the same whatever machine they stand for, so this text cannot tell a new
  // machine from a kept one. The `builds` column makes that distinction.
  std::string const machine = "Qit::PtrInterface";
  // Leaving out index 0 of the flow inputs moves the status into the config's place, so the error
  // names `config`. Replacing a value in the middle keeps the count right and makes the error name
  // that position instead: index 3 of the mapping inputs is the inverse directory, and giving it
  // the plain config directory is refused.
  Row const rows[] = {
      {"switchIntfSmIs", swItems, machine, 1},
      {"switchIntfSmIs", swItems, machine, 0},
      {"switchIntfSmIs", dropLast(swItems), "type mismatch: svpConfig", 0},
      {"switchIntfSmIs", replaced(swItems, 0, v(sw.svpConfig)), "type mismatch: clock", 0},
      {"newSwitchIntfSm", swItems, machine, 1},
      {"switchIntfSmDel", {}, machine, 0},
      {"switchIntfSmDel", {}, "null", 0},
      {"vlanMappingSmIs", vmItems, machine, 1},
      {"vlanMappingSmIs", replaced(vmItems, 3, v(vm.portVlanXlateConfigDir)),
       "type mismatch: portVlanXlateInverseConfigDir", 0},
      {"newVlanMappingSm", dropLast(vmItems), "type mismatch: egrPortVlanXlateStatusDir", 0},
      {"vlanMappingSmDel", {}, machine, 0},
      {"flowVlanXlateSmIs", fxItems, machine, 1},
      {"flowVlanXlateSmIs", oneMore(fxItems), "unexpected argument for flowVlanXlateSmIs", 0},
      {"flowVlanXlateSmIs", replaced(fxItems, 1, v(fx.egrPortVlanXlateStatusDir)), "type mismatch: status",
       0},
      {"newFlowVlanXlateSm", without(fxItems, 0), "type mismatch: config", 0},
      {"flowVlanXlateSmDel", {}, machine, 0},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    // The sum over the three records is taken before the call, so the row states just its own
    // contribution and does not depend on how many builds came before.
    std::size_t const before = made.switchIntf.size() + made.vlanMapping.size() + made.flowVlanXlate.size();
    EXPECT_EQ(byName(agent, r.member, r.args), r.result);
    EXPECT_EQ(made.switchIntf.size() + made.vlanMapping.size() + made.flowVlanXlate.size(),
              before + r.builds);
  }
  // One build is expected although two accessor calls and a builder call named this machine,
  // because the other two carried bad arguments. The comparison then covers the six inputs at
  // once, in their right places.
  ASSERT_EQ(made.vlanMapping.size(), 1u);
  EXPECT_EQ(made.vlanMapping[0], vm);
  ASSERT_EQ(made.flowVlanXlate.size(), 1u);
  EXPECT_EQ(made.flowVlanXlate[0], fx);
  EXPECT_FALSE(agent->vlanMappingSm());
}

// ---- the VXLAN start-up's helpers ----

using KeldaL2::NativeVlanTrunkPortList;
using KeldaL2::VxlanSwitchIntfSmArgs;

// The list factory has no inputs beyond the agent, so a count is enough for it. The machine is
// built over a list, which is recorded so that a test can see which one it was given.
struct MadeVxlanHelpers {
  std::size_t lists = 0;
  std::vector<VxlanSwitchIntfSmArgs> switchIntf;
};

// The lists come from the real factory, as the tests need just their identity; the machine is a
// double, so that its initialization and switching can be observed. Installing this set replaces
// the earlier struct as a whole, and a test that needs other machines has to install its own.
void installVxlanRecording(MadeVxlanHelpers& made) {
  KeldaL2::UnicastMachineFactories f;
  f.nativeVlanList = [&made](UnicastAgent&) {
    ++made.lists;
    return KeldaL2::nativeVlanTrunkPortListFactory();
  };
  f.vxlanSwitchIntf = [&made](UnicastAgent&, Qit::Ptr<NativeVlanTrunkPortList> const& list) {
    made.switchIntf.push_back({list});
    Qit::Ptr<KeldaL2::UnicastFeatureSmIf> const sm = new FeatureDouble();
    sm->hasNotificationActiveIs(false);
    return sm;
  };
  KeldaL2::unicastMachineFactoriesIs(f);
}

TEST(UnicastVxlanHelperAccessors, theListIsKeptTheSwitchInterfaceMachineFollowsItsListAndIsInitializedOnce) {
  ChipWorld w;
  MadeVxlanHelpers made;
  installVxlanRecording(made);
  UnicastAgent& agent = *w.agent;
  // The list: create-or-get, one change for a kept one; its builder stores nothing.
  agent.nativeVlanListDel();
  Qit::Ptr<NativeVlanTrunkPortList> const list = agent.nativeVlanListIs();
  ASSERT_TRUE(list);
  std::uint64_t const changes = agent.changeCount();
  EXPECT_EQ(agent.nativeVlanListIs(), list);
  // Keeping the list is not silent: the second call still raises the agent's change count by one,
  // though the object is the same and no list is built. Code that watches the count sees the
  // repeated request.
  EXPECT_EQ(agent.changeCount(), changes + 1);
  EXPECT_EQ(made.lists, 1u);
  // The builder makes a second list, which is why the count of 1 is checked before this line. The
  // next check shows that the attribute still refers to the first.
  EXPECT_NE(agent.newNativeVlanList(), list);
  EXPECT_EQ(agent.nativeVlanList(), list);

  expectKeepOrMake<KeldaL2::UnicastFeatureSmIf>(
      agent, VxlanSwitchIntfSmArgs{list}, made.switchIntf,
      [&](VxlanSwitchIntfSmArgs const& a) { return agent.vxlanSwitchIntfSmIs(a.nativeVlanList); },
      [&] { return agent.vxlanSwitchIntfSmDel(); },
      {{"nativeVlanList", [](auto& a) { a.nativeVlanList = KeldaL2::nativeVlanTrunkPortListFactory(); }}},
      true);
  // Built initialized; kept with the same list, it is not initialized again.
  auto const sm = agent.vxlanSwitchIntfSmIs(list);
  agent.vxlanSwitchIntfSmIs(list);
  // The record must hold a single true after two accessor calls. This differs from the plain
  // switch interface machine, whose builder leaves a false there and whose start is up to the
  // caller; here the next lines show that even the bare builder returns the machine already
  // initialized.
  EXPECT_EQ(dynamic_cast<FeatureDouble const&>(*sm).initialized, std::vector<bool>{true});
  auto const built = agent.newVxlanSwitchIntfSm(list);
  EXPECT_EQ(dynamic_cast<FeatureDouble const&>(*built).initialized, std::vector<bool>{true});
  EXPECT_EQ(agent.vxlanSwitchIntfSm(), sm) << "a builder stores nothing";

  EXPECT_EQ(agent.nativeVlanListDel(), list);
  EXPECT_FALSE(agent.nativeVlanList());
  EXPECT_FALSE(agent.nativeVlanListDel());
  // Without a factory there is no list to make.
  KeldaL2::unicastMachineFactoriesIs({});
  EXPECT_FALSE(agent.newNativeVlanList());
  // The list was taken out a few lines earlier, and that is needed: with one still held, the
  // accessor would return it and not notice that the factory is gone.
  EXPECT_THROW(agent.nativeVlanListIs(), Qit::Exception);
}

// The VTEP helper and the sub-interface helper are named children with inputs (a replaced one detached
// before its successor is built), the VTI status machine a machine (switched on when stored, a replaced one
// released as it is), the command ring manager and the shutdown stage helper plain helpers: each is kept
// while asked for with its name and the very same inputs.
TEST(UnicastCompositionAccessors, eachIsKeptForItsInputsAndMadeAnewByItsKindsRule) {
  // The objects below are real ones as far as their inputs can be read back, and no recording
  // factories are installed. Keeping is therefore judged by identity: the same name and inputs
  // must return the same object, and one difference must return another.
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
  Qit::Ptr<KeldaL2::SvpConfig> const svpConfig = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpConfig> const otherConfig = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpStatus> const svpStatus = new KeldaL2::SvpStatus();
  // The pointer is kept so that the agent's common data can be taken away and put back later in
  // the test. The second copy points to const, the form in which it is handed to the VTEP helper
  // accessor.
  auto const fcsdHeld = agent.fcsd();
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const fcsd = fcsdHeld;

  auto const vtep = agent.helperVtepIs("vtepHelper", svpConfig, svpStatus, fcsd);
  EXPECT_EQ(vtep->parent(), &agent);
  EXPECT_EQ(vtep->svpConfig(), svpConfig);
  EXPECT_EQ(agent.helperVtepIs("vtepHelper", svpConfig, svpStatus, fcsd), vtep);
  // Just the config differs from the call before. The old helper is still referenced by `vtep`, so
  // its parent can be read after the replacement: it is null, while the successor is the one the
  // agent now holds.
  auto const vtep2 = agent.helperVtepIs("vtepHelper", otherConfig, svpStatus, fcsd);
  EXPECT_NE(vtep2, vtep);
  EXPECT_EQ(vtep->parent(), nullptr);
  EXPECT_EQ(agent.helperVtep(), vtep2);
  // The inputs match the held helper and the name alone differs, which shows that the name takes
  // part in the comparison. The helper then held must have a parent, so being detached applies to
  // the replaced one and not to its successor.
  EXPECT_NE(agent.helperVtepIs("vtepHelper2", otherConfig, svpStatus, fcsd), vtep2);
  EXPECT_FALSE(agent.helperVtep()->parent() == nullptr);

  auto const vti = agent.vxlanVtiStatusSmIs("vxlanVtiStatusSm", svpConfig, svpStatus);
  EXPECT_TRUE(vti->hasNotificationActive());
  EXPECT_EQ(agent.vxlanVtiStatusSmIs("vxlanVtiStatusSm", svpConfig, svpStatus), vti);
  // A null status is a legitimate input and differs from the one given before, so a second machine
  // is built and switched on. The first stays on, in contrast with the remover, which switches its
  // machine off.
  auto const vti2 = agent.vxlanVtiStatusSmIs("vxlanVtiStatusSm", svpConfig, Qit::Ptr<KeldaL2::SvpStatus>());
  EXPECT_NE(vti2, vti);
  EXPECT_TRUE(vti->hasNotificationActive()) << "a replaced machine is released, not switched off";
  EXPECT_TRUE(vti2->hasNotificationActive());

  auto const pv = fresh<KeldaL2::PortVlanXlateConfigDir>("pv");
  auto const egr = fresh<KeldaL2::EgrPortVlanXlateConfigDir>("egr");
  auto const inv = fresh<KeldaL2::PortVlanXlateInverseConfigDir>("inv");
  auto const st = fresh<KeldaL2::PortVlanXlateStatusDir>("st");
  auto const egrSt = fresh<KeldaL2::EgrPortVlanXlateStatusDir>("egrSt");
  auto const sub = agent.subIntfOzoHelperIs(Qit::Name("subIntfHelper"), pv, egr, inv, st, egrSt, nullptr);
  // The test world records what the helper was built from, so this confirms that the fourth
  // directory reached the factory as the very object passed in.
  EXPECT_EQ(w.subIntfHelperArgs.portVlanXlateStatusDir, st);
  EXPECT_EQ(agent.subIntfOzoHelperIs(Qit::Name("subIntfHelper"), pv, egr, inv, st, egrSt, nullptr), sub);
  agent.fcsdIs(nullptr);
  EXPECT_EQ(agent.subIntfOzoHelperIs(Qit::Name("subIntfHelper"), pv, egr, inv, st, egrSt, nullptr), sub)
      << "the common data its factory adds is not compared";
  // The common data goes back before the next call, because that call builds a helper and its
  // factory adds this data. The previous call got by without it, as it kept the held helper.
  agent.fcsdIs(fcsdHeld);
  auto const st2 = fresh<KeldaL2::PortVlanXlateStatusDir>("st2");
  EXPECT_NE(agent.subIntfOzoHelperIs(Qit::Name("subIntfHelper"), pv, egr, inv, st2, egrSt, nullptr), sub);

  KeldaCentral::ChipInfo const chip(8, "chip0");
  auto const ring = agent.cmdRingManagerIs(chip, 6, 4, 1);
  // The chip information is compared by value: a separately made `ChipInfo` with the same 8 and
  // "chip0" keeps the manager, where an identity comparison would have built a new one.
  EXPECT_EQ(agent.cmdRingManagerIs(KeldaCentral::ChipInfo(8, "chip0"), 6, 4, 1), ring);
  auto const ring2 = agent.cmdRingManagerIs(chip, 6, 4, 2);
  EXPECT_NE(ring2, ring);
  EXPECT_EQ(ring2->schanHdrVer(), 2u);
  // The header version is 2 here to match `ring2`, so the chip name is the sole difference. With
  // version 1 the version would have forced a new manager, and the name would not have been
  // tested.
  EXPECT_NE(agent.cmdRingManagerIs(KeldaCentral::ChipInfo(8, "chip1"), 6, 4, 2), ring2);

  auto const status = fresh<Stage::Status>("status");
  auto const progress = fresh<Stage::ProgressDir>("progress");
  auto const config = fresh<Stage::AgentConfig>("config");
  auto const stages = agent.shutdownStagesHelperIs("shutdown", status, progress, config, &agent);
  EXPECT_EQ(stages->stageClass(), "shutdown");
  EXPECT_EQ(stages->agent(), &agent);
  EXPECT_EQ(agent.shutdownStagesHelperIs("shutdown", status, progress, config, &agent), stages);
  // The progress directory is null and the other arguments are unchanged, so this difference alone
  // has to produce a new helper.
  EXPECT_NE(agent.shutdownStagesHelperIs("shutdown", status, nullptr, config, &agent), stages);
  agent.cmdRingManagerIs(nullptr);
}

// Covers the five composed objects by name. Most rows are refusals that must name the first
// argument that does not fit; the checks after the loop show that they did not disturb what the
// successful rows had stored.
TEST(UnicastCompositionAccessors, theFiveAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  UnicastAgent* agent = w.agent.ptr();
  Qit::Ptr<KeldaL2::SvpConfig> const svpConfig = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpStatus> const svpStatus = new KeldaL2::SvpStatus();
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const fcsd = agent->fcsd();
  // The name is a `Qit::Name` for the VTEP and sub-interface helpers but a `Qit::String8` for the
  // status machine and the stage helper. The generic values carry their exact types, so these have
  // to follow the accessor that is called.
  Items const vtep = {v(Qit::Name("vtepHelper")), v(svpConfig), v(svpStatus), v(fcsd)};
  Items const vti = {v(Qit::String8("vxlanVtiStatusSm")), v(svpConfig), v(svpStatus)};
  Items const sub = {v(Qit::Name("subIntfHelper")),
                     v(fresh<KeldaL2::PortVlanXlateConfigDir>("pv")),
                     v(fresh<KeldaL2::EgrPortVlanXlateConfigDir>("egr")),
                     v(fresh<KeldaL2::PortVlanXlateInverseConfigDir>("inv")),
                     v(fresh<KeldaL2::PortVlanXlateStatusDir>("st")),
                     v(fresh<KeldaL2::EgrPortVlanXlateStatusDir>("egrSt")),
                     v(Qit::Ptr<KeldaL2::UnicastFeatureSmIf>())};
  KeldaCentral::ChipInfo const chip(8, "chip0");
  Items const ring = {v(chip), v(Qit::U16(6)), v(Qit::U16(4)), v(Qit::U32(1))};
  Qit::Ptr<AgentBase::CAgent> const self(agent);
  // A second agent in the same host, of the right type but not the one being called. It separates
  // a value that is refused for what it is from one that is refused for its type.
  Qit::Ptr<AgentBase::CAgent> const other(
      dynamic_cast<AgentBase::CAgent*>(w.host.createAgent("KeldaL2::UnicastAgent", "other").ptr()));
  Items const stages = {v(Qit::String8("shutdown")),
                        v(Qit::Ptr<Stage::Status const>(fresh<Stage::Status>("status"))),
                        v(Qit::Ptr<Stage::ProgressDir const>(fresh<Stage::ProgressDir>("progress"))),
                        v(fresh<Stage::AgentConfig>("config")), v(self)};
  std::string const ringText = Qit::genericIf(agent->newCmdRingManager(chip, 6, 4, 1))->strRep();
  struct Row {
    char const* member;
    Items args;
    std::string result;
  };
  // An empty result accepts whatever object comes back. For the sub-interface helper a null
  // machine in the last place is accepted, while leaving that place out is a mismatch. The stage
  // helper takes the agent itself or null; another agent is refused with a text of its own. The
  // null row replaces the helper stored by the row before it, and the refusals that follow leave
  // it in place.
  Row const rows[] = {
      {"helperVtepIs", vtep, ""},
      {"helperVtepIs", without(vtep, 0), "type mismatch: name"},
      {"helperVtepIs", replaced(vtep, 2, v(svpConfig)), "type mismatch: svpStatus"},
      {"helperVtepIs", dropLast(vtep), "type mismatch: fcsd"},
      {"helperVtepIs", oneMore(vtep), "unexpected argument for helperVtepIs"},
      {"newHelperVtep", replaced(vtep, 1, v(Qit::U32(1))), "type mismatch: svpConfig"},
      {"newHelperVtep", vtep, ""},
      {"vxlanVtiStatusSmIs", vti, ""},
      {"vxlanVtiStatusSmIs", replaced(vti, 1, v(svpStatus)), "type mismatch: svpConfig"},
      {"vxlanVtiStatusSmIs", dropLast(vti), "type mismatch: svpStatus"},
      {"newVxlanVtiStatusSm", without(vti, 0), "type mismatch: name"},
      {"subIntfOzoHelperIs", sub, ""},
      {"subIntfOzoHelperIs", replaced(sub, 4, v(svpStatus)), "type mismatch: portVlanXlateStatusDir"},
      {"subIntfOzoHelperIs", replaced(sub, 2, v(svpStatus)), "type mismatch: egrPortVlanXlateConfigDir"},
      {"newSubIntfOzoHelper", dropLast(sub), "type mismatch: subIntfPortVTSm"},
      {"newSubIntfOzoHelper", replaced(sub, 3, v(svpStatus)), "type mismatch: portVlanXlateInverseConfigDir"},
      {"cmdRingManagerIs", ring, ringText},
      {"cmdRingManagerIs", replaced(ring, 0, v(Qit::U16(8))), "type mismatch: chipInfo"},
      {"cmdRingManagerIs", replaced(ring, 2, v(Qit::U32(4))), "type mismatch: fabricOffset"},
      {"cmdRingManagerIs", dropLast(ring), "type mismatch: schanHdrVer"},
      {"shutdownStagesHelperIs", stages, ""},
      {"shutdownStagesHelperIs", replaced(stages, 4, v(Qit::Ptr<AgentBase::CAgent>())), ""},
      {"shutdownStagesHelperIs", replaced(stages, 4, v(other)), "agent: not this agent"},
      {"shutdownStagesHelperIs", replaced(stages, 1, v(svpStatus)), "type mismatch: status"},
      {"shutdownStagesHelperIs", without(stages, 2), "type mismatch: progress"},
      {"newShutdownStagesHelper", replaced(stages, 3, v(svpStatus)), "type mismatch: config"},
      {"newShutdownStagesHelper", replaced(stages, 0, v(Qit::U32(0))), "type mismatch: name"},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    expectResult(byName(agent, r.member, r.args), r.result);
  }
  EXPECT_EQ(agent->helperVtep()->svpConfig(), svpConfig);
  EXPECT_EQ(agent->vxlanVtiStatusSm()->hasNotificationActive(), true);
  EXPECT_TRUE(agent->subIntfOzoHelper());
  EXPECT_EQ(agent->cmdRingManager()->schanHdrVer(), 1u);
  // Null, because the last successful stage row passed a null agent. Had the refusal of the other
  // agent cleared or replaced the helper, this check would not find that one.
  EXPECT_EQ(agent->shutdownStagesHelper()->agent(), nullptr);
  agent->cmdRingManagerIs(nullptr);
}

// The objects are made by hand and stored through the plain setters, so the test controls the
// state that the removers must undo. The removers are called by name and their results compared
// just with "null", since what the helpers print is not the point here.
TEST(UnicastVxlanHelperAccessors, theRemoversDetachTheHelpersAndSwitchTheVtiStatusMachineOff) {
  ChipWorld w;
  UnicastAgent* agent = w.agent.ptr();
  Qit::Ptr<KeldaL2::VxlanHelperVtep> const vtep =
      new KeldaL2::VxlanHelperVtep("vtepHelper", nullptr, nullptr, nullptr);
  Qit::Ptr<OzoHelper::OzoHelperVni> const vni = new KeldaL2::VxlanHelperVni("vniHelper");
  Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf> const vti = new VtiStatusDouble();
  agent->helperVtepIs(vtep);
  // The parent is set explicitly, for this helper and the next. Without a parent to begin with,
  // finding it null after the removal would prove nothing about detaching.
  Qit::AttrOps::setParent(vtep.ptr(), agent);
  agent->helperVniIs(vni);
  Qit::AttrOps::setParent(vni.ptr(), agent);
  agent->vxlanVtiStatusSmIs(vti);
  // Switched on by hand for the same reason: the check that it is off after the removal needs it
  // to have been on.
  vti->hasNotificationActiveIs(true);
  EXPECT_NE(byName(agent, "helperVtepDel", {}), "null");
  EXPECT_FALSE(agent->helperVtep());
  EXPECT_EQ(vtep->parent(), nullptr);
  EXPECT_NE(byName(agent, "helperVniDel", {}), "null");
  EXPECT_FALSE(agent->helperVni());
  EXPECT_EQ(vni->parent(), nullptr);
  EXPECT_NE(byName(agent, "vxlanVtiStatusSmDel", {}), "null");
  EXPECT_FALSE(agent->vxlanVtiStatusSm());
  EXPECT_FALSE(vti->hasNotificationActive());
  // A second removal finds the attributes empty and must answer "null" without failing, so the
  // removers can be called whether or not something is held.
  for (char const* del : {"helperVtepDel", "helperVniDel", "vxlanVtiStatusSmDel"}) {
    SCOPED_TRACE(del);
    EXPECT_EQ(byName(agent, del, {}), "null");
  }
}

// The table tracks two counts, lists and machines, since either accessor might build the wrong
// one. The rows run in order on one agent and rely on both attributes having been emptied first.
TEST(UnicastVxlanHelperAccessors,
     theListAndSwitchInterfaceAccessorsAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  MadeVxlanHelpers made;
  installVxlanRecording(made);
  UnicastAgent* agent = w.agent.ptr();
  agent->nativeVlanListDel();
  agent->vxlanSwitchIntfSmDel();
  // Made straight from the factory function and not through the installed one, so it does not
  // count as a build. The agent does not hold this list: the machine follows the list it is given,
  // whichever one the agent has.
  Qit::Ptr<NativeVlanTrunkPortList> const list = KeldaL2::nativeVlanTrunkPortListFactory();
  struct Row {
    char const* member;
    Items args;
    std::string result;  // empty: any object
    std::size_t lists;
    std::size_t machines;
  };
  std::string const machine = "Qit::PtrInterface";
  // The accessor without parameters refuses an extra value instead of ignoring it. The builder row
  // makes a second list, yet just one removal succeeds after it, because the builder stored
  // nothing. For the machine, a missing list and a value of the wrong type give the same error,
  // and one list too many gives another.
  Row const rows[] = {
      {"nativeVlanListIs", {}, "", 1, 0},
      {"nativeVlanListIs", {}, "", 0, 0},
      {"nativeVlanListIs", {v(list)}, "unexpected argument for nativeVlanListIs", 0, 0},
      {"newNativeVlanList", {}, "", 1, 0},
      {"nativeVlanListDel", {}, "", 0, 0},
      {"nativeVlanListDel", {}, "null", 0, 0},
      {"vxlanSwitchIntfSmIs", {v(list)}, machine, 0, 1},
      {"vxlanSwitchIntfSmIs", {v(list)}, machine, 0, 0},
      {"vxlanSwitchIntfSmIs", {}, "type mismatch: nativeVlanList", 0, 0},
      {"vxlanSwitchIntfSmIs", {v(Qit::U32(1))}, "type mismatch: nativeVlanList", 0, 0},
      {"vxlanSwitchIntfSmIs", {v(list), v(list)}, "unexpected argument for vxlanSwitchIntfSmIs", 0, 0},
      {"newVxlanSwitchIntfSm", {v(list)}, machine, 0, 1},
      {"vxlanSwitchIntfSmDel", {}, machine, 0, 0},
      {"vxlanSwitchIntfSmDel", {}, "null", 0, 0},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    std::size_t const lists = made.lists;
    std::size_t const machines = made.switchIntf.size();
    std::string const got = byName(agent, r.member, r.args);
    expectResult(got, r.result);
    EXPECT_EQ(made.lists, lists + r.lists);
    EXPECT_EQ(made.switchIntf.size(), machines + r.machines);
  }
  // One build comes from the accessor and one from the builder; the repeated accessor call kept
  // its machine and the bad calls did not reach the factory.
  ASSERT_EQ(made.switchIntf.size(), 2u);
  EXPECT_EQ(made.switchIntf[0].nativeVlanList, list);
}

using KeldaL2::VxlanHelperVniSmArgs;

TEST(UnicastVxlanHelperAccessors, theVniBridgingHelperIsKeptOverItsSixArgumentsAndReachableByName) {
  ChipWorld w;
  std::vector<VxlanHelperVniSmArgs> made;
  KeldaL2::UnicastMachineFactories f;
  // The product is a real `OzoHelperVniSm` made from the config and status, so those two must be
  // usable objects. The other four arguments are just recorded, which is enough to tell which
  // inputs a build was given.
  f.vxlanHelperVni = [&made](UnicastAgent&, VxlanHelperVniSmArgs const& a) {
    made.push_back(a);
    Qit::Ptr<OzoHelper::OzoHelperVniSm> const sm = new OzoHelper::OzoHelperVniSm(a.config, a.status);
    sm->hasNotificationActiveIs(false);
    return sm;
  };
  KeldaL2::unicastMachineFactoriesIs(f);
  UnicastAgent& agent = *w.agent;
  Qit::Ptr<OzoHelper::OzoHelperVni> const one = new KeldaL2::VxlanHelperVni("one");
  Qit::Ptr<OzoHelper::OzoHelperVni> const two = new KeldaL2::VxlanHelperVni("two");
  Qit::Ptr<Bridging::Config const> const bridging = fresh<Bridging::Config>("bridging");
  // The bridging config is held as a pointer to the general interface type, while the accessor
  // takes a `Bridging::Config`. The forwarding value is 1, so that the row setting it to 0 is a
  // change.
  VxlanHelperVniSmArgs const base{one->config(),
                                  one->status(),
                                  agent.vlanRoutingStatus(),
                                  1,
                                  Qit::Ptr<Qit::PtrInterface const>(bridging.ptr()),
                                  KeldaL2::nativeVlanTrunkPortListFactory()};
  // Converts the general bridging pointer back to the type the accessor takes. A `dynamic_cast` of
  // a null pointer gives null, which the row that clears the bridging config depends on.
  auto is = [&](VxlanHelperVniSmArgs const& a) {
    return agent.vxlanHelperVniSmIs(
        a.config, a.status, a.vlanRoutingStatus, a.vfiForwarding,
        Qit::Ptr<Bridging::Config const>(dynamic_cast<Bridging::Config const*>(a.bridgingConfig.ptr())),
        a.nativeVlanList);
  };
  expectKeepOrMake<OzoHelper::OzoHelperVniSm>(
      agent, base, made, is, [&] { return agent.vxlanHelperVniSmDel(); },
      {
          {"config", [&](auto& a) { a.config = two->config(); }},
          {"status", [&](auto& a) { a.status = two->status(); }},
          {"vfiForwarding", [](auto& a) { a.vfiForwarding = 0; }},
          {"bridgingConfig", [](auto& a) { a.bridgingConfig = nullptr; }},
          {"nativeVlanList", [](auto& a) { a.nativeVlanList = KeldaL2::nativeVlanTrunkPortListFactory(); }},
      },
      true);
  // The agent's other inputs are read when it is made, not compared: replacing one keeps the held helper.
  auto const held = is(base);
  agent.fabricStatusIs(nullptr);
  EXPECT_EQ(is(base), held);
  EXPECT_EQ(agent.vxlanHelperVniSm(), held);
  EXPECT_NE(agent.newVxlanHelperVniSm(base.config, base.status, base.vlanRoutingStatus, 1, bridging,
                                      base.nativeVlanList),
            held);
  EXPECT_EQ(agent.vxlanHelperVniSm(), held) << "a builder stores nothing";
  // Needed before the rows below: their items are the inputs of the held helper, so with it still
  // in place the first row would keep it and not make the one build it expects.
  agent.vxlanHelperVniSmDel();

  // Index 3 is the forwarding value, passed as a 32-bit number, and index 4 the bridging config,
  // passed with its own type and not the general one the struct holds.
  Items const items = {v(base.config), v(base.status), v(base.vlanRoutingStatus),
                       v(Qit::U32(1)), v(bridging),    v(base.nativeVlanList)};
  struct Row {
    char const* member;
    Items args;
    std::string result;  // empty: any object
    std::size_t builds;
  };
  // The third row replaces the held helper by one with forwarding 0. The builder row then makes
  // another from the original items without storing it, so the remover takes out the one with 0.
  // Leaving out index 4 moves the list into the bridging place, and the error names
  // `bridgingConfig`.
  Row const rows[] = {
      {"vxlanHelperVniSmIs", items, "", 1},
      {"vxlanHelperVniSmIs", items, "", 0},
      {"vxlanHelperVniSmIs", replaced(items, 3, v(Qit::U32(0))), "", 1},
      {"vxlanHelperVniSmIs", replaced(items, 3, v(base.config)), "type mismatch: vfiForwarding", 0},
      {"vxlanHelperVniSmIs", replaced(items, 0, v(base.status)), "type mismatch: config", 0},
      {"vxlanHelperVniSmIs", dropLast(items), "type mismatch: nativeVlanList", 0},
      {"vxlanHelperVniSmIs", oneMore(items), "unexpected argument for vxlanHelperVniSmIs", 0},
      {"newVxlanHelperVniSm", items, "", 1},
      {"newVxlanHelperVniSm", without(items, 4), "type mismatch: bridgingConfig", 0},
      {"vxlanHelperVniSmDel", {}, "", 0},
      {"vxlanHelperVniSmDel", {}, "null", 0},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.member);
    std::size_t const before = made.size();
    std::string const got = byName(&agent, r.member, r.args);
    expectResult(got, r.result);
    EXPECT_EQ(made.size(), before + r.builds);
  }
  // The last build is the builder's, with forwarding 1, and not the stored helper's, which had 0.
  // The list must be the same object that went into the items, which shows that the by-name path
  // hands over the pointer itself.
  EXPECT_EQ(made.back().vfiForwarding, 1u);
  EXPECT_EQ(made.back().nativeVlanList, base.nativeVlanList);
}

}  // namespace
