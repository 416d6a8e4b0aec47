/*
 * Keeps one table per path in a store hung on the entity manager, so that Mount objects sharing a
 * manager meet at the same tables. doMount logs the request, finds or makes the table, checks its
 * type and then passes on the capacities. getEntity only looks up and never makes a table.
 */
#include "Quill/QitQuillMount.h"

#include "Qit/Assert.h"
#include "Qit/QitType.h"
#include "Qit/Trace.h"
#include "Quill/QuillTable.h"

namespace QitQuill {
namespace {
Qit::TraceHandle& th() { return Qit::TraceHandle::handle("QitQuill"); }
}  // namespace

Qit::Ptr<TableStore> tableStore(Qit::Ptr<Hivedb::EntityManager> const& em) {
  QIT_ASSERT(em);
  if (!em->sharedTableStore()) em->sharedTableStoreIs(new TableStore);
  return Qit::Ptr<TableStore>(static_cast<TableStore*>(em->sharedTableStore().ptr()));
}

Mount::Mount(Qit::Ptr<Hivedb::EntityManager> const& em) : em_(em) { QIT_ASSERT(em_); }

void Mount::handleInitialized() { initialized_ = true; }

Hivedb::MountStatus Mount::doMount(Qit::String8 const& path, Qit::String8 const& typeName,
                                   MountInfo const& info) {
  if (!initialized_) return Hivedb::mountFailure_;
  auto store = tableStore(em_);
  // Logged ahead of the type checks, so a mount refused for its type is in the log too; one made
  // before handleInitialized is not.
  store->mounts.push_back({path, typeName, info});
  Qit::Ptr<Qit::Entity>& table = store->tables[path];
  if (!table) {
    if (!Qit::QitType::type(typeName)) {
      QTRACE(th(), 0, "mount of " << path << ": unknown table type " << typeName);
      // operator[] has already put a null entry at this path; it is taken out again, and `table`
      // must not be used afterwards.
      store->tables.erase(path);
      return Hivedb::mountFailure_;
    }
    table = Qit::QitType::newEntity(typeName, path, nullptr);
  } else if (table->fwkType() && table->fwkType()->name() != typeName) {
    QTRACE(th(), 0, "mount of " << path << " as " << typeName << " finds a " << table->fwkType()->name());
    return Hivedb::mountFailure_;
  }
  if (auto* t = dynamic_cast<Quill::Table*>(table.ptr())) {
    for (auto const& c : info.collectionInfo()) t->collectionCapacityIs(c.name, c.size);
  }
  return Hivedb::mountSuccess_;
}

Qit::Ptr<Qit::Entity> Mount::getEntity(Qit::String8 const& path) const {
  auto store = tableStore(em_);
  auto it = store->tables.find(path);
  return it == store->tables.end() ? Qit::Ptr<Qit::Entity>() : it->second;
}

}  // namespace QitQuill
