// The ingress VLAN translation manager's decisions for port keys: the entry of an (interface, VLAN) from its
// translation and source virtual-port assignments (with and without VFI forwarding), its re-placement when
// an interface's VLAN membership changes the virtual port it carries, and the VLAN-to-SVP entries of the
// recirculation interface.
#include <vector>

#include "Blinklog/Blinklog.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/Assert.h"
#include "common/KeldaL2ChipMode.h"
#include "vlanxlatemgr/KeldaL2VlanTagActionProfileManager.h"
#include "vlanxlatemgr/KeldaL2VlanXlateManagerReactors.h"

namespace KeldaL2 {

namespace {

// Whether a looked-up record is there (a missing key reads as the default record).
bool isSet(PortVlanXlateConfig const& p) { return !(p == PortVlanXlateConfig()); }
bool isSet(VlanXlateSvpConfig const& s) { return !(s == VlanXlateSvpConfig()); }

Qit::U8 profileOf(PortVlanXlateConfig const& p) {
  return p.tunnel() ? defaultIvtapDot1qEntryId : defaultIvtapEntryId;
}

}  // namespace

Qit::U32 VlanXlateManager::membershipVp(Nexo::IntfId const& intf, Bridging::VlanId vlan) const {
  Qit::Ptr<Bridging::VlanStatusDir const> const dir = vlanStatusDir();
  Qit::Ptr<Bridging::VlanStatus> const vs = dir ? dir->vlanStatus(vlan) : nullptr;
  bool const tagged = vs && vs->vlanPortStatus(intf).mode() == Bridging::vlanPortTagged;
  return tagged ? std::uint16_t(fcsd()->keldaIntfToVirtualPortTagged(intf))
                : std::uint16_t(fcsd()->keldaIntfToVirtualPortNative(intf));
}

bool VlanXlateManager::statusVlan(PvKey const& key, Bridging::VlanId& vlan) const {
  Qit::U16 const out = portVlanXlateStatusDir()->portVlanXlateStatus(key).outVlanId();
  if (out < Bridging::VlanId::min() || out > Bridging::VlanId::max()) return false;
  vlan = Bridging::VlanId(out);
  return true;
}

void VlanXlateManager::handlePortVlanXlate(PvKey const& key) {
  if (vfiForwardingNow()) {
    handlePortVlanXlateVfiForwarding(key);
  } else {
    handlePortVlanXlateNonVfiForwarding(key);
  }
}

void VlanXlateManager::handlePortVlanXlateNonVfiForwarding(PvKey const& key) {
  Nexo::IntfId const& intf = key.intfId();
  Bridging::VlanId const v = key.vlanId();
  QTRACE(vlanXlateTrace(), 3,
         "handlePortVlanXlateNonVfiForwarding"
             << ", intf: " << intf << ", vlan: " << v.value());
  BLINKLOG(3, "handlePortVlanXlateNonVfiForwarding intf: %s, vlan: %u", intf.stringValue(),
           unsigned(v.value()));
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  PortVlanXlateConfig const p = portVlanXlateConfigDir()->portVlanXlateConfig(key);
  bool const present = isSet(p);
  Bridging::VlanId t = v;
  bool haveT = true;
  if (present) {
    QTRACE(vlanXlateTrace(), 3,
           "handlePortVlanXlateNonVfiForwarding"
               << "pvxConfig is present");
    BLINKLOG(3, "handlePortVlanXlateNonVfiForwarding pvxConfig is present");
    t = p.outVlanId();
  } else {
    // A withdrawn translation: its translated VLAN comes from its status, which has none after an SVP-only
    // entry; the withdrawal does not need it.
    haveT = statusVlan(key, t);
  }
  Qit::Ptr<VlanXlateSvpConfigDir const> const svps = vlanXlateSvpConfigDir();
  VlanXlateSvpConfig const st =
      haveT && svps ? svps->vlanXlateSvpConfig(PvKey(intf, t)) : VlanXlateSvpConfig();
  VlanXlateSvpConfig const s = svps ? svps->vlanXlateSvpConfig(key) : VlanXlateSvpConfig();
  QTRACE(vlanXlateTrace(), 3,
         "handlePortVlanXlateNonVfiForwarding"
             << " Intf: " << intf << " Deletion: " << (present ? 0 : 1) << " Vlan: " << v.value()
             << (present ? " pvxConfig: " + p.qitStrep() : std::string()) << " svpConfig: " << s.qitStrep()
             << " pvSvpSkey: " << PvKey(intf, t).qitStrep() << " tvSvpConfig: " << st.qitStrep());
  BLINKLOG(3, "handlePortVlanXlateNonVfiForwarding intf: %s, deletion: %d, vlan: %u", intf.stringValue(),
           int(!present), unsigned(v.value()));
  if (present) {
    if (isSet(st)) {
      addOrUpdateVlanXlate(key, true, st.svp(), true, p.outVlanId().value(), profileOf(p), false);
    } else {
      addOrUpdateVlanXlate(key, false, 0, true, p.outVlanId().value(), profileOf(p), false);
    }
  } else if (isSet(s)) {
    QTRACE(vlanXlateTrace(), 3,
           "handlePortVlanXlateNonVfiForwarding"
               << "svp Config present");
    addOrUpdateVlanXlate(key, true, s.svp(), false, 0, 0, false);
  } else {
    deleteVlanXlate(key);
  }
}

void VlanXlateManager::handlePortVlanXlateVfiForwarding(PvKey const& key) {
  Nexo::IntfId const& intf = key.intfId();
  Bridging::VlanId const v = key.vlanId();
  QTRACE(vlanXlateTrace(), 3,
         "handlePortVlanXlateVfiForwarding"
             << ", intf: " << intf << ", vlan: " << v.value());
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  PortVlanXlateConfig const p = portVlanXlateConfigDir()->portVlanXlateConfig(key);
  bool const present = isSet(p);
  BLINKLOG(3, "handlePortVlanXlateVfiForwarding intf: %s, deletion: %d, vlan: %u", intf.stringValue(),
           int(!present), unsigned(v.value()));
  if (present) {
    Qit::U32 const vp = membershipVp(intf, p.outVlanId());
    addOrUpdateVlanXlate(key, true, vp, true, p.outVlanId().value(), profileOf(p), false);
    vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusIs(VpVlanKey(vp, v), true);
    QTRACE(vlanXlateTrace(), 2,
           "handlePortVlanXlateVfiForwarding"
               << "svp: " << vp << " vlan: " << v.value() << " entry inserted");
    return;
  }
  Bridging::VlanId t;
  bool const haveT = statusVlan(key, t);
  deleteVlanXlate(key);
  if (!haveT) {
    // No translated VLAN recorded: the flag of this arriving VLAN is cleared under whichever of the
    // interface's two virtual ports holds it.
    for (Qit::U32 vp : {Qit::U32(std::uint16_t(fcsd()->keldaIntfToVirtualPortNative(intf))),
                        Qit::U32(std::uint16_t(fcsd()->keldaIntfToVirtualPortTagged(intf)))}) {
      vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusDel(VpVlanKey(vp, v));
    }
    return;
  }
  Qit::U32 const vp = membershipVp(intf, t);
  vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusDel(VpVlanKey(vp, v));
  QTRACE(vlanXlateTrace(), 2,
         "handlePortVlanXlateVfiForwarding"
             << "svp: " << vp << " vlan: " << v.value() << " entry deleted");
}

void VlanXlateManager::handlePortVlanXlate() {
  QTRACE(vlanXlateTrace(), 8, "handlePortVlanXlate");
  if (!initialized() || !portVlanXlateConfigDir()) return;
  for (auto it = portVlanXlateConfigDir()->portVlanXlateConfigIteratorConst(); it; ++it)
    handlePortVlanXlate(it.key());
}

void VlanXlateManager::handleVlanXlateSvp(PvKey const& key) {
  Nexo::IntfId const& intf = key.intfId();
  Bridging::VlanId const v = key.vlanId();
  QTRACE(vlanXlateTrace(), 3,
         "handleVlanXlateSvp"
             << ", intf: " << intf << ", vlan: " << v.value());
  QIT_ASSERT_TEXT(intf != Nexo::IntfId("Cpu"), "intf != Nexo::IntfId( \"Cpu\" )");
  VlanXlateSvpConfig const s =
      vlanXlateSvpConfigDir() ? vlanXlateSvpConfigDir()->vlanXlateSvpConfig(key) : VlanXlateSvpConfig();
  bool const sPresent = isSet(s);
  PortVlanXlateConfig const p =
      portVlanXlateConfigDir() ? portVlanXlateConfigDir()->portVlanXlateConfig(key) : PortVlanXlateConfig();
  BLINKLOG(3, "handleVlanXlateSvp intf: %s, deletion: %d, vlan: %u", intf.stringValue(), int(!sPresent),
           unsigned(v.value()));
  if (!isSet(p)) {
    if (sPresent) {
      addOrUpdateVlanXlate(key, true, s.svp(), false, 0, 0, false);
    } else {
      deleteVlanXlate(key);
    }
  }
  Qit::Ptr<PortVlanXlateInverseConfigDir const> const inverse = portVlanXlateInverseConfigDir();
  Qit::Ptr<PortVlanXlateInverseConfig> const inv =
      inverse ? inverse->portVlanXlateInverseConfig(key) : nullptr;
  if (!inv) return;
  std::vector<Bridging::VlanId> olds;
  for (auto it = inv->oldVlanIdIteratorConst(); it; ++it) olds.push_back(it.key());
  for (Bridging::VlanId u : olds) {
    PvKey const k2(intf, u);
    PortVlanXlateConfig const p2 = portVlanXlateConfigDir()->portVlanXlateConfig(k2);
    addOrUpdateVlanXlate(k2, sPresent, sPresent ? s.svp() : 0, true, p2.outVlanId().value(), profileOf(p2),
                         false);
  }
}

void VlanXlateManager::handleVlanXlateSvp() {
  QTRACE(vlanXlateTrace(), 8, "handleVlanXlateSvp");
  if (!initialized() || !vlanXlateSvpConfigDir()) return;
  for (auto it = vlanXlateSvpConfigDir()->vlanXlateSvpConfigIteratorConst(); it; ++it)
    handleVlanXlateSvp(it.key());
}

// ---- VLAN membership ----

// Withdraws a flagged entry and places it again, translated into `vlan`, with the virtual port `newVp`; the
// flag moves with it.
void VlanXlateManager::moveFlaggedEntry(char const* who, PvKey const& key, VpVlanKey const& flag,
                                        Qit::U32 newVp, Qit::U16 vlan) {
  deleteVlanXlate(key);
  PortVlanXlateConfig const p = portVlanXlateConfigDir()->portVlanXlateConfig(key);
  addOrUpdateVlanXlate(key, true, newVp, true, vlan, profileOf(p), false);
  vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusDel(flag);
  vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusIs(VpVlanKey(newVp, flag.vlanId()), true);
  QTRACE(vlanXlateTrace(), 2,
         who << "oldSvp: " << flag.vp() << " entry deleted, newSvp: " << newVp << " entry inserted");
}

void VlanXlateManager::handleVlanChangeVlanXlate(Qit::U16 vlanId) {
  Bridging::VlanId const v(vlanId);
  Qit::Ptr<Bridging::VlanStatusDir const> const dir = vlanStatusDir();
  Qit::Ptr<Bridging::VlanStatus> const vs = dir ? dir->vlanStatus(v) : nullptr;
  if (!vs) return;
  std::vector<VpVlanKey> flags;
  for (auto it = vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusIteratorConst(); it; ++it)
    flags.push_back(it.key());
  for (VpVlanKey const& f : flags) {
    if (!vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusIteratorConst().isMemberOf(f)) continue;
    Nexo::IntfId const intf =
        fcsd()->keldaVirtualPortToIntf(KeldaCentral::VirtualPort(static_cast<std::uint16_t>(f.vp())));
    PvKey const key(intf, f.vlanId());
    PortVlanXlateStatus const r = portVlanXlateStatusDir()->portVlanXlateStatus(key);
    if (r == PortVlanXlateStatus() || r.outVlanId() != vlanId) continue;
    Bridging::VlanPortStatus const ps = vs->vlanPortStatus(intf);
    // A flag whose interface is not (yet) a member of the VLAN keeps its entry; the flags after it are
    // still looked at, each on its own interface's membership.
    if (!ps.member()) continue;
    Qit::U32 const newVp = ps.mode() == Bridging::vlanPortTagged
                               ? std::uint16_t(fcsd()->keldaIntfToVirtualPortTagged(intf))
                               : std::uint16_t(fcsd()->keldaIntfToVirtualPortNative(intf));
    if (newVp == f.vp()) continue;
    QTRACE(vlanXlateTrace(), 2,
           "handleVlanChangeVlanXlate"
               << " oldSvp: " << f.vp() << " newSvp: " << newVp);
    moveFlaggedEntry("handleVlanChangeVlanXlate", key, f, newVp, vlanId);
  }
}

void VlanXlateManager::handleVlanChangeVlanXlate() {
  QTRACE(vlanXlateTrace(), 8, "handleVlanChangeVlanXlate");
  if (!initialized() || !vlanStatusDir()) return;
  std::vector<Bridging::VlanId> vlans;
  for (auto it = vlanStatusDir()->vlanStatusIteratorConst(); it; ++it) vlans.push_back(it.key());
  for (Bridging::VlanId v : vlans) handleVlanChangeVlanXlate(v.value());
}

void VlanXlateManager::handleVlanPortChangeVlanXlate(Bridging::VlanId v, Nexo::IntfId const& intf) {
  Qit::U32 const tagged = std::uint16_t(fcsd()->keldaIntfToVirtualPortTagged(intf));
  Qit::U32 const native = std::uint16_t(fcsd()->keldaIntfToVirtualPortNative(intf));
  Qit::Ptr<Bridging::VlanStatusDir const> const dir = vlanStatusDir();
  Qit::Ptr<Bridging::VlanStatus> const vs = dir ? dir->vlanStatus(v) : nullptr;
  if (!vs) return;
  Bridging::VlanPortStatus const ps = vs->vlanPortStatus(intf);
  if (!ps.member()) return;
  Qit::U32 const newVp = ps.mode() == Bridging::vlanPortTagged ? tagged : native;
  std::vector<VpVlanKey> flags;
  for (auto it = vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusIteratorConst(); it; ++it)
    flags.push_back(it.key());
  for (VpVlanKey const& f : flags) {
    if (!vlanXlateSvpVlanStatusDir()->vlanXlateSvpVlanStatusIteratorConst().isMemberOf(f)) continue;
    PvKey const key(intf, f.vlanId());
    PortVlanXlateStatus const r = portVlanXlateStatusDir()->portVlanXlateStatus(key);
    if (r == PortVlanXlateStatus() || r.outVlanId() != v.value()) continue;
    if (f.vp() != native && f.vp() != tagged) continue;
    if (newVp == f.vp()) continue;
    QTRACE(vlanXlateTrace(), 2,
           "handleVlanPortChangeVlanXlate"
               << " oldSvp: " << f.vp() << " newSvp " << newVp);
    moveFlaggedEntry("handleVlanPortChangeVlanXlate", key, f, newVp, v.value());
  }
}

// ---- VLAN-to-SVP entries of the recirculation interface ----

void VlanXlateManager::handleVlanSvp(Bridging::VlanId vlanId) {
  VlanSvpConfig const c = vlanSvpConfigDir() ? vlanSvpConfigDir()->vlanSvpConfig(vlanId) : VlanSvpConfig();
  bool const deletion = c == VlanSvpConfig();
  QTRACE(vlanXlateTrace(), 3,
         "handleVlanSvp"
             << " vlanId: " << vlanId.value() << " svp: " << c.svp() << " deletion: " << (deletion ? 1 : 0));
  PvKey const key(Nexo::IntfId(kRecircIntfName), vlanId);
  if (deletion) {
    deleteVlanXlate(key);
    return;
  }
  addOrUpdateVlanXlate(key, true, c.svp(), false, 0, vlanSvpIvtapEntryId, false);
  if (!multichip() || !KeldaCentral::keldaAttributes()->recircSupported()) return;
  addOrUpdateVlanXlate(key, true, c.svp(), false, 0, vlanSvpFabricIvtapEntryId, true);
}

void VlanXlateManager::handleVlanSvp() {
  QTRACE(vlanXlateTrace(), 8, "void KeldaL2::VlanXlateManager::handleVlanSvp()");
  if (!initialized() || !vlanSvpConfigDir()) return;
  std::vector<Bridging::VlanId> vlans;
  for (auto it = vlanSvpConfigDir()->vlanSvpConfigIteratorConst(); it; ++it) vlans.push_back(it.key());
  for (Bridging::VlanId v : vlans) handleVlanSvp(v);
}

}  // namespace KeldaL2
