// The VNI bridging helper's VLAN -> VNI map: the forwarding library's per-VLAN hook, the layer-3 status that
// completes a mapping (the VFI's flood index, the VNI status entry), the readiness of a VLAN for its member
// machine, and the bridging configuration's member removals.
#include <sstream>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Exception.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

// Keeps a VLAN's forwarding state in step with three inputs that may change in any order: its VNI
// config entry, the layer-3 status entry of the VFI with the same number, and its bridging state.
// handleVlanVniMap writes or withdraws the mapping, and handleVxlanL3Status completes it with the
// flood index, the member machine and the VNI status. An add and a VLAN event both lead on to
// handleVxlanL3Status, so whichever input comes last finishes the work. The handlers look the
// state up again on each call and return early until initialized() holds.
Nexo::IntfId const vxlan1("Vxlan1");

// The VLAN a VFI stands for: the same number, which must be a VLAN id.
Bridging::VlanId vlanOfVfi(Qit::U16 vfi) { return Bridging::VlanId(vfi); }

// A mapping record is there when the lookup differs from the default record.
bool mapped(KeldaCentral::VlanMapping const& m) { return !(m == KeldaCentral::VlanMapping()); }

}  // namespace

// An entry equal to a default-constructed one counts as not configured, and so does a missing
// helperVniConfig(). The action is not looked at, so a removal entry that differs from the default
// still counts as configured.
bool VxlanHelperVniSm::vniConfigured(Bridging::VlanId vlan) const {
  return helperVniConfig() && !(helperVniConfig()->configEntry(vlan) == OzoHelper::OzoHelperVniConfigEntry());
}

// Acts on the action the entry holds now, not on a description of what changed. Without a config
// the default entry stands in, and the remove-both case accepts nothing but that default.
void VxlanHelperVniSm::handleVlanVniMap(Bridging::VlanId vlan) {
  if (!initialized()) return;
  OzoHelper::OzoHelperVniConfigEntry const e =
      helperVniConfig() ? helperVniConfig()->configEntry(vlan) : OzoHelper::OzoHelperVniConfigEntry();
  Qit::Ptr<KeldaCentral::VlanMappingDir> const& mappingDir = vxlanL3Config()->vlanMappingDir();
  switch (e.action()) {
    case OzoHelper::vlanVniMapAdd: {
      // An entry without a VNI fails here, before anything is written.
      Vxlan::Vni const vni = e.vni().vni();
      QTRACE(vxlanSmTrace(), 3,
             "handleVlanVniMap"
                 << " vlanVni map added vlanId: " << vlan << " vni: " << vni.value());
      BLINKLOG(3, "handleVlanVniMap vlanVni map added vlanId: %u vni: %u", unsigned(vlan.value()),
               vni.value());
      // A VLAN whose VNI changes leaves no slice map entry under its earlier VNI.
      KeldaCentral::VlanMapping const before = vxlanL3Config()->vlanMapping(vlan);
      // The earlier mapping has to be read before vlanMappingIs replaces it. If VLAN 10 goes from
      // VNI 5000 to 6000, before still holds 5000, its slice entry is deleted here and 6000 is
      // written below. An add that repeats the same VNI deletes nothing.
      if (mapped(before) && !(before.vni() == vni) && vxlanSliceConfig()) {
        QTRACE(vxlanSmTrace(), 3,
               "handleVlanVniMap"
                   << " vni of vlanId " << vlan << " changed from " << before.vni().value());
        vxlanSliceConfig()->vniMappingDel(before.vni());
      }
      if (mappingDir) mappingDir->vlanMappingIs(KeldaCentral::VlanMapping(vlan, vlan.value(), vni));
      if (vxlanSliceConfig()) vxlanSliceConfig()->vniMappingIs(vni, Bridging::VlanIdOrNone(vlan.value()));
      if (egrVlanXlateVxlanVfiConfigDir())
        egrVlanXlateVxlanVfiConfigDir()->egrVlanXlateVxlanVfiConfigIs(
            EgrVlanXlateVxlanVfiConfig(vlan.value(), vni));
      // A layer-3 status that came before this config entry was ignored, so it is taken up now. If
      // there is none yet, the call only clears the flood index: the VLAN is configured, so its
      // machine and VNI status stay.
      handleVxlanL3Status(vlan.value());
      return;
    }
    case OzoHelper::vlanVniMapRemoveBoth: {
      QIT_ASSERT_TEXT(e == OzoHelper::OzoHelperVniConfigEntry(), "!configEntry");
      QTRACE(vxlanSmTrace(), 3,
             "handleVlanVniMap"
                 << " removing vlan-vni and vni-vlan map for vlanId" << vlan);
      BLINKLOG(3, "handleVlanVniMap removing vlan-vni and vni-vlan map for vlanId%u", unsigned(vlan.value()));
      if (egrVlanXlateVxlanVfiConfigDir())
        egrVlanXlateVxlanVfiConfigDir()->egrVlanXlateVxlanVfiConfigDel(vlan.value());
      processVlanSvpPipeline(vlan, false);
      // The default entry carries no VNI, so the VNI that keys the slice map must come from the
      // stored mapping, read before vlanMappingDel removes it.
      KeldaCentral::VlanMapping const mapping = vxlanL3Config()->vlanMapping(vlan);
      if (mapped(mapping) && vxlanSliceConfig()) vxlanSliceConfig()->vniMappingDel(mapping.vni());
      if (mappingDir) mappingDir->vlanMappingDel(vlan);
      Qit::Ptr<VxlanL3Status const> const& l3 = vxlanL3Status();
      bool const l3Entry =
          l3 && l3->vxlanL3StatusEntryDir() &&
          l3->vxlanL3StatusEntryDir()->vxlanL3StatusEntryIteratorConst().isMemberOf(vlan.value());
      // While the layer-3 status entry is still there, the machine and the VNI status are left
      // alone. The removal branch of handleVxlanL3Status deletes them once that entry goes, as the
      // VLAN is no longer configured by then.
      if (!l3Entry) {
        if (helperVniStatus()) helperVniStatus()->statusEntryDel(vlan);
        vniSmDel(vlan);
      }
      return;
    }
    case OzoHelper::vlanVniMapRemoveVniToVlan: {
      QTRACE(vxlanSmTrace(), 3,
             "handleVlanVniMap"
                 << " removing only vni-vlan map for vlanId" << vlan);
      BLINKLOG(3, "handleVlanVniMap removing only vni-vlan map for vlanId%u", unsigned(vlan.value()));
      // This case itself takes away only the pipeline, the slice entry and the VLAN mapping. It
      // leaves the egress translation, the VNI status entry and the member machine in place.
      processVlanSvpPipeline(vlan, false);
      KeldaCentral::VlanMapping const mapping = vxlanL3Config()->vlanMapping(vlan);
      if (!mapped(mapping)) {
        // The add was dropped (before the start-up, say): there is nothing to remove.
        QTRACE(vxlanSmTrace(), 1,
               "handleVlanVniMap"
                   << " no vlan mapping to remove for vlanId " << vlan
                   << ": !!vxlanL3Config()->vlanMapping( vlanId ) failed");
        return;
      }
      if (vxlanSliceConfig()) vxlanSliceConfig()->vniMappingDel(mapping.vni());
      if (mappingDir) mappingDir->vlanMappingDel(vlan);
      return;
    }
  }
  // Each case above returns, so control gets here only with an action value outside those three.
  std::ostringstream text;
  text << e.action();
  QTRACE(vxlanSmTrace(), 1, "Unknown action " << text.str());
  QIT_ASSERT_TEXT(false, "Unknown action " + text.str());
}

// Completes the VLAN when the VFI has a status entry and undoes it when it has none; the caller
// does not say which. Repeating the call with unchanged state writes the same values again.
void VxlanHelperVniSm::handleVxlanL3Status(Qit::U16 vfi) {
  if (!initialized()) return;
  BLINKLOG_BLOCK_TIMER(3, "handleVxlanL3Status");
  Qit::Ptr<VxlanL3Status const> const& l3 = vxlanL3Status();
  Qit::Ptr<KeldaCentral::VxlanL3StatusEntryDir> const dir = l3 ? l3->vxlanL3StatusEntryDir() : nullptr;
  bool const present = dir && dir->vxlanL3StatusEntryIteratorConst().isMemberOf(vfi);
  if (present) {
    KeldaCentral::VxlanL3StatusEntry const s = dir->vxlanL3StatusEntry(vfi);
    Bridging::VlanId const vlan = vlanOfVfi(vfi);
    // Nothing of an ignored status is remembered, so handleVlanVniMap has to call here again once
    // the config entry exists.
    if (!vniConfigured(vlan)) {
      QTRACE(vxlanSmTrace(), 3,
             "handleVxlanL3Status"
                 << " Ignoring vxlanL3Status update since Vni config"
                 << " does not exist for vlanId " << vfi);
      return;
    }
    if (vxlanL2State()->vfi2McIndexListIteratorConst().isMemberOf(vfi)) {
      QTRACE(vxlanSmTrace(), 3,
             "handleVxlanL3Status"
                 << "Update vfi to mcIndex  Vfi:" << vfi
                 << " mcIndex from: " << vxlanL2State()->vfi2McIndexList(vfi) << " to: " << s.mcIndex());
    } else {
      QTRACE(vxlanSmTrace(), 3,
             "handleVxlanL3Status"
                 << "Add vfi to mcIndex  Vfi:" << vfi << " mcIndex: " << s.mcIndex());
    }
    BLINKLOG(3, "handleVxlanL3Status vfi %u mcIndex %u", unsigned(vfi), unsigned(s.mcIndex().value()));
    vxlanL2State()->vfi2McIndexListIs(vfi, s.mcIndex());
    // vniSmIs dereferences vlanPhyIntfStatusDir() and bridgingConfig() without a test of its own;
    // vlanAndVniMapValid has just shown both to be present. A VLAN that is not ready gets its
    // machine later, through handleVlanEvent.
    if (!vniSm(vlan) && vfiForwarding() == 0 && vlanAndVniMapValid(vlan)) vniSmIs(vlan);
    Vxlan::VniOrNone const vni(s.vni());
    // The VNI published is the one in the layer-3 status entry, not the configured one, and it is
    // published even if no machine was made.
    if (helperVniStatus())
      helperVniStatus()->statusEntryIs(OzoHelper::OzoHelperVniStatusEntry(vlan, vni, vxlan1, 0));
    KeldaCentral::VlanMapping const mapping = vxlanL3Config()->vlanMapping(vlan);
    // After a removal of the VNI-to-VLAN map alone the mapping is gone, so a later status update
    // leaves the pipeline untouched.
    if (mapped(mapping)) {
      Bridging::VlanId const mappedVlan = mapping.vlanId();
      KeldaL3::VlanRoutingState const routing =
          vlanRoutingStatus() ? vlanRoutingStatus()->vlanRoutingState(mappedVlan.value())
                              : KeldaL3::VlanRoutingState();
      processVlanSvpPipeline(mappedVlan, routing.routed());
    }
    return;
  }
  Bridging::VlanId const vlan = vlanOfVfi(vfi);
  // A VLAN that is still configured keeps its machine and VNI status when only the layer-3 status
  // goes away.
  if (vfiForwarding() == 0 && !vniConfigured(vlan)) vniSmDel(vlan);
  QTRACE(vxlanSmTrace(), 3,
         "handleVxlanL3Status"
             << " Del vfi to mcIndex, Vfi:" << vfi << " mcIndex: " << vxlanL2State()->vfi2McIndexList(vfi));
  vxlanL2State()->vfi2McIndexListDel(vfi);
  if (!vniConfigured(vlan) && helperVniStatus()) helperVniStatus()->statusEntryDel(vlan);
}

// A directory or config that is not there counts as not ready, the same as a missing record in it.
bool VxlanHelperVniSm::vlanAndVniMapValid(Bridging::VlanId vlan) const {
  bool const vlanPhyPresent = vlanPhyIntfStatusDir() && vlanPhyIntfStatusDir()->status(vlan);
  bool const vlanConfigPresent = bridgingConfig() && bridgingConfig()->vlanConfig(vlan);
  bool const vlanMapPresent = vniConfigured(vlan);
  QTRACE(vxlanSmTrace(), 8,
         "vlanAndVniMapValid"
             << " vlanPhyPresent " << vlanPhyPresent << " vlanConfigPresent " << vlanConfigPresent
             << " vlanMapPresent " << vlanMapPresent);
  return vlanPhyPresent && vlanConfigPresent && vlanMapPresent;
}

// Drops the machine of a VLAN that is not ready. For a ready one it creates nothing itself but
// replays the layer-3 status, which makes the machine if none is held.
void VxlanHelperVniSm::handleVlanEvent(Bridging::VlanId vlan) {
  if (!initialized() || vfiForwarding() != 0) return;
  if (!vlanAndVniMapValid(vlan)) {
    QTRACE(vxlanSmTrace(), 3,
           "handleVlanEvent"
               << "Deleting vniSm: " << vlan);
    BLINKLOG(3, "handleVlanEvent Deleting vniSm: %u", unsigned(vlan.value()));
    // A VLAN that lost only its interface status or its bridging config keeps the VNI status
    // entry.
    if (!vniConfigured(vlan) && helperVniStatus()) helperVniStatus()->statusEntryDel(vlan);
    vniSmDel(vlan);
    return;
  }
  Qit::Ptr<VxlanL3Status const> const& l3 = vxlanL3Status();
  bool const l3Entry =
      l3 && l3->vxlanL3StatusEntryDir() &&
      l3->vxlanL3StatusEntryDir()->vxlanL3StatusEntryIteratorConst().isMemberOf(vlan.value());
  // Without the entry test, handleVxlanL3Status would take its removal branch and delete the flood
  // index.
  if (l3Entry && mapped(vxlanL3Config()->vlanMapping(vlan))) handleVxlanL3Status(vlan.value());
}

void VxlanHelperVniSm::handleVlanPhyIntfStatus(Bridging::VlanId vlan) { handleVlanEvent(vlan); }

void VxlanHelperVniSm::handleVlanPhyIntfStatus() {
  if (!initialized() || !vlanPhyIntfStatusDir()) return;
  for (auto it = vlanPhyIntfStatusDir()->statusIteratorConst(); it; ++it) handleVlanPhyIntfStatus(it.key());
}

// Returns the machine already held, so a second call never replaces one. Otherwise the factory
// builds it from the helper's current records.
Qit::Ptr<VxlanVniSmIf> VxlanHelperVniSm::vniSmIs(Bridging::VlanId vlan) {
  if (Qit::Ptr<VxlanVniSmIf> const held = vniSm(vlan)) return held;
  VxlanVniSmFactory const& make = vxlanVniSmFactory();
  VxlanVniSmInputs in;
  in.vlanId = vlan;
  in.helper = this;
  in.vlanPhyIntfStatus = vlanPhyIntfStatusDir()->status(vlan);
  in.vlanRoutingStatus = vlanRoutingStatus();
  in.vxlanL3Config = vxlanL3Config();
  in.svpConfig = svpConfig();
  in.svpStatus = svpStatus();
  in.vlanXlateSvpConfigDir = vlanXlateSvpConfigDir();
  in.vlanSvpConfigDir = vlanSvpConfigDir();
  in.vxlanL2State = vxlanL2State();
  in.fcsd = fcsd();
  in.bridgingStatus = bridgingStatus();
  in.macHelper = macHelper();
  in.mlagStatus = mlagStatus();
  in.vlanConfig = bridgingConfig()->vlanConfig(vlan);
  Qit::Ptr<VxlanVniSmIf> const sm = make(in);
  // If the factory returns null nothing is stored, and the next layer-3 status update tries again.
  if (sm) vniSmIs(vlan, sm);
  return sm;
}

// ---- VLAN membership from the bridging configuration ----

void VxlanHelperVniSm::deleteLagFromVlan(Bridging::VlanId vlan, Nexo::IntfId const& intf) {
  // There is no initialized() test here; the VLAN reactor's handleIntfConfig makes it before it
  // gets this far.
  if (Qit::Ptr<VxlanVniSmIf> const sm = vniSm(vlan)) sm->deleteLagFromVlan(intf);
}

void VxlanHelperVniSm::deleteAllLagsInVlan(Bridging::VlanId vlan) {
  QTRACE(vxlanSmTrace(), 8,
         "deleteAllLagsInVlan"
             << " vlanId : " << vlan);
  BLINKLOG(8, "deleteAllLagsInVlan vlanId : %u", unsigned(vlan.value()));
  if (!initialized()) return;
  if (Qit::Ptr<VxlanVniSmIf> const sm = vniSm(vlan)) sm->deleteAllLagsInVlan();
}

void VxlanHelperVniSm::handleNativeTrunkPort(KeldaCentral::PortVlanKey const& pvKey) {
  if (!initialized()) return;
  QTRACE(vxlanSmTrace(), 8,
         "handleNativeTrunkPort"
             << " pvKey: " << pvKey.intfId() << " " << pvKey.vlanId());
  Qit::Ptr<VxlanVniSmIf> const sm = vniSm(pvKey.vlanId());
  if (!sm) {
    QTRACE(vxlanSmTrace(), 8,
           "handleNativeTrunkPort"
               << " VniSm not found for vlan: " << pvKey.vlanId());
    return;
  }
  sm->handleIntf(pvKey.intfId());
}

}  // namespace KeldaL2
