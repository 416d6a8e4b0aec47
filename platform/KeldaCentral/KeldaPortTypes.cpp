#include "KeldaCentral/KeldaPortTypes.h"

namespace KeldaCentral {

VirtualPort sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, VirtualPort* out) {
  VirtualPort const v(static_cast<std::uint16_t>(Qit::readUnsignedNumber(it, end, 0xffff)));
  if (out) *out = v;
  return v;
}

}  // namespace KeldaCentral
