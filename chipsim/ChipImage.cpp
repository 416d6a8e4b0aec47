#include "chipsim/ChipImage.h"

namespace ChipSim {

std::vector<std::uint32_t> const* ChipImage::entry(std::uint64_t key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::uint32_t>& ChipImage::entryRef(std::uint64_t key, std::uint32_t words) {
  auto& e = entries_[key];
  e.resize(words, 0);
  return e;
}

std::uint64_t ChipImage::reg(std::uint64_t key) const {
  auto it = regs_.find(key);
  return it == regs_.end() ? 0 : it->second;
}

}  // namespace ChipSim
