/*
 * Keeps one slot per chip, a device and a detached flag, and derives from them whether the chip is
 * attached. Both setters compare that state before and after their change and notify observers
 * only when it flips, with the slot already updated.
 */
#include "SchanAccel/SchanDevice.h"

#include <algorithm>

#include "Qit/Assert.h"

namespace SchanAccel {

SchanDeviceRegistry& SchanDeviceRegistry::instance() {
  static SchanDeviceRegistry registry;
  return registry;
}

void SchanDeviceRegistry::deviceIs(std::uint32_t fapId, SchanDevice* device) {
  QIT_ASSERT(fapId < fapIds);
  Slot& slot = slots_[fapId];
  bool const wasAttached = attached(fapId);
  slot.device = device;
  // Clears an earlier detach even when the device is being removed. Swapping one device for
  // another on an attached chip leaves the state attached, so observers hear nothing.
  slot.detached = false;
  bool const isAttached = attached(fapId);
  if (wasAttached != isAttached) notify(fapId, isAttached);
}

SchanDevice* SchanDeviceRegistry::device(std::uint32_t fapId) const {
  return fapId < fapIds ? slots_[fapId].device : nullptr;
}

void SchanDeviceRegistry::detachedIs(std::uint32_t fapId, bool detached) {
  QIT_ASSERT(fapId < fapIds);
  bool const wasAttached = attached(fapId);
  // Without a device the chip is unattached either way, so the flag changes silently.
  slots_[fapId].detached = detached;
  bool const isAttached = attached(fapId);
  if (wasAttached != isAttached) notify(fapId, isAttached);
}

bool SchanDeviceRegistry::attached(std::uint32_t fapId) const {
  return fapId < fapIds && slots_[fapId].device != nullptr && !slots_[fapId].detached;
}

void SchanDeviceRegistry::observerIs(Observer* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void SchanDeviceRegistry::observerDel(Observer* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void SchanDeviceRegistry::notify(std::uint32_t fapId, bool attached) {
  // Observers may come and go while they are told; each one still registered is told once.
  std::vector<Observer*> const snapshot = observers_;
  // Looking each one up again skips an observer removed by an earlier callback; one added
  // meanwhile is not in the copy and first hears of the next change.
  for (Observer* observer : snapshot) {
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
      observer->onCoprocessorAttached(fapId, attached);
    }
  }
}

}  // namespace SchanAccel
