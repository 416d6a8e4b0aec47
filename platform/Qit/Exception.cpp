#include "Qit/Exception.h"

namespace Qit {

void throwRangeException(std::string const& text) { throw RangeException(text); }
void throwNameInUseException(std::string const& text) { throw NameInUseException(text); }
void throwInternalException(std::string const& text) { throw InternalException(text); }

void rethrowFromDeserializeAttr(RangeException const& error, std::string const& attributeName) {
  throw RangeException(attributeName + ": " + error.message());
}

}  // namespace Qit
