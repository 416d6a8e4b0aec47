#include "chipsim/L2Table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "KeldaCentral/KeldaChipType.h"
#include "Qit/Assert.h"
#include "Qit/Trace.h"
#include "chip/KeldaL2L2Entry.h"
#include "chip/KeldaL2MemRegParams.h"

namespace ChipSim {

namespace {

Qit::TraceHandle& trace() { return Qit::TraceHandle::handle("ChipSim"); }

// A reading view over an entry's words. The view takes writable bytes, but a view of an existing entry
// only reads them (its marker bits are checked, never set), so the words are not copied.
KeldaL2::L2Entry readingView(std::uint32_t const* words, std::uint32_t chipType, std::uint32_t n,
                             std::uint8_t variant) {
  return KeldaL2::L2Entry(chipType, reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(words)),
                          static_cast<std::uint16_t>(4 * n), true, variant);
}

// The bits of a run of an entry's words (the words taken as one little-endian run of bits), which touches
// `words` of them.
[[gnu::always_inline]] inline std::uint64_t runAt(std::uint32_t const* w, unsigned offset, unsigned words,
                                                  std::uint64_t mask) {
  unsigned const i = offset / 32, s = offset % 32;
  std::uint64_t v = w[i];
  if (words > 1) v |= static_cast<std::uint64_t>(w[i + 1]) << 32;
  v >>= s;
  if (words > 2) v |= static_cast<std::uint64_t>(w[i + 2]) << (64 - s);
  return v & mask;
}

// The bucket hash over a key's first bytes: key type, then VLAN/VFI low byte first.
std::uint64_t prefixHash(std::uint8_t keyType, std::uint16_t vlanOrVfi) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  bucketHashMix(h, keyType);
  bucketHashMix(h, vlanOrVfi);
  bucketHashMix(h, vlanOrVfi >> 8);
  return h;
}

// Sets the `width` bits from bit `offset` of words that hold zeros there to `value`.
void bitsIs(std::uint32_t* w, unsigned offset, unsigned width, std::uint64_t value) {
  while (width > 0) {
    unsigned const i = offset / 32, s = offset % 32;
    unsigned const take = std::min(32 - s, width);
    std::uint32_t const mask = take == 32 ? ~0u : (1u << take) - 1;
    w[i] |= (static_cast<std::uint32_t>(value) & mask) << s;
    value >>= take;
    offset += take;
    width -= take;
  }
}

}  // namespace

L2Table::L2Table(Chip& chip)
    : chip_(chip),
      chipType_(KeldaCentral::getChipType(chip.chipModel())),
      narrow_(chip.memory("l2Entry")),
      wide_(chip.memory("l2EntryDwide")) {
  QIT_ASSERT(narrow_ != nullptr);
  QIT_ASSERT(narrow_->entryWords <= maxEntryWords &&
             (wide_ == nullptr || wide_->entryWords <= maxEntryWords));
  slots_ = narrow_->entries - narrow_->entries % bucketSlots;
  side_[0].memory = narrow_;
  side_[0].storage = chip.storage(*narrow_);
  if (auto p = KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2Entry)) {
    side_[0].variant = static_cast<std::uint8_t>(p->version());
  }
  side_[0].valid = validBitOf(false);
  side_[0].key = keyBitsOf(false);
  if (wide_ != nullptr) {
    side_[1].memory = wide_;
    side_[1].storage = chip.storage(*wide_);
    if (auto p = KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2EntryDwide)) {
      side_[1].variant = static_cast<std::uint8_t>(p->version());
    }
    side_[1].valid = validBitOf(true);
    side_[1].key = keyBitsOf(true);
  }
  for (Side& s : side_) {
    if (s.memory == nullptr) continue;
    s.first = chip.memoryAt(s.memory->dstBlk, s.memory->accType, s.memory->startAddr) == s.memory;
    s.keyIn4 = s.key.words <= 4 && s.memory->entryWords >= 4;
  }
  narrowOnly_ = wide_ == nullptr && side_[0].storage.block >= 0;
  {
    Side const& s = side_[0];
    KeyBits const& k = s.key;
    auto const inFirstHalf = [](BitRun const& r) { return r.offset + r.width <= 64; };
    narrowKeyed_ = narrowOnly_ && s.memory->entryWords == 4 && s.storage.offset % 8 == 0 &&
                   s.valid.word < 2 && inFirstHalf(k.keyType) && inFirstHalf(k.vlanOrVfi) &&
                   k.mac.offset < 64;
    if (narrowKeyed_) {
      NarrowKeys& n = narrowKeys_;
      std::memcpy(n.mask, k.mask, 16);
      n.valid = std::uint64_t(s.valid.mask) << (32 * s.valid.word);
      n.maskValid = n.mask[0] | n.valid;
      n.prefixBits = k.keyType.mask << k.keyType.offset | k.vlanOrVfi.mask << k.vlanOrVfi.offset;
      n.keyType = k.keyType;
      n.vlanOrVfi = k.vlanOrVfi;
      n.mac = k.mac;
      n.flagsByte = s.storage.offset / 8;
      // The prefix bits are never all ones (narrowBucket's mark of a slot holding none) where the MAC
      // address has bits beside them in the first half; the valid bit is no key bit (the scan matches
      // them at once).
      narrowKeyed_ = (n.prefixBits & k.mac.mask << k.mac.offset) == 0 && (n.valid & n.mask[0]) == 0;
    }
  }
  bucketsOf_ = Remainder(buckets());
  prefix_ = Prefix{0, prefixHash(0, 0)};
  std::uint32_t const zeroBucket = bucketOf(Key{});
  for (Looked& l : looked_) l.bucket = zeroBucket;
  for (NarrowLooked& l : narrowLooked_) l.bucket = zeroBucket;
  if (narrowKeyed_) {
    chip_.opcodeHandlerIs(
        opL2Insert,
        [](void* t, Chip&, Chip::Request const& r) {
          return static_cast<L2Table*>(t)->executeNarrow<true>(r);
        },
        this,
        [](void* t, Chip const&, Chip::Request const& r) { static_cast<L2Table*>(t)->aheadNarrow<true>(r); });
    chip_.opcodeHandlerIs(
        opL2Delete,
        [](void* t, Chip&, Chip::Request const& r) {
          return static_cast<L2Table*>(t)->executeNarrow<false>(r);
        },
        this,
        [](void* t, Chip const&, Chip::Request const& r) {
          static_cast<L2Table*>(t)->aheadNarrow<false>(r);
        });
    return;
  }
  chip_.opcodeHandlerIs(
      opL2Insert,
      [](void* t, Chip&, Chip::Request const& r) { return static_cast<L2Table*>(t)->execute<true>(r); }, this,
      [](void* t, Chip const&, Chip::Request const& r) { static_cast<L2Table*>(t)->ahead<true>(r); });
  chip_.opcodeHandlerIs(
      opL2Delete,
      [](void* t, Chip&, Chip::Request const& r) { return static_cast<L2Table*>(t)->execute<false>(r); },
      this, [](void* t, Chip const&, Chip::Request const& r) { static_cast<L2Table*>(t)->ahead<false>(r); });
}

L2Table::~L2Table() {
  chip_.opcodeHandlerIs(opL2Insert, nullptr, nullptr);
  chip_.opcodeHandlerIs(opL2Delete, nullptr, nullptr);
}

// The key's fields, each read by `at` from its run of bits (the reads differ by where the entry's words are).
template <class At>
[[gnu::always_inline]] inline L2Table::Key L2Table::keyFrom(At const& at, KeyBits const& k, bool wide) {
  Key key;
  key.keyType = static_cast<std::uint8_t>(at(k.keyType));
  key.vlanOrVfi = static_cast<std::uint16_t>(at(k.vlanOrVfi));
  key.mac = at(k.mac);
  key.wide = wide;
  return key;
}

[[gnu::always_inline]] inline L2Table::Key L2Table::keyAt(std::uint32_t const* words, bool wide) const {
  Side const& s = side_[wide ? 1 : 0];
  KeyBits const& k = s.key;
  return keyFrom([words](BitRun const& r) { return runAt(words, r.offset, r.words, r.mask); }, k, wide);
}

L2Table::Key L2Table::keyOf(std::uint32_t const* words, bool wide) const { return keyAt(words, wide); }

[[gnu::always_inline]] inline L2Table::Key L2Table::keyOfWords(KeyWords const& kw, bool wide) const {
  // The key words hold the entry's key bits where the entry does, and two words of zeros past the last
  // entry word: each run is read from three words at once.
  Side const& side = side_[wide ? 1 : 0];
  KeyBits const& k = side.key;
#ifdef __SIZEOF_INT128__
  if (side.keyIn4) {
    std::uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, kw.w, 8);
    std::memcpy(&hi, kw.w + 2, 8);
    return keyIn4(lo, hi, k, wide);
  }
#endif
  auto const at = [&kw](BitRun const& r) {
    unsigned const i = r.offset / 32, s = r.offset % 32;
    std::uint64_t const low = kw.w[i] | static_cast<std::uint64_t>(kw.w[i + 1]) << 32;
    std::uint64_t const high = kw.w[i + 2];
    return (low >> s | (high << 1) << (63 - s)) & r.mask;
  };
  return keyFrom(at, k, wide);
}

#ifdef __SIZEOF_INT128__
[[gnu::always_inline]] inline L2Table::Key L2Table::keyIn4(std::uint64_t lo, std::uint64_t hi,
                                                           KeyBits const& k, bool wide) {
  // The key in the first four words: one 128-bit run of bits, shifted for each field (where the compiler
  // has 128-bit integers; elsewhere the general read of keyOfWords gives the same fields).
  unsigned __int128 const v = static_cast<unsigned __int128>(hi) << 64 | lo;
  return keyFrom([v](BitRun const& r) { return static_cast<std::uint64_t>(v >> r.offset) & r.mask; }, k,
                 wide);
}
#endif

[[gnu::always_inline]] inline L2Table::Key L2Table::keyAndWordsOf(std::uint32_t const* entry, bool wide,
                                                                  KeyWords* out) const {
#ifdef __SIZEOF_INT128__
  Side const& side = side_[wide ? 1 : 0];
  if (side.keyIn4) {
    // The masked words stay in registers for the key: read back from `out` in other widths than they
    // were stored in, they would wait on the stores.
    std::uint64_t lo = 0, hi = 0, maskLo = 0, maskHi = 0;
    std::memcpy(&lo, entry, 8);
    std::memcpy(&hi, entry + 2, 8);
    std::memcpy(&maskLo, side.key.mask, 8);
    std::memcpy(&maskHi, side.key.mask + 2, 8);
    lo &= maskLo;
    hi &= maskHi;
    std::memcpy(out->w, &lo, 8);
    std::memcpy(out->w + 2, &hi, 8);
    std::memset(out->w + 4, 0, sizeof out->w - 16);
    return keyIn4(lo, hi, side.key, wide);
  }
#endif
  keyWordsOf(entry, wide, out);
  return keyOfWords(*out, wide);
}

[[gnu::always_inline]] inline void L2Table::keyWordsOf(std::uint32_t const* entry, bool wide,
                                                       KeyWords* out) const {
  Side const& side = side_[wide ? 1 : 0];
  KeyBits const& k = side.key;
  if (side.keyIn4) {
    // Everything is read before the first store through `out`.
    std::uint64_t e[2], m[2];
    std::memcpy(e, entry, 16);
    std::memcpy(m, k.mask, 16);
    e[0] &= m[0];
    e[1] &= m[1];
    std::memcpy(out->w, e, 16);
    std::memset(out->w + 4, 0, sizeof out->w - 16);
    return;
  }
  // Made apart and stored whole: stores through `out` would have the mask and count read again.
  KeyWords kw{};
  std::uint32_t const n = k.words;
  for (std::uint32_t i = 0; i < n; ++i) kw.w[i] = entry[i] & k.mask[i];
  *out = kw;
}

void L2Table::keyWordsOf(Key const& key, KeyWords* out) const {
  Side const& side = side_[key.wide ? 1 : 0];
  KeyBits const& k = side.key;
  *out = KeyWords{};
#ifdef __SIZEOF_INT128__
  if (side.keyIn4) {
    // keyIn4 backwards: each field's bits shifted to its run of the first four words, at once.
    auto const at = [](BitRun const& r, std::uint64_t value) {
      return static_cast<unsigned __int128>(value & r.mask) << r.offset;
    };
    unsigned __int128 const v =
        at(k.keyType, key.keyType) | at(k.vlanOrVfi, key.vlanOrVfi) | at(k.mac, key.mac);
    std::memcpy(out->w, &v, sizeof v);
    return;
  }
#endif
  bitsIs(out->w, k.keyType.offset, k.keyType.width, key.keyType);
  bitsIs(out->w, k.vlanOrVfi.offset, k.vlanOrVfi.width, key.vlanOrVfi);
  bitsIs(out->w, k.mac.offset, k.mac.width, key.mac);
}

void L2Table::prefixIs(Key const& key) const {
  prefix_ = Prefix{Prefix::pairOf(key), prefixHash(key.keyType, key.vlanOrVfi)};
}

L2Table::ValidBit L2Table::validBitOf(bool wide) const {
  // The valid flag (valid0 where the layout has no valid) is one bit: set it alone through the view over
  // zeros and see where it lands.
  Side const& s = side_[wide ? 1 : 0];
  std::uint32_t const n = s.memory->entryWords;
  std::uint32_t w[maxEntryWords] = {};
  KeldaL2::L2Entry e = readingView(w, chipType_, n, s.variant);
  if (e.isValidValid()) {
    e.validIs(1);
  } else {
    e.valid0Is(1);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    if (w[i] != 0) {
      QIT_ASSERT_TEXT((w[i] & (w[i] - 1)) == 0, "the valid flag is one bit");
      return ValidBit{i, w[i]};
    }
  }
  QIT_ASSERT_TEXT(false, "the layout has a valid flag");
  return ValidBit{};
}

L2Table::KeyBits L2Table::keyBitsOf(bool wide) const {
  // Each key field (keyType0 where the layout has no keyType) is set to all ones through the view over
  // zeros, and its bits are where that lands: one run, as wide as the view says and as the key holds.
  Side const& s = side_[wide ? 1 : 0];
  std::uint32_t const n = s.memory->entryWords;
  KeyBits k;
  auto runOf = [&](auto setOnes, unsigned keyWidth) {
    std::uint32_t w[maxEntryWords] = {};
    KeldaL2::L2Entry e = readingView(w, chipType_, n, s.variant);
    unsigned const width = setOnes(e);
    QIT_ASSERT_TEXT(width > 0 && width <= keyWidth, "a key field fits the key");
    BitRun run;
    unsigned seen = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      k.mask[i] |= w[i];
      for (unsigned b = 0; b < 32; ++b) {
        if ((w[i] >> b & 1) == 0) continue;
        if (seen == 0) run.offset = static_cast<std::uint16_t>(32 * i + b);
        ++seen;
      }
    }
    run.width = static_cast<std::uint16_t>(width);
    run.words = static_cast<std::uint16_t>((run.offset + width - 1) / 32 - run.offset / 32 + 1);
    run.mask = (std::uint64_t(1) << width) - 1;
    QIT_ASSERT_TEXT(seen == width && runAt(w, run.offset, run.words, run.mask) == run.mask,
                    "a key field is one run of bits");
    return run;
  };
  auto ones = [](unsigned width) { return (std::uint64_t(1) << width) - 1; };
  k.keyType = runOf(
      [&](KeldaL2::L2Entry& e) -> unsigned {
        if (e.isKeyTypeValid()) {
          e.keyTypeIs(static_cast<std::uint8_t>(ones(e.keyTypeLen())));
          return e.keyTypeLen();
        }
        e.keyType0Is(static_cast<std::uint8_t>(ones(e.keyType0Len())));
        return e.keyType0Len();
      },
      8);
  k.vlanOrVfi = runOf(
      [&](KeldaL2::L2Entry& e) -> unsigned {
        e.vfiIs(static_cast<std::uint16_t>(ones(e.vfiLen())));
        return e.vfiLen();
      },
      16);
  k.mac = runOf(
      [&](KeldaL2::L2Entry& e) -> unsigned {
        e.macAddrIs(KeldaL2::ethAddrOfNumber(ones(e.macAddrLen())));
        return e.macAddrLen();
      },
      48);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (k.mask[i] != 0) k.words = i + 1;
  }
  return k;
}

bool L2Table::pairValid(std::uint32_t pair) const {
  if (wide_ == nullptr || pair >= wide_->entries) return false;
  std::uint32_t scratch[maxEntryWords];
  return validBits(stored(true, pair, scratch), true);
}

L2Table::Probe L2Table::probe(Key const& key, std::uint32_t bucket) const {
  return probeWords(key.wide, bucket, nullptr, &key);
}

[[gnu::always_inline]] inline unsigned L2Table::validMask(bool wide, std::uint32_t index,
                                                          std::uint32_t n) const {
  Side const& side = side_[wide ? 1 : 0];
  ValidBit const& v = side.valid;
  std::uint32_t scratch[maxEntryWords];
  unsigned mask = 0;
  bool kept = false;
  Chip::Written const flags = chip_.writtenFlags(side.storage, &kept);
  if (!kept) {
    for (std::uint32_t i = 0; i < n; ++i) {
      if (validBits(stored(wide, index + i, scratch), wide)) mask |= 1u << i;
    }
    return mask;
  }
  if (flags.flags == nullptr) return 0;
  // Only entries written can be valid: their flags are read at once, and the entries of the flags set are
  // read in place.
  for (std::uint64_t written = flags.run(index, n); written != 0; written &= written - 1) {
    unsigned const i = static_cast<unsigned>(std::countr_zero(written));
    std::uint32_t const* const w = chip_.entryWords(side.storage, index + i, scratch);
    if (w != nullptr && (w[v.word] & v.mask) != 0) mask |= 1u << i;
  }
  return mask;
}

[[gnu::always_inline]] inline L2Table::Probe L2Table::probeWords(bool wide, std::uint32_t bucket,
                                                                 KeyWords const* kw, Key const* key) const {
  if (wide && wide_ == nullptr) return Probe{};
  if (narrowOnly_) return probeNarrow(bucket, kw, key);
  return probeMixed(wide, bucket, kw, key);
}

L2Table::Probe L2Table::probeMixed(bool wide, std::uint32_t bucket, KeyWords const* kw,
                                   Key const* key) const {
  Probe p;
  KeyBits const& k = side_[wide ? 1 : 0].key;
  KeyWords made;
  std::uint32_t const first = bucket * bucketSlots;
  // The bucket's valid entries: bit i of `narrow` for slot first + i, bit j of `pairs` for the double-wide
  // entry of slots first + 2j and first + 2j + 1 (a pair past the double-wide memory holds none).
  std::uint32_t const pair = first / 2;
  std::uint32_t const pairs =
      wide_ == nullptr || pair >= wide_->entries ? 0 : std::min(bucketSlots / 2, wide_->entries - pair);
  unsigned const narrow = validMask(false, first, bucketSlots);
  unsigned const wides = pairs == 0 ? 0 : validMask(true, pair, pairs);
  // A slot is taken by a valid entry of either size over it.
  unsigned taken = narrow;
  for (unsigned m = wides; m != 0; m &= m - 1) taken |= 3u << (2 * std::countr_zero(m));
  std::uint32_t scratch[maxEntryWords];
  // A valid entry of the key's size holds the key when its words agree with the key's under the key's mask;
  // they are met in slot order.
  unsigned const candidates = wide ? wides : narrow;
  std::uint32_t const step = wide ? 2 : 1;
  for (unsigned m = candidates; m != 0; m &= m - 1) {
    std::uint32_t const s = first + step * static_cast<std::uint32_t>(std::countr_zero(m));
    std::uint32_t const* const w = wide ? stored(true, s / 2, scratch) : stored(false, s, scratch);
    if (kw == nullptr) {
      keyWordsOf(*key, &made);
      kw = &made;
    }
    if (side_[wide ? 1 : 0].keyIn4 ? sameIn4(w, k, *kw) : same(w, k, *kw)) {
      p.at = s;
      break;
    }
  }
  // The first slot an entry of the key's size can take (a double-wide one: a pair of free slots); only one
  // before the key's slot counts.
  unsigned free = ~taken & 0xffu;
  if (wide) free &= (free >> 1) & 0x55u;
  if (free != 0) {
    std::uint32_t const s = first + static_cast<std::uint32_t>(std::countr_zero(free));
    if (s < p.at) p.free = s;
  }
  return p;
}

[[gnu::always_inline]] inline bool L2Table::same(std::uint32_t const* w, KeyBits const& k,
                                                 KeyWords const& kw) {
  bool same = true;
  for (std::uint32_t j = 0; j < k.words; ++j) same &= (w[j] & k.mask[j]) == kw.w[j];
  return same;
}

[[gnu::always_inline]] inline bool L2Table::sameIn4(std::uint32_t const* w, KeyBits const& k,
                                                    KeyWords const& kw) {
  // The words past the key's are zeros under the mask and in the key words.
  std::uint64_t e[2], m[2], key[2];
  std::memcpy(e, w, 16);
  std::memcpy(m, k.mask, 16);
  std::memcpy(key, kw.w, 16);
  return (((e[0] & m[0]) ^ key[0]) | ((e[1] & m[1]) ^ key[1])) == 0;
}

[[gnu::always_inline]] inline L2Table::Probe L2Table::probeNarrow(std::uint32_t bucket, KeyWords const* kw,
                                                                  Key const* key) const {
  // The table of a chip without double-wide entries, kept as an image block: the bucket's written flags
  // are read at once, and the entries of the flags set are read in place, in slot order, each
  // valid one matched against the key as it is met. Slots before the key's are all met, so the first free
  // one is known from them. A bucket with no entry written is free from its first slot.
  Side const& side = side_[0];
  ValidBit const& v = side.valid;
  KeyBits const& k = side.key;
  Probe p;
  std::uint32_t const first = bucket * bucketSlots;
  bool kept = false;
  Chip::Written const flags = chip_.writtenFlags(side.storage, &kept);
  if (flags.flags == nullptr) {
    p.free = first;
    return p;
  }
  std::uint64_t const writtenSlots = flags.run(first, bucketSlots);
  if (writtenSlots == 0) {
    p.free = first;
    return p;
  }
  std::uint32_t const words = side.memory->entryWords;
  std::uint32_t const* const entries = chip_.blockEntries(side.storage) + std::size_t(first) * words;
  // Slots before the key's that are not free: those written, less the written ones met invalid (few: a
  // deleted entry), which the scan marks instead of marking every valid one.
  unsigned invalid = 0;
  unsigned end = bucketSlots;
  KeyWords made;
  for (std::uint64_t written = writtenSlots; written != 0; written &= written - 1) {
    auto const i = static_cast<std::size_t>(std::countr_zero(written));
    std::uint32_t const* const w = entries + i * words;
    if ((w[v.word] & v.mask) == 0) {
      invalid |= 1u << i;
      continue;
    }
    if (kw == nullptr) {
      keyWordsOf(*key, &made);
      kw = &made;
    }
    if (side.keyIn4 ? sameIn4(w, k, *kw) : same(w, k, *kw)) {
      p.at = first + static_cast<std::uint32_t>(i);
      end = static_cast<unsigned>(i);
      break;
    }
  }
  unsigned const taken = static_cast<unsigned>(writtenSlots) & ~invalid;
  unsigned const free = ~taken & ((1u << end) - 1);
  if (free != 0) p.free = first + static_cast<std::uint32_t>(std::countr_zero(free));
  return p;
}

std::optional<std::uint32_t> L2Table::find(Key const& key) const {
  Probe const p = probe(key);
  return p.found() ? std::optional<std::uint32_t>(p.at) : std::nullopt;
}

std::vector<std::uint32_t> L2Table::entryAt(std::uint32_t slot, bool wide) const {
  MemoryRegion const* m = wide ? wide_ : narrow_;
  if (m == nullptr) return {};
  std::uint32_t const index = wide ? slot / 2 : slot;
  if (index >= m->entries) return {};
  std::uint32_t scratch[maxEntryWords];
  std::uint32_t const* w = stored(wide, index, scratch);
  if (!validBits(w, wide)) return {};
  return std::vector<std::uint32_t>(w, w + m->entryWords);
}

std::uint32_t L2Table::count() const {
  std::uint32_t n = 0;
  std::uint32_t scratch[maxEntryWords];
  for (std::uint32_t s = 0; s < slots_; ++s) {
    if (validBits(stored(false, s, scratch), false)) ++n;
    if (wide_ != nullptr && s % 2 == 0 && pairValid(s / 2)) ++n;
  }
  return n;
}

[[gnu::always_inline]] inline void L2Table::answer(Chip::Request const& r, Named const& n,
                                                   std::uint32_t respType, std::uint32_t slot,
                                                   std::uint32_t const* data, std::uint32_t dataWords) {
  if (r.respWords == 0) return;
  std::uint32_t const fit = r.respWords > 2 ? std::min(dataWords, r.respWords - 2) : 0;
  r.resp[0] = n.ack | ((fit * 4) & 0x7c) << 7;
  if (r.respWords > 1) r.resp[1] = respType << 28 | (slot & 0xfffffu);
  if (data == nullptr) return;
  if (fit == 4) {
    std::memcpy(r.resp + 2, data, 16);
    return;
  }
  for (std::uint32_t i = 0; i < fit; ++i) r.resp[2 + i] = data[i];
}

MemoryRegion const* L2Table::memoryOf(Chip::Request const& r) const {
  std::uint32_t const addr = r.addr();
  for (Side const& s : side_) {
    if (s.first && r.header.dstBlk == s.memory->dstBlk && r.header.accType == s.memory->accType &&
        addr == s.memory->startAddr)
      return s.memory;
  }
  return chip_.memoryAt(r.header.dstBlk, r.header.accType, addr);
}

template <bool Insert>
[[gnu::always_inline]] inline L2Table::Named const* L2Table::entryMemoryOf(Chip::Request const& r) {
  // The header word holds every field of the header the checks read; the chip hands on no message of
  // fewer than two words.
  Named const* n = &named_[Insert ? 0 : 1];
  if (r.words[0] != n->header || r.words[1] != n->addr) {
    n = named(r);
    if (n == nullptr) return nullptr;
  }
  if (r.reqWords < n->minWords) return nullptr;
  return n;
}

L2Table::Named const* L2Table::named(Chip::Request const& r) {
  std::uint32_t const addr = r.addr();
  MemoryRegion const* const m = memoryOf(r);
  bool const wide = m != nullptr && m == wide_;
  if (m == nullptr || (m != narrow_ && !wide) || addr != m->startAddr) return nullptr;
  if (r.header.dataBytes != m->entryWords * 4) return nullptr;
  SchanHeader h;
  h.opcode = ackOpcode(r.header.opcode);
  h.dstBlk = r.header.dstBlk;
  h.accType = r.header.accType;
  Named& n = named_[r.header.opcode == opL2Insert ? 0 : 1];
  n = Named{r.words[0], addr, m, m->entryWords + 2, wide, h.encode(chip_.hver())};
  return &n;
}

template <bool Insert>
SchanAccel::SchanResult L2Table::execute(Chip::Request const& r) {
  Named const* const n = entryMemoryOf<Insert>(r);
  if (n == nullptr) return chip_.errorAnswer(r, r.addr(), errAddress);
  bool const wide = n->wide;
  std::uint32_t const words = n->memory->entryWords;
  std::uint32_t const* entry = r.words + 2;
  KeyWords kw;
  keyWordsOf(entry, wide, &kw);
  std::uint32_t bucket = 0;
  if (!lookedBucket(kw, wide, &bucket)) bucket = bucketOf(keyOfWords(kw, wide));
  if (chip_.faults().anyAddressFault()) {
    if (std::optional<SchanAccel::SchanResult> const failed = bucketFault(r, bucket)) return *failed;
  }
  if (!Insert) {
    std::uint32_t const at = probeWords(wide, bucket, &kw, nullptr).at;
    if (at == Probe::none) {
      ++notFound_;
      answer(r, *n, 1, 0, nullptr, 0);
      return {};
    }
    std::uint32_t const zeros[maxEntryWords] = {};
    chip_.storeEntry(side_[wide ? 1 : 0].storage, wide ? at / 2 : at, zeros, words);
    ++deleted_;
    answer(r, *n, 5, at, nullptr, 0);
    return {};
  }
  std::uint32_t slot = 0;
  std::uint32_t old[maxEntryWords];
  switch (placeKey(entry, wide, bucket, kw, &slot, old)) {
    case Placed::replaced:
      ++replaced_;
      answer(r, *n, 4, slot, old, words);
      return {};
    case Placed::inserted:
      ++inserted_;
      answer(r, *n, 3, slot, nullptr, 0);
      return {};
    case Placed::full:
      break;
  }
  return fullAnswer(r, *n, bucket);
}

std::optional<SchanAccel::SchanResult> L2Table::bucketFault(Chip::Request const& r, std::uint32_t bucket) {
  // Every slot of the bucket, both slots of each pair of a double-wide entry included.
  FaultPlan const& faults = chip_.faults();
  std::uint32_t const first = narrow_->startAddr + bucket * bucketSlots;
  for (std::uint32_t a = first; a < first + bucketSlots; ++a) {
    if (faults.errorAt(a)) return chip_.errorAnswer(r, a, faults.faultCode(a));
  }
  return std::nullopt;
}

unsigned L2Table::invalidBefore(std::uint32_t const* entries, unsigned written, unsigned end) const {
  unsigned invalid = 0;
  for (unsigned w = written & ((1u << end) - 1); w != 0; w &= w - 1) {
    unsigned const i = static_cast<unsigned>(std::countr_zero(w));
    std::uint64_t s0 = 0;
    std::memcpy(&s0, entries + 4 * i, 8);
    if ((s0 & narrowKeys_.valid) == 0) invalid |= 1u << i;
  }
  return invalid;
}

template <bool Insert>
[[gnu::always_inline]] inline SchanAccel::SchanResult L2Table::executeNarrow(Chip::Request const& r) {
  Named const* const n = entryMemoryOf<Insert>(r);
  if (n == nullptr) return chip_.errorAnswer(r, r.addr(), errAddress);
  NarrowKeys const& nk = narrowKeys_;
  std::uint32_t const* const entry = r.words + 2;
  std::uint64_t e[2];
  std::memcpy(e, entry, 16);
  std::uint64_t const lo = e[0] & nk.mask[0], hi = e[1] & nk.mask[1];
  std::uint32_t bucket = 0;
  if (!lookedNarrow(lo, hi, &bucket)) bucket = narrowBucket(lo, hi);
  if (chip_.faults().anyAddressFault()) [[unlikely]] {
    if (std::optional<SchanAccel::SchanResult> const failed = bucketFault(r, bucket)) return *failed;
  }

  // The bucket's scan, as probeNarrow's: the written slots in slot order, the invalid ones marked, up to
  // the one holding the key.
  // The table's memory is kept as an image block (narrowOnly_): its flags and entries are the block's, read
  // with no test of the storage.
  Side const& side = side_[0];
  ChipImage const& image = chip_.image();
  std::uint8_t const* const flags = image.blockWritten(side.storage.block);
  std::uint32_t const first = bucket * bucketSlots;
  unsigned const written = flags != nullptr ? flags[nk.flagsByte + bucket] : 0u;
  std::uint32_t const* const entries =
      written != 0 ? image.blockEntries(side.storage.block) + (std::size_t(side.storage.offset) + first) * 4
                   : nullptr;
  // A slot's first half is matched with its valid bit at once (the valid bit lies outside the key's mask),
  // and its second half is read only where the first agrees. The eight slots are each tested by their flag
  // in place (unrolled): a bucket's written slots are mostly its first ones, and a slot not written costs a
  // test. The first halves met are and-ed: when every one has the valid bit, no slot met is invalid, and
  // only otherwise (a deleted entry) are they marked, in a second look.
  std::uint64_t const loValid = lo | nk.valid;
  std::uint64_t const maskValid = nk.maskValid;
  std::uint64_t metValid = ~std::uint64_t(0);
  unsigned at = bucketSlots;
#pragma GCC unroll 8
  for (unsigned i = 0; i < bucketSlots; ++i) {
    if ((written & 1u << i) == 0) continue;
    std::uint64_t s0 = 0;
    std::memcpy(&s0, entries + 4 * i, 8);
    metValid &= s0;
    if ((s0 & maskValid) == loValid) [[unlikely]] {
      std::uint64_t s1 = 0;
      std::memcpy(&s1, entries + 4 * i + 2, 8);
      if ((s1 & nk.mask[1]) == hi) {
        at = i;
        break;
      }
    }
  }
  if (!Insert) {
    if (at == bucketSlots) {
      ++notFound_;
      answer(r, *n, 1, 0, nullptr, 0);
      return {};
    }
    std::uint32_t const zeros[4] = {};
    chip_.storeEntry4(side.storage, first + at, zeros, written);
    ++deleted_;
    answer(r, *n, 5, first + at, nullptr, 0);
    return {};
  }
  if (at != bucketSlots) {
    std::uint32_t old[4];
    std::memcpy(old, entries + 4 * at, 16);
    chip_.storeEntry4(side.storage, first + at, entry, written);
    ++replaced_;
    answer(r, *n, 4, first + at, old, 4);
    return {};
  }
  // The first slot before the key's that no valid entry takes.
  unsigned const invalid = (metValid & nk.valid) != 0 ? 0u : invalidBefore(entries, written, at);
  unsigned const free = ~(written & ~invalid) & ((1u << at) - 1);
  if (free != 0) {
    std::uint32_t const slot = first + static_cast<std::uint32_t>(std::countr_zero(free));
    if (flags != nullptr) {
      chip_.storeEntry4(side.storage, slot, entry, written);
    } else {
      chip_.storeEntry4(side.storage, slot, entry);
    }
    ++inserted_;
    answer(r, *n, 3, slot, nullptr, 0);
    return {};
  }
  return fullAnswer(r, *n, bucket);
}

SchanAccel::SchanResult L2Table::fullAnswer(Chip::Request const& r, Named const& n, std::uint32_t bucket) {
  ++full_;
  QTRACE(trace(), 5, "L2Table::execute modId " << chip_.modId() << " bucket " << bucket << " full");
  answer(r, n, 2, 0, nullptr, 0);
  return {};
}

template <bool Insert>
[[gnu::always_inline]] inline void L2Table::aheadNarrow(Chip::Request const& r) {
  // Only a message execute takes to the bucket: one it answers with an error reads nothing there.
  Named const* const n = entryMemoryOf<Insert>(r);
  if (n == nullptr) return;
  NarrowKeys const& nk = narrowKeys_;
  std::uint64_t e[2];
  std::memcpy(e, r.words + 2, 16);
  std::uint64_t const lo = e[0] & nk.mask[0], hi = e[1] & nk.mask[1];
  NarrowLooked& l = narrowLooked_[lookedNext_];
  lookedNext_ = (lookedNext_ + 1) % kLooked;
  l.lo = lo;
  l.hi = hi;
  std::uint32_t const bucket = narrowBucket(lo, hi);
  l.bucket = bucket;
  // The bucket's written flags and its entries: 128 bytes, over two or three cache lines.
  Chip::Storage const& s = side_[0].storage;
  ChipImage const& image = chip_.image();
  std::uint8_t const* const flags = image.blockWritten(s.block);
  if (flags == nullptr) return;
  __builtin_prefetch(flags + nk.flagsByte + bucket);
  auto const* const at = reinterpret_cast<char const*>(image.blockEntries(s.block) +
                                                       (std::size_t(s.offset) + bucket * bucketSlots) * 4);
  __builtin_prefetch(at);
  __builtin_prefetch(at + 64);
  __builtin_prefetch(at + 4 * 4 * bucketSlots - 1);
}

[[gnu::always_inline]] inline bool L2Table::lookedNarrow(std::uint64_t lo, std::uint64_t hi,
                                                         std::uint32_t* bucket) const {
  // As lookedBucket: the looks of this table are all of single-wide keys.
  for (unsigned i = 2; i < kLooked + 2; ++i) {
    NarrowLooked const& l = narrowLooked_[(lookedNext_ - i) & (kLooked - 1)];
    if (((l.lo ^ lo) | (l.hi ^ hi)) == 0) {
      *bucket = l.bucket;
      return true;
    }
  }
  return false;
}

[[gnu::always_inline]] inline std::uint32_t L2Table::narrowBucket(std::uint64_t lo, std::uint64_t hi) const {
  // bucketOf's hash of the key of the halves: the key type and VLAN/VFI are read only when their hash is not
  // kept, and the MAC address (from bit `offset` below 64 of the first half on) by two shifts.
  NarrowKeys const& nk = narrowKeys_;
  std::uint64_t const prefix = lo & nk.prefixBits;
  PrefixBits& p = prefixes_[(prefix >> nk.vlanOrVfi.offset) % kPrefixSlots];
  if (p.bits != prefix) [[unlikely]] {
    p.bits = prefix;
    p.hash = prefixHash(static_cast<std::uint8_t>(lo >> nk.keyType.offset & nk.keyType.mask),
                        static_cast<std::uint16_t>(lo >> nk.vlanOrVfi.offset & nk.vlanOrVfi.mask));
  }
  unsigned const s = nk.mac.offset;
  std::uint64_t mac = (lo >> s | (hi << 1) << (63 - s)) & nk.mac.mask;
  std::uint64_t h = p.hash;
  // Byte by byte, low byte first, each a shift from the last (the compiler keeps a loop of six rolled).
  bucketHashMix(h, mac);
  bucketHashMix(h, mac >>= 8);
  bucketHashMix(h, mac >>= 8);
  bucketHashMix(h, mac >>= 8);
  bucketHashMix(h, mac >>= 8);
  bucketHashMix(h, mac >> 8);
  bucketHashMix(h, 0);  // single-wide
  return bucketsOf_.of(h);
}

template <bool Insert>
void L2Table::ahead(Chip::Request const& r) {
  // Only a message execute takes to the bucket: one it answers with an error reads nothing there.
  Named const* const n = entryMemoryOf<Insert>(r);
  if (n == nullptr) return;
  bool const wide = n->wide;
  Looked& l = looked_[lookedNext_];
  lookedNext_ = (lookedNext_ + 1) % kLooked;
  l.wide = wide;
  l.bucket = bucketOf(keyAndWordsOf(r.words + 2, wide, &l.key));
  std::uint32_t const first = l.bucket * bucketSlots;
  // A probe reads the bucket's single-wide slots and, on a chip with double-wide entries, the pairs over
  // them, each where written.
  chip_.fetchAhead(side_[0].storage, first, bucketSlots);
  if (wide_ != nullptr) chip_.fetchAhead(side_[1].storage, first / 2, bucketSlots / 2);
}

[[gnu::always_inline]] inline bool L2Table::lookedBucket(KeyWords const& kw, bool wide,
                                                         std::uint32_t* bucket) const {
  static_assert((kLooked & (kLooked - 1)) == 0 && maxEntryWords % 2 == 0);
  // Any look of the same key words has the key's bucket; the one before the newest is tried first, as the
  // ring looks at the next message before it sends one. Key words of a side whose key lies in the first
  // four words are zeros past them.
  bool const in4 = side_[wide ? 1 : 0].keyIn4;
  auto const differ = [&kw](Looked const& l, unsigned j) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, l.key.w + j, 8);
    std::memcpy(&b, kw.w + j, 8);
    return a ^ b;
  };
  for (unsigned i = 2; i < kLooked + 2; ++i) {
    Looked const& l = looked_[(lookedNext_ - i) & (kLooked - 1)];
    std::uint64_t different = (l.wide != wide) | differ(l, 0) | differ(l, 2);
    if (!in4) {
      for (unsigned j = 4; j < maxEntryWords; j += 2) different |= differ(l, j);
    }
    if (different == 0) {
      *bucket = l.bucket;
      return true;
    }
  }
  return false;
}

L2Table::Placed L2Table::place(std::uint32_t const* entry, bool wide, std::uint32_t* slot,
                               std::uint32_t* old) {
  QIT_ASSERT(!wide || wide_ != nullptr);
  KeyWords kw;
  std::uint32_t const bucket = bucketOf(keyAndWordsOf(entry, wide, &kw));
  return placeKey(entry, wide, bucket, kw, slot, old);
}

[[gnu::always_inline]] inline L2Table::Placed L2Table::placeKey(std::uint32_t const* entry, bool wide,
                                                                std::uint32_t bucket, KeyWords const& kw,
                                                                std::uint32_t* slot, std::uint32_t* old) {
  Side const& side = side_[wide ? 1 : 0];
  std::uint32_t const words = side.memory->entryWords;
  Probe const p = probeWords(wide, bucket, &kw, nullptr);
  if (p.found()) {
    std::uint32_t const index = wide ? p.at / 2 : p.at;
    if (old != nullptr) chip_.loadEntry(side.storage, index, old, words);
    chip_.storeEntry(side.storage, index, entry, words);
    *slot = p.at;
    return Placed::replaced;
  }
  if (!p.hasFree()) return Placed::full;
  chip_.storeEntry(side.storage, wide ? p.free / 2 : p.free, entry, words);
  *slot = p.free;
  return Placed::inserted;
}

}  // namespace ChipSim
