/*
 * Turns VLAN ids, MAC-and-VLAN keys and entry types into text and back. Plain decimal text goes
 * through parseDecimal, the framework's text form through sequenceToValue. A VLAN id read alone is
 * range-checked by its constructor, while one inside a key is checked for width only.
 */
#include "Records/Bridging.h"

#include "Qit/Exception.h"
#include "Qit/Value.h"

namespace Bridging {
namespace {

bool parseDecimal(std::string const& text, std::uint64_t* out) {
  // Ten digits at most keep the sum far inside 64 bits; leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *out = v;
  return true;
}

// Each attribute rebuilds the pair around the half already read, so the two may come in either
// order.
bool macVlanPairAttr(MacVlanPair* pair, Qit::String8 const& name, Qit::StrIt& it, Qit::StrIt const& end) {
  if (name == "macAddr") {
    *pair = MacVlanPair(Nexo::sequenceToValue(it, end, static_cast<Nexo::EthAddr*>(nullptr)), pair->vlanId());
    return true;
  }
  if (name == "vlanId") {
    unsigned long long n = Qit::sequenceToValue(it, end, static_cast<unsigned long long*>(nullptr));
    // Only the 16-bit width is tested: 0 must pass for the all-zero key to read back.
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

void VlanId::throwOutOfRange() { Qit::throwRangeException("VlanId::value < 1 or > 4094 not allowed"); }

VlanId VlanId::fromString(std::string const& text) {
  std::uint64_t v = 0;
  if (!parseDecimal(text, &v)) Qit::throwRangeException("invalid VlanId: " + text);
  // Tested before the cast, which would cut 4294967297 down to 1, a valid id.
  if (v > 0xffffffffull) Qit::throwRangeException("VlanId::value < 1 or > 4094 not allowed");
  return VlanId(static_cast<std::uint32_t>(v));
}

std::ostream& operator<<(std::ostream& os, VlanId const& v) { return os << v.value(); }
std::ostream& operator<<(std::ostream& os, MacVlanPair const& v) { return os << v.stringValue(); }
EntryType entryTypeFromString(std::string const& text) {
  std::uint64_t v = 0;
  if (parseDecimal(text, &v)) {
    if (v > 0xffffffffull) Qit::throwRangeException("invalid EntryType: " + text);
    // A number without a name is kept as it is, and belongs to no kind.
    return static_cast<EntryType>(v);
  }
  return EntryTypeInstance(Qit::String8(text));
}

Qit::String8 valueToStrep(VlanId const& v) { return std::to_string(v.value()); }

VlanId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VlanId* out) {
  unsigned long long n = Qit::sequenceToValue(it, end, static_cast<unsigned long long*>(nullptr));
  // Too wide a number becomes 0, which the constructor refuses, instead of being cut to a value
  // that might pass.
  VlanId v(n > 0xffffffffull ? 0u : static_cast<std::uint32_t>(n));
  if (out) *out = v;
  return v;
}

Qit::String8 valueToStrep(MacVlanPair const& v) {
  return "Value('Bridging::MacVlanPair', ** {'macAddr': " + Nexo::valueToStrep(v.macAddr()) +
         ", 'vlanId': " + std::to_string(v.vlanId().value()) + "})";
}

MacVlanPair sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, MacVlanPair* out) {
  // Starts as the all-zero key; `out` is written only once the parse has succeeded.
  MacVlanPair v;
  Qit::parseValueText("Bridging::MacVlanPair", it, end, macVlanPairField, &v);
  if (out) *out = v;
  return v;
}

}  // namespace Bridging
