/*
 * Renders a port list as text and hashes it, both by walking the entries in interface order.
 */
#include "Ozo/OzoPortList.h"

#include <functional>

namespace Ozo {

std::string OzoPortList::stringValue() const {
  std::string out = "[";
  bool first = true;
  for (auto const& [intf, flag] : entries_) {
    if (!first) out += ", ";
    first = false;
    out += intf.stringValue();
  }
  return out + "]";
}

// The flag goes into the hash because equality compares it too; the printed text leaves it out.
std::size_t OzoPortList::qitHash() const {
  std::size_t h = entries_.size();
  for (auto const& [intf, flag] : entries_)
    h = h * 1000003u ^ (std::hash<std::string>()(intf.stringValue()) + (flag ? 1u : 0u));
  return h;
}

std::ostream& operator<<(std::ostream& os, OzoPortList const& l) { return os << l.stringValue(); }

}  // namespace Ozo
