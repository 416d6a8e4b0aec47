#include "Ozo/OzoEvent.h"

#include "Ozo/OzoNames.h"

namespace OzoTypes {

namespace {
constexpr std::array<char const*, 3> faultTypeNames = {"faultNone", "faultLocal", "faultRemote"};
}  // namespace

std::string stringValue(FaultType v) { return Ozo::names::nameOf(faultTypeNames, "FaultType", v); }
FaultType faultTypeFromString(std::string const& text) {
  return FaultType(Ozo::names::numberOf(faultTypeNames, "FaultType", text));
}
std::ostream& operator<<(std::ostream& os, FaultType v) { return os << stringValue(v); }

}  // namespace OzoTypes

namespace Ozo {

namespace {
constexpr std::array<char const*, 6> eventTypeNames = {"ozoEventNone",       "ozoEventMacLearn",
                                                       "ozoEventMacAge",     "ozoEventLinkStatus",
                                                       "ozoEventLinkFault",  "ozoEventMacDelete"};
constexpr std::array<char const*, 3> portTypeNames = {"ozoPortTypeEthernet", "ozoPortTypePortChannel",
                                                      "ozoPortTypeVxlan"};
}  // namespace

bool OzoEvent::operator==(OzoEvent const& o) const {
  return eventType_ == o.eventType_ && portType_ == o.portType_ && port_ == o.port_ && tunnelId_ == o.tunnelId_ &&
         linkStatus_ == o.linkStatus_ && faultType_ == o.faultType_ && host_ == o.host_ && advert_ == o.advert_;
}

std::string stringValue(OzoEvent::OzoEventType v) { return names::nameOf(eventTypeNames, "OzoEventType", v); }
std::string stringValue(OzoEvent::PortType v) { return names::nameOf(portTypeNames, "PortType", v); }
OzoEvent::OzoEventType ozoEventTypeFromString(std::string const& text) {
  return OzoEvent::OzoEventType(names::numberOf(eventTypeNames, "OzoEventType", text));
}
OzoEvent::PortType ozoPortTypeFromString(std::string const& text) {
  return OzoEvent::PortType(names::numberOf(portTypeNames, "PortType", text));
}
std::ostream& operator<<(std::ostream& os, OzoEvent::OzoEventType v) { return os << stringValue(v); }
std::ostream& operator<<(std::ostream& os, OzoEvent::PortType v) { return os << stringValue(v); }

}  // namespace Ozo
