// KeldaL2::L2xStagingConfig: the inputs of the L2 MAC (L2X) table's warm-restart staging.
//
// One record per agent, made by the top agent at activation, not mounted. Writers: the MAC address machine
// (each chip's stage: `unknown` when the chip comes, `uninitialized` when it goes), the L2 table reader
// (`initialized` once a chip's table has been read back, and the multicast MAC entries found on the way),
// the unicast agent (`allPreInitModulesRcvd`, `l2mcIdAllRecoveredFromL2x`, `stagingComplete`) and the top
// agent's boot-stage hook (`allDepStagesComplete`). The staging machine is its one reactor; the capacity
// report walks its module ids. Flags only ever go from false to true; a chip's report is replaced, never
// removed, by its writers.
//
//   stagedModId                one StagedModId per chip module, keyed by its module id
//   allPreInitModulesRcvd      every chip present before start-up has been reported
//   recoveredMcastMacAddr      the multicast MAC entries found in read-back L2X tables, keyed by MAC and VLAN
//   l2mcIdAllRecoveredFromL2x  every L2MC group id has been recovered from the L2X table (gates L2MC)
//   allDepStagesComplete       the boot stage "L2MacAddrSmReconcile" may run
//   stagingComplete            the unicast agent declares L2X staging complete outright
#pragma once

#include "KeldaCentral/ModId.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Records/Bridging.h"
#include "Records/KeldaL2Mcast.h"
#include "common/KeldaL2StagedModId.h"

namespace KeldaL2 {

class L2xStagingConfig : public Qit::PtrInterface {
 public:
#define KELDA_L2X_STAGING_CONFIG_ATTRS(A)                                                                   \
  A(COLL_V, stagedModId, StagedModId, ::Qit::HashMap, ::KeldaCentral::ModId, ::KeldaL2::StagedModId, modId) \
  A(SCALAR, allPreInitModulesRcvd, AllPreInitModulesRcvd, bool, false)                                      \
  A(COLL_V, recoveredMcastMacAddr, RecoveredMcastMacAddr, ::Qit::HashMap, ::Bridging::MacVlanPair,          \
    ::KeldaL2::McastMacAddrInfo, key)                                                                       \
  A(SCALAR, l2mcIdAllRecoveredFromL2x, L2mcIdAllRecoveredFromL2x, bool, false)                              \
  A(SCALAR, allDepStagesComplete, AllDepStagesComplete, bool, false)                                        \
  A(SCALAR, stagingComplete, StagingComplete, bool, false)
  QIT_DECLARE(L2xStagingConfig, Qit::PtrInterface, "KeldaL2::L2xStagingConfig",
              KELDA_L2X_STAGING_CONFIG_ATTRS)
#undef KELDA_L2X_STAGING_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from an empty list, through its factory.
  static Qit::Ptr<L2xStagingConfig> qitConstruct(Qit::GenericIf::List const& args);

  L2xStagingConfig() = default;
};

// A fresh record: no reports, no entries, every flag false.
Qit::Ptr<L2xStagingConfig> l2xStagingConfigFactory();

}  // namespace KeldaL2
