// KeldaL2::FlowVlanXlate: turns the host flow feature's egress VLAN rewrite rules into egress port VLAN
// translations and publishes each flow's result.
//
// Role on the road: the unicast agent builds the one machine once all chips have reported, when the chips
// have VLAN translation, and initializes it. From then on every change of a rule (flow name -> interface,
// VLAN, new VLAN) runs `handleFlowEntry`: an added or changed rule writes `EgrPortVlanXlateConfig`
// {(interface, VLAN) -> new VLAN} into the agent's egress configuration collection, shared with switchport
// VLAN mapping and sub-interfaces, unless a translation of that key exists; the egress VLAN translation
// manager programs it inside the write, and the status it writes gives the flow's code: 1 (programmed, not
// yet programmed, or already translated to the flow's own new VLAN) or 9 (the egress status reads a
// failure, or another translation of the key sends its frames out in another VLAN: the flow has no effect
// while that translation holds the key, and is not looked at again when it goes). A removed rule removes
// the translation and the flow's status.
//
// Each flow removes only a translation it wrote itself (`written`): a key that another feature or flow
// translates stays when the flow goes; a changed key takes the old translation away, a changed new VLAN under
// the same key rewrites it; a key whose egress status reads a failure keeps the flow at 9.
//
// Holds (counted): its reactor on the rule record, the status record and the two egress collections; a plain
// pointer to the agent that made it. No timer, no chip access. Trace facility "KeldaL2FlowVlanXlate".
#pragma once

#include <map>

#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/PortVlanKey.h"
#include "Ozo/OzoTypes.h"
#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/NamedOperation.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Records/FxL2VlanXlate.h"
#include "vlanxlate/KeldaL2EgrVlanXlateCollections.h"

namespace KeldaL2 {

Qit::TraceHandle& flowVlanXlateTrace();

using FeatureAgentPtr = KeldaCentral::FeatureAgentBase*;

class FlowVlanXlate : public Qit::Entity {
 public:
  // Watches the rules; each per-key change runs the machine's `handleFlowEntry`.
  class QitFxL2VlanXlateConfigDir : public FxL2VlanXlateConfig::NotifieeConst {
   public:
    QitFxL2VlanXlateConfigDir(Qit::Ptr<FxL2VlanXlateConfig const> const& config, FlowVlanXlate* machine);
    void onFxL2VlanXlateCfg(Qit::String8 const& name) override;

   private:
    FlowVlanXlate* machine_;
  };

#define KELDA_FLOW_VLAN_XLATE_ATTRS(A)                                                               \
  A(PROPERTY, initialized, Initialized, bool)                                                        \
  A(PROPERTY, agent, Agent, ::KeldaL2::FeatureAgentPtr)                                              \
  A(RO, fxL2VlanXlateConfigDir, FxL2VlanXlateConfigDir,                                              \
    ::Qit::Ptr<::KeldaL2::FlowVlanXlate::QitFxL2VlanXlateConfigDir>)                                 \
  A(RO, fxL2VlanXlateStatusDir, FxL2VlanXlateStatusDir, ::Qit::Ptr<::KeldaL2::FxL2VlanXlateStatus>)  \
  A(RO, egrPortVlanXlateConfigDir, EgrPortVlanXlateConfigDir,                                        \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateConfigDir>)                                                \
  A(RO, egrPortVlanXlateStatusDir, EgrPortVlanXlateStatusDir,                                        \
    ::Qit::Ptr<::KeldaL2::EgrPortVlanXlateStatusDir const>)                                          \
  A(OPERATION, handleInitialized, HandleInitialized)                                                 \
  A(NAMED_OP, doAddEgressVlanMapping, DoAddEgressVlanMapping, ("intfId", "oldVlan", "newVlan"),      \
    ::Nexo::IntfId, ::Bridging::VlanId, ::Bridging::VlanId)                                          \
  A(NAMED_OP, doDelEgressVlanMapping, DoDelEgressVlanMapping, ("intfId", "oldVlan"), ::Nexo::IntfId, \
    ::Bridging::VlanId)                                                                              \
  A(OPERATION, doInit, DoInit)                                                                       \
  A(NAMED_OP, handleFlowEntry, HandleFlowEntry, ("name"), ::Qit::String8)
  QIT_DECLARE(FlowVlanXlate, Qit::Entity, "KeldaL2::FlowVlanXlate", KELDA_FLOW_VLAN_XLATE_ATTRS)
#undef KELDA_FLOW_VLAN_XLATE_ATTRS
  QIT_PLAIN_TYPE_RECORD()

 public:
  static Qit::Ptr<FlowVlanXlate> FlowVlanXlateIs(
      Qit::Ptr<FxL2VlanXlateConfig const> const& config, Qit::Ptr<FxL2VlanXlateStatus> const& status,
      Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrConfigDir,
      Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrStatusDir);
  ~FlowVlanXlate() override;

  bool initialized() const { return initialized_; }
  // A change runs `handleInitialized`.
  void initializedIs(bool initialized);
  FeatureAgentPtr agent() const { return agent_; }
  void agentIs(FeatureAgentPtr agent) { agent_ = agent; }

  void handleInitialized();
  // Wipes every flow status, then applies every rule.
  void doInit();
  void handleFlowEntry(Qit::String8 const& name);
  // 0, or 2 when the egress status of (intfId, oldVlan) reads a programming failure or, found there
  // before the write, another output VLAN than `newVlan`.
  OzoTypes::TableAddStatus doAddEgressVlanMapping(Nexo::IntfId const& intfId, Bridging::VlanId oldVlan,
                                                  Bridging::VlanId newVlan);
  void doDelEgressVlanMapping(Nexo::IntfId const& intfId, Bridging::VlanId oldVlan);

  // The translation each flow wrote itself (key and new VLAN), which its removal takes away.
  struct Written {
    KeldaCentral::PortVlanKey key;
    Bridging::VlanId newVlan;
  };
  std::map<Qit::String8, Written> const& written() const { return written_; }

 private:
  FlowVlanXlate(Qit::Ptr<FxL2VlanXlateConfig const> const& config,
                Qit::Ptr<FxL2VlanXlateStatus> const& status,
                Qit::Ptr<EgrPortVlanXlateConfigDir> const& egrConfigDir,
                Qit::Ptr<EgrPortVlanXlateStatusDir const> const& egrStatusDir);
  // `doAddEgressVlanMapping`, telling whether it wrote the configuration; `rewrite` writes it even when a
  // status exists (the flow's own translation with a new VLAN).
  OzoTypes::TableAddStatus addMapping(Nexo::IntfId const& intfId, Bridging::VlanId oldVlan,
                                      Bridging::VlanId newVlan, bool rewrite, bool& wrote);
  bool hasStatus(KeldaCentral::PortVlanKey const& key) const;

  bool initialized_ = false;
  FeatureAgentPtr agent_ = nullptr;
  std::map<Qit::String8, Written> written_;
};

}  // namespace KeldaL2
