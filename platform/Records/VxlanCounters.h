// The bridging and VXLAN records of counter support.
//
//   Bridging::HwCapabilities  what the bridging hardware can do; the flex counter owner sets the two VXLAN
//                             counter flags (`vxlanVtepCtrSupported`, `vxlanVniCtrSupported`), only ever to
//                             true
//   Vxlan::VxlanHwCounter     the VXLAN hardware counter record ("vxlan/hardware/counter"); the counter
//                             control machines only hold it
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/QitType.h"

namespace Bridging {

class HwCapabilities : public Qit::Entity {
 public:
#define BRIDGING_HW_CAPABILITIES_ATTRS(A)                              \
  A(SCALAR, vxlanVtepCtrSupported, VxlanVtepCtrSupported, bool, false) \
  A(SCALAR, vxlanVniCtrSupported, VxlanVniCtrSupported, bool, false)
  QIT_DECLARE(HwCapabilities, Qit::Entity, "Bridging::HwCapabilities", BRIDGING_HW_CAPABILITIES_ATTRS)
#undef BRIDGING_HW_CAPABILITIES_ATTRS
  QIT_TYPE_RECORD()
  explicit HwCapabilities(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Bridging

namespace Vxlan {

class VxlanHwCounter : public Qit::Entity {
 public:
  QIT_DECLARE(VxlanHwCounter, Qit::Entity, "Vxlan::VxlanHwCounter", QIT_NO_ATTRS)
  QIT_TYPE_RECORD()
  explicit VxlanHwCounter(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace Vxlan
