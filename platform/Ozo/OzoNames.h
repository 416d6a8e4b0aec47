// Enumerator names of the forwarding library's stand-in: one table per enumeration, shared by the printers
// and the readers.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "Qit/Exception.h"

namespace Ozo::names {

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

}  // namespace Ozo::names
