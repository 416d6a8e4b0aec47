/*
 * Parses one text command and routes it to the show operation of the subsystem that holds the
 * data. The dispatcher first checks that the agent and its targets are there, then compares
 * keywords in a fixed chain; table reads with a module list and the shadow show parse their
 * arguments with the local helpers before any target sees them. A refusal for bad syntax writes a
 * short answer and closes the descriptor, while a missing target mostly leaves a trace and an open
 * descriptor. Since ownership of the descriptor differs by command, a new branch must settle who
 * closes it.
 */
#include "agent/KeldaL2CliCallback.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "KeldaCentral/KeldaAttributes.h"
#include "Qit/GenericIf.h"
#include "Qit/Trace.h"
#include "agent/KeldaL2Agent.h"
#include "cmdring/KeldaL2CmdRing.h"
#include "cmdring/KeldaL2ShadowShow.h"
#include "common/KeldaL2FdWrite.h"
#include "common/KeldaL2Helper.h"
#include "mac/machine/KeldaL2MacAddrSmHelper.h"
#include "mac/shadow/KeldaL2MacTblShadow.h"

QIT_DEFINE_TYPE_OF(KeldaL2::CliCallback, "KeldaL2::CliCallback", "Agent::AgentCommandCallback")

namespace KeldaL2 {

namespace {

// The top agent's facility: the dispatcher traces as part of the agent.
Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle handle("KeldaL2Agent", false);
  return handle;
}

#define KELDA_CLI_TRACE(text) QTRACE(_defaultTraceHandle(), 8, text)

// `substr` clamps to the text's length, so a text shorter than the keyword compares unequal and
// nothing is read past its end.
bool startsWith(std::string_view text, std::string_view keyword) {
  return text.substr(0, keyword.size()) == keyword;
}
bool holds(std::string_view text, std::string_view token) {
  return text.find(token) != std::string_view::npos;
}

// Closes the descriptor, so a caller must return at once and neither write to it nor hand it on;
// its number may already belong to another file.
void invalidCommand(Qit::U32 socket) {
  printFd(static_cast<int>(socket), "Invalid Command\n");
  close(static_cast<int>(socket));
}

// A number that follows a token and ends at the next "+". `missing`: there is no "+" after the token;
// `malformed`: the text up to it is not a decimal number (blanks, an optional sign, at least one digit,
// nothing else).
struct Number {
  // Starts as `missing`, turns `malformed` once a closing "+" is found, and becomes `ok` only
  // after the last digit has passed, so each early return already carries the right state.
  enum State { ok, missing, malformed } state = missing;
  bool negative = false;
  std::uint64_t magnitude = 0;  // saturates above 2^32
};

// Examples: "12+" gives 12; " -7+" gives 7 with `negative` set; "7x+" and a bare "+" are
// malformed; "7" without the closing "+" is missing.
Number numberAfter(std::string_view text) {
  Number n;
  std::size_t const plus = text.find('+');
  if (plus == std::string_view::npos) return n;
  std::string_view arg = text.substr(0, plus);
  n.state = Number::malformed;
  std::size_t i = 0;
  while (i < arg.size() && (arg[i] == ' ' || arg[i] == '\t')) ++i;
  if (i < arg.size() && (arg[i] == '-' || arg[i] == '+')) n.negative = arg[i++] == '-';
  if (i == arg.size()) return n;
  for (; i < arg.size(); ++i) {
    if (arg[i] < '0' || arg[i] > '9') return n;
    // The cap of 2^33 keeps the next multiplication by ten far inside 64 bits, however many digits
    // follow. A value above 2^32 may lose its exact size but still fails every 32-bit range check.
    n.magnitude = std::min<std::uint64_t>(n.magnitude * 10 + static_cast<unsigned>(arg[i] - '0'), 1ull << 33);
  }
  n.state = Number::ok;
  return n;
}

// The number after the first occurrence of `token`, if the command holds it.
std::optional<Number> tokenNumber(std::string_view command, std::string_view token) {
  // The "+" that closes one number may also open the next token: in "+VAL+5+CHIP+3+" the search
  // for "+VAL+" yields 5 and the one for "+CHIP+" yields 3. An absent token gives no value at all,
  // which differs from a token whose number is `missing`.
  std::size_t const at = command.find(token);
  if (at == std::string_view::npos) return std::nullopt;
  return numberAfter(command.substr(at + token.size()));
}

// The module list of the MAC table comparisons: empty, or decimal module ids (0 to 64) separated by ",",
// each with optional blanks around it.
bool wellFormedModuleList(std::string_view list) {
  // " 3, 64 " passes; "3,,4" and "3," fail on an empty item, and "065" fails on its length. Only
  // spaces count as blanks here, not tabs.
  if (list.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    std::size_t const comma = list.find(',', start);
    std::string_view item = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // Two digits at most bound the value to 99, so the sum below cannot overflow.
    if (item.empty() || item.size() > 2) return false;
    unsigned value = 0;
    for (char c : item) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > KeldaCentral::ModId::null()) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

CliCallback::CliCallback(Qit::Name const& name, Qit::String8 const& commandType, KeldaL2Agent* l2Agent)
    : Agent::AgentCommandCallback(name, commandType) {
  l2AgentIs(l2Agent);
}

Qit::Ptr<CliCallback> cliCallbackFactory(Qit::Name name, Qit::String8 commandType, KeldaL2Agent* l2Agent) {
  return new CliCallback(name, commandType, l2Agent);
}

// Made by name alone: no command type, no agent (every command is refused until one is given).
Qit::Ptr<Qit::Entity> CliCallback::_Type::newEntity(Qit::Name const& name, Qit::Dir*) const {
  return cliCallbackFactory(name, Qit::String8(), nullptr);
}

Qit::Ptr<CliCallback> CliCallback::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "CliCallback", 3);
  Qit::Name const name = a.at<Qit::Name>(0, "name");
  Qit::String8 const commandType = a.at<Qit::String8>(1, "commandType");
  // The third argument has a default: a list without an agent builds a dispatcher that refuses
  // commands until `l2Agentis` is called.
  KeldaL2Agent* const agent = a.at<KeldaL2Agent*>(2, "l2Agent", nullptr);
  return cliCallbackFactory(name, commandType, agent);
}

Qit::String8 CliCallback::attributeString(Qit::AttributeId id) const {
  if (id == AttrId::l2Agent) return "l2Agent";
  return Agent::AgentCommandCallback::attributeString(id);
}

// Works in a fixed order: buffer, readiness, length, keyword. The readiness checks come before any
// look at the text, so even a malformed command gets no answer while the agent is not ready.
void CliCallback::handleCommand(unsigned int socket, Qit::String8 commandText) {
  // 1. A large send buffer, so that the show operations' formatted writes do not block; not checked.
  int const bufferBytes = sendBufferBytes;
  // SO_SNDBUFFORCE can go past the system's limit for send buffers but needs CAP_NET_ADMIN;
  // without it the call fails and the socket keeps the size it had.
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_SNDBUFFORCE, &bufferBytes, 4);

  // 2. Readiness: refused with a trace, nothing written, the descriptor left open.
  KeldaL2Agent* const agent = l2Agent();
  if (!agent) {
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no l2 agent");
    return;
  }
  Qit::Ptr<L2StagingStatus const> const staging = agent->l2StagingStatus();
  // Both flags are needed, because the branches below read unicast and multicast data alike.
  if (!staging || !staging->l2xStagingComplete() || !staging->l2mcStagingComplete()) {
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : l2 agent not ready");
    return;
  }
  Qit::Ptr<KeldaL2MacAddrSmHelper> const macHelper = agent->keldaMacAddrSmHelper();
  if (!macHelper) {
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no macAddrSmHelp");
    return;
  }
  Qit::Ptr<MacTblShadow> const shadow = macHelper->macTblShadow();
  if (!shadow) {
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no macTblShadow");
    return;
  }
  Qit::Ptr<MulticastAgentBase> const multicast = agent->multicastAgent();
  // An absent multicast agent also gives a null helper, so the one test below covers both cases.
  // The helper is a plain pointer; `multicast` stays in scope for the rest of the command.
  McastGroupShowIf* const mcastHelper = multicast ? multicast->mcastGroupShow() : nullptr;
  if (!mcastHelper) {
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no mcastHelper");
    return;
  }
  Qit::Ptr<UnicastAgentBase> const unicast = agent->unicastAgent();
  if (!unicast) {
    // Left open by the design; answered like the other missing targets.
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no unicast agent");
    return;
  }

  // Borrows the bytes of `commandText`, a by-value parameter that lives until this method returns.
  // Anything that may be used later needs its own copy, as the module list gets below.
  std::string_view const command(commandText);
  if (command.size() > maxCommandBytes) {
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : command of " << command.size() << " bytes refused");
    invalidCommand(socket);
    return;
  }
  // 3. "detail" anywhere.
  bool const detail = holds(command, "detail");

  // 4. The keyword: the first that begins the command, in this order.
  auto macTableRead = [&](std::string_view keyword, L2TableReadReq::L2TableReadReqType type) {
    // The list starts one character after the keyword: that character is a separator, whatever it is.
    std::string_view const list =
        command.size() > keyword.size() + 1 ? command.substr(keyword.size() + 1) : "";
    // For "MACT_DIFF 1,2" the list is "1,2". "MACT_DIFF" alone, or with just one character after
    // it, gives an empty list, which is well formed.
    if (!wellFormedModuleList(list)) {
      KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : malformed module list");
      invalidCommand(socket);
      return;
    }
    macHelper->showMacTableMissingOrDifferent(socket, std::string(list), mcastHelper->mcastHelper(), type);
  };
  // These are prefix matches, so text after a keyword is ignored unless its branch parses it. No
  // keyword in the chain begins with another one; a new keyword that extends an existing one must
  // be tested before it.
  if (startsWith(command, "MACT_ALL")) {
    macHelper->showMacTableAll(socket);
  } else if (startsWith(command, "MACT_COUNT")) {
    macHelper->showMacTableCount(socket);
  } else if (startsWith(command, "MACT_DIFF")) {
    macTableRead("MACT_DIFF", L2TableReadReq::showMacTblDiff);
  } else if (startsWith(command, "MACT_MISSING")) {
    macTableRead("MACT_MISSING", L2TableReadReq::showMacTblMissing);
  } else if (startsWith(command, "MACT_HW_ALL")) {
    macTableRead("MACT_HW_ALL", L2TableReadReq::showMacTblHwAll);
  } else if (startsWith(command, "FCVDS") || startsWith(command, "FCVDV") ||
             startsWith(command, "VniIngressFlexCountersValues") ||
             startsWith(command, "VniEgressFlexCountersValues") ||
             startsWith(command, "VniIngressFlexCountersSummary") ||
             startsWith(command, "VniEgressFlexCountersSummary")) {
    // The outer condition admits six keywords and the inner chain names five, leaving the egress
    // summary to the last `else`. A new counter keyword has to be added in both places, or it
    // would end up there.
    FlexCounterShowIf* const counters = unicast->flexCounterShow();
    if (!counters) {
      KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no flex counters");
    } else if (startsWith(command, "FCVDS")) {
      counters->showVtepDecapFlexCountersSummary(socket);
    } else if (startsWith(command, "FCVDV")) {
      counters->showVtepDecapFlexCountersValues(socket);
    } else if (startsWith(command, "VniIngressFlexCountersValues")) {
      counters->showVniFlexCountersValues(socket, FlexCounterShowIf::vniIngressFeature);
    } else if (startsWith(command, "VniEgressFlexCountersValues")) {
      counters->showVniFlexCountersValues(socket, FlexCounterShowIf::vniEgressFeature);
    } else if (startsWith(command, "VniIngressFlexCountersSummary")) {
      counters->showVniIngressFlexCountersSummary(socket);
    } else {
      counters->showVniEgressFlexCountersSummary(socket);
    }
  } else if (startsWith(command, "ShadowShow")) {
    shadowShow(socket, command);
  } else if (startsWith(command, "l2 status")) {
    unicast->showL2Status(socket, detail);
    multicast->showL2Status(socket, detail);
    // Comes after both agents have been handed the descriptor, as they write their parts of one
    // answer to it in turn.
    close(static_cast<int>(socket));
  } else if (startsWith(command, "MCAST_ALL")) {
    mcastHelper->showMcastGroupTable(socket);
  } else if (startsWith(command, "MCAST_COUNT")) {
    mcastHelper->showMcastGroupTableCount(socket);
  } else if (startsWith(command, "HW_MCAST_ALL")) {
    mcastHelper->showHardwareMcastGroupTable(socket, false, true, 0);
  } else if (startsWith(command, "HW_MCAST_MCIDX+")) {
    // 15 is the length of the keyword with its "+", so "HW_MCAST_MCIDX+12+" yields 12. The closing
    // "+" is required: without it the number is `missing` and the command is refused.
    Number const index = numberAfter(command.substr(15));
    if (index.state != Number::ok) {
      invalidCommand(socket);
      return;
    }
    Qit::U32 const limit = MaxL2MulticastGroupsAll();
    // The sign is kept apart from the magnitude, so it needs its own test: "-3+" would otherwise
    // pass as 3. With a limit of 1024, index 1023 is the last one accepted and is also the maximum
    // printed.
    if (index.negative || index.magnitude >= limit) {
      printFd(static_cast<int>(socket), "Entry outside of l2 partition (max:%d) \n",
              static_cast<int>(limit - 1));
      close(static_cast<int>(socket));
      return;
    }
    mcastHelper->showHardwareMcastGroupTable(socket, false, false, static_cast<Qit::U32>(index.magnitude));
  } else if (startsWith(command, "HW_MCAST_DIFF")) {
    mcastHelper->showHardwareMcastGroupTable(socket, true, true, 0);
  } else if (startsWith(command, "HW_MCAST_CLEAR")) {
    mcastHelper->clearShadowMcastGroupTable(socket);
  } else if (startsWith(command, "VLAN_XLATE_STATUS")) {
    // A null target here, as in the next two branches, ends the command with no trace and no
    // answer.
    if (VlanXlateShowIf* const m = unicast->vlanXlateShow()) m->showVlanXlate(socket);
  } else if (startsWith(command, "EGR_VLAN_XLATE_STATUS")) {
    if (EgrVlanXlateShowIf* const m = unicast->egrVlanXlateShow()) m->showEgrVlanXlate(socket);
  } else if (startsWith(command, "EGR_MASK_STATUS")) {
    if (EgrMaskShowIf* const m = multicast->egrMaskShow()) m->showEgrMaskStatus(socket);
  } else if (startsWith(command, "VXLAN_VLAN") || startsWith(command, "VXLAN_ROUTING_INFO")) {
    VxlanVniShowIf* const vni = unicast->vxlanVniShow();
    if (!vni) {
      KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no vxlan Sm");
    } else if (startsWith(command, "VXLAN_VLAN")) {
      vni->showVxlanVlans(socket, detail);
    } else {
      vni->showVxlanRoutingInfo(socket);
    }
  } else if (startsWith(command, "VXLAN_SVP_USAGE")) {
    if (SvpShowIf* const svp = unicast->svpShow()) {
      svp->showVirtualPorts(socket, false);
    } else {
      KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no svp mgr");
    }
  } else if (startsWith(command, "VXLAN_DEBUG_STATE")) {
    if (VxlanL2ShowIf* const l2 = unicast->vxlanL2Show()) {
      l2->showSoftwareVxlanDebugInfo(socket);
    } else {
      KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no vxlanL2 Sm");
    }
  } else if (startsWith(command, "REMOTE_MAC_COUNT")) {
    shadow->showMacTableRemoteCount(socket);
  } else {
    invalidCommand(socket);
  }
}

// Called only by `handleCommand`, after it has found the agent and its unicast agent non-null;
// both are dereferenced here without a test.
void CliCallback::shadowShow(Qit::U32 socket, std::string_view command) {
  if (!KeldaCentral::keldaAttributes()->aggrChipAttributes()->vxlanSupported()) {
    KELDA_CLI_TRACE("handleCommandvxlan is not supported");
    return;
  }
  Qit::Ptr<UnicastAgentBase> const unicast = l2Agent()->unicastAgent();
  KeldaCentral::ChipInfo const chipInfo = unicast->chipInfo();
  // A chip model of 0 means there is no chip to look up, so this test must stay ahead of the
  // attribute lookup by chip.
  if (chipInfo.chipModel == 0) return;
  if (!KeldaCentral::keldaAttributes()->chip(chipInfo)->vxlanSupported()) return;

  Qit::Ptr<ShadowShow> const request = shadowShowFactory();
  request->rawIs(holds(command, "+RAW+"));
  KELDA_CLI_TRACE("Raw: " << (request->raw() ? 1 : 0));
  request->allEntriesIs(holds(command, "+ALLENTRIES+"));
  KELDA_CLI_TRACE("All: " << (request->allEntries() ? 1 : 0));

  // The entry and module numbers are checked before they reach the table: a malformed one, or one out
  // of range, makes the whole command malformed.
  std::optional<Number> const value = tokenNumber(command, "+VAL+");
  if (value && value->state == Number::malformed) {
    invalidCommand(socket);
    return;
  }
  // The default covers an absent "+VAL+" as well as one without its closing "+": the request then
  // names no single entry.
  request->entryIdSetIs(false);
  if (value && value->state == Number::ok) {
    // Checked before the cast, which would drop the high bits: 4294967295 is accepted, while
    // 4294967296 would otherwise become entry 0.
    if (value->negative || value->magnitude > 0xffffffffu) {
      invalidCommand(socket);
      return;
    }
    request->startEntryIdIs(static_cast<Qit::U32>(value->magnitude));
    request->endEntryIdIs(static_cast<Qit::U32>(value->magnitude));
    request->entryIdSetIs(true);
  }
  KELDA_CLI_TRACE("EntryId set: " << (request->entryIdSet() ? 1 : 0)
                                  << ", value: " << request->startEntryId());

  std::optional<Number> const chip = tokenNumber(command, "+CHIP+");
  if (!chip) {
    // Without "+CHIP+" the request gets the null module id. The range check below accepts that
    // same id when it is given as a number, so its upper bound is inclusive.
    request->moduleIdIs(KeldaCentral::ModId::null());
  } else if (chip->state == Number::malformed ||
             (chip->state == Number::ok &&
              (chip->negative || chip->magnitude > KeldaCentral::ModId::null()))) {
    invalidCommand(socket);
    return;
  } else if (chip->state == Number::ok) {
    // A "+CHIP+" with no closing "+" matches none of these branches, and the request keeps the
    // module id it was made with.
    request->moduleIdIs(static_cast<Qit::U32>(chip->magnitude));
  }
  Qit::U32 const moduleId = request->moduleId();
  KELDA_CLI_TRACE("Module: " << moduleId);

  bool egress = false;
  // The egress table wins when a command holds both table tokens.
  if (holds(command, "+EGR_XLATE+")) {
    egress = true;
  } else if (!holds(command, "+VLAN_XLATE+")) {
    KELDA_CLI_TRACE("Unknown command!");
    return;
  }
  if (!unicast->isModulePresent(moduleId)) return;
  Qit::Ptr<L2CmdRingManager> const ring = unicast->cmdRingShow();
  if (!ring) {
    // Left open by the design; answered like the other missing targets.
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : no cmdRingManager");
    return;
  }
  // A present module the command ring never admitted has no tables: asking for them would stop the agent.
  if (!ring->modOffsetIteratorConst().isMemberOf(static_cast<Qit::U16>(moduleId))) {
    KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : module " << moduleId << " has no command-ring tables");
    return;
  }
  auto showTable = [&](auto const& table) {
    // Start and end are the same entry whenever `entryIdSet` is true, so testing the start is
    // enough. In a table of 100 entries, 99 is the last one shown and 100 is refused as an invalid
    // command.
    if (request->entryIdSet() && request->startEntryId() >= table->maxEntries()) {
      KELDA_CLI_TRACE("KeldaL2Agent::CliCallback : entry " << request->startEntryId()
                                                           << " outside the table");
      invalidCommand(socket);
      return;
    }
    table->show(socket, request);
  };
  if (egress) {
    showTable(ring->egrVlanXlateTable(moduleId));
  } else {
    showTable(ring->vlanXlateTable(moduleId));
  }
}

}  // namespace KeldaL2
