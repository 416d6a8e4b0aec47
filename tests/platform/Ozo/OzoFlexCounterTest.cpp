// The forwarding library's child counter machines decide which objects count: the VNI machine every VNI a
// tunnel interface's VLAN<->VNI map maps, the VTEP machine every endpoint the VXLAN hardware status or the
// head-end replication status lists, and the endpoints asked for by address; each follows its records and
// withdraws (freeing the counter block) what leaves them.
#include <gtest/gtest.h>

#include <map>

#include "Ozo/OzoFlexCounter.h"
#include "Ozo/OzoVxlanRecords.h"
#include "Records/VxlanHwStatus.h"

namespace {

using KeldaCommon::FlexCounter::KeldaCounterInfoCollection;
using KeldaCommon::FlexCounter::KeldaFlexCounterHelper;
using KeldaCommon::FlexCounterAgent::KeldaPoolResponse;
using KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir;

// A feature's pool (pool 5, from counter 100) and helper; `blocks` reads the status as object -> base.
struct Pool {
  explicit Pool(FlexCounters::FeatureId feature, Qit::U32 perObject)
      : config(new Ozo::FlexCounter::Config(feature, true, perObject)) {
    pools->poolResponseIs(feature, KeldaPoolResponse(5, 1, 100, 64));
    helper = KeldaFlexCounterHelper::KeldaFlexCounterHelperIs(infos, pools);
  }
  Qit::Ptr<Ozo::FlexCounter::Config const> config;
  Qit::Ptr<KeldaPoolResponseCollectionDir> pools = new KeldaPoolResponseCollectionDir(Qit::Name("pools"));
  Qit::Ptr<KeldaCounterInfoCollection> infos = new KeldaCounterInfoCollection(Qit::Name("infos"));
  Qit::Ptr<KeldaFlexCounterHelper> helper;
};

std::map<Qit::U32, Qit::U32> blocks(Ozo::FlexCounter::VniFlexCounterStatus const& s) {
  std::map<Qit::U32, Qit::U32> out;
  for (auto it = s.vniCounterInfoIteratorConst(); it; ++it)
    out[it.key().value()] = it.value()->baseCounterIndex();
  return out;
}

std::map<std::string, Qit::U32> blocks(Ozo::FlexCounter::VtepFlexCounterStatus const& s) {
  std::map<std::string, Qit::U32> out;
  for (auto it = s.vtepCounterInfoIteratorConst(); it; ++it)
    out[it.key().stringValue()] = it.value()->baseCounterIndex();
  return out;
}

Nexo::IpAddr ip(char const* text) { return Nexo::IpAddr::fromString(text); }

TEST(OzoVniFlexCounterSm, countsEveryMappedVniAndFollowsTheMapsAsTheyChange) {
  Pool p(21, 4);
  Qit::Ptr<Ozo::VXLAN::OzoVniInfo> info = new Ozo::VXLAN::OzoVniInfo(Qit::Name("vniInfo"));
  Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow> map = new Ozo::VXLAN::VlanVniMapShadow(Qit::Name("Vxlan1"));
  Nexo::IntfId const vti("Vxlan1");
  info->vlanVniMapShadowIs(vti, map);
  map->vniVlanMapIs(Vxlan::Vni(5000), Bridging::VlanIdOrNone(10));
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus> status =
      new Ozo::FlexCounter::VniFlexCounterStatus(Qit::Name("status"));

  auto child = Qit::Ptr<Ozo::FlexCounter::VniFlexCounterSm>(
      new Ozo::FlexCounter::VniFlexCounterSm(p.config, nullptr, nullptr, p.helper, nullptr, status, info));
  EXPECT_EQ(blocks(*status), (std::map<Qit::U32, Qit::U32>{{5000, 100}})) << "mapped before the child came";

  map->vniVlanMapIs(Vxlan::Vni(5001), Bridging::VlanIdOrNone(11));
  EXPECT_EQ(blocks(*status), (std::map<Qit::U32, Qit::U32>{{5000, 100}, {5001, 104}}));
  map->vniVlanMapDel(Vxlan::Vni(5000));
  EXPECT_EQ(blocks(*status), (std::map<Qit::U32, Qit::U32>{{5001, 104}}));
  EXPECT_FALSE(p.infos->keldaCounterInfo(5000)) << "the block went back to the pool";
  map->vniVlanMapIs(Vxlan::Vni(5002), Bridging::VlanIdOrNone(12));
  EXPECT_EQ(blocks(*status), (std::map<Qit::U32, Qit::U32>{{5001, 104}, {5002, 100}})) << "the lowest free";

  // A new map for the interface: the old map's VNIs go unless the new one has them, and the old map is no
  // longer followed.
  Qit::Ptr<Ozo::VXLAN::VlanVniMapShadow> next = new Ozo::VXLAN::VlanVniMapShadow(Qit::Name("Vxlan1"));
  next->vniVlanMapIs(Vxlan::Vni(5002), Bridging::VlanIdOrNone(12));
  next->vniVlanMapIs(Vxlan::Vni(6000), Bridging::VlanIdOrNone(20));
  info->vlanVniMapShadowIs(vti, next);
  EXPECT_EQ(blocks(*status), (std::map<Qit::U32, Qit::U32>{{5002, 100}, {6000, 104}}));
  map->vniVlanMapIs(Vxlan::Vni(7000), Bridging::VlanIdOrNone(30));
  EXPECT_FALSE(status->vniCounterInfo(Vxlan::Vni(7000)));

  info->vlanVniMapShadowDel(vti);
  EXPECT_TRUE(blocks(*status).empty());
  info->vlanVniMapShadowIs(vti, next);
  EXPECT_EQ(blocks(*status).size(), 2u);
  child = nullptr;
  EXPECT_TRUE(blocks(*status).empty()) << "the child withdraws its VNIs when it goes";
  EXPECT_EQ(p.infos->keldaCounterInfoSize(), 0u);
  next->vniVlanMapIs(Vxlan::Vni(6001), Bridging::VlanIdOrNone(21));
  EXPECT_TRUE(blocks(*status).empty()) << "a child gone follows nothing";
}

TEST(OzoVtepFlexCounterSm, countsListedAndRequestedEndpointsUntilNeitherHoldsThem) {
  Pool p(24, 3);
  Qit::Ptr<Vxlan::VxlanHwStatusDir> hw = new Vxlan::VxlanHwStatusDir(Qit::Name("status"));
  Qit::Ptr<Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir> her =
      new Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir(Qit::Name("herVtepStatus"));
  Nexo::IntfId const vti("Vxlan1");
  Qit::Ptr<Vxlan::VxlanHwStatus> vtiStatus = new Vxlan::VxlanHwStatus(vti);
  vtiStatus->vtepIs(ip("10.0.0.2"), true);
  hw->vxlanHwStatusIs(vti, vtiStatus);
  Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterStatus> status =
      new Ozo::FlexCounter::VtepFlexCounterStatus(Qit::Name("status"));

  auto child = Qit::Ptr<Ozo::FlexCounter::VtepFlexCounterSm>(new Ozo::FlexCounter::VtepFlexCounterSm(
      p.config, nullptr, nullptr, p.helper, nullptr, status, hw, her));
  using Blocks = std::map<std::string, Qit::U32>;
  EXPECT_EQ(blocks(*status), (Blocks{{"10.0.0.2", 100}}));
  child->addVtepFlexCounter(ip("0.0.0.0"));
  vtiStatus->vtepIs(ip("10.0.0.3"), true);
  her->herVtepStatusIs(ip("10.0.0.3"), true);
  her->herVtepStatusIs(ip("10.0.0.4"), true);
  EXPECT_EQ(blocks(*status),
            (Blocks{{"0.0.0.0", 103}, {"10.0.0.2", 100}, {"10.0.0.3", 106}, {"10.0.0.4", 109}}));

  // Still listed by the other status, or asked for: kept.
  vtiStatus->vtepDel(ip("10.0.0.3"));
  child->removeVtepFlexCounter(ip("10.0.0.4"));
  child->addVtepFlexCounter(ip("10.0.0.2"));
  hw->vxlanHwStatusDel(vti);
  EXPECT_EQ(blocks(*status),
            (Blocks{{"0.0.0.0", 103}, {"10.0.0.2", 100}, {"10.0.0.3", 106}, {"10.0.0.4", 109}}));
  // Neither: withdrawn.
  her->herVtepStatusDel(ip("10.0.0.3"));
  child->removeVtepFlexCounter(ip("10.0.0.2"));
  child->removeVtepFlexCounter(ip("0.0.0.0"));
  EXPECT_EQ(blocks(*status), (Blocks{{"10.0.0.4", 109}}));

  // An interface's status made after the child is followed too; the child's end withdraws everything.
  Qit::Ptr<Vxlan::VxlanHwStatus> again = new Vxlan::VxlanHwStatus(vti);
  hw->vxlanHwStatusIs(vti, again);
  again->vtepIs(ip("10.0.0.5"), true);
  EXPECT_EQ(blocks(*status), (Blocks{{"10.0.0.4", 109}, {"10.0.0.5", 100}}));
  child = nullptr;
  EXPECT_TRUE(blocks(*status).empty());
  EXPECT_EQ(p.infos->keldaCounterInfoSize(), 0u);
}

}  // namespace
