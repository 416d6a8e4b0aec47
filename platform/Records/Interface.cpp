/*
 * Converts an autonegotiation advertisement to and from text, as the decimal number of its
 * capability bits.
 */
#include "Records/Interface.h"

namespace Interface {

Qit::String8 valueToStrep(AutonegAdvertisement const& v) { return std::to_string(v.capabilities()); }

AutonegAdvertisement sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, AutonegAdvertisement* out) {
  unsigned long long const n = Qit::sequenceToValue(it, end, static_cast<unsigned long long*>(nullptr));
  // The number is parsed in a wider type so that 4294967296 is rejected here; the cast below alone
  // would turn it into 0.
  if (n > 0xffffffffull) Qit::throwRangeException("AutonegAdvertisement out of range");
  AutonegAdvertisement const v(static_cast<std::uint32_t>(n));
  if (out) *out = v;
  return v;
}

std::ostream& operator<<(std::ostream& os, AutonegAdvertisement const& v) { return os << v.capabilities(); }

}  // namespace Interface
