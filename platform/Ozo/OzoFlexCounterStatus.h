// The forwarding library's flex-counter assignments, which the VFI and SVP managers follow.
//
//   FlexCounters::FeatureId                  the counter feature: 21 VNI ingress, 22 VNI egress
//   Ozo::FlexCounter::CounterInfo            one assignment (the base of every chip family's record)
//   KeldaCommon::FlexCounter::KeldaCounterInfo  this chip family's: counter pool, offset mode and base
//                                            counter index
//   Ozo::FlexCounter::VniFlexCounterStatus   per VNI its assignment (`vniCounterInfo`), one object per
//                                            feature (ingress, egress)
//   Ozo::FlexCounter::VtepFlexCounterStatus  per VTEP address its assignment (`vtepCounterInfo`); the one
//                                            under 0.0.0.0 is the default VTEP's
//
// The flex-counter subsystem writes the statuses; a member is a counted pointer to its assignment.
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Records/Nexo.h"
#include "Records/Vxlan.h"

namespace FlexCounters {

using FeatureId = Qit::U32;
inline constexpr FeatureId VniIngress_ = 21;
inline constexpr FeatureId VniEgress_ = 22;

}  // namespace FlexCounters

namespace Ozo::FlexCounter {

// `baseCounterIndex` is the object's first counter in its counter tables (counter index = base + offset);
// `tableKey` the second component of the key of those tables ({feature id, tableKey}).
class CounterInfo : public Qit::PtrInterface {
 public:
#define OZO_COUNTER_INFO_ATTRS(A)                            \
  A(SCALAR, baseCounterIndex, BaseCounterIndex, Qit::U32, 0) \
  A(SCALAR, tableKey, TableKey, Qit::U32, 0)
  QIT_DECLARE(CounterInfo, Qit::PtrInterface, "Ozo::FlexCounter::CounterInfo", OZO_COUNTER_INFO_ATTRS)
#undef OZO_COUNTER_INFO_ATTRS
  QIT_PLAIN_TYPE_RECORD()
};

}  // namespace Ozo::FlexCounter

namespace KeldaCommon::FlexCounter {

class KeldaCounterInfo : public Ozo::FlexCounter::CounterInfo {
 public:
#define KELDA_COUNTER_INFO_ATTRS(A)             \
  A(SCALAR, poolId, PoolId, Qit::U8, 0)         \
  A(SCALAR, offsetMode, OffsetMode, Qit::U8, 0) \
  A(SCALAR, baseCounterIdx, BaseCounterIdx, Qit::U16, 0)
  QIT_DECLARE(KeldaCounterInfo, Ozo::FlexCounter::CounterInfo, "KeldaCommon::FlexCounter::KeldaCounterInfo",
              KELDA_COUNTER_INFO_ATTRS)
#undef KELDA_COUNTER_INFO_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  KeldaCounterInfo() = default;
  KeldaCounterInfo(Qit::U8 pool, Qit::U8 mode, Qit::U16 base) {
    poolIdIs(pool);
    offsetModeIs(mode);
    baseCounterIdxIs(base);
  }
};

}  // namespace KeldaCommon::FlexCounter

namespace Ozo::FlexCounter {

class VniFlexCounterStatus : public Qit::Entity {
 public:
#define OZO_VNI_FLEX_COUNTER_STATUS_ATTRS(A)                            \
  A(COLL, vniCounterInfo, VniCounterInfo, ::Qit::HashMap, ::Vxlan::Vni, \
    ::Qit::Ptr<::Ozo::FlexCounter::CounterInfo const>)
  QIT_DECLARE(VniFlexCounterStatus, Qit::Entity, "Ozo::FlexCounter::VniFlexCounterStatus",
              OZO_VNI_FLEX_COUNTER_STATUS_ATTRS)
#undef OZO_VNI_FLEX_COUNTER_STATUS_ATTRS
  QIT_TYPE_RECORD()
  explicit VniFlexCounterStatus(Qit::Name const& name) : Qit::Entity(name) {}
};

class VtepFlexCounterStatus : public Qit::Entity {
 public:
#define OZO_VTEP_FLEX_COUNTER_STATUS_ATTRS(A)                               \
  A(COLL, vtepCounterInfo, VtepCounterInfo, ::Qit::HashMap, ::Nexo::IpAddr, \
    ::Qit::Ptr<::Ozo::FlexCounter::CounterInfo const>)
  QIT_DECLARE(VtepFlexCounterStatus, Qit::Entity, "Ozo::FlexCounter::VtepFlexCounterStatus",
              OZO_VTEP_FLEX_COUNTER_STATUS_ATTRS)
#undef OZO_VTEP_FLEX_COUNTER_STATUS_ATTRS
  QIT_TYPE_RECORD()
  explicit VtepFlexCounterStatus(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Ozo::FlexCounter
