// The VNI bridging helper's two debug views: the VXLAN VLANs ("VXLAN_VLAN", with "detail" their flood
// index, VLAN SVP and interfaces) and VXLAN routing ("VXLAN_ROUTING_INFO": the recirculation channel, the
// router MACs, the anygate VTEP and each answered VLAN's SVP and router MAC entries). Each line is one write
// on the requester's socket; nothing is held back.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "common/KeldaL2FdWrite.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

// One formatted line on the socket; a failed write is ignored.
[[gnu::format(printf, 2, 3)]] void say(Qit::U32 socket, char const* format, ...) {
  // vsnprintf returns the length the full text would have had, not what it stored. For a text of
  // 600 characters n is 600 while the buffer holds 511 and a terminator, so the length is capped
  // at 511; the cut loses the final newline.
  char line[512];
  va_list args;
  va_start(args, format);
  int const n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Negative means a formatting error and zero an empty text; neither is written.
  if (n <= 0) return;
  (void)writeAllFd(
      static_cast<int>(socket),
      std::string_view(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1)));
}

}  // namespace

void VxlanHelperVniSm::showVxlanVlans(Qit::U32 socket, bool detail) {
  std::map<Bridging::VlanId, std::vector<std::pair<KeldaCentral::PortVlanKey, KeldaCentral::VirtualPortInfo>>>
      groups;
  Qit::Ptr<KeldaCentral::VirtualPortListDir> const& vpList = vxlanL3Config()->virtualPortListDir();
  // Ports are grouped by VLAN in one pass over the list, so the loop below looks each VLAN up
  // instead of scanning the list again.
  if (detail && vpList) {
    for (auto it = vpList->virtualPortListIteratorConst(); it; ++it)
      groups[it.key().vlanId()].emplace_back(it.key(), it.value());
  }
  Qit::Ptr<KeldaCentral::VlanMappingDir> const& mappings = vxlanL3Config()->vlanMappingDir();
  // Without a mapping directory the view is empty rather than an error.
  if (!mappings) return;
  for (auto it = mappings->vlanMappingIteratorConst(); it; ++it) {
    KeldaCentral::VlanMapping const& m = it.value();
    say(socket, "Vlan %d:\n", int(m.vlanId().value()));
    say(socket, "   VNI %d, VFI %d:\n", int(m.vni().value()), int(m.vfi()));
    if (detail) {
      say(socket, "   Mcast index: %d\n",
          int(vxlanL3Status()->vxlanL3StatusEntry(m.vlanId().value()).mcIndex().value()));
      // The SVP is shown once this helper has announced it, whether or not the layer-3 side has
      // answered.
      if (vlanSvpAnnounced(m.vlanId()))
        say(socket, "   Vlan SVP: %d\n", int(vxlanL3Config()->vlanSvp(m.vlanId()).vpIndex()));
      auto const group = groups.find(m.vlanId());
      if (group != groups.end()) {
        say(socket, "   Interfaces:\n");
        for (auto const& [key, info] : group->second)
          say(socket, "      %s: SVP %d\n", key.intfId().stringValue().c_str(),
              int(info.virtualPort().vpIndex()));
      }
    }
    say(socket, "\n");
  }
}

void VxlanHelperVniSm::showVxlanRoutingInfo(Qit::U32 socket) {
  say(socket, "\n");
  // In fabric mode the channel lines are left out, just as updateRouterMacEntry logs no channel
  // messages then.
  if (!fabricStatus() || !fabricStatus()->fabricEnabled()) {
    if (recircIntf() != Nexo::IntfId())
      say(socket, "Recirc-channel: %s\n\n", recircIntf().stringValue().c_str());
    else
      say(socket, "Recirc-channel NOT configured\n\n");
  }
  // Both addresses come from the routing status, not from the helper's stored copies, which are
  // what the entries were written with. If the two differ, the checks below look for the new
  // address.
  Nexo::EthAddr const router = routingStatus() ? routingStatus()->routerMac() : Nexo::EthAddr();
  Nexo::EthAddr const virtualRouter = routingStatus() ? routingStatus()->virtualRouterMac() : Nexo::EthAddr();
  say(socket, "Router MAC: %s\n", router.stringValue().c_str());
  if (virtualRouter == Nexo::EthAddr())
    say(socket, "Virtual router MAC not configured\n");
  else
    say(socket, "Virtual router MAC: %s\n", virtualRouter.stringValue().c_str());
  if (vxlanL2State()->anygateVtepAddr() == Nexo::IpAddr()) {
    say(socket, "\nANYGATE VTEP IP not configured\n");
  } else {
    say(socket, "\nANYGATE VTEP IP: %s\n", vxlanL2State()->anygateVtepAddr().stringValue().c_str());
    // The SVP the SVP manager reserves for the shared VTEP.
    say(socket, "   SVP: %d\n", 3);
  }
  say(socket, "\n");
  // The VLAN list comes from the layer-3 side's answers, so a VLAN that is announced but
  // unanswered does not appear.
  Qit::Ptr<KeldaCentral::VlanSvpDir> const& answers = vxlanL3Status()->vlanSvpDir();
  if (!answers) return;
  MacTblShadow const* shadow = macHelper() ? macHelper()->macTblShadow().ptr() : nullptr;
  std::uint64_t const inserted = shadow ? shadow->modInserted() : 0;
  auto check = [&](Nexo::EthAddr const& mac, Bridging::VlanId vlan, char const* name, char const* capital) {
    Bridging::MacVlanPair const key(mac, vlan);
    // The bit sets are compared whole: with modules inserted as 0b0110, an entry on 0b0110 counts
    // as configured, and one on 0b0010 as absent on some modules.
    std::uint64_t const onModules = shadow ? shadow->getModBitmap(key) : 0;
    say(socket, "  %s entry %s\n", name, onModules == inserted ? "configured" : "absent (on some modules)");
    // The shadow table is looked at separately from the bitmap, so one entry can get a line from
    // both checks.
    Qit::Ptr<MacAddrTblShadow> const tbl = shadow ? shadow->tbl() : nullptr;
    if (!tbl || !tbl->macEntryIteratorConst().isMemberOf(key)) {
      say(socket, "  %s not present in shadow\n", capital);
    } else {
      MacEntry const entry = tbl->macEntry(key);
      if (entry.srcDiscard() || entry.dstDiscard()) say(socket, "  %s set to discard\n", capital);
    }
  };
  for (auto it = answers->vlanSvpIteratorConst(); it; ++it) {
    Bridging::VlanId const vlan = it.key();
    // A default-valued entry means that no translation is configured for this VLAN's SVP.
    bool const xlate = !(vlanSvpConfigDir()->vlanSvpConfig(vlan) == VlanSvpConfig());
    say(socket, "Vlan %d: SVP %d  %s\n", int(vlan.value()), int(it.value().vpIndex()),
        xlate ? "" : ", VlanXlate entry absent");
    check(router, vlan, "Router MAC", "Router MAC");
    if (!(virtualRouter == Nexo::EthAddr()))
      check(virtualRouter, vlan, "Virtual router MAC", "Virtual Router MAC");
    say(socket, "\n");
  }
}

}  // namespace KeldaL2
