// Qit::FlatHashMap: an open-addressing hash map for large maps on hot roads.
//
// The members (key and value) live in a dense array of nodes, in the order they were made (a freed node
// is given to a later member; the array starts over whenever the map is empty). The array is kept in
// blocks of a fixed number of nodes: it grows by a block, no node moves, and the blocks stay for later
// members when the map empties (a map that fills again takes no memory). A reservation makes the blocks
// it needs at once, as one table (Qit::allocateTable: from a large map's size on, memory of its own made
// resident in one call and kept for the next such table when the map goes), in place of a block and a
// page fault per heap page as the members come. An index of
// eight-byte slots (32 bits of the key's hash and the node's number) finds them by linear probing from
// the slot the hash picks, so the index of even a large map stays small enough for the cache, and a probe
// reads a node only when the hash bits match.
//
// Removal touches only the member's node: the value goes, the key and its index slot stay, so a later
// insertion of the key takes the node up again. Removed members leave the index when it fills up (at
// three quarters: rebuilt at the same size when they are half of it, else doubled; their nodes are freed
// then) and all at once when the last member goes. A map that fills and then empties (a batch of
// commands queued, then completed) so probes its index once per member.
//
// A member's handle (its node's number) stays the member's until it is removed: a caller that keeps it
// reaches the member without a look-up, and checks it with `holds` when it may be out of date (a handle
// is only ever a hint: a removed member's node may be another key's later). A pointer or reference to a
// value stays valid until its member is removed.
//
// It has no iteration order, no notifications and no counted entries. The framework's collections
// (Qit::HashMap) are for published attributes; this map is for an owner's private bookkeeping.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Qit/LargeMapping.h"
#include "Qit/Prefetch.h"

namespace Qit {

template <class K, class V, class H>
class FlatHashMap {
 public:
  using Handle = std::uint32_t;
  static constexpr Handle noHandle = ~Handle(0);

  FlatHashMap() = default;
  FlatHashMap(FlatHashMap const&) = delete;
  FlatHashMap& operator=(FlatHashMap const&) = delete;
  ~FlatHashMap() {
    releaseTable(slots_, capacity(), indexed_ == 0);
    releaseBlocks();
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  // The member of key `k`, or `noHandle`.
  Handle handleOf(K const& k) const noexcept {
    if (size_ == 0) return noHandle;
    std::uint32_t const t = tag(k);
    for (std::size_t i = home(t);; i = (i + 1) & mask_) {
      Slot const s = slots_[i];
      if (s.node == 0) return noHandle;
      if (s.tag == t && node(s.node - 1).key == k)
        return node(s.node - 1).state == live ? s.node - 1 : noHandle;
    }
  }
  // Whether `h` is the handle of the member of key `k`.
  bool holds(Handle h, K const& k) const noexcept {
    return h < used_ && node(h).state == live && node(h).key == k;
  }
  // The value of member `h` when `h` is the handle of the member of key `k` (`holds`), else null: a caller
  // that reaches a member by a kept handle checks it and takes its value with one reach of its node.
  V* valueIf(Handle h, K const& k) noexcept {
    if (h >= used_) return nullptr;
    Node& n = node(h);
    return n.state == live && n.key == k ? &n.value : nullptr;
  }
  // The member's value and key; `h` must be a member's handle.
  V& at(Handle h) noexcept { return node(h).value; }
  V const& at(Handle h) const noexcept { return node(h).value; }
  K const& keyAt(Handle h) const noexcept { return node(h).key; }

  // The member of key `k`, made with a default-constructed value when absent; says whether it was made.
  // Inline at the caller; a full index's rebuild and a new block of nodes are out of line.
  [[gnu::always_inline]] std::pair<Handle, bool> insert(K const& k) {
    Made const m = make(k);
    return {m.handle, m.made};
  }
  // The same, with the member's value: the caller that goes on to the value reaches the node only once.
  [[gnu::always_inline]] std::pair<Handle, V*> insertValue(K const& k) {
    Made const m = make(k);
    return {m.handle, &m.node->value};
  }

  // Room for `n` members in all: the index is made large enough now (once, dropping removed members) that
  // inserting up to `n` members makes no index rebuild, and the nodes for them are made in one table. A
  // map about to take a known number of keys (a download) so skips the rebuilds of its growth and the
  // page faults of its nodes.
  // A count no index can hold (its slots in bytes would pass the address space) throws std::length_error,
  // as a standard container's reserve does, instead of doubling past it.
  void reserve(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / (8 * sizeof(Slot)))
      throw std::length_error("Qit::FlatHashMap::reserve: more members than an index can hold");
    n = std::max(n, size_);
    std::size_t const nodes = blocks_.size() * kBlockNodes;
    if (n > nodes) makeBlocks((n - nodes + kBlockNodes - 1) / kBlockNodes);
    if ((n + removed_) * 4 <= capacity() * 3) return;
    std::size_t cap = std::max<std::size_t>(capacity(), 16);
    while (n * 4 > cap * 3) cap *= 2;
    rebuild(cap);
  }
  // Starts the load of the index slot where a look-up or insertion of `k` begins, so that the cache miss
  // of a large index overlaps the caller's work before it asks.
  void prefetch(K const& k) const noexcept {
    if (!slots_) return;
    Slot const* const s = &slots_[home(tag(k))];
    // The address is made opaque first: without it g++ 12 drops the prefetch of this computed address.
    asm("" : : "r"(s));
    __builtin_prefetch(s, 1);
  }

  // Starts the load of member `h`'s node (its key and value), for a caller that reaches it by its handle a
  // few steps later. Nothing for `noHandle` or a handle no node has: a stale handle is harmless.
  void prefetchAt(Handle h) const noexcept {
    if (h >= used_) return;
    Node const* const n = &node(h);
    // Opaque first, as in `prefetch`: g++ 12 drops the conditional prefetch of a computed address otherwise.
    asm("" : : "r"(n));
    prefetchObject(n);
  }

  // The value under `k`, or null.
  V* find(K const& k) noexcept {
    Handle const h = handleOf(k);
    return h == noHandle ? nullptr : &node(h).value;
  }
  V const* find(K const& k) const noexcept { return const_cast<FlatHashMap*>(this)->find(k); }
  // The value under `k`, inserted default-constructed when absent.
  V& operator[](K const& k) { return node(insert(k).first).value; }

  // Removes the member of key `k`; returns whether there was one.
  bool erase(K const& k) noexcept {
    Handle const h = handleOf(k);
    if (h == noHandle) return false;
    eraseAt(h);
    return true;
  }
  // Removes the member `h` (a member's handle). Its value goes at once; its node keeps the key and its
  // place in the index (no probe) until the index is next rebuilt or the map empties, and a later
  // insertion of the key takes it up again.
  void eraseAt(Handle h) noexcept {
    Node& n = node(h);
    n.value = V();
    n.state = removed;
    ++removed_;
    if (--size_ == 0) restart();
  }
  // The same for a member whose value the caller has already made equal to a default-constructed one
  // (there is nothing left in it to destroy).
  void eraseClearedAt(Handle h) noexcept {
    node(h).state = removed;
    ++removed_;
    if (--size_ == 0) restart();
  }

  void clear() noexcept {
    releaseTable(slots_, capacity(), indexed_ == 0);
    slots_ = nullptr;
    releaseBlocks();
    used_ = 0;
    free_.clear();
    mask_ = 0;
    bits_ = 0;
    homeShift_ = 32;
    roomLimit_ = 0;
    size_ = 0;
    indexed_ = 0;
    removed_ = 0;
  }

 private:
  enum State : std::uint8_t { unused, live, removed };
  // All zeros is an empty slot (`Slot{}`, and a fresh index's every slot: the type is built trivially).
  struct Slot {
    std::uint32_t tag;
    std::uint32_t node;  // the node's handle + 1; 0 for an empty slot
  };
  struct Node {
    K key{};
    State state = unused;
    V value{};
  };
  // A block is one allocation of at most 64 KiB (up to 4096 nodes): below the size the heap serves
  // from a mapping of its own, so a map made again after another was dropped (the next download's)
  // takes much of its blocks from the heap's memory instead of fresh pages, each a page fault.
  static constexpr std::size_t blockShift() {
    std::size_t s = 12;
    while (s > 4 && (std::size_t(1) << s) * sizeof(Node) > (std::size_t(64) << 10)) --s;
    return s;
  }
  static constexpr std::size_t kBlockShift = blockShift();
  static constexpr std::size_t kBlockNodes = std::size_t(1) << kBlockShift;
  // Most maps' nodes are one run (one block, or the blocks of a reservation): reached without the blocks.
  Node& node(Handle h) const noexcept {
    if (h < flatNodes_) [[likely]]
      return flat_[h];
    return blocks_[h >> kBlockShift][h & (kBlockNodes - 1)];
  }

  // What `make` found or made: the member's handle and node, and whether it was made.
  struct Made {
    Handle handle;
    Node* node;
    bool made;
  };
  // The member of key `k`, made with a default-constructed value when absent (insert's work).
  [[gnu::always_inline]] Made make(K const& k) {
    if (indexed_ >= roomLimit_) makeRoom();
    std::uint32_t const t = tag(k);
    std::size_t i = home(t);
    for (;; i = (i + 1) & mask_) {
      Slot const s = slots_[i];
      if (s.node == 0) break;
      if (s.tag != t) continue;
      Node& n = node(s.node - 1);
      if (!(n.key == k)) continue;
      if (n.state == live) return {s.node - 1, &n, false};
      n.state = live;  // a removed member's node, still in the index, taken up again
      --removed_;
      ++size_;
      return {s.node - 1, &n, true};
    }
    Handle const h = freeNode();
    Node& n = node(h);
    n.key = k;
    n.state = live;
    slots_[i] = Slot{t, h + 1};
    ++indexed_;
    ++size_;
    return {h, &n, true};
  }

  std::size_t capacity() const noexcept { return slots_ ? mask_ + 1 : 0; }
  // Fibonacci hashing: the high 32 bits of the product are the stored hash bits, and their high bits
  // pick the home slot, so even an identity hash spreads.
  static std::uint32_t tag(K const& k) noexcept {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(H()(k)) * 0x9E3779B97F4A7C15ull) >> 32);
  }
  std::size_t home(std::uint32_t t) const noexcept { return static_cast<std::size_t>(t >> homeShift_); }

  // A node for a new member: a freed one, else the next one never used (in a new block when the last is
  // full).
  [[gnu::always_inline]] Handle freeNode() {
    if (used_ != nodes_ && free_.empty()) [[likely]]
      return static_cast<Handle>(used_++);
    return freeNodeSlow();
  }
  [[gnu::noinline]] Handle freeNodeSlow() {
    if (!free_.empty()) {
      Handle const h = free_.back();
      free_.pop_back();
      return h;
    }
    makeBlocks(1);
    return static_cast<Handle>(used_++);
  }
  // `count` more blocks, made as one table.
  [[gnu::noinline]] void makeBlocks(std::size_t count) {
    std::size_t const n = count * kBlockNodes;
    Node* const nodes = allocateTable<Node>(n);
    tables_.push_back(NodeTable{nodes, n});
    for (std::size_t i = 0; i < count; ++i) blocks_.push_back(nodes + i * kBlockNodes);
    // The first table's nodes, and those of each next table that lies right after the run, are one run
    // from the first node.
    std::size_t const before = nodes_;
    nodes_ = blocks_.size() * kBlockNodes;
    if (before == 0) flat_ = nodes;
    if (flatNodes_ == before && flat_ + before == nodes) flatNodes_ = nodes_;
  }
  void releaseBlocks() noexcept {
    for (NodeTable const& t : tables_) releaseTable(t.nodes, t.n);
    tables_.clear();
    blocks_.clear();
    nodes_ = 0;
    flat_ = nullptr;
    flatNodes_ = 0;
  }
  // The index is full: removed members leave it when they are at least half of it, else it doubles.
  [[gnu::noinline]] void makeRoom() {
    std::size_t const cap = capacity();
    rebuild(cap != 0 && removed_ * 2 >= indexed_ ? cap : (cap ? cap * 2 : 16));
  }
  // A new index of `n` slots holding the members only; removed members' nodes become free.
  void rebuild(std::size_t n) {
    std::size_t const old = capacity();
    Slot* const prev = slots_;
    slots_ = allocateTable<Slot>(n);
    mask_ = n - 1;
    bits_ = 0;
    while ((std::size_t(1) << bits_) < n) ++bits_;
    homeShift_ = 32 - bits_;
    roomLimit_ = n / 4 * 3;
    for (std::size_t i = 0; i < old; ++i) {
      Slot const s = prev[i];
      if (s.node == 0) continue;
      Node& n = node(s.node - 1);
      if (n.state != live) {
        n.key = K();
        n.state = unused;
        free_.push_back(s.node - 1);
        continue;
      }
      std::size_t j = home(s.tag);
      while (slots_[j].node != 0) j = (j + 1) & mask_;
      slots_[j] = s;
    }
    indexed_ = size_;
    removed_ = 0;
    releaseTable(prev, old);
  }
  // The last member went: every slot still in use is a removed member's. A large index is wiped in one
  // pass; a small one loses each removed member's slot (every slot goes, so no probe run needs mending).
  void restart() noexcept {
    if (indexed_ * 16 >= capacity()) {
      std::fill(slots_, slots_ + capacity(), Slot{});
    } else {
      for (std::size_t h = 0; h < used_; ++h) {
        Node const& n = node(static_cast<Handle>(h));
        if (n.state != removed) continue;
        std::size_t i = home(tag(n.key));
        while (slots_[i].node != h + 1) i = (i + 1) & mask_;
        slots_[i] = Slot{};
      }
    }
    // Every node's value went with its member; a node's key and state are rewritten when it is taken again.
    used_ = 0;
    free_.clear();
    indexed_ = 0;
    removed_ = 0;
  }

  Slot* slots_ = nullptr;
  // Each block's first node.
  std::vector<Node*> blocks_;
  std::size_t used_ = 0;  // nodes handed out since the map was last empty: handles below it
  std::vector<Handle> free_;
  std::size_t mask_ = 0;
  unsigned bits_ = 0;
  unsigned homeShift_ = 32;  // 32 - bits_: a hash's top bits_ bits pick its home slot
  // An insertion first makes room when this many slots are in use (three quarters of the index; 0 with
  // no index).
  std::size_t roomLimit_ = 0;
  // The nodes of all blocks, and the run of them from the first node that lies in one stretch of memory.
  std::size_t nodes_ = 0;
  Node* flat_ = nullptr;
  std::size_t flatNodes_ = 0;
  std::size_t size_ = 0;     // members
  std::size_t indexed_ = 0;  // slots in use: the members and the removed members still indexed
  std::size_t removed_ = 0;
  // The tables the blocks are in (a table holds one block or, made by a reservation, several in a row),
  // last: the members above are the ones every look-up reads.
  struct NodeTable {
    Node* nodes;
    std::size_t n;
  };
  std::vector<NodeTable> tables_;
};

}  // namespace Qit
