#include "KeldaCentral/RemoteVtep.h"

#include "Qit/QitType.h"

QIT_DEFINE_VALUE_TYPE(KeldaCentral::RemoteVtepKey, "KeldaCentral::RemoteVtepKey", "")
QIT_DEFINE_VALUE_TYPE(KeldaCentral::RemoteVtepStatusEntry, "KeldaCentral::RemoteVtepStatusEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaCentral::RemoteVirtualPort, "KeldaCentral::RemoteVirtualPort", "")

namespace Ozo {

SwTunnelGroupId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, SwTunnelGroupId* out) {
  SwTunnelGroupId const v(static_cast<std::uint32_t>(Qit::readUnsignedNumber(it, end, 0xffffffffu)));
  if (out) *out = v;
  return v;
}

}  // namespace Ozo
