// The staging report value: text forms both ways, with every parse error's text.
#include <gtest/gtest.h>

#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "common/KeldaL2StagedModId.h"

using KeldaL2::StagedModId;

namespace {

std::string parseError(std::string const& text) {
  try {
    Qit::strepToValue<StagedModId>(text);
  } catch (Qit::RangeException const& e) {
    return e.message();
  }
  return "(parsed)";
}

}  // namespace

TEST(StagedModId, printsEveryStageByNameAndAnUnnamedOneByNumber) {
  EXPECT_EQ(Qit::valueToStrep(StagedModId()),
            "Value('KeldaL2::StagedModId', ** {'modId': 64, 'stage': 'uninitialized'})");
  EXPECT_EQ(Qit::valueToStrep(StagedModId(KeldaCentral::ModId(5), StagedModId::unknown)),
            "Value('KeldaL2::StagedModId', ** {'modId': 5, 'stage': 'unknown'})");
  EXPECT_EQ(stringValue(StagedModId::initialized), "initialized");
  EXPECT_EQ(stringValue(StagedModId::Stage(3)), "StagedModId::Stage(3)");
  EXPECT_EQ(Qit::valueToStrep(StagedModId(KeldaCentral::ModId(0), StagedModId::Stage(3))),
            "Value('KeldaL2::StagedModId', ** {'modId': 0, 'stage': 'StagedModId::Stage(3)'})");
}

TEST(StagedModId, readsBackWhatItPrintsInAnyOrderAndSubset) {
  for (StagedModId v : {StagedModId(), StagedModId(KeldaCentral::ModId(63), StagedModId::initialized),
                        StagedModId(KeldaCentral::ModId(0), StagedModId::unknown)}) {
    EXPECT_EQ(Qit::strepToValue<StagedModId>(Qit::valueToStrep(v)), v);
  }
  EXPECT_EQ(Qit::strepToValue<StagedModId>("Value('KeldaL2::StagedModId', ** {})"), StagedModId());
  EXPECT_EQ(Qit::strepToValue<StagedModId>("Value('KeldaL2::StagedModId', ** {'stage': 'unknown'})"),
            StagedModId(KeldaCentral::ModId(64), StagedModId::unknown));
  EXPECT_EQ(
      Qit::strepToValue<StagedModId>(
          " Value ( 'KeldaL2::StagedModId' , ** { 'stage' : 'initialized' , 'modId' : 7, 'modId': 9 } ) "),
      StagedModId(KeldaCentral::ModId(9), StagedModId::initialized));
}

TEST(StagedModId, refusesMalformedTextWithTheFrameworkTexts) {
  struct Case {
    char const* text;
    char const* error;
  } const cases[] = {
      {"Value('KeldaL2::StagedModId', ** {", "premature end of value type StagedModId"},
      {"Value('KeldaL2::StagedModId', ** {'slot': 3})", "StagedModId has no such attribute: slot"},
      {"Value('KeldaL2::StagedModId', ** {'stage': 'Unknown'})", "stage: Stage"},
      {"Value('KeldaL2::StagedModId', ** {'modId': 65})",
       "modId: ModId::value < ModId::min or > ModId::null not allowed"},
      {"Value('KeldaL2::StagedModId', ** {})x",
       "junk at column 36 deserializing Value('KeldaL2::StagedModId', ** {})x"},
  };
  for (Case const& c : cases) EXPECT_EQ(parseError(c.text), c.error) << c.text;
}

TEST(StagedModId, stagesFromNumbersAndNames) {
  EXPECT_EQ(StagedModId::StageInstance(2u), StagedModId::unknown);
  EXPECT_EQ(StagedModId::StageInstance(Qit::String8("initialized")), StagedModId::initialized);
  EXPECT_THROW(StagedModId::StageInstance(3u), Qit::RangeException);
  try {
    StagedModId::StageInstance(3u);
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "StagedModId::Stage");
  }
  try {
    StagedModId::StageInstance(Qit::String8("UNKNOWN"));
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "Stage");
  }
}
