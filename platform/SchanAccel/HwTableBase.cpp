/*
 * Holds each table twice, in a map for look-up by name and in a vector for the order of adding,
 * and changes both together.
 */
#include "SchanAccel/HwTableBase.h"

#include <algorithm>

#include "Qit/Assert.h"

namespace SchanAccel {

void HwShadow::tableIs(Qit::Ptr<HwTableBase> const& table) {
  QIT_ASSERT(table);
  auto it = byName_.find(table->name());
  if (it != byName_.end()) {
    // The vector is searched for the old pointer, so this must come before the map entry is
    // overwritten.
    std::replace(order_.begin(), order_.end(), it->second, table);
    it->second = table;
    return;
  }
  byName_.emplace(table->name(), table);
  order_.push_back(table);
}

Qit::Ptr<HwTableBase> HwShadow::table(Qit::String8 const& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void HwShadow::tableDel(Qit::String8 const& name) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return;
  order_.erase(std::remove(order_.begin(), order_.end(), it->second), order_.end());
  byName_.erase(it);
}

}  // namespace SchanAccel
