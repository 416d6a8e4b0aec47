/*
 * Turns the addresses and port reported for a VXLAN tunnel interface into writes on the slice
 * configuration, the L2 state and the per-address DIP requests. The two VTEP hooks depend on each
 * other through the L2 state: each reads the other role's address there before it removes a
 * request, so each must also leave its own current address there when it returns. The multicast
 * hook instead reads the VTI's status to choose between making and removing a request. Cleanup has
 * no logic of its own and runs both VTEP hooks with a zero address.
 */
#include "vxlanctl/KeldaL2VxlanVtiStatusSm.h"

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

namespace {

// These texts are shared by the trace and the Blinklog line of a hook, so both outputs name it
// identically.
char const* const kSrcAddr =
    "virtual void KeldaL2::VxlanVtiStatusSm::doSetupVxlanSrcAddr(Nexo::IntfId, Nexo::IpAddr)";
char const* const kAnygate =
    "virtual void KeldaL2::VxlanVtiStatusSm::doSetupVxlanAnygateVtepAddr(Nexo::IntfId, Nexo::IpAddr)";
char const* const kMcast =
    "virtual void KeldaL2::VxlanVtiStatusSm::doSetupMcastGrpDecap(Nexo::IntfId, Nexo::IpAddr)";
char const* const kCleanup = "virtual void KeldaL2::VxlanVtiStatusSm::doCleanup(Nexo::IntfId)";

}  // namespace

Qit::Ptr<VxlanVtiStatusSm> VxlanVtiStatusSm::VxlanVtiStatusSmIs(
    Qit::String8 const& name, Qit::Ptr<Vxlan::VtiStatusDir const> const& vtiStatusDir,
    Qit::Ptr<VlanXlateDipConfigDir> const& vlanXlateDipConfigDir,
    Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig, Qit::Ptr<SvpConfig> const& svpConfig,
    Qit::Ptr<SvpStatus> const& svpStatus) {
  Qit::Ptr<VxlanVtiStatusSm> const sm =
      new VxlanVtiStatusSm(name, vtiStatusDir, vlanXlateDipConfigDir, vxlanSliceConfig, svpConfig, svpStatus);
  // Comes after construction, when the records that the hooks write to are already stored.
  sm->hasNotificationActiveIs(true);
  return sm;
}

VxlanVtiStatusSm::VxlanVtiStatusSm(Qit::String8 const& name,
                                   Qit::Ptr<Vxlan::VtiStatusDir const> const& vtiStatusDir,
                                   Qit::Ptr<VlanXlateDipConfigDir> const& vlanXlateDipConfigDir,
                                   Qit::Ptr<KeldaCentral::VxlanSliceConfig> const& vxlanSliceConfig,
                                   Qit::Ptr<SvpConfig> const& svpConfig, Qit::Ptr<SvpStatus> const& svpStatus)
    : Ozo::VXLAN::VtiStatusDirSm(name, vtiStatusDir) {
  vlanXlateDipConfigDirIs(vlanXlateDipConfigDir);
  vxlanSliceConfigIs(vxlanSliceConfig);
  svpConfigIs(svpConfig);
  svpStatusIs(svpStatus);
}

void VxlanVtiStatusSm::dropDip(Nexo::IpAddr addr, Nexo::IpAddr keptBy) {
  // Two unset addresses compare equal as well, so the zero test keeps that match from counting as
  // a shared address.
  if (!addr.isZero() && addr == keptBy) {
    QTRACE(vxlanSmTrace(), 5,
           "dropDip"
               << " keeping " << addr.stringValue() << ": the other VTEP role holds it");
    return;
  }
  vlanXlateDipConfigDir()->vlanXlateDipConfigDel(addr);
}

void VxlanVtiStatusSm::doSetupVxlanDestUdpPort(Nexo::IntfId const&, Nexo::UdpPort udpPort) {
  QTRACE(vxlanSmTrace(), 8,
         "virtual void KeldaL2::VxlanVtiStatusSm::doSetupVxlanDestUdpPort(Nexo::IntfId, Nexo::UdpPort)"
             << " udpport: " << udpPort);
  BLINKLOG(8, "doSetupVxlanDestUdpPort: udpport: %u", unsigned(udpPort));
  // The port has no per-VTI record, so the latest call decides it, whichever VTI it came from.
  vxlanSliceConfig()->vxlanUdpPortIs(udpPort);
}

void VxlanVtiStatusSm::doSetupVxlanSrcAddr(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr srcAddr) {
  QTRACE(vxlanSmTrace(), 8, kSrcAddr << " Vti: " << vtiIntfId << " srcAddr: " << srcAddr.stringValue());
  BLINKLOG(8, "%s Vti: %s srcAddr: %s", kSrcAddr, vtiIntfId.stringValue().c_str(),
           srcAddr.stringValue().c_str());
  // Must run before localVtepIs below, because the old address is known only from the L2 state. It
  // must also precede the new request: if srcAddr equals the old address, deleting second would
  // remove the request just made.
  dropDip(vxlanL2State()->localVtep(), vxlanL2State()->anygateVtepAddr());
  if (!srcAddr.isZero()) vlanXlateDipConfigDir()->vlanXlateDipConfigIs(srcAddr, true);
  // Unlike the request, these two records also take a zero address, which is how a cleared local
  // VTEP is recorded.
  vxlanL2State()->localVtepIs(srcAddr);
  vxlanSliceConfig()->localVtepAddrIs(srcAddr);
}

void VxlanVtiStatusSm::doSetupMcastGrpDecap(Nexo::IntfId const& vtiIntfId, Nexo::IpAddr mcastGrp) {
  QTRACE(vxlanSmTrace(), 8, kMcast << " Vti: " << vtiIntfId << " mcastGrp: " << mcastGrp.stringValue());
  BLINKLOG(8, "%s Vti: %s mcastGrp: %s", kMcast, vtiIntfId.stringValue().c_str(),
           mcastGrp.stringValue().c_str());
  QIT_ASSERT_TEXT(!mcastGrp.isReservedMulticast(), "!mcastGrp.isReservedMulticast()");
  // The hook's arguments don't say whether the group was added or removed, so the status is
  // consulted. A null directory leaves status null and leads to the delete below.
  Qit::Ptr<Vxlan::VtiStatus> const status = vtiStatusDir() ? vtiStatusDir()->vtiStatus(vtiIntfId) : nullptr;
  if (status && status->mcastGrpDecap(mcastGrp))
    vlanXlateDipConfigDir()->vlanXlateDipConfigIs(mcastGrp, true);
  else
    vlanXlateDipConfigDir()->vlanXlateDipConfigDel(mcastGrp);
}

void VxlanVtiStatusSm::doSetupVxlanAnygateVtepAddr(Nexo::IntfId const&, Nexo::IpAddr anygateVtepAddr) {
  QTRACE(vxlanSmTrace(), 8, kAnygate << " anygate vtep addr: " << anygateVtepAddr.stringValue());
  BLINKLOG(8, "%s anygate vtep addr: %s", kAnygate, anygateVtepAddr.stringValue().c_str());
  Nexo::IpAddr const old = vxlanL2State()->anygateVtepAddr();
  // Only a set address can end here; zero after zero goes on and writes zero to the slice
  // configuration again.
  if (!old.isZero() && old == anygateVtepAddr) {
    QTRACE(vxlanSmTrace(), 8,
           "doSetupVxlanAnygateVtepAddr"
               << " nothing to do ");
    return;
  }
  if (!old.isZero()) {
    QTRACE(vxlanSmTrace(), 8,
           "doSetupVxlanAnygateVtepAddr"
               << " deleting old anygate vtep addr " << old.stringValue());
    BLINKLOG(8, "%s old anygate vtep addr: %s anygate vtep addr in slice config: %s", kAnygate,
             old.stringValue().c_str(), vxlanSliceConfig()->anygateVtepAddr().stringValue().c_str());
    // The L2 state and the slice configuration must agree on the old address at this point, which
    // is why the slice configuration is written only at the end of this hook.
    QIT_ASSERT_TEXT(old == vxlanSliceConfig()->anygateVtepAddr(),
                    "oldAnygateVtepAddr == vxlanSliceConfig()->anygateVtepAddr()");
    dropDip(old, vxlanL2State()->localVtep());
    // Clears the role even when no new address follows, so that a later dropDip for the local role
    // doesn't keep a request on behalf of an address already given up.
    vxlanL2State()->anygateVtepAddrIs(Nexo::IpAddr());
  }
  if (!anygateVtepAddr.isZero()) {
    QTRACE(vxlanSmTrace(), 8,
           "doSetupVxlanAnygateVtepAddr"
               << " adding new anygate vtep addr " << anygateVtepAddr.stringValue());
    vlanXlateDipConfigDir()->vlanXlateDipConfigIs(anygateVtepAddr, true);
    vxlanL2State()->anygateVtepAddrIs(anygateVtepAddr);
  }
  vxlanSliceConfig()->anygateVtepAddrIs(anygateVtepAddr);
}

void VxlanVtiStatusSm::doCleanup(Nexo::IntfId const& vtiIntfId) {
  QTRACE(vxlanSmTrace(), 8, kCleanup << vtiIntfId);
  BLINKLOG(8, "%s%s", kCleanup, vtiIntfId.stringValue().c_str());
  doSetupVxlanSrcAddr(vtiIntfId, Nexo::IpAddr());
  doSetupVxlanAnygateVtepAddr(vtiIntfId, Nexo::IpAddr());
}

}  // namespace KeldaL2

QIT_DEFINE_PLAIN_TYPE(KeldaL2::VxlanVtiStatusSm, "KeldaL2::VxlanVtiStatusSm", "Qit::PtrInterface")
