// The host driver agent's side of the process, around the feature agents it runs: what the host's own
// libraries hold and what its chip layer, stage manager and command-line clients do.
//
// Role: the harness (and the test host fixture, which wraps it) builds one world per run. The world sets
// up, at construction, an in-process state database (entity manager), fresh central chip records (system
// status, common data, miscellaneous configuration, agent directory), cleared chip attributes, a cleared L2
// modification DMA driver record and the cell; optionally it empties the process's DMA namespace. Then:
//   - agents: `createAgent(type, name)` makes an agent by type name in the agent directory and
//     `startAgent(agent)` hands it its name, entity manager, cell path and standby flag and sets
//     `initialized`; the loop then runs doAgentInit, the mounts and, with the system status initialised,
//     doAgentActive;
//   - chips: `insertModule` / `removeModule` write the common data and the system status, whose module
//     machine calls the agents' chip hooks; `modulesComplete()` reports that every module is in;
//   - stages: the stage manager's records under "<cell>/stage/<class>/": `stageStart` marks a stage in
//     progress, `stageCompleted` / `stageAwaited` read an agent's part, `stageCompleteIs` marks the stage
//     complete for everyone;
//   - debug commands: `command(type, text)` writes a request, runs the loop and returns the answer read
//     from the requester's socket (between the loop's passes, so a long answer flows) until the agent
//     closes it (`commandDelivered()` tells whether the agent took the request at all), then deletes the
//     request again, as a command-line client does. An answer written on a later pass or after a timer is
//     read too: while nothing comes, the loop runs on (in manual time from timer to timer) for at most
//     commandAnswerWait seconds of loop time.
// The loop runs on the process's activity manager; the caller owns the clock (tests and the harness run it
// in manual time). Nothing here sleeps in manual time.
//
// Owns the entity manager (the state database) and holds the central chip records through the process-wide
// central chip state, which it resets when it goes so that no agent of this world outlives it there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Hivedb/EntityManager.h"
#include "KeldaCentral/FeatureAgentBase.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCentral/ModuleInfo.h"
#include "Qit/Clock.h"

namespace KeldaHost {

class HostWorld {
 public:
  // `keepDma`: keep the DMA memory that earlier worlds (of this or an earlier process) left, as for a warm
  // restart; otherwise the process's DMA namespace starts empty.
  explicit HostWorld(bool keepDma = false);
  ~HostWorld();
  HostWorld(HostWorld const&) = delete;
  HostWorld& operator=(HostWorld const&) = delete;

  // ---- the world ----
  Qit::Ptr<Hivedb::EntityManager> const& entityManager() const { return em_; }
  KeldaCentral::SCSystemStatus* sysStatus() const;
  KeldaCentral::FeatureAgentCommonSmData* fcsd() const;
  KeldaCentral::KeldaMiscConfig* miscConfig() const;
  Qit::Dir* agentDir() const;
  Qit::String8 const& cellPath() const { return cellPath_; }

  void runUntilIdle();

  // ---- agents ----
  // Makes an agent by type name in the agent directory; null when the entity is not a feature agent (an
  // unknown type raises the framework's exception).
  Qit::Ptr<KeldaCentral::FeatureAgentBase> createAgent(Qit::String8 const& typeName, Qit::Name const& name);
  void startAgent(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent, bool startedAsStandby = false);

  // ---- chips ----
  // Module `modId` of chip model `chipModel` ("chip<modId>", generation id `genId`, one coprocessor
  // "cop<modId>" serving that module; a fabric module carries switch id 0), then the loop runs. As the
  // host's chip layer does, the chip's attribute record is published before the module is reported: with
  // S-channel header version `hver` and `portsPerChip` port bitmap positions when given, else the record a
  // test set up beforehand (or a fresh one).
  KeldaCentral::ModuleInfo insertModule(unsigned modId, KeldaCentral::KeldaModel chipModel,
                                        Qit::U32 genId = 1, bool fabric = false,
                                        std::optional<std::uint8_t> hver = std::nullopt,
                                        std::optional<std::uint32_t> portsPerChip = std::nullopt);
  // The attribute record of module `modId`'s chip of model `chipModel`, as insertModule names the chip (made
  // when missing): what the chip layer reports the chip can do.
  static KeldaCentral::ChipAttributes* chipAttributes(unsigned modId, KeldaCentral::KeldaModel chipModel);
  void removeModule(unsigned modId);
  void modulesComplete();
  // A front-panel port of a module in the common data: interface, chip port and the reverse map.
  void portIs(Nexo::IntfId const& intf, unsigned modId, unsigned port);
  // A port-channel in the common data, as the chip layer keeps it: the interface and its trunk id both
  // ways, the trunk's member ports, each member's chip port and interface filed under the port-channel,
  // and the port-channel's member list (`lagToPort`). Members it had before and has no longer leave it; a
  // port-channel given another trunk leaves the old one. Then the change is reported as a port-channel
  // transition (old trunk and ports, new trunk and ports) to the agents that listen for them.
  struct LagMember {
    Nexo::IntfId intf;
    unsigned modId;
    unsigned port;
  };
  void lagIs(Nexo::IntfId const& lag, std::int32_t trunk, std::vector<LagMember> const& members);
  // An edge interface's virtual ports in the common data, as the chip layer assigns them on chips that
  // forward through VFIs: untagged (native) and tagged, 65535 for none of a kind, and each back to the
  // interface.
  void virtualPortsIs(Nexo::IntfId const& intf, std::uint16_t native, std::uint16_t tagged);

  // ---- stages ----
  void stageStart(Qit::String8 const& stageClass, Qit::String8 const& stage);
  void stageCompleteIs(Qit::String8 const& stageClass, Qit::String8 const& stage);
  bool stageCompleted(Qit::String8 const& stageClass, Qit::String8 const& stage,
                      Qit::String8 const& agentName) const;
  bool stageAwaited(Qit::String8 const& stageClass, Qit::String8 const& stage,
                    Qit::String8 const& agentName) const;
  // The stages an agent has reported complete, by name.
  std::vector<std::string> stagesCompleted(Qit::String8 const& stageClass,
                                           Qit::String8 const& agentName) const;

  // ---- debug commands ----
  std::string command(Qit::String8 const& commandType, Qit::String8 const& text);
  // Past the agent's re-reads of a table the chip did not read (made again up to 8 times after delays
  // growing from 0.05 s to 3.2 s, 6.35 s in all), so that an answer naming an unread table arrives.
  static constexpr double commandAnswerWait = 20.0;
  // Whether the agent took the last command's request (connected to the requester's socket).
  bool commandDelivered() const { return delivered_; }

 private:
  Qit::Ptr<Hivedb::EntityManager> em_;
  Qit::String8 cellPath_;
  int requests_ = 0;
  bool delivered_ = false;
};

}  // namespace KeldaHost
