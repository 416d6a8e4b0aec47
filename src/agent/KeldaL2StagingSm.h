// KeldaL2::L2StagingSm: the warm-restart staging machine.
//
// The top agent builds one at activation, over itself and its three staging records, after the sub-agents
// exist and before it starts them. The machine is the only reactor of the two staging configuration records
// (L2xStagingConfig, L2mcStagingConfig) and the only writer of the staging status (L2StagingStatus); every
// handler runs synchronously inside the notification of the record that changed, on the host's loop.
//
// What it decides:
//   - L2X reference election: chips reported `unknown` while L2X staging is open become candidates; the
//     first candidate reported `initialized` while no reference is set becomes the reference (a removed or
//     `uninitialized` reference is un-elected); a candidate reported `initialized` leaves the set.
//   - L2MC pending list: chips reported `unknown` wait for their L2MC shadow recovery until `initialized`.
//   - L2X staging completes when the L2X record says so, or when every chip present at start has been
//     reported, the boot stage may run and no candidate is left; the unicast agent is then told. L2MC in the
//     same shape, gated also by the private-VLAN flag and by all group ids having been recovered from L2X.
//   - Every multicast MAC entry found in a read-back L2X table is copied into the published multicast MAC
//     table unless that table has the entry already, and its group is recorded as recovered.
//   - When the unicast (multicast) agent has reconciled and marked its record complete, the boot stage
//     "L2MacAddrSmReconcile" ("L2McastSmReconcile") is reported complete on the top agent's stages helper.
// A chip that reports `unknown` after both the pre-init and the dependency flags are set is too late to
// take part. Once a table's staging is complete its per-chip reports only trace.
//
// Handlers re-enter: telling a sub-agent that staging is complete may make it set flags on the records
// before the call returns; the status flag is set before the sub-agent is told, so the nested handlers see
// staging complete.
//
// Holds the top agent by plain pointer (the agent owns the machine), its reactors on the two records
// (counted), and the status record (counted).
#pragma once

#include "KeldaCentral/ModId.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "common/KeldaL2L2StagingStatus.h"
#include "common/KeldaL2L2mcStagingConfig.h"
#include "common/KeldaL2L2xStagingConfig.h"

namespace KeldaL2 {

class KeldaL2Agent;

class L2StagingSm : public Qit::PtrInterface {
 public:
  class QitL2xStagingConfig;
  class QitL2mcStagingConfig;

#define KELDA_L2_STAGING_SM_ATTRS(A)                                                                         \
  A(REACTOR, l2xStagingConfig, L2xStagingConfig, ::KeldaL2::L2xStagingConfig const, QitL2xStagingConfig)     \
  A(REACTOR, l2mcStagingConfig, L2mcStagingConfig, ::KeldaL2::L2mcStagingConfig const, QitL2mcStagingConfig) \
  A(SCALAR, l2StagingStatus, L2StagingStatus, ::Qit::Ptr<::KeldaL2::L2StagingStatus>)                        \
  A(SCALAR, initialized, Initialized, bool, false)                                                           \
  A(OPERATION, handleInitialized, HandleInitialized)                                                         \
  A(NAMED_OP, handleL2xStagedModId, HandleL2xStagedModId, ("modId"), ::KeldaCentral::ModId)                  \
  A(NAMED_OP, handleL2mcStagedModId, HandleL2mcStagedModId, ("modId"), ::KeldaCentral::ModId)                \
  A(NAMED_OP, handleRecoveredMcastMacAddr, HandleRecoveredMcastMacAddr, ("key"), ::Bridging::MacVlanPair)    \
  A(OPERATION, handleL2xAllPreInitModulesRcvd, HandleL2xAllPreInitModulesRcvd)                               \
  A(OPERATION, handleL2xAllDepStagesComplete, HandleL2xAllDepStagesComplete)                                 \
  A(OPERATION, handleL2xStagingComplete, HandleL2xStagingComplete)                                           \
  A(OPERATION, handleL2mcIdAllRecoveredFromL2x, HandleL2mcIdAllRecoveredFromL2x)                             \
  A(OPERATION, handleL2mcAllPreInitModulesRcvd, HandleL2mcAllPreInitModulesRcvd)                             \
  A(OPERATION, handlePrivateVlanLibSmInitDone, HandlePrivateVlanLibSmInitDone)                               \
  A(OPERATION, handleL2mcAllDepStagesComplete, HandleL2mcAllDepStagesComplete)                               \
  A(OPERATION, handleL2mcStagingComplete, HandleL2mcStagingComplete)                                         \
  A(OPERATION, maybeSetL2xStagingComplete, MaybeSetL2xStagingComplete)                                       \
  A(OPERATION, maybeSetL2mcStagingComplete, MaybeSetL2mcStagingComplete)
  QIT_DECLARE(L2StagingSm, Qit::PtrInterface, "KeldaL2::L2StagingSm", KELDA_L2_STAGING_SM_ATTRS)
#undef KELDA_L2_STAGING_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()

  // Builds the machine (which replays what the records already hold) and switches its notification on.
  static Qit::Ptr<L2StagingSm> L2StagingSmIs(KeldaL2Agent* agent, Qit::Ptr<L2xStagingConfig const> const& l2x,
                                             Qit::Ptr<L2mcStagingConfig const> const& l2mc,
                                             Qit::Ptr<L2StagingStatus> const& status);
  // All three records must be given.
  L2StagingSm(KeldaL2Agent* agent, Qit::Ptr<L2xStagingConfig const> const& l2x,
              Qit::Ptr<L2mcStagingConfig const> const& l2mc, Qit::Ptr<L2StagingStatus> const& status);
  ~L2StagingSm() override;

  KeldaL2Agent* agent() const { return agent_; }

  void hasNotificationActiveIs(bool active) override;
  void qitDoZombieReactors(bool zombie) override;

  // Sets `initialized` and replays everything the records hold.
  void handleInitialized();

  void handleL2xStagedModId(KeldaCentral::ModId modId);
  void handleL2xStagedModId();
  void handleL2mcStagedModId(KeldaCentral::ModId modId);
  void handleL2mcStagedModId();
  void handleRecoveredMcastMacAddr(Bridging::MacVlanPair const& key);
  void handleRecoveredMcastMacAddr();
  void handleL2xAllPreInitModulesRcvd();
  void handleL2xAllDepStagesComplete();
  void handleL2xStagingComplete();
  void handleL2mcIdAllRecoveredFromL2x();
  void handleL2mcAllPreInitModulesRcvd();
  void handlePrivateVlanLibSmInitDone();
  void handleL2mcAllDepStagesComplete();
  void handleL2mcStagingComplete();
  void maybeSetL2xStagingComplete();
  void maybeSetL2mcStagingComplete();

 private:
  KeldaL2Agent* agent_;
};

// Watches the L2X record for the machine. Re-pointed at another record, it replays the record's flags.
class L2StagingSm::QitL2xStagingConfig : public L2xStagingConfig::NotifieeConst {
 public:
  QitL2xStagingConfig(Qit::Ptr<L2xStagingConfig const> const& record, L2StagingSm* sm);
  ~QitL2xStagingConfig() override;

  L2StagingSm* l2StagingSm() const { return sm_; }
  void l2StagingSmIs(L2StagingSm* sm) { sm_ = sm; }

  using L2xStagingConfig::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) override;

  void onStagedModId(KeldaCentral::ModId modId) override;
  void onAllPreInitModulesRcvd() override;
  void onRecoveredMcastMacAddr(Bridging::MacVlanPair const& key) override;
  void onL2mcIdAllRecoveredFromL2x() override;
  void onAllDepStagesComplete() override;
  void onStagingComplete() override;

 private:
  L2StagingSm* sm_;
};

// Watches the L2MC record for the machine. Re-pointed at another record, it replays the record's flags.
class L2StagingSm::QitL2mcStagingConfig : public L2mcStagingConfig::NotifieeConst {
 public:
  QitL2mcStagingConfig(Qit::Ptr<L2mcStagingConfig const> const& record, L2StagingSm* sm);
  ~QitL2mcStagingConfig() override;

  L2StagingSm* l2StagingSm() const { return sm_; }
  void l2StagingSmIs(L2StagingSm* sm) { sm_ = sm; }

  using L2mcStagingConfig::NotifieeConst::notifierIs;
  void notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) override;

  void onStagedModId(KeldaCentral::ModId modId) override;
  void onAllPreInitModulesRcvd() override;
  void onPrivateVlanLibSmInitDone() override;
  void onAllDepStagesComplete() override;
  void onStagingComplete() override;

 private:
  L2StagingSm* sm_;
};

}  // namespace KeldaL2
