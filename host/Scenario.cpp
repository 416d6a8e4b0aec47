#include "Scenario.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

// Line and column of a byte of the text (columns count characters, not bytes of UTF-8).
Place placeOfByte(std::string const& text, std::size_t offset) {
  Place place{"", 1, 1};
  std::size_t const stop = std::min(offset, text.size());
  for (std::size_t i = 0; i < stop; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
      ++place.column;
    }
  }
  return place;
}

// Refuses a text whose arrays and objects nest deeper than kMaxNesting, at the bracket that goes too deep.
// It runs before the JSON parser, so that neither the parser nor anything after it meets such a text; it
// counts brackets outside strings and trusts nothing else of the text.
void checkNesting(std::string const& text, std::string const& file) {
  int depth = 0, line = 1, column = 1;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) {
        throw ScenarioError(
            file, Place{"", line, column},
            "arrays and objects nested deeper than " + std::to_string(kMaxNesting) + " levels",
            "at most " + std::to_string(kMaxNesting) + " levels");
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
      ++column;  // a column per character, not per byte of UTF-8
    }
  }
}

}  // namespace

// Line and column of every value of a parsed document, and of the key of every object member, by the
// value's address in the document: no paths are kept (a checker builds the path of a value it refuses).
// The text has passed the JSON parser and the nesting check, so the walk may trust its shape; it follows
// the document beside the text and records nothing where the two part (a key given twice: the document
// holds the last value, whose place is the one kept).
class PlaceIndex {
 public:
  PlaceIndex(std::string const& text, json const& doc) : text_(text) {
    skipSpace();
    value(&doc);
  }
  Place place(json const& v, std::string path) const {
    auto it = values_.find(&v);
    if (it == values_.end()) return Place{std::move(path), 0, 0};
    return Place{std::move(path), it->second.line, it->second.column};
  }
  // Where the key of the object member whose value is `v` stands (the value's place when unknown).
  Place keyPlace(json const& v, std::string path) const {
    auto it = keys_.find(&v);
    if (it == keys_.end()) return place(v, std::move(path));
    return Place{std::move(path), it->second.line, it->second.column};
  }

 private:
  struct At {
    int line, column;
  };
  void skipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      advance();
    }
  }
  void advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(text_[pos_]) & 0xc0) != 0x80) {
      ++column_;
    }
    ++pos_;
  }
  std::string string() {
    std::size_t begin = pos_;
    advance();  // the opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\') advance();
      advance();
    }
    advance();
    return json::parse(text_.substr(begin, pos_ - begin)).get<std::string>();
  }
  // Walks one value of the text; `node` is the document's value there, or null where the two parted.
  void value(json const* node) {
    if (node) values_[node] = At{line_, column_};
    if (pos_ >= text_.size()) return;
    char c = text_[pos_];
    if (c == '{') {
      advance();
      skipSpace();
      while (pos_ < text_.size() && text_[pos_] != '}') {
        At keyAt{line_, column_};
        std::string key = string();
        json const* child = nullptr;
        if (node && node->is_object()) {
          auto it = node->find(key);
          if (it != node->end()) child = &*it;
        }
        if (child) keys_[child] = keyAt;
        skipSpace();
        advance();  // ':'
        skipSpace();
        value(child);
        skipSpace();
        if (text_[pos_] == ',') {
          advance();
          skipSpace();
        }
      }
      advance();
    } else if (c == '[') {
      advance();
      skipSpace();
      for (std::size_t i = 0; pos_ < text_.size() && text_[pos_] != ']'; ++i) {
        value(node && node->is_array() && i < node->size() ? &(*node)[i] : nullptr);
        skipSpace();
        if (text_[pos_] == ',') {
          advance();
          skipSpace();
        }
      }
      advance();
    } else if (c == '"') {
      string();
    } else {
      while (pos_ < text_.size() &&
             std::string_view(",]} \t\r\n").find(text_[pos_]) == std::string_view::npos) {
        advance();
      }
    }
  }

  std::string const& text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  std::unordered_map<json const*, At> values_;
  std::unordered_map<json const*, At> keys_;
};

void Checker::fail(json const& v, std::string const& path, std::string const& what,
                   std::string const& expected) const {
  throw ScenarioError(file_, index_.place(v, path), what, expected);
}

Place Checker::place(json const& v, std::string const& path) const { return index_.place(v, path); }

void Checker::failKey(json const& v, std::string const& path, std::string const& what,
                      std::string const& expected) const {
  throw ScenarioError(file_, index_.keyPlace(v, path), what, expected);
}

namespace {

// A step kind: its name in a scenario, its alternative of StepBody and its reader.
struct StepKindRow {
  char const* name;
  std::size_t index;
  StepBody (*read)(Checker const& c, json const& v, std::string const& path);
};

// The rows of the step kinds, one per alternative of StepBody in its order (the order refusals list them):
// each kind's record names its kind (`kKind`) and its reader (`read`).
template <class... Kinds, std::size_t... Index>
constexpr std::array<StepKindRow, sizeof...(Kinds)> rowsOf(std::variant<Kinds...> const*,
                                                           std::index_sequence<Index...>) {
  return {StepKindRow{Kinds::kKind, Index, [](Checker const& c, json const& v, std::string const& path) {
                        return StepBody(std::in_place_index<Index>, Kinds::read(c, v, path));
                      }}...};
}
constexpr auto kStepKinds =
    rowsOf(static_cast<StepBody const*>(nullptr), std::make_index_sequence<std::variant_size_v<StepBody>>{});

// No two kinds share a name.
constexpr bool eachNameOnce() {
  for (std::size_t i = 0; i < kStepKinds.size(); ++i) {
    for (std::size_t k = i + 1; k < kStepKinds.size(); ++k) {
      if (std::string_view(kStepKinds[i].name) == kStepKinds[k].name) return false;
    }
  }
  return true;
}
static_assert(eachNameOnce(), "each kind of StepBody has a name of its own");

VxlanSpec parseVxlan(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"vlanVnis", "localVtep", "anygateVtep", "udpPort", "remoteVteps", "learning"});
  VxlanSpec x;
  if (auto it = v.find("vlanVnis"); it != v.end()) {
    std::string const p = Checker::sub(path, "vlanVnis");
    c.array(*it, p, "{\"vlan\", \"vni\"}");
    std::set<std::uint16_t> vlans;
    for (std::size_t i = 0; i < it->size(); ++i) {
      x.vlanVnis.push_back(parseVlanVni(c, (*it)[i], Checker::at(p, i), false));
      if (!vlans.insert(x.vlanVnis.back().vlan).second)
        c.fail((*it)[i], Checker::at(p, i),
               "VLAN " + std::to_string(x.vlanVnis.back().vlan) + " is named twice", "each VLAN once");
    }
  }
  if (auto it = v.find("localVtep"); it != v.end())
    x.localVtep = parseIpv4(c, *it, Checker::sub(path, "localVtep"), false);
  if (auto it = v.find("anygateVtep"); it != v.end())
    x.anygateVtep = parseIpv4(c, *it, Checker::sub(path, "anygateVtep"), false);
  if (auto it = v.find("udpPort"); it != v.end())
    x.udpPort = static_cast<std::uint16_t>(c.uint(*it, Checker::sub(path, "udpPort"), 1, 65535));
  if (auto it = v.find("remoteVteps"); it != v.end()) {
    std::string const p = Checker::sub(path, "remoteVteps");
    c.array(*it, p, "remote VTEPs");
    std::set<std::uint32_t> addresses;
    for (std::size_t i = 0; i < it->size(); ++i) {
      x.remoteVteps.push_back(parseRemoteVtep(c, (*it)[i], Checker::at(p, i)));
      if (!addresses.insert(x.remoteVteps.back().address).second)
        c.fail((*it)[i], Checker::at(p, i), "the VTEP is named twice", "each VTEP address once");
    }
  }
  if (auto it = v.find("learning"); it != v.end()) {
    if (!it->is_boolean())
      c.fail(*it, Checker::sub(path, "learning"), "found " + typeName(*it), "true or false");
    x.learning = it->get<bool>();
  }
  return x;
}

VirtualPortSpec parseVirtualPort(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"interface", "native", "tagged"});
  VirtualPortSpec vp;
  vp.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  for (auto const& [kind, number] :
       {std::pair<char const*, std::uint16_t*>{"native", &vp.native}, {"tagged", &vp.tagged}}) {
    if (auto it = v.find(kind); it != v.end())
      *number = static_cast<std::uint16_t>(c.uint(*it, Checker::sub(path, kind), 1, kMaxVirtualPort));
  }
  return vp;
}

Step parseStep(Checker const& c, json const& v, std::string const& path) {
  if (!v.is_object()) c.fail(v, path, "found " + typeName(v), "a step object with one record kind");
  Step step;
  step.place = c.place(v, path);
  StepKindRow const* found = nullptr;
  for (auto it = v.begin(); it != v.end(); ++it) {
    std::string const& key = it.key();
    if (key == "at" || key == "note") continue;
    StepKindRow const* kind = nullptr;
    for (auto const& k : kStepKinds) {
      if (key == k.name) kind = &k;
    }
    if (!kind) {
      c.failKey(it.value(), Checker::sub(path, key), "unknown record kind \"" + key + "\"",
                "one of " + stepKindList());
    }
    if (found) {
      c.failKey(it.value(), Checker::sub(path, key),
                "a second record kind \"" + key + "\" beside \"" + found->name + "\"",
                "one record kind per step");
    }
    found = kind;
  }
  if (!found) c.fail(v, path, "no record kind", "one of " + stepKindList());
  if (auto it = v.find("at"); it != v.end()) step.at = c.number(*it, Checker::sub(path, "at"), 0, 1e9);
  if (auto it = v.find("note"); it != v.end()) step.note = c.text(*it, Checker::sub(path, "note"));
  std::string vp = Checker::sub(path, found->name);
  json const& value = v.at(found->name);
  step.valuePlace = c.place(value, vp);
  step.body = found->read(c, value, vp);
  return step;
}

std::string baseName(std::string const& path) {
  std::string n = path.substr(path.find_last_of('/') + 1);
  auto dot = n.rfind(".json");
  return dot == std::string::npos ? n : n.substr(0, dot);
}

}  // namespace

std::string portInterface(std::uint32_t module, std::uint32_t port) {
  return "Ethernet" + std::to_string(module) + "/" + std::to_string(port);
}

std::string ipv4Text(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xff) + "." +
         std::to_string(address >> 8 & 0xff) + "." + std::to_string(address & 0xff);
}

std::string placeText(std::string const& file, Place const& place) {
  std::string s = file;
  if (place.line > 0) s += ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
  if (!place.path.empty()) s += ": " + place.path;
  return s;
}

ScenarioError::ScenarioError(std::string file, Place place, std::string what, std::string expected)
    : std::runtime_error([&] {
        std::string s = placeText(file, place) + ": " + what;
        if (!expected.empty()) s += "; expected " + expected;
        return s;
      }()),
      file_(std::move(file)),
      place_(std::move(place)),
      problem_(std::move(what)),
      expected_(std::move(expected)) {}

char const* stepKindName(Step const& step) {
  for (auto const& k : kStepKinds) {
    if (k.index == step.body.index()) return k.name;
  }
  return "?";
}

std::string stepKindList() {
  std::string out;
  for (auto const& k : kStepKinds) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

namespace {

// The reading of a scenario's object, key by key in the order of kStartKeys (each key's reader), and what
// the records read so far hold, against which each later record, a step's too, is checked.
struct ScenarioReading {
  Checker const& c;
  Scenario& s;
  // The ports of each module's chip and the LAGs as the records reach them: frames on a port the chip does
  // not have, and an interface no chip has ("Ethernet0/99", a "Port-Channel" no LAG record made), are
  // refused here, as no interface of the system names them.
  std::map<std::uint32_t, std::uint32_t> portsOf{};
  std::map<std::string, LagSpec> lagsMade{};  // by interface
  // The MLAG configuration as the records reach it: each port in one MLAG interface at most, the peer link
  // (a port, or a LAG and its members) no MLAG interface's port, an MLAG interface not named as a port.
  std::map<std::string, std::vector<std::string>> mlagMade{};  // ports by MLAG interface
  std::string peerLink{};
  std::map<std::tuple<std::string, bool, std::uint16_t>, std::string> mappingsMade{};  // the record's place
  // The VLANs bridged into a VNI as the records reach them: a host behind a remote VTEP is in one of them,
  // and a VNI bridges one VLAN.
  std::set<std::uint16_t> bridged{};
  std::map<std::uint16_t, std::uint32_t> vniOf{};  // by VLAN
  // The VLAN memberships: a port's or a LAG's native VLAN (the one it is an untagged member of), and the
  // VLAN a port or LAG is first named a member of.
  std::map<std::string, std::uint16_t> nativeOf{};
  std::map<std::string, std::uint16_t> memberOf{};
  std::map<std::string, std::uint16_t>
      memberByStep{};  // the VLAN a vlanMember step first makes a port a member of
  std::set<std::pair<std::uint16_t, std::string>>
      members{};                                             // (VLAN, port or LAG), as the records reach them
  std::map<std::string, std::uint16_t> subInterfacesMade{};  // internal VLAN by sub-interface name

  // The LAG a port is a member of as the records reach it, or the empty text.
  std::string lagOf(std::string const& port) const {
    for (auto const& [name, lag] : lagsMade)
      if (std::find(lag.members.begin(), lag.members.end(), port) != lag.members.end()) return name;
    return {};
  }

  void readName(json const* v) { s.name = c.nonEmptyText(*v, "name"); }

  void readAbout(json const* v) { s.about = c.text(*v, "about"); }

  void readStart(json const* v) { s.start = c.number(*v, "start", 0, 1e9); }

  void readChips(json const* chips) {
    c.array(*chips, "chips", "chips");
    std::set<std::uint32_t> modules;
    for (std::size_t i = 0; i < chips->size(); ++i) {
      std::string p = Checker::at("chips", i);
      ChipSpec chip = parseChip(c, (*chips)[i], p);
      if (!modules.insert(chip.module).second) {
        c.fail((*chips)[i].at("module"), Checker::sub(p, "module"),
               "module " + std::to_string(chip.module) + " is already a chip",
               "a module id no other chip has");
      }
      s.chips.push_back(chip);
    }
    for (ChipSpec const& chip : s.chips) portsOf[chip.module] = chip.ports;
  }

  bool portOfAChip(std::string const& intf) {
    unsigned module = 0, port = 0;
    char rest = 0;
    if (std::sscanf(intf.c_str(), "Ethernet%u/%u%c", &module, &port, &rest) != 2) return false;
    auto const chip = portsOf.find(module);
    return chip != portsOf.end() && port >= 1 && port <= chip->second;
  }

  // What a record may name: a front-panel port of no LAG (`port`), such a port or a LAG (`portOrLag`),
  // any front-panel port, a LAG's member too (`anyPort`: a LAG's own members, a link, a flow's port list),
  // or any front-panel port or a LAG (`anyPortOrLag`: a switchport VLAN mapping, which the forwarding
  // library hands the mapping machine saying whether its port is a LAG's member). A LAG's member carries
  // its LAG's configuration and has none of its own, so where a record configures an interface, naming a
  // member alone is refused (naming its LAG), as the LAGs stand when the record is read: the start's for
  // the start keys, those the steps before it made for a step.
  enum class Take { port, portOrLag, anyPort, anyPortOrLag };

  void interfaceOfAChip(json const& v, std::string const& path, std::string const& intf, Take take) {
    bool const lagToo = take == Take::portOrLag || take == Take::anyPortOrLag;
    if (portOfAChip(intf)) {
      if (take == Take::anyPort || take == Take::anyPortOrLag) return;
      std::string const lag = lagOf(intf);
      if (lag.empty()) return;
      c.fail(v, path, intf + " is a member of " + lag,
             lagToo ? "a front-panel port of no LAG, or the LAG itself" : "a front-panel port of no LAG");
    }
    if (lagsMade.count(intf)) {
      if (lagToo) return;
      c.fail(v, path, intf + " is a LAG", "a front-panel port");
    }
    std::string ports;
    for (auto const& [m, n] : portsOf)
      if (n > 0) ports += (ports.empty() ? "" : ", ") + portInterface(m, 1) + " to " + portInterface(m, n);
    std::string lags;
    if (lagToo)
      for (auto const& [name, lag] : lagsMade) lags += (lags.empty() ? "" : ", ") + name;
    std::string const want = ports.empty() ? "an interface of a chip (no chip has ports)"
                                           : "a front-panel port of a chip (" + ports + ")";
    c.fail(
        v, path, "no chip has the interface \"" + intf + "\"",
        !lagToo ? want : want + " or a LAG made by then" + (lags.empty() ? " (none is)" : " (" + lags + ")"));
  }

  std::string mlagInterfaceOf(std::string const& port, std::string const& besides) {
    for (auto const& [name, ports] : mlagMade)
      if (name != besides && std::find(ports.begin(), ports.end(), port) != ports.end()) return name;
    return {};
  }

  std::vector<std::string> peerLinkPorts(std::string const& link) {
    std::vector<std::string> ports{link};
    if (auto const lag = lagsMade.find(link); lag != lagsMade.end())
      ports.insert(ports.end(), lag->second.members.begin(), lag->second.members.end());
    return ports;
  }

  // A VLAN member the operator adds: a front-panel port of the chips, no LAG's member, not yet a member of
  // the VLAN. The switchport configuration of the edge interfaces of chips forwarding through VFIs is the
  // start's, so there the memberships are the start's too.
  void vlanMemberRecord(json const& v, std::string const& path, VlanMemberStep const& m) {
    json const& intf = v.at("interface");
    std::string const ip = Checker::sub(path, "interface");
    if (s.vfiForwarding)
      c.fail(v, path, "a vlanMember step with \"vfiForwarding\": true",
             "the VLAN memberships in vlanMembers (the switchport configuration of the edge interfaces is "
             "the start's on chips that forward through VFIs)");
    interfaceOfAChip(intf, ip, m.interface, Take::port);
    if (!members.emplace(m.vlan, m.interface).second)
      c.fail(intf, ip, m.interface + " is a member of VLAN " + std::to_string(m.vlan) + " by then",
             "a port not yet a member of the VLAN");
    memberByStep.emplace(m.interface, m.vlan);
  }

  // A LAG record: its members are ports of the chips, each a member of no other LAG; no two LAGs share a
  // trunk id (a LAG may move to another trunk: the chip layer reports it as a port-channel transition).
  void lagRecord(json const& v, std::string const& path, LagSpec const& lag) {
    json const& members = v.at("members");
    for (std::size_t i = 0; i < lag.members.size(); ++i) {
      std::string const mp = Checker::at(Checker::sub(path, "members"), i);
      interfaceOfAChip(members[i], mp, lag.members[i], Take::anyPort);
      if (auto const vlan = memberOf.find(lag.members[i]); vlan != memberOf.end())
        c.fail(members[i], mp,
               lag.members[i] + " is a member of VLAN " + std::to_string(vlan->second) + " in vlanMembers",
               "a port with no switchport membership of its own");
      if (auto const vlan = memberByStep.find(lag.members[i]); vlan != memberByStep.end())
        c.fail(
            members[i], mp,
            lag.members[i] + " is a member of VLAN " + std::to_string(vlan->second) + " by a vlanMember step",
            "a port with no switchport membership of its own");
      for (auto const& [name, other] : lagsMade) {
        if (name == lag.interface) continue;
        for (std::string const& m : other.members)
          if (m == lag.members[i])
            c.fail(members[i], mp, lag.members[i] + " is a member of " + name,
                   "a port that is a member of no other LAG");
      }
      // The peer link's ports are no MLAG interface's, as the MLAG records are held to.
      if (lag.interface == peerLink) {
        std::string const owner = mlagInterfaceOf(lag.members[i], "");
        if (!owner.empty())
          c.fail(members[i], mp, lag.members[i] + " is a port of the MLAG interface " + owner,
                 "a member of the peer link " + peerLink + " that is no MLAG interface's port");
      }
    }
    for (auto const& [name, other] : lagsMade) {
      if (name != lag.interface && other.trunk == lag.trunk)
        c.fail(v.at("trunk"), Checker::sub(path, "trunk"),
               "trunk " + std::to_string(lag.trunk) + " is " + name + "'s", "a trunk id no other LAG has");
    }
    lagsMade[lag.interface] = lag;
  }

  void readLags(json const* lags) {
    c.array(*lags, "lags", "LAGs");
    for (std::size_t i = 0; i < lags->size(); ++i) {
      std::string const p = Checker::at("lags", i);
      LagSpec lag = parseLag(c, (*lags)[i], p);
      if (lagsMade.count(lag.interface))
        c.fail((*lags)[i].at("interface"), Checker::sub(p, "interface"), lag.interface + " is named twice",
               "each LAG once");
      lagRecord((*lags)[i], p, lag);
      s.lags.push_back(std::move(lag));
    }
  }

  void readStaticMacs(json const* statics) {
    c.array(*statics, "staticMacs", "static MACs");
    for (std::size_t i = 0; i < statics->size(); ++i) {
      std::string const p = Checker::at("staticMacs", i);
      s.staticMacs.push_back(parseMacSpec(c, (*statics)[i], p, true));
      interfaceOfAChip((*statics)[i].at("interface"), Checker::sub(p, "interface"),
                       s.staticMacs.back().interface, Take::portOrLag);
      // The configuration holds one static per VLAN and MAC: a second would silently replace the first.
      MacSpec const& m = s.staticMacs.back();
      for (std::size_t k = 0; k + 1 < s.staticMacs.size(); ++k)
        if (s.staticMacs[k].vlan == m.vlan && s.staticMacs[k].mac == m.mac)
          c.fail((*statics)[i], p,
                 "VLAN " + std::to_string(m.vlan) + " MAC " + (*statics)[i].at("mac").get<std::string>() +
                     " is " + Checker::at("staticMacs", k) + "'s too",
                 "each VLAN and MAC once");
    }
  }

  void readMcastGroups(json const* groups) {
    c.array(*groups, "mcastGroups", "multicast groups");
    std::set<std::pair<std::uint16_t, std::uint64_t>> seen;
    for (std::size_t i = 0; i < groups->size(); ++i) {
      std::string const p = Checker::at("mcastGroups", i);
      McastGroupSpec g = parseGroup(c, (*groups)[i], p, Members::list);
      groupMembers((*groups)[i], p, g);
      if (!seen.insert({g.vlan, g.mac}).second)
        c.fail((*groups)[i], p, "the group is named twice", "each VLAN and MAC once");
      s.mcastGroups.push_back(std::move(g));
    }
  }

  // A multicast group's members, or the one member a step adds or removes: interfaces of the chips.
  void groupMembers(json const& v, std::string const& path, McastGroupSpec const& g) {
    bool const list = v.contains("interfaces");
    for (std::size_t k = 0; k < g.interfaces.size(); ++k)
      interfaceOfAChip(
          list ? v.at("interfaces").at(k) : v.at("interface"),
          list ? Checker::at(Checker::sub(path, "interfaces"), k) : Checker::sub(path, "interface"),
          g.interfaces[k], Take::portOrLag);
  }

  // A sub-interface's internal VLAN is its own: two sharing one would take each other's frames.
  void subInterfaceRecord(json const& v, std::string const& path, SubInterfaceSpec const& sub) {
    for (auto const& [name, vlan] : subInterfacesMade)
      if (name != sub.name() && vlan == sub.internalVlan)
        c.fail(v.at("internalVlan"), Checker::sub(path, "internalVlan"),
               "internal VLAN " + std::to_string(vlan) + " is " + name + "'s",
               "an internal VLAN no other sub-interface has");
    subInterfacesMade[sub.name()] = sub.internalVlan;
  }

  void mlagRecord(json const& v, std::string const& path, MlagSpec const& m) {
    peerLink = m.peerLink;
    if (m.peerLink.empty()) return;
    std::string const lp = Checker::sub(path, "peerLink");
    interfaceOfAChip(v.at("peerLink"), lp, m.peerLink, Take::portOrLag);
    for (std::string const& port : peerLinkPorts(m.peerLink)) {
      std::string const owner = mlagInterfaceOf(port, "");
      if (!owner.empty())
        c.fail(v.at("peerLink"), lp,
               (port == m.peerLink ? port : m.peerLink + "'s member " + port) +
                   " is a port of the MLAG interface " + owner,
               "a peer link that is no MLAG interface's port");
    }
  }

  void mlagInterfaceRecord(json const& v, std::string const& path, MlagInterfaceSpec const& m) {
    unsigned module = 0, port = 0;
    char rest = 0;
    if (std::sscanf(m.interface.c_str(), "Ethernet%u/%u%c", &module, &port, &rest) == 2)
      c.fail(v.at("interface"), Checker::sub(path, "interface"), m.interface + " is a front-panel port",
             "an MLAG interface of its own, as \"Port-Channel10\"");
    std::vector<std::string> const link =
        peerLink.empty() ? std::vector<std::string>{} : peerLinkPorts(peerLink);
    for (std::size_t k = 0; k < m.ports.size(); ++k) {
      json const& pv = v.at("ports").at(k);
      std::string const pp = Checker::at(Checker::sub(path, "ports"), k);
      // A port of a LAG stands for the MLAG interface only as a member of the MLAG interface's own LAG.
      interfaceOfAChip(pv, pp, m.ports[k], Take::anyPort);
      if (std::string const lag = lagOf(m.ports[k]); !lag.empty() && lag != m.interface)
        c.fail(pv, pp, m.ports[k] + " is a member of " + lag,
               "a front-panel port of no LAG, or a member of " + m.interface + " itself");
      std::string const owner = mlagInterfaceOf(m.ports[k], m.interface);
      if (!owner.empty())
        c.fail(pv, pp, m.ports[k] + " is a port of the MLAG interface " + owner,
               "a port of no other MLAG interface");
      if (std::find(link.begin(), link.end(), m.ports[k]) != link.end())
        c.fail(pv, pp,
               m.ports[k] + (m.ports[k] == peerLink ? " is the peer link"
                                                    : " is a member of the peer link " + peerLink),
               "a port that is not the peer link");
    }
    if (m.ports.empty()) {
      mlagMade.erase(m.interface);
    } else {
      mlagMade[m.interface] = m.ports;
    }
  }

  void readVlanMappings(json const* mappings) {
    c.array(*mappings, "vlanMappings", "VLAN mappings");
    for (std::size_t i = 0; i < mappings->size(); ++i) {
      std::string const p = Checker::at("vlanMappings", i);
      json const& m = (*mappings)[i];
      if (m.is_object() && m.contains("answer"))
        c.failKey(m.at("answer"), Checker::sub(p, "answer"), "unknown key \"answer\"",
                  "the keys of a mapping the switch holds: direction, interface, to, tunnel, vlan");
      s.vlanMappings.push_back(parseVlanMapping(c, m, p, false));
      VlanMappingSpec const& mapping = s.vlanMappings.back();
      interfaceOfAChip(m.at("interface"), Checker::sub(p, "interface"), mapping.interface,
                       Take::anyPortOrLag);
      // The switch keeps one mapping per interface, way and VLAN: a second one would replace the first.
      for (bool const egress : {false, true}) {
        if (!(egress ? mapping.egress : mapping.ingress)) continue;
        std::uint16_t const from = egress && mapping.ingress ? mapping.to : mapping.vlan;
        auto const [first, fresh] = mappingsMade.emplace(std::tuple(mapping.interface, egress, from), p);
        if (!fresh)
          c.fail(m, p,
                 std::string("the ") + (egress ? "egress" : "ingress") + " mapping of VLAN " +
                     std::to_string(from) + " on " + mapping.interface + " is " + first->second + "'s too",
                 "each interface's mapping of a VLAN once each way");
      }
    }
  }

  void readMlag(json const* m) {
    s.mlag = parseMlag(c, *m, "mlag");
    mlagRecord(*m, "mlag", s.mlag);
  }

  void readMlagInterfaces(json const* list) {
    c.array(*list, "mlagInterfaces", "MLAG interfaces");
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string const p = Checker::at("mlagInterfaces", i);
      s.mlagInterfaces.push_back(parseMlagInterface(c, (*list)[i], p));
      if (mlagMade.count(s.mlagInterfaces.back().interface))
        c.fail((*list)[i].at("interface"), Checker::sub(p, "interface"),
               s.mlagInterfaces.back().interface + " is named twice", "each MLAG interface once");
      mlagInterfaceRecord((*list)[i], p, s.mlagInterfaces.back());
    }
  }

  void vniRecord(json const& v, std::string const& path, VlanVniSpec const& m) {
    for (auto const& [vlan, vni] : vniOf)
      if (vni == m.vni && vlan != m.vlan)
        c.fail(v.at("vni"), Checker::sub(path, "vni"),
               "VNI " + std::to_string(vni) + " bridges VLAN " + std::to_string(vlan),
               "a VNI that bridges no other VLAN");
    vniOf[m.vlan] = m.vni;
    bridged.insert(m.vlan);
  }

  void hostsBridged(json const& v, std::string const& path, RemoteVtepSpec const& vtep) {
    for (std::size_t i = 0; i < vtep.macs.size(); ++i) {
      std::uint16_t const vlan = vtep.macs[i].vlan;
      if (bridged.count(vlan)) continue;
      std::string vlans;
      for (std::uint16_t b : bridged) vlans += (vlans.empty() ? "" : ", ") + std::to_string(b);
      std::string const vp = Checker::sub(Checker::at(Checker::sub(path, "macs"), i), "vlan");
      c.fail(v.at("macs").at(i).at("vlan"), vp, "VLAN " + std::to_string(vlan) + " is bridged into no VNI",
             "a VLAN bridged into a VNI by then" +
                 (vlans.empty() ? std::string(" (none is)") : " (" + vlans + ")"));
    }
  }

  void readVxlan(json const* x) {
    s.vxlan = parseVxlan(c, *x, "vxlan");
    for (std::size_t i = 0; i < s.vxlan.vlanVnis.size(); ++i)
      vniRecord(x->at("vlanVnis").at(i), Checker::at("vxlan.vlanVnis", i), s.vxlan.vlanVnis[i]);
    for (std::size_t i = 0; i < s.vxlan.remoteVteps.size(); ++i)
      hostsBridged(x->at("remoteVteps").at(i), Checker::at("vxlan.remoteVteps", i), s.vxlan.remoteVteps[i]);
  }

  // The sub-interfaces, flow rules and flow port groups of the start: on interfaces of the chips, each once.
  void readSubInterfaces(json const* list) {
    c.array(*list, "subInterfaces", "sub-interfaces");
    std::set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string const p = Checker::at("subInterfaces", i);
      s.subInterfaces.push_back(parseSubInterface(c, (*list)[i], p, Record::start));
      interfaceOfAChip((*list)[i].at("parent"), Checker::sub(p, "parent"), s.subInterfaces.back().parent,
                       Take::portOrLag);
      if (!names.insert(s.subInterfaces.back().name()).second)
        c.fail((*list)[i], p, s.subInterfaces.back().name() + " is named twice", "each sub-interface once");
      subInterfaceRecord((*list)[i], p, s.subInterfaces.back());
    }
  }

  void readFlowRules(json const* list) {
    c.array(*list, "flowRules", "flow rules");
    std::set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string const p = Checker::at("flowRules", i);
      s.flowRules.push_back(parseFlowRule(c, (*list)[i], p, Record::start));
      interfaceOfAChip((*list)[i].at("interface"), Checker::sub(p, "interface"), s.flowRules.back().interface,
                       Take::portOrLag);
      if (!names.insert(s.flowRules.back().name).second)
        c.fail((*list)[i], p, "the flow " + s.flowRules.back().name + " is named twice", "each flow once");
    }
  }

  void readFlowPortGroups(json const* list) {
    c.array(*list, "flowPortGroups", "flow port groups");
    std::set<std::pair<std::string, std::string>> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string const p = Checker::at("flowPortGroups", i);
      FlowPortGroupSpec const& f =
          s.flowPortGroups.emplace_back(parseFlowPortGroup(c, (*list)[i], p, Record::start));
      for (std::size_t k = 0; k < f.ports.size(); ++k)
        interfaceOfAChip((*list)[i].at("ports").at(k), Checker::at(Checker::sub(p, "ports"), k), f.ports[k],
                         Take::anyPort);
      if (!names.insert({f.slice, f.flow}).second)
        c.fail((*list)[i], p, "the flow " + f.slice + "/" + f.flow + " is named twice", "each flow once");
    }
  }

  void readCounterFeatures(json const* list) {
    c.array(*list, "counterFeatures", "counter features");
    for (std::size_t i = 0; i < list->size(); ++i)
      s.counterFeatures.push_back(parseCounterFeature(c, (*list)[i], Checker::at("counterFeatures", i)));
  }

  // The VLAN memberships: each VLAN once, its members front-panel ports of the chips or LAGs of `lags`, each
  // once.
  void readVlanMembers(json const* list) {
    c.array(*list, "vlanMembers", "VLAN memberships");
    std::set<std::uint16_t> vlans;
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string const p = Checker::at("vlanMembers", i);
      json const& v = (*list)[i];
      c.object(v, p, {"vlan", "tagged", "untagged"});
      VlanMembersSpec m;
      json const& vlan = c.required(v, p, "vlan");
      m.vlan = static_cast<std::uint16_t>(c.uint(vlan, Checker::sub(p, "vlan"), 1, 4094));
      if (!vlans.insert(m.vlan).second)
        c.fail(vlan, Checker::sub(p, "vlan"), "VLAN " + std::to_string(m.vlan) + " is named twice",
               "each VLAN once");
      std::set<std::string> ports;
      for (auto const& [kind, out] : {std::pair<char const*, std::vector<std::string>*>{"tagged", &m.tagged},
                                      {"untagged", &m.untagged}}) {
        auto const it = v.find(kind);
        if (it == v.end()) continue;
        std::string const kp = Checker::sub(p, kind);
        c.array(*it, kp, "front-panel ports");
        for (std::size_t k = 0; k < it->size(); ++k) {
          std::string const port = c.nonEmptyText((*it)[k], Checker::at(kp, k));
          // A LAG's member carries the LAG's VLANs: no switchport membership of its own.
          interfaceOfAChip((*it)[k], Checker::at(kp, k), port, Take::portOrLag);
          memberOf.emplace(port, m.vlan);
          members.emplace(m.vlan, port);
          if (!ports.insert(port).second)
            c.fail((*it)[k], Checker::at(kp, k), port + " is named twice", "each member port once");
          if (out == &m.untagged) {
            auto const [native, fresh] = nativeOf.emplace(port, m.vlan);
            if (!fresh)
              c.fail((*it)[k], Checker::at(kp, k),
                     port + " is an untagged member of VLAN " + std::to_string(native->second) + " too",
                     "each port untagged in one VLAN, its native VLAN");
          }
          out->push_back(port);
        }
      }
      s.vlanMembers.push_back(std::move(m));
    }
  }

  // Learning per port: front-panel ports of the chips, each once.
  void readPortLearning(json const* list) {
    c.array(*list, "portLearning", "ports' learning");
    std::set<std::string> ports;
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string const p = Checker::at("portLearning", i);
      PortLearningStep const& l = s.portLearning.emplace_back(PortLearningStep::read(c, (*list)[i], p));
      interfaceOfAChip((*list)[i].at("interface"), Checker::sub(p, "interface"), l.interface,
                       Take::portOrLag);
      if (!ports.insert(l.interface).second)
        c.fail((*list)[i].at("interface"), Checker::sub(p, "interface"), l.interface + " is named twice",
               "each port once");
    }
  }

  void readVfiForwarding(json const* v) {
    if (!v->is_boolean()) c.fail(*v, "vfiForwarding", "found " + typeName(*v), "true or false");
    s.vfiForwarding = v->get<bool>();
  }

  // The virtual ports: only where the chips forward through VFIs, on interfaces of the chips, each interface
  // once and each number of one interface and kind (the chip layer maps a virtual port back to its
  // interface).
  void readVirtualPorts(json const* list) {
    c.array(*list, "virtualPorts", "interfaces' virtual ports");
    if (!s.vfiForwarding && !list->empty())
      c.fail(*list, "virtualPorts", "virtual ports on chips that do not forward through VFIs",
             "\"vfiForwarding\": true (the chip layer assigns virtual ports only then)");
    std::map<std::uint16_t, std::string> owner;  // virtual port -> "interface kind"
    std::set<std::string> interfaces;
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string const p = Checker::at("virtualPorts", i);
      json const& v = (*list)[i];
      VirtualPortSpec vp = parseVirtualPort(c, v, p);
      interfaceOfAChip(v.at("interface"), Checker::sub(p, "interface"), vp.interface, Take::portOrLag);
      if (!interfaces.insert(vp.interface).second)
        c.fail(v.at("interface"), Checker::sub(p, "interface"), vp.interface + " is named twice",
               "each interface once");
      for (auto const& [kind, number] : {std::pair{"native", vp.native}, std::pair{"tagged", vp.tagged}}) {
        if (number == 0xffff) continue;
        std::string const mine = vp.interface + " " + kind;
        auto const [it, fresh] = owner.emplace(number, mine);
        if (!fresh)
          c.fail(v.at(kind), Checker::sub(p, kind),
                 "virtual port " + std::to_string(number) + " is " + it->second + "'s",
                 "a virtual port no other interface or kind has");
      }
      s.virtualPorts.push_back(std::move(vp));
    }
  }

  void readSteps(json const* steps) {
    c.array(*steps, "steps", "steps");
    double reached = 0;  // seconds after the start
    for (std::size_t i = 0; i < steps->size(); ++i) {
      std::string p = Checker::at("steps", i);
      Step step = parseStep(c, (*steps)[i], p);
      StepBody const& body = step.body;
      if (auto const* chip = std::get_if<InsertChipStep>(&body)) portsOf[chip->module] = chip->ports;
      json const& record = (*steps)[i].at(stepKindName(step));
      std::string const rp = Checker::sub(p, stepKindName(step));
      // The interface a record names at `key` of its value: a front-panel port of no LAG, or a LAG.
      auto named = [&](char const* key, std::string const& intf, Take take = Take::portOrLag) {
        interfaceOfAChip(record.at(key), Checker::sub(rp, key), intf, take);
      };
      if (auto const* m = std::get_if<StaticMacStep>(&body)) named("interface", m->interface);
      if (auto const* d = std::get_if<PortDownStep>(&body))
        interfaceOfAChip(record, rp, d->interface, Take::anyPort);
      if (auto const* l = std::get_if<PortLearningStep>(&body)) named("interface", l->interface);
      if (auto const* f = std::get_if<FlushStep>(&body); f && !f->interface.empty())
        named("interface", f->interface);
      if (auto const* l = std::get_if<LagStep>(&body)) lagRecord(record, rp, *l);
      if (auto const* m = std::get_if<VlanMemberStep>(&body)) vlanMemberRecord(record, rp, *m);
      if (auto const* m = std::get_if<MlagStep>(&body)) mlagRecord(record, rp, *m);
      if (auto const* m = std::get_if<MlagInterfaceStep>(&body)) mlagInterfaceRecord(record, rp, *m);
      if (auto const* vni = std::get_if<VlanVniStep>(&body)) vniRecord(record, rp, *vni);
      if (auto const* vni = std::get_if<VlanVniRemoveStep>(&body)) {
        bridged.erase(vni->vlan);
        vniOf.erase(vni->vlan);
      }
      if (auto const* vtep = std::get_if<RemoteVtepStep>(&body)) hostsBridged(record, rp, *vtep);
      if (auto const* m = std::get_if<VlanMappingStep>(&body))
        named("interface", m->interface, Take::anyPortOrLag);
      if (auto const* m = std::get_if<RemoveVlanMappingStep>(&body))
        named("interface", m->interface, Take::anyPortOrLag);
      if (auto const* sub = std::get_if<SubInterfaceStep>(&body)) {
        named("parent", sub->parent);
        subInterfaceRecord(record, rp, *sub);
      }
      if (auto const* sub = std::get_if<RemoveSubInterfaceStep>(&body)) {
        named("parent", sub->parent);
        subInterfacesMade.erase(sub->name());
      }
      if (auto const* g = std::get_if<McastGroupStep>(&body)) groupMembers(record, rp, *g);
      if (auto const* g = std::get_if<AddMcastMemberStep>(&body)) groupMembers(record, rp, *g);
      if (auto const* f = std::get_if<FlowRuleStep>(&body)) named("interface", f->interface);
      if (auto const* f = std::get_if<FlowPortGroupStep>(&body)) {
        for (std::size_t k = 0; k < f->ports.size(); ++k) {
          std::string const pp = Checker::at(Checker::sub(rp, "ports"), k);
          interfaceOfAChip(record.at("ports").at(k), pp, f->ports[k], Take::anyPort);
        }
      }
      if (auto const* t = std::get_if<TrafficStep>(&body)) {
        auto const chip = portsOf.find(t->module);
        if (chip == portsOf.end()) {
          std::string modules;
          for (auto const& [m, n] : portsOf) modules += (modules.empty() ? "" : ", ") + std::to_string(m);
          c.fail((*steps)[i].at("traffic").at("module"), Checker::sub(Checker::sub(p, "traffic"), "module"),
                 "no chip is module " + std::to_string(t->module),
                 modules.empty() ? std::string("a chip to offer frames to (there is none)")
                                 : "the module of a chip (" + modules + ")");
        } else if (t->vlan == 0 && t->port <= chip->second) {
          // An untagged frame is classified into the native VLAN of its port, or of the LAG it is in.
          std::string const port = portInterface(t->module, t->port);
          std::string const lag = lagOf(port);
          std::string const intf = lag.empty() ? port : lag;
          if (!nativeOf.count(intf))
            c.fail((*steps)[i].at("traffic").at("vlan"), Checker::sub(Checker::sub(p, "traffic"), "vlan"),
                   "an untagged frame on " + port +
                       (lag.empty() ? ", which" : " (a member of " + lag + "), and " + lag) +
                       " has no native VLAN: it is an untagged member of no VLAN in vlanMembers",
                   "a VLAN from 1 to 4094, or 0 on a port whose interface is an untagged member of a VLAN");
        } else if (t->port > chip->second) {
          std::string const module = std::to_string(t->module);
          c.fail((*steps)[i].at("traffic").at("port"), Checker::sub(Checker::sub(p, "traffic"), "port"),
                 "chip " + module + " has no port " + std::to_string(t->port),
                 chip->second == 0
                     ? "traffic on a chip that has ports"
                     : "a port of chip " + module + ", from 1 to " + std::to_string(chip->second));
        }
      }
      if (step.at >= 0) {
        if (step.at < reached) {
          std::ostringstream what, want;
          what << "\"at\" " << step.at << " lies before " << reached << ", which the steps before reach";
          want << "a time of at least " << reached;
          c.fail((*steps)[i].at("at"), Checker::sub(p, "at"), what.str(), want.str());
        }
        reached = step.at;
      }
      if (auto const* a = std::get_if<AdvanceStep>(&body)) reached += a->seconds;
      s.steps.push_back(std::move(step));
    }
  }
};

// The keys of a scenario's object and their readers, in the order they are read: a key's records are checked
// against what those before it hold.
struct StartKeyRow {
  char const* key;
  void (ScenarioReading::*read)(json const* v);
};
constexpr StartKeyRow kStartKeys[] = {
    {"name", &ScenarioReading::readName},
    {"about", &ScenarioReading::readAbout},
    {"start", &ScenarioReading::readStart},
    {"chips", &ScenarioReading::readChips},
    {"lags", &ScenarioReading::readLags},
    {"staticMacs", &ScenarioReading::readStaticMacs},
    {"mcastGroups", &ScenarioReading::readMcastGroups},
    {"vlanMappings", &ScenarioReading::readVlanMappings},
    {"mlag", &ScenarioReading::readMlag},
    {"mlagInterfaces", &ScenarioReading::readMlagInterfaces},
    {"vxlan", &ScenarioReading::readVxlan},
    {"subInterfaces", &ScenarioReading::readSubInterfaces},
    {"flowRules", &ScenarioReading::readFlowRules},
    {"flowPortGroups", &ScenarioReading::readFlowPortGroups},
    {"counterFeatures", &ScenarioReading::readCounterFeatures},
    {"vlanMembers", &ScenarioReading::readVlanMembers},
    {"portLearning", &ScenarioReading::readPortLearning},
    {"vfiForwarding", &ScenarioReading::readVfiForwarding},
    {"virtualPorts", &ScenarioReading::readVirtualPorts},
    {"steps", &ScenarioReading::readSteps},
};

}  // namespace

Scenario parseScenarioText(std::string const& text, std::string const& file) {
  checkNesting(text, file);
  json doc;
  try {
    doc = json::parse(text);
  } catch (json::parse_error const& e) {
    // The parser's own words after its position prefix: "syntax error while parsing object - ...".
    std::string what = e.what();
    auto colon = what.find(": ", what.find("column"));
    what = colon == std::string::npos ? what : what.substr(colon + 2);
    std::string expected;
    auto exp = what.find("; expected ");
    if (exp != std::string::npos) {
      expected = what.substr(exp + 11);
      what = what.substr(0, exp);
    } else {
      expected = "well-formed JSON";
    }
    // Line and column of the byte the parser stopped at.
    throw ScenarioError(file, placeOfByte(text, e.byte == 0 ? 0 : e.byte - 1), what, expected);
  } catch (json::out_of_range const& e) {
    // A number too large for any number type ("number overflow parsing '1e999'"): named where it stands.
    std::string what = e.what();
    auto open = what.find('\''), close = what.rfind('\'');
    std::string number =
        open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
    std::size_t at = number.empty() ? std::string::npos : text.find(number);
    throw ScenarioError(file, at == std::string::npos ? Place{} : placeOfByte(text, at),
                        "found the number " + number + ", too large to hold", "a number below 1.8e308");
  } catch (json::exception const& e) {
    throw ScenarioError(file, Place{}, e.what(), "well-formed JSON");
  }
  PlaceIndex index(text, doc);
  Checker c(file, index);
  std::set<std::string> keys;
  for (StartKeyRow const& k : kStartKeys) keys.insert(k.key);
  c.object(doc, "", keys);
  Scenario s;
  s.file = file;
  s.name = baseName(file);
  ScenarioReading reading{c, s};
  for (StartKeyRow const& k : kStartKeys) {
    if (auto it = doc.find(k.key); it != doc.end()) (reading.*k.read)(&*it);
  }
  return s;
}

Scenario parseScenarioFile(std::string const& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw ScenarioError(path, Place{}, "is a folder", "a scenario file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path, Place{}, "cannot be read", "a readable scenario file");
  std::stringstream buf;
  buf << in.rdbuf();
  return parseScenarioText(buf.str(), path);
}

}  // namespace KeldaHost
