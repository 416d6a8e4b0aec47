/*
 * Adds or removes one interface in a snooped group's member set; both steps share mcastMember and
 * differ only in its add flag.
 */
#include "steps/McastMember.h"

#include <set>

#include "HarnessRun.h"
#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

void mcastMember(HarnessCall const& c, McastGroupSpec const& g, bool add) {
  std::string const group = groupText(g);
  // Needs at least one interface in the spec; both read methods parse with Members::one.
  std::string const& intf = g.interfaces.front();
  std::set<std::string>* const known = snoopedMembers(c.r, g);
  if (!known) {
    c.line("failed", "no " + group + " to " + (add ? "add " + intf + " to" : "remove " + intf + " from"));
    return;
  }
  // The condition makes the edit as well as testing it. With members Et1 and Et2, adding Et2 again
  // inserts nothing, so the step fails and snoopingChanged is not called.
  if (add ? !known->insert(intf).second : known->erase(intf) == 0) {
    c.line("failed", group + (add ? " already has " : " has no member ") + intf);
    return;
  }
  snoopingChanged(c, g.vlan,
                  group + ": " + intf + (add ? " joined" : " left") + ", members " + memberList(*known),
                  g.mac);
}

}  // namespace

AddMcastMemberStep AddMcastMemberStep::read(Checker const& c, json const& v, std::string const& path) {
  return AddMcastMemberStep{parseGroup(c, v, path, Members::one)};
}

RemoveMcastMemberStep RemoveMcastMemberStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoveMcastMemberStep{parseGroup(c, v, path, Members::one)};
}

void play(HarnessCall const& c, AddMcastMemberStep const& step) { mcastMember(c, step, true); }

void play(HarnessCall const& c, RemoveMcastMemberStep const& step) { mcastMember(c, step, false); }

}  // namespace KeldaHost
