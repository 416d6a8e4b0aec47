// Qit::BlockAlloc<T>: the class allocation of an object that a road makes by the hundred thousand and holds
// all at once (a table download's commands), so that a free list of a bounded count (Qit::FreeListAlloc)
// would still ask the heap for nearly every one.
//
// A class derives from BlockAlloc<itself> beside its real base. Its objects are cells carved in turn from
// blocks of kBlockBytes (aligned to their size, so a cell finds its block from its own address); a dropped
// object's cell goes onto its block's free list and is handed out again before a new cell is carved. The
// system is asked for memory once per block (a mapping of its own), not once per object, and a cell
// carries no heap header. Blocks are 2 MiB; a block's pages are made resident 256 KiB at a time, ahead of
// the cells carved from them (MADV_POPULATE_WRITE: one call in place of a page fault per page), so that a
// class that stays small stays so and no page is zeroed that its objects do not reach.
//
// A block whose last object goes stays as the class's one empty spare (taken when no other block has a cell
// to hand out), or else rests, the latest first. Up
// to four blocks rest with their pages in place: a burst that empties and fills blocks while it runs pays no
// call to the system for them. Past those, a block's pages past the first are given back to the system
// lazily (MADV_FREE: taken away only when memory runs short), and such blocks are used again after the
// others, before a new block is mapped. A road that makes and drops a whole table's worth of objects again
// (the next download, the next burst of learns) so finds its pages in place, without a page fault and the
// kernel's zeroing of each fresh page, while the resident memory of the blocks given back stays the
// system's to take.
//
// Handing out a dropped cell reads its link to the next; that next cell is fetched then, ahead of the next
// object made (a cell dropped long ago is no longer in the cache). A block whose last object goes forgets
// its free list: its cells are carved again from the first, in address order, so that making an object
// from it reads nothing of its cell (no load waits on a cold line) and the hardware prefetcher follows
// the carve. A road that makes and drops one object at a time so gets the same first cell back, still
// in the cache.
//
// The blocks that hand out cells belong to the first thread that makes an object of the class (the event
// loop's) and take no lock: its make and drop are inline where the object is made or deleted, and read the
// pool's first line and the block's header beside the cell. Another thread takes its objects from a second
// set of blocks, under a mutex; an object of the first set dropped on another thread is handed back to the
// owner, which takes its cell back on its next make or drop. A subclass of a different size, and builds with
// the address sanitizer (whose heap catches a use after free, which a reused cell would hide), take the heap.
//
// The blocks are not given back when the process ends: an object may still be dropped then.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "Qit/FreeList.h"
#include "Qit/LargeMapping.h"

namespace Qit {

template <class T, std::size_t kBlockBytes = std::size_t(2) << 20>
class BlockAlloc {
 public:
  // Inline at every `new` of the class: the owner's make with no cell handed back; the rest out of line.
  [[gnu::always_inline]] static void* operator new(std::size_t size) {
    static_assert((kBlockBytes & (kBlockBytes - 1)) == 0 && kBlockBytes >= 4096 && kCells >= 16 &&
                  alignof(T) <= kAlign);
#ifndef QIT_FREE_LIST_OFF
    if (size == sizeof(T)) {
      if (mine_.owner.mineNow() && mine_.handedBack.load(std::memory_order_relaxed) == nullptr) [[likely]]
        return mine_.make();
      return makeElsewhere();
    }
#endif
    return ::operator new(size);
  }

  // Inline at every deletion: the owner's drop of its own cell with no cell handed back; the rest out of
  // line.
  [[gnu::always_inline]] static void operator delete(void* p, std::size_t size) noexcept {
    (void)size;
#ifndef QIT_FREE_LIST_OFF
    if (size == sizeof(T)) {
      Block* const b = blockOf(p);
      if (b->pool == &mine_ && mine_.owner.mineNow() &&
          mine_.handedBack.load(std::memory_order_relaxed) == nullptr) [[likely]] {
        mine_.drop(b, static_cast<Cell*>(p));
        return;
      }
      dropElsewhere(b, p);
      return;
    }
#endif
    ::operator delete(p);
  }

  // Objects of the class alive in blocks (on either set), the blocks in use (the spare included), the
  // blocks at rest, and those of them whose pages were given back.
  static std::size_t live() { return mine_.live + others_.live; }
  static std::size_t blocks() { return mine_.blocks + others_.blocks; }
  static std::size_t resting() { return mine_.resting + others_.resting; }
  static std::size_t givenBack() { return mine_.resting - mine_.inPlace + others_.resting - others_.inPlace; }

 protected:
  BlockAlloc() = default;
  ~BlockAlloc() = default;

 private:
  struct Cell {
    Cell* next;
  };
  struct Pool;
  struct Block {
    Pool* pool;
    Cell* free = nullptr;            // dropped cells
    unsigned char* fresh = nullptr;  // the next cell carved from the block's fresh end
    unsigned char* ready = nullptr;  // past the cells whose pages were made resident ahead of their carving
    std::size_t live = 0;
    Block* prev = nullptr;  // on the pool's list of blocks with room
    Block* next = nullptr;
    bool listed = false;
  };
  static constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  static constexpr std::size_t kCellBytes = (sizeof(T) + kAlign - 1) / kAlign * kAlign;
  static constexpr std::size_t kFirstCell = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;
  static constexpr std::size_t kCells = (kBlockBytes - kFirstCell) / kCellBytes;
  static constexpr std::size_t kResidentBytes = std::size_t(256) << 10;
  // Emptied blocks kept at rest with their pages in place (past the spare), before any is given back.
  static constexpr std::size_t kKeptInPlace = 4;

  static Block* blockOf(void* p) noexcept {
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t(kBlockBytes) - 1));
  }
  static unsigned char* firstCell(Block* b) noexcept {
    return reinterpret_cast<unsigned char*>(b) + kFirstCell;
  }
  static unsigned char* endOfCells(Block* b) noexcept { return firstCell(b) + kCells * kCellBytes; }
  // Makes the pages from the block's next fresh cell on resident in one call, kResidentBytes at a time;
  // returns the end of the cells now resident ahead.
  static unsigned char* makeResidentFrom(Block* b) noexcept {
    std::size_t const page = pageBytes();
    auto* const base = reinterpret_cast<unsigned char*>(b);
    std::size_t const from = std::size_t(b->fresh - base) / page * page;
    std::size_t const to = from + kResidentBytes < kBlockBytes ? from + kResidentBytes : kBlockBytes;
    makeResident(base + from, to - from);
    std::size_t const cells = (to - kFirstCell) / kCellBytes;
    return firstCell(b) + (cells < kCells ? cells : kCells) * kCellBytes;
  }

  // A pool's first line holds what every make and drop reads: the owner, the cells handed back, the first
  // block with room, the count.
  struct alignas(64) Pool {
    FirstThread owner;                       // asked of the owner's set only
    std::atomic<Cell*> handedBack{nullptr};  // cells dropped on another thread, for the owner
    Block* room = nullptr;  // blocks with (or, once filled up, until the next make finds them full) a free
                            // or fresh cell, the one cells come from first; the spare is not among them
    std::size_t live = 0;
    Block* spare = nullptr;  // the empty block kept, taken when no block has room
    Block* rest = nullptr;   // blocks at rest with their pages in place, linked by `next`, the latest first
    Block* given = nullptr;  // blocks at rest whose cells' pages were given back, linked by `next`
    std::size_t blocks = 0;
    std::size_t resting = 0;  // on `rest` and on `given`
    std::size_t inPlace = 0;  // on `rest`

    void list(Block* b) noexcept {
      b->prev = nullptr;
      b->next = room;
      if (room) room->prev = b;
      room = b;
      b->listed = true;
    }
    void unlist(Block* b) noexcept {
      if (b->prev)
        b->prev->next = b->next;
      else
        room = b->next;
      if (b->next) b->next->prev = b->prev;
      b->listed = false;
    }
    // Block `b`'s latest dropped cell, or else its next fresh one (it has one of them).
    [[gnu::always_inline]] void* take(Block* b) noexcept {
      Cell* c = b->free;
      if (c) {
        b->free = c->next;
        if (b->free) __builtin_prefetch(b->free, 1);
      } else {
        c = reinterpret_cast<Cell*>(b->fresh);
        b->fresh += kCellBytes;
      }
      ++b->live;
      ++live;
      return c;
    }
    // Inline at every allocation: a cell of the first block with room, dropped or resident; what else a
    // cell needs first is out of line (makeSlow).
    [[gnu::always_inline]] void* make() {
      Block* const b = room;
      if (b != nullptr && (b->free != nullptr || b->fresh != b->ready)) [[likely]]
        return take(b);
      return makeSlow();
    }
    // The first block with room has no cell ready: blocks found full leave the list; a block with cells
    // left has its next pages made resident; with none left, the spare, a block at rest, or a new one.
    [[gnu::noinline]] void* makeSlow() {
      Block* b;
      for (;;) {
        b = room;
        if (b == nullptr) {
          b = takeBlock();
          list(b);
          break;
        }
        if (b->free != nullptr || b->fresh != endOfCells(b)) break;
        unlist(b);
      }
      if (b->free == nullptr && b->fresh == b->ready) b->ready = makeResidentFrom(b);
      return take(b);
    }
    // An empty block to carve: the spare, else one at rest (in place first), else a new one.
    Block* takeBlock() {
      if (Block* const b = spare) {
        spare = nullptr;
        return b;
      }
      Block* b;
      if (rest) {
        b = rest;
        rest = b->next;
        --inPlace;
        --resting;
        unsigned char* const ready = b->ready;  // its pages are still there
        b = start(b);
        b->ready = ready;
      } else if (given) {
        b = given;
        given = b->next;
        --resting;
        // Its pages are mostly still there (given back lazily); asking for them again would cost more
        // than the few faults on those the system took.
        b = start(b);
        b->ready = endOfCells(b);
      } else {
        b = fresh();
      }
      ++blocks;
      return b;
    }
    Block* start(void* at) noexcept {
      Block* const b = new (at) Block{this};
      b->fresh = b->ready = firstCell(b);
      return b;
    }
    // A new block, its pages made resident as its cells are carved (no page zeroed that a burst does not
    // reach). No huge pages are asked for: where the system has no free one at hand, each would cost a
    // reclaim and compaction pass, more than the page walks it saves.
    Block* fresh() { return start(mapAligned(kBlockBytes, kBlockBytes)); }
    [[gnu::always_inline]] void drop(Block* b, Cell* c) noexcept {
      c->next = b->free;
      b->free = c;
      --live;
      if (!b->listed) [[unlikely]]
        list(b);
      if (--b->live == 0) [[unlikely]]
        emptied(b);
    }
    // Every cell of `b` is free: the block is carved afresh from its first cell, in address order, in place
    // of walking its free list (a link load per object, of a cell dropped long ago when a burst emptied it).
    // It becomes the spare, or rests.
    [[gnu::noinline]] void emptied(Block* b) noexcept {
      b->free = nullptr;
      b->fresh = firstCell(b);
      unlist(b);
      if (!spare) {
        spare = b;
        return;
      }
      --blocks;
      ++resting;
      if (inPlace < kKeptInPlace) {
        b->next = rest;
        rest = b;
        ++inPlace;
        return;
      }
      // The header stays in the first page (it links the blocks at rest); the cells' pages go lazily.
      std::size_t const page = pageBytes();
      if (kBlockBytes > page) giveBackLazily(reinterpret_cast<unsigned char*>(b) + page, kBlockBytes - page);
      b->next = given;
      given = b;
    }
    // On another thread: the cell waits for the owner.
    void handBack(Cell* c) noexcept {
      Cell* head = handedBack.load(std::memory_order_relaxed);
      do {
        c->next = head;
      } while (
          !handedBack.compare_exchange_weak(head, c, std::memory_order_release, std::memory_order_relaxed));
    }
    // On the owner's thread: the cells handed back go to their blocks.
    void takeBack() noexcept {
      if (handedBack.load(std::memory_order_relaxed) != nullptr) takeBackAll();
    }
    [[gnu::noinline]] void takeBackAll() noexcept {
      Cell* c = handedBack.exchange(nullptr, std::memory_order_acquire);
      while (c) {
        Cell* const next = c->next;
        drop(blockOf(c), c);
        c = next;
      }
    }
  };

  // A make off the owner's road: the first make of the class (its thread becomes the owner), the owner's
  // with cells handed back (taken back first), or another thread's (from the second set, under the lock).
  [[gnu::noinline]] static void* makeElsewhere() {
    if (mine_.owner.mine()) {
      mine_.takeBack();
      return mine_.make();
    }
    std::lock_guard<std::mutex> const g(othersLock_);
    return others_.make();
  }
  // A drop off the owner's road: on another thread, a cell of the owner's set waits for the owner; a cell
  // of the second set is dropped under the lock; the owner then takes back the cells handed back.
  [[gnu::noinline]] static void dropElsewhere(Block* b, void* p) noexcept {
    bool const owner = mine_.owner.mine();
    if (b->pool == &mine_ && !owner) {
      mine_.handBack(static_cast<Cell*>(p));
      return;
    }
    if (b->pool == &mine_) {
      mine_.drop(b, static_cast<Cell*>(p));
    } else {
      std::lock_guard<std::mutex> const g(othersLock_);
      others_.drop(b, static_cast<Cell*>(p));
    }
    if (owner) mine_.takeBack();
  }

  static inline Pool mine_;
  static inline Pool others_;
  static inline std::mutex othersLock_;
};

}  // namespace Qit
