#include "types/KeldaL2MacEvent.h"

#include <sstream>

#include "types/KeldaL2ValueText.h"

namespace KeldaL2 {

namespace vt = valueText;

// The event's own attributes after the forwarding library's part, in declaration order, with the kind of
// their text form: MOD a module id, NUM a number, BOOL a flag.
#define KELDAL2_MAC_EVENT_ATTRS(X) \
  X(MOD, unit)                     \
  X(MOD, modId)                    \
  X(NUM, localSA)                  \
  X(NUM, hitSA)                    \
  X(BOOL, staticEntry)             \
  X(BOOL, stale)                   \
  X(BOOL, valid)                   \
  X(BOOL, confirmed)               \
  X(NUM, mcId)                     \
  X(NUM, tblIndex)                 \
  X(NUM, operation)                \
  X(BOOL, srcDiscard)              \
  X(BOOL, dstDiscard)              \
  X(BOOL, trunk)                   \
  X(NUM, trunkId)                  \
  X(NUM, portId)                   \
  X(BOOL, wide)                    \
  X(NUM, keyType)                  \
  X(NUM, destType)                 \
  X(NUM, vpg)                      \
  X(NUM, vfi)

namespace {

void write(std::ostream& os, KeldaCentral::ModId v) { os << v.value(); }
template <class N>
void write(std::ostream& os, N v) {
  if constexpr (std::is_same_v<N, bool>)
    vt::writeBool(os, v);
  else if constexpr (std::is_signed_v<N>)
    os << std::int64_t(v);
  else
    os << std::uint64_t(v);
}

}  // namespace

#define KELDAL2_READ_MOD(n) n##_ = vt::readModId(pos, end)
#define KELDAL2_READ_NUM(n) n##_ = vt::readNumber<decltype(n##_)>(pos, end)
#define KELDAL2_READ_BOOL(n) n##_ = vt::readBool(pos, end)

MacEvent::MacEvent(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  vt::readValue(pos, end, "KeldaL2::MacEvent", "MacEvent", [&](std::string const& name) {
    if (name == "eventType") {
      eventTypeIs(vt::readEnum<OzoEventType>(pos, end, "OzoEventType", Ozo::ozoEventTypeFromString));
    } else if (name == "portType") {
      portTypeIs(vt::readEnum<PortType>(pos, end, "PortType", Ozo::ozoPortTypeFromString));
    } else if (name == "port") {
      portIs(vt::readIntf(pos, end));
    } else if (name == "tunnelId") {
      tunnelIdIs(vt::readNumber<std::uint16_t>(pos, end));
    } else if (name == "linkStatus") {
      linkStatusIs(vt::readBool(pos, end));
    } else if (name == "faultType") {
      faultTypeIs(vt::readEnum<OzoTypes::FaultType>(pos, end, "FaultType", OzoTypes::faultTypeFromString));
    } else if (name == "host") {
      hostIs(vt::readKey(pos, end));
    } else if (name == "advert") {
      advertIs(Interface::AutonegAdvertisement(vt::readNumber<std::uint32_t>(pos, end)));
    }
#define KELDAL2_READ(kind, n) else if (name == #n) KELDAL2_READ_##kind(n);
    KELDAL2_MAC_EVENT_ATTRS(KELDAL2_READ)
#undef KELDAL2_READ
    else {
      return false;
    }
    return true;
  });
}

bool MacEvent::operator==(MacEvent const& o) const {
  if (!Ozo::OzoEvent::operator==(o)) return false;
#define KELDAL2_EQ(kind, n) \
  if (!(n##_ == o.n##_)) return false;
  KELDAL2_MAC_EVENT_ATTRS(KELDAL2_EQ)
#undef KELDAL2_EQ
  return true;
}

std::ostream& operator<<(std::ostream& os, MacEvent const& v) {
  os << "Value('KeldaL2::MacEvent', ** {'eventType': ";
  vt::writeQuoted(os, Ozo::stringValue(v.eventType()));
  os << ", 'portType': ";
  vt::writeQuoted(os, Ozo::stringValue(v.portType()));
  os << ", 'port': ";
  vt::writeIntf(os, v.port());
  os << ", 'tunnelId': " << v.tunnelId() << ", 'linkStatus': ";
  vt::writeBool(os, v.linkStatus());
  os << ", 'faultType': ";
  vt::writeQuoted(os, OzoTypes::stringValue(v.faultType()));
  os << ", 'host': ";
  vt::writeKey(os, v.host());
  os << ", 'advert': " << v.advert();
#define KELDAL2_WRITE(kind, n) \
  os << ", '" #n "': ";        \
  write(os, v.n());
  KELDAL2_MAC_EVENT_ATTRS(KELDAL2_WRITE)
#undef KELDAL2_WRITE
  return os << "})";
}

Qit::String8 valueToStrep(MacEvent const& v) {
  std::ostringstream os;
  os << v;
  return Qit::String8(os.str());
}

}  // namespace KeldaL2
