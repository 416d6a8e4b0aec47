// KeldaL2::VlanMappingSm: this chip family's half of the forwarding library's switchport VLAN mapping
// machine.
//
// Role on the road: the unicast agent builds it when its modules are complete (chips with VLAN translation)
// and initializes it. The base asks for ingress and egress mappings of ready interfaces; each becomes a
// change of one configuration record, which the VLAN translation managers turn into chip entries inside the
// write: an ingress mapping writes the port VLAN translation (and the inverse set of the translated VLAN:
// the arriving VLANs translated to it), an egress mapping the egress translation. An add answers from the
// matching status record as the write left it: ingress 0 when the entry is programmed, 2 otherwise; egress
// 0, 2 (failure) or 3 (no port group); 4 before initialization. A port-channel member (inLag) is programmed
// through its port channel and answers 0. No chip is touched here.
//
// Holds (counted) its six collections (owned by the unicast agent, which they outlive) and a plain
// pointer to the agent, which outlives it. Trace facility "KeldaL2SwitchIntfSm".
#pragma once

#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Ozo/OzoVlanMachines.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateTypes.h"

namespace KeldaL2 {

// What the machine is made with, in its factory's order.
struct VlanMappingSmInputs {
  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> acsd;
  Qit::Ptr<Qit::Clock const> clock;
  Qit::Ptr<Bridging::Config const> bridgingConfig;
  Qit::Ptr<Bridging::VlanXlateStatusDir> vlanXlateStatusDir;
  KeldaCentral::FeatureAgentBase* agent = nullptr;
  Qit::Ptr<PortVlanXlateConfigDir> portVlanXlateConfigDir;
  Qit::Ptr<EgrPortVlanXlateConfigDir> egrPortVlanXlateConfigDir;
  Qit::Ptr<PortVlanXlateInverseConfigDir> portVlanXlateInverseConfigDir;
  Qit::Ptr<PortVlanXlateStatusDir const> portVlanXlateStatusDir;
  Qit::Ptr<EgrPortVlanXlateStatusDir const> egrPortVlanXlateStatusDir;
};

class VlanMappingSm : public Ozo::VlanMappingSm {
 public:
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
  // Hands the first four inputs to the base and keeps the rest.
  explicit VlanMappingSm(VlanMappingSmInputs const& in);
  QIT_PLAIN_TYPE_RECORD()

  // By name: `fcsd` (read only) and the operations, with their argument names.
#define KELDAL2_VLAN_MAPPING_SM_MEMBERS(A)                                                                  \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)                                   \
  A(NAMED_OP, doAddIngressVlanMapping, DoAddIngressVlanMapping,                                             \
    ("intfId", "inLag", "key", "mapping", "xlateUntagged"), ::Nexo::IntfId, bool, ::Bridging::VlanXlateKey, \
    ::Bridging::VlanXlateMapping, bool)                                                                     \
  A(NAMED_OP, doDelIngressVlanMapping, DoDelIngressVlanMapping, ("intfId", "inLag", "key"), ::Nexo::IntfId, \
    bool, ::Bridging::VlanXlateKey)                                                                         \
  A(NAMED_OP, doAddEgressVlanMapping, DoAddEgressVlanMapping,                                               \
    ("intfId", "inLag", "key", "mapping", "xlateUntagged"), ::Nexo::IntfId, bool, ::Bridging::VlanXlateKey, \
    ::Bridging::VlanXlateMapping, bool)                                                                     \
  A(NAMED_OP, doDelEgressVlanMapping, DoDelEgressVlanMapping, ("intfId", "inLag", "key"), ::Nexo::IntfId,   \
    bool, ::Bridging::VlanXlateKey)                                                                         \
  A(NAMED_OP, isPortReady, IsPortReady, ("intfId"), ::Nexo::IntfId)                                         \
  A(OPERATION, doInit, DoInit)                                                                              \
  A(OPERATION, handleVerify, HandleVerify)                                                                  \
  A(OPERATION, gracefulRestartSupported, GracefulRestartSupported)
  static constexpr char const* qitTypeName() noexcept { return "KeldaL2::VlanMappingSm"; }
  struct AttrId {
    enum : ::Qit::AttributeId {
      qitFirst_ = ::Qit::PtrInterface::qitAttrEnd - 1,
      KELDAL2_VLAN_MAPPING_SM_MEMBERS(QIT_ID_) qitEnd_
    };
  };
  QIT_REFLECT(VlanMappingSm, Ozo::VlanMappingSm, KELDAL2_VLAN_MAPPING_SM_MEMBERS)
#undef KELDAL2_VLAN_MAPPING_SM_MEMBERS

  // The list constructor of the type record: the ten arguments of VlanMappingSmIs, by their names (`agent`
  // an interface bound to the agent); it builds the machine through vlanMappingSmFactory.
  static Qit::Ptr<VlanMappingSm> qitConstruct(Qit::GenericIf::List const& list);

  // Builds the machine and switches its notifications on.
  static Qit::Ptr<VlanMappingSm> VlanMappingSmIs(VlanMappingSmInputs const& in);
  // The same from the inputs one by one, in the record's order.
  static Qit::Ptr<VlanMappingSm> VlanMappingSmIs(
      Qit::Ptr<Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
      Qit::Ptr<Bridging::Config const> const& bridgingConfig,
      Qit::Ptr<Bridging::VlanXlateStatusDir> const& vlanXlateStatusDir, KeldaCentral::FeatureAgentBase* agent,
      Qit::Ptr<PortVlanXlateConfigDir> const& portVlanXlateConfigDir,
      Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
      Qit::Ptr<PortVlanXlateInverseConfigDir> const& inverseConfigDir,
      Qit::Ptr<PortVlanXlateStatusDir const> const& portVlanXlateStatusDir,
      Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrPortVlanXlateStatusDir);

  Qit::Ptr<Fcsd> const& fcsd() const { return fcsd_; }
  KeldaCentral::FeatureAgentBase* agent() const { return agent_; }
  Qit::Ptr<PortVlanXlateConfigDir> const& portVlanXlateConfigDir() const { return portVlanXlateConfigDir_; }
  Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir() const { return egrConfig_; }
  Qit::Ptr<PortVlanXlateInverseConfigDir> const& portVlanXlateInverseConfigDir() const { return inverse_; }
  Qit::Ptr<PortVlanXlateStatusDir const> const& portVlanXlateStatusDir() const { return status_; }
  Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrPortVlanXlateStatusDir() const { return egrStatus_; }

  bool isPortReady(Nexo::IntfId const& intfId);
  bool portReady(Nexo::IntfId const& intfId) override { return isPortReady(intfId); }

  OzoTypes::TableAddStatus doAddIngressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                                                   Bridging::VlanXlateKey const& key,
                                                   Bridging::VlanXlateMapping const& mapping,
                                                   bool xlateUntagged) override;
  void doDelIngressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                               Bridging::VlanXlateKey const& key) override;
  OzoTypes::TableAddStatus doAddEgressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                                                  Bridging::VlanXlateKey const& key,
                                                  Bridging::VlanXlateMapping const& mapping,
                                                  bool xlateUntagged) override;
  void doDelEgressVlanMapping(Nexo::IntfId const& intfId, bool inLag,
                              Bridging::VlanXlateKey const& key) override;
  bool gracefulRestartSupported() const override { return true; }
  void doInit() override;
  void handleVerify() override;

 private:
  Qit::Ptr<Fcsd> fcsd_;
  KeldaCentral::FeatureAgentBase* agent_;
  Qit::Ptr<PortVlanXlateConfigDir> portVlanXlateConfigDir_;
  Qit::Ptr<EgrPortVlanXlateConfigDir> egrConfig_;
  Qit::Ptr<PortVlanXlateInverseConfigDir> inverse_;
  Qit::Ptr<PortVlanXlateStatusDir const> status_;
  Qit::Ptr<EgrPortVlanXlateStatusDir const> egrStatus_;
};

// Builds the machine through VlanMappingSmIs.
Qit::Ptr<VlanMappingSm> vlanMappingSmFactory(VlanMappingSmInputs const& in);
// The same from the ten inputs one by one, in the record's order.
Qit::Ptr<VlanMappingSm> vlanMappingSmFactory(
    Qit::Ptr<VlanMappingSm::Fcsd> const& acsd, Qit::Ptr<Qit::Clock const> const& clock,
    Qit::Ptr<Bridging::Config const> const& bridgingConfig,
    Qit::Ptr<Bridging::VlanXlateStatusDir> const& vlanXlateStatusDir, KeldaCentral::FeatureAgentBase* agent,
    Qit::Ptr<PortVlanXlateConfigDir> const& portVlanXlateConfigDir,
    Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
    Qit::Ptr<PortVlanXlateInverseConfigDir> const& portVlanXlateInverseConfigDir,
    Qit::Ptr<PortVlanXlateStatusDir const> const& portVlanXlateStatusDir,
    Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrPortVlanXlateStatusDir);

}  // namespace KeldaL2
