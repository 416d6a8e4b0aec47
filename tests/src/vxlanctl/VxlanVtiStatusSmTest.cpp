// The VTI status machine: the UDP port and the two VTEP addresses into the slice configuration and the L2
// state, the destination-IP requests of the addresses and the decapsulated groups, one request kept while
// either role holds the address, and the local VTEP's DIP entry on a model-2 chip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "chip/KeldaL2VlanXlateVxlanDipEntry.h"
#include "cmdring/KeldaL2FapType.h"
#include "src/vlanxlatemgr/helpers/ManagerWorld.h"
#include "support/ByNameCall.h"
#include "vxlanctl/KeldaL2VxlanVtiStatusSm.h"

namespace {

Nexo::IpAddr ip(char const* text) { return Nexo::IpAddr::fromString(text); }
Nexo::IntfId const vxlan1("Vxlan1");

// Counts the directory's changes (each notification names one address).
class DipWatcher : public KeldaL2::VlanXlateDipConfigDir::NotifieeConst {
 public:
  explicit DipWatcher(Qit::Ptr<KeldaL2::VlanXlateDipConfigDir const> const& dir) { notifierIs(dir); }
  void onVlanXlateDipConfig(Nexo::IpAddr addr) override { changes.push_back(addr.stringValue()); }
  std::vector<std::string> changes;
};

struct VtiWorld {
  Qit::Ptr<Vxlan::VtiStatusDir> dir = new Vxlan::VtiStatusDir("vti");
  Qit::Ptr<KeldaL2::VlanXlateDipConfigDir> dips;
  Qit::Ptr<KeldaCentral::VxlanSliceConfig> slice = new KeldaCentral::VxlanSliceConfig("sliceConfig");
  Qit::Ptr<KeldaL2::VxlanL2State> state = KeldaL2::vxlanL2StateFactory();
  Qit::Ptr<KeldaL2::VxlanVtiStatusSm> sm;
  Qit::Ptr<Vxlan::VtiStatus> vti = new Vxlan::VtiStatus(vxlan1);

  explicit VtiWorld(
      Qit::Ptr<KeldaL2::VlanXlateDipConfigDir> dipDir = new KeldaL2::VlanXlateDipConfigDir("dip"))
      : dips(std::move(dipDir)) {
    sm = KeldaL2::VxlanVtiStatusSm::VxlanVtiStatusSmIs("vxlanVtiStatusSm", dir, dips, slice,
                                                       new KeldaL2::SvpConfig(), new KeldaL2::SvpStatus());
    sm->vxlanL2StateIs(state);
    dir->vtiStatusIs(vxlan1, vti);
    sm->initializedIs(true);
  }
  bool requested(char const* a) const { return dips->vlanXlateDipConfigIteratorConst().isMemberOf(ip(a)); }
};

TEST(VxlanVtiStatusSm, PortAndAddressesReachTheSliceTheStateAndTheRequests) {
  VtiWorld w;
  w.vti->udpPortIs(4789);
  EXPECT_EQ(w.slice->vxlanUdpPort(), 4789u);

  Qit::Ptr<DipWatcher> const watch = new DipWatcher(w.dips);
  w.vti->srcIpAddrIs(ip("10.1.2.3"));
  EXPECT_TRUE(w.requested("10.1.2.3"));
  EXPECT_EQ(w.state->localVtep(), ip("10.1.2.3"));
  EXPECT_EQ(w.slice->localVtepAddr(), ip("10.1.2.3"));
  // The same local address again: removed and requested again.
  watch->changes.clear();
  w.sm->doSetupVxlanSrcAddr(vxlan1, ip("10.1.2.3"));
  EXPECT_EQ(watch->changes, (std::vector<std::string>{"10.1.2.3", "10.1.2.3"}));

  // Anygate A, the same A again (nothing), then B.
  w.vti->anygateVtepAddrIs(ip("10.9.9.1"));
  EXPECT_TRUE(w.requested("10.9.9.1"));
  watch->changes.clear();
  w.sm->doSetupVxlanAnygateVtepAddr(vxlan1, ip("10.9.9.1"));
  EXPECT_TRUE(watch->changes.empty());
  w.vti->anygateVtepAddrIs(ip("10.9.9.2"));
  EXPECT_FALSE(w.requested("10.9.9.1"));
  EXPECT_TRUE(w.requested("10.9.9.2"));
  EXPECT_EQ(w.state->anygateVtepAddr(), ip("10.9.9.2"));
  EXPECT_EQ(w.slice->anygateVtepAddr(), ip("10.9.9.2"));

  // Decapsulated groups follow their flag; a group that leaves loses its request.
  w.vti->mcastGrpDecapIs(ip("239.1.1.1"), true);
  EXPECT_TRUE(w.requested("239.1.1.1"));
  w.vti->mcastGrpDecapIs(ip("239.1.1.1"), false);
  EXPECT_FALSE(w.requested("239.1.1.1"));
  w.vti->mcastGrpDecapIs(ip("239.1.1.2"), true);
  w.vti->mcastGrpDecapDel(ip("239.1.1.2"));
  EXPECT_FALSE(w.requested("239.1.1.2"));
  w.vti->mcastGrpDecapIs(ip("239.1.1.3"), true);

  // The cleanup clears both addresses; the port and the group request stay.
  w.sm->doCleanup(vxlan1);
  EXPECT_FALSE(w.requested("10.1.2.3"));
  EXPECT_FALSE(w.requested("10.9.9.2"));
  EXPECT_EQ(w.state->localVtep(), Nexo::IpAddr());
  EXPECT_EQ(w.slice->anygateVtepAddr(), Nexo::IpAddr());
  EXPECT_EQ(w.slice->vxlanUdpPort(), 4789u);
  EXPECT_TRUE(w.requested("239.1.1.3"));
  // The VTI going withdraws its groups too.
  w.dir->vtiStatusDel(vxlan1);
  EXPECT_EQ(w.dips->vlanXlateDipConfigSize(), 0u);
}

// The five hooks by name, each argument under its own name: a missing or mistyped one names it.
TEST(VxlanVtiStatusSm, HooksByNameTakeTheirNamedArguments) {
  VtiWorld w;
  auto v = [](auto x) { return Qit::genericIfValue(x); };
  Qit::Ptr<Qit::GenericIf> const g = Qit::genericIf(w.sm);
  struct Case {
    Qit::Ptr<Qit::GenericIf> on;
    char const* op;
    std::vector<Qit::Ptr<Qit::GenericIf>> args;
    std::string want;
  };
  Case const cases[] = {
      {g, "doSetupVxlanDestUdpPort", {v(vxlan1), v(Nexo::UdpPort(4789))}, "done"},
      {g, "doSetupVxlanDestUdpPort", {v(vxlan1)}, "type mismatch: udpPort"},
      {g, "doSetupVxlanSrcAddr", {v(ip("10.1.2.3"))}, "type mismatch: vtiIntfId"},
      {g, "doSetupVxlanSrcAddr", {v(vxlan1)}, "type mismatch: srcAddr"},
      {g, "doSetupMcastGrpDecap", {v(vxlan1), v(Qit::U32(1))}, "type mismatch: mcastGrp"},
      {g, "doSetupVxlanAnygateVtepAddr", {v(vxlan1)}, "type mismatch: anygateVtepAddr"},
      {g, "doCleanup", {}, "type mismatch: vtiIntfId"},
      {g, "doCleanup", {v(vxlan1), v(vxlan1)}, "unexpected argument for doCleanup"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(TestSupport::callByName(c.on, c.op, c.args), c.want) << c.op << " of " << c.args.size();
  EXPECT_EQ(w.slice->vxlanUdpPort(), 4789u);
}

TEST(VxlanVtiStatusSm, OneRequestServesEqualLocalAndAnygateAddresses) {
  struct Case {
    char const* name;
    bool clearLocal;  // else the anygate address is cleared
  } const cases[] = {{"anygate cleared", false}, {"local cleared", true}};
  for (Case const& c : cases) {
    VtiWorld w;
    w.vti->srcIpAddrIs(ip("10.1.2.3"));
    w.vti->anygateVtepAddrIs(ip("10.1.2.3"));
    if (c.clearLocal)
      w.vti->srcIpAddrIs(Nexo::IpAddr());
    else
      w.vti->anygateVtepAddrIs(Nexo::IpAddr());
    EXPECT_TRUE(w.requested("10.1.2.3")) << c.name;
    // The other role lets go too: the request goes.
    if (c.clearLocal)
      w.vti->anygateVtepAddrIs(Nexo::IpAddr());
    else
      w.vti->srcIpAddrIs(Nexo::IpAddr());
    EXPECT_FALSE(w.requested("10.1.2.3")) << c.name;
  }
}

TEST(VxlanVtiStatusSm, TheLocalVtepGetsAChipDipEntryEqualToTheShadowAndKeptForTheAnygateRole) {
  VlanXlateTest::World chip(2, {3});
  chip.mgr->subIntfHwReadyIs(true);
  VtiWorld w(chip.dipConfig);
  w.vti->srcIpAddrIs(ip("10.1.2.3"));
  chip.ring.run();
  auto dipEntry = [&]() -> std::int64_t {
    for (std::uint32_t id = 0; id < 16384; ++id)
      if (chip.shadow(3).isEntryValid(id)) return id;
    return -1;
  };
  std::int64_t const id = dipEntry();
  ASSERT_GE(id, 0);
  EXPECT_EQ(chip.validEntries(3), 1u);
  auto words = CmdRingTest::World::shadowEntry(chip.shadow(3), static_cast<std::uint32_t>(id));
  EXPECT_EQ(chip.ring.chip(3).entry("vlanXlate", static_cast<std::uint32_t>(id)), words);
  KeldaL2::VlanXlateVxlanDipEntry const e(KeldaL2::fapType(), reinterpret_cast<std::uint8_t*>(words.data()),
                                          static_cast<std::uint16_t>(4 * words.size()), true, 0);
  EXPECT_EQ(e.keyType(), 18u);
  EXPECT_EQ(e.dip(), 0x0a010203u);

  // The same anygate address, then the anygate one cleared: the entry stays.
  w.vti->anygateVtepAddrIs(ip("10.1.2.3"));
  w.vti->anygateVtepAddrIs(Nexo::IpAddr());
  chip.ring.run();
  EXPECT_EQ(dipEntry(), id);
  EXPECT_EQ(chip.ring.chip(3).entry("vlanXlate", static_cast<std::uint32_t>(id)), words);
  // Clearing the local address withdraws it.
  w.vti->srcIpAddrIs(Nexo::IpAddr());
  chip.ring.run();
  EXPECT_EQ(chip.validEntries(3), 0u);
}

}  // namespace
