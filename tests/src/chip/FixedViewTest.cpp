// withView's choice between the fixed views of the hot roads and the formats' own views, and the markers
// both kinds set and check.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "FixedViewCompare.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2VlanXlateEntry.h"

namespace {

using namespace KeldaL2;
using namespace KeldaL2::FixedViewTesting;

TEST(FixedView, markersAsTheFormatsView) {
  // A new entry gets its valid bit; an existing one without it stops, with the same text.
  U8 image[16] = {};
  withView<VlanXlateEntry>(0, image, 16, false, 0, [](auto&) {});
  EXPECT_EQ(image[0], 1);
  image[0] = 0;
  auto viaWithView =
      outcome([&](std::vector<U8>&) { withView<VlanXlateEntry>(1, image, 16, true, 0, [](auto&) {}); });
  auto direct = outcome([&](std::vector<U8>&) { VlanXlateEntry v(1, image, 16, true, 0); });
  EXPECT_FALSE(direct.failure.empty());
  EXPECT_EQ(viaWithView, direct);
}

// Which view withView hands over, and what it traces.
struct Seen {
  bool fixed = false;
  int column = -1;
};
template <class V>
Seen seen(V const& v) {
  return Seen{!std::is_base_of_v<AsicUtils::SwitchAsicBase, V>, v.column()};
}

TEST(FixedView, withViewTakesTheFormatsViewWhileTheViewsTraceOrTheChipTypeHasNoLayout) {
  Qit::CapturingTraceSink sink;
  U8 image[32] = {};
  auto pick = [&](ChipType_ t, U8 variant) {
    return withView<L2Entry>(t, image, 32, false, variant, [](auto& v) {
      v.vlanIdIs(7);
      return seen(v);
    });
  };
  // Quiet: the fixed view of each chip type's column, the variant choosing on chip type 3.
  struct Case {
    ChipType_ chipType;
    U8 variant;
    int column;
  };
  for (Case c : {Case{0, 0, 0}, Case{1, 5, 1}, Case{2, 0, 1}, Case{3, 2, 2}, Case{3, 3, 3}, Case{4, 1, 4},
                 Case{256, 0, 0}}) {
    Seen const s = pick(c.chipType, c.variant);
    EXPECT_TRUE(s.fixed) << c.chipType;
    EXPECT_EQ(s.column, c.column) << c.chipType;
  }
  EXPECT_TRUE(sink.records.empty());
  // No layout: the format's view, which stops as it always did.
  EXPECT_FALSE(outcome([&](std::vector<U8>&) { pick(5, 0); }).failure.empty());
  EXPECT_FALSE(outcome([&](std::vector<U8>&) { pick(3, 0); }).failure.empty());

  // A level on: the format's view, with its trace lines.
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 1u << 8);
  Seen const traced = pick(0, 0);
  Seen const tracedByVariant = pick(3, 3);  // a column that the variant chooses
  Qit::TraceHandle::maskIs("KeldaL2MetaInfo", 0);
  EXPECT_FALSE(traced.fixed);
  EXPECT_FALSE(tracedByVariant.fixed);
  EXPECT_EQ(tracedByVariant.column, 3);
  ASSERT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(sink.records[0].function, "vlanIdIs");
  EXPECT_EQ(sink.records[1].function, "vlanIdIs");
  // Coverage on, every level off: the format's view too (it counts the lines it builds).
  Qit::TraceHandle& h = Qit::TraceHandle::handle("KeldaL2MetaInfo");
  h.coverageIs(true);
  Seen const covered = pick(0, 0);
  h.coverageIs(false);
  EXPECT_FALSE(covered.fixed);
  EXPECT_TRUE(pick(0, 0).fixed);
}

}  // namespace
