// KeldaL2::L2mcStagingConfig: the inputs of the L2 multicast (L2MC) table's warm-restart staging.
//
// One record per agent, made by the top agent at activation, not mounted. Writers: the multicast reactor
// (each chip's L2MC stage: `unknown` when its chip programmer comes, `initialized` once its L2MC table has
// been read back, `uninitialized` otherwise), the multicast agent (`allPreInitModulesRcvd`,
// `stagingComplete`), its private-VLAN monitor (`privateVlanLibSmInitDone`) and the top agent's boot-stage
// hook (`allDepStagesComplete`). The staging machine is its one reactor. Flags only ever go from false to
// true; a chip's report is replaced, never removed, by its writers.
//
//   stagedModId               one StagedModId per chip module, keyed by its module id
//   allPreInitModulesRcvd     every chip present before start-up has been reported
//   privateVlanLibSmInitDone  the private-VLAN library has finished initialising
//   allDepStagesComplete      the boot stage "L2McastSmReconcile" may run
//   stagingComplete           the multicast agent declares L2MC staging complete outright
#pragma once

#include "KeldaCentral/ModId.h"
#include "Qit/Attributes.h"
#include "Qit/HashMap.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "common/KeldaL2StagedModId.h"

namespace KeldaL2 {

class L2mcStagingConfig : public Qit::PtrInterface {
 public:
#define KELDA_L2MC_STAGING_CONFIG_ATTRS(A)                                                                  \
  A(COLL_V, stagedModId, StagedModId, ::Qit::HashMap, ::KeldaCentral::ModId, ::KeldaL2::StagedModId, modId) \
  A(SCALAR, allPreInitModulesRcvd, AllPreInitModulesRcvd, bool, false)                                      \
  A(SCALAR, privateVlanLibSmInitDone, PrivateVlanLibSmInitDone, bool, false)                                \
  A(SCALAR, allDepStagesComplete, AllDepStagesComplete, bool, false)                                        \
  A(SCALAR, stagingComplete, StagingComplete, bool, false)
  QIT_DECLARE(L2mcStagingConfig, Qit::PtrInterface, "KeldaL2::L2mcStagingConfig",
              KELDA_L2MC_STAGING_CONFIG_ATTRS)
#undef KELDA_L2MC_STAGING_CONFIG_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // Built from an empty list, through its factory.
  static Qit::Ptr<L2mcStagingConfig> qitConstruct(Qit::GenericIf::List const& args);

  L2mcStagingConfig() = default;
};

// A fresh record: no reports, every flag false.
Qit::Ptr<L2mcStagingConfig> l2mcStagingConfigFactory();

}  // namespace KeldaL2
