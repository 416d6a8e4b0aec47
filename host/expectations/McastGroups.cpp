/*
 * Queues one expectation per group in a scenario array and leaves the comparison itself to
 * `mcastGroupFault`. That call answers in two ways: a returned fault text, which fails the
 * expectation, and a reason in `why`, which reports it as not run.
 */
#include "expectations/McastGroups.h"

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void McastGroupExpectation::read(Checker const& c, json const& v, std::string const& path,
                                 std::vector<Expectation>& out) {
  c.array(v, path, "multicast groups");
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string ip = Checker::at(path, i);
    McastGroupSpec g = parseGroup(c, v[i], ip, Members::list, true);
    out.push_back({c.place(v[i], ip), McastGroupExpectation{std::move(g)}});
  }
}

void check(ExpectationCheck const& check, McastGroupExpectation const& e) {
  McastGroupSpec const& g = e.group;
  std::string members;
  for (auto const& m : g.interfaces) members += (members.empty() ? "" : " ") + m;
  std::string const what = "multicast group VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac) +
                           (g.id ? " (group " + std::to_string(*g.id) + ")" : "") + " with " +
                           (members.empty() ? "no member" : members) + " in software and on every chip";
  std::string why;
  std::string const fault = mcastGroupFault(check.c, g, &why);
  // `why` must be looked at before `fault`: a comparison that could not be made may leave `fault`
  // empty, which the last line would count as held.
  if (!why.empty()) {
    check.notRun(what, why);
    return;
  }
  check(fault.empty(), what, fault);
}

}  // namespace KeldaHost
