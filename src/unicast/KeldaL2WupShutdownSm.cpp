#include "unicast/KeldaL2WupShutdownSm.h"

#include "KeldaCommon/L2ModDmaDrv.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle handle("KeldaL2WupSm", false);
  return handle;
}

constexpr char const* dmaDriverShutdownStage = "DmaDriverShutdown";

}  // namespace

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2WupShutdownSm, "KeldaL2::L2WupShutdownSm", "Qit::PtrInterface")

Qit::Ptr<L2WupShutdownSm> L2WupShutdownSm::L2WupShutdownSmIs(
    Qit::Ptr<AgentBase::StagesHelper> const& shutdownStagesHelper,
    Qit::Ptr<Wup::DebugConfig const> const& debugConfig,
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) {
  Qit::Ptr<L2WupShutdownSm> sm = new L2WupShutdownSm(shutdownStagesHelper, debugConfig, fcsd);
  sm->hasNotificationActiveIs(true);
  return sm;
}

Qit::Ptr<L2WupShutdownSm> l2WupShutdownSmFactory(
    Qit::Ptr<AgentBase::StagesHelper> const& shutdownStagesHelper,
    Qit::Ptr<Wup::DebugConfig const> const& debugConfig,
    Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) {
  return L2WupShutdownSm::L2WupShutdownSmIs(shutdownStagesHelper, debugConfig, fcsd);
}

L2WupShutdownSm::L2WupShutdownSm(Qit::Ptr<AgentBase::StagesHelper> const& shutdownStagesHelper,
                                 Qit::Ptr<Wup::DebugConfig const> const& debugConfig,
                                 Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd)
    : shutdownStagesHelper_(shutdownStagesHelper), debugConfig_(debugConfig), fcsd_(fcsd) {
  handleInitialized();
}

void L2WupShutdownSm::handleInitialized() {
  QTRACE(_defaultTraceHandle(), 1, "void KeldaL2::L2WupShutdownSm::handleInitialized()");
  QIT_ASSERT(!initialized());
  initializedIs(true);
}

void L2WupShutdownSm::doDmaDriverShutdown() {
  QTRACE(_defaultTraceHandle(), 2, "void KeldaL2::L2WupShutdownSm::doDmaDriverShutdown()");
  if (!initialized()) return;
  // Without a stages helper no stage can be in progress; without common data there is no module to mark.
  if (!shutdownStagesHelper_ || !shutdownStagesHelper_->stageInProgress(dmaDriverShutdownStage)) return;
  if (fcsd_) {
    for (auto it = fcsd_->keldaModIdToCoprocessorIdIteratorConst(); it; ++it) {
      KeldaCommon::L2ModDmaDrv::setDevOperStatus(it.key().value(), false, true);
    }
  }
  QTRACE(_defaultTraceHandle(), 0, "L2 Mod driver shutdown complete");
  shutdownStagesHelper_->doStageComplete(dmaDriverShutdownStage);
}

}  // namespace KeldaL2
