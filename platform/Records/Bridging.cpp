#include "Records/Bridging.h"

#include "Qit/Exception.h"
#include "Qit/Value.h"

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
  bool dynamic, configured, remote, peer, controller;
};
// By entry type number.
constexpr Kind kKinds[] = {
    {true, false, false, false, false},   // learnedDynamicMac
    {true, false, false, false, false},   // authenticatedMac
    {false, false, false, false, false},  // routerMac
    {false, false, false, true, false},   // peerRouterMac
    {false, true, false, false, false},   // configuredStaticMac
    {true, false, false, true, false},    // peerDynamicMac
    {false, true, false, false, false},   // configuredSecureMac
    {false, true, false, true, false},    // peerStaticMac
    {true, false, true, false, false},    // learnedRemoteMac
    {false, true, true, false, false},    // configuredRemoteMac
    {false, false, true, false, true},    // receivedRemoteMac
    {true, false, true, true, false},     // peerLearnedRemoteMac
    {false, true, true, true, false},     // peerConfiguredRemoteMac
};
constexpr std::uint32_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

Kind const* kind(EntryType t) { return t < kKindCount ? &kKinds[t] : nullptr; }

bool macVlanPairAttr(MacVlanPair* pair, Qit::String8 const& name, Qit::StrIt& it, Qit::StrIt const& end) {
  if (name == "macAddr") {
    *pair = MacVlanPair(Nexo::sequenceToValue(it, end, static_cast<Nexo::EthAddr*>(nullptr)), pair->vlanId());
    return true;
  }
  if (name == "vlanId") {
    unsigned long long n = Qit::sequenceToValue(it, end, static_cast<unsigned long long*>(nullptr));
    if (n > 0xffff) Qit::throwRangeException("VlanId::value < 1 or > 4094 not allowed");
    *pair = MacVlanPair(pair->macAddr(), VlanId::unchecked(static_cast<std::uint16_t>(n)));
    return true;
  }
  return false;
}

bool macVlanPairField(void* v, Qit::String8 const& name, Qit::StrIt& it, Qit::StrIt const& end) {
  try {
    return macVlanPairAttr(static_cast<MacVlanPair*>(v), name, it, end);
  } catch (Qit::RangeException const& e) {
    Qit::rethrowFromDeserializeAttr(e, name);
  }
}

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

std::ostream& operator<<(std::ostream& os, VlanId const& v) { return os << v.value(); }
std::ostream& operator<<(std::ostream& os, MacVlanPair const& v) { return os << v.stringValue(); }
EntryType entryTypeFromString(std::string const& text) {
  std::uint64_t v = 0;
  if (parseDecimal(text, &v)) {
    if (v > 0xffffffffull) Qit::throwRangeException("invalid EntryType: " + text);
    return static_cast<EntryType>(v);
  }
  return EntryTypeInstance(Qit::String8(text));
}

Qit::String8 valueToStrep(VlanId const& v) { return std::to_string(v.value()); }

VlanId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VlanId* out) {
  unsigned long long n = Qit::sequenceToValue(it, end, static_cast<unsigned long long*>(nullptr));
  VlanId v(n > 0xffffffffull ? 0u : static_cast<std::uint32_t>(n));
  if (out) *out = v;
  return v;
}

Qit::String8 valueToStrep(MacVlanPair const& v) {
  return "Value('Bridging::MacVlanPair', ** {'macAddr': " + Nexo::valueToStrep(v.macAddr()) +
         ", 'vlanId': " + std::to_string(v.vlanId().value()) + "})";
}

MacVlanPair sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, MacVlanPair* out) {
  MacVlanPair v;
  Qit::parseValueText("Bridging::MacVlanPair", it, end, macVlanPairField, &v);
  if (out) *out = v;
  return v;
}

}  // namespace Bridging
