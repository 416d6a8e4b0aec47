#include "chipsim/L2ModFifo.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"

namespace ChipSim {

L2ModFifo::L2ModFifo(std::string socketPath)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), path_(std::move(socketPath)) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  QIT_ASSERT(fd_ >= 0);
}

L2ModFifo::~L2ModFifo() {
  if (fd_ >= 0) close(fd_);
}

std::uint32_t L2ModFifo::recordBytes(std::uint32_t chipModel) {
  KeldaCentral::ChipModelRow const* row = KeldaCentral::chipModelRow(chipModel);
  return row ? row->fifoRecordBytes : 0;
}

namespace {

constexpr std::uint32_t kMaxRecordBytes = 40;

// ORs bits [0, bits) of `src` (64-bit words, bit n being bit n % 64 of word n / 64) into the bytes of
// `dst` from bit `at` on, bit n of `dst` being bit n % 8 of byte n / 8 (the views' bit order).
void orBits(std::uint8_t* dst, std::uint32_t dstBytes, std::uint64_t const* src, std::uint32_t bits,
            std::uint32_t at) {
  for (std::uint32_t i = 0; i < bits; i += 64) {
    std::uint64_t v = src[i / 64];
    if (bits - i < 64) v &= (std::uint64_t(1) << (bits - i)) - 1;
    std::uint32_t const byte = (at + i) / 8, shift = (at + i) % 8;
    std::uint64_t const lo = v << shift;
    std::uint64_t const hi = shift != 0 ? v >> (64 - shift) : 0;
    for (std::uint32_t b = 0; b < 8 && byte + b < dstBytes; ++b) dst[byte + b] |= std::uint8_t(lo >> (8 * b));
    if (byte + 8 < dstBytes) dst[byte + 8] |= std::uint8_t(hi);
  }
}

}  // namespace

L2ModFifo::Layout const& L2ModFifo::layout(std::uint32_t chipModel) {
  for (Layout const& l : layouts_) {
    if (l.chipModel == chipModel) return l;
  }
  Layout l;
  l.chipModel = chipModel;
  l.chipType = KeldaCentral::getChipType(chipModel);
  l.bytes = recordBytes(chipModel);
  QIT_ASSERT(l.bytes != 0 && l.bytes <= kMaxRecordBytes);
  // The entry field's bits: an image of ones set alone through the view over a zero record.
  std::uint8_t record[kMaxRecordBytes] = {};
  KeldaL2::L2ModFifoEntry view(l.chipType, record, static_cast<std::uint16_t>(l.bytes), false, 0);
  KeldaL2::Raw256 ones{};
  std::fill(std::begin(ones.words), std::end(ones.words), ~0u);
  view.l2EntryIs(ones);
  std::uint32_t first = 8 * l.bytes, last = 0;
  for (std::uint32_t bit = 0; bit < 8 * l.bytes; ++bit) {
    if ((record[bit / 8] >> (bit % 8) & 1u) == 0) continue;
    first = std::min(first, bit);
    last = bit;
  }
  QIT_ASSERT_TEXT(first <= last && last - first + 1 <= 256, "the record holds the entry image");
  for (std::uint32_t bit = first; bit <= last; ++bit)
    QIT_ASSERT_TEXT((record[bit / 8] >> (bit % 8) & 1u) != 0, "the entry image is one run of bits");
  l.entryAt = first;
  l.entryBits = last - first + 1;
  layouts_.push_back(l);
  return layouts_.back();
}

void L2ModFifo::recordIs(std::uint32_t unit, std::uint32_t chipModel, std::uint8_t op, std::uint32_t index,
                         std::uint32_t const* entry, std::uint32_t entryWords, bool wide) {
  if (last_.records == nullptr || last_.unit != unit || last_.chipModel != chipModel) {
    last_.layout = &layout(chipModel);
    last_.records = &units_[unit];
    last_.records->recordBytes = last_.layout->bytes;
    last_.unit = unit;
    last_.chipModel = chipModel;
  }
  Layout const& l = *last_.layout;
  Unit& u = *last_.records;
  std::uint8_t record[kMaxRecordBytes] = {};
  // The entry image (its words, the rest zeros) into the entry field's bits, as the view's set of the
  // field puts them; the other fields through the view.
  std::uint64_t image[4] = {};
  std::memcpy(image, entry, 4 * std::min<std::uint32_t>(entryWords, 8));
  orBits(record, l.bytes, image, l.entryBits, l.entryAt);
  KeldaL2::withView<KeldaL2::L2ModFifoEntry>(l.chipType, record, static_cast<std::uint16_t>(l.bytes), false,
                                             0, [&](auto& view) KELDA_VIEW_LAMBDA {
                                               view.entryAdrIs(index);
                                               view.operationIs(op);
                                               if (view.isEntryWidthValid()) view.entryWidthIs(wide ? 1 : 0);
                                             });
  u.records.insert(u.records.end(), record, record + l.bytes);
  if (autoDeliver_ && !armed_) {
    armed_ = true;
    timeMinIs(Qit::now());
  }
}

void L2ModFifo::autoDeliverIs(bool on) {
  autoDeliver_ = on;
  armed_ = on && pendingAll() != 0;
  timeMinIs(armed_ ? Qit::now() : Qit::infinity);
}

std::uint64_t L2ModFifo::pendingAll() const {
  std::uint64_t n = 0;
  for (auto const& [unit, u] : units_) n += pending(unit);
  return n;
}

void L2ModFifo::onTime() {
  armed_ = false;
  if (!autoDeliver_) return;
  std::uint32_t const sent = deliver();
  if (pendingAll() == 0) return;
  armed_ = true;
  timeMinIs(Qit::now() + (sent != 0 ? busyRetrySeconds : idleRetrySeconds));
}

std::uint32_t L2ModFifo::pending(std::uint32_t unit) const {
  auto it = units_.find(unit);
  if (it == units_.end() || it->second.recordBytes == 0) return 0;
  return static_cast<std::uint32_t>(it->second.records.size() / it->second.recordBytes);
}

std::vector<std::uint8_t> L2ModFifo::pendingRecords(std::uint32_t unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? std::vector<std::uint8_t>() : it->second.records;
}

bool L2ModFifo::sendRaw(void const* bytes, std::uint32_t length) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
  ssize_t const n = sendto(fd_, bytes, length, 0, reinterpret_cast<sockaddr const*>(&addr), sizeof addr);
  if (n != static_cast<ssize_t>(length)) return false;
  ++sent_;
  return true;
}

std::uint32_t L2ModFifo::deliver() {
  std::uint32_t datagrams = 0;
  std::vector<std::uint8_t> buf(bufferBytes);
  for (auto& [unit, u] : units_) {
    std::uint32_t const perBuffer = (bufferBytes - headerBytes) / u.recordBytes;
    std::size_t done = 0;
    while (done < u.records.size()) {
      std::size_t const n = std::min<std::size_t>(perBuffer * u.recordBytes, u.records.size() - done);
      std::uint32_t const header = unit;
      std::memcpy(buf.data(), &header, headerBytes);
      std::memcpy(buf.data() + headerBytes, u.records.data() + done, n);
      if (!sendRaw(buf.data(), static_cast<std::uint32_t>(headerBytes + n))) break;
      done += n;
      ++datagrams;
    }
    u.records.erase(u.records.begin(), u.records.begin() + static_cast<std::ptrdiff_t>(done));
  }
  return datagrams;
}

}  // namespace ChipSim
