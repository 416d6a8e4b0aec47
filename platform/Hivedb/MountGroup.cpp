/*
 * Collects mounts until commit, then arms a clock timer whose callback runs them through the
 * entity manager and publishes one combined status.
 */
#include "Hivedb/MountGroup.h"

#include "Qit/ActivityManager.h"
#include "Qit/Assert.h"

namespace Hivedb {

MountGroup::CommitTimer::CommitTimer(MountGroup* owner)
    : NotifieeConst(Qit::activityManager()->clock()), owner_(owner) {}

MountGroup::MountGroup(Qit::Ptr<EntityManager> const& em) : em_(em), timer_(this) { QIT_ASSERT(em); }

MountGroup::~MountGroup() = default;

void MountGroup::doMount(Mount const& mount) {
  QIT_ASSERT_TEXT(!committed_, "mount declared after the group was committed");
  mounts_.push_back(mount);
}

void MountGroup::doCommit() {
  if (committed_) return;
  committed_ = true;
  timer_.timeMinIs(Qit::now());
}

void MountGroup::handleCommitTime() {
  // The group must live through its own notification.
  Qit::Ptr<MountGroup> self(this);
  MountStatus result = mountSuccess_;
  for (auto const& m : mounts_) {
    // Only a failure writes the result, so a later success cannot hide it: success, failure,
    // success ends as mountFailure_.
    if (em_->doMount(m) != mountSuccess_) result = mountFailure_;
  }
  statusIs(result);
}

}  // namespace Hivedb
