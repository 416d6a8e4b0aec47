// KeldaL2::CliCallback: the agent's debug command dispatcher ("keldaL2Cli", command type "keldaL2").
//
// A requester writes a command request into the agent's command-request directory; the host's request
// machine (Agent::AgentCommandRequestDirSm) connects to the requester and calls `handleCommand` with the
// command text and the connected descriptor. The dispatcher forces a 2 MiB send buffer on it, refuses
// every command (a trace, no answer) until the agent is ready (both staging flags set, the MAC state
// machine with its MAC table shadow, the multicast group manager), then matches the command's keyword at
// the start of the text and calls the show operation of the subsystem that owns the data; that operation
// writes the answer, at once or after an asynchronous read of the chips.
//
// It holds only a plain pointer to the top agent, which owns it and outlives it; the objects it reaches
// belong to the agent and its sub-agents, and it holds each by counted reference while a command runs.
// It keeps no state from one command to the next.
//
// The descriptor: the dispatcher closes it in exactly three cases (after "l2 status", after a refused
// "HW_MCAST_MCIDX+", after an unmatched or malformed command) and otherwise leaves it open: the
// asynchronous owners take it (rows MACT_DIFF/MISSING/HW_ALL and HW_MCAST_*) and close it when their answer
// is complete; whatever is still open and not taken is closed by the request machine once this returns.
#pragma once

#include <string_view>

#include "AgentBase/AgentCommand.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/QitType.h"
#include "Qit/Types.h"
#include "common/KeldaL2CliTargets.h"

namespace KeldaL2 {

class KeldaL2Agent;

class CliCallback : public Agent::AgentCommandCallback {
 public:
#define KELDA_L2_CLI_CALLBACK_ATTRS(A)                           \
  A(SCALAR, l2Agent, L2Agent, ::KeldaL2::KeldaL2Agent*, nullptr) \
  A(NAMED_OP, handleCommand, HandleCommand, ("socket", "command"), unsigned int, ::Qit::String8)
  QIT_DECLARE(CliCallback, Agent::AgentCommandCallback, "KeldaL2::CliCallback", KELDA_L2_CLI_CALLBACK_ATTRS)
#undef KELDA_L2_CLI_CALLBACK_ATTRS
  QIT_TYPE_RECORD()

  CliCallback(Qit::Name const& name, Qit::String8 const& commandType, KeldaL2Agent* l2Agent);
  // From a list: "name", "commandType", "l2Agent".
  static Qit::Ptr<CliCallback> qitConstruct(Qit::GenericIf::List const& args);

  Qit::String8 attributeString(Qit::AttributeId id) const override;
  void handleCommand(unsigned int socket, Qit::String8 command) override;

  // The send buffer forced on the requester's socket.
  static constexpr int sendBufferBytes = 2097152;
  // A longer command is refused as malformed.
  static constexpr std::size_t maxCommandBytes = 4096;

 private:
  void shadowShow(Qit::U32 socket, std::string_view command);
};

Qit::Ptr<CliCallback> cliCallbackFactory(Qit::Name name, Qit::String8 commandType, KeldaL2Agent* l2Agent);

}  // namespace KeldaL2
