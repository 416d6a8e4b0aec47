// The VFI request and result values and their collections.
#include <gtest/gtest.h>

#include <string>

#include "Qit/Exception.h"
#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "Qit/Strep.h"
#include "vfi/KeldaL2VfiRecords.h"
#include "vxlan/KeldaL2VfiParams.h"

namespace {

using Bridging::VlanId;
using KeldaL2::VfiConfig;
using KeldaL2::VfiStatus;

TEST(VfiRecords, TextFormReadsBackAndRefusesWhatIsNotItsOwn) {
  VfiStatus const s(VlanId(10), 100, 200, 63, 10);
  EXPECT_EQ(Qit::valueToStrep(s),
            "Value('KeldaL2::VfiStatus', ** {'vlanId': 10, 'uucIndex': 100, 'umcIndex': 200, "
            "'protocolPktIndex': 63, 'vfiIndex': 10})");
  EXPECT_EQ(Qit::strepToValue<VfiStatus>(Qit::valueToStrep(s)), s);
  EXPECT_EQ(
      Qit::strepToValue<VfiConfig>("Value( 'KeldaL2::VfiConfig' , ** { 'umcIndex' : 7 , 'vlanId' : 20 } )  "),
      VfiConfig(VlanId(20), 0, 7, 0));
  EXPECT_EQ(Qit::strepToValue<VfiConfig>("Value('KeldaL2::VfiConfig', ** {})"), VfiConfig());

  struct Bad {
    char const* text;
    char const* error;
  };
  for (Bad const& c : {
           Bad{"Value('KeldaL2::VfiConfig', ** {'vfiIndex': 3})",
               "VfiConfig has no such attribute: vfiIndex"},
           Bad{"Value('KeldaL2::VfiConfig', ** {", "premature end of value type VfiConfig"},
           Bad{"Value('KeldaL2::VfiConfig', ** {})x",
               "junk at column 34 deserializing Value('KeldaL2::VfiConfig', ** {})x"},
       }) {
    try {
      Qit::strepToValue<VfiConfig>(c.text);
      ADD_FAILURE() << c.text;
    } catch (Qit::RangeException const& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.text;
    }
  }
}

// Counts the keyed notifications of a VFI configuration collection.
class Counter : public KeldaL2::VfiConfigDir::NotifieeConst {
 public:
  explicit Counter(Qit::Ptr<KeldaL2::VfiConfigDir> const& d) { notifierIs(d); }
  void onVfiConfig(VlanId v) override {
    ++calls;
    seen = notifier()->vfiConfig(v);
  }
  int calls = 0;
  VfiConfig seen;
};

TEST(VfiRecords, CollectionsNotifyOnlyRealChanges) {
  Qit::Ptr<KeldaL2::VfiConfigDir> const d = KeldaL2::vfiConfigDirFactory();
  Qit::Ptr<Counter> const c = new Counter(d);
  EXPECT_EQ(d->vfiConfig(VlanId(10)), VfiConfig());
  d->vfiConfigIs(VfiConfig(VlanId(10), 1, 2, 63));
  d->vfiConfigIs(VfiConfig(VlanId(10), 1, 2, 63));
  EXPECT_EQ(c->calls, 1);
  d->vfiConfigIs(VfiConfig(VlanId(10), 1, 2, 62));
  EXPECT_EQ(c->calls, 2);
  EXPECT_EQ(d->vfiConfigDel(VlanId(11)), VfiConfig());
  EXPECT_EQ(c->calls, 2);
  EXPECT_EQ(d->vfiConfigDel(VlanId(10)), VfiConfig(VlanId(10), 1, 2, 62));
  EXPECT_EQ(c->calls, 3);
  EXPECT_EQ(c->seen, VfiConfig());  // already gone when the reactor looks
  EXPECT_EQ(d->vfiConfigs(), 0u);
}

// By name: the two records are made from their values and read, never set; the configuration collection
// is made by type name from the empty list alone; the VFI and EGR_VFI parameter records, built by their
// setters, take the empty list only.
TEST(VfiRecords, ByNameRecordsAreReadOnlyAndTheCollectionAndParametersComeFromTheEmptyList) {
  using Op = Qit::GenericIf::AttributeOp;
  using List = Qit::GenericIf::List;
  auto v = [](auto x) -> Qit::Ptr<Qit::GenericIf> { return Qit::genericIfValue(x); };
  auto error = [](auto f) -> std::string {
    try {
      f();
    } catch (Qit::Exception const& e) {
      return e.what();
    }
    return "accepted";
  };
  Qit::Ptr<Qit::GenericIf> const status = Qit::QitType::newInstance(
      "KeldaL2::VfiStatus",
      List({v(VlanId(10)), v(Qit::U16(100)), v(Qit::U16(200)), v(Qit::U8(63)), v(10u)}));
  EXPECT_EQ(status->valueAs<VfiStatus>(), VfiStatus(VlanId(10), 100, 200, 63, 10));
  Qit::Ptr<Qit::GenericIf> const config = Qit::genericIfValue(VfiConfig(VlanId(20), 1, 2, 63));
  struct Case {
    Qit::Ptr<Qit::GenericIf> record;
    char const* attr;
    std::string read;
  } const cases[] = {
      {config, "vlanId", "20"},           {config, "uucIndex", "1"},          {config, "umcIndex", "2"},
      {config, "protocolPktIndex", "63"}, {status, "vlanId", "10"},           {status, "uucIndex", "100"},
      {status, "umcIndex", "200"},        {status, "protocolPktIndex", "63"}, {status, "vfiIndex", "10"},
  };
  for (Case const& c : cases) {
    Qit::AttributeId const id = c.record->attributeId(c.attr);
    Qit::Ptr<Qit::GenericIf> const now = c.record->attributeOp(Op(id, Op::read), nullptr, nullptr);
    EXPECT_EQ(now->strRep(), c.read) << c.attr;
    EXPECT_EQ(error([&] { c.record->attributeOp(Op(id, Op::set), nullptr, now); }),
              error([&] { Qit::GenericIf::throwOpNotSupportedException(c.attr, Op::set, false); }))
        << c.attr;
  }
  Qit::Ptr<Qit::GenericIf> const dir = Qit::QitType::newInstance("KeldaL2::VfiConfigDir", List());
  ASSERT_TRUE(dir && dir->obj());
  EXPECT_NE(dynamic_cast<KeldaL2::VfiConfigDir*>(dir->obj()), nullptr);
  EXPECT_EQ(error([&] { Qit::QitType::newInstance("KeldaL2::VfiConfigDir", List({v(1u)})); }),
            "unexpected argument for VfiConfigDir");
  EXPECT_EQ(Qit::QitType::newInstance("KeldaL2::VfiParam", List())->strRep(),
            Qit::valueToStrep(KeldaL2::VfiParam()));
  EXPECT_EQ(error([&] { Qit::QitType::newInstance("KeldaL2::VfiParam", List({v(10u)})); }),
            "unexpected argument for VfiParam");
  EXPECT_EQ(Qit::QitType::newInstance("KeldaL2::EgrVfiParam", List())->strRep(),
            Qit::valueToStrep(KeldaL2::EgrVfiParam()));
  EXPECT_EQ(error([&] {
              Qit::QitType::newInstance(
                  "KeldaL2::EgrVfiParam",
                  List({v(10u), v(Qit::U8(1)), v(Qit::U8(2)), v(Qit::U16(3)), v(Qit::U16(4)), v(true)}));
            }),
            "unexpected argument for EgrVfiParam");
}

}  // namespace
