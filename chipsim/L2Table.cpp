#include "chipsim/L2Table.h"

#include <algorithm>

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
  if (wide_ != nullptr) {
    side_[1].memory = wide_;
    side_[1].storage = chip.storage(*wide_);
    if (auto p = KeldaL2::L2MemRegInfo::memRegParam(chip.chipModel(), KeldaL2::l2EntryDwide)) {
      side_[1].variant = static_cast<std::uint8_t>(p->version());
    }
    side_[1].valid = validBitOf(true);
  }
  for (Side& s : side_) {
    if (s.memory != nullptr)
      s.first = chip.memoryAt(s.memory->dstBlk, s.memory->accType, s.memory->startAddr) == s.memory;
  }
  chip_.opcodeHandlerIs(opL2Insert, [this](Chip&, Chip::Request const& r) { return execute(r, true); });
  chip_.opcodeHandlerIs(opL2Delete, [this](Chip&, Chip::Request const& r) { return execute(r, false); });
}

L2Table::~L2Table() {
  chip_.opcodeHandlerIs(opL2Insert, nullptr);
  chip_.opcodeHandlerIs(opL2Delete, nullptr);
}

L2Table::Key L2Table::keyOf(std::uint32_t const* words, bool wide) const {
  Side const& s = side_[wide ? 1 : 0];
  return KeldaL2::withView<KeldaL2::L2Entry>(
      chipType_, reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(words)),
      static_cast<std::uint16_t>(4 * s.memory->entryWords), true, s.variant,
      [wide](auto const& e) KELDA_VIEW_LAMBDA {
        Key k;
        k.keyType = e.isKeyTypeValid() ? e.keyType() : e.keyType0();
        k.vlanOrVfi = e.vfi();
        k.mac = e.macAddr().toU64();
        k.wide = wide;
        return k;
      });
}

std::uint32_t L2Table::bucketOf(Key const& key) const {
  // FNV-1a over the key's bytes.
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 0x100000001b3ull;
    }
  };
  mix(key.keyType, 1);
  mix(key.vlanOrVfi, 2);
  mix(key.mac, 6);
  mix(key.wide ? 1 : 0, 1);
  return static_cast<std::uint32_t>(h % buckets());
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

bool L2Table::pairValid(std::uint32_t pair) const {
  if (wide_ == nullptr || pair >= wide_->entries) return false;
  std::uint32_t scratch[maxEntryWords];
  return validBits(stored(true, pair, scratch), true);
}

bool L2Table::slotValid(std::uint32_t slot) const {
  std::uint32_t scratch[maxEntryWords];
  return validBits(stored(false, slot, scratch), false) || pairValid(slot / 2);
}

L2Table::Probe L2Table::probe(Key const& key, std::uint32_t bucket) const {
  Probe p;
  if (key.wide && wide_ == nullptr) return p;
  std::uint32_t const first = bucket * bucketSlots;
  std::uint32_t scratch[maxEntryWords];
  // The slots are read where the image keeps them: a bucket is scanned on every insert, delete and frame.
  for (std::uint32_t s = first; s < first + bucketSlots; s += key.wide ? 2 : 1) {
    std::uint32_t const* w = nullptr;
    if (!key.wide)
      w = stored(false, s, scratch);
    else if (s / 2 < wide_->entries)
      w = stored(true, s / 2, scratch);
    bool const valid = validBits(w, key.wide);
    if (valid && keyOf(w, key.wide) == key) {
      p.at = s;
      return p;
    }
    if (p.free) continue;
    // A slot is taken by a valid entry of either size over it; a double-wide entry needs both of its slots.
    bool const taken = key.wide ? slotValid(s) || slotValid(s + 1) : valid || pairValid(s / 2);
    if (!taken) p.free = s;
  }
  return p;
}

std::optional<std::uint32_t> L2Table::find(Key const& key) const { return probe(key).at; }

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

void L2Table::answer(Chip::Request const& r, std::uint32_t respType, std::uint32_t slot,
                     std::uint32_t const* data, std::uint32_t dataWords) {
  if (r.respWords == 0) return;
  SchanHeader h;
  h.opcode = ackOpcode(r.header.opcode);
  h.dstBlk = r.header.dstBlk;
  h.accType = r.header.accType;
  std::uint32_t const fit = r.respWords > 2 ? std::min(dataWords, r.respWords - 2) : 0;
  h.dataBytes = static_cast<std::uint8_t>((fit * 4) & 0x7c);
  r.resp[0] = h.encode(chip_.hver());
  if (r.respWords > 1) r.resp[1] = respType << 28 | (slot & 0xfffffu);
  if (data != nullptr) std::copy(data, data + fit, r.resp + 2);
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

SchanAccel::SchanResult L2Table::execute(Chip::Request const& r, bool insert) {
  std::uint32_t const addr = r.addr();
  MemoryRegion const* m = memoryOf(r);
  bool const wide = m != nullptr && m == wide_;
  if (m == nullptr || (m != narrow_ && !wide) || addr != m->startAddr)
    return chip_.errorAnswer(r, addr, errAddress);
  std::uint32_t const words = m->entryWords;
  if (r.header.dataBytes != words * 4 || r.reqWords < words + 2)
    return chip_.errorAnswer(r, addr, errAddress);
  std::uint32_t const* entry = r.words + 2;
  Key const key = keyOf(entry, wide);
  std::uint32_t const first = bucketOf(key) * bucketSlots;

  // Every slot of the bucket, both slots of each pair of a double-wide entry included.
  FaultPlan const& faults = chip_.faults();
  for (std::uint32_t s = first; s < first + bucketSlots && faults.anyAddressFault(); ++s) {
    if (faults.errorAt(narrow_->startAddr + s)) {
      return chip_.errorAnswer(r, narrow_->startAddr + s, faults.faultCode(narrow_->startAddr + s));
    }
  }
  if (!insert) {
    std::optional<std::uint32_t> const at = probe(key).at;
    if (!at) {
      ++notFound_;
      answer(r, 1, 0, nullptr, 0);
      return {};
    }
    std::uint32_t const zeros[maxEntryWords] = {};
    chip_.storeEntry(side_[wide ? 1 : 0].storage, wide ? *at / 2 : *at, zeros, words);
    ++deleted_;
    answer(r, 5, *at, nullptr, 0);
    return {};
  }
  std::uint32_t slot = 0;
  std::uint32_t old[maxEntryWords];
  switch (placeKey(entry, key, &slot, old)) {
    case Placed::replaced:
      ++replaced_;
      answer(r, 4, slot, old, words);
      return {};
    case Placed::inserted:
      ++inserted_;
      answer(r, 3, slot, nullptr, 0);
      return {};
    case Placed::full:
      break;
  }
  ++full_;
  QTRACE(trace(), 5,
         "L2Table::execute modId " << chip_.modId() << " bucket " << first / bucketSlots << " full");
  answer(r, 2, 0, nullptr, 0);
  return {};
}

L2Table::Placed L2Table::place(std::uint32_t const* entry, bool wide, std::uint32_t* slot,
                               std::uint32_t* old) {
  QIT_ASSERT(!wide || wide_ != nullptr);
  return placeKey(entry, keyOf(entry, wide), slot, old);
}

L2Table::Placed L2Table::placeKey(std::uint32_t const* entry, Key const& key, std::uint32_t* slot,
                                  std::uint32_t* old) {
  Side const& side = side_[key.wide ? 1 : 0];
  std::uint32_t const words = side.memory->entryWords;
  Probe const p = probe(key);
  if (p.at) {
    std::uint32_t const index = key.wide ? *p.at / 2 : *p.at;
    if (old != nullptr) chip_.loadEntry(side.storage, index, old, words);
    chip_.storeEntry(side.storage, index, entry, words);
    *slot = *p.at;
    return Placed::replaced;
  }
  if (!p.free) return Placed::full;
  storeAt(*p.free, entry, key.wide);
  *slot = *p.free;
  return Placed::inserted;
}

void L2Table::storeAt(std::uint32_t slot, std::uint32_t const* entry, bool wide) {
  Side const& side = side_[wide ? 1 : 0];
  chip_.storeEntry(side.storage, wide ? slot / 2 : slot, entry, side.memory->entryWords);
}

}  // namespace ChipSim
