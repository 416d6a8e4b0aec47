#include "Blinklog/Blinklog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Qit/Clock.h"

namespace Blinklog {

namespace detail {
constinit unsigned char* mapped = nullptr;
}  // namespace detail

namespace {

constexpr std::uint32_t fileMagic = 0x31474c42;  // "BLG1"
constexpr std::uint32_t fileVersion = 1;
constexpr std::uint32_t headerBytes = 4096;
constexpr std::uint32_t messageSlotBytes = 256;
constexpr std::uint32_t maxStringLimit = 96;

struct LevelHeader {
  std::uint64_t offset;    // of the ring in the file
  std::uint64_t written;   // records ever written to this level
  std::uint32_t capacity;  // records the ring holds
  std::uint32_t reserved;
};
static_assert(sizeof(LevelHeader) == 24);

struct FileHeader {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t headerBytes;
  std::uint32_t messageSlots;
  std::uint32_t messageSlotBytes;
  std::uint32_t recordBytes;
  std::uint32_t maxStringBytes;
  std::uint32_t flags;
  std::uint32_t pid;
  std::uint32_t messagesUsed;
  std::uint64_t sequence;  // records ever written, all levels
  std::uint64_t dropped;   // records not written because the message table was full
  std::uint64_t fileBytes;
  LevelHeader level[levels];
  char name[256];
};
static_assert(sizeof(FileHeader) == 64 + 24 * levels + 256);
static_assert(sizeof(FileHeader) <= headerBytes);

struct MessageSlot {
  std::uint32_t id;  // index + 1 when used
  std::uint32_t level;
  std::uint32_t line;
  char file[92];
  char format[messageSlotBytes - 104];
};
static_assert(sizeof(MessageSlot) == messageSlotBytes);

struct RecordHeader {
  double time;
  std::uint64_t sequence;
  std::uint32_t messageId;
  std::uint8_t argCount;
  std::uint8_t truncated;
  std::uint16_t payloadBytes;
};
static_assert(sizeof(RecordHeader) == 24);
constexpr std::uint32_t payloadCapacity = recordBytes - sizeof(RecordHeader);

struct State {
  int fd = -1;  // holds the file's lock while open
  // The mapping itself is detail::mapped (tested inline by isOpen).
  std::size_t bytes = 0;
  // Where each ring lies and how many records it holds, as this process laid them out: records are placed
  // by these, never by the file's header, which only this process should write but any process can.
  std::uint64_t ringOffset[levels] = {};
  std::uint32_t ringCapacity[levels] = {};
  std::string path;
  std::uint64_t generation = 0;
  FileHeader* header() const { return reinterpret_cast<FileHeader*>(detail::mapped); }
  MessageSlot* slot(std::uint32_t index) const {
    return reinterpret_cast<MessageSlot*>(detail::mapped + headerBytes +
                                          std::size_t(index) * messageSlotBytes);
  }
};

State& state() {
  static State s;
  return s;
}

void copyText(char* to, std::size_t room, char const* from) {
  std::size_t n = std::min(std::strlen(from), room - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

}  // namespace

bool initialize(char const* name, SizeSpec const& sizes, char const* directory, int flags,
                int maxStringBytes) {
  State& st = state();
  if (detail::mapped || !name || !*name) return false;

  std::string fileName(name);
  if (auto at = fileName.find("%d"); at != std::string::npos)
    fileName.replace(at, 2, std::to_string(static_cast<long>(getpid())));
  std::string path;
  if (fileName[0] == '/') {
    path = fileName;
  } else {
    char const* dir = directory ? directory : std::getenv("BLINKLOGDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/" + fileName;
  }

  std::uint64_t bytes = headerBytes + std::uint64_t(messageSlots) * messageSlotBytes;
  std::uint32_t capacity[levels];
  for (int l = 0; l < levels; ++l) {
    capacity[l] =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t(sizes[l]) * 1024 / recordBytes));
    bytes += std::uint64_t(capacity[l]) * recordBytes;
  }

  // A file that another process has open for its trace (two agents on one folder) is left alone: cutting
  // it would take the memory from under that process's mapping. The lock goes with the descriptor.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    ::close(fd);
    return false;
  }
  void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  st.fd = fd;
  detail::mapped = static_cast<unsigned char*>(map);
  st.bytes = bytes;
  st.path = path;
  ++st.generation;

  FileHeader* h = st.header();
  h->magic = fileMagic;
  h->version = fileVersion;
  h->headerBytes = headerBytes;
  h->messageSlots = messageSlots;
  h->messageSlotBytes = messageSlotBytes;
  h->recordBytes = recordBytes;
  h->maxStringBytes =
      static_cast<std::uint32_t>(std::clamp(maxStringBytes, 0, static_cast<int>(maxStringLimit)));
  h->flags = static_cast<std::uint32_t>(flags);
  h->pid = static_cast<std::uint32_t>(getpid());
  h->fileBytes = bytes;
  std::uint64_t offset = headerBytes + std::uint64_t(messageSlots) * messageSlotBytes;
  for (int l = 0; l < levels; ++l) {
    h->level[l].offset = offset;
    h->level[l].capacity = capacity[l];
    st.ringOffset[l] = offset;
    st.ringCapacity[l] = capacity[l];
    offset += std::uint64_t(capacity[l]) * recordBytes;
  }
  copyText(h->name, sizeof h->name, fileName.c_str());
  return true;
}

std::string const& fileName() { return state().path; }

void flush() {
  State& st = state();
  if (detail::mapped) msync(detail::mapped, st.bytes, MS_SYNC);
}

void close() {
  State& st = state();
  if (!detail::mapped) return;
  munmap(detail::mapped, st.bytes);
  ::close(st.fd);
  detail::mapped = nullptr;
  st.fd = -1;
  st.bytes = 0;
  st.path.clear();
}

void Message::writeArgs(Arg const* args, std::size_t count) {
  State& st = state();
  if (!detail::mapped) return;
  FileHeader* h = st.header();
  if (generation_ != st.generation) {
    generation_ = st.generation;
    id_ = 0;
    if (h->messagesUsed < messageSlots) {
      MessageSlot* slot = st.slot(h->messagesUsed);
      slot->id = ++h->messagesUsed;
      slot->level = static_cast<std::uint32_t>(level_);
      slot->line = static_cast<std::uint32_t>(line_);
      // The end of a long path is the part worth keeping.
      std::size_t const fileLen = std::strlen(file_);
      copyText(slot->file, sizeof slot->file,
               fileLen >= sizeof slot->file ? file_ + fileLen - (sizeof slot->file - 1) : file_);
      copyText(slot->format, sizeof slot->format, format_);
      id_ = slot->id;
    }
  }
  if (id_ == 0) {
    ++h->dropped;
    return;
  }

  LevelHeader& lv = h->level[level_];
  unsigned char* rec =
      detail::mapped + st.ringOffset[level_] + (lv.written % st.ringCapacity[level_]) * recordBytes;
  RecordHeader rh{};
  rh.time = Qit::now();
  rh.sequence = h->sequence++;
  rh.messageId = id_;
  unsigned char* payload = rec + sizeof(RecordHeader);
  std::uint32_t used = 0;
  auto put = [&](void const* data, std::uint32_t n) {
    std::memcpy(payload + used, data, n);
    used += n;
  };
  for (std::size_t k = 0; k < count; ++k) {
    Arg const& a = args[k];
    std::uint32_t need =
        1 + (a.type == Arg::Type::text      ? 1 + std::min<std::uint32_t>(a.s.size(), h->maxStringBytes)
             : a.type == Arg::Type::boolean ? 1
                                            : 8);
    if (used + need > payloadCapacity) {
      rh.truncated = 1;
      break;
    }
    auto type = static_cast<std::uint8_t>(a.type);
    put(&type, 1);
    switch (a.type) {
      case Arg::Type::u64:
        put(&a.u, 8);
        break;
      case Arg::Type::i64:
        put(&a.i, 8);
        break;
      case Arg::Type::f64:
        put(&a.d, 8);
        break;
      case Arg::Type::boolean: {
        std::uint8_t b = a.u ? 1 : 0;
        put(&b, 1);
        break;
      }
      case Arg::Type::text: {
        auto n = static_cast<std::uint8_t>(std::min<std::uint32_t>(a.s.size(), h->maxStringBytes));
        if (n < a.s.size()) rh.truncated = 1;
        put(&n, 1);
        put(a.s.data(), n);
        break;
      }
      case Arg::Type::none:
        break;
    }
    ++rh.argCount;
  }
  rh.payloadBytes = static_cast<std::uint16_t>(used);
  std::memcpy(rec, &rh, sizeof rh);
  ++lv.written;
}

void BlockTimer::finish() {
  if (!isOpen()) return;
  double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  message_->write(seconds);
}

std::vector<Entry> readFile(std::string const& path) {
  std::vector<Entry> entries;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return entries;
  struct stat sb {};
  std::string data;
  if (fstat(fd, &sb) == 0 && sb.st_size > 0) {
    data.resize(static_cast<std::size_t>(sb.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
      ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
  }
  ::close(fd);

  // Every offset and count is checked against the file before use: the file may be from a crashed or
  // foreign process.
  if (data.size() < headerBytes) return entries;
  FileHeader h;
  std::memcpy(&h, data.data(), sizeof h);
  if (h.magic != fileMagic || h.version != fileVersion || h.headerBytes != headerBytes ||
      h.messageSlotBytes != messageSlotBytes || h.recordBytes != recordBytes || h.messageSlots > 1u << 20)
    return entries;
  std::uint64_t const tableEnd = headerBytes + std::uint64_t(h.messageSlots) * messageSlotBytes;
  if (tableEnd > data.size()) return entries;
  auto slotOf = [&](std::uint32_t id, MessageSlot& slot) {
    if (id == 0 || id > h.messageSlots || id > h.messagesUsed) return false;
    std::memcpy(&slot, data.data() + headerBytes + std::size_t(id - 1) * messageSlotBytes, sizeof slot);
    slot.file[sizeof slot.file - 1] = '\0';
    slot.format[sizeof slot.format - 1] = '\0';
    return slot.id == id;
  };

  for (int l = 0; l < levels; ++l) {
    LevelHeader const& lv = h.level[l];
    // Written so that no sum can wrap around.
    if (lv.capacity == 0 || lv.offset < tableEnd || lv.offset > data.size() ||
        lv.capacity > (data.size() - lv.offset) / recordBytes)
      continue;
    std::uint64_t const count = std::min<std::uint64_t>(lv.written, lv.capacity);
    for (std::uint64_t k = lv.written - count; k < lv.written; ++k) {
      char const* rec = data.data() + lv.offset + (k % lv.capacity) * recordBytes;
      RecordHeader rh;
      std::memcpy(&rh, rec, sizeof rh);
      MessageSlot slot;
      if (!slotOf(rh.messageId, slot) || rh.payloadBytes > payloadCapacity) continue;
      std::vector<Qit::FormatArg> args;
      unsigned char const* p = reinterpret_cast<unsigned char const*>(rec) + sizeof(RecordHeader);
      std::uint32_t at = 0;
      bool bad = false;
      for (unsigned n = 0; n < rh.argCount && !bad; ++n) {
        if (at + 1 > rh.payloadBytes) break;
        auto type = static_cast<Arg::Type>(p[at++]);
        Qit::FormatArg fa;
        auto need = [&](std::uint32_t bytes) { return at + bytes <= rh.payloadBytes; };
        switch (type) {
          case Arg::Type::u64:
            if (!need(8)) {
              bad = true;
              break;
            }
            std::memcpy(&fa.u, p + at, 8);
            fa.kind = Qit::FormatArg::Kind::unsignedInt;
            at += 8;
            break;
          case Arg::Type::i64:
            if (!need(8)) {
              bad = true;
              break;
            }
            std::memcpy(&fa.i, p + at, 8);
            fa.kind = Qit::FormatArg::Kind::signedInt;
            at += 8;
            break;
          case Arg::Type::f64:
            if (!need(8)) {
              bad = true;
              break;
            }
            std::memcpy(&fa.d, p + at, 8);
            fa.kind = Qit::FormatArg::Kind::floating;
            at += 8;
            break;
          case Arg::Type::boolean:
            if (!need(1)) {
              bad = true;
              break;
            }
            fa.kind = Qit::FormatArg::Kind::unsignedInt;
            fa.u = p[at++] ? 1 : 0;
            fa.s = fa.u ? "true" : "false";
            break;
          case Arg::Type::text: {
            if (!need(1)) {
              bad = true;
              break;
            }
            std::uint32_t len = p[at++];
            if (!need(len)) {
              bad = true;
              break;
            }
            fa.s.assign(reinterpret_cast<char const*>(p + at), len);
            at += len;
            break;
          }
          default:
            bad = true;
        }
        if (!bad) args.push_back(std::move(fa));
      }
      entries.push_back(Entry{l, rh.sequence, rh.time, slot.format, slot.file, static_cast<int>(slot.line),
                              Qit::formatArgs(slot.format, args), rh.truncated != 0 || bad});
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](Entry const& a, Entry const& b) { return a.sequence < b.sequence; });
  return entries;
}

}  // namespace Blinklog
