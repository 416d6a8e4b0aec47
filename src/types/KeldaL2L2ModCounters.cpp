#include "types/KeldaL2L2ModCounters.h"

#include <sstream>

#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaL2 {

L2ModCounters::L2ModCounters(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  Qit::parseValueText("KeldaL2::L2ModCounters", pos, end, [&](Qit::String8 const& name) {
#define KELDAL2_COUNTER(n)           \
  if (name == #n) {                  \
    Qit::readValue(pos, end, &n##_); \
    return true;                     \
  }
    KELDAL2_L2MOD_COUNTERS(KELDAL2_COUNTER)
#undef KELDAL2_COUNTER
    return false;
  });
}

std::vector<reflect::Row<L2ModCounters>> const& L2ModCounters::qitRows() {
  using C = L2ModCounters;
  static std::vector<reflect::Row<C>> const rows = [] {
    std::vector<reflect::Row<C>> r;
    Qit::AttributeId id = 2;
#define KELDAL2_COUNTER(n)                                               \
  r.push_back({#n, id++, reflect::reader<C>([](C& c) { return c.n(); }), \
               reflect::setter<C, std::uint32_t>(#n, [](C& c, std::uint32_t v) { c.n##Is(v); })});
    KELDAL2_L2MOD_COUNTERS(KELDAL2_COUNTER)
#undef KELDAL2_COUNTER
    return r;
  }();
  return rows;
}

std::ostream& operator<<(std::ostream& os, L2ModCounters const& v) {
  char const* sep = "Value('KeldaL2::L2ModCounters', ** {";
#define KELDAL2_COUNTER(n)            \
  os << sep << "'" #n "': " << v.n(); \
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

L2ModCounters L2ModCounters::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "L2ModCounters", 11);
  std::size_t i = 0;
  L2ModCounters c;
#define KELDAL2_COUNTER_ARG(name)               \
  c.name##Is(a.at<std::uint32_t>(i, #name, 0)); \
  ++i;
  KELDAL2_L2MOD_COUNTERS(KELDAL2_COUNTER_ARG)
#undef KELDAL2_COUNTER_ARG
  return c;
}

}  // namespace KeldaL2

QIT_DEFINE_VALUE_TYPE(KeldaL2::L2ModCounters, "KeldaL2::L2ModCounters", "")
