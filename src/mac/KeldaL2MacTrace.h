// The trace facilities of the MAC road: "KeldaL2MacAddrSmHelper" (the module programmers, the MAC command
// queue manager, the FIFO event batcher and the aging clock), "KeldaL2T2MacAddrHelper" and
// "KeldaL2Hx4MacAddrHelper" (the chip-family programmers), "KeldaL2EventHandler" (the FIFO reader and event
// filter) and "KeldaL2Dot1xHelper" (the 802.1X hook).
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
inline Qit::TraceHandle& eventHandlerTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2EventHandler");
  return handle;
}
inline Qit::TraceHandle& dot1xTrace() {
  static Qit::TraceHandle& handle = Qit::TraceHandle::handle("KeldaL2Dot1xHelper");
  return handle;
}

}  // namespace KeldaL2
