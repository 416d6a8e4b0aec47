/*
 * Defines the hardware status records' Qit types and flattens the per-interface VTEP maps into one
 * list.
 */
#include "Records/VxlanHwStatus.h"

QIT_DEFINE_PLAIN_TYPE(Vxlan::VxlanHwStatus, "Vxlan::VxlanHwStatus", "Qit::PtrInterface")
QIT_DEFINE_TYPE_OF(Vxlan::BumStatus, "Vxlan::BumStatus", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Vxlan::BumStatus)
QIT_DEFINE_TYPE_OF(Vxlan::VxlanHwStatusDir, "Vxlan::VxlanHwStatusDir", "Qit::Entity")
QIT_DEFINE_NEW_ENTITY(Vxlan::VxlanHwStatusDir)

namespace Vxlan {

VxlanHwStatusDir::VxlanHwStatusDir(Qit::Name const& name) : Qit::Entity(name) {
  bumStatusIs(Qit::Name("bumStatus"));
}

// Appends to `out` without clearing it.
void VxlanHwStatusDir::vtepAddresses(std::vector<Nexo::IpAddr>& out) const {
  for (auto intf = vxlanHwStatusIteratorConst(); intf; ++intf) {
    // An entry can hold a null pointer, which the next line would dereference.
    if (!intf.value()) continue;
    // The flag is not consulted: an address mapped to false is listed too.
    for (auto vtep = intf.value()->vtepIteratorConst(); vtep; ++vtep) out.push_back(vtep.key());
  }
}

}  // namespace Vxlan
