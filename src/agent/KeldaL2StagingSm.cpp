/*
 * Decides when L2 staging is finished, separately for the l2x and the l2mc tables, and elects the
 * reference chip for l2x. Two input records report chip stages and flags through their reactors;
 * the handlers turn these into candidate and pending sets in a shared status record, and
 * completion is tested when a set shrinks or a flag is up. On completion the status flag is set
 * first and then the matching sub-agent is told. Construction replays what the records already
 * hold, so the machine can start before or after its inputs are filled.
 */
#include "agent/KeldaL2StagingSm.h"

#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "Quill/Kimbo.h"
#include "agent/KeldaL2Agent.h"

namespace KeldaL2 {

namespace {

Qit::TraceHandle& _defaultTraceHandle() {
  static Qit::TraceHandle handle("KeldaL2Agent", false);
  return handle;
}

#define KELDA_L2_STAGING_TRACE(text) QTRACE(_defaultTraceHandle(), 5, text)

using Stage = StagedModId::Stage;

}  // namespace

QIT_DEFINE_PLAIN_TYPE(KeldaL2::L2StagingSm, "KeldaL2::L2StagingSm", "Qit::PtrInterface")

// ---- reactors ----

L2StagingSm::QitL2xStagingConfig::QitL2xStagingConfig(Qit::Ptr<L2xStagingConfig const> const& record,
                                                      L2StagingSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  // Calls the base's setter by name, which skips the replay in this class's own `notifierIs`. The
  // replay would reach handlers that assert `initialized()`, which is not yet true while the
  // machine is being built; `handleInitialized` reads the record instead.
  L2xStagingConfig::NotifieeConst::notifierIs(record);
}

L2StagingSm::QitL2xStagingConfig::~QitL2xStagingConfig() = default;

void L2StagingSm::QitL2xStagingConfig::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) {
  // Setting the same record again is a no-op and must not repeat the replay.
  if (record.ptr() == qitNotifier()) return;
  L2xStagingConfig::NotifieeConst::notifierIs(record);
  // A new record: replay its flags (not its chips), as long as the machine is not going.
  if (!notifier()) return;
  // Tested again before each step, because a handler calls out to the agent and may leave this
  // reactor a zombie or without its machine.
  if (qitZombie() || !sm_) return;
  sm_->handleL2xAllPreInitModulesRcvd();
  if (qitZombie() || !sm_) return;
  sm_->handleL2xStagingComplete();
  if (qitZombie() || !sm_) return;
  sm_->handleL2xAllDepStagesComplete();
  if (qitZombie() || !sm_) return;
  sm_->handleL2mcIdAllRecoveredFromL2x();
}

void L2StagingSm::QitL2xStagingConfig::onStagedModId(KeldaCentral::ModId modId) {
  if (sm_) sm_->handleL2xStagedModId(modId);
}
void L2StagingSm::QitL2xStagingConfig::onAllPreInitModulesRcvd() {
  if (sm_) sm_->handleL2xAllPreInitModulesRcvd();
}
// Only the key arrives; the handler looks the entry up again and so acts on its present value, or
// on its absence.
void L2StagingSm::QitL2xStagingConfig::onRecoveredMcastMacAddr(Bridging::MacVlanPair const& key) {
  if (sm_) sm_->handleRecoveredMcastMacAddr(key);
}
// The flag sits in the l2x record but is a condition of l2mc completion, so it leads to the l2mc
// test.
void L2StagingSm::QitL2xStagingConfig::onL2mcIdAllRecoveredFromL2x() {
  if (sm_) sm_->handleL2mcIdAllRecoveredFromL2x();
}
void L2StagingSm::QitL2xStagingConfig::onAllDepStagesComplete() {
  if (sm_) sm_->handleL2xAllDepStagesComplete();
}
void L2StagingSm::QitL2xStagingConfig::onStagingComplete() {
  if (sm_) sm_->handleL2xStagingComplete();
}

L2StagingSm::QitL2mcStagingConfig::QitL2mcStagingConfig(Qit::Ptr<L2mcStagingConfig const> const& record,
                                                        L2StagingSm* sm)
    : NotifieeConst(sm), sm_(sm) {
  L2mcStagingConfig::NotifieeConst::notifierIs(record);
}

L2StagingSm::QitL2mcStagingConfig::~QitL2mcStagingConfig() = default;

// Same pattern as the l2x reactor: replay the flags of a new record and test for a zombie between
// steps. The chips of a new record are not replayed here either.
void L2StagingSm::QitL2mcStagingConfig::notifierIs(Qit::Ptr<Qit::PtrInterface const> const& record) {
  if (record.ptr() == qitNotifier()) return;
  L2mcStagingConfig::NotifieeConst::notifierIs(record);
  if (!notifier()) return;
  if (qitZombie() || !sm_) return;
  sm_->handleL2mcAllPreInitModulesRcvd();
  if (qitZombie() || !sm_) return;
  sm_->handlePrivateVlanLibSmInitDone();
  if (qitZombie() || !sm_) return;
  sm_->handleL2mcStagingComplete();
  if (qitZombie() || !sm_) return;
  sm_->handleL2mcAllDepStagesComplete();
}

void L2StagingSm::QitL2mcStagingConfig::onStagedModId(KeldaCentral::ModId modId) {
  if (sm_) sm_->handleL2mcStagedModId(modId);
}
void L2StagingSm::QitL2mcStagingConfig::onAllPreInitModulesRcvd() {
  if (sm_) sm_->handleL2mcAllPreInitModulesRcvd();
}
void L2StagingSm::QitL2mcStagingConfig::onPrivateVlanLibSmInitDone() {
  if (sm_) sm_->handlePrivateVlanLibSmInitDone();
}
void L2StagingSm::QitL2mcStagingConfig::onAllDepStagesComplete() {
  if (sm_) sm_->handleL2mcAllDepStagesComplete();
}
void L2StagingSm::QitL2mcStagingConfig::onStagingComplete() {
  if (sm_) sm_->handleL2mcStagingComplete();
}

// ---- the machine ----

Qit::Ptr<L2StagingSm> L2StagingSm::L2StagingSmIs(KeldaL2Agent* agent,
                                                 Qit::Ptr<L2xStagingConfig const> const& l2x,
                                                 Qit::Ptr<L2mcStagingConfig const> const& l2mc,
                                                 Qit::Ptr<L2StagingStatus> const& status) {
  Qit::Ptr<L2StagingSm> sm = new L2StagingSm(agent, l2x, l2mc, status);
  // Notifications go on only after the constructor has read the records' present state.
  sm->hasNotificationActiveIs(true);
  return sm;
}

L2StagingSm::L2StagingSm(KeldaL2Agent* agent, Qit::Ptr<L2xStagingConfig const> const& l2x,
                         Qit::Ptr<L2mcStagingConfig const> const& l2mc,
                         Qit::Ptr<L2StagingStatus> const& status)
    : agent_(agent) {
  QIT_ASSERT(l2x);
  QIT_ASSERT(l2mc);
  QIT_ASSERT(status);
  // All three records must be set before `handleInitialized`, whose handlers dereference them
  // without a test.
  l2xStagingConfigIs(l2x);
  l2mcStagingConfigIs(l2mc);
  l2StagingStatusIs(status);
  handleInitialized();
}

L2StagingSm::~L2StagingSm() {
  if (auto const& r = l2xStagingConfigReactor()) {
    // The reactors are silenced before their back pointers are cleared, and with a null pointer a
    // late callback does nothing. The reactor may be held elsewhere, so it cannot be relied on to
    // end with the machine.
    r->qitDoZombieReactors(true);
    r->l2StagingSmIs(nullptr);
  }
  if (auto const& r = l2mcStagingConfigReactor()) {
    r->qitDoZombieReactors(true);
    r->l2StagingSmIs(nullptr);
  }
}

void L2StagingSm::hasNotificationActiveIs(bool active) {
  Qit::PtrInterface::hasNotificationActiveIs(active);
  if (auto const& r = l2xStagingConfigReactor()) r->hasNotificationActiveIs(active);
  if (auto const& r = l2mcStagingConfigReactor()) r->hasNotificationActiveIs(active);
}

void L2StagingSm::qitDoZombieReactors(bool zombie) {
  Qit::PtrInterface::qitDoZombieReactors(zombie);
  if (auto const& r = l2xStagingConfigReactor()) r->qitDoZombieReactors(zombie);
  if (auto const& r = l2mcStagingConfigReactor()) r->qitDoZombieReactors(zombie);
}

void L2StagingSm::handleInitialized() {
  KELDA_L2_STAGING_TRACE("L2StagingSm::handleInitialized");
  // Must come first, since the handlers below assert it.
  initializedIs(true);
  // Goes ahead of the chips: if the record is already complete, the status is marked complete here
  // and each chip report below returns early.
  handleL2xStagingComplete();
  // Runs before the flag handlers so that a chip already listed as a candidate can still be
  // elected. Once those handlers declare l2x staging complete, chip reports are ignored.
  handleL2xStagedModId();
  handleL2xAllPreInitModulesRcvd();
  handleRecoveredMcastMacAddr();
  handleL2xAllDepStagesComplete();
  handleL2mcStagingComplete();
  handleL2mcIdAllRecoveredFromL2x();
  handleL2mcStagedModId();
  handlePrivateVlanLibSmInitDone();
  handleL2mcAllPreInitModulesRcvd();
  handleL2mcAllDepStagesComplete();
}

// ---- per-chip reports ----

void L2StagingSm::handleL2xStagedModId(KeldaCentral::ModId modId) {
  QIT_ASSERT_TEXT(!modId.isNull(), "null modId");
  L2xStagingConfig const& l2x = *l2xStagingConfig();
  L2StagingStatus& status = *l2StagingStatus();
  StagedModId const staged = l2x.stagedModId(modId);
  KELDA_L2_STAGING_TRACE("handleL2xStagedModId ModId " << modId << " stage: " << staged.stage());
  // Completion freezes the election: later chip reports change neither the reference nor the
  // candidates.
  if (status.l2xStagingComplete()) {
    KELDA_L2_STAGING_TRACE("handleL2xStagedModId l2x staging is already complete");
    return;
  }
  switch (staged.stage()) {
    case Stage::uninitialized:
      KELDA_L2_STAGING_TRACE("handleL2xStagedModId ModId "
                             << modId << " is not qualified for the l2x table reference");
      // Clearing the reference lets the next candidate that initializes take its place.
      if (status.l2xReferenceModId() == modId) {
        KELDA_L2_STAGING_TRACE("handleL2xStagedModId the elected l2x reference modId " << modId
                                                                                       << " gets deleted");
        status.l2xReferenceModIdIs(KeldaCentral::ModId());
      }
      status.l2xCandidateModIdDel(modId);
      // The removed chip may have been the last one staging was waiting for.
      maybeSetL2xStagingComplete();
      return;
    case Stage::unknown:
      if (l2x.allPreInitModulesRcvd() && l2x.allDepStagesComplete()) return;  // too late to be a candidate
      KELDA_L2_STAGING_TRACE("handleL2xStagedModId ModId "
                             << modId << " is added as a reference candidate for l2x table");
      // From here the chip holds back completion by the flags until it reports `initialized` or
      // `uninitialized`.
      status.l2xCandidateModIdIs(modId, true);
      return;
    case Stage::initialized:
      if (!status.l2xCandidateModId(modId)) {
        KELDA_L2_STAGING_TRACE("handleL2xStagedModId ModId " << modId << " not a candidate");
        return;
      }
      // The first candidate to initialize wins; later ones only leave the set.
      if (status.l2xReferenceModId().isNull()) {
        KELDA_L2_STAGING_TRACE("handleL2xStagedModId ModId " << modId
                                                             << " elected as the reference for l2x table");
        status.l2xReferenceModIdIs(modId);
      }
      // The removal has to precede the test below, which requires an empty set.
      status.l2xCandidateModIdDel(modId);
      maybeSetL2xStagingComplete();
      return;
  }
  // Each case above returns, so this is reached only with a stage value outside the three.
  QIT_ASSERT_TEXT(false, "invalid stagedModId");
}

// Counterpart of the l2x handler without an election: the set lists only the chips whose l2mc
// shadow is still awaited, and a chip leaves it on `initialized` or `uninitialized`.
void L2StagingSm::handleL2mcStagedModId(KeldaCentral::ModId modId) {
  QIT_ASSERT_TEXT(!modId.isNull(), "null modId");
  L2mcStagingConfig const& l2mc = *l2mcStagingConfig();
  L2StagingStatus& status = *l2StagingStatus();
  StagedModId const staged = l2mc.stagedModId(modId);
  KELDA_L2_STAGING_TRACE("handleL2mcStagedModId ModId " << modId << " stage: " << staged.stage());
  if (status.l2mcStagingComplete()) {
    KELDA_L2_STAGING_TRACE("handleL2mcStagedModId l2mc staging is already complete");
    return;
  }
  switch (staged.stage()) {
    case Stage::uninitialized:
      KELDA_L2_STAGING_TRACE("handleL2mcStagedModId ModId " << modId << "'s l2mc shadow is not initialized");
      status.l2mcShadowRecoveringModIdDel(modId);
      maybeSetL2mcStagingComplete();
      return;
    case Stage::unknown:
      if (l2mc.allPreInitModulesRcvd() && l2mc.allDepStagesComplete()) return;  // too late to wait for
      KELDA_L2_STAGING_TRACE("handleL2mcStagedModId ModId "
                             << modId << " is added to the pending list for l2mc shadow recovery");
      status.l2mcShadowRecoveringModIdIs(modId, true);
      return;
    case Stage::initialized:
      // Only a chip that was being waited for can change the outcome, so the completion test is
      // skipped for others.
      if (status.l2mcShadowRecoveringModId(modId)) {
        status.l2mcShadowRecoveringModIdDel(modId);
        maybeSetL2mcStagingComplete();
        return;
      }
      KELDA_L2_STAGING_TRACE("handleL2mcStagedModId ModId " << modId
                                                            << " not pending for l2mc shadow recovery");
      return;
  }
  QIT_ASSERT_TEXT(false, "invalid stagedModId");
}

void L2StagingSm::handleL2xStagedModId() {
  QIT_ASSERT(initialized());
  // Feeds the chips already in the record through the same handler that later notifications use.
  // The handler writes to the status record, not to the one being iterated.
  for (auto it = l2xStagingConfig()->stagedModIdIteratorConst(); it; ++it) handleL2xStagedModId(it.key());
}

void L2StagingSm::handleL2mcStagedModId() {
  QIT_ASSERT(initialized());
  for (auto it = l2mcStagingConfig()->stagedModIdIteratorConst(); it; ++it) handleL2mcStagedModId(it.key());
}

// ---- recovered multicast MAC entries ----

void L2StagingSm::handleRecoveredMcastMacAddr(Bridging::MacVlanPair const& key) {
  McastMacAddrInfo const none;
  McastMacAddrInfo const info = l2xStagingConfig()->recoveredMcastMacAddr(key);
  if (info == none) return;  // the entry was removed: nothing to copy
  // The table may be absent; the multicast id is still recorded below.
  if (McastMacAddrStatus* table = agent()->mcastMacAddrStatus().ptr()) {
    McastMacAddrInfo published;
    try {
      // Reading the published entry can throw on corrupted data. The corruption is reported and
      // the entry then treated as absent, so the recovered value replaces it.
      published = table->mcastMacAddr(key);
    } catch (Kimbo::CorruptionDetectedException const& e) {
      table->corruptionDetected(e.msg());
      published = none;
    }
    // Only fills a gap: an entry already published wins over the recovered one.
    if (published == none) table->mcastMacAddrIs(info);
  }
  // Recorded whether or not the table took the entry, as the id was in use either way.
  l2StagingStatus()->recoveredMcastIdIs(info.mcastId(), true);
}

void L2StagingSm::handleRecoveredMcastMacAddr() {
  QIT_ASSERT(initialized());
  for (auto it = l2xStagingConfig()->recoveredMcastMacAddrIteratorConst(); it; ++it)
    handleRecoveredMcastMacAddr(it.key());
}

// ---- completion ----

void L2StagingSm::maybeSetL2xStagingComplete() {
  // Two routes lead to completion: the record says so itself, or both flags are up and no
  // candidate is left. An empty candidate set alone is not enough, since chips may still be on
  // their way.
  L2xStagingConfig const& l2x = *l2xStagingConfig();
  L2StagingStatus& status = *l2StagingStatus();
  bool const complete = l2x.stagingComplete() || (l2x.allPreInitModulesRcvd() && l2x.allDepStagesComplete() &&
                                                  status.l2xCandidateModIdSize() == 0);
  if (!complete) return;
  KELDA_L2_STAGING_TRACE("maybeSetL2xStagingComplete l2x Staging is complete");
  // Set before the agent is told, so a chip report arriving during that call already finds staging
  // complete. This machine never sets the flag back to false.
  status.l2xStagingCompleteIs(true);
  QIT_ASSERT(agent()->unicastAgent());
  agent()->unicastAgent()->l2xStagingCompleteIs(true);
}

void L2StagingSm::maybeSetL2mcStagingComplete() {
  // The second route needs conditions from both records: the three l2mc flags, the l2x record's
  // word that the ids are recovered, and no chip still pending. With four flags up and one chip
  // pending the answer is still no; that chip's report then triggers the final test.
  L2mcStagingConfig const& l2mc = *l2mcStagingConfig();
  L2StagingStatus& status = *l2StagingStatus();
  bool const complete =
      l2mc.stagingComplete() ||
      (l2mc.allPreInitModulesRcvd() && l2mc.privateVlanLibSmInitDone() && l2mc.allDepStagesComplete() &&
       l2xStagingConfig()->l2mcIdAllRecoveredFromL2x() && status.l2mcShadowRecoveringModIdSize() == 0);
  if (!complete) return;
  KELDA_L2_STAGING_TRACE("maybeSetL2mcStagingComplete l2mc Staging is complete");
  status.l2mcStagingCompleteIs(true);
  QIT_ASSERT(agent()->multicastAgent());
  agent()->multicastAgent()->l2mcStagingCompleteIs(true);
}

// ---- flags ----

#define KELDA_L2_STAGING_FLAG_HANDLER(handler, record, flag, action) \
  void L2StagingSm::handler() {                                      \
    QIT_ASSERT(initialized());                                       \
    if (!record()->flag()) return;                                   \
    KELDA_L2_STAGING_TRACE("L2StagingSm::" #handler);                \
    action();                                                        \
  }
// Each generated handler returns while its flag is false, so start-up and replay can call them
// unconditionally, and a flag that drops again has no effect. The last argument picks the
// completion test, which can belong to the other table than the record holding the flag.
KELDA_L2_STAGING_FLAG_HANDLER(handleL2xAllPreInitModulesRcvd, l2xStagingConfig, allPreInitModulesRcvd,
                              maybeSetL2xStagingComplete)
KELDA_L2_STAGING_FLAG_HANDLER(handleL2xAllDepStagesComplete, l2xStagingConfig, allDepStagesComplete,
                              maybeSetL2xStagingComplete)
KELDA_L2_STAGING_FLAG_HANDLER(handleL2mcIdAllRecoveredFromL2x, l2xStagingConfig, l2mcIdAllRecoveredFromL2x,
                              maybeSetL2mcStagingComplete)
KELDA_L2_STAGING_FLAG_HANDLER(handleL2mcAllPreInitModulesRcvd, l2mcStagingConfig, allPreInitModulesRcvd,
                              maybeSetL2mcStagingComplete)
KELDA_L2_STAGING_FLAG_HANDLER(handlePrivateVlanLibSmInitDone, l2mcStagingConfig, privateVlanLibSmInitDone,
                              maybeSetL2mcStagingComplete)
KELDA_L2_STAGING_FLAG_HANDLER(handleL2mcAllDepStagesComplete, l2mcStagingConfig, allDepStagesComplete,
                              maybeSetL2mcStagingComplete)
#undef KELDA_L2_STAGING_FLAG_HANDLER

void L2StagingSm::handleL2xStagingComplete() {
  QIT_ASSERT(initialized());
  if (!l2xStagingConfig()->stagingComplete()) return;
  KELDA_L2_STAGING_TRACE("L2StagingSm::handleL2xStagingComplete");
  // The status may already be complete through the flags and an empty candidate set; the sub-agent
  // is then not told a second time from here.
  if (!l2StagingStatus()->l2xStagingComplete()) maybeSetL2xStagingComplete();
  QIT_ASSERT(agent()->bootStagesHelper());
  // Tied to the record's own `stagingComplete` and outside the test above, so the boot stage is
  // reported even if the status was complete before. Completion by the flags alone does not report
  // it.
  agent()->bootStagesHelper()->doStageComplete("L2MacAddrSmReconcile");
}

void L2StagingSm::handleL2mcStagingComplete() {
  QIT_ASSERT(initialized());
  if (!l2mcStagingConfig()->stagingComplete()) return;
  KELDA_L2_STAGING_TRACE("L2StagingSm::handleL2mcStagingComplete");
  // Same split as for l2x: the status is updated only if still open, while the boot stage is
  // reported whenever the record's flag is up.
  if (!l2StagingStatus()->l2mcStagingComplete()) maybeSetL2mcStagingComplete();
  QIT_ASSERT(agent()->bootStagesHelper());
  agent()->bootStagesHelper()->doStageComplete("L2McastSmReconcile");
}

}  // namespace KeldaL2
