/*
 * Each function builds one exception class and throws it, so none returns to its caller.
 */
#include "Qit/Exception.h"

namespace Qit {

void throwRangeException(std::string const& text) { throw RangeException(text); }
void throwNameInUseException(std::string const& text) { throw NameInUseException(text); }
void throwInternalException(std::string const& text) { throw InternalException(text); }
void throwCannotConvertException(std::string const& found, std::string const& expected) {
  throw CannotConvertException("cannot convert " + found + " to " + expected, expected);
}

void rethrowFromDeserializeAttr(RangeException const& error, std::string const& attributeName) {
  // Only the message carries over. Nested calls prepend outward: "b: bad" rethrown for attribute a
  // reads "a: b: bad".
  throw RangeException(attributeName + ": " + error.message());
}

}  // namespace Qit
