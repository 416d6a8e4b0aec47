/*
 * Gives the multicast index its text parsing and stream output, and defines the Qit types of the
 * VXLAN exchange values and directories. Parsing and printing both use the plain number.
 */
#include "KeldaCentral/VxlanL3Dirs.h"

#include <ostream>

#include "Qit/Exception.h"

namespace KeldaCentral {

McIndex sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, McIndex* out) {
  unsigned long long n = Qit::sequenceToValue(it, end, static_cast<unsigned long long*>(nullptr));
  // The check runs on the wide number because the cast below would wrap: 65535 passes, while 65536
  // would otherwise turn into index 0. A rejected number leaves `out` unwritten.
  if (n > 0xffff) Qit::throwRangeException("McIndex::value > 65535 not allowed");
  McIndex v(static_cast<std::uint16_t>(n));
  // `out` may be null; the parsed index is returned either way.
  if (out) *out = v;
  return v;
}

std::ostream& operator<<(std::ostream& os, McIndex const& v) { return os << v.value(); }

}  // namespace KeldaCentral

QIT_DEFINE_VALUE_TYPE(KeldaCentral::VirtualPortInfo, "KeldaCentral::VirtualPortInfo", "")
QIT_DEFINE_VALUE_TYPE(KeldaCentral::VlanMapping, "KeldaCentral::VlanMapping", "")
QIT_DEFINE_VALUE_TYPE(KeldaCentral::VxlanL3StatusEntry, "KeldaCentral::VxlanL3StatusEntry", "")
QIT_DEFINE_TYPE_OF(KeldaCentral::VlanMappingDir, "KeldaCentral::VlanMappingDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::VlanMappingDir)
QIT_DEFINE_TYPE_OF(KeldaCentral::VirtualPortListDir, "KeldaCentral::VirtualPortListDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::VirtualPortListDir)
QIT_DEFINE_TYPE_OF(KeldaCentral::VlanSvpDir, "KeldaCentral::VlanSvpDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::VlanSvpDir)
QIT_DEFINE_TYPE_OF(KeldaCentral::VxlanL3StatusEntryDir, "KeldaCentral::VxlanL3StatusEntryDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(KeldaCentral::VxlanL3StatusEntryDir)
