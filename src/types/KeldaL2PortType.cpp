#include "types/KeldaL2PortType.h"

#include <array>

#include "Qit/QitType.h"
#include "Qit/Strep.h"

namespace KeldaL2 {

namespace {

constexpr std::array<char const*, 7> names = {"fpPort",   "trunkPort",  "cpuPort",   "vxlanPort",
                                              "dropPort", "recircPort", "fabricPort"};

}  // namespace

std::string stringValue(PortType v) {
  auto const n = static_cast<std::uint32_t>(v);
  if (n < names.size()) return names[n];
  return "PortType(" + std::to_string(static_cast<int>(n)) + ")";
}

std::ostream& operator<<(std::ostream& os, PortType v) { return os << stringValue(v); }

Qit::String8 valueToStrep(PortType v) { return Qit::String8("'" + stringValue(v) + "'"); }

PortType PortTypeInstance(Qit::String8 const& name) {
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    if (name == names[i]) return static_cast<PortType>(i);
  }
  Qit::throwRangeException("PortType");
}

PortType PortTypeInstance(unsigned number) {
  if (number < names.size()) return static_cast<PortType>(number);
  Qit::throwRangeException("PortType");
}

PortType sequenceToValue(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end,
                         PortType*) {
  return PortTypeInstance(Qit::readOne<Qit::String8>(pos, end));
}

}  // namespace KeldaL2

QIT_DEFINE_ENUM_TYPE(KeldaL2::PortType, "KeldaL2::PortType", "")
