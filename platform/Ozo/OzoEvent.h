// Ozo::OzoEvent: the forwarding library's event value.
//
// One event that a chip-specific helper reports to the forwarding library's state machines: what happened
// (`eventType`), on which interface (`portType`, `port`, `tunnelId`), link and fault news (`linkStatus`,
// `faultType`, `advert`) and, for MAC events, the MAC address and VLAN (`host`). Chip families extend it with
// their own decoded fields (KeldaL2::MacEvent). A plain value: copied, compared attribute by attribute,
// printed and parsed in the framework's value text form; no identity, no reactors.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Ozo/OzoTypes.h"
#include "Qit/Enum.h"
#include "Records/Bridging.h"
#include "Records/Interface.h"
#include "Records/Nexo.h"

namespace Ozo {

class OzoEvent {
 public:
  // What an event means to the forwarding library's state machines.
#define OZO_EVENT_TYPES(E) \
  E(ozoEventNone, 0)       \
  E(ozoEventMacLearn, 1)   \
  E(ozoEventMacAge, 2)     \
  E(ozoEventLinkStatus, 3) \
  E(ozoEventLinkFault, 4)  \
  E(ozoEventMacDelete, 5)
  QIT_NESTED_ENUM(OzoEventType, std::uint32_t, "OzoEvent::OzoEventType", OZO_EVENT_TYPES)
#undef OZO_EVENT_TYPES
  // The kind of the event's interface.
#define OZO_PORT_TYPES(E) E(ozoPortTypeEthernet, 0) E(ozoPortTypePortChannel, 1) E(ozoPortTypeVxlan, 2)
  QIT_NESTED_ENUM(PortType, std::uint32_t, "OzoEvent::PortType", OZO_PORT_TYPES)
#undef OZO_PORT_TYPES

  OzoEvent() = default;

  OzoEventType eventType() const { return eventType_; }
  void eventTypeIs(OzoEventType v) { eventType_ = v; }
  PortType portType() const { return portType_; }
  void portTypeIs(PortType v) { portType_ = v; }
  Nexo::IntfId const& port() const { return port_; }
  void portIs(Nexo::IntfId const& v) { port_ = v; }
  std::uint16_t tunnelId() const { return tunnelId_; }
  void tunnelIdIs(std::uint16_t v) { tunnelId_ = v; }
  bool linkStatus() const { return linkStatus_; }
  void linkStatusIs(bool v) { linkStatus_ = v; }
  OzoTypes::FaultType faultType() const { return faultType_; }
  void faultTypeIs(OzoTypes::FaultType v) { faultType_ = v; }
  Bridging::MacVlanPair const& host() const { return host_; }
  void hostIs(Bridging::MacVlanPair const& v) { host_ = v; }
  Interface::AutonegAdvertisement const& advert() const { return advert_; }
  void advertIs(Interface::AutonegAdvertisement const& v) { advert_ = v; }

  bool operator==(OzoEvent const& o) const;
  bool operator!=(OzoEvent const& o) const { return !(*this == o); }

 private:
  // Widest first, so that the members after the name lie without gaps and a default event is made with a
  // few wide stores (an event is made per chip FIFO record); the attributes' order is the accessors'.
  OzoEventType eventType_ = ozoEventNone;
  PortType portType_ = ozoPortTypeEthernet;
  Nexo::IntfId port_;
  Bridging::MacVlanPair host_;
  Interface::AutonegAdvertisement advert_;
  OzoTypes::FaultType faultType_ = OzoTypes::FaultType(0);
  std::uint16_t tunnelId_ = 0;
  bool linkStatus_ = false;
};

}  // namespace Ozo
