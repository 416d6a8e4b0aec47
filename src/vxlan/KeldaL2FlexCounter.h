// KeldaL2::KeldaL2FlexCounter: the owner of the unicast agent's three VXLAN flex counter features, the
// tunnel-endpoint (VTEP) decapsulation counters, the VNI ingress counters and the VNI egress counters.
//
// Role on the road: the unicast agent makes the one owner in its init hook (`flexCounter`), which declares
// the thirteen flex counter mounts on the agent's mount group (`doMounts`) and, from the agent's
// mounts-complete hook, binds them (`doMountsComplete`): it empties the counter information an earlier run
// left, publishes one counter configuration per feature and, only on chips with flex counters and VXLAN,
// sets the offset counts, the two VXLAN counter capability flags, and makes per feature a counter helper and
// a control machine (KeldaL2VtepDecapFlexCounterControlSm, two KeldaL2VniFlexCounterControlSm), which from
// then on follow the feature configuration on their own. The counter assignments the control machines'
// children publish land in the three counter status records, which the unicast agent hands to the VFI
// manager (VNI) and the SVP manager (VTEP) and the debug dumps print (KeldaL2FlexCounterShow.cpp; debug
// commands "FCVDS", "FCVDV" and the four VNI flex counter commands).
//
// Owns: the three configurations, helpers and control machines (an owned attribute set from the same
// inputs keeps its object; new inputs replace it, the old one switched off). Borrows (counted): the mounted
// records. Its back pointer to the agent is plain: the agent outlives it.
//
// Invariants: the offset counts are 0 or 3, 4 and 2 (the enumerators of VtepDecapCounter, VniIngressCounter
// and VniEgressCounter), and every helper and machine exists only with both support flags set; the
// capability flags are only ever set true here. Destruction switches every helper and machine off before
// any mounted reference goes.
#pragma once

#include "Hivedb/EntityManager.h"
#include "Hivedb/MountGroup.h"
#include "Ozo/OzoFlexCounter.h"
#include "Ozo/OzoVxlanRecords.h"
#include "Ozo/OzoVxlanRemoteMac.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/VxlanCounters.h"
#include "Records/VxlanHwStatus.h"
#include "common/KeldaL2CliTargets.h"
#include "common/KeldaL2InputList.h"
#include "vxlan/KeldaL2FlexCounterTypes.h"
#include "vxlan/KeldaL2VniFlexCounterControlSm.h"
#include "vxlan/KeldaL2VtepDecapFlexCounterControlSm.h"

namespace KeldaL2 {

// What the owner reads of the unicast agent: the entity manager its feature-agent base keeps, its two VTEP
// records, its remote MAC directory (whose `vniInfo` the VNI machines share) and its VFI and SVP managers
// (null while there is none).
class FlexCounterAgentIf {
 public:
  virtual Qit::Ptr<Hivedb::EntityManager> flexCounterEntityManager() const = 0;
  virtual Qit::Ptr<Vxlan::VxlanHwStatusDir const> flexCounterVxlanHwStatusDir() const = 0;
  virtual Qit::Ptr<Ozo::VXLAN::OzoVxlanHwHerVtepStatusDir const> flexCounterHerVtepStatusDir() const = 0;
  virtual Qit::Ptr<Ozo::VXLAN::RemoteMacInfoDir> flexCounterRemoteMacInfoDir() const = 0;
  virtual Qit::PtrInterface const* flexCounterVfiManager() const = 0;
  virtual Qit::PtrInterface const* flexCounterSvpManager() const = 0;

 protected:
  ~FlexCounterAgentIf() = default;
};
using FlexCounterAgentPtr = FlexCounterAgentIf*;

class KeldaL2FlexCounter : public Qit::PtrInterface, public FlexCounterShowIf {
 public:
  using Config = Ozo::FlexCounter::Config;
  using CounterInfoColl = KeldaCommon::FlexCounter::KeldaCounterInfoCollection;
  using PoolDir = KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir;
  using Helper = KeldaCommon::FlexCounter::KeldaFlexCounterHelper;
  using VniStatus = Ozo::FlexCounter::VniFlexCounterStatus;
  using VtepStatus = Ozo::FlexCounter::VtepFlexCounterStatus;
  using VniSm = KeldaL2VniFlexCounterControlSm;
  using VtepSm = KeldaL2VtepDecapFlexCounterControlSm;
  using CounterTablePtr = Qit::Ptr<FlexCounters::CounterTable const>;
  using KeldaCounterInfoPtr = Qit::Ptr<KeldaCommon::FlexCounter::KeldaCounterInfo const>;

// The six attributes each counter feature has, in this order: its counter offset, its configuration, its
// counter status, its counter information, its helper and its control machine.
#define KELDA_FLEX_COUNTER_FEATURE_ATTRS(A, f, F, Status, Sm)                                               \
  A(SCALAR, f##Offset, F##Offset, ::Qit::U32, 0)                                                            \
  A(RO, f##FlxCntConfig, F##FlxCntConfig, ::Qit::Ptr<::Ozo::FlexCounter::Config const>)                     \
  A(SCALAR, f##FlxCntStatus, F##FlxCntStatus, ::Qit::Ptr<Status>)                                           \
  A(SCALAR, f##FlxCntInfoColl, F##FlxCntInfoColl,                                                           \
    ::Qit::Ptr<::KeldaCommon::FlexCounter::KeldaCounterInfoCollection>)                                     \
  A(RO, f##FeatureHelper, F##FeatureHelper, ::Qit::Ptr<::KeldaCommon::FlexCounter::KeldaFlexCounterHelper>) \
  A(RO, f##FlxCntCtrlSm, F##FlxCntCtrlSm, ::Qit::Ptr<Sm>)
#define KELDA_L2_FLEX_COUNTER_ATTRS(A)                                                                      \
  A(PROPERTY, unicastAgent, UnicastAgent, ::KeldaL2::FlexCounterAgentPtr)                                   \
  A(SCALAR, countersSupported, CountersSupported, bool, false)                                              \
  A(SCALAR, vxlanSupported, VxlanSupported, bool, false)                                                    \
  A(SCALAR, bridgingHwCapabilities, BridgingHwCapabilities, ::Qit::Ptr<::Bridging::HwCapabilities>)         \
  A(SCALAR, vxlanHwCounter, VxlanHwCounter, ::Qit::Ptr<::Vxlan::VxlanHwCounter const>)                      \
  A(SCALAR, flxCntAgentConfigDir, FlxCntAgentConfigDir, ::Qit::Ptr<::Ozo::FlexCounterAgent::ConfigDir>)     \
  A(SCALAR, flxCntAgentStatusDir, FlxCntAgentStatusDir,                                                     \
    ::Qit::Ptr<::Ozo::FlexCounterAgent::StatusDir const>)                                                   \
  A(SCALAR, flxCntFeatureConfigDir, FlxCntFeatureConfigDir,                                                 \
    ::Qit::Ptr<::Ozo::FlexCounter::FeatureConfigDir const>)                                                 \
  A(SCALAR, flxCntFeatureStatusDir, FlxCntFeatureStatusDir,                                                 \
    ::Qit::Ptr<::Ozo::FlexCounter::FeatureStatusDir>)                                                       \
  A(SCALAR, keldaPoolResponseCollectionDir, KeldaPoolResponseCollectionDir,                                 \
    ::Qit::Ptr<::KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir const>)                      \
  KELDA_FLEX_COUNTER_FEATURE_ATTRS(A, vtepDecap, VtepDecap, ::Ozo::FlexCounter::VtepFlexCounterStatus,      \
                                   ::KeldaL2::KeldaL2VtepDecapFlexCounterControlSm)                         \
  KELDA_FLEX_COUNTER_FEATURE_ATTRS(A, vniIngress, VniIngress, ::Ozo::FlexCounter::VniFlexCounterStatus,     \
                                   ::KeldaL2::KeldaL2VniFlexCounterControlSm)                               \
  KELDA_FLEX_COUNTER_FEATURE_ATTRS(A, vniEgress, VniEgress, ::Ozo::FlexCounter::VniFlexCounterStatus,       \
                                   ::KeldaL2::KeldaL2VniFlexCounterControlSm)                               \
  A(NAMED_OP, dprintfFlexCounterValueInJson, DprintfFlexCounterValueInJson,                                 \
    ("socket", "cntInitialized", "octets", "pkts"), ::Qit::U32, bool, ::Qit::U64, ::Qit::U64)               \
  A(NAMED_OP, showFlexCountersValues, ShowFlexCountersValues, ("socket", "cntTbl", "cntIdx", "maxOffset"),  \
    ::Qit::U32, ::Qit::Ptr<::FlexCounters::CounterTable const>, ::Qit::U32, ::Qit::U32)                     \
  A(NAMED_OP, showVniCounterInfo, ShowVniCounterInfo, ("socket", "vni", "keldaCntInfo"), ::Qit::U32,        \
    ::Vxlan::Vni, ::Qit::Ptr<::KeldaCommon::FlexCounter::KeldaCounterInfo const>)                           \
  A(NAMED_OP, showVniIngressCounterInfo, ShowVniIngressCounterInfo, ("socket", "vni"), ::Qit::U32,          \
    ::Vxlan::Vni)                                                                                           \
  A(NAMED_OP, showVniEgressCounterInfo, ShowVniEgressCounterInfo, ("socket", "vni"), ::Qit::U32,            \
    ::Vxlan::Vni)                                                                                           \
  A(NAMED_OP, showVniIngressFlexCountersSummary, ShowVniIngressFlexCountersSummary, ("socket"), ::Qit::U32) \
  A(NAMED_OP, showVniEgressFlexCountersSummary, ShowVniEgressFlexCountersSummary, ("socket"), ::Qit::U32)   \
  A(NAMED_OP, showVniFlexCountersValues, ShowVniFlexCountersValues, ("socket", "ftId"), ::Qit::U32,         \
    ::FlexCounters::FeatureId)                                                                              \
  A(NAMED_OP, showVtepDecapCounterInfo, ShowVtepDecapCounterInfo, ("socket", "vtep"), ::Qit::U32,           \
    ::Nexo::IpAddr)                                                                                         \
  A(NAMED_OP, showVtepDecapCounterValues, ShowVtepDecapCounterValues, ("socket", "vtep"), ::Qit::U32,       \
    ::Nexo::IpAddr)                                                                                         \
  A(NAMED_OP, showVtepDecapSnapshotValues, ShowVtepDecapSnapshotValues, ("socket", "vtep"), ::Qit::U32,     \
    ::Nexo::IpAddr)                                                                                         \
  A(NAMED_OP, showVtepDecapFlexCountersSummary, ShowVtepDecapFlexCountersSummary, ("socket"), ::Qit::U32)   \
  A(NAMED_OP, showVtepDecapFlexCountersValues, ShowVtepDecapFlexCountersValues, ("socket"), ::Qit::U32)
  QIT_DECLARE(KeldaL2FlexCounter, Qit::PtrInterface, "KeldaL2::KeldaL2FlexCounter",
              KELDA_L2_FLEX_COUNTER_ATTRS)
#undef KELDA_L2_FLEX_COUNTER_ATTRS
#undef KELDA_FLEX_COUNTER_FEATURE_ATTRS
  QIT_PLAIN_TYPE_RECORD()

 public:
  explicit KeldaL2FlexCounter(FlexCounterAgentIf* unicastAgent) : unicastAgent_(unicastAgent) {}

  FlexCounterAgentIf* unicastAgent() const { return unicastAgent_; }
  void unicastAgentIs(FlexCounterAgentIf* agent) { unicastAgent_ = agent; }

  // ---- life cycle ----
  // Declares the thirteen mounts and reads the two support flags.
  void doMounts(Qit::Ptr<Hivedb::MountGroup> const& mountGroup);
  // Binds the mounts and builds the configurations, and with both flags the helpers and machines.
  void doMountsComplete(Qit::Ptr<Hivedb::EntityManager> const& entityManager);

  // ---- owned attributes (an instance built from the same inputs stays) ----
  // Each feature's configuration, helper and control machine is made from its inputs, one list a kind
  // (common/KeldaL2InputList.h), and kept by the create-or-keep rule (common/KeldaL2KeepOrMake.h) while each
  // of its own accessors gives the input of that name. A replaced configuration is released; a replaced
  // helper is switched off once its successor is made; a replaced machine is taken out (switched off) before
  // its successor is made. `xDel()` takes the object out (a helper or machine switched off) and returns it.
#define KELDA_FLEX_COUNTER_CONFIG_INPUTS(FIRST, NEXT) \
  FIRST(::FlexCounters::FeatureId, featureId)         \
  NEXT(bool, aggregationNeeded)                       \
  NEXT(unsigned, numCountersPerObject)
#define KELDA_FLEX_COUNTER_HELPER_INPUTS(FIRST, NEXT)                                                   \
  FIRST(::Qit::Ptr<::KeldaCommon::FlexCounter::KeldaCounterInfoCollection>, keldaCounterInfoCollection) \
  NEXT(::Qit::Ptr<::KeldaCommon::FlexCounterAgent::KeldaPoolResponseCollectionDir const>,               \
       keldaPoolResponseCollectionDir)
// The inputs both kinds of control machine take first, in their factories' order.
#define KELDA_FLEX_COUNTER_SM_INPUTS(FIRST, NEXT)                                \
  FIRST(::Qit::Ptr<::Ozo::FlexCounter::Config const>, config)                    \
  NEXT(::Qit::Ptr<::Ozo::FlexCounterAgent::ConfigDir>, agentConfigDir)           \
  NEXT(::Qit::Ptr<::Ozo::FlexCounterAgent::StatusDir const>, agentStatusDir)     \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::FeatureConfigDir const>, featureConfigDir) \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::FeatureStatusDir>, featureStatusDir)       \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::FlexCounterFeatureHelper>, helper)         \
  NEXT(::Qit::Ptr<::Hivedb::EntityManager>, entityManager)
#define KELDA_FLEX_COUNTER_VTEP_SM_INPUTS(FIRST, NEXT)                               \
  KELDA_FLEX_COUNTER_SM_INPUTS(FIRST, NEXT)                                          \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::VtepFlexCounterStatus>, vtepFlexCounterStatus) \
  NEXT(::Qit::Ptr<::Qit::Entity const>, vxlanHwStatusDir)                            \
  NEXT(::Qit::Ptr<::Qit::Entity const>, ozoVxlanHwHerVtepStatusDir)                  \
  NEXT(::Qit::Ptr<::Vxlan::VxlanHwCounter const>, vxlanHwCounter)
#define KELDA_FLEX_COUNTER_VNI_SM_INPUTS(FIRST, NEXT)                              \
  KELDA_FLEX_COUNTER_SM_INPUTS(FIRST, NEXT)                                        \
  NEXT(::Qit::Ptr<::Ozo::FlexCounter::VniFlexCounterStatus>, vniFlexCounterStatus) \
  NEXT(::Qit::Ptr<::Ozo::VXLAN::OzoVniInfo const>, vniInfo)                        \
  NEXT(::Qit::Ptr<::Vxlan::VxlanHwCounter const>, vxlanHwCounter)
  struct ConfigInputs {
    KELDAL2_INPUT_MEMBERS(KELDA_FLEX_COUNTER_CONFIG_INPUTS)
  };
  struct HelperInputs {
    KELDAL2_INPUT_MEMBERS(KELDA_FLEX_COUNTER_HELPER_INPUTS)
  };
  struct VtepSmInputs {
    KELDAL2_INPUT_MEMBERS(KELDA_FLEX_COUNTER_VTEP_SM_INPUTS)
  };
  struct VniSmInputs {
    KELDAL2_INPUT_MEMBERS(KELDA_FLEX_COUNTER_VNI_SM_INPUTS)
  };
// An owned attribute's accessor, remover and builder.
#define KELDA_FLEX_COUNTER_OWNED_DECLS(T, attr, Attr, LIST) \
  Qit::Ptr<T> attr##Is(KELDAL2_INPUT_PARAMS(LIST));         \
  Qit::Ptr<T> attr##Del();                                  \
  static Qit::Ptr<T> new##Attr(KELDAL2_INPUT_PARAMS(LIST));
  KELDA_FLEX_COUNTER_OWNED_DECLS(Config const, vtepDecapFlxCntConfig, VtepDecapFlxCntConfig,
                                 KELDA_FLEX_COUNTER_CONFIG_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(Config const, vniIngressFlxCntConfig, VniIngressFlxCntConfig,
                                 KELDA_FLEX_COUNTER_CONFIG_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(Config const, vniEgressFlxCntConfig, VniEgressFlxCntConfig,
                                 KELDA_FLEX_COUNTER_CONFIG_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(Helper, vtepDecapFeatureHelper, VtepDecapFeatureHelper,
                                 KELDA_FLEX_COUNTER_HELPER_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(Helper, vniIngressFeatureHelper, VniIngressFeatureHelper,
                                 KELDA_FLEX_COUNTER_HELPER_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(Helper, vniEgressFeatureHelper, VniEgressFeatureHelper,
                                 KELDA_FLEX_COUNTER_HELPER_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(VtepSm, vtepDecapFlxCntCtrlSm, VtepDecapFlxCntCtrlSm,
                                 KELDA_FLEX_COUNTER_VTEP_SM_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(VniSm, vniIngressFlxCntCtrlSm, VniIngressFlxCntCtrlSm,
                                 KELDA_FLEX_COUNTER_VNI_SM_INPUTS)
  KELDA_FLEX_COUNTER_OWNED_DECLS(VniSm, vniEgressFlxCntCtrlSm, VniEgressFlxCntCtrlSm,
                                 KELDA_FLEX_COUNTER_VNI_SM_INPUTS)
#undef KELDA_FLEX_COUNTER_OWNED_DECLS

  static unsigned vtepDecapOffsetEnumVal(VtepDecapCounter offsetEnum) { return offsetEnum; }
  static unsigned vniIngressOffsetEnumVal(VniIngressCounter offsetEnum) { return offsetEnum; }
  static unsigned vniEgressOffsetEnumVal(VniEgressCounter offsetEnum) { return offsetEnum; }

  // ---- debug dumps (written to `socket`, never closed here) ----
  void dprintfFlexCounterValueInJson(Qit::U32 socket, bool cntInitialized, Qit::U64 const& octets,
                                     Qit::U64 const& pkts) const;
  void showFlexCountersValues(Qit::U32 socket, CounterTablePtr const& cntTbl, Qit::U32 cntIdx,
                              Qit::U32 maxOffset) const;
  void showVniCounterInfo(Qit::U32 socket, Vxlan::Vni vni, KeldaCounterInfoPtr const& keldaCntInfo) const;
  void showVniIngressCounterInfo(Qit::U32 socket, Vxlan::Vni vni) const;
  void showVniEgressCounterInfo(Qit::U32 socket, Vxlan::Vni vni) const;
  void showVniIngressFlexCountersSummary(Qit::U32 socket) const;
  void showVniEgressFlexCountersSummary(Qit::U32 socket) const;
  void showVniFlexCountersValues(Qit::U32 socket, FlexCounters::FeatureId ftId) const;
  void showVtepDecapCounterInfo(Qit::U32 socket, Nexo::IpAddr vtep) const;
  void showVtepDecapCounterValues(Qit::U32 socket, Nexo::IpAddr vtep) const;
  void showVtepDecapSnapshotValues(Qit::U32 socket, Nexo::IpAddr vtep) const;
  void showVtepDecapFlexCountersSummary(Qit::U32 socket) const;
  void showVtepDecapFlexCountersValues(Qit::U32 socket) const;

  // The dispatcher's face (FlexCounterShowIf).
  void showVtepDecapFlexCountersSummary(Qit::U32 socket) override {
    std::as_const(*this).showVtepDecapFlexCountersSummary(socket);
  }
  void showVtepDecapFlexCountersValues(Qit::U32 socket) override {
    std::as_const(*this).showVtepDecapFlexCountersValues(socket);
  }
  void showVniFlexCountersValues(Qit::U32 socket, Qit::U32 feature) override {
    std::as_const(*this).showVniFlexCountersValues(socket, feature);
  }
  void showVniIngressFlexCountersSummary(Qit::U32 socket) override {
    std::as_const(*this).showVniIngressFlexCountersSummary(socket);
  }
  void showVniEgressFlexCountersSummary(Qit::U32 socket) override {
    std::as_const(*this).showVniEgressFlexCountersSummary(socket);
  }

 protected:
  ~KeldaL2FlexCounter() override;

 private:
  KeldaCounterInfoPtr vniCounterInfo(VniStatus const* status, Vxlan::Vni vni) const;
  KeldaCounterInfoPtr vtepCounterInfo(Nexo::IpAddr const& vtep) const;
  void showVtepOffsets(Qit::U32 socket, Nexo::IpAddr const& vtep, bool snapshot) const;
  template <class Body>
  void showVteps(Qit::U32 socket, Body const& body) const;

  FlexCounterAgentIf* unicastAgent_ = nullptr;
};

// The owner of a unicast agent (the same as the constructor).
Qit::Ptr<KeldaL2FlexCounter> flexCounterIs(FlexCounterAgentIf* unicastAgent);

}  // namespace KeldaL2
