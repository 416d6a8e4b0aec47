// The trace facilities of the MAC table programming: "KeldaL2MacAddrSmHelper" (the module programmers,
// the MAC command queue manager), "KeldaL2T2MacAddrHelper" and "KeldaL2Hx4MacAddrHelper" (the chip-family
// programmers).
#pragma once

#include "Qit/Trace.h"

namespace KeldaL2 {

inline Qit::TraceHandle& macTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2MacAddrSmHelper");
  return handle;
}
inline Qit::TraceHandle& t2MacTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2T2MacAddrHelper");
  return handle;
}
inline Qit::TraceHandle& hx4MacTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2Hx4MacAddrHelper");
  return handle;
}

}  // namespace KeldaL2
