#include "chipsim/L2SourceHits.h"

#include <algorithm>
#include <bit>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"
#include "chipsim/CatalogueLayout.h"

namespace ChipSim {

namespace {

constexpr std::uint32_t maxEntryWords = 8;
constexpr std::uint32_t entriesPerWord = 4;

}  // namespace

L2SourceHits::L2SourceHits(Chip& chip)
    : chip_(chip),
      chipType_(KeldaCentral::getChipType(chip.chipModel())),
      table_(chip.memory("l2Entry")),
      wide_(chip.memory("l2EntryDwide")),
      hitState_(chip.memory(hitStateMemory)) {
  QIT_ASSERT(table_ != nullptr && table_->entryWords <= maxEntryWords);
  QIT_ASSERT(wide_ == nullptr || wide_->entryWords <= maxEntryWords);
  if (auto p = KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2Entry)) {
    variant_ = static_cast<std::uint8_t>(p->version());
  }
  if (auto p = KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2EntryDwide)) {
    wideVariant_ = static_cast<std::uint8_t>(p->version());
  }
  for (char const* name : {"l2HitSaOnly", "l2HitSaOnlyX", "l2HitSaOnlyY"}) {
    if (MemoryRegion const* m = chip.memory(name)) {
      hitSa_.push_back(m);
      hitSaStorage_.push_back(chip.storage(*m));
    }
  }
  tableStorage_ = chip.storage(*table_);
  tableBits_ = seenBitsOf(*table_, variant_);
  if (wide_ != nullptr) {
    wideStorage_ = chip.storage(*wide_);
    wideBits_ = seenBitsOf(*wide_, wideVariant_);
  }
  if (hitState_ != nullptr) hitStateStorage_ = chip.storage(*hitState_);
  inPlace_ = hitState_ == nullptr && tableStorage_.block >= 0 && hitSaStorage_.size() < inPlaceOf_.size();
  inPlaceOf_[0] = InPlace{tableStorage_.block, tableStorage_.offset, table_->entries};
  for (Chip::Storage const& m : hitSaStorage_) {
    inPlace_ = inPlace_ && m.block >= 0 && m.region->entryWords == 1;
    inPlaceOf_[++inPlaceCopies_] = InPlace{m.block, m.offset, m.region->entries};
    if (inPlaceCopies_ + 1 == inPlaceOf_.size()) break;
  }
  // Most writes are the table's own entries (every insert, delete and learn), which this part ignores:
  // the chip does not tell it of them.
  chip_.writeObserverIs(
      [](void* h, MemoryRegion const& r, std::uint32_t i) {
        auto* const hits = static_cast<L2SourceHits*>(h);
        if (hits->writing_ || &r == hits->table_ || &r == hits->wide_) return;
        hits->written(r, i);
      },
      this, table_, wide_);
}

L2SourceHits::~L2SourceHits() { chip_.writeObserverIs(nullptr, nullptr); }

bool L2SourceHits::hitBits(Chip::Storage const& memory, std::uint32_t index, std::uint8_t variant, bool hitsa,
                           bool localSa, bool set) {
  std::uint32_t const words = memory.region->entryWords;
  std::uint32_t w[maxEntryWords] = {};
  chip_.loadEntry(memory, index, w, words);
  if ((w[0] & 0x2u) == 0) return false;
  std::uint8_t const bit = set ? 1 : 0;
  bool const changed = KeldaL2::withView<KeldaL2::L2Entry>(chipType_, reinterpret_cast<std::uint8_t*>(w),
                                                           static_cast<std::uint16_t>(4 * words), true,
                                                           variant, [&](auto& e) KELDA_VIEW_LAMBDA {
                                                             bool changed = false;
                                                             if (hitsa && e.hitsa() != bit) {
                                                               e.hitsaIs(bit);
                                                               changed = true;
                                                             }
                                                             if (localSa && e.localSa() != bit) {
                                                               e.localSaIs(bit);
                                                               changed = true;
                                                             }
                                                             return changed;
                                                           });
  if (changed) chip_.storeEntry(memory, index, w, words);
  return changed;
}

L2SourceHits::SeenBits L2SourceHits::seenBitsOf(MemoryRegion const& memory, std::uint8_t variant) const {
  // Each flag set alone through the view over zeros: where it lands is its bit.
  auto bitOf = [&](bool hitsa) {
    std::uint32_t w[maxEntryWords] = {};
    KeldaL2::withView<KeldaL2::L2Entry>(chipType_, reinterpret_cast<std::uint8_t*>(w),
                                        static_cast<std::uint16_t>(4 * memory.entryWords), false, variant,
                                        [&](auto& e) KELDA_VIEW_LAMBDA {
                                          if (hitsa)
                                            e.hitsaIs(1);
                                          else
                                            e.localSaIs(1);
                                        });
    for (std::uint32_t i = 0; i < memory.entryWords; ++i) {
      if (w[i] == 0) continue;
      QIT_ASSERT_TEXT((w[i] & (w[i] - 1)) == 0, "a hit flag is one bit");
      return Bit{i, w[i]};
    }
    return Bit{};
  };
  return SeenBits{bitOf(true), bitOf(false)};
}

void L2SourceHits::seen(Chip::Storage const& memory, std::uint32_t index, std::uint8_t variant,
                        SeenBits const& bits) {
  // In place where the image keeps the entry: the change is this part's own, which its observer ignores.
  if (std::uint32_t* e = chip_.blockEntryRef(memory, index)) {
    e[bits.hitsa.word] |= bits.hitsa.mask;
    e[bits.localSa.word] |= bits.localSa.mask;
    return;
  }
  hitBits(memory, index, variant, true, true, true);
}

bool L2SourceHits::validAt(std::uint32_t slot, bool* wide) const {
  std::uint32_t scratch[maxEntryWords];
  std::uint32_t const* w = chip_.entryWords(tableStorage_, slot, scratch);
  *wide = false;
  if (w != nullptr && (w[0] & 0x2u) != 0) return true;
  if (wide_ == nullptr || slot % 2 != 0 || slot / 2 >= wide_->entries) return false;
  w = chip_.entryWords(wideStorage_, slot / 2, scratch);
  *wide = true;
  return w != nullptr && (w[0] & 0x2u) != 0;
}

// In place where the image keeps the word (every frame of a known source sets bits of up to four of them).
[[gnu::always_inline]] inline void L2SourceHits::orWord(Chip::Storage const& memory, std::uint32_t index,
                                                        std::uint32_t bits) {
  if (memory.region->entryWords == 1) {
    if (std::uint32_t* h = chip_.blockEntryRef(memory, index)) {
      *h |= bits;
      return;
    }
  }
  orStored(memory, index, bits);
}

void L2SourceHits::orStored(Chip::Storage const& memory, std::uint32_t index, std::uint32_t bits) {
  std::uint32_t h = 0;
  chip_.loadEntry(memory, index, &h, 1);
  h |= bits;
  chip_.storeEntry(memory, index, &h, 1);
}

bool L2SourceHits::sourceSeenIs(std::uint32_t slot) {
  bool wide = false;
  if (slot >= table_->entries || !validAt(slot, &wide)) return false;
  seenAt(slot, wide);
  return true;
}

void L2SourceHits::seenAt(std::uint32_t slot, bool wide) {
  std::uint32_t const word = slot / entriesPerWord;
  std::uint32_t const bits = (1u << (slot % entriesPerWord)) | (1u << (4 + slot % entriesPerWord));
  if (!wide && inPlace_) {
    // Every change in place, where the image keeps it: none goes through a write the observer is told of.
    ChipImage& image = chip_.image();
    std::uint32_t* const e = image.blockEntryRef(inPlaceOf_[0].block, inPlaceOf_[0].offset + slot);
    e[tableBits_.hitsa.word] |= tableBits_.hitsa.mask;
    e[tableBits_.localSa.word] |= tableBits_.localSa.mask;
    for (std::uint32_t c = 1; c <= inPlaceCopies_; ++c) {
      InPlace const& h = inPlaceOf_[c];
      if (word < h.entries) *image.blockEntryRef(h.block, h.offset + word) |= bits;
    }
    return;
  }
  writing_ = true;
  if (wide)
    seen(wideStorage_, slot / 2, wideVariant_, wideBits_);
  else
    seen(tableStorage_, slot, variant_, tableBits_);
  if (hitState_ != nullptr && slot < hitState_->entries)
    orWord(hitStateStorage_, slot, hitStateSa | hitStateLocalSa);
  for (Chip::Storage const& m : hitSaStorage_) {
    if (word < m.region->entries) orWord(m, word, bits);
  }
  writing_ = false;
}

bool L2SourceHits::burstIs(bool on) {
  if (!inPlace_ || on == burst_) return burst_;
  burst_ = on;
  if (on) {
    waiting_.resize((table_->entries + 63) / 64, 0);
    return true;
  }
  // Bit j of waiting_[i] is slot 64i + j; a source-hit word covers four slots, so a waiting word holds
  // sixteen source-hit words, each of its four bits setting the slot's source-hit and local-source bits.
  ChipImage& image = chip_.image();
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    std::uint64_t const m = waiting_[i];
    if (m == 0) continue;
    waiting_[i] = 0;
    // The lowest bit of each group of four that has one set, and those bits gathered: bit k for the
    // source-hit word 16i + k.
    std::uint64_t const groups = (m | m >> 1 | m >> 2 | m >> 3) & 0x1111111111111111ull;
    std::uint64_t w = (groups | groups >> 3) & 0x0303030303030303ull;
    w = (w | w >> 6) & 0x000f000f000f000full;
    w = (w | w >> 12) & 0x000000ff000000ffull;
    std::uint32_t const touched = static_cast<std::uint32_t>((w | w >> 24) & 0xffffu);
    std::uint32_t const first = static_cast<std::uint32_t>(16 * i);
    if (std::uint32_t const rest = touched & (touched - 1); (rest & (rest - 1)) == 0) {
      // One or two words: each set alone.
      for (std::uint64_t g = groups; g != 0; g &= g - 1) {
        unsigned const at = static_cast<unsigned>(std::countr_zero(g));
        std::uint32_t const seen = static_cast<std::uint32_t>(m >> at) & 0xfu;
        std::uint32_t const word = first + at / 4;
        for (std::uint32_t c = 1; c <= inPlaceCopies_; ++c) {
          InPlace const& h = inPlaceOf_[c];
          if (word < h.entries) *image.blockEntryRef(h.block, h.offset + word) |= seen | seen << 4;
        }
      }
      continue;
    }
    // More: the bits the sixteen words get (none for a word no slot of which was seen).
    std::uint32_t bits[16] = {};
    for (std::uint64_t g = groups; g != 0; g &= g - 1) {
      unsigned const at = static_cast<unsigned>(std::countr_zero(g));
      std::uint32_t const seen = static_cast<std::uint32_t>(m >> at) & 0xfu;
      bits[at / 4] = seen | seen << 4;
    }
    for (std::uint32_t c = 1; c <= inPlaceCopies_; ++c) {
      InPlace const& h = inPlaceOf_[c];
      if (first >= h.entries) continue;
      // The copy's words among the sixteen, written at once (an or of no bits changes none).
      std::uint32_t const n = std::min<std::uint32_t>(16, h.entries - first);
      std::uint32_t const inCopy = n == 16 ? touched : touched & ((1u << n) - 1);
      if (inCopy == 0) continue;
      std::uint32_t* const words = image.blockEntriesRef(h.block, h.offset + first, inCopy);
      if (n == 16) {
        for (unsigned k = 0; k < 16; ++k) words[k] |= bits[k];
      } else {
        for (unsigned k = 0; k < n; ++k) words[k] |= bits[k];
      }
    }
  }
  return false;
}

void L2SourceHits::burstSeen(std::uint32_t slot) {
  // The entry's own bits at once, as seenAt sets them.
  std::uint32_t* const e = chip_.image().blockEntryRef(inPlaceOf_[0].block, inPlaceOf_[0].offset + slot);
  e[tableBits_.hitsa.word] |= tableBits_.hitsa.mask;
  e[tableBits_.localSa.word] |= tableBits_.localSa.mask;
  waiting_[slot / 64] |= std::uint64_t(1) << (slot % 64);
}

void L2SourceHits::written(MemoryRegion const& region, std::uint32_t index) {
  if (&region == hitState_) {
    // One word per slot: the single-wide entry there, or the double-wide entry whose pair starts there.
    std::uint32_t h = 0;
    chip_.loadEntry(region, index, &h, 1);
    bool const sa = (h & hitStateSa) == 0, local = (h & hitStateLocalSa) == 0;
    if (index >= table_->entries || (!sa && !local)) return;
    writing_ = true;
    bool wide = false;
    if (validAt(index, &wide) && (wide ? hitBits(wideStorage_, index / 2, wideVariant_, sa, local, false)
                                       : hitBits(tableStorage_, index, variant_, sa, local, false)))
      ++cleared_;
    writing_ = false;
    return;
  }
  if (std::find(hitSa_.begin(), hitSa_.end(), &region) == hitSa_.end()) return;
  std::uint32_t h = 0;
  chip_.loadEntry(region, index, &h, 1);
  writing_ = true;
  for (std::uint32_t j = 0; j < entriesPerWord; ++j) {
    std::uint32_t const slot = index * entriesPerWord + j;
    if (slot >= table_->entries) break;
    if (hitBits(tableStorage_, slot, variant_, (h >> j & 1u) == 0, (h >> (4 + j) & 1u) == 0, false))
      ++cleared_;
  }
  writing_ = false;
}

}  // namespace ChipSim
