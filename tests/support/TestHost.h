// The test host: plays the host driver agent around one feature agent, so a test drives the agent the way
// the host does, on a manual clock and without sleeping.
//
// It owns a fresh world per test: the loop's clock in manual time and the host's world (KeldaHost::HostWorld,
// the same one keldal2-host runs): an in-process state database (entity manager), fresh central chip
// records (system status, common data, miscellaneous configuration, agent directory), cleared chip
// attributes and a cleared L2 modification DMA driver record. It then
//   - creates an agent by type name in the agent directory (`createAgent`),
//   - starts it (`startAgent`): name, entity manager, cell path and standby flag set, `initialized` set, the
//     loop run until idle, which runs doAgentInit, completes the mounts (doAgentMountsComplete) and, with the
//     system status initialised, doAgentActive,
//   - plays the chip layer: `insertModule(modId, chipModel)` and `removeModule(modId)` write the common data
//     and the system status, whose module machine calls the chip hooks; `modulesComplete()` reports that all
//     modules are in,
//   - plays the stage manager: `stageStart(class, stage)` marks a stage in progress, `stageCompleted(...)`
//     tells whether an agent reported its part done,
//   - plays a command-line client: `command(type, text)` writes a command request and returns the answer.
//
// Usage:
//   KeldaTest::TestHost host;
//   auto agent = host.createAgent("KeldaL2::KeldaL2Agent", "KeldaL2");
//   host.startAgent(agent);
//   host.insertModule(0, 5);
//   host.modulesComplete();
//   EXPECT_EQ(host.command("keldaL2", "MACT_COUNT"), "...");
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "Hivedb/EntityManager.h"
#include "HostWorld.h"
#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Qit/Assert.h"
#include "Qit/Clock.h"
#include "common/KeldaL2Helper.h"

namespace KeldaTest {

class TestHost {
 public:
  // `keepDma`: keep the DMA memory that earlier worlds of this process left (a warm restart); otherwise the
  // process's DMA namespace starts empty.
  explicit TestHost(Qit::Seconds startTime = 1000.0, bool keepDma = false);
  ~TestHost();
  TestHost(TestHost const&) = delete;
  TestHost& operator=(TestHost const&) = delete;

  // ---- the world ----
  Qit::Ptr<Hivedb::EntityManager> const& entityManager() const { return world_.entityManager(); }
  KeldaCentral::SCSystemStatus* sysStatus() const { return world_.sysStatus(); }
  KeldaCentral::FeatureAgentCommonSmData* fcsd() const { return world_.fcsd(); }
  KeldaCentral::KeldaMiscConfig* miscConfig() const { return world_.miscConfig(); }
  Qit::Dir* agentDir() const { return world_.agentDir(); }
  Qit::String8 const& cellPath() const { return world_.cellPath(); }
  KeldaHost::HostWorld& world() { return world_; }

  // ---- the loop ----
  void runUntilIdle();
  void advance(Qit::Seconds by);
  Qit::Seconds now() const;

  // ---- agents ----
  // Makes an agent by type name in the agent directory; null when the entity is not a feature agent.
  Qit::Ptr<KeldaCentral::FeatureAgentBase> createAgent(Qit::String8 const& typeName, Qit::Name const& name) {
    return world_.createAgent(typeName, name);
  }
  // The system status starts initialised unless a test clears it before starting the agent.
  void startAgent(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent, bool startedAsStandby = false) {
    world_.startAgent(agent, startedAsStandby);
  }

  // ---- chips ----
  // Inserts module `modId` of chip model `chipModel` ("chip<modId>", generation id `genId`, one coprocessor
  // named "cop<modId>" serving that module; a fabric module carries switch id 0) and runs the loop.
  KeldaCentral::ModuleInfo insertModule(unsigned modId, KeldaCentral::KeldaModel chipModel,
                                        Qit::U32 genId = 1, bool fabric = false) {
    return world_.insertModule(modId, chipModel, genId, fabric);
  }
  void removeModule(unsigned modId) { world_.removeModule(modId); }
  void modulesComplete() { world_.modulesComplete(); }
  // A front-panel port of a module in the common data: interface, chip port and the reverse map.
  void portIs(Nexo::IntfId const& intf, unsigned modId, unsigned port) { world_.portIs(intf, modId, port); }

  // ---- stages ----
  // Marks the stage in progress for every agent of the cell (the stage manager's progress record,
  // "<cell>/stage/<class>/progress") and runs the loop.
  void stageStart(Qit::String8 const& stageClass, Qit::String8 const& stage) {
    world_.stageStart(stageClass, stage);
  }
  // Whether the agent configuration "<cell>/stage/<class>/config/inputDir/<agentName>" reports `stage`
  // complete, and whether it waits for it.
  bool stageCompleted(Qit::String8 const& stageClass, Qit::String8 const& stage,
                      Qit::String8 const& agentName) const {
    return world_.stageCompleted(stageClass, stage, agentName);
  }
  bool stageAwaited(Qit::String8 const& stageClass, Qit::String8 const& stage,
                    Qit::String8 const& agentName) const {
    return world_.stageAwaited(stageClass, stage, agentName);
  }

  // ---- debug commands ----
  // Writes a request of `commandType` with `text` into "<cell>/agent/commandRequest/config/<commandType>",
  // runs the loop and returns what the agent has written to the socket by then.
  std::string command(Qit::String8 const& commandType, Qit::String8 const& text) {
    return world_.command(commandType, text);
  }

 private:
  // The agent runs on simulated chips ("SIMULATION_VMID" set unless the caller set it): its L2 modification
  // FIFO is a socket, made in a private folder of this host's own ("KELDA_L2MOD_FIFO_DIR"), removed with it.
  class SimulatedFifoScope {
   public:
    SimulatedFifoScope();
    ~SimulatedFifoScope();
    SimulatedFifoScope(SimulatedFifoScope const&) = delete;
    SimulatedFifoScope& operator=(SimulatedFifoScope const&) = delete;

   private:
    std::string dir_;
    std::optional<std::string> vmId_, fifoDir_;
  };

  SimulatedFifoScope fifo_;
  Qit::ManualClockScope clock_;
  KeldaHost::HostWorld world_;
};

// Clears the process-wide multicast group limit if it is set (the agent sets it once per process when it
// activates; the test process plays a simulated run to clear it).
inline void clearMulticastGroupLimit() {
  setenv("SIMULATION_VMID", "1", 1);
  try {
    KeldaL2::MaxL2MulticastGroupsAllDel();
  } catch (Qit::AssertionFailure const&) {
    // not set
  }
  unsetenv("SIMULATION_VMID");
}

}  // namespace KeldaTest
