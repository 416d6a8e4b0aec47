// What the fixed-view tests share: reaching both kinds of view by field index, recording what an operation
// did, comparing a fixed view with the format's view field by field on every layout column, and an entry
// carried in a record with the entry alone.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Qit/Assert.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MetaInfo.h"

namespace KeldaL2::FixedViewTesting {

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
  if constexpr (kind == FieldKind::ethAddr) {
    // The address as a number: the get's address is the number's (or the same failure).
    EXPECT_EQ(
        outcome([&](std::vector<U8>& o) { bytesOf(o, ethAddrOfNumber(fixed.template ethAddrNumber<F>())); }),
        got);
  }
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

template <class View, int C, int End>
void compareLayouts(ChipType_ chipType, U8 variant, std::mt19937_64& rng) {
  using Format = typename View::KeldaViewFormat;
  if constexpr (C < End) {
    if (columnOf(Format::chips, static_cast<U8>(chipType), variant) == C) {
      compareColumn<View, C>(chipType, variant, rng, std::make_index_sequence<Format::fieldCount>{});
      return;
    }
    compareLayouts<View, C + 1, End>(chipType, variant, rng);
  }
}

// Every chip type and variant whose layout column is one of First .. End - 1 (by default every column):
// split into ranges of columns, a view's comparisons compile in parts.
template <class View, int First = 0, int End = View::KeldaViewFormat::columns>
void compareEveryLayout() {
  static_assert(0 <= First && First < End && End <= View::KeldaViewFormat::columns);
  std::mt19937_64 rng(19);
  for (ChipType_ t = 0; t < 5; ++t) {
    for (U8 variant = 0; variant < 4; ++variant) compareLayouts<View, First, End>(t, variant, rng);
  }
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
  if constexpr (L2EntryFormat::fields[F].kind == FieldKind::ethAddr) {
    EXPECT_EQ(carried.template ethAddrNumber<F>(), ethAddrNumber(alone.template fieldGet<F>()));
  }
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

}  // namespace KeldaL2::FixedViewTesting
