// KeldaL2::NativeVlanTrunkPortList: the shared set of (interface, native VLAN) pairs of the interfaces in
// trunk mode.
//
// The VXLAN switch-interface machine writes it from the interfaces' default VLANs; the VNI bridging
// helper watches it (each changed pair re-evaluates that interface in the VLAN's member machine) and the
// member machines test pairs for presence. Only the value true is stored; readers test presence. Every
// change notifies the watchers, per key.
#pragma once

#include "KeldaCentral/PortVlanKey.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class NativeVlanTrunkPortList : public Qit::PtrInterface {
 public:
#define KELDAL2_NATIVE_VLAN_TRUNK_PORT_LIST_ATTRS(A) \
  A(COLL, trunkPortList, TrunkPortList, ::Qit::HashMap, ::KeldaCentral::PortVlanKey, bool)
  QIT_DECLARE(NativeVlanTrunkPortList, Qit::PtrInterface, "KeldaL2::NativeVlanTrunkPortList",
              KELDAL2_NATIVE_VLAN_TRUNK_PORT_LIST_ATTRS)
#undef KELDAL2_NATIVE_VLAN_TRUNK_PORT_LIST_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  NativeVlanTrunkPortList() = default;
};

// A new, empty list.
Qit::Ptr<NativeVlanTrunkPortList> nativeVlanTrunkPortListFactory();

}  // namespace KeldaL2
