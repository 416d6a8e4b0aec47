/*
 * Turns a MAC table entry into text and back, and opens it to access by name.
 * KELDAL2_MAC_ENTRY_NUMBERS drives both the parser and the printer, so a number added there is
 * read and written alike, while the row table lists its attributes separately and needs its own
 * line. Parsing fills the members directly; writes by name go through the setters, so a flag bit
 * set by name lands in `flag`.
 */
#include "types/KeldaL2MacEntry.h"

#include <sstream>

#include "Qit/QitType.h"
#include "Qit/Value.h"

namespace KeldaL2 {

// The stored attributes after key, intfId and entryType, in the text form's order: all numbers.
#define KELDAL2_MAC_ENTRY_NUMBERS(X) \
  X(classId)                         \
  X(vfi)                             \
  X(vpg)                             \
  X(mcId)                            \
  X(trunkId)                         \
  X(modId)                           \
  X(port)                            \
  X(keyType)                         \
  X(flag)                            \
  X(bitmap)                          \
  X(learningBitmap)

MacEntry::MacEntry(Qit::String8::IteratorConst& pos, Qit::String8::IteratorConst const& end) {
  Qit::parseValueText("KeldaL2::MacEntry", pos, end, [&](Qit::String8 const& name) {
    if (name == "key") {
      Qit::readValue(pos, end, &key_);
    } else if (name == "intfId") {
      Qit::readValue(pos, end, &intfId_);
    } else if (name == "entryType") {
      Qit::readValue(pos, end, &f_.entryType);
    }
// Each expansion starts with `else if`, so the list must directly follow the closing brace above.
// For classId it tests the name "classId" and reads into `f_.classId`.
#define KELDAL2_READ(n) else if (name == #n) Qit::readValue(pos, end, &f_.n);
    KELDAL2_MAC_ENTRY_NUMBERS(KELDAL2_READ)
#undef KELDAL2_READ
    else {
      // Names such as `stale` end here too: the text carries those bits inside `flag`, where 33
      // (0x0001 | 0x0020) means valid and stale.
      return false;
    }
    return true;
  });
}

std::vector<reflect::Row<MacEntry>> const& MacEntry::qitRows() {
  using E = MacEntry;
  static std::vector<reflect::Row<E>> const rows = [] {
    std::vector<reflect::Row<E>> r;
    // Ids follow the order of the rows: `key` gets 2, `intfId` 3 and `maskOutMetaData` 26. A row
    // put in the middle renumbers all rows after it.
    Qit::AttributeId id = 2;
    // The null in the setter's place keeps the key read only. A stored entry is filed under its
    // key, so a key changed in place would no longer match its bucket.
    r.push_back({"key", id++, reflect::reader<E>([](E& e) { return e.key(); }), nullptr});
#define KELDAL2_ATTR(n, T)                                               \
  r.push_back({#n, id++, reflect::reader<E>([](E& e) { return e.n(); }), \
               reflect::setter<E, T>(#n, [](E& e, T const& v) { e.n##Is(v); })});
    KELDAL2_ATTR(intfId, Nexo::IntfId)
    KELDAL2_ATTR(entryType, Bridging::EntryType)
    KELDAL2_ATTR(classId, std::uint32_t)
    KELDAL2_ATTR(vfi, std::uint32_t)
    KELDAL2_ATTR(vpg, std::uint16_t)
    KELDAL2_ATTR(mcId, std::uint16_t)
    KELDAL2_ATTR(trunkId, std::uint16_t)
    KELDAL2_ATTR(modId, std::uint8_t)
    KELDAL2_ATTR(port, std::uint8_t)
    KELDAL2_ATTR(keyType, std::uint8_t)
    KELDAL2_ATTR(flag, std::uint16_t)
    KELDAL2_ATTR(valid, std::uint8_t)
    KELDAL2_ATTR(srcDiscard, std::uint8_t)
    KELDAL2_ATTR(dstDiscard, std::uint8_t)
    KELDAL2_ATTR(staticEntry, std::uint8_t)
    KELDAL2_ATTR(trunkPort, std::uint8_t)
    KELDAL2_ATTR(stale, std::uint8_t)
    KELDAL2_ATTR(pending, std::uint8_t)
    KELDAL2_ATTR(markedForDeletion, std::uint8_t)
    KELDAL2_ATTR(bitmap, std::uint64_t)
    KELDAL2_ATTR(learningBitmap, std::uint64_t)
#undef KELDAL2_ATTR
    r.push_back({"macaddr", id++, reflect::reader<E>([](E& e) { return e.key().macAddr(); }), nullptr});
    r.push_back({"vlanId", id++, reflect::reader<E>([](E& e) { return e.key().vlanId(); }), nullptr});
    r.push_back({"maskOutMetaData", id++,
                 reflect::operation<E>("maskOutMetaData", [](E& e) { e.maskOutMetaData(); }), nullptr});
    return r;
  }();
  return rows;
}

std::ostream& operator<<(std::ostream& os, MacEntry const& v) {
  os << "Value('KeldaL2::MacEntry', ** {'key': ";
  os << Bridging::valueToStrep(v.key());
  os << ", 'intfId': ";
  os << Nexo::valueToStrep(v.intfId());
  os << ", 'entryType': ";
  os << Qit::textOf(v.entryType());
// The cast makes one-byte fields print as numbers: a `port` of 65 gives 65, where a bare
// std::uint8_t would print the character A.
#define KELDAL2_WRITE(n) os << ", '" #n "': " << std::uint64_t(v.n());
  KELDAL2_MAC_ENTRY_NUMBERS(KELDAL2_WRITE)
#undef KELDAL2_WRITE
  return os << "})";
}

Qit::String8 valueToStrep(MacEntry const& v) {
  std::ostringstream os;
  os << v;
  return Qit::String8(os.str());
}

MacEntry MacEntry::qitConstruct(Qit::GenericIf::List const& args) {
  Qit::Reflect::ListArgs const a(args, "MacEntry", 1);
  // The attributes other than the key start at their defaults.
  return MacEntry(a.at<Bridging::MacVlanPair>(0, "key", Bridging::MacVlanPair()));
}

}  // namespace KeldaL2

QIT_DEFINE_VALUE_TYPE(KeldaL2::MacEntry, "KeldaL2::MacEntry", "")
// Registered under its short name as well: tools name it either way.
QIT_DEFINE_VALUE_TYPE(KeldaL2::MacEntry, "MacEntry", "")
