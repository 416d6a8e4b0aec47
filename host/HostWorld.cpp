/*
 * Plays the host around the feature agents by writing the records they react to and then running
 * the process's event loop until they have reacted. Two stores carry the data: the central chip
 * state, which is process-wide and looked up anew by each accessor, and the entity manager, where
 * stage and command records live under the cell path. Modules and port-channels are written to the
 * common data before the system status or a transition report announces them, so hooks that fire
 * find the lookups filled. Debug commands run the other way round: the loop is driven step by step
 * while the answer is read from a socket.
 */
#include "HostWorld.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "AgentBase/AgentCommand.h"
#include "AgentBase/Cell.h"
#include "AgentBase/StageRecords.h"
#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaAttributes.h"
#include "KeldaCommon/L2ModDmaDrv.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"

namespace KeldaHost {

HostWorld::HostWorld(bool keepDma) : em_(Hivedb::EntityManager::entityManagerIs()) {
  if (!keepDma) DmaMem::dropNamespace(DmaMem::currentNamespace());
  KeldaCentral::centralChipStateReset();
  KeldaCentral::keldaAttributes()->reset();
  KeldaCommon::L2ModDmaDrv::reset();
  // The id is set before the path is built from it: 1 gives "cell/1", the root of the stage and
  // command paths below.
  Cell::cellIdIs(1);
  cellPath_ = "cell/" + std::to_string(Cell::cellId());
  sysStatus()->initializedIs(true);
}

HostWorld::~HostWorld() {
  // Leave no timer of this world armed for the next one.
  Qit::activityManager()->runUntilIdle();
  // Reset only after the loop has drained, since work it still runs can reach the central records.
  KeldaCentral::centralChipStateReset();
}

// The pointer is borrowed from the central chip state, which holds the record. Fetch it again
// after a reset instead of keeping it.
KeldaCentral::SCSystemStatus* HostWorld::sysStatus() const {
  return KeldaCentral::centralChipState().sysStatus.ptr();
}
KeldaCentral::FeatureAgentCommonSmData* HostWorld::fcsd() const {
  return KeldaCentral::centralChipState().fcsd.ptr();
}
KeldaCentral::KeldaMiscConfig* HostWorld::miscConfig() const {
  return KeldaCentral::centralChipState().miscConfig.ptr();
}
Qit::Dir* HostWorld::agentDir() const { return KeldaCentral::centralChipState().agentDir.ptr(); }

void HostWorld::runUntilIdle() { Qit::activityManager()->runUntilIdle(); }

Qit::Ptr<KeldaCentral::FeatureAgentBase> HostWorld::createAgent(Qit::String8 const& typeName,
                                                                Qit::Name const& name) {
  Qit::Ptr<Qit::Entity> e = agentDir()->entityIs(name, typeName);
  return Qit::Ptr<KeldaCentral::FeatureAgentBase>(dynamic_cast<KeldaCentral::FeatureAgentBase*>(e.ptr()));
}

void HostWorld::startAgent(Qit::Ptr<KeldaCentral::FeatureAgentBase> const& agent, bool startedAsStandby) {
  // A null from createAgent (an entity that is no feature agent) stops here.
  QIT_ASSERT(agent);
  agent->agentHivedbNameIs(agent->name());
  agent->entityManagerIs(em_);
  agent->cellPathIs(cellPath_);
  agent->startedAsStandbyIs(startedAsStandby);
  // Comes last: initialization runs off this flag and uses the name, entity manager, cell path and
  // standby flag set above.
  agent->initializedIs(true);
  runUntilIdle();
}

KeldaCentral::ChipAttributes* HostWorld::chipAttributes(unsigned modId, KeldaCentral::KeldaModel chipModel) {
  // Keyed by the same model and name that insertModule builds (module 3 is "chip3"), so attributes
  // set here beforehand are those the inserted module gets.
  return KeldaCentral::keldaAttributes()->chipIs(
      KeldaCentral::ChipInfo(chipModel, "chip" + std::to_string(modId)));
}

KeldaCentral::ModuleInfo HostWorld::insertModule(unsigned modId, KeldaCentral::KeldaModel chipModel,
                                                 Qit::U32 genId, bool fabric,
                                                 std::optional<std::uint8_t> hver,
                                                 std::optional<std::uint32_t> portsPerChip) {
  KeldaCentral::ModId id(modId);
  KeldaCentral::ChipInfo chip(chipModel, "chip" + std::to_string(modId));
  KeldaCentral::ChipAttributes* attrs = chipAttributes(modId, chipModel);
  if (hver) attrs->hverIs(*hver);
  if (portsPerChip) attrs->portsPerChipIs(*portsPerChip);
  // Adding one keeps switch id 0 for fabric modules: linecard module 0 gets 1, module 3 gets 4.
  KeldaCentral::ModuleInfo info(id, chip, genId, fabric ? 0 : modId + 1);
  info.chipName = "Kelda chip " + std::to_string(modId);
  Qit::String8 copName = "cop" + std::to_string(modId);
  KeldaCentral::CoprocessorId copId = modId;
  info.coprocessor[copName] = copId;
  // One bit per module: module 3 gives mask 0x8. The 64-bit operand lets ids from 32 up shift
  // correctly; ids must stay below 64.
  SchanAccel::Coprocessor cop(copName, copId, SchanAccel::Fapmask(std::uint64_t(1) << modId));
  // Common data goes first and the module info in the system status last, because that last write
  // sets off the agents' chip hooks, which may look up the module or its coprocessor.
  fcsd()->modInfoCacheIs(id, info);
  fcsd()->keldaModIdToCoprocessorIdIs(id, copId);
  sysStatus()->coprocessorIs(id, cop);
  sysStatus()->modInfoIs(id, info);
  runUntilIdle();
  return info;
}

void HostWorld::removeModule(unsigned modId) {
  KeldaCentral::ModId id(modId);
  // The reverse of insertion: the system status is withdrawn and the loop run while the common
  // data still has the module, so removal hooks can still resolve it. Only then do the lookups go.
  sysStatus()->modInfoDel(id);
  sysStatus()->coprocessorDel(id);
  runUntilIdle();
  fcsd()->modInfoCacheDel(id);
  fcsd()->keldaModIdToCoprocessorIdDel(id);
}

void HostWorld::modulesComplete() {
  sysStatus()->modulesCompleteIs(true);
  runUntilIdle();
}

// Only writes the two maps and does not run the loop, so several ports can be filed before the
// caller lets agents react. The reverse map is keyed by the module and port part of the id.
void HostWorld::portIs(Nexo::IntfId const& intf, unsigned modId, unsigned port) {
  KeldaCentral::KeldaPortId portId(static_cast<Qit::U16>(modId), static_cast<Qit::U16>(port));
  fcsd()->keldaIntfToPortIdIs(intf, portId);
  fcsd()->keldaLogicalPortIdToIntfIs(portId.modPort(), intf);
}

// Clears what the port-channel and the target trunk held, files the new members, then reports the
// change. Moving from trunk 5 to 7, for example, drops trunk 5's port and interface maps first,
// then fills those of 7 and reports 5 as the old trunk.
void HostWorld::lagIs(Nexo::IntfId const& lag, std::int32_t trunk, std::vector<LagMember> const& members) {
  KeldaCentral::FeatureAgentCommonSmData* const data = fcsd();
  KeldaCentral::KeldaLag const id(trunk);
  // The port-channel's form before the change (no trunk and no member for a new one).
  KeldaCentral::KeldaLag const oldLag = data->keldaIntfToLag(lag);
  // Held by value, because the maps it comes from are rewritten below and the transition report at
  // the end still needs the old ports.
  KeldaCentral::KeldaPortList const oldPorts = data->keldaLagToPortId(lag);
  if (!oldLag.isNull() && oldLag != id) {
    // The port-channel moves to another trunk: the old trunk names it no more.
    for (KeldaCentral::KeldaPortId const& old : data->keldaLagToPortId(oldLag).port)
      data->keldaPortIdToLagDel(old.modPort());
    data->keldaLagToIntfDel(oldLag);
    data->keldaLagToPortIdDel(oldLag);
  }
  // Clears the target trunk's previous ports too, so a member dropped without a change of trunk
  // loses its back reference. Ports that stay are filed again below.
  for (KeldaCentral::KeldaPortId const& old : data->keldaLagToPortId(id).port)
    data->keldaPortIdToLagDel(old.modPort());
  // Keys are collected first so that the map is not changed while the iterator walks it.
  std::vector<Nexo::IntfId> gone;
  for (auto it = data->portToLagIteratorConst(); it; ++it)
    if (it.value() == lag) gone.push_back(it.key());
  for (Nexo::IntfId const& intf : gone) data->portToLagDel(intf);
  KeldaCentral::KeldaPortList ports;
  Ozo::OzoPortList memberList;
  for (LagMember const& m : members) {
    KeldaCentral::KeldaPortId const portId(static_cast<Qit::U16>(m.modId), static_cast<Qit::U16>(m.port));
    ports.port.push_back(portId);
    data->keldaPortIdToLagIs(portId.modPort(), lag);
    // A port that moves here leaves the member list of the port-channel it was in.
    Nexo::IntfId const before = data->portToLag(m.intf);
    // This port-channel's own entries were cleared above, so `before` equals `lag` only when an
    // interface is listed twice. If a port leaves a port-channel of two, the other stays in the
    // list written back; if it was the sole member, the list entry is deleted.
    if (before != Nexo::IntfId() && before != lag) {
      Ozo::OzoPortList left = data->lagToPort(before);
      left.intfDel(m.intf);
      if (left.entries().empty())
        data->lagToPortDel(before);
      else
        data->lagToPortIs(before, left);
    }
    data->portToLagIs(m.intf, lag);
    memberList.intfIs(m.intf, true);
  }
  // Both views of the membership: each member's port-channel and the port-channel's member list.
  if (memberList.entries().empty())
    data->lagToPortDel(lag);
  else
    data->lagToPortIs(lag, memberList);
  // Written even with no members: the port-channel then keeps its trunk, with an empty port list,
  // while its `lagToPort` entry is gone.
  data->keldaIntfToLagIs(lag, id);
  data->keldaLagToIntfIs(id, lag);
  data->keldaLagToPortIdIs(id, ports);
  // Lets agents work through the record changes before the transition reaches them; the second run
  // handles what the report sets off.
  runUntilIdle();
  // Then the chip layer tells the agents that listen for port-channel transitions.
  KeldaCentral::reportLagTransition(lag, oldLag, oldPorts, id, ports);
  runUntilIdle();
}

// Each kind is filed both ways, so with native 10 and tagged 11 both numbers lead back to the
// interface. A kind given as 65535 is skipped and its maps are left untouched.
void HostWorld::virtualPortsIs(Nexo::IntfId const& intf, std::uint16_t native, std::uint16_t tagged) {
  KeldaCentral::FeatureAgentCommonSmData* const data = fcsd();
  constexpr std::uint16_t none = 0xffff;
  if (native != none) {
    data->keldaIntfToVirtualPortNativeIs(intf, KeldaCentral::VirtualPort(native));
    data->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(native), intf);
  }
  if (tagged != none) {
    data->keldaIntfToVirtualPortTaggedIs(intf, KeldaCentral::VirtualPort(tagged));
    data->keldaVirtualPortToIntfIs(KeldaCentral::VirtualPort(tagged), intf);
  }
  runUntilIdle();
}

void HostWorld::stageStart(Qit::String8 const& stageClass, Qit::String8 const& stage) {
  Qit::String8 path = cellPath_ + "/stage/" + stageClass + "/progress";
  // Created on first use and reused afterwards, so the stages of one class share a single progress
  // record.
  auto progress = em_->getEntity<Stage::ProgressDir>(path);
  if (!progress) {
    progress = new Stage::ProgressDir("progress");
    em_->entityIs(path, progress);
  }
  progress->progressIs(stage, Stage::inProgress);
  runUntilIdle();
}

// Needs no earlier stageStart, as it makes whichever record is missing. Both records change before
// the loop runs, so agents do not run between the two writes.
void HostWorld::stageCompleteIs(Qit::String8 const& stageClass, Qit::String8 const& stage) {
  Qit::String8 base = cellPath_ + "/stage/" + stageClass;
  auto status = em_->getEntity<Stage::Status>(base + "/status");
  if (!status) {
    status = new Stage::Status("status");
    em_->entityIs(base + "/status", status);
  }
  auto progress = em_->getEntity<Stage::ProgressDir>(base + "/progress");
  if (!progress) {
    progress = new Stage::ProgressDir("progress");
    em_->entityIs(base + "/progress", progress);
  }
  status->stageCompleteIs(stage, true);
  progress->progressIs(stage, Stage::complete);
  runUntilIdle();
}

bool HostWorld::stageCompleted(Qit::String8 const& stageClass, Qit::String8 const& stage,
                               Qit::String8 const& agentName) const {
  auto config = em_->getEntity<Stage::AgentConfig>(cellPath_ + "/stage/" + stageClass + "/config/inputDir/" +
                                                   agentName);
  // False also when the agent has no configuration record for this stage class.
  return config && config->stageComplete(stage);
}

bool HostWorld::stageAwaited(Qit::String8 const& stageClass, Qit::String8 const& stage,
                             Qit::String8 const& agentName) const {
  auto config = em_->getEntity<Stage::AgentConfig>(cellPath_ + "/stage/" + stageClass + "/config/inputDir/" +
                                                   agentName);
  return config && config->waitForStage(stage);
}

std::vector<std::string> HostWorld::stagesCompleted(Qit::String8 const& stageClass,
                                                    Qit::String8 const& agentName) const {
  std::vector<std::string> out;
  auto config = em_->getEntity<Stage::AgentConfig>(cellPath_ + "/stage/" + stageClass + "/config/inputDir/" +
                                                   agentName);
  if (!config) return out;
  for (auto it = config->stageCompleteIteratorConst(); it; ++it) {
    // Entries whose value is false are stages not completed, and are left out.
    if (it.value()) out.push_back(it.key());
  }
  // Sorted so that the result does not depend on the iteration order.
  std::sort(out.begin(), out.end());
  return out;
}

// Both ends of the exchange run in this thread: the agent gets to connect and write only when the
// loop is run here. So nothing on the socket may block, and reads alternate with loop passes. If
// the wait runs out, whatever has arrived is returned.
std::string HostWorld::command(Qit::String8 const& commandType, Qit::String8 const& text) {
  // The client's side: a listening socket in the abstract namespace.
  std::string name = "@kelda-host-" + std::to_string(getpid()) + "-" + std::to_string(++requests_);
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  QIT_ASSERT(listener >= 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, name.data(), name.size());
  // The request carries the name with its leading "@"; in the address a zero byte takes that
  // place, which is how Linux marks an abstract name.
  addr.sun_path[0] = '\0';
  // An abstract name is every byte up to this length, so trailing zeros would be part of it.
  // "@kelda-host-42-1" has 16 characters and follows a 2-byte family field, giving 18.
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  QIT_ASSERT(bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0);
  // Listening starts before the request is published, so the agent can connect as soon as it sees
  // it.
  QIT_ASSERT(listen(listener, 4) == 0);

  Qit::String8 dirPath = cellPath_ + "/agent/commandRequest/config/" + commandType;
  auto dir = em_->getEntity<Qit::Dir>(dirPath);
  if (!dir) {
    dir = new Qit::Dir(commandType);
    em_->entityIs(dirPath, dir);
  }
  Qit::Ptr<Agent::AgentCommandRequest> request =
      new Agent::AgentCommandRequest("request" + std::to_string(requests_));
  request->commandTypeIs(commandType);
  request->commandIs(text);
  request->socketPathIs(name);
  dir->entityIs(request->name(), Qit::Ptr<Qit::Entity>(request));

  // The answer is complete when the agent closes the socket; one written later (on a later pass, after a
  // timer) is read too. The socket is read between the loop's passes, as a client reads while the agent
  // runs: an answer larger than the socket holds reaches it while the agent drains its queue. While
  // nothing comes, the loop runs on: in manual time from timer to timer, for at most commandAnswerWait
  // seconds of loop time.
  std::string answer;
  int conn = -1;
  Qit::Clock* clock = Qit::activityManager()->clock();
  Qit::Seconds const deadline = Qit::now() + commandAnswerWait;
  for (;;) {
    // Fails at once while no agent has connected, leaving `conn` at -1 for the next round.
    if (conn < 0) conn = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    bool closed = false;
    if (conn >= 0) {
      char buf[4096];
      for (;;) {
        ssize_t n = read(conn, buf, sizeof buf);
        if (n > 0) {
          answer.append(buf, static_cast<std::size_t>(n));
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // End of file or a real error ends the answer; an empty socket only means the agent has to
        // run again.
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
      }
    }
    if (closed) break;
    // While the loop finds work, go back to the socket before letting any time pass.
    if (Qit::activityManager()->runOnce()) continue;
    if (!clock->manual()) {
      if (Qit::now() >= deadline) break;
      // In real time, wait in slices of at most 0.05 s, or less near the deadline, so the socket
      // is looked at regularly.
      Qit::activityManager()->runOnce(true, std::min(0.05, deadline - Qit::now()));
      continue;
    }
    Qit::Seconds const next = clock->nextTimeMin();
    // Manual time jumps from timer to timer. With a start at 10 s the deadline is 30 s: a timer at
    // 10.05 is run, one at 31 ends the wait without moving the clock.
    if (next > deadline) break;
    // A timer already overdue must not turn the clock back, hence the later of the two times.
    Qit::activityManager()->advanceTo(std::max(next, Qit::now()));
  }
  // Tells an agent that connected but wrote nothing from one that did not take the request; both
  // give an empty answer.
  delivered_ = conn >= 0;
  if (conn >= 0) close(conn);
  // The request has served: take it back out of the directory, as a client does.
  dir->entityDel(request->name());
  // Lets the agent react to the deletion while the listener is still open.
  runUntilIdle();
  close(listener);
  return answer;
}

}  // namespace KeldaHost
