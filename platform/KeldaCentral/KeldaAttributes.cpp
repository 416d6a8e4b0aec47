/*
 * Keeps one attribute record per chip in a list searched in order, next to an aggregate record,
 * and counts additions and removals in chipRecordChanges_.
 */
#include "KeldaCentral/KeldaAttributes.h"

namespace KeldaCentral {

ChipAttributes const* KeldaAttributes::ownChip(ChipInfo const& info) const {
  for (auto const& [key, rec] : chips_) {
    if (key == info) return rec.get();
  }
  return nullptr;
}

ChipAttributes const* KeldaAttributes::chip(ChipInfo const& info) const {
  ChipAttributes const* rec = ownChip(info);
  // An unknown chip reads as the shared none_ record, so callers get no null; hasChip tells the
  // two apart.
  return rec != nullptr ? rec : &none_;
}

bool KeldaAttributes::hasChip(ChipInfo const& info) const { return ownChip(info) != nullptr; }

ChipAttributes* KeldaAttributes::chipIs(ChipInfo const& info) {
  for (auto& [key, rec] : chips_) {
    if (key == info) return rec.get();
  }
  chips_.emplace_back(info, std::make_unique<ChipAttributes>());
  ++chipRecordChanges_;
  return chips_.back().second.get();
}

// Destroys the record, so pointers obtained for this chip become invalid; an unknown chip changes
// nothing, not even the counter.
void KeldaAttributes::chipDel(ChipInfo const& info) {
  for (auto it = chips_.begin(); it != chips_.end(); ++it) {
    if (it->first == info) {
      chips_.erase(it);
      ++chipRecordChanges_;
      return;
    }
  }
}

void KeldaAttributes::reset() {
  aggr_ = ChipAttributes();
  chips_.clear();
  ++chipRecordChanges_;
  recircSupported_ = false;
}

constinit KeldaAttributes detail::keldaAttributes;

}  // namespace KeldaCentral
