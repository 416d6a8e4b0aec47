// The forwarding library's VTEP helper base (`OzoHelper::OzoHelperVtep`): the chip side's half of its
// tunnel endpoint handling, a named entity. Here it carries what the VNI bridging side reads of it:
// whether the VXLAN controller client runs in layer-3 mode (`controllerClientL3Mode`), whose changes
// are notified.
#pragma once

#include "Ozo/OzoHelperDot1x.h"
#include "Qit/Attributes.h"
#include "Qit/QitType.h"

namespace OzoHelper {

class OzoHelperVtep : public Ozo::OzoBaseHelper {
 public:
#define OZO_HELPER_VTEP_ATTRS(A) A(SCALAR, controllerClientL3Mode, ControllerClientL3Mode, bool, false)
  QIT_DECLARE(OzoHelperVtep, Ozo::OzoBaseHelper, "OzoHelper::OzoHelperVtep", OZO_HELPER_VTEP_ATTRS)
#undef OZO_HELPER_VTEP_ATTRS
  QIT_TYPE_RECORD()
  explicit OzoHelperVtep(Qit::Name const& name) : Ozo::OzoBaseHelper(name) {}
};

}  // namespace OzoHelper
