#include "chipsim/L2SourceHits.h"

#include <algorithm>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"

namespace ChipSim {

namespace {

constexpr std::uint32_t maxEntryWords = 8;
constexpr std::uint32_t entriesPerWord = 4;

}  // namespace

L2SourceHits::L2SourceHits(Chip& chip)
    : chip_(chip), chipType_(KeldaCentral::getChipType(chip.chipModel())), table_(chip.memory("l2Entry")) {
  QIT_ASSERT(table_ != nullptr && table_->entryWords <= maxEntryWords);
  if (auto p = KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2Entry)) {
    variant_ = static_cast<std::uint8_t>(p->version());
  }
  for (char const* name : {"l2HitSaOnly", "l2HitSaOnlyX", "l2HitSaOnlyY"}) {
    if (MemoryRegion const* m = chip.memory(name)) hitSa_.push_back(m);
  }
  chip_.writeObserverIs([this](MemoryRegion const& r, std::uint32_t i) { written(r, i); });
}

L2SourceHits::~L2SourceHits() { chip_.writeObserverIs(nullptr); }

bool L2SourceHits::sourceSeenIs(std::uint32_t slot) {
  if (slot >= table_->entries) return false;
  std::uint32_t w[maxEntryWords] = {};
  chip_.loadEntry(*table_, slot, w, table_->entryWords);
  if ((w[0] & 0x2u) == 0) return false;
  writing_ = true;
  KeldaL2::L2Entry e(chipType_, reinterpret_cast<std::uint8_t*>(w),
                     static_cast<std::uint16_t>(4 * table_->entryWords), true, variant_);
  e.hitsaIs(1);
  e.localSaIs(1);
  chip_.storeEntry(*table_, slot, w, table_->entryWords);
  std::uint32_t const word = slot / entriesPerWord;
  std::uint32_t const bits = (1u << (slot % entriesPerWord)) | (1u << (4 + slot % entriesPerWord));
  for (MemoryRegion const* m : hitSa_) {
    if (word >= m->entries) continue;
    std::uint32_t h = 0;
    chip_.loadEntry(*m, word, &h, 1);
    h |= bits;
    chip_.storeEntry(*m, word, &h, 1);
  }
  writing_ = false;
  return true;
}

void L2SourceHits::written(MemoryRegion const& region, std::uint32_t index) {
  if (writing_ || std::find(hitSa_.begin(), hitSa_.end(), &region) == hitSa_.end()) return;
  std::uint32_t h = 0;
  chip_.loadEntry(region, index, &h, 1);
  writing_ = true;
  for (std::uint32_t j = 0; j < entriesPerWord; ++j) {
    std::uint32_t const slot = index * entriesPerWord + j;
    if (slot >= table_->entries) break;
    std::uint32_t w[maxEntryWords] = {};
    chip_.loadEntry(*table_, slot, w, table_->entryWords);
    if ((w[0] & 0x2u) == 0) continue;
    KeldaL2::L2Entry e(chipType_, reinterpret_cast<std::uint8_t*>(w),
                       static_cast<std::uint16_t>(4 * table_->entryWords), true, variant_);
    bool changed = false;
    if ((h >> j & 1u) == 0 && e.hitsa() != 0) {
      e.hitsaIs(0);
      changed = true;
    }
    if ((h >> (4 + j) & 1u) == 0 && e.localSa() != 0) {
      e.localSaIs(0);
      changed = true;
    }
    if (!changed) continue;
    chip_.storeEntry(*table_, slot, w, table_->entryWords);
    ++cleared_;
  }
  writing_ = false;
}

}  // namespace ChipSim
