// KeldaL2::SvpManager: owner of the SOURCE_VP index space.
//
// Role on the road: the VXLAN machines store SVP requests in SvpConfig (edge port-VLAN pairs, VFI edge
// ports, remote VTEPs and VTEP groups, routed VXLAN VLANs). The manager's reactor runs the request's
// handler inside the write: it takes an index from the bitmap (a VFI edge request names its own), posts a
// SourceVpParam through the command ring, and stores the result, holding the index or 65535, in SvpStatus
// (edge results also in the SVP shim status). It also keeps the default entries 1, 2 (VFI forwarding only)
// and 3 with the current global QoS profiles, and writes the VTEP flex counters into the VTEPs' entries.
// The unicast agent makes the one manager of the process at the first chip insertion, after the command
// ring and the VFI manager, and keeps it in `KeldaL2::svpManager`.
//
// Owns: the index bitmap (reserved 0, 1, 3 and, with VFI forwarding, 2), the three reactors, the counters.
// Borrows (counted): the request and result records, the shim status, the QoS trust and VTEP counter
// statuses, the common feature data. Uses `KeldaL2::cmdRingManager` and `KeldaL2::restarting`.
//
// Invariants: whether a request reuses or allocates an index is decided by the presence of its result,
// never by the bitmap; an index is released only through the withdrawal of its request. A withdrawn entry
// is posted with `deletion` true and `programHw` false, as the warm-restart pass posts its deletions: the
// entry leaves the shadow and the chips keep it until the next request given its index, the replay or the
// VXLAN tables' download at start writes it. Nothing is ever posted or read at index 65535.
//
// Everything runs on the loop; a request write runs its handler inside the write.
#pragma once

#include <string>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/RemoteVtep.h"
#include "KeldaCentral/SvpShim.h"
#include "KeldaCommon/QosTrust.h"
#include "Kest/Bitmap.h"
#include "Ozo/OzoFlexCounterStatus.h"
#include "Qit/Attributes.h"
#include "Qit/LogHandle.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "common/KeldaL2CliTargets.h"
#include "svp/KeldaL2SvpRecords.h"
#include "unicast/KeldaL2UnicastManagers.h"
#include "vxlan/KeldaL2FlexCounterSources.h"
#include "vxlan/KeldaL2VfiParams.h"

namespace KeldaL2 {

// "KELDA_VIRTUALPORT_RESOURCE_FULL": "Hardware resources are insufficient to add virtual port for %s".
Qit::LogHandle& virtualPortResourceFullLog();

// The named fields of a SOURCE_VP record: the entry, its VFI and flags, the trust it takes its QoS
// profiles from, what the post is to do, and the flex counter it counts into.
struct SourceVpFields {
  Qit::U32 entryId = 0;
  Qit::U16 vfi = 0;
  Qit::U8 cmlFlagsNew = 0;
  Qit::U8 cmlFlagsMove = 0;
  bool networkPort = false;
  Qit::U16 classId = 0;
  Qit::U8 tpidEnable = 0;
  Qit::U8 srcModid = 0;
  Qit::U8 srcPort = 0;
  bool ipv4Enabled = false;
  bool ipv6Enabled = false;
  KeldaCommon::Qos::PortTrustStatus trustStatus{};
  bool disableVlanChecks = false;
  bool deletion = false;
  bool programHw = false;
  Qit::U8 flexCtrPoolId = 0;
  Qit::U16 flexCtrBaseCounterIdx = 0;
  Qit::U8 flexCtrOffsetMode = 0;
};

// The record of those fields (DSCP trusted when the trust's mode says so, its three profiles taken over).
SourceVpParam sourceVpParam(SourceVpFields const& f);

class SvpManager : public SvpManagerIf, public SvpShowIf, public RemoteVtepSvpSourceIf {
 public:
  class QitSvpConfig;
  class QitQosTrustStatus;
  class QitVtepFlxCntStatus;
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  using Trust = KeldaCommon::Qos::PortTrustStatus;
  using VtepStatus = Ozo::FlexCounter::VtepFlexCounterStatus;

  static constexpr Qit::U16 kInvalidSvp = KeldaCentral::VirtualPort::invalidVirtualPort();

// The eighteen arguments of buildSvpParam and postSourceVpCommand, in their order.
#define KELDAL2_SVP_PARAM_ARG_NAMES                                                                         \
  "entryId", "vfi", "cmlFlagsNew", "cmlFlagsMove", "networkPort", "classId", "tpidEnable", "srcModid",      \
      "srcPort", "ipv4Enabled", "ipv6Enabled", "trustStatus", "disableVlanChecks", "deletion", "programHw", \
      "flexCtrPoolId", "flexCtrBaseCounterIdx", "flexCtrOffsetMode"
#define KELDAL2_SVP_PARAM_ARG_TYPES                                                                      \
  ::Qit::U32, ::Qit::U16, ::Qit::U8, ::Qit::U8, bool, ::Qit::U16, ::Qit::U8, ::Qit::U8, ::Qit::U8, bool, \
      bool, ::KeldaCommon::Qos::PortTrustStatus, bool, bool, bool, ::Qit::U8, ::Qit::U16, ::Qit::U8
#define KELDAL2_SVP_MANAGER_ATTRS(A)                                                                    \
  A(RO, svpTableSize, SvpTableSize, ::Qit::U32, 0)                                                      \
  A(CHILD, svpBitmap, SvpBitmap, ::Kest::Bitmap)                                                        \
  A(REACTOR, svpConfig, SvpConfig, ::KeldaL2::SvpConfig const, QitSvpConfig)                            \
  A(RO, svpStatus, SvpStatus, ::Qit::Ptr<::KeldaL2::SvpStatus>)                                         \
  A(RO, svpShimStatus, SvpShimStatus, ::Qit::Ptr<::KeldaCentral::SvpShimStatus>)                        \
  A(REACTOR, qosTrustStatus, QosTrustStatus, ::KeldaCommon::Qos::TrustStatus const, QitQosTrustStatus)  \
  A(OPERATION, handleDefaultSvps, HandleDefaultSvps)                                                    \
  A(REACTOR, vtepFlxCntStatus, VtepFlxCntStatus, ::Ozo::FlexCounter::VtepFlexCounterStatus const,       \
    QitVtepFlxCntStatus)                                                                                \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>)                         \
  A(SCALAR, svpAllocRequests, SvpAllocRequests, ::Qit::U32, 0)                                          \
  A(SCALAR, svpFreeRequests, SvpFreeRequests, ::Qit::U32, 0)                                            \
  A(SCALAR, svpAllocFailures, SvpAllocFailures, ::Qit::U32, 0)                                          \
  A(NAMED_OP, handleEdgeVport, HandleEdgeVport, ("key"), ::KeldaCentral::PortVlanKey)                   \
  A(NAMED_OP, handleVfiEdgeVport, HandleVfiEdgeVport, ("key"), ::KeldaL2::PortTagKey)                   \
  A(NAMED_OP, handleRemoteVtep, HandleRemoteVtep, ("key"), ::KeldaCentral::RemoteVtepKey)               \
  A(NAMED_OP, handleVlanVport, HandleVlanVport, ("vlan"), ::Bridging::VlanId)                           \
  A(OPERATION, verifyRemoteVirtualPort, VerifyRemoteVirtualPort, ::KeldaCentral::RemoteVirtualPort)     \
  A(NAMED_OP, hasFlexCounter, HasFlexCounter, ("vtep"), ::Nexo::IpAddr)                                 \
  A(NAMED_OP, handleDefaultNetworkSvpFlexCounter, HandleDefaultNetworkSvpFlexCounter, ("add"), bool)    \
  A(NAMED_OP, addVtepFlexCounter, AddVtepFlexCounter, ("vtep"), ::Nexo::IpAddr)                         \
  A(NAMED_OP, removeVtepFlexCounter, RemoveVtepFlexCounter, ("vtep"), ::Nexo::IpAddr)                   \
  A(NAMED_OP, handleVtepFlexCounter, HandleVtepFlexCounter, ("vtep"), ::Nexo::IpAddr)                   \
  A(OPERATION, allocSvpIndex, AllocSvpIndex)                                                            \
  A(NAMED_OP, freeSvpIndex, FreeSvpIndex, ("svpIndex"), ::Qit::U16)                                     \
  A(NAMED_OP, buildSvpParam, BuildSvpParam, (KELDAL2_SVP_PARAM_ARG_NAMES), KELDAL2_SVP_PARAM_ARG_TYPES) \
  A(NAMED_OP, postSourceVpCommand, PostSourceVpCommand, (KELDAL2_SVP_PARAM_ARG_NAMES),                  \
    KELDAL2_SVP_PARAM_ARG_TYPES)                                                                        \
  A(OPERATION, reconstructFromShadow, ReconstructFromShadow)                                            \
  A(OPERATION, handleInitialized, HandleInitialized)                                                    \
  A(NAMED_OP, showVirtualPorts, ShowVirtualPorts, ("socket", "detail"), ::Qit::U32, bool)               \
  A(NAMED_OP, showEdgeVports, ShowEdgeVports, ("socket", "detail"), ::Qit::U32, bool)                   \
  A(NAMED_OP, showRemoteVteps, ShowRemoteVteps, ("socket", "detail"), ::Qit::U32, bool)                 \
  A(OPERATION, verifyState, VerifyState)                                                                \
  A(SCALAR, initialized, Initialized, bool, false)
  QIT_DECLARE(SvpManager, SvpManagerIf, "KeldaL2::SvpManager", KELDAL2_SVP_MANAGER_ATTRS)
#undef KELDAL2_SVP_MANAGER_ATTRS
  // By name, the eighteen arguments of buildSvpParam and postSourceVpCommand as one record.
  using SvpParamArgs = Qit::Reflect::NamedArgs<KELDAL2_SVP_PARAM_ARG_TYPES>;
#undef KELDAL2_SVP_PARAM_ARG_NAMES
#undef KELDAL2_SVP_PARAM_ARG_TYPES
  QIT_PLAIN_TYPE_RECORD()

  // The factory: builds the manager (whose construction ends with handleInitialized), then switches
  // notification on for it and its reactors.
  static Qit::Ptr<SvpManager> SvpManagerIs(
      Qit::U32 svpTableSize, Qit::Ptr<SvpConfig const> const& svpConfig, Qit::Ptr<SvpStatus> const& svpStatus,
      Qit::Ptr<KeldaCentral::SvpShimStatus> const& svpShimStatus,
      Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& qosTrustStatus,
      Qit::Ptr<VtepStatus const> const& vtepFlxCntStatus, Qit::Ptr<Fcsd const> const& fcsd);
  SvpManager(Qit::U32 svpTableSize, Qit::Ptr<SvpConfig const> const& svpConfig,
             Qit::Ptr<SvpStatus> const& svpStatus, Qit::Ptr<KeldaCentral::SvpShimStatus> const& svpShimStatus,
             Qit::Ptr<KeldaCommon::Qos::TrustStatus const> const& qosTrustStatus,
             Qit::Ptr<VtepStatus const> const& vtepFlxCntStatus, Qit::Ptr<Fcsd const> const& fcsd);
  ~SvpManager() override;
  void hasNotificationActiveIs(bool active) override;

  // ---- indexes and posts ----
  // A free index (its bit set, counted), or 65535 when every index is in use (counted as a failure).
  Qit::U16 allocSvpIndex();
  // Clears the bit of `svpIndex` and counts a release; 65535 changes and counts nothing.
  void freeSvpIndex(Qit::U16 svpIndex);
  // The record road: a record made once from its named fields and posted as it is (nothing is posted
  // while the command ring was never made). buildSvpParam and the positional post are faces onto it.
  void postSourceVpCommand(SourceVpParam const& p);
  SourceVpParam buildSvpParam(Qit::U32 entryId, Qit::U16 vfi, Qit::U8 cmlFlagsNew, Qit::U8 cmlFlagsMove,
                              bool networkPort, Qit::U16 classId, Qit::U8 tpidEnable, Qit::U8 srcModid,
                              Qit::U8 srcPort, bool ipv4Enabled, bool ipv6Enabled, Trust const& trustStatus,
                              bool disableVlanChecks, bool deletion, bool programHw, Qit::U8 flexCtrPoolId,
                              Qit::U16 flexCtrBaseCounterIdx, Qit::U8 flexCtrOffsetMode) const;
  void postSourceVpCommand(Qit::U32 entryId, Qit::U16 vfi, Qit::U8 cmlFlagsNew, Qit::U8 cmlFlagsMove,
                           bool networkPort, Qit::U16 classId, Qit::U8 tpidEnable, Qit::U8 srcModid,
                           Qit::U8 srcPort, bool ipv4Enabled, bool ipv6Enabled, Trust const& trustStatus,
                           bool disableVlanChecks, bool deletion, bool programHw, Qit::U8 flexCtrPoolId,
                           Qit::U16 flexCtrBaseCounterIdx, Qit::U8 flexCtrOffsetMode);
  // The by-name faces of the two: the record unpacked into its named fields.
  SourceVpParam byNameBuildSvpParam(SvpParamArgs const& args) const;
  void byNamePostSourceVpCommand(SvpParamArgs const& args);

  // ---- start and default entries ----
  void handleInitialized();
  void handleDefaultSvps();
  void reconstructFromShadow();

  // ---- requests ----
  void handleEdgeVport(KeldaCentral::PortVlanKey const& key);
  void handleEdgeVport();
  void handleVfiEdgeVport(PortTagKey const& key);
  void handleVfiEdgeVport();
  void handleRemoteVtep(KeldaCentral::RemoteVtepKey const& key);
  void handleRemoteVtep();
  void handleVlanVport(Bridging::VlanId vlan);
  void handleVlanVport();
  void verifyRemoteVirtualPort(KeldaCentral::RemoteVirtualPort const& vp);

  // ---- VTEP flex counters (0.0.0.0: the default VTEP, entry 1) ----
  bool hasFlexCounter(Nexo::IpAddr vtep) const;
  // The counter dumps': the SVP of the single VTEP at `vtep`; false without a result.
  bool remoteVtepSvp(Nexo::IpAddr const& vtep, Qit::U16& svp) const override;
  void addVtepFlexCounter(Nexo::IpAddr vtep);
  void removeVtepFlexCounter(Nexo::IpAddr vtep);
  void handleVtepFlexCounter(Nexo::IpAddr vtep);
  void handleVtepFlexCounter();
  void handleDefaultNetworkSvpFlexCounter(bool add);

  // ---- show and verification ----
  void showVirtualPorts(Qit::U32 socket, bool detail) override;
  void showEdgeVports(Qit::U32 socket, bool detail) const;
  void showRemoteVteps(Qit::U32 socket, bool detail) const;
  void verifyState() const;

 private:
  // The global trust of the default entries and VTEPs: DSCP trusted with the DSCP table and default DSCP
  // profiles (or, for entry 2, the global CoS profile).
  Trust globalTrust(bool cos) const;
  // A remote VTEP's trust: DSCP trusted with the request's two profiles (their low 16 bits).
  static Trust vtepTrust(RemoteVtepConfigEntry const& req);
  // The fields of the default network entries 1 and 3 (their counters none).
  SourceVpFields networkDefaultFields(Qit::U32 entryId) const;
  // The fields of a remote VTEP's entry at `index` with the trust given (its counters none).
  SourceVpFields vtepFields(Qit::U32 index, RemoteVtepConfigEntry const& req, Trust const& trust) const;
  // The fields of the default access entry 2 (VFI forwarding only).
  SourceVpFields accessDefaultFields() const;
  // The fields of an edge port's entry at `index`: the request's flags, class and source port, with the VFI,
  // address families, trust and VLAN checks given; sent to the chips.
  template <class Req>
  static SourceVpFields edgeFields(Qit::U32 index, Qit::U16 vfi, Req const& req, bool ipv4, bool ipv6,
                                   Trust const& trust, bool disableVlanChecks) {
    return {.entryId = index,
            .vfi = vfi,
            .cmlFlagsNew = req.cmlFlags(),
            .cmlFlagsMove = req.cmlFlags(),
            .networkPort = req.peerLinkSvp(),
            .classId = req.classId(),
            .tpidEnable = 1,
            .srcModid = req.srcModid(),
            .srcPort = req.srcPort(),
            .ipv4Enabled = ipv4,
            .ipv6Enabled = ipv6,
            .trustStatus = trust,
            .disableVlanChecks = disableVlanChecks,
            .programHw = true};
  }
  // The fields of a routed VXLAN VLAN's entry at `index`.
  static SourceVpFields vlanFields(Qit::U32 index, Bridging::VlanId vlan);
  bool vfiForwarding() const;
  KeldaCommon::FlexCounter::KeldaCounterInfo const* vtepCounterInfo(Nexo::IpAddr vtep) const;
};

}  // namespace KeldaL2
