/*
 * Publishes a flow's egress VLAN rewrite rule and checks the status code found for it against the
 * expected one, if given, or deletes a rule by name. Rules go into the run's flowRules, and
 * results are read from the status record at kFlowRuleStatusPath under the rule's name.
 */
#include "steps/FlowRule.h"

#include "HarnessSubIntf.h"
#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

constexpr char const* kFlowRuleStatusPath = "hardware/kelda/centralStatus/feature/l2/fxL2VlanXlateStatus";

}  // namespace

FlowRuleStep FlowRuleStep::read(Checker const& c, json const& v, std::string const& path) {
  return FlowRuleStep{parseFlowRule(c, v, path, Record::step)};
}

RemoveFlowRuleStep RemoveFlowRuleStep::read(Checker const& c, json const& v, std::string const& path) {
  return RemoveFlowRuleStep{parseFlowRule(c, v, path, Record::removal)};
}

void play(HarnessCall const& c, FlowRuleStep const& f) {
  std::string const what = "flow rule " + f.name + ": VLAN " + std::to_string(f.vlan) + " leaving " +
                           f.interface + " as VLAN " + std::to_string(f.newVlan);
  KeldaL2::LibraryFace const* const unicast = runningUnicast(c);
  bool const machine = unicast && unicast->flowVlanXlateMachine();
  if (!written(c, what + " was published", [&] { publishFlowRule(c.r, f); })) return;
  // This exit comes before the status comparison, so an expected status is not checked when there
  // is no machine to program the rule. The rule stays published all the same.
  if (!machine) {
    c.line("not run",
           what + ": published, but " +
               (unicast ? std::string("the unicast agent has no flow VLAN translation machine (its "
                                      "chips have no VLAN translation, or are not all in)")
                        : "there is no running agent (" + c.noAgent() + ")"));
    return;
  }
  auto const status = worldRecord<KeldaL2::FxL2VlanXlateStatus>(c, kFlowRuleStatusPath);
  // A missing record and a record without this rule both count as code 0. With an expected status
  // of 1 the line then fails with "status 0 (none published), expected 1".
  std::uint32_t const code =
      status && status->fxL2VlanXlateStHas(Qit::String8(f.name))
          ? static_cast<std::uint32_t>(status->fxL2VlanXlateSt(Qit::String8(f.name)).status())
          : 0;
  std::string const text = what + ": status " + std::to_string(code) +
                           (code == 1   ? " (programmed)"
                            : code == 9 ? " (hardware error)"
                                        : " (none published)");
  if (f.status && *f.status != code) {
    c.line("failed", text + ", expected " + std::to_string(*f.status));
    return;
  }
  c.line("ok", text);
}

void play(HarnessCall const& c, RemoveFlowRuleStep const& f) {
  // Looked up first so that an unknown name is reported as failed and not as a removal.
  if (!c.r.flowRules->fxL2VlanXlateCfgHas(Qit::String8(f.name))) {
    c.line("failed", "no flow rule " + f.name + " to remove");
    return;
  }
  std::string const what = "flow rule " + f.name + " removed";
  if (written(c, what, [&] { c.r.flowRules->fxL2VlanXlateCfgDel(Qit::String8(f.name)); })) c.line("ok", what);
}

}  // namespace KeldaHost
