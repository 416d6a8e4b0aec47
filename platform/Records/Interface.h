// The host interface library's basic value types that port status and port events carry: the link status,
// the autonegotiation state and the link partner's autonegotiation advertisement.
//
// The enumerations have the framework's names and text forms ('linkUp'; 'LinkStatus(%d)' for a number
// without a name); the advertisement is a set of capability bits and its text form is its number.
#pragma once

#include <cstdint>
#include <ostream>

#include "Qit/Enum.h"
#include "Qit/Strep.h"

namespace Interface {

#define INTERFACE_LINK_STATUSES(E) E(linkUnknown, 0) E(linkDown, 1) E(linkUp, 2)
QIT_ENUM(LinkStatus, std::uint32_t, "LinkStatus", INTERFACE_LINK_STATUSES)
#undef INTERFACE_LINK_STATUSES

#define INTERFACE_AUTONEG_STATES(E) \
  E(anegStateUnknown, 0)            \
  E(anegStateOff, 1) E(anegStateNegotiating, 2) E(anegStateSuccessful, 3) E(anegStateFailed, 4)
QIT_ENUM(AutonegState, std::uint32_t, "AutonegState", INTERFACE_AUTONEG_STATES)
#undef INTERFACE_AUTONEG_STATES

// The capabilities a link partner advertised: one bit per speed, duplex and pause capability.
class AutonegAdvertisement {
 public:
  AutonegAdvertisement() = default;
  explicit AutonegAdvertisement(std::uint32_t capabilities) : capabilities_(capabilities) {}
  std::uint32_t capabilities() const { return capabilities_; }
  friend bool operator==(AutonegAdvertisement const&, AutonegAdvertisement const&) = default;

 private:
  std::uint32_t capabilities_ = 0;
};

Qit::String8 valueToStrep(AutonegAdvertisement const& v);
AutonegAdvertisement sequenceToValue(Qit::StrIt& it, Qit::StrIt const& end, AutonegAdvertisement* out);
std::ostream& operator<<(std::ostream& os, AutonegAdvertisement const& v);

}  // namespace Interface
