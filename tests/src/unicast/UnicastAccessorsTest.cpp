// The unicast agent's table-manager and feature-machine accessors: `xIs` keeps the held manager while every
// input is the one it was made with and makes a new one when any input differs (each input its own row),
// `newX` hands the inputs to the installed factory unchanged, `xDel` takes the manager out; and the same
// accessors by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Ozo/OzoTunnel.h"
#include "Ozo/OzoVxlanMachines.h"
#include "Qit/ActivityManager.h"
#include "Qit/Attributes.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Records/VxlanVti.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "vxlan/KeldaL2VxlanHelperVni.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"
#include "vxlan/KeldaL2VxlanL2State.h"

namespace {

using KeldaL2::EgrVlanXlateManagerArgs;
using KeldaL2::SvpManagerArgs;
using KeldaL2::UnicastAgent;
using KeldaL2::VfiManagerArgs;
using KeldaL2::VlanXlateManagerArgs;
using KeldaL2::VtapManagerArgs;
using UnicastTest::ChipWorld;

template <class T>
Qit::Ptr<T> fresh(char const* name) {
  return new T(Qit::Name(name));
}

// Factories that record what each manager was made with and make a plain manager of the interface.
struct Made {
  std::vector<VfiManagerArgs> vfi;
  std::vector<SvpManagerArgs> svp;
  std::vector<VlanXlateManagerArgs> vlanXlate;
  std::vector<EgrVlanXlateManagerArgs> egrVlanXlate;
  std::vector<VtapManagerArgs> vtap;
};

struct XlateDouble : KeldaL2::EgrVlanXlateManagerIf {
  bool subIntfHwReady() const override { return false; }
  void subIntfHwReadyIs(bool) override {}
  void handleModule(KeldaCentral::ModuleInfo const&, bool) override {}
};
struct VtapDouble : KeldaL2::VtapManagerIf {
  void handleModule(KeldaCentral::ModuleInfo const&, bool) override {}
};

void installRecording(Made& made) {
  KeldaL2::UnicastManagerFactories f;
  // Each is made with its notifications off, so that the agent's switching shows.
  auto off = [](auto const& m) {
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

// One input of a manager replaced by another object (or another value) of its type.
template <class Args>
struct Change {
  char const* input;
  std::function<void(Args&)> change;
};

// Inputs every manager of this family is given, all distinct objects.
VfiManagerArgs vfiInputs() {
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
  return {8192,
          KeldaL2::svpConfigFactory(),
          KeldaL2::svpStatusFactory(),
          fresh<KeldaCentral::SvpShimStatus>("svpShimStatus"),
          fresh<KeldaCommon::Qos::TrustStatus>("trustStatusLocal"),
          fresh<Ozo::FlexCounter::VtepFlexCounterStatus>("vtepDecap"),
          fresh<KeldaCentral::FeatureAgentCommonSmData>("fcsd")};
}
VlanXlateManagerArgs vlanXlateInputs() {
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

// The rule over one manager: the same inputs keep it (one change counted, nothing made, notifications as
// they were); each changed input makes a new one from exactly the inputs given, the old one released but not
// switched off; the remover takes it out once.
template <class M, class Args, class Is, class Del>
void expectKeepOrMake(UnicastAgent& agent, Args const& base, std::vector<Args> const& made, Is is, Del del,
                      std::vector<Change<Args>> const& changes, bool reactor) {
  for (auto const& c : changes) {
    SCOPED_TRACE(c.input);
    del();
    Qit::Ptr<M> const held = is(base);
    ASSERT_TRUE(held);
    EXPECT_EQ(made.back(), base);
    EXPECT_EQ(held->hasNotificationActive(), reactor);
    std::size_t const builds = made.size();
    std::uint64_t const changesBefore = agent.changeCount();
    EXPECT_EQ(is(base), held);
    EXPECT_EQ(made.size(), builds) << "kept: nothing made";
    EXPECT_EQ(agent.changeCount(), changesBefore + 1) << "a kept manager counts one change";
    Args changed = base;
    c.change(changed);
    Qit::Ptr<M> const replaced = is(changed);
    EXPECT_NE(replaced, held);
    ASSERT_EQ(made.size(), builds + 1);
    EXPECT_EQ(made.back(), changed) << "the factory takes the inputs unchanged";
    EXPECT_EQ(held->hasNotificationActive(), reactor) << "the old one is released, not switched off";
    EXPECT_EQ(replaced->hasNotificationActive(), reactor);
    EXPECT_EQ(is(changed), replaced);
    std::uint64_t const beforeDel = agent.changeCount();
    EXPECT_EQ(del(), replaced);
    EXPECT_FALSE(replaced->hasNotificationActive());
    EXPECT_FALSE(del()) << "nothing held: nothing removed";
    EXPECT_EQ(agent.changeCount(), beforeDel + 1);
  }
}

TEST(UnicastManagerAccessors, eachDifferingInputMakesANewManagerAndTheSameInputsKeepIt) {
  ChipWorld w;
  Made made;
  installRecording(made);
  UnicastAgent& agent = *w.agent;

  expectKeepOrMake<KeldaL2::VfiManagerIf>(
      agent, vfiInputs(), made.vfi,
      [&](VfiManagerArgs const& a) {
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
  for (auto const& c : vtapChanges) {
    SCOPED_TRACE(c.input);
    agent.vtapManagerDel();
    auto const held = agent.vtapManagerIs(64, 64);
    EXPECT_EQ(agent.vtapManagerIs(64, 64), held);
    EXPECT_EQ(made.vtap.back(), (VtapManagerArgs{64, 64}));
    VtapManagerArgs changed{64, 64};
    c.change(changed);
    auto const replaced = agent.vtapManagerIs(changed.ivtapTableSize, changed.evtapTableSize);
    EXPECT_NE(replaced, held);
    EXPECT_EQ(made.vtap.back(), changed);
    EXPECT_FALSE(replaced->hasNotificationActive()) << "a plain helper is not switched on";
    EXPECT_EQ(agent.vtapManagerDel(), replaced);
  }
}

TEST(UnicastManagerAccessors, aManagerStoredByItsPlainSetterIsReplacedAndNoFactoryIsNullValidPtr) {
  ChipWorld w;
  Made made;
  installRecording(made);
  UnicastAgent& agent = *w.agent;
  VtapManagerArgs const sizes{64, 64};
  auto const first = agent.vtapManagerIs(sizes.ivtapTableSize, sizes.evtapTableSize);
  // A manager the accessor did not make is not kept by the comparison, even with the same inputs.
  Qit::Ptr<KeldaL2::VtapManagerIf> const other = new VtapDouble();
  agent.vtapManagerIs(other);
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
  EXPECT_FALSE(agent.newVtapManager(16, 16));
  try {
    agent.vtapManagerIs(16, 16);
    ADD_FAILURE() << "no range error";
  } catch (Qit::Exception const& e) {
    EXPECT_STREQ(e.what(), "null ValidPtr");
  }
  EXPECT_EQ(agent.vtapManager(), again);
}

// ---- by name ----

using Op = Qit::GenericIf::AttributeOp;
using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;

template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}

// The result's text, "null" for none, or the error's text.
std::string byName(UnicastAgent* agent, char const* member, Items items) {
  try {
    Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(Qit::Ptr<UnicastAgent>(agent));
    Qit::Ptr<Qit::GenericIf> const got = g->attributeOp(Op(g->attributeId(member), Op::read), nullptr,
                                                        new Qit::GenericIf::List(std::move(items)));
    return got ? std::string(got->strRep()) : std::string("null");
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

// An expected text of "" stands for an object: any result but none and no type error.
void expectResult(std::string const& got, std::string const& expected) {
  if (expected.empty()) {
    EXPECT_NE(got, "null");
    EXPECT_EQ(got.find("mismatch"), std::string::npos) << got;
  } else {
    EXPECT_EQ(got, expected);
  }
}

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
  return {v(a.svpTableSize), v(a.svpConfig),         v(a.svpStatus),   v(a.svpShimStatus),
          v(a.trustStatus),  v(a.vtepCounterStatus), v(a.commonSmData)};
}
Items vlanXlateItems(VlanXlateManagerArgs const& a) {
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
Items without(Items items, std::size_t i) {
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  return items;
}
Items replaced(Items items, std::size_t i, Qit::Ptr<Qit::GenericIf> value) {
  items[i] = std::move(value);
  return items;
}
Items dropLast(Items items) {
  items.pop_back();
  return items;
}
Items oneMore(Items items) {
  items.push_back(v(Qit::U32(1)));
  return items;
}

TEST(UnicastManagerAccessors, theAccessorsAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  Made made;
  installRecording(made);
  UnicastAgent* agent = w.agent.ptr();
  VfiManagerArgs const vfi = vfiInputs();
  SvpManagerArgs const svp = svpInputs();
  VlanXlateManagerArgs const vx = vlanXlateInputs();
  EgrVlanXlateManagerArgs const egr = egrVlanXlateInputs();
  KeldaCentral::ChipInfo const chip(8, "chip0");
  Items const ring = {v(chip), v(Qit::U16(6)), v(Qit::U16(4)), v(Qit::U32(1))};
  std::string const ringText = Qit::genericIf(agent->newCmdRingManager(chip, 6, 4, 1))->strRep();
  struct Row {
    char const* member;
    Items args;
    std::string result;
  };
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
      EXPECT_EQ(after, builds + (ringRow ? 0 : 1)) << got;
      EXPECT_EQ(got, handedOn);
    } else if (r.result == "kept" || r.result == "removed") {
      EXPECT_EQ(after, builds) << got;
      EXPECT_EQ(got, handedOn);
    } else {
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
  EXPECT_EQ(made.vlanXlate.back().multichip, true);
  EXPECT_EQ(made.egrVlanXlate.back().keyShift, 0u);
  EXPECT_FALSE(agent->vfiManager());
  EXPECT_FALSE(agent->vtapManager());
}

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
  agent.cmdRingManagerIs(ring);
  EXPECT_EQ(agent.cmdRingManagerDel(), ring);
  EXPECT_FALSE(agent.cmdRingManager());
  EXPECT_FALSE(agent.cmdRingManagerDel());
}

// ---- the feature machines of the VLAN translation subsystem ----

using KeldaL2::FlowVlanXlateArgs;
using KeldaL2::SwitchIntfSmArgs;
using KeldaL2::VlanMappingSmArgs;

struct FeatureDouble : KeldaL2::UnicastFeatureSmIf {
  std::vector<bool> initialized;
  void initializedIs(bool i) override { initialized.push_back(i); }
};

struct MadeMachines {
  std::vector<SwitchIntfSmArgs> switchIntf;
  std::vector<VlanMappingSmArgs> vlanMapping;
  std::vector<FlowVlanXlateArgs> flowVlanXlate;
};

void installRecording(MadeMachines& made) {
  KeldaL2::UnicastMachineFactories f;
  auto double_ = [] {
    Qit::Ptr<KeldaL2::UnicastFeatureSmIf> const sm = new FeatureDouble();
    sm->hasNotificationActiveIs(false);
    return sm;
  };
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
  return {fresh<KeldaL2::FxL2VlanXlateConfig>("fxL2VlanXlateConfig"),
          fresh<KeldaL2::FxL2VlanXlateStatus>("fxL2VlanXlateStatus"),
          fresh<KeldaL2::EgrPortVlanXlateConfigDir>("egrPortVlanXlateConfigDir"),
          fresh<KeldaL2::EgrPortVlanXlateStatusDir>("egrPortVlanXlateStatusDir")};
}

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
  EXPECT_EQ(dynamic_cast<FeatureDouble const&>(*sm).initialized, std::vector<bool>{false});
  EXPECT_FALSE(agent.switchIntfSm());
}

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
  std::string const machine = "Qit::PtrInterface";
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
    std::size_t const before = made.switchIntf.size() + made.vlanMapping.size() + made.flowVlanXlate.size();
    EXPECT_EQ(byName(agent, r.member, r.args), r.result);
    EXPECT_EQ(made.switchIntf.size() + made.vlanMapping.size() + made.flowVlanXlate.size(),
              before + r.builds);
  }
  ASSERT_EQ(made.vlanMapping.size(), 1u);
  EXPECT_EQ(made.vlanMapping[0], vm);
  ASSERT_EQ(made.flowVlanXlate.size(), 1u);
  EXPECT_EQ(made.flowVlanXlate[0], fx);
  EXPECT_FALSE(agent->vlanMappingSm());
}

// ---- the VXLAN start-up's helpers ----

using KeldaL2::NativeVlanTrunkPortList;
using KeldaL2::VxlanSwitchIntfSmArgs;

struct MadeVxlanHelpers {
  std::size_t lists = 0;
  std::vector<VxlanSwitchIntfSmArgs> switchIntf;
};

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

struct VtiStatusDouble : KeldaL2::VxlanVtiStatusSmIf {
  void initializedIs(bool) override {}
  void vxlanL2StateIs(Qit::Ptr<KeldaL2::VxlanL2State> const&) override {}
};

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
  EXPECT_EQ(agent.changeCount(), changes + 1);
  EXPECT_EQ(made.lists, 1u);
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
  EXPECT_THROW(agent.nativeVlanListIs(), Qit::Exception);
}

// The VTEP helper and the sub-interface helper are named children with inputs (a replaced one detached
// before its successor is built), the VTI status machine a machine (switched on when stored, a replaced one
// released as it is), the command ring manager and the shutdown stage helper plain helpers: each is kept
// while asked for with its name and the very same inputs.
TEST(UnicastCompositionAccessors, eachIsKeptForItsInputsAndMadeAnewByItsKindsRule) {
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
  Qit::Ptr<KeldaL2::SvpConfig> const svpConfig = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpConfig> const otherConfig = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpStatus> const svpStatus = new KeldaL2::SvpStatus();
  auto const fcsdHeld = agent.fcsd();
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const fcsd = fcsdHeld;

  auto const vtep = agent.helperVtepIs("vtepHelper", svpConfig, svpStatus, fcsd);
  EXPECT_EQ(vtep->parent(), &agent);
  EXPECT_EQ(vtep->svpConfig(), svpConfig);
  EXPECT_EQ(agent.helperVtepIs("vtepHelper", svpConfig, svpStatus, fcsd), vtep);
  auto const vtep2 = agent.helperVtepIs("vtepHelper", otherConfig, svpStatus, fcsd);
  EXPECT_NE(vtep2, vtep);
  EXPECT_EQ(vtep->parent(), nullptr);
  EXPECT_EQ(agent.helperVtep(), vtep2);
  EXPECT_NE(agent.helperVtepIs("vtepHelper2", otherConfig, svpStatus, fcsd), vtep2);
  EXPECT_FALSE(agent.helperVtep()->parent() == nullptr);

  auto const vti = agent.vxlanVtiStatusSmIs("vxlanVtiStatusSm", svpConfig, svpStatus);
  EXPECT_TRUE(vti->hasNotificationActive());
  EXPECT_EQ(agent.vxlanVtiStatusSmIs("vxlanVtiStatusSm", svpConfig, svpStatus), vti);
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
  EXPECT_EQ(w.subIntfHelperArgs.portVlanXlateStatusDir, st);
  EXPECT_EQ(agent.subIntfOzoHelperIs(Qit::Name("subIntfHelper"), pv, egr, inv, st, egrSt, nullptr), sub);
  agent.fcsdIs(nullptr);
  EXPECT_EQ(agent.subIntfOzoHelperIs(Qit::Name("subIntfHelper"), pv, egr, inv, st, egrSt, nullptr), sub)
      << "the common data its factory adds is not compared";
  agent.fcsdIs(fcsdHeld);
  auto const st2 = fresh<KeldaL2::PortVlanXlateStatusDir>("st2");
  EXPECT_NE(agent.subIntfOzoHelperIs(Qit::Name("subIntfHelper"), pv, egr, inv, st2, egrSt, nullptr), sub);

  KeldaCentral::ChipInfo const chip(8, "chip0");
  auto const ring = agent.cmdRingManagerIs(chip, 6, 4, 1);
  EXPECT_EQ(agent.cmdRingManagerIs(KeldaCentral::ChipInfo(8, "chip0"), 6, 4, 1), ring);
  auto const ring2 = agent.cmdRingManagerIs(chip, 6, 4, 2);
  EXPECT_NE(ring2, ring);
  EXPECT_EQ(ring2->schanHdrVer(), 2u);
  EXPECT_NE(agent.cmdRingManagerIs(KeldaCentral::ChipInfo(8, "chip1"), 6, 4, 2), ring2);

  auto const status = fresh<Stage::Status>("status");
  auto const progress = fresh<Stage::ProgressDir>("progress");
  auto const config = fresh<Stage::AgentConfig>("config");
  auto const stages = agent.shutdownStagesHelperIs("shutdown", status, progress, config, &agent);
  EXPECT_EQ(stages->stageClass(), "shutdown");
  EXPECT_EQ(stages->agent(), &agent);
  EXPECT_EQ(agent.shutdownStagesHelperIs("shutdown", status, progress, config, &agent), stages);
  EXPECT_NE(agent.shutdownStagesHelperIs("shutdown", status, nullptr, config, &agent), stages);
  agent.cmdRingManagerIs(nullptr);
}

TEST(UnicastCompositionAccessors, theFiveAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  UnicastAgent* agent = w.agent.ptr();
  Qit::Ptr<KeldaL2::SvpConfig> const svpConfig = new KeldaL2::SvpConfig();
  Qit::Ptr<KeldaL2::SvpStatus> const svpStatus = new KeldaL2::SvpStatus();
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const fcsd = agent->fcsd();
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
  EXPECT_EQ(agent->shutdownStagesHelper()->agent(), nullptr);
  agent->cmdRingManagerIs(nullptr);
}

TEST(UnicastVxlanHelperAccessors, theRemoversDetachTheHelpersAndSwitchTheVtiStatusMachineOff) {
  ChipWorld w;
  UnicastAgent* agent = w.agent.ptr();
  Qit::Ptr<KeldaL2::VxlanHelperVtep> const vtep =
      new KeldaL2::VxlanHelperVtep("vtepHelper", nullptr, nullptr, nullptr);
  Qit::Ptr<OzoHelper::OzoHelperVni> const vni = new KeldaL2::VxlanHelperVni("vniHelper");
  Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf> const vti = new VtiStatusDouble();
  agent->helperVtepIs(vtep);
  Qit::AttrOps::setParent(vtep.ptr(), agent);
  agent->helperVniIs(vni);
  Qit::AttrOps::setParent(vni.ptr(), agent);
  agent->vxlanVtiStatusSmIs(vti);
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
  for (char const* del : {"helperVtepDel", "helperVniDel", "vxlanVtiStatusSmDel"}) {
    SCOPED_TRACE(del);
    EXPECT_EQ(byName(agent, del, {}), "null");
  }
}

TEST(UnicastVxlanHelperAccessors,
     theListAndSwitchInterfaceAccessorsAreReachableByNameWithTheirArgumentNames) {
  ChipWorld w;
  MadeVxlanHelpers made;
  installVxlanRecording(made);
  UnicastAgent* agent = w.agent.ptr();
  agent->nativeVlanListDel();
  agent->vxlanSwitchIntfSmDel();
  Qit::Ptr<NativeVlanTrunkPortList> const list = KeldaL2::nativeVlanTrunkPortListFactory();
  struct Row {
    char const* member;
    Items args;
    std::string result;  // empty: any object
    std::size_t lists;
    std::size_t machines;
  };
  std::string const machine = "Qit::PtrInterface";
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
  ASSERT_EQ(made.switchIntf.size(), 2u);
  EXPECT_EQ(made.switchIntf[0].nativeVlanList, list);
}

using KeldaL2::VxlanHelperVniSmArgs;

TEST(UnicastVxlanHelperAccessors, theVniBridgingHelperIsKeptOverItsSixArgumentsAndReachableByName) {
  ChipWorld w;
  std::vector<VxlanHelperVniSmArgs> made;
  KeldaL2::UnicastMachineFactories f;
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
  VxlanHelperVniSmArgs const base{one->config(),
                                  one->status(),
                                  agent.vlanRoutingStatus(),
                                  1,
                                  Qit::Ptr<Qit::PtrInterface const>(bridging.ptr()),
                                  KeldaL2::nativeVlanTrunkPortListFactory()};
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
  agent.vxlanHelperVniSmDel();

  Items const items = {v(base.config), v(base.status), v(base.vlanRoutingStatus),
                       v(Qit::U32(1)), v(bridging),    v(base.nativeVlanList)};
  struct Row {
    char const* member;
    Items args;
    std::string result;  // empty: any object
    std::size_t builds;
  };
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
  EXPECT_EQ(made.back().vfiForwarding, 1u);
  EXPECT_EQ(made.back().nativeVlanList, base.nativeVlanList);
}

// ---- the VXLAN L2 control machine ----

using KeldaL2::VxlanL2SmArgs;

struct L2SmDouble : KeldaL2::VxlanL2SmIf {
  std::vector<Qit::Ptr<KeldaL2::VxlanL2State>> states;
  void vxlanL2StateIs(Qit::Ptr<KeldaL2::VxlanL2State> const& state) override { states.push_back(state); }
};

TEST(UnicastVxlanHelperAccessors, theL2ControlMachineIsKeptForTheSameTwoPointersAndGivenTheL2StateWhenMade) {
  ChipWorld w;
  std::vector<VxlanL2SmArgs> made;
  auto install = [&made] {
    KeldaL2::UnicastMachineFactories f;
    f.vxlanL2 = [&made](UnicastAgent&, KeldaL2::VxlanVtiStatusSmIf* vti, OzoHelper::OzoHelperVniSm* vni) {
      made.push_back({vti, vni});
      Qit::Ptr<KeldaL2::VxlanL2SmIf> const sm = new L2SmDouble();
      sm->hasNotificationActiveIs(false);
      return sm;
    };
    KeldaL2::unicastMachineFactoriesIs(f);
  };
  install();
  UnicastAgent& agent = *w.agent;
  Qit::Ptr<KeldaL2::VxlanL2State> const state = KeldaL2::vxlanL2StateFactory();
  agent.vxlanL2StateIs(state);
  Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf> const vti = new VtiStatusDouble();
  Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf> const otherVti = new VtiStatusDouble();
  Qit::Ptr<OzoHelper::OzoHelperVniSm> const vni = new OzoHelper::OzoHelperVniSm(nullptr, nullptr);
  Qit::Ptr<OzoHelper::OzoHelperVniSm> const otherVni = new OzoHelper::OzoHelperVniSm(nullptr, nullptr);
  VxlanL2SmArgs const base{vti.ptr(), vni.ptr()};
  auto is = [&](VxlanL2SmArgs const& a) { return agent.vxlanL2SmIs(a.vxlanVtiStatusSm, a.vxlanHelperVniSm); };
  expectKeepOrMake<KeldaL2::VxlanL2SmIf>(
      agent, base, made, is, [&] { return agent.vxlanL2SmDel(); },
      {
          {"vxlanVtiStatusSm", [&](auto& a) { a.vxlanVtiStatusSm = otherVti.ptr(); }},
          {"vxlanHelperVniSm", [&](auto& a) { a.vxlanHelperVniSm = otherVni.ptr(); }},
      },
      true);
  using States = std::vector<Qit::Ptr<KeldaL2::VxlanL2State>>;
  auto statesOf = [](Qit::Ptr<KeldaL2::VxlanL2SmIf> const& sm) {
    return dynamic_cast<L2SmDouble const&>(*sm).states;
  };
  // Made, it is given the L2 state once; kept, not again; a new VTI status machine makes a new one, given
  // the L2 state again.
  auto const held = is(base);
  EXPECT_EQ(is(base), held);
  EXPECT_EQ(statesOf(held), States{state});
  auto const again = agent.vxlanL2SmIs(otherVti.ptr(), vni.ptr());
  EXPECT_NE(again, held);
  EXPECT_EQ(statesOf(again), States{state});
  auto const built = agent.newVxlanL2Sm(vti.ptr(), vni.ptr());
  EXPECT_EQ(statesOf(built), States{state});
  EXPECT_EQ(agent.vxlanL2Sm(), again) << "a builder stores nothing";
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
  std::string const machine = "Qit::PtrInterface";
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
    std::size_t const before = made.size();
    EXPECT_EQ(byName(&agent, r.member, r.args), r.result);
    EXPECT_EQ(made.size(), before + r.builds);
  }
  EXPECT_EQ(made.back(), base);

  // Without a factory there is nothing to make: the builder gives null, the accessor the range error, and
  // the attribute keeps what it held.
  agent.vxlanL2SmIs(vti.ptr(), vni.ptr());
  auto const kept = agent.vxlanL2Sm();
  KeldaL2::unicastMachineFactoriesIs({});
  EXPECT_FALSE(agent.newVxlanL2Sm(otherVti.ptr(), vni.ptr()));
  EXPECT_THROW(agent.vxlanL2SmIs(otherVti.ptr(), vni.ptr()), Qit::RangeException);
  EXPECT_EQ(agent.vxlanL2Sm(), kept);
}

// ---- the forwarding library's VXLAN machines ----

using Machine = Ozo::VXLAN::VxlanMachine;
using MachineInputs = std::vector<Ozo::MachineInput>;

template <class M>
Qit::Ptr<Machine> machineOf(Qit::Ptr<M> const& sm) {
  return Qit::Ptr<Machine>(sm.ptr());
}

// What the central, VTEP and VTEP group machines are made from.
struct OzoArgs {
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
  std::vector<std::size_t> at;
  std::function<MachineInputs(OzoArgs const&)> args;
};

OzoMachine centralOf(UnicastAgent& agent) {
  return {[&agent](OzoArgs const& a) { return machineOf(agent.ozoVxlanCentralSmIs(a.vxlanStatusDir)); },
          [&agent](OzoArgs const& a) { return machineOf(agent.newOzoVxlanCentralSm(a.vxlanStatusDir)); },
          [&agent] { return machineOf(agent.ozoVxlanCentralSmDel()); },
          [&agent] { return machineOf(agent.ozoVxlanCentralSm()); },
          {5},
          [](OzoArgs const& a) { return MachineInputs{a.vxlanStatusDir}; }};
}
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

MachineInputs inputsAt(Machine const& sm, std::vector<std::size_t> const& at) {
  MachineInputs got;
  for (std::size_t i : at) got.push_back(sm.inputs().at(i));
  return got;
}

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
    r.sm.del();
    Qit::Ptr<Machine> const held = r.sm.is(base);
    ASSERT_TRUE(held);
    EXPECT_EQ(r.sm.held(), held);
    EXPECT_TRUE(held->hasNotificationActive());
    EXPECT_EQ(inputsAt(*held, r.sm.at), r.sm.args(base));
    // The agent's own inputs are read when a machine is made, not compared: a new VTI status directory
    // keeps the held machine.
    agent.vtiStatusDirIs(new Vxlan::VtiStatusDir("vti"));
    std::uint64_t const changes = agent.changeCount();
    EXPECT_EQ(r.sm.is(base), held) << "kept";
    EXPECT_EQ(agent.changeCount(), changes + 1);
    OzoArgs changed = base;
    r.change(changed);
    Qit::Ptr<Machine> const replaced = r.sm.is(changed);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, held);
    EXPECT_EQ(r.sm.held(), replaced);
    EXPECT_EQ(inputsAt(*replaced, r.sm.at), r.sm.args(changed));
    EXPECT_EQ(replaced->inputs().at(2), Ozo::MachineInput(agent.vtiStatusDir()));
    EXPECT_TRUE(held->hasNotificationActive()) << "the old one is released, not switched off";
    EXPECT_TRUE(replaced->hasNotificationActive());
    EXPECT_EQ(r.sm.is(changed), replaced);
    Qit::Ptr<Machine> const built = r.sm.build(base);
    EXPECT_EQ(inputsAt(*built, r.sm.at), r.sm.args(base));
    EXPECT_EQ(r.sm.held(), replaced) << "a builder stores nothing";
    EXPECT_EQ(r.sm.del(), replaced);
    EXPECT_FALSE(replaced->hasNotificationActive());
    EXPECT_FALSE(r.sm.held());
    EXPECT_FALSE(r.sm.del());
  }
  // The controller MAC machine is initialized by its builder; the others are left to the VXLAN start-up.
  EXPECT_TRUE(agent.newOzoVxlanControllerMacAddrSm()->initialized());
  EXPECT_FALSE(agent.newOzoVniSm()->initialized());
  EXPECT_FALSE(agent.newOzoVtepSm(nullptr, nullptr)->initialized());
}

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
    return sm ? inputsAt(*sm, at) : MachineInputs{};
  };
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
  MachineInputs const tunnelInputs = {config, status};
  struct Row {
    char const* member;
    Items args;
    std::string result;  // empty: a machine
    std::function<bool()> after;
  };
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
  bool flag;
};

void expectBuiltFrom(OzoL3Intf::ConfigSm const& sm, L3Inputs const& in) {
  EXPECT_EQ(sm.qitFwkActivity(), in.activity);
  EXPECT_EQ(sm.bridgingConfig().ptr(), in.bridgingConfig.ptr());
  EXPECT_EQ(sm.vlanIntfStatusDir().ptr(), in.vlanIntfStatusDir.ptr());
  EXPECT_EQ(sm.l3IndexDir(), in.l3IndexDir);
  EXPECT_EQ(sm.table(), in.table);
  EXPECT_EQ(sm.internalVlanNeeded(), in.flag);
}

TEST(UnicastSubIntfAccessors, theLayerThreeMachineTakesEachActivityAndIsKeptOverItsOtherFiveInputs) {
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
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
  std::vector<Change<L3Inputs>> const changes = {
      {"bridgingConfig", [](auto& a) { a.bridgingConfig = fresh<Bridging::Config>("other"); }},
      {"vlanIntfStatusDir", [](auto& a) { a.vlanIntfStatusDir = nullptr; }},
      {"l3IndexDir", [](auto& a) { a.l3IndexDir = nullptr; }},
      {"table", [](auto& a) { a.table = new OzoL3Intf::Table("ozoL3IntfTable", true); }},
      {"flag", [](auto& a) { a.flag = false; }},
  };
  for (auto const& c : changes) {
    SCOPED_TRACE(c.input);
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
    EXPECT_EQ(held->qitFwkActivity(), base.activity);
    EXPECT_TRUE(held->hasNotificationActive()) << "released, not switched off";
    EXPECT_TRUE(replaced->hasNotificationActive());
  }
  // The builder makes without storing; the remover hands the machine back switched off, then nothing.
  Qit::Ptr<OzoL3Intf::ConfigSm> const held = agent.ozoL3IntfSm();
  Qit::Ptr<OzoL3Intf::ConfigSm> const built = agent.newOzoL3IntfSm(
      base.activity, base.bridgingConfig, base.vlanIntfStatusDir, base.l3IndexDir, base.table, base.flag);
  expectBuiltFrom(*built, base);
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
  bool operator==(PortVTArgs const&) const = default;
};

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
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const fcsd =
      fresh<KeldaCentral::FeatureAgentCommonSmData>("fcsd");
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
  return Qit::Ptr<T>(dynamic_cast<T*>(p.ptr()));
}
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
  expectKeepOrMake<KeldaL2::SubIntfSmIf>(
      agent, subIntfInputs(), made.subIntf, [&](SubIntfSmArgs const& a) { return subIntfSmIs(agent, a); },
      [&] { return agent.subIntfSmDel(); },
      {
          {"commonData",
           [](auto& a) {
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
  EXPECT_THROW(agent.subIntfPortVTSmIs(fresh<KeldaCentral::KeldaVTPortStatus>("other")), Qit::Exception);
  EXPECT_THROW(subIntfSmIs(agent, subIntfInputs()), Qit::Exception);
  EXPECT_EQ(agent.subIntfPortVTSm(), port);
  EXPECT_EQ(agent.subIntfSm(), sub);
}

TEST(UnicastSubIntfAccessors, theFlexCounterOwnerIsKeptForTheSameAgentAndNeverSwitched) {
  ChipWorld w;
  UnicastAgent& agent = *w.agent;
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
  forOther->unicastAgentIs(nullptr);
}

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
  Items const l3 = {v(activity), v(bridging), v(vlanIntf), v(l3Index), v(table), v(true)};
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const vtStatus = fresh<KeldaCentral::KeldaVTPortStatus>("vt");
  SubIntfSmArgs const in = subIntfInputs();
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
  agent->ozoL3IntfSmDel();
  agent->subIntfPortVTSmDel();
  agent->subIntfSmDel();
  agent->flexCounterDel();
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
  Qit::Ptr<OzoL3Intf::ConfigSm> l3Held;
  for (Row const& r : rows) {
    SCOPED_TRACE(testing::Message() << r.member << " " << r.args.size());
    std::size_t const before = made.portVT.size() + made.subIntf.size();
    std::string const got = byName(agent, r.member, r.args);
    if (r.result == "l3") {
      ASSERT_TRUE(agent->ozoL3IntfSm());
      EXPECT_EQ(got, Qit::Reflect::objectIf(agent->ozoL3IntfSm())->strRep());
      l3Held = agent->ozoL3IntfSm();
    } else if (r.result == "removed") {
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
  EXPECT_FALSE(l3Held->internalVlanNeeded());
  EXPECT_EQ(l3Held->table(), table);
  ASSERT_EQ(made.subIntf.size(), 1u);
  EXPECT_EQ(made.subIntf[0], in);
  ASSERT_EQ(made.portVT.size(), 2u);
  EXPECT_EQ(made.portVT[0].status, vtStatus);
  EXPECT_FALSE(agent->flexCounter());
}

}  // namespace
