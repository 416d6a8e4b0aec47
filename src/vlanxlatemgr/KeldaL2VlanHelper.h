// KeldaL2::VlanHelper: this chip family's half of the forwarding library's VLAN machine.
//
// Role on the road: the unicast agent makes the one helper when its mounts are complete ("vlanHelper"),
// hands it to its common feature data and later to the forwarding library's VLAN physical-interface and MAC
// address machines. The library keeps every VLAN's state in the base and calls the hooks below for the
// chip's part; this chip family programs no VLAN into the chips, so creating a VLAN and changing its FID are
// accepted and ignored, an update is reported done (status 0) before `doUpdateVlan` returns, and the check
// reports nothing. Holds no state of its own.
#pragma once

#include <string>

#include "Ozo/OzoVlanMachines.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"

namespace KeldaL2 {

class VlanHelper : public Ozo::VlanHelper {
 public:
#define KELDAL2_VLAN_HELPER_ATTRS(A)                                          \
  A(OPERATION, verify, Verify)                                                \
  A(NAMED_OP, doCreateHwVlan, DoCreateHwVlan, ("vlanId"), ::Bridging::VlanId) \
  A(NAMED_OP, doUpdateVlan, DoUpdateVlan, ("vlanId"), ::Bridging::VlanId)     \
  A(NAMED_OP, doUpdateVlanFid, DoUpdateVlanFid, ("vlanId", "fid"), ::Bridging::VlanId, ::Qit::U16)
  QIT_DECLARE(VlanHelper, Ozo::VlanHelper, "KeldaL2::VlanHelper", KELDAL2_VLAN_HELPER_ATTRS)
#undef KELDAL2_VLAN_HELPER_ATTRS
  QIT_TYPE_RECORD()

  explicit VlanHelper(Qit::Name const& name) : Ozo::VlanHelper(name) {}

  std::string verify() const override;
  void doCreateHwVlan(Bridging::VlanId vlanId) override;
  void doUpdateVlan(Bridging::VlanId vlanId) override;
  void doUpdateVlanFid(Bridging::VlanId vlanId, Qit::U16 fid) override;
};

Qit::Ptr<VlanHelper> vlanHelperFactory(Qit::Name const& name);

}  // namespace KeldaL2
