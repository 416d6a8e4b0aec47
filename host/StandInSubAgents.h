// Host stand-in for the "multicast" sub-agent, for runs before the plug-in defines it.
//
// Role: the top agent creates its sub-agents by type name ("KeldaL2::UnicastAgent",
// "KeldaL2::MulticastAgent"). The plug-in defines the unicast agent; a StandInSubAgents registers a host
// stand-in under "KeldaL2::MulticastAgent" when that name has no type record yet (a type the plug-in
// registers is left alone: the real one is used), and removes its record again when it goes. The stand-in
// takes the top agent's hooks and records them, as "<name>:<hook> <module>" ("multicast:insert 0",
// "multicast:reconcile"), and answers the top agent's hand-shakes at once so that its life cycle can run: it
// reports its mounts complete, marks its staging record's `allPreInitModulesRcvd` and its private-VLAN flag
// when all modules are reported, and, told that its table's staging is complete, marks it complete as if
// reconciled. It does nothing a real sub-agent does: no multicast groups, nothing on the chips. Its face for
// the debug commands has no group manager behind it: the MAC table commands run, the group commands are
// answered that there is no group to show.
//
// Owns its type record and the hook log; the log is shared with the stand-ins made from the record, which
// may outlive this object (they then keep logging into it; their type record reads as none). A record
// another library made under the same name is never replaced nor removed. One at a time per process.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Qit {
class QitType;
}

namespace KeldaHost {

class StandInSubAgents {
 public:
  static constexpr char const* unicastTypeName = "KeldaL2::UnicastAgent";
  static constexpr char const* multicastTypeName = "KeldaL2::MulticastAgent";
  // What the stand-ins do, in one line for people.
  static constexpr char const* whatTheyDo =
      "they only take the agent's hooks, record them and answer its hand-shakes; no multicast groups, "
      "nothing "
      "on the chips";

  // Registers the multicast stand-in when its type name has no type record.
  StandInSubAgents();
  ~StandInSubAgents();
  StandInSubAgents(StandInSubAgents const&) = delete;
  StandInSubAgents& operator=(StandInSubAgents const&) = delete;

  // The sub-agent type names, unicast first; which of them are stand-ins registered here.
  static std::vector<std::string> typeNames();
  bool standsIn(std::string const& typeName) const;
  // The hooks the stand-ins took, in order.
  std::vector<std::string> const& hooks() const { return *log_; }

 private:
  std::shared_ptr<std::vector<std::string>> log_;
  std::vector<std::shared_ptr<Qit::QitType>> records_;
};

}  // namespace KeldaHost
