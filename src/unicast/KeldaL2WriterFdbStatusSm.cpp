#include "unicast/KeldaL2WriterFdbStatusSm.h"

QIT_DEFINE_PLAIN_TYPE(KeldaL2::WriterFdbStatusSm, "KeldaL2::WriterFdbStatusSm", "Bridging::WriterFdbStatusSm")

namespace KeldaL2 {

Qit::Ptr<WriterFdbStatusSm> WriterFdbStatusSm::WriterFdbStatusSmIs(
    Qit::Ptr<Bridging::Status const> const& status, Qit::Ptr<Quill::Bridging::Status> const& quillStatus) {
  Qit::Ptr<WriterFdbStatusSm> sm = new WriterFdbStatusSm(status, quillStatus);
  sm->hasNotificationActiveIs(true);
  return sm;
}

WriterFdbStatusSm::WriterFdbStatusSm(Qit::Ptr<Bridging::Status const> const& status,
                                     Qit::Ptr<Quill::Bridging::Status> const& quillStatus)
    : Bridging::WriterFdbStatusSm(status, quillStatus) {}

void WriterFdbStatusSm::handleInitialized() { initializedIs(true); }

// The framework's overrides: passed on unless the value does not change.
void WriterFdbStatusSm::hasNotificationActiveIs(bool active) {
  if (active == hasNotificationActive()) return;
  Bridging::WriterFdbStatusSm::hasNotificationActiveIs(active);
}

void WriterFdbStatusSm::qitDoZombieReactors(bool zombie) {
  if (zombie == zombie_) return;
  zombie_ = zombie;
  Bridging::WriterFdbStatusSm::qitDoZombieReactors(zombie);
}

}  // namespace KeldaL2
