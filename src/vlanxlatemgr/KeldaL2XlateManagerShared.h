// What the ingress and egress VLAN translation managers share of their by-name checks.
#pragma once

#include "Qit/QitType.h"

namespace KeldaL2 {

// By name a module number is outside input: one the command ring keeps no tables for is refused with a range
// error ("<op>: module <n> has no <table> table") before a post reaches the ring's assertion on it.
void refuseModuleWithoutTable(char const* op, Qit::U32 moduleId, char const* table);

}  // namespace KeldaL2
