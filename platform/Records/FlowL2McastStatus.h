// The host flow feature's port-group records: the configuration slices the flow-programming feature
// publishes and the per-flow status the layer-2 agent's flow port-group machine writes
// ("hardware/kelda/centralStatus/feature/l2/flowL2McastStatus").
//
//   OpenFlowTable::FlowRequestorKey          one flow: (slice name, flow name)
//   KeldaCentral::FlowFeatureAgentCommonData what a flow entry and its status share: the `cookie` (0: the
//                                            entry is not to be programmed)
//   KeldaCentral::FlowPortGroupHwId          what a flow got: its L2MC group index and HiGig class id (0:
//   none) KeldaCentral::FlowFeatureAgentStatusBase a flow feature status: per-flow reinstall marks (flow name
//   ->
//                                            time)
//   KeldaL2::FlowPortGroup                   a flow's ports (`memberIntf`, a set of interfaces)
//   KeldaL2::FlowPortGroupConfig             one flow entry: `flood`, `hgClassIdRequired`, `flowPortGroup`
//   KeldaL2::FlowL2McastConfig               one configuration slice (its name is the slice's): its flows
//   KeldaL2::FlowPortGroupStatus             one flow's published result: `hwId` and `cookie`
//   KeldaL2::FlowL2McastStatus               the results by flow key
#pragma once

#include "Qit/Attributes.h"
#include "Qit/Entity.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "Qit/Value.h"
#include "Records/Nexo.h"

namespace OpenFlowTable {

class FlowRequestorKey : public Qit::Value {
 public:
#define OPEN_FLOW_TABLE_FLOW_REQUESTOR_KEY_ATTRS(A) \
  A(SCALAR, sliceName, SliceName, ::Qit::String8, ) \
  A(SCALAR, flowName, FlowName, ::Qit::String8, )
  QIT_VALUE(FlowRequestorKey, Qit::Value, "OpenFlowTable::FlowRequestorKey",
            OPEN_FLOW_TABLE_FLOW_REQUESTOR_KEY_ATTRS)
#undef OPEN_FLOW_TABLE_FLOW_REQUESTOR_KEY_ATTRS
};

}  // namespace OpenFlowTable

namespace KeldaCentral {

class FlowFeatureAgentCommonData : public Qit::PtrInterface {
 public:
#define KELDA_FLOW_FEATURE_AGENT_COMMON_DATA_ATTRS(A) A(SCALAR, cookie, Cookie, double, 0.0)
  QIT_DECLARE(FlowFeatureAgentCommonData, Qit::PtrInterface, "KeldaCentral::FlowFeatureAgentCommonData",
              KELDA_FLOW_FEATURE_AGENT_COMMON_DATA_ATTRS)
#undef KELDA_FLOW_FEATURE_AGENT_COMMON_DATA_ATTRS
  QIT_PLAIN_TYPE_RECORD()
};

class FlowPortGroupHwId : public Qit::Value {
 public:
#define KELDA_FLOW_PORT_GROUP_HW_ID_ATTRS(A)     \
  A(SCALAR, l2McIndex, L2McIndex, ::Qit::I64, 0) \
  A(SCALAR, hgClassId, HgClassId, ::Qit::U16, 0)
  QIT_VALUE(FlowPortGroupHwId, Qit::Value, "KeldaCentral::FlowPortGroupHwId",
            KELDA_FLOW_PORT_GROUP_HW_ID_ATTRS)
#undef KELDA_FLOW_PORT_GROUP_HW_ID_ATTRS
};

class FlowFeatureAgentStatusBase : public Qit::Entity {
 public:
#define KELDA_FLOW_FEATURE_AGENT_STATUS_BASE_ATTRS(A) \
  A(COLL, flowReinstallHook, FlowReinstallHook, ::Qit::HashMap, ::Qit::String8, double)
  QIT_DECLARE(FlowFeatureAgentStatusBase, Qit::Entity, "KeldaCentral::FlowFeatureAgentStatusBase",
              KELDA_FLOW_FEATURE_AGENT_STATUS_BASE_ATTRS)
#undef KELDA_FLOW_FEATURE_AGENT_STATUS_BASE_ATTRS
  QIT_TYPE_RECORD()
  explicit FlowFeatureAgentStatusBase(Qit::Name const& name) : Qit::Entity(name) {}
};

}  // namespace KeldaCentral

namespace KeldaL2 {

class FlowPortGroup : public Qit::PtrInterface {
 public:
#define KELDA_FLOW_PORT_GROUP_ATTRS(A) A(COLL, memberIntf, MemberIntf, ::Qit::HashMap, ::Nexo::IntfId, bool)
  QIT_DECLARE(FlowPortGroup, Qit::PtrInterface, "KeldaL2::FlowPortGroup", KELDA_FLOW_PORT_GROUP_ATTRS)
#undef KELDA_FLOW_PORT_GROUP_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  bool memberIntfHas(Nexo::IntfId const& intf) const { return memberIntf_.findValue(intf) != nullptr; }
};

class FlowPortGroupConfig : public KeldaCentral::FlowFeatureAgentCommonData {
 public:
#define KELDA_FLOW_PORT_GROUP_CONFIG_ATTRS(A)                  \
  A(RO, name, Name, ::Qit::String8, )                          \
  A(SCALAR, flood, Flood, bool, false)                         \
  A(SCALAR, hgClassIdRequired, HgClassIdRequired, bool, false) \
  A(SCALAR, flowPortGroup, FlowPortGroup, ::Qit::Ptr<::KeldaL2::FlowPortGroup>)
  QIT_DECLARE(FlowPortGroupConfig, KeldaCentral::FlowFeatureAgentCommonData, "KeldaL2::FlowPortGroupConfig",
              KELDA_FLOW_PORT_GROUP_CONFIG_ATTRS)
#undef KELDA_FLOW_PORT_GROUP_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()
 public:
  explicit FlowPortGroupConfig(Qit::String8 const& name) { nameIs(name); }
};

class FlowL2McastConfig : public Qit::Entity {
 public:
#define KELDA_FLOW_L2_MCAST_CONFIG_ATTRS(A)                                         \
  A(COLL, flowPortGroupConfig, FlowPortGroupConfig, ::Qit::HashMap, ::Qit::String8, \
    ::Qit::Ptr<::KeldaL2::FlowPortGroupConfig>)
  QIT_DECLARE(FlowL2McastConfig, Qit::Entity, "KeldaL2::FlowL2McastConfig", KELDA_FLOW_L2_MCAST_CONFIG_ATTRS)
#undef KELDA_FLOW_L2_MCAST_CONFIG_ATTRS
  explicit FlowL2McastConfig(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

class FlowPortGroupStatus : public KeldaCentral::FlowFeatureAgentCommonData {
 public:
#define KELDA_FLOW_PORT_GROUP_STATUS_ATTRS(A)          \
  A(RO, key, Key, ::OpenFlowTable::FlowRequestorKey, ) \
  A(SCALAR, hwId, HwId, ::KeldaCentral::FlowPortGroupHwId, )
  QIT_DECLARE(FlowPortGroupStatus, KeldaCentral::FlowFeatureAgentCommonData, "KeldaL2::FlowPortGroupStatus",
              KELDA_FLOW_PORT_GROUP_STATUS_ATTRS)
#undef KELDA_FLOW_PORT_GROUP_STATUS_ATTRS
  QIT_PLAIN_TYPE_RECORD()
 public:
  FlowPortGroupStatus(OpenFlowTable::FlowRequestorKey const& key,
                      KeldaCentral::FlowPortGroupHwId const& hwId) {
    keyIs(key);
    hwIdIs(hwId);
  }
};

class FlowL2McastStatus : public KeldaCentral::FlowFeatureAgentStatusBase {
 public:
#define KELDA_FLOW_L2_MCAST_STATUS_ATTRS(A)                                                            \
  A(COLL, flowPortGroupStatus, FlowPortGroupStatus, ::Qit::HashMap, ::OpenFlowTable::FlowRequestorKey, \
    ::Qit::Ptr<::KeldaL2::FlowPortGroupStatus>)
  QIT_DECLARE(FlowL2McastStatus, KeldaCentral::FlowFeatureAgentStatusBase, "KeldaL2::FlowL2McastStatus",
              KELDA_FLOW_L2_MCAST_STATUS_ATTRS)
#undef KELDA_FLOW_L2_MCAST_STATUS_ATTRS
  explicit FlowL2McastStatus(Qit::Name const& name) : KeldaCentral::FlowFeatureAgentStatusBase(name) {}
  QIT_TYPE_RECORD()

  // Publishes a flow's result: a new entry, or the entry there with its `hwId` rewritten; returns it.
  Qit::Ptr<FlowPortGroupStatus> flowPortGroupStatusIs(OpenFlowTable::FlowRequestorKey const& key,
                                                      KeldaCentral::FlowPortGroupHwId const& hwId) {
    if (Qit::Ptr<FlowPortGroupStatus> held = flowPortGroupStatus(key)) {
      held->hwIdIs(hwId);
      return held;
    }
    Qit::Ptr<FlowPortGroupStatus> fresh = new FlowPortGroupStatus(key, hwId);
    flowPortGroupStatusIs(key, fresh);
    return fresh;
  }
  bool flowPortGroupStatusHas(OpenFlowTable::FlowRequestorKey const& key) const {
    return flowPortGroupStatus_.findValue(key) != nullptr;
  }
};

}  // namespace KeldaL2
