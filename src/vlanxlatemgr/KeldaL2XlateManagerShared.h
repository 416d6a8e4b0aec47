// What the ingress and egress VLAN translation managers share of their reflected members and by-name checks.
//
// The attribute lists below are spliced into each manager's QIT_DECLARE list where the members stood in
// both, so that every attribute keeps its name, its parameter names and its place (id) in each manager:
//   KELDAL2_XLATE_MANAGER_MODULE_ATTRS(A)          `multichip` and the fabric modules
//   KELDAL2_XLATE_MANAGER_HASH_ATTRS(A, Manager)   per module the hash table, its configuration and status,
//                                                  and the manager's reactor on that status
//   KELDAL2_XLATE_MANAGER_FRAME_OPS(A)             the module hook by name and the start
// and the frame's member functions both classes declare (KELDAL2_XLATE_MANAGER_FRAME_MEMBERS): the module
// hook (compiled, and by name with its check of a module the command ring keeps no table for), the start, the
// warm-restart clean-up, the readiness of the chips for port entries, and the upkeep of the per-module and
// per-VLAN reactors.
#pragma once

#include "KeldaCentral/ModId.h"
#include "KeldaCentral/ModuleInfo.h"
#include "KeldaCentral/MultiHash.h"
#include "Qit/HashMap.h"
#include "Qit/Ptr.h"
#include "Qit/QitType.h"

#define KELDAL2_XLATE_MANAGER_MODULE_ATTRS(A) \
  A(RO, multichip, Multichip, bool, false)    \
  A(COLL, fabricMod, FabricMod, ::Qit::HashMap, ::KeldaCentral::ModId, bool)

#define KELDAL2_XLATE_MANAGER_HASH_ATTRS(A, Manager)                                       \
  A(COLL, hashTable, HashTable, ::Qit::HashMap, ::KeldaCentral::ModId,                     \
    ::Qit::Ptr<::KeldaCentral::MultiHashTable>)                                            \
  A(COLL, hashEntryConfig, HashEntryConfig, ::Qit::HashMap, ::KeldaCentral::ModId,         \
    ::Qit::Ptr<::KeldaCentral::HashEntryConfig>)                                           \
  A(COLL, hashEntryStatus, HashEntryStatus, ::Qit::HashMap, ::KeldaCentral::ModId,         \
    ::Qit::Ptr<::KeldaCentral::HashEntryStatus>)                                           \
  A(COLL, hashModuleStatus, HashModuleStatusMember, ::Qit::HashMap, ::KeldaCentral::ModId, \
    ::Qit::Ptr<::KeldaL2::Manager::QitHashModuleStatus>)

#define KELDAL2_XLATE_MANAGER_FRAME_OPS(A)                                                         \
  A(NAMED_OP, handleModule, HandleModule, ("modId", "inserted"), ::KeldaCentral::ModuleInfo, bool) \
  A(OPERATION, handleInitialized, HandleInitialized)

// `hashModuleStatusIs` creates, re-points or (null) drops a module's status reactor; `dropVlanStatus` drops
// a VLAN's reactor (the collection's vlanStatusDel, with the reactor muted first).
#define KELDAL2_XLATE_MANAGER_FRAME_MEMBERS                                             \
  void handleModule(::KeldaCentral::ModuleInfo const& modInfo, bool inserted) override; \
  void byNameHandleModule(::KeldaCentral::ModuleInfo const& modInfo, bool inserted);    \
  void handleInitialized();                                                             \
  void reconstructFromShadow();                                                         \
  bool subIntfHwReady() const override { return subIntfHwReady_; }                      \
  void subIntfHwReadyIs(bool ready) override { subIntfHwReady_ = ready; }               \
  void hashModuleStatusIs(::KeldaCentral::ModId modId,                                  \
                          ::Qit::Ptr<::KeldaCentral::HashEntryStatus> const& status);   \
  void vlanStatusIs(::Qit::Ptr<::Bridging::VlanStatus const> const& status);            \
  void dropVlanStatus(::Bridging::VlanId vlanId);

namespace KeldaL2 {

// By name a module number is outside input: one the command ring keeps no tables for is refused with a range
// error ("<op>: module <n> has no <table> table") before a post reaches the ring's assertion on it.
void refuseModuleWithoutTable(char const* op, Qit::U32 moduleId, char const* table);

}  // namespace KeldaL2
