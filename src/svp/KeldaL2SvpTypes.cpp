#include "svp/KeldaL2SvpTypes.h"

#include <cstdint>

#include "Qit/QitType.h"
#include "common/KeldaL2TypeName.h"
#include "svp/KeldaL2SvpRecords.h"

// The key, the five entries and the two records are registered under their short names as well as their
// full ones: tools name them either way.
QIT_DEFINE_VALUE_TYPE(KeldaL2::PortTagKey, "KeldaL2::PortTagKey", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::PortTagKey, "PortTagKey", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EdgeVportConfigEntry, "KeldaL2::EdgeVportConfigEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EdgeVportConfigEntry, "EdgeVportConfigEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EdgeVportStatusEntry, "KeldaL2::EdgeVportStatusEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::EdgeVportStatusEntry, "EdgeVportStatusEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiEdgeVportConfigEntry, "KeldaL2::VfiEdgeVportConfigEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiEdgeVportConfigEntry, "VfiEdgeVportConfigEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiEdgeVportStatusEntry, "KeldaL2::VfiEdgeVportStatusEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::VfiEdgeVportStatusEntry, "VfiEdgeVportStatusEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::RemoteVtepConfigEntry, "KeldaL2::RemoteVtepConfigEntry", "")
QIT_DEFINE_VALUE_TYPE(KeldaL2::RemoteVtepConfigEntry, "RemoteVtepConfigEntry", "")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SvpConfig, "KeldaL2::SvpConfig", "Qit::PtrInterface")
QIT_DEFINE_PLAIN_TYPE(KeldaL2::SvpStatus, "KeldaL2::SvpStatus", "Qit::PtrInterface")
KELDAL2_TYPE_NAME(KeldaL2::SvpConfig, "SvpConfig", "Qit::PtrInterface")
KELDAL2_TYPE_NAME(KeldaL2::SvpStatus, "SvpStatus", "Qit::PtrInterface")

namespace KeldaL2 {

Qit::U32 oneAtATimeHash(unsigned char const* bytes, std::size_t n) noexcept {
  Qit::U32 h = 0;
  for (std::size_t i = 0; i < n; ++i) {
    h += bytes[i];
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

Qit::U32 PortTagKey::hash() const noexcept {
  // The port's stored bytes: the interface id is one word (its interned name; the empty id is 0), taken
  // as 64 bits, least significant byte first, then the tag.
  std::uint64_t const word = reinterpret_cast<std::uintptr_t>(port_.empty() ? nullptr : &port_.stringValue());
  unsigned char bytes[9];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
  bytes[8] = tag_ ? 1 : 0;
  return oneAtATimeHash(bytes, sizeof bytes);
}

Qit::Ptr<SvpConfig> svpConfigFactory() { return new SvpConfig(); }
Qit::Ptr<SvpStatus> svpStatusFactory() { return new SvpStatus(); }

}  // namespace KeldaL2
