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
// to hand out), or else rests, the latest first, with its pages in place: a burst that empties and fills
// blocks while it runs, or that comes again soon (the next download, the next burst of learns), pays no
// call to the system for them. A block that has rested `kRestSeconds` is given back, unless it is among the
// four latest to rest: its pages past the first go to the system lazily (MADV_FREE: taken away only when
// memory runs short), and such blocks are used again after the others, before a new block is mapped. The
// blocks that have rested long enough go back at the class's next emptied block, or when the event loop
// next waits for work (Qit::giveBackRestedBlocks, which a waiting loop calls and wakes up for), not while
// the burst that emptied them runs: giving back a table's worth of blocks is a system call per block and a
// walk of its page table. So a class holds in place, beyond its blocks in use and the spare, at most four
// blocks and those emptied in the last `kRestSeconds` (and until the loop's next wait after that, or, for
// blocks of a set the loop's thread does not own, the class's next emptied block).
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
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "Qit/FreeList.h"
#include "Qit/LargeMapping.h"

namespace Qit {

// The clock of the blocks' rest.
using RestClock = std::chrono::steady_clock;

// Gives back the blocks of every class that have rested long enough by `now` (each class's
// `giveBackRested`); returns when the next block at rest is due (the time_point's maximum when none is).
// The event loop calls it before it waits for work, and wakes up when the next is due.
RestClock::time_point giveBackRestedBlocks(RestClock::time_point now) noexcept;

namespace detail {
// A class with blocks at rest to give back later, on the list the event loop walks (a class joins it once a
// block of it rests past the four kept in place, and never leaves it; no lock: a class may join from inside
// its pool's lock while the loop walks the list).
struct RestingClass {
  RestClock::time_point (*giveBackRested)(RestClock::time_point) noexcept;
  RestingClass* next = nullptr;
  std::atomic<bool> listed{false};
};
void restingClassIs(RestingClass& c) noexcept;
// A block at rest is due to be given back at `due`.
void restingBlockDue(RestClock::time_point due) noexcept;
}  // namespace detail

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

  // Gives back the blocks that have rested `kRestSeconds` by `now` (past the four latest to rest), of the
  // calling thread's set where it owns it and of the second set; returns when the next block at rest is
  // due (the time_point's maximum when none is).
  static RestClock::time_point giveBackRested(RestClock::time_point now) noexcept {
    RestClock::time_point next = RestClock::time_point::max();
    if (mine_.owner.mineNow()) next = mine_.giveBackRested(now);
    std::lock_guard<std::mutex> const g(othersLock_);
    RestClock::time_point const o = others_.giveBackRested(now);
    return o < next ? o : next;
  }
  static constexpr std::chrono::seconds kRestSeconds{1};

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
    Block* prev = nullptr;  // on the pool's list of blocks with room, or on its list of blocks at rest
    Block* next = nullptr;
    bool listed = false;
    RestClock::time_point restedAt{};  // when it came to rest with its pages in place
  };
  static constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  static constexpr std::size_t kCellBytes = (sizeof(T) + kAlign - 1) / kAlign * kAlign;
  static constexpr std::size_t kFirstCell = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;
  static constexpr std::size_t kCells = (kBlockBytes - kFirstCell) / kCellBytes;
  static constexpr std::size_t kResidentBytes = std::size_t(256) << 10;
  // Emptied blocks kept at rest with their pages in place (past the spare) however long they rest.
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
    Block* spare = nullptr;     // the empty block kept, taken when no block has room
    Block* rest = nullptr;      // blocks at rest with their pages in place, the latest first
    Block* restLast = nullptr;  // the one of them that came to rest first (`prev` links back to `rest`)
    Block* given = nullptr;     // blocks at rest whose cells' pages were given back, linked by `next`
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
        if (rest)
          rest->prev = nullptr;
        else
          restLast = nullptr;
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
    // It becomes the spare, or rests in place; those that have rested long enough are given back.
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
      ++inPlace;
      RestClock::time_point const now = RestClock::now();
      b->restedAt = now;
      b->prev = nullptr;
      b->next = rest;
      if (rest)
        rest->prev = b;
      else
        restLast = b;
      rest = b;
      giveBackRested(now);
    }
    // The blocks at rest in place since `kRestSeconds` before `now`, past the latest four, go back, the
    // first to rest first; returns when the next one is due.
    RestClock::time_point giveBackRested(RestClock::time_point now) noexcept {
      while (inPlace > kKeptInPlace && now - restLast->restedAt >= kRestSeconds) {
        Block* const b = restLast;
        restLast = b->prev;
        restLast->next = nullptr;  // four or more stay, so it has one before it
        --inPlace;
        // The header stays in the first page (it links the blocks at rest); the cells' pages go lazily.
        std::size_t const page = pageBytes();
        if (kBlockBytes > page)
          giveBackLazily(reinterpret_cast<unsigned char*>(b) + page, kBlockBytes - page);
        b->next = given;
        given = b;
      }
      if (inPlace <= kKeptInPlace) return RestClock::time_point::max();
      if (!restingClass_.listed.load(std::memory_order_relaxed)) detail::restingClassIs(restingClass_);
      RestClock::time_point const due = restLast->restedAt + kRestSeconds;
      detail::restingBlockDue(due);
      return due;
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
  static inline detail::RestingClass restingClass_{&BlockAlloc::giveBackRested};
};

}  // namespace Qit
