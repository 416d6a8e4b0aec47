// The forwarding library's VTEP helper base (`OzoHelper::OzoHelperVtep`): the chip side's half of its
// tunnel endpoint handling, a named entity shared between the library's VTEP machine and the chip family.
//
// Requests and answers come in pairs of 32-bit counters: the library raises a "config" counter to ask for
// the work (hardware init and cleanup, data-path learning disable and enable) and the chip side answers by
// writing the matching "status" counter with the same value. Beside them: the UDP port asked and applied,
// whether the VXLAN controller client runs in layer-3 mode (a plain flag), the map from next-hop id to
// tunnel id, and whether unique generation ids are used (`useUniqGenId`; the chip family sets its own
// default at construction). Every attribute notifies its reactors on a change.
//
// The chip family's hooks are virtual: source-address updates, the verification hooks, the remote-VTEP
// limit, the tunnel and CPU source ports. The library's own working lies outside this system: tests and the
// host harness play its VTEP machine by writing the requests.
#pragma once

#include "Ozo/OzoHelperDot1x.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Records/Nexo.h"
#include "Records/VxlanVti.h"

namespace Ozo {

using OzoNextHopId = Qit::U32;
using OzoTunnelId = Qit::U32;

}  // namespace Ozo

namespace OzoHelper {

class OzoHelperVtep : public Ozo::OzoBaseHelper {
 public:
#define OZO_HELPER_VTEP_ATTRS(A)                                                               \
  A(COLL, nextHopIdToTunnelIdMap, NextHopIdToTunnelIdMap, ::Qit::HashMap, ::Ozo::OzoNextHopId, \
    ::Ozo::OzoTunnelId)                                                                        \
  A(SCALAR, hwInitConfig, HwInitConfig, ::Qit::U32, 0)                                         \
  A(SCALAR, hwInitStatus, HwInitStatus, ::Qit::U32, 0)                                         \
  A(SCALAR, hwCleanupConfig, HwCleanupConfig, ::Qit::U32, 0)                                   \
  A(SCALAR, hwCleanupStatus, HwCleanupStatus, ::Qit::U32, 0)                                   \
  A(SCALAR, useUniqGenId, UseUniqGenId, bool, false)                                           \
  A(SCALAR, udpPortConfig, UdpPortConfig, ::Nexo::UdpPort, 0)                                  \
  A(SCALAR, udpPortStatus, UdpPortStatus, ::Nexo::UdpPort, 0)                                  \
  A(SCALAR, dataPathLearningDisableConfig, DataPathLearningDisableConfig, ::Qit::U32, 0)       \
  A(SCALAR, dataPathLearningDisableStatus, DataPathLearningDisableStatus, ::Qit::U32, 0)       \
  A(SCALAR, dataPathLearningEnableConfig, DataPathLearningEnableConfig, ::Qit::U32, 0)         \
  A(SCALAR, dataPathLearningEnableStatus, DataPathLearningEnableStatus, ::Qit::U32, 0)         \
  A(SCALAR, controllerClientL3Mode, ControllerClientL3Mode, bool, false)
  QIT_DECLARE(OzoHelperVtep, Ozo::OzoBaseHelper, "OzoHelper::OzoHelperVtep", OZO_HELPER_VTEP_ATTRS)
#undef OZO_HELPER_VTEP_ATTRS
  QIT_TYPE_RECORD()
  explicit OzoHelperVtep(Qit::Name const& name) : Ozo::OzoBaseHelper(name) {}

  // The chip family's hooks.
  virtual void updateLocalVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {}
  virtual void updateAnygateVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {}
  virtual Nexo::IntfId getTunnelPortId() { return Nexo::IntfId(); }
  virtual Nexo::IntfId getVxlanCpuSourcePortId() { return Nexo::IntfId(); }
  virtual void verifyUdpPort(Nexo::IntfId const&, Nexo::UdpPort) {}
  virtual void verifyLocalVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {}
  virtual void verifyAnygateVtepSrcIp(Nexo::IntfId const&, Nexo::IpAddr) {}
  virtual void verifyVccMode(bool) {}
  // The largest number of remote VTEPs the library may create (0: no limit of the chip family's).
  virtual Qit::U32 getMaxRemoteVteps() { return 0; }
};

}  // namespace OzoHelper
