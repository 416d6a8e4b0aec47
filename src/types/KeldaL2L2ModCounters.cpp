#include "types/KeldaL2L2ModCounters.h"

#include <sstream>

#include "types/KeldaL2ValueText.h"

namespace KeldaL2 {

L2ModCounters::L2ModCounters(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  valueText::readValue(pos, end, "KeldaL2::L2ModCounters", "L2ModCounters", [&](std::string const& name) {
#define KELDAL2_COUNTER(n)                                       \
  if (name == #n) {                                              \
    n##_ = valueText::readNumber<std::uint32_t>(pos, end);       \
    return true;                                                 \
  }
    KELDAL2_L2MOD_COUNTERS(KELDAL2_COUNTER)
#undef KELDAL2_COUNTER
    return false;
  });
}

std::ostream& operator<<(std::ostream& os, L2ModCounters const& v) {
  char const* sep = "Value('KeldaL2::L2ModCounters', ** {";
#define KELDAL2_COUNTER(n)                      \
  os << sep << "'" #n "': " << v.n();           \
  sep = ", ";
  KELDAL2_L2MOD_COUNTERS(KELDAL2_COUNTER)
#undef KELDAL2_COUNTER
  return os << "})";
}

Qit::String8 valueToStrep(L2ModCounters const& v) {
  std::ostringstream os;
  os << v;
  return Qit::String8(os.str());
}

}  // namespace KeldaL2
