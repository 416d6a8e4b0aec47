#include "types/KeldaL2Bitmap64.h"

#include <string>

#include "types/KeldaL2ValueText.h"

namespace KeldaL2 {

Bitmap64::Bitmap64(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  try {
    value_ = valueText::readUnsigned(pos, end, UINT64_MAX);
  } catch (Qit::RangeException const& e) {
    Qit::rethrowFromDeserializeAttr(e, "value");
  }
}

Qit::String8 valueToStrep(Bitmap64 const& v) { return Qit::String8(std::to_string(v.value())); }

std::ostream& operator<<(std::ostream& os, Bitmap64 const& v) { return os << v.value(); }

}  // namespace KeldaL2
