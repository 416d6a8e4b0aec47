#include "expectations/Expectations.h"

#include <array>
#include <set>
#include <string_view>
#include <variant>

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"

namespace KeldaHost {

namespace {

// The kinds an "expect" step may state, by key, in the order their expectations are read and checked.
struct ExpectationKindRow {
  char const* key = nullptr;
  ExpectationReader read = nullptr;
};

// Whether a kind's record has a reader of its own (a record its key's reader also makes has none).
template <class Kind>
constexpr bool hasReader = requires {
  &Kind::read;
};

// A row per alternative of ExpectationBody that has a reader, in its order.
template <class... Kinds>
constexpr auto rowsOf(std::variant<Kinds...> const*) {
  std::array<ExpectationKindRow, (std::size_t{hasReader<Kinds>} + ...)> rows{};
  std::size_t i = 0;
  (
      [&] {
        if constexpr (hasReader<Kinds>) rows[i++] = {Kinds::kKey, &Kinds::read};
      }(),
      ...);
  return rows;
}
constexpr auto kExpectationKinds = rowsOf(static_cast<ExpectationBody const*>(nullptr));

// Every row's key is its own, and every record without a reader is made by the reader of its key's row.
template <class... Kinds>
constexpr bool eachKeyRead(std::variant<Kinds...> const*) {
  for (std::size_t i = 0; i < kExpectationKinds.size(); ++i) {
    for (std::size_t k = i + 1; k < kExpectationKinds.size(); ++k) {
      if (std::string_view(kExpectationKinds[i].key) == kExpectationKinds[k].key) return false;
    }
  }
  auto const read = [](char const* key) {
    for (ExpectationKindRow const& row : kExpectationKinds) {
      if (std::string_view(row.key) == key) return true;
    }
    return false;
  };
  return (read(Kinds::kKey) && ...);
}
static_assert(eachKeyRead(static_cast<ExpectationBody const*>(nullptr)),
              "each key of ExpectationBody's kinds has one reader");

}  // namespace

void requireTrue(Checker const& c, json const& v, std::string const& path) {
  if (v != json(true)) c.fail(v, path, "found " + typeName(v), "true");
}

std::vector<Expectation> readExpectations(Checker const& c, json const& v, std::string const& path) {
  std::set<std::string> keys;
  for (ExpectationKindRow const& kind : kExpectationKinds) keys.insert(kind.key);
  c.object(v, path, keys);
  if (v.empty()) c.fail(v, path, "found an empty object", "at least one expectation");
  std::vector<Expectation> out;
  for (ExpectationKindRow const& kind : kExpectationKinds) {
    if (auto it = v.find(kind.key); it != v.end()) kind.read(c, *it, Checker::sub(path, kind.key), out);
  }
  return out;
}

void checkExpectations(Harness::Call const& c, std::vector<Expectation> const& expectations) {
  std::vector<std::string> held;
  for (Expectation const& e : expectations) {
    ExpectationCheck const ck{c, e.place, held};
    std::visit([&](auto const& body) { check(ck, body); }, e.body);
  }
  if (!held.empty()) c.line("ok", "holds: " + listText(held, "; ", ""));
}

}  // namespace KeldaHost
