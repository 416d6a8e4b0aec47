// KeldaL2::VfiManager: the virtual forwarding instance (VFI) of every VXLAN VLAN, programmed at index = VLAN
// id in the chips' VFI and EGR_VFI tables.
//
// Role on the road: the layer-3 side publishes per VLAN the unknown-unicast (UUC) and unknown-multicast
// (UMC) flood indexes in the VFI L3 status. The manager turns them into one VfiConfig per VLAN (protocol
// packet index 63) and registers the UUC index {VLAN, UUC} in the VFI multicast index directory; its own
// reactor on the configuration collection then posts the VFI entry (flood indexes, l3Iif and membership
// profile = VLAN, spanning-tree group, class id and profile from the VLAN topology directory) and the
// EGR_VFI entry through the command ring, attaches the VNI's flex counters (feature 21: VFI entry,
// 22: EGR_VFI entry) and records a VfiStatus. The unicast agent makes the one manager of the process at the
// first chip insertion, after the command ring, and keeps it in `KeldaL2::vfiManager`.
//
// Owns: the VFI bitmap (bit 0 reserved), the reactors on its watched inputs, `vfi2UucIndexList` (the UUC
// index last registered per VLAN). Borrows (counted): the collections and inputs given at construction.
// Uses the process-wide command ring (`KeldaL2::cmdRingManager`) and `KeldaL2::restarting`.
//
// Invariants: bit v is set exactly while VLAN v has a VfiConfig and its VFI entry was posted present; a
// VfiStatus exists exactly for the VLANs last posted present. Nothing is allocated: VFI = VLAN. Removals of
// VFI and EGR_VFI entries always go to the chips; on a warm restart every valid VFI shadow entry is posted
// as a removal before the inputs replay (the EGR_VFI table is left as it is).
//
// Everything runs on the loop; a write into the configuration collection runs `handleVfi` inside the write.
#pragma once

#include <vector>

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/VfiStatus.h"
#include "KeldaCentral/VlanToTopoDir.h"
#include "Kest/Bitmap.h"
#include "Ozo/OzoFlexCounterStatus.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/Vxlan.h"
#include "unicast/KeldaL2UnicastManagers.h"
#include "vfi/KeldaL2VfiRecords.h"
#include "vxlan/KeldaL2FlexCounterSources.h"
#include "vxlan/KeldaL2VfiParams.h"

namespace KeldaL2 {

// The named fields of a VFI record; its layer-3 interface and membership profile are the entry's own
// index, and it is always sent.
struct VfiFields {
  Qit::U32 entryId = 0;
  Qit::U16 uucIndx = 0;
  Qit::U16 umcIndx = 0;
  Qit::U8 protocolPktIndex = 0;
  Qit::U16 stg = 0;
  Qit::U16 classId = 0;
  Qit::I8 profilePtr = 0;
  Qit::U8 flexCtrPoolId = 0;
  Qit::U16 flexCtrBaseCounterIdx = 0;
  Qit::U8 flexCtrOffsetMode = 0;
  bool deletion = false;
};
VfiParam vfiParam(VfiFields const& f);

// The named fields of an EGR_VFI record.
struct EgrVfiFields {
  Qit::U32 entryId = 0;
  Qit::U8 flexCtrPoolId = 0;
  Qit::U16 flexCtrBaseCounterIdx = 0;
  Qit::U8 flexCtrOffsetMode = 0;
  Qit::U16 stg = 0;
  bool deletion = false;
};
EgrVfiParam egrVfiParam(EgrVfiFields const& f);

// What the manager is made with, in its factory's order.
struct VfiManagerInputs {
  Qit::U32 vfiTableSize = 0;
  Qit::Ptr<VfiConfigDir> vfiConfigDir;
  Qit::Ptr<KeldaCentral::VfiL3Status const> vfiL3Status;
  Qit::Ptr<VfiStatusDir> vfiStatusDir;
  Qit::Ptr<KeldaCentral::McIndexDir> l2McIndexDir;
  Qit::Ptr<KeldaVlanTopo::VlanToTopoDir const> vlanToTopoDir;
  Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> vniInfo;
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus const> vniIngressFlxCntStatus;
  Qit::Ptr<Ozo::FlexCounter::VniFlexCounterStatus const> vniEgressFlxCntStatus;
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData const> fcsd;
};

class VfiManager : public VfiManagerIf, public VniCounterSourceIf {
 public:
  class QitVfiConfigDir;
  class QitVfiL3Status;
  class QitVlanToTopoDir;
  class QitVniIngressFlxCntStatus;
  class QitVniEgressFlxCntStatus;
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  using VniStatus = Ozo::FlexCounter::VniFlexCounterStatus;

  static constexpr Qit::U8 kProtocolPktIndex = 63;

#define KELDAL2_VFI_MANAGER_ATTRS(A)                                                                         \
  A(RO, vfiTableSize, VfiTableSize, ::Qit::U32, 0)                                                           \
  A(CHILD, vfiBitmap, VfiBitmap, ::Kest::HBitmap)                                                            \
  A(REACTOR, vfiConfigDir, VfiConfigDir, ::KeldaL2::VfiConfigDir, QitVfiConfigDir)                           \
  A(REACTOR, vfiL3Status, VfiL3Status, ::KeldaCentral::VfiL3Status const, QitVfiL3Status)                    \
  A(RO, vfiStatusDir, VfiStatusDir, ::Qit::Ptr<::KeldaL2::VfiStatusDir>)                                     \
  A(RO, l2McIndexDir, L2McIndexDir, ::Qit::Ptr<::KeldaCentral::McIndexDir>)                                  \
  A(REACTOR, vlanToTopoDir, VlanToTopoDir, ::KeldaVlanTopo::VlanToTopoDir const, QitVlanToTopoDir)           \
  A(RO, vniInfo, VniInfo, ::Qit::Ptr<::Ozo::VXLAN::OzoVniInfo const>)                                        \
  A(REACTOR, vniIngressFlxCntStatus, VniIngressFlxCntStatus, ::Ozo::FlexCounter::VniFlexCounterStatus const, \
    QitVniIngressFlxCntStatus)                                                                               \
  A(REACTOR, vniEgressFlxCntStatus, VniEgressFlxCntStatus, ::Ozo::FlexCounter::VniFlexCounterStatus const,   \
    QitVniEgressFlxCntStatus)                                                                                \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>)                              \
  A(COLL, vfi2UucIndexList, Vfi2UucIndexList, ::Qit::HashMap, ::Qit::U16, ::KeldaCentral::McIndex)           \
  A(SCALAR, initialized, Initialized, bool, false)                                                           \
  A(OPERATION, handleInitialized, HandleInitialized)                                                         \
  A(OPERATION, reconstructFromShadow, ReconstructFromShadow)                                                 \
  A(NAMED_OP_KEYLESS, handleVfiUucL3Status, HandleVfiUucL3Status, ("vfi"), ::Qit::U16)                       \
  A(NAMED_OP_KEYLESS, handleVfiUmcL3Status, HandleVfiUmcL3Status, ("vfi"), ::Qit::U16)                       \
  A(NAMED_OP_KEYLESS, handleVfi, HandleVfi, ("vlanId"), ::Bridging::VlanId)                                  \
  A(NAMED_OP_KEYLESS, handleVfiUpdate, HandleVfiUpdate, ("vlanId"), ::Bridging::VlanId)                      \
  A(NAMED_OP, postVfiCommand, PostVfiCommand,                                                                \
    ("entryId", "uucIndx", "umcIndx", "protocolPktIndex", "stg", "classId", "profilePtr", "flexCtrPoolId",   \
     "flexCtrBaseCounterIdx", "flxCtrOffsetMode", "deletion"),                                               \
    ::Qit::U32, ::Qit::U16, ::Qit::U16, ::Qit::U8, ::Qit::U16, ::Qit::U16, ::Qit::I8, ::Qit::U8, ::Qit::U16, \
    ::Qit::U8, bool)                                                                                         \
  A(NAMED_OP, postEgrVfiCommand, PostEgrVfiCommand,                                                          \
    ("entryId", "flexCtrPoolId", "flexCtrBaseCounterIdx", "flxCtrOffsetMode", "stg", "deletion"),            \
    ::Qit::U32, ::Qit::U8, ::Qit::U16, ::Qit::U8, ::Qit::U16, bool)                                          \
  A(NAMED_OP, vlanToVni, VlanToVni, ("vlanId"), ::Bridging::VlanId)                                          \
  A(NAMED_OP, vniToVlan, VniToVlan, ("vni"), ::Vxlan::Vni)                                                   \
  A(NAMED_OP, showVfi, ShowVfi, ("socket", "detail"), ::Qit::U32, bool)                                      \
  A(OPERATION, verifyState, VerifyState)                                                                     \
  A(NAMED_OP, hasFlexCounter, HasFlexCounter, ("vni", "featureId"), ::Vxlan::Vni, ::Qit::U32)                \
  A(NAMED_OP, addVniFlexCounter, AddVniFlexCounter, ("vni", "featureId"), ::Vxlan::Vni, ::Qit::U32)          \
  A(NAMED_OP, removeVniFlexCounter, RemoveVniFlexCounter, ("vni", "featureId"), ::Vxlan::Vni, ::Qit::U32)    \
  A(NAMED_OP, handleVniFlexCounter, HandleVniFlexCounter, ("vni", "featureId"), ::Vxlan::Vni, ::Qit::U32)
  QIT_DECLARE(VfiManager, VfiManagerIf, "KeldaL2::VfiManager", KELDAL2_VFI_MANAGER_ATTRS)
#undef KELDAL2_VFI_MANAGER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // The factory: builds the manager (whose construction ends with handleInitialized), then switches
  // notification on for it and its reactors.
  static Qit::Ptr<VfiManager> VfiManagerIs(VfiManagerInputs const& in);
  // The same from the inputs one by one, in the record's order.
  static Qit::Ptr<VfiManager> VfiManagerIs(Qit::U32 vfiTableSize, Qit::Ptr<VfiConfigDir> const& vfiConfigDir,
                                           Qit::Ptr<KeldaCentral::VfiL3Status const> const& vfiL3Status,
                                           Qit::Ptr<VfiStatusDir> const& vfiStatusDir,
                                           Qit::Ptr<KeldaCentral::McIndexDir> const& l2McIndexDir,
                                           Qit::Ptr<KeldaVlanTopo::VlanToTopoDir const> const& vlanToTopoDir,
                                           Qit::Ptr<Ozo::VXLAN::OzoVniInfo const> const& vniInfo,
                                           Qit::Ptr<VniStatus const> const& vniIngressFlxCntStatus,
                                           Qit::Ptr<VniStatus const> const& vniEgressFlxCntStatus,
                                           Qit::Ptr<Fcsd const> const& fcsd);
  // Keeps the inputs as its attributes, makes the reactors of those given and ends with handleInitialized.
  explicit VfiManager(VfiManagerInputs const& in);
  ~VfiManager() override;
  void hasNotificationActiveIs(bool active) override;

  // ---- start ----
  void handleInitialized();
  void reconstructFromShadow();

  // ---- layer-3 status and configuration ----
  void handleVfiUucL3Status(Qit::U16 vfi);
  void handleVfiUucL3Status();
  void handleVfiUmcL3Status(Qit::U16 vfi);
  void handleVfiUmcL3Status();
  void handleVfi(Bridging::VlanId vlanId);
  void handleVfi();
  void handleVfiUpdate(Bridging::VlanId vlanId);
  void handleVfiUpdate();

  // ---- posting ----
  // The record road: a VFI or EGR_VFI record made once from its named fields and posted as it is
  // (nothing is posted while the command ring was never made); the positional posts are faces onto it.
  void postVfiCommand(VfiParam const& p);
  void postEgrVfiCommand(EgrVfiParam const& p);
  // By name: the eleven arguments as one record, unpacked into the record's named fields.
  void byNamePostVfiCommand(Qit::Reflect::NamedArgs<Qit::U32, Qit::U16, Qit::U16, Qit::U8, Qit::U16, Qit::U16,
                                                    Qit::I8, Qit::U8, Qit::U16, Qit::U8, bool> const& args);
  void postVfiCommand(Qit::U32 entryId, Qit::U16 uucIndx, Qit::U16 umcIndx, Qit::U8 protocolPktIndex,
                      Qit::U16 stg, Qit::U16 classId, Qit::I8 profilePtr, Qit::U8 flexCtrPoolId,
                      Qit::U16 flexCtrBaseCounterIdx, Qit::U8 flxCtrOffsetMode, bool deletion);
  void postEgrVfiCommand(Qit::U32 entryId, Qit::U8 flexCtrPoolId, Qit::U16 flexCtrBaseCounterIdx,
                         Qit::U8 flxCtrOffsetMode, Qit::U16 stg, bool deletion);

  // ---- lookups ----
  Vxlan::VniOrNone vlanToVni(Bridging::VlanId vlanId) const;
  Bridging::VlanIdOrNone vniToVlan(Vxlan::Vni vni) const override;
  // The counter dumps': the VNIs the map shadows map back to VLANs, and a VLAN's programmed VFI.
  void mappedVnis(std::vector<Vxlan::Vni>& out) const override;
  bool vfiIndex(Bridging::VlanId vlan, Qit::U32& index) const override;

  // ---- VNI flex counters (feature 21: the VFI entry; any other: the EGR_VFI entry) ----
  bool hasFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId) const;
  void addVniFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId);
  void removeVniFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId);
  void handleVniFlexCounter(Vxlan::Vni vni, FlexCounters::FeatureId featureId);
  void handleVniFlexCounter();

  // ---- show and verification ----
  void showVfi(Qit::U32 socket, bool detail) const;
  void verifyState() const;

  // The VLAN's spanning-tree group, class id and profile id (0 each when absent).
  struct Topo {
    Qit::U16 stg = 0;
    Qit::U16 classId = 0;
    Qit::I8 profile = 0;
  };
  Topo topoOf(Bridging::VlanId vlanId) const;

 private:
  // The counter info of `vni` in the feature's status, as this chip family's record (null when none).
  // The VLAN of a VNI for a counter change (none when unmapped), traced as `op`.
  Bridging::VlanIdOrNone counterVlan(char const* op, Vxlan::Vni vni, FlexCounters::FeatureId featureId) const;
  // Posts the VLAN's VFI (feature 21) or EGR_VFI entry again with these counter fields.
  void postCounter(Bridging::VlanId vlan, Qit::U16 uuc, Qit::U16 umc, Qit::U8 protocolPktIndex,
                   FlexCounters::FeatureId featureId, Qit::U8 pool, Qit::U16 base, Qit::U8 mode);
  KeldaCommon::FlexCounter::KeldaCounterInfo const* counterInfo(Vxlan::Vni vni,
                                                                FlexCounters::FeatureId featureId) const;
};

}  // namespace KeldaL2
