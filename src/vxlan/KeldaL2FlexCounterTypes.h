// The VXLAN flex counters' counter offsets and trace facility.
//
// An object's counters lie at consecutive counter indexes: counter index = the object's base counter index
// + offset. A VTEP has a block of 3 decapsulation counters, a VNI a block of 4 ingress and one of 2 egress
// counters; offsets 0 to 2 of the ingress block count decapsulated packets (feature 20), offset 3 the
// packets to be encapsulated (feature 19).
#pragma once

#include "Qit/Enum.h"
#include "Qit/Trace.h"
#include "Qit/Types.h"

namespace KeldaL2 {

// The facility "KeldaL2FlexCounter" of the owner, its control machines and its dumps.
Qit::TraceHandle& flexCounterTrace();

#define KELDA_VTEP_DECAP_COUNTERS(E) E(vtepDecapDropExcpt, 0) E(vtepDecapKnownUcast, 1) E(vtepDecapBUM, 2)
QIT_ENUM(VtepDecapCounter, Qit::U32, "VtepDecapCounter", KELDA_VTEP_DECAP_COUNTERS)
#undef KELDA_VTEP_DECAP_COUNTERS

#define KELDA_VNI_INGRESS_COUNTERS(E) \
  E(vniDecapDropExcpt, 0) E(vniDecapKnownUcast, 1) E(vniDecapBUM, 2) E(vniEncapBUM, 3)
QIT_ENUM(VniIngressCounter, Qit::U32, "VniIngressCounter", KELDA_VNI_INGRESS_COUNTERS)
#undef KELDA_VNI_INGRESS_COUNTERS

#define KELDA_VNI_EGRESS_COUNTERS(E) E(vniEncapDrop, 0) E(vniEncap, 1)
QIT_ENUM(VniEgressCounter, Qit::U32, "VniEgressCounter", KELDA_VNI_EGRESS_COUNTERS)
#undef KELDA_VNI_EGRESS_COUNTERS

// The number of enumerators of each: the counters per object of the feature.
inline constexpr Qit::U32 kVtepDecapCounters = 3;
inline constexpr Qit::U32 kVniIngressCounters = 4;
inline constexpr Qit::U32 kVniEgressCounters = 2;

}  // namespace KeldaL2
