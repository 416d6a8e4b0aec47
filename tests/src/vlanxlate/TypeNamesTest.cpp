// The short type names of the VLAN translation, VFI and source virtual port records and collections: each
// is registered beside its full name with the same base, members and list constructor, listed in the
// plug-in's type section, and an entity is made by either name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeldaTestPaths.h"
#include "Qit/ElfTypeReader.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace {

TEST(TypeNames, EachShortNameIsTheRecordOfItsFullName) {
  struct Case {
    char const* shortName;
    bool entity;  // made by name
  } const cases[] = {
      {"PortVlanXlateConfig", false},
      {"VlanXlateSvpConfig", false},
      {"PortVlanXlateStatus", false},
      {"VlanSvpConfig", false},
      {"VlanSvpStatus", false},
      {"VlanXlateParamBase", false},
      {"VlanXlateParam", false},
      {"VlanXlateVxlanDipParam", false},
      {"HashTableEntryIdDir", false},
      {"PortVlanXlateConfigDir", true},
      {"PortVlanXlateStatusDir", true},
      {"VlanXlateSvpConfigDir", true},
      {"VlanSvpConfigDir", true},
      {"VlanSvpStatusDir", true},
      {"EgrPortVlanXlateConfig", false},
      {"EgrPortVlanXlateStatus", false},
      {"EgrVxlanVlanXlateStatus", false},
      {"EgrVlanXlateVxlanVfiConfig", false},
      {"EgrVlanXlateVxlanVfiStatus", false},
      {"VfiConfig", false},
      {"VfiStatus", false},
      {"VfiConfigDir", false},
      {"VfiStatusDir", false},
      {"SvpConfig", false},
      {"SvpStatus", false},
      {"SourceVpParam", false},
  };
  std::vector<std::string> const listed = Qit::elfQitTypeNames(KELDAL2_PLUGIN_PATH);
  for (Case const& c : cases) {
    std::string const full = std::string("KeldaL2::") + c.shortName;
    Qit::QitType const* s = Qit::QitType::type(c.shortName);
    Qit::QitType const* f = Qit::QitType::type(full);
    ASSERT_NE(s, nullptr) << c.shortName;
    ASSERT_NE(f, nullptr) << full;
    EXPECT_EQ(s->baseName(), f->baseName()) << c.shortName;
    EXPECT_EQ(s->members(), f->members()) << c.shortName;
    EXPECT_FALSE(s->members().empty()) << c.shortName;
    EXPECT_EQ(s->listConstructible(), f->listConstructible()) << c.shortName;
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.shortName), listed.end()) << c.shortName;
    if (c.entity) {
      Qit::Ptr<Qit::Entity> const made = Qit::QitType::newEntity(c.shortName, Qit::Name("made"), nullptr);
      ASSERT_TRUE(made) << c.shortName;
      EXPECT_EQ(made->fwkType(), f) << c.shortName;
    }
  }
}

}  // namespace
