// Qit::FreeListAlloc<T>: the class allocation of an object that a hot road makes and drops at a high rate
// (one per command: an S-channel command, its batch; one per member of a framework collection: its entry).
//
// A class derives from FreeListAlloc<itself> beside its real base. Its objects' blocks go, when the object
// is deleted, onto the class's free list and are handed out again by the next `new` of the class before the
// heap is asked: the road reaches the heap only while more objects live at once than ever before. The list
// keeps at most `kKept` blocks (the rest go back to the heap) and gives every block it holds back to the
// heap when the process ends.
//
// The list belongs to the first thread that makes or drops an object of the class (the event loop's); on
// any other thread `new` and `delete` take the heap, so the list is never shared between threads and costs
// no thread-local look-up. A subclass of a different size, and builds with the address sanitizer (whose heap
// catches a use after free, which a reused block would hide), always take the heap.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QIT_FREE_LIST_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QIT_FREE_LIST_OFF 1
#endif
#endif

#if defined(__has_builtin)
#if __has_builtin(__builtin_thread_pointer)
#define QIT_THREAD_POINTER 1
#endif
#endif

namespace Qit {

// The thread that first asks (the event loop's, for the hot roads): a per-process cache that only that
// thread uses needs no lock and no thread-local look-up; every other thread takes the uncached road.
//
// A thread is told by its thread pointer (the register that addresses its thread control block: one
// load, where asking the thread library for its id is a call per object made or dropped); like a thread
// id, it is distinct among the threads alive.
class FirstThread {
 public:
  // Whether the calling thread is the owner; the first caller becomes it.
  bool mine() noexcept {
    void const* const self = current();
    void const* seen = owner_.load(std::memory_order_relaxed);
    if (seen == self) return true;
    return seen == nullptr && owner_.compare_exchange_strong(seen, self, std::memory_order_acquire);
  }
  // Whether the calling thread is the owner already (false before the first `mine`): one load and one
  // compare, for the inline road; the caller asks `mine` when it says no.
  [[gnu::always_inline]] bool mineNow() const noexcept {
    return owner_.load(std::memory_order_relaxed) == current();
  }

 private:
  static void const* current() noexcept {
#ifdef QIT_THREAD_POINTER
    return __builtin_thread_pointer();
#else
    static thread_local char const self = 0;
    return &self;
#endif
  }

  std::atomic<void const*> owner_{nullptr};  // none until first asked
};

template <class T, std::size_t kKept = 8192>
class FreeListAlloc {
 public:
  static void* operator new(std::size_t size) {
    static_assert(sizeof(T) >= sizeof(void*) && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
#ifndef QIT_FREE_LIST_OFF
    if (size == sizeof(T) && list_.mine()) {
      List& l = list_;
      if (l.head != nullptr) {
        Block* b = l.head;
        l.head = b->next;
        --l.count;
        return b;
      }
    }
#endif
    return ::operator new(size);
  }

  static void operator delete(void* p, std::size_t size) noexcept {
    (void)size;
#ifndef QIT_FREE_LIST_OFF
    if (size == sizeof(T) && list_.mine()) {
      List& l = list_;
      if (!l.closed && l.count < kKept) {
        Block* b = static_cast<Block*>(p);
        b->next = l.head;
        l.head = b;
        ++l.count;
        return;
      }
    }
#endif
    ::operator delete(p);
  }

  // Blocks the list holds now.
  static std::size_t kept() { return list_.count; }

 protected:
  FreeListAlloc() = default;
  ~FreeListAlloc() = default;

 private:
  struct Block {
    Block* next;
  };
  struct List {
    FirstThread owner;
    Block* head = nullptr;
    std::size_t count = 0;
    bool closed = false;  // the process is ending: an object dropped after this takes the heap
    bool mine() { return owner.mine(); }
    ~List() {
      closed = true;
      while (head != nullptr) {
        Block* b = head;
        head = b->next;
        ::operator delete(static_cast<void*>(b));
      }
      count = 0;
    }
  };
  static inline List list_;
};

}  // namespace Qit
