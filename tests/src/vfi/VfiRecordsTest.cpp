// The VFI request and result values and their collections.
#include <gtest/gtest.h>

#include <string>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "vfi/KeldaL2VfiRecords.h"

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

}  // namespace
