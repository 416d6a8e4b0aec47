// The state database's entity manager: the store of mounted entities by path.
//
// Agents fetch what they mounted with `getEntity(path)` and narrow it with a checked downcast
// (`getEntity<T>(path)` does both): an absent path and an entity of another type both give null. The
// store is in process, the embedded default the host harness and the tests run on: entities are placed by
// mounts (a mount of a registered type makes an empty entity of that type at its path when none is there)
// or directly by a test or a scenario (`entityIs(path, entity)`), as another agent would publish them.
//
// Every mount of every group is recorded here in the order the groups performed them (`mounts()`); a test
// can make the mount of one path fail (`mountFailureIs`).
//
// Owns the entities it stores (counted). Mount groups borrow the manager.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "Hivedb/Mount.h"
#include "Qit/Entity.h"
#include "Qit/Ptr.h"
#include "Qit/PtrInterface.h"

namespace Hivedb {

class EntityManager : public Qit::PtrInterface {
 public:
  static Qit::Ptr<EntityManager> entityManagerIs() { return new EntityManager(); }

  Qit::Ptr<Qit::PtrInterface> getEntity(Qit::String8 const& path) const;
  template <class T>
  Qit::Ptr<T> getEntity(Qit::String8 const& path) const {
    return Qit::Ptr<T>(dynamic_cast<T*>(getEntity(path).ptr()));
  }
  // Places an entity at a path (null removes it).
  void entityIs(Qit::String8 const& path, Qit::Ptr<Qit::PtrInterface> const& entity);
  void entityDel(Qit::String8 const& path) { entityIs(path, nullptr); }
  std::vector<Qit::String8> paths() const;

  // Whether the bridging status is kept in the state database (rather than only in the shared-memory
  // table copy).
  bool hivedbBridging() const { return hivedbBridging_; }
  void hivedbBridgingIs(bool v) { hivedbBridging_ = v; }

  // The shared-memory table library keeps its tables beside the state database, per entity manager.
  Qit::Ptr<Qit::PtrInterface> const& sharedTableStore() const { return sharedTableStore_; }
  void sharedTableStoreIs(Qit::Ptr<Qit::PtrInterface> const& store) { sharedTableStore_ = store; }

  // Every mount performed so far, in order.
  std::vector<Mount> const& mounts() const { return mounts_; }
  // Makes every later mount of `path` fail (tests).
  void mountFailureIs(Qit::String8 const& path, bool fail);

  // Performs one mount: records it and, for a path that holds nothing, makes an empty entity of the mounted
  // type when the type is registered. Fails for a path set to fail and for a path that holds an entity of
  // another framework type.
  MountStatus doMount(Mount const& mount);

 private:
  EntityManager() = default;

  std::map<Qit::String8, Qit::Ptr<Qit::PtrInterface>> entities_;
  std::vector<Mount> mounts_;
  std::set<Qit::String8> failing_;
  bool hivedbBridging_ = false;
  Qit::Ptr<Qit::PtrInterface> sharedTableStore_;
};

}  // namespace Hivedb
