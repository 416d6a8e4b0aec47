// The VFI manager: VFI and EGR_VFI entries at index = VLAN from the layer-3 flood indexes, the multicast
// index registrations, the VNI counters, the warm-restart clean-up and the self-check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "src/vfi/helpers/VxlanTableWorld.h"
#include "support/ExpectAssert.h"
#include "vfimgr/KeldaL2VfiManager.h"
#include "vfimgr/KeldaL2VfiManagerReactors.h"

namespace {

using Bridging::VlanId;
using KeldaCentral::McIndex;
using KeldaCentral::VfiMcIndex;
using VxlanTableTest::StderrCapture;

struct World : VxlanTableTest::ChipWorld {
  explicit World(std::uint32_t model = 2) : ChipWorld(model) {
    Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow> const map = new Ozo::VXLAN::VlanVniMapShadow(Qit::Name("Vxlan1"));
    vniInfo->vlanVniMapShadowIs(Nexo::IntfId("Vxlan1"), map);
    vniMap = map;
  }
  ~World() { mgr = nullptr; }
  void make() {
    mgr = KeldaL2::VfiManager::VfiManagerIs(8192, config, l3, status, mcIndex, topo, vniInfo, vniIngress,
                                            vniEgress, fcsd);
  }
  void uuc(std::uint16_t vlan, std::uint16_t index) {
    l3->vfiUucL3StatusEntryIs(VlanId(vlan), McIndex(index));
  }
  void umc(std::uint16_t vlan, std::uint16_t index) {
    l3->vfiUmcL3StatusEntryIs(VlanId(vlan), McIndex(index));
  }
  void mapVni(std::uint16_t vlan, std::uint32_t vni) {
    vniMap->vlanVniMapIs(VlanId(vlan), Ozo::VXLAN::VniEntry(vni));
    vniMap->vniVlanMapIs(Vxlan::Vni(vni), Bridging::VlanIdOrNone(vlan));
  }
  KeldaL2::VfiParam vfiEntry(std::uint32_t i) { return cmd()->vfiTable()->getParam(i); }
  KeldaL2::EgrVfiParam egrEntry(std::uint32_t i) { return cmd()->egrVfiTable()->getParam(i); }
  // The VFI entry of a VLAN as the manager posts it; the shadow's check stops on the first differing field.
  static KeldaL2::VfiParam posted(std::uint16_t vlan, std::uint16_t uuc, std::uint16_t umc,
                                  std::uint16_t stg = 0, std::uint16_t classId = 0, std::int8_t profile = 0) {
    return KeldaL2::VfiParam(vlan, uuc, umc, 63, vlan, stg, classId, vlan, profile, 0, 0, 0, false, true);
  }
  static Qit::Ptr<KeldaL2::L2CmdRingManager> const& cmd() { return KeldaL2::cmdRingManager; }
  bool registered(std::uint16_t vlan, std::uint16_t index) {
    return mcIndex->vfiMcIndexIteratorConst().isMemberOf(VfiMcIndex(McIndex(index), VlanId(vlan)));
  }

  Qit::Ptr<KeldaL2::VfiConfigDir> config = KeldaL2::vfiConfigDirFactory();
  Qit::Ptr<KeldaL2::VfiStatusDir> status = new KeldaL2::VfiStatusDir();
  Qit::Ptr<KeldaCentral::VfiL3Status> l3 = new KeldaCentral::VfiL3Status(Qit::Name("l3Status"));
  Qit::Ptr<KeldaCentral::McIndexDir> mcIndex = new KeldaCentral::McIndexDir(Qit::Name("mcIndex"));
  Qit::Ptr<KeldaVlanTopo::VlanToTopoDir> topo = new KeldaVlanTopo::VlanToTopoDir(Qit::Name("vlanToTopo"));
  Qit::Ptr<Ozo::VXLAN::OzoVniInfo> vniInfo = new Ozo::VXLAN::OzoVniInfo(Qit::Name("vniInfo"));
  Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow> vniMap;
  Qit::Ptr<KeldaL2::VfiManager> mgr;
};

void floodIndexesProgramTheChip(std::uint32_t model);

TEST(VfiManager, AVlansFloodIndexesProgramItsVfiAndEgrVfiEntriesOnTheChip) {
  // Model 2 (chip type 0) keeps the flood indexes; model 5 (chip type 4) also the interface, profile and
  // spanning-tree fields.
  for (std::uint32_t model : {2u, 5u}) {
    SCOPED_TRACE(model);
    floodIndexesProgramTheChip(model);
  }
}

void floodIndexesProgramTheChip(std::uint32_t model) {
  World w(model);
  w.mcIndex->vfiMcIndexIs(VfiMcIndex(McIndex(7), VlanId(3)), true);  // an earlier run's registration
  w.uuc(10, 100);
  w.umc(10, 200);
  w.make();
  EXPECT_TRUE(w.mgr->initialized());
  EXPECT_EQ(w.mcIndex->vfiMcIndexSize(), 1u);
  EXPECT_TRUE(w.registered(10, 100));
  EXPECT_EQ(w.config->vfiConfig(VlanId(10)), KeldaL2::VfiConfig(VlanId(10), 100, 200, 63));
  EXPECT_EQ(w.status->vfiStatus(VlanId(10)), KeldaL2::VfiStatus(VlanId(10), 100, 200, 63, 10));
  EXPECT_TRUE(w.mgr->vfiBitmap()->isBitSet(0));
  EXPECT_TRUE(w.mgr->vfiBitmap()->isBitSet(10));

  // The entry fields, as the chip's entry view holds them (model 2).
  KeldaL2::VfiParam const v = w.vfiEntry(10);
  EXPECT_EQ(v.uucIndx(), 100);
  EXPECT_EQ(v.umcIndx(), 200);
  EXPECT_EQ(v.protocolPktIndex(), 63);
  w.cmd()->vfiTable()->verify(World::posted(10, 100, 200));  // on model 5 l3Iif and membership profile 10
  w.expectChipHoldsShadow("vfi", *w.cmd()->vfiTable(), 10);
  EXPECT_TRUE(w.cmd()->egrVfiTable()->isEntryValid(10));
  w.expectChipHoldsShadow("egrVfi", *w.cmd()->egrVfiTable(), 10);

  // A new UUC index moves the registration and re-posts the VFI.
  w.uuc(10, 101);
  EXPECT_FALSE(w.registered(10, 100));
  EXPECT_TRUE(w.registered(10, 101));
  EXPECT_EQ(w.vfiEntry(10).uucIndx(), 101);
  w.expectChipHoldsShadow("vfi", *w.cmd()->vfiTable(), 10);

  // A new UMC index rewrites the request and the entry; the registration stays.
  w.umc(10, 201);
  EXPECT_EQ(w.vfiEntry(10).umcIndx(), 201);
  EXPECT_TRUE(w.registered(10, 101));

  // The UUC group goes: everything of the VLAN goes, on the chip too.
  w.l3->vfiUucL3StatusEntryDel(VlanId(10));
  EXPECT_EQ(w.mcIndex->vfiMcIndexSize(), 0u);
  EXPECT_EQ(w.config->vfiConfigs(), 0u);
  EXPECT_EQ(w.status->vfiStatuss(), 0u);
  EXPECT_FALSE(w.mgr->vfiBitmap()->isBitSet(10));
  EXPECT_FALSE(w.cmd()->vfiTable()->isEntryValid(10));
  EXPECT_FALSE(w.cmd()->egrVfiTable()->isEntryValid(10));
  w.expectChipHoldsShadow("vfi", *w.cmd()->vfiTable(), 10);
}

TEST(VfiManager, TopologyAndUmcOnlyVlans) {
  World w(5);
  w.topo->vlanToTopoIs(VlanId(20), 4);
  w.topo->vlanToClassIdIs(VlanId(20), 9);
  w.topo->vlanToProfileIdIs(VlanId(20), 3);
  w.make();
  // A UMC entry alone makes a VFI with UUC index 0 and registers nothing.
  w.umc(20, 300);
  EXPECT_EQ(w.config->vfiConfig(VlanId(20)), KeldaL2::VfiConfig(VlanId(20), 0, 300, 63));
  EXPECT_EQ(w.mcIndex->vfiMcIndexSize(), 0u);
  w.cmd()->vfiTable()->verify(World::posted(20, 0, 300, 4, 9, 3));

  // A class id change re-posts the VFI; the same change for a VLAN without a VFI posts nothing.
  std::uint64_t const before = w.chipWrites();
  w.topo->vlanToClassIdIs(VlanId(20), 11);
  w.cmd()->vfiTable()->verify(World::posted(20, 0, 300, 4, 11, 3));
  EXPECT_EQ(w.chipWrites(), before + 2);
  w.topo->vlanToClassIdIs(VlanId(30), 11);
  EXPECT_EQ(w.chipWrites(), before + 2);
  // A vanished UMC entry changes nothing.
  w.l3->vfiUmcL3StatusEntryDel(VlanId(20));
  EXPECT_EQ(w.chipWrites(), before + 2);
  EXPECT_EQ(w.vfiEntry(20).umcIndx(), 300);
}

TEST(VfiManager, WithoutTheCommandRingItStaysUninitialized) {
  World w;
  Qit::Ptr<KeldaL2::L2CmdRingManager> const ring = KeldaL2::cmdRingManager;
  KeldaL2::cmdRingManager = nullptr;
  w.make();
  w.uuc(10, 100);
  EXPECT_FALSE(w.mgr->initialized());
  EXPECT_EQ(w.config->vfiConfigs(), 0u);
  w.mgr = nullptr;
  KeldaL2::cmdRingManager = ring;
}

TEST(VfiManager, VniCountersRidesOnTheVfiAndEgrVfiEntries) {
  World w;
  w.uuc(10, 100);
  w.umc(10, 200);
  w.mapVni(10, 5000);
  w.make();
  EXPECT_EQ(w.mgr->vlanToVni(VlanId(10)).value(), 5000u);
  EXPECT_EQ(w.mgr->vlanToVni(VlanId(11)).value(), 16777216u);
  EXPECT_EQ(w.mgr->vniToVlan(Vxlan::Vni(5000)).value(), 10);
  EXPECT_EQ(w.mgr->vniToVlan(Vxlan::Vni(6000)).value(), 0);
  // What the counter dumps read.
  std::vector<Vxlan::Vni> vnis;
  w.mgr->mappedVnis(vnis);
  EXPECT_EQ(vnis, std::vector<Vxlan::Vni>{Vxlan::Vni(5000)});
  Qit::U32 vfi = 0;
  EXPECT_TRUE(w.mgr->vfiIndex(VlanId(10), vfi));
  EXPECT_EQ(vfi, 10u);
  EXPECT_FALSE(w.mgr->vfiIndex(VlanId(11), vfi));

  w.vniIngress->vniCounterInfoIs(Vxlan::Vni(5000), VxlanTableTest::counter(1, 2, 100));
  KeldaL2::VfiParam v = w.vfiEntry(10);
  EXPECT_EQ(v.flexCtrPoolId(), 1);
  EXPECT_EQ(v.flexCtrOffsetMode(), 2);
  EXPECT_EQ(v.flexCtrBaseCounterIdx(), 100);
  EXPECT_EQ(v.uucIndx(), 100);
  EXPECT_EQ(w.egrEntry(10).flexCtrPoolId(), 0);
  w.expectChipHoldsShadow("vfi", *w.cmd()->vfiTable(), 10);

  w.vniEgress->vniCounterInfoIs(Vxlan::Vni(5000), VxlanTableTest::counter(3, 1, 64));
  EXPECT_EQ(w.egrEntry(10).flexCtrPoolId(), 3);
  EXPECT_EQ(w.egrEntry(10).flexCtrBaseCounterIdx(), 64);

  // A re-post of the VFI (a topology change) keeps both counters.
  w.topo->vlanToTopoIs(VlanId(10), 2);
  EXPECT_EQ(w.vfiEntry(10).flexCtrPoolId(), 1);
  EXPECT_EQ(w.egrEntry(10).flexCtrPoolId(), 3);

  w.vniIngress->vniCounterInfoDel(Vxlan::Vni(5000));
  v = w.vfiEntry(10);
  EXPECT_EQ(v.flexCtrPoolId(), 0);
  EXPECT_EQ(v.flexCtrBaseCounterIdx(), 0);
  EXPECT_EQ(v.uucIndx(), 100);

  // A counter of a VNI without a VLAN posts nothing.
  std::uint64_t const before = w.chipWrites();
  w.vniIngress->vniCounterInfoIs(Vxlan::Vni(7000), VxlanTableTest::counter(1, 1, 1));
  EXPECT_EQ(w.chipWrites(), before);
}

TEST(VfiManager, AWarmRestartRemovesTheSurvivingVfisAndPostsTheWantedOnesAgain) {
  World w;
  w.uuc(5, 50);
  w.uuc(10, 100);
  w.make();
  ASSERT_TRUE(w.cmd()->vfiTable()->isEntryValid(5));
  w.mgr = nullptr;
  w.config = KeldaL2::vfiConfigDirFactory();
  w.status = new KeldaL2::VfiStatusDir();
  w.l3->vfiUucL3StatusEntryDel(VlanId(5));

  KeldaL2::restarting = true;
  std::uint64_t const before = w.chipWrites();
  w.make();
  // Removal of 5 and 10 (two VFI writes); then VLAN 10 twice over (its write during the layer-3 replay and
  // the configuration replay), each a VFI and an EGR_VFI write.
  EXPECT_EQ(w.chipWrites(), before + 2 + 4);
  EXPECT_FALSE(w.cmd()->vfiTable()->isEntryValid(5));
  EXPECT_TRUE(w.cmd()->vfiTable()->isEntryValid(10));
  EXPECT_TRUE(w.cmd()->egrVfiTable()->isEntryValid(5));  // the EGR_VFI entry of VLAN 5 stays
  EXPECT_FALSE(w.mgr->vfiBitmap()->isBitSet(5));
  EXPECT_TRUE(w.mgr->vfiBitmap()->isBitSet(10));
  w.expectChipHoldsShadow("vfi", *w.cmd()->vfiTable(), 5);
  w.expectChipHoldsShadow("vfi", *w.cmd()->vfiTable(), 10);
}

TEST(VfiManager, VerifyStateReportsEachDisagreementAndGoesOn) {
  World w;
  w.uuc(10, 100);
  w.umc(10, 100);
  w.mapVni(10, 5000);
  w.make();
  {
    StderrCapture err;
    w.mgr->verifyState();
    EXPECT_EQ(err.lines(), std::vector<std::string>{"Verify VFI manager state"});
  }
  // One status too many: one failure line, in the verification record too.
  w.status->vfiStatusIs(KeldaL2::VfiStatus(VlanId(30), 1, 1, 63, 30));
  {
    StderrCapture err;
    w.mgr->verifyState();
    EXPECT_EQ(err.lines(),
              (std::vector<std::string>{
                  "Verify VFI manager state",
                  "Failed(vfiConfigDir()->vfiConfigs() != vfiStatusDir()->vfiStatuss() ), ( 1 != 2 )"}));
  }
  EXPECT_EQ(w.fcsd->verifyData()->cliVerifyOutput().size(), 1u);
  EXPECT_EQ(w.fcsd->verifyData()->cliVerifyOutput()[0].function,
            "void KeldaL2::VfiManager::verifyState() const");
  w.status->vfiStatusDel(VlanId(30));

  // A VLAN without a VNI is reported, and the check goes on to its counts.
  w.uuc(20, 200);
  w.umc(20, 200);
  w.mgr->vfi2UucIndexListDel(20);
  {
    StderrCapture err;
    w.mgr->verifyState();
    EXPECT_EQ(err.lines(), (std::vector<std::string>{
                               "Verify VFI manager state",
                               "Failed(vlanToVni( vlanId ) <= Vni::max ), ( 16777216 != 16777215 )",
                               "Failed(vfiUucL3StatusEntryCount != vfi2UucIndexListCount ), ( 2 != 1 )",
                               "Failed(vfi2UucIndexList( iter.key().value() ) != uucIndex ), ( 0 != 200 )"}));
  }
  // In simulation the first failure ends the check.
  setenv("SIMULATION_VMID", "", 1);
  StderrCapture err;
  EXPECT_THROW(w.mgr->verifyState(), Qit::InternalException);
  EXPECT_EQ(err.lines().size(), 2u);
}

// The five checks of each configured VLAN against the layer-3 flood indexes, all failing at once on VLAN 10.
TEST(VfiManager, VerifyStateNamesEachPerVlanCheckAgainstTheFloodIndexes) {
  World w;
  w.uuc(10, 100);
  w.umc(10, 101);  // 5d: the two flood indexes differ on a chip without VFI forwarding
  w.mapVni(10, 5000);
  w.make();
  w.config->vfiConfigIs(KeldaL2::VfiConfig(VlanId(10), 7, 8, 63));  // 5b, 5c
  w.mcIndex->vfiMcIndexDel(VfiMcIndex(McIndex(100), VlanId(10)));   // 5e
  w.mgr->vfi2UucIndexListDel(10);                                   // 5f (and the count)
  StderrCapture err;
  w.mgr->verifyState();
  EXPECT_EQ(err.lines(),
            (std::vector<std::string>{
                "Verify VFI manager state",
                "Failed(vfiUucL3StatusEntryCount != vfi2UucIndexListCount ), ( 1 != 0 )",
                "Failed(vfiConfigDir()->vfiConfig( iter.key() ).uucIndex() != uucIndex.val() ), ( 7 != 100 )",
                "Failed(vfiConfigDir()->vfiConfig( iter.key() ).umcIndex() != umcIndex.val() ), ( 8 != 101 )",
                "Failed(uucIndex != umcIndex ), ( 100 != 101 )",
                "Failed(l2McIndexDir()->vfiMcIndexIteratorConst().isMemberOf( vfiMc ) != true ), ( 0 != 1 )",
                "Failed(vfi2UucIndexList( iter.key().value() ) != uucIndex ), ( 0 != 100 )"}));
}

// Every member of the manager by name, in its declared order; each attribute reads, the table size and the
// outputs refuse a set, `initialized` takes one and a collection member is read by its VLAN.
TEST(VfiManager, EveryMemberByName) {
  using Op = Qit::GenericIf::AttributeOp;
  World w;
  w.make();
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  std::vector<Qit::Member> members;
  KeldaL2::VfiManager::qitMembers(members);
  std::vector<std::string> names;
  for (Qit::Member const& m : members) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"vfiTableSize",
                                             "vfiBitmap",
                                             "vfiConfigDir",
                                             "vfiL3Status",
                                             "vfiStatusDir",
                                             "l2McIndexDir",
                                             "vlanToTopoDir",
                                             "vniInfo",
                                             "vniIngressFlxCntStatus",
                                             "vniEgressFlxCntStatus",
                                             "fcsd",
                                             "vfi2UucIndexList",
                                             "initialized",
                                             "handleInitialized",
                                             "reconstructFromShadow",
                                             "handleVfiUucL3Status",
                                             "handleVfiUmcL3Status",
                                             "handleVfi",
                                             "handleVfiUpdate",
                                             "postVfiCommand",
                                             "postEgrVfiCommand",
                                             "vlanToVni",
                                             "vniToVlan",
                                             "showVfi",
                                             "verifyState",
                                             "hasFlexCounter",
                                             "addVniFlexCounter",
                                             "removeVniFlexCounter",
                                             "handleVniFlexCounter"}));
  auto attr = [&](char const* name, unsigned op, Qit::Ptr<Qit::GenericIf const> const& index,
                  Qit::Ptr<Qit::GenericIf> const& value) {
    try {
      return std::string(g->attributeOp(Op(g->attributeId(name), op), index, value) ? "value" : "done");
    } catch (Qit::Exception const& e) {
      return std::string(e.what());
    }
  };
  struct Row {
    char const* name;
    unsigned op;
    Qit::Ptr<Qit::GenericIf const> index;
    Qit::Ptr<Qit::GenericIf> value;
    std::string want;
  } const rows[] = {
      {"vfiTableSize", Op::read, nullptr, nullptr, "value"},
      {"vfiTableSize", Op::set, nullptr, v(Qit::U32(1)),
       "operation 128 not supported by attribute vfiTableSize"},
      {"vfiBitmap", Op::read, nullptr, nullptr, "value"},
      {"vfiConfigDir", Op::read, nullptr, nullptr, "value"},
      {"vfiL3Status", Op::read, nullptr, nullptr, "value"},
      {"vfiStatusDir", Op::read, nullptr, nullptr, "value"},
      {"vfiStatusDir", Op::set, nullptr, v(Qit::U32(1)),
       "operation 128 not supported by attribute vfiStatusDir"},
      {"l2McIndexDir", Op::read, nullptr, nullptr, "value"},
      {"vlanToTopoDir", Op::read, nullptr, nullptr, "value"},
      {"vniInfo", Op::read, nullptr, nullptr, "value"},
      {"vniIngressFlxCntStatus", Op::read, nullptr, nullptr, "value"},
      {"vniEgressFlxCntStatus", Op::read, nullptr, nullptr, "value"},
      {"fcsd", Op::read, nullptr, nullptr, "value"},
      {"vfi2UucIndexList", Op::read, v(Qit::U16(10)), nullptr, "value"},
      {"vfi2UucIndexList", Op::read, nullptr, nullptr, "bad index for attribute vfi2UucIndexList"},
      {"initialized", Op::set, nullptr, v(true), "done"},
      {"initialized", Op::set, nullptr, v(Qit::U32(1)), "type mismatch: initialized"},
      {"handleInitialized", Op::read, nullptr, new Qit::GenericIf::List({v(true)}),
       "unexpected argument for handleInitialized"},
      {"vlanToVni", Op::read, nullptr, new Qit::GenericIf::List(), "type mismatch: vlanId"},
      {"vniToVlan", Op::read, nullptr, new Qit::GenericIf::List({v(Qit::U32(5000))}), "type mismatch: vni"},
      {"vniToVlan", Op::read, nullptr, new Qit::GenericIf::List({v(Vxlan::Vni(5000))}), "value"},
      {"showVfi", Op::read, nullptr, new Qit::GenericIf::List({v(Qit::U32(1))}), "type mismatch: detail"},
      {"showVfi", Op::read, nullptr, new Qit::GenericIf::List({v(Qit::U32(1)), v(true), v(true)}),
       "unexpected argument for showVfi"},
  };
  for (Row const& r : rows) EXPECT_EQ(attr(r.name, r.op, r.index, r.value), r.want) << r.name << " " << r.op;
  EXPECT_TRUE(w.mgr->initialized());
}

// By name the posts take the named arguments, each into its own field (the VFI post's eleven through one
// record), the one-key handlers name their key, the VNI counter operations their VNI and feature, and an
// empty list calls a handler's every-key form.
TEST(VfiManager, ByNameThePostsAndHandlersTakeTheirNamedArguments) {
  using Op = Qit::GenericIf::AttributeOp;
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  World w;
  w.uuc(10, 100);
  w.umc(10, 100);
  w.make();
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  auto call = [&](char const* op, Items args) {
    try {
      g->attributeOp(Op(g->attributeId(op), Op::read), nullptr, new Qit::GenericIf::List(std::move(args)));
    } catch (Qit::Exception const& e) {
      return std::string(e.what());
    }
    return std::string("ok");
  };
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  Qit::CapturingTraceSink sink;
  Qit::TraceHandle::levelIs("KeldaL2Vfi", 3, true);
  EXPECT_EQ(call("postVfiCommand",
                 {v(Qit::U32(30)), v(Qit::U16(301)), v(Qit::U16(302)), v(Qit::U8(3)), v(Qit::U16(4)),
                  v(Qit::U16(5)), v(Qit::I8(-6)), v(Qit::U8(7)), v(Qit::U16(8)), v(Qit::U8(2)), v(false)}),
            "ok");
  EXPECT_EQ(call("postEgrVfiCommand",
                 {v(Qit::U32(30)), v(Qit::U8(1)), v(Qit::U16(2)), v(Qit::U8(3)), v(Qit::U16(4)), v(false)}),
            "ok");
  Qit::TraceHandle::levelIs("KeldaL2Vfi", 3, false);
  // The records as posted: each argument in its own field.
  KeldaL2::VfiParam const vfi = KeldaL2::vfiParam({.entryId = 30,
                                                   .uucIndx = 301,
                                                   .umcIndx = 302,
                                                   .protocolPktIndex = 3,
                                                   .stg = 4,
                                                   .classId = 5,
                                                   .profilePtr = -6,
                                                   .flexCtrPoolId = 7,
                                                   .flexCtrBaseCounterIdx = 8,
                                                   .flexCtrOffsetMode = 2});
  KeldaL2::EgrVfiParam egr;
  egr.entryIdIs(30);
  egr.flexCtrPoolIdIs(1);
  egr.flexCtrBaseCounterIdxIs(2);
  egr.flexCtrOffsetModeIs(3);
  egr.stgIs(4);
  EXPECT_EQ(
      sink.messages("KeldaL2Vfi"),
      (std::vector<std::string>{
          "void KeldaL2::VfiManager::postVfiCommand(U32, U16, U16, U8, U16, U16, S8, U8, U16, U8, bool)" +
              vfi.qitStrep(),
          "void KeldaL2::VfiManager::postEgrVfiCommand(U32, U8, U16, U8, U16, bool)" + egr.qitStrep()}));
  struct Case {
    char const* op;
    Items args;
    std::string answer;
  } const cases[] = {
      {"postVfiCommand", {v(Qit::U32(30)), v(Qit::U16(1)), v(Qit::U32(2))}, "type mismatch: umcIndx"},
      {"postVfiCommand", {v(Qit::U32(30))}, "type mismatch: uucIndx"},
      {"postEgrVfiCommand",
       {v(Qit::U32(30)), v(Qit::U8(1)), v(Qit::U16(2)), v(Qit::U8(3)), v(Qit::U16(4))},
       "type mismatch: deletion"},
      {"handleVfiUucL3Status", {v(VlanId(10))}, "type mismatch: vfi"},
      {"handleVfiUmcL3Status", {v(VlanId(10))}, "type mismatch: vfi"},
      {"handleVfi", {v(Qit::U16(10))}, "type mismatch: vlanId"},
      {"handleVfiUpdate", {v(Qit::U16(10))}, "type mismatch: vlanId"},
      {"handleVfi", {v(VlanId(10)), v(true)}, "unexpected argument for handleVfi"},
      {"handleVfiUucL3Status", {v(Qit::U16(10))}, "ok"},
      {"handleVfiUmcL3Status", {}, "ok"},
      {"handleVfiUpdate", {}, "ok"},
      {"hasFlexCounter", {}, "type mismatch: vni"},
      {"hasFlexCounter", {v(Vxlan::Vni(5000))}, "type mismatch: featureId"},
      {"addVniFlexCounter", {v(Qit::U32(5000)), v(Qit::U32(21))}, "type mismatch: vni"},
      {"removeVniFlexCounter", {v(Vxlan::Vni(5000)), v(Qit::U16(21))}, "type mismatch: featureId"},
      {"handleVniFlexCounter",
       {v(Vxlan::Vni(5000)), v(Qit::U32(21)), v(true)},
       "unexpected argument for handleVniFlexCounter"},
      {"hasFlexCounter", {v(Vxlan::Vni(5000)), v(Qit::U32(21))}, "ok"},
      {"addVniFlexCounter", {v(Vxlan::Vni(5000)), v(Qit::U32(22))}, "ok"},
      {"removeVniFlexCounter", {v(Vxlan::Vni(5000)), v(Qit::U32(21))}, "ok"},
      {"handleVniFlexCounter", {v(Vxlan::Vni(5000)), v(Qit::U32(22))}, "ok"},
  };
  for (Case const& c : cases) EXPECT_EQ(call(c.op, c.args), c.answer) << c.op << " of " << c.args.size();
  // The every-key form: VLAN 10's entries, gone from the chip's shadow, come back.
  w.mgr->postVfiCommand(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, true);
  EXPECT_FALSE(w.cmd()->vfiTable()->isEntryValid(10));
  EXPECT_EQ(call("handleVfi", {}), "ok");
  EXPECT_TRUE(w.cmd()->vfiTable()->isEntryValid(10));
}

TEST(VfiManager, VerifyStateStopsAtAConfiguredVlanWithoutItsBit) {
  World w;
  w.uuc(10, 100);
  w.umc(10, 100);
  w.make();
  w.mgr->vfiBitmap()->clearBit(10);
  StderrCapture err;
  EXPECT_QIT_ASSERT(w.mgr->verifyState(), "vfiBitmap()->isBitSet( vlanId )");
  err.lines();
}

}  // namespace
