// The plug-ins the multicast base obtains from these chips: hardware groups taking ids from the group
// manager's pools and giving them back, multicast MAC entries let go as starting entries, and the data
// factory that makes both; the names each plug-in gives its attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Records/KeldaL2Mcast.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2McastDataFactory.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2McastIntfToBitmap.h"

namespace {

using namespace KeldaL2;

void groupCountIs(Qit::U32 count) {
  setenv("SIMULATION_VMID", "1", 1);
  try {
    MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set
  }
  unsetenv("SIMULATION_VMID");
  if (count) MaxL2MulticastGroupsAllIs(count);
}

class NoMapper : public OzoTypes::IntfToBitmapPosition {
 public:
  OzoTypes::BitmapPosition intfToBitmapPosition(Nexo::IntfId const&) const override { return {}; }
};

struct Common : CommonMulticastDataIf {
  KeldaL2McastHelper* mcastHelper() const override { return helper; }
  KeldaL2McastHelper* helper = nullptr;
};

class McastPlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    groupCountIs(64);
    unsetenv("KELDAL2_SMALLMCASTTABLES_ENABLE");
    factory = multicastDataFactoryFactory("Multicast Data Factory", &common);
    helper = keldaL2McastHelperFactory("keldaL2McastHelper", new NoMapper, new Ozo::MulticastPlatformHelper,
                                       factory);
    helper->attachToL2mcIndexHwShadow();
    std::memset(helper->mcIndexHwShadowPtr(), 0, helper->mcIndexHwShadowSize());
    common.helper = helper.ptr();
  }
  void TearDown() override {
    unsetenv("KELDAL2_SMALLMCASTTABLES_ENABLE");
    helper = nullptr;
    groupCountIs(0);
  }
  Qit::Ptr<Ozo::HardwareL2MulticastBitmap> group(Qit::U32 bit) {
    OzoTypes::Bitmap b;
    b.bitSet({0, bit, false});
    auto g = factory->getHardwareL2MulticastBitmap(b);
    g->createL2MulticastEntry();
    return g;
  }
  Common common;
  Qit::Ptr<MulticastDataFactory> factory;
  Qit::Ptr<KeldaL2McastHelper> helper;
};

TEST_F(McastPlugins, groupsTakeFreshIdsFromTheTopThenFreedOnesThenNone) {
  EXPECT_EQ(group(1)->groupIndex(), 63);
  EXPECT_EQ(group(2)->groupIndex(), 62);
  setenv("KELDAL2_SMALLMCASTTABLES_ENABLE", "", 1);  // any value: ids 19 down to 4
  std::vector<Qit::Ptr<Ozo::HardwareL2MulticastBitmap>> small;
  for (Qit::U32 i = 0; i < 14; ++i) small.push_back(group(10 + i));
  EXPECT_EQ(small.front()->groupIndex(), 17);  // two of the twenty were taken above
  EXPECT_EQ(small.back()->groupIndex(), 4);
  auto full = group(40);
  EXPECT_EQ(full->groupIndex(), -1);
  full->prepareToDie();  // nothing to free
  small[3]->prepareToDie();
  small[1]->prepareToDie();
  EXPECT_EQ(small[3]->groupIndex(), 14);   // kept as it was
  EXPECT_EQ(group(41)->groupIndex(), 14);  // the oldest freed id first
  EXPECT_EQ(group(42)->groupIndex(), 16);
  EXPECT_EQ(group(43)->groupIndex(), -1);
}

TEST_F(McastPlugins, factoryMakesFreshObjectsAndRecordsStartingEntries) {
  OzoTypes::Bitmap b;
  auto g1 = factory->getHardwareL2MulticastBitmap(b);
  auto g2 = factory->getHardwareL2MulticastBitmap(b);
  EXPECT_NE(g1, g2);
  EXPECT_EQ(dynamic_cast<HardwareL2McastBitmap*>(g1.ptr())->mcastHelper(), helper.ptr());
  EXPECT_EQ(factory->getBitmapInfoType(), 0u);
  EXPECT_EQ(factory->getMaxL2MulticastGroups(), 64u);

  auto plain = factory->getHardwareL2MulticastEntry(5, helper.ptr());
  EXPECT_FALSE(helper->startingMcastEntry(5));
  helper->multicastSmIsStartingIs(true);
  auto first = factory->getHardwareL2MulticastEntry(7, helper.ptr());
  auto second = factory->getHardwareL2MulticastEntry(7, helper.ptr());
  EXPECT_EQ(helper->startingMcastEntry(7), second);  // the later entry of a number replaces the earlier

  // Letting go of a starting entry with delInHw withdraws what an earlier run published for its MAC.
  Qit::Ptr<McastMacAddrStatus> table = new McastMacAddrStatus(Qit::Name("mcastMacAddrStatus"));
  table->collectionCapacityIs("mcastMacAddr", 8);
  helper->mcastMacAddrStatusIs(table);
  Bridging::MacVlanPair const key(Nexo::EthAddr::fromU64(0x01005e000001ull), Bridging::VlanId(10));
  table->mcastMacAddrIs(McastMacAddrInfo(key, 9, 0));
  second->macAddrIs(key.macAddr());
  second->vlanIdIs(10);
  plain->deleteHwShadowedMacTableEntry(true);  // not a starting entry: nothing
  EXPECT_EQ(table->mcastMacAddrSize(), 1u);
  second->deleteHwShadowedMacTableEntry(true);
  EXPECT_FALSE(helper->startingMcastEntry(7));
  EXPECT_EQ(table->mcastMacAddrSize(), 0u);
}

TEST_F(McastPlugins, eachPlugInNamesItsOwnAttributeAndLeavesTheRestToTheFramework) {
  auto g = factory->getHardwareL2MulticastBitmap(OzoTypes::Bitmap());
  auto e = factory->getHardwareL2MulticastEntry(5, helper.ptr());
  auto m =
      intfToBitmapPositionFactory("KeldaIntfToBitmap", new KeldaCentral::FeatureAgentCommonSmData("fcsd"));
  struct Case {
    std::function<Qit::String8(Qit::AttributeId)> name;
    Qit::AttributeId id;
    char const* want;
  };
  auto of = [](auto const& p) { return [p](Qit::AttributeId id) { return p->attributeString(id); }; };
  Case const cases[] = {
      {of(factory), MulticastDataFactory::AttrId::scmd, "scmd"},
      {of(factory), MulticastDataFactory::AttrId::getMaxL2MulticastGroups, "getMaxL2MulticastGroups"},
      {of(g), HardwareL2McastBitmap::AttrId::mcastHelper, "mcastHelper"},
      {of(g), HardwareL2McastBitmap::AttrId::prepareToDie, "prepareToDie"},
      {of(e), HardwareL2MulticastEntry::AttrId::updateMacTableEntry, "updateMacTableEntry"},
      {of(m), IntfToBitmapPosition::AttrId::fcsd, "fcsd"},
      {of(m), IntfToBitmapPosition::AttrId::intfToBitmapPosition, "intfToBitmapPosition"},
      {of(m), IntfToBitmapPosition::qitAttrEnd, ""},
  };
  for (Case const& c : cases) EXPECT_EQ(c.name(c.id), c.want) << c.want;
}

}  // namespace

#include "mcast/KeldaL2McastPseudoOp.h"

namespace {

using namespace KeldaL2;

TEST(McastPseudoOp, opTypeTextFormsAndParsing) {
  EXPECT_EQ(stringValue(PseudoOpType(2)), "destroy");
  EXPECT_EQ(stringValue(PseudoOpType(5)), "PseudoOpType(5)");
  EXPECT_EQ(valueToStrep(noOp), "'noOp'");
  EXPECT_EQ(valueToStrep(PseudoOpType(7)), "'PseudoOpType(7)'");
  EXPECT_EQ(PseudoOpTypeInstance(Qit::String8("destroy")), destroy);
  for (auto bad : {"Create", "PseudoOpType(1)"}) {
    try {
      PseudoOpTypeInstance(Qit::String8(bad));
      ADD_FAILURE() << bad;
    } catch (Qit::RangeException const& e) {
      EXPECT_EQ(e.message(), "PseudoOpType") << bad;
    }
  }
  EXPECT_THROW(PseudoOpTypeInstance(3u), Qit::RangeException);
}

class OpWatcher : public PseudoOperation::NotifieeConst {
 public:
  explicit OpWatcher(Qit::Ptr<PseudoOperation const> const& p) { notifierIs(p); }
  void onPseudoOpType() override { ++types; }
  void onHwBitmap() override { ++bitmaps; }
  int types = 0;
  int bitmaps = 0;
};

TEST(McastPseudoOp, requestNotifiesRealChangesOnly) {
  auto op = pseudoOperationFactory();
  Qit::Ptr<OpWatcher> w = new OpWatcher(op);
  EXPECT_EQ(op->pseudoOpType(), noOp);
  op->pseudoOpTypeIs(noOp);
  op->pseudoOpTypeIs(create);
  Qit::Ptr<HardwareL2McastBitmap const> g = hardwareL2McastBitmapFactory(OzoTypes::Bitmap(), nullptr);
  op->hwBitmapIs(g);
  op->hwBitmapIs(g);
  EXPECT_EQ(w->types, 1);
  EXPECT_EQ(w->bitmaps, 1);
}

}  // namespace
