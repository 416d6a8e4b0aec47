/*
 * Checks which numbers ModId accepts, and its conversion to and from text with the exact rejection
 * message.
 */
#include <gtest/gtest.h>

#include "KeldaCentral/ModId.h"
#include "Qit/Exception.h"

namespace {

TEST(ModId, RangeOfCasesWithTheLibraryRejectionText) {
  // The null value 64 lies one above max(), so 64 is accepted and 65 is the first number refused.
  EXPECT_EQ(KeldaCentral::ModId().value(), 64);
  EXPECT_TRUE(KeldaCentral::ModId().isNull());
  struct Case {
    std::uint32_t value;
    bool accepted;
  } cases[] = {{0, true},   {1, true},    {63, true},     {64, true},
               {65, false}, {100, false}, {65536, false}, {0xffffffffu, false}};
  for (auto const& c : cases) {
    // Stays empty when nothing throws, so the one comparison after the try block covers accepted
    // and refused values alike.
    std::string error;
    try {
      KeldaCentral::ModId m(c.value);
      EXPECT_EQ(m.value(), c.value);
      EXPECT_EQ(KeldaCentral::ModId::fromString(std::to_string(c.value)), m);
    } catch (Qit::RangeException const& e) {
      error = e.message();
    }
    EXPECT_EQ(error, c.accepted ? "" : "ModId::value < ModId::min or > ModId::null not allowed") << c.value;
  }
  EXPECT_THROW(KeldaCentral::ModId::fromString("6x"), Qit::RangeException);
  EXPECT_THROW(KeldaCentral::ModId::fromString(""), Qit::RangeException);
  EXPECT_EQ(KeldaCentral::ModId::max(), 63);
  EXPECT_EQ(Qit::textOf(KeldaCentral::ModId(7)), "7");
  EXPECT_EQ(Qit::strepToValue<KeldaCentral::ModId>("64"), KeldaCentral::ModId());
  try {
    Qit::strepToValue<KeldaCentral::ModId>("65");
    // Reached only if the conversion returns without throwing, which would otherwise pass
    // unnoticed.
    ADD_FAILURE();
  } catch (Qit::RangeException const& e) {
    EXPECT_EQ(e.message(), "ModId::value < ModId::min or > ModId::null not allowed");
  }
}

}  // namespace
