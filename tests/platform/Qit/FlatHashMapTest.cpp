// The open-addressing map: random insertions, look-ups and removals agree with a standard map, with a
// hash that piles keys into long probe runs (so removals shift members back, across the table's end); a
// member keeps its handle until it is removed, and a removed member's handle no longer holds its key
// (though its node may be given to another key), also across room made ahead; values keep their place.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>

#include "Qit/FlatHashMap.h"

namespace {

struct FewHomes {
  std::size_t operator()(std::uint32_t k) const noexcept { return k % 5; }
};
struct Spread {
  std::size_t operator()(std::uint32_t k) const noexcept { return k; }
};

template <class H>
void agreesWithAStandardMap() {
  Qit::FlatHashMap<std::uint32_t, std::uint64_t, H> m;
  std::map<std::uint32_t, std::uint64_t> ref;
  std::map<std::uint32_t, typename Qit::FlatHashMap<std::uint32_t, std::uint64_t, H>::Handle> handles;
  std::uint64_t seed = 99;
  auto rnd = [&seed](std::uint32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t((seed >> 33) % n);
  };
  for (int step = 0; step < 40000; ++step) {
    std::uint32_t const k = rnd(600);
    switch (rnd(3)) {
      case 0: {
        bool const made = ref.count(k) == 0;
        typename Qit::FlatHashMap<std::uint32_t, std::uint64_t, H>::Handle h;
        if (step % 2 == 0) {
          bool madeNow = false;
          std::tie(h, madeNow) = m.insert(k);
          ASSERT_EQ(madeNow, made) << "step " << step;
        } else {
          // The insertion that hands back the value: the member's own, default-constructed when made.
          std::uint64_t* v = nullptr;
          std::tie(h, v) = m.insertValue(k);
          ASSERT_EQ(v, &m.at(h)) << "step " << step;
          if (made) {
            ASSERT_EQ(*v, 0u) << "step " << step;
          }
        }
        if (!made) {
          ASSERT_EQ(h, handles[k]) << "step " << step;
        }
        m.at(h) = std::uint64_t(step);
        handles[k] = h;
        ref[k] = std::uint64_t(step);
        break;
      }
      case 1:
        if (step % 4 == 3 && ref.count(k) != 0) {
          // A removal of a member whose value the caller has cleared.
          m.at(handles[k]) = 0;
          m.eraseClearedAt(handles[k]);
          ref.erase(k);
        } else if (step % 2 != 0 && ref.count(k) != 0) {
          m.eraseAt(handles[k]);
          ref.erase(k);
        } else {
          ASSERT_EQ(m.erase(k), ref.erase(k) == 1) << "step " << step;
        }
        if (handles.count(k) != 0) {
          ASSERT_FALSE(m.holds(handles[k], k)) << "step " << step;
          ASSERT_EQ(m.valueIf(handles[k], k), nullptr) << "step " << step;
        }
        handles.erase(k);
        break;
      case 2: {
        auto const* v = m.find(k);
        auto const r = ref.find(k);
        ASSERT_EQ(v != nullptr, r != ref.end()) << "step " << step;
        if (v) {
          ASSERT_EQ(*v, r->second) << "step " << step;
          ASSERT_EQ(m.handleOf(k), handles[k]) << "step " << step;
          ASSERT_TRUE(m.holds(handles[k], k));
          ASSERT_EQ(m.valueIf(handles[k], k), v);
          ASSERT_EQ(m.valueIf(handles[k], k + 1), nullptr);
          ASSERT_EQ(m.keyAt(handles[k]), k);
        } else {
          ASSERT_EQ(m.handleOf(k), m.noHandle);
        }
        break;
      }
    }
    ASSERT_EQ(m.size(), ref.size());
    // Room made ahead (the index rebuilt at once, removed members dropped) changes no member or handle.
    if (step % 3001 == 0) m.reserve(m.size() + rnd(2000));
    // A count no index can hold is refused and changes nothing.
    if (step % 5003 == 0) {
      EXPECT_THROW(m.reserve(std::numeric_limits<std::size_t>::max()), std::length_error);
    }
    m.prefetch(rnd(600));
    m.prefetchAt(rnd(1200));  // a hint: a handle of a member, of no member or of no node changes nothing
    m.prefetchAt(m.noHandle);
    if (step % 997 == 0)
      for (std::uint32_t j = 0; j < 600; ++j) {
        auto const* v = m.find(j);
        ASSERT_EQ(v != nullptr, ref.count(j) == 1) << "step " << step << " key " << j;
        if (v) {
          ASSERT_EQ(*v, ref[j]);
        }
      }
  }
  // Emptied from many members (the index wiped whole) and from a few (slot by slot), then used again.
  for (std::uint32_t n : {5000u, 3u}) {
    for (std::uint32_t j = 0; j < n; ++j) m[j] = j + 1;
    for (std::uint32_t j = 0; j < n; ++j) ASSERT_TRUE(m.erase(j));
    EXPECT_TRUE(m.empty());
    for (std::uint32_t j = 0; j < n; ++j) ASSERT_EQ(m.find(j), nullptr);
    auto const h = m.insert(7).first;
    EXPECT_EQ(m.handleOf(7), h);
    EXPECT_EQ(m.find(8), nullptr);
    m.eraseAt(h);
  }
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find(1), nullptr);
  m[1] = 5;
  EXPECT_EQ(*m.find(1), 5u);
}

// Values stay where they are while the map grows (its nodes are made in blocks, never moved, some of them
// made at once by a reservation; its index past the size from which it is a mapping of its own) and while
// it empties and fills again; a removed member's value is gone from its node. A map made after one with a
// large reservation went (whose nodes' table may be handed to it again) starts with default values.
TEST(FlatHashMap, aValueStaysInPlaceUntilItsMemberIsRemoved) {
  {
    Qit::FlatHashMap<std::uint32_t, std::uint64_t, Spread> gone;
    gone.reserve(50000);
    for (std::uint32_t j = 1; j < 50000; ++j) gone[j] = j;
  }
  Qit::FlatHashMap<std::uint32_t, std::uint64_t, Spread> m;
  auto const h = m.insert(1).first;
  EXPECT_EQ(m.at(h), 0u);
  std::uint64_t* const first = &m.at(h);
  *first = 11;
  m.reserve(30000);
  for (std::uint32_t j = 2; j < 50000; ++j) {
    ASSERT_EQ(m[j], 0u) << j;
    m[j] = j;
  }
  EXPECT_EQ(&m.at(m.handleOf(1)), first);
  EXPECT_EQ(*first, 11u);
  for (std::uint32_t j = 1; j < 50000; ++j) ASSERT_TRUE(m.erase(j));
  EXPECT_EQ(*first, 0u);
  for (std::uint32_t j = 1; j < 50000; ++j) ASSERT_TRUE(m.insert(j + 7).second);
  for (std::uint32_t j = 1; j < 50000; ++j) ASSERT_EQ(*m.find(j + 7), 0u) << j;
}

TEST(FlatHashMap, agreesWithAStandardMapUnderHeavyCollisions) { agreesWithAStandardMap<FewHomes>(); }
TEST(FlatHashMap, agreesWithAStandardMapWithSpreadKeys) { agreesWithAStandardMap<Spread>(); }

}  // namespace
