#include "KeldaCentral/KeldaModPort.h"

namespace KeldaCentral {

Qit::String8 valueToStrep(KeldaModPort const& v) {
  return Qit::String8("Value('KeldaCentral::KeldaModPort', ** {'modId': " + std::to_string(v.modId().value()) +
                      ", 'port': " + std::to_string(v.port()) + "})");
}

std::ostream& operator<<(std::ostream& os, KeldaModPort const& v) { return os << valueToStrep(v); }

}  // namespace KeldaCentral
