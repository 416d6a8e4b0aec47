// What every expectation kind of an "expect" step declares: its record, which names its key (`kKey`) and its
// reader (`read`, an ExpectationReader: it takes the value of the key and appends the expectations it
// states; a record that another record's reader makes has none), and its check (an overload of `check` for
// the record), which ExpectationCheck.h gives the run to.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace KeldaHost {

using json = nlohmann::json;

class Checker;
struct Expectation;
struct ExpectationCheck;

// Reads the value `v` of a kind's key at `path` into `out`, each expectation with the place of the value
// that states it; a value not of the kind's shape is refused through `c`.
using ExpectationReader = void (*)(Checker const& c, json const& v, std::string const& path,
                                   std::vector<Expectation>& out);

// Refuses a value that is not `true` (a kind that states a fact by naming it).
void requireTrue(Checker const& c, json const& v, std::string const& path);

}  // namespace KeldaHost
