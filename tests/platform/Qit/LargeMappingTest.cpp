// Qit large mappings: aligned as asked, reading as zeros, made resident in one call where the system can,
// and given back.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <vector>

#include "Qit/LargeMapping.h"

namespace {

// The pages of [p, p + bytes) resident now.
std::size_t residentPages(void* p, std::size_t bytes) {
  std::size_t const page = Qit::pageBytes();
  std::vector<unsigned char> v((bytes + page - 1) / page);
  if (::mincore(p, bytes, v.data()) != 0) return 0;
  std::size_t n = 0;
  for (unsigned char c : v) n += c & 1;
  return n;
}

// Whether this system makes a range resident in one call.
bool populates() {
#ifdef MADV_POPULATE_WRITE
  void* const p = Qit::mapAligned(Qit::pageBytes(), 0);
  bool const ok = ::madvise(p, Qit::pageBytes(), MADV_POPULATE_WRITE) == 0;
  Qit::unmap(p, Qit::pageBytes());
  return ok;
#else
  return false;
#endif
}

TEST(LargeMapping, MappingsAreAlignedZeroAndResidentWhereAsked) {
  std::size_t const page = Qit::pageBytes();
  for (std::size_t align : {std::size_t(0), page, std::size_t(64) << 10, Qit::hugePageBytes}) {
    std::size_t const bytes = 3 * page;
    auto* const p = static_cast<unsigned char*>(Qit::mapAligned(bytes, align));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (align ? align : page), 0u) << align;
    EXPECT_EQ(residentPages(p, bytes), 0u) << align;
    for (std::size_t i = 0; i < bytes; i += 997) ASSERT_EQ(p[i], 0);
    p[bytes - 1] = 7;  // writable to its last byte
    Qit::unmap(p, bytes);
  }
  // A table: resident at once, zeros to its end.
  for (std::size_t bytes : {std::size_t(256) << 10, std::size_t(3) << 20}) {
    auto* const p = static_cast<unsigned char*>(Qit::mapResident(bytes));
    if (populates()) {
      EXPECT_EQ(residentPages(p, bytes), bytes / page) << bytes;
    }
    for (std::size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(p[i], 0);
    p[bytes - 1] = 1;
    Qit::unmapResident(p, bytes);
  }
}

}  // namespace
