// The SVP manager's answers to the four kinds of request: edge port-VLAN pairs, VFI edge ports, remote
// VTEPs and routed VXLAN VLANs.
//
// A withdrawn edge, remote VTEP or VLAN entry is posted with `programHw` false: it leaves the shadow and the
// chips keep it. No VLAN translation entry or port points at it any longer, so it classifies no frame, and
// the next request given its index overwrites it on the chips.
#include <cstdio>
#include <string>

#include "Blinklog/Blinklog.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "svpmgr/KeldaL2SvpManager.h"
#include "vfi/KeldaL2VfiTrace.h"

namespace KeldaL2 {

namespace {

// The resource-full message's argument: formatted into 128 bytes, at most 127 characters, however long the
// configured names in it are.
template <class... Args>
void logResourceFull(char const* format, Args... args) {
  char buf[128];
  if (std::snprintf(buf, sizeof buf, format, args...) < 0) buf[0] = '\0';
  Qit::log(virtualPortResourceFullLog(), std::string(buf));
}

}  // namespace

void SvpManager::handleEdgeVport(KeldaCentral::PortVlanKey const& key) {
  if (!initialized() || !svpConfig() || !svpStatus()) return;
  EdgeVportConfigEntry const req = svpConfig()->edgeVportConfig(key);
  bool const withdrawn = !req;
  std::string const port = key.intfId().stringValue();
  BLINKLOG(8, "handleEdgeVport %s vlan %u", port, key.vlanId().value());
  Qit::U16 index = kInvalidSvp;
  bool const hasResult = svpStatus()->edgeVportStatusIteratorConst().isMemberOf(key);
  if (hasResult) {
    index = svpStatus()->edgeVportStatus(key).virtualPort().vpIndex();
  } else if (!withdrawn) {
    index = allocSvpIndex();
    if (index == kInvalidSvp) {
      std::string const portText = Nexo::valueToStrep(key.intfId());
      logResourceFull("vxlan edge port: %s, vlan: %d", portText.c_str(), int(key.vlanId().value()));
    }
  }
  if (index != kInvalidSvp) {
    Trust const trust = req.peerLinkSvp() ? Trust() : req.trustStatus();
    SourceVpFields f = edgeFields(index, withdrawn ? Qit::U16(0) : key.vlanId().value(), req,
                                  req.ipv4Enabled(), req.ipv6Enabled(), trust, true);
    f.deletion = withdrawn;
    f.programHw = !withdrawn;
    postSourceVpCommand(sourceVpParam(f));
  }
  if (withdrawn) {
    svpStatus()->edgeVportStatusDel(key);
    freeSvpIndex(index);
    if (svpShimStatus()) svpShimStatus()->edgeVportStatusDel(key);
    return;
  }
  svpStatus()->edgeVportStatusIs(EdgeVportStatusEntry(key, index, req.ipv4Enabled(), req.ipv6Enabled()));
  if (svpShimStatus())
    svpShimStatus()->edgeVportStatusIs(
        KeldaCentral::EdgeVportStatusEntry(key, index, req.ipv4Enabled(), req.ipv6Enabled()));
}

void SvpManager::handleEdgeVport() {
  if (!initialized() || !svpConfig()) return;
  for (auto it = svpConfig()->edgeVportConfigIteratorConst(); it; ++it) handleEdgeVport(it.key());
}

void SvpManager::handleVfiEdgeVport(PortTagKey const& key) {
  if (!initialized() || !svpConfig() || !svpStatus()) return;
  QIT_ASSERT_TEXT(!key.port().empty(), "!!portTagKey.port()");
  VfiEdgeVportConfigEntry const req = svpConfig()->vfiEdgeVportConfig(key);
  bool const withdrawn = !req;
  BLINKLOG(8, "handleVfiEdgeVport %s %s", key.port().stringValue(), key.tag() ? "tagged" : "untagged");
  Qit::U16 const index = req.virtualPort().vpIndex();
  if (index != kInvalidSvp)
    postSourceVpCommand(sourceVpParam(
        edgeFields(index, 0, req, req.ipv4Enabled(), req.ipv6Enabled(), req.trustStatus(), false)));
  if (withdrawn) {
    svpStatus()->vfiEdgeVportStatusDel(key);
    return;
  }
  svpStatus()->vfiEdgeVportStatusIs(
      VfiEdgeVportStatusEntry(key, index, req.ipv4Enabled(), req.ipv6Enabled()));
}

void SvpManager::handleVfiEdgeVport() {
  if (!initialized() || !svpConfig()) return;
  for (auto it = svpConfig()->vfiEdgeVportConfigIteratorConst(); it; ++it) handleVfiEdgeVport(it.key());
}

SvpManager::Trust SvpManager::vtepTrust(RemoteVtepConfigEntry const& req) {
  Trust t;
  t.trustModeIs(Trust::trustDscp);
  t.dscpProfileIs(static_cast<Qit::U16>(req.dscpTableProfile()));
  t.cosProfileIs(static_cast<Qit::U16>(req.defDscpProfile()));
  return t;
}

void SvpManager::handleRemoteVtep(KeldaCentral::RemoteVtepKey const& key) {
  if (!initialized() || !svpConfig() || !svpStatus()) return;
  RemoteVtepConfigEntry const req = svpConfig()->remoteVtepConfig(key);
  bool const withdrawn = !req;
  QTRACE(vfiTrace(), 3,
         "handleRemoteVtep"
             << " vtep: " << key.qitStrep() << ", Del: " << int(withdrawn));
  BLINKLOG(8, "handleRemoteVtep %u Del: %d", key.tunnelGroupId().value(), withdrawn);
  Qit::U16 index = kInvalidSvp;
  if (svpStatus()->remoteVtepStatusIteratorConst().isMemberOf(key)) {
    index = svpStatus()->remoteVtepStatus(key).virtualPort().vpIndex();
  } else if (!withdrawn) {
    index = allocSvpIndex();
    if (index == kInvalidSvp) {
      std::string const group = valueToStrep(key.tunnelGroupId());
      logResourceFull("vxlan remote vtep: %s", group.c_str());
    }
  }
  if (index != kInvalidSvp) {
    SourceVpFields f = vtepFields(index, req, vtepTrust(req));
    f.deletion = withdrawn;
    f.programHw = !withdrawn;
    postSourceVpCommand(sourceVpParam(f));
  }
  if (withdrawn) {
    svpStatus()->remoteVtepStatusDel(key);
    freeSvpIndex(index);
  } else {
    svpStatus()->remoteVtepStatusIs(KeldaCentral::RemoteVtepStatusEntry(key, index));
    QTRACE(vfiTrace(), 2,
           "handleRemoteVtep"
               << " Vtep: " << key.vtepAddr() << " vp allocated: " << index);
    if (hasFlexCounter(key.vtepAddr())) addVtepFlexCounter(key.vtepAddr());
  }
  QTRACE(vfiTrace(), 3,
         "handleRemoteVtep"
             << " Allocated  vpIndex: " << index);
}

void SvpManager::handleRemoteVtep() {
  if (!initialized() || !svpConfig()) return;
  for (auto it = svpConfig()->remoteVtepConfigIteratorConst(); it; ++it) handleRemoteVtep(it.key());
}

void SvpManager::handleVlanVport(Bridging::VlanId vlan) {
  if (!initialized() || !svpConfig() || !svpStatus()) return;
  bool const present = svpConfig()->vlanVportConfigIteratorConst().isMemberOf(vlan);
  bool const hasResult = svpStatus()->vlanVportStatusIteratorConst().isMemberOf(vlan);
  if (present) {
    if (hasResult) return;
    Qit::U16 const index = allocSvpIndex();
    if (index != kInvalidSvp)
      postSourceVpCommand(sourceVpParam(vlanFields(index, vlan)));
    else
      logResourceFull("vxlan vlan %d svp", int(vlan.value()));
    svpStatus()->vlanVportStatusIs(vlan, KeldaCentral::VirtualPort(index));
    return;
  }
  Qit::U16 const index = svpStatus()->vlanVportStatus(vlan).vpIndex();
  if (index != kInvalidSvp) {
    SourceVpFields f = vlanFields(index, vlan);
    f.deletion = true;
    f.programHw = false;
    postSourceVpCommand(sourceVpParam(f));
  }
  svpStatus()->vlanVportStatusDel(vlan);
  freeSvpIndex(index);
}

void SvpManager::handleVlanVport() {
  if (!initialized() || !svpConfig()) return;
  for (auto it = svpConfig()->vlanVportConfigIteratorConst(); it; ++it) handleVlanVport(it.key());
}

void SvpManager::verifyRemoteVirtualPort(KeldaCentral::RemoteVirtualPort const&) {}

}  // namespace KeldaL2
