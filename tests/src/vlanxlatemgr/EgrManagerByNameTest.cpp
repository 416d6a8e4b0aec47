// The egress VLAN translation manager's start and its by-name face: it starts only with a command ring, its
// reflected operations run by name, and the module hook and the posts take their records by name and refuse
// a module without a table or module information.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Qit/GenericIf.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "cmdring/KeldaL2CmdRingCommon.h"
#include "src/vlanxlatemgr/helpers/EgrManagerWorld.h"

namespace {

using EgrVlanXlateTest::key;
using EgrVlanXlateTest::PortEntry;
using EgrVlanXlateTest::portEntry;
using EgrVlanXlateTest::view;
using EgrVlanXlateTest::World;

TEST(EgrManager, startsOnlyWithACommandRingAndRunsItsReflectedOperations) {
  World w(2, {1});
  Qit::Ptr<KeldaL2::L2CmdRingManager> const ring = KeldaL2::cmdRingManager;
  KeldaL2::cmdRingManager = nullptr;
  Qit::Ptr<KeldaL2::EgrVlanXlateManager> const m = KeldaL2::EgrVlanXlateManager::EgrVlanXlateManagerIs(
      w.fcsd, 16384, 1, w.vfiConfig, w.vfiStatus, w.svpConfig, w.egrConfig, w.egrStatus, w.dvpStatus, w.vlans,
      w.flags, w.pgIds, w.vlanSvpConfig, w.vlanSvpStatus, false);
  EXPECT_FALSE(m->initialized());
  KeldaL2::cmdRingManager = ring;
  m->handleInitialized();
  EXPECT_TRUE(m->initialized());
  // By name: the port-group operation with its three arguments, and a keyed handler.
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  std::vector<Qit::Ptr<Qit::GenericIf>> const args = {
      Qit::genericIfValue(Qit::U32(1)), Qit::genericIfValue(Qit::U32(3)), Qit::genericIfValue(Qit::U32(0))};
  Qit::Ptr<Qit::GenericIf> const got =
      g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("portToPgIdMapping"), 0), nullptr,
                     new Qit::GenericIf::List(args));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->valueAs<Qit::U32>(), 1u);  // the id a new port would get; a look-up publishes nothing
  EXPECT_EQ(w.pgIds->keldaPortToPgIdSize(), 0u);
  w.egrConfig->egrPortVlanXlateConfigIs(
      KeldaL2::EgrPortVlanXlateConfig(key("Ethernet1/3", 10), Bridging::VlanId(20), false));
  w.egrStatus->egrPortVlanXlateStatusDel(key("Ethernet1/3", 10));
  g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId("handleEgrPortVlanXlate"), 0), nullptr,
                 Qit::genericIfValue(key("Ethernet1/3", 10)));
  EXPECT_EQ(w.egrStatus->egrPortVlanXlateStatus(key("Ethernet1/3", 10)).outVlanId(), 20u);
}

// By name the module hook takes the module's record ("modId") and the flag: a fabric module is taken from
// the record; an insertion of a module the command ring keeps no table for is refused.
TEST(EgrManager, byNameTheModuleHookTakesTheModuleRecord) {
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  World w(2, {1});
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  auto call = [&](Items args) {
    try {
      g->attributeOp(
          Qit::GenericIf::AttributeOp(g->attributeId("handleModule"), Qit::GenericIf::AttributeOp::read),
          nullptr, new Qit::GenericIf::List(std::move(args)));
    } catch (Qit::Exception const& e) {
      return std::string(e.what());
    }
    return std::string("ok");
  };
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  KeldaCentral::ModuleInfo fabric = w.info(0);
  fabric.switchId = 0;
  KeldaCentral::ModuleInfo unknown = fabric;
  unknown.modIdIs(KeldaCentral::ModId(9));
  EXPECT_FALSE(w.mgr->fabricMod(KeldaCentral::ModId(1)));
  struct Case {
    Items args;
    std::string answer;
  } const cases[] = {
      {{v(Qit::U32(1)), v(true)}, "type mismatch: modId"},
      {{v(unknown), v(true)}, "handleModule: module 9 has no EGR_VLAN_XLATE table"},
      {{v(fabric), v(true)}, "ok"},
  };
  for (Case const& c : cases) EXPECT_EQ(call(c.args), c.answer) << c.args.size();
  EXPECT_TRUE(w.mgr->fabricMod(KeldaCentral::ModId(1)));
  EXPECT_FALSE(w.mgr->hashTable(KeldaCentral::ModId(9)));
}

// By name a module number is outside input: each post for a module the command ring keeps no table for, the
// port-group post and a new port-group id for a module without module information are refused with a range
// error naming the operation and the module, and nothing is posted; a post for a module in place is written.
TEST(EgrManager, byNamePostsRefuseAModuleWithoutATableOrModuleInformation) {
  using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
  World w(2, {1}, true);
  w.ring.chip(2);
  w.ring.insert(2, 2);  // in the ring, but the common data has no module information for it
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.mgr);
  auto call = [&](char const* op, Items args) {
    try {
      g->attributeOp(Qit::GenericIf::AttributeOp(g->attributeId(op), Qit::GenericIf::AttributeOp::read),
                     nullptr, new Qit::GenericIf::List(std::move(args)));
    } catch (Qit::Exception const& e) {
      return std::string(e.what());
    }
    return std::string("ok");
  };
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  auto portGroupPost = [&](Qit::U32 m) {
    return Items{v(KeldaCentral::EntryId(5)),
                 v(KeldaL2::egrVlanXlate),
                 v(m),
                 v(Qit::U32(3)),
                 v(Bridging::VlanId(10)),
                 v(Bridging::VlanIdOrNone()),
                 v(Qit::U16(20)),
                 v(Qit::U32(2)),
                 v(false)};
  };
  KeldaL2::DvpVlanKey const dvp(77, Bridging::VlanId(10));
  KeldaL2::DvpVfiKey const dvpVfi(77, 5);
  struct Case {
    char const* op;
    Items args;
    std::string error;
  } const cases[] = {
      {"postEgrVlanXlateCommand", portGroupPost(9),
       "postEgrVlanXlateCommand: module 9 has no EGR_VLAN_XLATE table"},
      {"postEgrVlanXlateCommand", portGroupPost(2),
       "postEgrVlanXlateCommand: module 2 has no module information"},
      {"postEgrVlanXlateDvpCommand",
       {v(KeldaCentral::EntryId(5)), v(KeldaL2::egrVlanXlateDvp), v(Qit::U32(9)), v(dvp), v(Qit::U16(20)),
        v(Qit::U16(0)), v(Qit::U32(2)), v(false), v(false)},
       "postEgrVlanXlateDvpCommand: module 9 has no EGR_VLAN_XLATE table"},
      {"postEgrVlanXlateVxlanVfiCommand",
       {v(KeldaCentral::EntryId(5)), v(KeldaL2::vxlanVfi), v(Qit::U32(70)), v(Qit::U32(5)),
        v(Vxlan::Vni(10005)), v(false)},
       "postEgrVlanXlateVxlanVfiCommand: module 70 has no EGR_VLAN_XLATE table"},
      {"postEgrVlanXlateDvpVfiCommand",
       {v(KeldaCentral::EntryId(5)), v(KeldaL2::vlanXlateVfi), v(Qit::U32(9)), v(dvpVfi), v(Qit::U16(20)),
        v(Qit::U32(2)), v(false)},
       "postEgrVlanXlateDvpVfiCommand: module 9 has no EGR_VLAN_XLATE table"},
      {"portToPgIdMapping",
       {v(Qit::U32(9)), v(Qit::U32(3)), v(Qit::U32(1))},
       "portToPgIdMapping: module 9 has no module information"},
      {"portToPgIdMapping",
       {v(Qit::U32(70)), v(Qit::U32(3)), v(Qit::U32(0))},
       "portToPgIdMapping: module 70 has no module information"},
  };
  for (Case const& c : cases) EXPECT_EQ(call(c.op, c.args), c.error) << c.op;
  EXPECT_EQ(w.validEntries(1) + w.validEntries(2), 0u);
  EXPECT_EQ(w.pgIds->keldaPortToPgIdSize(), 0u);
  // The same posts for the module in place are written, each argument in its own field: the port-group
  // entry with the port's group id, the DVP entry with its two VLANs apart.
  EXPECT_EQ(call("postEgrVlanXlateCommand", portGroupPost(1)), "ok");
  w.ring.run();
  EXPECT_EQ(w.validEntries(1), 1u);
  EXPECT_EQ(w.published(1, 3).id(), 1u);
  PortEntry const pe = portEntry(w, 1, 5);
  EXPECT_EQ(pe.newOvid, 20u);
  EXPECT_EQ(pe.profile, 2u);
  EXPECT_EQ(call("postEgrVlanXlateDvpCommand",
                 {v(KeldaCentral::EntryId(6)), v(KeldaL2::egrVlanXlateDvp), v(Qit::U32(1)), v(dvp),
                  v(Qit::U16(20)), v(Qit::U16(30)), v(Qit::U32(2)), v(true), v(false)}),
            "ok");
  w.ring.run();
  EXPECT_EQ(w.validEntries(1), 2u);
  KeldaL2::EgrVlanXlateDvpParam const d = w.shadow(1).getVxlanDvpParam(6);
  EXPECT_EQ(d.dvp(), 77u);
  EXPECT_EQ(d.vlanId(), Bridging::VlanId(10));
  EXPECT_EQ(d.outVlanId(), 20u);
  auto words = CmdRingTest::World::shadowEntry(w.shadow(1), 6);
  EXPECT_EQ(view(words).newIvid(), 30u);  // written for the chip, left out of the read-back
  EXPECT_EQ(d.tagActionProfilePtr(), 2u);
}

}  // namespace
