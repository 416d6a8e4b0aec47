// KeldaL2::IgmpSnoopingSmHelper: this chip family's IGMP snooping hardware helper, the half of the
// forwarding library's IGMP snooping machinery that turns its decisions into records.
//
// Role on the IGMP snooping road: the library's multicast machine holds the helper through its base
// `OzoHelper::OzoHelperIgmpSnoopingSm` and calls its operations. The helper writes the switch-wide and
// per-VLAN snooping flags of the layer-2 global configuration (read by the chip layer), the software-flooding
// capabilities of the IGMP snooping hardware configuration (`hwInit`), and the multicast-router port set
// `mrouterIntf` with the flags `programUnknownMcastEntries` and `igmpSnoopingEverEnabled` of the common
// multicast data, whose reactor programs the groups that carry unknown IP multicast. After every change
// but `hwInit` it asks the library's verification record for a pass when verification is required;
// `handleVerify` is that pass for one VLAN: it compares what the helper wrote with what the library holds and
// reports each mismatch (in simulation the first one stops the agent).
//
// Borrows (counted, set at construction): the feature agent's common data (for its verification record),
// the common multicast data, the hardware configuration and the layer-2 global configuration. Keeps no
// other state. After `updateUnknownIpMulticastInVlan`, `mrouterIntf` holds exactly the interfaces that
// `routerIntfAllVlans` holds as true, each true.
#pragma once

#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaL2Config.h"
#include "Ozo/OzoIgmpSnooping.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Records/IgmpSnooping.h"
#include "mcast/KeldaL2CommonMulticastData.h"
#include "mcast/KeldaL2MulticastHelperSm.h"

namespace KeldaL2 {

class IgmpSnoopingSmHelper : public OzoHelper::OzoHelperIgmpSnoopingSm {
 public:
  // The self-check's signature text, the function name of its reports.
  static constexpr char const* handleVerifySignature =
      "virtual void KeldaL2::IgmpSnoopingSmHelper::handleVerify(Bridging::VlanId, bool, const PtrConst&)";

#define KELDAL2_IGMP_SNOOPING_SM_HELPER_ATTRS(A)                                                             \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)                                    \
  A(RO, scmd, Scmd, ::Qit::Ptr<::KeldaL2::KeldaL2CommonMulticastData>)                                       \
  A(OPERATION, acsd, Acsd)                                                                                   \
  A(RO, igmpSnoopingHwConfig, IgmpSnoopingHwConfig, ::Qit::Ptr<::Bridging::IgmpSnooping::HwConfig>)          \
  A(RO, keldaL2Config, KeldaL2Config, ::Qit::Ptr<::KeldaCentral::KeldaL2Config>)                             \
  A(OPERATION, hwInit, HwInit)                                                                               \
  A(OPERATION, enableSnoopingOnSwitch, EnableSnoopingOnSwitch)                                               \
  A(OPERATION, disableSnoopingOnSwitch, DisableSnoopingOnSwitch)                                             \
  A(NAMED_OP, hwEnableSnoopingOnVlan, HwEnableSnoopingOnVlan, ("vlanId"), ::Bridging::VlanId)                \
  A(NAMED_OP, hwDisableSnoopingOnVlan, HwDisableSnoopingOnVlan, ("vlanId"), ::Bridging::VlanId)              \
  A(NAMED_OP, updateUnknownIpMulticastInVlan, UpdateUnknownIpMulticastInVlan, ("vlanId"),                    \
    ::Bridging::VlanId)                                                                                      \
  A(NAMED_OP, handleVerify, HandleVerify, ("vlanId", "forwardingEnabled", "vlanStatus"), ::Bridging::VlanId, \
    bool, ::Qit::Ptr<::Bridging::IgmpSnooping::VlanStatus const>)
  QIT_DECLARE(IgmpSnoopingSmHelper, OzoHelper::OzoHelperIgmpSnoopingSm, "KeldaL2::IgmpSnoopingSmHelper",
              KELDAL2_IGMP_SNOOPING_SM_HELPER_ATTRS)
#undef KELDAL2_IGMP_SNOOPING_SM_HELPER_ATTRS
  QIT_TYPE_RECORD()

  IgmpSnoopingSmHelper(Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
                       Qit::Ptr<KeldaL2CommonMulticastData> const& scmd,
                       Qit::Ptr<Bridging::IgmpSnooping::HwConfig> const& igmpSnoopingHwConfig,
                       Qit::Ptr<KeldaCentral::KeldaL2Config> const& keldaL2Config);
  ~IgmpSnoopingSmHelper() override;
  static Qit::Ptr<IgmpSnoopingSmHelper> qitConstruct(Qit::GenericIf::List const& args);

  // The feature agent's common data seen as the forwarding library's.
  Qit::Ptr<Ozo::OzoCommonSmData> acsd() const { return Qit::Ptr<Ozo::OzoCommonSmData>(fcsd()); }

  void hwInit() override;
  void enableSnoopingOnSwitch() override;
  void disableSnoopingOnSwitch() override;
  void hwEnableSnoopingOnVlan(Bridging::VlanId vlanId) override;
  void hwDisableSnoopingOnVlan(Bridging::VlanId vlanId) override;
  // The router-port set is switch-wide: the VLAN is not used.
  void updateUnknownIpMulticastInVlan(Bridging::VlanId vlanId) override;
  void handleVerify(Bridging::VlanId vlanId, bool forwardingEnabled,
                    Qit::Ptr<Bridging::IgmpSnooping::VlanStatus const> const& vlanStatus) override;

 private:
  void requestVerify() const;
};

Qit::Ptr<IgmpSnoopingSmHelper> igmpSnoopingSmHelperFactory(
    Qit::Name const& name, Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd,
    Qit::Ptr<KeldaL2CommonMulticastData> const& scmd,
    Qit::Ptr<Bridging::IgmpSnooping::HwConfig> const& igmpSnoopingHwConfig,
    Qit::Ptr<KeldaCentral::KeldaL2Config> const& keldaL2Config);

}  // namespace KeldaL2
