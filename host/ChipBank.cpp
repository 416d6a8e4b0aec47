#include "ChipBank.h"

#include <cstring>
#include <vector>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "Qit/Assert.h"
#include "chipsim/CatalogueLayout.h"

namespace KeldaHost {

namespace {

constexpr std::uint32_t kImageMagic = 0x43484950;  // "CHIP"
constexpr std::uint32_t kImageVersion = 1;

// The saved chip: this header, then per entry {key low, key high, words, words...}, then per register
// {key low, key high, value low, value high}; all 32-bit words.
struct ImageHeader {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t module;
  std::uint32_t model;
  std::uint32_t hver;
  std::uint32_t genId;
  std::uint32_t entries;
  std::uint32_t registers;
  std::uint32_t words;  // 32-bit words after the header
  std::uint32_t reserved;
};
static_assert(sizeof(ImageHeader) == 40);

}  // namespace

ChipSim::Chip& ChipBank::insert(ChipSpec const& spec) {
  QIT_ASSERT(!chips_.count(spec.module));
  auto chip =
      std::make_unique<ChipSim::Chip>(ChipSim::catalogueChipConfig(spec.module, spec.model, spec.hver));
  ChipSim::Chip& ref = *chip;
  Held& held = chips_[spec.module];
  held.spec = spec;
  held.chip = std::move(chip);
  held.l2Table = std::make_unique<ChipSim::L2Table>(ref);
  held.bulkEngine = std::make_unique<ChipSim::L2BulkEngine>(ref);
  return ref;
}

void ChipBank::remove(std::uint32_t module) { chips_.erase(module); }

ChipSim::Chip* ChipBank::chip(std::uint32_t module) const {
  auto it = chips_.find(module);
  return it == chips_.end() ? nullptr : it->second.chip.get();
}

ChipSpec const* ChipBank::spec(std::uint32_t module) const {
  auto it = chips_.find(module);
  return it == chips_.end() ? nullptr : &it->second.spec;
}

std::map<std::string, std::uint64_t> ChipBank::entriesPerMemory(ChipSim::Chip const& chip) {
  std::map<std::string, std::uint64_t> out;
  for (auto const& m : ChipSim::catalogueLayout(chip.chipModel()).memories) {
    ChipSim::MemoryRegion const* region = chip.memory(m.name);
    if (!region) continue;
    std::uint64_t n = 0;
    chip.image().forEachEntry([&](std::uint64_t key, std::uint32_t const*, std::uint32_t) {
      std::uint32_t addr = static_cast<std::uint32_t>(key);
      if (key >> 32 == ChipSim::ChipImage::key(region->dstBlk, region->accType, 0) >> 32 &&
          addr >= region->startAddr && addr - region->startAddr < region->entries) {
        ++n;
      }
    });
    if (n) out[m.name] = n;
  }
  return out;
}

bool ChipBank::save(std::string* why) {
  // A module whose chip has gone since an earlier save: its block says so (model 0).
  for (std::uint32_t module = 0; module < 64; ++module) {
    std::string name = blockName(module);
    DmaMem::BlockInfo info;
    if (chips_.count(module) || !DmaMem::blockInfo(name.c_str(), &info) || info.bytes < sizeof(ImageHeader))
      continue;
    auto* p = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
    if (!p) continue;
    ImageHeader gone{kImageMagic, kImageVersion, module, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(p, &gone, sizeof gone);
  }
  for (auto const& [module, held] : chips_) {
    ChipSpec const& spec = held.spec;
    ChipSim::ChipImage const& image = held.chip->image();
    std::vector<std::uint32_t> body;
    image.forEachEntry([&](std::uint64_t key, std::uint32_t const* words, std::uint32_t count) {
      body.push_back(static_cast<std::uint32_t>(key));
      body.push_back(static_cast<std::uint32_t>(key >> 32));
      body.push_back(count);
      body.insert(body.end(), words, words + count);
    });
    for (auto const& [key, value] : image.regs()) {
      body.push_back(static_cast<std::uint32_t>(key));
      body.push_back(static_cast<std::uint32_t>(key >> 32));
      body.push_back(static_cast<std::uint32_t>(value));
      body.push_back(static_cast<std::uint32_t>(value >> 32));
    }
    ImageHeader h{kImageMagic,
                  kImageVersion,
                  module,
                  spec.model,
                  spec.hver,
                  spec.genId,
                  static_cast<std::uint32_t>(image.entryCount()),
                  static_cast<std::uint32_t>(image.regs().size()),
                  static_cast<std::uint32_t>(body.size()),
                  0};
    std::string name = blockName(module);
    std::uint64_t bytes = sizeof h + body.size() * 4;
    if (bytes > 0xffffffffull ||
        !dmamem_alloc_func(name.c_str(), static_cast<std::uint32_t>(bytes), "keldal2-host")) {
      if (why) *why = "DMA block " + name + " of " + std::to_string(bytes) + " bytes could not be made";
      return false;
    }
    auto* p = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
    if (!p) {
      if (why) *why = "DMA block " + name + " could not be mapped";
      return false;
    }
    std::memcpy(p, &h, sizeof h);
    if (!body.empty()) std::memcpy(p + sizeof h, body.data(), body.size() * 4);
  }
  return true;
}

std::optional<ChipSpec> ChipBank::restore(std::uint32_t module, std::string* why) {
  std::string name = blockName(module);
  DmaMem::BlockInfo info;
  if (!DmaMem::blockInfo(name.c_str(), &info)) return std::nullopt;
  auto* p = static_cast<std::uint8_t const*>(dmamem_map(name.c_str(), 1, 0, 0));
  auto refuse = [&](char const* what) -> std::optional<ChipSpec> {
    if (why) *why = "DMA block " + name + " " + what + "; the chip starts empty";
    return std::nullopt;
  };
  if (!p || info.bytes < sizeof(ImageHeader)) return refuse("is too short");
  ImageHeader h;
  std::memcpy(&h, p, sizeof h);
  if (h.magic != kImageMagic || h.version != kImageVersion || h.module != module)
    return refuse("is no chip image");
  if (h.model == 0) return std::nullopt;  // the chip had gone when the image was saved
  if (!KeldaCentral::chipModelSupported(h.model)) return refuse("names an unsupported chip model");
  if (static_cast<std::uint64_t>(h.words) * 4 > info.bytes - sizeof h) return refuse("is cut short");
  std::vector<std::uint32_t> body(h.words);
  if (h.words) std::memcpy(body.data(), p + sizeof h, body.size() * 4);
  // Walk it once to check it, before a chip is made.
  std::size_t pos = 0;
  for (std::uint32_t i = 0; i < h.entries; ++i) {
    if (pos + 3 > body.size() || body[pos + 2] > body.size() - pos - 3) return refuse("has a broken entry");
    pos += 3 + body[pos + 2];
  }
  if (body.size() - pos != static_cast<std::uint64_t>(h.registers) * 4) return refuse("has broken registers");
  ChipSpec spec{module, h.model, h.hver, h.genId};
  remove(module);
  ChipSim::ChipImage& image = insert(spec).image();
  pos = 0;
  for (std::uint32_t i = 0; i < h.entries; ++i) {
    std::uint64_t key = body[pos] | static_cast<std::uint64_t>(body[pos + 1]) << 32;
    std::uint32_t n = body[pos + 2];
    image.entryIs(key, body.data() + pos + 3, n);
    pos += 3 + n;
  }
  for (std::uint32_t i = 0; i < h.registers; ++i, pos += 4) {
    image.regIs(body[pos] | static_cast<std::uint64_t>(body[pos + 1]) << 32,
                body[pos + 2] | static_cast<std::uint64_t>(body[pos + 3]) << 32);
  }
  return spec;
}

}  // namespace KeldaHost
