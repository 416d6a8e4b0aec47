#include "Records/Interface.h"

#include <array>
#include <charconv>

#include "Qit/Exception.h"

namespace Interface {

namespace {

template <std::size_t N>
std::string nameOf(std::array<char const*, N> const& names, char const* type, std::uint32_t v) {
  if (v < N) return names[v];
  return std::string(type) + "(" + std::to_string(v) + ")";
}

template <std::size_t N>
std::uint32_t numberOf(std::array<char const*, N> const& names, char const* type, std::string const& text) {
  for (std::uint32_t i = 0; i < N; ++i) {
    if (text == names[i]) return i;
  }
  std::uint32_t v = 0;
  auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    Qit::throwRangeException(std::string("invalid ") + type + ": " + text);
  }
  return v;
}

constexpr std::array<char const*, 3> linkStatusNames = {"linkUnknown", "linkDown", "linkUp"};
constexpr std::array<char const*, 5> autonegStateNames = {"anegStateUnknown", "anegStateOff", "anegStateNegotiating",
                                                          "anegStateSuccessful", "anegStateFailed"};

}  // namespace

std::string stringValue(LinkStatus v) { return nameOf(linkStatusNames, "LinkStatus", v); }
std::string stringValue(AutonegState v) { return nameOf(autonegStateNames, "AutonegState", v); }
LinkStatus linkStatusFromString(std::string const& text) {
  return LinkStatus(numberOf(linkStatusNames, "LinkStatus", text));
}
AutonegState autonegStateFromString(std::string const& text) {
  return AutonegState(numberOf(autonegStateNames, "AutonegState", text));
}

std::ostream& operator<<(std::ostream& os, LinkStatus v) { return os << stringValue(v); }
std::ostream& operator<<(std::ostream& os, AutonegState v) { return os << stringValue(v); }
std::ostream& operator<<(std::ostream& os, AutonegAdvertisement const& v) { return os << v.capabilities(); }

}  // namespace Interface
