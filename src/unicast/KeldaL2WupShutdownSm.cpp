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
                                 Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData> const& fcsd) {
  shutdownStagesHelperIs(shutdownStagesHelper);
  debugConfigIs(debugConfig);
  fcsdIs(fcsd);
  handleInitialized();
}

Qit::Ptr<L2WupShutdownSm> L2WupShutdownSm::qitConstruct(Qit::GenericIf::List const& list) {
  static constexpr char const* params[] = {"shutdownStagesHelper", "debugConfig", "fcsd"};
  Qit::Reflect::NamedListArgs const a(list, "L2WupShutdownSm", params);
  // Read in order, so that the first argument that does not fit is the one named.
  auto const helper = a.at<Qit::Ptr<AgentBase::StagesHelper>>(0);
  auto const debugConfig = a.at<Qit::Ptr<Wup::DebugConfig const>>(1);
  auto const fcsd = a.at<Qit::Ptr<KeldaCentral::FeatureAgentCommonSmData>>(2);
  return l2WupShutdownSmFactory(helper, debugConfig, fcsd);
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
  if (!shutdownStagesHelper() || !shutdownStagesHelper()->stageInProgress(dmaDriverShutdownStage)) return;
  if (fcsd()) {
    for (auto it = fcsd()->keldaModIdToCoprocessorIdIteratorConst(); it; ++it) {
      KeldaCommon::L2ModDmaDrv::setDevOperStatus(it.key().value(), false, true);
    }
  }
  QTRACE(_defaultTraceHandle(), 0, "L2 Mod driver shutdown complete");
  shutdownStagesHelper()->doStageComplete(dmaDriverShutdownStage);
}

}  // namespace KeldaL2
