/*
 * Publishes a flow's port group into its configuration slice and reports the status that comes
 * back, or deletes the flow's entry from the slice. Both steps parse through parseFlowPortGroup,
 * with a Record value telling a full step from a removal. A status is looked up only if an agent
 * with a flow port-group machine was there; otherwise the group is still published and the line
 * says "not run".
 */
#include "steps/FlowPortGroup.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "HarnessSubIntf.h"
#include "Qit/ActivityManager.h"
#include "ScenarioRead.h"

namespace KeldaHost {

namespace {

constexpr char const* kFlowPortGroupStatusPath = "hardware/kelda/centralStatus/feature/l2/flowL2McastStatus";

std::string portsText(std::vector<std::string> const& ports) {
  std::string out;
  for (auto const& p : ports) out += (out.empty() ? "" : " ") + p;
  return out.empty() ? std::string("no port") : out;
}

// A cookie as the flow feature wrote it: a whole number without a fraction.
std::string cookieText(double cookie) {
  // Below 1e15 a double holds whole numbers exactly, so a cookie of 42.0 prints as "42". A
  // fraction or a larger value goes through the JSON dump instead.
  if (cookie == std::floor(cookie) && cookie < 1e15)
    return std::to_string(static_cast<std::uint64_t>(cookie));
  return nlohmann::json(cookie).dump();
}

}  // namespace

FlowPortGroupStep FlowPortGroupStep::read(Checker const& c, json const& v, std::string const& path) {
  return FlowPortGroupStep{parseFlowPortGroup(c, v, path, Record::step)};
}

RemoveFlowPortGroupStep RemoveFlowPortGroupStep::read(Checker const& c, json const& v,
                                                      std::string const& path) {
  return RemoveFlowPortGroupStep{parseFlowPortGroup(c, v, path, Record::removal)};
}

void play(HarnessCall const& c, FlowPortGroupStep const& f) {
  std::string const what = "flow " + f.slice + "/" + f.flow + " (cookie " + cookieText(f.cookie) + ") with " +
                           portsText(f.ports) + (f.classId ? ", a class id asked for" : "");
  KeldaL2::AgentFaces const* const top = c.agentRunning() ? facesOf(c.r.agent) : nullptr;
  // Settled before publishing and used twice, to decide whether the activities are run and which
  // outcome is reported, so that the two agree.
  bool const machine = top && top->flowPortGroupMachine();
  if (!written(c, what + " was published", [&] {
        publishFlowPortGroup(c.r, f);
        if (machine) Qit::activityManager()->runUntilIdle();
      })) {
    return;
  }
  if (!machine) {
    c.line("not run", what + ": published, but " +
                          (top ? std::string("the agent has no flow port-group machine (its multicast "
                                             "sub-agent's mounts are not complete)")
                               : "there is no running agent (" + c.noAgent() + ")"));
    return;
  }
  auto const status = worldRecord<KeldaL2::FlowL2McastStatus>(c, kFlowPortGroupStatusPath);
  OpenFlowTable::FlowRequestorKey const key{Qit::String8(f.slice), Qit::String8(f.flow)};
  // A missing status record and a record without this flow both end as null here, and both are
  // reported as "no status published", which still counts as ok.
  Qit::Ptr<KeldaL2::FlowPortGroupStatus> const published =
      status ? status->flowPortGroupStatus(key) : nullptr;
  if (!published) {
    c.line("ok", what + ": no status published" + (f.cookie == 0 ? " (cookie 0: not to be programmed)" : ""));
    return;
  }
  c.line("ok", what + ": L2MC group " + std::to_string(published->hwId().l2McIndex()) + ", class id " +
                   std::to_string(published->hwId().hgClassId()) + ", cookie " +
                   cookieText(published->cookie()));
}

void play(HarnessCall const& c, RemoveFlowPortGroupStep const& f) {
  Qit::Ptr<KeldaL2::FlowL2McastConfig> const slice(
      dynamic_cast<KeldaL2::FlowL2McastConfig*>(c.r.flowSlices->entity(Qit::Name(f.slice)).ptr()));
  std::string const flow = "flow " + f.slice + "/" + f.flow;
  // The cast gives null for an absent entity or one of another type. The flow must also be
  // configured in the slice, or the step fails without changing anything.
  if (!slice || !slice->flowPortGroupConfig(Qit::String8(f.flow))) {
    c.line("failed", "no " + flow + " to remove");
    return;
  }
  std::string const what = flow + " removed from its slice";
  if (written(c, what, [&] {
        slice->flowPortGroupConfigDel(Qit::String8(f.flow));
        if (c.agentRunning()) Qit::activityManager()->runUntilIdle();
      })) {
    c.line("ok", what);
  }
}

}  // namespace KeldaHost
