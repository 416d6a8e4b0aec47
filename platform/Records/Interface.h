// The host interface library's basic value types that port status and port events carry: the link status,
// the autonegotiation state and the link partner's autonegotiation advertisement.
//
// Enumerations print by name ("Type(%d)" for a number without one) and read back by name or number; the
// advertisement is a set of capability bits and prints as its number.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace Interface {

enum LinkStatus : std::uint32_t {
  linkUnknown = 0,
  linkDown = 1,
  linkUp = 2,
};

enum AutonegState : std::uint32_t {
  anegStateUnknown = 0,
  anegStateOff = 1,
  anegStateNegotiating = 2,
  anegStateSuccessful = 3,
  anegStateFailed = 4,
};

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

std::string stringValue(LinkStatus v);
std::string stringValue(AutonegState v);
// A name or a decimal number; anything else raises Qit::RangeException.
LinkStatus linkStatusFromString(std::string const& text);
AutonegState autonegStateFromString(std::string const& text);

std::ostream& operator<<(std::ostream& os, LinkStatus v);
std::ostream& operator<<(std::ostream& os, AutonegState v);
std::ostream& operator<<(std::ostream& os, AutonegAdvertisement const& v);

}  // namespace Interface
