// The expectations of an "expect" step: one handler per expectation kind, in the table `kExpectations`.
#include <algorithm>
#include <map>
#include <sstream>

#include "DmaMem/DmaMem.h"
#include "HarnessRun.h"
#include "mcast/KeldaL2McastHelper.h"
#include "types/KeldaL2MacAddrTblShadow.h"
#include "unicast/KeldaL2UnicastAgent.h"

namespace KeldaHost {

namespace {

using Call = Harness::Call;

// Joins the items with sep, each turned to text by its own stream operator. Emptiness is judged by
// the text gathered so far: a separator goes in only once something has been written, and none is
// returned when nothing was. The numbers 0 and 2 with ", " give "0, 2".
template <class Items>
std::string list(Items const& items, char const* sep, std::string const& none) {
  std::string out;
  for (auto const& item : items) {
    std::ostringstream o;
    o << item;
    out += (out.empty() ? "" : sep) + o.str();
  }
  return out.empty() ? none : out;
}

// One expectation as it is checked: what holds is gathered for the step's one line; what fails, or
// cannot be checked, gets a line of its own at the expectation's place.
struct Check {
  // All three members are references, so a Check must not outlive the call, the expectation or the
  // list it was built from. checkExpectations builds one for each expectation, and they share the
  // same held list.
  Call const& c;
  Expectation const& e;
  std::vector<std::string>& held;

  // The wording of what has to serve twice: after "expected" in a failure and as an item of the
  // closing "holds" line. Callers build found before the call, so it must be valid text even when
  // ok is true, though it is then dropped.
  void operator()(bool ok, std::string const& what, std::string const& found) const {
    if (ok) {
      held.push_back(what);
    } else {
      c.line("failed", "expected " + what + ", found " + found, &e.place);
    }
  }
  // A third outcome beside held and failed: nothing is added to held and no failure is written. A
  // handler returns after it, otherwise the same expectation would be reported a second time.
  void notRun(std::string const& what, std::string const& why) const {
    c.line("not run", what + ": not checked, " + why, &e.place);
  }
};

void agent(Check const& check) {
  Expectation const& e = check.e;
  std::string have = check.c.agentState();
  check(have == e.text, "agent " + e.text, "agent " + have);
}

void chips(Check const& check) {
  // The vectors are compared position by position, so the expectation has to list its modules in
  // the order in which the chips are iterated. An empty list is a valid expectation and means that
  // no chip is present.
  std::vector<std::uint32_t> have;
  for (auto const& [m, chip] : check.c.chips().chips()) have.push_back(m);
  auto chipsText = [&](std::vector<std::uint32_t> const& m) {
    return m.empty() ? std::string("no chip") : (m.size() == 1 ? "chip " : "chips ") + list(m, " ", "");
  };
  check(have == check.e.modules, chipsText(check.e.modules) + " present", chipsText(have));
}

void dmaBlock(Check const& check) {
  auto names = DmaMem::blockNames();
  check(std::find(names.begin(), names.end(), check.e.text) != names.end(), "DMA block " + check.e.text,
        "no such block");
}

// A missing chip or a missing memory fails even when the expected count is 0, so that a mistyped
// memory name cannot pass as an empty memory.
void chipEntries(Check const& check) {
  Expectation const& e = check.e;
  std::string what = "chip " + std::to_string(e.module) + " " + e.text + " holds " + std::to_string(e.count);
  ChipSim::Chip const* chip = check.c.chips().chip(e.module);
  if (!chip) {
    check(false, what, "no chip " + std::to_string(e.module));
  } else if (!chip->memory(e.text)) {
    check(false, what, "no memory " + e.text + " on chip " + std::to_string(e.module));
  } else {
    auto entries = ChipBank::entriesPerMemory(*chip);
    // A memory that exists but has no item in the map counts as holding 0 entries. Testing with
    // count first also keeps operator[] from inserting one.
    std::uint64_t have = entries.count(e.text) ? entries[e.text] : 0;
    check(have == e.count, what, std::to_string(have));
  }
}

// The differences of a comparison of software and chips, the first ten of them named.
void agree(Check const& check, std::string const& what, std::vector<std::string> const& diffs,
           std::string const& why) {
  // A reason in why means that the comparison could not be made. It is tested before diffs,
  // because an empty diffs would otherwise pass as agreement.
  if (!why.empty()) {
    check.notRun(what, why);
    return;
  }
  // When the list is cut, the count per module comes first: a full chip differs in thousands of entries.
  std::string counts;
  if (diffs.size() > 10) {
    std::map<std::string, std::size_t> perModule;
    for (std::string const& d : diffs) {
      // The text before the first ": " is the module label, so "module 3: x" counts under "module
      // 3". A difference that does not begin this way is left out of the counts per module but
      // stays in the total. With 12 differences, 7 on module 0 and 5 on module 1, counts becomes "
      // (module 0: 7, module 1: 5)".
      std::size_t const colon = d.find(": ");
      if (d.rfind("module ", 0) == 0 && colon != std::string::npos) ++perModule[d.substr(0, colon)];
    }
    for (auto const& [module, n] : perModule)
      counts += (counts.empty() ? " (" : ", ") + module + ": " + std::to_string(n);
    if (!counts.empty()) counts += ")";
  }
  std::string found;
  for (std::size_t i = 0; i < diffs.size() && i < 10; ++i) found += (i ? "; " : "") + diffs[i];
  // With 12 differences ten are named and "; and 2 more" follows; with exactly ten nothing is
  // appended.
  if (diffs.size() > 10) found += "; and " + std::to_string(diffs.size() - 10) + " more";
  check(diffs.empty(), what, std::to_string(diffs.size()) + " difference(s)" + counts + ": " + found);
}

void macTablesAgree(Check const& check) {
  std::string why;
  auto const diffs = macDifferences(check.c, &why);
  agree(check, "software and every chip hold the same MACs", diffs, why);
}

// Every MAC that all the chips held when this process found them (an earlier process's chips) is still in
// software and on every chip present.
void macsKept(Check const& check) {
  std::string const what =
      "every MAC all chips held when this process found them in software and on every chip";
  // The agent is asked for its unicast part only while it runs. Without it, or without its table,
  // the expectation is reported as not checked instead of counting every MAC as lost.
  KeldaL2::UnicastAgent* unicast = check.c.agentRunning() ? unicastOf(check.c.r.agent) : nullptr;
  if (!unicast || !unicast->macAddrTblShadow()) {
    check.notRun(what, "the agent has no software MAC table");
    return;
  }
  // Each chip's MACs are read once, before the loop over the found MACs, so the cost of reading a
  // chip does not grow with their number. The inner key is VLAN then MAC, the same pair as in
  // foundMacs.
  std::map<std::uint32_t, std::map<std::pair<std::uint16_t, std::uint64_t>, ChipMac>> onChips;
  for (auto const& [module, held] : check.c.chips().chips()) onChips[module] = chipMacs(held);
  // One line per MAC lost, naming everywhere it went from.
  std::vector<std::string> lost;
  for (auto const& key : check.c.r.foundMacs) {
    Bridging::MacVlanPair const k(Nexo::EthAddr::fromU64(key.second), Bridging::VlanId::unchecked(key.first));
    KeldaL2::MacEntry const e = unicast->macAddrTblShadow()->macEntry(k);
    std::string where;
    // The lookup returns an entry in any case, so a miss shows only in a key that differs from the
    // one asked for. An entry that has the key but is not valid counts as missing too.
    if (!(e.key() == k) || !e.valid()) where = " not in software";
    for (auto const& [module, macs] : onChips) {
      // The first place has no comma before it. A MAC gone from software and from chips 0 and 2
      // reads " not in software, not on chip 0, not on chip 2".
      if (!macs.count(key))
        where += (where.empty() ? " not on chip " : ", not on chip ") + std::to_string(module);
    }
    if (!where.empty())
      lost.push_back("VLAN " + std::to_string(key.first) + " MAC " + macText(key.second) + where);
  }
  std::string found;
  for (std::size_t i = 0; i < lost.size() && i < 10; ++i) found += (i ? "; " : "") + lost[i];
  if (lost.size() > 10) found += "; and " + std::to_string(lost.size() - 10) + " more";
  std::string const readBack = check.c.r.foundVfiKeyed == 0
                                   ? std::string()
                                   : "; " + std::to_string(check.c.r.foundVfiKeyed) +
                                         " keyed by VFI left out, which the read-back clears on chips that "
                                         "do not forward through VFIs";
  // The number of MACs looked for is part of the text, so a run that found none shows as "(0)" and
  // is not mistaken for a real comparison. MACs left out because they are keyed by VFI are
  // mentioned only when there are some.
  check(lost.empty(), what + " (" + std::to_string(check.c.r.foundMacs.size()) + readBack + ")",
        std::to_string(lost.size()) + " lost: " + found);
}

void l2mcTablesAgree(Check const& check) {
  std::string why;
  auto const diffs = l2mcDifferences(check.c, &why);
  agree(check, "every chip's L2MC table holds what software holds", diffs, why);
}

void tablesAgree(Check const& check) {
  std::string why;
  std::vector<std::string> kept;
  auto const diffs = tableDifferences(check.c, check.e.tables, &why, &kept);
  std::string what = "every chip holds what software holds of " + list(check.e.tables, " ", "no table");
  // Entries kept after withdrawal do not decide the result. They are added to what, so they show
  // both when the expectation holds and when it fails.
  if (!kept.empty()) {
    std::string named;
    for (std::size_t i = 0; i < kept.size() && i < 10; ++i) named += (i ? ", " : "") + kept[i];
    if (kept.size() > 10) named += ", and " + std::to_string(kept.size() - 10) + " more";
    what += " (kept on the chip after withdrawal: " + named + ")";
  }
  agree(check, what, diffs, why);
}

// Reports only the first fault, software before the chips, where macsKept gathers every place a
// MAC is missing from. With no chip present, software alone decides.
void macPresent(Check const& check) {
  Expectation const& e = check.e;
  std::string const what = "VLAN " + std::to_string(e.mac.vlan) + " MAC " + macText(e.mac.mac) +
                           (e.mac.interface.empty() ? "" : " on " + e.mac.interface) +
                           " in software and on every chip";
  KeldaL2::UnicastAgent* unicast = check.c.agentRunning() ? unicastOf(check.c.r.agent) : nullptr;
  if (!unicast || !unicast->macAddrTblShadow()) {
    check.notRun(what, "the agent has no software MAC table");
    return;
  }
  Bridging::MacVlanPair const k(Nexo::EthAddr::fromU64(e.mac.mac), Bridging::VlanId::unchecked(e.mac.vlan));
  KeldaL2::MacEntry const entry = unicast->macAddrTblShadow()->macEntry(k);
  std::string found;
  if (!(entry.key() == k)) {
    // Without an interface in the expectation, an entry on any interface will do.
    found = "not in software";
  } else if (!e.mac.interface.empty() && entry.intfId().stringValue() != e.mac.interface) {
    found = "in software on " + entry.intfId().stringValue();
  }
  for (auto const& [module, held] : check.c.chips().chips()) {
    // Once a fault is known no further chip is read, and the first fault found is not overwritten.
    if (!found.empty()) break;
    if (!chipMacs(held).count({e.mac.vlan, e.mac.mac})) found = "not on chip " + std::to_string(module);
  }
  check(found.empty(), what, found);
}

void softwareMacs(Check const& check) {
  std::string const what = std::to_string(check.e.count) + " MAC(s) in the software table";
  KeldaL2::UnicastAgent* unicast = check.c.agentRunning() ? unicastOf(check.c.r.agent) : nullptr;
  if (!unicast || !unicast->macAddrTblShadow()) {
    check.notRun(what, "the agent has no software MAC table");
    return;
  }
  std::uint64_t const have = unicast->macAddrTblShadow()->macEntrySize();
  check(have == check.e.count, what, std::to_string(have));
}

void mcastGroup(Check const& check) {
  McastGroupSpec const& g = check.e.group;
  std::string members;
  for (auto const& m : g.interfaces) members += (members.empty() ? "" : " ") + m;
  std::string const what = "multicast group VLAN " + std::to_string(g.vlan) + " MAC " + macText(g.mac) +
                           (g.id ? " (group " + std::to_string(*g.id) + ")" : "") + " with " +
                           (members.empty() ? "no member" : members) + " in software and on every chip";
  std::string why;
  // Two results come back: why says that the group could not be checked, fault says what is wrong
  // with it. The expectation holds only when both are empty.
  std::string const fault = mcastGroupFault(check.c, g, &why);
  if (!why.empty()) {
    check.notRun(what, why);
    return;
  }
  check(fault.empty(), what, fault);
}

void mcastSchanWrites(Check const& check) {
  std::string const what = std::to_string(check.e.count) + " L2MC write(s) sent by the group manager";
  KeldaL2::KeldaL2McastHelper const* helper =
      check.c.agentRunning() ? mcastHelperOf(check.c.r.agent) : nullptr;
  if (!helper) {
    check.notRun(what, "the agent has no multicast group manager");
    return;
  }
  std::uint64_t const have = helper->totalNumSchanWriteCmds();
  check(have == check.e.count, what, std::to_string(have));
}

// Every write of every kind the chips took since the running agent started, in all or by module and kind
// (a warm restart that found everything on the chips writes only what every start writes); a difference
// names each module's writes by kind.
void chipWrites(Check const& check) {
  Expectation const& e = check.e;
  // Goes through kChipWriteKinds, not the inner map, so expected and found writes are named in the
  // same order. Zero counts are skipped, and a module with nothing but zeros disappears; an empty
  // result therefore means no write at all.
  auto text = [](std::map<std::uint32_t, std::map<std::string, std::uint64_t>> const& writes) {
    std::string out;
    for (auto const& [module, kinds] : writes) {
      std::string named;
      for (ChipWriteKind const& k : kChipWriteKinds) {
        auto const n = kinds.find(k.key);
        if (n != kinds.end() && n->second != 0)
          named += (named.empty() ? "" : ", ") + std::to_string(n->second) + " " + k.name + "(s)";
      }
      if (!named.empty())
        out += (out.empty() ? "" : "; ") + ("module " + std::to_string(module) + ": " + named);
    }
    return out;
  };
  // Without writes by module the total is named. Writes that are all zero read as "no write".
  std::string const what = (e.writes.empty()         ? std::to_string(e.count) + " write(s)"
                            : text(e.writes).empty() ? "no write"
                                                     : text(e.writes)) +
                           " to the chips since the agent started";
  if (!check.c.agentRunning()) {
    check.notRun(what, "there is no running agent (" + check.c.noAgent() + ")");
    return;
  }
  std::uint64_t total = 0;
  std::map<std::uint32_t, std::map<std::string, std::uint64_t>> took;
  for (auto const& [module, held] : check.c.chips().chips()) {
    auto const at = check.c.r.writesAtStart.find(module);
    for (ChipWriteKind const& k : kChipWriteKinds) {
      std::uint64_t n = held.chip->messagesOf(k.opcode);
      // Takes off what the chip had already counted when the agent started: 120 messages now and
      // 100 then give 20. The numbers are unsigned, so the count at the start must not exceed the
      // present one. A module or opcode without a count from the start is counted from zero.
      if (at != check.c.r.writesAtStart.end() && at->second.count(k.opcode)) n -= at->second.at(k.opcode);
      // Skipping zeros before took[module] is touched keeps untouched modules out of the map,
      // which the comparison with wanted relies on.
      if (n == 0) continue;
      total += n;
      took[module][k.key] = n;
    }
  }
  // The total decides only when no writes by module are given; otherwise the comparison below
  // replaces this result and e.count is not used.
  bool holds = total == e.count;
  if (!e.writes.empty()) {
    // Kinds and modules not named took none: both sides without their zeros.
    auto wanted = e.writes;
    // A wanted map of module 0 with counts 2 and 0 and module 1 with 0 shrinks to module 0 with 2.
    // The loop header has no increment because erase already returns the next position.
    for (auto it = wanted.begin(); it != wanted.end();) {
      std::erase_if(it->second, [](auto const& kind) { return kind.second == 0; });
      it = it->second.empty() ? wanted.erase(it) : std::next(it);
    }
    holds = wanted == took;
  }
  std::string const found = text(took);
  check(holds, what, std::to_string(total) + (found.empty() ? "" : " (" + found + ")"));
}

void chipCount(Check const& check) {
  Expectation const& e = check.e;
  std::string const what = "chip " + std::to_string(e.module) + " " + e.text + " " + std::to_string(e.count);
  if (!check.c.chips().chips().count(e.module)) {
    check(false, what, "no chip " + std::to_string(e.module));
    return;
  }
  std::uint64_t const have = check.c.chipCounts(e.module).at(e.text);
  check(have == e.count, what, std::to_string(have));
}

// Only the presence of the key counts, and no running agent is needed.
void logged(Check const& check) {
  std::string const what = check.e.text + " logged";
  auto const it = check.c.r.logged.find(check.e.text);
  check(it != check.c.r.logged.end(), what, "no " + check.e.text + " in this run");
}

// What the running agent reports of itself: `what` is checked by `ask` only while an agent runs.
template <class F>
void ofRunningAgent(Check const& check, std::string const& what, F ask) {
  if (!check.c.agentRunning()) {
    check.notRun(what, "there is no running agent to report it (" + check.c.noAgent() + ")");
    return;
  }
  ask();
}

void stageComplete(Check const& check) {
  std::string const what = "boot stage " + check.e.text + " complete";
  ofRunningAgent(check, what, [&] {
    auto done = check.c.r.world->stagesCompleted("boot", kAgentName);
    check(std::find(done.begin(), done.end(), check.e.text) != done.end(), what,
          list(done, ", ", "no stage") + " complete");
  });
}

void staging(Check const& check) {
  Expectation const& e = check.e;
  std::string const what = e.table + " staging of chip " + std::to_string(e.module) + " " + e.text;
  ofRunningAgent(check, what, [&] {
    // Comes before the look at r.result, from which the staging maps are taken; l2xReference keeps
    // the same order.
    check.c.readStaging();
    RunResult const& result = check.c.r.result;
    auto const& staged = e.table == "l2x" ? result.l2xStaged : result.l2mcStaged;
    // A module without staging is given the word "absent", so an expectation can ask for exactly
    // that.
    std::string have = staged.count(e.module) ? staged.at(e.module) : "absent";
    check(have == e.text, what, have);
  });
}

void l2xReference(Check const& check) {
  Expectation const& e = check.e;
  std::string const what = e.modId ? "L2X reference chip " + std::to_string(*e.modId) : "no L2X reference";
  ofRunningAgent(check, what, [&] {
    check.c.readStaging();
    auto const& have = check.c.r.result.l2xReference;
    // Having no reference is a value of its own here: it equals only an expectation without a
    // module and differs from chip 0.
    check(have == e.modId, what, have ? "chip " + std::to_string(*have) : "none");
  });
}

struct ExpectationHandler {
  Expectation::Kind kind;
  void (*check)(Check const& check);
};

// Handlers are found by kind, so the order of the rows does not matter. A new kind needs a row
// here, or its expectations are reported as not run.
constexpr ExpectationHandler kExpectations[] = {
    {Expectation::Kind::agent, agent},
    {Expectation::Kind::chips, chips},
    {Expectation::Kind::stageComplete, stageComplete},
    {Expectation::Kind::staging, staging},
    {Expectation::Kind::l2xReference, l2xReference},
    {Expectation::Kind::dmaBlock, dmaBlock},
    {Expectation::Kind::chipEntries, chipEntries},
    {Expectation::Kind::macTablesAgree, macTablesAgree},
    {Expectation::Kind::macsKept, macsKept},
    {Expectation::Kind::softwareMacs, softwareMacs},
    {Expectation::Kind::chipCount, chipCount},
    {Expectation::Kind::macPresent, macPresent},
    {Expectation::Kind::l2mcTablesAgree, l2mcTablesAgree},
    {Expectation::Kind::mcastGroup, mcastGroup},
    {Expectation::Kind::mcastSchanWrites, mcastSchanWrites},
    {Expectation::Kind::logged, logged},
    {Expectation::Kind::chipWrites, chipWrites},
    {Expectation::Kind::tablesAgree, tablesAgree},
};

}  // namespace

// Runs the expectations in the order given and does not stop at a failure. Failures and unchecked
// ones are written as they occur, while those that hold wait in held for one line at the end. That
// line is left out when nothing held.
void checkExpectations(Call const& c, std::vector<Expectation> const& expectations) {
  std::vector<std::string> held;
  for (Expectation const& e : expectations) {
    Check const check{c, e, held};
    auto const handler = std::find_if(std::begin(kExpectations), std::end(kExpectations),
                                      [&](ExpectationHandler const& h) { return h.kind == e.kind; });
    if (handler == std::end(kExpectations)) {
      check.notRun("expectation of kind " + std::to_string(static_cast<int>(e.kind)),
                   "the harness has no handler for it");
    } else {
      handler->check(check);
    }
  }
  if (!held.empty()) c.line("ok", "holds: " + list(held, "; ", ""));
}

}  // namespace KeldaHost
