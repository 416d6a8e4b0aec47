// The central chip library's keys and results of remote tunnel endpoints, and the forwarding library's
// software tunnel group id that names them.
//
//   Ozo::SwTunnelGroupId               the software id of one tunnel endpoint or endpoint group (a 32-bit
//                                      number; 0 is none); prints and reads as its number
//   KeldaCentral::RemoteVtepKey        one remote VTEP (kind 1) or VTEP group (any other kind): its kind,
//                                      its address and its tunnel group id; the default key is kind 1 with
//                                      every other field 0
//   KeldaCentral::RemoteVtepStatusEntry the SOURCE_VP index granted to a remote VTEP key (65535: none)
//   KeldaCentral::RemoteVirtualPort    a remote VTEP's virtual port as the VXLAN side hands it over
//
// Values of the framework, with its text forms, readers, comparison and hashes.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "KeldaCentral/KeldaPortTypes.h"
#include "Qit/Strep.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Records/Nexo.h"

namespace Ozo {

class SwTunnelGroupId {
 public:
  using qitPassByValue = void;
  SwTunnelGroupId() = default;
  SwTunnelGroupId(std::uint32_t value) : value_(value) {}
  std::uint32_t value() const { return value_; }
  std::size_t hash() const { return std::hash<std::uint32_t>()(value_); }
  friend bool operator==(SwTunnelGroupId, SwTunnelGroupId) = default;
  friend bool operator<(SwTunnelGroupId a, SwTunnelGroupId b) { return a.value_ < b.value_; }

 private:
  std::uint32_t value_ = 0;
};

inline Qit::String8 valueToStrep(SwTunnelGroupId const& v) { return std::to_string(v.value()); }
SwTunnelGroupId sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, SwTunnelGroupId* out);
inline std::ostream& operator<<(std::ostream& os, SwTunnelGroupId const& v) { return os << v.value(); }

}  // namespace Ozo

namespace std {
template <>
struct hash<Ozo::SwTunnelGroupId> {
  size_t operator()(Ozo::SwTunnelGroupId const& v) const noexcept { return v.hash(); }
};
}  // namespace std

namespace KeldaCentral {

class RemoteVtepKey : public Qit::Value {
 public:
  // The kind of a single remote VTEP; every other kind is a VTEP group.
  static constexpr Qit::U8 singleVtep = 1;
#define KELDA_REMOTE_VTEP_KEY_ATTRS(A)            \
  A(SCALAR, kind, Kind, Qit::U8, 1)               \
  A(SCALAR, vtepAddr, VtepAddr, ::Nexo::IpAddr, ) \
  A(SCALAR, tunnelGroupId, TunnelGroupId, ::Ozo::SwTunnelGroupId, )
  QIT_VALUE(RemoteVtepKey, Qit::Value, "KeldaCentral::RemoteVtepKey", KELDA_REMOTE_VTEP_KEY_ATTRS)
#undef KELDA_REMOTE_VTEP_KEY_ATTRS
  // The key of the single VTEP at `addr`: kind 1, every other field 0.
  static RemoteVtepKey single(Nexo::IpAddr addr) { return RemoteVtepKey(singleVtep, addr, {}); }
};

class RemoteVtepStatusEntry : public Qit::Value {
 public:
#define KELDA_REMOTE_VTEP_STATUS_ENTRY_ATTRS(A)                            \
  A(SCALAR, remoteVtepKey, RemoteVtepKey, ::KeldaCentral::RemoteVtepKey, ) \
  A(SCALAR, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, )
  QIT_VALUE(RemoteVtepStatusEntry, Qit::Value, "KeldaCentral::RemoteVtepStatusEntry",
            KELDA_REMOTE_VTEP_STATUS_ENTRY_ATTRS)
#undef KELDA_REMOTE_VTEP_STATUS_ENTRY_ATTRS
  bool operator!() const { return *this == RemoteVtepStatusEntry(); }
};

class RemoteVirtualPort : public Qit::Value {
 public:
#define KELDA_REMOTE_VIRTUAL_PORT_ATTRS(A)                                 \
  A(SCALAR, remoteVtepKey, RemoteVtepKey, ::KeldaCentral::RemoteVtepKey, ) \
  A(SCALAR, virtualPort, VirtualPort, ::KeldaCentral::VirtualPort, )
  QIT_VALUE(RemoteVirtualPort, Qit::Value, "KeldaCentral::RemoteVirtualPort", KELDA_REMOTE_VIRTUAL_PORT_ATTRS)
#undef KELDA_REMOTE_VIRTUAL_PORT_ATTRS
};

}  // namespace KeldaCentral
