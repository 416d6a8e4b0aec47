/*
 * Keeps coprocessors in a map by name and tells the watcher the name alone, once the map has
 * changed, so a callback that looks the name up finds the new value, or nothing after a removal.
 */
#include "SchanAccel/CoprocessorStatus.h"

namespace SchanAccel {

std::ostream& operator<<(std::ostream& os, Coprocessor const& cop) {
  return os << "Coprocessor(" << cop.name() << ", " << cop.copId() << ", " << cop.fapmask() << ")";
}

Qit::Ptr<CoprocessorStatus> CoprocessorStatus::coprocessorStatusIs(Qit::Name const& name) {
  return new CoprocessorStatus(name);
}

Coprocessor CoprocessorStatus::coprocessor(Qit::String8 const& name) const {
  auto it = coprocessors_.find(name);
  return it == coprocessors_.end() ? Coprocessor() : it->second;
}

void CoprocessorStatus::coprocessorIs(Coprocessor const& cop) {
  auto it = coprocessors_.find(cop.name());
  // Setting an equal value again is silent; a new id or chip mask under a known name overwrites
  // the entry and is reported.
  if (it != coprocessors_.end() && it->second == cop) return;
  coprocessors_[cop.name()] = cop;
  if (watcher_ != nullptr) watcher_->onCoprocessor(cop.name());
}

void CoprocessorStatus::coprocessorDel(Qit::String8 const& name) {
  if (coprocessors_.erase(name) == 0) return;
  if (watcher_ != nullptr) watcher_->onCoprocessor(name);
}

}  // namespace SchanAccel
