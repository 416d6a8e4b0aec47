/*
 * Reads the framed text of a value type, handing each attribute name to a callback that stores the
 * value and moves the shared iterator past it.
 */
#include "Qit/Value.h"

#include <cstring>

namespace Qit {

// The result points into the argument: "KeldaL2::Foo" gives "Foo", and a name without "::" comes
// back whole.
char const* shortTypeName(char const* qualified) noexcept {
  char const* s = qualified;
  for (char const* p = qualified; *p; ++p)
    if (p[0] == ':' && p[1] == ':') s = p + 2;
  return s;
}

void parseValueText(char const* typeName, StrIt& it, StrIt const& end,
                    bool (*field)(void*, String8 const&, StrIt&, StrIt const&), void* v) {
  std::string quotedName = std::string(" '") + typeName + "'";
  needString(it, end, " Value");
  needString(it, end, " (");
  needString(it, end, quotedName.c_str());
  needString(it, end, " ,");
  needString(it, end, " **");
  needString(it, end, " {");
  char const* shortName = shortTypeName(typeName);
  for (bool first = true;; first = false) {
    needString(it, end, " ");
    // Must precede the brace test, which dereferences the iterator.
    if (it == end) throwRangeException(std::string("premature end of value type ") + shortName);
    // Empty braces return here on the first pass, so the callback never runs and v stays as it
    // was.
    if (*it == '}') {
      needString(it, end, "} ");
      needString(it, end, ") ");
      return;
    }
    if (!first) needString(it, end, ", ");
    String8 attr;
    sequenceToValue(it, end, &attr);
    needString(it, end, " : ");
    if (!field(v, attr, it, end))
      throwRangeException(std::string(shortName) + " has no such attribute: " + attr);
  }
}

}  // namespace Qit
