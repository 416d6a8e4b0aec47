// KeldaL2::L2WupShutdownSm: the layer-2 step of a fast upgrade's "shutdown" stage class.
//
// The unicast agent builds it once its mounts are complete, from its stages helper of class "shutdown", the
// fast-upgrade debug configuration and the feature agents' common data, declares that it takes part in the
// stage "DmaDriverShutdown" and hands that stage's start on to `doDmaDriverShutdown()`. The step marks every
// chip module of the common data (the keys of `keldaModIdToCoprocessorId`) not operational in the L2
// modification DMA driver and then reports its part of the stage complete, in the same call: it arms no
// timer and waits for no answer. It is the counterpart of the unicast agent's chip insertion, which marks a
// module operational in the same driver.
//
// Holds the three inputs (counted) for its life, fixed at construction; the debug configuration is held
// and never read. `initialized` is set once, by the constructor; while it is false the step does nothing.
#pragma once

#include "AgentBase/StagesHelper.h"
#include "KeldaCentral/FeatureAgentCommonSmData.h"
#include "Qit/Attributes.h"
#include "Qit/NamedOperation.h"
#include "Qit/PtrInterface.h"
#include "Qit/QitType.h"
#include "Wup/DebugConfig.h"

namespace KeldaL2 {

class L2WupShutdownSm : public Qit::PtrInterface {
 public:
  // The three inputs are read only (fixed at construction, held counted for the machine's life, released
  // in the reverse order: common data, debug configuration, stages helper).
#define KELDA_L2_WUP_SHUTDOWN_SM_ATTRS(A)                                                  \
  A(RO, shutdownStagesHelper, ShutdownStagesHelper, ::Qit::Ptr<::AgentBase::StagesHelper>) \
  A(RO, debugConfig, DebugConfig, ::Qit::Ptr<::Wup::DebugConfig const>)                    \
  A(RO, fcsd, Fcsd, ::Qit::Ptr<::KeldaCentral::FeatureAgentCommonSmData>)                  \
  A(OPERATION, doDmaDriverShutdown, DoDmaDriverShutdown)                                   \
  A(SCALAR, initialized, Initialized, bool, false)                                         \
  A(OPERATION, handleInitialized, HandleInitialized)
  QIT_DECLARE(L2WupShutdownSm, Qit::PtrInterface, "KeldaL2::L2WupShutdownSm", KELDA_L2_WUP_SHUTDOWN_SM_ATTRS)
#undef KELDA_L2_WUP_SHUTDOWN_SM_ATTRS
  QIT_PLAIN_TYPE_RECORD()
  // The list constructor: "shutdownStagesHelper", "debugConfig", "fcsd", through the exported factory.
  static Qit::Ptr<L2WupShutdownSm> qitConstruct(Qit::GenericIf::List const& list);

  // Builds the machine (which initialises itself) and switches its notification on.
  static Qit::Ptr<L2WupShutdownSm> L2WupShutdownSmIs(
      Qit::Ptr<AgentBase::StagesHelper> const& shutdownStagesHelper,
      Qit::Ptr<Wup::DebugConfig const> const& debugConfig,
      Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);

  L2WupShutdownSm(Qit::Ptr<AgentBase::StagesHelper> const& shutdownStagesHelper,
                  Qit::Ptr<Wup::DebugConfig const> const& debugConfig,
                  Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);

  // The stage step: while the stage "DmaDriverShutdown" is in progress, marks every module not operational
  // and reports the stage complete. Each call while the stage is in progress does it again.
  void doDmaDriverShutdown();
  // The one-time initialisation (the constructor runs it).
  void handleInitialized();
};

// The exported factory: the same as L2WupShutdownSm::L2WupShutdownSmIs.
Qit::Ptr<L2WupShutdownSm> l2WupShutdownSmFactory(
    Qit::Ptr<AgentBase::StagesHelper> const& shutdownStagesHelper,
    Qit::Ptr<Wup::DebugConfig const> const& debugConfig,
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd);

}  // namespace KeldaL2
