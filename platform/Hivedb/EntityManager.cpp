/*
 * Stores entities in a map from path to counted pointer, written both by direct placement and by
 * mounts. A mount is logged first, then tested against the refused paths, the pattern rule and the
 * entity already there. Only an unoccupied path reaches creation.
 */
#include "Hivedb/EntityManager.h"

#include "Qit/QitType.h"
#include "Qit/Trace.h"

namespace Hivedb {
namespace {

Qit::TraceHandle& th() { return Qit::TraceHandle::handle("Hivedb"); }

// "a/b/c" gives "c"; a path without a slash comes back whole, and one ending in a slash gives an
// empty name.
Qit::String8 lastComponent(Qit::String8 const& path) {
  auto pos = path.rfind('/');
  return pos == Qit::String8::npos ? path : Qit::String8(path.substr(pos + 1));
}

}  // namespace

Qit::Ptr<Qit::PtrInterface> EntityManager::getEntity(Qit::String8 const& path) const {
  auto it = entities_.find(path);
  return it == entities_.end() ? Qit::Ptr<Qit::PtrInterface>() : it->second;
}

void EntityManager::entityIs(Qit::String8 const& path, Qit::Ptr<Qit::PtrInterface> const& entity) {
  if (entity)
    entities_[path] = entity;
  else
    entities_.erase(path);
}

std::vector<Qit::String8> EntityManager::paths() const {
  std::vector<Qit::String8> out;
  for (auto const& [p, e] : entities_) out.push_back(p);
  return out;
}

void EntityManager::mountFailureIs(Qit::String8 const& path, bool fail) {
  if (fail)
    failing_.insert(path);
  else
    failing_.erase(path);
}

MountStatus EntityManager::doMount(Mount const& mount) {
  mounts_.push_back(mount);
  if (failing_.count(mount.path())) {
    QTRACE(th(), 1, "mount of " << mount << " refused");
    return mountFailure_;
  }
  if (mount.isPattern()) return mountSuccess_;
  if (auto existing = getEntity(mount.path())) {
    Qit::QitType const* t = existing->fwkType();
    // An entity that reports no framework type is accepted whatever type the mount names.
    if (t && t->name() != mount.type()) {
      QTRACE(th(), 1, "mount of " << mount << " finds a " << t->name());
      return mountFailure_;
    }
    return mountSuccess_;
  }
  // With an unregistered type the path stays empty but the mount still succeeds.
  if (Qit::QitType::type(mount.type())) {
    entities_[mount.path()] = Qit::QitType::newEntity(mount.type(), lastComponent(mount.path()), nullptr);
  }
  return mountSuccess_;
}

}  // namespace Hivedb
