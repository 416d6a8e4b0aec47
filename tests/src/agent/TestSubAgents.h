// Small stand-ins for the "unicast" and "multicast" sub-agents, registered under their type names so that
// the top agent creates them as it creates the real ones. They record every call of the top agent, as
// "<name>:<call>", into `subAgentCalls`, and play the parts of the sub-agents the frame relies on:
//   - each reports its mounts complete to the top agent from its own mounts-complete hook (unless
//     `reportMounts` is cleared before it is started);
//   - on "all modules reported" each sets its staging record's `allPreInitModulesRcvd`;
//   - told that its table's staging is complete, each reconciles at once: the unicast side sets
//     `l2mcIdAllRecoveredFromL2x` and `stagingComplete` on the L2X record, the multicast side
//     `stagingComplete` on the L2MC record (unless `reconcile` is cleared).
#pragma once

#include <string>
#include <vector>

#include "agent/KeldaL2Agent.h"
#include "common/KeldaL2SubAgents.h"

namespace KeldaTest {

extern std::vector<std::string> subAgentCalls;

template <class Base>
class TestSubAgent : public Base {
 public:
  explicit TestSubAgent(Qit::Name const& name) : Base(name) {}

  KeldaL2::KeldaL2Agent* l2Agent = nullptr;
  Qit::Ptr<Bridging::Config const> bridgingConfig;
  Qit::Ptr<Mlag::Status const> mlagStatus;
  Qit::Ptr<KeldaL2::McastMacAddrStatus const> vfiMcastMacAddrStatus;
  Qit::Ptr<Ozo::OzoIntfVlanIdData> intfVlanIdData;
  bool reportMounts = true;
  bool reconcile = true;

  void log(std::string const& what) { subAgentCalls.push_back(std::string(this->name()) + ":" + what); }

  void l2AgentIs(KeldaL2::KeldaL2Agent* a) override {
    log("l2AgentIs");
    l2Agent = a;
  }
  void bridgingConfigIs(Qit::Ptr<Bridging::Config const> const& v) override { bridgingConfig = v; }
  void mlagStatusIs(Qit::Ptr<Mlag::Status const> const& v) override { mlagStatus = v; }
  void vfiMcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const& v) override {
    vfiMcastMacAddrStatus = v;
  }
  void intfVlanIdDataIs(Qit::Ptr<Ozo::OzoIntfVlanIdData> const& v) override { intfVlanIdData = v; }

  void preHandleModuleInsertion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("preHandleModuleInsertion " + m.modId().stringValue());
  }
  void postHandleModuleInsertion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("postHandleModuleInsertion " + m.modId().stringValue());
  }
  void preHandleModuleDeletion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("preHandleModuleDeletion " + m.modId().stringValue());
  }
  void postHandleModuleDeletion(KeldaCentral::ModuleInfo const& m, SchanAccel::Coprocessor const&) override {
    log("postHandleModuleDeletion " + m.modId().stringValue());
  }
};

class TestUnicastAgent : public TestSubAgent<KeldaL2::UnicastAgentBase> {
 public:
  QIT_TYPE_RECORD()
  using TestSubAgent::TestSubAgent;

  Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> trunkMapTblMgr;
  Qit::Ptr<KeldaL2::McastMacAddrStatus const> mcastMacAddrStatus;  // read-only on this side
  int l2xStagingCompleteCalls = 0;

  void trunkMapTblMgrIs(Qit::Ptr<KeldaCentral::PortTabWriteRequestDir> const& v) override {
    trunkMapTblMgr = v;
  }
  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus const> const& v) override {
    mcastMacAddrStatus = v;
  }
  Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> macAddrSmHelper;
  void macAddrSmHelperIs(Qit::Ptr<KeldaL2::KeldaL2MacAddrSmHelper> const& v) override { macAddrSmHelper = v; }
  void l2xStagingCompleteIs(bool complete) override;
  KeldaCentral::ChipInfo chip;
  KeldaCentral::ChipInfo const& chipInfo() const override { return chip; }
  void doAgentMountsComplete(Hivedb::MountStatus, Qit::Ptr<Hivedb::EntityManager> const&) override {
    if (reportMounts && l2Agent) l2Agent->unicastAgentMountsCompleteIs(true);
  }
  void processModuleComplete() override;
};

class TestMulticastAgent : public TestSubAgent<KeldaL2::MulticastAgentBase> {
 public:
  QIT_TYPE_RECORD()
  using TestSubAgent::TestSubAgent;

  Qit::Ptr<KeldaL2::McastMacAddrStatus> mcastMacAddrStatus;  // writable on this side
  Qit::Ptr<Kest::TimerWheel const> timerWheel;
  Qit::Ptr<KeldaL2::L2mcStagingConfig> l2mcStagingConfig;
  Qit::Ptr<KeldaL2::L2StagingStatus const> l2StagingStatus;
  int l2mcStagingCompleteCalls = 0;

  void mcastMacAddrStatusIs(Qit::Ptr<KeldaL2::McastMacAddrStatus> const& v) override {
    mcastMacAddrStatus = v;
  }
  void timerWheelIs(Qit::Ptr<Kest::TimerWheel const> const& v) override { timerWheel = v; }
  void l2mcStagingConfigIs(Qit::Ptr<KeldaL2::L2mcStagingConfig> const& v) override { l2mcStagingConfig = v; }
  void l2StagingStatusIs(Qit::Ptr<KeldaL2::L2StagingStatus const> const& v) override { l2StagingStatus = v; }
  void l2mcStagingCompleteIs(bool complete) override;
  void doAgentMountsComplete(Hivedb::MountStatus, Qit::Ptr<Hivedb::EntityManager> const&) override {
    if (reportMounts && l2Agent) l2Agent->multicastAgentMountsCompleteIs(true);
  }
  void processModuleComplete() override;
};

}  // namespace KeldaTest
