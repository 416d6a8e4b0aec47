// The MLAG peer link's edge SVPs: an edge SVP on the peer link between an MLAG pair learns no MAC
// addresses, every other one learns as its port allows. When the MLAG state or the peer link changes, the
// VXLAN L2 control machine calls `programPeerLinkEdges`, which writes again (through `doProgramEdgeSvp`)
// the edge requests whose peer-link flag no longer matches; the SVP manager then reprograms their entries.
//
// On chips without VFI forwarding every (interface, VLAN) request carries its own flag and all of them are
// walked; on VFI-forwarding chips the peer link's requests are keyed by port and tag, and the interface
// last written as the peer link (`currentPeerLinkIntfId`, the control machine's) is what changes.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Ptr.h"
#include "Records/KeldaL3RoutingStatus.h"
#include "Records/Mlag.h"
#include "svp/KeldaL2SvpRecords.h"
#include "vxlan/KeldaL2VxlanHelperVniSm.h"

namespace KeldaL2 {

// The MLAG peer link is active: state 3 or 4 with a peer-link interface.
bool mlagPeerLinkActive(Mlag::Status const& mlagStatus);

// Rewrites the edge requests whose peer-link flag disagrees with `mlagStatus`; returns the new
// `currentPeerLinkIntfId` (on chips without VFI forwarding: `currentPeerLinkIntfId` unchanged).
Nexo::IntfId programPeerLinkEdges(Mlag::Status const& mlagStatus, Qit::Ptr<SvpConfig> const& svpConfig,
                                  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> const& fcsd,
                                  Qit::Ptr<KeldaL3::VlanRoutingStatus const> const& vlanRoutingStatus,
                                  Qit::Ptr<VxlanHelperVniSm> const& vxlanHelperVniSm,
                                  Nexo::IntfId const& currentPeerLinkIntfId);

}  // namespace KeldaL2
