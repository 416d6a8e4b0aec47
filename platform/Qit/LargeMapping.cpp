#include "Qit/LargeMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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

void* mapResident(std::size_t bytes) {
  void* const p = mapAligned(bytes, pageBytes());
  makeResident(p, bytes);
  return p;
}

void unmapResident(void* p, std::size_t bytes) noexcept { unmap(p, bytes); }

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
