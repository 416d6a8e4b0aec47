/*
 * Registers the shared record under two type names, makes new records and answers the lookups of
 * VxlanL2StateIf from its hash maps. Questions by SVP or by (port, VLAN) are a single keyed
 * lookup, while the list questions walk a collection and return a fresh vector of indexes.
 */
#include "vxlan/KeldaL2VxlanL2State.h"

#include "Qit/GenericIf.h"
#include "Qit/QitType.h"
#include "common/KeldaL2TypeName.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanL2State, "KeldaL2::VxlanL2State", "Qit::PtrInterface")

// Registered under the short name as well: tools name the type either way.
KELDAL2_TYPE_NAME(KeldaL2::VxlanL2State, "VxlanL2State", "Qit::PtrInterface")

namespace KeldaL2 {

Qit::Ptr<VxlanL2State> VxlanL2State::qitConstruct(Qit::GenericIf::List const& args) {
  // Built only for its check of the argument count; the cast to void keeps the unused variable
  // from drawing a warning.
  Qit::Reflect::ListArgs const checked(args, "VxlanL2State", 0);
  (void)checked;
  return vxlanL2StateFactory();
}

Qit::Ptr<VxlanL2State> vxlanL2StateFactory() { return new VxlanL2State(); }

bool VxlanL2State::isRemoteVtepSvp(std::uint16_t svp) const {
  // Decided by value: an SVP stored with the default key reads as not remote, just like an absent
  // one.
  return !(remoteVtepSvpList(svp) == KeldaCentral::RemoteVtepKey());
}

Nexo::IpAddr VxlanL2State::remoteVtepAddr(std::uint16_t svp) const {
  return remoteVtepSvpList(svp).vtepAddr();
}

std::vector<std::uint16_t> VxlanL2State::remoteVtepSvps() const {
  std::vector<std::uint16_t> out;
  for (auto it = remoteVtepSvpListIteratorConst(); it; ++it) out.push_back(it.key());
  return out;
}

std::vector<std::uint16_t> VxlanL2State::edgeSvpsOfIntf(Nexo::IntfId const& intf) const {
  std::vector<std::uint16_t> out;
  // The map is keyed by (port, VLAN), so finding one interface takes a full walk. An interface
  // with entries in VLANs 10 and 20 gives two results.
  for (auto it = port2EdgeSvpListIteratorConst(); it; ++it) {
    if (it.key().intfId() == intf) out.push_back(it.value().virtualPort().vpIndex());
  }
  return out;
}

std::uint16_t VxlanL2State::edgeSvp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const {
  return port2EdgeSvpList(KeldaCentral::PortVlanKey(intf, vlan)).virtualPort().vpIndex();
}

}  // namespace KeldaL2
