// Spares of the loop's thread, so that the timers' bookkeeping makes no heap allocation in a steady state.
//
// Qit::MapNodePool<Map, Max>: a std::map's nodes kept for reuse. A timer armed, fired and armed again (the
// clock's and the timer wheel's ordered sets of armed timers) takes a node from the pool and gives it back
// when it leaves the set, in place of a heap allocation and free per arming. At most Max nodes are kept;
// past those a node is freed as before.
//
// Qit::SpareVector<T>: one vector's capacity kept between the calls that build a list and drop it (the due
// timers of a pass). A nested call finds none kept and makes its own; the larger one is kept.
//
// Both serve the first thread that uses them (the loop's); another thread works as without them. Their
// state is never destroyed: a timer may leave its set while the process ends.
#pragma once

#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace Qit {

template <class Map, std::size_t Max = 1024>
class MapNodePool {
 public:
  using Key = typename Map::key_type;
  using Mapped = typename Map::mapped_type;

  // Inserts (k, v), in a kept node where there is one.
  static void insert(Map& m, Key const& k, Mapped const& v) {
    std::vector<typename Map::node_type>* const s = spares();
    if (s == nullptr || s->empty()) {
      m.emplace(k, v);
      return;
    }
    typename Map::node_type n = std::move(s->back());
    s->pop_back();
    n.key() = k;
    n.mapped() = v;
    m.insert(std::move(n));
  }
  // Erases the member of key k (if any) and keeps its node.
  static void erase(Map& m, Key const& k) { keep(m.extract(k)); }
  static void erase(Map& m, typename Map::const_iterator it) { keep(m.extract(it)); }

 private:
  static void keep(typename Map::node_type&& n) {
    std::vector<typename Map::node_type>* const s = spares();
    if (n.empty() || s == nullptr || s->size() >= Max) return;
    if (s->capacity() == 0) s->reserve(Max);
    s->push_back(std::move(n));
  }
  static std::vector<typename Map::node_type>* spares() {
    static Owned* const owned = new Owned{std::this_thread::get_id(), {}};
    return owned->owner == std::this_thread::get_id() ? &owned->nodes : nullptr;
  }
  struct Owned {
    std::thread::id owner;
    std::vector<typename Map::node_type> nodes;
  };
};

template <class T>
class SpareVector {
 public:
  // An empty vector, with the kept capacity where there is one.
  static std::vector<T> take() {
    std::vector<T> v;
    if (Owned* const o = owned()) v.swap(o->kept);
    v.clear();
    return v;
  }
  // Keeps v's capacity where it is larger than the kept one's.
  static void give(std::vector<T>&& v) {
    Owned* const o = owned();
    if (o == nullptr || v.capacity() <= o->kept.capacity()) return;
    v.clear();
    o->kept.swap(v);
  }

 private:
  struct Owned {
    std::thread::id owner;
    std::vector<T> kept;
  };
  static Owned* owned() {
    static Owned* const o = new Owned{std::this_thread::get_id(), {}};
    return o->owner == std::this_thread::get_id() ? o : nullptr;
  }
};

}  // namespace Qit
