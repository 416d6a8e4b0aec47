// The central chip library's common data of the feature agents (`fcsd`): what the chip layer knows of the
// chip modules and ports, shared by every feature agent of the process and the machines they build. It is
// the forwarding library's common data (Ozo::OzoCommonSmData, with `portToLag`) extended by these maps:
//
//   modInfoCache                 module id -> the module's information (chip model and name)
//   keldaModIdToCoprocessorId    module id -> the id of the module's S-channel coprocessor
//   keldaIntfToPortId            front-panel interface -> its chip port
//   keldaIntfToCpuPortId         CPU interface -> its chip port
//   keldaCpuPortIdToIntf         chip port -> CPU interface
//   keldaLogicalPortIdToIntf     chip port -> front-panel interface
//   keldaIntfToLag, keldaLagToIntf   port-channel interface <-> trunk id
//   keldaLagToPortId             trunk id -> its member ports
//   keldaPortIdToLag             chip port -> the port-channel interface it is a member of
//   keldaIntfToVirtualPortNative, keldaIntfToVirtualPortTagged   interface -> its untagged / tagged
//                                virtual port; keldaVirtualPortToIntf the reverse
//   parityEvent                  parity event key -> the host's record of the event
//   verifyData                   the forwarding library's verification record (null: no verification)
//   vlanHelper                   the chip family's VLAN helper, which the forwarding library's machines
//                                consult (null until the unicast agent has made its own)
// A lookup of a missing key yields the value type's default ("no port", trunk -1, virtual port 65535, the
// empty interface) and never inserts. The host's chip layer writes these maps (here: the test host and the
// scenarios); feature agents read them and watch them.
#pragma once

#include "KeldaCentral/KeldaPortTypes.h"
#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Ozo/OzoCommonSmData.h"
#include "Ozo/OzoParityEvent.h"
#include "Ozo/OzoVerify.h"
#include "Ozo/OzoVlanMachines.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Records/Nexo.h"

namespace KeldaCentral {

class FeatureAgentCommonSmData : public Ozo::OzoCommonSmData {
 public:
#define KELDA_FCSD_ATTRS(A)                                                                                  \
  A(COLL, modInfoCache, ModInfoCache, ::Qit::HashMap, ::KeldaCentral::ModId, ::KeldaCentral::ModuleInfo)     \
  A(COLL, keldaModIdToCoprocessorId, KeldaModIdToCoprocessorId, ::Qit::HashMap, ::KeldaCentral::ModId,       \
    ::KeldaCentral::CoprocessorId)                                                                           \
  A(COLL, keldaIntfToPortId, KeldaIntfToPortId, ::Qit::HashMap, ::Nexo::IntfId, ::KeldaCentral::KeldaPortId) \
  A(COLL, keldaIntfToCpuPortId, KeldaIntfToCpuPortId, ::Qit::HashMap, ::Nexo::IntfId,                        \
    ::KeldaCentral::KeldaPortId)                                                                             \
  A(COLL, keldaCpuPortIdToIntf, KeldaCpuPortIdToIntf, ::Qit::HashMap, ::KeldaCentral::KeldaModPort,          \
    ::Nexo::IntfId)                                                                                          \
  A(COLL, keldaLogicalPortIdToIntf, KeldaLogicalPortIdToIntf, ::Qit::HashMap, ::KeldaCentral::KeldaModPort,  \
    ::Nexo::IntfId)                                                                                          \
  A(COLL, keldaIntfToLag, KeldaIntfToLag, ::Qit::HashMap, ::Nexo::IntfId, ::KeldaCentral::KeldaLag)          \
  A(COLL, keldaLagToIntf, KeldaLagToIntf, ::Qit::HashMap, ::KeldaCentral::KeldaLag, ::Nexo::IntfId)          \
  A(COLL, keldaLagToPortId, KeldaLagToPortId, ::Qit::HashMap, ::KeldaCentral::KeldaLag,                      \
    ::KeldaCentral::KeldaPortList)                                                                           \
  A(COLL, keldaPortIdToLag, KeldaPortIdToLag, ::Qit::HashMap, ::KeldaCentral::KeldaModPort, ::Nexo::IntfId)  \
  A(COLL, keldaIntfToVirtualPortNative, KeldaIntfToVirtualPortNative, ::Qit::HashMap, ::Nexo::IntfId,        \
    ::KeldaCentral::VirtualPort)                                                                             \
  A(COLL, keldaIntfToVirtualPortTagged, KeldaIntfToVirtualPortTagged, ::Qit::HashMap, ::Nexo::IntfId,        \
    ::KeldaCentral::VirtualPort)                                                                             \
  A(COLL, keldaVirtualPortToIntf, KeldaVirtualPortToIntf, ::Qit::HashMap, ::KeldaCentral::VirtualPort,       \
    ::Nexo::IntfId)                                                                                          \
  A(COLL, parityEvent, ParityEvent, ::Qit::HashMap, ::Ozo::ParityEvent::Key, ::Ozo::ParityEvent)             \
  A(SCALAR, verifyData, VerifyData, ::Qit::Ptr<::Ozo::VerifyData>)                                           \
  A(SCALAR, vlanHelper, VlanHelper, ::Qit::Ptr<::Ozo::VlanHelper>)
  QIT_DECLARE(FeatureAgentCommonSmData, Ozo::OzoCommonSmData, "KeldaCentral::FeatureAgentCommonSmData",
              KELDA_FCSD_ATTRS)
#undef KELDA_FCSD_ATTRS

  explicit FeatureAgentCommonSmData(Qit::Name const& name) : Ozo::OzoCommonSmData(name) {}
  QIT_TYPE_RECORD()

  // The member ports of a port-channel interface: its trunk's list when it has a trunk id; for a software
  // LAG (trunk -1) the chip ports of the interfaces `portToLag` files under it, in that collection's order
  // (members without a chip port are left out). Empty for an interface that is no port-channel here.
  KeldaPortList keldaLagToPortId(Nexo::IntfId const& lagIntf) const {
    KeldaLag const lag = keldaIntfToLag(lagIntf);
    if (!lag.isNull()) return keldaLagToPortId(lag);
    KeldaPortList members;
    if (lagIntf == Nexo::IntfId()) return members;
    for (auto it = portToLagIteratorConst(); it; ++it) {
      if (it.value() != lagIntf) continue;
      KeldaPortId const port = keldaIntfToPortId(it.key());
      if (!port.isNull()) members.port.push_back(port);
    }
    return members;
  }
};

}  // namespace KeldaCentral
