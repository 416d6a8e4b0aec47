// QitQuill: mounting shared-memory tables.
//
//   QitQuill::Mount m(em);                      // on an agent's entity manager
//   m.handleInitialized();
//   QitQuill::MountInfo info(0, false, false);  // mount mode, two flags
//   info.collectionInfoIs(QitQuill::CollectionInfo("mcastMacAddr", 32768));
//   m.doMount("keldaL2/mcastMacAddrStatus", "KeldaL2::McastMacAddrStatus", info);
//   auto table = m.getEntity<KeldaL2::McastMacAddrStatus>("keldaL2/mcastMacAddrStatus");
//
// A table is shared by path: every mount of a path, by any agent on the same entity manager, finds the same
// table. The first mount of a path makes an empty table of the registered type; each mount gives the named
// collections of its description their capacity. A fetch is null when the path holds no table or one of
// another type. The tables live beside the state database of the entity manager (its shared table store),
// with the log of every mount in order.
#pragma once

#include <map>
#include <vector>

#include "Hivedb/EntityManager.h"
#include "Hivedb/Mount.h"
#include "Qit/Types.h"

namespace QitQuill {

struct CollectionInfo {
  Qit::String8 name;
  Qit::U32 size = 0;
  CollectionInfo() = default;
  CollectionInfo(Qit::String8 n, Qit::U32 s) : name(std::move(n)), size(s) {}
  friend bool operator==(CollectionInfo const&, CollectionInfo const&) = default;
};

class MountInfo {
 public:
  explicit MountInfo(Qit::U32 mode = 0, bool flag1 = false, bool flag2 = false)
      : mode_(mode), flag1_(flag1), flag2_(flag2) {}
  Qit::U32 mode() const { return mode_; }
  bool flag1() const { return flag1_; }
  bool flag2() const { return flag2_; }
  void collectionInfoIs(CollectionInfo const& info) { collections_.push_back(info); }
  std::vector<CollectionInfo> const& collectionInfo() const { return collections_; }
  friend bool operator==(MountInfo const&, MountInfo const&) = default;

 private:
  Qit::U32 mode_;
  bool flag1_;
  bool flag2_;
  std::vector<CollectionInfo> collections_;
};

struct MountRecord {
  Qit::String8 path;
  Qit::String8 typeName;
  MountInfo info;
};

// The tables of one entity manager.
class TableStore : public Qit::PtrInterface {
 public:
  std::map<Qit::String8, Qit::Ptr<Qit::Entity>> tables;
  std::vector<MountRecord> mounts;
};
Qit::Ptr<TableStore> tableStore(Qit::Ptr<Hivedb::EntityManager> const& em);

class Mount {
 public:
  explicit Mount(Qit::Ptr<Hivedb::EntityManager> const& em);
  void handleInitialized();
  bool initialized() const { return initialized_; }

  // Mounts the table at `path`; mountFailure_ for a type that is not registered, for a path that holds a
  // table of another type, or before handleInitialized.
  Hivedb::MountStatus doMount(Qit::String8 const& path, Qit::String8 const& typeName, MountInfo const& info);
  Qit::Ptr<Qit::Entity> getEntity(Qit::String8 const& path) const;
  template <class T>
  Qit::Ptr<T> getEntity(Qit::String8 const& path) const {
    return Qit::Ptr<T>(dynamic_cast<T*>(getEntity(path).ptr()));
  }

 private:
  Qit::Ptr<Hivedb::EntityManager> em_;
  bool initialized_ = false;
};

}  // namespace QitQuill
