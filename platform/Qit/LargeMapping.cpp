#include "Qit/LargeMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace Qit {

namespace {

// The advice values, -1 where the system's headers lack one (nothing is asked then).
#ifdef MADV_HUGEPAGE
constexpr int kHugePage = MADV_HUGEPAGE;
#else
constexpr int kHugePage = -1;
#endif
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = -1;
#endif
#ifdef MADV_FREE
constexpr int kFree = MADV_FREE;
#else
constexpr int kFree = -1;
#endif

void advise(void* p, std::size_t bytes, int advice) noexcept {
  if (advice >= 0) ::madvise(p, bytes, advice);
}

}  // namespace

std::size_t pageBytes() noexcept {
  static std::size_t const page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

void* mapAligned(std::size_t bytes, std::size_t align) {
  std::size_t const page = pageBytes();
  if (align < page) align = page;
  // `align` more than asked for is mapped, and the ends beyond the aligned range unmapped again.
  std::size_t const extra = align - page;
  void* const m = ::mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  auto* const start = static_cast<unsigned char*>(m);
  std::size_t const skip = (align - reinterpret_cast<std::uintptr_t>(m) % align) % align;
  if (skip != 0) ::munmap(start, skip);
  if (extra - skip != 0) ::munmap(start + skip + bytes, extra - skip);
  return start + skip;
}

namespace {

// The tables given back and kept, oldest first. Any thread may make or drop a table (a chip's DMA
// tables are made on the loop, a test's on its own threads): the list takes a lock, which costs nothing
// beside the table's pages. It is never destroyed: a table may be given back while the process ends.
class KeptTables {
 public:
  // A kept table of `bytes`, or null.
  void* take(std::size_t bytes) noexcept {
    Kept k{};
    {
      std::lock_guard<std::mutex> const g(lock_);
      std::size_t i = count_;
      while (i != 0 && kept_[i - 1].bytes != bytes) --i;
      if (i == 0) return nullptr;
      k = kept_[i - 1];
      for (; i < count_; ++i) kept_[i - 1] = kept_[i];
      --count_;
      held_ -= bytes;
    }
    if (!k.zeroed) std::memset(k.p, 0, bytes);
    return k.p;
  }
  // Keeps a table, giving the oldest back to the system where it would pass the bounds.
  void keep(void* p, std::size_t bytes, bool zeroed) noexcept {
    Kept out[kCount + 1];
    std::size_t n = 0;
    if (bytes > keptTableBytes) {
      out[n++] = Kept{p, bytes, zeroed};
    } else {
      std::lock_guard<std::mutex> const g(lock_);
      std::size_t drop = 0;
      std::size_t held = held_;
      while (count_ - drop == kCount || held + bytes > keptTableBytes) held -= kept_[drop++].bytes;
      for (std::size_t i = 0; i < drop; ++i) out[n++] = kept_[i];
      for (std::size_t i = drop; i < count_; ++i) kept_[i - drop] = kept_[i];
      count_ -= drop;
      kept_[count_++] = Kept{p, bytes, zeroed};
      held_ = held + bytes;
    }
    for (std::size_t i = 0; i < n; ++i) unmap(out[i].p, out[i].bytes);
  }
  std::size_t held() noexcept {
    std::lock_guard<std::mutex> const g(lock_);
    return held_;
  }

 private:
  struct Kept {
    void* p;
    std::size_t bytes;
    bool zeroed;
  };
  static constexpr std::size_t kCount = 32;
  std::mutex lock_;
  Kept kept_[kCount] = {};
  std::size_t count_ = 0;
  std::size_t held_ = 0;
};

KeptTables& keptTables() noexcept {
  static KeptTables* const k = new KeptTables;
  return *k;
}

}  // namespace

void* mapResident(std::size_t bytes) {
  if (void* const kept = keptTables().take(bytes)) return kept;
  void* const p = mapAligned(bytes, pageBytes());
  makeResident(p, bytes);
  return p;
}

void unmapResident(void* p, std::size_t bytes) noexcept {
  if (p != nullptr) keptTables().keep(p, bytes, false);
}

void unmapResidentZeroed(void* p, std::size_t bytes) noexcept {
  if (p != nullptr) keptTables().keep(p, bytes, true);
}

std::size_t keptTablesNow() noexcept { return keptTables().held(); }

void unmap(void* p, std::size_t bytes) noexcept {
  if (p != nullptr) ::munmap(p, bytes);
}

void askHugePages(void* p, std::size_t bytes) noexcept {
  if (bytes >= hugePageBytes) advise(p, bytes, kHugePage);
}

void makeResident(void* p, std::size_t bytes) noexcept { advise(p, bytes, kPopulateWrite); }

void makeResidentLarge(void* p, std::size_t bytes) noexcept {
  askHugePages(p, bytes);
  makeResident(p, bytes);
}

void giveBackLazily(void* p, std::size_t bytes) noexcept { advise(p, bytes, kFree); }

}  // namespace Qit
