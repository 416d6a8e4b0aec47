// The plug-ins the multicast base obtains from these chips: hardware groups taking ids from the group
// manager's pools and giving them back, multicast MAC entries let go as starting entries, and the data
// factory that makes both; the names each plug-in gives its attributes; the family's types made by type
// name from their lists and the data factory's operations by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Records/KeldaL2Mcast.h"
#include "common/KeldaL2Helper.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2McastDataFactory.h"
#include "mcast/KeldaL2McastHelper.h"
#include "mcast/KeldaL2McastHwGroup.h"
#include "mcast/KeldaL2McastIntfToBitmap.h"
#include "mcast/KeldaL2McastPendingGroup.h"
#include "mcast/KeldaL2MulticastHelperSm.h"
#include "support/RingTraceCapture.h"

namespace {

using namespace KeldaL2;

// Replaces the process-wide group count. Zero means that no count is set afterwards, which is how
// the fixture cleans up. The old count is deleted first, and the assertion raised when there is
// none is swallowed.
void groupCountIs(Qit::U32 count) {
  setenv("SIMULATION_VMID", "1", 1);
  try {
    MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set
  }
  // The variable covers just the deletion; the new count is set without it.
  unsetenv("SIMULATION_VMID");
  if (count) MaxL2MulticastGroupsAllIs(count);
}

// Stands in where a helper needs a mapper but no position is asked for: every interface gets a
// default-constructed position.
class NoMapper : public OzoTypes::IntfToBitmapPosition {
 public:
  OzoTypes::BitmapPosition intfToBitmapPosition(Nexo::IntfId const&) const override { return {}; }
};

// The common data as the factory sees it. The helper is a plain pointer that keeps nothing alive,
// so the fixture holds the owning reference.
struct Common : CommonMulticastDataIf {
  KeldaL2McastHelper* mcastHelper() const override { return helper; }
  KeldaL2McastHelper* helper = nullptr;
};

// Builds a factory and a group manager that need each other. The factory borrows the common data
// by address while its helper is still null, the helper is then built with the factory, and the
// common data is filled in last. Calls that look up the helper through the factory work only after
// that.
class McastPlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    groupCountIs(64);
    // A value inherited from the environment would change the range of ids handed out, so it is
    // removed before the helper is built.
    unsetenv("KELDAL2_SMALLMCASTTABLES_ENABLE");
    factory = multicastDataFactoryFactory("Multicast Data Factory", &common);
    helper = keldaL2McastHelperFactory("keldaL2McastHelper", new NoMapper, new Ozo::MulticastPlatformHelper,
                                       factory);
    // The shadow is attached before its pointer and size are used, then zeroed so that no content
    // from an earlier test carries over.
    helper->attachToL2mcIndexHwShadow();
    std::memset(helper->mcIndexHwShadowPtr(), 0, helper->mcIndexHwShadowSize());
    common.helper = helper.ptr();
  }
  // The fixture's reference to the helper is dropped while the group count is still set, and the
  // count is removed last.
  void TearDown() override {
    unsetenv("KELDAL2_SMALLMCASTTABLES_ENABLE");
    helper = nullptr;
    groupCountIs(0);
  }
  // Makes a group with a single bit set and has it create its entry, so groupIndex can be read at
  // once. It reads -1 if no id was left. The id test passes a different bit for each group, so no
  // two groups ask for the same bitmap.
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

// With 64 groups the first id is 63 and the next 62. These two groups are not kept, yet their ids
// stay taken: letting go of the pointer does not give an id back, only prepareToDie does.
TEST_F(McastPlugins, groupsTakeFreshIdsFromTheTopThenFreedOnesThenNone) {
  EXPECT_EQ(group(1)->groupIndex(), 63);
  EXPECT_EQ(group(2)->groupIndex(), 62);
  setenv("KELDAL2_SMALLMCASTTABLES_ENABLE", "", 1);  // any value: ids 19 down to 4
  std::vector<Qit::Ptr<Ozo::HardwareL2MulticastBitmap>> small;
  // Fourteen groups use up what is left of the small range, 17 down to 4, so small[i] holds id 17
  // - i.
  for (Qit::U32 i = 0; i < 14; ++i) small.push_back(group(10 + i));
  EXPECT_EQ(small.front()->groupIndex(), 17);  // two of the twenty were taken above
  EXPECT_EQ(small.back()->groupIndex(), 4);
  auto full = group(40);
  EXPECT_EQ(full->groupIndex(), -1);
  full->prepareToDie();  // nothing to free
  // Frees id 14 and then id 16. Handing out the highest first would give 16 next; the expectations
  // below get 14, so freed ids come back in the order they were freed.
  small[3]->prepareToDie();
  small[1]->prepareToDie();
  // The dead group still reports 14 while the next group receives the same id, so groupIndex alone
  // does not prove that a group owns its id.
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
  // No helper was passed to the factory here; the group gets the one found through the common
  // data.
  EXPECT_EQ(dynamic_cast<HardwareL2McastBitmap*>(g1.ptr())->mcastHelper(), helper.ptr());
  EXPECT_EQ(factory->getBitmapInfoType(), 0u);
  EXPECT_EQ(factory->getMaxL2MulticastGroups(), 64u);

  // Made before the starting flag is set, so the helper keeps no record of entry 5. The same call
  // after the flag is set does record entry 7.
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
  // The entry gets the same MAC and VLAN 10 as the published row, since the withdrawal has to find
  // that row by this pair.
  second->macAddrIs(key.macAddr());
  second->vlanIdIs(10);
  plain->deleteHwShadowedMacTableEntry(true);  // not a starting entry: nothing
  EXPECT_EQ(table->mcastMacAddrSize(), 1u);
  // One call has two effects: the helper forgets entry 7, and the row for its MAC and VLAN leaves
  // the table.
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
  // Captures the pointer by value, so the object stays alive as long as the case does. It also
  // gives factory, group, entry and mapper, which have different types, one common signature.
  auto of = [](auto const& p) { return [p](Qit::AttributeId id) { return p->attributeString(id); }; };
  // The last row asks the mapper for its end marker, which is no attribute of its own, and gets an
  // empty string instead of an error.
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

// What a by-name call or construction gave: "ok" and the check's verdict, or the framework error's text.
template <class F>
std::string outcome(F const& f) {
  // Catching the common base lets one function report type mismatches, unexpected arguments and
  // refused changes alike. An exception from outside the framework is not caught and fails the
  // test.
  try {
    f();
    return "ok";
  } catch (Qit::Exception const& e) {
    return e.message();
  }
}

using Items = std::vector<Qit::Ptr<Qit::GenericIf>>;
// Wraps a value under its static type. The type matters to the callee: a U32 is not accepted where
// a 64-bit signed number is expected, so callers spell the type out.
template <class T>
Qit::Ptr<Qit::GenericIf> v(T const& x) {
  return Qit::genericIfValue(x);
}

// Every type of the family that is made by type name, from each list that matters: the value whose list
// may stop early, the values that stay all or nothing, and the objects made through their factories.
TEST_F(McastPlugins, theFamilysTypesAreMadeByTypeNameFromTheirLists) {
  Qit::Ptr<SingleChipBitmap const> const bmp = singleChipBitmapFactory(Kest::PerUnitBitmap());
  OzoTypes::Bitmap shadow;
  shadow.bitSet({0, 3, false});
  // A null pointer of the right type is a valid second argument for a group, whereas leaving the
  // argument out is a type mismatch.
  Qit::Ptr<KeldaL2McastHelper> const noHelper;
  // Shared by the loop and the checks, which capture it by reference and so see the object made
  // for the current case. It must be declared before the table.
  Qit::Ptr<Qit::GenericIf> made;
  struct Case {
    char const* type;
    Items args;
    std::string result;  // "ok", or the error's text
    std::function<bool()> check;
  };
  // Builds a check for an expected value. The value is copied into the check because the argument
  // is a temporary, while made is captured by reference because it is filled later.
  auto unsynced = [&](UnsyncedGroup const& want) {
    return [&made, want] { return made->valueAs<UnsyncedGroup>() == want; };
  };
  // For UnsyncedGroup a list that stops early leaves defaults: McastId(5) alone gives transaction
  // 0 and no bitmap. For the other types a missing argument is reported like one of the wrong
  // type, under the name of the first parameter that does not fit. Swapping helper and shadow
  // therefore names hardwareShadow.
  Case const cases[] = {
      {"KeldaL2::UnsyncedGroup", {}, "ok", unsynced(UnsyncedGroup())},
      {"KeldaL2::UnsyncedGroup", {v(McastId(5))}, "ok", unsynced(UnsyncedGroup(McastId(5), 0, nullptr))},
      {"KeldaL2::UnsyncedGroup",
       {v(McastId(5)), v(Qit::U64(9))},
       "ok",
       unsynced(UnsyncedGroup(McastId(5), 9, nullptr))},
      {"KeldaL2::UnsyncedGroup",
       {v(McastId(5)), v(Qit::U64(9)), v(bmp)},
       "ok",
       unsynced(UnsyncedGroup(McastId(5), 9, bmp))},
      {"KeldaL2::UnsyncedGroup", {v(Qit::U64(9))}, "type mismatch: mcastId", nullptr},
      {"KeldaL2::UnsyncedGroup", {v(McastId(5)), v(McastId(9))}, "type mismatch: transactionId", nullptr},
      {"KeldaL2::UnsyncedGroup",
       {v(McastId(5)), v(Qit::U64(9)), v(Qit::U64(9))},
       "type mismatch: singleChipBmp",
       nullptr},
      {"KeldaL2::UnsyncedGroup",
       {v(McastId(5)), v(Qit::U64(9)), v(bmp), v(Qit::U64(1))},
       "unexpected argument for UnsyncedGroup",
       nullptr},
      // The module write record keeps to all or nothing.
      {"KeldaL2::SchanMcastGroupPendingOperation",
       {v(KeldaCentral::ModId(1))},
       "type mismatch: transactionId",
       nullptr},
      {"KeldaL2::HardwareL2McastBitmap",
       {v(shadow), v(helper)},
       "ok",
       [&] {
         auto* g = dynamic_cast<HardwareL2McastBitmap*>(made->obj());
         return g && g->hardwareShadow() == shadow && g->mcastHelper() == helper.ptr();
       }},
      {"KeldaL2::HardwareL2McastBitmap",  // the group manager as an interface bound to it, or none
       {v(OzoTypes::Bitmap()), Qit::genericIf(helper)},
       "ok",
       [&] { return dynamic_cast<HardwareL2McastBitmap*>(made->obj())->mcastHelper() == helper.ptr(); }},
      {"KeldaL2::HardwareL2McastBitmap",
       {v(shadow), v(noHelper)},
       "ok",
       [&] { return dynamic_cast<HardwareL2McastBitmap*>(made->obj())->mcastHelper() == nullptr; }},
      {"KeldaL2::HardwareL2McastBitmap", {v(shadow)}, "type mismatch: mcastHelper", nullptr},
      {"KeldaL2::HardwareL2McastBitmap", {v(helper), v(shadow)}, "type mismatch: hardwareShadow", nullptr},
      {"KeldaL2::HardwareL2McastBitmap",
       {v(shadow), v(helper), v(shadow)},
       "unexpected argument for HardwareL2McastBitmap",
       nullptr},
      {"KeldaL2::PendingMcastGroup",
       {v(McastId(7))},
       "ok",
       [&] {
         // A new record has no hardware bitmap and no pending operations; the group id is all it
         // takes from the list.
         auto* r = dynamic_cast<PendingMcastGroup*>(made->obj());
         return r && r->mcastId() == McastId(7) && !r->hwBitmap() && r->pendingOperationSize() == 0;
       }},
      {"KeldaL2::PendingMcastGroup", {}, "type mismatch: mcastId", nullptr},
      {"KeldaL2::PendingMcastGroup", {v(Qit::U64(7))}, "type mismatch: mcastId", nullptr},
      {"KeldaL2::PendingMcastGroup",
       {v(McastId(7)), v(McastId(8))},
       "unexpected argument for PendingMcastGroup",
       nullptr},
      {"KeldaL2::MulticastDataFactory",
       {v(Qit::Name("byName")), v(Qit::Ptr<KeldaL2CommonMulticastData>())},
       "ok",
       [&] {
         // The common data may be null as long as the pointer has the right type, which the next
         // row shows by leaving it out.
         auto* f = dynamic_cast<MulticastDataFactory*>(made->obj());
         return f && f->name() == "byName" && f->scmd() == nullptr;
       }},
      {"KeldaL2::MulticastDataFactory", {v(Qit::Name("byName"))}, "type mismatch: scmd", nullptr},
      {"KeldaL2::MulticastDataFactory", {v(Qit::U32(1)), v(Qit::U32(1))}, "type mismatch: name", nullptr},
      {"KeldaL2::MulticastDataFactory",
       {v(Qit::Name("byName")), v(Qit::Ptr<KeldaL2CommonMulticastData>()), v(Qit::U32(1))},
       "unexpected argument for MulticastDataFactory",
       nullptr},
      {"KeldaL2::KeldaL2McastHelper",
       {v(Qit::Name("byName")), v(Qit::Ptr<OzoTypes::IntfToBitmapPosition>(new NoMapper)),
        v(Qit::Ptr<Ozo::MulticastPlatformHelper>(new Ozo::MulticastPlatformHelper)),
        v(Qit::Ptr<Ozo::MulticastDataFactory>(factory))},
       "ok",
       [&] {
         // Beside the arguments this checks what construction itself sets up: a request timeout of
         // 10.0 and 32 entries of u32BitsetToPosition.
         auto* h = dynamic_cast<KeldaL2McastHelper*>(made->obj());
         return h && h->name() == "byName" && h->dataFactory() == factory && h->requestTimeout() == 10.0 &&
                h->u32BitsetToPositionSize() == 32;
       }},
      {"KeldaL2::KeldaL2McastHelper",
       {v(Qit::Name("byName")), v(Qit::Ptr<OzoTypes::IntfToBitmapPosition>(new NoMapper)),
        v(Qit::Ptr<OzoTypes::IntfToBitmapPosition>(new NoMapper)),
        v(Qit::Ptr<Ozo::MulticastDataFactory>(factory))},
       "type mismatch: platformHelper",
       nullptr},
      {"KeldaL2::KeldaL2McastHelper",
       {v(Qit::Name("byName")), v(Qit::Ptr<OzoTypes::IntfToBitmapPosition>(new NoMapper)),
        v(Qit::Ptr<Ozo::MulticastPlatformHelper>(new Ozo::MulticastPlatformHelper))},
       "type mismatch: dataFactory",
       nullptr},
      {"KeldaL2::KeldaL2McastHelper",
       {v(Qit::Name("byName")), v(Qit::Ptr<OzoTypes::IntfToBitmapPosition>(new NoMapper)),
        v(Qit::Ptr<Ozo::MulticastPlatformHelper>(new Ozo::MulticastPlatformHelper)),
        v(Qit::Ptr<Ozo::MulticastDataFactory>(factory)), v(Qit::U32(1))},
       "unexpected argument for KeldaL2McastHelper",
       nullptr},
  };
  for (Case const& c : cases) {
    // Cleared before each construction, so a case that throws leaves null behind and no check can
    // pass on the object of the case before.
    made = nullptr;
    EXPECT_EQ(outcome([&] { made = Qit::QitType::newInstance(c.type, Qit::GenericIf::List(c.args)); }),
              c.result)
        << c.type << " of " << c.args.size();
    // Rows that expect an error have no check, since the error text is their whole result.
    if (c.check) {
      EXPECT_TRUE(made && c.check()) << c.type << " of " << c.args.size();
    }
  }
}

// The data factory's operations by name, each argument its own value: the helper of a MAC entry may be left
// out (the common data's group manager is taken), a null one is refused before anything is built.
TEST_F(McastPlugins, dataFactoryOperationsByName) {
  auto gi = Qit::genericIf(factory);
  OzoTypes::Bitmap shadow;
  shadow.bitSet({0, 4, false});
  Qit::Ptr<Qit::GenericIf> result;
  // Calls an operation of the factory by name with the given list. On an error the assignment does
  // not happen, so result still holds the value of the last successful call; it may be read only
  // after an "ok".
  auto call = [&](char const* op, Items args) {
    return outcome([&] {
      result = gi->attributeOp({gi->attributeId(op), 0}, nullptr, new Qit::GenericIf::List(args));
    });
  };
  EXPECT_EQ(call("getHardwareL2MulticastBitmap", {v(shadow)}), "ok");
  // Holds the group in its own reference, because the next successful call overwrites result.
  Qit::Ptr<Ozo::HardwareL2MulticastBitmap> const group =
      dynamic_cast<Ozo::HardwareL2MulticastBitmap*>(result->obj());
  EXPECT_EQ(group->hardwareShadow(), shadow);
  EXPECT_EQ(dynamic_cast<HardwareL2McastBitmap*>(group.ptr())->mcastHelper(), helper.ptr());
  EXPECT_EQ(call("getHardwareL2MulticastBitmap", {}), "type mismatch: hardwareShadow");
  EXPECT_EQ(call("getHardwareL2MulticastBitmap", {v(McastId(4))}), "type mismatch: hardwareShadow");

  helper->multicastSmIsStartingIs(true);  // entries made now are kept as starting entries
  // The helper is left out, so the one from the common data is used. That entry 5 turns up in this
  // helper's starting entries, as the very object returned, proves it.
  EXPECT_EQ(call("getHardwareL2MulticastEntry", {v(std::int64_t(5))}), "ok");
  EXPECT_EQ(helper->startingMcastEntry(5).ptr(), dynamic_cast<Ozo::HardwareL2MulticastEntry*>(result->obj()));
  EXPECT_EQ(call("getHardwareL2MulticastEntry", {v(std::int64_t(6)), Qit::genericIf(helper)}), "ok");
  EXPECT_EQ(dynamic_cast<Ozo::HardwareL2MulticastEntry*>(result->obj())->mcastHelper(), helper.ptr());
  EXPECT_TRUE(helper->startingMcastEntry(6));
  // Leaving the helper out and passing null are different: the first falls back to the common
  // data, the second is an error. The check after it shows that no entry 7 was recorded on the
  // way.
  EXPECT_EQ(call("getHardwareL2MulticastEntry", {v(std::int64_t(7)), v(Qit::Ptr<KeldaL2McastHelper>())}),
            "type mismatch: mcastHelper");
  EXPECT_FALSE(helper->startingMcastEntry(7));
  EXPECT_EQ(call("getHardwareL2MulticastEntry", {v(std::int64_t(7)), v(factory)}),
            "type mismatch: mcastHelper");
  // The group index must be a 64-bit signed value. A U32 with the same number is refused and not
  // converted.
  EXPECT_EQ(call("getHardwareL2MulticastEntry", {v(Qit::U32(7))}), "type mismatch: virtualGroupIndex");
  EXPECT_EQ(call("getHardwareL2MulticastEntry", {}), "type mismatch: virtualGroupIndex");
  EXPECT_EQ(call("getHardwareL2MulticastEntry", {v(std::int64_t(7)), Qit::genericIf(helper), v(Qit::U32(1))}),
            "unexpected argument for getHardwareL2MulticastEntry");
  // None of the refused calls for number 7 left a starting entry, including the one whose first
  // two arguments were good and only the third was too many.
  EXPECT_FALSE(helper->startingMcastEntry(7));
  // Without common data nor helper there is no group manager to record an entry with.
  auto orphan = Qit::genericIf(multicastDataFactoryFactory("orphan", nullptr));
  EXPECT_EQ(outcome([&] {
              orphan->attributeOp({orphan->attributeId("getHardwareL2MulticastEntry"), 0}, nullptr,
                                  new Qit::GenericIf::List({v(std::int64_t(8))}));
            }),
            "type mismatch: mcastHelper");

  EXPECT_EQ(call("getBitmapInfoType", {}), "ok");
  EXPECT_EQ(result->valueAs<std::uint32_t>(), 0u);
  EXPECT_EQ(call("getBitmapInfoType", {v(Qit::U32(1))}), "unexpected argument for getBitmapInfoType");
  EXPECT_EQ(call("getMaxL2MulticastGroups", {}), "ok");
  EXPECT_EQ(result->valueAs<std::uint32_t>(), 64u);

  // The common data the factory borrows, and the mapper's common chip data, are read-only inputs: each is
  // read by name, and a change of either is refused as a change of a const instance.
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const fcsd =
      new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  auto mapper = Qit::genericIf(intfToBitmapPositionFactory("KeldaIntfToBitmap", fcsd));
  EXPECT_EQ(call("scmd", {}), "ok");
  // The very address the fixture passed in comes back, so the factory refers to the common data
  // and holds no copy.
  EXPECT_EQ(result->valueAs<CommonMulticastDataIf*>(), &common);
  EXPECT_EQ(outcome([&] {
              result = mapper->attributeOp({mapper->attributeId("fcsd"), 0}, nullptr, nullptr);
            }),
            "ok");
  // Compared through the PtrInterface base, because the generic interface returns its object under
  // that type.
  EXPECT_EQ(result->obj(), static_cast<Qit::PtrInterface*>(fcsd.ptr()));
  // One attempt to change a read-only input. The values given are nulls of the attribute's own
  // type, so the refusal can't come from a type mismatch; the row without a value is refused with
  // the same text.
  struct Change {
    Qit::Ptr<Qit::GenericIf> record;
    char const* attr;
    unsigned op;
    Qit::Ptr<Qit::GenericIf> value;
  } const changes[] = {
      {gi, "scmd", 128, v(static_cast<CommonMulticastDataIf*>(nullptr))},
      {gi, "scmd", 129, nullptr},
      {mapper, "fcsd", 128, v(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>())},
  };
  for (Change const& c : changes) {
    EXPECT_EQ(outcome([&] {
                c.record->attributeOp({c.record->attributeId(c.attr), c.op}, nullptr, c.value);
              }),
              "attempting to modify a const instance")
        << c.attr << " " << c.op;
  }
  // The refused changes have left the borrowed pointer as it was.
  EXPECT_EQ(factory->scmd(), &common);
}

// The group's write, the entry's withdrawal and the mapper's question by name, each argument its own value
// under its own name: a missing or mistyped one names the argument, one too many the operation.
TEST_F(McastPlugins, groupEntryAndMapperTakeTheirArgumentsByName) {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const fcsd =
      new KeldaCentral::FeatureAgentCommonSmData("fcsd");
  // Ties Ethernet1 to port 3 of module 9 in the common chip data, which the mapper reads to answer
  // the question at the end.
  fcsd->keldaIntfToPortIdIs("Ethernet1", KeldaCentral::KeldaPortId(9, 3));
  // The fixture returns the group under its base type. It is cast to the concrete type so that the
  // generic interface offers that type's operations, and the new pointer takes hold before the
  // temporary from group(1) is gone.
  Qit::Ptr<Qit::GenericIf> const g =
      Qit::genericIf(Qit::Ptr<HardwareL2McastBitmap>(dynamic_cast<HardwareL2McastBitmap*>(group(1).ptr())));
  Qit::Ptr<Qit::GenericIf> const e = Qit::genericIf(Qit::Ptr<HardwareL2MulticastEntry>(
      dynamic_cast<HardwareL2MulticastEntry*>(factory->getHardwareL2MulticastEntry(5, helper.ptr()).ptr())));
  Qit::Ptr<Qit::GenericIf> const m = Qit::genericIf(intfToBitmapPositionFactory("KeldaIntfToBitmap", fcsd));
  Qit::Ptr<Qit::GenericIf> result;
  // Each row names the object it calls, so a single loop covers the group, the entry and the
  // mapper. A missing argument and a mistyped one give the same text.
  struct Case {
    Qit::Ptr<Qit::GenericIf> on;
    char const* op;
    Items args;
    std::string want;
  } const cases[] = {
      {g, "writeGroupsToHardware", {v(Qit::U32(4094))}, "ok"},
      {g, "writeGroupsToHardware", {}, "type mismatch: vlanId"},
      {g, "writeGroupsToHardware", {v(true)}, "type mismatch: vlanId"},
      {g,
       "writeGroupsToHardware",
       {v(Qit::U32(1)), v(Qit::U32(2))},
       "unexpected argument for writeGroupsToHardware"},
      {e, "deleteHwShadowedMacTableEntry", {v(false)}, "ok"},
      {e, "deleteHwShadowedMacTableEntry", {}, "type mismatch: delInHw"},
      {e, "deleteHwShadowedMacTableEntry", {v(Qit::U32(1))}, "type mismatch: delInHw"},
      {m, "intfToBitmapPosition", {v(Nexo::IntfId("Ethernet1"))}, "ok"},
      {m, "intfToBitmapPosition", {}, "type mismatch: intf"},
      {m, "intfToBitmapPosition", {v(Qit::U32(1))}, "type mismatch: intf"},
      {m,
       "intfToBitmapPosition",
       {v(Nexo::IntfId("Ethernet1")), v(true)},
       "unexpected argument for intfToBitmapPosition"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(
        outcome([&] {
          result = c.on->attributeOp({c.on->attributeId(c.op), 0}, nullptr, new Qit::GenericIf::List(c.args));
        }),
        c.want)
        << c.op << " of " << c.args.size();
  }
  // One value without a list is the one argument; the answer is the position of port 3 of module 9.
  EXPECT_EQ(outcome([&] {
              // The value is passed bare and not in a list, which the operation takes as its
              // single argument.
              result = m->attributeOp({m->attributeId("intfToBitmapPosition"), 0}, nullptr,
                                      v(Nexo::IntfId("Ethernet1")));
            }),
            "ok");
  OzoTypes::BitmapPosition const pos = result->valueAs<OzoTypes::BitmapPosition>();
  EXPECT_FALSE(pos.invalid);
  EXPECT_EQ(pos.bitPos, 3u);
}

// The bitmap kind's question is traced at level 8 on the group manager's facility and in the ring buffer.
TEST_F(McastPlugins, bitmapInfoTypeIsTracedToTheTraceAndTheRing) {
  // Level 8 is switched on for this test alone and off again below, since the setting is shared
  // with the tests that follow.
  Qit::TraceHandle::levelIs("KeldaL2McastHelper", 8, true);
  std::vector<std::string> traced;
  std::vector<std::string> ring;
  {
    Qit::CapturingTraceSink sink;
    TestSupport::RingTraceCapture capture;
    EXPECT_EQ(factory->getBitmapInfoType(), 0u);
    // Both results are copied out inside the block, because the sink and the capture end with it.
    traced = sink.messages("KeldaL2McastHelper");
    ring = capture.lines();
  }
  Qit::TraceHandle::levelIs("KeldaL2McastHelper", 8, false);
  // The lists are compared whole, so the call must leave exactly one line in each place, with the
  // same text.
  EXPECT_EQ(traced, std::vector<std::string>{"getBitmapInfoType"});
  EXPECT_EQ(ring, std::vector<std::string>{"getBitmapInfoType"});
}

}  // namespace

#include "mcast/KeldaL2McastPseudoOp.h"

namespace {

using namespace KeldaL2;

TEST(McastPseudoOp, opTypeTextFormsAndParsing) {
  EXPECT_EQ(stringValue(PseudoOpType(2)), "destroy");
  EXPECT_EQ(stringValue(PseudoOpType(5)), "PseudoOpType(5)");
  EXPECT_EQ(valueToStrep(noOp), "'noOp'");
  // A value without a name is quoted like a named one, but its text does not parse back, as the
  // loop below shows for PseudoOpType(1).
  EXPECT_EQ(valueToStrep(PseudoOpType(7)), "'PseudoOpType(7)'");
  EXPECT_EQ(PseudoOpTypeInstance(Qit::String8("destroy")), destroy);
  // The first text differs from a valid name only in its capital letter, the second is the form
  // printed for unnamed numbers. Both must be refused, with the bare type name as the message.
  for (auto bad : {"Create", "PseudoOpType(1)"}) {
    try {
      PseudoOpTypeInstance(Qit::String8(bad));
      // Reached only if the text was accepted. The failure names the text, and the loop goes on to
      // the next one.
      ADD_FAILURE() << bad;
    } catch (Qit::RangeException const& e) {
      EXPECT_EQ(e.message(), "PseudoOpType") << bad;
    }
  }
  // The value after destroy, which is 2, is already out of range.
  EXPECT_THROW(PseudoOpTypeInstance(3u), Qit::RangeException);
}

// Counts the calls for each attribute separately, so a change of one that also reported the other
// would show.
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
  // A new request already has noOp, so this is no change. Only the step to create counts, which
  // gives one call for two assignments.
  op->pseudoOpTypeIs(noOp);
  op->pseudoOpTypeIs(create);
  Qit::Ptr<HardwareL2McastBitmap const> g = hardwareL2McastBitmapFactory(OzoTypes::Bitmap(), nullptr);
  op->hwBitmapIs(g);
  // The same pointer again is no change, so the bitmap's count stays at one.
  op->hwBitmapIs(g);
  EXPECT_EQ(w->types, 1);
  EXPECT_EQ(w->bitmaps, 1);
}

}  // namespace
