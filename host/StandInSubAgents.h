// Host stand-ins for the "unicast" and "multicast" sub-agents, for runs before the plug-in defines them.
//
// Role: the top agent creates its sub-agents by type name ("KeldaL2::UnicastAgent",
// "KeldaL2::MulticastAgent"). A StandInSubAgents registers a host stand-in under each of those names that has
// no type record yet (a type the plug-in registers is left alone: the real one is used), and removes its
// records again when it goes. The stand-ins take the top agent's hooks and record them, as "<name>:<hook>
// <module>" ("multicast:insert 0", "unicast:reconcile"), and answer the top agent's hand-shakes at once so
// that its life cycle can run: each reports its mounts complete, marks its staging record's
// `allPreInitModulesRcvd` when all modules are reported (the multicast side its private-VLAN flag too), and,
// told that its table's staging is complete, marks it complete as if reconciled. They do nothing a real
// sub-agent does: no MAC table, no multicast groups, nothing on the chips.
//
// Owns its type records and the hook log; the log is shared with the stand-ins made from the records, which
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
      "they only take the agent's hooks, record them and answer its hand-shakes; no MAC table, no multicast "
      "groups, nothing on the chips";

  // Registers a stand-in under each sub-agent type name that has no type record.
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
