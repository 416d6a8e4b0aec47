// Qit large mappings: aligned as asked, reading as zeros, made resident in one call where the system can,
// and given back; tables given back are kept, bounded, and taken again as zeros by the next of their size.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <thread>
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

TEST(LargeMapping, TablesGivenBackAreTakenAgainAsZerosByTheNextOfTheirSize) {
  std::size_t const page = Qit::pageBytes();
  std::size_t const bytes = std::size_t(320) << 10;  // a size no other test asks for
  auto* const a = static_cast<unsigned char*>(Qit::mapResident(bytes));
  auto* const b = static_cast<unsigned char*>(Qit::mapResident(bytes));
  for (std::size_t i = 0; i < bytes; i += 61) a[i] = b[i] = 0x5a;
  std::size_t const before = Qit::keptTablesNow();
  Qit::unmapResident(a, bytes);
  Qit::unmapResident(b, bytes);
  EXPECT_EQ(Qit::keptTablesNow(), before + 2 * bytes);
  // Another size takes neither.
  void* const other = Qit::mapResident(bytes + page);
  EXPECT_NE(other, a);
  EXPECT_NE(other, b);
  Qit::unmap(other, bytes + page);
  // The latest given back first, zeros again and still resident.
  auto* const again = static_cast<unsigned char*>(Qit::mapResident(bytes));
  EXPECT_EQ(again, b);
  for (std::size_t i = 0; i < bytes; i += 61) ASSERT_EQ(again[i], 0) << i;
  if (populates()) {
    EXPECT_EQ(residentPages(again, bytes), bytes / page);
  }
  // A table given back as zeros comes back as it was.
  Qit::unmapResidentZeroed(Qit::mapResident(bytes), bytes);
  EXPECT_EQ(Qit::mapResident(bytes), a);
  Qit::unmapResident(again, bytes);
  Qit::unmapResident(a, bytes);
}

TEST(LargeMapping, KeptTablesStayWithinTheirBoundOldestGoingFirst) {
  std::size_t const bytes = std::size_t(3) << 20;
  std::size_t const n = Qit::keptTableBytes / bytes + 2;
  std::vector<void*> tables;
  for (std::size_t i = 0; i < n; ++i) tables.push_back(Qit::mapResident(bytes));
  for (void* t : tables) Qit::unmapResident(t, bytes);
  EXPECT_LE(Qit::keptTablesNow(), Qit::keptTableBytes);
  // The latest are kept, the oldest went back to the system.
  std::size_t const kept = Qit::keptTableBytes / bytes;
  std::vector<void*> taken;
  for (std::size_t i = 0; i < kept; ++i) taken.push_back(Qit::mapResident(bytes));
  for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(taken[i], tables[n - 1 - i]) << i;
  for (void* t : taken) Qit::unmapResident(t, bytes);
  // A table past the bound is not kept.
  std::size_t const now = Qit::keptTablesNow();
  Qit::unmapResident(Qit::mapResident(Qit::keptTableBytes + Qit::pageBytes()),
                     Qit::keptTableBytes + Qit::pageBytes());
  EXPECT_EQ(Qit::keptTablesNow(), now);
}

TEST(LargeMapping, TablesAreMadeAndGivenBackOnManyThreads) {
  std::size_t const bytes = std::size_t(288) << 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([bytes, t] {
      for (int i = 0; i < 50; ++i) {
        auto* const p = static_cast<unsigned char*>(Qit::mapResident(bytes));
        for (std::size_t j = 0; j < bytes; j += 4096) {
          ASSERT_EQ(p[j], 0);
          p[j] = static_cast<unsigned char>(t + 1);
        }
        Qit::unmapResident(p, bytes);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_LE(Qit::keptTablesNow(), Qit::keptTableBytes);
}

}  // namespace
