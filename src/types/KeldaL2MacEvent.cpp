/*
 * Gives a decoded L2 event its text form, its equality and its access by name. The eight
 * attributes of the Ozo::OzoEvent part are spelled out by hand in the parser, the rows and the
 * printer, and their comparison is left to the base's operator. The event's own twenty-one come
 * from KELDAL2_MAC_EVENT_ATTRS, which is expanded in all four places. A new one therefore needs a
 * member with a trailing underscore, a getter and a setter of the same name, and one line in that
 * list.
 */
#include "types/KeldaL2MacEvent.h"

#include <sstream>

#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaL2 {

// The event's own attributes after the forwarding library's part, in the order of the text form and of the
// attribute ids, with the kind of their text form: MOD a module id, NUM a number, BOOL a flag.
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

// A non-template overload wins over the template on an exact match, so module ids print through
// `value()` and never reach the casts below.
void write(std::ostream& os, KeldaCentral::ModId v) { os << v.value(); }
template <class N>
void write(std::ostream& os, N v) {
  // The bool test comes first because bool also counts as unsigned and would print as a number.
  // Widening keeps one-byte values from printing as characters, and the signed branch keeps a
  // `tblIndex` of -1 as -1 instead of 18446744073709551615.
  if constexpr (std::is_same_v<N, bool>)
    os << Qit::valueToStrep(v);
  else if constexpr (std::is_signed_v<N>)
    os << std::int64_t(v);
  else
    os << std::uint64_t(v);
}

}  // namespace

MacEvent::MacEvent(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  Qit::parseValueText("KeldaL2::MacEvent", pos, end, [&](Qit::String8 const& name) {
    if (name == "eventType") {
      // The base's attributes are read as whole values and stored through its setters; the event's
      // own are read straight into their members further down.
      eventTypeIs(Qit::readOne<OzoEventType>(pos, end));
    } else if (name == "portType") {
      portTypeIs(Qit::readOne<PortType>(pos, end));
    } else if (name == "port") {
      portIs(Qit::readOne<Nexo::IntfId>(pos, end));
    } else if (name == "tunnelId") {
      tunnelIdIs(Qit::readOne<std::uint16_t>(pos, end));
    } else if (name == "linkStatus") {
      linkStatusIs(Qit::readOne<bool>(pos, end));
    } else if (name == "faultType") {
      faultTypeIs(Qit::readOne<OzoTypes::FaultType>(pos, end));
    } else if (name == "host") {
      hostIs(Qit::readOne<Bridging::MacVlanPair>(pos, end));
    } else if (name == "advert") {
      advertIs(Qit::readOne<Interface::AutonegAdvertisement>(pos, end));
    }
// The member's type, not `kind`, settles how the value is read.
#define KELDAL2_READ(kind, n) else if (name == #n) Qit::readValue(pos, end, &n##_);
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
  // Every listed attribute counts, the table position included: two events for the same host that
  // differ only in `tblIndex` are unequal.
  KELDAL2_MAC_EVENT_ATTRS(KELDAL2_EQ)
#undef KELDAL2_EQ
  return true;
}

std::vector<reflect::Row<MacEvent>> const& MacEvent::qitRows() {
  using E = MacEvent;
  // Built once, on the first call, and safely so if several threads arrive together; later calls
  // return the same vector.
  static std::vector<reflect::Row<E>> const rows = [] {
    std::vector<reflect::Row<E>> r;
    // Ids run in row order: the base part takes 2 to 9, the event's own attributes 10 (`unit`) to
    // 30 (`vfi`), and the three operations 31 to 33. Reordering the attribute list therefore
    // changes ids as well as the text form.
    Qit::AttributeId id = 2;
#define KELDAL2_ATTR(n, T)                                               \
  r.push_back({#n, id++, reflect::reader<E>([](E& e) { return e.n(); }), \
               reflect::setter<E, T>(#n, [](E& e, T const& v) { e.n##Is(v); })});
    KELDAL2_ATTR(eventType, OzoEventType)
    KELDAL2_ATTR(portType, PortType)
    KELDAL2_ATTR(port, Nexo::IntfId)
    KELDAL2_ATTR(tunnelId, std::uint16_t)
    KELDAL2_ATTR(linkStatus, bool)
    KELDAL2_ATTR(faultType, OzoTypes::FaultType)
    KELDAL2_ATTR(host, Bridging::MacVlanPair)
    KELDAL2_ATTR(advert, Interface::AutonegAdvertisement)
#define KELDAL2_OWN(kind, n) KELDAL2_ATTR(n, decltype(E().n##_))
    KELDAL2_MAC_EVENT_ATTRS(KELDAL2_OWN)
#undef KELDAL2_OWN
#undef KELDAL2_ATTR
    using Bytes = std::uint8_t const*;
    // Each list names the operation's arguments in the order its lambda takes them after the
    // event. The arrays are static, so they outlive the lambda that builds the rows.
    static constexpr char const* fifoParams[] = {"chipModel"};
    static constexpr char const* convertParams[] = {"chipModel", "l2Entry", "entryLen"};
    static constexpr char const* parseParams[] = {"chipModel", "l2x", "len"};
    r.push_back({"fifoEntryBytes", id++,
                 reflect::namedOperation<E, std::uint32_t>(
                     "fifoEntryBytes", fifoParams, [](E& e, std::uint32_t m) { return e.fifoEntryBytes(m); }),
                 nullptr});
    // The decode writes into the event the operation is called on and answers true or false. The
    // bytes arrive as a bare pointer, so the caller must pass a length that the buffer really has.
    r.push_back(
        {"convertFromL2Mod", id++,
         reflect::namedOperation<E, std::uint32_t, Bytes, std::int32_t>(
             "convertFromL2Mod", convertParams,
             [](E& e, std::uint32_t m, Bytes b, std::int32_t n) { return e.convertFromL2Mod(m, b, n); }),
         nullptr});
    r.push_back({"parseL2xEntry", id++,
                 reflect::namedOperation<E, std::uint32_t, Bytes, std::int32_t>(
                     "parseL2xEntry", parseParams,
                     [](E& e, std::uint32_t m, Bytes b, std::int32_t n) { return e.parseL2xEntry(m, b, n); }),
                 nullptr});
    return r;
  }();
  return rows;
}

std::ostream& operator<<(std::ostream& os, MacEvent const& v) {
  os << "Value('KeldaL2::MacEvent', ** {'eventType': ";
  os << Qit::textOf(v.eventType()) << ", 'portType': " << Qit::textOf(v.portType());
  os << ", 'port': ";
  os << Nexo::valueToStrep(v.port());
  os << ", 'tunnelId': " << v.tunnelId() << ", 'linkStatus': ";
  os << Qit::valueToStrep(v.linkStatus());
  os << ", 'faultType': ";
  os << Qit::textOf(v.faultType());
  os << ", 'host': ";
  os << Bridging::valueToStrep(v.host());
  os << ", 'advert': " << Qit::textOf(v.advert());
// The getter's return type picks the `write` overload, so a new attribute of a plain number type
// needs no printing code of its own.
#define KELDAL2_WRITE(kind, n) \
  os << ", '" #n "': ";        \
  write(os, v.n());
  KELDAL2_MAC_EVENT_ATTRS(KELDAL2_WRITE)
#undef KELDAL2_WRITE
  return os << "})";
}

Qit::String8 valueToStrep(MacEvent const& v) {
  // A fresh stream carries none of a caller's formatting; on a stream set to hexadecimal,
  // `operator<<` would print a `tunnelId` of 255 as ff.
  std::ostringstream os;
  os << v;
  return Qit::String8(os.str());
}

MacEvent MacEvent::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "MacEvent", 0);
  return MacEvent();
}

}  // namespace KeldaL2

QIT_DEFINE_VALUE_TYPE(KeldaL2::MacEvent, "KeldaL2::MacEvent", "Ozo::OzoEvent")
