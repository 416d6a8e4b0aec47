// KeldaL2::VfiModeFlushSm: reprograms an interface's MAC entries when its VFI-mode port status changes.
//
// Role: the unicast agent makes one when its mounts complete, on the record it mounts at
// "hardware/kelda/vfiModeStatus" (KeldaCentral::VfiModeVfpPortStatus) and its MAC address state machine, and
// hands it the common chip data (`fcsdIs`). For every interface whose status entry is added or changes, and
// for every entry when the machine is pointed at another record, it rewrites the interface's MAC entries on
// each VLAN the entry names (`rewriteMacs`): the state machine flushes the interface's dynamic entries on
// the VLAN, then re-adds each static host (entry types 4 and 6) that the bridging status files on the
// interface in that VLAN's FDB, so that it is programmed again in the hardware form that applies now. A
// port-channel member is handled as its port-channel (`portToLag` of the common data).
//
// Holds the record through its reactor and the common data by counted pointer; borrows the state machine
// (plain pointer: the state machine outlives it). Keeps no state of its own between notifications.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/VfiModeVfpPortStatus.h"
#include "Qit/Attributes.h"
#include "Qit/GenericIf.h"
#include "Qit/HandOn.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"
#include "common/KeldaL2TypeRecord.h"
#include "mac/shadow/KeldaL2MacShadowHelperIf.h"

namespace KeldaL2 {

class VfiModeFlushSm : public Qit::PtrInterface {
 public:
  class QitVfiModeVfpPortStatus;

#define KELDAL2_VFI_MODE_FLUSH_SM_ATTRS(A)                                                           \
  A(PROPERTY, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)                      \
  A(REACTOR, vfiModeVfpPortStatus, VfiModeVfpPortStatus, ::KeldaCentral::VfiModeVfpPortStatus const, \
    QitVfiModeVfpPortStatus)                                                                         \
  A(OPERATION, macAddrSmHelper, MacAddrSmHelper)                                                     \
  A(NAMED_OP, handleVfiModeVfpPortStatus, HandleVfiModeVfpPortStatus, ("intf"), ::Nexo::IntfId)      \
  A(NAMED_OP, rewriteMacs, RewriteMacs, ("intfId", "vlanId"), ::Nexo::IntfId, ::Bridging::VlanId)
  QIT_DECLARE(VfiModeFlushSm, Qit::PtrInterface, "KeldaL2::VfiModeFlushSm", KELDAL2_VFI_MODE_FLUSH_SM_ATTRS)
#undef KELDAL2_VFI_MODE_FLUSH_SM_ATTRS
  KELDA_L2_PLAIN_TYPE_RECORD()

  // Builds one and switches its notifications on.
  static Qit::Ptr<VfiModeFlushSm> VfiModeFlushSmIs(
      Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
      MacShadowHelperIf* macAddrSmHelper);
  VfiModeFlushSm(Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
                 MacShadowHelperIf* macAddrSmHelper);
  ~VfiModeFlushSm() override;

  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd() const { return fcsd_; }
  void fcsdIs(Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) { fcsd_ = fcsd; }
  MacShadowHelperIf* macAddrSmHelper() const { return macAddrSmHelper_; }
  // By name: the state machine itself (none for an owner that is not one).
  Qit::Ptr<Qit::GenericIf> byNameMacAddrSmHelper() const;
  // The list constructor: (vfiModeVfpPortStatus, macAddrSmHelper), through vfiModeFlushSmFactory. The
  // helper comes as the state machine itself, whose adapter only the state machine's side knows: it is
  // defined there.
  static Qit::Ptr<VfiModeFlushSm> qitConstruct(Qit::GenericIf::List const& args);

  // One interface's status entry (the default entry when it is not filed).
  void handleVfiModeVfpPortStatus(Nexo::IntfId const& intf);
  // Every entry of the record.
  void handleVfiModeVfpPortStatus();
  // Flushes the interface's dynamic entries on the VLAN and re-adds its static hosts there.
  void rewriteMacs(Nexo::IntfId const& intfId, Bridging::VlanId vlanId);

 private:
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> fcsd_;
  MacShadowHelperIf* macAddrSmHelper_;
};

// Watches the VFI-mode port status for the machine; re-pointed at another record, it runs the full pass.
class VfiModeFlushSm::QitVfiModeVfpPortStatus : public KeldaCentral::VfiModeVfpPortStatus::NotifieeConst {
 public:
  QitVfiModeVfpPortStatus(Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& record,
                          VfiModeFlushSm* sm);

  VfiModeFlushSm* vfiModeFlushSm() const { return sm_; }
  void vfiModeFlushSmIs(VfiModeFlushSm* sm) { sm_ = sm; }

  using KeldaCentral::VfiModeVfpPortStatus::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) override;
  void onStatus(Nexo::IntfId const& intf) override;
  void onStatusqitImmediate() override;

 private:
  VfiModeFlushSm* sm_;
};

// The exported factory: the same as VfiModeFlushSm::VfiModeFlushSmIs.
Qit::Ptr<VfiModeFlushSm> vfiModeFlushSmFactory(
    Qit::Ptr<KeldaCentral::VfiModeVfpPortStatus const> const& vfiModeVfpPortStatus,
    MacShadowHelperIf* macAddrSmHelper);

}  // namespace KeldaL2
