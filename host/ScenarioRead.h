// Reading a scenario's values: the checker that refuses a value not of the shape wanted, at its place in
// the file (ScenarioError), and the readers of the records a scenario's start, its steps and
// its expectations share. Each reader takes the value and its path ("steps[2].staticMac") and gives the
// record, or raises ScenarioError naming the path, what was found and what was expected.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "ScenarioRecords.h"

namespace KeldaHost {

using json = nlohmann::json;

// Line and column of every value of a parsed document (Scenario.cpp).
class PlaceIndex;

// "the number 5", "the text \"x\"", "an object": what a refusal says it found.
std::string typeName(json const& v);

// Checks values against the shapes the scenario wants and raises ScenarioError at the first that is not.
// Every check takes the value and its path; the path is only spelled out in the refusal.
class Checker {
 public:
  Checker(std::string file, PlaceIndex const& index) : file_(std::move(file)), index_(index) {}

  [[noreturn]] void fail(json const& v, std::string const& path, std::string const& what,
                         std::string const& expected) const;
  Place place(json const& v, std::string const& path) const;
  // A fault of a member's key (unknown, misplaced): named where the key of the member `v` stands.
  [[noreturn]] void failKey(json const& v, std::string const& path, std::string const& what,
                            std::string const& expected) const;

  void object(json const& v, std::string const& path, std::set<std::string> const& allowed) const {
    if (!v.is_object()) fail(v, path, "found " + typeName(v), "an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!allowed.count(it.key()))
        failKey(it.value(), sub(path, it.key()), "unknown key \"" + it.key() + "\"", list(allowed));
    }
  }
  // An object whose keys are data (module ids, memory names), not names of the scenario.
  void map(json const& v, std::string const& path, std::string const& of) const {
    if (!v.is_object()) fail(v, path, "found " + typeName(v), "an object of " + of);
  }
  json const& required(json const& v, std::string const& path, std::string const& key) const {
    auto it = v.find(key);
    if (it == v.end()) fail(v, path, "no \"" + key + "\"", "a key \"" + key + "\"");
    return *it;
  }
  std::uint32_t uint(json const& v, std::string const& path, std::uint64_t lo, std::uint64_t hi,
                     std::string want = "") const {
    if (want.empty()) want = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!v.is_number_integer() && !v.is_number_unsigned()) fail(v, path, "found " + typeName(v), want);
    if (v.is_number_integer() && v.get<std::int64_t>() < 0) fail(v, path, "found " + typeName(v), want);
    std::uint64_t n = v.get<std::uint64_t>();
    if (n < lo || n > hi) fail(v, path, "found " + typeName(v), want);
    return static_cast<std::uint32_t>(n);
  }
  double number(json const& v, std::string const& path, double lo, double hi) const {
    std::ostringstream want;
    want << "a number from " << lo << " to " << hi;
    if (!v.is_number()) fail(v, path, "found " + typeName(v), want.str());
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) fail(v, path, "found " + typeName(v), want.str());
    return d;
  }
  std::string text(json const& v, std::string const& path) const {
    if (!v.is_string()) fail(v, path, "found " + typeName(v), "a text in double quotes");
    return v.get<std::string>();
  }
  std::string nonEmptyText(json const& v, std::string const& path) const {
    std::string t = text(v, path);
    if (t.empty()) fail(v, path, "found an empty text", "a text that is not empty");
    return t;
  }
  std::vector<std::string> texts(json const& v, std::string const& path) const {
    if (v.is_string()) return {v.get<std::string>()};
    if (!v.is_array()) fail(v, path, "found " + typeName(v), "a text or an array of texts");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(text(v[i], at(path, i)));
    return out;
  }
  void array(json const& v, std::string const& path, std::string const& of) const {
    if (!v.is_array()) fail(v, path, "found " + typeName(v), "an array of " + of);
  }
  // The key of the member `v` of an object keyed by module id.
  std::uint32_t moduleKey(json const& v, std::string const& key, std::string const& path) const {
    std::uint32_t m = 0;
    bool ok = !key.empty() && key.size() <= 2;
    for (char c : key) {
      ok = ok && c >= '0' && c <= '9';
      m = m * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (!ok || m > 63) failKey(v, path, "found the key \"" + key + "\"", "a module id from 0 to 63 as key");
    return m;
  }

  static std::string sub(std::string const& path, std::string const& key) {
    return path.empty() ? key : path + "." + key;
  }
  static std::string at(std::string const& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
  }
  static std::string list(std::set<std::string> const& names) {
    std::string out;
    for (auto const& n : names) out += (out.empty() ? "" : ", ") + n;
    return "one of " + out;
  }

 private:
  std::string file_;
  PlaceIndex const& index_;
};

// A record as a step plays it (with the key the step may expect of its outcome), as the start of a
// scenario holds it (without) or as its removal names it.
enum class Record { step, start, removal };

// "00:1c:73:00:00:01" (six two-digit hexadecimal groups).
std::uint64_t parseMac(Checker const& c, json const& v, std::string const& path);

std::uint16_t parseVlan(Checker const& c, json const& v, std::string const& path, std::uint32_t lo = 1);

MlagSpec parseMlag(Checker const& c, json const& v, std::string const& path);

MlagInterfaceSpec parseMlagInterface(Checker const& c, json const& v, std::string const& path);

// An IPv4 address in dotted decimal, "10.0.0.2": four numbers 0 to 255 without leading zeros. `unicast`:
// not 0.0.0.0, not multicast or broadcast (a remote VTEP's).
std::uint32_t parseIpv4(Checker const& c, json const& v, std::string const& path, bool unicast);

VlanVniSpec parseVlanVni(Checker const& c, json const& v, std::string const& path, bool removal);

RemoteVtepSpec parseRemoteVtep(Checker const& c, json const& v, std::string const& path);

VlanMappingSpec parseVlanMapping(Checker const& c, json const& v, std::string const& path, bool removal);

SubInterfaceSpec parseSubInterface(Checker const& c, json const& v, std::string const& path, Record r);

FlowRuleSpec parseFlowRule(Checker const& c, json const& v, std::string const& path, Record r);

FlowPortGroupSpec parseFlowPortGroup(Checker const& c, json const& v, std::string const& path, Record r);

CounterFeatureSpec parseCounterFeature(Checker const& c, json const& v, std::string const& path);

MacSpec parseMacSpec(Checker const& c, json const& v, std::string const& path, bool withInterface);

// A multicast group: "vlan", a multicast "mac" and, as `members` asks, "interfaces" (an array), one
// "interface", or none; `withId` allows an "id".
enum class Members { none, one, list };
McastGroupSpec parseGroup(Checker const& c, json const& v, std::string const& path, Members members,
                          bool withId = false);

// What to arm on a chip; `withModule`: a "faults" step, which names its chip.
FaultSpec parseFaults(Checker const& c, json const& v, std::string const& path, bool withModule);

// A LAG's shape: a port-channel interface, its trunk id and at least one member, each once. Whether the
// members are ports of the chips is checked where the scenario's chips are known.
LagSpec parseLag(Checker const& c, json const& v, std::string const& path);

ChipSpec parseChip(Checker const& c, json const& v, std::string const& path);

}  // namespace KeldaHost
