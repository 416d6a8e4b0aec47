// Qit::LinkQueue: the framework's linked queue, whose members are addressed by a 32-bit index.
//
// Members stay in index order, counted from the head (indexes are unsigned 32-bit and wrap, so order is
// judged by the signed distance between two indexes). The metadata is the head index (the head
// member's index; the next index when the queue is empty) and the next index (the least index the next
// appended member gets).
//
// - enqueue: the new index is the next index, or the tail's index + 1 if that is later; if the new
//   index + 1 would reach the head index (the whole index space in use) it raises
//   Qit::RangeException "linkqueue index space full" and changes nothing; otherwise the member is
//   linked after the tail and the next index becomes the new index + 1.
// - set by index: an index that holds a member has its value rewritten in place; a free index gets a
//   new member at its place in index order (the new head, with the head index, when it comes before
//   every member; the new tail, raising the next index, when it comes after every member; as a new
//   tail it is refused like an enqueue when the index space is full).
// - removal (dequeue, by index, by iterator): a removed head moves the head index to the following
//   member; a removed tail of a longer queue makes the next index the new tail's index + 1; removing
//   the only member leaves the queue empty with the head index equal to the next index. So a
//   dequeued index is not given again, and removing the tail gives its index again.
// Every change bumps the modification counter. Iterators walk in index order and survive removal of
// the member they stand on. Generated accessors (QUEUE in Qit/Attributes.h) notify around it.
#pragma once

#include "Qit/Exception.h"
#include "Qit/HashMap.h"

namespace Qit {

struct LinkQueueMetadata {
  U32 headIndex = 0;
  U32 nextIndex = 0;
  bool operator==(LinkQueueMetadata const&) const = default;
};

template <class V>
class LinkQueue {
  using Map = HashMap<U32, V>;

 public:
  using Key = U32;
  using Value = V;
  using Entry = typename Map::Entry;
  using Iterator = CollectionIterator<LinkQueue, Entry, false>;
  using IteratorConst = CollectionIterator<LinkQueue, Entry, true>;

  std::size_t size() const noexcept { return map_.size(); }
  bool empty() const noexcept { return map_.empty(); }
  LinkQueueMetadata metadata() const noexcept { return meta_; }
  void metadataIs(LinkQueueMetadata m) noexcept {
    meta_ = m;
    ++modCount_;
  }
  U64 modCount() const noexcept { return modCount_; }

  Entry* find(U32 index) const noexcept { return map_.find(index); }
  V const* findValue(U32 index) const noexcept { return map_.findValue(index); }
  Entry* first() const noexcept { return map_.first(); }
  Entry* last() const noexcept { return map_.last(); }

  // The index the next enqueue would give.
  U32 enqueueIndex() const noexcept {
    U32 idx = meta_.nextIndex;
    if (Entry* t = map_.last()) {
      U32 after = t->key() + 1;
      if (later(after, idx, meta_.headIndex)) idx = after;
    }
    return idx;
  }
  Entry* enqueue(V const& v) {
    U32 idx = enqueueIndex();
    if (!map_.empty() && idx + 1 == meta_.headIndex) throwRangeException("linkqueue index space full");
    bool wasEmpty = map_.empty();
    Entry* e = map_.insertNew(idx, v);
    if (wasEmpty) meta_.headIndex = idx;
    meta_.nextIndex = idx + 1;
    ++modCount_;
    return e;
  }

  // Stores `v` under `index` (see the rules above). Returns whether anything changed.
  bool set(U32 index, V const& v) {
    if (Entry* e = map_.find(index)) {
      if (e->value() == v) return false;
      e->valueRef() = v;
      ++modCount_;
      return true;
    }
    insertAt(index, v);
    return true;
  }
  Entry* insertAt(U32 index, V const& v) {
    if (map_.empty()) {
      Entry* e = map_.insertNew(index, v);
      meta_.headIndex = index;
      if (static_cast<I32>(index + 1 - meta_.nextIndex) > 0) meta_.nextIndex = index + 1;
      ++modCount_;
      return e;
    }
    U32 head = meta_.headIndex;
    if (static_cast<I32>(index - head) < 0) {  // before every member: the new head
      Entry* e = map_.insertBefore(map_.first(), index, v);
      meta_.headIndex = index;
      ++modCount_;
      return e;
    }
    Entry* after = map_.last();
    while (after && later(after->key(), index, head)) after = after->prev_;
    if (after == map_.last()) {  // the new tail
      if (index + 1 == head) throwRangeException("linkqueue index space full");
      Entry* e = map_.insertNew(index, v);
      if (later(index + 1, meta_.nextIndex, head)) meta_.nextIndex = index + 1;
      ++modCount_;
      return e;
    }
    Entry* e = map_.insertBefore(after ? after->next_ : map_.first(), index, v);
    ++modCount_;
    return e;
  }

  bool take(U32 index, V& out) {
    Entry* e = map_.find(index);
    if (!e) return false;
    out = e->value();
    remove(e);
    return true;
  }
  // Removes the head; returns whether there was one.
  bool dequeue(V& out) {
    Entry* e = map_.first();
    if (!e) return false;
    out = e->value();
    remove(e);
    return true;
  }
  void remove(Entry* e) {
    bool wasHead = e == map_.first();
    bool wasTail = e == map_.last();
    if (wasTail && !wasHead) meta_.nextIndex = e->prev_->key() + 1;
    map_.remove(e);
    if (map_.empty())
      meta_.headIndex = meta_.nextIndex;
    else if (wasHead)
      meta_.headIndex = map_.first()->key();
    ++modCount_;
  }
  void clear() {
    while (Entry* e = map_.first()) remove(e);
  }

  Iterator iterator() const noexcept { return Iterator(this, map_.first()); }
  IteratorConst iteratorConst() const noexcept { return IteratorConst(this, map_.first()); }
  static Entry* qitNext(LinkQueue const*, Entry* e) noexcept { return Map::qitNext(nullptr, e); }

 private:
  // Whether index a comes after index b, judged from the head.
  static bool later(U32 a, U32 b, U32 head) noexcept { return U32(a - head) > U32(b - head); }

  Map map_;
  LinkQueueMetadata meta_;
  U64 modCount_ = 0;
};

}  // namespace Qit
