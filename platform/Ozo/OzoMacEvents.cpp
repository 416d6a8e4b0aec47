/*
 * Passes each MAC event synchronously to one process-wide listener, or drops it.
 */
#include "Ozo/OzoMacEvents.h"

#include <utility>

namespace OzoHelper {

namespace {
// Built on first use, so a listener can be installed even during static initialization.
MacEventListener& listener() {
  static MacEventListener l;
  return l;
}
}  // namespace

void newMacEventIs(Ozo::OzoEvent const& event) {
  if (listener()) listener()(event);
}

bool macEventListened() { return bool(listener()); }

void macEventListenerIs(MacEventListener l) { listener() = std::move(l); }

}  // namespace OzoHelper
