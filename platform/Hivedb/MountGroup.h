// A group of mounts that an agent declares together and that completes as a whole, on the loop.
//
// The host hands an agent a fresh group in its init hook; the agent declares each mount with
// `doMount(Hivedb::Mount(path, type, mode))` (recorded in order, `mounts()`). The host then commits the
// group (`doCommit()`): on a later pass of the event loop, never inside the caller, the entity manager
// performs the mounts in order and the group's `status` turns from `mountInProgress_` to `mountSuccess_`,
// or to `mountFailure_` when any mount failed (the other mounts are still made). Reactors hear `onStatus()`.
//
// Borrows the entity manager (counted); owns only its list of mounts and its timer.
#pragma once

#include <vector>

#include "Hivedb/EntityManager.h"
#include "Hivedb/Mount.h"
#include "Qit/Attributes.h"
#include "Qit/Clock.h"

namespace Hivedb {

class MountGroup : public Qit::PtrInterface {
 public:
#define HIVEDB_MOUNT_GROUP_ATTRS(A) A(SCALAR, status, Status, Hivedb::MountStatus, Hivedb::mountInProgress_)
  QIT_DECLARE(MountGroup, Qit::PtrInterface, "Hivedb::MountGroup", HIVEDB_MOUNT_GROUP_ATTRS)
#undef HIVEDB_MOUNT_GROUP_ATTRS

  static Qit::Ptr<MountGroup> mountGroupIs(Qit::Ptr<EntityManager> const& em) { return new MountGroup(em); }

  Qit::Ptr<EntityManager> const& entityManager() const { return em_; }
  void doMount(Mount const& mount);
  std::vector<Mount> const& mounts() const { return mounts_; }
  bool committed() const { return committed_; }

  // Performs the mounts on a later pass of the loop; a second commit does nothing.
  void doCommit();

 private:
  explicit MountGroup(Qit::Ptr<EntityManager> const& em);
  ~MountGroup() override;
  void handleCommitTime();

  class CommitTimer : public Qit::Clock::NotifieeConst {
   public:
    explicit CommitTimer(MountGroup* owner);
    void onTime() override { owner_->handleCommitTime(); }

   private:
    MountGroup* owner_;
  };

  Qit::Ptr<EntityManager> em_;
  std::vector<Mount> mounts_;
  CommitTimer timer_;
  bool committed_ = false;
};

}  // namespace Hivedb
