// The host's QoS trust records, as the VXLAN side and the SVP manager read them.
//
//   KeldaCommon::Qos::PortTrustStatus  one port's trust: the trust mode (1: DSCP trusted) and three 16-bit
//                                      profile numbers (DSCP, CoS, remap); the default is all 0
//   KeldaCommon::Qos::TrustStatus      the global DSCP table profile, default DSCP profile and CoS profile,
//                                      and the per-port trust records (`portTrustStatus`, by interface)
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Records/Nexo.h"

namespace KeldaCommon::Qos {

class PortTrustStatus : public Qit::Value {
 public:
  static constexpr Qit::U8 trustDscp = 1;
#define KELDA_PORT_TRUST_STATUS_ATTRS(A)           \
  A(SCALAR, trustMode, TrustMode, Qit::U8, 0)      \
  A(SCALAR, dscpProfile, DscpProfile, Qit::U16, 0) \
  A(SCALAR, cosProfile, CosProfile, Qit::U16, 0)   \
  A(SCALAR, remapProfile, RemapProfile, Qit::U16, 0)
  QIT_VALUE(PortTrustStatus, Qit::Value, "KeldaCommon::Qos::PortTrustStatus", KELDA_PORT_TRUST_STATUS_ATTRS)
#undef KELDA_PORT_TRUST_STATUS_ATTRS
};

class TrustStatus : public Qit::Entity {
 public:
#define KELDA_TRUST_STATUS_ATTRS(A)                                         \
  A(SCALAR, dscpTableProfile, DscpTableProfile, Qit::U32, 0)                \
  A(SCALAR, defDscpProfile, DefDscpProfile, Qit::U32, 0)                    \
  A(SCALAR, globalCosProfile, GlobalCosProfile, Qit::U32, 0)                \
  A(COLL, portTrustStatus, PortTrustStatus, ::Qit::HashMap, ::Nexo::IntfId, \
    ::KeldaCommon::Qos::PortTrustStatus)
  QIT_DECLARE(TrustStatus, Qit::Entity, "KeldaCommon::Qos::TrustStatus", KELDA_TRUST_STATUS_ATTRS)
#undef KELDA_TRUST_STATUS_ATTRS
  QIT_TYPE_RECORD()
  explicit TrustStatus(Qit::Name const& name) : Qit::Entity(name) {}
};

// A new, empty trust status of that name.
inline Qit::Ptr<TrustStatus> trustStatusFactory(Qit::Name const& name) { return new TrustStatus(name); }

}  // namespace KeldaCommon::Qos
