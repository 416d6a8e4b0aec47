// KeldaL2::SubIntfOzoHelper: this chip family's half of the forwarding library's sub-interface machine.
//
// Role on the road: the unicast agent builds the holder of the port VLAN-translation status
// (`SubIntfPortVTSm`), then this helper ("subIntfHelper"), once its chips have reported and the chips
// have sub-interfaces. The library's machine calls `addTagToVlanMap(parent, internal VLAN, tag, ...)` for
// every sub-interface mapping: the helper writes the ingress translation (parent, tag) -> internal VLAN and
// the egress translation (parent, internal VLAN) -> tag into the agent's configuration collections, whose
// managers program the chips inside the write and leave a status record, and answers from those records:
// 0 programmed (or nothing to do for this interface), 2 not placed, 3 no egress port group, 4 the parent
// is not ready (the library keeps the mapping waiting). A port-channel member's ingress entry is the
// port-channel's; the egress entry sits on the members on chips without VFI forwarding, on the
// port-channel on chips with it. Per physical parent the helper keeps the internal VLANs mapped on it
// (`intf2IntVlanMap`, the parent's reference count) and lists the parent in the VT port status
// `portList` while it has any. `handleVerify` checks what an add left behind.
//
// Broken invariants stop the agent (a parent entry with no internal VLAN, a parent entry whose parent is
// not listed, a new parent already listed, a failed verification); a status record the managers did not
// write (or did not remove) inside the call is traced and answered 2 (ingress) or 4 (egress).
//
// Holds (counted) the common data, the five translation collections and the holder; a plain pointer to
// the agent, which outlives it. Runs on the event loop only. Trace facility "KeldaL2SubIntfSm".
#pragma once

#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "KeldaCentral/KeldaVTPortStatus.h"
#include "Ozo/OzoSubIntf.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"
#include "vlanxlate/KeldaL2VlanXlateCollections.h"

namespace KeldaL2 {

Qit::TraceHandle& subIntfSmTrace();

using FeatureAgentConstPtr = KeldaCentral::FeatureAgentBase const*;

// The internal VLANs mapped on one physical parent; their number is the parent's reference count.
class IntfToIntVlanMap : public Qit::Entity {
 public:
#define KELDA_INTF_TO_INT_VLAN_MAP_ATTRS(A) \
  A(RO, intfId, IntfId, ::Nexo::IntfId)     \
  A(COLL, intVlan, IntVlan, ::Qit::HashMap, ::Bridging::VlanId, bool)
  QIT_DECLARE(IntfToIntVlanMap, Qit::Entity, "KeldaL2::IntfToIntVlanMap", KELDA_INTF_TO_INT_VLAN_MAP_ATTRS)
#undef KELDA_INTF_TO_INT_VLAN_MAP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  explicit IntfToIntVlanMap(Nexo::IntfId const& intf);
};
Qit::Ptr<IntfToIntVlanMap> intfToIntVlanMapFactory(Nexo::IntfId const& intf);

// Holds the port VLAN-translation status for the helper; it does nothing else.
class SubIntfPortVTSm : public Qit::PtrInterface {
 public:
#define KELDA_SUB_INTF_PORT_VT_SM_ATTRS(A)                                                       \
  A(RO, subIntfVTPortStatus, SubIntfVTPortStatus, ::Qit::Ptr<::KeldaCentral::KeldaVTPortStatus>) \
  A(SCALAR, initialized, Initialized, bool, false)                                               \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(SubIntfPortVTSm, Qit::PtrInterface, "KeldaL2::SubIntfPortVTSm", KELDA_SUB_INTF_PORT_VT_SM_ATTRS)
#undef KELDA_SUB_INTF_PORT_VT_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Builds the holder and switches its notifications on.
  static Qit::Ptr<SubIntfPortVTSm> SubIntfPortVTSmIs(Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status);
  void handleInitialized();

 private:
  explicit SubIntfPortVTSm(Qit::Ptr<KeldaCentral::KeldaVTPortStatus> const& status);
};

class SubIntfOzoHelper : public OzoHelper::OzoHelperSubIntf {
 public:
  using Fcsd = KeldaCentral::FeatureAgentCommonSmData;
#define KELDA_SUB_INTF_OZO_HELPER_ATTRS(A)                                                                   \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData const>)                              \
  A(RO, agent, Agent, ::KeldaL2::FeatureAgentConstPtr, nullptr)                                              \
  A(RO, portVlanXlateConfigDir, PortVlanXlateConfigDir, ::Qit::Ptr<::KeldaL2::PortVlanXlateConfigDir>)       \
  A(RO, egrPortVlanXlateConfigDir, EgrPortVlanXlateConfigDir,                                                \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir>)                                                        \
  A(RO, portVlanXlateInverseConfigDir, PortVlanXlateInverseConfigDir,                                        \
    ::Qit::Ptr<::KeldaL2::PortVlanXlateInverseConfigDir>)                                                    \
  A(RO, portVlanXlateStatusDir, PortVlanXlateStatusDir, ::Qit::Ptr<::KeldaL2::PortVlanXlateStatusDir const>) \
  A(RO, egrPortVlanXlateStatusDir, EgrPortVlanXlateStatusDir,                                                \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir const>)                                                  \
  A(RO, subIntfPortVTSm, SubIntfPortVTSm, ::Qit::Ptr<::KeldaL2::SubIntfPortVTSm>)                            \
  A(COLL, intf2IntVlanMap, Intf2IntVlanMap, ::Qit::HashMap, ::Nexo::IntfId,                                  \
    ::Qit::Ptr<::KeldaL2::IntfToIntVlanMap>)                                                                 \
  A(NAMED_OP, isPortReady, IsPortReady, ("intf"), ::Nexo::IntfId)                                            \
  A(OPERATION, isLagEgressExpansionRequired, IsLagEgressExpansionRequired)                                   \
  A(NAMED_OP, doAddIngressVlanMapping, DoAddIngressVlanMapping,                                              \
    ("intf", "inLag", "origVlanId", "newVlanId", "xlateUntagged"), ::Nexo::IntfId, bool, ::Bridging::VlanId, \
    ::Bridging::VlanId, bool)                                                                                \
  A(NAMED_OP, doDelIngressVlanMapping, DoDelIngressVlanMapping, ("intf", "inLag", "vlanId"), ::Nexo::IntfId, \
    bool, ::Bridging::VlanId)                                                                                \
  A(NAMED_OP, doAddEgressVlanMapping, DoAddEgressVlanMapping,                                                \
    ("intf", "inLag", "origVlanId", "newVlanId", "xlateUntagged"), ::Nexo::IntfId, bool, ::Bridging::VlanId, \
    ::Bridging::VlanId, bool)                                                                                \
  A(NAMED_OP, doDelEgressVlanMapping, DoDelEgressVlanMapping, ("intf", "inLag", "vlanId"), ::Nexo::IntfId,   \
    bool, ::Bridging::VlanId)                                                                                \
  A(NAMED_OP, verifyIngressVlanMapping, VerifyIngressVlanMapping,                                            \
    ("intf", "inLag", "origVlanId", "newVlanId", "xlateUntagged"), ::Nexo::IntfId, bool, ::Bridging::VlanId, \
    ::Bridging::VlanId, bool)                                                                                \
  A(NAMED_OP, verifyEgressVlanMapping, VerifyEgressVlanMapping,                                              \
    ("intf", "inLag", "origVlanId", "newVlanId", "xlateUntagged"), ::Nexo::IntfId, bool, ::Bridging::VlanId, \
    ::Bridging::VlanId, bool)                                                                                \
  A(NAMED_OP, addTagToVlanMap, AddTagToVlanMap,                                                              \
    ("intfId", "internalVlanId", "vlanTag", "isLagMember", "isLag"), ::Nexo::IntfId, ::Bridging::VlanId,     \
    ::Bridging::VlanId, bool, bool)                                                                          \
  A(NAMED_OP, deleteTagToVlanMap, DeleteTagToVlanMap,                                                        \
    ("intfId", "internalVlanId", "vlanTag", "isLag", "isLagMember"), ::Nexo::IntfId, ::Bridging::VlanId,     \
    ::Bridging::VlanId, bool, bool)                                                                          \
  A(NAMED_OP, handleVerify, HandleVerify, ("intfId", "internalVlanId", "vlanTag", "isLagMember", "isLag"),   \
    ::Nexo::IntfId, ::Bridging::VlanId, ::Bridging::VlanId, bool, bool)
  QIT_DECLARE(SubIntfOzoHelper, OzoHelper::OzoHelperSubIntf, "KeldaL2::SubIntfOzoHelper",
              KELDA_SUB_INTF_OZO_HELPER_ATTRS)
#undef KELDA_SUB_INTF_OZO_HELPER_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  SubIntfOzoHelper(Qit::Name const& name, Qit::Ptr<Fcsd const> const& fcsd, FeatureAgentConstPtr agent,
                   Qit::Ptr<PortVlanXlateConfigDir> const& portVlanXlateConfigDir,
                   Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrPortVlanXlateConfigDir,
                   Qit::Ptr<PortVlanXlateInverseConfigDir> const& portVlanXlateInverseConfigDir,
                   Qit::Ptr<PortVlanXlateStatusDir const> const& portVlanXlateStatusDir,
                   Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrPortVlanXlateStatusDir,
                   Qit::Ptr<SubIntfPortVTSm> const& subIntfPortVTSm);

  OzoTypes::TableAddStatus addTagToVlanMap(Nexo::IntfId intfId, Bridging::VlanId internalVlanId,
                                           Bridging::VlanId vlanTag, bool isLagMember, bool isLag) override;
  void deleteTagToVlanMap(Nexo::IntfId intfId, Bridging::VlanId internalVlanId, Bridging::VlanId vlanTag,
                          bool isLag, bool isLagMember) override;
  void handleVerify(Nexo::IntfId intfId, Bridging::VlanId internalVlanId, Bridging::VlanId vlanTag,
                    bool isLagMember, bool isLag) const override;

  // The parent resolves to a chip port or LAG, a port's chip module is present, and on VFI-forwarding
  // chips a port-channel has its virtual port.
  bool isPortReady(Nexo::IntfId const& intf) const;
  // True on chips without VFI forwarding: a port-channel's egress entries go on its member ports.
  bool isLagEgressExpansionRequired() const;
  OzoTypes::TableAddStatus doAddIngressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                                   Bridging::VlanId origVlanId, Bridging::VlanId newVlanId,
                                                   bool xlateUntagged);
  void doDelIngressVlanMapping(Nexo::IntfId const& intf, bool inLag, Bridging::VlanId vlanId);
  OzoTypes::TableAddStatus doAddEgressVlanMapping(Nexo::IntfId const& intf, bool inLag,
                                                  Bridging::VlanId origVlanId, Bridging::VlanId newVlanId,
                                                  bool xlateUntagged);
  void doDelEgressVlanMapping(Nexo::IntfId const& intf, bool inLag, Bridging::VlanId vlanId);
  void verifyIngressVlanMapping(Nexo::IntfId const& intf, bool inLag, Bridging::VlanId origVlanId,
                                Bridging::VlanId newVlanId, bool xlateUntagged) const;
  void verifyEgressVlanMapping(Nexo::IntfId const& intf, bool inLag, Bridging::VlanId origVlanId,
                               Bridging::VlanId newVlanId, bool xlateUntagged) const;

 private:
  Qit::Ptr<KeldaCentral::KeldaVTPortStatus> portStatus() const;
  bool listed(Nexo::IntfId const& intf) const;
};

}  // namespace KeldaL2
