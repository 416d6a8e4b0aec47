/*
 * Reports, as a single result, which of the MACs in `foundMacs` have since gone missing from
 * software or from a chip. `read` takes the scenario value `true` and queues one expectation
 * without parameters. `check` first needs the agent's software MAC table, then gathers the chips'
 * MACs and looks up each found key in both places. One missing place is enough to count a MAC as
 * lost.
 */
#include "expectations/MacsKept.h"

#include <map>

#include "ScenarioRead.h"
#include "expectations/ExpectationCheck.h"
#include "expectations/Expectations.h"

namespace KeldaHost {

void MacsKeptExpectation::read(Checker const& c, json const& v, std::string const& path,
                               std::vector<Expectation>& out) {
  requireTrue(c, v, path);
  out.push_back({c.place(v, path), MacsKeptExpectation{}});
}

void check(ExpectationCheck const& check, MacsKeptExpectation const&) {
  std::string const what =
      "every MAC all chips held when this process found them in software and on every chip";
  KeldaL2::MacTableFace const* software = check.c.agentRunning() ? macTableOf(check.c.r.agent) : nullptr;
  if (!software) {
    check.notRun(what, "the agent has no software MAC table");
    return;
  }
  // Each chip's MACs are gathered once here, so the loop over found MACs below needs just a map
  // lookup per chip.
  std::map<std::uint32_t, std::map<std::pair<std::uint16_t, std::uint64_t>, ChipMac>> onChips;
  for (auto const& [module, held] : check.c.chips().chips()) onChips[module] = chipMacs(held);
  // One line per MAC lost, naming everywhere it went from.
  std::vector<std::string> lost;
  for (auto const& key : check.c.r.foundMacs) {
    Bridging::MacVlanPair const k(Nexo::EthAddr::fromU64(key.second), Bridging::VlanId::unchecked(key.first));
    KeldaL2::MacEntry const e = software->macEntry(k);
    std::string where;
    // The entry handed back is a hit when it carries the key asked for and is valid; anything else
    // counts as missing from software.
    if (!(e.key() == k) || !e.valid()) where = " not in software";
    for (auto const& [module, macs] : onChips) {
      if (!macs.count(key))
        where += (where.empty() ? " not on chip " : ", not on chip ") + std::to_string(module);
    }
    if (!where.empty())
      lost.push_back("VLAN " + std::to_string(key.first) + " MAC " + macText(key.second) + where);
  }
  std::string found;
  for (std::size_t i = 0; i < lost.size() && i < 10; ++i) found += (i ? "; " : "") + lost[i];
  // With 12 MACs lost, ten are spelled out and the text ends in "; and 2 more".
  if (lost.size() > 10) found += "; and " + std::to_string(lost.size() - 10) + " more";
  // MACs keyed by VFI change the wording and not the verdict, and are mentioned when there are
  // some.
  std::string const readBack = check.c.r.foundVfiKeyed == 0
                                   ? std::string()
                                   : "; " + std::to_string(check.c.r.foundVfiKeyed) +
                                         " keyed by VFI left out, which the read-back clears on chips that "
                                         "do not forward through VFIs";
  check(lost.empty(), what + " (" + std::to_string(check.c.r.foundMacs.size()) + readBack + ")",
        std::to_string(lost.size()) + " lost: " + found);
}

}  // namespace KeldaHost
