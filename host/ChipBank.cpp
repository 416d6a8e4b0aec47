/*
 * Keeps the simulated chips of a host run, one per module, each with its L2 table, traffic, bulk
 * engine and parity helpers, and all sharing one L2 FIFO. A small header in a named DMA block per
 * module records which chip is there, so that a later process can put the same chip back.
 * Inserting writes that header and removing marks it as gone, while releasing leaves it alone.
 * Restoring checks the header, then goes through the removal and insertion paths again with the
 * image kept.
 */
#include "ChipBank.h"

#include <algorithm>
#include <cstring>

#include "DmaMem/DmaMem.h"
#include "KeldaCentral/KeldaChipModels.h"
#include "Qit/Assert.h"
#include "chipsim/CatalogueLayout.h"

namespace KeldaHost {

namespace {

constexpr std::uint32_t kImageMagic = 0x43484950;  // "CHIP"
// Restoring refuses a header of another version, so raise this whenever the layout or meaning of
// ImageHeader changes.
constexpr std::uint32_t kImageVersion = 2;

// The named block of a chip: which chip the module's DMA memory holds (model 0: the chip has gone).
struct ImageHeader {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t module;
  std::uint32_t model;
  std::uint32_t hver;
  std::uint32_t genId;
  std::uint32_t reserved[4];
};
// Ten 32-bit words, the four reserved ones included. The struct is copied raw to and from DMA
// memory, so its size must not drift between builds.
static_assert(sizeof(ImageHeader) == 40);

}  // namespace

ChipSim::Chip& ChipBank::insert(ChipSpec const& spec, bool keep) {
  QIT_ASSERT(!chips_.count(spec.module));
  // Made with the first chip and kept when chips go, since traffic and bulk engines hold a plain
  // pointer to it.
  if (!fifo_) {
    fifo_ = std::make_unique<ChipSim::L2ModFifo>();
    fifo_->autoDeliverIs(true);
  }
  ChipSim::ChipConfig config = ChipSim::catalogueChipConfig(spec.module, spec.model, spec.hver);
  config.dmaImage = imageName(spec.module);
  config.keepImage = keep;
  // The CPU port and each front-panel port, as the chip layer reports them to the agent.
  config.portsPerModule = spec.ports + 1;
  auto chip = std::make_unique<ChipSim::Chip>(std::move(config));
  // Moving the unique_ptr below does not move the chip, so this reference stays good for the
  // helpers and the caller.
  ChipSim::Chip& ref = *chip;
  Held& held = chips_[spec.module];
  held.spec = spec;
  held.chip = std::move(chip);
  held.l2Table = std::make_unique<ChipSim::L2Table>(ref);
  held.sourceHits = std::make_unique<ChipSim::L2SourceHits>(ref);
  held.traffic = std::make_unique<ChipSim::L2Traffic>(ref, *held.l2Table, *held.sourceHits, fifo_.get());
  held.bulkEngine = std::make_unique<ChipSim::L2BulkEngine>(ref, fifo_.get());
  // A run tells the agent it runs on simulated chips, whose programmers take a started walk as complete at
  // their first poll: the walk is over by then, or the next one would cut it short.
  held.bulkEngine->walksAtOnceIs(true);
  // The reporter is looked up when an event fires, so one set after the chip was inserted is still
  // used; with none set the event is dropped.
  held.parity = std::make_unique<ChipSim::L2Parity>(ref, [this](Ozo::ParityEvent::Key const& key) {
    if (parityReporter_) parityReporter_(key);
  });
  if (learnFilter_) {
    auto filter = learnFilter_;
    std::uint32_t const module = spec.module;
    held.traffic->learnFilterIs([filter, module](std::uint32_t port) { return filter(module, port); });
  }
  writeBlock(spec.module, &spec, nullptr);
  return ref;
}

void ChipBank::remove(std::uint32_t module) {
  // With no chip held the block stays untouched, which lets a header left by an earlier process
  // survive until it is restored.
  if (!chips_.erase(module)) return;
  if (fifo_) fifo_->pendingDel(module);
  writeBlock(module, nullptr, nullptr);
}

// Lets go of the chip as a removal does, but the block still names its model, so the chip can be
// restored later.
void ChipBank::release(std::uint32_t module) {
  if (chips_.erase(module) && fifo_) fifo_->pendingDel(module);
}

ChipSim::L2Traffic* ChipBank::traffic(std::uint32_t module) const {
  auto it = chips_.find(module);
  return it == chips_.end() ? nullptr : it->second.traffic.get();
}

ChipSim::L2Parity* ChipBank::parity(std::uint32_t module) const {
  auto it = chips_.find(module);
  return it == chips_.end() ? nullptr : it->second.parity.get();
}

void ChipBank::learnFilterIs(std::function<bool(std::uint32_t, std::uint32_t)> filter) {
  learnFilter_ = std::move(filter);
  // Each chip holds its own copy of the filter bound to its module, so a change must be handed to
  // every chip already here; insertion covers later ones.
  for (auto& [module, held] : chips_) {
    if (!learnFilter_) {
      held.traffic->learnFilterIs(nullptr);
      continue;
    }
    auto f = learnFilter_;
    std::uint32_t const m = module;
    held.traffic->learnFilterIs([f, m](std::uint32_t port) { return f(m, port); });
  }
}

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
    // A slot once written and then cleared (a deletion writes zeros) holds no entry.
    chip.image().forEachEntry([&](std::uint64_t key, std::uint32_t const* words, std::uint32_t count) {
      std::uint32_t addr = static_cast<std::uint32_t>(key);
      // The key's upper half identifies block and access type, the lower half the address. The
      // start is tested first so that the unsigned subtraction cannot wrap: start 0x100 with 4
      // entries takes 0x100 to 0x103.
      if (key >> 32 == ChipSim::ChipImage::key(region->dstBlk, region->accType, 0) >> 32 &&
          addr >= region->startAddr && addr - region->startAddr < region->entries &&
          std::any_of(words, words + count, [](std::uint32_t w) { return w != 0; })) {
        ++n;
      }
    });
    if (n) out[m.name] = n;
  }
  return out;
}

bool ChipBank::writeBlock(std::uint32_t module, ChipSpec const* spec, std::string* why) {
  std::string const name = blockName(module);
  // Model 0 is the default and means the chip has gone; only a given spec overwrites it.
  ImageHeader h{kImageMagic, kImageVersion, module, 0, 0, 0, {0, 0, 0, 0}};
  if (spec) {
    h.model = spec->model;
    h.hver = spec->hver;
    h.genId = spec->genId;
  } else {
    DmaMem::BlockInfo info;
    if (!DmaMem::blockInfo(name.c_str(), &info)) return true;  // never had a chip: nothing to mark
  }
  if (!dmamem_alloc_func(name.c_str(), sizeof h, "keldal2-host")) {
    if (why) *why = "DMA block " + name + " could not be made";
    return false;
  }
  auto* p = static_cast<std::uint8_t*>(dmamem_map(name.c_str(), 1, 0, 0));
  if (!p) {
    if (why) *why = "DMA block " + name + " could not be mapped";
    return false;
  }
  std::memcpy(p, &h, sizeof h);
  return true;
}

// Stops at the first block that fails; chips after it keep the header they had.
bool ChipBank::save(std::string* why) {
  for (auto const& [module, held] : chips_) {
    if (!writeBlock(module, &held.spec, why)) return false;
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
  // Like a missing block, this is a normal case, so no reason is given.
  if (h.model == 0) return std::nullopt;  // the chip had gone
  if (!KeldaCentral::chipModelSupported(h.model)) return refuse("names an unsupported chip model");
  ChipSpec spec{module, h.model, h.hver, h.genId};
  // The header was copied out above because this may mark the block as gone; the insertion then
  // writes it afresh. It also clears the module's slot, which insertion asserts is free.
  remove(module);
  insert(spec, true);
  return spec;
}

}  // namespace KeldaHost
