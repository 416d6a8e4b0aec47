/*
 * Packs L2 table changes into fixed-size records, queues them per unit in memory and sends them as
 * datagrams to a Unix socket. recordIs appends to a unit's byte vector and, with automatic
 * delivery on, arms the clock; onTime then calls deliver and arms itself again while records are
 * left. deliver advances each unit's `sent` offset past what the socket took, so a failed send
 * loses nothing and the next delivery resumes there. recordIs and roomFor share last_, which
 * unitOf must resolve before its layout is read.
 */
#include "chipsim/L2ModFifo.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "KeldaCentral/KeldaChipModels.h"
#include "KeldaCentral/KeldaChipType.h"
#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"
#include "Qit/LargeMapping.h"
#include "chip/KeldaL2L2ModFifoEntry.h"
#include "chip/KeldaL2RawTypes.h"
#include "chipsim/ChipClock.h"

namespace ChipSim {

L2ModFifo::L2ModFifo(std::string socketPath)
    : Qit::Clock::NotifieeConst(Qit::activityManager()->clock()), path_(std::move(socketPath)) {
  // Non-blocking, so a full receiver makes the send fail at once instead of stopping the loop. The
  // socket is neither bound nor connected: sendParts names the destination each time, so the
  // receiver may appear or be replaced later.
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

// Makes the whole pages of [begin, end) resident in one call.
void makePagesResident(std::uint8_t* begin, std::uint8_t* end) {
  std::uintptr_t const page = Qit::pageBytes();
  // The begin rounds up and the end rounds down, so partly covered pages at either edge are left
  // out: with 4096-byte pages, addresses 100 to 9000 give 4096 to 8192, one page. The mask needs a
  // power-of-two page size.
  std::uintptr_t const first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  std::uintptr_t const last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  if (last > first) Qit::makeResident(reinterpret_cast<void*>(first), last - first);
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
  // Adding a row may move the earlier ones, so a returned reference holds only until the next new
  // model is added; unitFor replaces last_.layout in that same call.
  layouts_.push_back(l);
  return layouts_.back();
}

L2ModFifo::Unit& L2ModFifo::unitFor(std::uint32_t unit, std::uint32_t chipModel) {
  last_.layout = &layout(chipModel);
  // Map nodes stay put when other units are added, so this pointer lasts until the unit is erased,
  // which is why pendingDel resets last_.
  last_.records = &units_[unit];
  last_.records->recordBytes = last_.layout->bytes;
  last_.unit = unit;
  last_.chipModel = chipModel;
  return *last_.records;
}

void L2ModFifo::roomFor(std::uint32_t unit, std::uint32_t chipModel, std::uint64_t records) {
  Unit& u = unitOf(unit, chipModel);
  std::vector<std::uint8_t>& v = u.records;
  // The delivered records go first: the pending ones move once here, not at each delivery.
  v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(u.sent));
  // Offsets now count from the first pending byte; keeping the old value would skip records that
  // were not sent.
  u.sent = 0;
  std::size_t const need = v.size() + static_cast<std::size_t>(records) * last_.layout->bytes;
  // Grown at least twofold, so that many small bursts still cost a move now and then only.
  if (need > v.capacity()) v.reserve(std::max(need, 2 * v.capacity()));
  // The room the burst is about to fill is made resident now, in one call, instead of page by page as
  // its records arrive (a fresh allocation's pages would each stop for the system on the first record).
  makePagesResident(v.data() + v.size(), v.data() + need);
}

void L2ModFifo::recordIs(std::uint32_t unit, std::uint32_t chipModel, std::uint8_t op, std::uint32_t index,
                         std::uint32_t const* entry, std::uint32_t entryWords, bool wide) {
  Unit& u = unitOf(unit, chipModel);
  Layout const& l = *last_.layout;
  std::uint8_t record[kMaxRecordBytes] = {};
  // The entry image: its words, the rest zeros.
  KeldaL2::Raw256 image{};
  std::copy_n(entry, std::min<std::uint32_t>(entryWords, 8), image.words);
  KeldaL2::withView<KeldaL2::L2ModFifoEntry>(l.chipType, record, static_cast<std::uint16_t>(l.bytes), false,
                                             0, [&](auto& view) KELDA_VIEW_LAMBDA {
                                               view.l2EntryIs(image);
                                               view.entryAdrIs(index);
                                               view.operationIs(op);
                                               if (view.isEntryWidthValid()) view.entryWidthIs(wide ? 1 : 0);
                                             });
  u.records.insert(u.records.end(), record, record + l.bytes);
  // Armed once: a delivery already scheduled, perhaps after the one-second wait that follows a
  // fruitless one, is not pulled forward by each new record.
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
  // With nothing left armed_ stays false, so the next recordIs schedules a delivery again.
  if (pendingAll() == 0) return;
  armed_ = true;
  timeMinIs(Qit::now() + (sent != 0 ? busyRetrySeconds : idleRetrySeconds));
}

std::uint32_t L2ModFifo::pending(std::uint32_t unit) const {
  auto it = units_.find(unit);
  if (it == units_.end() || it->second.recordBytes == 0) return 0;
  return static_cast<std::uint32_t>(it->second.pendingBytes() / it->second.recordBytes);
}

std::vector<std::uint8_t> L2ModFifo::pendingRecords(std::uint32_t unit) const {
  auto it = units_.find(unit);
  if (it == units_.end()) return {};
  auto const& r = it->second.records;
  return std::vector<std::uint8_t>(r.begin() + static_cast<std::ptrdiff_t>(it->second.sent), r.end());
}

bool L2ModFifo::sendRaw(void const* bytes, std::uint32_t length) {
  iovec part{const_cast<void*>(bytes), length};
  return sendParts(&part, 1);
}

bool L2ModFifo::sendBuffer(std::uint32_t unit, std::uint8_t const* records, std::size_t bytes) {
  // The header and the records go out as one datagram straight from where they are.
  std::uint8_t header[headerBytes];
  std::memcpy(header, &unit, headerBytes);
  iovec parts[2] = {{header, headerBytes}, {const_cast<std::uint8_t*>(records), bytes}};
  return sendParts(parts, 2);
}

bool L2ModFifo::sendParts(iovec* parts, std::size_t count) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
  msghdr m{};
  m.msg_name = &addr;
  m.msg_namelen = sizeof addr;
  m.msg_iov = parts;
  m.msg_iovlen = count;
  std::size_t length = 0;
  for (std::size_t i = 0; i < count; ++i) length += parts[i].iov_len;
  ssize_t const n = sendmsg(fd_, &m, 0);
  // An error returns -1, which matches no length, so a missing or full socket counts as not sent.
  if (n != static_cast<ssize_t>(length)) return false;
  ++sent_;
  return true;
}

std::uint32_t L2ModFifo::deliver() {
  ChipClock::Scope const chipTime;
  std::uint32_t datagrams = 0;
  for (auto& [unit, u] : units_) {
    // Whole records only: with a 40964-byte buffer and a 4-byte header, 24-byte records go 1706 to
    // a buffer (40944 bytes), and the last 16 bytes stay unused.
    std::uint32_t const perBuffer = (bufferBytes - headerBytes) / u.recordBytes;
    std::size_t done = u.sent;
    while (done < u.records.size()) {
      std::size_t const n = std::min<std::size_t>(perBuffer * u.recordBytes, u.records.size() - done);
      // A failure ends this unit's turn only; the other units are still tried. `done` has moved
      // past successful sends alone, which keeps the unit's records in order.
      if (!sendBuffer(unit, u.records.data() + done, n)) break;
      done += n;
      ++datagrams;
    }
    u.sent = done;
    if (u.sent == u.records.size()) {
      u.records.clear();
      u.sent = 0;
    }
  }
  return datagrams;
}

}  // namespace ChipSim
