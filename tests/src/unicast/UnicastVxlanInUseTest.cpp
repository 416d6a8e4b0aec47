// The machines the unicast agent holds that another held machine points at without a reference: the VXLAN
// L2 control machine keeps plain pointers to the VTI status machine and the VNI bridging helper, so neither
// is replaced or removed under it, by name or not; and the chips' FIFO descriptor, which one event queue
// machine of the process watches, is not given to a second one while another still watches it. Played on
// the real agent with the real VNI helper, VTI status and L2 machines: under the address sanitizer a
// machine freed while in use is an error of the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "src/unicast/helpers/UnicastChipWorld.h"
#include "src/vxlan/helpers/VniWorld.h"
#include "vxlan/KeldaL2VxlanHelperVni.h"
#include "vxlan/KeldaL2VxlanHelperVtep.h"
#include "vxlanctl/KeldaL2VxlanL2Sm.h"
#include "vxlanctl/KeldaL2VxlanVtiStatusSm.h"

namespace {

using KeldaL2::UnicastAgent;
using Op = Qit::GenericIf::AttributeOp;
using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;

template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}

// The by-name call's (op 0) or set's (op 128) result text, "null" for none, or the error's text.
std::string byName(UnicastAgent& agent, char const* member, unsigned op,
                   Qit::Ptr<Qit::GenericIf> const& value) {
  try {
    Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(Qit::Ptr<UnicastAgent>(&agent));
    Qit::Ptr<Qit::GenericIf> const got = g->attributeOp(Op(g->attributeId(member), op), nullptr, value);
    return got ? std::string(got->strRep()) : std::string("null");
  } catch (Qit::Exception const& e) {
    return e.what();
  }
}

// The agent's view of the real VTI status machine, as the agent's wiring makes it.
class VtiHolder : public KeldaL2::VxlanVtiStatusSmIf {
 public:
  explicit VtiHolder(Qit::Ptr<KeldaL2::VxlanVtiStatusSm> sm) : sm_(std::move(sm)) {}
  void initializedIs(bool initialized) override { sm_->initializedIs(initialized); }
  void vxlanL2StateIs(Qit::Ptr<KeldaL2::VxlanL2State> const& state) override { sm_->vxlanL2StateIs(state); }
  KeldaL2::VxlanVtiStatusSm* sm() const { return sm_.ptr(); }

 private:
  Qit::Ptr<KeldaL2::VxlanVtiStatusSm> sm_;
};

// The agent over the real machines: the VNI helper of the VNI world, a VTI status machine and the L2
// machine over both, each held by the agent only.
struct InUseWorld {
  UnicastTest::ChipWorld chip;
  vxlantest::VniWorld vni;
  Qit::Ptr<KeldaL2::VxlanHelperVtep> vtep =
      new KeldaL2::VxlanHelperVtep("vtepHelper", vni.svpConfig, vni.svpStatus, vni.fcsd);
  Qit::Ptr<KeldaCentral::VxlanSliceStatus> sliceStatus = new KeldaCentral::VxlanSliceStatus("sliceStatus");
  Qit::Ptr<Vxlan::VtiStatusDir> vtiDir = new Vxlan::VtiStatusDir("vti");
  Qit::Ptr<KeldaL2::VlanXlateDipConfigDir> dips = new KeldaL2::VlanXlateDipConfigDir("dip");
  int helpersMade = 0;
  UnicastAgent& agent = *chip.agent;

  InUseWorld() {
    vni.vtep = vtep;
    vtep->vxlanL2StateIs(vni.state);
    agent.vxlanL2StateIs(vni.state);
    KeldaL2::UnicastMachineFactories f = KeldaL2::unicastMachineFactories();
    f.vxlanHelperVni = [this](UnicastAgent&, KeldaL2::VxlanHelperVniSmArgs const&) {
      ++helpersMade;
      return Qit::Ptr<OzoHelper::OzoHelperVniSm>(&vni.make());
    };
    f.vxlanL2 = [this](UnicastAgent&, KeldaL2::VxlanVtiStatusSmIf* vti, OzoHelper::OzoHelperVniSm* helper) {
      Qit::Ptr<KeldaL2::VxlanL2Sm> const sm = KeldaL2::VxlanL2Sm::VxlanL2SmIs(
          vtep, vni.slice, sliceStatus, vni.mlag, dynamic_cast<VtiHolder*>(vti)->sm(),
          dynamic_cast<KeldaL2::VxlanHelperVniSm*>(helper));
      sm->fcsdIs(vni.fcsd);
      sm->svpConfigIs(vni.svpConfig);
      return Qit::Ptr<KeldaL2::VxlanL2SmIf>(sm.ptr());
    };
    KeldaL2::unicastMachineFactoriesIs(f);
    agent.vxlanVtiStatusSmIs(
        Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf>(new VtiHolder(KeldaL2::VxlanVtiStatusSm::VxlanVtiStatusSmIs(
            "vxlanVtiStatusSm", vtiDir, dips, vni.slice, vni.svpConfig, vni.svpStatus))));
    agent.vxlanHelperVniSmIs(vni.vniHelper->config(), vni.vniHelper->status(), vni.vlanRouting, 0,
                             vni.bridging, vni.nativeVlans);
    agent.vxlanL2SmIs(agent.vxlanVtiStatusSm().ptr(), agent.vxlanHelperVniSm().ptr());
    vni.h = nullptr;  // the agent's reference is the helper's only one
  }
  ~InUseWorld() {
    agent.vxlanL2SmDel();
    agent.vxlanVtiStatusSmDel();
    agent.vxlanHelperVniSmDel();
  }
  KeldaL2::VxlanL2Sm& l2() const { return dynamic_cast<KeldaL2::VxlanL2Sm&>(*agent.vxlanL2Sm()); }
  // What the L2 machine (the agent's, or `other`) does with the two it points at: a learning change, a
  // verification and the MLAG peer link coming and going.
  void useTheL2Machine(KeldaL2::VxlanL2Sm* other = nullptr) {
    vtep->dataPathLearningDisableConfigIs(vtep->dataPathLearningDisableConfig() + 1);
    (other ? *other : l2()).verifyL2VxlanState();
    peerLinkComesAndGoes();
  }
  void peerLinkComesAndGoes() {
    vni.mlag->peerLinkIntfIs(Nexo::IntfId("Port-Channel1"));
    vni.mlag->mlagStateIs(3);
    vni.mlag->mlagStateIs(0);
  }
};

TEST(UnicastVxlanInUse, theHelpersTheL2MachinePointsAtAreNeitherReplacedNorRemovedUnderIt) {
  InUseWorld w;
  UnicastAgent& agent = w.agent;
  auto const helper = agent.vxlanHelperVniSm();
  auto const vti = agent.vxlanVtiStatusSm();
  ASSERT_EQ(w.l2().vxlanHelperVniSm(), helper.ptr());
  ASSERT_EQ(w.helpersMade, 1);
  w.useTheL2Machine();

  Qit::Ptr<OzoHelper::OzoHelperVniSm> const other = new OzoHelper::OzoHelperVniSm(nullptr, nullptr);
  Qit::Ptr<OzoHelper::OzoHelperVni> const two = new KeldaL2::VxlanHelperVni("two");
  std::string const helperInUse = "vxlanHelperVniSm: in use by vxlanL2Sm";
  std::string const vtiInUse = "vxlanVtiStatusSm: in use by vxlanL2Sm";
  Qit::Ptr<Qit::GenericIf> const none;
  struct Row {
    char const* what;
    char const* member;
    unsigned op;
    Qit::Ptr<Qit::GenericIf> value;
    std::string const& expected;
  };
  Row const rows[] = {
      {"the helper's remover", "vxlanHelperVniSmDel", Op::read, none, helperInUse},
      {"the helper set to none", "vxlanHelperVniSm", Op::set, v(Qit::Ptr<OzoHelper::OzoHelperVniSm>()),
       helperInUse},
      {"the helper set to another", "vxlanHelperVniSm", Op::set, v(other), helperInUse},
      {"the helper made again over other inputs", "vxlanHelperVniSmIs", Op::read,
       new Qit::GenericIf::List(
           Items{v(Qit::Ptr<OzoHelper::OzoHelperVniConfig const>(two->config())), v(two->status()),
                 v(Qit::Ptr<KeldaL3::VlanRoutingStatus const>(w.vni.vlanRouting)), v(Qit::U32(1)),
                 v(Qit::Ptr<Bridging::Config const>(w.vni.bridging)),
                 v(Qit::Ptr<KeldaL2::NativeVlanTrunkPortList const>(w.vni.nativeVlans))}),
       helperInUse},
      {"the VTI status machine's remover", "vxlanVtiStatusSmDel", Op::read, none, vtiInUse},
      {"the VTI status machine set to none", "vxlanVtiStatusSm", Op::set,
       v(Qit::Ptr<KeldaL2::VxlanVtiStatusSmIf>()), vtiInUse},
      {"the VTI status machine made again", "vxlanVtiStatusSmIs", Op::read,
       new Qit::GenericIf::List(Items{v(Qit::String8("other")), v(w.vni.svpConfig), v(w.vni.svpStatus)}),
       vtiInUse},
  };
  for (Row const& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(byName(agent, r.member, r.op, r.value), r.expected);
    EXPECT_EQ(agent.vxlanHelperVniSm(), helper);
    EXPECT_EQ(agent.vxlanVtiStatusSm(), vti);
    EXPECT_EQ(w.helpersMade, 1) << "refused before another is made";
    EXPECT_TRUE(vti->hasNotificationActive());
    w.useTheL2Machine();
  }
  // The helper made over the very same inputs is the held one, kept.
  agent.vxlanHelperVniSmIs(w.vni.vniHelper->config(), w.vni.vniHelper->status(), w.vni.vlanRouting, 0,
                           w.vni.bridging, w.vni.nativeVlans);
  EXPECT_EQ(agent.vxlanHelperVniSm(), helper);

  // The L2 machine taken out first, as the agent's destruction does, both go.
  EXPECT_NE(byName(agent, "vxlanL2SmDel", Op::read, none), "null");
  EXPECT_NE(byName(agent, "vxlanHelperVniSmDel", Op::read, none), "null");
  EXPECT_FALSE(agent.vxlanHelperVniSm());
  EXPECT_NE(byName(agent, "vxlanVtiStatusSmDel", Op::read, none), "null");
  EXPECT_FALSE(agent.vxlanVtiStatusSm());
  EXPECT_FALSE(vti->hasNotificationActive());
}

// An L2 machine its caller keeps past the agent's hold, made by name or taken out by name, holds the two it
// points at: the agent lets both go once it holds no L2 machine, and the kept machine still works over them
// until its caller lets it go.
TEST(UnicastVxlanInUse, anL2MachineKeptByItsCallerKeepsTheHelpersItPointsAt) {
  struct Road {
    char const* what;
    bool madeByName;  // else the agent's own machine, taken out by name
  };
  Road const roads[] = {{"made by newVxlanL2Sm", true}, {"taken out by vxlanL2SmDel", false}};
  Qit::Ptr<Qit::GenericIf> const none;
  for (Road const& road : roads) {
    SCOPED_TRACE(road.what);
    InUseWorld w;
    UnicastAgent& agent = w.agent;
    OzoHelper::OzoHelperVniSm* const helper = agent.vxlanHelperVniSm().ptr();
    Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(Qit::Ptr<UnicastAgent>(&agent));
    Qit::Ptr<Qit::GenericIf> kept;
    if (road.madeByName) {
      kept = g->attributeOp(
          Op(g->attributeId("newVxlanL2Sm"), Op::read), nullptr,
          new Qit::GenericIf::List(Items{v(agent.vxlanVtiStatusSm()), v(agent.vxlanHelperVniSm())}));
      EXPECT_NE(byName(agent, "vxlanL2SmDel", Op::read, none), "null");
    } else {
      kept = g->attributeOp(Op(g->attributeId("vxlanL2SmDel"), Op::read), nullptr, none);
    }
    ASSERT_TRUE(kept && kept->obj());
    auto* const l2 = dynamic_cast<KeldaL2::VxlanL2Sm*>(kept->obj());
    ASSERT_NE(l2, nullptr);
    EXPECT_FALSE(agent.vxlanL2Sm());
    EXPECT_NE(byName(agent, "vxlanHelperVniSmDel", Op::read, none), "null");
    EXPECT_NE(byName(agent, "vxlanVtiStatusSmDel", Op::read, none), "null");
    EXPECT_FALSE(agent.vxlanHelperVniSm());
    EXPECT_FALSE(agent.vxlanVtiStatusSm());
    EXPECT_EQ(l2->vxlanHelperVniSm(), helper);
    w.useTheL2Machine(l2);
    kept = nullptr;  // the machine goes, and with it the last references to the two
    w.vtep->dataPathLearningDisableConfigIs(w.vtep->dataPathLearningDisableConfig() + 1);
    w.peerLinkComesAndGoes();
  }
}

// A machine built by name and kept by its caller watches the FIFO descriptor as the held one would: no
// other machine is built over it, held or not, until it gives the descriptor up.
TEST(UnicastVxlanInUse, noSecondEventQueueMachineWatchesTheFifoWhileAnyMachineDoes) {
  UnicastTest::ChipWorld w;
  UnicastAgent& agent = *w.agent;
  w.withHelper();
  ASSERT_FALSE(agent.eventQueueSm());
  Qit::Ptr<Qit::GenericIf> const none;
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(Qit::Ptr<UnicastAgent>(&agent));
  Qit::Ptr<Qit::GenericIf> kept =
      g->attributeOp(Op(g->attributeId("newEventQueueSm"), Op::read), nullptr, new Qit::GenericIf::List());
  ASSERT_TRUE(kept);
  std::string const inUse = "eventQueueSm: another machine watches the FIFO descriptor";
  EXPECT_EQ(byName(agent, "newEventQueueSm", Op::read, new Qit::GenericIf::List()), inUse);
  EXPECT_EQ(byName(agent, "eventQueueSmIs", Op::read, new Qit::GenericIf::List()), inUse);
  EXPECT_THROW(agent.eventQueueSmIs(), Qit::NameInUseException);
  EXPECT_FALSE(agent.eventQueueSm());
  kept = nullptr;  // the caller's machine goes, and with it its watch
  auto const held = agent.eventQueueSmIs();
  ASSERT_TRUE(held && held->fileDesc());
  EXPECT_EQ(byName(agent, "newEventQueueSm", Op::read, new Qit::GenericIf::List()), "eventQueueSm");
  // Removed, the held machine gives the descriptor up while its caller still holds it: a new one is built.
  EXPECT_EQ(agent.eventQueueSmDel(), held);
  EXPECT_NE(byName(agent, "eventQueueSmIs", Op::read, new Qit::GenericIf::List()), inUse);
  EXPECT_TRUE(agent.eventQueueSm());
}

}  // namespace
