// The faces of the "unicast" and "multicast" sub-agents that the top agent drives.
//
// The top agent creates both by type name ("KeldaL2::UnicastAgent", "KeldaL2::MulticastAgent") in its agent
// directory, hands each its share of the shared inputs, starts it, passes it every chip hook, decides its
// warm state and tells it when its table's staging is complete. The agents themselves are feature agents of
// their own subsystems that derive from these classes; the top agent knows them only through the
// operations below (and the feature agent base's).
//
// A sub-agent keeps a plain back pointer to the top agent, which outlives it; the inputs are counted.
#pragma once

#include "KeldaCentral/ChipInfo.h"
#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/PortTabWriteRequestDir.h"
#include "Kest/TimerWheel.h"
#include "Ozo/OzoIntfVlanIdData.h"
#include "Records/BridgingConfig.h"
#include "Records/KeldaL2Mcast.h"
#include "Records/Mlag.h"
#include "common/KeldaL2CliTargets.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2mcStagingConfig.h"

namespace KeldaL2 {

class KeldaL2Agent;
class KeldaL2CommonMulticastData;
class KeldaL2MacAddrSmHelper;
class L2xStagingConfig;
class L2CmdRingManager;

// What a sub-agent tells the top agent that made it (KeldaL2::KeldaL2Agent), and reads of it: a sub-agent
// holds the top agent's plain back pointer and reaches it only through this face (`topAgentIf`).
class L2TopAgentIf {
 public:
  virtual ~L2TopAgentIf() = default;
  // Called with true by the unicast sub-agent as the last step of its mounts-complete hook.
  virtual void unicastAgentMountsCompleteIs(bool value) = 0;
  // Called with true by the multicast sub-agent as the last step of its mounts-complete hook.
  virtual void multicastAgentMountsCompleteIs(bool value) = 0;
  // The flow port-group machine over the multicast sub-agent's common multicast data: made when the top
  // agent has none (the multicast sub-agent's mounts-complete hook or the top agent's activation, whichever
  // comes second with both ready), kept otherwise.
  virtual void flowdexL2McastHelperSmIs(KeldaL2CommonMulticastData* scmd) = 0;
  // The top agent's L2X staging record (null before it is made).
  virtual Qit::Ptr<L2xStagingConfig> topL2xStagingConfig() const = 0;
};

// The face of a top agent (null for none); defined with the top agent.
L2TopAgentIf* topAgentIf(KeldaL2Agent* agent);

// What both sub-agents are given.
class L2SubAgentBase : public KeldaCentral::FeatureAgentBase {
 public:
  virtual void l2AgentIs(KeldaL2Agent* l2Agent) = 0;
  virtual void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const& bridgingConfig) = 0;
  virtual void vfiMcastMacAddrStatusIs(Qit::Ptr<McastMacAddrStatus const> const& vfiMcastMacAddrStatus) = 0;
  virtual void mlagStatusIs(Qit::Ptr<Mlag::Status const> const& mlagStatus) = 0;
  virtual void intfVlanIdDataIs(Qit::Ptr<Ozo::OzoIntfVlanIdData> const& intfVlanIdData) = 0;

  // The debug command "l2 status": the sub-agent's part of the report, written to `socket`. A sub-agent
  // without a report of its own writes nothing.
  virtual void showL2Status(Qit::U32 socket, bool detail) const {
    (void)socket;
    (void)detail;
  }

 protected:
  using KeldaCentral::FeatureAgentBase::FeatureAgentBase;
};

// The "unicast" sub-agent: the MAC table side.
class UnicastAgentBase : public L2SubAgentBase {
 public:
  virtual void trunkMapTblMgrIs(Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& trunkMapTblMgr) = 0;
  // The MAC address state machine the top agent made; the unicast side wires its inputs into it.
  virtual void macAddrSmHelperIs(Qit::Ptr<KeldaL2MacAddrSmHelper> const& macAddrSmHelper) = 0;
  // The published multicast MAC table, to read.
  virtual void mcastMacAddrStatusIs(Qit::Ptr<McastMacAddrStatus const> const& mcastMacAddrStatus) = 0;
  // L2X staging is complete: the agent reconciles its MAC table.
  virtual void l2xStagingCompleteIs(bool complete) = 0;
  // The chip information of the last chip admitted (model 0 until the first).
  virtual KeldaCentral::ChipInfo const& chipInfo() const = 0;

  // What the debug commands reach of the unicast side's subsystems; null while a subsystem is not there.
  virtual FlexCounterShowIf* flexCounterShow() const { return nullptr; }
  virtual VlanXlateShowIf* vlanXlateShow() const { return nullptr; }
  virtual EgrVlanXlateShowIf* egrVlanXlateShow() const { return nullptr; }
  virtual VxlanVniShowIf* vxlanVniShow() const { return nullptr; }
  virtual SvpShowIf* svpShow() const { return nullptr; }
  virtual VxlanL2ShowIf* vxlanL2Show() const { return nullptr; }
  // The command-ring manager, whose per-module VLAN translation table shadows "ShadowShow" displays.
  virtual L2CmdRingManager* cmdRingShow() const { return nullptr; }

 protected:
  using L2SubAgentBase::L2SubAgentBase;
};

// The "multicast" sub-agent: the L2 multicast table side.
class MulticastAgentBase : public L2SubAgentBase {
 public:
  // The published multicast MAC table, to publish into.
  virtual void mcastMacAddrStatusIs(Qit::Ptr<McastMacAddrStatus> const& mcastMacAddrStatus) = 0;
  virtual void timerWheelIs(Qit::Ptr<Kest::TimerWheel const> const& timerWheel) = 0;
  virtual void l2mcStagingConfigIs(Qit::Ptr<L2mcStagingConfig> const& l2mcStagingConfig) = 0;
  virtual void l2StagingStatusIs(Qit::Ptr<L2StagingStatus const> const& l2StagingStatus) = 0;
  // L2MC staging is complete: the agent reconciles its multicast table.
  virtual void l2mcStagingCompleteIs(bool complete) = 0;

  // What the debug commands reach of the multicast side: its group manager (the common multicast data's
  // multicast helper) and its MLAG egress-mask manager; null while not there.
  virtual McastGroupShowIf* mcastGroupShow() const { return nullptr; }
  virtual EgrMaskShowIf* egrMaskShow() const { return nullptr; }
  // Its common multicast data (null before its mounts are complete).
  virtual KeldaL2CommonMulticastData* commonMulticastData() const { return nullptr; }

 protected:
  using L2SubAgentBase::L2SubAgentBase;
};

}  // namespace KeldaL2
