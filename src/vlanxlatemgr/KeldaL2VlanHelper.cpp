#include "vlanxlatemgr/KeldaL2VlanHelper.h"

namespace KeldaL2 {

std::string VlanHelper::verify() const { return std::string(); }

void VlanHelper::doCreateHwVlan(Bridging::VlanId) {}

void VlanHelper::doUpdateVlan(Bridging::VlanId vlanId) { updateVlanDone(vlanId, 0); }

void VlanHelper::doUpdateVlanFid(Bridging::VlanId, Qit::U16) {}

Qit::Ptr<VlanHelper> vlanHelperFactory(Qit::Name const& name) { return new VlanHelper(name); }

}  // namespace KeldaL2

// The type record names the base and lists the four operations (after the base's members), so that the
// framework finds them by name.
QIT_DEFINE_TYPE_OF(KeldaL2::VlanHelper, "KeldaL2::VlanHelper", "Ozo::VlanHelper")
QIT_DEFINE_NEW_ENTITY(KeldaL2::VlanHelper)
