// The fixed views of the hot roads against the formats' own views: the same bits, the same answers and the
// same failures on every layout column, and withView's choice between them.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2EgrVlanXlateEntry.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2VlanXlateEntry.h"

namespace {

using namespace KeldaL2;

// The per-field operations of both kinds of view, reached by field index.
template <class Base>
struct Open : Base {
  using Base::Base;
  using Base::fieldGet;
  using Base::fieldGetInto;
  using Base::fieldIs;
  using Base::fieldLen;
  using Base::fieldOffsetOf;
  using Base::fieldValid;
};

// What an operation did: its result (as bytes) or the invariant it broke.
struct Outcome {
  std::vector<U8> value;
  std::string failure;  // expression, file and function
  bool operator==(Outcome const&) const = default;
};

template <class F>
Outcome outcome(F&& f) {
  Outcome o;
  try {
    f(o.value);
  } catch (Qit::AssertionFailure const& e) {
    o.failure = std::string(e.expression()) + " | " + e.file() + " | " + e.function();
  }
  return o;
}

template <class T>
void bytesOf(std::vector<U8>& out, T const& v) {
  if constexpr (std::is_same_v<T, Nexo::EthAddr>) {
    out.assign(v.bytes().begin(), v.bytes().end());
  } else {
    out.resize(sizeof v);
    std::memcpy(out.data(), &v, sizeof v);
  }
}

// A value of field F's kind: random bits, cut to `width` bits for integers (or not, to reach the range
// check).
template <class Format, int F>
FieldValue<Format::fields[F].kind> valueFor(std::mt19937_64& rng, int width, bool fits) {
  constexpr FieldKind kind = Format::fields[F].kind;
  using T = FieldValue<kind>;
  if constexpr (isIntegerKind(kind)) {
    U64 v = rng();
    if (fits && width < 64) v &= (U64(1) << width) - 1;
    return static_cast<T>(v);
  } else if constexpr (kind == FieldKind::ethAddr) {
    return ethAddrOfNumber(rng() & 0xffffffffffffull);
  } else {
    T v{};
    for (auto& w : v.words) w = static_cast<decltype(+w)>(rng());
    return v;
  }
}

// Every field of one chip type and variant, on an image of `len` bytes: the fixed view of the column and
// the format's view agree on the length, presence and offset of the field, on what a get returns from a
// random image, and on what a set leaves in it (or on the failure, where either stops).
template <class View, int C, int F>
void compareField(ChipType_ chipType, U8 variant, U16 len, bool existing, std::mt19937_64& rng) {
  using Format = typename View::KeldaViewFormat;
  using Fixed = Open<typename View::template AtColumn<C>>;
  using Runtime = Open<View>;
  SCOPED_TRACE(std::string(Format::className) + "." + Format::fields[F].name + " chip type " +
               std::to_string(chipType) + " variant " + std::to_string(variant) + " len " +
               std::to_string(len));
  std::vector<U8> image(64);
  for (U8& b : image) b = static_cast<U8>(rng());
  // The marker bits an existing view requires.
  if (existing) image[0] |= 1;
  std::vector<U8> a = image, b = image;
  Fixed fixed(chipType, a.data(), len, existing, variant);
  Runtime runtime(chipType, b.data(), len, existing, variant);
  ASSERT_EQ(a, b);
  EXPECT_EQ(fixed.template fieldLen<F>(), runtime.template fieldLen<F>());
  EXPECT_EQ(fixed.template fieldValid<F>(), runtime.template fieldValid<F>());
  EXPECT_EQ(outcome([&](std::vector<U8>& o) { bytesOf(o, fixed.template fieldOffsetOf<F>()); }),
            outcome([&](std::vector<U8>& o) { bytesOf(o, runtime.template fieldOffsetOf<F>()); }));
  Outcome const got = outcome([&](std::vector<U8>& o) { bytesOf(o, runtime.template fieldGet<F>()); });
  EXPECT_EQ(outcome([&](std::vector<U8>& o) { bytesOf(o, fixed.template fieldGet<F>()); }), got);
  int const width = Format::fields[F].pos[C].width;
  constexpr FieldKind kind = Format::fields[F].kind;
  if constexpr (kind == FieldKind::raw128 || kind == FieldKind::raw256 || kind == FieldKind::raw512) {
    // The read into the caller's value gives what the get returns, whatever the value held before.
    auto const into = [&](auto& view) {
      return outcome([&](std::vector<U8>& o) {
        auto v = valueFor<Format, F>(rng, width, false);
        view.template fieldGetInto<F>(v);
        bytesOf(o, v);
      });
    };
    EXPECT_EQ(into(fixed), got);
    EXPECT_EQ(into(runtime), got);
  }
  for (bool fits : {true, false}) {
    auto const value = valueFor<Format, F>(rng, width, fits);
    EXPECT_EQ(outcome([&](std::vector<U8>&) { fixed.template fieldIs<F>(value); }),
              outcome([&](std::vector<U8>&) { runtime.template fieldIs<F>(value); }));
    EXPECT_EQ(a, b);
  }
}

template <class View, int C, std::size_t... F>
void compareColumn(ChipType_ chipType, U8 variant, std::mt19937_64& rng, std::index_sequence<F...>) {
  // The full image, one that ends inside the fields, and one too short for most of them.
  for (U16 len : {U16(64), U16(13), U16(7)}) {
    for (bool existing : {false, true})
      (compareField<View, C, static_cast<int>(F)>(chipType, variant, len, existing, rng), ...);
  }
}

template <class View, int C = 0>
void compareLayouts(ChipType_ chipType, U8 variant, std::mt19937_64& rng) {
  using Format = typename View::KeldaViewFormat;
  if constexpr (C < Format::columns) {
    if (columnOf(Format::chips, static_cast<U8>(chipType), variant) == C) {
      compareColumn<View, C>(chipType, variant, rng, std::make_index_sequence<Format::fieldCount>{});
      return;
    }
    compareLayouts<View, C + 1>(chipType, variant, rng);
  }
}

template <class View>
void compareEveryLayout() {
  std::mt19937_64 rng(19);
  for (ChipType_ t = 0; t < 5; ++t) {
    for (U8 variant = 0; variant < 4; ++variant) compareLayouts<View>(t, variant, rng);
  }
}

TEST(FixedView, everyFieldOfEveryLayoutAsTheFormatsView) {
  compareEveryLayout<L2Entry>();
  compareEveryLayout<L2ModFifoEntry>();
  compareEveryLayout<VlanXlateEntry>();
  compareEveryLayout<EgrVlanXlateEntry>();
}

// An entry that a record carries at bit Base: the fixed view laid over the record there reads what the fixed
// view over a copy of the entry alone reads, and a set writes the same bits of the entry and none of the
// record's bits below Base.
template <int C, int Base, int F>
void compareCarriedField(ChipType_ chipType, U8 variant, std::mt19937_64& rng) {
  using Carried = Open<L2EntryAt<C, Base>>;
  using Alone = Open<L2EntryAt<C>>;
  SCOPED_TRACE(std::string(L2EntryFormat::fields[F].name) + " column " + std::to_string(C) + " at bit " +
               std::to_string(Base));
  constexpr int kBytes = 40;
  std::vector<U8> record(kBytes);
  for (U8& b : record) b = static_cast<U8>(rng());
  // The entry alone: bit n is bit Base + n of the record; the bits beyond the record are 0.
  auto const entryOf = [](std::vector<U8> const& r) {
    std::vector<U8> e(kBytes, 0);
    for (int n = 0; Base + n < 8 * kBytes; ++n) {
      int const bit = Base + n;
      if ((r[bit / 8] >> (bit % 8)) & 1) e[n / 8] = static_cast<U8>(e[n / 8] | (1u << (n % 8)));
    }
    return e;
  };
  std::vector<U8> entry = entryOf(record);
  std::vector<U8> const before = record;
  Carried carried(chipType, record.data(), kBytes, true, variant);
  Alone alone(chipType, entry.data(), kBytes, true, variant);
  EXPECT_EQ(carried.template fieldLen<F>(), alone.template fieldLen<F>());
  EXPECT_EQ(outcome([&](std::vector<U8>& o) { bytesOf(o, carried.template fieldOffsetOf<F>()); }),
            outcome([&](std::vector<U8>& o) { bytesOf(o, alone.template fieldOffsetOf<F>()); }));
  EXPECT_EQ(outcome([&](std::vector<U8>& o) { bytesOf(o, carried.template fieldGet<F>()); }),
            outcome([&](std::vector<U8>& o) { bytesOf(o, alone.template fieldGet<F>()); }));
  auto const value = valueFor<L2EntryFormat, F>(rng, L2EntryFormat::fields[F].pos[C].width, true);
  EXPECT_EQ(outcome([&](std::vector<U8>&) { carried.template fieldIs<F>(value); }),
            outcome([&](std::vector<U8>&) { alone.template fieldIs<F>(value); }));
  EXPECT_EQ(entryOf(record), entry);
  for (int bit = 0; bit < Base; ++bit) EXPECT_EQ((record[0] >> bit) & 1, (before[0] >> bit) & 1) << bit;
}

template <int C, int Base, std::size_t... F>
void compareCarried(ChipType_ chipType, U8 variant, std::index_sequence<F...>) {
  std::mt19937_64 rng(23);
  (compareCarriedField<C, Base, static_cast<int>(F)>(chipType, variant, rng), ...);
}

TEST(FixedView, anEntryCarriedAtABitOfARecordAsTheEntryAlone) {
  constexpr auto fields = std::make_index_sequence<L2EntryFormat::fieldCount>{};
  compareCarried<0, 0>(0, 0, fields);
  compareCarried<2, 3>(3, 2, fields);
  compareCarried<3, 3>(3, 3, fields);
  compareCarried<1, 5>(1, 0, fields);
}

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
