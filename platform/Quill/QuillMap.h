// Quill::QuillMap: the keyed collection of a shared-memory table, for the attribute device
// (`A(COLL, x, X, Quill::QuillMap, K, V)`).
//
// It is a framework hash collection (same order and iterator rules: a walk survives deleting the entry it
// stands on) with two properties of shared memory:
//   - a capacity, given by the mount's collection description: inserting a new key into a full map raises
//     Kimbo::Exception "<collection> full (<capacity> entries)" and changes nothing; 0 is unbounded;
//   - corruption: a read (a lookup by key, the start of a walk, each step of a walk) may find the table
//     corrupt and raise Kimbo::CorruptionDetectedException. The stand-in finds it only when told:
//     `Quill::corruptionOnNextReadIs(msg)` makes the next read of any shared-memory table raise it once.
#pragma once

#include <string>

#include "Qit/HashMap.h"
#include "Quill/Kimbo.h"

namespace Quill {

// Makes the next read of a shared-memory table raise Kimbo::CorruptionDetectedException(msg) (tests).
void corruptionOnNextReadIs(std::string const& msg);
// Raises the armed corruption, if any, and disarms it.
void checkCorruption();

template <class K, class V, class H = Qit::Hasher>
class QuillMap : public Qit::HashMap<K, V, H> {
  using Base = Qit::HashMap<K, V, H>;

 public:
  using Key = K;
  using Value = V;
  using Entry = typename Base::Entry;
  using Iterator = Qit::CollectionIterator<QuillMap, Entry, false>;
  using IteratorConst = Qit::CollectionIterator<QuillMap, Entry, true>;

  std::size_t capacity() const noexcept { return capacity_; }
  void capacityIs(std::size_t n) noexcept { capacity_ = n; }

  V const* findValue(Qit::Arg<K> k) const {
    checkCorruption();
    return Base::findValue(k);
  }
  Entry* insertNew(K const& k, V const& v) {
    if (capacity_ && this->size() >= capacity_)
      throw Kimbo::Exception("collection full (" + std::to_string(capacity_) + " entries)");
    return Base::insertNew(k, v);
  }
  bool set(K const& k, V const& v) {
    if (Entry* e = this->find(k)) {
      if (e->value() == v) return false;
      e->valueRef() = v;
      return true;
    }
    insertNew(k, v);
    return true;
  }
  Iterator iterator() const {
    checkCorruption();
    return Iterator(this, this->first());
  }
  IteratorConst iteratorConst() const {
    checkCorruption();
    return IteratorConst(this, this->first());
  }
  static Entry* qitNext(QuillMap const* m, Entry* e) {
    checkCorruption();
    return Base::qitNext(m, e);
  }

 private:
  std::size_t capacity_ = 0;
};

}  // namespace Quill
