// The host's agent command library: debug commands sent to a running agent.
//
// A requester (a command-line client) writes an Agent::AgentCommandRequest into the agent's mounted
// command-request directory: the command type (which callback it is for), the command text and the name
// of a local stream socket on which it listens for the answer ('@' first: the abstract namespace). The
// agent's Agent::AgentCommandRequestDirSm watches the directory; for each new request of its callback's
// command type it connects to the requester's socket and calls the callback's
// `handleCommand(socket, command)` with the connected descriptor. The callback writes the answer and may
// close the descriptor itself; an owner that answers later, after `handleCommand` has returned, takes the
// descriptor with `takeCommandSocket` and closes it when its answer is complete or has failed. Whatever is
// still open and not taken when `handleCommand` returns is closed by the machine, so no request leaves a
// descriptor behind. The outcome of each request is written into the mounted
// Agent::AgentCommandRequestStatus under the request's name. Requests reach the callback on a later pass of
// the loop, never inside the change that wrote them.
//
// Each request is handled once. The machine remembers a handled request only while it stays in the
// directory: when the requester deletes it (as a client does once it has its answer), the machine forgets
// it and removes its outcome from the status. A change of the directory reviews only the requests that
// changed, so the cost of a request does not grow with the requests waiting beside it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Qit/ActivityManager.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"
#include "Qit/Dir.h"
#include "Qit/Entity.h"
#include "Qit/Enum.h"
#include "Qit/HashMap.h"
#include "Qit/QitType.h"

namespace Agent {

class AgentCommandRequest : public Qit::Entity {
 public:
#define AGENT_COMMAND_REQUEST_ATTRS(A)                \
  A(SCALAR, commandType, CommandType, ::Qit::String8) \
  A(SCALAR, command, Command, ::Qit::String8)         \
  A(SCALAR, socketPath, SocketPath, ::Qit::String8)
  QIT_DECLARE(AgentCommandRequest, Qit::Entity, "Agent::AgentCommandRequest", AGENT_COMMAND_REQUEST_ATTRS)
#undef AGENT_COMMAND_REQUEST_ATTRS
  explicit AgentCommandRequest(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

// requestDelivered: the callback has the connected descriptor; requestFailed: the requester's socket
// could not be reached.
#define AGENT_REQUEST_STATES(E) E(requestUnknown, 0) E(requestDelivered, 1) E(requestFailed, 2)
QIT_ENUM(AgentCommandRequestState, Qit::U32, "AgentCommandRequestState", AGENT_REQUEST_STATES)
#undef AGENT_REQUEST_STATES

class AgentCommandRequestStatus : public Qit::Entity {
 public:
#define AGENT_COMMAND_REQUEST_STATUS_ATTRS(A) \
  A(COLL, requestState, RequestState, ::Qit::HashMap, ::Qit::Name, ::Agent::AgentCommandRequestState)
  QIT_DECLARE(AgentCommandRequestStatus, Qit::Entity, "Agent::AgentCommandRequestStatus",
              AGENT_COMMAND_REQUEST_STATUS_ATTRS)
#undef AGENT_COMMAND_REQUEST_STATUS_ATTRS
  explicit AgentCommandRequestStatus(Qit::Name const& name) : Qit::Entity(name) {}
  QIT_TYPE_RECORD()
};

// Takes the descriptor of the request being handled out of the machine's hands: the caller closes it when
// its answer is complete. A descriptor of no request in hand is left alone (and false answered).
bool takeCommandSocket(unsigned int socket);

// The base of an agent's command dispatcher.
class AgentCommandCallback : public Qit::Entity {
 public:
#define AGENT_COMMAND_CALLBACK_ATTRS(A) A(SCALAR, commandType, CommandType, ::Qit::String8)
  QIT_DECLARE(AgentCommandCallback, Qit::Entity, "Agent::AgentCommandCallback", AGENT_COMMAND_CALLBACK_ATTRS)
#undef AGENT_COMMAND_CALLBACK_ATTRS

  AgentCommandCallback(Qit::Name const& name, Qit::String8 const& commandType) : Qit::Entity(name) {
    commandTypeIs(commandType);
  }
  // One request: `socket` is connected to the requester. Left open and not taken (`takeCommandSocket`), it
  // is closed by the machine once this returns.
  virtual void handleCommand(unsigned int socket, Qit::String8 command) = 0;
};

class AgentCommandRequestDirSm : public Qit::PtrInterface {
 public:
#define AGENT_COMMAND_REQUEST_DIR_SM_ATTRS(A)                              \
  A(SCALAR, requestDir, RequestDir, ::Qit::Ptr<::Qit::Dir const>)          \
  A(SCALAR, callback, Callback, ::Qit::Ptr<::Agent::AgentCommandCallback>) \
  A(SCALAR, status, Status, ::Qit::Ptr<::Agent::AgentCommandRequestStatus>)
  QIT_DECLARE(AgentCommandRequestDirSm, Qit::PtrInterface, "Agent::AgentCommandRequestDirSm",
              AGENT_COMMAND_REQUEST_DIR_SM_ATTRS)
#undef AGENT_COMMAND_REQUEST_DIR_SM_ATTRS

  // `config` may be null: the activity manager's own configuration.
  AgentCommandRequestDirSm(Qit::ActivityConfig* config, Qit::Ptr<Qit::Dir const> const& requestDir);
  ~AgentCommandRequestDirSm() override;
  static Qit::Ptr<AgentCommandRequestDirSm> AgentCommandRequestDirSmIs(Qit::ActivityConfig* config,
                                                                       Qit::Ptr<Qit::Dir const> const& dir) {
    return new AgentCommandRequestDirSm(config, dir);
  }

  // Registers the callback and hands it the requests already waiting.
  void agentCommandCallbackIs(Qit::Ptr<AgentCommandCallback> const& callback);
  Qit::Ptr<AgentCommandCallback> const& agentCommandCallback() const { return callback(); }
  // Handled requests still in the directory.
  std::size_t requestsHandled() const { return handled_.size(); }

 private:
  class QitRequestDir;
  class ReviewTimer : public Qit::Clock::NotifieeConst {
   public:
    explicit ReviewTimer(AgentCommandRequestDirSm* owner);
    void onTime() override { owner_->handleAllRequests(); }

   private:
    AgentCommandRequestDirSm* owner_;
  };
  void handleRequest(Qit::Name const& name);
  // Reviews the requests that changed (all of them after a new callback).
  void handleAllRequests();
  void requestChanged(Qit::Name const& name);
  void scheduleReview() { timer_.timeMinIs(Qit::now()); }

  Qit::ActivityConfig* config_;
  Qit::Ptr<QitRequestDir> dirReactor_;
  // The handled requests in the directory, by name: a request is handled once, and a new request under
  // a name handled before is another request.
  std::unordered_map<std::string, Qit::Ptr<AgentCommandRequest>> handled_;
  std::vector<Qit::Name> changed_;  // to review on the next pass
  bool reviewAll_ = false;
  ReviewTimer timer_;
};

}  // namespace Agent
