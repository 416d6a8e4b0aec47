#include "Records/Bridging.h"

#include "Qit/Exception.h"

namespace Bridging {
namespace {

bool parseDecimal(std::string const& text, std::uint64_t* out) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *out = v;
  return true;
}

struct Kind {
  char const* name;
  bool dynamic, configured, remote, peer, controller;
};
constexpr Kind kKinds[] = {
    {"learnedDynamicMac", true, false, false, false, false},
    {"authenticatedMac", true, false, false, false, false},
    {"routerMac", false, false, false, false, false},
    {"peerRouterMac", false, false, false, true, false},
    {"configuredStaticMac", false, true, false, false, false},
    {"peerDynamicMac", true, false, false, true, false},
    {"configuredSecureMac", false, true, false, false, false},
    {"peerStaticMac", false, true, false, true, false},
    {"learnedRemoteMac", true, false, true, false, false},
    {"configuredRemoteMac", false, true, true, false, false},
    {"receivedRemoteMac", false, false, true, false, true},
    {"peerLearnedRemoteMac", true, false, true, true, false},
    {"peerConfiguredRemoteMac", false, true, true, true, false},
};
constexpr std::uint32_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

Kind const* kind(EntryType t) { return t < kKindCount ? &kKinds[t] : nullptr; }

}  // namespace

VlanId::VlanId(std::uint32_t value) {
  if (value < min() || value > max()) Qit::throwRangeException("VlanId::value < 1 or > 4094 not allowed");
  value_ = static_cast<std::uint16_t>(value);
}

VlanId VlanId::fromString(std::string const& text) {
  std::uint64_t v = 0;
  if (!parseDecimal(text, &v)) Qit::throwRangeException("invalid VlanId: " + text);
  if (v > 0xffffffffull) Qit::throwRangeException("VlanId::value < 1 or > 4094 not allowed");
  return VlanId(static_cast<std::uint32_t>(v));
}

bool isEntryTypeDynamic(EntryType t) { return kind(t) && kind(t)->dynamic; }
bool isEntryTypeConfigured(EntryType t) { return kind(t) && kind(t)->configured; }
bool isEntryTypeRemote(EntryType t) { return kind(t) && kind(t)->remote; }
bool isEntryTypePeer(EntryType t) { return kind(t) && kind(t)->peer; }
bool isEntryTypeController(EntryType t) { return kind(t) && kind(t)->controller; }

std::string stringValue(EntryType t) {
  if (Kind const* k = kind(t)) return k->name;
  return "EntryType(" + std::to_string(static_cast<std::uint32_t>(t)) + ")";
}

EntryType entryTypeFromString(std::string const& text) {
  for (std::uint32_t i = 0; i < kKindCount; ++i) {
    if (text == kKinds[i].name) return static_cast<EntryType>(i);
  }
  std::uint64_t v = 0;
  if (!parseDecimal(text, &v) || v > 0xffffffffull) Qit::throwRangeException("invalid EntryType: " + text);
  return static_cast<EntryType>(v);
}

std::ostream& operator<<(std::ostream& os, VlanId const& v) { return os << v.value(); }
std::ostream& operator<<(std::ostream& os, MacVlanPair const& v) { return os << v.stringValue(); }
std::ostream& operator<<(std::ostream& os, EntryType t) { return os << stringValue(t); }

}  // namespace Bridging
