// Stand-ins for the "unicast" and "multicast" sub-agents, registered under their type names in this test
// program only, so that the harness can drive the top agent through its whole life cycle before the real
// sub-agents exist. They play just what the frame relies on: each reports its mounts complete to the top
// agent, sets its staging record's `allPreInitModulesRcvd` (and the multicast side the private-VLAN flag) when
// all modules are reported, and reconciles at
// once when told its table's staging is complete. Every chip hook is logged as "<name>:<hook> <module>".
#pragma once

#include <string>
#include <vector>

#include "agent/KeldaL2Agent.h"
#include "agent/KeldaL2SubAgents.h"

namespace HostTest {

extern std::vector<std::string> standInCalls;

template <class Base>
class StandIn : public Base {
 public:
  explicit StandIn(Qit::Name const& name) : Base(name) {}
  KeldaL2::KeldaL2Agent* l2Agent = nullptr;

  void log(std::string const& what) { standInCalls.push_back(std::string(this->name()) + ":" + what); }
  void l2AgentIs(KeldaL2::KeldaL2Agent* a) override { l2Agent = a; }
  void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const&) override {}
  void vfiMcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void mlagStatusIs(Qit::Ptr<Mlag::Status const> const&) override {}
  void intfVlanIdDataIs(Qit::Ptr<Ozo::OzoIntfVlanIdData> const&) override {}
  void postHandleModuleInsertion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("insert " + m.modId().stringValue());
  }
  void postHandleModuleDeletion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("remove " + m.modId().stringValue());
  }
};

class StandInUnicast : public StandIn<KeldaL2::UnicastAgentBase> {
 public:
  QIT_TYPE_RECORD()
  using StandIn::StandIn;
  void trunkMapTblMgrIs(Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const&) override {}
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const&) override {}
  void doAgentMountsComplete(Hivedb::MountStatus, Qit::Ptr<Hivedb::EntityManager> const&) override {
    if (l2Agent) l2Agent->unicastAgentMountsCompleteIs(true);
  }
  void processModuleComplete() override {
    if (l2Agent) l2Agent->l2xStagingConfig()->allPreInitModulesRcvdIs(true);
  }
  void l2xStagingCompleteIs(bool) override {
    log("reconcile");
    l2Agent->l2xStagingConfig()->l2mcIdAllRecoveredFromL2xIs(true);
    l2Agent->l2xStagingConfig()->stagingCompleteIs(true);
  }
};

class StandInMulticast : public StandIn<KeldaL2::MulticastAgentBase> {
 public:
  QIT_TYPE_RECORD()
  using StandIn::StandIn;
  Qit::Ptr<KeldaL2::L2mcStagingConfig> l2mc;
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus> const&) override {}
  void timerWheelIs(Qit::Ptr<Kest::TimerWheel const> const&) override {}
  void l2mcStagingConfigIs(Qit::Ptr<KeldaL2::L2mcStagingConfig> const& v) override { l2mc = v; }
  void l2StagingStatusIs(Qit::Ptr<KeldaL2::L2StagingStatus const> const&) override {}
  void doAgentMountsComplete(Hivedb::MountStatus, Qit::Ptr<Hivedb::EntityManager> const&) override {
    if (l2Agent) l2Agent->multicastAgentMountsCompleteIs(true);
  }
  void processModuleComplete() override {
    if (!l2mc) return;
    l2mc->privateVlanLibSmInitDoneIs(true);
    l2mc->allPreInitModulesRcvdIs(true);
  }
  void l2mcStagingCompleteIs(bool) override {
    log("reconcile");
    if (l2mc) l2mc->stagingCompleteIs(true);
  }
};

}  // namespace HostTest
