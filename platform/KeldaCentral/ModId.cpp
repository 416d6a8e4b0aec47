#include "KeldaCentral/ModId.h"

#include "Qit/Exception.h"

namespace KeldaCentral {

void ModId::throwOutOfRange() {
  Qit::throwRangeException("ModId::value < ModId::min or > ModId::null not allowed");
}

ModId ModId::fromString(std::string const& text) {
  if (text.empty() || text.size() > 10) Qit::throwRangeException("invalid ModId: " + text);
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') Qit::throwRangeException("invalid ModId: " + text);
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > null()) throwOutOfRange();
  return ModId(static_cast<std::uint32_t>(v));
}

std::ostream& operator<<(std::ostream& os, ModId const& v) { return os << v.value(); }

Qit::String8 valueToStrep(ModId const& v) { return std::to_string(v.value()); }

ModId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, ModId* out) {
  unsigned long long n = Qit::sequenceToValue(it, end, static_cast<unsigned long long*>(nullptr));
  if (n > ModId::null()) ModId::throwOutOfRange();
  ModId v(static_cast<std::uint32_t>(n));
  if (out) *out = v;
  return v;
}

}  // namespace KeldaCentral
