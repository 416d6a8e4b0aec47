// The central chip library's identity of a chip: the chip model number the host reports and the chip's
// name. Compared whole; the chip attribute records are found by it.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace KeldaCentral {

// A chip model number as the host reports it (2, 3, 4, 5, 6, 7, 8 or 10 for the supported chips).
using KeldaModel = std::uint32_t;

struct ChipInfo {
  KeldaModel chipModel = 0;
  std::string name;

  ChipInfo() = default;
  ChipInfo(KeldaModel model, std::string chipName) : chipModel(model), name(std::move(chipName)) {}

  friend bool operator==(ChipInfo const&, ChipInfo const&) = default;
  std::size_t hash() const { return std::hash<std::string>()(name) * 31u + chipModel; }
};

inline std::ostream& operator<<(std::ostream& os, ChipInfo const& c) {
  return os << c.name << "(" << c.chipModel << ")";
}

}  // namespace KeldaCentral

namespace std {
template <>
struct hash<KeldaCentral::ChipInfo> {
  size_t operator()(KeldaCentral::ChipInfo const& v) const noexcept { return v.hash(); }
};
}  // namespace std
