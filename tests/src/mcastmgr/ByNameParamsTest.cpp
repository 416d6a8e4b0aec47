// The group manager's operations by name name their parameters; a pending write record takes back by name
// the hardware group it reads; the two plug-ins are known by their short type names too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "McastMgrWorld.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2McastPendingGroup.h"
#include "support/ByNameCall.h"

namespace mcastmgr {
namespace {

class ByNameParams : public McastMgrWorld {};

// A hardware group of the forwarding library's own kind, not one these chips make.
class FloodLikeGroup : public Ozo::HardwareL2MulticastBitmap {
 public:
  FloodLikeGroup() : HardwareL2MulticastBitmap(OzoTypes::Bitmap()) { groupIndexIs(5); }
  void createL2MulticastEntry() override {}
  void writeGroupsToHardware(std::uint32_t) override {}
  void prepareToDie() override {}
};

TEST_F(ByNameParams, theGroupManagersOperationsNameTheirParameters) {
  auto const g = Qit::genericIf(helper);
  struct Row {
    char const* op;
    std::vector<char const*> params;
  } const rows[] = {
      {"handleRecycledMcastId", {"key"}},
      {"setL2mcIndexInHwShadow", {"id"}},
      {"clearL2mcIndexInHwShadow", {"id"}},
      {"l2mcIndexIsInHwShadow", {"id"}},
      {"programMcastMacAddrInHardware", {"id"}},
      {"deletePendingMcastMacAddr", {"key"}},
      {"destroyGroupInHardware", {"id"}},
      {"showHardwareMcastGroupTable", {"socket", "showDiff", "all", "mcIdx"}},
      {"showHardwareMcastGroupEntry", {"mcastId"}},
      {"clearShadowMcastGroupTable", {"socket"}},
      {"showL2Status", {"socket", "detail"}},
  };
  for (Row const& r : rows) TestSupport::expectRefusalsByName(g, r.op, r.params);
  EXPECT_EQ(TestSupport::callByName(
                g, "showHardwareMcastGroupTable",
                {Qit::genericIfValue(Qit::U32(0)), Qit::genericIfValue(false), Qit::genericIfValue(true)}),
            "type mismatch: mcIdx");
  EXPECT_EQ(TestSupport::callByName(g, "showL2Status", {Qit::genericIfValue(Qit::U32(0))}),
            "type mismatch: detail");
  // A group the chips' data factory did not make is refused by name, not written.
  EXPECT_EQ(TestSupport::callByName(
                g, "writeGroupToHardware",
                {Qit::genericIfValue(Qit::Ptr<Ozo::HardwareL2MulticastBitmap const>(new FloodLikeGroup()))}),
            "type mismatch: group");
}

// `hwBitmap` is read and set by name as the hardware group these chips make; a group of another kind (or
// another value) is refused naming the attribute, and the record keeps what it held.
TEST_F(ByNameParams, aPendingRecordsHardwareGroupIsReadAndSetByName) {
  using Op = Qit::GenericIf::AttributeOp;
  auto const record = KeldaL2::pendingMcastGroupFactory(McastId(7));
  auto const r = Qit::genericIf(record);
  auto const id = r->attributeId("hwBitmap");
  Qit::Ptr<TestGroup> const a = group(ports({{0, 1}}));
  auto set = [&](Qit::Ptr<Qit::GenericIf> const& v) -> std::string {
    try {
      r->attributeOp(Op(id, Op::set), nullptr, v);
      return "set";
    } catch (Qit::Exception const& e) {
      return e.what();
    }
  };
  EXPECT_EQ(set(Qit::genericIfValue(Qit::Ptr<KeldaL2::HardwareL2McastBitmap const>(a))), "set");
  EXPECT_EQ(record->hwBitmap().ptr(), a.ptr());
  EXPECT_EQ(r->attributeOp(Op(id, Op::read), nullptr, nullptr)->obj(), a.ptr());
  Qit::Ptr<Ozo::HardwareL2MulticastBitmap const> const other(new FloodLikeGroup());
  EXPECT_EQ(set(Qit::genericIfValue(other)), "type mismatch: hwBitmap");
  EXPECT_EQ(set(Qit::genericIfValue(Qit::U32(3))), "type mismatch: hwBitmap");
  EXPECT_EQ(record->hwBitmap().ptr(), a.ptr());
}

TEST(McastTypeNames, thePlugInsAreKnownByTheirShortNamesOnTheForwardingLibrarysClasses) {
  struct Row {
    char const* name;
    char const* base;
  } const rows[] = {
      {"HardwareL2McastBitmap", "Ozo::HardwareL2MulticastBitmap"},
      {"KeldaL2::HardwareL2McastBitmap", "Ozo::HardwareL2MulticastBitmap"},
      {"HardwareL2MulticastEntry", "Ozo::HardwareL2MulticastEntry"},
      {"KeldaL2::HardwareL2MulticastEntry", "Ozo::HardwareL2MulticastEntry"},
      {"MulticastDataFactory", "Ozo::MulticastDataFactory"},
      {"KeldaL2::MulticastDataFactory", "Ozo::MulticastDataFactory"},
      {"IntfToBitmapPosition", "OzoTypes::IntfToBitmapPosition"},
      {"MulticastPlatformHelper", "Ozo::MulticastPlatformHelper"},
      {"MulticastCopyUpdater", "Ozo::MulticastCopyUpdater"},
      {"KeldaL2CommonMulticastData", "Ozo::OzoCommonMulticastData"},
  };
  for (Row const& r : rows) {
    Qit::QitType const* t = Qit::QitType::type(r.name);
    ASSERT_NE(t, nullptr) << r.name;
    EXPECT_EQ(t->baseName(), r.base) << r.name;
  }
}

}  // namespace
}  // namespace mcastmgr
