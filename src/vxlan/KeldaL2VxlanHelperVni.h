// KeldaL2::VxlanHelperVni: this chip family's VNI helper object, the named entity "vniHelper" the unicast
// agent makes at its VXLAN start-up. The forwarding library's VNI helper base carries the VNI configuration,
// the VNI status and the initialized flag; this class adds nothing to them and overrides only the hardware
// VNI verification hook, which traces and checks nothing.
#pragma once

#include "Ozo/OzoHelperVni.h"
#include "Qit/Attributes.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class VxlanHelperVni : public OzoHelper::OzoHelperVni {
 public:
#define KELDAL2_VXLAN_HELPER_VNI_ATTRS(A) A(OPERATION, verifyHwVni, VerifyHwVni)
  QIT_DECLARE(VxlanHelperVni, OzoHelper::OzoHelperVni, "KeldaL2::VxlanHelperVni",
              KELDAL2_VXLAN_HELPER_VNI_ATTRS)
#undef KELDAL2_VXLAN_HELPER_VNI_ATTRS
  QIT_TYPE_RECORD()
  explicit VxlanHelperVni(Qit::Name const& name) : OzoHelper::OzoHelperVni(name) {}
  void verifyHwVni() override;
};

}  // namespace KeldaL2
