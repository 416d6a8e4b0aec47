// The value text form of the shared MAC value types: printing pieces and the token reader of their parsers.
//
// A value type of several attributes prints as "Value('KeldaL2::Type', ** {'a': 1, 'b': 2})"; its parser
// reads the same shape with white space allowed before every token, the attributes in any order, an absent
// one at its default and a repeated one at its last value. Every failure is a Qit::RangeException: "premature
// end of value type Type", "Type has no such attribute: name", an attribute's own error with "name: " in
// front, and, for a whole text, "junk at column %lld deserializing %s".
//
// Numbers print in decimal; strings between single quotes (a quote or backslash inside escaped by a
// backslash); bools as True and False; enumerators by name between single quotes ('Type(%d)' for a value
// without a name, which reads back as that number). The host's basic types: an interface id as its quoted
// name, a module id as its number, a MAC-and-VLAN key as "Value('Bridging::MacVlanPair', ** {'macAddr':
// '00:11:22:33:44:55', 'vlanId': 100})" (any 16-bit VLAN id reads back, so the all-zero key and the ids a
// chip reports do).
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "KeldaCentral/ModId.h"
#include "Qit/Exception.h"
#include "Qit/Strep.h"
#include "Qit/Types.h"
#include "Records/Bridging.h"
#include "Records/Nexo.h"

namespace KeldaL2::valueText {

using It = Qit::String8::IteratorConst;

// --- Printing ---

void writeQuoted(std::ostream& os, std::string_view s);
inline void writeBool(std::ostream& os, bool v) { os << (v ? "True" : "False"); }

// The host's basic types print and read in their libraries' framework forms.
inline void writeKey(std::ostream& os, Bridging::MacVlanPair const& key) {
  os << Bridging::valueToStrep(key);
}
inline void writeIntf(std::ostream& os, Nexo::IntfId const& intf) { os << Nexo::valueToStrep(intf); }

// --- Reading: each reader skips white space first and advances `pos` past what it took ---

void skipSpace(It& pos, It end);
// Matches `token` literally.
void expect(It& pos, It end, std::string_view token);
// A quoted string: 'text'.
std::string readQuoted(It& pos, It end);
// An unsigned decimal number no greater than `max`.
std::uint64_t readUnsigned(It& pos, It end, std::uint64_t max);
// A signed decimal number within [min, max].
std::int64_t readSigned(It& pos, It end, std::int64_t min, std::int64_t max);
bool readBool(It& pos, It end);
inline Bridging::MacVlanPair readKey(It& pos, It end) {
  return Bridging::sequenceToValue(pos, end, static_cast<Bridging::MacVlanPair*>(nullptr));
}
inline Nexo::IntfId readIntf(It& pos, It end) {
  return Nexo::sequenceToValue(pos, end, static_cast<Nexo::IntfId*>(nullptr));
}
inline KeldaCentral::ModId readModId(It& pos, It end) {
  return KeldaCentral::sequenceToValue(pos, end, static_cast<KeldaCentral::ModId*>(nullptr));
}
// A quoted enumerator: `byName(name)` maps a name; the text "<typeName>(<number>)" gives that number.
template <class E, class ByName>
E readEnum(It& pos, It end, std::string_view typeName, ByName&& byName) {
  std::string const name = readQuoted(pos, end);
  std::string const prefix = std::string(typeName) + "(";
  if (name.size() > prefix.size() + 1 && name.starts_with(prefix) && name.back() == ')') {
    Qit::String8 const digits(name.substr(prefix.size(), name.size() - prefix.size() - 1));
    It p = digits.begin();
    auto const n = readUnsigned(p, digits.end(), UINT32_MAX);
    if (p == digits.end()) return static_cast<E>(n);
  }
  return byName(name);
}

template <class U>
U readNumber(It& pos, It end) {
  if constexpr (std::is_signed_v<U>)
    return static_cast<U>(readSigned(pos, end, std::numeric_limits<U>::min(), std::numeric_limits<U>::max()));
  else
    return static_cast<U>(readUnsigned(pos, end, std::numeric_limits<U>::max()));
}

// Reads "Value('<qualifiedName>', ** {" ... "})" and calls readAttr(name) for each attribute, with `pos` at
// the attribute's value; `typeName` is the short name of the messages. An error inside readAttr is raised
// again with the attribute's name in front.
template <class ReadAttr>
void readValue(It& pos, It end, std::string_view qualifiedName, std::string_view typeName,
               ReadAttr&& readAttr) {
  expect(pos, end, "Value");
  expect(pos, end, "(");
  skipSpace(pos, end);
  if (readQuoted(pos, end) != qualifiedName) {
    Qit::throwRangeException("expected value type " + std::string(qualifiedName));
  }
  expect(pos, end, ",");
  expect(pos, end, "**");
  expect(pos, end, "{");
  for (bool first = true;; first = false) {
    skipSpace(pos, end);
    if (pos == end) Qit::throwRangeException("premature end of value type " + std::string(typeName));
    if (*pos == '}') {
      ++pos;
      expect(pos, end, ")");
      skipSpace(pos, end);
      return;
    }
    if (!first) expect(pos, end, ",");
    std::string const name = readQuoted(pos, end);
    expect(pos, end, ":");
    bool known = false;
    try {
      known = readAttr(name);
    } catch (Qit::RangeException const& e) {
      Qit::rethrowFromDeserializeAttr(e, name);
    }
    if (!known) Qit::throwRangeException(std::string(typeName) + " has no such attribute: " + name);
  }
}

// Raises "junk at column <column> deserializing <text>".
[[noreturn]] void junkAt(long long column, std::string const& text);

// Parses a whole text with parse(pos, end) and refuses characters left after the value.
template <class T, class Parse>
T readWhole(std::string_view text, Parse&& parse) {
  Qit::String8 const s{std::string(text)};
  It pos = s.begin();
  T value = parse(pos, s.end());
  if (pos != s.end()) junkAt(pos - s.begin(), s);
  return value;
}
// A whole text parsed by T's parse constructor T(pos, end), or for an enumeration by its
// sequenceToValue(pos, end, (T*)nullptr).
template <class T>
T strepToValue(std::string_view text) {
  return readWhole<T>(text, [](It& pos, It end) {
    if constexpr (std::is_enum_v<T>)
      return sequenceToValue(pos, end, static_cast<T*>(nullptr));
    else
      return T(pos, end);
  });
}

}  // namespace KeldaL2::valueText
