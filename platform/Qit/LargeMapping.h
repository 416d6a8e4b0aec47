// Qit large mappings: memory of its own for a large table or a pool's block, asked of the system directly
// rather than of the heap, and the hints that make such memory cheap to reach.
//
// A fresh mapping reads as zeros, so a table that starts empty needs no zeroing pass. A page fault per page
// costs the kernel's fault entry and exit on top of the page's allocation and zeroing: memory about to be
// written all over is made resident in one call instead (MADV_POPULATE_WRITE). Memory that lives long and is
// reached at random (a chip's DMA tables) may ask for huge pages first (MADV_HUGEPAGE): one page and one
// address translation where there were 512. Every hint is only that: a kernel without the call, or one that
// refuses it, leaves the pages to come in on first use as 4 KiB pages, with the same bytes.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace Qit {

// The size (and alignment) of a huge page.
inline constexpr std::size_t hugePageBytes = std::size_t(2) << 20;

// The system's page size.
std::size_t pageBytes() noexcept;

// `bytes` (a multiple of the page size) of fresh memory reading as zeros, aligned to `align` (a power of
// two, at least the page size), not yet resident. Throws std::bad_alloc when the system has none.
void* mapAligned(std::size_t bytes, std::size_t align);

// A table of `bytes` (a multiple of the page size) reading as zeros, made resident in one call, in 4 KiB
// pages: no huge pages are asked for (where the system has no free one at hand, each costs a reclaim and
// compaction pass, more than the translations it saves for a table made afresh). Throws std::bad_alloc
// when the system has none.
//
// Tables given back are kept for the next table of the same size, the latest first, up to
// `keptTableBytes` in all (the oldest go back to the system to make room): a table dropped when its map
// empties (a flush) or its owner goes (an agent made again) is there, resident, for the next burst. A kept
// table is zeroed when it is taken, unless it was given back as zeros. A hash map's growth gives the table
// it leaves behind back to the system at once instead (`releaseOutgrownTable`): the map never takes a
// smaller table again, and kept, the outgrown tables of a map grown to a chip table's size (together about
// as large as its last one) would stay resident beside it.
void* mapResident(std::size_t bytes);
// Gives a table from `mapResident` of `bytes` back: kept, or to the system.
void unmapResident(void* p, std::size_t bytes) noexcept;
// As the above, for a table the caller left all zeros (an emptied map's): it needs no zeroing when taken.
void unmapResidentZeroed(void* p, std::size_t bytes) noexcept;
// The most the kept tables hold, and what they hold now.
inline constexpr std::size_t keptTableBytes = std::size_t(16) << 20;
std::size_t keptTablesNow() noexcept;

// A table of `n` members (a hash map's buckets or index, a queue's ring), each built as `T()` builds it.
// Below `mappedTableBytes` it comes from the heap. From that size on (a map or queue that holds a chip
// table's or a burst's worth of members, which a growth writes all over) it is a mapping of its own from
// `mapResident`, reading as zeros and resident at once, in place of heap memory zeroed and faulted in page
// by page: a member type built trivially takes those zeros as its value (null pointers, zero numbers),
// any other is built in place. `releaseTable` gives it back the same way, its members destroyed where
// their type needs it; `zeroed` says the caller left every byte zero (an emptied map's table), so the
// table needs no zeroing when it is taken again.
inline constexpr std::size_t mappedTableBytes = std::size_t(256) << 10;

template <class T>
T* allocateTable(std::size_t n) {
  if (n * sizeof(T) < mappedTableBytes) {
    if constexpr (std::is_trivially_default_constructible_v<T>)
      return new T[n]();
    else
      return new T[n];
  }
  auto* const t = static_cast<T*>(mapResident(n * sizeof(T)));
  if constexpr (!std::is_trivially_default_constructible_v<T>)
    for (std::size_t i = 0; i < n; ++i) new (&t[i]) T();
  return t;
}

template <class T>
void releaseTable(T* t, std::size_t n, bool zeroed = false) noexcept {
  if (n * sizeof(T) < mappedTableBytes) {
    delete[] t;
    return;
  }
  if constexpr (!std::is_trivially_destructible_v<T>)
    for (std::size_t i = 0; i < n; ++i) t[i].~T();
  if (zeroed)
    unmapResidentZeroed(t, n * sizeof(T));
  else
    unmapResident(t, n * sizeof(T));
}

// Gives a mapping from `mapAligned` (or a page-aligned part of one) back to the system.
void unmap(void* p, std::size_t bytes) noexcept;

// Gives back the table of `n` members a map's growth left behind (the map holds a larger one now): as
// `releaseTable` does, except that a mapped table goes back to the system, not to the kept tables.
template <class T>
void releaseOutgrownTable(T* t, std::size_t n) noexcept {
  if (n * sizeof(T) < mappedTableBytes) {
    delete[] t;
    return;
  }
  if constexpr (!std::is_trivially_destructible_v<T>)
    for (std::size_t i = 0; i < n; ++i) t[i].~T();
  unmap(t, n * sizeof(T));
}

// Hints on a mapped range [p, p + bytes), p page-aligned:
// asks for huge pages where the range holds whole aligned 2 MiB pages (before the pages are made resident);
void askHugePages(void* p, std::size_t bytes) noexcept;
// makes the pages resident and writable now, in one call;
void makeResident(void* p, std::size_t bytes) noexcept;
// from 2 MiB on asks for huge pages, then makes the pages resident (a whole table about to be written);
void makeResidentLarge(void* p, std::size_t bytes) noexcept;
// gives the pages back to the system lazily: they stay in place until memory runs short, and a page taken
// meanwhile reads as zeros again.
void giveBackLazily(void* p, std::size_t bytes) noexcept;

}  // namespace Qit
