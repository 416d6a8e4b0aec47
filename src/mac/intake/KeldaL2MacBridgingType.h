// The bridging entry type that a chip L2 event stands for.
//
// A VFI-keyed event (key type 3) is a VXLAN entry behind a remote tunnel endpoint (8, or 9 when static),
// unless the chips forward through VFIs and the event's interface is not the tunnel interface "Vxlan1":
// then it is an edge entry like every VLAN-keyed one (0, or 4 when static). The batcher keys its events by
// this (a remote entry is a key of its own), and the learn handler chooses the entry's type by it.
#pragma once

#include "KeldaCentral/KeldaAttributes.h"
#include "Records/Bridging.h"
#include "types/KeldaL2MacEvent.h"

namespace KeldaL2 {

// The key type of an entry keyed by MAC and VFI; every other value is a VLAN key.
inline constexpr std::uint8_t vfiKeyType = 3;

inline Bridging::EntryType getMacBridgingType(MacEvent const& event) {
  bool const remote =
      event.keyType() == vfiKeyType && (!KeldaCentral::keldaAttributes()->aggrChip()->vfiForwarding() ||
                                        event.port().stringValue() == "Vxlan1");
  if (remote) return event.staticEntry() ? Bridging::configuredRemoteMac : Bridging::learnedRemoteMac;
  return event.staticEntry() ? Bridging::configuredStaticMac : Bridging::learnedDynamicMac;
}

}  // namespace KeldaL2
