// KeldaL2::PortType: the kind of a MAC destination.
//
// The MAC address state machine derives it from the destination interface; the MAC command and the S-channel
// insert command carry it; the builder of chip L2 entries chooses from it how the destination is encoded (a
// discarding entry for `dropPort`, the trunk group for `trunkPort`, ...). A 32-bit enumeration; its text form
// is its name between single quotes, and a value without a name prints as 'PortType(%d)'.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Qit/Types.h"

namespace KeldaL2 {

enum class PortType : std::uint32_t {
  fpPort = 0,      // a port of a chip module, given by module id and port number
  trunkPort = 1,   // a LAG (trunk group)
  cpuPort = 2,     // the CPU port
  vxlanPort = 3,   // a VXLAN tunnel interface (a virtual port)
  dropPort = 4,    // no interface: the entry discards
  recircPort = 5,  // a recirculation port-channel
  fabricPort = 6,  // a fabric interface
};

// The enumerator's name; "PortType(%d)" for a value without one.
std::string stringValue(PortType v);
// The bare name, without quotes.
std::ostream& operator<<(std::ostream& os, PortType v);
// The text form: the name between single quotes.
Qit::String8 valueToStrep(PortType v);

// The kind of a name (exactly, case included) or of a number 0 to 6; anything else is a Qit::RangeException
// with the text "PortType".
PortType PortTypeInstance(Qit::String8 const& name);
PortType PortTypeInstance(unsigned number);
// Reads one quoted name from the text form, advancing `pos`; the pointer only selects the overload.
PortType sequenceToValue(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end, PortType*);

}  // namespace KeldaL2
