// Qit::RbTreeMap: the framework's ordered collection; it iterates in ascending key order.
//
// Members are counted entries (CollectionEntry) indexed by a balanced tree on the key (operator<).
// Removing a member takes it out of the tree at once; an iterator standing on it keeps it alive and
// moves on to the first member whose key is greater than the removed one's, so a walk that removes
// members as it goes visits every remaining member once. It stores and finds; generated accessors
// (Qit/Attributes.h) notify around it.
#pragma once

#include <map>

#include "Qit/CollectionEntry.h"
#include "Qit/Hash.h"

namespace Qit {

template <class K, class V, class Less = ::Qit::Less>
class RbTreeMap {
 public:
  using Key = K;
  using Value = V;
  using Entry = CollectionEntry<K, V>;
  using Iterator = CollectionIterator<RbTreeMap, Entry, false>;
  using IteratorConst = CollectionIterator<RbTreeMap, Entry, true>;

  RbTreeMap() = default;
  RbTreeMap(RbTreeMap const&) = delete;
  RbTreeMap& operator=(RbTreeMap const&) = delete;
  ~RbTreeMap() { clear(); }

  std::size_t size() const noexcept { return tree_.size(); }
  bool empty() const noexcept { return tree_.empty(); }

  Entry* find(Arg<K> k) const {
    auto it = tree_.find(k);
    return it == tree_.end() ? nullptr : it->second;
  }
  V const* findValue(Arg<K> k) const {
    Entry* e = find(k);
    return e ? &e->value() : nullptr;
  }
  Entry* insertNew(K const& k, V const& v) {
    Entry* e = new Entry(k, v, 0);
    tree_.emplace(k, e);
    return e;
  }
  bool set(K const& k, V const& v) {
    auto [it, fresh] = tree_.try_emplace(k, nullptr);
    if (!fresh) {
      if (it->second->value() == v) return false;
      it->second->valueRef() = v;
      return true;
    }
    it->second = new Entry(k, v, 0);
    return true;
  }
  bool take(Arg<K> k, V& out) {
    auto it = tree_.find(k);
    if (it == tree_.end()) return false;
    Entry* e = it->second;
    out = e->value();
    tree_.erase(it);
    Entry::retire(e);
    return true;
  }
  void remove(Entry* e) {
    tree_.erase(e->key());
    Entry::retire(e);
  }
  void clear() noexcept {
    while (!tree_.empty()) {
      Entry* e = tree_.begin()->second;
      tree_.erase(tree_.begin());
      Entry::retire(e);
    }
  }

  Entry* first() const noexcept { return tree_.empty() ? nullptr : tree_.begin()->second; }
  Entry* last() const noexcept { return tree_.empty() ? nullptr : tree_.rbegin()->second; }
  // The first member whose key is not less than `k` (null: none).
  Entry* lowerBound(Arg<K> k) const {
    auto it = tree_.lower_bound(k);
    return it == tree_.end() ? nullptr : it->second;
  }
  Iterator iterator() const noexcept { return Iterator(this, first()); }
  IteratorConst iteratorConst() const noexcept { return IteratorConst(this, first()); }
  Iterator iterator(Arg<K> from) const { return Iterator(this, lowerBound(from)); }
  IteratorConst iteratorConst(Arg<K> from) const { return IteratorConst(this, lowerBound(from)); }

  static Entry* qitNext(RbTreeMap const* m, Entry* e) {
    auto it = m->tree_.upper_bound(e->key());
    return it == m->tree_.end() ? nullptr : it->second;
  }

 private:
  std::map<K, Entry*, Less> tree_;
};

}  // namespace Qit
