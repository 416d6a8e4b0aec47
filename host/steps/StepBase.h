// What every step kind's header names: a kind is its record (a struct of its own, one alternative of
// StepBody), which names its kind (`kKind`, its key in a scenario) and its reader (`read`: the record from
// the scenario's JSON value through the Checker, or a ScenarioError at the value's place), and its player
// (`play`: the record played in a run, through the HarnessCall of HarnessRun.h). Scenario.cpp's table of
// step kinds is made from StepBody's alternatives.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "ScenarioRecords.h"

namespace KeldaHost {

class Checker;
struct HarnessCall;

}  // namespace KeldaHost
