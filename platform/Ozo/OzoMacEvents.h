// The forwarding library's intake of MAC events from a chip family: `OzoHelper::newMacEventIs` receives the
// addresses a chip family learned, configured or removed, for the library's own MAC state machine.
//
// That state machine is not part of this host: the stand-in hands each event to the one listener installed
// (a test, the host harness) and drops it when none is. No event is kept.
#pragma once

#include <functional>

#include "Ozo/OzoEvent.h"

namespace OzoHelper {

void newMacEventIs(Ozo::OzoEvent const& event);
// Whether a listener is installed (without one, newMacEventIs drops every event).
bool macEventListened();

using MacEventListener = std::function<void(Ozo::OzoEvent const&)>;
// Installs the listener (an empty one removes it).
void macEventListenerIs(MacEventListener listener);

}  // namespace OzoHelper
