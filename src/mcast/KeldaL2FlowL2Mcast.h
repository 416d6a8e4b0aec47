// KeldaL2::FlowL2Mcast ("FlowL2Mcast"): the L2MC group of one flow port list, shared by every flow whose
// port list is equal and counted by reference.
//
// Role on the multicast road: the multicast reactor machine keeps one per distinct port list of the
// flow-programmed L2 rules (`flowL2McastIds`, keyed by the list): the group id the group manager allocated
// and the number of flows holding it. The record owns only the id; the group's hardware object belongs to
// the group manager.
//
// Invariant: a record in the machine's collection has a reference count of at least 1 and an id that the
// group manager allocated and has not freed.
#pragma once

#include "Ozo/OzoPortList.h"
#include "Qit/Attributes.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"

namespace KeldaL2 {

class FlowL2Mcast : public Qit::PtrInterface {
 public:
#define KELDAL2_FLOW_L2_MCAST_ATTRS(A)              \
  A(SCALAR, portList, PortList, ::Ozo::OzoPortList) \
  A(SCALAR, mcastId, McastId, ::Qit::I64, 0)        \
  A(SCALAR, refCount, RefCount, ::Qit::I32, 0)
  QIT_DECLARE(FlowL2Mcast, Qit::PtrInterface, "FlowL2Mcast", KELDAL2_FLOW_L2_MCAST_ATTRS)
#undef KELDAL2_FLOW_L2_MCAST_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  FlowL2Mcast() = default;
  void refCountDec(Qit::I32 n = 1) { refCountIs(refCount() - n); }
};

// A new, empty record.
Qit::Ptr<FlowL2Mcast> flowL2McastFactory();

}  // namespace KeldaL2
