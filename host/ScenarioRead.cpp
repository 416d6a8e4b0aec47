/*
 * Turns the values of a parsed JSON scenario into typed records and refuses, at its own place, a
 * value that breaks the rules for its record. The parsers share one course: the keys a record may
 * hold go to Checker::object, needed keys come through Checker::required, and an optional key that
 * is absent leaves the record's default standing. They are handed the path of their value and
 * extend it with Checker::sub or Checker::at before reading deeper, so that a refusal points at
 * the inner value. No state outlives a call, so rules that span several records, such as a port in
 * two LAGs, are not checked here.
 */
#include "ScenarioRead.h"

#include <cstdio>

#include "KeldaCentral/KeldaChipModels.h"

namespace KeldaHost {

// Words a value for the "found ..." half of a refusal. Scalars are shown with their content and
// containers only by kind, so a large array cannot flood the message. dump() gives a text its
// quotes and escapes: a wrong MAC reads as: the text "xyz", and a VLAN as: the number 5000.
std::string typeName(json const& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "the number " + v.dump();
    case json::value_t::string:
      return "the text " + v.dump();
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "a value";
  }
}

// Reads the MAC as a 48-bit number with the first byte on top: "00:1c:73:00:00:01" gives
// 0x001c73000001. Bits 40 to 47 are therefore the first byte, which the multicast tests of the
// other parsers depend on. The all-zero MAC and group addresses pass here; callers that do not
// want them refuse them.
std::uint64_t parseMac(Checker const& c, json const& v, std::string const& path) {
  std::string const t = c.text(v, path);
  std::uint64_t mac = 0;
  // The length is settled before the loop, which ends at the first bad character, so t[i] is not
  // read past the end for a short text.
  bool ok = t.size() == 17;
  for (std::size_t i = 0; ok && i < 17; ++i) {
    char const ch = t[i];
    // Positions 2, 5, 8, 11 and 14 must hold colons; the other twelve hold one hex digit each, in
    // either case.
    if (i % 3 == 2) {
      ok = ch == ':';
      continue;
    }
    int const d = ch >= '0' && ch <= '9'   ? ch - '0'
                  : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                           : -1;
    ok = d >= 0;
    // Each digit pushes the earlier ones up by four bits. A bad digit (-1) is replaced by 0
    // because its cast would set all 64 bits; the result is refused below in any case.
    mac = mac << 4 | static_cast<std::uint64_t>(d < 0 ? 0 : d);
  }
  if (!ok) c.fail(v, path, "found " + typeName(v), "a MAC address as \"00:1c:73:00:00:01\"");
  return mac;
}

// Callers choose the lower bound, since a few places take VLAN 0; the upper bound is 4094 for all
// of them. Within that range the cast to 16 bits loses nothing.
std::uint16_t parseVlan(Checker const& c, json const& v, std::string const& path, std::uint32_t lo) {
  return static_cast<std::uint16_t>(c.uint(v, path, lo, 4094));
}

// Both keys are optional, so an empty object is accepted and yields a default MlagSpec. An empty
// "peerLink" is accepted too, which is why it is read with text and not with nonEmptyText.
MlagSpec parseMlag(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"state", "peerLink"});
  MlagSpec m;
  if (auto it = v.find("state"); it != v.end()) m.state = c.uint(*it, Checker::sub(path, "state"), 0, 15);
  if (auto it = v.find("peerLink"); it != v.end()) m.peerLink = c.text(*it, Checker::sub(path, "peerLink"));
  return m;
}

// Both keys are needed, but an empty "ports" list is not refused here: it is how a scenario says
// that the interface goes.
MlagInterfaceSpec parseMlagInterface(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"interface", "ports"});
  MlagInterfaceSpec m;
  m.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  json const& ports = c.required(v, path, "ports");
  c.array(ports, Checker::sub(path, "ports"), "front-panel ports");
  m.ports = c.texts(ports, Checker::sub(path, "ports"));
  return m;
}

std::uint32_t parseIpv4(Checker const& c, json const& v, std::string const& path, bool unicast) {
  std::string const want =
      unicast ? "a unicast IPv4 address as \"10.0.0.2\"" : "an IPv4 address as \"10.0.0.2\"";
  std::string const t = c.text(v, path);
  std::uint32_t address = 0;
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= t.size() || t[i] != '.') c.fail(v, path, "found " + typeName(v), want);
      ++i;
    }
    std::size_t const start = i;
    std::uint32_t n = 0;
    // Three digits at most are taken, so n stays below 1000 and cannot overflow. In "1000.0.0.1"
    // the fourth digit is left over, and the next part refuses it because it needs a dot there.
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 3)
      n = n * 10 + static_cast<std::uint32_t>(t[i++] - '0');
    // "0" alone is a valid part but "010" is not, as some readers of addresses take a leading zero
    // for octal. The test on i == start below catches an empty part, as in "10..0.2".
    bool const leadingZero = i - start > 1 && t[start] == '0';
    if (i == start || n > 255 || leadingZero) c.fail(v, path, "found " + typeName(v), want);
    address = address << 8 | n;
  }
  if (i != t.size()) c.fail(v, path, "found " + typeName(v), want);
  if (unicast && (address == 0 || address >> 28 == 0xe || address == 0xffffffffu))
    c.fail(v, path, "found " + typeName(v), want);
  return address;
}

// A removal names the VLAN alone, so "vni" is left out of its key set and the record's vni keeps
// its default. The upper bound 16777215 is 2^24 - 1, the largest number a 24-bit VNI can hold.
VlanVniSpec parseVlanVni(Checker const& c, json const& v, std::string const& path, bool removal) {
  VlanVniSpec m;
  if (removal) {
    c.object(v, path, {"vlan"});
  } else {
    c.object(v, path, {"vlan", "vni"});
    m.vni = c.uint(c.required(v, path, "vni"), Checker::sub(path, "vni"), 1, 16777215);
  }
  m.vlan = parseVlan(c, c.required(v, path, "vlan"), Checker::sub(path, "vlan"));
  return m;
}

// The address must be unicast, and "macs" must be present even when it is empty: an empty list
// withdraws the VTEP, so leaving the key out is not taken to mean the same.
RemoteVtepSpec parseRemoteVtep(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"address", "macs"});
  RemoteVtepSpec r;
  r.address = parseIpv4(c, c.required(v, path, "address"), Checker::sub(path, "address"), true);
  json const& macs = c.required(v, path, "macs");
  std::string const mp = Checker::sub(path, "macs");
  c.array(macs, mp, "hosts {\"vlan\", \"mac\"}");
  // A host is known by VLAN and MAC together: the same MAC in VLANs 10 and 20 is two hosts, while
  // the same pair twice is refused.
  std::set<std::pair<std::uint16_t, std::uint64_t>> seen;
  for (std::size_t i = 0; i < macs.size(); ++i) {
    std::string const p = Checker::at(mp, i);
    c.object(macs[i], p, {"vlan", "mac"});
    MacSpec m;
    m.vlan = parseVlan(c, c.required(macs[i], p, "vlan"), Checker::sub(p, "vlan"));
    json const& mac = c.required(macs[i], p, "mac");
    m.mac = parseMac(c, mac, Checker::sub(p, "mac"));
    // Bit 40 is the lowest bit of the first byte, which marks a group address: 01:00:5e:00:00:01
    // has it set, 00:1c:73:00:00:01 does not.
    if (m.mac >> 40 & 1)
      c.fail(mac, Checker::sub(p, "mac"), "found a multicast MAC", "a unicast MAC (first byte even)");
    if (!seen.insert({m.vlan, m.mac}).second)
      c.fail(macs[i], p, "the host is named twice", "each VLAN and MAC once");
    r.macs.push_back(m);
  }
  return r;
}

// Serves both the setting and the removal of a mapping. "tunnel" and "answer" are in the key set
// of a setting only, yet the code that reads them further down does not look at `removal`, so the
// key sets must keep that difference.
VlanMappingSpec parseVlanMapping(Checker const& c, json const& v, std::string const& path, bool removal) {
  if (removal) {
    c.object(v, path, {"interface", "vlan", "to", "direction"});
  } else {
    c.object(v, path, {"interface", "vlan", "to", "direction", "tunnel", "answer"});
  }
  VlanMappingSpec m;
  m.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  m.vlan = parseVlan(c, c.required(v, path, "vlan"), Checker::sub(path, "vlan"));
  // A new mapping must say where it leads. A removal may leave "to" out, unless the direction
  // turns out to be "both", which is checked once the direction is known.
  if (!removal || v.contains("to")) m.to = parseVlan(c, c.required(v, path, "to"), Checker::sub(path, "to"));
  if (auto it = v.find("direction"); it != v.end()) {
    std::string const p = Checker::sub(path, "direction");
    std::string const d = c.text(*it, p);
    if (d != "ingress" && d != "egress" && d != "both")
      c.fail(*it, p, "found " + typeName(*it), "\"ingress\", \"egress\" or \"both\"");
    // Each flag is cleared only by the opposite word: "ingress" gives true and false, "egress"
    // false and true, "both" true twice. Without the key the defaults of VlanMappingSpec decide,
    // and the check below works on those. For example, removing 10 to 20 with "both" needs "to":
    // 20, as the egress half is keyed by VLAN 20.
    m.ingress = d != "egress";
    m.egress = d != "ingress";
  }
  // Both ways, the egress mapping is keyed by the VLAN the ingress mapping translates to.
  if (removal && m.ingress && m.egress && !v.contains("to"))
    c.fail(v, path, "no \"to\" for the egress mapping back", "a key \"to\" with direction \"both\"");
  if (auto it = v.find("tunnel"); it != v.end()) {
    if (!it->is_boolean())
      c.fail(*it, Checker::sub(path, "tunnel"), "found " + typeName(*it), "true or false");
    m.tunnel = it->get<bool>();
  }
  if (auto it = v.find("answer"); it != v.end()) m.answer = c.uint(*it, Checker::sub(path, "answer"), 0, 4);
  return m;
}

// The kind of record decides the keys: a removal needs only what identifies the sub-interface, and
// "programmed" belongs to a step alone, because a start record has no outcome to compare. The
// lookup of "programmed" below is not tied to `r`, so it relies on these sets.
SubInterfaceSpec parseSubInterface(Checker const& c, json const& v, std::string const& path, Record r) {
  if (r == Record::removal) {
    c.object(v, path, {"parent", "tag"});
  } else if (r == Record::start) {
    c.object(v, path, {"parent", "tag", "internalVlan"});
  } else {
    c.object(v, path, {"parent", "tag", "internalVlan", "programmed"});
  }
  SubInterfaceSpec s;
  s.parent = c.nonEmptyText(c.required(v, path, "parent"), Checker::sub(path, "parent"));
  s.tag = parseVlan(c, c.required(v, path, "tag"), Checker::sub(path, "tag"));
  if (r != Record::removal)
    s.internalVlan = parseVlan(c, c.required(v, path, "internalVlan"), Checker::sub(path, "internalVlan"));
  if (auto it = v.find("programmed"); it != v.end()) {
    if (!it->is_boolean())
      c.fail(*it, Checker::sub(path, "programmed"), "found " + typeName(*it), "true or false");
    s.programmed = it->get<bool>();
  }
  return s;
}

// A rule is identified by its name, which is all a removal may give. "status" is an expected
// outcome and so is offered to steps only, not to rules present at the start.
FlowRuleSpec parseFlowRule(Checker const& c, json const& v, std::string const& path, Record r) {
  if (r == Record::removal) {
    c.object(v, path, {"name"});
  } else if (r == Record::start) {
    c.object(v, path, {"name", "interface", "vlan", "newVlan"});
  } else {
    c.object(v, path, {"name", "interface", "vlan", "newVlan", "status"});
  }
  FlowRuleSpec f;
  f.name = c.nonEmptyText(c.required(v, path, "name"), Checker::sub(path, "name"));
  // The remaining fields keep their defaults for a removal; asking for them would refuse each
  // valid one.
  if (r == Record::removal) return f;
  f.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  f.vlan = parseVlan(c, c.required(v, path, "vlan"), Checker::sub(path, "vlan"));
  f.newVlan = parseVlan(c, c.required(v, path, "newVlan"), Checker::sub(path, "newVlan"));
  if (auto it = v.find("status"); it != v.end()) {
    std::string const p = Checker::sub(path, "status");
    // The range lets 2 to 8 through, so the line after it is needed: a 5 passes here and is
    // refused there. Both give the same wording, so the author of a scenario sees one rule.
    f.status = c.uint(*it, p, 1, 9, "1 (programmed) or 9 (hardware error)");
    if (*f.status != 1 && *f.status != 9)
      c.fail(*it, p, "found " + typeName(*it), "1 (programmed) or 9 (hardware error)");
  }
  return f;
}

// Slice and flow together identify the group and are all a removal gives. Start records and steps
// take the same keys here, since neither has an expected outcome.
FlowPortGroupSpec parseFlowPortGroup(Checker const& c, json const& v, std::string const& path, Record r) {
  if (r == Record::removal) {
    c.object(v, path, {"slice", "flow"});
  } else {
    c.object(v, path, {"slice", "flow", "cookie", "ports", "classId"});
  }
  FlowPortGroupSpec f;
  f.slice = c.nonEmptyText(c.required(v, path, "slice"), Checker::sub(path, "slice"));
  f.flow = c.nonEmptyText(c.required(v, path, "flow"), Checker::sub(path, "flow"));
  if (r == Record::removal) return f;
  // The bound 1e15 lies below 2^53, up to which a double holds each whole number exactly, so
  // cookies in this range stay distinct when handled as numbers.
  f.cookie = c.number(c.required(v, path, "cookie"), Checker::sub(path, "cookie"), 0, 1e15);
  json const& ports = c.required(v, path, "ports");
  c.array(ports, Checker::sub(path, "ports"), "front-panel ports");
  f.ports = c.texts(ports, Checker::sub(path, "ports"));
  if (auto it = v.find("classId"); it != v.end()) {
    if (!it->is_boolean())
      c.fail(*it, Checker::sub(path, "classId"), "found " + typeName(*it), "true or false");
    f.classId = it->get<bool>();
  }
  return f;
}

// Takes a feature by name and files its numeric id beside it, so code that uses the record need
// not map names again. A further feature needs a branch here and its name in the refusal text. An
// unknown name is refused, so no record leaves with an id that does not belong to its feature.
CounterFeatureSpec parseCounterFeature(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"feature", "enabled"});
  CounterFeatureSpec f;
  std::string const p = Checker::sub(path, "feature");
  json const& feature = c.required(v, path, "feature");
  f.feature = c.text(feature, p);
  if (f.feature == "vxlanEncap") {
    f.id = 19;
  } else if (f.feature == "vxlanDecap") {
    f.id = 20;
  } else if (f.feature == "vtepDecap") {
    f.id = 24;
  } else {
    c.fail(feature, p, "found " + typeName(feature), "\"vxlanEncap\", \"vxlanDecap\" or \"vtepDecap\"");
  }
  if (auto it = v.find("enabled"); it != v.end()) {
    if (!it->is_boolean())
      c.fail(*it, Checker::sub(path, "enabled"), "found " + typeName(*it), "true or false");
    f.enabled = it->get<bool>();
  }
  return f;
}

// With an interface, this is a static MAC being configured and its address must be a unicast one.
// Without it, the record is only a key of VLAN and MAC, and neither the zero nor the multicast
// test applies.
MacSpec parseMacSpec(Checker const& c, json const& v, std::string const& path, bool withInterface) {
  if (withInterface) {
    c.object(v, path, {"vlan", "mac", "interface"});
  } else {
    c.object(v, path, {"vlan", "mac"});
  }
  MacSpec m;
  m.vlan = parseVlan(c, c.required(v, path, "vlan"), Checker::sub(path, "vlan"));
  json const& mac = c.required(v, path, "mac");
  m.mac = parseMac(c, mac, Checker::sub(path, "mac"));
  if (withInterface) {
    // A static MAC is a host's own address: never a group address nor the all-zero one.
    if (m.mac == 0)
      c.fail(mac, Checker::sub(path, "mac"), "found the all-zero MAC", "a unicast MAC of a host, not 0");
    if (m.mac >> 40 & 1)
      c.fail(mac, Checker::sub(path, "mac"), "found a multicast MAC", "a unicast MAC (first byte even)");
    m.interface = c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface"));
  }
  return m;
}

// One reader for the group records, which differ in how they name members: a single "interface", a
// list "interfaces", or none when the group is removed. The single member is stored as a list of
// one, so `interfaces` is the one field to read for each form.
McastGroupSpec parseGroup(Checker const& c, json const& v, std::string const& path, Members members,
                          bool withId) {
  std::set<std::string> keys{"vlan", "mac"};
  if (members == Members::one) keys.insert("interface");
  if (members == Members::list) keys.insert("interfaces");
  if (withId) keys.insert("id");
  c.object(v, path, keys);
  McastGroupSpec g;
  g.vlan = parseVlan(c, c.required(v, path, "vlan"), Checker::sub(path, "vlan"));
  std::string const mp = Checker::sub(path, "mac");
  json const& mac = c.required(v, path, "mac");
  g.mac = parseMac(c, mac, mp);
  // The reverse of the test on host MACs: here the lowest bit of the first byte must be set, so
  // 01:00:5e:00:00:01 passes and 00:1c:73:00:00:01 is refused.
  if (((g.mac >> 40) & 1u) == 0)
    c.fail(mac, mp, "found the unicast MAC " + mac.dump(),
           "a multicast MAC (first byte odd), as \"01:00:5e:00:00:01\"");
  if (members == Members::one)
    g.interfaces.push_back(c.nonEmptyText(c.required(v, path, "interface"), Checker::sub(path, "interface")));
  // An empty list is not refused here, so a group may stand without members; a name given twice is
  // refused, which keeps the list a set in the order of the file.
  if (members == Members::list) {
    std::string const ip = Checker::sub(path, "interfaces");
    json const& list = c.required(v, path, "interfaces");
    c.array(list, ip, "interfaces");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string const intf = c.nonEmptyText(list[i], Checker::at(ip, i));
      if (!seen.insert(intf).second)
        c.fail(list[i], Checker::at(ip, i), intf + " is named twice", "each member once");
      g.interfaces.push_back(intf);
    }
  }
  if (withId) {
    if (auto it = v.find("id"); it != v.end()) g.id = c.uint(*it, Checker::sub(path, "id"), 0, 65535);
  }
  return g;
}

// Reads a chip's "faults" key as well as a faults step. Only the step names a module; for a chip's
// own key the chip already says which one, so "module" is then no accepted key.
FaultSpec parseFaults(Checker const& c, json const& v, std::string const& path, bool withModule) {
  std::set<std::string> keys{"clear",  "errorNext",     "errorCode", "lostCompletions",
                             "errors", "changeEntries", "parity",    "detached"};
  if (withModule) keys.insert("module");
  c.object(v, path, keys);
  // A record that would do nothing is refused, as it is most likely a slip: {} always, and
  // {"module": 3} in a step, where the module alone is no fault.
  if (v.empty() || (withModule && v.size() == 1 && v.contains("module")))
    c.fail(v, path, "found nothing to arm", "at least one fault, or \"clear\"");
  FaultSpec f;
  if (withModule) f.module = c.uint(c.required(v, path, "module"), Checker::sub(path, "module"), 0, 63);
  // Reports whether the key was present and puts its value in `out`, so that a caller can tell
  // false from absent; `out` is untouched when the key is missing.
  auto flag = [&](char const* key, bool& out) {
    auto it = v.find(key);
    if (it == v.end()) return false;
    if (!it->is_boolean()) c.fail(*it, Checker::sub(path, key), "found " + typeName(*it), "true or false");
    out = it->get<bool>();
    return true;
  };
  flag("clear", f.clear);
  bool detached = false;
  // Set only when the key is there: "detached": false is an order to attach the chip again, while
  // no key leaves its state alone.
  if (flag("detached", detached)) f.detached = detached;
  if (auto it = v.find("errorNext"); it != v.end())
    f.errorNext = c.uint(*it, Checker::sub(path, "errorNext"), 0, 1000000);
  if (auto it = v.find("errorCode"); it != v.end())
    f.errorNextCode = static_cast<std::uint8_t>(c.uint(*it, Checker::sub(path, "errorCode"), 1, 15));
  if (auto it = v.find("lostCompletions"); it != v.end())
    f.lostCompletions = c.uint(*it, Checker::sub(path, "lostCompletions"), 0, 1000000);
  if (auto it = v.find("errors"); it != v.end()) {
    std::string const p = Checker::sub(path, "errors");
    c.array(*it, p, "error places");
    for (std::size_t i = 0; i < it->size(); ++i) {
      json const& e = (*it)[i];
      std::string const ep = Checker::at(p, i);
      c.object(e, ep, {"memory", "index", "entries", "register", "address", "code", "writesOnly"});
      FaultSpec::Errors err;
      // Counts how many ways of naming a place were used. Exactly one may be given, which the
      // branches below depend on: when neither "address" nor "register" is found, "memory" must be
      // there and e.at("memory") cannot throw.
      int const places = int(e.contains("memory")) + int(e.contains("register")) + int(e.contains("address"));
      if (places != 1)
        c.fail(e, ep, places == 0 ? "no place" : "more than one place",
               "one of a \"memory\" (with \"index\" and \"entries\" as needed), a \"register\" or an "
               "\"address\"");
      if (!e.contains("memory")) {
        // An index or a number of entries has a meaning only inside a memory. Without this check
        // {"address": 64, "index": 2} would be accepted and its index dropped without a word.
        for (char const* k : {"index", "entries"}) {
          if (e.contains(k))
            c.failKey(e.at(k), Checker::sub(ep, k), std::string("\"") + k + "\" without a \"memory\"",
                      "\"" + std::string(k) + "\" only with a \"memory\"");
        }
      }
      if (auto x = e.find("address"); x != e.end()) {
        err.address = c.uint(*x, Checker::sub(ep, "address"), 0, 0xffffffffu);
      } else if (auto r = e.find("register"); r != e.end()) {
        err.reg = c.nonEmptyText(*r, Checker::sub(ep, "register"));
      } else {
        err.memory = c.nonEmptyText(e.at("memory"), Checker::sub(ep, "memory"));
        if (auto x = e.find("index"); x != e.end())
          err.index = c.uint(*x, Checker::sub(ep, "index"), 0, 0xffffffffu);
        if (auto x = e.find("entries"); x != e.end())
          err.entries = c.uint(*x, Checker::sub(ep, "entries"), 1, 0xffffffffu);
      }
      if (auto x = e.find("code"); x != e.end())
        err.code = static_cast<std::uint8_t>(c.uint(*x, Checker::sub(ep, "code"), 1, 15));
      if (auto x = e.find("writesOnly"); x != e.end()) {
        if (!x->is_boolean())
          c.fail(*x, Checker::sub(ep, "writesOnly"), "found " + typeName(*x), "true or false");
        err.writesOnly = x->get<bool>();
      }
      f.errors.push_back(std::move(err));
    }
  }
  if (auto it = v.find("parity"); it != v.end()) {
    std::string const p = Checker::sub(path, "parity");
    c.array(*it, p, "damaged entries");
    for (std::size_t i = 0; i < it->size(); ++i) {
      json const& e = (*it)[i];
      std::string const ep = Checker::at(p, i);
      c.object(e, ep, {"memory", "index", "vlan", "mac"});
      FaultSpec::Parity par;
      if (auto x = e.find("memory"); x != e.end()) {
        par.memory = c.text(*x, Checker::sub(ep, "memory"));
        if (par.memory != "l2Entry" && par.memory != "l2EntryEccOnly")
          c.fail(*x, Checker::sub(ep, "memory"), "found " + typeName(*x),
                 "\"l2Entry\" or \"l2EntryEccOnly\"");
      }
      // Either key chooses the form that finds the entry by content, and then both are required:
      // {"vlan": 10} alone is refused for its missing "mac". Without them "index" is required, so
      // a damaged entry is named in exactly one way.
      if (e.contains("vlan") || e.contains("mac")) {
        if (e.contains("index"))
          c.failKey(e.at("index"), Checker::sub(ep, "index"), "\"index\" beside a VLAN and MAC",
                    "an \"index\", or the \"vlan\" and \"mac\" of the entry");
        MacSpec m;
        // The lower bound is given as 0 here, unlike the other VLANs in these records, so an entry
        // in VLAN 0 can be damaged too.
        m.vlan = parseVlan(c, c.required(e, ep, "vlan"), Checker::sub(ep, "vlan"), 0);
        m.mac = parseMac(c, c.required(e, ep, "mac"), Checker::sub(ep, "mac"));
        par.mac = m;
      } else {
        par.index = c.uint(c.required(e, ep, "index"), Checker::sub(ep, "index"), 0, 0xffffffffu);
      }
      f.parity.push_back(par);
    }
  }
  if (auto it = v.find("changeEntries"); it != v.end()) {
    std::string const p = Checker::sub(path, "changeEntries");
    c.array(*it, p, "changed entries");
    for (std::size_t i = 0; i < it->size(); ++i) {
      json const& e = (*it)[i];
      std::string const ep = Checker::at(p, i);
      c.object(e, ep, {"memory", "index", "words"});
      FaultSpec::Change ch;
      ch.memory = c.nonEmptyText(c.required(e, ep, "memory"), Checker::sub(ep, "memory"));
      ch.index = c.uint(c.required(e, ep, "index"), Checker::sub(ep, "index"), 0, 0xffffffffu);
      std::string const wp = Checker::sub(ep, "words");
      json const& words = c.required(e, ep, "words");
      c.array(words, wp, "32-bit words");
      // The length is checked before the words are read, so an overlong list is refused as a whole
      // and not at one of its words. An empty list passes.
      if (words.size() > 32)
        c.fail(words, wp, "found " + std::to_string(words.size()) + " words", "at most 32");
      for (std::size_t w = 0; w < words.size(); ++w)
        ch.words.push_back(c.uint(words[w], Checker::at(wp, w), 0, 0xffffffffu));
      f.changes.push_back(std::move(ch));
    }
  }
  return f;
}

// Checks a LAG by itself: the form of its name, its trunk range, and at least one member with none
// named twice. Whether another LAG holds the same trunk or port cannot be seen from here.
LagSpec parseLag(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"interface", "trunk", "members"});
  LagSpec lag;
  std::string const ip = Checker::sub(path, "interface");
  json const& intf = c.required(v, path, "interface");
  lag.interface = c.nonEmptyText(intf, ip);
  unsigned n = 0;
  char rest = 0;
  // The %c catches trailing text: "Port-Channel10x" converts two items, not one. Rebuilding the
  // name from n then refuses what %u lets through, such as "Port-Channel010" or "Port-Channel
  // +10", so that each LAG has one spelling and names can be compared as text.
  if (std::sscanf(lag.interface.c_str(), "Port-Channel%u%c", &n, &rest) != 1 ||
      lag.interface != "Port-Channel" + std::to_string(n))
    c.fail(intf, ip, "found " + typeName(intf), "a port-channel interface, as \"Port-Channel10\"");
  lag.trunk = c.uint(c.required(v, path, "trunk"), Checker::sub(path, "trunk"), 0, 1023);
  std::string const mp = Checker::sub(path, "members");
  json const& members = c.required(v, path, "members");
  c.array(members, mp, "member interfaces");
  if (members.empty()) c.fail(members, mp, "found an empty array", "at least one member interface");
  std::set<std::string> seen;
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::string const m = c.nonEmptyText(members[i], Checker::at(mp, i));
    if (!seen.insert(m).second)
      c.fail(members[i], Checker::at(mp, i), m + " is named twice", "each member once");
    lag.members.push_back(m);
  }
  return lag;
}

// Only "module" and "model" are required. The model is checked against the agent's own table and
// not just as a number, so an unplayable chip is refused while the file is read.
ChipSpec parseChip(Checker const& c, json const& v, std::string const& path) {
  c.object(v, path, {"module", "model", "hver", "genId", "ports", "faults"});
  ChipSpec chip;
  chip.module = c.uint(c.required(v, path, "module"), Checker::sub(path, "module"), 0, 63);
  std::string modelPath = Checker::sub(path, "model");
  json const& model = c.required(v, path, "model");
  chip.model = c.uint(model, modelPath, 0, 0xffffffffu);
  // A model the chip model table has but the agent stops on is refused as well, with the reason: the run
  // could not be played.
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chip.model);
  // This test must come before the next one, which dereferences `row`, and it relies on fail not
  // returning.
  if (!row) {
    c.fail(model, modelPath, "found the unsupported chip model " + model.dump(),
           "one of " + KeldaCentral::runnableChipModelList());
  }
  // chipModelStopsAgent gives the reason as text, or null for a model the agent runs on; the
  // reason is passed on in the message.
  if (char const* why = KeldaCentral::chipModelStopsAgent(*row)) {
    c.fail(model, modelPath, "found chip model " + model.dump() + ", on which the agent stops: " + why,
           "one of " + KeldaCentral::runnableChipModelList());
  }
  if (auto it = v.find("hver"); it != v.end()) chip.hver = c.uint(*it, Checker::sub(path, "hver"), 0, 15);
  if (auto it = v.find("genId"); it != v.end())
    chip.genId = c.uint(*it, Checker::sub(path, "genId"), 0, 0xffffffffu);
  if (auto it = v.find("ports"); it != v.end()) chip.ports = c.uint(*it, Checker::sub(path, "ports"), 0, 127);
  // Read with withModule false, so the faults belong to this chip and a "module" key inside them
  // is not among the accepted ones.
  if (auto it = v.find("faults"); it != v.end())
    chip.faults = parseFaults(c, *it, Checker::sub(path, "faults"), false);
  return chip;
}

}  // namespace KeldaHost
